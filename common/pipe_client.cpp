#include "common/pipe_client.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "common/callback_scope.h"
#include "common/pipe_frame.h"
#include "common/pipe_names.h"
#include "platform/peer_policy.h"
#include "platform/thread.h"
#include "platform/win32_error.h"

namespace KW {
namespace err = kwplat::err;
namespace {

// Frames up to this size are built on the stack.
constexpr size_t kStackFrameSize = 8192;

// What woke the read thread.
constexpr uint32_t kReaderPipe = 0, kReaderStop = 1, kReaderYield = 2;
// The longest a caller's read of "W_" sleeps before it looks at its deadline.
constexpr uint32_t kReadSliceMs = 100;
// Frames up to this size are asked with sendAndWait's own quick path.
constexpr size_t kAskFrameLimit = 4096;

}  // namespace

NamedPipesIpcClient::NamedPipesIpcClient()
    : buffer_(new char[kIpcMaxFrameSize]),
      nextServerCheck_(&kwplat::serverIdentityAcceptable),
      serverCheck_(&kwplat::serverIdentityAcceptable) {}

NamedPipesIpcClient::~NamedPipesIpcClient() {
  // Deleted from one of its callbacks: the thread that called out leaves as
  // soon as the callback returns, without touching this object again.
  CallbackScope::ownerDestroying(this);
  disconnect();
  {
    // Callers still in waitForData leave on the stop; one deleting this
    // object from its own callback is the only one left to wait for.
    std::unique_lock rl(readerLock_);
    const auto self = std::this_thread::get_id();
    const uint32_t own = readerBusy_ && readerOwner_ == self && self != readThreadId_.load() ? 1 : 0;
    readerChanged_.wait(rl, [&] { return callersWaiting_ <= own; });
  }
  for (std::thread* t : {&connectThread_, &readThread_}) {
    if (!t->joinable()) continue;
    if (t->get_id() == std::this_thread::get_id())
      t->detach();
    else
      t->join();
  }
}

void NamedPipesIpcClient::setTimeouts(const Timeouts& timeouts) {
  std::lock_guard l(settingsLock_);
  nextTimeouts_ = timeouts;
}

void NamedPipesIpcClient::setServerCheck(ServerCheck check) {
  std::lock_guard l(settingsLock_);
  nextServerCheck_ = check ? std::move(check) : ServerCheck(&kwplat::serverIdentityAcceptable);
}

kwplat::PeerCredentials NamedPipesIpcClient::serverCredentials() const {
  std::lock_guard l(serverLock_);
  return server_;
}

std::string NamedPipesIpcClient::handshakeReply() const {
  std::lock_guard l(serverLock_);
  return handshakeReply_;
}

bool NamedPipesIpcClient::threadsFinished() {
  struct Slot {
    std::thread* thread;
    std::atomic<bool>* done;
  };
  for (Slot s : {Slot{&connectThread_, &connectDone_}, Slot{&readThread_, &readDone_}}) {
    if (!s.thread->joinable()) continue;
    if (!s.done->load() || s.thread->get_id() == std::this_thread::get_id()) return false;
    s.thread->join();
  }
  return true;
}

void NamedPipesIpcClient::closePipes() {
  std::lock_guard rl(readerLock_);
  std::lock_guard sl(sendLock_);
  writePipe_.close();
  if (readerBusy_ && readerOwner_ != std::this_thread::get_id()) {
    // A caller reads "W_" now: the shutdown ends its read, and the number
    // stays taken until it lets go, so that it never reads another file.
    readPipe_.shutdownBoth();
    readPipeDeferred_ = true;
  } else {
    readPipe_.close();
  }
  readerPoll_.close();
  readerChanged_.notify_all();
}

uint32_t NamedPipesIpcClient::connect(uint32_t serverId, IIpcCallback* callback) {
  if (!stopEvent_.valid() || !cancelWrites_.valid() || !buffer_) return err::BadEnvironment;
  {
    std::unique_lock lk(lifecycleLock_, std::try_to_lock);
    const auto self = std::this_thread::get_id();
    const bool own = self == connectThreadId_.load() || self == readThreadId_.load();
    if (!lk.owns_lock()) {
      if (own) return err::AlreadyExists;
      lk.lock();
    }
    if (!threadsFinished()) return err::AlreadyExists;
    {
      // A caller of the last connection still reading holds its pipe and buffer.
      std::lock_guard rl(readerLock_);
      if (callersWaiting_ > 0) return err::AlreadyExists;
      readFailed_ = false;
      failError_ = failExtendedError_ = 0;
    }
    bool expected = false;
    if (!started_.compare_exchange_strong(expected, true)) return err::AlreadyExists;

    clientId_ = 0;
    serverId_ = serverId;
    {
      // The threads read their own copy: a setter never races them.
      std::lock_guard l(settingsLock_);
      timeouts_ = nextTimeouts_;
      serverCheck_ = nextServerCheck_;
    }
    {
      std::lock_guard l(serverLock_);
      handshakeReply_.clear();
    }
    stop_ = false;
    callback_ = callback;
    stopEvent_.reset();
    cancelWrites_.reset();
    announced_.reset();
    isAnnounced_ = false;
    readerYield_.reset();
    connectThreadId_ = readThreadId_ = std::thread::id();
    bytesBuffered_ = 0;
    try {
      connectDone_ = false;
      connectThread_ = kwplat::startThread([this] { connectThread(); });
    } catch (const std::system_error&) {
      connectDone_ = true;
      lk.unlock();
      disconnect();
      return err::InternalError;
    }
  }
  if (stop_) {
    disconnect();
    return err::Cancelled;
  }
  return err::IoPending;
}

void NamedPipesIpcClient::disconnect() {
  std::unique_lock lk(lifecycleLock_, std::defer_lock);
  const auto self = std::this_thread::get_id();
  const bool own = self == connectThreadId_.load() || self == readThreadId_.load();
  stop_ = true;
  stopEvent_.set();
  if (own) {
    // Another thread is already disconnecting and may be waiting for this one.
    if (!lk.try_lock()) return;
  } else {
    lk.lock();
  }
  for (std::thread* t : {&connectThread_, &readThread_})
    if (t->joinable() && t->get_id() != self) t->join();
  closePipes();
  started_ = false;
}

uint32_t NamedPipesIpcClient::handshake(const std::string& listenerPath, size_t& replyLength,
                                        kwplat::PeerCredentials& server) {
  // Waiting for a free instance: the listener must exist, and a full queue means busy.
  struct stat st {};
  if (::stat(listenerPath.c_str(), &st) != 0) return kwplat::lastErrnoAsWin32();
  const uint64_t instanceDeadline = kwplat::deadlineAfter(timeouts_.instanceWaitMs);
  kwplat::PipeSocket s;
  for (;;) {
    const uint32_t r = kwplat::connectPipe(listenerPath, SOCK_SEQPACKET, s);
    if (r == err::Success) break;
    if (r != err::PipeBusy) return r;
    if (kwplat::msUntil(instanceDeadline) == 0) return err::SemTimeout;
    if (stopEvent_.wait(5)) return err::Cancelled;
  }
  uint32_t r = kwplat::readPeerCredentials(s.fd(), server);
  if (r != err::Success) return r;
  if (!serverCheck_(server, serverId_)) return err::AccessDenied;

  // The whole exchange is bounded: a server that takes the request and never
  // answers must not hold this thread (and whoever joins it) for ever.
  const uint64_t deadline = kwplat::deadlineAfter(timeouts_.callMs);
  char request[kIpcFrameHeaderSize];
  size_t needed = 0, written = 0;
  r = buildIpcFrame(needed, request, sizeof request, 0, nullptr, 0);
  if (r == err::Success)
    r = kwplat::writePipeAll(s.fd(), request, needed, {&stopEvent_, nullptr}, kwplat::msUntil(deadline), written);
  // A server that refuses this peer may answer and close before the request
  // went out: its refusal still waits to be read.
  const uint32_t writeResult = r;
  if (r == err::Success) r = kwplat::waitPipe(s.fd(), POLLIN, {&stopEvent_, nullptr}, kwplat::msUntil(deadline));
  if (r != err::Success && writeResult == err::Success) return r;
  const ssize_t n = ::recv(s.fd(), buffer_.get(), kIpcMaxFrameSize, MSG_DONTWAIT);
  size_t frameLength = 0;
  IpcFrameHeader header;
  uint32_t refused = 0;
  if (n > 0 &&
      parseIpcFrameHeader(frameLength, header, buffer_.get(), static_cast<size_t>(n)) == err::Success &&
      frameLength && parseConnectRefusal(buffer_.get() + kIpcFrameHeaderSize, header.payloadSize, refused))
    return refused;
  if (writeResult != err::Success) return writeResult;
  if (n < 0) return errno == EAGAIN ? err::SemTimeout : kwplat::lastErrnoAsWin32();
  if (n == 0) return err::BrokenPipe;
  replyLength = static_cast<size_t>(n);
  return err::Success;
}

uint32_t NamedPipesIpcClient::openSession(const std::u16string& uuid, const kwplat::PeerCredentials& server) {
  std::string readPath, writePath;
  uint32_t r = kwplat::pipeSocketPath(folder_, makeClientSessionPipeName(uuid, false), readPath);
  if (r == err::Success) r = kwplat::pipeSocketPath(folder_, makeClientSessionPipeName(uuid, true), writePath);
  if (r != err::Success) return r;
  kwplat::PipeSocket readPipe, writePipe;
  r = kwplat::connectPipe(readPath, SOCK_STREAM, readPipe);
  if (r == err::Success) r = kwplat::connectPipe(writePath, SOCK_STREAM, writePipe);
  if (r != err::Success) return r;
  // Both pipes must come from the process that answered the handshake.
  for (const kwplat::PipeSocket* p : {&readPipe, &writePipe}) {
    kwplat::PeerCredentials who;
    r = kwplat::readPeerCredentials(p->fd(), who);
    if (r != err::Success) return r;
    if (who.pid != server.pid || who.uid != server.uid) return err::AccessDenied;
  }
  ::shutdown(readPipe.fd(), SHUT_WR);
  ::shutdown(writePipe.fd(), SHUT_RD);
  // "W_" blocks, with a time-out: see waitForData. The read thread reads it
  // only once it is readable, and without waiting.
  const int flags = ::fcntl(readPipe.fd(), F_GETFL);
  const timeval slice{0, static_cast<suseconds_t>(kReadSliceMs * 1000)};
  if (flags < 0 || ::fcntl(readPipe.fd(), F_SETFL, flags & ~O_NONBLOCK) != 0 ||
      ::setsockopt(readPipe.fd(), SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice) != 0)
    return kwplat::lastErrnoAsWin32();
  // The read thread sleeps on this set; a caller of waitForData takes "W_"
  // out of it and puts it back, which wakes the read thread only when
  // something is there to read.
  kwplat::PipeSocket readerSet(::epoll_create1(EPOLL_CLOEXEC));
  if (!readerSet.valid()) return kwplat::lastErrnoAsWin32();
  struct Member {
    int fd;
    uint32_t tag;
  };
  for (Member m : {Member{readPipe.fd(), kReaderPipe}, Member{stopEvent_.fd(), kReaderStop},
                   Member{readerYield_.fd(), kReaderYield}}) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u32 = m.tag;
    if (::epoll_ctl(readerSet.fd(), EPOLL_CTL_ADD, m.fd, &ev) != 0) return kwplat::lastErrnoAsWin32();
  }
  std::lock_guard rl(readerLock_);
  std::lock_guard sl(sendLock_);
  readPipe_ = std::move(readPipe);
  writePipe_ = std::move(writePipe);
  readerPoll_ = std::move(readerSet);
  readPipeMuted_ = false;
  readTimeoutMs_ = kReadSliceMs;
  return err::Success;
}

