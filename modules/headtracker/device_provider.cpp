/*
 * Keeps a list of the head trackers present, opens one at a time and streams its orientation to
 * host callbacks. Device changes reach onDeviceChange() on the listener's thread, which rescans,
 * diffs against devices_ and reports the difference. readDataThread() sleeps until a tracker is
 * attached with tracking on, then reads reports and passes samples on. Reads and mode writes run
 * without deviceLock_, so reading_ and writing_ tell closeDevice() when the handle is idle. The
 * list is filled by start() and by device changes, so attachDevice() finds no id before that.
 * stop() sets stopping_ and cancels I/O before it waits for the threads.
 */
#include "modules/headtracker/device_provider.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <system_error>

#include "common/debug_log.h"
#include "platform/devices/device_backend.h"
#include "platform/ids.h"
#include "platform/thread.h"
#include "platform/usb/guid.h"
#include "platform/win32_error.h"

namespace err = kwplat::err;

namespace Wendrel {
namespace {

KW::DebugLog log() { return KW::DebugLog(u"Wendrel"); }

// Ids are never reused within a process, across stops and starts included.
std::atomic<uint64_t> gNextDeviceId{1};

// Folds one UTF-16 unit. ASCII is shifted by 0x20, so 'K' (0x4B) becomes 'k' (0x6B) whatever the
// locale; surrogate halves stay as they are, since one half is no character by itself; the rest
// goes through towlower and follows the C locale in force.
char16_t foldCase(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + (u'a' - u'A'));
  if (c < 0x80 || (c >= 0xD800 && c <= 0xDFFF)) return c;
  return static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
}

template <size_t N>
bool equalWide(const char16_t (&a)[N], const char16_t (&b)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (foldCase(a[i]) != foldCase(b[i])) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

// Looks at no more than kDeviceNarrowTextCapacity bytes of each text, even without a terminator.
// Case is folded for bytes below 0x80 alone; the bytes of multi-byte characters must match
// exactly.
bool equalPath(const char* a, const char* b) {
  const size_t la = strnlen(a, KW::kDeviceNarrowTextCapacity);
  const size_t lb = strnlen(b, KW::kDeviceNarrowTextCapacity);
  if (la != lb) return false;
  for (size_t i = 0; i < la; ++i) {
    const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if (ca != cb && !(ca < 0x80 && cb < 0x80 && std::tolower(ca) == std::tolower(cb))) return false;
  }
  return true;
}

bool equalAscii(const std::string& a, const char* b) {
  return a.size() == std::strlen(b) && equalPath(a.c_str(), b);
}

}  // namespace

std::array<uint8_t, kTrackingReportSize> trackingModeReport(bool on) {
  return {0x07, 0x09, 0x04, 0x00, 0x14, 0x08, 0x08, 0x00, static_cast<uint8_t>(on ? 0x40 : 0x00), 0x00, 0x00, 0x00};
}

// A failure before the loop gives an empty list, which scanDevices() treats like a scan that found
// no tracker. Inside the loop, a failed open or attribute query costs that one interface alone.
std::vector<HidEnumEntry> hidEnumerate() {
  std::vector<HidEnumEntry> out;
  if (hidLoadLibrary() != 0) return out;
  auto hid = hidBackend();
  auto backend = kwplat::deviceBackend();
  if (!hid || !backend || !backend->nodes) return out;
  std::vector<kwplat::usb::DeviceInterface> interfaces;
  if (backend->nodes->interfacesOf(kwplat::devclass::Hid, interfaces) != err::Success) return out;
  for (const auto& itf : interfaces) {
    if (itf.path.empty()) continue;
    // The interface's own node must be a HID node with a driver bound; an odd
    // node elsewhere in the tree has no say.
    std::string cls, driver;
    if (backend->nodes->property(itf.node, kwplat::usb::NodeProperty::Class, cls) != err::Success ||
        !equalAscii(cls, "HIDClass"))
      continue;
    if (backend->nodes->property(itf.node, kwplat::usb::NodeProperty::Driver, driver) != err::Success) continue;

    std::unique_ptr<kwplat::hid::IHidDevice> dev;
    if (hid->open(itf.path, false, dev) != err::Success || !dev) continue;
    kwplat::hid::HidAttributes attributes;
    if (dev->attributes(attributes) != err::Success || attributes.vendorId != kTrackerVendorId ||
        attributes.productId != kTrackerProductId)
      continue;
    HidEnumEntry e;
    e.path = itf.path;
    e.vendorId = attributes.vendorId;
    e.productId = attributes.productId;
    std::u16string text;
    // `text` is shared by the three queries and copied only on success, so a failed one leaves its
    // field empty instead of holding the previous text.
    if (dev->serialNumber(text) == err::Success) e.serialNumber = text;
    if (dev->manufacturer(text) == err::Success) e.manufacturer = text;
    if (dev->product(text) == err::Success) e.product = text;
    out.push_back(std::move(e));
  }
  return out;
}

// The order of the paths does not matter: (P, Q) matches (Q, P), while (P, Q) and (P, R) differ
// because Q has no partner.
bool isEqualDevices(const KW::DeviceInfo& a, const KW::DeviceInfo& b) {
  return a.vendorId == b.vendorId && a.productId == b.productId && equalWide(a.name, b.name) &&
         equalWide(a.serialNumber, b.serialNumber) &&
         (equalPath(a.devicePath1, b.devicePath1) || equalPath(a.devicePath1, b.devicePath2)) &&
         (equalPath(a.devicePath2, b.devicePath1) || equalPath(a.devicePath2, b.devicePath2));
}

// Works by mark and sweep: every listed record is marked removed, a match clears the mark, and
// what is still marked goes. With A (id 1) and B (id 2) listed and B and C scanned, C gets a new
// id and goes to `added`, A goes to `removed`, and the list ends as B, C. `added` and `removed`
// are appended to, not cleared.
void diffDeviceInfos(std::vector<KW::DeviceInfo>& list, const std::vector<KW::DeviceInfo>& scanned,
                     std::vector<KW::DeviceInfo>& added, std::vector<KW::DeviceInfo>& removed) {
  for (auto& k : list) k.changeReason = kRemovedMark;
  for (const auto& s : scanned) {
    auto k = std::find_if(list.begin(), list.end(), [&](const KW::DeviceInfo& r) { return isEqualDevices(r, s); });
    if (k != list.end()) {
      k->changeReason = 0;
      continue;
    }
    KW::DeviceInfo fresh(s);
    fresh.id = gNextDeviceId.fetch_add(1);
    fresh.changeReason = 0;
    // Appending at once means a second scanned record equal to this one matches it and gets no id
    // of its own.
    list.push_back(fresh);
    added.push_back(fresh);
  }
  for (const auto& k : list)
    if (k.changeReason == kRemovedMark) removed.push_back(k);
  std::erase_if(list, [](const KW::DeviceInfo& r) { return r.changeReason == kRemovedMark; });
}

namespace {
std::atomic<DeviceProvider*> gEngine{nullptr};
std::mutex& engineMaking();
}  // namespace

namespace {
std::mutex& engineMaking() {
  static std::mutex m;
  return m;
}
}  // namespace

DeviceProvider& DeviceProvider::instance() {
  if (DeviceProvider* e = gEngine.load()) return *e;
  std::lock_guard lock(engineMaking());
  if (!gEngine.load()) gEngine = new DeviceProvider();
  return *gEngine.load();
}

DeviceProvider* DeviceProvider::existing() { return gEngine.load(); }

void DeviceProvider::releaseAtUnload() {
  DeviceProvider* e = gEngine.load();
  if (!e) return;
  // An engine whose threads were let go stays: they may still touch it.
  if (!e->stopAtExit()) return;
  // Cleared first, so existing() no longer hands out an engine about to be freed.
  gEngine = nullptr;
  delete e;
}

DeviceProvider::DeviceProvider() {
  // A missing HID layer shows later, when a tracker cannot be opened.
  (void)hidLoadLibrary();
}

DeviceProvider::~DeviceProvider() {
  stop();
  std::lock_guard lock(readThreadLock_);
  if (readThread_.joinable()) {
    if (onReadThread()) readThread_.detach();
    else readThread_.join();
  }
}

bool DeviceProvider::onReadThread() const {
  const uint32_t id = readThreadId_.load();
  return id != 0 && id == kwplat::currentThreadId();
}

void DeviceProvider::setAfterFailedReadHook(std::function<void()> hook) {
  std::lock_guard lock(hookLock_);
  afterFailedRead_ = std::move(hook);
}

void DeviceProvider::joinReadThread() {
  if (onReadThread()) return;
  std::thread t;
  {
    std::lock_guard lock(readThreadLock_);
    // Moved out under the lock and joined outside it: of two callers just one gets a joinable
    // thread, and the lock is not held for the length of a host callback.
    t = std::move(readThread_);
  }
  if (t.joinable()) t.join();
}

uint32_t DeviceProvider::start(KW::IFreespaceDeviceConnectionCallback* connection,
                               KW::IFreespaceDeviceOpenCallback* open, KW::IFreespaceDeviceDataCallback* data) {
  {
    std::lock_guard lock(readThreadLock_);
    // A read thread that was told to stop ends as soon as its callback returns.
    const bool busy = readThreadRunning_.load() && (!stopping_.load() || onReadThread());
    // On the read thread itself a start after a stop is refused too, because that thread cannot be
    // joined from there.
    if (readThread_.joinable() && busy) {
      log() << "[start] Data listener already started";
      return err::AlreadyExists;
    }
  }
  joinReadThread();
  log() << "Try to start the engine ...";
  // Cleared only after the join; an old read thread that saw false here would go on reading.
  stopping_ = false;
  connectionCallback_ = connection;
  openCallback_ = open;
  dataCallback_ = data;

  log() << "Starting a device monitor ...";
  // Started ahead of the first scan, so a tracker plugged in meanwhile can be found by one or the
  // other. Both go through the same locked diff, which adds it once.
  if (uint32_t rc = listener_.start([this](DeviceListener::ConnectType type, const char* path) {
        onDeviceChange(type, path);
      })) {
    if (rc == err::AlreadyExists) log() << "[start] Device monitor already started";
    else log() << "[start] Failed to start device monitor. Error: " << rc;
    return rc;
  }

  log() << "Creation of the thread to listen device data ...";
  {
    std::lock_guard lock(readThreadLock_);
    readThreadRunning_ = true;
    try {
      readThread_ = kwplat::startThread([this] { readDataThread(); });
    } catch (const std::system_error&) {
      readThreadRunning_ = false;
      // The listener already runs and has to be taken down, or the next start would be refused.
      listener_.stop();
      log() << "[start] Failed to create 'read data' thread";
      return err::CreateFailed;
    }
  }

  log() << "Scan the device list ...";
  std::vector<KW::DeviceInfo> added, removed;
  scanDevices(added, removed);
  if (auto* cb = connectionCallback_.load()) {
    for (const auto& r : removed) cb->onFreespaceDeviceDisconnected(&r);
    for (const auto& a : added) cb->onFreespaceDeviceConnected(&a, true);
  }
  log() << "Engine was started";
  return err::Success;
}

uint32_t DeviceProvider::stop() {
  stopping_ = true;
  {
    // stopping_ was set before this lock is taken, and waiters test it while holding the lock. A
    // waiter therefore sees it or is already asleep when the notifications below arrive, so none
    // is missed.
    std::lock_guard lock(deviceLock_);
    valid_ = false;
    // Ends a read blocked on the read thread (and a write held by the tracker).
    if (device_) hidCancel(device_);
  }
  stateSignal_.notify_all();
  ioSignal_.notify_all();
  // Both waits are skipped on the waited-for thread itself, so the host may stop
  // the engine from any callback.
  listener_.stop();
  joinReadThread();
  detachDevice();
  {
    std::lock_guard lock(deviceListLock_);
    // With the list empty, the next start reports the trackers present as new, under new ids.
    devices_.clear();
  }
  return err::Success;
}

bool DeviceProvider::stopAtExit(std::chrono::milliseconds limit) {
  // One deadline covers both threads: with a limit of 2000 ms, a listener that takes 1500 leaves
  // about 500 for the read thread.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  stopping_ = true;
  {
    std::lock_guard lock(deviceLock_);
    valid_ = false;
    if (device_) hidCancel(device_);
  }
  stateSignal_.notify_all();
  ioSignal_.notify_all();
  bool ended = listener_.stopWithin(limit);
  if (!onReadThread()) {
    while (readThreadRunning_.load() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::lock_guard lock(readThreadLock_);
    if (readThreadRunning_.load()) {
      ended = false;
      if (readThread_.joinable()) readThread_.detach();
    } else if (readThread_.joinable()) {
      readThread_.join();
    }
  }
  // A thread still in a host callback may yet touch the tracker; it is left
  // open for the process's end to close.
  if (!ended) return false;
  detachDevice();
  std::lock_guard lock(deviceListLock_);
  devices_.clear();
  return true;
}

void DeviceProvider::scanDevices(std::vector<KW::DeviceInfo>& added, std::vector<KW::DeviceInfo>& removed) {
  added.clear();
  removed.clear();
  std::vector<KW::DeviceInfo> scanned;
  for (const auto& e : hidEnumerate()) {
    KW::DeviceInfo info;
    info.vendorId = e.vendorId;
    info.productId = e.productId;
    info.setName(e.product.c_str());
    info.setSerialNumber(e.serialNumber.c_str());
    info.setManufacturer(e.manufacturer.c_str());
    info.setDevicePath1(e.path.c_str());
    info.deviceType = KW::DeviceTypeHeadTracker;
    scanned.push_back(info);
  }
  // Taken only now, so list queries do not wait while devices are opened and asked for their
  // texts.
  std::lock_guard lock(deviceListLock_);
  diffDeviceInfos(devices_, scanned, added, removed);
}

// `count` carries the capacity in and the number written out: capacity 4 with two trackers gives
// 2. With capacity 1 it gives 1 and still Success, so a full array may mean that there are more.
uint32_t DeviceProvider::queryDeviceIdsList(uint64_t* ids, size_t* count) {
  if (!ids || !count || *count == 0) return err::InvalidParameter;
  std::lock_guard lock(deviceListLock_);
  const size_t n = std::min(*count, devices_.size());
  for (size_t i = 0; i < n; ++i) ids[i] = devices_[i].id;
  *count = n;
  return err::Success;
}

uint32_t DeviceProvider::queryDevicesList(KW::DeviceInfo* infos, size_t* count) {
  if (!infos || !count || *count == 0) return err::InvalidParameter;
  std::lock_guard lock(deviceListLock_);
  const size_t n = std::min(*count, devices_.size());
  for (size_t i = 0; i < n; ++i) infos[i] = devices_[i];
  *count = n;
  return err::Success;
}

uint32_t DeviceProvider::queryDeviceInfo(KW::DeviceInfo* info, uint64_t id) {
  std::lock_guard lock(deviceListLock_);
  for (const auto& d : devices_) {
    if (d.id != id) continue;
    if (info) *info = d;
    return err::Success;
  }
  return err::NotFound;
}

uint32_t DeviceProvider::attachDevice(uint64_t id) {
  KW::DeviceInfo record;
  if (queryDeviceInfo(&record, id) != err::Success) {
    log() << "[attachDevice] Failed to get device info. Error: " << err::NotFound;
    return err::NotFound;
  }
  {
    std::lock_guard lock(deviceLock_);
    if (device_) {
      log() << "[attachDevice] Already opened.";
      return err::AlreadyExists;
    }
    HidDeviceHandle* handle = hidOpenPath(record.devicePath1);
    if (!handle) {
      log() << "[attachDevice] Failed to open device.";
      return err::CreateFailed;
    }
    // Tracking starts off, so the read thread keeps waiting until setHeadTrackingState(true)
    // succeeds.
    trackingOn_ = false;
    valid_ = true;
    reading_ = false;
    writing_ = false;
    device_ = handle;
    // The first attach makes this 1, which leaves 0 free to mean any opening in closeDevice().
    ++opening_;
    attachedDevice_ = record;
  }
  stateSignal_.notify_all();
  if (auto* cb = openCallback_.load()) cb->onFreespaceDeviceAttached(&record);
  return err::Success;
}

uint32_t DeviceProvider::attachedDeviceCount() {
  std::lock_guard lock(deviceLock_);
  return device_ ? 1 : 0;
}

uint32_t DeviceProvider::detachDevice() {
  KW::DeviceInfo record;
  {
    std::lock_guard lock(deviceLock_);
    record = attachedDevice_;
  }
  closeAndReport(record);
  return err::Success;
}

bool DeviceProvider::isDeviceAttached(uint64_t id) {
  std::lock_guard lock(deviceLock_);
  return device_ && attachedDevice_.id == id;
}

uint64_t DeviceProvider::attachedDeviceId() {
  std::lock_guard lock(deviceLock_);
  return device_ ? attachedDevice_.id : 0;
}

uint32_t DeviceProvider::getHeadTrackingState(bool* on) {
  std::lock_guard lock(deviceLock_);
  if (on) *on = device_ && trackingOn_;
  return err::Success;
}

uint32_t DeviceProvider::headTrackingRecenter(bool on) {
  {
    std::lock_guard lock(deviceLock_);
    if (!device_) return err::NotConnected;
  }
  orientation_.recenter(on);
  return err::Success;
}

// Closing takes two steps: bar and cancel I/O, then wait until the handle is idle and close it.
// The wait gives up deviceLock_, so another closer may finish first, and the state has to be
// checked again afterwards.
bool DeviceProvider::closeDevice(const KW::DeviceInfo& record, uint64_t onlyOpening) {
  const bool quiet = stopping_.load();
  bool closed = false;
  {
    std::unique_lock lock(deviceLock_);
    if (!quiet)
      log() << "Try to close device ... Is valid: " << int(valid_) << ". Reading: " << int(reading_)
            << ". Writing: " << int(writing_);
    if (device_ && isEqualDevices(attachedDevice_, record) && (!onlyOpening || opening_ == onlyOpening)) {
      HidDeviceHandle* handle = device_;
      const uint64_t opening = opening_;
      valid_ = false;
      // Wakes the blocked read and a write the tracker holds, on whatever thread
      // they run, so the wait below always ends.
      hidCancel(handle);
      stateSignal_.notify_all();
      ioSignal_.wait(lock, [&] { return opening_ != opening || !device_ || (!reading_ && !writing_); });
      // If opening 3 was closed and the tracker attached again as 4 during the wait, this call
      // must leave the new handle alone, even at the same address.
      if (device_ == handle && opening_ == opening) {
        hidClose(handle);
        trackingOn_ = false;
        device_ = nullptr;
        valid_ = true;
        reading_ = false;
        writing_ = false;
        attachedDevice_.clear();
        closed = true;
        // Set under the same lock as the close, so no other closer can see the tracker gone
        // without also seeing that a report is due.
        if (!quiet) detachReporter_ = kwplat::currentThreadId();
      }
    }
    if (!closed) {
      const uint32_t self = kwplat::currentThreadId();
      // A host that detaches again from inside its detach callback is on the reporting thread
      // itself; waiting for its own report would never end.
      ioSignal_.wait(lock, [&] { return detachReporter_ == 0 || detachReporter_ == self || stopping_.load(); });
    }
  }
  stateSignal_.notify_all();
  ioSignal_.notify_all();
  if (!quiet) log() << "Device was closed";
  return closed;
}

void DeviceProvider::closeAndReport(const KW::DeviceInfo& record, uint64_t onlyOpening) {
  if (!closeDevice(record, onlyOpening)) return;
  if (!stopping_.load())
    if (auto* cb = openCallback_.load()) cb->onFreespaceDeviceDetached(&record);
  {
    std::lock_guard lock(deviceLock_);
    // Another thread may have closed a re-attached tracker meanwhile and entered its own id, which
    // has to stay until that thread has reported.
    if (detachReporter_ == kwplat::currentThreadId()) detachReporter_ = 0;
  }
  ioSignal_.notify_all();
}

// Gives the handle to one writer at a time. On Success the caller has to call releaseWrite(),
// since closers and other writers wait for it. A writer that queued for opening 3 gets
// NotConnected once that is closed, not the handle of opening 4.
uint32_t DeviceProvider::acquireForWrite(HidDeviceHandle*& handle) {
  handle = nullptr;
  if (stopping_.load()) return err::Cancelled;
  std::unique_lock lock(deviceLock_);
  if (!device_ || !valid_) return err::NotConnected;
  const uint64_t opening = opening_;
  ioSignal_.wait(lock, [&] { return !writing_ || !device_ || opening_ != opening || !valid_ || stopping_.load(); });
  if (stopping_.load()) return err::Cancelled;
  if (!device_ || opening_ != opening || !valid_) return err::NotConnected;
  writing_ = true;
  handle = device_;
  return err::Success;
}

void DeviceProvider::releaseWrite() {
  {
    std::lock_guard lock(deviceLock_);
    writing_ = false;
  }
  ioSignal_.notify_all();
}

uint32_t DeviceProvider::setHeadTrackingState(bool on) {
  HidDeviceHandle* handle = nullptr;
  if (uint32_t rc = acquireForWrite(handle)) return rc;

  const auto report = trackingModeReport(on);
  std::vector<uint8_t> buffer(report.begin(), report.end());
  // Pads with zeros to the device's report length: a length of 64 turns the 12 bytes into 64, a
  // length of 12 or less leaves them.
  if (handle->outputReportLength > kTrackingReportSize) buffer.resize(handle->outputReportLength, 0);
  size_t written = 0;
  int64_t count = 0;
  if (uint32_t rc = handle->file->write(buffer, written)) {
    kwplat::setLastError(rc);
    hidRegisterError(handle);
    count = -1;
  } else {
    count = static_cast<int64_t>(written);
  }

  uint32_t result = err::Success;
  // A short write counts as failed too, and trackingOn_ then keeps its old value.
  if (count == static_cast<int64_t>(buffer.size())) {
    {
      std::lock_guard lock(deviceLock_);
      trackingOn_ = on;
    }
    stateSignal_.notify_all();
  } else {
    if (count < 0) log() << "Failed to write data to device.";
    else log() << "Failed to write data to device. Written " << count << " from " << buffer.size() << ".";
    result = err::WriteFault;
  }
  // Released only after trackingOn_ is set: closeDevice() waits for writing_, so a close clears
  // trackingOn_ after this call has set it, not before.
  releaseWrite();
  return result;
}

void DeviceProvider::readDataThread() {
  readThreadId_ = kwplat::currentThreadId();
  log() << "Thread was started. TID: " << readThreadId_.load();
  std::vector<uint8_t> buffer(kHidReadMax);
  KW::HeadTrackingSample sample;

  while (!stopping_.load()) {
    {
      std::unique_lock lock(deviceLock_);
      stateSignal_.wait(lock, [&] { return (device_ && valid_ && trackingOn_) || stopping_.load(); });
    }
    bool failed = false;
    HidDeviceHandle* handle = nullptr;
    uint64_t opening = 0;
    while (!stopping_.load() && !failed) {
      {
        std::lock_guard lock(deviceLock_);
        if (!device_ || !valid_ || !trackingOn_) break;
        // Set under the lock that checked valid_, so a closer either prevents this read or waits
        // for it to end.
        reading_ = true;
        handle = device_;
        opening = opening_;
      }
      uint32_t error = 0;
      const int32_t n = hidRead(&error, handle, buffer.data());
      {
        std::lock_guard lock(deviceLock_);
        if (n < 0 && opening_ == opening) valid_ = false;
        reading_ = false;
      }
      ioSignal_.notify_all();

      // Zero bytes is neither a sample nor an error; the loop reads again.
      if (n > 0) {
        Quaternion q;
        auto* cb = dataCallback_.load();
        if (cb && !stopping_.load() && orientation_.sampleFromReport(buffer.data(), size_t(n), q)) {
          sample.time = 0;
          sample.w = q.w;
          sample.x = q.x;
          sample.y = q.y;
          sample.z = q.z;
          cb->onHeadTrackingData(&sample);
        }
      } else if (n < 0) {
        log() << "Failed to read data (input report)";
        if (auto* cb = dataCallback_.load(); cb && !stopping_.load())
          cb->onFreespaceReadError(error, KW::kFreespaceReadErrorContext);
        failed = true;
      }
    }
    // Without a failure the inner loop ended through a stop, a close or tracking switched off, so
    // go back to waiting.
    if (!failed) continue;
    {
      std::lock_guard lock(hookLock_);
      // Runs with hookLock_ held, so the hook must not call setAfterFailedReadHook().
      if (afterFailedRead_) afterFailedRead_();
    }
    KW::DeviceInfo record;
    {
      std::lock_guard lock(deviceLock_);
      record = attachedDevice_;
    }
    // Only the handle the read failed on: a detach and re-attach of the same
    // tracker meanwhile leaves a new handle that must stay open.
    closeAndReport(record, opening);
  }
  log() << "Thread was finished";
  readThreadId_ = 0;
  // The last touch of the engine: once this is false, releaseAtUnload() may join the thread and
  // free the object.
  readThreadRunning_ = false;
}

// Runs on the listener's thread and ignores its arguments, since the rescan finds out what
// changed. When one plug-in brings several notices, the scan that first sees the tracker adds it
// and later ones find no difference, so the host hears of it once.
void DeviceProvider::onDeviceChange(DeviceListener::ConnectType, const char*) {
  std::vector<KW::DeviceInfo> added, removed;
  scanDevices(added, removed);
  // The removed mark in these records does not disturb the match, since isEqualDevices() does not
  // look at changeReason.
  for (const auto& r : removed) closeAndReport(r);
  if (auto* cb = connectionCallback_.load()) {
    for (const auto& r : removed) cb->onFreespaceDeviceDisconnected(&r);
    for (const auto& a : added) cb->onFreespaceDeviceConnected(&a, false);
  }
}

}  // namespace Wendrel
