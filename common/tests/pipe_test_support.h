// Shared pieces of the pipe transport tests: a private socket folder per test,
// a callback that records every event, and a raw client that speaks the wire
// protocol by hand (and can misbehave).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/pipe_frame.h"
#include "common/pipe_interfaces.h"
#include "common/pipe_names.h"
#include "platform/pipe.h"

namespace pipetest {

// A short socket folder (socket paths must stay under 108 bytes), made the
// pipe folder of this process while it lives.
class IpcDir {
 public:
  IpcDir() {
    char templ[] = "/tmp/kwipc-XXXXXX";
    path_ = ::mkdtemp(templ);
    // Reachable by the other accounts some tests run as.
    ::chmod(path_.c_str(), 0711);
    ::setenv("KW_IPC_DIR", path_.c_str(), 1);
  }
  ~IpcDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    ::unsetenv("KW_IPC_DIR");
  }
  const std::string& path() const { return path_; }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
    return names;
  }

 private:
  std::string path_;
};

struct Event {
  enum Kind { Data, Connected, Disconnected, IpcError, ConnectError } kind;
  uint32_t id = 0, error = 0, extendedError = 0;
  std::string data;
};

class Recorder : public KW::IIpcCallback {
 public:
  // Runs on the reader's thread before the event is recorded.
  void setOnData(std::function<void(uint32_t, const std::string&)> f) {
    std::lock_guard lk(hookLock_);
    onData_ = std::move(f);
  }

  void onDataReceived(uint32_t id, const char* data, size_t size) override {
    std::string bytes(data, size);
    {
      std::lock_guard lk(hookLock_);
      if (onData_) onData_(id, bytes);
    }
    push({Event::Data, id, 0, 0, std::move(bytes)});
  }
  void onClientConnected(uint32_t id) override { push({Event::Connected, id, 0, 0, {}}); }
  void onClientDisconnected(uint32_t id, uint32_t e, uint32_t x) override {
    push({Event::Disconnected, id, e, x, {}});
  }
  void onIpcError(uint32_t id, uint32_t e, uint32_t x) override { push({Event::IpcError, id, e, x, {}}); }
  void onReservedError(uint32_t, uint32_t, uint32_t) override { ADD_FAILURE() << "reserved error raised"; }
  void onConnectError(uint32_t id, uint32_t e, uint32_t x) override { push({Event::ConnectError, id, e, x, {}}); }

  // The next event, waiting at most `ms`; false when none came.
  bool next(Event& out, int ms = 5000) {
    std::unique_lock lk(m_);
    if (!cv_.wait_for(lk, std::chrono::milliseconds(ms), [&] { return !events_.empty(); })) return false;
    out = std::move(events_.front());
    events_.pop_front();
    return true;
  }
  // The next event of a kind; events of other kinds before it are dropped.
  bool nextOf(Event::Kind kind, Event& out, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !next(out, static_cast<int>(left.count()))) return false;
      if (out.kind == kind) return true;
    }
  }
  size_t pending() {
    std::lock_guard lk(m_);
    return events_.size();
  }

 private:
  void push(Event e) {
    {
      std::lock_guard lk(m_);
      events_.push_back(std::move(e));
    }
    cv_.notify_all();
  }
  std::mutex hookLock_;
  std::function<void(uint32_t, const std::string&)> onData_;
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<Event> events_;
};

// Where a client of this process finds a pipe of server `serverId`.
inline std::string clientPipePath(uint32_t serverId, const std::u16string& name) {
  std::string folder, path;
  EXPECT_EQ(kwplat::pipeFolder(serverId, folder), 0u);
  EXPECT_EQ(kwplat::pipeSocketPath(folder, name, path), 0u);
  return path;
}

inline std::string listenerPath(uint32_t serverId) {
  return clientPipePath(serverId, KW::makeClientPipeName(serverId));
}

inline std::string frame(uint32_t sender, const std::string& payload) {
  std::string out(KW::kIpcFrameHeaderSize + payload.size(), '\0');
  EXPECT_EQ(KW::buildIpcFrame(out.data(), out.size(), sender, payload.data(), payload.size()), 0u);
  return out;
}

// A client written against the wire alone.
struct RawClient {
  kwplat::PipeSocket listener;
  kwplat::PipeSocket toServer;    // "R_"
  kwplat::PipeSocket fromServer;  // "W_"
  uint32_t serverId = 0;
  std::u16string uuid;
  int id = 0;

