// Local pipes on Unix sockets.
//
// Every pipe name maps to one socket file in the pipe folder; the server-side
// ("\\.\Global\pipe\X") and client-side ("\\.\pipe\X") forms of a name are the
// same socket. Listeners that exchange one message per call are SOCK_SEQPACKET,
// byte pipes are SOCK_STREAM. Every descriptor is non-blocking and close-on-exec;
// waits are poll()s that also watch a stop and a cancel event, so no thread ever
// blocks where another cannot wake it. Results are Win32 numbers.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sync.h"

namespace kwplat {

// The folder holding the pipe sockets: $KW_IPC_DIR, else "/run/velmorine-ipc".
std::string pipeFolder();

// Creates the pipe folder when it is missing (mode 1777: servers of every local
// user put their listeners there, and the sticky bit keeps one user from
// removing another's) and checks it: a real folder, not a link, owned by root
// or the caller, and either sticky or writable by its owner only.
[[nodiscard]] uint32_t preparePipeFolder(const std::string& folder);

// The socket path of a pipe name in either form. InvalidName for another prefix
// or a last part that is empty, holds '/', NUL or "..", or is "." ;
// FilenameExcedRange when the path does not fit a socket address.
[[nodiscard]] uint32_t pipeSocketPath(std::u16string_view pipeName, std::string& path);

// Who is at the other end of a connected socket, as the kernel saw it when the
// connection was made. programPath is read from /proc at once, before the pid
// can be reused; it stays empty when it cannot be read.
struct PeerCredentials {
  uint32_t pid = 0;
  uint32_t uid = 0xFFFFFFFFu;
  uint32_t gid = 0xFFFFFFFFu;
  std::string programPath;
};
[[nodiscard]] uint32_t readPeerCredentials(int fd, PeerCredentials& out);

// An owned socket descriptor. Closing happens only through close() or the
// destructor; shutdownBoth() wakes every poller while keeping the number, so
// that it cannot be reused under a thread still polling it.
class PipeSocket {
 public:
  PipeSocket() = default;
  explicit PipeSocket(int fd) : fd_(fd) {}
  ~PipeSocket() { close(); }
  PipeSocket(PipeSocket&& other) noexcept : fd_(other.release()) {}
  PipeSocket& operator=(PipeSocket&& other) noexcept;
  PipeSocket(const PipeSocket&) = delete;
  PipeSocket& operator=(const PipeSocket&) = delete;

  int fd() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void shutdownBoth();
  void close();
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// A socket bound to a path that it removes again when closed.
class PipeListener {
 public:
  PipeListener() = default;
  ~PipeListener() { close(); }
  PipeListener(const PipeListener&) = delete;
  PipeListener& operator=(const PipeListener&) = delete;

  // Binds and listens on `path` (SOCK_SEQPACKET or SOCK_STREAM). A socket file
  // left by a crashed owner (nothing accepts on it) is replaced; a live
  // listener gives PipeBusy; another kind of file gives AccessDenied.
  [[nodiscard]] uint32_t create(const std::string& path, int type, int backlog);
  int fd() const { return socket_.fd(); }
  bool valid() const { return socket_.valid(); }
  const std::string& path() const { return path_; }
  // Removes the name first, so that no new client can queue, then closes.
  void close();

 private:
  PipeSocket socket_;
  std::string path_;
};

// What can end a wait besides the descriptor becoming ready.
struct Wakers {
  const Event* stop = nullptr;    // gives Cancelled (1223)
  const Event* cancel = nullptr;  // gives OperationAborted (995)
};

// Waits for `events` (POLLIN / POLLOUT) on fd, the wakers, or the time-out
// (SemTimeout). 0 when the descriptor is ready (hang-up and errors count as
// ready: the next read or write reports them).
[[nodiscard]] uint32_t waitPipe(int fd, short events, Wakers wakers, uint32_t timeoutMs);

// Accepts one connection within the time-out (see waitPipe for the results).
[[nodiscard]] uint32_t acceptPipe(int listenFd, Wakers wakers, uint32_t timeoutMs, PipeSocket& out);

// Connects to the socket at `path` without waiting: FileNotFound when nothing
// listens there, PipeBusy when its queue is full, AccessDenied when the file
// may not be opened.
[[nodiscard]] uint32_t connectPipe(const std::string& path, int type, PipeSocket& out);

// One non-blocking read: 0 with n > 0; IoPending when nothing is there yet;
// BrokenPipe at end of stream or when the peer reset it (never "0 bytes read").
[[nodiscard]] uint32_t readPipeSome(int fd, char* buffer, size_t capacity, size_t& n);

// Writes all of `data`, waiting for room. `written` tells how much went out
// also when the result is an error (a time-out, a stop or a cancel after part
// of the bytes is a cut stream). NoData (232) when the reader is gone; SIGPIPE
// is never raised.
[[nodiscard]] uint32_t writePipeAll(int fd, const char* data, size_t size, Wakers wakers,
                                    uint32_t timeoutMs, size_t& written);

// A fresh random UUID in its 36-character upper-case form; empty on failure.
std::string newUpperUuid();

}  // namespace kwplat
