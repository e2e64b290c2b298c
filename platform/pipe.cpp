#include "platform/pipe.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/instance.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/win32_error.h"

namespace kwplat {
namespace {

constexpr std::u16string_view kGlobalPrefix = u"\\\\.\\Global\\pipe\\";
constexpr std::u16string_view kLocalPrefix = u"\\\\.\\pipe\\";
// The pipe buffers hold one largest frame (12-byte header + 65535 bytes).
constexpr int kPipeBufferSize = 65547;

uint32_t lastError() { return fromErrno(errno); }

bool fillAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

void setBuffers(int fd) {
  const int size = kPipeBufferSize;
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

}  // namespace

uint32_t pipeFolder(uint32_t serverId, std::string& folder) {
  if (const char* dir = std::getenv("KW_IPC_DIR"); dir && *dir) {
    folder = dir;
    return err::Success;
  }
  if (serverId == kServicePipeServerId) {
    const char* dir = std::getenv("KW_SERVICE_IPC_DIR");
    folder = dir && *dir ? dir : "/run/velmorine-ipc";
    return err::Success;
  }
  std::string runtime;
  if (const uint32_t r = userRuntimeFolder(runtime)) return r;
  folder = runtime + "/velmorine-ipc";
  return err::Success;
}

namespace {

// One folder for the servers of every user: whoever comes first may take a
// name, which is acceptable only where every account is trusted.
uint32_t prepareSharedFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 01777) == 0) {
    // mkdir applies the umask; the folder is meant for every local user.
    if (::chmod(folder.c_str(), 01777) != 0) return lastError();
  } else if (errno != EEXIST) {
    return lastError();
  }
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return lastError();
  if (!S_ISDIR(st.st_mode)) return err::AccessDenied;
  if (st.st_uid != 0 && st.st_uid != ::geteuid()) return err::AccessDenied;
  const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (othersWrite && !(st.st_mode & S_ISVTX)) return err::AccessDenied;
  return err::Success;
}

// Removes every name in the folder that another account made while it could.
void removeForeignNames(int dirFd) {
  const int listFd = ::dup(dirFd);
  if (listFd < 0) return;
  DIR* d = ::fdopendir(listFd);
  if (!d) {
    ::close(listFd);
    return;
  }
  const uid_t me = ::geteuid();
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid == me) continue;
    // A folder of theirs that is not empty stays; a name of ours inside it
    // then fails to bind rather than serving under their control.
    (void)::unlinkat(dirFd, e->d_name, S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0);
  }
  ::closedir(d);
}

// The service's folder: nobody but its owner may create a name in it.
uint32_t prepareServiceFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0711) != 0 && errno != EEXIST) return lastError();
  // Opened without following a link, and checked and changed through that
  // descriptor, so the folder cannot be swapped between check and use.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP || errno == ENOTDIR ? err::AccessDenied : lastError();
  uint32_t r = err::Success;
  struct stat st {};
  const uid_t me = ::geteuid();
  if (::fstat(fd, &st) != 0) {
    r = lastError();
  } else if (st.st_uid != 0 && st.st_uid != me) {
    r = err::AccessDenied;
  } else if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    // Left open by an older installation or an administrator: close it, and
    // drop what others put there (a listener of theirs on our name above all).
    // Others keep the way to the pipes but may not list who is connected.
    if (st.st_uid != me || ::fchmod(fd, 0711) != 0)
      r = err::AccessDenied;
    else
      removeForeignNames(fd);
  }
  ::close(fd);
  if (r != err::Success) return r;
  // A folder above that others can change could swap ours for theirs.
  const std::string parent = parentFolder(folder);
  return checkTrustedPath(parent.empty() ? "." : parent);
}

}  // namespace

uint32_t preparePipeFolder(uint32_t serverId, std::string& folder) {
  if (const uint32_t r = pipeFolder(serverId, folder)) return r;
  if (const char* dir = std::getenv("KW_IPC_DIR"); dir && *dir) return prepareSharedFolder(folder);
  if (serverId == kServicePipeServerId) return prepareServiceFolder(folder);
  return ensurePrivateFolder(folder, 0700);
}

uint32_t pipeSocketPath(const std::string& folder, std::u16string_view pipeName, std::string& path) {
  std::u16string_view last;
  if (pipeName.starts_with(kGlobalPrefix))
    last = pipeName.substr(kGlobalPrefix.size());
  else if (pipeName.starts_with(kLocalPrefix))
    last = pipeName.substr(kLocalPrefix.size());
  else
    return err::InvalidName;
  if (last.empty() || last == u"." || last.find(u"..") != std::u16string_view::npos) return err::InvalidName;
  for (char16_t c : last)
    if (c == u'/' || c == u'\0' || c == u'\\') return err::InvalidName;
  std::string candidate = folder + "/" + toUtf8(last);
  if (candidate.size() >= sizeof(sockaddr_un::sun_path)) return err::FilenameExcedRange;
  path = std::move(candidate);
  return err::Success;
}

uint32_t readPeerCredentials(int fd, PeerCredentials& out) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return lastError();
  out.pid = static_cast<uint32_t>(cred.pid);
  out.uid = cred.uid;
  out.gid = cred.gid;
  out.programPath.clear();
  if (cred.pid > 0) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%d/exe", static_cast<int>(cred.pid));
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n > 0) out.programPath.assign(target, static_cast<size_t>(n));
  }
  return err::Success;
}

PipeSocket& PipeSocket::operator=(PipeSocket&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.release();
  }
  return *this;
}

