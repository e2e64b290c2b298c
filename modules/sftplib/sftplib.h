// SFTP download of one remote file into one local file, over libssh2.
//
// One non-blocking SSH session per connection; every network step (name
// look-up, TCP connect, handshake, login, channel start, remote open, size
// query, each read) runs under its own limit and waits in short slices, so a
// stalled server costs no CPU and a stop request is seen within one short wait. Results are
// the module's int codes; 10 is success:
//
//   10 done; 9 stopped by the stop flag; 8 remote open, local create or a short
//   transfer; 7 not initialised, no handle, SFTP channel, size query or an empty
//   file; 5 handshake, host key, login or a step's watchdog; 4 session; 3 TCP
//   connect, or a read's watchdog; 2 libssh2_init; 1 no IPv4 address.
// connectSftp answers 9 as well when the stop flag ends one of its steps, so a
// stop asked for while connecting is not reported as a failed connection.
//
// The server must prove itself with a host key listed for it in the caller's
// known-hosts text (OpenSSH known_hosts lines, plain or hashed names, "[name]:port"
// for another port); a host without an entry, or with another key, is refused.
// Login secrets are only passed to libssh2, never logged.
//
// A host is a name or IPv4 address, optionally followed by ":port" (22 otherwise).
//
// A download that ends before the end of the file (stop, watchdog, a failed
// read or write) cuts the link instead of closing the remote file: the server
// answers requests in order, so an orderly close would first wait for every
// read still in flight. The connection is then only good for disconnectSftp.
//
// Threads: initializeSftp/finalizeSftp once per process; connections may run on
// several threads at once, one thread per connection. stopSftpDownload and the
// stop flag may be set from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct _LIBSSH2_SESSION;

class DownloadProgressCallbacks {
 public:
  virtual ~DownloadProgressCallbacks() = default;
  // Called on the downloading thread: 0 first, once per block, the size last.
  virtual void onProgress(int64_t bytesDone, int64_t bytesTotal) = 0;
};

struct FtpInterface {
  _LIBSSH2_SESSION* session = nullptr;
  int socket = -1;
  std::atomic<bool>* stopFlag = nullptr;
  DownloadProgressCallbacks* progress = nullptr;
  std::string host;  // as given, for log lines
  uint16_t port = 22;
};

namespace sftp {
inline constexpr int kOk = 10;
inline constexpr int kStopped = 9;
inline constexpr int kTransferFailed = 8;
inline constexpr int kNotReady = 7;
inline constexpr int kSshFailed = 5;
inline constexpr int kSessionFailed = 4;
inline constexpr int kConnectFailed = 3;
inline constexpr int kInitFailed = 2;
inline constexpr int kNoAddress = 1;

inline constexpr uint64_t kStepTimeoutMs = 300000;
// Written, reported and checked against the stop flag block by block.
inline constexpr size_t kReadBlockBytes = 32768;
// What one read asks libssh2 for. libssh2 keeps four times the asked size in
// read requests on the wire, so this keeps 2 MiB in flight, as OpenSSH's own
// client does: with a single block's worth the download is bound by round
// trips, not by the link.
inline constexpr size_t kNetworkReadBytes = 16 * kReadBlockBytes;

// Test seam: the limit of each step (kStepTimeoutMs unless set).
void setStepTimeoutMs(uint64_t ms);
uint64_t stepTimeoutMs();
}  // namespace sftp

int initializeSftp();
void finalizeSftp();

int connectSftp(FtpInterface** out, const std::string& host, const std::string& userName,
                const std::string& password, const std::string& publicKey, const std::string& privateKey,
                const std::string& passPhrase, std::atomic<bool>* stopFlag, const std::string& knownHosts);
void disconnectSftp(FtpInterface* ftp);
int downloadSftpFile(FtpInterface* ftp, const std::string& remotePath, const std::string& localPath);
int stopSftpDownload(FtpInterface* ftp);
void setSftpProgressCallbacks(FtpInterface* ftp, DownloadProgressCallbacks* progress);
