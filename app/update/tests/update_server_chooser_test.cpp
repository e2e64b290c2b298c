/*
 * Runs server choices against local SFTP servers and checks which signals come out and that the
 * measurements end. The fixture provides a direct server, a second one behind a throttled relay,
 * and a login that fits both. A test starts a choice, waits until no measurement is pending and
 * then reads the signal counts, so late or repeated signals are counted too. The last test does
 * not wait: it destroys the chooser in mid-measurement and looks at what is left.
 */
#include "app/update/update_server_chooser.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "app/update/tests/wait_until.h"
#include "modules/sftplib/tests/sftp_test_server.h"

namespace {

using kwtest::SftpTestServer;

uint16_t portOf(const std::string& host) { return static_cast<uint16_t>(std::stoi(host.substr(host.rfind(':') + 1))); }
// The result keeps its leading space, so a host can be put straight in front of it to form a new
// known-hosts entry.
std::string keyOf(const std::string& knownHosts) { return knownHosts.substr(knownHosts.find(' ')); }

// Objects released with deleteLater() go when their DeferredDelete event is delivered, so those
// events are flushed here, even after a wait that timed out.
bool waitUntil(const std::function<bool()>& done) {
  const bool reached = updatetest::waitUntil(done, 45000);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return reached;
}

class ServerChoiceTest : public ::testing::Test {
 protected:
  // Declared first, so it is built before the servers and the relay and destroyed after them.
  kwtest::SftpLibrary library_;
  ServerChoiceTest() : fast_("127.0.0.2"), slow_("127.0.0.3") {
    const std::string file = kwtest::patternBytes(1 << 20, 17);
    fast_.putFile("upload/download-speed-test-file.bin", file);
    slow_.putFile("upload/download-speed-test-file.bin", file);
    // The slow server is reached through a relay at 256 KiB/s: four seconds
    // for the file, so the direct one finishes first every time.
    relay_ = std::make_unique<kwtest::TcpRelay>("127.0.0.4", "127.0.0.3", portOf(slow_.host()),
                                                kwtest::TcpRelay::Options{256 * 1024, 0});
    const auto& key = kwtest::SftpClientKey::get();
    login_ = {fast_.userName(), "", key.publicKey, key.privateKey, key.passPhrase,
              fast_.knownHosts() + "[127.0.0.4]:" + std::to_string(relay_->port()) + keyOf(slow_.knownHosts())};
  }

  SftpTestServer fast_, slow_;
  std::unique_ptr<kwtest::TcpRelay> relay_;
  UpdateLogin login_;
};

TEST_F(ServerChoiceTest, TheFasterServerIsChosenOnceAndTheOtherStops) {
  UpdateServerChooser chooser;
  QSignalSpy chosen(&chooser, &UpdateServerChooser::serverChosen);
  QSignalSpy lookupError(&chooser, &UpdateServerChooser::serverLookupError);
  int stopped = 0;
  bool askedAgain = false;
  QObject::connect(&chooser, &UpdateServerChooser::serverChosen, [&] {
    // The first signal starts the nested choice; the later choice in this test emits again and
    // returns here.
    if (std::exchange(askedAgain, true)) return;
    // A second choice asked for while this one runs changes nothing.
    chooser.chooseServer({fast_.host()}, login_);
  });
  QObject::connect(&chooser, &UpdateServerChooser::stopAllDownloads, [&] { ++stopped; });
  // The slow route is listed first, so its place in the list cannot explain why the fast server
  // wins.
  chooser.chooseServer({relay_->host(), fast_.host()}, login_);
  ASSERT_TRUE(waitUntil([&] { return chooser.pendingMeasurements() == 0; }));
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.at(0).at(0).toString().toStdString(), fast_.host());
  EXPECT_EQ(lookupError.count(), 0);
  EXPECT_GE(stopped, 1);

  // The next choice starts afresh.
  chooser.chooseServer({fast_.host()}, login_);
  ASSERT_TRUE(waitUntil([&] { return chooser.pendingMeasurements() == 0; }));
  EXPECT_EQ(chosen.count(), 2);
}

TEST_F(ServerChoiceTest, WhenEveryServerFailsTheLastFailureGivesOneLookupError) {
  UpdateServerChooser chooser;
  QSignalSpy chosen(&chooser, &UpdateServerChooser::serverChosen);
  QSignalSpy lookupError(&chooser, &UpdateServerChooser::serverLookupError);
  UpdateLogin wrongKeys = login_;
  wrongKeys.knownHosts = fast_.otherKnownHosts();
  // Two kinds of failure in one choice: a server checked against another host key, and a port
  // where this test starts no server.
  chooser.chooseServer({fast_.host(), "127.0.0.5:" + std::to_string(kwtest::freePort("127.0.0.5"))}, wrongKeys);
  ASSERT_TRUE(waitUntil([&] { return chooser.pendingMeasurements() == 0; }));
  EXPECT_EQ(chosen.count(), 0);
  EXPECT_EQ(lookupError.count(), 1);
}

TEST_F(ServerChoiceTest, AChoiceThatRunsPastItsLimitStopsEveryMeasurement) {
  UpdateServerChooser chooser;
  // 300 ms is far below the 45 s wait, so the wait succeeds only if the measurement ends early.
  chooser.setChoiceLimitMs(300);
  QSignalSpy chosen(&chooser, &UpdateServerChooser::serverChosen);
  QSignalSpy lookupError(&chooser, &UpdateServerChooser::serverLookupError);
  kwtest::SilentListener silent("127.0.0.6");
  chooser.chooseServer({silent.host()}, login_);
  ASSERT_TRUE(waitUntil([&] { return chooser.pendingMeasurements() == 0; }));
  EXPECT_EQ(chosen.count(), 0);
  EXPECT_EQ(lookupError.count(), 1);
}

}  // namespace

namespace {

TEST(ServerChoiceEnd, AChooserGoneWhileMeasuringLeavesNoMeasurementRunning) {
  kwtest::SftpLibrary library;
  kwtest::SilentListener silent("127.0.0.6");
  const auto& key = kwtest::SftpClientKey::get();
  QPointer<MeasureConnection> measurement;
  {
    UpdateServerChooser chooser;
    chooser.chooseServer({silent.host()}, {"root", "", key.publicKey, key.privateKey, key.passPhrase, ""});
    // A QPointer turns null when its object is destroyed, so after the block it shows whether the
    // child went with the chooser.
    measurement = chooser.findChild<MeasureConnection*>();
    ASSERT_TRUE(measurement);
    EXPECT_EQ(chooser.pendingMeasurements(), 1u);
  }
  // Stopped and waited for by the chooser itself, before the library ends.
  EXPECT_TRUE(measurement.isNull());
}

}  // namespace
