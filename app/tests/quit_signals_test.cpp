// The stop signals reach the GUI thread as one quit request, the signal's
// earlier action comes back once it has been read, and the object leaves the
// process as it found it.
#include <signal.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/program/quit_signals.h"

namespace {

// The handler a test puts in place first, to see it come back.
void marker(int) {}

using Handler = void (*)(int);

Handler currentHandler(int s) {
  struct sigaction now;
  EXPECT_EQ(::sigaction(s, nullptr, &now), 0);
  return now.sa_handler;
}

// Puts `h` in place for the test and the signal's own action back after it.
class ActionScope {
 public:
  ActionScope(int s, Handler h) : s_(s) {
    struct sigaction a{};
    a.sa_handler = h;
    sigemptyset(&a.sa_mask);
    EXPECT_EQ(::sigaction(s, &a, &saved_), 0);
  }
  ~ActionScope() { (void)::sigaction(s_, &saved_, nullptr); }

 private:
  int s_;
  struct sigaction saved_;
};

}  // namespace

TEST(QuitSignals, EachStopSignalAsksOnceAndThenActsAsBefore) {
  for (int s : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(s);
    ActionScope before(s, marker);
    sorella::QuitSignals quit;
    QSignalSpy spy(&quit, &sorella::QuitSignals::quitRequested);
    ASSERT_TRUE(quit.install());
    EXPECT_NE(currentHandler(s), marker);
    // Two signals before the GUI thread looks: one request, for the first.
    ASSERT_EQ(::raise(s), 0);
    ASSERT_EQ(::raise(s), 0);
    ASSERT_TRUE(spy.wait(10000));
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), s);
    // The quit path is under way; a further signal does what it did before.
    EXPECT_EQ(currentHandler(s), marker);
  }
}

TEST(QuitSignals, LeavingPutsTheEarlierActionsBackAndLetsAnotherObjectCatch) {
  ActionScope term(SIGTERM, marker);
  ActionScope hup(SIGHUP, SIG_IGN);
  {
    sorella::QuitSignals first;
    ASSERT_TRUE(first.install({SIGTERM, SIGHUP}));
    sorella::QuitSignals second;
    EXPECT_FALSE(second.install({SIGTERM}));  // one object catches at a time
    EXPECT_NE(currentHandler(SIGTERM), marker);
    EXPECT_NE(currentHandler(SIGHUP), SIG_IGN);
  }
  EXPECT_EQ(currentHandler(SIGTERM), marker);
  EXPECT_EQ(currentHandler(SIGHUP), SIG_IGN);

  sorella::QuitSignals later;
  QSignalSpy spy(&later, &sorella::QuitSignals::quitRequested);
  ASSERT_TRUE(later.install({SIGTERM}));
  ASSERT_EQ(::raise(SIGTERM), 0);
  ASSERT_TRUE(spy.wait(10000));
  EXPECT_EQ(spy.at(0).at(0).toInt(), SIGTERM);
}
