// The single-instance lock and the activation event between processes.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/instance.h"
#include "platform/win32_error.h"

namespace fs = std::filesystem;
namespace err = kwplat::err;

namespace {

class InstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "kwinst-XXXXXX").string();
    dir_ = ::mkdtemp(templ.data());
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir_;
};

// A child that takes the lock and waits; returns its pid once it holds it.
pid_t lockInChild(const std::string& dir, int& readyFd) {
  int p[2];
  if (::pipe(p) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(p[0]);
    kwplat::NamedMutex m;
    const char ok = m.create(dir, "M") == 0 ? 'y' : 'n';
    if (::write(p[1], &ok, 1) != 1) ::_exit(2);
    ::pause();
    ::_exit(0);
  }
  ::close(p[1]);
  readyFd = p[0];
  return pid;
}

TEST_F(InstanceTest, SecondOwnerIsRefusedUntilTheFirstDiesEvenByKill) {
  int ready = -1;
  const pid_t child = lockInChild(dir_, ready);
  ASSERT_GT(child, 0);
  char ok = 0;
  ASSERT_EQ(::read(ready, &ok, 1), 1);
  ::close(ready);
  ASSERT_EQ(ok, 'y');

  kwplat::NamedMutex second;
  EXPECT_EQ(second.create(dir_, "M"), err::AlreadyExists);
  EXPECT_FALSE(second.owned());

  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(second.create(dir_, "M"), 0u);
  EXPECT_TRUE(second.owned());
}

TEST_F(InstanceTest, LockFailuresAreNotMistakenForAnotherInstance) {
  kwplat::NamedMutex m;
  EXPECT_EQ(m.create(dir_ + "/missing", "M"), err::FileNotFound);
  EXPECT_EQ(m.create(dir_, "../M"), err::InvalidName);
  // A link planted under the lock's name is never followed.
  fs::create_symlink(dir_ + "/elsewhere", dir_ + "/L.lock");
  const uint32_t rc = m.create(dir_, "L");
  EXPECT_NE(rc, 0u);
  EXPECT_NE(rc, err::AlreadyExists);
  EXPECT_FALSE(fs::exists(dir_ + "/elsewhere"));
}

TEST_F(InstanceTest, EventSignalsCollapseAndAStaleSocketIsReplaced) {
  EXPECT_EQ(kwplat::NamedEvent::signal(dir_, "E"), err::FileNotFound);
  {
    kwplat::NamedEvent e;
    ASSERT_EQ(e.create(dir_, "E"), 0u);
    EXPECT_EQ(fs::status(dir_ + "/E.sock").permissions() & fs::perms::group_all, fs::perms::none);
    EXPECT_FALSE(e.consume());
    ASSERT_EQ(kwplat::NamedEvent::signal(dir_, "E"), 0u);
    ASSERT_EQ(kwplat::NamedEvent::signal(dir_, "E"), 0u);
    pollfd p{e.fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    EXPECT_TRUE(e.consume());
    EXPECT_FALSE(e.consume());
  }
  EXPECT_FALSE(fs::exists(dir_ + "/E.sock"));
  // An owner that died leaves its socket file; the next owner binds anyway.
  {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = dir_ + "/G.sock";
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  kwplat::NamedEvent g;
  EXPECT_EQ(g.create(dir_, "G"), 0u);
  EXPECT_EQ(kwplat::NamedEvent::signal(dir_, "G"), 0u);
  EXPECT_TRUE(g.consume());
  // A file that is no socket is not replaced.
  { std::FILE* f = std::fopen((dir_ + "/F.sock").c_str(), "w"); std::fclose(f); }
  kwplat::NamedEvent f;
  EXPECT_EQ(f.create(dir_, "F"), err::AccessDenied);
}

TEST_F(InstanceTest, RuntimeFolderMustBeThisUsersOwn) {
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = old ? old : "";
  fs::create_directory(dir_ + "/run");
  ::chmod((dir_ + "/run").c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", (dir_ + "/run").c_str(), 1);
  std::string out;
  ASSERT_EQ(kwplat::userRuntimeFolder(out), 0u);
  EXPECT_EQ(out, dir_ + "/run");
  ::chmod((dir_ + "/run").c_str(), 0777);
  ::setenv("KW_TEMP_DIR", (dir_ + "/tmp").c_str(), 1);
  ASSERT_EQ(kwplat::userRuntimeFolder(out), 0u);
  EXPECT_EQ(out, dir_ + "/tmp");
  ::unsetenv("KW_TEMP_DIR");
  if (old) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1); else ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
