#include "platform/session.h"

#include <poll.h>
#include <pwd.h>
#include <sys/eventfd.h>
#include <systemd/sd-login.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/thread.h"
#include "platform/win32_error.h"

namespace kwplat {
namespace {

std::string takeString(char* s) {
  std::string out = s ? s : "";
  std::free(s);
  return out;
}

std::string userNameOf(uid_t uid) {
  std::vector<char> buf(4096);
  passwd pw{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) != 0 || !found) return std::to_string(uid);
  return pw.pw_name;
}

void drain(int fd) {
  uint64_t value;
  while (::read(fd, &value, sizeof value) > 0) {
  }
}

class LogindSessionSource : public SessionSource {
 public:
  explicit LogindSessionSource(sd_login_monitor* monitor) : monitor_(monitor) {}
  ~LogindSessionSource() override { sd_login_monitor_unref(monitor_); }

  std::vector<UserSession> sessions() override {
    std::vector<UserSession> out;
    char** ids = nullptr;
    const int n = sd_get_sessions(&ids);
    for (int i = 0; i < n; ++i) {
      char* sessionClass = nullptr;
      const bool isUser =
          sd_session_get_class(ids[i], &sessionClass) >= 0 && takeString(sessionClass) == "user";
      UserSession s;
      s.id = ids[i];
      if (isUser && sd_session_get_uid(ids[i], &s.uid) >= 0) {
        s.userName = userNameOf(s.uid);
        char* seat = nullptr;
        if (sd_session_get_seat(ids[i], &seat) >= 0) s.seat = takeString(seat);
        char* display = nullptr;
        if (sd_session_get_display(ids[i], &display) >= 0) s.display = takeString(display);
        s.active = sd_session_is_active(ids[i]) > 0;
        out.push_back(std::move(s));
      }
      std::free(ids[i]);
    }
    std::free(ids);
    return out;
  }

  int changeFd() const override { return sd_login_monitor_get_fd(monitor_); }
  void acknowledgeChange() override { sd_login_monitor_flush(monitor_); }

 private:
  sd_login_monitor* monitor_;
};

}  // namespace

std::unique_ptr<SessionSource> makeLogindSessionSource() {
  sd_login_monitor* monitor = nullptr;
  if (sd_login_monitor_new("session", &monitor) < 0) return nullptr;
  return std::make_unique<LogindSessionSource>(monitor);
}

uint32_t activeConsoleSession(SessionSource& source, UserSession& out) {
  for (auto& s : source.sessions()) {
    if (s.active && !s.seat.empty()) {
      out = std::move(s);
      return err::Success;
    }
  }
  return err::NotFound;
}

FakeSessionSource::FakeSessionSource() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
FakeSessionSource::~FakeSessionSource() { ::close(fd_); }

void FakeSessionSource::setSessions(std::vector<UserSession> sessions) {
  {
    std::lock_guard lock(lock_);
    sessions_ = std::move(sessions);
  }
  const uint64_t one = 1;
  (void)!::write(fd_, &one, sizeof one);
}

std::vector<UserSession> FakeSessionSource::sessions() {
  std::lock_guard lock(lock_);
  return sessions_;
}

void FakeSessionSource::acknowledgeChange() { drain(fd_); }

SessionWatcher::SessionWatcher(SessionSource& source) : source_(source) {}
SessionWatcher::~SessionWatcher() { stop(); }

uint32_t SessionWatcher::start(Callback callback) {
  if (thread_.joinable()) return err::AlreadyExists;
  stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stopFd_ < 0) return lastErrnoAsWin32();
  callback_ = std::move(callback);
  known_ = source_.sessions();
  thread_ = startThread([this] { run(); });
  return err::Success;
}

void SessionWatcher::stop() {
  if (!thread_.joinable()) return;
  const uint64_t one = 1;
  (void)!::write(stopFd_, &one, sizeof one);
  thread_.join();
  ::close(stopFd_);
  stopFd_ = -1;
}

void SessionWatcher::run() {
  for (;;) {
    pollfd fds[2] = {{stopFd_, POLLIN, 0}, {source_.changeFd(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents) return;
    if (!fds[1].revents) continue;
    source_.acknowledgeChange();
    const std::vector<UserSession> now = source_.sessions();
    auto byId = [](const std::vector<UserSession>& list, const std::string& id) {
      return std::find_if(list.begin(), list.end(), [&](const UserSession& s) { return s.id == id; });
    };
    for (const auto& old : known_)
      if (byId(now, old.id) == now.end()) callback_(SessionEvent::Logoff, old);
    for (const auto& s : now) {
      const auto old = byId(known_, s.id);
      if (old == known_.end())
        callback_(SessionEvent::Logon, s);
      else if (s.active && !old->active)
        callback_(SessionEvent::Activated, s);
    }
    known_ = now;
  }
}

}  // namespace kwplat
