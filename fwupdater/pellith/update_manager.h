// The updater's one object: its two pipe connections (to the desktop program
// that asks for the update, and to the service, which is told to leave the
// headsets alone while chips are flashed), the reply queue with its send
// worker, the job slot and the update worker that runs the chips.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/msg_ipc.h"
#include "fwupdater/fwproto/update_reply.h"
#include "fwupdater/fwproto/update_request.h"
#include "fwupdater/pellith/engines.h"
#include "fwupdater/pellith/firmware_parts.h"
#include "fwupdater/pellith/instance_lock.h"
#include "fwupdater/pellith/updater_clock.h"
#include "fwupdater/pellith/usb_lookup.h"

struct ChipJob {
  std::u16string file;
  SdkType sdkType = SdkType::Unknown;
  int32_t chipId = 0;
  bool testMode = false;
};

struct UpdateJob {
  int32_t productType = 0;
  KW::DeviceInfo device{};
  std::vector<ChipJob> chips;
  bool exitOnError = false;
  bool ready = false;
  // The job's extracted parts; removed when the last holder lets go.
  std::shared_ptr<FirmwarePartFolder> parts;
};

class IUpdateManagerIpcCallback {
 public:
  virtual ~IUpdateManagerIpcCallback() = default;
  virtual void onMessageReceived(uint32_t serverId, uint32_t clientId, uint8_t dataType, uint8_t operationType,
                                 const char* data, size_t size) = 0;
  virtual void onConnected(uint32_t serverId, uint32_t clientId) = 0;
  virtual void onDisconnected(uint32_t serverId, uint32_t clientId, uint32_t error, uint32_t extendedError) = 0;
  virtual void onIpcError(uint32_t serverId, uint32_t clientId, uint32_t error, uint32_t extendedError) = 0;
};

// One connection; its events reach the owner with the server id in front.
class UpdateManagerIpcClient final : public KW::IMsgIpcCallback {
 public:
  explicit UpdateManagerIpcClient(IUpdateManagerIpcCallback* owner) : owner_(owner) {}
  ~UpdateManagerIpcClient() override;
  [[nodiscard]] uint32_t create();
  KW::MsgIpcClient* client() { return client_.get(); }

  void onMessageReceived(uint32_t clientId, uint8_t dataType, uint8_t operationType, const char* data,
                         size_t size) override;
  void onClientConnected(uint32_t clientId) override;
  void onClientDisconnected(uint32_t clientId, uint32_t error, uint32_t extendedError) override;
  void onIpcError(uint32_t clientId, uint32_t error, uint32_t extendedError) override;

 private:
  uint32_t serverId() { return client_ ? client_->serverId() : 0; }
  std::unique_ptr<KW::MsgIpcClient> client_;
  IUpdateManagerIpcCallback* owner_;
};

// What the updater runs on; the program and the tests fill it differently.
struct UpdaterEnvironment {
  std::shared_ptr<IUpdaterClock> clock = std::make_shared<SystemUpdaterClock>();
  // The waits on a running chip maker's library; null: `clock`.
  std::shared_ptr<IUpdaterClock> libraryClock;
  std::shared_ptr<kwplat::DeviceBackend> devices;  // null: the process's backend
  // The engine of each chip family; null entries fail the chip with 120.
  std::function<IFirmwareUpdater*(SdkType)> engine;
  std::shared_ptr<ISingleInstanceLock> instanceLock = std::make_shared<FileInstanceLock>();
  // The process that must serve the request connection (the desktop program
  // that started the updater); 0 checks only its account.
  uint32_t requesterPid = 0;
  // The folder the chip makers' libraries are loaded from; empty: the
  // updater's own folder.
  std::string vendorFolder;
  // "-directly" writes a raw, unchecked file into a chip: only test builds allow it.
  bool allowDirect = false;
  // Starts a worker task; false when it could not be started.
  std::function<bool(std::function<void()>, std::thread&)> startTask;
  // Tests take the reply texts here; null: they go to the desktop program.
  std::function<void(const std::u16string&)> replies;
};

class UpdateManager final : public KW::IFirmwareUpdateCallback, public IUpdateManagerIpcCallback {
 public:
  explicit UpdateManager(UpdaterEnvironment env = {});
  ~UpdateManager() override;
  UpdateManager(const UpdateManager&) = delete;
  UpdateManager& operator=(const UpdateManager&) = delete;

  // The whole run: 0 after a normal end, 10 without a pipe client, 183 when
  // running, the connect error, or 1631 when a worker cannot start.
  uint32_t run(uint32_t serverId);

  // KW::IFirmwareUpdateCallback: each queues its reply.
  void onProgress(int chipId, float percent) override;
  void onUpdateStarted() override;
  void onUpdateCompleted(int successful, int faults) override;
  void onUpdateError(int, int, const std::u16string&) override {}
  void onChipUpdateStarted(int chipId) override;
  void onChipUpdateCompleted(int chipId, const ChipUpdateResult& result) override;

  // IUpdateManagerIpcCallback
  void onMessageReceived(uint32_t serverId, uint32_t clientId, uint8_t dataType, uint8_t operationType,
                         const char* data, size_t size) override;
  void onConnected(uint32_t serverId, uint32_t clientId) override;
  void onDisconnected(uint32_t serverId, uint32_t clientId, uint32_t error, uint32_t extendedError) override;
  void onIpcError(uint32_t serverId, uint32_t clientId, uint32_t error, uint32_t extendedError) override;