void NamedPipesIpcClient::connectThread() {
  connectThreadId_ = std::this_thread::get_id();
  uint32_t error = 0;
  bool haveReply = false;
  size_t replyLength = 0;
  kwplat::PeerCredentials server;
  std::string listenerPath;
  // The server id says where the server listens: the service in its own
  // folder, any other server in the folder of the user it runs as (ours).
  error = kwplat::pipeFolder(serverId_, folder_);
  if (error == 0) error = kwplat::pipeSocketPath(folder_, makeClientPipeName(serverId_), listenerPath);
  const bool named = error == 0;
  for (uint32_t attempt = 0; named && attempt < timeouts_.tries && !stop_; ++attempt) {
    const uint32_t r = handshake(listenerPath, replyLength, server);
    if (r == err::Success) {
      haveReply = true;
      error = 0;
      break;
    }
    if (r == err::Cancelled) break;
    // Each failure is kept; a missing listener fails every try at once.
    error = r;
    // Refused by the server, or a server that is not who it should be: asking
    // again changes nothing.
    if (r == err::AccessDenied) break;
  }
  if (error == 0 && !haveReply) {
    connectDone_ = true;
    return;  // stopped before anything failed
  }

  if (error == 0) {
    size_t frameLength = 0;
    IpcFrameHeader header;
    if (replyLength < kIpcFrameHeaderSize) {
      error = err::ReadFault;
    } else {
      error = parseIpcFrameHeader(frameLength, header, buffer_.get(), replyLength);
      if (error == 0 && frameLength == 0) error = err::ReadFault;
    }
    std::u16string uuid;
    int id = 0;
    if (error == 0) {
      {
        std::lock_guard l(serverLock_);
        handshakeReply_.assign(buffer_.get() + kIpcFrameHeaderSize, header.payloadSize);
      }
      error = parseConnectReply(uuid, id, buffer_.get() + kIpcFrameHeaderSize, header.payloadSize);
    }
    if (error == 0) {
      {
        std::lock_guard l(serverLock_);
        server_ = server;
      }
      error = openSession(uuid, server);
    }
    if (error == 0) {
      clientId_ = static_cast<uint32_t>(id);
      try {
        readDone_ = false;
        readThread_ = kwplat::startThread([this] { readThread(); });
      } catch (const std::system_error&) {
        readDone_ = true;
        error = err::InternalError;
      }
    }
  }

  if (error == 0) {
    if (!stop_) {
      if (IIpcCallback* cb = callback_.load()) {
        CallbackScope scope(this);
        cb->onClientConnected(clientId_);
        if (scope.ownerDestroyed()) return;
      }
    }
    isAnnounced_ = true;
    announced_.set();
  } else {
    stop_ = true;
    stopEvent_.set();
    if (readThread_.joinable() && readThread_.get_id() != std::this_thread::get_id()) readThread_.join();
    closePipes();
    if (IIpcCallback* cb = callback_.load()) {
      CallbackScope scope(this);
      cb->onConnectError(clientId_, error, kIpcConnectFailed);
      if (scope.ownerDestroyed()) return;
    }
    started_ = false;
  }
  connectDone_ = true;
}

