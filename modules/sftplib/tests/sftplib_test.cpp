// sftplib against real OpenSSH servers on loopback addresses.
#include "modules/sftplib/sftplib.h"

#include <gtest/gtest.h>
#include <netdb.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include "common/log.h"
#include "common/tests/log_test_support.h"
#include "modules/sftplib/tests/sftp_test_server.h"
#include "platform/text.h"
#include "platform/thread.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using kwtest::SftpClientKey;
using kwtest::SftpTestServer;

struct RecordedProgress : DownloadProgressCallbacks {
  std::vector<std::pair<int64_t, int64_t>> calls;
  std::atomic<bool>* stopAfterFirst = nullptr;
  void onProgress(int64_t done, int64_t total) override {
    calls.emplace_back(done, total);
    if (stopAfterFirst) stopAfterFirst->store(true);
  }
};

using kwtest::CapturedLog;

class SftpLibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(initializeSftp(), sftp::kOk);
    sftp::setStepTimeoutMs(sftp::kStepTimeoutMs);
  }
  void TearDown() override {
    finalizeSftp();
    sftp::setStepTimeoutMs(sftp::kStepTimeoutMs);
  }

  struct Login {
    std::string user, password, publicKey, privateKey, passPhrase, knownHosts;
  };
  Login goodLogin(const SftpTestServer& server) const {
    const SftpClientKey& key = SftpClientKey::get();
    return {server.userName(), "", key.publicKey, key.privateKey, key.passPhrase, server.knownHosts()};
  }
  Login keyLogin() const {
    const SftpClientKey& key = SftpClientKey::get();
    return {"root", "", key.publicKey, key.privateKey, key.passPhrase, ""};
  }
  int connect(const std::string& host, const Login& l, FtpInterface** out, std::atomic<bool>* stop = nullptr) {
    return connectSftp(out, host, l.user, l.password, l.publicKey, l.privateKey, l.passPhrase, stop ? stop : &stop_,
                       l.knownHosts);
  }
  // Connects, downloads and disconnects; the connect result when it fails.
  int fetch(const SftpTestServer& server, const std::string& remote, const std::string& local,
            DownloadProgressCallbacks* progress = nullptr, std::atomic<bool>* stop = nullptr) {
    FtpInterface* ftp = nullptr;
    const int rc = connect(server.host(), goodLogin(server), &ftp, stop);
    if (rc != sftp::kOk) return 1000 + rc;
    setSftpProgressCallbacks(ftp, progress);
    const int result = downloadSftpFile(ftp, remote, local);
    disconnectSftp(ftp);
    return result;
  }

  kwtest::ScratchFolder local_;
  std::atomic<bool> stop_{false};
};

TEST_F(SftpLibTest, DownloadsAFileWithProgressFromZeroToTheSizeOncePerBlock) {
  SftpTestServer server;
  const size_t size = 5 * sftp::kReadBlockBytes + 123;
  server.putFile("upload/package.bin", size, 7);
  RecordedProgress progress;
  const std::string target = local_.path() + "/package.bin";
  ASSERT_EQ(fetch(server, "upload/package.bin", target, &progress), sftp::kOk) << server.log();
  EXPECT_EQ(kwtest::readFile(target), kwtest::patternBytes(size, 7));
  ASSERT_GE(progress.calls.size(), 2u);
  EXPECT_EQ(progress.calls.front(), std::make_pair(int64_t{0}, int64_t(size)));
  EXPECT_EQ(progress.calls.back(), std::make_pair(int64_t(size), int64_t(size)));
  for (size_t i = 1; i < progress.calls.size(); ++i) {
    EXPECT_GT(progress.calls[i].first, progress.calls[i - 1].first);
    EXPECT_LE(progress.calls[i].first - progress.calls[i - 1].first, int64_t(sftp::kReadBlockBytes));
  }
}

