/*
 * Tracks the active render endpoint whose USB instance id carries kVelmoraVendorId and interface
 * 0, and derives three registry paths from that endpoint's id. The constructor starts the effects
 * monitor; start() then sets the OS family, creates the enumerator, does a first search and
 * registers for notifications, which from then on move or clear the paths. installApo() writes to
 * whatever paths are current. The enumerator and the paths each have their own mutex, held just to
 * copy or replace them, so no lock is held across a device call.
 */
#include "server/audio/audio_manager.h"

#include <unistd.h>

#include "common/log.h"
#include "server/audio/audio_log.h"
#include "server/audio/audio_registry.h"
#include "server/system_helpers.h"

namespace srv {

namespace au = kwplat::audio;

namespace {

constexpr std::u16string_view kTag = u"Audio Manager";
constexpr uint16_t kVelmoraVendorId = 0x0ECB;
constexpr size_t kEndpointIdPrefixChars = 17;  // "{0.0.0.00000000}."

// Info and error lines alike go out at error level; the prefix in the text tells them apart.
void logE(std::u16string_view text) { audiolog::write(KW::LogLevelError, kTag, text); }

// The value after `prefix`, searched from the first backslash on.
uint16_t idValue(std::u16string_view text, size_t from, std::u16string_view prefix) {
  // For "USB\VID_0ECB&PID_1F45&MI_00\x" and prefix "VID_", from is 3, begin 8 and end 12, so the
  // digits "0ECB" give 0x0ECB.
  const size_t at = text.find(prefix, from);
  if (at == std::u16string_view::npos) return 0xFFFF;
  const size_t begin = at + prefix.size();
  const size_t end = text.find_first_of(u"&\\", begin);
  // A value has to be closed by & or a backslash, so "MI_00" at the very end of the id counts as
  // bad, as does an empty value.
  if (end == std::u16string_view::npos || end == begin) return 0xFFFF;
  uint64_t v = 0;
  for (size_t i = begin; i < end; ++i) {
    const char16_t c = text[i];
    uint32_t d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else return 0xFFFF;
    // Checked after each digit: v is at most 0xFFFFFFFF before this step and so stays below 2^36
    // after it, and a long run of digits cannot wrap the 64-bit value.
    v = v * 16 + d;
    if (v > 0xFFFFFFFFull) return 0xFFFF;  // overflow counts as bad
  }
  if (v == 0xFFFFFFFFull) return 0xFFFF;
  return static_cast<uint16_t>(v);
}

}  // namespace

UsbIdentity parseInstanceIdUsbIds(std::u16string_view id) {
  UsbIdentity out;
  const size_t slash = id.find(u'\\');
  // Without a backslash nothing is parsed and the three fields keep 0xFFFF.
  if (slash == std::u16string_view::npos) return out;
  out.vendorId = idValue(id, slash, u"VID_");
  out.productId = idValue(id, slash, u"PID_");
  out.interfaceNumber = idValue(id, slash, u"MI_");
  return out;
}

AudioManager::AudioManager(std::shared_ptr<au::IAudioSystem> system, AudioHost host)
    : system_(std::move(system)), host_(std::move(host)) {
  fxMonitor_ = std::make_unique<EndpointFxMonitor>();
  logE(u"Info: created EndpointFxMonitor()");
  fxMonitor_->startFxMonitoring(std::u16string(kRenderStorePath));
}

AudioManager::~AudioManager() {
  std::shared_ptr<au::IDeviceEnumerator> enumerator;
  {
    // Taken out under the lock, so a callback that starts from now on finds no enumerator. The
    // unregistering below waits for callbacks and must run without this lock, because a callback
    // in progress may need it to finish.
    std::lock_guard lock(enumeratorMutex_);
    enumerator = std::move(enumerator_);
  }
  // Waits for a notification in progress, so none runs on a destroyed object.
  if (enumerator && registered_) (void)enumerator->unregisterEndpointNotificationCallback(this);
  fxMonitor_->stopFxMonitoring();
  fxMonitor_.reset();
}

bool AudioManager::isAdmin() const { return host_.isUserAnAdmin ? host_.isUserAnAdmin() : geteuid() == 0; }

void AudioManager::start() {
  // Compares the major number first: 6.3 passes (6, 1), while 6.0 fails it and ends as family 0.
  // The tests below run from newest to oldest, since a newer system passes the older ones too.
  auto atLeast = [&](uint32_t major, uint32_t minor) {
    return host_.osMajor > major || (host_.osMajor == major && host_.osMinor >= minor);
  };
  if (atLeast(10, 0)) {
    osFamily = 3;
    logE(u"Info: OS is Windows 10+");
  } else if (atLeast(6, 3)) {
    osFamily = 2;
    logE(u"Info: OS is Windows 8.1");
  } else if (atLeast(6, 1)) {
    osFamily = 1;
    logE(u"Info: OS is Windows 7-8");
  } else {
    osFamily = 0;
  }
  // osFamily is already set here. Returning now leaves no enumerator and no registration, so no
  // notification will fill the paths.
  if (!isAdmin()) {
    logE(u"Error: no administrative rights to get endpoint id");
    return;
  }
  std::shared_ptr<au::IDeviceEnumerator> enumerator;
  if (!system_ || system_->createEnumerator(enumerator) != 0 || !enumerator) {
    logE(u"Error: failed create MMDeviceEnumerator");
    return;
  }
  {
    std::lock_guard lock(enumeratorMutex_);
    enumerator_ = enumerator;
  }
  const std::u16string id = getVelmoraRenderDeviceGuid();
  logE(u"Info: initial render endpoint reg path: " + id);
  if (!id.empty()) {
    setEndpointPaths(id);
    // Uses the paths set just above. Later notifications move the paths but do not install.
    if (osFamily == 1) installApo();
  }
  // Remembers success, so that the destructor unregisters just what was registered.
  registered_ = enumerator->registerEndpointNotificationCallback(this) == 0;
}

// The first match in enumeration order wins. An empty result covers no match, no enumerator and a
// failed call alike; the failures are logged, a plain lack of a match is not.
std::u16string AudioManager::getVelmoraRenderDeviceGuid() {
  std::shared_ptr<au::IDeviceEnumerator> enumerator;
  {
    std::lock_guard lock(enumeratorMutex_);
    enumerator = enumerator_;
  }
  std::vector<std::shared_ptr<au::IDevice>> devices;
  if (!enumerator || enumerator->enumAudioEndpoints(au::DataFlow::Render, au::StateActive, devices) != 0) {
    logE(u"Error: soundDevCollection is null");
    return {};
  }
  for (const auto& d : devices) {
    if (!d) {
      logE(u"Error: soundDevice is null");
      return {};
    }
    if (!isHeadsetEndpoint(*enumerator, *d)) continue;
    std::u16string id;
    if (d->getId(id) != 0) {
      logE(u"Error: getVelmoraRenderDeviceGuid(), can't get endpoint guid");
      return {};
    }
    return id;
  }
  return {};
}

// Goes from the endpoint to the device it is connected to and parses that node's instance id. The
// conditions run left to right, so each pointer is tested before it is used. A failed step gives
// 0xFFFF in all fields, which isHeadsetEndpoint rejects.
UsbIdentity AudioManager::parseEndpointUsbIds(au::IDeviceEnumerator& enumerator, au::IDevice& endpoint) {
  std::u16string connected;
  std::shared_ptr<au::IDevice> node;
  std::unique_ptr<au::IPropertyStore> store;
  au::PropVariant v;
  if (endpoint.connectedDeviceId(connected) != 0 || enumerator.getDevice(connected, node) != 0 || !node ||
      node->openPropertyStore(false, store) != 0 || !store || store->getValue(au::pkey::DeviceInstanceId, v) != 0 ||
      v.type != au::PropVariant::Type::String)
    return {};
  return parseInstanceIdUsbIds(v.text);
}

// The product id is not compared, so other products of the same vendor match too. An instance id
// without "MI_" has interface 0xFFFF and does not match.
bool AudioManager::isHeadsetEndpoint(au::IDeviceEnumerator& enumerator, au::IDevice& endpoint) {
  const UsbIdentity ids = parseEndpointUsbIds(enumerator, endpoint);
  return ids.vendorId == kVelmoraVendorId && ids.interfaceNumber == 0;
}

// From "{0.0.0.00000000}.{guid}" the first 17 characters are dropped, which leaves
// kRenderStorePath\{guid} as the key path. A shorter id is ignored and the previous paths stay.
void AudioManager::setEndpointPaths(std::u16string_view endpointId) {
  if (endpointId.size() < kEndpointIdPrefixChars) return;
  EndpointPaths p;
  p.endpointKeyPath = std::u16string(kRenderStorePath) + u"\\" + std::u16string(endpointId.substr(kEndpointIdPrefixChars));
  p.fxPropertiesPath = p.endpointKeyPath + u"\\FxProperties";
  p.propertiesPath = p.endpointKeyPath + u"\\Properties";
  // The paths are built aside and moved in under the lock, so a reader gets the old three or the
  // new three, not a mixture.
  std::lock_guard lock(pathsMutex_);
  paths_ = std::move(p);
}

AudioManager::EndpointPaths AudioManager::endpointPaths() const {
  std::lock_guard lock(pathsMutex_);
  return paths_;
}

// Creates the effects key if needed, then writes three values under Properties. Registry errors
// are logged and not passed on, so the caller cannot tell success from failure.
void AudioManager::installApo() {
  if (!isAdmin()) {
    audiolog::write(KW::LogLevelWarning, kTag, u"Error: no administrative rights to configure 3D audio!");
    return;
  }
  // One snapshot: the key, effects and property paths of the same endpoint.
  const EndpointPaths p = endpointPaths();
  if (p.endpointKeyPath.empty()) {
    logE(u"Error: no available device to install APO");
    return;
  }
  try {
    if (!audioreg::regKeyExists(p.fxPropertiesPath)) {
      // The plain attempt comes first, so the key's security is left alone when it succeeds. Any
      // registry error from it, not just refused access, leads to the take-over.
      try {
        audioreg::regCreateKey(p.fxPropertiesPath);
      } catch (const audioreg::RegException&) {
        // Take the key over only for as long as it takes to add the effects key,
        // then give the system its key back as it was.
        const audioreg::SavedSecurity saved = audioreg::regSaveSecurity(p.endpointKeyPath);
        // Ownership comes before the grant, because the owner of a key may change its access list
        // even when that list gives it nothing.
        audioreg::regTakeOwnership(p.endpointKeyPath);
        audioreg::regEnsureWritable(p.endpointKeyPath);
        try {
          audioreg::regCreateKey(p.fxPropertiesPath);
        } catch (...) {
          audioreg::regRestoreSecurity(p.endpointKeyPath, saved);
          // Reaches the outer handler, which logs the message and returns before a value is
          // written.
          throw;
        }
        audioreg::regRestoreSecurity(p.endpointKeyPath, saved);
      }
    }
  } catch (const audioreg::RegException& e) {
    logE(u"Error: creating FxProperties key, " + e.message);
    return;
  }
  const std::u16string folder =
      (host_.serviceFolder.empty() ? moduleFolder() : host_.serviceFolder) + u"\\apo\\dts-win7\\";
  // The writes share one try: a failure skips the ones after it and leaves the earlier ones in
  // place.
  try {
    audioreg::regWriteString(p.propertiesPath, u"{7A8B74C8-FA66-4460-8542-D6119C59E9D4},0", u"Software\\SRS Labs\\APO\\");
    audioreg::regWriteString(p.propertiesPath, u"{7A8B74C8-FA66-4460-8542-D6119C59E9D4},1", folder);
    audioreg::regWriteString(p.propertiesPath, u"{7A8B74C8-FA66-4460-8542-D6119C59E9D4},2", folder + u"slconfig_WIN7.xml");
  } catch (const audioreg::RegException& e) {
    logE(u"Error: registry access while installing APO, " + e.message);
  }
}

// The count does not govern the object's lifetime: Release lowers it but frees nothing, so the
// owner must keep the manager alive while it is registered.
uint32_t AudioManager::QueryInterface(std::string_view iid, void** out) {
  if (iid == au::IidUnknown || iid == au::IidMMNotificationClient) {
    AddRef();
    if (out) *out = this;
    return 0;
  }
  if (out) *out = nullptr;
  return au::E_NoInterface;
}

// Also false when the endpoint no longer opens, which is why OnDeviceRemoved compares the paths
// first.
bool AudioManager::isHeadsetRender(const char16_t* id) {
  std::shared_ptr<au::IDeviceEnumerator> enumerator;
  {
    std::lock_guard lock(enumeratorMutex_);
    enumerator = enumerator_;
  }
  std::shared_ptr<au::IDevice> d;
  au::DataFlow flow{};
  if (!enumerator || id == nullptr || enumerator->getDevice(id, d) != 0 || !d || d->getDataFlow(flow) != 0) return false;
  return flow == au::DataFlow::Render && isHeadsetEndpoint(*enumerator, *d);
}

// After the headset's endpoint left: follow another headset render endpoint, or
// forget the paths when none is left, so that no later installation writes
// into a departed endpoint's key.
void AudioManager::followOtherEndpoint() {
  // The search covers active endpoints. A failed enumeration gives an empty id as well and so
  // clears the paths.
  const std::u16string other = getVelmoraRenderDeviceGuid();
  if (!other.empty()) {
    setEndpointPaths(other);
    return;
  }
  std::lock_guard lock(pathsMutex_);
  paths_ = {};
}

// A new headset endpoint replaces the current paths even while the previous one is still active.
uint32_t AudioManager::OnDeviceAdded(const char16_t* id) {
  if (isHeadsetRender(id)) setEndpointPaths(id);
  return 0;
}

uint32_t AudioManager::OnDeviceStateChanged(const char16_t* id, uint32_t newState) {
  if (id == nullptr) return 0;
  if (newState == au::StateActive) {
    if (isHeadsetRender(id)) setEndpointPaths(id);
    return 0;
  }
  // Any state other than active, such as disabled or unplugged, is handled like a removal.
  return OnDeviceRemoved(id);
}

uint32_t AudioManager::OnDeviceRemoved(const char16_t* id) {
  if (id == nullptr) return 0;
  // A departed endpoint may no longer open; it still counts when it is the one
  // the paths point at.
  const std::u16string_view sid(id);
  const EndpointPaths p = endpointPaths();
  // Compares the part after the prefix with the stored key path, which needs no device call. The
  // size test comes first because substr throws when its start lies past the end.
  const bool current = sid.size() >= kEndpointIdPrefixChars && !p.endpointKeyPath.empty() &&
                       containsText(p.endpointKeyPath, u"\\" + std::u16string(sid.substr(kEndpointIdPrefixChars)));
  if (current || isHeadsetRender(id)) followOtherEndpoint();
  return 0;
}

}  // namespace srv
