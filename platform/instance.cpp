/*
 * Turns a folder and a plain name into a lock file or a socket, each tied to one descriptor, with
 * -1 meaning that nothing is held. Both create calls drop what the object held first and store the
 * new descriptor only once every step has succeeded, so a failed call leaves the object empty. The
 * mutex must be held before the event is created, since that step unlinks a socket it finds under
 * the name.
 */
#include "platform/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/paths.h"
#include "platform/win32_error.h"

namespace kwplat {

namespace {

uint32_t socketAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // sun_path holds 108 bytes on Linux: a path of 107 still fits with its closing zero, one of 108
  // is refused.
  if (path.size() >= sizeof addr.sun_path) return err::FilenameExcedRange;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return err::Success;
}

// The name must stay one path component: a slash would leave the folder, and an embedded zero
// would cut the C string.
bool safeName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

uint32_t userRuntimeFolder(std::string& out) {
  // Never created here: a runtime folder that is missing or shared is not ours.
  const auto isPrivate = [](const std::string& dir) {
    struct stat st {};
    // lstat sees a symbolic link as itself, so a link fails S_ISDIR whatever it points to.
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           !(st.st_mode & (S_IWGRP | S_IWOTH));
  };
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir && isPrivate(dir)) {
    out = dir;
    return err::Success;
  }
  // The folder logind makes for a user's sessions, for programs started
  // without a session's environment.
  if (const std::string dir = "/run/user/" + std::to_string(::geteuid()); isPrivate(dir)) {
    out = dir;
    return err::Success;
  }
  return userTempFolder(out);
}

uint32_t NamedMutex::create(const std::string& folder, const std::string& name) {
  close();
  if (!safeName(name)) return err::InvalidName;
  const std::string path = folder + "/" + name + ".lock";
  // O_CLOEXEC keeps a program started from here from inheriting the descriptor and, with it, the
  // lock.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return lastErrnoAsWin32();
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return err::AccessDenied;
  }
  // The lock belongs to this open of the file, so a second NamedMutex in the same process gets
  // AlreadyExists too.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    return e == EWOULDBLOCK ? err::AlreadyExists : fromErrno(e);
  }
  fd_ = fd;
  return err::Success;
}

// The lock file stays on disk: unlinking it could let two processes lock different files under one
// name.
void NamedMutex::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

uint32_t NamedEvent::create(const std::string& folder, const std::string& name) {
  close();
  if (!safeName(name)) return err::InvalidName;
  const std::string path = folder + "/" + name + ".sock";
  sockaddr_un addr;
  if (const uint32_t rc = socketAddress(path, addr)) return rc;
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return lastErrnoAsWin32();
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      ::close(fd);
      return err::AccessDenied;
    }
    ::unlink(path.c_str());  // left by an owner that died
  }
  // bind creates the file under the umask, so 0777 without 0177 gives 0600 from the start.
  const mode_t old = ::umask(0177);
  const int rc = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  ::umask(old);
  if (rc != 0) {
    const uint32_t e = lastErrnoAsWin32();
    ::close(fd);
    return e;
  }
  fd_ = fd;
  path_ = path;
  return err::Success;
}

bool NamedEvent::consume() {
  if (fd_ < 0) return false;
  bool set = false;
  // An empty datagram counts as well; the loop ends when the non-blocking socket reports an empty
  // queue.
  char byte = 0;
  while (::recv(fd_, &byte, 1, 0) >= 0) set = true;
  return set;
}

void NamedEvent::close() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
  path_.clear();
}

uint32_t NamedEvent::signal(const std::string& folder, const std::string& name) {
  if (!safeName(name)) return err::InvalidName;
  sockaddr_un addr;
  if (const uint32_t rc = socketAddress(folder + "/" + name + ".sock", addr)) return rc;
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return lastErrnoAsWin32();
  const char byte = 1;
  const ssize_t n = ::sendto(fd, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&addr),
                             sizeof addr);
  // Saved because close may overwrite it; it has a meaning only when the send failed.
  const int e = errno;
  ::close(fd);
  if (n == 1) return err::Success;
  // A full queue means the owner has signals it has not taken yet: set already.
  if (e == EAGAIN) return err::Success;
  // ECONNREFUSED means a socket file without a receiver, ENOENT no file at all.
  return e == ECONNREFUSED || e == ENOENT ? err::FileNotFound : fromErrno(e);
}

}  // namespace kwplat