TEST_F(SftpLibTest, ReplacesAnOlderLocalFile) {
  SftpTestServer server;
  server.putFile("upload/a.xml", "<new/>");
  const std::string target = local_.path() + "/a.xml";
  {
    std::ofstream old(target);
    old << "an older and much longer file";
  }
  ASSERT_EQ(fetch(server, "upload/a.xml", target), sftp::kOk);
  EXPECT_EQ(kwtest::readFile(target), "<new/>");
}

// Every way a connection can be refused, each with its code; nothing is left
// behind in the handle.
TEST_F(SftpLibTest, RefusedConnectionsEndWithTheirCodes) {
  SftpTestServer server;
  kwtest::SilentListener silent("127.0.0.6");
  const Login good = goodLogin(server);
  struct Case {
    const char* name;
    std::string host;
    Login login;
    int expected;
  };
  Login wrongKey = good;
  wrongKey.knownHosts = server.otherKnownHosts();
  Login noEntry = good;
  noEntry.knownHosts = "";
  Login otherHostsEntry = good;  // the right key, but listed for another name
  otherHostsEntry.knownHosts = "127.0.0.9 " + server.knownHosts().substr(server.knownHosts().find(' ') + 1);
  Login wrongPassPhrase = good;
  wrongPassPhrase.passPhrase = "gfedcba";
  Login wrongUser = good;
  wrongUser.user = "nobodyhere01";
  Login wrongPassword = good;
  wrongPassword.password = "not-the-password";
  const std::vector<Case> cases = {
      {"host key of another server", server.host(), wrongKey, sftp::kSshFailed},
      {"no known-hosts entry", server.host(), noEntry, sftp::kSshFailed},
      {"key listed for another host", server.host(), otherHostsEntry, sftp::kSshFailed},
      {"wrong pass phrase", server.host(), wrongPassPhrase, sftp::kSshFailed},
      {"unknown user", server.host(), wrongUser, sftp::kSshFailed},
      {"wrong password", server.host(), wrongPassword, sftp::kSshFailed},
      {"nothing listening", "127.0.0.5:" + std::to_string(kwtest::freePort("127.0.0.5")), good,
       sftp::kConnectFailed},
      {"name that does not resolve", "updates.x.invalid", good, sftp::kNoAddress},
      {"bad port", "127.0.0.2:99999", good, sftp::kNoAddress},
  };
  CapturedLog log(local_.path() + "/log.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FtpInterface* ftp = reinterpret_cast<FtpInterface*>(0x1);
    EXPECT_EQ(connect(c.host, c.login, &ftp), c.expected);
    EXPECT_EQ(ftp, reinterpret_cast<FtpInterface*>(0x1));
  }
  // Each refusal is logged; no pass phrase, password or key line is.
  const std::string logged = log.text();
  EXPECT_NE(logged.find("ssh login failed on "), std::string::npos) << logged;
  const std::string privateKeyLine = good.privateKey.substr(good.privateKey.find("\n\n") + 2, 40);
  for (const std::string& secret : {good.passPhrase, wrongPassPhrase.passPhrase, wrongPassword.password,
                                    privateKeyLine, good.publicKey.substr(8, 40)})
    EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
  // And the right settings do log in.
  FtpInterface* ftp = nullptr;
  ASSERT_EQ(connect(server.host(), good, &ftp), sftp::kOk) << server.log();
  disconnectSftp(ftp);
}

