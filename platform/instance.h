// One program instance per user session, and the signal a later start sends
// to the running one.
//
// A named mutex is an exclusive flock on "<name>.lock" in the user's runtime
// folder: the kernel drops it when its owner dies, however it dies, so a crashed
// instance never blocks the next start. A named event is a datagram socket
// "<name>.sock" in the same folder, owned by the mutex holder: setting it sends
// one byte, and the owner's descriptor polls readable until it consumes them.
// Only the mutex holder creates the event, so it may replace a stale socket
// file that a crashed owner left.
#pragma once

#include <cstdint>
#include <string>

namespace kwplat {

// The user's runtime folder: $XDG_RUNTIME_DIR when it is a private folder of
// this user, else /run/user/<uid> when it is, else the private temporary folder
// (userTempFolder). 0 or the error.
[[nodiscard]] uint32_t userRuntimeFolder(std::string& out);

class NamedMutex {
 public:
  NamedMutex() = default;
  ~NamedMutex() { close(); }
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // 0: this process now owns the name. AlreadyExists (183): another process
  // owns it. Any other code: the lock file could not be made or locked, which
  // says nothing about another instance.
  [[nodiscard]] uint32_t create(const std::string& folder, const std::string& name);
  bool owned() const { return fd_ >= 0; }
  void close();

 private:
  int fd_ = -1;
};

class NamedEvent {
 public:
  NamedEvent() = default;
  ~NamedEvent() { close(); }
  NamedEvent(const NamedEvent&) = delete;
  NamedEvent& operator=(const NamedEvent&) = delete;

  // Creates the receiving end (call it only while holding the instance's mutex).
  [[nodiscard]] uint32_t create(const std::string& folder, const std::string& name);
  bool valid() const { return fd_ >= 0; }
  // Polls readable while the event is set.
  int fd() const { return fd_; }
  // Whether it was set; takes every pending signal (an auto-reset event: starts
  // in quick succession may count as one).
  bool consume();
  void close();

  // Sets the event of another process: 0, or FileNotFound when nobody owns it.
  [[nodiscard]] static uint32_t signal(const std::string& folder, const std::string& name);

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace kwplat
