#include "common/pipe_server.h"

#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <system_error>

#include "common/callback_scope.h"
#include "common/pipe_frame.h"
#include "common/pipe_names.h"
#include "platform/thread.h"
#include "platform/win32_error.h"

namespace KW {
namespace err = kwplat::err;

struct NamedPipesIpcServer::ClientEntry {
  uint32_t clientId = 0;
  bool connected = true;
  // Read only once the application has heard of the client: nothing of a
  // client reaches it before its connection notice.
  bool announced = false;
  bool reading = false;
  // Sends in progress: more than one thread may send to one client.
  uint32_t sending = 0;
  std::unique_ptr<char[]> readBuffer{new char[kIpcMaxFrameSize]};
  std::unique_ptr<char[]> writeBuffer{new char[kIpcMaxFrameSize]};
  uint64_t bytesBuffered = 0;
  kwplat::PipeSocket readPipe;   // "R_": the client writes, we read
  kwplat::PipeSocket writePipe;  // "W_": we write, the client reads
  // Set when the client is closed, so that a send waiting for room gives up.
  kwplat::Event cancel{kwplat::Event::Reset::Manual};
  std::mutex sendLock;
  // Bytes of whole frames that the socket did not take yet (under sendLock), and
  // since when it has taken none of them.
  std::string pending;
  std::chrono::steady_clock::time_point stuckSince;
  std::atomic<bool> hasPending{false};
  uint32_t error = 0;
  uint32_t extendedError = 0;
  kwplat::PeerCredentials peer;