// Update servers that let an account log in with its password: the right one
// gets the files, anything else is refused as a failed login.
TEST_F(SftpLibTest, PasswordLoginOfAnAccountOfTheServer) {
  if (const std::string why = kwtest::whyNoPrivateMounts(); !why.empty())
    GTEST_SKIP() << "the test account needs a private mount namespace: " << why;
  const kwtest::PasswordAccount account{"velupdtest01", "Pw-" + std::to_string(::getpid()) + "-x7"};
  SftpTestServer server("127.0.0.2", account);
  server.putFile("upload/package.bin", 3 * sftp::kReadBlockBytes + 5, 21);
  const Login byPassword = {account.name, account.password, "", "", "", server.knownHosts()};
  Login wrongPassword = byPassword;
  wrongPassword.password = account.password + "y";
  Login emptyPassword = byPassword;  // falls back to a key login without a key
  emptyPassword.password = "";
  Login otherUser = byPassword;
  otherUser.user = "velupdtest02";
  Login wrongHostKey = byPassword;  // the password is never sent to such a server
  wrongHostKey.knownHosts = server.otherKnownHosts();
  struct Case {
    const char* name;
    Login login;
    int expected;
  };
  const std::vector<Case> cases = {
      {"the account's password", byPassword, sftp::kOk},
      {"another password", wrongPassword, sftp::kSshFailed},
      {"no password and no key", emptyPassword, sftp::kSshFailed},
      {"the password with another account name", otherUser, sftp::kSshFailed},
      {"the password to a server with another host key", wrongHostKey, sftp::kSshFailed},
  };
  CapturedLog log(local_.path() + "/log.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FtpInterface* ftp = nullptr;
    const int rc = connect(server.host(), c.login, &ftp);
    EXPECT_EQ(rc, c.expected) << server.log();
    if (rc != sftp::kOk) continue;
    const std::string target = local_.path() + "/package.bin";
    EXPECT_EQ(downloadSftpFile(ftp, "upload/package.bin", target), sftp::kOk) << server.log();
    disconnectSftp(ftp);
    EXPECT_EQ(kwtest::readFile(target), kwtest::patternBytes(3 * sftp::kReadBlockBytes + 5, 21));
  }
  // The server took the password for that account, not a key for root.
  EXPECT_NE(server.log().find("Accepted password for " + account.name), std::string::npos) << server.log();
  // The failed logins are logged, the passwords tried are not.
  const std::string logged = log.text();
  EXPECT_NE(logged.find("ssh login failed on "), std::string::npos) << logged;
  EXPECT_NE(logged.find("host key of "), std::string::npos) << logged;
  EXPECT_EQ(logged.find(account.password), std::string::npos) << logged;
}

// Only an IPv4 address is used. The names come from a hosts file of this test
// (Debian's own lines included), seen only by the thread that looks them up.
TEST_F(SftpLibTest, NamesAreLookedUpForIPv4Only) {
  if (const std::string why = kwtest::whyNoPrivateMounts(); !why.empty())
    GTEST_SKIP() << "the test's hosts file needs a private mount namespace: " << why;
  const std::string hosts = local_.path() + "/hosts";
  std::ofstream(hosts) << "127.0.0.1 localhost\n"
                       << "::1 localhost ip6-localhost ip6-loopback\n"
                       << "fd00::29 updates-v6only.invalid\n"
                       << "127.0.0.5 updates-v4.invalid\n";
  const std::string port = std::to_string(kwtest::freePort("127.0.0.5"));
  struct Case {
    const char* name;
    std::string host;
    int expected;
  };
  const std::vector<Case> cases = {
      // Connecting to the IPv6 address would fail as a connection (3).
      {"a name with an IPv6 address only", "updates-v6only.invalid:" + port, sftp::kNoAddress},
      {"a name with an IPv4 address", "updates-v4.invalid:" + port, sftp::kConnectFailed},
      // glibc gives Debian's IPv6 loopback name 127.0.0.1 for an IPv4 lookup,
      // so it is not a name without an IPv4 address.
      {"Debian's IPv6 loopback name", "ip6-localhost:" + std::to_string(kwtest::freePort("127.0.0.1")),
       sftp::kConnectFailed},
  };
  std::string why;
  ASSERT_TRUE(kwtest::runWithFilesOverlaid(
      {{hosts, "/etc/hosts"}},
      [&] {
        // The lookup sees the test's file: the IPv6-only name exists.
        addrinfo hints{};
        hints.ai_family = AF_INET6;
        addrinfo* answer = nullptr;
        ASSERT_EQ(::getaddrinfo("updates-v6only.invalid", nullptr, &hints, &answer), 0);
        ::freeaddrinfo(answer);
        for (const Case& c : cases) {
          SCOPED_TRACE(c.name);
          FtpInterface* ftp = nullptr;
          EXPECT_EQ(connect(c.host, keyLogin(), &ftp), c.expected);
          EXPECT_EQ(ftp, nullptr);
        }
      },
      &why))
      << why;
}

