/*
 * Keeps a list of USB device records in step with what is plugged in and reports each difference
 * to a callback. Listener events and rescan requests are queued under eventLock for one worker
 * thread, which reads the USB tree, diffs it against the list under deviceListLock and calls back
 * after releasing that lock. A pause empties the list and raises a generation count, so a scan
 * already running drops its result; resuming queues a full rescan. Starting again is possible once
 * the previous worker has finished.
 */
#include "modules/deviceprovider/usb_connection_manager.h"

#include <algorithm>

#include "common/log.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "platform/win32_error.h"

namespace err = kwplat::err;

namespace Tamsel {

namespace {
// A pass can end in NotFound with usable records, for example when the last HID interface belongs
// to a foreign vendor, so scan() must still go on to the diff.
bool countsAsSuccess(uint32_t status) { return status == 0 || status == err::NotFound || status == err::NoMoreItems; }
}  // namespace

UsbConnectionManager::UsbConnectionManager(std::shared_ptr<kwplat::DeviceBackend> backend)
    : backend_(std::move(backend)) {}

UsbConnectionManager::~UsbConnectionManager() {
  stop();
  std::lock_guard t(threadLock_);
  if (thread.joinable()) {
    if (thread.get_id() == std::this_thread::get_id()) thread.detach();
    else thread.join();
  }
}

// Refuses an empty class list, and a second start while the worker is alive. A worker that has
// already finished is joined and replaced.
uint32_t UsbConnectionManager::start(const std::vector<kwplat::Guid>& guids, ISysDeviceConnectionCallback* cb) {
  if (guids.empty()) return err::InvalidParameter;
  std::lock_guard t(threadLock_);
  if (thread.joinable()) {
    {
      std::lock_guard l(eventLock);
      if (!threadDone_) return err::AlreadyExists;
    }
    if (thread.get_id() == std::this_thread::get_id()) return err::AlreadyExists;
    // Assigning to a std::thread that is still joinable terminates the process, so the finished
    // one is joined first.
    thread.join();
  }
  if (!backend_) backend_ = kwplat::deviceBackend();
  // Must precede the listener's start, because events are discarded while stopping is set.
  stopping = false;
  {
    std::lock_guard l(classGuidLock);
    classGuids = guids;
  }
  callback = cb;
  {
    std::lock_guard l(eventLock);
    events.clear();
    rescanRequested = false;
    renewed_ = false;
  }
  {
    std::lock_guard l(deviceListLock);
    devices.clear();
  }
  listener = std::make_unique<DeviceConnectionListener>(backend_->notifier);
  // The listener runs before the worker exists; events that arrive in between wait in the queue
  // and are taken on the worker's first pass.
  if (uint32_t rc = listener->start(
          guids, [this](KW::ConnectType type, const kwplat::Guid& cls, const char16_t* p) { onConnectionEvent(type, cls, p); },
          [this] {
            KW::LogE(u"Device Provider") << u"Device notifications were interrupted and renewed; rescanning devices";
            // The host hears of it from the enumeration thread, before the rescan.
            queueRescan(true);
          }))
    return rc;
  try {
    {
      std::lock_guard l(eventLock);
      // Cleared before the thread starts: set afterwards, it could overwrite the true that a
      // quickly ending run() has stored.
      threadDone_ = false;
    }
    thread = kwplat::startThread(&UsbConnectionManager::run, this);
  } catch (...) {
    {
      std::lock_guard l(eventLock);
      threadDone_ = true;
    }
    listener->stop();
    return err::CreateFailed;
  }
  // Finds the devices that were plugged in before the listener started.
  requestRescan();
  return 0;
}

void UsbConnectionManager::stop() {
  stopping = true;
  {
    // Taking the lock before notifying closes the gap between the worker's check of stopping and
    // its sleep; without it the wake-up could be lost.
    std::lock_guard l(eventLock);
    eventSignal.notify_all();
  }
  if (listener) listener->stop();
  {
    std::lock_guard t(threadLock_);
    // A callback may call stop() on the worker itself, which cannot join itself; the loop then
    // ends once the callback returns.
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
  }
  {
    std::lock_guard l(eventLock);
    events.clear();
    rescanRequested = false;
  }
  std::lock_guard l(deviceListLock);
  // Unlike pause(), this drops the devices without any disconnect callback.
  devices.clear();
}

void UsbConnectionManager::requestRescan() { queueRescan(false); }

// Requests merge: several made before the worker wakes cause one scan. A plain request leaves a
// pending renewal flag set.
void UsbConnectionManager::queueRescan(bool renewed) {
  if (stopping || paused) return;
  std::lock_guard l(eventLock);
  rescanRequested = true;
  if (renewed) renewed_ = true;
  eventSignal.notify_one();
}

void UsbConnectionManager::onConnectionEvent(KW::ConnectType type, const kwplat::Guid& interfaceClass,
                                             const char16_t* path) {
  // Events lost here during a pause are made up for by the full rescan in resume().
  if (stopping || paused || type == KW::ConnectTypeNone || !path) return;
  std::lock_guard l(eventLock);
  events.push_back({type, interfaceClass, path});
  eventSignal.notify_one();
}

// Hands out a copy, so the caller can use the record after the lock is released and the list has
// changed.
bool UsbConnectionManager::findDevice(uint64_t id, UsbDeviceRecord& out) {
  std::lock_guard l(deviceListLock);
  auto it = std::find_if(devices.begin(), devices.end(), [&](const UsbDeviceRecord& r) { return r.id == id; });
  if (it == devices.end()) return false;
  out = *it;
  return true;
}

void UsbConnectionManager::pause() {
  std::vector<UsbDeviceRecord> dropped;
  paused = true;
  {
    // Work queued before the pause would re-add the devices while paused.
    std::lock_guard l(eventLock);
    events.clear();
    rescanRequested = false;
  }
  {
    std::lock_guard l(deviceListLock);
    // Raised under the lock that scan() holds for its check and diff. A scan has either finished
    // its diff, and its devices are dropped here, or it sees the new number and gives up.
    ++pauseGeneration;
    dropped.swap(devices);
  }
  if (ISysDeviceConnectionCallback* cb = callback)
    for (const auto& r : dropped) cb->onDeviceDisconnected(r, kReasonPause);
}

void UsbConnectionManager::resume() {
  // Has to come first, since queueRescan() ignores requests while paused.
  paused = false;
  requestRescan();
}

size_t UsbConnectionManager::deviceCount() {
  std::lock_guard l(deviceListLock);
  return devices.size();
}

std::vector<UsbDeviceRecord> UsbConnectionManager::devicesCopy() {
  std::lock_guard l(deviceListLock);
  return devices;
}

std::vector<uint64_t> UsbConnectionManager::deviceIds() {
  std::lock_guard l(deviceListLock);
  std::vector<uint64_t> ids;
  for (const auto& r : devices) ids.push_back(r.id);
  return ids;
}

void UsbConnectionManager::setScanHook(std::function<void()> hook) {
  std::lock_guard l(hookLock_);
  scanHook_ = std::move(hook);
}

void UsbConnectionManager::run() {
  threadId = std::this_thread::get_id();
  std::vector<kwplat::Guid> classes;
  {
    std::lock_guard l(classGuidLock);
    classes = classGuids;
  }
  while (!stopping) {
    std::vector<ConnectionEvent> taken;
    bool rescan = false, renewed = false;
    {
      std::unique_lock l(eventLock);
      // The condition is tested before sleeping, so work queued before the worker got here is not
      // missed.
      eventSignal.wait(l, [&] { return !events.empty() || rescanRequested || stopping; });
      // Swapping empties the queue in one step and lets the listener add events while the scans
      // run without the lock.
      taken.swap(events);
      rescan = rescanRequested;
      rescanRequested = false;
      renewed = renewed_;
      renewed_ = false;
    }
    if (stopping) break;
    if (renewed && !paused)
      if (ISysDeviceConnectionCallback* cb = callback) cb->onNotificationsRenewed();
    // Every pass of this scan meets the same unreadable parts: told once.
    uint32_t gapError = 0;
    // Each event gets its own scan, and a requested full scan follows: two events and a request
    // make three.
    for (const auto& e : taken) {
      if (stopping) break;
      scan(&e, classes, kReasonNotification, gapError);
    }
    if (rescan && !stopping) scan(nullptr, classes, kReasonRequest, gapError);
    if (gapError)
      KW::LogE(u"Device Provider") << u"Part of the USB tree could not be read; devices below it stay listed. Error: "
                                   << gapError;
  }
  std::lock_guard l(eventLock);
  threadDone_ = true;
}

uint32_t UsbConnectionManager::readTree(const ConnectionEvent* event, const std::vector<kwplat::Guid>& classes,
                                       UsbDeviceTree& tree, WalkOutcome& walk) {
  auto& b = *backend_;
  const kwplat::usb::ScanScope oneTree(*b.topology);
  walk = enumerateUsbHostControllers(b, tree, acceptedVendorIds);
  if (walk.status) return walk.status;
  if (event) {
    // The path narrows this pass to the one interface; the node pass below covers the whole class.
    uint32_t pass = collectHidDeviceRecords(b, tree, acceptedVendorIds, event->interfaceClass, &event->path);
    uint32_t nodes = collectInterfaceEntries(b, tree, event->interfaceClass);
    return pass ? pass : nodes;
  }
  // 1168 and 259 are routine outcomes of a pass; they must not hide a real
  // error of a later class.
  uint32_t status = 0;
  for (const auto& cls : classes) {
    uint32_t pass = collectHidDeviceRecords(b, tree, acceptedVendorIds, cls);
    uint32_t nodes = collectInterfaceEntries(b, tree, cls);
    for (uint32_t s : {pass, nodes})
      if (!countsAsSuccess(s) && countsAsSuccess(status)) status = s;
  }
  return status;
}

bool UsbConnectionManager::scan(const ConnectionEvent* event, const std::vector<kwplat::Guid>& classes,
                                uint32_t reason, uint32_t& gapError) {
  // Read before the tree. If a pause and a resume both happen during the scan, paused is false
  // again, but 3 against 4 still shows that the result is stale.
  const uint64_t generation = pauseGeneration;
  if (paused) return false;
  UsbDeviceTree tree;
  WalkOutcome walk;
  const uint32_t status = readTree(event, classes, tree, walk);
  // A failed read leaves the list untouched; diffing a partial tree would report devices as gone
  // that are still there.
  if (!countsAsSuccess(status)) {
    KW::LogE(u"Device Provider") << (event ? u"Failed to enumerate devices. Error: "
                                           : u"Failed to enumerate devices (by request). Error: ")
                                 << status;
    return false;
  }
  {
    std::function<void()> hook;
    {
      std::lock_guard l(hookLock_);
      // Copied out so that the hook runs without hookLock_ held.
      hook = scanHook_;
    }
    if (hook) hook();
  }
  DiffResult diff;
  {
    std::lock_guard l(deviceListLock);
    // A pause that came while this scan ran has emptied the list on purpose.
    if (paused || generation != pauseGeneration || stopping) return false;
    // Records that may lie below an unreadable part of the tree are not taken for unplugged.
    diff = diffDeviceRecords(devices, tree, [&](const UsbDeviceRecord& r) { return walk.mayHide(r); });
  }
  if (walk.gaps && !gapError) gapError = walk.firstGapError;
  dispatch(diff, reason);
  return true;
}

// Removals go first, so a device that was replaced is reported gone before its successor appears.
// Added and changed ids are looked up afresh, and those that a pause or stop has since dropped are
// skipped.
void UsbConnectionManager::dispatch(const DiffResult& diff, uint32_t reason) {
  ISysDeviceConnectionCallback* cb = callback;
  if (!cb) return;
  for (const auto& r : diff.removed) cb->onDeviceDisconnected(r, reason);
  for (uint64_t id : diff.added) {
    UsbDeviceRecord copy;
    if (findDevice(id, copy)) cb->onDeviceConnected(copy, reason);
  }
  for (uint64_t id : diff.changed) {
    UsbDeviceRecord copy;
    if (findDevice(id, copy)) cb->onDeviceUpdated(copy, reason);
  }
}

}  // namespace Tamsel
