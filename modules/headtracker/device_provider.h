// The head-tracker provider's engine: finds the trackers that are plugged in,
// reports their arrival and removal, opens one on request, switches its
// orientation reports on and off, and turns every report into a sample for the
// host on a read thread of its own. One engine lives for the whole process
// (instance()); tests make their own.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/device_info.h"
#include "modules/headtracker/device_listener.h"
#include "modules/headtracker/freespace_api.h"
#include "modules/headtracker/orientation.h"
#include "platform/hid/hid_access.h"
#include "platform/sync.h"

namespace Wendrel {

inline constexpr uint16_t kTrackerVendorId = 0x1D5A;
inline constexpr uint16_t kTrackerProductId = 0xC0E0;
// The mark of a record the list diff reports as removed.
inline constexpr uint32_t kRemovedMark = 54321;
inline constexpr size_t kTrackingReportSize = 12;

// The tracking-mode output report the tracker is sent (12 bytes, report id 7).
std::array<uint8_t, kTrackingReportSize> trackingModeReport(bool on);

// One HID interface of the tracker model.
struct HidEnumEntry {
  std::string path;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  std::u16string serialNumber;
  std::u16string manufacturer;
  std::u16string product;
};

// The present HID interfaces of the tracker model, in the platform's order. An
// interface whose own device node is not a HID node with a driver, that cannot
// be opened or whose ids differ is left out; other interfaces are unaffected.
std::vector<HidEnumEntry> hidEnumerate();

// Same vendor and product ids, name and serial number ignoring case, and the
// same paths (each of a's paths is one of b's) ignoring case. The record id and
// the manufacturer play no part.
bool isEqualDevices(const KW::DeviceInfo& a, const KW::DeviceInfo& b);

// Diffs `list` against a fresh scan: scanned records not in the list get the
// next id and are appended (and copied to `added`); listed records not scanned
// are removed from the list and copied, marked kRemovedMark, to `removed`.
void diffDeviceInfos(std::vector<KW::DeviceInfo>& list, const std::vector<KW::DeviceInfo>& scanned,
                     std::vector<KW::DeviceInfo>& added, std::vector<KW::DeviceInfo>& removed);

class DeviceProvider {
 public:
  // Made on first use and freed only by releaseAtUnload, so a thread let go
  // by an exit-time stop never meets a destroyed engine.
  static DeviceProvider& instance();
  // The process's engine when one was made, else null.
  static DeviceProvider* existing();

  DeviceProvider();
  ~DeviceProvider();
  DeviceProvider(const DeviceProvider&) = delete;
  DeviceProvider& operator=(const DeviceProvider&) = delete;

  [[nodiscard]] uint32_t start(KW::IFreespaceDeviceConnectionCallback* connection,
                               KW::IFreespaceDeviceOpenCallback* open, KW::IFreespaceDeviceDataCallback* data);
  uint32_t stop();
  // The stop of a process that is exiting: waits at most `limit` for the
  // listener and read threads, which a host stuck in a callback may hold, and
  // lets them go after that.
  // True when every thread ended in time.
  bool stopAtExit(std::chrono::milliseconds limit = std::chrono::seconds(2));
  // At the library's unload or the process's end: the bounded stop, and the
  // engine is freed unless a thread was let go.
  static void releaseAtUnload();
  // Whether the read or the listener thread still runs (one let go included).
  bool threadsRunning() const { return readThreadRunning_.load() || listener_.running(); }

  [[nodiscard]] uint32_t queryDeviceIdsList(uint64_t* ids, size_t* count);
  [[nodiscard]] uint32_t queryDevicesList(KW::DeviceInfo* infos, size_t* count);
  [[nodiscard]] uint32_t queryDeviceInfo(KW::DeviceInfo* info, uint64_t id);
  [[nodiscard]] uint32_t attachDevice(uint64_t id);
  uint32_t attachedDeviceCount();
  uint32_t detachDevice();
  bool isDeviceAttached(uint64_t id);
  uint64_t attachedDeviceId();
  uint32_t getHeadTrackingState(bool* on);
  [[nodiscard]] uint32_t setHeadTrackingState(bool on);
  [[nodiscard]] uint32_t headTrackingRecenter(bool on);

  const HeadOrientation& orientation() const { return orientation_; }

  // Called on the read thread after a failed read, before it closes the
  // tracker; lets tests order a detach and a re-attach against that close.
  void setAfterFailedReadHook(std::function<void()> hook);

 private:
  void scanDevices(std::vector<KW::DeviceInfo>& added, std::vector<KW::DeviceInfo>& removed);
  // Closes the open tracker when it is `record` (and, when `onlyOpening` is
  // given, only when the tracker is still open from that attach). True when
  // this call closed it.
  bool closeDevice(const KW::DeviceInfo& record, uint64_t onlyOpening = 0);
  // closeDevice, then the detach report when this call closed the tracker and
  // the engine is not stopping. A closer that finds nothing to close waits for
  // a report still due from another thread, so the host always hears "detached"
  // before the "disconnected" of the same tracker.
  void closeAndReport(const KW::DeviceInfo& record, uint64_t onlyOpening = 0);
  uint32_t acquireForWrite(HidDeviceHandle*& handle);
  void releaseWrite();
  void onDeviceChange(DeviceListener::ConnectType type, const char* path);
  void readDataThread();
  bool onReadThread() const;
  void joinReadThread();

  std::atomic<bool> stopping_{false};
  std::atomic<KW::IFreespaceDeviceConnectionCallback*> connectionCallback_{nullptr};
  std::atomic<KW::IFreespaceDeviceOpenCallback*> openCallback_{nullptr};
  std::atomic<KW::IFreespaceDeviceDataCallback*> dataCallback_{nullptr};

  std::mutex deviceListLock_;
  std::vector<KW::DeviceInfo> devices_;

  // Guards the tracker fields up to attachedDevice_. Never held while the host
  // is called, and never together with deviceListLock_.
  std::mutex deviceLock_;
  std::condition_variable stateSignal_;  // the read thread waits for an open, valid tracker with tracking on
  std::condition_variable ioSignal_;     // closers and writers wait for reads and writes to end
  bool trackingOn_ = false;
  HidDeviceHandle* device_ = nullptr;
  // Counts attaches. A freed handle's address may come back for the next one,
  // so the read thread knows the opening its read ran on by this number.
  uint64_t opening_ = 0;
  bool valid_ = true;
  bool reading_ = false;
  bool writing_ = false;
  KW::DeviceInfo attachedDevice_;
  uint32_t detachReporter_ = 0;  // thread that closed the tracker and has yet to report it

  kwplat::Event listenerStop_{kwplat::Event::Reset::Manual};
  kwplat::Event listenerReady_{kwplat::Event::Reset::Manual};
  DeviceListener listener_{&listenerStop_, &listenerReady_};

  std::mutex readThreadLock_;  // guards readThread_ itself
  std::thread readThread_;
  std::atomic<bool> readThreadRunning_{false};
  std::atomic<uint32_t> readThreadId_{0};

  HeadOrientation orientation_;

  std::mutex hookLock_;
  std::function<void()> afterFailedRead_;
};

}  // namespace Wendrel