TEST_F(SftpLibTest, ASilentServerEndsTheHandshakeAtTheWatchdogWithoutSpinning) {
  kwtest::SilentListener silent("127.0.0.6");
  sftp::setStepTimeoutMs(1000);
  rusage before{}, after{};
  ::getrusage(RUSAGE_THREAD, &before);
  FtpInterface* ftp = nullptr;
  EXPECT_EQ(connect(silent.host(), keyLogin(), &ftp), sftp::kSshFailed);
  ::getrusage(RUSAGE_THREAD, &after);
  const auto cpuUs = [](const rusage& r) {
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1'000'000LL + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
  };
  // Waiting a second on the socket costs next to nothing; retrying EAGAIN at
  // once would burn the whole second.
  EXPECT_LT(cpuUs(after) - cpuUs(before), 300'000);
}

TEST_F(SftpLibTest, AStopWhileConnectingEndsTheConnectionAsStopped) {
  kwtest::SilentListener silent("127.0.0.6");
  std::atomic<bool> stop{false};
  auto stopper = kwplat::startTask([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
  });
  FtpInterface* ftp = nullptr;
  // The watchdog keeps its full limit: only the stop can end this in time.
  EXPECT_EQ(connect(silent.host(), keyLogin(), &ftp, &stop), sftp::kStopped);
  stopper.get();
}

// A server whose accept queue is full drops the TCP handshake, and a blocking
// connect would go on retrying it for two minutes: the stop ends it as stopped,
// and the step's limit as a failed connection.
TEST_F(SftpLibTest, AConnectionThatIsNeverAcceptedEndsAtAStopOrAtTheLimit) {
  kwtest::FullListener full("127.0.0.7");
  const std::string host = full.host();
  std::atomic<bool> stop{false};
  const auto started = std::chrono::steady_clock::now();
  auto stopper = kwplat::startTask([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
  });
  FtpInterface* ftp = nullptr;
  EXPECT_EQ(connect(host, keyLogin(), &ftp, &stop), sftp::kStopped);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  stopper.get();
  std::printf("stop after 200 ms while connecting: returned after %lld ms\n", static_cast<long long>(ms.count()));
  // Generous for a loaded machine; without the stop it takes minutes.
  EXPECT_LT(ms.count(), 10000);
  EXPECT_EQ(ftp, nullptr);

  sftp::setStepTimeoutMs(300);
  EXPECT_EQ(connect(host, keyLogin(), &ftp), sftp::kConnectFailed);
  EXPECT_EQ(ftp, nullptr);
}

TEST_F(SftpLibTest, DownloadFailuresEndWithTheirCodesAndLogLines) {
  SftpTestServer server;
  server.putFile("upload/empty.bin", "");
  server.putFile("upload/some.bin", 1000, 3);
  struct Case {
    const char* name;
    std::string remote;
    std::string local;
    int expected;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"missing remote file", "upload/missing.bin", local_.path() + "/a", sftp::kTransferFailed,
       "libssh2_sftp_open failed"},
      {"empty remote file", "upload/empty.bin", local_.path() + "/b", sftp::kNotReady,
       "libssh2_sftp_fstat_ex failed, last error: "},
      {"local folder missing", "upload/some.bin", local_.path() + "/no/such/folder/c", sftp::kTransferFailed,
       "could not create the local file "},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedLog log(local_.path() + "/log" + std::to_string(++n) + ".txt");
    EXPECT_EQ(fetch(server, c.remote, c.local), c.expected);
    EXPECT_NE(log.text().find(c.logged), std::string::npos) << c.logged;
  }
  EXPECT_FALSE(std::filesystem::exists(local_.path() + "/b"));
}