  // Wakes whoever still holds the entry; the descriptors are closed with the
  // last reference, when no thread can be polling them any more.
  void disconnectPipes() {
    readPipe.shutdownBoth();
    writePipe.shutdownBoth();
  }
};

NamedPipesIpcServer::NamedPipesIpcServer()
    : nextPolicy_(kwplat::defaultPeerPolicy()), policy_(kwplat::defaultPeerPolicy()) {}

NamedPipesIpcServer::~NamedPipesIpcServer() {
  // Deleted from one of its callbacks: the thread that called out leaves as
  // soon as the callback returns, without touching this object again.
  CallbackScope::ownerDestroying(this);
  stop();
  for (std::thread* t : {&listenThread_, &readThread_, &cleanupThread_}) {
    if (!t->joinable()) continue;
    if (t->get_id() == std::this_thread::get_id())
      t->detach();
    else
      t->join();
  }
}

void NamedPipesIpcServer::setTimeouts(const Timeouts& timeouts) {
  std::lock_guard l(settingsLock_);
  nextTimeouts_ = timeouts;
}

void NamedPipesIpcServer::setPeerPolicy(std::shared_ptr<const kwplat::PeerPolicy> policy) {
  std::lock_guard l(settingsLock_);
  nextPolicy_ = policy ? std::move(policy) : kwplat::defaultPeerPolicy();
}

IIpcCallback* NamedPipesIpcServer::activeCallback() const {
  return stopping_.load() ? nullptr : callback_.load();
}

bool NamedPipesIpcServer::onOwnThread() const {
  const auto self = std::this_thread::get_id();
  return self == listenThreadId_.load() || self == readThreadId_.load() || self == cleanupThreadId_.load();
}

bool NamedPipesIpcServer::threadsFinished() {
  struct Slot {
    std::thread* thread;
    std::atomic<bool>* done;
  };
  for (Slot s : {Slot{&listenThread_, &listenDone_}, Slot{&readThread_, &readDone_},
                 Slot{&cleanupThread_, &cleanupDone_}}) {
    if (!s.thread->joinable()) continue;
    if (!s.done->load() || s.thread->get_id() == std::this_thread::get_id()) return false;
    s.thread->join();
  }
  return true;
}

uint32_t NamedPipesIpcServer::start(uint32_t serverId, IIpcCallback* callback) {
  if (!stopEvent_.valid() || !cleanupEvent_.valid() || !changeEvent_.valid()) return err::BadEnvironment;
  std::lock_guard lk(stopMutex_);
  if (!threadsFinished()) return err::AlreadyExists;
  bool expected = false;
  if (!started_.compare_exchange_strong(expected, true)) return err::AlreadyExists;

  serverId_ = serverId;
  {
    // The threads read their own copy: a setter never races them.
    std::lock_guard l(settingsLock_);
    timeouts_ = nextTimeouts_;
    policy_ = nextPolicy_;
  }
  stopping_ = false;
  stopEvent_.reset();
  cleanupEvent_.reset();
  changeEvent_.reset();
  changed_ = false;
  callback_ = callback;
  idCounter_ = 0;
  inFlightId_ = 0;
  listenThreadId_ = readThreadId_ = cleanupThreadId_ = std::thread::id();

  const auto fail = [&](uint32_t r) {
    stopping_ = true;
    stopEvent_.set();
    changeEvent_.set();
    for (std::thread* t : {&listenThread_, &readThread_, &cleanupThread_})
      if (t->joinable()) t->join();
    listener_.close();
    callback_ = nullptr;
    started_ = false;
    return r;
  };

  // The folder is fixed for this run: the clients' pairs go beside the listener.
  std::string path;
  uint32_t r = kwplat::preparePipeFolder(serverId, folder_);
  if (r == err::Success) r = kwplat::pipeSocketPath(folder_, makeServerPipeName(serverId), path);
  // The listener carries one message per call; a short backlog makes a
  // crowd of connecting clients see "busy" and retry, as with one instance.
  if (r == err::Success) r = listener_.create(path, SOCK_SEQPACKET, 4);
  if (r != err::Success) return fail(r);

  try {
    cleanupDone_ = false;
    cleanupThread_ = kwplat::startThread([this] { cleanupThread(); });
    readDone_ = false;
    readThread_ = kwplat::startThread([this] { readThread(); });
    listenDone_ = false;
    listenThread_ = kwplat::startThread([this] { listenThread(); });
  } catch (const std::system_error&) {
    for (std::atomic<bool>* d : {&cleanupDone_, &readDone_, &listenDone_}) d->store(true);
    return fail(err::CreateFailed);
  }
  return err::Success;
}

void NamedPipesIpcServer::stop() {
  std::unique_lock lk(stopMutex_, std::defer_lock);
  const bool own = onOwnThread();
  if (own) {
    // Another thread is stopping and may be waiting for this one: only signal.
    if (!lk.try_lock()) {
      stopping_ = true;
      stopEvent_.set();
      return;
    }
  } else {
    lk.lock();
  }
  if (!started_) {
    if (!own) threadsFinished();
    return;
  }
  stopping_ = true;
  stopEvent_.set();
  changeEvent_.set();
  disconnectAllClients();
  const auto self = std::this_thread::get_id();
  for (std::thread* t : {&listenThread_, &readThread_, &cleanupThread_})
    if (t->joinable() && t->get_id() != self) t->join();
  removeClosedClients();
  {
    std::lock_guard tl(tableLock_);
    // A thread still inside a callback or a send keeps its own reference;
    // the memory and the descriptors go when it lets go.
    for (auto& e : table_) e->disconnectPipes();
    table_.clear();
  }
  listener_.close();
  callback_ = nullptr;
  started_ = false;
}

void NamedPipesIpcServer::failClient(ClientEntry& entry, uint32_t error, uint32_t extendedError) {
  std::lock_guard tl(tableLock_);
  entry.connected = false;
  entry.error = error;
  entry.extendedError = extendedError;
  entry.cancel.set();
  changed_ = true;
  changeEvent_.set();
  cleanupEvent_.set();
}

uint32_t NamedPipesIpcServer::disconnectAllClients() {
  std::lock_guard tl(tableLock_);
  for (auto& e : table_) {
    e->connected = false;
    e->extendedError = kIpcEndedOnRequest;
    e->cancel.set();
  }
  changed_ = true;
  changeEvent_.set();
  cleanupEvent_.set();
  return err::Success;
}

uint32_t NamedPipesIpcServer::disconnectClient(uint32_t clientId) {
  uint32_t error = 0, extendedError = 0;
  {
    std::lock_guard tl(tableLock_);
    auto it = table_.begin();
    for (; it != table_.end(); ++it)
      if ((*it)->connected && (*it)->clientId == clientId) break;
    if (it == table_.end()) return err::NotFound;
    ClientEntry& e = **it;
    if (e.reading || e.sending) {
      failClient(e, 0, kIpcEndedOnRequest);
      return err::Success;
    }
    error = e.error;
    extendedError = e.extendedError;
    e.disconnectPipes();
    table_.erase(it);
    changed_ = true;
    changeEvent_.set();
  }
  if (IIpcCallback* cb = activeCallback()) {
    CallbackScope scope(this);
    cb->onClientDisconnected(clientId, error, extendedError);
    if (scope.ownerDestroyed()) return err::Success;
  }
  // Ids start again at 1 once nobody holds one, a handshake in flight included;
  // only once the departure has been told, so that the owner can never take a
  // new client for the one that left.
  std::lock_guard tl(tableLock_);
  if (table_.empty() && inFlightId_ == 0) idCounter_ = 0;
  return err::Success;
}

bool NamedPipesIpcServer::removeClosedClients() {
  struct Gone {
    uint32_t id, error, extendedError;
  };
  std::vector<Gone> gone;
  bool complete = true;
  {
    std::lock_guard tl(tableLock_);
    for (auto it = table_.begin(); it != table_.end();) {
      ClientEntry& e = **it;
      if (e.connected) {
        ++it;
        continue;
      }
      if (e.reading || e.sending) {
        complete = false;
        ++it;
        continue;
      }
      gone.push_back({e.clientId, e.error, e.extendedError});
      e.disconnectPipes();
      it = table_.erase(it);
    }
  }
  for (const Gone& g : gone) {
    IIpcCallback* cb = activeCallback();
    if (!cb) break;
    CallbackScope scope(this);
    cb->onClientDisconnected(g.id, g.error, g.extendedError);
    if (scope.ownerDestroyed()) return false;
  }
  return complete;
}

void NamedPipesIpcServer::cleanupThread() {
  cleanupThreadId_ = std::this_thread::get_id();
  for (;;) {
    pollfd fds[2] = {{stopEvent_.fd(), POLLIN, 0}, {cleanupEvent_.fd(), POLLIN, 0}};
    if (kwplat::pollFor(fds, kwplat::kInfinite) < 0) continue;
    if (fds[0].revents) break;
    cleanupEvent_.reset();
    CallbackScope scope(this);
    while (!removeClosedClients()) {
      if (scope.ownerDestroyed()) return;
      if (stopEvent_.wait(timeouts_.cleanupRetryMs)) break;
      // A busy entry that became free sets the cleanup event again; take it.
      cleanupEvent_.reset();
    }
    if (scope.ownerDestroyed()) return;
    if (stopping_) break;
  }
  removeClosedClients();
  cleanupDone_ = true;
}

void NamedPipesIpcServer::listenThread() {
  listenThreadId_ = std::this_thread::get_id();
  while (!stopping_) {
    kwplat::PipeSocket connection;
    uint32_t r = kwplat::acceptPipe(listener_.fd(), {&stopEvent_, nullptr}, kwplat::kInfinite, connection);
    if (r == err::Cancelled) break;
    uint32_t newId = 0;
    if (r == err::Success) {
      r = acceptClient(connection, newId);
      // The next client gets the listener to itself.
      connection.close();
    } else if (stopEvent_.wait(timeouts_.listenRetryMs)) {
      break;  // a listener that keeps failing must not turn into a busy loop
    }
    if (r == err::Success && newId == 0) continue;  // stopped during the handshake
    if (IIpcCallback* cb = activeCallback()) {
      CallbackScope scope(this);
      if (r == err::Success)
        cb->onClientConnected(newId);
      else
        cb->onConnectError(serverId_, r, kIpcConnectFailed);
      if (scope.ownerDestroyed()) return;
    }
    if (r == err::Success) {
      std::lock_guard tl(tableLock_);
      for (auto& e : table_) {
        if (e->clientId == newId) e->announced = true;
      }
      changed_ = true;
      changeEvent_.set();
    }
  }
  listenDone_ = true;
}

uint32_t NamedPipesIpcServer::acceptClient(kwplat::PipeSocket& connection, uint32_t& newId) {
  newId = 0;
  kwplat::PeerCredentials peer;
  uint32_t r = kwplat::readPeerCredentials(connection.fd(), peer);
  if (r != err::Success) return r;
  // A client that connects and stays silent must not hold the only listener.
  r = kwplat::waitPipe(connection.fd(), POLLIN, {&stopEvent_, nullptr}, timeouts_.handshakeReadMs);
  if (r == err::Cancelled || stopping_) return err::Success;
  if (r == err::SemTimeout) return err::ConnectionUnavail;
  if (r != err::Success) return r;
  char request[kIpcFrameHeaderSize];
  // One message: a longer request leaves its rest unread.
  const ssize_t n = ::recv(connection.fd(), request, sizeof request, MSG_DONTWAIT);
  if (n < 0) return errno == EAGAIN ? err::ReadFault : kwplat::lastErrnoAsWin32();
  if (n == 0) return err::BrokenPipe;  // connected and gave up without a word
  if (static_cast<size_t>(n) < kIpcFrameHeaderSize) return err::ReadFault;
  size_t frameLength = 0;
  IpcFrameHeader header;
  r = parseIpcFrameHeader(frameLength, header, request, sizeof request);
  if (r != err::Success) return r;
  if (header.payloadSize != 0) return err::ReadFault;
  // A client that queued, asked and gave up before its turn came (its call
  // timed out on a busy server, and it may be asking again on a new
  // connection): no pair, no id and no refusal for it. Refusing it too would
  // answer nobody and report one try as two refusals.
  pollfd hang{connection.fd(), POLLRDHUP, 0};
  if (kwplat::pollFor({&hang, 1}, 0) > 0 && (hang.revents & (POLLHUP | POLLRDHUP))) return err::BrokenPipe;
  if (!policy_->allows(peer)) {
    // Told once, the client stops asking. The request has been read first:
    // closing on unread data would reset the connection and lose the answer.
    const std::string refusal = makeConnectRefusal(err::AccessDenied);
    char frame[64];
    size_t needed = 0, written = 0;
    r = buildIpcFrame(needed, frame, sizeof frame, serverId_, refusal.data(), refusal.size());
    if (r == err::Success)
      r = kwplat::writePipeAll(connection.fd(), frame, needed, {&stopEvent_, nullptr}, 100, written);
    // A client that left just now never heard it: it was not refused.
    return r == err::NoData ? err::BrokenPipe : err::AccessDenied;
  }

  const std::string uuid = kwplat::newUpperUuid();
  // Predictable or repeated pipe names are worse than no client.
  if (uuid.size() != 36) return err::GenFailure;
  const std::u16string wideUuid(uuid.begin(), uuid.end());
  std::string readPath, writePath;
  r = kwplat::pipeSocketPath(folder_, makeServerSessionPipeName(wideUuid, true), readPath);
  if (r == err::Success) r = kwplat::pipeSocketPath(folder_, makeServerSessionPipeName(wideUuid, false), writePath);
  if (r != err::Success) return r;

  uint32_t id;
  {
    std::lock_guard tl(tableLock_);
    id = ++idCounter_;
    inFlightId_ = id;
  }
  struct InFlightGuard {
    NamedPipesIpcServer* self;
    ~InFlightGuard() {
      std::lock_guard tl(self->tableLock_);
      self->inFlightId_ = 0;
    }
  } guard{this};

  auto entry = std::make_shared<ClientEntry>();
  entry->clientId = id;
  entry->peer = peer;
  kwplat::PipeListener readListener, writeListener;
  r = readListener.create(readPath, SOCK_STREAM, 1);
  if (r == err::Success) r = writeListener.create(writePath, SOCK_STREAM, 1);
  if (r != err::Success) return r;

  const std::string reply = makeConnectReply(uuid, static_cast<int>(id));
  char frame[kIpcMaxFrameSize];
  size_t needed = 0;
  r = buildIpcFrame(needed, frame, sizeof frame, serverId_, reply.data(), reply.size());
  if (r != err::Success) return r;
  size_t written = 0;
  r = kwplat::writePipeAll(connection.fd(), frame, needed, {&stopEvent_, nullptr}, timeouts_.handshakeReadMs,
                           written);
  if (r == err::SemTimeout) r = err::ConnectionUnavail;
  if (r != err::Success) return r == err::Cancelled ? err::Success : r;

  // The pair belongs to the process that did the handshake: anyone else who
  // got there first is turned away and the handshake fails.
  const auto openSession = [&](kwplat::PipeListener& l, kwplat::PipeSocket& out) -> uint32_t {
    uint32_t rr = kwplat::acceptPipe(l.fd(), {&stopEvent_, nullptr}, timeouts_.sessionOpenMs, out);
    if (rr == err::SemTimeout) return err::ConnectionUnavail;
    if (rr != err::Success) return rr;
    kwplat::PeerCredentials who;
    rr = kwplat::readPeerCredentials(out.fd(), who);
    if (rr != err::Success) return rr;
    if (who.pid != peer.pid || who.uid != peer.uid) return err::AccessDenied;
    return err::Success;
  };
  r = openSession(readListener, entry->readPipe);
  if (r == err::Success) r = openSession(writeListener, entry->writePipe);
  readListener.close();
  writeListener.close();
  if (r == err::Cancelled || stopping_) return err::Success;
  if (r != err::Success) return r;
  // We only read "R_" and only write "W_".
  ::shutdown(entry->readPipe.fd(), SHUT_WR);
  ::shutdown(entry->writePipe.fd(), SHUT_RD);

  std::lock_guard tl(tableLock_);
  if (table_.size() >= kMaxClients) return err::AppDataLimitExceeded;
  table_.push_back(std::move(entry));
  changed_ = true;
  changeEvent_.set();
  newId = id;
  return err::Success;
}

void NamedPipesIpcServer::readThread() {
  readThreadId_ = std::this_thread::get_id();
  std::vector<pollfd> fds;
  std::vector<EntryPtr> polled;
  std::vector<EntryPtr> writers;  // clients with bytes waiting, polled for room after the readers
  while (!stopping_) {
    fds.clear();
    polled.clear();
    writers.clear();
    fds.push_back({changeEvent_.fd(), POLLIN, 0});
    {
      std::lock_guard tl(tableLock_);
      changed_ = false;
      for (auto& e : table_) {
        if (e->connected && e->announced) {
          // Starting a read is joining the poll set; it stays pending until data,
          // end of stream or an error arrives.
          e->reading = true;
          fds.push_back({e->readPipe.fd(), POLLIN, 0});
          polled.push_back(e);
        } else if (e->reading) {
          e->reading = false;
          cleanupEvent_.set();
        }
      }
      for (auto& e : polled)
        if (e->hasPending) writers.push_back(e);
    }
    const size_t readers = fds.size();
    uint32_t waitMs = kwplat::kInfinite;
    const auto now = std::chrono::steady_clock::now();
    for (auto& e : writers) {
      fds.push_back({e->writePipe.fd(), POLLOUT, 0});
      std::lock_guard sl(e->sendLock);
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          e->stuckSince + std::chrono::milliseconds(timeouts_.stalledClientMs) - now);
      waitMs = std::min<uint32_t>(waitMs, static_cast<uint32_t>(std::max<int64_t>(left.count(), 0) + 1));
    }
    if (kwplat::pollFor(fds, waitMs) < 0) continue;
    if (fds[0].revents) changeEvent_.tryConsume();
    for (size_t i = 0; i < writers.size() && !stopping_; ++i) {
      ClientEntry& e = *writers[i];
      if (fds[readers + i].revents || e.hasPending) (void)flushPending(e);
    }
    for (size_t i = 1; i < readers && !stopping_; ++i) {
      if (!fds[i].revents) continue;
      ClientEntry& e = *polled[i - 1];
      uint64_t buffered;
      {
        std::lock_guard tl(tableLock_);
        if (!e.connected) continue;
        buffered = e.bytesBuffered;
      }
      size_t n = 0;
      uint32_t r = kwplat::readPipeSome(e.readPipe.fd(), e.readBuffer.get() + buffered,
                                        kIpcMaxFrameSize - buffered, n);
      if (r == err::IoPending) continue;  // woken without data; the read stays pending
      size_t consumed = 0;
      bool destroyed = false;
      if (r == err::Success) {
        r = parseIpcFrames(consumed, e.readBuffer.get(), buffered + n, [&](const char* p, size_t size) {
          if (IIpcCallback* cb = activeCallback()) {
            CallbackScope scope(this);
            cb->onDataReceived(e.clientId, p, size);
            destroyed = scope.ownerDestroyed();
          }
          return !destroyed;
        });
      }
      if (destroyed) return;
      std::lock_guard tl(tableLock_);
      e.reading = false;
      if (!e.connected) {
        cleanupEvent_.set();
      } else if (r != err::Success) {
        failClient(e, r, kIpcReadFailed);
      } else if (consumed > 0) {
        const size_t rest = buffered + n - consumed;
        std::memmove(e.readBuffer.get(), e.readBuffer.get() + consumed, rest);
        e.bytesBuffered = rest;
      } else if (buffered + n >= kIpcMaxFrameSize) {
        failClient(e, err::BadFormat, kIpcBadData);
      } else {
        e.bytesBuffered = buffered + n;
      }
    }
  }
  polled.clear();
  {
    std::lock_guard tl(tableLock_);
    for (auto& e : table_) e->reading = false;
  }
  cleanupEvent_.set();
  readDone_ = true;
}