  bool open(uint32_t id) {
    serverId = id;
    return kwplat::connectPipe(listenerPath(serverId), SOCK_SEQPACKET, listener) == 0;
  }
  bool sendRequest(const std::string& bytes) {
    return ::send(listener.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Reads the reply; false when none comes or it cannot be parsed.
  bool readReply() {
    pollfd p{listener.fd(), POLLIN, 0};
    if (::poll(&p, 1, 3000) <= 0) return false;
    char buf[KW::kIpcMaxFrameSize];
    const ssize_t n = ::recv(listener.fd(), buf, sizeof buf, 0);
    if (n < static_cast<ssize_t>(KW::kIpcFrameHeaderSize)) return false;
    return KW::parseConnectReply(uuid, id, buf + 12, static_cast<size_t>(n) - 12) == 0;
  }
  bool openPipes(bool read = true, bool write = true) {
    const std::string r = clientPipePath(serverId, KW::makeClientSessionPipeName(uuid, true));
    const std::string w = clientPipePath(serverId, KW::makeClientSessionPipeName(uuid, false));
    if (write && kwplat::connectPipe(w, SOCK_STREAM, fromServer) != 0) return false;
    if (read && kwplat::connectPipe(r, SOCK_STREAM, toServer) != 0) return false;
    return true;
  }
  bool connectFully(uint32_t serverId) {
    return open(serverId) && sendRequest(frame(0, "")) && readReply() && openPipes();
  }
  bool write(const std::string& bytes) {
    size_t written = 0;
    return kwplat::writePipeAll(toServer.fd(), bytes.data(), bytes.size(), {}, 3000, written) == 0;
  }
  // Everything the server sends until it closes the pipe or `ms` pass quietly.
  std::string drain(int ms) {
    std::string all;
    char buf[65536];
    for (;;) {
      pollfd p{fromServer.fd(), POLLIN, 0};
      if (::poll(&p, 1, ms) <= 0) return all;
      const ssize_t n = ::recv(fromServer.fd(), buf, sizeof buf, 0);
      if (n <= 0) {
        closed = true;
        return all;
      }
      all.append(buf, static_cast<size_t>(n));
    }
  }
  bool closed = false;
};

// Reads `fd` until `want` shows up in what was read, it ends, or `ms` pass.
inline std::string readUntil(int fd, const std::string& want, int ms) {
  std::string all;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (all.find(want) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[512];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    all.append(buf, static_cast<size_t>(n));
  }
  return all;
}

// Work done by another process: `body` runs in a forked child (another pid, the
// same account unless it switches), says once with `ready` how far it got, and
// may wait on `hold` for the test to let it go. Keep the body to system calls:
// the child has only the forking thread.
class ChildProcess {
 public:
  using Body = std::function<int(const std::function<void(char)>& ready, int hold)>;
  explicit ChildProcess(const Body& body) {
    int ready[2], hold[2];
    EXPECT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(hold, O_CLOEXEC), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(hold[1]);
      const int code = body([fd = ready[1]](char c) { (void)!::write(fd, &c, 1); }, hold[0]);
      ::_exit(code);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    readyFd_ = ready[0];
    holdFd_ = hold[1];
  }
  ~ChildProcess() { finish(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // What the child said, or 0 when it said nothing within `ms`.
  char waitReady(int ms = 10000) {
    pollfd p{readyFd_, POLLIN, 0};
    char c = 0;
    if (::poll(&p, 1, ms) <= 0 || ::read(readyFd_, &c, 1) != 1) return 0;
    return c;
  }
  // Lets the child go and gives its exit code (-1 when it did not exit).
  int finish() {
    if (pid_ > 0) {
      ::close(holdFd_);
      ::close(readyFd_);
      int status = 0;
      code_ = ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = 0;
    }
    return code_;
  }
  pid_t pid() const { return pid_; }

  // In the child: blocks until the test lets it go.
  static void waitForRelease(int hold) {
    char c;
    (void)!::read(hold, &c, 1);
  }

 private:
  pid_t pid_ = -1;
  int readyFd_ = -1, holdFd_ = -1;
  int code_ = -1;
};

}  // namespace pipetest
