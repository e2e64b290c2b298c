/*
 * Finds which active audio endpoints belong to a set of watched device paths and reports them
 * through a callback. Requests set flags under the mutex and signal a condition variable; one
 * rescan thread takes them, lists the endpoints and compares each one's id and properties with the
 * watched paths. Additions and activations announced by the system become such requests, while
 * removals go straight to the callback on the notifying thread. A scan needs both a request and at
 * least one watched path, in either order. The thread runs from start() until stop(), or until it
 * fails to register for notifications.
 */
#include "server/audio/sys_audio_device_listener.h"

#include <cassert>
#include <sstream>

#include "common/log.h"
#include "platform/thread.h"
#include "platform/win32_error.h"
#include "server/audio/audio_log.h"
#include "server/system_helpers.h"

namespace srv {

namespace au = kwplat::audio;

namespace {

constexpr std::u16string_view kUsbPrefix = u"USB\\VID_";

std::u16string floatText(float v) {
  std::ostringstream s;
  s << v;
  return toWideString(s.str());
}
std::u16string dec(uint32_t v) { return toWideString(std::to_string(v)); }

// A failed read and a value of another type both come back as an empty string, which match()
// treats as nothing to compare.
std::u16string stringProp(au::IPropertyStore& store, std::u16string_view key) {
  au::PropVariant v;
  if (store.getValue(key, v) != 0 || v.type != au::PropVariant::Type::String) return {};
  return v.text;
}

}  // namespace

void readEndpointProperties(au::IDeviceEnumerator& enumerator, au::IDevice& device, AudioEndpointInfo& info) {
  std::unique_ptr<au::IPropertyStore> store;
  if (device.openPropertyStore(false, store) == 0 && store) {
    info.name = stringProp(*store, au::pkey::DeviceFriendlyName);
    info.description = stringProp(*store, au::pkey::DeviceDesc);
    info.association = stringProp(*store, au::pkey::EndpointAssociation);
  }
  std::u16string connected;
  std::shared_ptr<au::IDevice> node;
  std::unique_ptr<au::IPropertyStore> nodeStore;
  // The instance id is read from the device the endpoint is connected to, not from the endpoint's
  // own store. The chain ends at the first step that fails and leaves the field as it was.
  if (device.connectedDeviceId(connected) == 0 && enumerator.getDevice(connected, node) == 0 && node &&
      node->openPropertyStore(false, nodeStore) == 0 && nodeStore)
    info.instance = stringProp(*nodeStore, au::pkey::DeviceInstanceId);
}

uint32_t readAudioEndpointInfo(au::IAudioSystem& system, const std::u16string& id, AudioEndpointInfo& info) {
  if (id.empty()) return kwplat::err::InvalidParameter;
  std::shared_ptr<au::IDeviceEnumerator> enumerator;
  std::shared_ptr<au::IDevice> device;
  au::DataFlow flow{};
  uint32_t hr = system.createEnumerator(enumerator);
  if (hr == 0) hr = enumerator->getDevice(id, device);
  if (hr == 0) hr = device->getDataFlow(flow);
  if (hr != 0) return au::low16(hr);
  info.id = id;
  info.capture = flow == au::DataFlow::Capture;

  float volume = 0.0f, peak = 0.0f;
  bool muted = false;
  // Volume, mute and peak are read in turn until one fails; the later fields then keep their
  // defaults. The failure is kept in info.error and does not fail the read, so the endpoint can
  // still be matched.
  hr = device->getMasterVolumeScalar(volume);
  if (hr == 0) {
    info.volume = volume;
    hr = device->getMute(muted);
  }
  if (hr == 0) {
    info.muted = muted;
    hr = device->getPeakValue(peak);
  }
  if (hr == 0) info.peak = peak;
  info.error = au::low16(hr);

  readEndpointProperties(*enumerator, *device, info);
  return 0;
}

SysAudioDeviceListener::SysAudioDeviceListener(std::shared_ptr<au::IAudioSystem> system)
    : system_(std::move(system)) {}

SysAudioDeviceListener::~SysAudioDeviceListener() { stop(); }

uint32_t SysAudioDeviceListener::start(ISysAudioDevicesCallback* callback) {
  // A zero wait tells a running thread from a finished one. A finished task is simply replaced
  // below, which allows a new start after the thread ended by itself.
  if (rescanTask_.valid() && rescanTask_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    return kwplat::err::AlreadyExists;
  callback_ = callback;
  stopping_ = false;
  ignoreEvents_ = false;
  {
    // Requests left from before the start are dropped, but the watched paths stay.
    std::lock_guard lock(mutex_);
    rescanRequested_ = false;
    fullRescan_ = false;
  }
  try {
    rescanTask_ = kwplat::startTask([this] { rescanThread(); });
  } catch (const std::system_error&) {
    return kwplat::err::CreateFailed;
  }
  wake();
  return 0;
}

void SysAudioDeviceListener::stop() {
  // Stopping from the rescan thread would wait for itself.
  assert(rescanThreadId_.load() != std::this_thread::get_id());
  {
    // The flag is atomic, yet it is set under the mutex so that it cannot change between the
    // rescan thread's check of its wait condition and its falling asleep. Otherwise the notify
    // could be missed and the wait below would not end.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wakeup_.notify_one();
  if (rescanTask_.valid()) rescanTask_.wait();
}

void SysAudioDeviceListener::wake() { wakeup_.notify_one(); }

void SysAudioDeviceListener::requestRescan() {
  {
    std::lock_guard lock(mutex_);
    // The flag stays set until the thread takes it, so several requests made before that lead to
    // one scan.
    rescanRequested_ = true;
  }
  wake();
}

void SysAudioDeviceListener::requestFullRescan() {
  {
    std::lock_guard lock(mutex_);
    rescanRequested_ = true;
    // Unlike rescanRequested_, this flag is not reset by the scan, so the thread repeats until
    // clearFullRescan(), a new start or stop.
    fullRescan_ = true;
  }
  wake();
}

void SysAudioDeviceListener::clearFullRescan() {
  {
    std::lock_guard lock(mutex_);
    fullRescan_ = false;
  }
  wake();
}

void SysAudioDeviceListener::setWatchedDevices(const std::set<std::u16string>& paths) {
  bool any = false;
  {
    std::lock_guard lock(mutex_);
    watched_.clear();
    for (const auto& p : paths)
      if (!p.empty()) watched_.insert(p);
    any = !watched_.empty();
  }
  // Waking does not ask for a scan by itself. It lets a request run that was held back because
  // nothing was watched.
  if (any) wake();
}

uint32_t SysAudioDeviceListener::QueryInterface(std::string_view iid, void** out) {
  if (iid == au::IidUnknown || iid == au::IidMMNotificationClient) {
    AddRef();
    if (out) *out = this;
    return 0;
  }
  if (out) *out = nullptr;
  return au::E_NoInterface;
}

uint32_t SysAudioDeviceListener::OnDeviceStateChanged(const char16_t* id, uint32_t newState) {
  if (id == nullptr || stopping_ || ignoreEvents_) return 0;
  ISysAudioDevicesCallback* cb = callback_;
  if (cb == nullptr) return 0;
  // The state is compared whole, not as a bit mask, so other values are ignored. Removals are
  // passed on for endpoints that were not matched too; the receiver has to filter them.
  if (newState == au::StateDisabled || newState == au::StateNotPresent || newState == au::StateUnplugged)
    cb->onAudioDeviceRemoved(id);
  else if (newState == au::StateActive)
    requestRescan();
  return 0;
}

uint32_t SysAudioDeviceListener::OnDeviceAdded(const char16_t* id) {
  if (id == nullptr || stopping_ || ignoreEvents_) return 0;
  if (callback_ != nullptr) requestRescan();
  return 0;
}

uint32_t SysAudioDeviceListener::OnDeviceRemoved(const char16_t* id) {
  if (id == nullptr || stopping_ || ignoreEvents_) return 0;
  if (ISysAudioDevicesCallback* cb = callback_) cb->onAudioDeviceRemoved(id);
  return 0;
}

void SysAudioDeviceListener::rescanThread() {
  rescanThreadId_ = std::this_thread::get_id();
  ISysAudioDevicesCallback* cb = callback_;
  // The thread's own enumerator carries the notification registration.
  std::shared_ptr<au::IDeviceEnumerator> enumerator;
  uint32_t hr = system_->createEnumerator(enumerator);
  if (hr == 0) hr = enumerator->registerEndpointNotificationCallback(this);
  if (hr != 0) {
    if (cb) cb->onAudioDeviceError(au::low16(hr), kAudioStageEnumerator);
    rescanThreadId_ = std::thread::id{};
    return;
  }
  for (;;) {
    bool full = false;
    {
      std::unique_lock lock(mutex_);
      // A request made while nothing is watched stays pending here instead of being lost.
      wakeup_.wait(lock, [&] { return stopping_ || ((rescanRequested_ || fullRescan_) && !watched_.empty()); });
      // Leaving the block releases the mutex before the unregister call below. That call waits for
      // a notification in progress, which may itself need the mutex in requestRescan().
      if (stopping_) break;
      full = fullRescan_;
      // Reset before the scan, so a request that arrives during it causes another one.
      rescanRequested_ = false;
    }
    audiolog::write(KW::LogLevelTrace, {}, u"Trying to rescan devices ...");
    uint32_t result = 0;
    try {
      result = rescan();
    } catch (...) {
      // An exception becomes an error code, so one failed scan does not end the thread.
      result = kwplat::err::FunctionFailed;
    }
    audiolog::write(KW::LogLevelTrace, {}, u"Rescan devices result: " + dec(result));
    if (result != 0 && cb) cb->onAudioDeviceError(result, kAudioStageRescan);
    if (!full) continue;
    std::unique_lock lock(mutex_);
    // Paces the repeats by fullRescanPeriod, but ends early on stop, on a new request or when the
    // repeat is cleared. After a timeout fullRescan_ is still set, so the wait at the top passes
    // at once if paths are watched.
    wakeup_.wait_for(lock, fullRescanPeriod, [&] { return stopping_ || rescanRequested_ || !fullRescan_; });
  }
  (void)enumerator->unregisterEndpointNotificationCallback(this);
  rescanThreadId_ = std::thread::id{};
}

uint32_t SysAudioDeviceListener::rescan() {
  std::shared_ptr<au::IDeviceEnumerator> enumerator;
  std::vector<std::shared_ptr<au::IDevice>> devices;
  uint32_t hr = system_->createEnumerator(enumerator);
  if (hr == 0) hr = enumerator->enumAudioEndpoints(au::DataFlow::All, au::StateActive, devices);
  if (hr != 0) return au::low16(hr);
  std::vector<SysAudioEndpoint> found;
  for (const auto& d : devices) {
    if (stopping_) break;
    au::DataFlow flow{};
    std::u16string id;
    // An endpoint that cannot be read, for example because it has just gone, is skipped and the
    // others are still scanned.
    if (!d || d->getDataFlow(flow) != 0 || d->getId(id) != 0) continue;
    SysAudioEndpoint e;
    if (!match(id, e)) continue;
    e.audioId = id;
    e.capture = flow == au::DataFlow::Capture ? 1 : 0;
    found.push_back(std::move(e));
  }
  ISysAudioDevicesCallback* cb = callback_;
  if (!found.empty() && cb) cb->onAudioDeviceChanged(found);
  return 0;
}

bool SysAudioDeviceListener::match(const std::u16string& id, SysAudioEndpoint& out) {
  std::set<std::u16string> watched;
  {
    std::lock_guard lock(mutex_);
    // Works on a copy, so the slow endpoint reads and the logging run without the mutex. The set
    // is sorted, and the first path that matches wins.
    watched = watched_;
  }
  for (const auto& path : watched) {
    if (stopping_) return false;
    if (path.empty()) continue;
    AudioEndpointInfo info;
    if (containsText(path, id)) {
      uint32_t rc = 0;
      try {
        rc = readAudioEndpointInfo(*system_, id, info);
      } catch (...) {
        audiolog::write(KW::LogLevelError, {}, u"Failed to get audio endpoint information! USB: " + path);
      }
      if (rc != 0) return false;  // no other path is tried
      out.usbId = path;
      out.name = info.name;
      out.error = info.error;
      audiolog::write(KW::LogLevelDebug, {},
                      u"Audio device information.\r\n    Name       : " + info.name + u"\r\n    ID         : " + info.id +
                          u"\r\n    Instance   : " + info.instance + u"\r\n    Association: " + info.association +
                          u"\r\n    Type       : " + (info.capture ? u"Capture" : u"Rendering") +
                          u"\r\n    Volume     : " + floatText(info.volume) + u"\r\n    Peak value : " +
                          floatText(info.peak) + u"\r\n    Error      : " + dec(info.error) + u"\r\n");
      return true;
    }
    const uint64_t at = findText(0, path, kUsbPrefix);
    if (at == kTextNotFound) continue;
    uint32_t rc = 0;
    try {
      rc = readAudioEndpointInfo(*system_, id, info);
    } catch (...) {
      audiolog::write(KW::LogLevelError, {}, u"Failed to get audio endpoint information! USB: " + path);
    }
    if (rc != 0) continue;
    // The search starts behind the prefix to skip the backslash inside it. For
    // USB\VID_0ECB&PID_1F45&MI_02\1-1:1.2 it starts at 8 and finds the backslash at 27, so usbPart
    // is USB\VID_0ECB&PID_1F45&MI_02.
    const size_t end = path.find(u'\\', static_cast<size_t>(at) + kUsbPrefix.size());
    if (end == std::u16string::npos) continue;
    const std::u16string usbPart = path.substr(static_cast<size_t>(at), end - static_cast<size_t>(at));
    if (info.instance.empty() && info.association.empty()) continue;
    if (containsText(info.instance, usbPart) || containsText(info.association, usbPart)) {
      out.usbId = path;
      out.name = info.name;
      out.error = info.error;
      return true;
    }
  }
  return false;
}

}  // namespace srv
