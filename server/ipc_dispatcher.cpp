/*
 * Routes messages between the clients of the IPC server and the service's device, settings and
 * audio sides. Server callbacks enter at handleMessage; answers and notifications are copied into
 * one queue per client, which the send threads empty a message at a time, so a client's messages
 * keep their order. Headset commands wait in a line of their own, run by one thread while a second
 * watches for time-outs. queueLock_ guards the queues, commandLock_ the command line and
 * relayLock_ the relay budgets. The device manager and data provider must be set before start.
 */
#include "server/ipc_dispatcher.h"

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <system_error>

#include "common/log.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "platform/win32_error.h"
#include "protocol/current_equalizer_data.h"
#include "protocol/vocabulary.h"
#include "server/command_line.h"
#include "server/system_helpers.h"

namespace srv {
namespace {

namespace err = kwplat::err;
using KW::DataType;
using KW::OperationType;

constexpr char kTag[] = "IPC Dispatcher";
constexpr uint8_t kSet = KW::toByte(OperationType::Set);
constexpr uint8_t kGet = KW::toByte(OperationType::Get);

uint8_t byteOf(DataType t) { return KW::toByte(t); }

// Data types 11-24, 26, 27, 28 and 41 belong to the settings store.
bool isSettingsDataType(uint8_t t) { return t < 42 && ((0x2001DFFF800ull >> t) & 1); }

// A float's value truncated toward zero, kept inside the 16-bit field: NaN and
// values beyond the field must not reach an undefined conversion.
int16_t truncateToInt16(float v) {
  if (std::isnan(v)) return 0;
  const float t = std::trunc(v);
  // The limits themselves are caught here as well, so the cast sees nothing outside the field. For
  // example 40000.7 gives 32767, -2.9 gives -2 and minus infinity gives -32768.
  if (t <= -32768.0f) return -32768;
  if (t >= 32767.0f) return 32767;
  return static_cast<int16_t>(t);
}

// Data types whose Set a client may send: the service acts on them or only
// passes them on to the other subscribers. Everything else is the service's
// own news (device state, records, headset reports) and no client may forge it.
bool isClientSettable(uint8_t t) {
  // A type missing from this list is refused by default, so a new data type stays closed to client
  // Sets until it is added here.
  switch (static_cast<DataType>(t)) {
    case DataType::TextMessage:
    case DataType::WideTextMessage:
    case DataType::EqualizerData:
    case DataType::ApoInstalledState:
    case DataType::ReservedFlag:
    case DataType::Adv3dData:
    case DataType::SpeechAudioCueState:
    case DataType::Bypass3dSound:
    case DataType::StopUseDevices:
    case DataType::HeadTrackerRecenter:
      return true;
    default:
      return false;
  }
}

// Sets that change the console user's settings or what the user hears, or act
// on the one headset everybody shares (its use, its tracker, its reported state).
bool actsForTheUser(uint8_t t) {
  // This is asked after isClientSettable and narrows it. TextMessage, WideTextMessage and
  // ReservedFlag are settable but not listed here, so their Sets need no console user.
  switch (static_cast<DataType>(t)) {
    case DataType::EqualizerData:
    case DataType::ApoInstalledState:
    case DataType::Adv3dData:
    case DataType::Bypass3dSound:
    case DataType::SpeechAudioCueState:
    case DataType::StopUseDevices:
    case DataType::HeadTrackerRecenter:
      return true;
    default:
      return false;
  }
}

// The refusal's detail: the same as the settings store's own refusal.
constexpr uint32_t kDetailRefused = 203;

// The command the headset-command thread is running, for `send` on that thread.
thread_local const void* tlsRunningCommand = nullptr;

}  // namespace

// A caller may hand in its own server, as a test would; null selects the real one.
IpcDispatcher::IpcDispatcher(std::unique_ptr<KW::IMsgIpcServer> server)
    : server_(server ? std::move(server) : std::make_unique<KW::MsgIpcServer>()) {}

IpcDispatcher::~IpcDispatcher() { stop(); }

void IpcDispatcher::setInstallation(std::string folder, std::string desktopProgram) {
  installationFolder_ = std::move(folder);
  desktopProgram_ = std::move(desktopProgram);
}

// Brings up the send threads, then the two command threads, and the server last, because its
// callbacks may queue messages and commands as soon as it runs. A failure at any of these steps
// takes down what was already up. Failing to create the system profiles is logged and does not
// stop the start.
uint32_t IpcDispatcher::start() {
  if (!server_ || !deviceManager_ || !dataProvider_) return err::BadEnvironment;
  // A non-empty thread list is what marks the dispatcher as started, so every way out of a failed
  // start must empty it again.
  if (!sendThreads_.empty()) {
    KW::LogW(kTag) << "Engine already started";
    return err::AlreadyExists;
  }
  stopping_ = false;
  if (store_)
    if (const uint32_t rc = store_->createSystemProfiles())
      KW::LogE(kTag) << "Failed to create system profiles. Error: " << rc;
  // Undoes the send side of a start that failed halfway, joining however many threads were made.
  // The flag is set under the lock so that a thread between testing its condition and going to
  // sleep cannot miss the wake-up.
  const auto endSenders = [this] {
    {
      std::lock_guard lock(queueLock_);
      stopping_ = true;
    }
    queueSignal_.notify_all();
    for (auto& t : sendThreads_) t.join();
    sendThreads_.clear();
  };
  try {
    for (size_t i = 0; i < kSendThreads; ++i) sendThreads_.push_back(kwplat::startThread([this] { sendDataThread(); }));
    {
      std::lock_guard lock(commandLock_);
      // An earlier stop leaves this flag set, and both command threads would return at once if it
      // were not cleared before they begin.
      commandsStopping_ = false;
    }
    commandThread_ = kwplat::startThread([this] { headsetCommandThread(); });
    commandWatchThread_ = kwplat::startThread([this] { headsetCommandWatchThread(); });
  } catch (const std::system_error&) {
    KW::LogE(kTag) << "Failed to create thread!";
    endSenders();
    // This copes with a missing thread: if the command thread was made and the watch thread was
    // not, just the first is joinable.
    stopHeadsetCommands();
    return err::CreateFailed;
  }
  if (const uint32_t rc = server_->start(kServiceServerId, this)) {
    KW::LogE(kTag) << "Failed to start IPC server! Error: " << rc;
    endSenders();
    stopHeadsetCommands();
    return rc;
  }
  return err::Success;
}

// Stops new traffic without waiting for any thread, so it can be called while a headset command is
// still held. stop does the joining afterwards.
void IpcDispatcher::stopSending() {
  {
    std::lock_guard lock(queueLock_);
    stopping_ = true;
    for (auto& [id, q] : queues_) {
      // A send thread may still hold this queue through its own pointer while it writes. The mark
      // tells it not to list the queue again when the write returns.
      q->gone = true;
      q->messages.clear();
    }
    queues_.clear();
    ready_.clear();
  }
  queueSignal_.notify_all();
  subscriptions_.clear();
  {
    // The command the headset holds ends with the device manager's stop.
    std::lock_guard lock(commandLock_);
    commandsStopping_ = true;
    commands_.clear();
  }
  commandSignal_.notify_all();
}

// The first join lasts until handleHidCommand returns for the running command, so whatever the
// headset holds must be let go for this to finish. Commands still in line are discarded without a
// status.
void IpcDispatcher::stopHeadsetCommands() {
  {
    std::lock_guard lock(commandLock_);
    commandsStopping_ = true;
    commands_.clear();
  }
  commandSignal_.notify_all();
  if (commandThread_.joinable()) commandThread_.join();
  if (commandWatchThread_.joinable()) commandWatchThread_.join();
}

// The server is stopped last because the send threads call into it until they are joined. A second
// call finds nothing left to join or stop, so the destructor may follow an explicit stop.
void IpcDispatcher::stop() {
  stopSending();
  stopHeadsetCommands();
  if (!sendThreads_.empty()) {
    for (auto& t : sendThreads_) t.join();
    sendThreads_.clear();
    KW::LogD() << "[stop] 'Send data' thread was stopped";
  }
  if (server_ && server_->isStarted()) {
    server_->stop();
    KW::LogD() << "[stop] IPC dispatcher was stopped";
  }
}

// Called with queueLock_ held and with a QueuePtr of the caller's own, since erasing the map entry
// may drop the last other reference. The entry goes only if it is still this queue: the same id
// may already have a newer one.
void IpcDispatcher::purgeLocked(ClientQueue& q) {
  q.gone = true;
  q.messages.clear();
  q.bytes = 0;
  const auto it = queues_.find(q.clientId);
  if (it != queues_.end() && it->second.get() == &q) queues_.erase(it);
}

// Keeps a queue in ready_ at most once, and out of it while a thread writes one of its messages.
// Without that, two threads could write to one client at the same time and swap its messages. A
// queue skipped because it is busy is listed again by the thread that is writing.
void IpcDispatcher::listLocked(const QueuePtr& q) {
  if (q->listed || q->busy) return;
  q->listed = true;
  ready_.push_back(q);
}

size_t IpcDispatcher::queuedMessages(uint32_t clientId) {
  std::lock_guard lock(queueLock_);
  const auto it = queues_.find(clientId);
  return it == queues_.end() ? 0 : it->second->messages.size();
}

void IpcDispatcher::enqueue(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data,
                            uint64_t size) {
  // The payload is copied before the lock is taken, so a large message does not hold up the other
  // producers and the send threads.
  OutgoingMessage m{clientId, dataType, operation, {}};
  if (data && size) m.payload.assign(data, size);
  {
    std::lock_guard lock(queueLock_);
    if (stopping_) return;
    auto it = queues_.find(clientId);
    if (it == queues_.end()) {
      // Only a client the server holds gets a queue: one that has left must not
      // leave messages behind for whoever is given its id next.
      if (!server_->isClientConnected(clientId)) return;
      it = queues_.emplace(clientId, std::make_shared<ClientQueue>(clientId)).first;
    }
    const QueuePtr& q = it->second;
    if (q->drop) return;
    if (dataType == byteOf(DataType::HeadTrackingData)) {
      // A sample nobody has read yet is stale once a newer one exists.
      for (auto old = q->messages.begin(); old != q->messages.end();) {
        if (old->dataType == dataType && old->operation == operation) {
          // The bytes are given back before the limits are tested below, so replaced samples do
          // not count against the client. After the push at most one sample per operation waits.
          q->bytes -= old->payload.size();
          old = q->messages.erase(old);
        } else {
          ++old;
        }
      }
    }
    // Reaching the byte limit exactly is still allowed, one byte more is not. With
    // kMaxQueuedMessages already waiting, the next message trips the limit and is lost with the
    // rest. The queue is still listed, so that a send thread finds the drop mark and disconnects
    // the client.
    if (q->messages.size() >= kMaxQueuedMessages || q->bytes + m.payload.size() > kMaxQueuedBytes) {
      KW::LogE(kTag) << "Too much data is waiting for the client; it is disconnected. Client ID: " << clientId;
      q->messages.clear();
      q->bytes = 0;
      q->drop = true;
    } else {
      q->bytes += m.payload.size();
      q->messages.push_back(std::move(m));
    }
    listLocked(q);
  }
  queueSignal_.notify_one();
}
// The single-client way out. On the headset-command thread it also settles whether this message is
// the command's answer or comes too late; on other threads that test is skipped.
void IpcDispatcher::send(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data, uint64_t size) {
  if (stopping_ || !serverReady() || clientId == 0) return;
  if (tlsRunningCommand && lateAnswer(clientId)) return;
  enqueue(clientId, dataType, operation, data, size);
}

// ---- headset commands -------------------------------------------------------------

void IpcDispatcher::queueHeadsetCommand(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data,
                                        uint64_t size) {
  auto c = std::make_shared<HeadsetCommand>();
  c->clientId = clientId;
  c->dataType = dataType;
  c->operation = operation;
  if (data && size) c->data.assign(data, size);
  {
    std::lock_guard lock(commandLock_);
    if (commandsStopping_) return;
    commands_.push_back(std::move(c));
  }
  // Both command threads wait on this one signal, so waking a single one could rouse the watch
  // thread and leave the command lying in line.
  commandSignal_.notify_all();
}

// Returns true when the message must be dropped. It applies just to messages that the running
// command sends to its own requester. If the watch thread has already reported a time-out, the
// headset's answer is dropped; otherwise the first message marks the command answered and passes,
// and a further one to the same client during that command is dropped too.
bool IpcDispatcher::lateAnswer(uint32_t clientId) {
  std::lock_guard lock(commandLock_);
  if (!runningCommand_ || runningCommand_.get() != tlsRunningCommand || runningCommand_->clientId != clientId)
    return false;
  if (runningCommand_->answered) return true;
  // The first message to the sender is its answer: no time-out after it.
  runningCommand_->answered = true;
  return false;
}

// Runs the commands one after another in the order they came. The lock is released around the
// device call, which may last as long as the headset likes, so that new commands can be queued and
// the watch thread can do its work.
void IpcDispatcher::headsetCommandThread() {
  std::unique_lock lock(commandLock_);
  for (;;) {
    commandSignal_.wait(lock, [this] { return commandsStopping_ || !commands_.empty(); });
    if (commandsStopping_) return;
    const CommandPtr c = std::move(commands_.front());
    commands_.pop_front();
    runningCommand_ = c;
    runningSince_ = std::chrono::steady_clock::now();
    lock.unlock();
    // The watch thread must wake to work out its deadline again from the new start time.
    commandSignal_.notify_all();
    tlsRunningCommand = c.get();
    // A stop may come between taking the command and this line; the command is then let go without
    // touching the device manager.
    if (deviceManager_ && !stopping_)
      deviceManager_->handleHidCommand(c->clientId, c->dataType, c->operation, c->data.data(), c->data.size());
    tlsRunningCommand = nullptr;
    lock.lock();
    if (c->timedOut)
      KW::LogW(kTag) << "The headset command ended after its time-out. Client ID: " << c->clientId
                     << ". Data type: " << int(c->dataType) << ". Operation type: " << int(c->operation);
    // A command that ended without sending anything is closed here as well, so no time-out status
    // follows it.
    c->answered = true;
    runningCommand_.reset();
  }
}

// Sleeps until the nearest deadline or a signal, then answers for the commands that ran out of
// time. It cannot interrupt the device call: an expired running command is just marked, and its
// thread stays busy until the call returns.
void IpcDispatcher::headsetCommandWatchThread() {
  std::unique_lock lock(commandLock_);
  while (!commandsStopping_) {
    const auto now = std::chrono::steady_clock::now();
    std::vector<CommandPtr> expired;
    std::optional<std::chrono::steady_clock::time_point> next;
    // Those waiting behind the running command wait on the same headset, so
    // they share its deadline; with none running, the line is about to move.
    const auto deadline = (runningCommand_ ? runningSince_ : now) + commandTimeout_;
    // Marks a command as expired or notes the deadline to sleep until. Suppose a time-out of 30 s,
    // with one command running since 0 s and another queued at 20 s: both expire at 30 s. One
    // queued at 35 s, with the first still held, expires at once, because the deadline has already
    // passed.
    const auto due = [&](const CommandPtr& c) {
      if (c->answered) return false;
      if (deadline <= now) {
        c->answered = true;
        c->timedOut = true;
        expired.push_back(c);
        return true;
      }
      next = deadline;
      return false;
    };
    // The result matters just for erase_if below, which takes expired commands out of the line.
    // The running one stays in place until its own thread clears it.
    if (runningCommand_) (void)due(runningCommand_);
    // One that waited in line past its time-out is not sent at all.
    std::erase_if(commands_, due);
    if (!expired.empty()) {
      // Logging and sending go on without commandLock_, so the command thread is not held up by
      // them. Things may have changed meanwhile, hence the fresh round after the lock is taken
      // again, which also sees a stop.
      lock.unlock();
      for (const auto& c : expired) {
        KW::LogE(kTag) << "The headset did not answer in time. Client ID: " << c->clientId
                       << ". Data type: " << int(c->dataType) << ". Operation type: " << int(c->operation);
        char bytes[12];
        // The status carries the data type and operation of the command itself, so the client can
        // tell which request timed out.
        const KW::RequestError status{err::Timeout, 0, c->dataType, c->operation, {0, 0}};
        KW::writeRequestError(status, bytes);
        send(c->clientId, byteOf(DataType::RequestError), kSet, bytes, sizeof bytes);
      }
      lock.lock();
      continue;
    }
    if (next)
      commandSignal_.wait_until(lock, *next);
    else
      commandSignal_.wait(lock);
  }
}

void IpcDispatcher::notify(uint32_t senderId, uint8_t dataType, uint8_t operation, const char* data,
                           uint64_t size) {
  // Messages go straight to enqueue and not through send, so a broadcast made during a headset
  // command is neither taken for its answer nor dropped as a late one.
  if (stopping_ || !serverReady()) return;
  for (uint32_t id : subscriptions_.snapshot(dataType))
    if (id != senderId) enqueue(id, dataType, operation, data, size);
}

void IpcDispatcher::sendAndNotify(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data,
                                  uint64_t size) {
  if (stopping_ || !serverReady()) return;
  // The requester is served before the others. If its answer is too late, send drops it, yet the
  // other subscribers still hear the news. With client id 0 there is no direct message, just the
  // broadcast.
  send(clientId, dataType, operation, data, size);
  notify(clientId, dataType, operation, data, size);
}

void IpcDispatcher::sendStatus(uint32_t clientId, uint32_t error, uint32_t statusCode) {
  if (stopping_) return;
  char bytes[12];
  // This status names RequestError and Set rather than the request that failed, unlike those from
  // refuse and the time-out watch, which name the request.
  const KW::RequestError status{error, statusCode, byteOf(DataType::RequestError), kSet, {0, 0}};
  KW::writeRequestError(status, bytes);
  send(clientId, byteOf(DataType::RequestError), kSet, bytes, sizeof bytes);
}

// Builds one payload, the state byte followed by the device record, for both data types that
// report it. The same method serves a Get and a new subscription. On failure nothing is sent and
// detail is filled in for the caller.
uint32_t IpcDispatcher::sendDeviceStatus(uint32_t clientId, bool asConnectionState, uint32_t& detail) {
  detail = 0;
  char payload[1 + sizeof(KW::DeviceInfo)];
  size_t needed = 0;
  const uint32_t rc = KW::writeByteAndDeviceInfo(needed, payload, sizeof payload, dataProvider_->deviceState(),
                                                 dataProvider_->currentDeviceInfo());
  if (rc) {
    detail = kStatusAnswerFailed;
    KW::LogE(kTag) << "Failed to notify about current device status. Client ID: " << clientId
                   << ". Error: " << rc << ". Extended error: " << detail;
    return rc;
  }
  send(clientId, byteOf(asConnectionState ? DataType::DeviceConnectionState : DataType::DeviceStatus), kSet,
       payload, needed);
  return err::Success;
}

// Takes one message from the first ready queue, writes it without the lock, then puts the queue at
// the back if more is waiting. A client with fifty messages therefore gives way to the other ready
// clients after each one.
void IpcDispatcher::sendDataThread() {
  std::unique_lock lock(queueLock_);
  for (;;) {
    queueSignal_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
    if (stopping_) return;
    // This copy keeps the queue alive even if the client leaves and its map entry is erased during
    // the write.
    const QueuePtr q = std::move(ready_.front());
    ready_.pop_front();
    q->listed = false;
    if (q->gone) continue;
    const uint32_t id = q->clientId;
    if (q->drop) {
      // Disconnected here, never by a producer: the departure is told on the
      // caller's thread and producers may hold locks of their own.
      purgeLocked(*q);
      // The disconnect calls onClientDisconnected on this thread, and that takes queueLock_
      // itself; holding it here would deadlock.
      lock.unlock();
      if (serverReady()) (void)server_->disconnectClient(id);
      lock.lock();
      continue;
    }
    if (q->messages.empty()) continue;
    const OutgoingMessage m = std::move(q->messages.front());
    q->messages.pop_front();
    q->bytes -= m.payload.size();
    // From here until the flag is cleared, the queue cannot be listed, and onClientDisconnected
    // waits before the client's id may be used again.
    q->busy = true;
    lock.unlock();

    const uint32_t rc = serverReady() ? server_->send(m.clientId, m.dataType, m.operation, m.payload.data(),
                                                      m.payload.size(), kSendTimeoutMs)
                                      : err::NotFound;
    if (rc == err::Success) {
      if (m.dataType != byteOf(DataType::HeadTrackingData))
        KW::LogT(kTag) << "Data has been sent. IPC client ID: " << m.clientId << ". Data type: " << int(m.dataType)
                       << ". Operation type: " << int(m.operation) << ". Data size: " << m.payload.size();
    }

    lock.lock();
    q->busy = false;
    // One success clears the time-out count and lets the next failure be logged again. A message
    // whose write failed has already left the queue and is not tried again.
    if (rc == err::Success) {
      q->failing = false;
      q->timeouts = 0;
    } else if (!q->gone) {
      if (!q->failing)
        KW::LogE(kTag) << "Failed to send data to client. Client ID: " << m.clientId << ". Error: " << rc;
      q->failing = true;
      // Counts time-outs since the last success; other errors neither add to the count nor reset
      // it. Below the limit, the waiting messages stay and are tried in turn.
      if (rc == err::Timeout && ++q->timeouts >= kMaxSendTimeouts) {
        KW::LogE(kTag) << "The client does not read; it is disconnected. Client ID: " << m.clientId;
        q->messages.clear();
        q->bytes = 0;
        q->drop = true;
      } else if (rc == err::NotFound) {
        // Gone from the server: its departure purges the rest.
        q->messages.clear();
        q->bytes = 0;
      }
    }
    // Messages that arrived during the write could not list the busy queue, so it is done here. A
    // drop mark must be listed even with no messages left, or the client would never be
    // disconnected.
    if (!q->gone && (q->drop || !q->messages.empty())) {
      listLocked(q);
      queueSignal_.notify_one();
    }
    // Wakes a departure that is waiting for this write to end.
    idleSignal_.notify_all();
  }
}

// ---- client events ----------------------------------------------------------------

void IpcDispatcher::onMessageReceived(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data,
                                      size_t size) {
  handleMessage(clientId, dataType, operation, data, size);
}

void IpcDispatcher::onClientConnected(uint32_t clientId) {
  KW::LogI(kTag) << "New client was connected. Client ID: " << clientId;
}

void IpcDispatcher::onClientDisconnected(uint32_t clientId, uint32_t error, uint32_t extendedError) {
  KW::LogI(kTag) << "Client was disconnected. Client ID: " << clientId << ". Error: " << error
                 << ". Extended error: " << extendedError;
  {
    // A send thread between taking a message and writing it would write to
    // whoever holds the id next: the id is given again only after this returns.
    std::unique_lock lock(queueLock_);
    const auto it = queues_.find(clientId);
    if (it != queues_.end()) {
      const QueuePtr q = it->second;
      purgeLocked(*q);
      // The wait releases queueLock_, so the send thread can finish and clear busy. It may last as
      // long as the write in progress.
      idleSignal_.wait(lock, [&] { return !q->busy; });
    }
  }
  // This must be read before unsubscribeAll, which wipes the answer.
  const bool tracking = subscriptions_.isSubscribed(clientId, byteOf(DataType::HeadTrackingData));
  if (tracking && deviceManager_) deviceManager_->removeHeadTrackingClient(clientId);
  subscriptions_.unsubscribeAll(clientId);
  {
    std::lock_guard lock(relayLock_);
    // The next client to get this id must not inherit a spent budget.
    relayBudgets_.erase(clientId);
  }
  if (deviceManager_) deviceManager_->removeDeviceUseClient(clientId);
}

void IpcDispatcher::onIpcError(uint32_t clientId, uint32_t error, uint32_t extendedError) {
  KW::LogE(kTag) << "IPC error. Client ID: " << clientId << ". Error code: " << error
                 << ". Extended error: " << extendedError;
}

// ---- routing ----------------------------------------------------------------------

void IpcDispatcher::handleMessage(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data,
                                  uint64_t size) {
  if (stopping_) return;
  KW::LogT(kTag) << "IPC data received. Client ID: " << clientId << ". Data type: " << int(dataType)
                 << ". Operation type: " << int(operation) << ". Data size: " << size;

  // The order of these tests is the routing rule. Subscribe and Unsubscribe come first and so
  // apply to any data type, settings included. Then settings, virtual input and external commands
  // claim their data types whatever the operation, and what remains is sorted into Get, headset
  // commands and Set. Another operation is dropped in silence.
  if (operation == KW::toByte(OperationType::Subscribe)) {
    subscriptions_.subscribe(clientId, dataType);
    if (dataType == byteOf(DataType::HeadTrackingData)) {
      if (deviceManager_) deviceManager_->addHeadTrackingClient(clientId);
    } else if (dataType == byteOf(DataType::DeviceConnectionState)) {
      // A new subscriber gets the present state at once instead of waiting for the next change. It
      // is subscribed beforehand, so a change in between is not missed, though it may see the same
      // state twice.
      uint32_t detail = 0;
      sendDeviceStatus(clientId, true, detail);
    } else if (dataType == byteOf(DataType::EqualizerData)) {
      char bands[KW::kEqualizerDataWireSize];
      KW::writeEqualizerData(KW::currentEqualizerData().load(), bands);
      send(clientId, dataType, kSet, bands, sizeof bands);
    }
    return;
  }
  if (operation == KW::toByte(OperationType::Unsubscribe)) {
    subscriptions_.unsubscribe(clientId, dataType);
    if (dataType == byteOf(DataType::HeadTrackingData) && deviceManager_)
      deviceManager_->removeHeadTrackingClient(clientId);
    return;
  }
  if (isSettingsDataType(dataType)) {
    if (settingsHandler_) settingsHandler_->handleRequest(clientId, dataType, operation, data, size);
    return;
  }
  if (dataType == byteOf(DataType::VirtualHidCommand)) {
    // A virtual input report can reset or restart the headset.
    if (!actsForConsoleUser(clientId)) return refuse(clientId, dataType, operation);
    if (deviceManager_) deviceManager_->injectVirtualHidData(clientId, dataType, operation, data, size);
    return;
  }
  if (dataType == byteOf(DataType::ExternalCmd)) {
    handleExternalCommand(clientId, data, size);
    return;
  }
  if (operation == kGet) {
    uint32_t detail = 0;
    // A failed Get is just logged here; the requester gets no status for it.
    if (const uint32_t rc = handleGet(detail, clientId, dataType))
      KW::LogE(kTag) << "Failed to handle IPC data. Error: " << rc;
    return;
  }
  if (operation >= KW::toByte(OperationType::ReadFeatureReport) &&
      operation <= KW::toByte(OperationType::WriteOutputReport)) {
    // Headset commands include the factory reset and the restart of the headset.
    if (!actsForConsoleUser(clientId)) return refuse(clientId, dataType, operation);
    // The command is queued, not run here, because the headset may hold it for long and this call
    // runs inside the server's callback.
    if (deviceManager_) queueHeadsetCommand(clientId, dataType, operation, data, size);
    return;
  }
  if (operation != kSet) return;

  if (!isClientSettable(dataType)) {
    KW::LogW(kTag) << "A client may not set this data type. Client ID: " << clientId
                   << ". Data type: " << int(dataType);
    return refuse(clientId, dataType, operation);
  }
  if (actsForTheUser(dataType) && !actsForConsoleUser(clientId)) return refuse(clientId, dataType, operation);
  bool relay = true;
  // The relay flag has the final word on well-formed data. mayRelay is asked last, so a Set that
  // failed to parse or is not to be passed on uses up none of the client's budget.
  const uint32_t rc = handleSet(clientId, dataType, data, size, relay);
  // Only what parsed goes on: the other subscribers trust what they receive.
  if (relay && rc == err::Success && mayRelay(clientId, size)) notify(clientId, dataType, kSet, data, size);
  if (rc) KW::LogE(kTag) << "Failed to handle IPC data. Error: " << rc;
}

// A token bucket per client limits how fast its Sets are passed on; the Set itself has already
// been carried out. A message that is too large is turned away before it costs a token.
bool IpcDispatcher::mayRelay(uint32_t clientId, uint64_t size) {
  if (size > kMaxRelayedSetBytes) {
    KW::LogW(kTag) << "A Set too large to pass on to the other clients. Client ID: " << clientId
                   << ". Data size: " << size;
    return false;
  }
  std::lock_guard lock(relayLock_);
  RelayBudget& b = relayBudgets_[clientId];
  const auto now = std::chrono::steady_clock::now();
  // Tokens grow with the time since the last try and stop at kRelayBurst, so a long silence earns
  // no more than one burst. At a rate of 20 a second, say, 100 ms adds 2 tokens: 0.4 becomes 2.4,
  // the Set passes and 1.4 remain.
  b.tokens = std::min(kRelayBurst, b.tokens + std::chrono::duration<double>(now - b.refilled).count() * kRelayedSetsPerSecond);
  b.refilled = now;
  if (b.tokens >= 1) {
    b.tokens -= 1;
    b.told = false;
    return true;
  }
  // One warning covers a whole run of refused Sets; the next Set that passes arms it again.
  if (!b.told)
    KW::LogW(kTag) << "A client sends Sets faster than they are passed on; the excess is not. Client ID: " << clientId;
  b.told = true;
  return false;
}

bool IpcDispatcher::actsForConsoleUser(uint32_t clientId) {
  kwplat::PeerCredentials peer;
  // A client whose credentials cannot be read counts as a stranger.
  if (!server_ || server_->clientCredentials(clientId, peer) != err::Success) return false;
  // A configured check replaces the rule below entirely, so even root is judged by it. Without
  // one, root and the service's own account are accepted.
  if (consoleUserCheck_) return consoleUserCheck_(static_cast<uid_t>(peer.uid));
  return peer.uid == 0 || peer.uid == ::geteuid();
}

void IpcDispatcher::refuse(uint32_t clientId, uint8_t dataType, uint8_t operation) {
  KW::LogE(kTag) << "The request was refused. Client ID: " << clientId << ". Data type: " << int(dataType)
                 << ". Operation type: " << int(operation);
  char bytes[12];
  const KW::RequestError status{err::AccessDenied, kDetailRefused, dataType, operation, {0, 0}};
  KW::writeRequestError(status, bytes);
  send(clientId, byteOf(DataType::RequestError), kSet, bytes, sizeof bytes);
}

uint32_t IpcDispatcher::handleSet(uint32_t clientId, uint8_t dataType, const char* data, uint64_t size,
                                  bool& relay) {
  // Each case may turn the relay off. The result reports data that could not be parsed; a settings
  // store that fails is ignored, so the Set still counts as done and is passed on.
  relay = true;
  switch (static_cast<DataType>(dataType)) {
    case DataType::TextMessage: {
      uint32_t count = 0;
      relay = false;
      // The text follows a four-byte count. The size is tested first because size - 4 would wrap
      // around below four. With 9 bytes in all, a count of 5 fits and is passed on; a count of 6
      // does not, and the message is dropped without an error.
      if (size >= 4) {
        std::memcpy(&count, data, 4);
        relay = count <= size - 4;
        if (relay) KW::LogI(kTag) << ">>> " << logSafeText(toWideString(std::string_view(data + 4, count)));
      }
      return err::Success;
    }
    case DataType::WideTextMessage: {
      std::u16string text;
      relay = data && KW::readWideString(text, data, size) == err::Success;
      if (relay) KW::LogI(kTag) << ">>> " << logSafeText(text);
      return err::Success;
    }
    case DataType::EqualizerData: {
      KW::EqualizerData bands;
      if (!data || !KW::readEqualizerData(bands, data, size)) {
        KW::LogE(kTag) << "Failed to parse 'EqualizerData' data. Error: " << err::InvalidParameter;
        return err::InvalidParameter;
      }
      // The bands are kept here so that handleMessage can give them to clients that subscribe
      // later.
      KW::currentEqualizerData().store(bands);
      return err::Success;
    }
    case DataType::ApoInstalledState:
      if (!data || size < 1) {
        KW::LogE(kTag) << "Failed to parse 'ApoInstalledState' data. Error: " << err::InvalidParameter;
        return err::InvalidParameter;
      }
      handleApoInstalledState(static_cast<uint8_t>(data[0]));
      return err::Success;
    case DataType::Adv3dData: {
      KW::Adv3dData adv;
      if (!data || KW::readRecord(adv, data, size) != err::Success) return err::InvalidParameter;
      std::u16string id;
      KW::UserProfile profile;
      // The whole profile is read, four fields are changed and it is written back, so its other
      // settings survive. If there is no readable profile, nothing is stored, yet the data still
      // goes to the subscribers.
      if (store_ && store_->getCurrentUserProfile(id) == err::Success &&
          store_->readUserProfile(id, profile) == err::Success) {
        profile.HeadSize = truncateToInt16(adv.HeadSize);
        profile.BodyHeight = truncateToInt16(adv.BodyHeight);
        profile.HeadSizeGroup = static_cast<uint16_t>(adv.HeadSizeGroup);
        profile.AdvBodyMode = adv.AdvBodyMode;
        (void)store_->writeUserProfile(profile);
      }
      return err::Success;
    }
    case DataType::Bypass3dSound:
      if (!data || size < 1) return err::InvalidParameter;
      if (store_) (void)store_->setBypass3dSound(static_cast<uint8_t>(data[0]));
      return err::Success;
    case DataType::StopUseDevices: {
      uint8_t stop = 0;
      uint32_t processId = 0;
      if (!data || KW::readByteAndProcessId(stop, processId, data, size) != err::Success) {
        KW::LogE(kTag) << "Failed to deserialize 'StopUseDevices' data. Error: " << err::InvalidParameter;
        return err::InvalidParameter;
      }
      if (deviceManager_) deviceManager_->setDeviceUse(clientId, stop != 0, processId);
      return err::Success;
    }
    case DataType::HeadTrackerRecenter:
      if (!data || size < 1) {
        KW::LogE(kTag) << "Failed to parse 'HeadTrackerRecenter' data. Error: " << err::InvalidParameter;
        return err::InvalidParameter;
      }
      if (deviceManager_) deviceManager_->recenterHeadTracker(clientId, static_cast<uint8_t>(data[0]));
      return err::Success;
    default:
      return err::Success;
  }
}

// Turns an installed-state report into the stored class and the bypass setting. With class 2
// stored, a value of 1 stores class 1, turns the bypass off and tells the subscribers 0. The
// notice comes from sender 0, so the client that sent the report hears it too if it subscribed.
void IpcDispatcher::handleApoInstalledState(uint8_t value) {
  int32_t current = 0;
  if (store_) (void)store_->getInstalledApoClass(current);
  const char bypassOff = 0, bypassOn = 1;
  const uint8_t bypass = byteOf(DataType::Bypass3dSound);
  if (value == 1 || value == 2) {
    // The store is written just when the class really changes, while the bypass is cleared every
    // time.
    if (store_ && current != value) (void)store_->setInstalledApoClass(value);
    if (store_) (void)store_->setBypass3dSound(0);
    notify(0, bypass, kSet, &bypassOff, 1);
  } else if (value == 0) {
    // The bypass is stored in any case, but subscribers are told only when class 1 or 2 was stored
    // before. The stored class is left as it was.
    if (store_) (void)store_->setBypass3dSound(1);
    if (current == 1) {
      if (audio_ && audio_->osFamily() == 1) (void)audio_->installApo();
      notify(0, bypass, kSet, &bypassOn, 1);
    } else if (current == 2) {
      notify(0, bypass, kSet, &bypassOn, 1);
    }
  } else {
    KW::LogW(kTag) << "Wrong type of KW::ApoTypeInfo received";
  }
}

// Answers from the data provider or the settings store. Data types without a case succeed without
// an answer.
uint32_t IpcDispatcher::handleGet(uint32_t& detail, uint32_t clientId, uint8_t dataType) {
  detail = 0;
  switch (static_cast<DataType>(dataType)) {
    case DataType::ConnectionState: {
      const char state = static_cast<char>(dataProvider_->deviceState());
      send(clientId, dataType, kSet, &state, 1);
      return err::Success;
    }
    case DataType::DeviceStatus:
      return sendDeviceStatus(clientId, false, detail);
    case DataType::DeviceConnectionState:
      return sendDeviceStatus(clientId, true, detail);
    case DataType::CurrentDeviceInfo: {
      const KW::DeviceInfo device = dataProvider_->currentDeviceInfo();
      char bytes[sizeof(KW::DeviceInfo)];
      size_t needed = 0;
      if (const uint32_t rc = KW::writeRecord(needed, bytes, sizeof bytes, device)) {
        detail = kStatusAnswerFailed;
        return rc;
      }
      send(clientId, dataType, kSet, bytes, needed);
      return err::Success;
    }
    case DataType::ApoInstalledState: {
      int32_t apoClass = 0;
      if (store_) (void)store_->getInstalledApoClass(apoClass);
      // Values other than 1 and 2, including the 0 left by a failed read or a missing store, are
      // reported as 0.
      const char answer = apoClass == 2 ? 2 : apoClass == 1 ? 1 : 0;
      send(clientId, dataType, kSet, &answer, 1);
      return err::Success;
    }
    case DataType::Adv3dData: {
      std::u16string id;
      KW::UserProfile profile;
      // Without a readable profile the request counts as handled, but the client receives nothing.
      if (!store_ || store_->getCurrentUserProfile(id) != err::Success ||
          store_->readUserProfile(id, profile) != err::Success)
        return err::Success;
      KW::Adv3dData adv;
      adv.AdvBodyMode = profile.AdvBodyMode;
      // The profile keeps this field unsigned and the record signed; handleSet makes the opposite
      // conversion, so the value survives a round trip.
      adv.HeadSizeGroup = static_cast<int16_t>(profile.HeadSizeGroup);
      adv.HeadSize = static_cast<float>(profile.HeadSize);
      adv.BodyHeight = static_cast<float>(profile.BodyHeight);
      char bytes[KW::kAdv3dDataWireSize];
      size_t needed = 0;
      if (KW::writeRecord(needed, bytes, sizeof bytes, adv) == err::Success) send(clientId, dataType, kSet, bytes, needed);
      return err::Success;
    }
    case DataType::Bypass3dSound: {
      std::u16string id;
      KW::UserProfile profile;
      if (!store_ || store_->getCurrentUserProfile(id) != err::Success ||
          store_->readUserProfile(id, profile) != err::Success)
        return err::Success;
      const char bypass = static_cast<char>(profile.Bypass3dSound);
      send(clientId, dataType, kSet, &bypass, 1);
      return err::Success;
    }
    case DataType::UnsupportedDeviceCount: {
      const uint32_t count = dataProvider_->unsupportedDeviceCount();
      char bytes[4];
      std::memcpy(bytes, &count, 4);
      // This answer goes out as a Get, as does the one for StopUseDevices, while the other answers
      // here go out as a Set. Clients that match on the operation depend on the difference.
      send(clientId, dataType, kGet, bytes, 4);
      return err::Success;
    }
    case DataType::DeviceList: {
      const KW::DeviceInfos devices = dataProvider_->presentDevices();
      // The first pass has no buffer and serves to learn the size, so its result is ignored; the
      // second pass writes. An error in the second pass counts only when there are devices, so an
      // empty list is still answered.
      size_t needed = 0;
      (void)KW::writeArray<KW::DeviceInfo>(needed, nullptr, 0, devices, KW::writeRecord);
      std::string bytes(needed, '\0');
      if (const uint32_t rc = KW::writeArray<KW::DeviceInfo>(needed, bytes.data(), bytes.size(), devices,
                                                             KW::writeRecord);
          rc && !devices.empty()) {
        detail = kStatusAnswerFailed;
        return rc;
      }
      send(clientId, dataType, kSet, bytes.data(), bytes.size());
      return err::Success;
    }
    case DataType::StopUseDevices: {
      // One flag byte is followed by the service's own process id in eight bytes. The id starts at
      // an odd offset, hence memcpy. With id 1234 on a little-endian machine, bytes 1 and 2 are D2
      // and 04 in hexadecimal and the rest are zero.
      char bytes[9];
      bytes[0] = dataProvider_->isDeviceUseStopped() ? 1 : 0;
      const uint64_t pid = static_cast<uint64_t>(::getpid());
      std::memcpy(bytes + 1, &pid, 8);
      send(clientId, dataType, kGet, bytes, sizeof bytes);
      return err::Success;
    }
    default:
      return err::Success;
  }
}

}  // namespace srv