NamedPipesIpcClient::ReadOutcome NamedPipesIpcClient::readAndDeliver(int fd, uint32_t id, bool wait,
                                                                     uint32_t& error, uint32_t& extendedError) {
  size_t n = 0;
  uint32_t r = err::Success;
  // "W_" blocks: a caller waiting for its answer sleeps in the read itself
  // (one system call, as a plain socket read), for at most kReadSliceMs.
  const ssize_t got =
      ::recv(fd, buffer_.get() + bytesBuffered_, kIpcMaxFrameSize - bytesBuffered_, wait ? 0 : MSG_DONTWAIT);
  if (got > 0)
    n = static_cast<size_t>(got);
  else if (got == 0 || errno == ECONNRESET || errno == EPIPE)
    r = err::BrokenPipe;
  else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
    return ReadOutcome::Read;
  else
    r = kwplat::lastErrnoAsWin32();
  if (r != err::Success) {
    error = r;
    extendedError = kIpcReadFailed;
    return ReadOutcome::Failed;
  }
  size_t consumed = 0;
  const size_t total = bytesBuffered_ + n;
  bool destroyed = false;
  r = parseIpcFrames(consumed, buffer_.get(), total, [&](const char* p, size_t size) {
    if (!stop_) {
      if (IIpcCallback* cb = callback_.load()) {
        CallbackScope scope(this);
        cb->onDataReceived(id, p, size);
        destroyed = scope.ownerDestroyed();
      }
    }
    return !destroyed;
  });
  if (destroyed) return ReadOutcome::OwnerDestroyed;
  if (r != err::Success) {
    error = r;
    extendedError = kIpcBadData;
    return ReadOutcome::Failed;
  }
  if (consumed > 0) {
    std::memmove(buffer_.get(), buffer_.get() + consumed, total - consumed);
    bytesBuffered_ = total - consumed;
  } else if (total >= kIpcMaxFrameSize) {
    error = err::BadFormat;
    extendedError = kIpcBadData;
    return ReadOutcome::Failed;
  } else {
    bytesBuffered_ = total;
  }
  return ReadOutcome::Read;
}

