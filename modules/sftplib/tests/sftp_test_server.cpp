#include "modules/sftplib/tests/sftp_test_server.h"

#include <arpa/inet.h>
#include <crypt.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>

#include "modules/sftplib/sftplib.h"
#include "platform/process.h"
#include "platform/thread.h"

namespace kwtest {

namespace {

const char* const kSshd = "/usr/sbin/sshd";
const char* const kSshKeygen = "/usr/bin/ssh-keygen";

void run(const std::string& program, const std::vector<std::string>& args) {
  kwplat::SpawnRequest request;
  request.program = program;
  request.args = args;
  const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  request.stdoutFd = devNull;
  request.stderrFd = devNull;
  pid_t pid = -1;
  const uint32_t rc = kwplat::spawnProcess(request, &pid);
  ::close(devNull);
  int exitCode = -1;
  if (rc != 0 || kwplat::waitProcess(pid, exitCode) != 0 || exitCode != 0)
    throw std::runtime_error("could not run " + program);
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// "ssh-ed25519 AAAA... comment" -> "ssh-ed25519 AAAA..."
std::string keyOfPublicLine(const std::string& line) {
  const size_t first = line.find(' ');
  const size_t second = line.find(' ', first + 1);
  return line.substr(0, second);
}

sockaddr_in socketAddress(const std::string& address, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
  return a;
}

bool canConnect(const std::string& address, uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in a = socketAddress(address, port);
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

int listenOn(const std::string& address, uint16_t& port, int backlog = 16) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a = socketAddress(address, 0);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot listen on " + address);
  }
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// getpw*_r: other threads of a test may ask at the same time.
bool hasUser(uid_t uid) {
  passwd pw{};
  passwd* found = nullptr;
  char buffer[4096];
  return ::getpwuid_r(uid, &pw, buffer, sizeof buffer, &found) == 0 && found;
}
bool hasUser(const std::string& name) {
  passwd pw{};
  passwd* found = nullptr;
  char buffer[4096];
  return ::getpwnam_r(name.c_str(), &pw, buffer, sizeof buffer, &found) == 0 && found;
}

// A user id no account of the machine has.
uid_t unusedUid() {
  for (uid_t uid = 61000; uid < 65000; ++uid)
    if (!hasUser(uid)) return uid;
  throw std::runtime_error("no free user id");
}

std::string passwordHash(const std::string& password) {
  auto data = std::make_unique<crypt_data>();
  const char* hash = ::crypt_r(password.c_str(), "$6$kwsftptest$", data.get());
  if (!hash || hash[0] != '$') throw std::runtime_error("crypt failed");
  return hash;
}

// Copies of /etc/passwd and /etc/shadow with the account added, and where
// they go.
std::vector<std::pair<std::string, std::string>> writeAccountFiles(const std::string& dir,
                                                                   const PasswordAccount& account,
                                                                   const std::string& home) {
  if (hasUser(account.name)) throw std::runtime_error("the machine has an account " + account.name);
  const gid_t gid = 65534;  // nogroup: the account needs no group of its own
  const std::string passwdCopy = dir + "/passwd";
  const std::string shadowCopy = dir + "/shadow";
  {
    std::ofstream out(passwdCopy);
    out << readFile("/etc/passwd") << account.name << ":x:" << unusedUid() << ":" << gid << "::" << home
        << ":/usr/sbin/nologin\n";
  }
  {
    // Changed today, no maximum age: sshd does not ask for a new password.
    const long today = static_cast<long>(std::time(nullptr) / 86400);
    std::ofstream out(shadowCopy);
    out << readFile("/etc/shadow") << account.name << ":" << passwordHash(account.password) << ":" << today
        << ":0:::::\n";
  }
  std::filesystem::permissions(passwdCopy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                               std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
  std::filesystem::permissions(shadowCopy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  return {{passwdCopy, "/etc/passwd"}, {shadowCopy, "/etc/shadow"}};
}

}  // namespace

bool runWithFilesOverlaid(const std::vector<std::pair<std::string, std::string>>& overlays,
                          const std::function<void()>& work, std::string* why) {
  std::string failure;
  const auto fail = [&](const std::string& step) { failure = step + ": " + std::strerror(errno); };
  std::exception_ptr thrown;
  // Namespaces belong to a thread: only this one moves, and it ends after the
  // work (the namespace lives on while something started here runs).
  std::thread worker = kwplat::startThread([&] {
    if (::geteuid() != 0) {
      failure = "not running as root";
      return;
    }
    if (::unshare(CLONE_NEWNS) != 0) return fail("unshare(CLONE_NEWNS)");
    // Before any mount: a shared root would carry the overlays back to the
    // machine's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return fail("making mounts private");
    for (const auto& [file, path] : overlays)
      if (::mount(file.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) return fail("bind-mounting " + path);
    try {
      work();
    } catch (...) {
      thrown = std::current_exception();
    }
  });
  worker.join();
  if (thrown) std::rethrow_exception(thrown);
  if (!failure.empty()) {
    if (why) *why = failure;
    return false;
  }
  return true;
}

std::string whyNoPrivateMounts() {
  static const std::string reason = [] {
    std::string why;
    return runWithFilesOverlaid({}, [] {}, &why) ? std::string() : why;
  }();
  return reason;
}

SftpLibrary::SftpLibrary() {
  if (initializeSftp() != sftp::kOk) throw std::runtime_error("initializeSftp failed");
}
SftpLibrary::~SftpLibrary() { finalizeSftp(); }

std::string patternBytes(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  std::mt19937 gen(seed);
  size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    const uint32_t v = gen();
    std::memcpy(&bytes[i], &v, 4);
  }
  for (; i < size; ++i) bytes[i] = static_cast<char>(gen());
  return bytes;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

uint16_t freePort(const std::string& address) {
  uint16_t port = 0;
  ::close(listenOn(address, port));
  return port;
}

ScratchFolder::ScratchFolder(const char* prefix) {
  std::string templ = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

const SftpClientKey& SftpClientKey::get() {
  static const SftpClientKey key = [] {
    static ScratchFolder folder("sftpkey");
    const std::string file = folder.path() + "/client_rsa";
    SftpClientKey k;
    k.passPhrase = "abcdefg";
    run(kSshKeygen, {"-q", "-t", "rsa", "-b", "2048", "-m", "PEM", "-N", k.passPhrase, "-C", "", "-f", file});
    k.publicKey = trimmed(readFile(file + ".pub"));
    k.privateKey = readFile(file);
    return k;
  }();
  return key;
}

SftpTestServer::SftpTestServer(const std::string& address) : address_(address) { start(nullptr); }

SftpTestServer::SftpTestServer(const std::string& address, const PasswordAccount& account) : address_(address) {
  start(&account);
}

pid_t SftpTestServer::spawnSshd(const std::string& config) const {
  kwplat::SpawnRequest request;
  request.program = kSshd;
  request.args = {"-D", "-e", "-f", config};
  const int logFd = ::open((folder_.path() + "/sshd.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  request.stderrFd = logFd;
  pid_t pid = -1;
  const uint32_t rc = kwplat::spawnProcess(request, &pid);
  ::close(logFd);
  if (rc != 0) throw std::runtime_error("cannot start sshd");
  return pid;
}

void SftpTestServer::start(const PasswordAccount* account) {
  const std::string dir = folder_.path();
  served_ = dir + "/home";
  std::filesystem::create_directories(served_ + "/upload");
  run(kSshKeygen, {"-q", "-t", "ed25519", "-N", "", "-C", "", "-f", dir + "/host_ed25519"});
  run(kSshKeygen, {"-q", "-t", "ed25519", "-N", "", "-C", "", "-f", dir + "/other_ed25519"});
  {
    std::ofstream keys(dir + "/authorized_keys");
    keys << SftpClientKey::get().publicKey << "\n";
  }
  if (::geteuid() == 0) ::mkdir("/run/sshd", 0755);
  std::vector<std::pair<std::string, std::string>> overlays;
  if (account) {
    // The account's session runs as that account: it must reach the served
    // folder through ours (the files themselves are world-readable).
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                          std::filesystem::perms::others_exec);
    overlays = writeAccountFiles(dir, *account, served_);
  }

  for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
    port_ = freePort(address_);
    const std::string config = dir + "/sshd_config";
    {
      std::ofstream c(config);
      c << "ListenAddress " << address_ << ":" << port_ << "\n"
        << "HostKey " << dir << "/host_ed25519\n"
        << "PidFile none\n"
        << "UsePAM no\n"
        << "PermitRootLogin yes\n"
        << "PasswordAuthentication yes\n"
        << "KbdInteractiveAuthentication no\n"
        << "PubkeyAuthentication yes\n"
        // libssh2 1.10 signs an RSA login with ssh-rsa (SHA-1) only.
        << "PubkeyAcceptedAlgorithms +ssh-rsa\n"
        << "AuthorizedKeysFile " << dir << "/authorized_keys\n"
        << "StrictModes no\n"
        << "MaxStartups 64\n"
        << "AllowTcpForwarding no\n"
        << "X11Forwarding no\n"
        << "PrintMotd no\n"
        << "Subsystem sftp internal-sftp\n"
        // Read-only, starting in the served folder, like an update server.
        << "ForceCommand internal-sftp -R -d " << served_ << "\n";
    }
    pid_t pid = -1;
    if (account) {
      std::string why;
      if (!runWithFilesOverlaid(overlays, [&] { pid = spawnSshd(config); }, &why))
        throw std::runtime_error("cannot give sshd its own accounts: " + why);
      if (pid < 0) throw std::runtime_error("cannot start sshd");
    } else {
      pid = spawnSshd(config);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool up = false;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) break;  // it died: the port was taken
      if (canConnect(address_, port_)) {
        up = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (up) pid_ = pid;
  }
  if (pid_ < 0) throw std::runtime_error("sshd did not start: " + log());
  const auto entry = [&](const std::string& pubFile) {
    return "[" + address_ + "]:" + std::to_string(port_) + " " + keyOfPublicLine(trimmed(readFile(pubFile)));
  };
  hostKeyLine_ = entry(dir + "/host_ed25519.pub");
  otherKeyLine_ = entry(dir + "/other_ed25519.pub");
}

SftpTestServer::~SftpTestServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int exitCode = 0;
    (void)kwplat::waitProcess(pid_, exitCode);
  }
}

std::string SftpTestServer::host() const { return address_ + ":" + std::to_string(port_); }
std::string SftpTestServer::knownHosts() const { return hostKeyLine_ + "\n"; }
std::string SftpTestServer::otherKnownHosts() const { return otherKeyLine_ + "\n"; }
const std::string& SftpTestServer::servedFolder() const { return served_; }
std::string SftpTestServer::log() const { return readFile(folder_.path() + "/sshd.log"); }

std::string SftpTestServer::userName() const {
  // getpwuid_r: tests ask from several threads at once.
  passwd pw{};
  passwd* found = nullptr;
  char buffer[4096];
  return ::getpwuid_r(::geteuid(), &pw, buffer, sizeof buffer, &found) == 0 && found ? found->pw_name : "root";
}

void SftpTestServer::putFile(const std::string& relativePath, const std::string& bytes) const {
  const std::filesystem::path path = std::filesystem::path(served_) / relativePath;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void SftpTestServer::putFile(const std::string& relativePath, size_t size, uint32_t seed) const {
  putFile(relativePath, patternBytes(size, seed));
}

TcpRelay::TcpRelay(const std::string& address, const std::string& targetAddress, uint16_t targetPort,
                   Options options)
    : address_(address), targetAddress_(targetAddress), targetPort_(targetPort), options_(options) {
  listenFd_ = listenOn(address_, port_);
  if (::pipe2(stopPipe_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  acceptThread_ = kwplat::startThread([this] { acceptLoop(); });
}

TcpRelay::~TcpRelay() {
  stop_ = true;
  const char byte = 0;
  (void)!::write(stopPipe_[1], &byte, 1);
  acceptThread_.join();
  std::vector<std::thread> links;
  {
    std::lock_guard lock(mutex_);
    links.swap(links_);
  }
  for (auto& t : links) t.join();
  ::close(listenFd_);
  ::close(stopPipe_[0]);
  ::close(stopPipe_[1]);
}

std::string TcpRelay::host() const { return address_ + ":" + std::to_string(port_); }

void TcpRelay::acceptLoop() {
  for (;;) {
    pollfd p[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) continue;
    if (p[1].revents) return;
    const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::lock_guard lock(mutex_);
    links_.push_back(kwplat::startThread([this, client] { pump(client); }));
  }
}

void TcpRelay::pump(int client) {
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in a = socketAddress(targetAddress_, targetPort_);
  if (::connect(server, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    ::close(server);
    ::close(client);
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  uint64_t fromServer = 0;  // passed on to the client
  std::string waiting;      // taken from the server, not passed on yet
  char buffer[16384];
  bool open = true;
  bool serverOpen = true;
  while (open && !stop_) {
    const bool holding = held_;
    // Without a hold the server is read only as fast as the client is served.
    const bool readServer = serverOpen && (holding || waiting.empty());
    pollfd p[3] = {{client, POLLIN, 0}, {readServer ? server : -1, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    const int ready = ::poll(p, 3, !holding && !waiting.empty() ? 0 : 100);
    if (ready > 0 && p[2].revents) break;
    if (ready > 0 && p[0].revents) {
      const ssize_t n = ::read(client, buffer, sizeof buffer);
      if (n <= 0 || ::send(server, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) != n) open = false;
      if (n > 0) bytesFromClients_ += static_cast<uint64_t>(n);
    }
    if (open && ready > 0 && p[1].revents) {
      size_t want = sizeof buffer;
      if (options_.bytesPerSecond && !holding) want = std::min<size_t>(want, 4096);
      const ssize_t n = ::read(server, buffer, want);
      if (n <= 0) {
        serverOpen = false;
      } else {
        waiting.append(buffer, static_cast<size_t>(n));
        bytesFromServer_ += static_cast<uint64_t>(n);
      }
    }
    if (!open || holding) continue;
    if (waiting.empty()) {
      if (!serverOpen) break;
      continue;
    }
    size_t pass = std::min<size_t>(waiting.size(), options_.bytesPerSecond ? 4096 : sizeof buffer);
    if (options_.cutAfterBytes && fromServer + pass >= options_.cutAfterBytes) {
      pass = static_cast<size_t>(options_.cutAfterBytes - fromServer);
      open = false;
    }
    if (pass && ::send(client, waiting.data(), pass, MSG_NOSIGNAL) != static_cast<ssize_t>(pass)) {
      open = false;
      break;
    }
    waiting.erase(0, pass);
    fromServer += pass;
    if (options_.bytesPerSecond) {
      // Hold the link until the bytes so far fit the rate.
      const auto due = start + std::chrono::microseconds(fromServer * 1'000'000 / options_.bytesPerSecond);
      while (!stop_ && std::chrono::steady_clock::now() < due)
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            due - std::chrono::steady_clock::now(), std::chrono::milliseconds(20)));
    }
  }
  ::close(server);
  ::close(client);
}

SilentListener::SilentListener(const std::string& address) : address_(address) { fd_ = listenOn(address_, port_); }
SilentListener::~SilentListener() { ::close(fd_); }
std::string SilentListener::host() const { return address_ + ":" + std::to_string(port_); }

FullListener::FullListener(const std::string& address) : address_(address) {
  fd_ = listenOn(address_, port_, 0);
  const sockaddr_in a = socketAddress(address_, port_);
  // A backlog of 0 holds one connection; the second waits for room as well.
  for (int i = 0; i < 2; ++i) {
    const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    (void)::connect(c, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    queued_.push_back(c);
  }
  // The first is in the queue once its handshake is through.
  for (int i = 0; i < 200; ++i) {
    pollfd p{queued_[0], POLLOUT, 0};
    if (::poll(&p, 1, 10) > 0) break;
  }
}
FullListener::~FullListener() {
  for (int c : queued_) ::close(c);
  ::close(fd_);
}
std::string FullListener::host() const { return address_ + ":" + std::to_string(port_); }

}  // namespace kwtest