bool NamedPipesIpcServer::flushPending(ClientEntry& e) {
  uint32_t r = err::Success;
  bool stalled = false;
  {
    std::lock_guard sl(e.sendLock);
    if (e.pending.empty()) return true;
    size_t written = 0;
    r = kwplat::writePipeSome(e.writePipe.fd(), e.pending.data(), e.pending.size(), written);
    const auto now = std::chrono::steady_clock::now();
    if (written > 0) {
      e.pending.erase(0, written);
      e.stuckSince = now;
    }
    e.hasPending = !e.pending.empty();
    stalled = r == err::Success && e.hasPending &&
              now - e.stuckSince >= std::chrono::milliseconds(timeouts_.stalledClientMs);
  }
  if (r == err::Success && !stalled) return true;
  std::lock_guard tl(tableLock_);
  if (e.connected) failClient(e, stalled ? err::Timeout : r, stalled ? kIpcBadData : kIpcReadFailed);
  return false;
}

uint32_t NamedPipesIpcServer::sendToClient(uint32_t clientId, const char* part1, size_t size1, const char* part2,
                                           size_t size2, uint32_t timeoutMs) {
  if (stopping_) return err::Cancelled;
  if (kIpcFrameHeaderSize + size1 + size2 > kIpcMaxFrameSize) return err::AppDataLimitExceeded;
  EntryPtr entry;
  {
    std::lock_guard tl(tableLock_);
    for (auto& e : table_) {
      if (e->connected && e->clientId == clientId && e->writePipe.valid()) {
        entry = e;
        break;
      }
    }
    if (!entry) return err::NotFound;
    ++entry->sending;
  }
  uint32_t r;
  bool cut = false;
  bool overflow = false;
  bool waiting = false;
  {
    std::lock_guard sl(entry->sendLock);
    size_t needed = 0;
    r = buildIpcFrame(needed, entry->writeBuffer.get(), kIpcMaxFrameSize, serverId_, part1, size1, part2, size2);
    if (r == err::Success && (timeoutMs == 0 || !entry->pending.empty())) {
      // Never waits: what the socket does not take now waits behind what
      // already waits, in order.
      size_t written = 0;
      if (entry->pending.empty()) {
        r = kwplat::writePipeSome(entry->writePipe.fd(), entry->writeBuffer.get(), needed, written);
        if (r == err::Success && written < needed) entry->stuckSince = std::chrono::steady_clock::now();
      }
      if (r == err::Success && written < needed) {
        if (entry->pending.size() + needed - written > timeouts_.pendingLimitBytes) {
          overflow = true;
          r = err::Timeout;
        } else {
          entry->pending.append(entry->writeBuffer.get() + written, needed - written);
          waiting = !entry->hasPending.exchange(true);
        }
      }
      cut = overflow && written > 0;
    } else if (r == err::Success) {
      size_t written = 0;
      r = kwplat::writePipeAll(entry->writePipe.fd(), entry->writeBuffer.get(), needed,
                               {&stopEvent_, &entry->cancel}, timeoutMs, written);
      if (r == err::SemTimeout) r = err::Timeout;
      // Part of a frame in the stream would shift every later frame: the
      // client cannot be served any more.
      cut = r != err::Success && written > 0 && written < needed;
    }
  }
  // The read thread learns that a client has bytes waiting.
  if (waiting) changeEvent_.set();
  std::lock_guard tl(tableLock_);
  --entry->sending;
  if ((cut || overflow) && entry->connected) failClient(*entry, r, kIpcBadData);
  if (!entry->connected && entry->sending == 0) cleanupEvent_.set();
  return r;
}

