// The connection, the callback registry and the sending side of the service
// client. The decoder and the requests live beside it.
#include "protocol/data_dispatcher.h"

#include <exception>
#include <system_error>
#include <utility>

#include "platform/pipe.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "platform/win32_error.h"
#include "protocol/shared_constants.h"

namespace KW {

namespace err = kwplat::err;

// Built on the first call, with the pipe client as its transport; the language guarantees that
// racing first callers get one object.
DataDispatcher& DataDispatcher::instance() {
  static DataDispatcher dispatcher(std::make_unique<MsgIpcClient>());
  return dispatcher;
}

uint32_t DataDispatcher::registerCallbacks(IVelmoraCallbacks* callbacks) {
  return instance().addCallbacks(callbacks);
}

void DataDispatcher::unregisterCallbacks(IVelmoraCallbacks* callbacks) { instance().detachCallbacks(callbacks); }

bool DataDispatcher::isRunning() { return instance().running(); }

bool DataDispatcher::isConnected() { return instance().connected(); }

DataDispatcher::DataDispatcher(std::unique_ptr<IMsgIpcClient> client, DataDispatcherOptions options)
    : client_(std::move(client)), options_(std::move(options)) {}

DataDispatcher::~DataDispatcher() {
  std::lock_guard state(stateLock_);
  stopConnection();
  // The pipe client is gone with client_; no callback arrives after disconnect.
}

// ---- registry -------------------------------------------------------------------

uint32_t DataDispatcher::addCallbacks(IVelmoraCallbacks* callbacks) {
  if (!callbacks) return err::InvalidParameter;
  if (!client_) return err::BadEnvironment;
  // stateLock_ stays held through startConnection, which locks it again on this thread, so it has
  // to be a recursive mutex. It keeps a detachCallbacks on another thread from stopping the
  // connection between the push and the start.
  std::lock_guard state(stateLock_);
  size_t count = 0;
  {
    std::lock_guard lock(listLock_);
    for (const Entry& e : callbacks_)
      if (e.callbacks == callbacks) return err::AlreadyExists;
    if (callbacks_.size() >= kMaxCallbacks) return err::AppDataLimitExceeded;
    callbacks_.push_back({callbacks, true, 0});
    count = callbacks_.size();
  }
  // Only the first entry opens the connection. If the service cannot be reached, the error is
  // returned but the entry stays listed, because the worker goes on trying.
  return count == 1 ? startConnection() : err::Success;
}

uint32_t DataDispatcher::removeCallbacks(IVelmoraCallbacks* callbacks) {
  if (!callbacks) return err::InvalidParameter;
  std::unique_lock lock(listLock_);
  auto find = [&] {
    for (auto it = callbacks_.begin(); it != callbacks_.end(); ++it)
      if (it->callbacks == callbacks) return it;
    return callbacks_.end();
  };
  auto it = find();
  if (it == callbacks_.end()) return err::NotFound;
  it->active = false;
  // Each remover waits on its own entry's state, never on a shared flag that
  // another remover could consume: two removers, or a remover woken by another
  // entry's release, can then never sleep past their own entry's release.
  releaseCondition_.wait(lock, [&] {
    auto e = find();
    return e == callbacks_.end() || e->busy == 0;
  });
  // The wait gives up listLock_, so the list may have changed and the old iterator may no longer
  // hold. Another remover of the same pointer may even have erased the entry, hence the test for
  // the end.
  it = find();
  if (it != callbacks_.end()) callbacks_.erase(it);
  return err::Success;
}

// stateLock_ covers the removal, the empty check and the stop, so no registration can slip in
// between and lose its connection. A null or unknown pointer returns early and leaves the
// connection running.
void DataDispatcher::detachCallbacks(IVelmoraCallbacks* callbacks) {
  std::lock_guard state(stateLock_);
  if (removeCallbacks(callbacks) != err::Success) return;
  bool empty;
  {
    std::lock_guard lock(listLock_);
    empty = callbacks_.empty();
  }
  if (empty) stopConnection();
}

size_t DataDispatcher::callbackCount() {
  std::lock_guard lock(listLock_);
  return callbacks_.size();
}

// Tells that the worker was started and not stopped, not that the service is reachable: a lost
// connection leaves running_ true while connected_ goes false.
bool DataDispatcher::running() {
  std::lock_guard state(stateLock_);
  return running_;
}

// ---- connection -----------------------------------------------------------------

uint32_t DataDispatcher::startConnection() {
  std::lock_guard state(stateLock_);
  if (!client_) return err::BadEnvironment;
  // The future stays valid after stopConnection has waited on it, so valid() alone would forbid a
  // restart; the zero wait tells a live worker from a finished one.
  if (worker_.valid() && worker_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    return err::AlreadyExists;
  // Both flags are reset before connect: a leftover stopping_ would end the new worker at once,
  // and clearing connected_ after connect could wipe out a connect callback that had already come.
  stopping_ = false;
  connected_ = false;
  const uint32_t connectResult = client_->connect(options_.serverId, this);
  // 997: under way. 1223: the attempt already ended and its callback said how.
  const bool underWay = connectResult == err::Success || connectResult == err::IoPending ||
                        connectResult == err::Cancelled;
  {
    std::lock_guard lock(workerLock_);
    connectNeeded_ = true;
  }
  // The worker runs even when this first attempt could not be made, so a
  // service that was not reachable now is still found later.
  try {
    worker_ = kwplat::startTask([this] { workerLoop(); });
  } catch (const std::system_error&) {
    client_->disconnect();
    running_ = false;
    return err::CreateFailed;
  }
  workerCondition_.notify_all();
  running_ = true;
  return underWay ? err::Success : connectResult;
}

// Sleeps until a connection is needed, then tries until the client is started or connect returns
// Success. The flag is taken under the lock, so a loss reported during the attempts sets it anew
// and gets another round. Any other result, 997 included, stays in the inner loop, where isStarted
// is asked one period later.
void DataDispatcher::workerLoop() {
  for (;;) {
    bool needed = false;
    {
      std::unique_lock lock(workerLock_);
      workerCondition_.wait(lock, [&] { return connectNeeded_ || stopping_.load(); });
      needed = connectNeeded_;
      connectNeeded_ = false;
    }
    if (stopping_.load()) return;
    if (!needed) continue;
    for (;;) {
      {
        // Waits a full period before each attempt, which gives the one made by startConnection
        // time to finish. The predicate looks only at stopping_, so a new loss does not shorten
        // the wait but a stop ends it.
        std::unique_lock lock(workerLock_);
        const auto deadline = std::chrono::steady_clock::now() + options_.reconnectPeriod;
        workerCondition_.wait_until(lock, deadline, [&] { return stopping_.load(); });
      }
      if (stopping_.load()) return;
      if (!client_ || client_->isStarted()) break;
      if (client_->connect(options_.serverId, this) == err::Success) break;
    }
  }
}

void DataDispatcher::stopConnection() {
  std::lock_guard state(stateLock_);
  stopping_ = true;
  running_ = false;
  connected_ = false;
  {
    // stopping_ was set without this lock, so it is taken before the notify: a worker that has
    // just tested its predicate is then already waiting, and the wake-up cannot be lost.
    std::lock_guard lock(workerLock_);
    connectNeeded_ = true;
  }
  workerCondition_.notify_all();
  {
    std::unique_lock lock(deviceLock_);
    currentDevice_.clear();
  }
  // The worker has to end before disconnect, or it could call connect on a client that was just
  // shut down.
  if (worker_.valid()) worker_.wait();
  if (client_) client_->disconnect();
}

namespace {

bool devicePresent(const DeviceInfo& d) { return d.vendorId != 0 && d.productId != 0; }

// Stops at the array's end when the text has no terminator. The view points into the field and
// must not outlive it.
std::u16string_view boundedText(const char16_t (&field)[kDeviceWideTextCapacity]) {
  size_t n = 0;
  while (n < kDeviceWideTextCapacity && field[n] != 0) ++n;
  return {field, n};
}

}  // namespace

void DataDispatcher::onClientConnected(uint32_t) {
  connected_ = true;
  // Both subscriptions are sent on each connect, ahead of requests made from onServiceConnected.
  // They bypass sendRequest, so a failed send here is not reported.
  client_->send(toByte(DataType::DeviceConnectionState), toByte(OperationType::Subscribe), nullptr, 0);
  client_->send(toByte(DataType::DeviceInfoChanged), toByte(OperationType::Subscribe), nullptr, 0);
  {
    std::lock_guard lock(workerLock_);
    connectNeeded_ = false;
  }
  workerCondition_.notify_all();
  notifyCallbacks(&IVelmoraCallbacks::onServiceConnected);
}

void DataDispatcher::onClientDisconnected(uint32_t, uint32_t error, uint32_t extendedError) {
  connected_ = false;
  {
    std::lock_guard lock(workerLock_);
    connectNeeded_ = true;
  }
  workerCondition_.notify_all();
  if (error != 0)
    notifyCallbacks(&IVelmoraCallbacks::onErrorReceived, toByte(DataType::ConnectionState), uint8_t{0}, error,
                    extendedError);
  // Without the service nothing reaches the headset: it is gone for the
  // application, and the service's next report of it counts as new, so that
  // its state is asked for again.
  DeviceInfo lost;
  {
    // Copied and cleared in one locked step; the callback runs after the lock is released, so it
    // may call currentDevice() without blocking on deviceLock_.
    std::unique_lock lock(deviceLock_);
    lost = currentDevice_;
    currentDevice_.clear();
  }
  if (devicePresent(lost)) notifyCallbacks(&IVelmoraCallbacks::onDeviceDisconnected, lost);
  notifyCallbacks(&IVelmoraCallbacks::onServiceDisconnected);
}

void DataDispatcher::onIpcError(uint32_t, uint32_t error, uint32_t extendedError) {
  if (!connected_.load()) {
    // A failed attempt may end after the worker's last check found it still
    // under way; without this the worker would wait for a loss that never comes.
    {
      std::lock_guard lock(workerLock_);
      connectNeeded_ = true;
    }
    workerCondition_.notify_all();
  }
  notifyCallbacks(&IVelmoraCallbacks::onErrorReceived, toByte(DataType::RequestError), uint8_t{0}, error,
                  extendedError);
}

// ---- sending --------------------------------------------------------------------

void DataDispatcher::reportSendError(uint8_t dataType, uint8_t op, uint32_t code, uint32_t detail) {
  notifyCallbacks(&IVelmoraCallbacks::onErrorReceived, dataType, op, code, detail);
}

// Failures are both returned and passed to onErrorReceived, with a detail number for the step: 400
// no client, 3 not connected, 401 send failed. A stop in progress returns Cancelled without a
// callback.
uint32_t DataDispatcher::sendRequest(uint8_t dataType, uint8_t op) {
  if (stopping_.load()) return err::Cancelled;
  if (!client_) {
    reportSendError(dataType, op, err::BadEnvironment, 400);
    return err::BadEnvironment;
  }
  if (!connected_.load()) {
    reportSendError(dataType, op, err::NotConnected, 3);
    return err::NotConnected;
  }
  const uint32_t r = client_->send(dataType, op, nullptr, 0);
  if (r) reportSendError(dataType, op, r, 401);
  return r;
}

uint32_t DataDispatcher::sendRequestWithPayload(uint8_t dataType, uint8_t op, PayloadWriter writer) {
  if (stopping_.load()) return err::Cancelled;
  if (!client_) {
    reportSendError(dataType, op, err::BadEnvironment, 400);
    return err::BadEnvironment;
  }
  if (!writer) {
    reportSendError(dataType, op, err::InvalidParameter, 2);
    return err::InvalidParameter;
  }
  if (!connected_.load()) {
    reportSendError(dataType, op, err::NotConnected, 3);
    return err::NotConnected;
  }
  char stackBuffer[kStackPayloadSize] = {};
  size_t needed = 0;
  // The writer may run twice: first into the stack buffer, then, if it fails with needed above
  // kStackPayloadSize, into a heap block of that size. It must therefore be repeatable and set
  // needed even when the buffer is too small.
  uint32_t r = writer(needed, stackBuffer, sizeof stackBuffer);
  if (r == err::Success) {
    const uint32_t s = client_->send(dataType, op, stackBuffer, needed);
    if (s) reportSendError(dataType, op, s, 401);
    return s;
  }
  if (needed <= kStackPayloadSize) {
    reportSendError(dataType, op, r, 301);
    return r;
  }
  std::unique_ptr<char[]> heap;
  try {
    heap = std::make_unique<char[]>(needed);
  } catch (const std::bad_alloc&) {
    reportSendError(dataType, op, err::NotEnoughMemory, 301);
    return err::NotEnoughMemory;
  }
  // The capacity is kept apart because the second call may change needed, and needed is the length
  // sent.
  const size_t size = needed;
  r = writer(needed, heap.get(), size);
  if (r != err::Success) {
    reportSendError(dataType, op, r, 301);
    return r;
  }
  const uint32_t s = client_->send(dataType, op, heap.get(), needed);
  if (s) reportSendError(dataType, op, s, 401);
  return s;
}

uint32_t DataDispatcher::sendHidCommand(uint8_t dataType, uint8_t op, PayloadWriter writer) {
  if (stopping_.load()) return err::Cancelled;
  if (!client_) {
    reportSendError(dataType, op, err::BadEnvironment, 400);
    return err::BadEnvironment;
  }
  if (!writer) {
    reportSendError(dataType, op, err::InvalidParameter, 2);
    return err::InvalidParameter;
  }
  if (!connected_.load()) {
    reportSendError(dataType, op, err::NotConnected, 3);
    return err::NotConnected;
  }
  char report[kMaxHeadsetReportSize] = {};
  size_t needed = 0;
  // Unlike sendRequestWithPayload there is no second try with a larger buffer: a writer that fails
  // here ends the request with detail 301.
  const uint32_t r = writer(needed, report, sizeof report);
  if (r != err::Success) {
    reportSendError(dataType, op, r, 301);
    return r;
  }
  // The first report byte picks the operation sent on the wire; the caller's op appears only in
  // error reports. The cast matters where char is signed: byte 0x90 would be -112 and becomes 144.
  // An empty report counts as command 0.
  const uint8_t commandByte = needed > 0 ? static_cast<uint8_t>(report[0]) : 0;
  const OperationType wireOp = operationForReportKind(DeviceCommandTable::kindOf(commandByte));
  const uint32_t s = client_->send(dataType, toByte(wireOp), report, needed);
  if (s) reportSendError(dataType, op, s, 401);
  return s;
}

// ---- caches ---------------------------------------------------------------------


void DataDispatcher::storeCurrentDevice(uint8_t connected, const DeviceInfo& info) {
  if (connected) {
    bool assigned = false;
    {
      std::unique_lock lock(deviceLock_);
      // Ids and serial number decide, ignoring ASCII case, so "ab12" and "AB12" are one device. A
      // repeated report of it changes nothing and calls nobody.
      const bool same = devicePresent(currentDevice_) && currentDevice_.vendorId == info.vendorId &&
                        currentDevice_.productId == info.productId &&
                        kwplat::equalsIgnoreAsciiCase(boundedText(currentDevice_.serialNumber),
                                                      boundedText(info.serialNumber));
      if (!same) {
        currentDevice_ = info;
        assigned = true;
      }
    }
    if (assigned) notifyCallbacks(&IVelmoraCallbacks::onDeviceConnected, info);
    return;
  }
  bool cleared = false;
  {
    std::unique_lock lock(deviceLock_);
    // Only a report that finds a device cached calls back, so a repeated disconnect report stays
    // silent.
    if (devicePresent(currentDevice_)) {
      currentDevice_.clear();
      cleared = true;
    }
  }
  if (cleared) notifyCallbacks(&IVelmoraCallbacks::onDeviceDisconnected, info);
}

DeviceInfo DataDispatcher::currentDevice() {
  std::shared_lock lock(deviceLock_);
  return currentDevice_;
}

std::u16string DataDispatcher::currentUserProfileId() {
  std::shared_lock lock(profileIdLock_);
  return currentUserProfileId_;
}

// A generator given in the options comes first, which lets the ids be fixed from outside;
// otherwise each call makes a new UUID.
std::u16string DataDispatcher::generateId() {
  if (options_.idGenerator) return options_.idGenerator();
  return kwplat::toUtf16(kwplat::newUpperUuid());
}

}  // namespace KW
