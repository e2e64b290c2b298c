// Downloads one 64 MiB file from a loopback sshd with sftplib (progress
// receiver on, as the update downloader uses it) and with OpenSSH's `sftp`
// client, and prints both throughputs, their ratio and sftplib's CPU time.
// Usage: sftp_bench [MiB]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "modules/sftplib/sftplib.h"
#include "modules/sftplib/tests/sftp_test_server.h"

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

}  // namespace

int main(int argc, char** argv) {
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
  return 0;
}
