// Downloads one file of each size (64 and 256 MiB unless given) from a
// loopback sshd with sftplib (progress receiver on, as the update downloader
// uses it), with OpenSSH's `sftp` client and with `curl sftp://` (libcurl over
// the same libssh2), and prints each one's throughput, wall time and CPU time
// (the clients' own, with their children) and sftplib's ratio to the other two.
// Then the cost of the watchdog and the progress calls on their own: the
// bookkeeping sftplib does around every block (the downloader's progress call
// with its queued signal to the GUI thread, and once per network read the
// step's watchdog armed and disarmed), timed in a loop without the network and
// set against the time a block took in the largest download, and the watchdog
// thread's own CPU time. Then the package check's SHA-256 of the largest file beside
// `sha256sum` and `openssl dgst -sha256`, and the server choice's latency: two
// servers with a 1 MiB test file, one behind a relay at 1 MB/s, from
// chooseServer to serverChosen and to the loser's end.
// Usage: sftp_bench [MiB ...]
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/update/package_check.h"
#include "app/update/update_downloader.h"
#include "app/update/update_server_chooser.h"
#include "modules/sftplib/sftplib.h"
#include "modules/sftplib/tests/sftp_test_server.h"
#include "modules/sftplib/watchdog_timer.h"
#include "platform/process.h"

