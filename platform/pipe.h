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

// The server id of the service. Its pipes live in a folder that only root can
// add names to, so that no user can take the service's listener name first.
inline constexpr uint32_t kServicePipeServerId = 1;

// The folder holding the sockets of server `serverId` (its listener and the
// pairs of its clients), as a client finds it:
// - $KW_IPC_DIR when set: one shared folder for every server (tests, demos);
// - server 1: $KW_SERVICE_IPC_DIR, else "/run/velmorine-ipc";
// - any other server: "velmorine-ipc" in the user's runtime folder
//   (userRuntimeFolder), since such a server runs as the user its clients run as.
// 0, or the error of finding the user's runtime folder.
[[nodiscard]] uint32_t pipeFolder(uint32_t serverId, std::string& folder);

// The same folder for the server that is about to listen there, created when
// missing and checked:
// - the shared folder is created 1777 and must be a real folder owned by root
//   or the caller, sticky or writable by its owner only;
// - the service's folder is created 0711 and must be a real folder (no link)
//   owned by root or the caller below folders only they can change; one that
//   others can write to is closed to them and cleared of the names they left;
// - a user's folder is created 0700 and must be private to the caller.
// 0, or the Win32 error (AccessDenied for a folder that fails a check).
[[nodiscard]] uint32_t preparePipeFolder(uint32_t serverId, std::string& folder);

// The socket path in `folder` of a pipe name in either form. InvalidName for
// another prefix or a last part that is empty, holds '/', NUL or "..", or is
// "."; FilenameExcedRange when the path does not fit a socket address.
[[nodiscard]] uint32_t pipeSocketPath(const std::string& folder, std::u16string_view pipeName, std::string& path);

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

// Writes what the socket takes now, without waiting: 0 with `written` anywhere
// from 0 to size; NoData when the reader is gone.
[[nodiscard]] uint32_t writePipeSome(int fd, const char* data, size_t size, size_t& written);

// A fresh random UUID in its 36-character upper-case form; empty on failure.
std::string newUpperUuid();

}  // namespace kwplat