void NamedPipesIpcClient::readThread() {
  readThreadId_ = std::this_thread::get_id();
  uint32_t error = 0, extendedError = 0;
  const int fd = readPipe_.fd();
  const uint32_t id = clientId_;
  {
    struct pollfd gate[2] = {{announced_.fd(), POLLIN, 0}, {stopEvent_.fd(), POLLIN, 0}};
    (void)kwplat::pollFor(gate, kwplat::kInfinite);
  }
  const int pollSet = readerPoll_.fd();
  for (;;) {
    if (stop_) break;
    epoll_event events[3];
    const int n = ::epoll_wait(pollSet, events, 3, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = kwplat::lastErrnoAsWin32();
      extendedError = kIpcReadStartFailed;
      break;
    }
    bool stopped = false, readable = false;
    for (int i = 0; i < n; ++i) {
      if (events[i].data.u32 == kReaderStop) stopped = true;
      if (events[i].data.u32 == kReaderPipe) readable = true;
      if (events[i].data.u32 == kReaderYield) (void)readerYield_.tryConsume();
    }
    {
      // One look under the lock per wake: a reading caller that met the
      // connection's end set readFailed_ before it woke this thread.
      std::lock_guard rl(readerLock_);
      if (readFailed_) {
        error = failError_;
        extendedError = failExtendedError_;
        break;
      }
      if (stopped) {
        error = err::Cancelled;
        extendedError = kIpcEndedOnRequest;
        break;
      }
      if (!readable) continue;
      if (callersWaiting_ > 0) {
        // A caller's answer came before the caller got to its wait: it is the
        // caller's to read; sleep without "W_" until it is given back.
        muteReadPipe();
        continue;
      }
      readerBusy_ = true;
      readerOwner_ = readThreadId_;
    }
    const ReadOutcome outcome = readAndDeliver(fd, id, false, error, extendedError);
    if (outcome == ReadOutcome::OwnerDestroyed) return;
    {
      std::lock_guard rl(readerLock_);
      readerBusy_ = false;
      readerOwner_ = std::thread::id();
      ++deliveries_;
      if (outcome == ReadOutcome::Failed) readFailed_ = true;
      readerChanged_.notify_all();
    }
    if (outcome == ReadOutcome::Failed) break;
  }
  const bool requested = stop_.exchange(true);
  IIpcCallback* cb = callback_.load();
  CallbackScope scope(this);
  if (!requested && error != 0 && cb) cb->onIpcError(id, error, extendedError);
  if (scope.ownerDestroyed()) return;
  // Writers waiting for room on "R_", and a caller reading "W_", give up
  // before the pipes go.
  cancelWrites_.set();
  closePipes();
  started_ = false;
  if (!requested && cb) cb->onClientDisconnected(id, error, extendedError);
  if (scope.ownerDestroyed()) return;
  readDone_ = true;
}

