/*
 * Runs the real kwreg program as a child process and checks its exit code and printed text. Each
 * call is a new process, so only the registry carries state from one step to the next, and the
 * steps within a test depend on their order. The registry library is also called directly, to
 * compare what the tool stored with what a program would read. The last test keeps one kwreg
 * watching on a second thread while the test's own thread runs others that change the key.
 */
#include <atomic>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "../../../platform/registry/tests/registry_fixture.h"

extern char** environ;

namespace kwtest {
namespace {

struct Result {
  // Stays -1 when the child could not be started or did not exit normally, so no expected code
  // matches it.
  int exitCode = -1;
  std::string out;
};

// Runs kwreg with the test's registry root; `input` goes to its standard input.
Result kwreg(std::vector<std::string> args, const std::string& input = "") {
  // The list is a copy owned by this function: the program path can be put in front, and the
  // pointers in argv stay valid until the child is started.
  args.insert(args.begin(), KWREG_PATH);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2], in[2];
  // Close-on-exec, so that a child spawned at the same time from another thread
  // does not inherit these ends and hold the output open.
  EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
  EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // dup2 clears close-on-exec on the new descriptor, so 0, 1 and 2 survive into kwreg. Output and
  // errors share one pipe, which is why tests find "ERROR:" lines in the same text.
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, out[1], 2);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addclose(&fa, in[1]);
  pid_t pid = -1;
  Result r;
  EXPECT_EQ(::posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  ::close(in[0]);
  // The input is written whole before any output is read, so it has to stay small enough for the
  // pipe. Closing the end afterwards gives kwreg an end of input, which its questions take as a
  // no.
  if (!input.empty()) {
    EXPECT_EQ(::write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  }
  ::close(in[1]);
  // Reading ends when the last write end closes, which needs the parent's own copy to be closed
  // already, as above.
  char buf[4096];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  // Waits only after the output is drained; a child blocked on a full pipe would never exit.
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  return r;
}

using KwregTest = RegistryTest;

TEST_F(KwregTest, AddQueryAndDeleteLikeTheSystemTool) {
  struct Add {
    std::vector<std::string> args;
  };
  // One value per supported kind of data; the lower-case type shows that type names match in
  // either case.
  const Add adds[] = {
      {{"/v", "Name", "/d", "USER PROFILE"}},
      {{"/v", "HeadSize", "/t", "REG_DWORD", "/d", "0xFFFFFFFB"}},
      {{"/v", "Big", "/t", "reg_qword", "/d", "4294967296"}},
      {{"/v", "Blob", "/t", "REG_BINARY", "/d", "00a1FF"}},
      {{"/v", "List", "/t", "REG_MULTI_SZ", "/d", "a\\0b"}},
      {{"/ve", "/d", "default"}},
  };
  for (const auto& add : adds) {
    std::vector<std::string> args{"add", "HKCU\\Software\\KAV\\Velmorine\\UserProfiles\\P1"};
    args.insert(args.end(), add.args.begin(), add.args.end());
    Result r = kwreg(args);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out, "The operation completed successfully.\n");
  }
  // Without a value option only the bare key is made.
  EXPECT_EQ(kwreg({"add", "HKCU\\Software\\KAV\\Velmorine\\UserProfiles\\p2"}).exitCode, 0);

  // The root comes back in its long form, the rest of the path as typed, and the children as they
  // were stored.
  Result q = kwreg({"query", "hkey_current_user\\software\\kav\\velmorine\\userprofiles"});
  EXPECT_EQ(q.exitCode, 0);
  EXPECT_EQ(q.out,
            "\nHKEY_CURRENT_USER\\software\\kav\\velmorine\\userprofiles\n"
            "\nHKEY_CURRENT_USER\\software\\kav\\velmorine\\userprofiles\\P1"
            "\nHKEY_CURRENT_USER\\software\\kav\\velmorine\\userprofiles\\p2\n");
  // Numbers print in lower-case hex without padding, so 4294967296, which is 2 to the power of 32,
  // becomes 0x100000000; binary data prints in upper case.
  q = kwreg({"query", "HKCU\\Software\\KAV\\Velmorine\\UserProfiles\\P1"});
  EXPECT_EQ(q.out,
            "\nHKEY_CURRENT_USER\\Software\\KAV\\Velmorine\\UserProfiles\\P1\n"
            "    Name    REG_SZ    USER PROFILE\n"
            "    HeadSize    REG_DWORD    0xfffffffb\n"
            "    Big    REG_QWORD    0x100000000\n"
            "    Blob    REG_BINARY    00A1FF\n"
            "    List    REG_MULTI_SZ    a\\0b\n"
            "    (Default)    REG_SZ    default\n");

  // What the tool wrote is what the library reads.
  reg::UniqueKey k;
  ASSERT_EQ(reg::openKey(reg::CurrentUser, u"Software\\KAV\\Velmorine\\UserProfiles\\P1", reg::KeyRead, k.put()),
            err::Success);
  uint8_t buf[64];
  uint32_t size = sizeof buf, type = 0;
  ASSERT_EQ(reg::queryValue(k.get(), u"List", &type, buf, &size), err::Success);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + size), reg::multiStringBytes({u"a", u"b"}));
  k.reset();

  // Overwriting asks first; "no" keeps the value.
  Result no = kwreg({"add", "HKCU\\Software\\KAV\\Velmorine\\UserProfiles\\P1", "/v", "Name", "/d", "X"}, "n\n");
  // Declining is not an error, so the exit code alone does not tell whether the value was written;
  // the query that follows does.
  EXPECT_EQ(no.exitCode, 0);
  q = kwreg({"query", "HKCU\\Software\\KAV\\Velmorine\\UserProfiles\\P1", "/v", "name"});
  EXPECT_NE(q.out.find("USER PROFILE"), std::string::npos) << q.out;

  EXPECT_EQ(kwreg({"delete", "HKCU\\Software\\KAV\\Velmorine\\UserProfiles\\P1", "/v", "Name", "/f"}).exitCode, 0);
  q = kwreg({"query", "HKCU\\Software\\KAV\\Velmorine\\UserProfiles\\P1", "/v", "Name"});
  EXPECT_EQ(q.exitCode, 1);
  // The whole output is compared, so a key heading printed before the failed read would be caught.
  EXPECT_EQ(q.out, "ERROR: The system cannot find the file specified.\n");
  // KAV still holds subkeys here, so this covers deleting a whole tree.
  EXPECT_EQ(kwreg({"delete", "HKCU\\Software\\KAV", "/f"}).exitCode, 0);
  EXPECT_EQ(kwreg({"query", "HKCU\\Software\\KAV"}).exitCode, 1);
}

