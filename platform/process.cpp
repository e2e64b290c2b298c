/*
 * Starts programs by fork and exec and reports a failed start as a Win32 number. spawnProcess does
 * the user lookup and builds the argument and environment arrays before forking, because the child
 * may then make only async-signal-safe calls. The child, or the grandchild when detached, runs
 * execChild, which sets up descriptors, user and folder before execve. A close-on-exec pipe
 * carries its errno back, and end of file on that pipe means the program runs. waitProcess later
 * collects a child that is not detached.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/win32_error.h"

extern char** environ;

namespace kwplat {
namespace {

struct UserIds {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;
};

uint32_t lookUpUser(uid_t uid, UserIds& out, passwd* pwOut = nullptr, std::vector<char>* bufOut = nullptr) {
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  const int rc = ::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found);
  // getpwuid_r returns its error instead of setting errno. An unknown uid is no error but a null
  // result, hence the separate test below.
  if (rc != 0) return fromErrno(rc);
  if (!found) return err::NoMatch;
  out.uid = pw.pw_uid;
  out.gid = pw.pw_gid;
  int count = 32;
  out.groups.resize(static_cast<size_t>(count));
  // With more than 32 groups the call fails and sets count to the number needed, say 40, so the
  // second call has room for them.
  if (::getgrouplist(pw.pw_name, pw.pw_gid, out.groups.data(), &count) < 0) {
    out.groups.resize(static_cast<size_t>(count));
    ::getgrouplist(pw.pw_name, pw.pw_gid, out.groups.data(), &count);
  }
  // Cuts the unused tail: left in place, its zeros would be handed to setgroups as gid 0, root's
  // group.
  out.groups.resize(static_cast<size_t>(count));
  // The strings in pw point into buf. Moving the vector keeps its heap block in place, so they
  // stay valid as long as the caller keeps bufOut.
  if (pwOut && bufOut) {
    *bufOut = std::move(buf);
    *pwOut = pw;
  }
  return err::Success;
}

// After fork only async-signal-safe calls: everything is prepared beforehand.
[[noreturn]] void execChild(const SpawnRequest& r, char* const* argv, char* const* envp, const UserIds* user,
                            int errorPipe, pid_t parent) {
  int failure = 0;
  auto fail = [&](int e) {
    failure = e;
    (void)!::write(errorPipe, &failure, sizeof failure);
    ::_exit(127);
  };
  if (r.endWithParent) {
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) fail(errno);
    // The starter may have gone before the signal was asked for.
    if (::getppid() != parent) ::_exit(127);
  }
  if (r.stdinFd >= 0 && ::dup2(r.stdinFd, STDIN_FILENO) < 0) fail(errno);
  if (r.stdoutFd >= 0 && ::dup2(r.stdoutFd, STDOUT_FILENO) < 0) fail(errno);
  if (r.stderrFd >= 0 && ::dup2(r.stderrFd, STDERR_FILENO) < 0) fail(errno);
  // Groups and gid go before the uid, since after setuid the process no longer has the right to
  // change them.
  if (user) {
    if (::setgroups(user->groups.size(), user->groups.data()) != 0) fail(errno);
    if (::setgid(user->gid) != 0) fail(errno);
    if (::setuid(user->uid) != 0) fail(errno);
  }
  // Runs after the user switch, so it is the target user who needs access to the folder.
  if (!r.workingFolder.empty() && ::chdir(r.workingFolder.c_str()) != 0) fail(errno);
  // Everything but the standard descriptors and the error pipe (close-on-exec) goes.
  for (int fd = 3; fd < errorPipe; ++fd) ::close(fd);
  ::close_range(static_cast<unsigned>(errorPipe) + 1, ~0u, 0);
  ::execve(r.program.c_str(), argv, envp);
  fail(errno);
  ::_exit(127);
}

}  // namespace

uint32_t spawnProcess(const SpawnRequest& r, pid_t* pidOut) {
  if (r.program.empty()) return err::InvalidParameter;
  std::optional<UserIds> user;
  if (r.runAsUser) {
    UserIds ids{};
    if (const uint32_t rc = lookUpUser(*r.runAsUser, ids)) return rc;
    user = std::move(ids);
  }

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(r.program.c_str()));
  for (const auto& a : r.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envv;
  // An environment that is given but empty yields just the null terminator, so the child starts
  // with no variables; only an absent one falls back to environ.
  if (r.environment) {
    for (const auto& e : *r.environment) envv.push_back(const_cast<char*>(e.c_str()));
    envv.push_back(nullptr);
  }
  char* const* envp = r.environment ? envv.data() : environ;

  int errorPipe[2];
  if (::pipe2(errorPipe, O_CLOEXEC) != 0) return lastErrnoAsWin32();

  // Taken before the fork, so the child can compare it with getppid() and notice that its starter
  // has already ended.
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    const uint32_t rc = lastErrnoAsWin32();
    ::close(errorPipe[0]);
    ::close(errorPipe[1]);
    return rc;
  }
  if (pid == 0) {
    ::close(errorPipe[0]);
    if (r.detached) {
      // The intermediate child exits at once, so the program is reparented and
      // never left as a zombie of ours.
      const pid_t grandchild = ::fork();
      if (grandchild < 0) {
        int e = errno;
        (void)!::write(errorPipe[1], &e, sizeof e);
        ::_exit(127);
      }
      if (grandchild > 0) ::_exit(0);
      ::setsid();
    }
    execChild(r, argv.data(), envp, user ? &*user : nullptr, errorPipe[1], parent);
  }

  ::close(errorPipe[1]);
  // Waits until exec closes the last write end (n is 0) or a whole errno arrives.
  int childErrno = 0;
  ssize_t n;
  do {
    n = ::read(errorPipe[0], &childErrno, sizeof childErrno);
  } while (n < 0 && errno == EINTR);
  ::close(errorPipe[0]);

  if (r.detached) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (n == sizeof childErrno) {
    // The failed child is reaped here, because the caller gets an error and no pid to wait for.
    if (!r.detached) {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    return fromErrno(childErrno);
  }
  // The grandchild's pid is not known in this process, so a detached start reports 0.
  if (pidOut) *pidOut = r.detached ? 0 : pid;
  return err::Success;
}

uint32_t waitProcess(pid_t pid, int& exitCode) {
  int status = 0;
  pid_t rc;
  do {
    rc = ::waitpid(pid, &status, 0);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) return lastErrnoAsWin32();
  // An exit with 3 gives 3; a death by SIGKILL (9) gives 137, as shells report it.
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return err::Success;
}

uint32_t userEnvironment(uid_t uid, const std::string& display, std::vector<std::string>& env) {
  UserIds ids{};
  passwd pw{};
  // Owns the text that pw points to, so it has to live until env is built.
  std::vector<char> buf;
  if (const uint32_t rc = lookUpUser(uid, ids, &pw, &buf)) return rc;
  const std::string runtime = "/run/user/" + std::to_string(uid);
  env = {
      std::string("HOME=") + pw.pw_dir,
      std::string("USER=") + pw.pw_name,
      std::string("LOGNAME=") + pw.pw_name,
      std::string("SHELL=") + (pw.pw_shell && *pw.pw_shell ? pw.pw_shell : "/bin/sh"),
      "PATH=/usr/local/bin:/usr/bin:/bin",
      "XDG_RUNTIME_DIR=" + runtime,
      "DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime + "/bus",
  };
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  return err::Success;
}

}  // namespace kwplat
