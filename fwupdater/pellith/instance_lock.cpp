#include "fwupdater/pellith/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/paths.h"
#include "platform/win32_error.h"

FileInstanceLock::~FileInstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

std::string machineLockFolder() {
  if (const char* dir = std::getenv("KW_IPC_DIR"); dir && *dir) return dir;
  return "/run/lock";
}

}  // namespace

uint32_t FileInstanceLock::acquire(bool& otherRuns) {
  otherRuns = false;
  if (fd_ >= 0) return 0;
  const std::string path = machineLockFolder() + "/" + kUpdaterInstanceName + ".lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd >= 0) {
    // Readable by every account, which is all flock needs.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid()) (void)::fchmod(fd, 0644);
  } else if (errno == EACCES || errno == EPERM) {
    // Another account's file (a sticky shared folder refuses to create or
    // write it): reading is enough to take the lock.
    fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  }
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