TEST_F(KwregTest, BadInputIsRefusedWithoutAChange) {
  // 4294967296 is one more than a REG_DWORD holds, and "ABC" has an odd number of hex digits. The
  // last case must fail although /f skips the question.
  const std::vector<std::string> bad[] = {
      {"add", "HKCU\\K", "/v", "N", "/t", "REG_DWORD", "/d", "4294967296"},
      {"add", "HKCU\\K", "/v", "N", "/t", "REG_DWORD", "/d", "-1"},
      {"add", "HKCU\\K", "/v", "N", "/t", "REG_BINARY", "/d", "ABC"},
      {"add", "HKCU\\K", "/v", "N", "/t", "REG_LINK"},
      {"add", "HKEY_NOWHERE\\K"},
      {"frob", "HKCU\\K"},
      {"delete", "HKCU", "/f"},
  };
  for (const auto& args : bad) {
    Result r = kwreg(args);
    EXPECT_EQ(r.exitCode, 1) << args[0] << " " << args.back();
    // rfind from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(r.out.rfind("ERROR: ", 0), 0u) << r.out;
  }
  reg::UniqueKey k;
  // The refused add commands must not have created the key on their way to the error.
  EXPECT_EQ(reg::openKey(reg::CurrentUser, u"K", reg::KeyRead, k.put()), err::FileNotFound);
}

TEST_F(KwregTest, WatchReportsAChangeMadeByAnotherProcess) {
  ASSERT_EQ(kwreg({"add", "HKLM\\SOFTWARE\\Render"}).exitCode, 0);
  Result watched;
  std::atomic<bool> finished{false};
  // The helper returns only when its child exits, so the watcher needs its own thread. It ends
  // after one change, the default count, or with an error after 20 seconds.
  std::thread watcher([&] {
    watched = kwreg({"watch", "HKLM\\SOFTWARE\\Render", "/s", "/timeout", "20"});
    finished = true;
  });
  // The watcher prints nothing we can wait on from here, so keep changing the
  // key until it has seen a change.
  for (int i = 0; i < 200 && !finished; ++i) {
    // Writes below the watched key, which is noticed because of /s. The number differs in each
    // round, and /f avoids the question about overwriting.
    Result r = kwreg({"add", "HKLM\\SOFTWARE\\Render\\{E1}", "/v", "N", "/t", "REG_DWORD", "/d", std::to_string(i), "/f"});
    ASSERT_EQ(r.exitCode, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // watched is written by the other thread and may be read only after the join.
  watcher.join();
  EXPECT_EQ(watched.exitCode, 0);
  EXPECT_EQ(watched.out, "Watching HKEY_LOCAL_MACHINE\\SOFTWARE\\Render\nChanged: HKEY_LOCAL_MACHINE\\SOFTWARE\\Render\n");
}

}  // namespace
}  // namespace kwtest
