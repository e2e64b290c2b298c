#include "common/pipe_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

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
  std::lock_guard sl(sendLock_);
  readPipe_.close();
  writePipe_.close();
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
  std::lock_guard sl(sendLock_);
  readPipe_ = std::move(readPipe);
  writePipe_ = std::move(writePipe);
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

void NamedPipesIpcClient::readThread() {
  readThreadId_ = std::this_thread::get_id();
  uint32_t error = 0, extendedError = 0;
  const int fd = readPipe_.fd();
  const uint32_t id = clientId_;
  {
    struct pollfd gate[2] = {{announced_.fd(), POLLIN, 0}, {stopEvent_.fd(), POLLIN, 0}};
    (void)kwplat::pollFor(gate, kwplat::kInfinite);
  }
  for (;;) {
    if (stop_) break;
    uint32_t r = kwplat::waitPipe(fd, POLLIN, {&stopEvent_, nullptr}, kwplat::kInfinite);
    if (r == err::Cancelled) {
      error = err::Cancelled;
      extendedError = kIpcEndedOnRequest;
      break;
    }
    if (r != err::Success) {
      error = r;
      extendedError = kIpcReadStartFailed;
      break;
    }
    size_t n = 0;
    r = kwplat::readPipeSome(fd, buffer_.get() + bytesBuffered_, kIpcMaxFrameSize - bytesBuffered_, n);
    if (r == err::IoPending) continue;
    if (r != err::Success) {
      error = r;
      extendedError = kIpcReadFailed;
      break;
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
    if (destroyed) return;
    if (r != err::Success) {
      error = r;
      extendedError = kIpcBadData;
      break;
    }
    if (consumed > 0) {
      std::memmove(buffer_.get(), buffer_.get() + consumed, total - consumed);
      bytesBuffered_ = total - consumed;
    } else if (total >= kIpcMaxFrameSize) {
      error = err::BadFormat;
      extendedError = kIpcBadData;
      break;
    } else {
      bytesBuffered_ = total;
    }
  }
  const bool requested = stop_.exchange(true);
  IIpcCallback* cb = callback_.load();
  CallbackScope scope(this);
  if (!requested && error != 0 && cb) cb->onIpcError(id, error, extendedError);
  if (scope.ownerDestroyed()) return;
  // Writers waiting for room on "R_" give up before the pipes go.
  cancelWrites_.set();
  closePipes();
  started_ = false;
  if (!requested && cb) cb->onClientDisconnected(id, error, extendedError);
  if (scope.ownerDestroyed()) return;
  readDone_ = true;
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
