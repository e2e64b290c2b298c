#include "fwupdater/pellith/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/paths.h"
#include "platform/win32_error.h"

FileInstanceLock::~FileInstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

uint32_t FileInstanceLock::acquire(bool& otherRuns) {
  otherRuns = false;
  if (fd_ >= 0) return 0;
  std::string folder;
  if (const uint32_t r = kwplat::userTempFolder(folder)) return r;
  const std::string path = folder + "/" + kUpdaterInstanceName + ".lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return kwplat::fromErrno(errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) {
      otherRuns = true;
      return 0;
    }
    return kwplat::fromErrno(e);
  }
  fd_ = fd;
  return 0;
}
