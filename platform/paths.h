// Folders the suite writes to, made safe against other local users.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace kwplat {

// The full path of the running program file (from /proc/self/exe): 0, or
// FilenameExcedRange when it does not fit the system's path limit (a cut path
// would name some other file or folder), or the error of the lookup.
[[nodiscard]] uint32_t programPath(std::string& out);

// The folder of the running program file (from /proc/self/exe), without a
// trailing slash.
std::string programFolder();

// Creates `path` (one level) with `mode` when it is missing, then checks it the
// way a privileged writer must before it creates, empties or deletes files there:
// a real folder (not a symbolic link), owned by the effective user, writable by
// nobody else. 0, or the Win32 error (AccessDenied for a folder that fails a check).
[[nodiscard]] uint32_t ensurePrivateFolder(const std::string& path, mode_t mode = 0700);

// Whether a process may write files into `folder`: a real folder owned by the
// effective user, or one that nobody but its owner (root) can change. A root
// process accepts only the first kind.
[[nodiscard]] uint32_t checkWritableFolder(const std::string& folder);

// The private per-user temporary folder: $KW_TEMP_DIR, else $TMPDIR/kw-<uid>,
// else /tmp/kw-<uid>; created 0700 and checked as ensurePrivateFolder does.
[[nodiscard]] uint32_t userTempFolder(std::string& out);

enum class SuiteFolder { Logs, Dumps };

// The suite's "Logs" or "Dumps" folder below "_KAVVelmorine_": in the user's
// private temporary folder for a user's program; for a process running as root
// below the root-owned $KW_SERVICE_DIR (else /var/lib), so that the service never
// writes where a user can plant links. Every level is created and checked.
[[nodiscard]] uint32_t suiteFolder(SuiteFolder which, std::string& out);

// Whether a file or folder may be trusted to run or be loaded by a privileged
// process: with links resolved, it and every folder above it belong to root or
// to this process's account and are writable by nobody else (a root-owned
// sticky folder such as /tmp may sit above it). 0; AccessDenied when a level
// fails; the error of the lookup otherwise.
[[nodiscard]] uint32_t checkTrustedPath(const std::string& path);

// The parent folder of a path ("" for a bare name).
std::string parentFolder(const std::string& path);

}  // namespace kwplat
