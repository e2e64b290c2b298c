/*
 * Keeps one supported headset open and carries events and commands between it, the audio system
 * and the service's clients. Connection events lead to attachHeadset, which opens and probes a HID
 * path; the audio endpoints reported afterwards are matched to the headset's USB interfaces, and
 * once enough are found the headset counts as recognized and is announced. Input reports leave
 * through the dispatcher, and client commands enter through handleHidCommand. Provider callbacks,
 * a reconnect task and a firmware worker run side by side, so state is split over several locks.
 * start needs the dispatcher, data provider and listener set beforehand.
 */
#include "server/devices/device_manager.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <thread>

#include "common/data_types.h"
#include "common/log.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "platform/tick_count.h"
#include "platform/win32_error.h"
#include "protocol/shared_constants.h"
#include "server/system_helpers.h"

namespace srv {
namespace {

namespace err = kwplat::err;

constexpr uint16_t kVendorKav = 0x0ECB;
constexpr uint16_t kVendorBootLoaderA = 0x170D;
constexpr uint16_t kVendorBootLoaderB = 0xBE57;
constexpr uint16_t kProductRecovery = 0x1F4A;
constexpr uint16_t kProductArvo = 0x1F52;
constexpr uint16_t kProductEvrin = 0x1F48;
// Put in place of the real product id, in copies sent to clients, when the firmware check finds
// that a device may need recovery.
constexpr uint16_t kProductRecoveryMarker = 0xDEAD;
constexpr uint8_t kOpSet = static_cast<uint8_t>(KW::OperationType::Set);
constexpr uint8_t kOpGet = static_cast<uint8_t>(KW::OperationType::Get);
constexpr uint8_t kOpReadFeature = 200;
constexpr uint8_t kOpWriteFeature = 201;
constexpr uint8_t kOpWriteOutput = 203;
constexpr uint8_t kTypeStatus = 7;
constexpr uint8_t kTypeConnection = 5;
constexpr uint8_t kTypeRawConnection = 35;
constexpr uint8_t kTypeInfoChanged = 30;
constexpr uint8_t kTypeRawInfoChanged = 36;
constexpr uint8_t kTypeSpeechCue = 31;
constexpr uint8_t kTypeHeadTrackingState = 111;
constexpr uint8_t kTypeRecenter = 112;
constexpr uint8_t kTypeHeadTrackingData = 113;
constexpr size_t kReadBufferSize = 128;
constexpr const char16_t* kDeviceTag = u"Device Manager";
// A connection push is one flag byte followed by the whole device record. The assertion pins the
// total at 2841 bytes, so a change to the record's layout stops the build instead of changing the
// message unnoticed.
constexpr size_t kConnectionPushSize = 1 + sizeof(KW::DeviceInfo);
static_assert(kConnectionPushSize == 2841);
constexpr size_t kStatusSize = 12;

std::string hexText(const uint8_t* data, size_t n) {
  std::u16string h;
  toHexText(data, n, h);
  return kwplat::toUtf8(h);
}

std::string utf8(const char16_t* s) { return kwplat::toUtf8(std::u16string_view(s)); }

void logRecord(const char* header, const KW::DeviceInfo& d) {
  KW::LogI(kDeviceTag) << header << "\r\n    Device name  : " << utf8(d.name) << "\r\n    Device ID    : " << d.id
                       << "\r\n    Vendor ID    : " << d.vendorId << "\r\n    Product ID   : " << d.productId
                       << "\r\n    Serial number: " << utf8(d.serialNumber)
                       << "\r\n    Manufacturer : " << utf8(d.manufacturer)
                       << "\r\n    HID path N1  : " << d.devicePath1 << "\r\n    HID path N2  : " << d.devicePath2
                       << "\r\n    Media ID-1   : " << d.audioPath1 << "\r\n    Media name-1 : " << utf8(d.audioName1)
                       << "\r\n    Media ID-2   : " << d.audioPath2 << "\r\n    Media name-2 : " << utf8(d.audioName2)
                       << "\r\n    Media ID-3   : " << d.audioPath3 << "\r\n    Media name-3 : " << utf8(d.audioName3);
}

// Folds A to Z only, so other letters must match exactly in the comparisons built on it.
char16_t lowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool equalNoCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

// Splitting at blanks also drops a leading one: " -FOREGROUND" gives the single argument
// "-FOREGROUND".
std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

}  // namespace

// Keys that differ only in ASCII case rank as equal. When one key is the beginning of the other,
// the shorter sorts first, so "AB" comes before "abc".
bool DeviceManager::CaseInsensitiveLess::operator()(const std::u16string& a, const std::u16string& b) const {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = lowerAscii(a[i]), y = lowerAscii(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

DeviceManager::DeviceManager(DeviceManagerSetup setup)
    : setup_(std::move(setup)),
      hid_(std::move(setup_.deviceProvider)),
      tracker_(std::move(setup_.headTracker)),
      listener_(setup_.listener) {
  // The same starting value that setRecenterPending(false) puts back for each newly attached
  // headset.
  reference_ = orientationCorrection().base;
}

DeviceManager::~DeviceManager() { stop(); }

// Decides between the two routes a device can take: the ids listed here are attached, all others
// are reported as raw devices. 0x1F4A is not listed, which is why it reaches the firmware check.
bool DeviceManager::isKnownHeadset(const KW::DeviceInfo& info) {
  if (info.vendorId != kVendorKav) return false;
  switch (info.productId) {
    case 0x1F45:
    case 0x1F46:
    case 0x1F47:
    case 0x1F48:
    case 0x1F4C:
    case 0x1F52:
      return true;
    default:
      return false;
  }
}

uint64_t DeviceManager::now() const { return setup_.tickCount ? setup_.tickCount() : kwplat::tickCount64(); }

// --- Start and stop ------------------------------------------------------------

uint32_t DeviceManager::start() {
  if (!dispatcher_ || !dataProvider_ || !listener_) return err::BadEnvironment;
  stopping_ = false;
  // The worker starts before the engine because connection callbacks queue jobs for it. Starting
  // it later would also lose jobs, since startFirmwareChecks empties the queue.
  startFirmwareChecks();
  const std::string& folder = setup_.libraryFolder;
  const std::string hidName = deviceProviderFileName();
  std::string why;
  if (const uint32_t rc = bindDeviceProvider(hid_, hidName.c_str(), &folder, &why)) {
    KW::LogE() << "Failed to load '" << hidName << "'. Error: " << rc << ". Search directory: " << folder;
    KW::LogD() << "Loader: " << why;
    stopFirmwareChecks();
    return rc;
  }
  if (const uint32_t rc = hid_.startEngine(this, this, this)) {
    KW::LogE() << "Failed to start 'Device Provider'. Error: " << rc;
    stopFirmwareChecks();
    return rc;
  }
  listener_->setIgnoreEvents(true);
  if (const uint32_t rc = listener_->start(this)) {
    KW::LogE() << "Failed to start 'System Audio Devices Listener'. Error: " << rc;
    // A failure has to undo the earlier steps right here: enginesRunning_ is not set yet, so a
    // later stop() would leave these engines alone.
    hid_.stopEngine();
    stopFirmwareChecks();
    return rc;
  }
  try {
    reconnectTask_ = kwplat::startTask([this] { rescanDevices(); });
  } catch (const std::exception&) {
    KW::LogE() << "Failed to create thread to reconnect device!";
    requestStop();
    hid_.stopEngine();
    listener_->stop();
    stopFirmwareChecks();
    return err::CreateFailed;
  }
  const std::string trackerName = headTrackerProviderFileName();
  // A head tracker that cannot be loaded or started is logged and start still succeeds; the
  // headset works without it.
  if (const uint32_t rc = bindHeadTrackerProvider(tracker_, trackerName.c_str(), &folder, &why)) {
    KW::LogE() << "Failed to load '" << trackerName << "'. Error: " << rc << ". Search directory: " << folder;
    KW::LogD() << "Loader: " << why;
  } else if (const uint32_t rc2 = tracker_.startEngine(this, this, this)) {
    KW::LogE() << "Failed to start 'Freespace Device Provider'. Error: " << rc2;
  }
  enginesRunning_ = true;
  return err::Success;
}

void DeviceManager::requestStop() {
  // The flag is set first, then each lock is taken and released empty before its notify. A waiting
  // thread tests the flag under that lock, so it either sees the new value or is already asleep
  // and gets the wake-up. Without the empty lock, the notify could fall between its test and its
  // sleep and be lost.
  stopping_ = true;
  { std::lock_guard l(useLock_); }
  reconnectCv_.notify_all();
  { std::lock_guard l(gapLock_); }
  gapCv_.notify_all();
  { std::lock_guard l(firmwareLock_); }
  firmwareCv_.notify_all();
}

void DeviceManager::stop() {
  requestStop();
  // A second stop (the destructor after the service's stop) stops nothing twice.
  const bool running = enginesRunning_.exchange(false);
  if (running && hid_.bound()) hid_.stopEngine();
  KW::LogD() << "[stop] Device library was stopped";
  if (running && tracker_.bound()) (void)tracker_.stopEngine();
  KW::LogD() << "[stop] Freespace device library was stopped";
  if (running && listener_) listener_->stop();
  KW::LogD() << "[stop] Media device listener was stopped";
  // The reconnect task uses the provider and other members, so it must have ended before stop
  // returns and the destructor can free them.
  if (reconnectTask_.valid()) reconnectTask_.wait();
  reconnectTask_ = {};
  stopFirmwareChecks();
  KW::LogD() << "[stop] Device manager was stopped";
}

// Tells whether the headset is recognized, not whether its HID path is open: while audio endpoints
// are still being matched, this answers false.
bool DeviceManager::isHeadsetAttached() {
  std::lock_guard l(deviceLock_);
  return recognized_;
}

uint8_t DeviceManager::deviceState() { return isHeadsetAttached() ? 1 : 0; }

KW::DeviceInfo DeviceManager::currentDeviceInfo() {
  std::lock_guard l(deviceLock_);
  return attached_;
}

bool DeviceManager::isDeviceUseStopped() {
  std::lock_guard l(useLock_);
  return !useEntries_.empty();
}

// Unbound provider, no devices and a failed query all give an empty list, so callers cannot tell
// an error from an absence.
std::vector<KW::DeviceInfo> DeviceManager::providerDevices() {
  std::vector<KW::DeviceInfo> list;
  if (!hid_.bound()) return list;
  size_t count = hid_.deviceCount();
  if (count == 0) return list;
  // One spare record: a device may arrive between the count and the query.
  list.resize(count + 1);
  size_t n = list.size();
  if (const uint32_t rc = hid_.queryDevicesList(list.data(), &n)) {
    KW::LogE() << "Failed to get the list of connected devices. Error: " << rc;
    return {};
  }
  // Trims the spare record when it was not used, and never grows the list past what the provider
  // could fill.
  list.resize(std::min(n, list.size()));
  return list;
}

uint32_t DeviceManager::unsupportedDeviceCount() {
  uint32_t n = 0;
  for (const auto& d : providerDevices())
    if (!isKnownHeadset(d)) ++n;
  return n;
}

// Lists the devices that are not attached as headsets. For a recovery product with no stored
// result this call reads the device itself, so it can take as long as that read. While device use
// is stopped the read is skipped and the real product id is reported.
std::vector<KW::DeviceInfo> DeviceManager::presentDevices() {
  std::vector<KW::DeviceInfo> out;
  const bool stopped = isDeviceUseStopped();
  for (const auto& d : providerDevices()) {
    if (isKnownHeadset(d)) continue;
    KW::DeviceInfo copy = d;
    if (!stopped && d.vendorId == kVendorKav && d.productId == kProductRecovery && cachedFirmwareCheck(d))
      copy.productId = kProductRecoveryMarker;
    out.push_back(copy);
  }
  return out;
}

// --- Pushes ---------------------------------------------------------------------

void DeviceManager::notifyConnectionState(const KW::DeviceInfo& info, uint8_t connected, bool raw) {
  if (stopping_ || !dispatcher_) return;
  if (raw)
    logRecord(connected ? "Send notification about connected raw device." : "Send notification about disconnected raw device.",
              info);
  else
    logRecord(connected ? "Send notification about attached device." : "Send notification about detached device.", info);
  char buffer[kConnectionPushSize];
  buffer[0] = static_cast<char>(connected ? 1 : 0);
  std::memcpy(buffer + 1, &info, sizeof info);
  dispatcher_->notify(0, raw ? kTypeRawConnection : kTypeConnection, kOpSet, buffer, sizeof buffer);
}

void DeviceManager::notifyDeviceInfo(const KW::DeviceInfo& info, bool raw) {
  if (stopping_ || !dispatcher_) return;
  dispatcher_->notify(0, raw ? kTypeRawInfoChanged : kTypeInfoChanged, kOpSet, reinterpret_cast<const char*>(&info),
                      sizeof info);
}

// Writes both numbers low byte first whatever the machine's byte order. Code 302, which is 0x12E,
// becomes 2E 01 00 00 in bytes 4 to 7; data type and operation follow in bytes 8 and 9, and the
// last two bytes stay zero.
void DeviceManager::sendStatus(uint32_t clientId, uint8_t dataType, uint8_t operation, uint32_t error, uint32_t code) {
  if (!dispatcher_) return;
  char m[kStatusSize] = {};
  for (int i = 0; i < 4; ++i) {
    m[i] = static_cast<char>(error >> (8 * i));
    m[4 + i] = static_cast<char>(code >> (8 * i));
  }
  m[8] = static_cast<char>(dataType);
  m[9] = static_cast<char>(operation);
  dispatcher_->send(clientId, kTypeStatus, kOpSet, m, sizeof m);
}

void DeviceManager::flushConnectionNotifications() {
  // Entries are queued under deviceLock_ together with the state change they describe. One is
  // taken at a time and the lock is released before the push, so the dispatcher is never called
  // from here with deviceLock_ held. Entries still queued when a stop begins are not sent.
  while (!stopping_) {
    PendingNotification n;
    {
      std::lock_guard l(deviceLock_);
      if (pending_.empty()) return;
      n = pending_.front();
      pending_.pop_front();
    }
    notifyConnectionState(n.info, n.connected, false);
  }
}

// --- Device events --------------------------------------------------------------

void DeviceManager::onDeviceConnected(const KW::DeviceInfo* info, uint32_t) {
  if (!info || stopping_) return;
  // A known headset is attached, or reported raw while device use is stopped. A recovery product
  // waits for its firmware check before it is reported. Other devices are reported at once.
  const bool known = isKnownHeadset(*info);
  const bool stopped = isDeviceUseStopped();
  KW::LogI(kDeviceTag) << (known ? (stopped ? "New 'Raw' USB" : "New USB") : "New Raw USB") << " device was connected. "
                       << (stopped ? "Server stopped for device use. " : "") << "Device name: " << utf8(info->name)
                       << ". Vendor: " << info->vendorId << ". Product: " << info->productId
                       << ". Device ID: " << info->id;
  if (known && !stopped) {
    (void)attachHeadset(*info);
    return;
  }
  if (known) {
    notifyConnectionState(*info, 1, true);
    return;
  }
  if (!stopped && info->vendorId == kVendorKav && info->productId == kProductRecovery) {
    // The check waits for the device to settle and reads it: the firmware
    // worker does that, so the provider's enumeration thread goes on at once.
    std::lock_guard l(firmwareLock_);
    // The due time lies in the future, and nothing is pushed to clients for this device until the
    // worker has handled the job.
    firmwareJobs_.push_back({*info, std::chrono::steady_clock::now() + setup_.timings.firmwareCheckDelay});
    firmwareCv_.notify_all();
    return;
  }
  notifyConnectionState(*info, 1, true);
  if (info->vendorId == kVendorBootLoaderA || info->vendorId == kVendorBootLoaderB) startDesktopProgram(" -FOREGROUND");
}

void DeviceManager::onDeviceUpdated(const KW::DeviceInfo* info, uint32_t) {
  if (!info || stopping_) return;
  const bool known = isKnownHeadset(*info);
  const bool stopped = isDeviceUseStopped();
  if (known && !stopped) {
    KW::LogI(kDeviceTag) << "USB device was updated. Device name: " << utf8(info->name) << ". Device ID: " << info->id
                         << ". Product ID: " << info->productId;
    // An update may name audio interfaces that were missing before, so the open device's record is
    // read again. The attach that follows returns early while any device is open, and serves the
    // case where none is.
    if (hid_.bound() && hid_.attachedDeviceId() == info->id) refreshAttachedDevice();
    (void)attachHeadset(*info);
    return;
  }
  logRecord(known ? "'Raw' USB device was updated. Server stopped for device use." : "Raw USB device was updated", *info);
  // A check still waiting in the queue gets the newer record, so that it opens the device by its
  // present path.
  if (!known) updateQueuedFirmwareCheck(*info);
  notifyDeviceInfo(*info, true);
}

void DeviceManager::onDeviceNotificationsRenewed() {
  // The provider's own line goes only to the debugger: the service's log must
  // say why devices came and went without a plug.
  if (!stopping_) KW::LogW(kDeviceTag) << "Device notifications were interrupted and renewed; rescanning devices";
}

void DeviceManager::onDeviceDisconnected(const KW::DeviceInfo* info) {
  if (!info) return;
  const bool known = isKnownHeadset(*info);
  const bool stopped = isDeviceUseStopped();
  KW::LogI(kDeviceTag) << (known ? (stopped ? "New 'Raw' USB" : "New USB") : "New Raw USB")
                       << " device was disconnected. " << (stopped ? "Server stopped for device use. " : "")
                       << "Device name: " << utf8(info->name) << ". Vendor: " << info->vendorId
                       << ". Product: " << info->productId << ". Device ID: " << info->id;
  if (known) {
    {
      std::lock_guard l(useLock_);
      // Without this the reconnect task would go on rescanning for a headset that has been
      // unplugged.
      if (pendingAttachId_ == info->id) pendingAttachId_ = 0;
    }
    // Another headset may still be plugged in and can take over. Clients are not told here: for a
    // recognized headset onDeviceDetached queues that notice.
    if (!stopped) attachPresentHeadset();
    else notifyConnectionState(*info, 0, true);
    return;
  }
  // This comes before the push: a check in flight for the device then drops its own "connected"
  // notice, so "disconnected" stays the last word.
  forgetFirmwareCheck(info->id);
  notifyConnectionState(*info, 0, true);
}

// True only when this call opened and stored the device. False also covers a device that is
// already attached, so it does not by itself mean failure.
bool DeviceManager::attachHeadset(const KW::DeviceInfo& info) {
  if (stopping_ || info.vendorId != kVendorKav) return false;
  if (isDeviceUseStopped()) {
    KW::LogI(kDeviceTag) << "Server stopped for device use. Device ID: " << info.id << ". Product ID: " << info.productId;
    return false;
  }
  if (!isKnownHeadset(info)) {
    KW::LogI(kDeviceTag) << "Not supported device. Device ID: " << info.id << ". Product ID: " << info.productId;
    return false;
  }
  // Attaches from the enumeration thread, the reconnect task and the pipe thread
  // run one at a time, so one cannot end another's probe.
  std::lock_guard attachOne(attachLock_);
  // Tested again because a stop may have begun while this thread waited for the lock.
  if (stopping_) return false;
  if (hid_.bound() && hid_.attachedDeviceCount() != 0) {
    if (hid_.attachedDeviceId() != info.id)
      KW::LogT(kDeviceTag) << "Trying to attach new device: the device is already attached, we continue to use it";
    return false;
  }
  logRecord("Device to attach", info);
  // Names the thread whose closes onDeviceDetached must ignore. The guard object below clears it
  // on all the ways out of the function, the early returns included.
  attachingThread_ = std::this_thread::get_id();
  struct Done {
    std::atomic<std::thread::id>& t;
    ~Done() { t = std::thread::id{}; }
  } done{attachingThread_};

  // The two HID paths are tried in turn and the first that passes all steps is used; an empty path
  // is skipped.
  for (const char* path : {info.devicePath1, info.devicePath2}) {
    if (!path[0]) continue;
    KW::LogI(kDeviceTag) << "Trying to attach new device. Path: " << path;
    // Reading input stays off while the probe runs and is switched on once it has succeeded.
    if (hid_.bound()) (void)hid_.setEngineIntSetting(u"read_input_data", 0);
    // A detach reported from another thread from here on closes this very open.
    const uint64_t detachesBefore = detaches_.load();
    uint32_t rc = hid_.bound() ? hid_.attachDevice(info.id, path) : err::BadEnvironment;
    if (rc) {
      KW::LogE(kDeviceTag) << "Failed to attach device. Error: " << rc;
      continue;
    }
    // Product 0x1F52 is taken without a probe. For the others the command table says how report
    // 'P' travels: kind 2 is written as an output report and kind 3 read as a feature report.
    // Kinds 1 and 4, and 0 for a missing row, cannot be probed here, so the path is given up.
    if (info.productId != kProductArvo) {
      const KW::DeviceCommandInfo* row = KW::DeviceCommandTable::find('P');
      const uint32_t kind = row ? static_cast<uint32_t>(row->kind) : 0;
      if (kind == 0 || kind == 1 || kind == 4) {
        KW::LogE(kDeviceTag) << "Trying to attach new device: invalid 'HID report type'. Error: " << 0;
        (void)hid_.detachDevice();
        continue;
      }
      uint8_t probe[3] = {'P', 0, 0};
      rc = 0;
      if (kind == 2) rc = hid_.writeOutputReport(probe, sizeof probe);
      else if (kind == 3) rc = hid_.readFeatureReport(probe, sizeof probe);
      if (rc) {
        KW::LogE(kDeviceTag) << "Trying to attach new device: failed to get hardware information from device. Error: "
                             << rc;
        (void)hid_.detachDevice();
        // The detach has to come first, since scheduleReconnect does nothing while a device is
        // open. If the second path then succeeds, the pending id is cleared again further down.
        scheduleReconnect(info.id);
        continue;
      }
    }
    rc = hid_.setEngineIntSetting(u"read_input_data", 1);
    if (rc) {
      KW::LogE(kDeviceTag) << "Failed to enable reading input data. Error: " << rc;
      // Left open, the device would block every later attach until unplugged.
      (void)hid_.detachDevice();
      continue;
    }
    // A detach that overtook this attach has already cleared the state; writing
    // it now would announce a closed device as attached.
    if (!storeAttachedState(info, path, detachesBefore)) {
      KW::LogI(kDeviceTag) << "The device was detached while it was being attached. Device ID: " << info.id;
      return false;
    }
    // A new headset starts from the base reference, so a recenter made for the previous one does
    // not carry over.
    setRecenterPending(false);
    {
      std::lock_guard l(useLock_);
      pendingAttachId_ = 0;
    }
    reconnectAfterDetach_ = false;
    logRecord("Device was attached via HID. Start listening audio endpoints ...", info);
    // Events are ignored while no headset is open. The first attach after that switches them on
    // and asks for a rescan, because endpoints that came up meanwhile were not reported.
    if (listener_->ignoreEvents()) {
      listener_->setIgnoreEvents(false);
      listener_->requestRescan();
    }
    listener_->requestFullRescan();
    refreshAttachedDevice();
    return true;
  }
  return false;
}

bool DeviceManager::storeAttachedState(const KW::DeviceInfo& info, const char* path, uint64_t detachesBefore) {
  // Stores the state only if no detach was counted since the last look. Example: the count was 4
  // before the open and is 5 now. The provider is then asked, without the lock, whether this
  // device is open; if so, the loop compares with 5 and stores when nothing further came. Asking
  // and storing without the second comparison could miss a detach in between.
  uint64_t seen = detachesBefore;
  for (;;) {
    {
      std::lock_guard l(deviceLock_);
      const uint64_t now = detaches_.load();
      if (now == seen) {
        attached_ = info;
        hidAttached_ = true;
        hidPath_ = path;
        return true;
      }
      seen = now;
    }
    // A late report of an earlier device's close says nothing about this one;
    // the provider knows whether this device is still open.
    if (!hid_.bound() || !hid_.isDeviceAttached(info.id)) return false;
  }
}

void DeviceManager::attachPresentHeadset() {
  if (stopping_ || isDeviceUseStopped() || !hid_.bound() || hid_.attachedDeviceCount() != 0) return;
  // Stops at the first headset that attaches; one that fails does not keep the next from being
  // tried.
  for (const auto& d : providerDevices()) {
    if (stopping_) return;
    if (isKnownHeadset(d) && attachHeadset(d)) return;
  }
}

// Just a log entry: attachHeadset stores the state itself once its probe has passed.
void DeviceManager::onDeviceAttached(const KW::DeviceInfo* info, uint32_t) {
  if (!info) return;
  KW::LogI(kDeviceTag) << "Device was attached" << ". Device name: " << utf8(info->name) << ". Device ID: " << info->id
                       << ". Product ID: " << info->productId;
}

void DeviceManager::onDeviceDetached(const KW::DeviceInfo* info) {
  // The attach procedure closes devices itself; only its own thread's closes are
  // left out, so a close requested elsewhere during a probe is still seen.
  if (!info || attachingThread_.load() == std::this_thread::get_id()) return;
  KW::DeviceInfo was;
  std::string path;
  bool wasRecognized;
  {
    std::lock_guard l(deviceLock_);
    // Counted under the same lock that guards the clearing, so storeAttachedState sees both or
    // neither.
    ++detaches_;
    hidAttached_ = false;
    // A detach notice is queued only for a recognized headset. One whose endpoints were never
    // complete was not announced as attached, so clients have nothing to take back.
    if (recognized_) pending_.push_back({attached_, 0});
    was = attached_;
    path = hidPath_;
    wasRecognized = recognized_;
    attached_.clear();
    recognized_ = false;
    hidPath_.clear();
    audioGroups_.clear();
  }
  // The exchange uses the request up, so one read error leads to at most one reconnect from here.
  const bool reconnect = reconnectAfterDetach_.exchange(false);
  KW::LogI(kDeviceTag) << "Device was detached." << "\r\n    Device name: " << utf8(was.name)
                       << "\r\n    Device ID  : " << was.id << "\r\n    Product ID : " << was.productId
                       << "\r\n    Recognized : " << wasRecognized << "\r\n    Path       : " << path;
  {
    std::lock_guard l(gapLock_);
    // Zero stands for "no report sent yet", so the next headset's first command need not wait out
    // a gap.
    lastReportTime_ = 0;
  }
  listener_->clearFullRescan();
  listener_->setIgnoreEvents(true);
  listener_->setWatchedDevices({});
  if (wasRecognized) flushConnectionNotifications();
  // The id 0 lets scheduleReconnect choose the first known headset that is present.
  if (reconnect) scheduleReconnect(0);
}

void DeviceManager::onReadError(uint32_t error, uint32_t extendedError) {
  if (stopping_) return;
  KW::LogE(kDeviceTag) << "Failed to read the data from device. Error: " << error << ". Extended error: " << extendedError;
  // After a read error the device may still be open, and then the scheduling below returns at
  // once. The flag covers that case: the detach that follows schedules the reconnect. If the
  // device is already closed, the call below does it directly.
  reconnectAfterDetach_ = true;
  uint64_t id;
  {
    std::lock_guard l(deviceLock_);
    id = attached_.id;
  }
  scheduleReconnect(id);
}

void DeviceManager::scheduleReconnect(uint64_t id) {
  if (hid_.bound() && hid_.attachedDeviceCount() != 0) return;
  if (isDeviceUseStopped()) return;
  // An id of 0 asks for any known headset; without one in the provider's list nothing is
  // scheduled.
  if (id == 0) {
    for (const auto& d : providerDevices())
      if (isKnownHeadset(d)) {
        id = d.id;
        break;
      }
    if (id == 0) return;
  }
  KW::LogI(kDeviceTag) << "Initiate device attaching with ID: " << id;
  {
    std::lock_guard l(useLock_);
    // Written under useLock_ because the reconnect task tests it under that lock before it sleeps;
    // otherwise the notify could be missed.
    pendingAttachId_ = id;
  }
  reconnectCv_.notify_all();
}

void DeviceManager::rescanDevices() {
  while (!stopping_) {
    uint64_t id = 0;
    {
      std::unique_lock l(useLock_);
      // Sleeps until there is an id to look for and no client holds device use stopped. The id is
      // then taken out, so a new one that appears during the attempts can be told from it.
      reconnectCv_.wait(l, [&] { return stopping_ || (pendingAttachId_ != 0 && useEntries_.empty()); });
      if (stopping_) return;
      id = pendingAttachId_;
      pendingAttachId_ = 0;
    }
    if (id == 0) continue;
    for (int attempt = 0; attempt < setup_.timings.reconnectAttempts; ++attempt) {
      uint64_t pending;
      bool stopped;
      {
        std::unique_lock l(useLock_);
        const auto deadline = std::chrono::steady_clock::now() + setup_.timings.reconnectInterval;
        // Wake-ups do not shorten the wait; only a stop ends it early.
        while (!stopping_ && std::chrono::steady_clock::now() < deadline) reconnectCv_.wait_until(l, deadline);
        pending = pendingAttachId_;
        stopped = !useEntries_.empty();
      }
      // Reasons to give up on this id: a stop, a newer request, which the outer loop then takes
      // up, device use stopped, or a device already open. The last one also ends the loop after a
      // successful attach.
      if (stopping_ || pending != 0 || stopped || (hid_.bound() && hid_.attachedDeviceCount() != 0)) break;
      KW::LogI() << "Try to attach the device. Rescan devices ...";
      const uint32_t rc = hid_.bound() ? hid_.rescanDevices() : err::BadEnvironment;
      if (rc) KW::LogE() << "Failed to rescan devices. Error: " << rc;
      if (!hid_.bound() || hid_.deviceCount() == 0) break;
      const std::vector<KW::DeviceInfo> list = providerDevices();
      if (list.empty()) break;
      // The device must still be listed under the id that was asked for; a different headset is
      // left alone here. The break inside ends this list, not the attempts.
      for (const auto& d : list) {
        if (stopping_ || isDeviceUseStopped()) break;
        if (isKnownHeadset(d) && d.id == id) {
          KW::LogI() << "Try to attach the device with ID: " << id << ". Attempt: " << (attempt + 1);
          (void)attachHeadset(d);
          break;
        }
      }
    }
  }
}

// --- Device use -----------------------------------------------------------------

void DeviceManager::setDeviceUse(uint32_t clientId, bool stop, uint32_t processId) {
  KW::LogI(kDeviceTag) << (stop ? "Deactivate device use" : "Activate device use") << ". Client ID: " << clientId
                       << ". Client PID: " << processId << ". Current state: " << isDeviceUseStopped();
  bool detach = false, resume = false;
  {
    // Each pair of client and process holds at most one entry, so stopping twice needs one
    // activation. Example: A and B stop, then A activates; one entry is left and the headset stays
    // released. When B activates too, the list is empty and the headset is attached again.
    std::lock_guard l(useLock_);
    if (stop) {
      const bool wasEmpty = useEntries_.empty();
      // Also cancels a reconnect that was scheduled before the stop.
      pendingAttachId_ = 0;
      const bool exists = std::any_of(useEntries_.begin(), useEntries_.end(), [&](const DeviceUseEntry& e) {
        return e.clientId == clientId && e.processId == processId;
      });
      if (!exists) useEntries_.push_back({clientId, processId, now()});
      // The decision is made under the lock but carried out after it is released: onDeviceDetached
      // can reach isDeviceUseStopped, which takes the same lock.
      detach = wasEmpty && !useEntries_.empty();
    } else {
      const size_t before = useEntries_.size();
      std::erase_if(useEntries_,
                    [&](const DeviceUseEntry& e) { return e.clientId == clientId && e.processId == processId; });
      resume = before != useEntries_.size() && useEntries_.empty();
    }
  }
  if (detach) {
    KW::LogI(kDeviceTag) << "Deactivate device use. Trying to detach device ...";
    if (hid_.bound()) {
      (void)hid_.detachDevice();
      hid_.pauseEngine();
    }
  } else if (resume) {
    // The engine has to run again before a present headset can be attached.
    if (hid_.bound()) hid_.resumeEngine();
    attachPresentHeadset();
  }
}

void DeviceManager::removeDeviceUseClient(uint32_t clientId) {
  size_t removed, left;
  {
    std::lock_guard l(useLock_);
    const size_t before = useEntries_.size();
    // Removes all entries of the client, whatever process they name, so a client that has gone
    // cannot keep the headset released.
    std::erase_if(useEntries_, [&](const DeviceUseEntry& e) { return e.clientId == clientId; });
    removed = before - useEntries_.size();
    left = useEntries_.size();
  }
  // A client that held no entry must not resume an engine that is already running.
  if (!removed) return;
  KW::LogI(kDeviceTag) << "Deactivate device state was changed. Client ID: " << clientId
                       << ". The number of clients who deactivated devices: " << left
                       << ". Current state: " << (left != 0);
  if (left == 0) {
    if (hid_.bound()) hid_.resumeEngine();
    attachPresentHeadset();
  }
}

// --- Firmware check and the desktop program ------------------------------------

void DeviceManager::startFirmwareChecks() {
  {
    std::lock_guard l(firmwareLock_);
    firmwareJobs_.clear();
    firmwareStop_ = false;
  }
  // A worker that was never joined is kept and not started twice.
  if (!firmwareThread_.joinable()) firmwareThread_ = kwplat::startThread([this] { firmwareWorker(); });
}

void DeviceManager::stopFirmwareChecks() {
  {
    std::lock_guard l(firmwareLock_);
    firmwareJobs_.clear();
    firmwareStop_ = true;
  }
  firmwareCv_.notify_all();
  // Joined after the lock is released, because the worker needs firmwareLock_ to see the stop flag
  // and leave.
  if (firmwareThread_.joinable()) firmwareThread_.join();
}

void DeviceManager::firmwareWorker() {
  std::unique_lock l(firmwareLock_);
  // Must be called with firmwareLock_ held, since firmwareStop_ is written under it.
  auto ending = [&] { return firmwareStop_ || stopping_.load(); };
  while (!ending()) {
    if (firmwareJobs_.empty()) {
      firmwareCv_.wait(l, [&] { return ending() || !firmwareJobs_.empty(); });
      continue;
    }
    const auto due = firmwareJobs_.front().due;
    if (firmwareCv_.wait_until(l, due, [&] { return ending() || firmwareJobs_.empty(); })) continue;
    if (std::chrono::steady_clock::now() < due) continue;
    const KW::DeviceInfo info = firmwareJobs_.front().info;
    firmwareJobs_.pop_front();
    // The job has left the queue, so forgetFirmwareCheck could no longer find it there. This id
    // lets it mark the check as gone instead.
    firmwareInFlight_ = info.id;
    firmwareInFlightGone_ = false;
    // cachedFirmwareCheck takes the same lock, so keeping it here would deadlock. Releasing it
    // also lets callbacks queue and forget jobs during a slow read.
    l.unlock();
    // While device use is stopped the device is not read, and it is announced with its real
    // product id.
    const bool recovery = !isDeviceUseStopped() && cachedFirmwareCheck(info);
    l.lock();
    // Gone meanwhile: its disconnection was announced already and must stay the
    // last word. The push is made under the lock so that a removal cannot slip
    // in between this test and the push.
    firmwareInFlight_ = 0;
    if (ending() || firmwareInFlightGone_) continue;
    KW::DeviceInfo copy = info;
    if (recovery) {
      KW::LogI(kDeviceTag) << "Velmora Dask headset with broken RI6302 firmware is detected";
      copy.productId = kProductRecoveryMarker;
    }
    notifyConnectionState(copy, 1, true);
    if (!recovery) continue;
    // The launcher runs without the lock, so that a slow start does not hold up the callbacks that
    // queue jobs.
    l.unlock();
    startDesktopProgram(" -FOREGROUND");
    l.lock();
  }
}

// Looks up a stored result first, then reads the device without the lock. Two callers may
// therefore both read the same device; emplace keeps the result stored first. No answer counts as
// "no recovery" for this call and is not stored.
bool DeviceManager::cachedFirmwareCheck(const KW::DeviceInfo& info) {
  {
    std::lock_guard l(firmwareLock_);
    if (auto it = firmwareResults_.find(info.id); it != firmwareResults_.end()) return it->second;
  }
  // A device's firmware does not change while it stays listed under one id.
  // A device that did not answer is asked again next time: it may not have
  // settled, or may have been reported before its HID interface was.
  const std::optional<bool> recovery = checkFirmwareVersion(info);
  if (!recovery) return false;
  std::lock_guard l(firmwareLock_);
  firmwareResults_.emplace(info.id, *recovery);
  return *recovery;
}

void DeviceManager::updateQueuedFirmwareCheck(const KW::DeviceInfo& info) {
  std::lock_guard l(firmwareLock_);
  for (FirmwareJob& job : firmwareJobs_)
    if (job.info.id == info.id) job.info = info;
}

void DeviceManager::forgetFirmwareCheck(uint64_t id) {
  std::lock_guard l(firmwareLock_);
  // The stored result goes with the device, so the firmware is read again when it returns, for
  // instance after an update.
  firmwareResults_.erase(id);
  const auto queued = std::find_if(firmwareJobs_.begin(), firmwareJobs_.end(),
                                   [&](const FirmwareJob& j) { return j.info.id == id; });
  if (queued != firmwareJobs_.end()) firmwareJobs_.erase(queued);
  if (firmwareInFlight_ == id) firmwareInFlightGone_ = true;  // its push is dropped
}

// An empty result means the device gave no answer, which is different from false, an answer that
// shows no need for recovery.
std::optional<bool> DeviceManager::checkFirmwareVersion(const KW::DeviceInfo& info) {
  if (!setup_.readFirmware) return std::nullopt;
  std::vector<uint8_t> answer;
  const FirmwareRead r = setup_.readFirmware(info.devicePath1, answer);
  if (r == FirmwareRead::OpenFailed) {
    KW::LogE(kDeviceTag) << "Failed to open headset. Device name: " << utf8(info.name) << ". Device ID: " << info.id
                         << ". Vendor ID: " << info.vendorId << ". Product ID: " << info.productId
                         << ". Path: " << info.devicePath1;
    return std::nullopt;
  }
  if (r == FirmwareRead::ReadFailed) {
    KW::LogE(kDeviceTag) << "Failed to write 'GetFirmwareVersion'. Device ID: " << info.id
                         << ". Vendor ID: " << info.vendorId << ". Product ID: " << info.productId
                         << ". Path: " << info.devicePath1;
    return std::nullopt;
  }
  const FirmwareVersions v = decodeFirmwareVersions(answer.data(), answer.size());
  const bool recovery = mayNeedRecovery(v);
  // The headset sends each number as a signed byte, and other clients show
  // them so: the log must read the same.
  auto version = [&](int i) {
    // The parts are printed from index 2 down to 0, so 1, 2, 3 reads "3.2.1". As a signed byte,
    // 200 is shown as -56.
    auto n = [&](int k) { return std::to_string(int(int8_t(v.ic[i][k]))); };
    return n(2) + "." + n(1) + "." + n(0);
  };
  KW::LogI(kDeviceTag) << "The firmware version was received.\r\n    IC1: " << version(0) << "\r\n    IC2: " << version(1)
                       << "\r\n    IC3: " << version(2) << "\r\n    IC4: " << version(3)
                       << "\r\n    May need recovery: " << recovery << "\r\n    Bytes received: " << answer.size()
                       << "/" << 13 << "\r\n    Device ID: " << info.id << "\r\n    Vendor ID: " << info.vendorId
                       << "\r\n    Product ID: " << info.productId << "\r\n    Path: " << info.devicePath1;
  return recovery;
}

uint32_t DeviceManager::startDesktopProgram(const std::string& option) {
  if (!setup_.launcher) return err::BadEnvironment;
  // Returns the launcher's error unchanged; announceRecognition relies on a non-zero value to put
  // the run-once flag back.
  const uint32_t rc = setup_.launcher->start(splitWords(option), serviceMode_);
  if (rc) KW::LogE(kDeviceTag) << "Failed to start 'Sorella'. Error: " << rc;
  return rc;
}

// --- Input reports and head tracking -------------------------------------------

void DeviceManager::onInputReport(const uint8_t* data, size_t length) {
  if (stopping_ || !data || length == 0 || !dispatcher_) return;
  {
    std::lock_guard l(deviceLock_);
    // Reports that arrive before the headset is recognized are dropped, because clients have not
    // been told of it yet.
    if (!recognized_) return;
  }
  // The first byte selects the table row, and the row gives the data type sent to clients. A
  // missing row and type 0 are treated alike: the report is logged and dropped.
  const KW::DeviceCommandInfo* row = KW::DeviceCommandTable::find(data[0]);
  const uint8_t type = row ? static_cast<uint8_t>(row->dataType) : 0;
  if (type == 0) {
    KW::LogE(kDeviceTag) << "Input report. Not defined data type! First byte: " << static_cast<int>(static_cast<int8_t>(data[0]));
    return;
  }
  bool trace = KW::isTraceLogEnabled();
  // Head tracking samples are traced at most once per interval, as they would flood the log; other
  // reports are traced each time.
  if (trace && type == kTypeHeadTrackingData) {
    const uint64_t t = now();
    const uint64_t last = lastHeadTrackingTrace_.load();
    if (last != 0 && t - last < setup_.timings.headTrackingTraceIntervalMs) trace = false;
    else lastHeadTrackingTrace_.store(t);
  }
  if (trace)
    KW::LogT(kDeviceTag) << "Input report. Data type: " << int{type} << ". Data size: " << length
                         << ".\r\n    Data (HEX): " << hexText(data, length);
  // Arms the recentering that the next corrected sample carries out; the report itself is still
  // passed on below.
  if (type == kTypeRecenter) setRecenterPending(true);
  // Corrected here only when all of it fits: the type, the full length, the first byte 0x05 and
  // the one product that needs it. The length test protects the decoder, which is given no size.
  // Reports that do not fit go out unchanged.
  if (type == kTypeHeadTrackingData && length >= kHeadTrackingMessageSize && data[0] == 0x05 && correctsOrientation()) {
    KW::HeadTrackingSample s = decodeHeadTrackingReport(data);
    s.time = now();
    KW::Quaternion q{s.w, s.x, s.y, s.z};
    q.normalize();
    s.w = q.w, s.x = q.x, s.y = q.y, s.z = q.z;
    correctOrientation(s);
    if (trace)
      KW::LogT(kDeviceTag) << "HT data.\r\n" << q.w << ", " << q.x << ", " << q.y << ", " << q.z << "\r\n"
                           << s.w << ", " << s.x << ", " << s.y << ", " << s.z;
    pushHeadTracking(encodeHeadTrackingMessage(s));
    return;
  }
  dispatcher_->notify(0, type, kOpSet, reinterpret_cast<const char*>(data), length);
}

void DeviceManager::pushHeadTracking(const HeadTrackingMessage& m) {
  if (dispatcher_) dispatcher_->notify(0, kTypeHeadTrackingData, kOpSet, reinterpret_cast<const char*>(m.data()), m.size());
}

// True for an open headset with product id 0x1F48. Its orientation then comes from its own input
// reports, so samples and recenter requests meant for the separate tracker are ignored.
bool DeviceManager::correctsOrientation() {
  std::lock_guard l(deviceLock_);
  return hidAttached_ && attached_.vendorId == kVendorKav && attached_.productId == kProductEvrin;
}

void DeviceManager::correctOrientation(KW::HeadTrackingSample& s) {
  KW::Quaternion h{s.w, s.x, s.y, s.z};
  h.normalize();
  KW::Quaternion r;
  {
    std::lock_guard l(orientationLock_);
    // State 1 means a recenter is waiting. The present orientation then becomes the new reference,
    // and state 2 keeps the following samples from replacing it. The sample that sets the
    // reference is itself corrected with a default quaternion; the new reference applies from the
    // next one.
    if (recenterState_ == 1) {
      recenterState_ = 2;
      const KW::Quaternion& b = orientationCorrection().base;
      // Quaternion products depend on their order, so these factors cannot be swapped.
      reference_ = multiply(conjugate(multiply(b, h)), b);
      r = KW::Quaternion{};
    } else {
      r = reference_;
    }
  }
  const KW::Quaternion q = correctedOrientation(r, h);
  s.w = q.w, s.x = q.x, s.y = q.y, s.z = q.z;
}

void DeviceManager::setRecenterPending(bool on) {
  std::lock_guard l(orientationLock_);
  // Switching on only arms the recentering, and the old reference serves until a sample arrives.
  // Switching off also puts the base reference back at once.
  if (on) {
    recenterState_ = 1;
  } else {
    recenterState_ = 0;
    reference_ = orientationCorrection().base;
  }
}

bool DeviceManager::headTrackingEnabled() {
  std::lock_guard l(orientationLock_);
  return headTrackingEnabled_;
}

void DeviceManager::onHeadTrackingData(const KW::HeadTrackingSample* sample) {
  // Samples from the tracker are dropped while the headset supplies its own, or clients would
  // receive two mixed streams.
  if (stopping_ || !sample || !dispatcher_ || correctsOrientation()) return;
  pushHeadTracking(encodeHeadTrackingMessage(*sample));
}

void DeviceManager::addHeadTrackingClient(uint32_t clientId) {
  if (clientId == 0) return;
  {
    std::lock_guard l(orientationLock_);
    // Adding a client twice changes nothing in the set. The lock ends with this block because
    // updateHeadTrackingState takes it again.
    headTrackingClients_.insert(clientId);
  }
  updateHeadTrackingState(true, false);
}

void DeviceManager::removeHeadTrackingClient(uint32_t clientId) {
  if (clientId == 0) return;
  size_t erased;
  {
    std::lock_guard l(orientationLock_);
    erased = headTrackingClients_.erase(clientId);
  }
  // A client that was never registered does not trigger a stop request.
  if (erased) updateHeadTrackingState(false, false);
}

// Two callers may interleave between the read of the tracker's state and the
// store of the decision; the next call decides again from the tracker's real
// state, so the flags cannot drift for long.
void DeviceManager::updateHeadTrackingState(bool start, bool forced) {
  if (!tracker_.bound() || tracker_.attachedDeviceCount() < 1) return;
  bool running = false;
  // The tracker's own answer is used here, not the stored flag, which may be out of date.
  if (const uint32_t rc = tracker_.getHeadTrackingState(&running)) {
    KW::LogE(kDeviceTag) << "Failed to call 'getHeadTrackingState'. Error: " << rc;
    return;
  }
  bool enabled, clients;
  {
    std::lock_guard l(orientationLock_);
    enabled = headTrackingEnabled_;
    clients = !headTrackingClients_.empty();
  }
  KW::LogI(kDeviceTag) << "Try to update 'Head Tracking' state. Current state: " << (enabled ? "enabled" : "disabled")
                       << "/" << (running ? "started" : "stopped") << ". Request: " << (forced ? "forced" : "") << " "
                       << (start ? "start" : "stop");
  const auto next = decideHeadTracking(running, start, forced, enabled, clients);
  // An empty decision leaves both the tracker and the flags as they are.
  if (!next) return;
  if (next->running != running) {
    if (const uint32_t rc = tracker_.setHeadTrackingState(next->running))
      KW::LogE(kDeviceTag) << "Failed to change 'Head Tracking' state. Error: " << rc
                           << ". New state: " << next->running;
  }
  bool changed;
  {
    std::lock_guard l(orientationLock_);
    changed = headTrackingEnabled_ != next->enabled;
    headTrackingEnabled_ = next->enabled;
    headTrackingRunning_ = next->running;
  }
  // Clients hear about a change of the enabled flag, not about each request. The message is 'N'
  // followed by 1 or 0.
  if (changed && !stopping_ && dispatcher_) {
    const char m[2] = {'N', static_cast<char>(next->enabled ? 1 : 0)};
    dispatcher_->notify(0, kTypeHeadTrackingState, kOpSet, m, sizeof m);
  }
}

void DeviceManager::onFreespaceDeviceConnected(const KW::DeviceInfo* info, bool) {
  if (stopping_ || !info) return;
  KW::LogI(kDeviceTag) << "New USB device was connected. Device name: " << utf8(info->name) << ". Device ID: " << info->id;
  const uint32_t rc = tracker_.bound() ? tracker_.attachDevice(info->id) : err::BadEnvironment;
  // The start is forced, so a newly attached tracker does not depend on an ordinary client
  // request.
  if (rc == 0) updateHeadTrackingState(true, true);
  else KW::LogE(kDeviceTag) << "Failed to attach Freespace-device. Error: " << rc;
}

void DeviceManager::onFreespaceDeviceDisconnected(const KW::DeviceInfo* info) {
  if (!info) return;
  KW::LogI(kDeviceTag) << "Freespac USB device was disconnected. Device name: " << utf8(info->name)
                       << ". Device ID: " << info->id;
  {
    std::lock_guard l(orientationLock_);
    headTrackingEnabled_ = false;
  }
  if (!stopping_ && dispatcher_) {
    const char m[2] = {'N', 0};
    dispatcher_->notify(0, kTypeHeadTrackingState, kOpSet, m, sizeof m);
  }
  // Another tracker is looked for only when none is still attached; the first id listed is then
  // attached, with a forced start as for a new device.
  if (stopping_ || !tracker_.bound() || tracker_.attachedDeviceCount() != 0) return;
  uint64_t ids[16] = {};
  size_t count = 16;
  if (tracker_.queryDeviceIdsList(ids, &count) != 0 || count == 0) return;
  if (const uint32_t rc = tracker_.attachDevice(ids[0])) KW::LogE(kDeviceTag) << "Failed to attach Freespace-device. Error: " << rc;
  else updateHeadTrackingState(true, true);
}

void DeviceManager::onFreespaceDeviceAttached(const KW::DeviceInfo* info) {
  if (!info) return;
  KW::LogI(kDeviceTag) << "Freespace device was attached. Device name: " << utf8(info->name) << ". Device ID: " << info->id
                       << ". Product ID: " << info->productId;
}

void DeviceManager::onFreespaceDeviceDetached(const KW::DeviceInfo* info) {
  if (!info) return;
  KW::LogI(kDeviceTag) << "Freespace device was detached. Device name: " << utf8(info->name) << ". Device ID: " << info->id
                       << ". Product ID: " << info->productId;
}

void DeviceManager::onFreespaceReadError(uint32_t error, uint32_t extendedError) {
  KW::LogE(kDeviceTag) << "Failed to read the data from Freespace device. Error: " << error
                       << ". Extended error: " << extendedError;
}

void DeviceManager::recenterHeadTracker(uint32_t, uint8_t on) {
  // A headset that corrects its own samples is recentered through setRecenterPending, so the
  // tracker is left alone.
  if (stopping_ || correctsOrientation()) return;
  if (!tracker_.bound()) {
    KW::LogE(kDeviceTag) << "Failed to re-center. Freespace engine is not loaded!";
    return;
  }
  if (const uint32_t rc = tracker_.headTrackingRecenter(on != 0))
    KW::LogE(kDeviceTag) << "Failed to re-center (Freespace). State: " << int{on} << ". Error: " << rc;
  else
    KW::LogI(kDeviceTag) << "Re-center (Freespace) was changed to: " << int{on};
}

void DeviceManager::handleHeadTrackingStateCommand(uint32_t clientId, uint8_t operation, const char* data,
                                                   uint64_t size) {
  if (!data || size == 0) return;
  // A read is answered to the asking client from the stored flag, without asking the tracker.
  if (operation == kOpReadFeature) {
    if (stopping_ || !dispatcher_) return;
    const char m[2] = {'N', static_cast<char>(headTrackingEnabled() ? 1 : 0)};
    dispatcher_->send(clientId, kTypeHeadTrackingState, kOpSet, m, sizeof m);
    return;
  }
  if (operation != kOpWriteFeature && operation != kOpWriteOutput) return;
  // A write must be 'O' followed by the new state: {'O', 1} forces a start and {'O', 0} a stop. A
  // single byte is answered with InvalidParameter, and a wrong first byte with InvalidData.
  uint32_t error = 0;
  if (size < 2) error = err::InvalidParameter;
  else if (data[0] != 'O') error = err::InvalidData;
  if (error) {
    sendStatus(clientId, kTypeHeadTrackingState, kOpGet, error, 302);
    return;
  }
  updateHeadTrackingState(data[1] != 0, true);
}

// --- Headset commands ----------------------------------------------------------

void DeviceManager::waitReportGap() {
  if (!hid_.bound()) return;
  KW::DeviceInfo info;
  if (hid_.queryDeviceInfo(&info, hid_.attachedDeviceId()) != 0) return;
  // The pause between reports applies to three products; the others are written to without a wait.
  if (info.vendorId != kVendorKav || (info.productId != 0x1F46 && info.productId != 0x1F47 && info.productId != 0x1F48))
    return;
  std::unique_lock l(gapLock_);
  if (lastReportTime_ == 0) return;
  // The wait runs from the last report. With a gap of 50 ms and a report 20 ms ago, for example,
  // 30 ms are left. The loop goes back to sleep after an early wake-up, and a stop ends it.
  const auto deadline = lastReportSteady_ + setup_.timings.reportGap;
  while (!stopping_ && std::chrono::steady_clock::now() < deadline) gapCv_.wait_until(l, deadline);
}

void DeviceManager::markReportTime() {
  std::lock_guard l(gapLock_);
  // The tick count serves as the mark that a report was sent, with 0 for none. The gap itself is
  // measured on the steady clock, which a tick source supplied in the setup does not affect.
  lastReportTime_ = now();
  lastReportSteady_ = std::chrono::steady_clock::now();
}

void DeviceManager::handleHidCommand(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data,
                                     uint64_t size) {
  if (stopping_ || !data || size == 0) return;
  // Tested before the check for an open headset, because this command concerns the separate
  // tracker and works without a headset.
  if (dataType == kTypeHeadTrackingState && !correctsOrientation()) {
    handleHeadTrackingStateCommand(clientId, operation, data, size);
    return;
  }
  if (!hid_.bound() || hid_.attachedDeviceCount() < 1) {
    sendStatus(clientId, dataType, operation, err::NotConnected, 102);
    return;
  }
  if (dataType == kTypeSpeechCue && !correctsOrientation()) {
    KW::LogW(kDeviceTag) << "The 'SpeechAudioCueState' command not supported by current device";
    return;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(data);
  const std::string hex = hexText(bytes, size);
  uint32_t rc;
  switch (operation) {
    case kOpWriteOutput:
      waitReportGap();
      rc = hid_.writeOutputReport(bytes, size);
      // The time is noted before the result is checked, so a failed transfer also starts a new
      // gap.
      markReportTime();
      if (rc) {
        KW::LogE(kDeviceTag) << "Failed to write 'output report' to device. Error: " << rc << ". Data (HEX): " << hex;
        sendStatus(clientId, dataType, operation, rc, 0);
        return;
      }
      KW::LogT(kDeviceTag) << "The 'output report' was processed successfully. Data type: " << int{dataType}
                           << ". Data size: " << size << ". Data (HEX): " << hex;
      break;
    case kOpWriteFeature:
      waitReportGap();
      rc = hid_.writeFeatureReport(bytes, size);
      markReportTime();
      if (rc) {
        KW::LogE(kDeviceTag) << "Failed to write 'feature report' to device. Error: " << rc << ". Data (HEX): " << hex;
        sendStatus(clientId, dataType, operation, rc, 0);
        return;
      }
      KW::LogT(kDeviceTag) << "The 'set feature report' was processed successfully. Data type: " << int{dataType}
                           << ". Data size: " << size << ". Data (HEX): " << hex;
      // Only a written feature report is passed on through notify; an output report ends with its
      // log entry.
      if (dispatcher_) dispatcher_->notify(clientId, dataType, kOpSet, data, size);
      break;
    case kOpReadFeature: {
      KW::LogT(kDeviceTag) << "Trying to 'get feature report'. Data type: " << int{dataType} << ". Data size: " << size
                           << ". Data (HEX): " << hex;
      // The answer comes back in a buffer of fixed size; a longer request is
      // refused rather than copied past it.
      if (size > kReadBufferSize) {
        KW::LogE(kDeviceTag) << "Failed to read 'feature report' from device. Error: " << err::InvalidParameter
                             << ". Data (HEX): " << hex;
        sendStatus(clientId, dataType, operation, err::InvalidParameter, 0);
        return;
      }
      // The same buffer carries the request in and the answer out. The answer is sent back with
      // the size of the request.
      uint8_t buffer[kReadBufferSize] = {};
      std::memcpy(buffer, bytes, size);
      waitReportGap();
      rc = hid_.readFeatureReport(buffer, size);
      markReportTime();
      if (rc) {
        KW::LogE(kDeviceTag) << "Failed to read 'feature report' from device. Error: " << rc << ". Data (HEX): " << hex;
        sendStatus(clientId, dataType, operation, rc, 0);
        return;
      }
      KW::LogT(kDeviceTag) << "The 'get feature report' was processed successfully. Data type: " << int{dataType}
                           << ". Data size: " << size << ". Data (HEX): " << hexText(buffer, size);
      if (dispatcher_) dispatcher_->send(clientId, dataType, kOpSet, reinterpret_cast<const char*>(buffer), size);
      break;
    }
    default:
      sendStatus(clientId, dataType, operation, err::InvalidData, 0);
      return;
  }
  // Reached only after a successful transfer, as each failure has returned above.
  if (dataType == kTypeRecenter) setRecenterPending(true);
  // Only a headset that corrects its own orientation gets here with this type; the others were
  // handed to the tracker command at the top. Default samples are sent so that clients do not stay
  // at the last orientation.
  if (dataType == kTypeHeadTrackingState && operation == kOpWriteFeature && size >= 2 && data[0] == 'O' &&
      data[1] == 0) {
    KW::LogI(kDeviceTag) << "Head tracking was switched off by client: " << clientId
                         << ". Trying to send the empty quaternion.";
    KW::HeadTrackingSample identity;
    identity.time = now();
    const HeadTrackingMessage m = encodeHeadTrackingMessage(identity);
    for (int i = 0; i < 5; ++i) pushHeadTracking(m);
  }
}

void DeviceManager::injectVirtualHidData(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data,
                                         uint64_t size) {
  KW::LogI(kDeviceTag) << "Virtual HID command was received. Client ID: " << clientId << ". Data type: " << int{dataType}
                       << ". Operation type: " << int{operation} << ". Data size: " << size
                       << ". Data (HEX): " << (data ? hexText(reinterpret_cast<const uint8_t*>(data), size) : "");
  // Takes the same path as a real report, so it is also dropped until a headset is recognized. A
  // null pointer is passed on with size 0 and ends there.
  onInputReport(reinterpret_cast<const uint8_t*>(data), data ? size : 0);
}

// --- Audio endpoints -----------------------------------------------------------

size_t DeviceManager::requiredEndpointCount() const { return attached_.productId == kProductArvo ? 2 : 3; }

void DeviceManager::refreshAttachedDevice() {
  if (stopping_ || !hid_.bound() || hid_.attachedDeviceCount() < 1) return;
  KW::DeviceInfo fresh;
  if (const uint32_t rc = hid_.queryDeviceInfo(&fresh, hid_.attachedDeviceId())) {
    KW::LogE() << "Failed to get information about attached device. Error: " << rc;
    return;
  }
  std::set<std::u16string> watched;
  bool added = false;
  {
    std::lock_guard l(deviceLock_);
    // Once the headset is recognized, the record's audio fields hold the selected endpoints; the
    // fresh record would overwrite them with the USB interfaces.
    if (recognized_) return;
    attached_ = fresh;
    const struct {
      const char* path;
      const char16_t* name;
    } ifaces[] = {{fresh.audioPath1, fresh.audioName1}, {fresh.audioPath2, fresh.audioName2},
                  {fresh.audioPath3, fresh.audioName3}};
    for (const auto& i : ifaces) {
      if (!i.path[0]) continue;
      const std::u16string key = kwplat::toUtf16(i.path);
      // A group that exists already keeps the endpoints found for it, so repeated refreshes do not
      // start the matching over.
      if (audioGroups_.count(key)) continue;
      audioGroups_[key] = AudioInterfaceGroup{i.name, {}};
      added = true;
    }
    for (const auto& [key, group] : audioGroups_) watched.insert(key);
  }
  if (added) {
    // The listener is called after deviceLock_ is released, and only when an interface was added.
    listener_->setWatchedDevices(watched);
    listener_->requestRescan();
  }
}

bool DeviceManager::selectAudioEndpoints(const AudioGroups& groups, KW::DeviceInfo& record, size_t required,
                                         bool& periodic) {
  // Cleared first, so slots not filled below stay empty and the copies further down need not write
  // a terminator.
  for (auto* p : {record.audioPath1, record.audioPath2, record.audioPath3}) std::memset(p, 0, KW::kDeviceNarrowTextCapacity);
  for (auto* n : {record.audioName1, record.audioName2, record.audioName3})
    std::memset(n, 0, KW::kDeviceWideTextCapacity * sizeof(char16_t));
  size_t captureSeen = 0, captureErrors = 0;
  std::map<std::u16string, std::u16string> selected;
  for (const auto& [key, group] : groups) {
    for (const auto& e : group.endpoints) {
      if (e.capture) {
        ++captureSeen;
        if (e.error) ++captureErrors;
      }
      if (e.id.empty()) continue;
      // A capture endpoint counts only if it is the first one met and has no error. When the first
      // has an error and a second is fine, neither is taken, until the first is removed and the
      // selection runs again.
      if (e.capture && !(captureSeen == 1 && e.error == 0)) continue;
      // The map drops repeated ids and sorts by id, so the slots do not depend on the order in
      // which endpoints arrived. An endpoint without a name takes the name of its interface.
      selected.emplace(e.id, e.name.empty() ? group.name : e.name);
    }
  }
  size_t i = 0;
  char* paths[] = {record.audioPath1, record.audioPath2, record.audioPath3};
  char16_t* names[] = {record.audioName1, record.audioName2, record.audioName3};
  for (const auto& [id, name] : selected) {
    // The record has three slots; further endpoints count towards the required number but are not
    // stored.
    if (i == 3) break;
    std::string path = kwplat::toUtf8(id);
    if (path.size() > KW::kDeviceNarrowTextCapacity - 1) path.resize(KW::kDeviceNarrowTextCapacity - 1);
    std::memcpy(paths[i], path.data(), path.size());
    const size_t n = std::min(name.size(), KW::kDeviceWideTextCapacity - 1);
    std::memcpy(names[i], name.data(), n * sizeof(char16_t));
    ++i;
  }
  // A capture endpoint in error may recover later without an event, so the caller is asked to keep
  // rescanning.
  periodic = captureErrors > 0;
  return selected.size() >= required;
}

bool DeviceManager::matchAudioEndpoints(const std::vector<SysAudioEndpoint>& endpoints, bool& complete,
                                        bool& periodic) {
  // Needs deviceLock_ held by the caller. Both results are set before the first return, because
  // the caller passes them uninitialized.
  complete = recognized_;
  periodic = false;
  if (endpoints.empty() || audioGroups_.empty() || recognized_) return false;
  bool changed = false;
  for (const auto& ep : endpoints) {
    if (ep.usbId.empty() || ep.audioId.empty()) continue;
    auto g = audioGroups_.find(ep.usbId);
    if (g == audioGroups_.end()) continue;
    auto& list = g->second.endpoints;
    auto it = std::find_if(list.begin(), list.end(), [&](const AudioEndpointEntry& e) { return equalNoCase(e.id, ep.audioId); });
    if (it == list.end()) {
      list.push_back({ep.audioId, ep.name, ep.capture != 0, ep.error});
      changed = true;
    } else {
      // A new name is stored but does not count as a change, so it does not start a new selection
      // by itself. A new endpoint or a different error code does.
      if (!ep.name.empty()) it->name = ep.name;
      it->capture = ep.capture != 0;
      if (it->error != ep.error) {
        it->error = ep.error;
        changed = true;
      }
    }
  }
  // The selection is made again only after a change. For product 0x1F52 two endpoints complete it,
  // for the others three.
  if (changed) {
    complete = selectAudioEndpoints(audioGroups_, attached_, requiredEndpointCount(), periodic);
    if (complete) recognized_ = true;
  }
  return changed;
}

void DeviceManager::rescanAudioDevices(const std::vector<SysAudioEndpoint>& endpoints) {
  if (stopping_ || endpoints.empty()) return;
  bool wasRecognized, changed, complete, periodic;
  KW::DeviceInfo copy;
  {
    std::lock_guard l(deviceLock_);
    wasRecognized = recognized_;
    changed = matchAudioEndpoints(endpoints, complete, periodic);
    // Queued under the same lock that set recognized_, so a detach that follows is queued behind
    // it and clients see the two in order.
    if (complete && !wasRecognized) pending_.push_back({attached_, 1});
    copy = attached_;
  }
  KW::LogI() << "Audio devices rescanning. Attached device ID: " << copy.id << ". Already complete: " << wasRecognized
             << ". Complete: " << complete << ". Changed: " << changed << ". Rescan periodically: " << periodic;
  if (complete && !wasRecognized) {
    announceRecognition(copy);
    return;
  }
  if (changed) {
    logRawAudioInterfaces("Recognized audio interfaces");
    // Without an endpoint in error there is nothing to poll for, and the rescans are stopped;
    // otherwise they are asked for again below.
    if (!periodic) listener_->clearFullRescan();
    logRecord("Device was updated.", copy);
    notifyDeviceInfo(copy, false);
  }
  if (periodic) listener_->requestFullRescan();
}

void DeviceManager::announceRecognition(const KW::DeviceInfo& info) {
  listener_->clearFullRescan();
  // The endpoints are complete, so further events are ignored until a detach and a new attach
  // switch them on again.
  listener_->setIgnoreEvents(true);
  logRawAudioInterfaces("Audio interfaces were recognized");
  // The announcement goes first: the chat client may take seconds to answer.
  flushConnectionNotifications();
  if (setup_.notifyChatClient) setup_.notifyChatClient(info);
  // Both hooks may be unset, and without them the program starts in the tray. Taking the flag uses
  // it up, so a later recognition does not bring the window up again.
  const bool once = setup_.takeRunOnceFlag && setup_.takeRunOnceFlag();
  // The one-time start after installation is still owed when this one failed.
  if (startDesktopProgram(once ? "-FOREGROUND" : "-TRAY") && once && setup_.restoreRunOnceFlag)
    setup_.restoreRunOnceFlag();
}

void DeviceManager::logRawAudioInterfaces(const char* header) {
  if (!KW::isDebugLogEnabled()) return;
  AudioGroups groups;
  {
    std::lock_guard l(deviceLock_);
    // Works on a copy, so deviceLock_ is not held while the text is put together and logged.
    groups = audioGroups_;
  }
  KW::LogD line;
  line << header;
  if (groups.empty()) {
    line << "\r\nRaw audio interfaces: empty";
    return;
  }
  for (const auto& [key, g] : groups) {
    line << "\r\n    ---" << kwplat::toUtf8(key) << "---" << kwplat::toUtf8(g.name) << "---";
    for (const auto& e : g.endpoints)
      line << "\r\n    Audio name : " << kwplat::toUtf8(e.name) << "\r\n    Audio ID   : " << kwplat::toUtf8(e.id)
           << "\r\n    Audio type : " << (e.capture ? "Capture" : "Rendering") << "\r\n    Audio error: " << e.error;
  }
}

void DeviceManager::onAudioDeviceRemoved(const std::u16string& id) {
  if (stopping_ || id.empty()) return;
  bool erased = false, recognizedNow = false;
  KW::DeviceInfo copy;
  {
    std::lock_guard l(deviceLock_);
    // After recognition a removal is only logged, and the record keeps the endpoints it was
    // announced with.
    if (!recognized_ && !audioGroups_.empty()) {
      for (auto& [key, g] : audioGroups_) {
        auto it = std::find_if(g.endpoints.begin(), g.endpoints.end(),
                               [&](const AudioEndpointEntry& e) { return equalNoCase(e.id, id); });
        if (it != g.endpoints.end()) {
          g.endpoints.erase(it);
          erased = true;
        }
      }
      bool periodic = false;
      // Removing an endpoint can complete the set. Example: a microphone in error and a good one
      // are known beside two outputs; once the faulty one goes, the good one is first, and the
      // three endpoints suffice.
      if (erased && selectAudioEndpoints(audioGroups_, attached_, requiredEndpointCount(), periodic)) {
        recognized_ = recognizedNow = true;
        pending_.push_back({attached_, 1});
        copy = attached_;
      }
    }
  }
  if (erased)
    KW::LogI() << "System audio device has been removed from system and from our store. Audio ID: " << kwplat::toUtf8(id);
  else
    KW::LogI() << "System audio device was removed. Audio ID: " << kwplat::toUtf8(id);
  // A headset recognized here (a microphone in error went, the next one counts)
  // is announced as any other: else its clients would never hear of it.
  if (recognizedNow) announceRecognition(copy);
}

void DeviceManager::onAudioDeviceArrived(const SysAudioEndpoint& endpoint) {
  // One of the two ids is enough to be logged, but matchAudioEndpoints skips an endpoint unless it
  // has both.
  if (stopping_ || (endpoint.usbId.empty() && endpoint.audioId.empty())) return;
  KW::LogI() << "System audio device arrived. USB ID: " << kwplat::toUtf8(endpoint.usbId)
             << ". Audio ID: " << kwplat::toUtf8(endpoint.audioId);
  rescanAudioDevices({endpoint});
}

void DeviceManager::onAudioDeviceChanged(const std::vector<SysAudioEndpoint>& endpoints) {
  if (stopping_ || endpoints.empty()) return;
  for (const auto& e : endpoints)
    KW::LogI() << "System audio device was found. USB ID: " << kwplat::toUtf8(e.usbId)
               << ". Audio ID: " << kwplat::toUtf8(e.audioId);
  rescanAudioDevices(endpoints);
}

}  // namespace srv
