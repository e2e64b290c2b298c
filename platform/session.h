// Users' login sessions, as logind sees them: who sits at the console, and when
// users log on and off.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kwplat {

struct UserSession {
  std::string id;  // logind's session id
  uid_t uid = 0;
  std::string userName;
  std::string seat;     // "seat0" for the local console; empty for remote sessions
  std::string display;  // the X11 display, when the session has one
  bool active = false;  // the session in front on its seat

  bool operator==(const UserSession&) const = default;
};

// Where sessions come from: logind on a real machine, a fake in tests.
class SessionSource {
 public:
  virtual ~SessionSource() = default;
  // The users' sessions (not greeters or background sessions), in logind's order.
  virtual std::vector<UserSession> sessions() = 0;
  // A descriptor that polls readable when the sessions may have changed.
  virtual int changeFd() const = 0;
  // Called after each wake-up on changeFd, before sessions() is read again.
  virtual void acknowledgeChange() = 0;
};

// logind through sd-login. Null when no monitor can be made.
std::unique_ptr<SessionSource> makeLogindSessionSource();

// The user in front: the first active session with a seat. NotFound (1168) when
// nobody is logged on at the console.
[[nodiscard]] uint32_t activeConsoleSession(SessionSource& source, UserSession& out);

// A test double: the test sets the session list and the watcher is woken.
class FakeSessionSource : public SessionSource {
 public:
  FakeSessionSource();
  ~FakeSessionSource() override;
  void setSessions(std::vector<UserSession> sessions);
  std::vector<UserSession> sessions() override;
  int changeFd() const override { return fd_; }
  void acknowledgeChange() override;

 private:
  int fd_;
  std::mutex lock_;
  std::vector<UserSession> sessions_;
};

enum class SessionEvent { Logon, Logoff, Activated };

// Watches a source on a thread of its own and reports each session that appears
// (Logon) or goes (Logoff), and each known session that comes to the front of its
// seat (Activated: a seat switch, or a logon that logind made active later). The callback runs on the watcher's thread; it must
// not call stop().
class SessionWatcher {
 public:
  using Callback = std::function<void(SessionEvent, const UserSession&)>;
  explicit SessionWatcher(SessionSource& source);
  ~SessionWatcher();
  // The sessions present at start are taken as known, not reported.
  [[nodiscard]] uint32_t start(Callback callback);
  void stop();

 private:
  void run();

  SessionSource& source_;
  Callback callback_;
  int stopFd_ = -1;
  std::thread thread_;
  std::vector<UserSession> known_;
};

}  // namespace kwplat
