/*
 * Runs at most one open HID device for a host. start stores the callbacks and starts the monitor
 * and the read thread, attachDevice opens a path, and the read thread passes input reports on
 * until a read fails or the device is closed. engineLock guards the handle and its flags, but
 * reads and report transfers run without it, so reading and busy mark the handle as in use and
 * detachDevice waits for both to clear. stateCondition wakes the reader; ioCondition wakes closers
 * and waiting report calls.
 */
#include "modules/deviceprovider/device_provider.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "common/log.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "platform/win32_error.h"

namespace err = kwplat::err;

namespace Tamsel {

namespace {

constexpr const char16_t* kTag = u"Device Provider";
constexpr size_t kReportMax = 512;
constexpr auto kExitWait = std::chrono::seconds(2);

bool samePath(const std::string& a, const std::string& b) {
  return kwplat::equalsIgnoreAsciiCase(toWideString(a.c_str()), toWideString(b.c_str()));
}

}  // namespace

// Clears the busy mark on every way out of a report call. held is set only after acquireDevice
// succeeds; a refused call would otherwise clear the mark of another call that is still using the
// handle.
class DeviceProvider::DeviceGuard {
 public:
  explicit DeviceGuard(DeviceProvider& e) : e_(e) {}
  ~DeviceGuard() {
    if (held) e_.releaseDevice();
  }
  bool held = false;