void NamedPipesIpcClient::leaveReading(bool wasReading) {
  bool wakeReader;
  {
    std::lock_guard rl(readerLock_);
    if (wasReading) {
      readerBusy_ = false;
      readerOwner_ = std::thread::id();
      if (readPipeDeferred_) {
        readPipe_.close();
        readPipeDeferred_ = false;
      }
    }
    --callersWaiting_;
    // "W_" goes back to the read thread, which wakes only if data waits.
    if (callersWaiting_ == 0 && readPipeMuted_) {
      watchReadPipe(true);
      readPipeMuted_ = false;
    }
    wakeReader = readFailed_;
    readerChanged_.notify_all();
  }
  if (wakeReader) readerYield_.set();
}

void NamedPipesIpcClient::muteReadPipe() {
  if (readPipeMuted_) return;
  watchReadPipe(false);
  readPipeMuted_ = true;
}

void NamedPipesIpcClient::watchReadPipe(bool watch) {
  if (!readerPoll_.valid() || !readPipe_.valid()) return;
  // Muted as one-shot: a hang-up is reported even to an entry that asks for
  // nothing, and then wakes the read thread once, not for as long as it lasts.
  epoll_event ev{};
  ev.events = watch ? EPOLLIN : EPOLLONESHOT;
  ev.data.u32 = kReaderPipe;
  (void)::epoll_ctl(readerPoll_.fd(), EPOLL_CTL_MOD, readPipe_.fd(), &ev);
}