namespace {

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double cpuSeconds(int who = RUSAGE_SELF) {
  rusage r{};
  ::getrusage(who, &r);
  return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

struct Run {
  bool ok = false;
  double wall = 0;  // seconds
  double cpu = 0;   // seconds
};

// Runs a client program to its end, its output into `outputPath` (dropped when
// empty): its wall time and the CPU time of it and every process it waited for
// (ssh below sftp).
Run runClient(const std::string& program, const std::vector<std::string>& args,
              std::optional<std::vector<std::string>> environment = std::nullopt,
              const std::string& outputPath = "") {
  kwplat::SpawnRequest request;
  request.program = program;
  request.args = args;
  request.environment = std::move(environment);
  const int devNull = outputPath.empty() ? ::open("/dev/null", O_WRONLY | O_CLOEXEC)
                                         : ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  request.stdoutFd = devNull;
  Run run;
  const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = -1;
  int exitCode = -1;
  run.ok = kwplat::spawnProcess(request, &pid) == 0 && kwplat::waitProcess(pid, exitCode) == 0 && exitCode == 0;
  run.wall = seconds(std::chrono::steady_clock::now() - t0);
  run.cpu = cpuSeconds(RUSAGE_CHILDREN) - cpu0;
  ::close(devNull);
  return run;
}

struct CountingProgress : DownloadProgressCallbacks {
  int64_t calls = 0;
  void onProgress(int64_t, int64_t) override { ++calls; }
};

// Nanoseconds per block of the bookkeeping alone (best of five rounds): one
// progress call per block, and one armed and disarmed watchdog step around a
// network read that returns at once for every kNetworkReadBytes.
double bookkeepingNsPerBlock(DownloadProgressCallbacks& progress, int64_t blocks) {
  constexpr int64_t kBlocksPerRead = int64_t(sftp::kNetworkReadBytes / sftp::kReadBlockBytes);
  sftp::WatchdogTimer timer;
  double best = 1e300;
  std::atomic<int64_t> sink{0};
  for (int round = 0; round < 5; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int64_t b = 0; b < blocks; ++b) {
      progress.onProgress(b * int64_t(sftp::kReadBlockBytes), blocks * int64_t(sftp::kReadBlockBytes));
      if (b % kBlocksPerRead == 0) sink += sftp::runWithWatchdog(timer, sftp::stepTimeoutMs(), [&] { return b; });
    }
    best = std::min(best, seconds(std::chrono::steady_clock::now() - t0) * 1e9 / double(blocks));
    QCoreApplication::processEvents();  // the GUI thread's side, not timed
  }
  return best;
}

// CPU seconds a second of a watchdog timer's own thread (its 100 ms tick),
// armed as during a step, less what the process spends idle without one.
double watchdogThreadCpuPerSecond() {
  const auto idleCpu = [](bool withTimer) {
    // Made before the measure: its start (a thread and its signal stack) is
    // paid once per connection, not per second.
    std::unique_ptr<sftp::WatchdogTimer> timer;
    if (withTimer) {
      timer = std::make_unique<sftp::WatchdogTimer>();
      timer->start(sftp::stepTimeoutMs());
    }
    const double cpu0 = cpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return (cpuSeconds() - cpu0) / 2;
  };
  const double idle = idleCpu(false);
  return std::max(0.0, idleCpu(true) - idle);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::vector<size_t> sizesMib;
  for (int i = 1; i < argc; ++i) sizesMib.push_back(std::strtoul(argv[i], nullptr, 10));
  if (sizesMib.empty()) sizesMib = {64, 256};
  kwtest::SftpTestServer server("127.0.0.2");
  kwtest::ScratchFolder local("sftpbench");
  const auto& key = kwtest::SftpClientKey::get();
  const std::string host = server.host();
  const std::string port = host.substr(host.rfind(':') + 1);
  const std::string user = server.userName();
  kwtest::SftpLibrary library;

  // The reference clients log in with the same key (a copy without its pass
  // phrase, as a batch run cannot type one) and check the same known-hosts
  // line: OpenSSH's from the file given, curl's from the home folder given.
  const std::string keyCopy = local.path() + "/client_key";
  std::ofstream(keyCopy) << key.privateKey;
  std::ofstream(keyCopy + ".pub") << key.publicKey << "\n";
  std::filesystem::permissions(keyCopy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  if (!runClient("/usr/bin/ssh-keygen", {"-q", "-p", "-P", key.passPhrase, "-N", "", "-f", keyCopy}).ok) {
    std::fprintf(stderr, "could not unlock the key copy\n");
    return 1;
  }
  const std::string knownHosts = local.path() + "/known_hosts";
  std::ofstream(knownHosts) << server.knownHosts();
  const std::string curlHome = local.path() + "/curlhome";
  std::filesystem::create_directories(curlHome + "/.ssh");
  std::filesystem::copy_file(knownHosts, curlHome + "/.ssh/known_hosts");

  std::printf("server: OpenSSH sshd on %s (loopback); CPU is the client's own\n", host.c_str());
  size_t largestSize = 0;
  int64_t blocks = 0;   // of the largest download
  double blockNs = 0;   // a block's time in it
  for (const size_t mib : sizesMib) {
    const size_t size = mib << 20;
    server.putFile("upload/big.bin", size, 1);
    const std::string remote = server.servedFolder() + "/upload/big.bin";

    CountingProgress progress;
    std::atomic<bool> stop{false};
    Run ours;
    const double cpu0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    FtpInterface* ftp = nullptr;
    int rc = connectSftp(&ftp, host, user, "", key.publicKey, key.privateKey, key.passPhrase, &stop,
                         server.knownHosts());
    if (rc == sftp::kOk) {
      setSftpProgressCallbacks(ftp, &progress);
      rc = downloadSftpFile(ftp, "upload/big.bin", local.path() + "/ours.bin");
      disconnectSftp(ftp);
    }
    ours.wall = seconds(std::chrono::steady_clock::now() - t0);
    ours.cpu = cpuSeconds() - cpu0;
    ours.ok = rc == sftp::kOk && std::filesystem::file_size(local.path() + "/ours.bin") == size;
    if (!ours.ok) {
      std::fprintf(stderr, "sftplib download failed: %d\n", rc);
      return 1;
    }
    // The largest download stays for the hash.
    if (size >= largestSize) {
      largestSize = size;
      std::filesystem::rename(local.path() + "/ours.bin", local.path() + "/largest.bin");
    } else {
      std::filesystem::remove(local.path() + "/ours.bin");
    }

    std::ofstream(local.path() + "/batch") << "get upload/big.bin " << local.path() << "/openssh.bin\n";
    Run openssh = runClient("/usr/bin/sftp", {"-q", "-b", local.path() + "/batch", "-i", keyCopy, "-P", port, "-o",
                                              "IdentitiesOnly=yes", "-o", "PubkeyAcceptedAlgorithms=+ssh-rsa", "-o",
                                              "UserKnownHostsFile=" + knownHosts, "-o",
                                              "StrictHostKeyChecking=yes", user + "@127.0.0.2"});
    openssh.ok = openssh.ok && std::filesystem::file_size(local.path() + "/openssh.bin") == size;
    std::filesystem::remove(local.path() + "/openssh.bin");

    Run curl = runClient("/usr/bin/curl",
                         {"-s", "-S", "--key", keyCopy, "--pubkey", keyCopy + ".pub", "-u", user + ":", "-o",
                          local.path() + "/curl.bin", "sftp://127.0.0.2:" + port + remote},
                         std::vector<std::string>{"HOME=" + curlHome, "PATH=/usr/bin:/bin"});
    curl.ok = curl.ok && std::filesystem::exists(local.path() + "/curl.bin") &&
              std::filesystem::file_size(local.path() + "/curl.bin") == size;
    std::filesystem::remove(local.path() + "/curl.bin");

    const double mb = double(size) / 1e6;
    const auto line = [&](const char* name, const Run& r) {
      if (r.ok)
        std::printf("  %-14s %7.1f MB/s  %6.2f s  %6.2f CPU s\n", name, mb / r.wall, r.wall, r.cpu);
      else
        std::printf("  %-14s failed\n", name);
    };
    std::printf("file: %zu MiB\n", mib);
    line("sftplib", ours);
    line("OpenSSH sftp", openssh);
    line("curl sftp://", curl);
    std::printf("  (sftplib: watchdog per step, %lld progress calls)\n", static_cast<long long>(progress.calls));
    if (openssh.ok) std::printf("  ratio sftplib / OpenSSH: %.2f\n", openssh.wall / ours.wall);
    if (curl.ok) std::printf("  ratio sftplib / curl:    %.2f\n", curl.wall / ours.wall);
    if (!openssh.ok || !curl.ok) return 1;
    if (progress.calls > blocks) {
      blocks = progress.calls;  // one call per block of the download
      blockNs = ours.wall * 1e9 / double(blocks);
    }
  }

  // The watchdog and progress on their own. The progress receiver is the
  // program's downloader, its signal queued to an object of this thread as the
  // update manager's is to the GUI thread.
  UpdateDownloader downloader("", {}, "", "");
  QObject gui;
  int64_t percentEvents = 0;
  QObject::connect(&downloader, &UpdateDownloader::downloadProgress, &gui, [&] { ++percentEvents; },
                   Qt::QueuedConnection);
  const double perBlock = bookkeepingNsPerBlock(downloader, std::max<int64_t>(blocks, 4096));
  const double threadCpu = watchdogThreadCpuPerSecond();
  const double downloadNs = blockNs * double(blocks);
  std::printf("per block (%lld blocks): download %.0f ns, watchdog + progress %.0f ns (%lld progress signals delivered)\n",
              static_cast<long long>(blocks), blockNs, perBlock, static_cast<long long>(percentEvents));
  std::printf("watchdog thread: %.1f us CPU per second\n", threadCpu * 1e6);
  std::printf("watchdog and progress cost: %.3f %% of the download time (target below 1 %%)\n",
              100.0 * (perBlock * double(blocks) + threadCpu * downloadNs) / downloadNs);

  // SHA-256 of the largest file: the package check's against the two programs.
  {
    const std::string file = local.path() + "/largest.bin";
    const double mb = double(largestSize) / 1e6;
    std::string ourHex;
    const double cpu0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = computeFileSha256(file, ourHex);
    Run ours{rc == 0, seconds(std::chrono::steady_clock::now() - t0), cpuSeconds() - cpu0};
    const std::string out = local.path() + "/digest.txt";
    Run sha256sum = runClient("/usr/bin/sha256sum", {file}, std::nullopt, out);
    const std::string sha256sumHex = kwtest::readFile(out).substr(0, 64);
    Run openssl = runClient("/usr/bin/openssl", {"dgst", "-sha256", "-r", file}, std::nullopt, out);
    const std::string opensslHex = kwtest::readFile(out).substr(0, 64);
    std::printf("SHA-256 of %zu MiB:\n", largestSize >> 20);
    const auto line = [&](const char* name, const Run& r, bool same) {
      std::printf("  %-20s %7.1f MB/s  %6.2f s  %6.2f CPU s%s\n", name, mb / r.wall, r.wall, r.cpu,
                  same ? "" : "  (another digest!)");
    };
    line("package check (EVP)", ours, true);
    line("sha256sum", sha256sum, sha256sum.ok && sha256sumHex == ourHex);
    line("openssl dgst", openssl, openssl.ok && opensslHex == ourHex);
    std::printf("  ratio package check / sha256sum: %.2f, / openssl: %.2f\n", sha256sum.wall / ours.wall,
                openssl.wall / ours.wall);
    if (!ours.ok || sha256sumHex != ourHex || opensslHex != ourHex) return 1;
  }

  // The server choice: a direct server against one behind a 1 MB/s relay.
  {
    kwtest::SftpTestServer slow("127.0.0.3");
    const std::string testFile = kwtest::patternBytes(1 << 20, 5);
    server.putFile("upload/download-speed-test-file.bin", testFile);
    slow.putFile("upload/download-speed-test-file.bin", testFile);
    const std::string slowHost = slow.host();
    kwtest::TcpRelay relay("127.0.0.4", "127.0.0.3",
                           static_cast<uint16_t>(std::stoul(slowHost.substr(slowHost.rfind(':') + 1))),
                           {1000 * 1000, 0});
    const std::string slowKnownHosts = slow.knownHosts();
    UpdateLogin login{user, "", key.publicKey, key.privateKey, key.passPhrase,
                      server.knownHosts() + "[127.0.0.4]:" + std::to_string(relay.port()) +
                          slowKnownHosts.substr(slowKnownHosts.find(' '))};
    UpdateServerChooser chooser;
    QString winner;
    std::chrono::steady_clock::time_point chosenAt;
    QObject::connect(&chooser, &UpdateServerChooser::serverChosen, [&](const QString& name) {
      winner = name;
      chosenAt = std::chrono::steady_clock::now();
    });
    const auto t0 = std::chrono::steady_clock::now();
    chooser.chooseServer({host, relay.host()}, login);
    while (chooser.pendingMeasurements() > 0 &&
           std::chrono::steady_clock::now() - t0 < std::chrono::seconds(120)) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(1);
    }
    const auto ended = std::chrono::steady_clock::now();
    if (winner.isEmpty() || chooser.pendingMeasurements() > 0) {
      std::fprintf(stderr, "the server choice did not end with a server\n");
      return 1;
    }
    std::printf("server choice (1 MiB test file, one server behind a 1 MB/s relay): %s chosen after %.0f ms, the "
                "other stopped %.0f ms later\n",
                winner.toStdString() == host ? "the direct server" : "THE THROTTLED SERVER",
                seconds(chosenAt - t0) * 1e3, seconds(ended - chosenAt) * 1e3);
  }
  return 0;
}