 private:
  DeviceProvider& e_;
};

DeviceProvider& DeviceProvider::instance() {
  static DeviceProvider* engine = new DeviceProvider();
  return *engine;
}

DeviceProvider::DeviceProvider(std::shared_ptr<kwplat::DeviceBackend> backend)
    : ioBuffer(kReportMax, 0), monitor(std::move(backend)) {
  (void)hidLoadLibrary();  // a missing backend shows later as a failed open
}

DeviceProvider::~DeviceProvider() { stop(); }

uint32_t DeviceProvider::start(KW::IDeviceConnectionCallback* connection, KW::IDeviceOpenCallback* open,
                               KW::IDeviceDataCallback* data) {
  KW::disableFileLog();
  KW::enableDebuggerLog();
  if (::isatty(STDERR_FILENO)) KW::enableConsoleLog();
  KW::setLogLevel(KW::LogLevelError);
  // Each refusal below undoes this with stopLogging; after a successful start, logging_ leaves
  // that to stopImpl.
  KW::startLogging();
  {
    std::lock_guard l(readThreadLock_);
    // An unfinished thread means the engine is running. A finished one can still be joinable after
    // a stop made from its own callback; it is joined below, because assigning to a joinable
    // std::thread ends the process.
    if (readThread.joinable() && !readThreadDone_) {
      KW::stopLogging();
      return err::AlreadyExists;
    }
  }
  if (readThread.joinable()) {
    if (readThread.get_id() == std::this_thread::get_id()) {
      KW::stopLogging();
      return err::AlreadyExists;
    }
    readThread.join();
  }
  stopping = false;
  connectionCallback = connection;
  openCallback = open;
  dataCallback = data;
  const std::vector<kwplat::Guid> classes = {kwplat::devclass::Hid,     kwplat::devclass::AudioRender,
                                             kwplat::devclass::AudioCapture, kwplat::devclass::KsAudio,
                                             kwplat::devclass::ComPort, kwplat::devclass::UsbDevice};
  if (uint32_t rc = monitor.start(classes, this)) {
    if (rc != err::AlreadyExists) KW::LogE(kTag) << u"[start] Failed to start device monitor. Error: " << rc;
    KW::stopLogging();
    return rc;
  }
  try {
    {
      std::lock_guard l(readThreadLock_);
      // Cleared before the thread exists, so a stop right after start waits for it. The catch sets
      // it back, or stopImpl would wait for a thread that never ran.
      readThreadDone_ = false;
    }
    readThread = kwplat::startThread(&DeviceProvider::readDataThread, this);
  } catch (...) {
    {
      std::lock_guard l(readThreadLock_);
      readThreadDone_ = true;
    }
    monitor.stop();
    KW::LogE(kTag) << u"[start] Failed to create 'read data' thread";
    KW::stopLogging();
    return err::CreateFailed;
  }
  logging_ = true;
  return 0;
}

void DeviceProvider::stop() { stopImpl(false); }
void DeviceProvider::stopAtExit() { stopImpl(true); }

void DeviceProvider::stopImpl(bool bounded) {
  stopping = true;
  {
    // stopping was set before this lock is taken, so a thread testing its wait condition under
    // engineLock either sees the stop or is already asleep when the notifications come.
    std::lock_guard l(engineLock);
    valid = false;
    if (device) hidCancel(device);
  }
  stateCondition.notify_all();
  ioCondition.notify_all();
  monitor.stop();
  // A stop made inside a read-thread callback must not wait for that same thread. The thread
  // leaves its loop once the callback returns, and the next start joins it.
  if (readThreadId.load() != std::this_thread::get_id()) {
    std::unique_lock l(readThreadLock_);
    if (bounded) {
      if (readThreadEnded_.wait_for(l, kExitWait, [&] { return readThreadDone_; })) {
        l.unlock();
        if (readThread.joinable()) readThread.join();
      } else if (readThread.joinable()) {
        readThread.detach();  // stuck in a host callback while the process exits
      }
    } else {
      readThreadEnded_.wait(l, [&] { return readThreadDone_; });
      l.unlock();
      if (readThread.joinable()) readThread.join();
    }
  }
  (void)detachDevice({});
  if (logging_.exchange(false)) KW::stopLogging();
}

void DeviceProvider::pause() { monitor.pause(); }

void DeviceProvider::resume() { monitor.resume(); }

bool DeviceProvider::isPaused() const { return monitor.isPaused(); }

void DeviceProvider::rescan() { monitor.requestRescan(); }

bool DeviceProvider::readInputData() {
  std::lock_guard l(engineLock);
  return readInputData_;
}

// Switching off acts before the next read: one already under way finishes and its report is still
// delivered. Switching on wakes the reader.
void DeviceProvider::setReadInputData(bool on) {
  {
    std::lock_guard l(engineLock);
    readInputData_ = on;
  }
  stateCondition.notify_all();
}

size_t DeviceProvider::deviceCount() { return monitor.deviceCount(); }

std::vector<uint64_t> DeviceProvider::deviceIds() { return monitor.deviceIds(); }

std::vector<KW::DeviceInfo> DeviceProvider::deviceInfos() {
  std::vector<KW::DeviceInfo> out;
  for (const auto& r : monitor.devicesCopy()) {
    out.emplace_back();
    makeDeviceInfo(out.back(), r);
  }
  return out;
}

uint32_t DeviceProvider::queryDeviceInfo(KW::DeviceInfo& out, uint64_t id) {
  UsbDeviceRecord r;
  if (!monitor.findDevice(id, r)) return err::NotFound;
  makeDeviceInfo(out, r);
  return 0;
}

bool DeviceProvider::makeDeviceInfo(KW::DeviceInfo& info, const UsbDeviceRecord& record) {
  std::lock_guard l(engineLock);
  fillDeviceInfo(info, record);
  // fillDeviceInfo picks paths by level and may leave out the open one, so it is put back here.
  // onDeviceUpdated calls in with engineLock held, which works because the mutex is recursive.
  if (device && attachedInfo.id == record.id) applyOpenPath(info, openPath);
  return true;
}

bool DeviceProvider::updateAttachedDeviceInfo(KW::DeviceInfo& info, const UsbDeviceRecord& record) {
  std::lock_guard l(engineLock);
  mergeDeviceInfo(info, record);
  if (device && attachedInfo.id == record.id) applyOpenPath(info, openPath);
  return true;
}

uint32_t DeviceProvider::attachDevice(uint64_t id, const char* path) {
  if (stopping) return err::Cancelled;
  if (!path) {
    KW::LogE(kTag) << u"[attachDevice] USB device path is not defined! Device ID: " << id;
    return err::InvalidParameter;
  }
  KW::DeviceInfo info;
  if (uint32_t rc = queryDeviceInfo(info, id)) {
    KW::LogE(kTag) << u"[attachDevice] Failed to get device info. Error: " << rc;
    return rc;
  }
  // The host may spell the path in another letter case; the file system does
  // not forgive that, so the record's own spelling is opened and kept.
  const std::u16string wanted = toWideString(path);
  std::string ownPath;
  for (const char* candidate : {info.devicePath1, info.devicePath2})
    if (!wanted.empty() && kwplat::equalsIgnoreAsciiCase(wanted, toWideString(candidate))) {
      ownPath = candidate;
      break;
    }
  if (ownPath.empty()) {
    KW::LogE(kTag) << u"[attachDevice] Invalid device path! Device ID: " << id;
    return err::InvalidParameter;
  }
  uint32_t result = 0;
  {
    std::lock_guard l(engineLock);
    if (stopping) return err::Cancelled;
    if (device) {
      KW::LogW(kTag) << u"[attachDevice] Already opened.";
      return err::AlreadyExists;
    }
    HidDeviceHandle* handle = hidOpenPath(ownPath.c_str());
    if (!handle) {
      uint32_t e = kwplat::getLastError();
      KW::LogE(kTag) << u"[attachDevice] Failed to open device. Path: " << std::string_view(path) << u". Error: " << e;
      return err::CreateFailed;
    }
    valid = true;
    reading = false;
    busy = false;
    device = handle;
    openPath = ownPath;
    attachedInfo = info;
    // The first open gets 1, which leaves 0 free to mean any generation in detachDevice.
    ++openGeneration;
  }
  stateCondition.notify_all();
  if (KW::IDeviceOpenCallback* cb = openCallback; cb && !stopping) cb->onDeviceAttached(&info, 0);
  return result;
}

// Clears valid so that no new read or report call starts, waits for those under way, then closes.
// The wait gives up engineLock by one level only, so a caller must not already hold it.
bool DeviceProvider::detachDevice(const std::string& path, uint64_t generation) {
  std::unique_lock l(engineLock);
  if (!path.empty() && !samePath(path, openPath)) {
    KW::LogW(kTag) << u"Trying to detach 'invalid' device. Path: " << std::string_view(path);
    return false;
  }
  if (!device) return false;
  // If a read fails on generation 4 and the host meanwhile closes and reopens the same path as 5,
  // the reader's late call with 4 stops here and the new handle stays open.
  if (generation && generation != openGeneration) return false;  // a later open of the same path
  const uint64_t closing = openGeneration;
  valid = false;
  hidCancel(device);
  stateCondition.notify_all();
  ioCondition.wait(l, [&] { return !device || !(reading || busy); });
  // The lock was free during the wait, so another closer may have finished and the host may even
  // have opened again; this call must not close that newer handle.
  if (!device || openGeneration != closing) return false;  // another closer came first
  hidClose(device);
  device = nullptr;
  valid = true;
  reading = false;
  busy = false;
  openPath.clear();
  attachedInfo.clear();
  l.unlock();
  stateCondition.notify_all();
  ioCondition.notify_all();
  return true;
}

void DeviceProvider::detachFromHost() {
  KW::DeviceInfo copy;
  {
    std::lock_guard l(engineLock);
    // Copied first because detachDevice clears attachedInfo, and the host is told which device was
    // closed.
    copy = attachedInfo;
  }
  if (detachDevice({}) && !stopping)
    if (KW::IDeviceOpenCallback* cb = openCallback) cb->onDeviceDetached(&copy);
}

size_t DeviceProvider::attachedDeviceCount() {
  std::lock_guard l(engineLock);
  return device ? 1 : 0;
}

bool DeviceProvider::isDeviceAttached(uint64_t id) {
  std::lock_guard l(engineLock);
  return device && attachedInfo.id == id;
}

uint64_t DeviceProvider::attachedDeviceId() {
  std::lock_guard l(engineLock);
  return device ? attachedInfo.id : 0;
}

// Reserves the handle for one report call at a time and returns with busy set and engineLock
// released. Each success needs a releaseDevice, or later report calls and detachDevice keep
// waiting. Input reads use reading instead and may overlap a report call.
uint32_t DeviceProvider::acquireDevice(HidDeviceHandle*& out) {
  if (stopping) return err::Cancelled;
  std::unique_lock l(engineLock);
  if (!device || !valid) return err::NotConnected;
  ioCondition.wait(l, [&] { return !busy || !device || !valid || stopping; });
  if (stopping) return err::Cancelled;
  if (!device || !valid) return err::NotConnected;
  busy = true;
  out = device;
  return 0;
}

void DeviceProvider::releaseDevice() {
  {
    std::lock_guard l(engineLock);
    busy = false;
  }
  // Closers and report calls wait here for different conditions; waking just one could pick a
  // thread that cannot go on yet.
  ioCondition.notify_all();
}

uint32_t DeviceProvider::writeOutputReport(const uint8_t* data, size_t length) {
  if (stopping) return err::Cancelled;
  if (!data || length == 0 || length > kReportMax) return err::InvalidParameter;
  DeviceGuard guard(*this);
  HidDeviceHandle* h = nullptr;
  if (uint32_t rc = acquireDevice(h)) return rc;
  guard.held = true;
  std::memcpy(ioBuffer.data(), data, length);
  std::vector<uint8_t> padded;
  std::span<const uint8_t> report(ioBuffer.data(), length);
  // A short report is padded with zeros to the device's output length: 10 bytes for a length of 65
  // go out as 65, the last 55 zero. A longer one goes out as given. padded is declared outside
  // this block because report points into it.
  if (length < h->outputReportLength) {
    padded.assign(h->outputReportLength, 0);
    std::memcpy(padded.data(), data, length);
    report = padded;
  }
  size_t written = 0;
  uint32_t rc = h->file->write(report, written);
  if (rc) {
    kwplat::setLastError(rc);
    hidRegisterError(h);
    KW::LogE(kTag) << u"Failed to write data to device.";
    return stopping ? err::Cancelled : err::WriteFault;
  }
  if (written != report.size()) {
    KW::LogE(kTag) << u"Failed to write data to device. Written " << written << u" from " << report.size() << u".";
    return err::WriteFault;
  }
  return 0;
}

uint32_t DeviceProvider::writeFeatureReport(const uint8_t* data, size_t length) {
  if (stopping) return err::Cancelled;
  if (!data || length == 0 || length > kReportMax) return err::InvalidParameter;
  DeviceGuard guard(*this);
  HidDeviceHandle* h = nullptr;
  if (uint32_t rc = acquireDevice(h)) return rc;
  guard.held = true;
  const size_t f = h->featureReportLength;
  // A report longer than the device's feature report would be cut; refuse it
  // rather than report a truncated write as done.
  if (f >= 1 && f <= kReportMax && length > f) return err::InvalidParameter;
  std::memcpy(ioBuffer.data(), data, length);
  size_t send = length;
  // With a usable feature length exactly that many bytes are sent: 20 bytes for a length of 65
  // become 65, and the fill clears what an earlier call left behind the first 20. With a length of
  // 0 or above kReportMax the caller's own length is sent.
  if (f >= 1 && f <= kReportMax) {
    std::fill(ioBuffer.begin() + static_cast<std::ptrdiff_t>(length), ioBuffer.end(), 0);
    send = f;
  }
  if (uint32_t rc = h->file->setFeature(std::span<const uint8_t>(ioBuffer.data(), send))) {
    kwplat::setLastError(rc);
    hidRegisterError(h);
    KW::LogE(kTag) << u"Failed to write feature report.";
    return stopping ? err::Cancelled : err::WriteFault;
  }
  return 0;
}

uint32_t DeviceProvider::readFeatureReport(uint8_t* buffer, size_t length) {
  if (stopping) return err::Cancelled;
  if (!buffer || length == 0 || length > kReportMax) return err::InvalidParameter;
  DeviceGuard guard(*this);
  HidDeviceHandle* h = nullptr;
  if (uint32_t rc = acquireDevice(h)) return rc;
  guard.held = true;
  std::fill(ioBuffer.begin(), ioBuffer.end(), 0);
  // The buffer is input as well: its content goes into the request, where by HID convention the
  // first byte is the report ID.
  std::memcpy(ioBuffer.data(), buffer, length);
  int32_t n = hidGetFeatureReport(h, ioBuffer.data(), length);
  if (n < 0) {
    KW::LogE(kTag) << u"Failed to read feature report.";
    return stopping ? err::Cancelled : err::WriteFault;
  }
  // Only the returned bytes are copied back, cut to length. With n at 0 the caller's buffer stays
  // as it was and the call still succeeds.
  if (n > 0) std::memcpy(buffer, ioBuffer.data(), std::min(static_cast<size_t>(n), length));
  return 0;
}

// The outer loop sleeps until a device may be read; the inner loop stays with that one open until
// it is closed, replaced, switched off or fails. Path and generation are noted under one lock,
// which ties a later failure to this open.
void DeviceProvider::readDataThread() {
  readThreadId = std::this_thread::get_id();
  std::vector<uint8_t> buffer(kHidReadMax, 0);
  while (!stopping) {
    std::string readPath;
    uint64_t generation = 0;
    {
      std::unique_lock l(engineLock);
      stateCondition.wait(l, [&] { return (device && valid && readInputData_) || stopping; });
      readPath = openPath;
      generation = openGeneration;
    }
    while (!stopping) {
      HidDeviceHandle* h = nullptr;
      {
        std::lock_guard l(engineLock);
        // The state is tested before each read and reading is set under the same lock, so
        // detachDevice cannot close the handle between test and read.
        if (!device || !valid || !readInputData_ || openGeneration != generation) break;
        reading = true;
        h = device;
      }
      uint32_t error = 0;
      int32_t n = hidRead(&error, h, buffer.data());
      {
        std::lock_guard l(engineLock);
        if (n < 0 && openGeneration == generation) valid = false;
        // Cleared before the callbacks, so a host that detaches from inside onInputReport does not
        // wait for this very thread.
        reading = false;
      }
      ioCondition.notify_all();
      if (n > 0) {
        if (KW::IDeviceDataCallback* cb = dataCallback; cb && !stopping)
          cb->onInputReport(buffer.data(), static_cast<size_t>(n));
        continue;
      }
      if (n == 0) continue;
      KW::LogE(kTag) << u"Failed to read data (input report)";
      if (KW::IDeviceDataCallback* cb = dataCallback; cb && !stopping) cb->onReadError(error, KW::kReadErrorExtended);
      KW::DeviceInfo copy;
      {
        std::lock_guard l(engineLock);
        copy = attachedInfo;
      }
      // Only the device this read was on: the host may have opened it again.
      if (detachDevice(readPath, generation) && !stopping)
        if (KW::IDeviceOpenCallback* cb = openCallback) cb->onDeviceDetached(&copy);
      break;
    }
  }
  std::lock_guard l(readThreadLock_);
  readThreadDone_ = true;
  readThreadEnded_.notify_all();
}

void DeviceProvider::onDeviceConnected(const UsbDeviceRecord& record, uint32_t reason) {
  if (stopping) return;
  KW::DeviceInfo info;
  makeDeviceInfo(info, record);
  if (KW::IDeviceConnectionCallback* cb = connectionCallback; cb && !stopping) cb->onDeviceConnected(&info, reason);
}

void DeviceProvider::onDeviceUpdated(const UsbDeviceRecord& record, uint32_t reason) {
  if (stopping) return;
  KW::DeviceInfo info;
  {
    std::lock_guard l(engineLock);
    // The attached device's info is merged, not refilled, so paths and audio names still present
    // keep their slots unless a higher level displaces them.
    if (device && attachedInfo.id == record.id) {
      updateAttachedDeviceInfo(attachedInfo, record);
      info = attachedInfo;
    } else {
      makeDeviceInfo(info, record);
    }
  }
  if (KW::IDeviceConnectionCallback* cb = connectionCallback; cb && !stopping) cb->onDeviceUpdated(&info, reason);
}

void DeviceProvider::onDeviceDisconnected(const UsbDeviceRecord& record, uint32_t reason) {
  if (stopping) return;
  std::string noted;
  {
    std::lock_guard l(engineLock);
    if (device) {
      const std::u16string open = toWideString(openPath.c_str());
      for (const auto& e : record.interfaces)
        if (isHidInterfaceClass(e.interfaceClass) && kwplat::equalsIgnoreAsciiCase(e.path, open)) noted = openPath;
    }
  }
  if (!noted.empty()) {
    KW::DeviceInfo copy;
    {
      std::lock_guard l(engineLock);
      copy = attachedInfo;
    }
    // The lock was released after the match, so the path is passed along and checked again. The
    // host hears of the detach before the disconnect.
    if (detachDevice(noted) && !stopping)
      if (KW::IDeviceOpenCallback* cb = openCallback) cb->onDeviceDetached(&copy);
  }
  KW::DeviceInfo info;
  makeDeviceInfo(info, record);
  // Set last because fillDeviceInfo starts by clearing info; the callback takes no separate
  // reason.
  info.changeReason = reason;
  if (KW::IDeviceConnectionCallback* cb = connectionCallback; cb && !stopping) cb->onDeviceDisconnected(&info);
}

void DeviceProvider::onNotificationsRenewed() {
  if (KW::IDeviceConnectionCallback* cb = connectionCallback; cb && !stopping) cb->onDeviceNotificationsRenewed();
}

}  // namespace Tamsel