uint32_t NamedPipesIpcClient::enterWaiting(uint64_t deadline) {
  if (!started_) return err::NotConnected;
  const auto self = std::this_thread::get_id();
  if (self == readThreadId_.load() || self == connectThreadId_.load()) return err::AlreadyExists;
  if (!isAnnounced_) {
    // Nothing of a connection is read before it has been announced.
    struct pollfd gate[2] = {{announced_.fd(), POLLIN, 0}, {stopEvent_.fd(), POLLIN, 0}};
    const int r = kwplat::pollFor(gate, kwplat::msUntil(deadline));
    if (r < 0) return kwplat::lastErrnoAsWin32();
    if (stop_) return err::Cancelled;
    if (r == 0) return err::Timeout;
  }
  std::lock_guard rl(readerLock_);
  if (readerBusy_ && readerOwner_ == self) return err::AlreadyExists;
  // From here on the read thread reads nothing new: what comes is this caller's.
  ++callersWaiting_;
  return err::Success;
}

uint32_t NamedPipesIpcClient::waitForData(const std::function<bool()>& done, uint32_t timeoutMs) {
  if (done()) return err::Success;
  const uint64_t deadline = kwplat::deadlineAfter(timeoutMs);
  const uint32_t r = enterWaiting(deadline);
  if (r != err::Success) return r;
  return waitAsCaller(done, deadline);
}

uint32_t NamedPipesIpcClient::sendAndWait(const char* data, size_t size, const std::function<bool()>& done,
                                          uint32_t timeoutMs) {
  if (size > kAskFrameLimit - kIpcFrameHeaderSize) {
    // A large frame may have to wait for room, and nobody may stand aside
    // for the answer meanwhile: the server may be waiting for us to read.
    const uint32_t r = send(data, size, timeoutMs);
    return r == err::Success ? waitForData(done, timeoutMs) : r;
  }
  if (!started_) return err::NotConnected;
  if (stop_) return err::Cancelled;
  if (!data && size) return err::InvalidParameter;
  char frame[kAskFrameLimit];
  size_t needed = 0;
  uint32_t r = buildIpcFrame(needed, frame, sizeof frame, clientId_, data, size);
  if (r != err::Success) return r;
  const uint64_t deadline = kwplat::deadlineAfter(timeoutMs);
  // Counted as waiting before the request goes, and after the read thread's
  // delivery in progress, so that the answer can only come to this thread.
  r = enterWaiting(deadline);
  if (r != err::Success) return r;
  {
    std::unique_lock rl(readerLock_);
    readerChanged_.wait(rl, [&] { return !(readerBusy_ && readerOwner_ == readThreadId_.load()); });
    muteReadPipe();
  }
  r = tryWrite(frame, needed);
  if (r == err::IoPending) {
    // No room now: wait for it as any sender, with the read thread reading.
    leaveReading(false);
    r = write(frame, needed, timeoutMs);
    return r == err::Success ? waitForData(done, kwplat::msUntil(deadline)) : r;
  }
  if (r != err::Success) {
    leaveReading(false);
    return r;
  }
  return waitAsCaller(done, deadline);
}

uint32_t NamedPipesIpcClient::tryWrite(const char* frame, size_t size) {
  std::lock_guard sl(sendLock_);
  if (!writePipe_.valid()) return err::InvalidParameter;
  size_t written = 0;
  const uint32_t r = kwplat::writePipeSome(writePipe_.fd(), frame, size, written);
  if (r != err::Success) return r;
  if (written == size) return err::Success;
  if (written == 0) return err::IoPending;
  // A stream socket takes a frame this small whole or not at all; should it
  // not, the server would read the stream out of step.
  writePipe_.shutdownBoth();
  return err::WriteFault;
}