TEST_F(SftpLibTest, AStopAfterTheFirstBlockEndsStoppedWithAShortFile) {
  SftpTestServer server;
  const size_t size = 8u << 20;
  server.putFile("upload/big.bin", size, 11);
  std::atomic<bool> stop{false};
  RecordedProgress progress;
  progress.stopAfterFirst = &stop;
  const std::string target = local_.path() + "/big.bin";
  EXPECT_EQ(fetch(server, "upload/big.bin", target, &progress, &stop), sftp::kStopped);
  EXPECT_LT(std::filesystem::file_size(target), size);
  EXPECT_LE(progress.calls.size(), 2u);
}

TEST_F(SftpLibTest, ALinkCutMidFileEndsAsAShortTransfer) {
  SftpTestServer server;
  const size_t size = 4u << 20;
  server.putFile("upload/big.bin", size, 5);
  const auto colon = server.host().rfind(':');
  kwtest::TcpRelay relay("127.0.0.4", "127.0.0.2", static_cast<uint16_t>(std::stoi(server.host().substr(colon + 1))),
                         {0, 1u << 20});
  Login login = goodLogin(server);
  // The relay's address must carry the server's key in the known hosts.
  login.knownHosts = "[127.0.0.4]:" + std::to_string(relay.port()) + server.knownHosts().substr(
                                                                          server.knownHosts().find(' '));
  sftp::setStepTimeoutMs(2000);
  FtpInterface* ftp = nullptr;
  ASSERT_EQ(connect(relay.host(), login, &ftp), sftp::kOk);
  const int rc = downloadSftpFile(ftp, "upload/big.bin", local_.path() + "/big.bin");
  disconnectSftp(ftp);
  EXPECT_EQ(rc, sftp::kTransferFailed);
  EXPECT_LT(std::filesystem::file_size(local_.path() + "/big.bin"), size);
}

// A relay in front of a server whose answers to the download's reads are held
// back from the moment the first read is asked for, so a test sees how much
// the client asked for before it had any answer.
class HeldPipeline {
 public:
  HeldPipeline(SftpTestServer& server, const std::string& remote, size_t size, uint32_t seed)
      : server_(server),
        relay_("127.0.0.4", "127.0.0.2",
               static_cast<uint16_t>(std::stoi(server.host().substr(server.host().rfind(':') + 1))), {}) {
    server.putFile(remote, size, seed);
  }
  std::string knownHosts() const {
    return "[127.0.0.4]:" + std::to_string(relay_.port()) +
           server_.knownHosts().substr(server_.knownHosts().find(' '));
  }
  kwtest::TcpRelay& relay() { return relay_; }

  // Holds the relay at the first progress report, which comes right before
  // the first read.
  struct Progress : RecordedProgress {
    HeldPipeline* owner = nullptr;
    std::atomic<uint64_t> heldFrom{0};
    std::atomic<bool> holding{false};
    void onProgress(int64_t done, int64_t total) override {
      if (calls.empty()) {
        heldFrom = owner->relay_.bytesFromServer();
        owner->relay_.hold(true);
        holding = true;
      }
      RecordedProgress::onProgress(done, total);
    }
  };
  // Waits (generously) until the server has answered at least `bytes` of
  // reads that the relay still holds.
  bool waitHeld(const Progress& progress, uint64_t bytes) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (progress.holding && relay_.bytesFromServer() - progress.heldFrom >= bytes) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  SftpTestServer& server_;
  kwtest::TcpRelay relay_;
};