void PipeSocket::shutdownBoth() {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void PipeSocket::close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

uint32_t PipeListener::create(const std::string& path, int type, int backlog) {
  close();
  sockaddr_un addr;
  if (!fillAddress(path, addr)) return err::FilenameExcedRange;

  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) return err::AccessDenied;
    PipeSocket probe;
    const uint32_t r = connectPipe(path, type, probe);
    if (r == err::Success || r == err::PipeBusy) return err::PipeBusy;
    // Nobody accepts there: the name was left behind by an owner that is gone.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return lastError();
  }

  PipeSocket s(::socket(AF_UNIX, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!s.valid()) return lastError();
  setBuffers(s.fd());
  if (::bind(s.fd(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    return errno == EADDRINUSE ? err::PipeBusy : lastError();
  }
  // Who may talk to the pipe is decided per connection from the peer's
  // credentials; the file itself has to be connectable by every local user.
  if (::chmod(path.c_str(), 0666) != 0 || ::listen(s.fd(), backlog) != 0) {
    const uint32_t r = lastError();
    ::unlink(path.c_str());
    return r;
  }
  socket_ = std::move(s);
  path_ = path;
  return err::Success;
}

void PipeListener::close() {
  if (!path_.empty()) {
    ::unlink(path_.c_str());
    path_.clear();
  }
  socket_.close();
}

uint32_t waitPipe(int fd, short events, Wakers wakers, uint32_t timeoutMs) {
  pollfd fds[3];
  size_t n = 0;
  fds[n++] = {fd, events, 0};
  const size_t stopAt = wakers.stop ? n : SIZE_MAX;
  if (wakers.stop) fds[n++] = {wakers.stop->fd(), POLLIN, 0};
  const size_t cancelAt = wakers.cancel ? n : SIZE_MAX;
  if (wakers.cancel) fds[n++] = {wakers.cancel->fd(), POLLIN, 0};
  const int r = pollFor({fds, n}, timeoutMs);
  if (r < 0) return lastError();
  if (r == 0) return err::SemTimeout;
  if (stopAt != SIZE_MAX && fds[stopAt].revents) return err::Cancelled;
  if (cancelAt != SIZE_MAX && fds[cancelAt].revents) return err::OperationAborted;
  if (fds[0].revents & POLLNVAL) return err::InvalidHandle;
  return err::Success;
}

uint32_t acceptPipe(int listenFd, Wakers wakers, uint32_t timeoutMs, PipeSocket& out) {
  const uint64_t deadline = deadlineAfter(timeoutMs);
  for (;;) {
    const uint32_t w = waitPipe(listenFd, POLLIN, wakers, msUntil(deadline));
    if (w != err::Success) return w;
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      setBuffers(fd);
      out = PipeSocket(fd);
      return err::Success;
    }
    // A connection that went away between poll and accept: wait for the next.
    if (errno != EAGAIN && errno != ECONNABORTED && errno != EINTR) return lastError();
    if (msUntil(deadline) == 0) return err::SemTimeout;
  }
}

uint32_t connectPipe(const std::string& path, int type, PipeSocket& out) {
  sockaddr_un addr;
  if (!fillAddress(path, addr)) return err::FilenameExcedRange;
  PipeSocket s(::socket(AF_UNIX, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!s.valid()) return lastError();
  setBuffers(s.fd());
  if (::connect(s.fd(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    switch (errno) {
      case ENOENT:
      case ECONNREFUSED: return err::FileNotFound;
      case EAGAIN: return err::PipeBusy;
      default: return lastError();
    }
  }
  out = std::move(s);
  return err::Success;
}

uint32_t readPipeSome(int fd, char* buffer, size_t capacity, size_t& n) {
  n = 0;
  if (fd < 0) return err::InvalidHandle;
  for (;;) {
    const ssize_t r = ::recv(fd, buffer, capacity, 0);
    if (r > 0) {
      n = static_cast<size_t>(r);
      return err::Success;
    }
    if (r == 0) return capacity == 0 ? err::Success : err::BrokenPipe;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return err::IoPending;
    if (errno == ECONNRESET || errno == EPIPE) return err::BrokenPipe;
    return lastError();
  }
}

uint32_t writePipeAll(int fd, const char* data, size_t size, Wakers wakers, uint32_t timeoutMs,
                      size_t& written) {
  written = 0;
  if (fd < 0) return err::InvalidHandle;
  const uint64_t deadline = deadlineAfter(timeoutMs);
  while (written < size) {
    const ssize_t r = ::send(fd, data + written, size - written, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (r > 0) {
      written += static_cast<size_t>(r);
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      return errno == EPIPE || errno == ECONNRESET ? err::NoData : lastError();
    }
    const uint32_t w = waitPipe(fd, POLLOUT, wakers, msUntil(deadline));
    if (w != err::Success) return w;
  }
  return err::Success;
}

uint32_t writePipeSome(int fd, const char* data, size_t size, size_t& written) {
  written = 0;
  if (fd < 0) return err::InvalidHandle;
  while (written < size) {
    const ssize_t r = ::send(fd, data + written, size - written, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (r > 0) {
      written += static_cast<size_t>(r);
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    return r < 0 && (errno == EPIPE || errno == ECONNRESET) ? err::NoData : lastError();
  }
  return err::Success;
}

std::string newUpperUuid() {
  uuid_t id;
  uuid_generate_random(id);
  char text[37];
  uuid_unparse_upper(id, text);
  return std::string(text, 36);
}

}  // namespace kwplat
