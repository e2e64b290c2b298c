// The engine behind the provider's exports: the device monitor, at most one open
// HID device, the read thread that delivers its input reports, and the report
// operations. Every host callback is made with the engine's locks released.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/device_info.h"
#include "modules/deviceprovider/provider_callbacks.h"
#include "modules/deviceprovider/usb_connection_manager.h"
#include "platform/hid/hid_access.h"

namespace Tamsel {

class DeviceProvider : public ISysDeviceConnectionCallback {
 public:
  // The process's engine, built on first use and kept for the life of the
  // process (threads that outlive an exit-time stop never meet a destroyed one).
  static DeviceProvider& instance();

  // A separate engine over the given backend (the process's when null).
  explicit DeviceProvider(std::shared_ptr<kwplat::DeviceBackend> backend = nullptr);
  ~DeviceProvider() override;
  DeviceProvider(const DeviceProvider&) = delete;
  DeviceProvider& operator=(const DeviceProvider&) = delete;

  uint32_t start(KW::IDeviceConnectionCallback* connection, KW::IDeviceOpenCallback* open,
                 KW::IDeviceDataCallback* data);
  void stop();
  // The stop of a process that exits: waits for the engine's threads a bounded
  // time only, since one may be stuck in a host callback.
  void stopAtExit();

  void pause();
  void resume();
  bool isPaused() const;
  void rescan();

  bool readInputData();
  void setReadInputData(bool on);

  size_t deviceCount();
  std::vector<uint64_t> deviceIds();
  std::vector<KW::DeviceInfo> deviceInfos();
  uint32_t queryDeviceInfo(KW::DeviceInfo& out, uint64_t id);

  uint32_t attachDevice(uint64_t id, const char* path);
  // Closes the open device when `path` is empty or names it, and, when
  // `generation` is not 0, only when it is still that open generation. True when
  // this call closed it.
  bool detachDevice(const std::string& path, uint64_t generation = 0);
  // kw_detachDevice: close and report.
  void detachFromHost();
  size_t attachedDeviceCount();
  bool isDeviceAttached(uint64_t id);
  uint64_t attachedDeviceId();

  uint32_t writeOutputReport(const uint8_t* data, size_t length);
  uint32_t writeFeatureReport(const uint8_t* data, size_t length);
  uint32_t readFeatureReport(uint8_t* buffer, size_t length);

  void onDeviceConnected(const UsbDeviceRecord& record, uint32_t reason) override;
  void onDeviceUpdated(const UsbDeviceRecord& record, uint32_t reason) override;
  void onDeviceDisconnected(const UsbDeviceRecord& record, uint32_t reason) override;
  void onNotificationsRenewed() override;

  UsbConnectionManager& monitorForTests() { return monitor; }

 private:
  class DeviceGuard;
  uint32_t acquireDevice(HidDeviceHandle*& out);
  void releaseDevice();
  bool makeDeviceInfo(KW::DeviceInfo& info, const UsbDeviceRecord& record);
  bool updateAttachedDeviceInfo(KW::DeviceInfo& info, const UsbDeviceRecord& record);
  void readDataThread();
  void stopImpl(bool bounded);

  std::atomic<bool> stopping{false};
  std::atomic<KW::IDeviceConnectionCallback*> connectionCallback{nullptr};
  std::atomic<KW::IDeviceOpenCallback*> openCallback{nullptr};
  std::atomic<KW::IDeviceDataCallback*> dataCallback{nullptr};
  std::condition_variable_any stateCondition;
  std::condition_variable_any ioCondition;
  std::recursive_mutex engineLock;
  HidDeviceHandle* device = nullptr;
  bool valid = true;
  bool reading = false;
  bool busy = false;
  bool readInputData_ = true;
  std::string openPath;
  KW::DeviceInfo attachedInfo;
  uint64_t openGeneration = 0;  // moves at every open, so a stale closer can tell
  std::vector<uint8_t> ioBuffer;
  UsbConnectionManager monitor;
  std::thread readThread;
  std::mutex readThreadLock_;
  std::condition_variable readThreadEnded_;
  bool readThreadDone_ = true;  // under readThreadLock_
  std::atomic<std::thread::id> readThreadId{};
  std::atomic<bool> logging_{false};
};

}  // namespace Tamsel
