#include "modules/sftplib/sftplib.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libssh2.h>
#include <libssh2_sftp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "common/log.h"
#include "modules/sftplib/watchdog_timer.h"

namespace {

std::atomic<bool> sftpInitialized{false};
std::atomic<uint64_t> stepLimitMs{sftp::kStepTimeoutMs};

// Longest single wait on the socket: the step looks at its watchdog and the stop
// flag between waits.
constexpr int kSocketWaitSliceMs = 100;
// Closing a remote file, the channel or the session waits at most this many
// slices for the server: one that stopped answering must not hold the thread.
constexpr int kCloseTries = 50;

std::u16string wide(const std::string& text) {
  std::u16string out;
  KW::utf8ToWide(out, text.c_str());
  return out;
}

bool stopRequested(const FtpInterface* ftp) {
  return ftp->stopFlag && ftp->stopFlag->load(std::memory_order_relaxed);
}

// Waits until the socket is ready in the directions the session is blocked on.
void waitSocket(const FtpInterface* ftp) {
  pollfd p{ftp->socket, 0, 0};
  const int dir = libssh2_session_block_directions(ftp->session);
  if (dir & LIBSSH2_SESSION_BLOCK_INBOUND) p.events |= POLLIN;
  if (dir & LIBSSH2_SESSION_BLOCK_OUTBOUND) p.events |= POLLOUT;
  if (p.events == 0) p.events = POLLIN;
  ::poll(&p, 1, kSocketWaitSliceMs);
}

enum class StepEnd { Done, Expired, Stopped };

// Repeats `call` while libssh2 answers EAGAIN, waiting on the socket between
// tries, until it answers, the watchdog expires or a stop is asked for.
// `again(result)` says whether the result means EAGAIN.
template <class Call, class Again>
StepEnd retryStep(const FtpInterface* ftp, sftp::WatchdogTimer& timer, Call&& call, Again&& again) {
  return sftp::runWithWatchdog(timer, sftp::stepTimeoutMs(), [&] {
    for (;;) {
      if (!again(call())) return StepEnd::Done;
      if (timer.isExpired()) return StepEnd::Expired;
      if (stopRequested(ftp)) return StepEnd::Stopped;
      waitSocket(ftp);
    }
  });
}

void closeSocket(FtpInterface* ftp) {
  if (ftp->socket >= 0) ::close(ftp->socket);
  ftp->socket = -1;
}

// Ends the link at once, keeping the descriptor: from here every send and
// receive of the session fails without waiting, so closing the remote file,
// the channel and the session waits for nothing the server still has to send.
void cutLink(FtpInterface* ftp) {
  if (ftp->socket >= 0) ::shutdown(ftp->socket, SHUT_RDWR);
}

// Repeats a closing call of libssh2 while it answers EAGAIN. A server that has
// not let it finish after kCloseTries waits is cut off; the call then finishes
// at once and frees what it holds (given up on, it would keep it for good).
template <class Close>
void finishClosing(FtpInterface* ftp, Close&& close) {
  for (int tries = 0; close() == LIBSSH2_ERROR_EAGAIN && tries <= kCloseTries; ++tries) {
    if (tries == kCloseTries - 1) cutLink(ftp);
    waitSocket(ftp);
  }
}

void freeHandle(FtpInterface* ftp) {
  if (ftp->session) finishClosing(ftp, [ftp] { return libssh2_session_free(ftp->session); });
  closeSocket(ftp);
  delete ftp;
}

bool splitHost(const std::string& host, std::string& name, uint16_t& port) {
  name = host;
  port = 22;
  const size_t colon = host.rfind(':');
  if (colon == std::string::npos || host.find(':') != colon) return true;
  name = host.substr(0, colon);
  const std::string digits = host.substr(colon + 1);
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const unsigned long value = std::stoul(digits);
  if (value == 0 || value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

int knownHostKeyType(int hostKeyType) {
  switch (hostKeyType) {
    case LIBSSH2_HOSTKEY_TYPE_RSA: return LIBSSH2_KNOWNHOST_KEY_SSHRSA;
    case LIBSSH2_HOSTKEY_TYPE_DSS: return LIBSSH2_KNOWNHOST_KEY_SSHDSS;
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_256: return LIBSSH2_KNOWNHOST_KEY_ECDSA_256;
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_384: return LIBSSH2_KNOWNHOST_KEY_ECDSA_384;
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_521: return LIBSSH2_KNOWNHOST_KEY_ECDSA_521;
    case LIBSSH2_HOSTKEY_TYPE_ED25519: return LIBSSH2_KNOWNHOST_KEY_ED25519;
    default: return 0;
  }
}

// Whether the session's host key is the one listed for this host. Anything but
// an exact match (no entry, another key, unreadable list) fails closed.
bool hostKeyKnown(const FtpInterface* ftp, const std::string& name, const std::string& knownHosts) {
  size_t keyLength = 0;
  int keyType = 0;
  const char* key = libssh2_session_hostkey(ftp->session, &keyLength, &keyType);
  const int keyBits = knownHostKeyType(keyType);
  if (!key || keyLength == 0 || keyBits == 0) return false;
  std::unique_ptr<LIBSSH2_KNOWNHOSTS, decltype(&libssh2_knownhost_free)> hosts(
      libssh2_knownhost_init(ftp->session), libssh2_knownhost_free);
  if (!hosts) return false;
  size_t start = 0;
  while (start < knownHosts.size()) {
    size_t end = knownHosts.find('\n', start);
    if (end == std::string::npos) end = knownHosts.size();
    std::string line = knownHosts.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') continue;
    // A line libssh2 cannot read is skipped: it names no key we could trust.
    (void)libssh2_knownhost_readline(hosts.get(), line.data(), line.size(), LIBSSH2_KNOWNHOST_FILE_OPENSSH);
  }
  libssh2_knownhost* found = nullptr;
  const int check = libssh2_knownhost_checkp(hosts.get(), name.c_str(), ftp->port == 22 ? -1 : ftp->port, key,
                                             keyLength,
                                             LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW | keyBits,
                                             &found);
  return check == LIBSSH2_KNOWNHOST_CHECK_MATCH;
}

// The first IPv4 address of `name`. The system's resolver cannot be
// interrupted, so a name runs on a thread of its own that the caller waits for
// in slices, looking at the stop flag and the step's limit; one given up on
// finishes by itself and frees what it found. Expired: no address.
StepEnd lookUpAddress(const FtpInterface* ftp, const std::string& name, sockaddr_in& address) {
  address = sockaddr_in{};
  address.sin_family = AF_INET;
  if (::inet_pton(AF_INET, name.c_str(), &address.sin_addr) == 1) return StepEnd::Done;
  struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool found = false;
    sockaddr_in address{};
  };
  auto lookup = std::make_shared<Lookup>();
  try {
    std::thread([lookup, name] {
      addrinfo hints{};
      hints.ai_family = AF_INET;
      hints.ai_socktype = SOCK_STREAM;
      hints.ai_protocol = IPPROTO_TCP;
      addrinfo* answer = nullptr;
      const bool found = ::getaddrinfo(name.c_str(), nullptr, &hints, &answer) == 0 && answer;
      std::lock_guard lock(lookup->mutex);
      if (found) lookup->address = *reinterpret_cast<sockaddr_in*>(answer->ai_addr);
      if (answer) ::freeaddrinfo(answer);
      lookup->found = found;
      lookup->finished = true;
      lookup->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return StepEnd::Expired;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(sftp::stepTimeoutMs());
  std::unique_lock lock(lookup->mutex);
  const auto finished = [&] { return lookup->finished; };
  while (!lookup->done.wait_for(lock, std::chrono::milliseconds(kSocketWaitSliceMs), finished)) {
    if (stopRequested(ftp)) return StepEnd::Stopped;
    if (std::chrono::steady_clock::now() >= deadline) return StepEnd::Expired;
  }
  if (!lookup->found) return StepEnd::Expired;
  address = lookup->address;
  return StepEnd::Done;
}

// Connects without blocking, waiting in slices that look at the stop flag and
// the step's limit: a server whose accept queue is full drops the handshake,
// and a blocking connect would retry it for two minutes. `rc` is the connect
// error (0 when connected).
StepEnd connectSocket(const FtpInterface* ftp, const sockaddr_in& address, int& rc) {
  const int flags = ::fcntl(ftp->socket, F_GETFL);
  if (flags < 0 || ::fcntl(ftp->socket, F_SETFL, flags | O_NONBLOCK) < 0) {
    rc = errno;
    return StepEnd::Done;
  }
  rc = 0;
  if (::connect(ftp->socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) {
      rc = errno;
      return StepEnd::Done;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(sftp::stepTimeoutMs());
    for (;;) {
      pollfd p{ftp->socket, POLLOUT, 0};
      if (::poll(&p, 1, kSocketWaitSliceMs) > 0) break;
      if (stopRequested(ftp)) return StepEnd::Stopped;
      if (std::chrono::steady_clock::now() >= deadline) return StepEnd::Expired;
    }
    socklen_t length = sizeof rc;
    if (::getsockopt(ftp->socket, SOL_SOCKET, SO_ERROR, &rc, &length) != 0) rc = errno;
  }
  // libssh2 runs its own non-blocking mode on the session; the socket goes back
  // to what it was.
  (void)::fcntl(ftp->socket, F_SETFL, flags);
  return StepEnd::Done;
}

}  // namespace

namespace sftp {
void setStepTimeoutMs(uint64_t ms) { stepLimitMs = ms; }
uint64_t stepTimeoutMs() { return stepLimitMs.load(); }
}  // namespace sftp

int initializeSftp() {
  assert(!sftpInitialized && "!sftpInitialized");
  const int rc = libssh2_init(0);
  if (rc != 0) {
    KW::LogE() << "libssh2_init failed, err " << rc;
    return sftp::kInitFailed;
  }
  sftpInitialized = true;
  KW::LogI() << "sftp has been initialized";
  return sftp::kOk;
}

void finalizeSftp() {
  if (!sftpInitialized.exchange(false)) {
    KW::LogE() << "sftp not initialized";
    return;
  }
  libssh2_exit();
  KW::LogI() << "sftp has been finalized";
}

int connectSftp(FtpInterface** out, const std::string& host, const std::string& userName,
                const std::string& password, const std::string& publicKey, const std::string& privateKey,
                const std::string& passPhrase, std::atomic<bool>* stopFlag, const std::string& knownHosts) {
  if (!sftpInitialized || !out) {
    KW::LogE() << "sftp not initialized or incorrect ssh interface";
    return sftp::kNotReady;
  }
  auto* ftp = new FtpInterface;
  ftp->stopFlag = stopFlag;
  ftp->host = host;
  ftp->socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (ftp->socket < 0) {
    KW::LogE() << "could not create sftp socket";
    freeHandle(ftp);
    return sftp::kNotReady;
  }
  auto fail = [&](int code) {
    freeHandle(ftp);
    return code;
  };

  std::string name;
  if (!splitHost(host, name, ftp->port)) {
    KW::LogE() << "Couldn't get server's address for " << wide(host);
    return fail(sftp::kNoAddress);
  }
  sockaddr_in address{};
  const StepEnd lookup = lookUpAddress(ftp, name, address);
  if (lookup == StepEnd::Stopped) return fail(sftp::kStopped);
  if (lookup == StepEnd::Expired) {
    KW::LogE() << "Couldn't get server's address for " << wide(host);
    return fail(sftp::kNoAddress);
  }
  address.sin_port = htons(ftp->port);
  int rc = 0;
  const StepEnd connected = connectSocket(ftp, address, rc);
  if (connected == StepEnd::Stopped) return fail(sftp::kStopped);
  if (connected == StepEnd::Expired || rc != 0) {
    KW::LogE() << "connect failed: " << rc << " for server " << wide(host);
    return fail(sftp::kConnectFailed);
  }

  ftp->session = libssh2_session_init();
  if (!ftp->session) {
    KW::LogE() << "libssh2_session_init failed";
    return fail(sftp::kSessionFailed);
  }
  libssh2_session_set_blocking(ftp->session, 0);

  sftp::WatchdogTimer timer;
  auto eagain = [](int r) { return r == LIBSSH2_ERROR_EAGAIN; };
  const StepEnd handshake =
      retryStep(ftp, timer, [&] { return rc = libssh2_session_handshake(ftp->session, ftp->socket); }, eagain);
  if (handshake == StepEnd::Stopped) return fail(sftp::kStopped);
  if (handshake == StepEnd::Expired || rc != 0) {
    KW::LogE() << "ssh handshake failed with " << wide(host) << ", error " << rc;
    return fail(sftp::kSshFailed);
  }
  if (!hostKeyKnown(ftp, name, knownHosts)) {
    KW::LogE() << "host key of " << wide(host) << " is not the known one";
    return fail(sftp::kSshFailed);
  }
  const StepEnd login = retryStep(
      ftp, timer,
      [&] {
        if (!password.empty())
          return rc = libssh2_userauth_password_ex(ftp->session, userName.data(),
                                                   static_cast<unsigned>(userName.size()), password.data(),
                                                   static_cast<unsigned>(password.size()), nullptr);
        return rc = libssh2_userauth_publickey_frommemory(ftp->session, userName.data(), userName.size(),
                                                         publicKey.data(), publicKey.size(), privateKey.data(),
                                                         privateKey.size(), passPhrase.c_str());
      },
      eagain);
  if (login == StepEnd::Stopped) return fail(sftp::kStopped);
  if (login == StepEnd::Expired || rc != 0) {
    KW::LogE() << "ssh login failed on " << wide(host) << ", error " << rc;
    return fail(sftp::kSshFailed);
  }
  *out = ftp;
  return sftp::kOk;
}

void disconnectSftp(FtpInterface* ftp) {
  if (!sftpInitialized) {
    KW::LogE() << "sftp not initialized";
    return;
  }
  if (!ftp) return;
  if (ftp->session) {
    // Non-blocking: the goodbye is sent when the socket takes it, never waited for.
    libssh2_session_disconnect_ex(ftp->session, SSH_DISCONNECT_BY_APPLICATION, "Normal Shutdown", "");
  }
  freeHandle(ftp);
}

int stopSftpDownload(FtpInterface* ftp) {
  if (!sftpInitialized) {
    KW::LogE() << "sftp not initialized";
    return sftp::kNotReady;
  }
  if (!ftp) {
    KW::LogE() << "stopSftpDownload: pFtpInterface is null";
    return sftp::kNotReady;
  }
  if (ftp->stopFlag) ftp->stopFlag->store(true);
  return sftp::kOk;
}

void setSftpProgressCallbacks(FtpInterface* ftp, DownloadProgressCallbacks* progress) {
  if (ftp) ftp->progress = progress;
}

int downloadSftpFile(FtpInterface* ftp, const std::string& remotePath, const std::string& localPath) {
  if (!sftpInitialized) {
    KW::LogE() << "sftp not initialized";
    return sftp::kNotReady;
  }
  if (!ftp) return sftp::kNotReady;

  sftp::WatchdogTimer timer;
  const auto lastErrorIsEagain = [ftp](const void* r) {
    return r == nullptr && libssh2_session_last_errno(ftp->session) == LIBSSH2_ERROR_EAGAIN;
  };
  LIBSSH2_SFTP* channel = nullptr;
  StepEnd end = retryStep(ftp, timer, [&] { return channel = libssh2_sftp_init(ftp->session); }, lastErrorIsEagain);
  if (end == StepEnd::Stopped) {
    cutLink(ftp);
    return sftp::kStopped;
  }
  if (!channel) {
    KW::LogE() << "libssh2_sftp_init failed, last error: " << libssh2_session_last_errno(ftp->session);
    return sftp::kNotReady;
  }
  // Closes the remote file and the channel on every way out; cut first when the
  // server may still owe answers (see cutLink), so no way out waits for them.
  struct Teardown {
    FtpInterface* ftp;
    LIBSSH2_SFTP* channel;
    LIBSSH2_SFTP_HANDLE* remote = nullptr;
    bool cut = false;
    ~Teardown() {
      if (cut) cutLink(ftp);
      if (remote) finishClosing(ftp, [this] { return libssh2_sftp_close_handle(remote); });
      finishClosing(ftp, [this] { return libssh2_sftp_shutdown(channel); });
    }
  } teardown{ftp, channel};

  end = retryStep(
      ftp, timer,
      [&] {
        return teardown.remote = libssh2_sftp_open_ex(channel, remotePath.data(),
                                                      static_cast<unsigned>(remotePath.size()), LIBSSH2_FXF_READ, 0,
                                                      LIBSSH2_SFTP_OPENFILE);
      },
      lastErrorIsEagain);
  if (end == StepEnd::Stopped) {
    teardown.cut = true;
    return sftp::kStopped;
  }
  LIBSSH2_SFTP_HANDLE* const remote = teardown.remote;
  if (!remote) {
    teardown.cut = end == StepEnd::Expired;
    KW::LogE() << "libssh2_sftp_open failed";
    return sftp::kTransferFailed;
  }

  LIBSSH2_SFTP_ATTRIBUTES attrs{};
  int rc = 0;
  end = retryStep(
      ftp, timer, [&] { return rc = libssh2_sftp_fstat_ex(remote, &attrs, 0); },
      [](int r) { return r == LIBSSH2_ERROR_EAGAIN; });
  if (end == StepEnd::Stopped) {
    teardown.cut = true;
    return sftp::kStopped;
  }
  teardown.cut = end == StepEnd::Expired;
  if (end == StepEnd::Expired || rc != 0 || attrs.filesize == 0) {
    KW::LogE() << "libssh2_sftp_fstat_ex failed, last error: " << static_cast<uint64_t>(libssh2_sftp_last_error(channel))
               << ", attrs.filesize: " << static_cast<uint64_t>(attrs.filesize);
    return sftp::kNotReady;
  }
  const int64_t size = static_cast<int64_t>(attrs.filesize);

  FILE* local = std::fopen(localPath.c_str(), "wbe");
  if (!local) {
    KW::LogE() << "could not create the local file " << wide(localPath);
    return sftp::kTransferFailed;
  }
  // One network read brings up to kNetworkReadBytes; it is handed on in blocks
  // of kReadBlockBytes, each reported, checked against the stop flag and
  // written in turn.
  std::vector<char> buffer(sftp::kNetworkReadBytes);
  size_t at = 0;
  size_t held = 0;
  int64_t done = 0;
  bool endOfFile = false;
  bool expired = false;
  bool stopped = false;
  bool writeFailed = false;
  for (;;) {
    if (ftp->progress) ftp->progress->onProgress(done, size);
    if (held == 0) {
      ssize_t got = 0;
      const StepEnd read = retryStep(
          ftp, timer, [&] { return got = libssh2_sftp_read(remote, buffer.data(), buffer.size()); },
          [](ssize_t r) { return r == LIBSSH2_ERROR_EAGAIN; });
      if (read == StepEnd::Expired) {
        expired = true;
        break;
      }
      if (read == StepEnd::Stopped) {
        stopped = true;
        break;
      }
      if (got < 1) {
        endOfFile = got == 0;
        break;
      }
      at = 0;
      held = static_cast<size_t>(got);
    }
    if (stopRequested(ftp)) {
      stopped = true;
      break;
    }
    const size_t block = std::min(held, sftp::kReadBlockBytes);
    if (std::fwrite(buffer.data() + at, 1, block, local) != block) {
      writeFailed = true;
      break;
    }
    at += block;
    held -= block;
    done += static_cast<int64_t>(block);
  }
  if (std::fclose(local) != 0) writeFailed = true;
  teardown.cut = !endOfFile;
  if (expired) return sftp::kConnectFailed;
  if (stopped) return sftp::kStopped;
  if (writeFailed) {
    KW::LogE() << "could not write the local file " << wide(localPath);
    return sftp::kTransferFailed;
  }
  return done == size ? sftp::kOk : sftp::kTransferFailed;
}