uint32_t NamedPipesIpcClient::waitAsCaller(const std::function<bool()>& done, uint64_t deadline) {
  const auto self = std::this_thread::get_id();
  std::unique_lock rl(readerLock_);
  // The read thread's wait no longer covers "W_" (it may have done this
  // itself already, woken by data that came first).
  muteReadPipe();
  // Another caller may be reading: its deliveries may be all this one waits for.
  while (readerBusy_ && !stop_ && !readFailed_) {
    const uint64_t seen = deliveries_;
    rl.unlock();
    const bool met = done();
    rl.lock();
    if (met) {
      rl.unlock();
      leaveReading(false);
      return err::Success;
    }
    // Delivered while done() was being asked: ask again rather than sleep.
    if (deliveries_ != seen) continue;
    const uint32_t left = kwplat::msUntil(deadline);
    if (left == 0) break;
    if (left == kwplat::kInfinite)
      readerChanged_.wait(rl);
    else
      readerChanged_.wait_for(rl, std::chrono::milliseconds(left));
  }
  uint32_t result = err::Timeout;
  if (stop_) result = err::Cancelled;
  if (readFailed_) result = failError_;
  if (readerBusy_ || stop_ || readFailed_) {
    rl.unlock();
    leaveReading(false);
    return result;
  }
  readerBusy_ = true;
  readerOwner_ = self;
  const int fd = readPipe_.fd();
  const uint32_t id = clientId_;
  rl.unlock();
  if (fd < 0) {
    leaveReading(true);
    return err::NotConnected;
  }

  uint32_t error = 0, extendedError = 0;
  for (;;) {
    if (done()) {
      result = err::Success;
      break;
    }
    if (stop_) {
      result = err::Cancelled;
      break;
    }
    // A read that waits is ended by the shutdown of "W_" (a disconnect, or
    // the read thread giving up) or by the end of its slice.
    const uint32_t left = kwplat::msUntil(deadline);
    if (left == 0) {
      result = err::Timeout;
      break;
    }
    const uint32_t slice = std::min(left, kReadSliceMs);
    if (slice != readTimeoutMs_) {
      const timeval tv{static_cast<time_t>(slice / 1000), static_cast<suseconds_t>(slice % 1000 * 1000)};
      if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
        result = kwplat::lastErrnoAsWin32();
        break;
      }
      readTimeoutMs_ = slice;
    }
    const ReadOutcome outcome = readAndDeliver(fd, id, true, error, extendedError);
    if (outcome == ReadOutcome::OwnerDestroyed) return err::Cancelled;
    if (outcome == ReadOutcome::Failed && stop_) {
      result = err::Cancelled;  // the pipe was shut because of a disconnect
      break;
    }
    if (outcome == ReadOutcome::Failed) {
      // The read thread ends the connection and reports it, as for its own reads.
      std::lock_guard fl(readerLock_);
      readFailed_ = true;
      failError_ = error;
      failExtendedError_ = extendedError;
      result = error;
      break;
    }
    std::lock_guard nl(readerLock_);
    ++deliveries_;
    if (callersWaiting_ > 1) readerChanged_.notify_all();
  }
  leaveReading(true);
  return result;
}

uint32_t NamedPipesIpcClient::write(const char* frame, size_t size, uint32_t timeoutMs) {
  std::lock_guard sl(sendLock_);
  if (!writePipe_.valid()) return err::InvalidParameter;
  size_t written = 0;
  uint32_t r = kwplat::writePipeAll(writePipe_.fd(), frame, size, {&stopEvent_, &cancelWrites_}, timeoutMs, written);
  if (r == err::SemTimeout) r = err::Timeout;
  if (r != err::Success && written > 0 && written < size) {
    // The server would read the rest of the stream out of step: end the
    // connection; the reader reports it when the server closes its side.
    writePipe_.shutdownBoth();
  }
  return r;
}

uint32_t NamedPipesIpcClient::send(const char* data, size_t size, uint32_t timeoutMs) {
  if (!started_) return err::NotConnected;
  if (stop_) return err::Cancelled;
  if (!data && size) return err::InvalidParameter;
  size_t needed = 0;
  if (kIpcFrameHeaderSize + size <= kStackFrameSize) {
    char frame[kStackFrameSize];
    std::memset(frame + 10, 0, 2);
    const uint32_t r = buildIpcFrame(needed, frame, sizeof frame, clientId_, data, size);
    if (r != err::Success) return r;
    return write(frame, needed, timeoutMs);
  }
  std::unique_ptr<char[]> frame(new char[kIpcMaxFrameSize]);
  const uint32_t r = buildIpcFrame(needed, frame.get(), kIpcMaxFrameSize, clientId_, data, size);
  if (r != err::Success) return r;
  return write(frame.get(), needed, timeoutMs);
}

uint32_t NamedPipesIpcClient::send(const char* data, size_t size) { return send(data, size, kwplat::kInfinite); }

}  // namespace KW
