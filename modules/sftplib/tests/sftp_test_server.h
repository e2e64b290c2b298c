// Real SFTP servers for the tests: OpenSSH's sshd (Debian's openssh-server),
// started by the test on a free port of a loopback address, with a throw-away
// host key, the test's client key and a folder of its own. Nothing of the
// machine's ssh setup is read or changed (only the empty privilege-separation
// folder /run/sshd is made when missing, as sshd needs it when run as root).
//
// Also: a TCP relay that can throttle or cut a link, a listener that accepts
// connections and never says a word, and private copies of system files (an
// account with a password, a hosts file) seen only by what a test runs in a
// mount namespace of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace kwtest {

// sftplib initialised for the life of a test (the update manager does this
// itself in the program).
struct SftpLibrary {
  SftpLibrary();
  ~SftpLibrary();
};

// The client key pair the tests log in with: RSA in PEM form, encrypted with
// AES-128-CBC under a pass phrase of seven letters. Made once per process.
struct SftpClientKey {
  std::string publicKey;   // one OpenSSH line
  std::string privateKey;  // PEM text
  std::string passPhrase;
  static const SftpClientKey& get();
};

// A folder removed with its contents at the end.
class ScratchFolder {
 public:
  explicit ScratchFolder(const char* prefix = "sftptest");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Runs `work` on a thread of its own in a new mount namespace, with each file
// of `overlays` (our file, the system path it hides) bind-mounted over its
// path. Mounts are made private first, so nothing reaches the machine's own
// namespace; processes started by `work` stay in the new one. False with the
// reason in `why` (and `work` not run) when this process may not do that: not
// root, or no mount namespaces.
bool runWithFilesOverlaid(const std::vector<std::pair<std::string, std::string>>& overlays,
                          const std::function<void()>& work, std::string* why);

// Empty when runWithFilesOverlaid can work here, else why not.
std::string whyNoPrivateMounts();

// An account that exists only for one test server: its sshd sees it through
// copies of /etc/passwd and /etc/shadow laid over the real ones in a private
// mount namespace, so the machine's accounts stay as they are.
struct PasswordAccount {
  std::string name;
  std::string password;
};

class SftpTestServer {
 public:
  // Starts sshd on `address` (a 127.x.y.z address) and a free port.
  explicit SftpTestServer(const std::string& address = "127.0.0.2");
  // The same, with an account that logs in with its password and is served
  // the same folder (needs what runWithFilesOverlaid needs).
  SftpTestServer(const std::string& address, const PasswordAccount& account);
  ~SftpTestServer();
  SftpTestServer(const SftpTestServer&) = delete;
  SftpTestServer& operator=(const SftpTestServer&) = delete;

  bool running() const { return pid_ > 0; }
  std::string host() const;        // "address:port"
  std::string knownHosts() const;  // the known_hosts line of this server's key
  // A known_hosts line that names this server with some other key.
  std::string otherKnownHosts() const;
  std::string userName() const;
  const std::string& servedFolder() const;  // remote relative paths start here
  // Writes a file below the served folder (folders made as needed).
  void putFile(const std::string& relativePath, const std::string& bytes) const;
  void putFile(const std::string& relativePath, size_t size, uint32_t seed) const;
  std::string log() const;

 private:
  void start(const PasswordAccount* account);
  // Starts sshd with `config`, in the calling thread's mount namespace.
  pid_t spawnSshd(const std::string& config) const;

  ScratchFolder folder_;
  std::string address_;
  uint16_t port_ = 0;
  std::string served_;
  std::string hostKeyLine_;
  std::string otherKeyLine_;
  pid_t pid_ = -1;
};

// Bytes of a given size from a seed, the same on every call.
std::string patternBytes(size_t size, uint32_t seed);
std::string readFile(const std::string& path);

// A free TCP port on the address (bound once and released).
uint16_t freePort(const std::string& address);

// Forwards every connection to a target; the server-to-client direction can be
// throttled, held back, and links can be cut after a number of bytes from the
// server.
class TcpRelay {
 public:
  struct Options {
    uint64_t bytesPerSecond = 0;  // 0: as fast as it goes
    uint64_t cutAfterBytes = 0;   // 0: never
  };
  TcpRelay(const std::string& address, const std::string& targetAddress, uint16_t targetPort, Options options);
  ~TcpRelay();
  std::string host() const;  // "address:port"
  uint16_t port() const { return port_; }
  // While held, what the server sends is taken in and kept by the relay; on
  // release it is passed on (throttled as set), then the link runs as before.
  void hold(bool held) { held_ = held; }
  // Bytes taken in from the server so far, over every link.
  uint64_t bytesFromServer() const { return bytesFromServer_; }
  // Bytes clients sent to the server so far, over every link.
  uint64_t bytesFromClients() const { return bytesFromClients_; }

 private:
  void acceptLoop();
  void pump(int client);

  std::string address_;
  std::string targetAddress_;
  uint16_t targetPort_;
  Options options_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  int stopPipe_[2] = {-1, -1};
  std::atomic<bool> stop_{false};
  std::atomic<bool> held_{false};
  std::atomic<uint64_t> bytesFromServer_{0};
  std::atomic<uint64_t> bytesFromClients_{0};
  std::thread acceptThread_;
  std::mutex mutex_;
  std::vector<std::thread> links_;
};

// Accepts TCP connections and never answers.
class SilentListener {
 public:
  explicit SilentListener(const std::string& address);
  ~SilentListener();
  std::string host() const;

 private:
  std::string address_;
  int fd_ = -1;
  uint16_t port_ = 0;
};

// Listens with an accept queue that is full and never accepts: the TCP
// handshake of every further connection is dropped, so a connect waits.
class FullListener {
 public:
  explicit FullListener(const std::string& address);
  ~FullListener();
  std::string host() const;

 private:
  std::string address_;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::vector<int> queued_;
};

}  // namespace kwtest
