// The device monitor: keeps the list of the suite's USB devices that are present
// and tells the engine about every change, from device notifications and from
// requested rescans, on one enumeration thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "modules/deviceprovider/connection_listener.h"
#include "modules/deviceprovider/device_records.h"
#include "modules/deviceprovider/usb_device_tree.h"

namespace Tamsel {

// Reasons of a change.
inline constexpr uint32_t kReasonNotification = 0;
inline constexpr uint32_t kReasonRequest = 1;
inline constexpr uint32_t kReasonPause = 100;

class ISysDeviceConnectionCallback {
 public:
  virtual ~ISysDeviceConnectionCallback() = default;
  virtual void onDeviceConnected(const UsbDeviceRecord& record, uint32_t reason) = 0;
  virtual void onDeviceUpdated(const UsbDeviceRecord& record, uint32_t reason) = 0;
  virtual void onDeviceDisconnected(const UsbDeviceRecord& record, uint32_t reason) = 0;
  // The notifications were renewed; the rescan that follows is on its way.
  virtual void onNotificationsRenewed() {}
};

struct ConnectionEvent {
  uint32_t type = 0;  // a KW::ConnectType
  kwplat::Guid interfaceClass;
  std::u16string path;
};

class UsbConnectionManager {
 public:
  // The backend is taken from the process (kwplat::deviceBackend) at start when
  // none is given.
  explicit UsbConnectionManager(std::shared_ptr<kwplat::DeviceBackend> backend = nullptr);
  ~UsbConnectionManager();
  UsbConnectionManager(const UsbConnectionManager&) = delete;
  UsbConnectionManager& operator=(const UsbConnectionManager&) = delete;

  uint32_t start(const std::vector<kwplat::Guid>& classGuids, ISysDeviceConnectionCallback* callback);
  void stop();
  void requestRescan();
  void onConnectionEvent(KW::ConnectType type, const kwplat::Guid& interfaceClass, const char16_t* path);
  bool findDevice(uint64_t id, UsbDeviceRecord& out);

  // Pause: drops queued work and empties the list; the dropped records are
  // reported with reason 100 on the caller's thread. A scan that was already
  // running when the pause came is thrown away.
  void pause();
  void resume();
  bool isPaused() const { return paused; }

  size_t deviceCount();
  std::vector<UsbDeviceRecord> devicesCopy();
  std::vector<uint64_t> deviceIds();

  // Test seam: runs on the enumeration thread after the walk and passes of a
  // scan, before its result is diffed.
  void setScanHook(std::function<void()> hook);

  std::thread::id enumerationThreadId() const { return threadId.load(); }

 private:
  void run();
  // Wakes the enumeration thread for a rescan; `renewed` when the
  // notifications broke off, which the host hears of first.
  void queueRescan(bool renewed);
  // One pass over the tree (for a notification, or the requested rescan); false
  // when it failed (the list is left alone). The error of the first part it
  // could not read goes to gapError unless an earlier pass of the same wake
  // put one there: each wake of the monitor logs it once.
  bool scan(const ConnectionEvent* event, const std::vector<kwplat::Guid>& classes, uint32_t reason,
            uint32_t& gapError);
  // The walk and the interface passes of one scan, over one reading of the tree.
  uint32_t readTree(const ConnectionEvent* event, const std::vector<kwplat::Guid>& classes, UsbDeviceTree& tree,
                    WalkOutcome& walk);
  void dispatch(const DiffResult& diff, uint32_t reason);

  std::shared_ptr<kwplat::DeviceBackend> backend_;
  std::atomic<bool> stopping{false};
  std::atomic<bool> paused{false};
  std::atomic<uint64_t> pauseGeneration{0};  // moves at every pause: scans begun before it are void
  std::vector<uint16_t> acceptedVendorIds{0x0ECB, 0x170D, 0xBE57};
  std::mutex classGuidLock;
  std::vector<kwplat::Guid> classGuids;
  std::atomic<ISysDeviceConnectionCallback*> callback{nullptr};
  std::mutex deviceListLock;
  std::vector<UsbDeviceRecord> devices;
  std::unique_ptr<DeviceConnectionListener> listener;
  std::atomic<std::thread::id> threadId{};
  std::thread thread;
  std::mutex threadLock_;  // guards `thread` between start and stop
  std::mutex eventLock;
  std::condition_variable eventSignal;
  std::vector<ConnectionEvent> events;
  bool rescanRequested = false;
  bool renewed_ = false;  // notifications renewed since the last wake (under eventLock)
  bool threadDone_ = true;  // under eventLock
  std::mutex hookLock_;
  std::function<void()> scanHook_;
};

}  // namespace Tamsel
