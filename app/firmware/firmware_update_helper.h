// The desktop program's side of a firmware update: serves the updater program
// Pellith on a message-layer pipe (id = this process's id + 1), starts it as a
// child with "-id <that id>", sends it the one update request when it connects,
// writes everything it prints into the OEM log, and turns every reply into a
// call of the KW::IFirmwareUpdateCallback given to init.
//
// Threads: init, start, setExitOnError and stop on the thread that owns the
// bridge (the GUI thread: the child-process runner needs its event loop). The
// update callbacks arrive on the pipe server's read thread, or, for an updater
// that ended without a result, on the owner's thread.
//
// Only the child this bridge started may connect, and only one connection per
// run receives the request and is listened to: any other local process is
// refused by the pipe's peer check, so it can neither read the request nor
// report a success that never happened.
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/firmware/async_file_writer.h"
#include "app/firmware/exe_runner.h"
#include "common/device_info.h"
#include "common/msg_ipc.h"
#include "fwupdater/fwproto/update_reply.h"
#include "fwupdater/fwproto/update_request.h"

class ChildPeerPolicy;
class QTimer;

class FirmwareUpdateHelper : public KW::IMsgIpcCallback, public KW::IExeCallback {
 public:
  static constexpr uint64_t kOemLogSizeLimit = 25000000;
  // An updater that ended without a final reply is reported this long after its
  // end, once its last replies have had time to arrive through the pipe.
  static constexpr int kExitGraceMs = 2000;
  // Reported when the updater ends or goes away before it finished the job.
  static constexpr int kUpdaterLostError = 1201;

  FirmwareUpdateHelper();
  ~FirmwareUpdateHelper() override;
  FirmwareUpdateHelper(const FirmwareUpdateHelper&) = delete;
  FirmwareUpdateHelper& operator=(const FirmwareUpdateHelper&) = delete;

  // 0, or 183 when the server already runs (both mean success); 10 without a
  // server; else the server's start error.
  uint32_t init(KW::IFirmwareUpdateCallback* callback, KW::IExeCallback* listener);
  // 0 started; 10 no server or not started; 1168 firmware file or updater
  // missing; 4306 firmware file empty; else the runner's start result.
  uint32_t start(uint32_t productType, const KW::DeviceInfo& device, const std::u16string& firmwareFile,
                 bool directly, const std::vector<int32_t>& chipIds, bool showConsole, bool testMode);

  uint32_t startWithImage400(const KW::DeviceInfo& device, const std::u16string& file, bool showConsole,
                             bool testMode);
  uint32_t startWithImage600Dongle(const KW::DeviceInfo& device, const std::u16string& file, bool showConsole,
                                   bool testMode);
  uint32_t startWithImage600Headset(const KW::DeviceInfo& device, const std::u16string& file, bool showConsole,
                                    bool testMode);
  uint32_t startWithImage800Dongle(const KW::DeviceInfo& device, const std::u16string& file, bool showConsole,
                                   bool testMode);
  uint32_t startWithImage800Headset(const KW::DeviceInfo& device, const std::u16string& file,
                                    const std::vector<int32_t>& chipIds, bool showConsole, bool testMode);
  uint32_t startWithImage1000(const KW::DeviceInfo& device, const std::u16string& file,
                              const std::vector<int32_t>& chipIds, bool showConsole, bool testMode);

  void setExitOnError(bool exitOnError);
  // Ends the run: no further callbacks, the updater disconnected (it then ends
  // by itself), the runner and the OEM log stopped. Not from a pipe callback.
  void stop();

  bool isBusy() const { return busy_.load(); }
  int32_t lastState() const { return lastState_.load(); }

  // The updater program: "Pellith" beside the running program unless set.
  void setUpdaterPath(const std::string& path) { updaterPath_ = path; }
  std::string updaterPath() const;
  void setExitGraceMs(int ms) { exitGraceMs_ = ms; }

  // "PellithOEM.log" in the suite's log folder (created); empty when there is none.
  static std::string oemLogPath();
  static std::string oemLogHeader(uint32_t productType, const KW::DeviceInfo& device, const std::u16string& file);

  // KW::IMsgIpcCallback (pipe threads).
  void onMessageReceived(uint32_t clientId, uint8_t dataType, uint8_t operationType, const char* data,
                         size_t size) override;
  void onClientConnected(uint32_t clientId) override;
  void onClientDisconnected(uint32_t clientId, uint32_t error, uint32_t extendedError) override;
  void onIpcError(uint32_t clientId, uint32_t error, uint32_t extendedError) override;

  // KW::IExeCallback (the runner's thread).
  void onStdOutData(uint32_t processId, const char* data, size_t size) override;
  void onStdErrData(uint32_t processId, const char* data, size_t size) override;
  void onProcessExit(uint32_t processId, uint32_t exitCode, uint32_t error, uint32_t extendedError) override;
  void onProcessError(uint32_t processId, uint32_t error, uint32_t extendedError) override;

 private:
  void queueOutput(const char* data, size_t size);
  // Moves a job that has not ended to its end and reports the error and the
  // completion, once per run, whichever way the end was noticed.
  void reportLost(int32_t error, const std::u16string& message);

  std::unique_ptr<KW::MsgIpcServer> server_;
  std::shared_ptr<ChildPeerPolicy> policy_;
  std::atomic<KW::IFirmwareUpdateCallback*> callback_{nullptr};
  KW::IExeCallback* listener_ = nullptr;
  std::atomic<bool> busy_{false};
  std::atomic<int32_t> lastState_{0};
  // The connection of the current run that received the request; 0 before.
  std::atomic<uint32_t> client_{0};
  std::atomic<uint64_t> run_{0};

  std::mutex requestMutex_;
  fwproto::UpdateRequest request_;
  bool requestPending_ = false;
  bool exitOnError_ = true;

  KW::AsyncFileWriter oemLog_;
  ExeRunner runner_;
  std::string updaterPath_;
  int exitGraceMs_ = kExitGraceMs;
};
