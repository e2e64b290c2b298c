// Downloads one 64 MiB file from a loopback sshd with sftplib (progress
// receiver on, as the update downloader uses it) and with OpenSSH's `sftp`
// client, and prints both throughputs, their ratio and sftplib's CPU time.
// Then the cost of the watchdog and the progress calls on their own: the
// bookkeeping sftplib does around every block read (arming and disarming the
// step's watchdog, the downloader's progress call with its queued signal to
// the GUI thread), timed in a loop without the network and set against the
// time a block took in the download, and the watchdog thread's own CPU time.
// Usage: sftp_bench [MiB]
#include <sys/resource.h>

#include <QCoreApplication>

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
#include <string>

#include "app/update/update_downloader.h"
#include "modules/sftplib/sftplib.h"
#include "modules/sftplib/tests/sftp_test_server.h"
#include "modules/sftplib/watchdog_timer.h"

namespace {

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double cpuSeconds() {
  rusage r{};
  ::getrusage(RUSAGE_SELF, &r);
  return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

struct CountingProgress : DownloadProgressCallbacks {
  int64_t calls = 0;
  void onProgress(int64_t, int64_t) override { ++calls; }
};

// Nanoseconds per block of the bookkeeping alone (best of five rounds): one
// progress call and one armed and disarmed watchdog step around a read that
// returns at once.
double bookkeepingNsPerBlock(DownloadProgressCallbacks& progress, int64_t blocks) {
  sftp::WatchdogTimer timer;
  double best = 1e300;
  std::atomic<int64_t> sink{0};
  for (int round = 0; round < 5; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int64_t b = 0; b < blocks; ++b) {
      progress.onProgress(b * int64_t(sftp::kReadBlockBytes), blocks * int64_t(sftp::kReadBlockBytes));
      sink += sftp::runWithWatchdog(timer, sftp::stepTimeoutMs(), [&] { return b; });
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
  const size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
  const size_t size = mib << 20;
  kwtest::SftpTestServer server("127.0.0.2");
  server.putFile("upload/big.bin", size, 1);
  kwtest::ScratchFolder local("sftpbench");
  const auto& key = kwtest::SftpClientKey::get();
  const std::string host = server.host();
  const std::string port = host.substr(host.rfind(':') + 1);

  // sftplib.
  kwtest::SftpLibrary library;
  std::atomic<bool> stop{false};
  CountingProgress progress;
  const double cpu0 = cpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  FtpInterface* ftp = nullptr;
  int rc = connectSftp(&ftp, host, server.userName(), "", key.publicKey, key.privateKey, key.passPhrase, &stop,
                       server.knownHosts());
  if (rc == sftp::kOk) {
    setSftpProgressCallbacks(ftp, &progress);
    rc = downloadSftpFile(ftp, "upload/big.bin", local.path() + "/ours.bin");
    disconnectSftp(ftp);
  }
  const double ours = seconds(std::chrono::steady_clock::now() - t0);
  const double oursCpu = cpuSeconds() - cpu0;
  if (rc != sftp::kOk || std::filesystem::file_size(local.path() + "/ours.bin") != size) {
    std::fprintf(stderr, "sftplib download failed: %d\n", rc);
    return 1;
  }

  // OpenSSH's client with the same key (a copy without its pass phrase, as a
  // batch run cannot type one) and the same known-hosts line.
  const std::string keyCopy = local.path() + "/client_key";
  std::ofstream(keyCopy) << key.privateKey;
  std::filesystem::permissions(keyCopy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const std::string unlock = "ssh-keygen -q -p -P " + key.passPhrase + " -N '' -f '" + keyCopy + "' > /dev/null";
  std::ofstream(local.path() + "/known_hosts") << server.knownHosts();
  std::ofstream(local.path() + "/batch") << "get upload/big.bin " << local.path() << "/theirs.bin\n";
  const std::string sftpCommand = "sftp -q -b '" + local.path() + "/batch' -i '" + keyCopy + "' -P " + port +
                                  " -o IdentitiesOnly=yes -o PubkeyAcceptedAlgorithms=+ssh-rsa -o UserKnownHostsFile='" +
                                  local.path() + "/known_hosts' -o StrictHostKeyChecking=yes " + server.userName() +
                                  "@127.0.0.2 > /dev/null";
  if (std::system(unlock.c_str()) != 0) return 1;
  const auto t1 = std::chrono::steady_clock::now();
  const int sftpRc = std::system(sftpCommand.c_str());
  const double theirs = seconds(std::chrono::steady_clock::now() - t1);
  if (sftpRc != 0 || std::filesystem::file_size(local.path() + "/theirs.bin") != size) {
    std::fprintf(stderr, "OpenSSH sftp failed\n");
    return 1;
  }

  const double mb = double(size) / 1e6;
  std::printf("file: %zu MiB from %s (loopback)\n", mib, host.c_str());
  std::printf("sftplib (watchdog per step, %lld progress calls): %.1f MB/s, %.2f s, %.2f CPU s\n",
              static_cast<long long>(progress.calls), mb / ours, ours, oursCpu);
  std::printf("OpenSSH sftp:                                    %.1f MB/s, %.2f s\n", mb / theirs, theirs);
  std::printf("ratio sftplib / OpenSSH: %.2f\n", theirs / ours);

  // The watchdog and progress on their own. The progress receiver is the
  // program's downloader, its signal queued to an object of this thread as the
  // update manager's is to the GUI thread.
  UpdateDownloader downloader("", {}, "", "");
  QObject gui;
  int64_t percentEvents = 0;
  QObject::connect(&downloader, &UpdateDownloader::downloadProgress, &gui, [&] { ++percentEvents; },
                   Qt::QueuedConnection);
  const int64_t blocks = progress.calls;  // one call per read of the download
  const double perBlock = bookkeepingNsPerBlock(downloader, std::max<int64_t>(blocks, 4096));
  const double blockNs = ours * 1e9 / double(blocks);
  const double threadCpu = watchdogThreadCpuPerSecond();
  std::printf("per read (%lld reads): download %.0f ns, watchdog + progress %.0f ns (%lld progress signals delivered)\n",
              static_cast<long long>(blocks), blockNs, perBlock, static_cast<long long>(percentEvents));
  std::printf("watchdog thread: %.1f us CPU per second\n", threadCpu * 1e6);
  std::printf("watchdog and progress cost: %.3f %% of the download time (target below 1 %%)\n",
              100.0 * (perBlock * double(blocks) + threadCpu * ours * 1e9) / (ours * 1e9));
  return 0;
}
