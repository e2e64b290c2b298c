/*
 * Locates the running program and picks, creates and checks folders. suiteFolder starts from
 * userTempFolder for an ordinary user and from the service base for root, then passes each level
 * it adds through ensurePrivateFolder, stopping at the first error. checkTrustedPath and
 * checkWritableFolder only inspect and create nothing. The functions that fill an output folder
 * may do so before its check fails, so the return code decides whether it can be used.
 */
#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "platform/win32_error.h"

namespace kwplat {

std::string programFolder() {
  std::string buf(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  buf.resize(static_cast<size_t>(n));
  return parentFolder(buf);
}

uint32_t programPath(std::string& out) {
  std::string buf(PATH_MAX + 1, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  // A failed readlink leaves out unchanged, as does a target too long for the buffer.
  if (n < 0) return lastErrnoAsWin32();
  // readlink fills the whole buffer when the target is longer than it.
  if (n == 0 || static_cast<size_t>(n) >= buf.size()) return err::FilenameExcedRange;
  buf.resize(static_cast<size_t>(n));
  out = std::move(buf);
  return err::Success;
}

std::string parentFolder(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  // The root keeps its slash so that a climb such as "/opt/a", "/opt", "/" ends where
  // checkTrustedPath stops.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

uint32_t checkTrustedPath(const std::string& path) {
  char resolved[PATH_MAX];
  // realpath needs an existing path and returns an absolute one without links, so each parent
  // below is a real folder.
  if (!::realpath(path.c_str(), resolved)) return lastErrnoAsWin32();
  const uid_t me = ::geteuid();
  std::string level = resolved;
  // last is true only for the path itself: "/tmp/x" may pass below a sticky "/tmp", but "/tmp" as
  // the path asked about is refused.
  for (bool last = true;; last = false) {
    struct stat st {};
    if (::lstat(level.c_str(), &st) != 0) return lastErrnoAsWin32();
    if (st.st_uid != 0 && st.st_uid != me) return err::AccessDenied;
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
      // Others may add names to a sticky folder but not move ours away.
      const bool stickyAbove = !last && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) && st.st_uid == 0;
      if (!stickyAbove) return err::AccessDenied;
    }
    if (level == "/") return err::Success;
    level = parentFolder(level);
  }
}

uint32_t checkWritableFolder(const std::string& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return lastErrnoAsWin32();
  if (!S_ISDIR(st.st_mode)) return err::AccessDenied;
  const uid_t me = ::geteuid();
  if (st.st_uid == me) return err::Success;
  // Root gets here only for a folder of another account, whose owner could change entries under a
  // privileged writer.
  if (me == 0) return err::AccessDenied;
  // Another owner: acceptable for an ordinary user only when nobody else can
  // replace entries in it (a shared sticky folder such as /tmp counts as safe, since
  // files are opened without following links).
  const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (othersWrite && !(st.st_mode & S_ISVTX)) return err::AccessDenied;
  return err::Success;
}

uint32_t ensurePrivateFolder(const std::string& path, mode_t mode) {
  if (path.empty()) return err::InvalidParameter;
  // An existing folder is no error, as the checks below judge it like a new one; mode applies only
  // to a new one.
  if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return lastErrnoAsWin32();
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return lastErrnoAsWin32();
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return err::AccessDenied;
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return err::AccessDenied;
  return err::Success;
}

uint32_t userTempFolder(std::string& out) {
  if (const char* dir = std::getenv("KW_TEMP_DIR"); dir && *dir) {
    out = dir;
  } else {
    const char* tmp = std::getenv("TMPDIR");
    // With TMPDIR unset, user 1000 gets "/tmp/kw-1000"; the uid keeps users apart in a shared
    // folder.
    out = std::string(tmp && *tmp ? tmp : "/tmp") + "/kw-" + std::to_string(::geteuid());
  }
  return ensurePrivateFolder(out);
}

uint32_t suiteFolder(SuiteFolder which, std::string& out) {
  std::string base;
  if (::geteuid() == 0) {
    const char* dir = std::getenv("KW_SERVICE_DIR");
    base = dir && *dir ? dir : "/var/lib";
    if (const uint32_t rc = ensurePrivateFolder(base, 0755)) return rc;
  } else if (const uint32_t rc = userTempFolder(base)) {
    return rc;
  }
  base += "/_KAVVelmorine_";
  if (const uint32_t rc = ensurePrivateFolder(base, 0755)) return rc;
  // The levels above are 0755 so that others can pass through; only this last one is closed to
  // them.
  out = base + (which == SuiteFolder::Logs ? "/Logs" : "/Dumps");
  return ensurePrivateFolder(out, 0700);
}

}  // namespace kwplat
