#include <condition_variable>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "platform/session.h"
#include "platform/win32_error.h"

namespace {

using kwplat::SessionEvent;
using kwplat::UserSession;

UserSession session(std::string id, uid_t uid, std::string seat, bool active) {
  UserSession s;
  s.id = std::move(id);
  s.uid = uid;
  s.userName = "user" + std::to_string(uid);
  s.seat = std::move(seat);
  s.active = active;
  return s;
}

TEST(Sessions, ActiveConsoleSessionIsTheFirstActiveOneWithASeat) {
  kwplat::FakeSessionSource source;
  kwplat::UserSession found;
  EXPECT_EQ(kwplat::activeConsoleSession(source, found), kwplat::err::NotFound);

  source.setSessions({session("c1", 1000, "seat0", false), session("7", 1001, "", true),
                      session("8", 1002, "seat0", true), session("9", 1003, "seat0", true)});
  ASSERT_EQ(kwplat::activeConsoleSession(source, found), kwplat::err::Success);
  EXPECT_EQ(found.id, "8");
  EXPECT_EQ(found.uid, 1002u);
}

class Recorder {
 public:
  void add(SessionEvent e, const UserSession& s) {
    std::lock_guard lock(m_);
    events_.emplace_back(e, s.id);
    cv_.notify_all();
  }
  std::vector<std::pair<SessionEvent, std::string>> waitFor(size_t n) {
    std::unique_lock lock(m_);
    cv_.wait_for(lock, std::chrono::seconds(10), [&] { return events_.size() >= n; });
    return events_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::pair<SessionEvent, std::string>> events_;
};

TEST(Sessions, WatcherReportsLogonsAndLogoffs) {
  kwplat::FakeSessionSource source;
  source.setSessions({session("1", 1000, "seat0", true)});
  Recorder rec;
  kwplat::SessionWatcher watcher(source);
  ASSERT_EQ(watcher.start([&](SessionEvent e, const UserSession& s) { rec.add(e, s); }), kwplat::err::Success);
  EXPECT_EQ(watcher.start([](SessionEvent, const UserSession&) {}), kwplat::err::AlreadyExists);

  source.setSessions({session("1", 1000, "seat0", false), session("2", 1001, "seat0", true)});
  rec.waitFor(1);
  source.setSessions({session("2", 1001, "seat0", true)});
  rec.waitFor(2);
  // A logon behind the one in front, which comes to the front later.
  source.setSessions({session("2", 1001, "seat0", true), session("3", 1002, "seat0", false)});
  rec.waitFor(3);
  source.setSessions({session("2", 1001, "seat0", false), session("3", 1002, "seat0", true)});
  const auto events = rec.waitFor(4);
  watcher.stop();
  const std::vector<std::pair<SessionEvent, std::string>> want = {{SessionEvent::Logon, "2"},
                                                                   {SessionEvent::Logoff, "1"},
                                                                   {SessionEvent::Logon, "3"},
                                                                   {SessionEvent::Activated, "3"}};
  EXPECT_EQ(events, want);
}

}  // namespace