uint32_t NamedPipesIpcServer::send(uint32_t clientId, const char* part1, size_t size1, const char* part2,
                                   size_t size2, uint32_t timeoutMs) {
  return sendToClient(clientId, part1, size1, part2, size2, timeoutMs);
}

uint32_t NamedPipesIpcServer::send(uint32_t clientId, const char* part1, size_t size1, const char* part2,
                                   size_t size2) {
  return sendToClient(clientId, part1, size1, part2, size2, kwplat::kInfinite);
}

uint32_t NamedPipesIpcServer::send(uint32_t clientId, const char* data, size_t size, uint32_t timeoutMs) {
  return sendToClient(clientId, data, size, nullptr, 0, timeoutMs);
}

uint32_t NamedPipesIpcServer::send(uint32_t clientId, const char* data, size_t size) {
  return sendToClient(clientId, data, size, nullptr, 0, kwplat::kInfinite);
}

uint32_t NamedPipesIpcServer::clientCount() const {
  std::lock_guard tl(tableLock_);
  uint32_t n = 0;
  for (auto& e : table_) n += e->connected ? 1 : 0;
  return n;
}

uint32_t NamedPipesIpcServer::clientIdAt(uint32_t* clientId, uint32_t index) const {
  if (!clientId) return err::InvalidParameter;
  std::lock_guard tl(tableLock_);
  for (auto& e : table_) {
    if (!e->connected) continue;
    if (index-- == 0) {
      *clientId = e->clientId;
      return err::Success;
    }
  }
  return err::InvalidParameter;
}

bool NamedPipesIpcServer::isClientConnected(uint32_t clientId) const {
  std::lock_guard tl(tableLock_);
  for (auto& e : table_)
    if (e->connected && e->clientId == clientId) return true;
  return false;
}

uint32_t NamedPipesIpcServer::clientCredentials(uint32_t clientId, kwplat::PeerCredentials& out) const {
  std::lock_guard tl(tableLock_);
  for (auto& e : table_) {
    if (e->connected && e->clientId == clientId) {
      out = e->peer;
      return err::Success;
    }
  }
  return err::NotFound;
}

}  // namespace KW