// The server stops sending in the middle of the file (a relay that forwards
// nothing more): the read step ends at its limit with code 3 and the file is short.
TEST_F(SftpLibTest, ADownloadThatStallsMidFileEndsAtTheReadStepsLimit) {
  SftpTestServer server;
  const size_t size = 8u << 20;
  HeldPipeline pipeline(server, "upload/stall.bin", size, 11);
  struct HoldLater : RecordedProgress {
    kwtest::TcpRelay* relay = nullptr;
    std::chrono::steady_clock::time_point heldAt;
    void onProgress(int64_t done, int64_t total) override {
      if (calls.size() == 3) {
        relay->hold(true);
        heldAt = std::chrono::steady_clock::now();
      }
      RecordedProgress::onProgress(done, total);
    }
  } progress;
  progress.relay = &pipeline.relay();
  Login login = goodLogin(server);
  login.knownHosts = pipeline.knownHosts();
  FtpInterface* ftp = nullptr;
  ASSERT_EQ(connect(pipeline.relay().host(), login, &ftp), sftp::kOk);
  sftp::setStepTimeoutMs(1000);
  setSftpProgressCallbacks(ftp, &progress);
  const int rc = downloadSftpFile(ftp, "upload/stall.bin", local_.path() + "/stall.bin");
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - progress.heldAt).count();
  disconnectSftp(ftp);
  pipeline.relay().hold(false);
  std::printf("stalled mid-file: ended %lld ms after the stall with %d\n", static_cast<long long>(ms), rc);
  EXPECT_EQ(rc, sftp::kConnectFailed) << "a read step's watchdog";
  ASSERT_GE(progress.calls.size(), 3u) << "the stall came after the first blocks";
  EXPECT_GE(ms, 1000) << "not before the step's limit";
  EXPECT_LT(ms, 30000);
  EXPECT_LT(std::filesystem::file_size(local_.path() + "/stall.bin"), size);
}

TEST_F(SftpLibTest, ReadsAreAskedForFarAheadAndTheFileStillArrivesExactly) {
  SftpTestServer server;
  const size_t size = (8u << 20) + 4321;
  HeldPipeline pipeline(server, "upload/big.bin", size, 17);
  Login login = goodLogin(server);
  login.knownHosts = pipeline.knownHosts();
  FtpInterface* ftp = nullptr;
  ASSERT_EQ(connect(pipeline.relay().host(), login, &ftp), sftp::kOk);
  HeldPipeline::Progress progress;
  progress.owner = &pipeline;
  setSftpProgressCallbacks(ftp, &progress);
  const std::string target = local_.path() + "/big.bin";
  auto download = kwplat::startTask([&] { return downloadSftpFile(ftp, "upload/big.bin", target); });
  // One block's worth of requests would stop at 128 KiB; the client keeps
  // megabytes asked for before a single answer has reached it.
  const bool deep = pipeline.waitHeld(progress, 3u << 19);
  pipeline.relay().hold(false);
  EXPECT_TRUE(deep) << "held answers: " << pipeline.relay().bytesFromServer() - progress.heldFrom;
  const int rc = download.get();
  disconnectSftp(ftp);
  ASSERT_EQ(rc, sftp::kOk);
  EXPECT_EQ(kwtest::readFile(target), kwtest::patternBytes(size, 17));
  ASSERT_GE(progress.calls.size(), 2u);
  EXPECT_EQ(progress.calls.front(), std::make_pair(int64_t(0), int64_t(size)));
  EXPECT_EQ(progress.calls.back(), std::make_pair(int64_t(size), int64_t(size)));
  for (size_t i = 1; i < progress.calls.size(); ++i) {
    EXPECT_GT(progress.calls[i].first, progress.calls[i - 1].first);
    EXPECT_LE(progress.calls[i].first - progress.calls[i - 1].first, int64_t(sftp::kReadBlockBytes));
  }
}