  void sendStopUseDevices(bool stop);
  void sendChipFailure(int chipId, int error, const std::u16string& message);
  void sendError(int error, int engineError, const std::u16string& message);
  void queueReply(const std::u16string& text);

  uint32_t startUpdate(std::u16string& errorText, const CmdData& request);
  uint32_t prepareUpdate400(std::u16string& message, KW::DeviceInfo device, const std::u16string& file,
                            bool directly, bool testMode);
  uint32_t prepareUpdate600(std::u16string& message, KW::DeviceInfo device, const std::u16string& file,
                            int32_t chipId, bool directly, bool testMode);
  uint32_t prepareUpdate800(std::u16string& message, KW::DeviceInfo device, const std::u16string& file,
                            const std::vector<int32_t>& chipIds, bool directly, bool testMode, bool exitOnError);
  uint32_t prepareUpdate1000(std::u16string& message, KW::DeviceInfo device, const std::u16string& file,
                             const std::vector<int32_t>& chipIds, bool directly, bool testMode, bool exitOnError);

  uint32_t prepareChip800(UsbDeviceRecord& out, int32_t chipId);
  uint32_t prepareChip1000(int32_t chipId);
  uint32_t updateChip800(const KW::DeviceInfo& device, int32_t chipId, const std::u16string& file, bool waitFirst,
                         bool testMode);
  uint32_t updateChip1000(const KW::DeviceInfo& device, int32_t chipId, const std::u16string& file, bool waitFirst,
                          bool testMode);

  // Rescans every 100 ms for at most 30 s until a wanted device is present.
  void waitForDevice(std::vector<UsbDeviceRecord>& found, const std::vector<kwplat::Guid>& classes,
                     const std::vector<uint16_t>& vendorIds, const std::vector<uint16_t>& productIds);
  // Writes the mode report 53 <mode> to the record's HID interface.
  uint32_t sendChipModeReport(const UsbDeviceRecord& device, int32_t product, int32_t partCode);
  void logConnectedDevices(const std::u16string& title);

  // For tests: the stop flag and the job slot.
  bool stopped() const { return stopped_.load(); }
  bool updateInProgress() const { return updateInProgress_.load(); }
  // The chips of one job in their order, on the caller's thread.
  void runJob(const UpdateJob& job, int& successful, int& faults);
  // One job as the worker runs it (its started and completed replies around
  // runJob, the progress limit reset), on the caller's thread.
  void runOneJob(UpdateJob& job);

 private:
  void sendWorker();
  void updateWorker();
  // Sleeps ms unless the updater stops first: false when it stopped.
  bool pause(uint32_t ms);
  // Logs and answers a chip left out because the updater stops: 1223.
  uint32_t chipSkipped(int32_t chipId);
  void runMultiChipJob(const UpdateJob& job, int& successful, int& faults);
  // Sets the stop flag and wakes both workers without a lost wake-up.
  void stop();
  void serviceUnreachable();
  // Until the service has been told to keep away from the headsets, or cannot be.
  void waitForServiceAnswer();
  uint32_t queueJob(std::u16string& message, UpdateJob job, bool replaceChips);
  uint32_t prepareUpdate1000Or800(std::u16string& message, KW::DeviceInfo device, const std::u16string& file,
                                  const std::vector<int32_t>& chipIds, bool directly, bool testMode,
                                  bool exitOnError, int32_t product);
  uint32_t extractParts(std::u16string& message, const std::u16string& file, int32_t product,
                        const std::vector<int32_t>& chipIds, const std::vector<KW::FirmwareUpgradeImageDescriptor>& table,
                        std::vector<ChipJob>& out, const std::shared_ptr<FirmwarePartFolder>& folder);
  IFirmwareUpdater* engineFor(SdkType type);
  kwplat::DeviceBackend& devices();
  std::shared_ptr<kwplat::DeviceBackend> devicesPtr();

  UpdaterEnvironment env_;
  std::mutex devicesMutex_;
  std::atomic<bool> stopped_{false};
  UpdateManagerIpcClient upgradeClient_{this};
  UpdateManagerIpcClient serviceClient_{this};

  std::mutex serviceMutex_;
  std::condition_variable serviceCondition_;
  bool serviceConnected_ = false;
  bool serviceGone_ = false;  // the service cannot be reached (or left)

  // The single-instance verdict, made at the first request and kept.
  std::mutex instanceMutex_;
  bool instanceChecked_ = false;
  bool anotherInstance_ = false;

  std::mutex sendMutex_;
  std::condition_variable sendCondition_;
  std::vector<std::u16string> sendQueue_;
  std::thread sendTask_;
  std::atomic<bool> sendRunning_{false};

  std::mutex jobMutex_;
  std::condition_variable jobCondition_;
  UpdateJob job_;
  std::thread updateTask_;

  // The chip engines by family, used only on the worker thread.
  std::array<std::unique_ptr<IFirmwareUpdater>, 5> engines_;

  // Written on the worker thread and from engine callbacks on that same thread.
  uint64_t lastProgressTime_ = 0;
  std::atomic<bool> updateInProgress_{false};
};

// The exit status of the program for a result of run(): Linux keeps only 8
// bits, so a code above 255 ends with 255 rather than with its low byte (4352
// would otherwise read as success); the full code is logged.
int exitStatusFor(uint32_t code);
