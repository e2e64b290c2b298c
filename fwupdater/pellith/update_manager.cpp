// Start and run, the two connections, the reply queue and request handling.
#include "fwupdater/pellith/update_manager.h"

#include <unistd.h>

#include <chrono>

#include "common/fixed_text.h"
#include "common/log.h"
#include "common/pipe_client.h"
#include "fwupdater/fwproto/payload.h"
#include "fwupdater/pellith/dumps.h"
#include "platform/peer_policy.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "platform/win32_error.h"

namespace err = kwplat::err;

namespace {

// Runs the updater's session over two pipe connections and turns incoming text requests into
// firmware update jobs. run() connects both pipes, starts a send worker and an update worker, then
// blocks until the send worker ends. Pipe events pass through UpdateManagerIpcClient to the
// manager, which tells the two connections apart by server id. Replies go through a mutex-guarded
// queue that the send worker empties, so threads reporting progress don't wait for the pipe. The
// atomic stop flag ties it together: once stop() sets it nothing clears it, so an object serves
// one run.
constexpr char kTag[] = "UpdateManager";
// The event handlers compare against this id and treat every other id as the upgrade connection,
// so run() must be given a different one.
constexpr uint32_t kServiceServerId = 1;
constexpr uint8_t kStopUseDevices = 40;

// Turns the exception of a failed thread start into false, so run() can undo what it has begun and
// return a code. On failure out is not assigned.
bool startThread(std::function<void()> body, std::thread& out) {
  try {
    out = kwplat::startThread(std::move(body));
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace

// --- UpdateManagerIpcClient -------------------------------------------------------

UpdateManagerIpcClient::~UpdateManagerIpcClient() {
  // The connection was given this object as its callback, so it is closed while the object still
  // exists.
  if (client_) client_->disconnect();
}

// A second call leaves the existing client in place and reports AlreadyExists.
uint32_t UpdateManagerIpcClient::create() {
  if (client_) return err::AlreadyExists;
  client_ = std::make_unique<KW::MsgIpcClient>();
  return err::Success;
}

void UpdateManagerIpcClient::onMessageReceived(uint32_t clientId, uint8_t dataType, uint8_t operationType,
                                               const char* data, size_t size) {
  // serverId() gives 0 when there is no client, which the manager would take for the upgrade side.
  if (owner_) owner_->onMessageReceived(serverId(), clientId, dataType, operationType, data, size);
}
void UpdateManagerIpcClient::onClientConnected(uint32_t clientId) {
  if (owner_) owner_->onConnected(serverId(), clientId);
}
void UpdateManagerIpcClient::onClientDisconnected(uint32_t clientId, uint32_t error, uint32_t extendedError) {
  if (owner_) owner_->onDisconnected(serverId(), clientId, error, extendedError);
}
void UpdateManagerIpcClient::onIpcError(uint32_t clientId, uint32_t error, uint32_t extendedError) {
  if (owner_) owner_->onIpcError(serverId(), clientId, error, extendedError);
}

// --- UpdateManager ----------------------------------------------------------------

UpdateManager::UpdateManager(UpdaterEnvironment env) : env_(std::move(env)) {
  // A caller may have put null over the defaults, and startTask has no default at all, so the gaps
  // are filled here; later code uses all three without a null test.
  if (!env_.clock) env_.clock = std::make_shared<SystemUpdaterClock>();
  if (!env_.instanceLock) env_.instanceLock = std::make_shared<FileInstanceLock>();
  if (!env_.startTask) env_.startTask = startThread;
  // A constructor has no return code, so a failure is only logged; run() finds the missing client
  // and returns BadEnvironment.
  if (const uint32_t r = upgradeClient_.create())
    KW::LogE(kTag) << "Failed to create IPC client instance (for upgrade). Error: " << r;
  if (const uint32_t r = serviceClient_.create())
    KW::LogE(kTag) << "Failed to create IPC client instance (for service). Error: " << r;
  // Only the desktop program that started the updater, running as this user
  // (or root), may hand it a firmware file to write.
  if (auto* c = upgradeClient_.client()) {
    // The process id is copied so that the check holds its own value and does not reach back into
    // the manager.
    const uint32_t requester = env_.requesterPid;
    c->transport().setServerCheck([requester](const kwplat::PeerCredentials& server, uint32_t serverId) {
      if (!kwplat::serverIdentityAcceptable(server, serverId)) return false;
      // Both tests must pass: the identity test above, then the process id. With a requester of 0
      // only the identity test counts.
      if (requester != 0 && server.pid != requester) {
        KW::LogE(kTag) << "The upgrade server is not the program that started the updater. Server PID: "
                       << server.pid << ". Expected: " << requester;
        return false;
      }
      return true;
    });
  }
}

UpdateManager::~UpdateManager() {
  // The workers use this object's members, so they are told to stop and joined before anything is
  // torn down. Destroying a std::thread that is still joinable would end the process.
  stop();
  if (sendTask_.joinable()) sendTask_.join();
  if (updateTask_.joinable()) updateTask_.join();
  {
    // Clearing the slot drops its share of the extracted parts folder, after the joins so that the
    // update worker no longer runs.
    std::lock_guard l(jobMutex_);
    job_ = UpdateJob{};
  }
  if (auto* c = serviceClient_.client()) c->disconnect();
  if (auto* c = upgradeClient_.client()) c->disconnect();
}

kwplat::DeviceBackend& UpdateManager::devices() { return *devicesPtr(); }

std::shared_ptr<kwplat::DeviceBackend> UpdateManager::devicesPtr() {
  // The backend is fetched on first use; the lock keeps two threads from both filling the field.
  std::lock_guard l(devicesMutex_);
  if (!env_.devices) env_.devices = kwplat::deviceBackend();
  return env_.devices;
}

// Only sets the flag and wakes waiters; it joins nothing, so connection callbacks can call it, and
// repeated calls do no harm.
void UpdateManager::stop() {
  stopped_ = true;
  { std::lock_guard l(serviceMutex_); }
  serviceCondition_.notify_all();
  // Taking each lock between the store and the wake-up: a waiter that tested
  // the flag just before cannot miss it.
  { std::lock_guard l(sendMutex_); }
  sendCondition_.notify_all();
  { std::lock_guard l(jobMutex_); }
  jobCondition_.notify_all();
}

uint32_t UpdateManager::run(uint32_t serverId) {
  KW::MsgIpcClient* upgrade = upgradeClient_.client();
  KW::MsgIpcClient* service = serviceClient_.client();
  if (!upgrade || !service) return err::BadEnvironment;
  if (sendRunning_) {
    KW::LogW(kTag) << "Engine already started";
    return err::AlreadyExists;
  }
  uint32_t r = upgrade->connect(serverId, &upgradeClient_);
  // IoPending means the connection is still being made, so it counts as a good start; its outcome
  // arrives later through the callbacks.
  if (r != 0 && r != err::IoPending) {
    KW::LogE(kTag) << "Failed to connect to the IPC server (for upgrade). Error: " << r;
    return r;
  }
  r = service->connect(kServiceServerId, &serviceClient_);
  if (r == 0 || r == err::IoPending) {
    std::unique_lock l(serviceMutex_);
    // Gives the service up to 3 seconds to connect. The result is ignored: the run goes on without
    // it. The predicate also covers a connection made before this wait began.
    serviceCondition_.wait_for(l, std::chrono::milliseconds(3000), [&] { return serviceConnected_; });
  } else {
    KW::LogE(kTag) << "Failed to connect to the IPC server (for service). Error: " << r;
    // Recorded so that waitForServiceAnswer() returns at once and does not sit out its 30 seconds.
    serviceUnreachable();
  }

  // Set before the thread starts, because sendWorker() clears it on leaving. Set afterwards, it
  // could overwrite the clear of a worker that ended quickly.
  sendRunning_ = true;
  if (!env_.startTask([this] { sendWorker(); }, sendTask_)) {
    sendRunning_ = false;
    // onConnected() may already have told the service to leave the devices alone, so each exit
    // from here on takes that back.
    sendStopUseDevices(false);
    return 1631;
  }
  if (!env_.startTask([this] { updateWorker(); }, updateTask_)) {
    // The send worker is already running and leaves its loop only once the stop flag is set, so
    // stop() must come before the join.
    stop();
    sendTask_.join();
    sendStopUseDevices(false);
    return 1631;
  }
  // The run spends its life here: the send worker returns only after an exit request or the loss
  // of the upgrade connection has called stop().
  sendTask_.join();
  // The desktop program has gone (or asked to end). The chip being flashed is
  // finished first; only then may the service use the headsets again.
  upgrade->disconnect();
  stop();
  updateTask_.join();
  sendStopUseDevices(false);
  service->disconnect();
  return err::Success;
}

void UpdateManager::onConnected(uint32_t serverId, uint32_t clientId) {
  if (serverId == kServiceServerId) {
    KW::LogI(kTag) << "Connection with IPC Velmora server was created. ID: " << clientId;
    // The request goes out before the flag is set, so a waiter that sees serviceConnected_ knows
    // the send has already been attempted.
    sendStopUseDevices(true);
    {
      std::lock_guard l(serviceMutex_);
      serviceConnected_ = true;
    }
    serviceCondition_.notify_all();
    return;
  }
  KW::LogI(kTag) << "Connection with IPC upgrade server was created. ID: " << clientId;
}

void UpdateManager::onDisconnected(uint32_t serverId, uint32_t clientId, uint32_t error, uint32_t extendedError) {
  KW::LogI(kTag) << (serverId == kServiceServerId ? "Connection with IPC Velmora server was closed. ID: "
                                                  : "Connection with IPC upgrade server was closed. ID: ")
                 << clientId << ". Error: " << error << ". Extended error: " << extendedError;
  // Without the upgrade side nobody is left to serve, so the run ends. Losing the service only
  // releases those waiting for it.
  if (serverId != kServiceServerId) stop();
  else serviceUnreachable();
}

void UpdateManager::onIpcError(uint32_t serverId, uint32_t clientId, uint32_t error, uint32_t extendedError) {
  KW::LogE(kTag) << (serverId == kServiceServerId ? "IPC connection with IPC Velmora server failed. ID: "
                                                  : "IPC connection with IPC upgrade server failed. ID: ")
                 << clientId << ". Error: " << error << ". Extended error: " << extendedError;
  if (serverId != kServiceServerId) stop();
  else serviceUnreachable();
}

void UpdateManager::serviceUnreachable() {
  {
    // Set under the mutex so that a waiter cannot test the flag, miss the change and then sleep
    // through the notification.
    std::lock_guard l(serviceMutex_);
    serviceGone_ = true;
  }
  serviceCondition_.notify_all();
}

void UpdateManager::waitForServiceAnswer() {
  std::unique_lock l(serviceMutex_);
  // Ends on connection, on failure, on stop or after 30 seconds. The caller is not told which, so
  // it must look at the stop flag itself.
  serviceCondition_.wait_for(l, std::chrono::seconds(30), [&] { return serviceConnected_ || serviceGone_ || stopped_; });
}

void UpdateManager::sendStopUseDevices(bool stopUse) {
  KW::MsgIpcClient* c = serviceClient_.client();
  if (!c || !c->isStarted()) {
    KW::LogE(kTag) << "Stop use devices. IPC client not initialized";
    return;
  }
  KW::LogI(kTag) << "Trying to send data to server. Stop use devices: " << (stopUse ? "TRUE" : "FALSE");
  // Nine bytes: the flag, then the process id as 64 bits with the low byte first. Process id 4660
  // (0x1234) with stopUse true gives 01 34 12 and six zero bytes.
  char payload[9] = {};
  payload[0] = stopUse ? 1 : 0;
  const uint64_t pid = uint64_t(uint32_t(::getpid()));
  for (int i = 0; i < 8; ++i) payload[1 + i] = char(uint8_t(pid >> (8 * i)));
  if (const uint32_t r = c->send(kStopUseDevices, fwproto::kOperationSet, payload, sizeof payload))
    KW::LogE(kTag) << "Stop use devices. Failed to send data. Error: " << r;
}

// --- replies ------------------------------------------------------------------------

void UpdateManager::queueReply(const std::u16string& text) {
  if (env_.replies) {
    // The test hook gets the text directly on the calling thread, without queue or worker, but
    // under the same rule: nothing after a stop and no empty text.
    if (!stopped_ && !text.empty()) env_.replies(text);
    return;
  }
  KW::MsgIpcClient* c = upgradeClient_.client();
  if (!c || !c->isStarted() || stopped_ || text.empty()) return;
  {
    std::lock_guard l(sendMutex_);
    sendQueue_.push_back(text);
  }
  sendCondition_.notify_all();
}

void UpdateManager::sendWorker() {
  while (!stopped_) {
    std::vector<std::u16string> batch;
    {
      std::unique_lock l(sendMutex_);
      // The predicate is tested under the lock, so a reply queued before the wait is seen at once.
      sendCondition_.wait(l, [&] { return stopped_ || !sendQueue_.empty(); });
      // The whole queue is taken in one swap, so the lock is free during the slow sends and new
      // replies can be added. Order is kept within a batch and between batches.
      batch.swap(sendQueue_);
    }
    for (const std::u16string& text : batch) {
      // A stop drops the replies not yet sent, including the rest of this batch.
      if (stopped_) break;
      if (text.empty()) continue;
      const std::string payload = fwproto::encodeTextPayload(text);
      KW::MsgIpcClient* c = upgradeClient_.client();
      const uint32_t r = c ? c->send(fwproto::kTextUtf16, fwproto::kOperationSet, payload.data(), payload.size())
                           : err::BadEnvironment;
      // A failed send is logged and not tried again; the next reply still gets its turn.
      if (r != 0) KW::LogE(kTag) << "Failed to send IPC data. Error: " << r;
    }
  }
  sendRunning_ = false;
}

void UpdateManager::onUpdateStarted() {
  if (!stopped_) queueReply(fwproto::replyUpdateStarted());
}
void UpdateManager::onChipUpdateStarted(int chipId) {
  if (!stopped_) queueReply(fwproto::replyChipStarted(chipId));
}
void UpdateManager::onProgress(int chipId, float percent) {
  if (stopped_) return;
  const uint64_t now = env_.clock->nowMs();
  // Lets a report through only when more than 100 ms have passed since the last one sent. After
  // one at 1000, a report at 1100 is dropped and one at 1101 goes out. Zero means none was sent
  // yet, so the first always passes.
  if (lastProgressTime_ != 0 && now <= lastProgressTime_ + 100) return;
  lastProgressTime_ = now;
  queueReply(fwproto::replyChipProgress(chipId, percent));
}
void UpdateManager::onChipUpdateCompleted(int chipId, const ChipUpdateResult& result) {
  if (!stopped_) queueReply(fwproto::replyChipCompleted(chipId, result));
}
void UpdateManager::onUpdateCompleted(int successful, int faults) {
  if (!stopped_) queueReply(fwproto::replyUpdateCompleted(successful, faults));
}
// Answers for a chip in the same form as a normal completion, with the engine error fixed at 502,
// so the receiver handles both alike.
void UpdateManager::sendChipFailure(int chipId, int error, const std::u16string& message) {
  if (stopped_) return;
  ChipUpdateResult r;
  r.error = error;
  r.engineError = 502;
  r.message = message;
  queueReply(fwproto::replyChipCompleted(chipId, r));
}
void UpdateManager::sendError(int error, int engineError, const std::u16string& message) {
  // Needs no stop test of its own, since queueReply() drops the text after a stop.
  queueReply(fwproto::replyUpdateError(error, engineError, message));
}

// --- requests -------------------------------------------------------------------------

void UpdateManager::onMessageReceived(uint32_t serverId, uint32_t clientId, uint8_t dataType, uint8_t operationType,
                                      const char* data, size_t size) {
  if (stopped_) return;
  if (serverId == kServiceServerId) {
    KW::LogI(kTag) << "IPC data received from Velmora server. ID: " << clientId << ". Data type: " << int(dataType)
                   << ". Operation type: " << int(operationType) << ". Data size: " << uint64_t(size);
    // Messages from the service are logged and go no further; only the upgrade connection can
    // start or end an update.
    return;
  }
  KW::LogI(kTag) << "IPC data received from upgrade server. ID: " << clientId << ". Data type: " << int(dataType)
                 << ". Operation type: " << int(operationType) << ". Data size: " << uint64_t(size);
  bool another = false;
  {
    // The lock makes the check happen once even if requests arrive on different threads; later
    // requests reuse the stored verdict.
    std::lock_guard l(instanceMutex_);
    if (!instanceChecked_) {
      instanceChecked_ = true;
      bool otherRuns = false;
      // A failed acquire does not refuse the request by itself: otherRuns starts as false and
      // decides alone.
      if (const uint32_t r = env_.instanceLock->acquire(otherRuns))
        KW::LogE(kTag) << "Failed to open named mutex for the application! Error code: " << r;
      anotherInstance_ = otherRuns;
    }
    another = anotherInstance_;
  }
  if (another) {
    static const std::u16string text = u"Another instance of the firmware update application is already running";
    KW::LogE(kTag) << text;
    // Every request gets this refusal, an exit request too, because the text has not been decoded
    // yet.
    sendError(183, 600, text);
    return;
  }
  std::u16string text;
  const uint32_t decoded = fwproto::decodeTextPayload(dataType, data, size, text);
  if (decoded == err::InvalidData) {
    KW::LogE(kTag) << "IPC data received. Invalid data! Data type: " << int(dataType);
    sendError(87, 0, u"Invalid data type");
    return;
  }
  if (decoded != 0) {
    KW::LogE(kTag) << "IPC data received. Failed to parse data! Error: " << 87;
    sendError(87, 0, u"Failed to unpack data");
    return;
  }
  KW::LogI(kTag) << "IPC data:\r\n" << text;
  CmdData request;
  if (!CmdData::parse(request, text)) KW::LogE(kTag) << "IPC data received. Failed to parse command line.";
  // Exit is tested before the update fields, so a request that carries both only stops the
  // updater.
  if (request.exit) {
    KW::LogI(kTag) << "IPC data received. EXIT ...";
    stop();
    return;
  }
  if (!request.message.empty()) KW::LogI(kTag) << ">>> " << request.message;
  std::u16string errorText;
  // Only a refusal is answered here. An accepted update reports through the callbacks that queue
  // the started, progress and completed replies.
  if (const uint32_t r = startUpdate(errorText, request)) {
    KW::LogE(kTag) << "Error occurred: " << r << ". " << errorText;
    sendError(int(r), 0, errorText);
  }
}

uint32_t UpdateManager::startUpdate(std::u16string& errorText, const CmdData& request) {
  errorText.clear();
  dumpCmdData(request);
  KW::DeviceInfo device{};
  // Keeps the low 16 bits, so 0x12345 becomes 0x2345 and -1 becomes 0xFFFF.
  device.vendorId = uint16_t(uint32_t(request.deviceVendor) & 0xFFFF);
  device.productId = uint16_t(uint32_t(request.deviceProduct) & 0xFFFF);
  // At most 127 UTF-16 units of the serial number are passed on; a longer one is cut.
  KW::setFieldText(device.serialNumber, std::u16string_view(request.deviceSN).substr(0, 127));
  KW::setFieldText(device.devicePath1, kwplat::toUtf8(request.devicePath1));
  KW::setFieldText(device.devicePath2, kwplat::toUtf8(request.devicePath2));
  const std::vector<int32_t> chips(request.chipIds.begin(), request.chipIds.end());

  const int32_t p = request.productType;
  // Checked first, so a bad product type is reported even while an update runs, and the default
  // case of the switch below can only mean kProductEvrin.
  if (p != kProductBelk && p != kProductCindra && p != kProductDask && p != kProductEvrin) {
    errorText = u"Invalid product type: " + kwplat::toUtf16(std::to_string(p));
    KW::LogE(kTag) << errorText;
    return err::InvalidParameter;
  }
  // A second request is refused, not queued behind the running one.
  if (updateInProgress_) {
    errorText = u"Update is already in progress";
    KW::LogE(kTag) << errorText;
    return err::Busy;
  }
  // Refused before any prepare step, so the file named in the request has not been opened here.
  if (request.directly && !env_.allowDirect) {
    errorText = u"Writing a file directly is not available in this build";
    KW::LogE(kTag) << errorText;
    return err::NotSupported;
  }
  switch (p) {
    case kProductBelk: return prepareUpdate400(errorText, device, request.file, request.directly, request.testMode);
    case kProductCindra:
      // This product takes a single chip: the first id listed, or -1 when the list is empty.
      // Further ids are ignored.
      return prepareUpdate600(errorText, device, request.file, chips.empty() ? -1 : chips.front(), request.directly,
                              request.testMode);
    case kProductDask:
      return prepareUpdate800(errorText, device, request.file, chips, request.directly, request.testMode,
                              request.exitOnError);
    default:
      return prepareUpdate1000(errorText, device, request.file, chips, request.directly, request.testMode,
                               request.exitOnError);
  }
}

// Codes up to 255 pass unchanged, so 183 stays 183, while 1631 becomes 255.
int exitStatusFor(uint32_t code) { return code <= 255 ? int(code) : 255; }