// The server answers in order, so an orderly close after a stop would wait for
// every read still in flight (here: for ever, as the relay passes nothing on).
TEST_F(SftpLibTest, AStopWithManyReadsInFlightEndsWithoutWaitingForThemAndLeaksNothing) {
  SftpTestServer server;
  const size_t size = 16u << 20;
  HeldPipeline pipeline(server, "upload/big.bin", size, 23);
  Login login = goodLogin(server);
  login.knownHosts = pipeline.knownHosts();
  std::atomic<bool> stop{false};
  FtpInterface* ftp = nullptr;
  ASSERT_EQ(connect(pipeline.relay().host(), login, &ftp, &stop), sftp::kOk);
  HeldPipeline::Progress progress;
  progress.owner = &pipeline;
  setSftpProgressCallbacks(ftp, &progress);
  const std::string target = local_.path() + "/big.bin";
  auto download = kwplat::startTask([&] {
    const int rc = downloadSftpFile(ftp, "upload/big.bin", target);
    disconnectSftp(ftp);
    return rc;
  });
  ASSERT_TRUE(pipeline.waitHeld(progress, 1u << 20));
  const uint64_t asked = pipeline.relay().bytesFromClients();
  stop = true;
  const bool ended = download.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  pipeline.relay().hold(false);
  ASSERT_TRUE(ended) << "the stop waited for the reads in flight";
  EXPECT_EQ(download.get(), sftp::kStopped);
  // Not even a close request: whatever the client sends now is answered only
  // after every read in flight.
  EXPECT_EQ(pipeline.relay().bytesFromClients(), asked);
  EXPECT_EQ(std::filesystem::file_size(target), 0u);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the cut session left blocks behind";
#endif
  // The server is none the worse for it.
  const std::string again = local_.path() + "/again.bin";
  ASSERT_EQ(fetch(server, "upload/big.bin", again), sftp::kOk);
  EXPECT_EQ(std::filesystem::file_size(again), size);
}

TEST_F(SftpLibTest, CallsWithoutAHandleOrBeforeInitialisationAreRefused) {
  EXPECT_EQ(stopSftpDownload(nullptr), sftp::kNotReady);
  EXPECT_EQ(downloadSftpFile(nullptr, "upload/x", local_.path() + "/x"), sftp::kNotReady);
  EXPECT_EQ(connectSftp(nullptr, "127.0.0.2", "u", "", "", "", "", &stop_, ""), sftp::kNotReady);
  finalizeSftp();
  FtpInterface* ftp = nullptr;
  EXPECT_EQ(connectSftp(&ftp, "127.0.0.2", "u", "", "", "", "", &stop_, ""), sftp::kNotReady);
  EXPECT_EQ(downloadSftpFile(reinterpret_cast<FtpInterface*>(&stop_), "upload/x", local_.path() + "/x"),
            sftp::kNotReady);
  EXPECT_EQ(stopSftpDownload(nullptr), sftp::kNotReady);
  ASSERT_EQ(initializeSftp(), sftp::kOk);
}

TEST_F(SftpLibTest, TwoDownloadsRunAtOnceOnTwoThreads) {
  SftpTestServer a("127.0.0.2"), b("127.0.0.3");
  a.putFile("upload/f.bin", 300000, 1);
  b.putFile("upload/f.bin", 300000, 2);
  auto fa = kwplat::startTask([&] { return fetch(a, "upload/f.bin", local_.path() + "/a.bin"); });
  auto fb = kwplat::startTask([&] { return fetch(b, "upload/f.bin", local_.path() + "/b.bin"); });
  EXPECT_EQ(fa.get(), sftp::kOk);
  EXPECT_EQ(fb.get(), sftp::kOk);
  EXPECT_EQ(kwtest::readFile(local_.path() + "/a.bin"), kwtest::patternBytes(300000, 1));
  EXPECT_EQ(kwtest::readFile(local_.path() + "/b.bin"), kwtest::patternBytes(300000, 2));
}

}  // namespace
