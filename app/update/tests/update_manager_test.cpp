// The update manager against real OpenSSH servers: descriptors, packages and
// their signatures made by the test, the installer a stub script.
#include "app/update/update_manager.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/update/package_check.h"
#include "app/update/tests/wait_until.h"
#include "common/tests/log_test_support.h"
#include "modules/sftplib/tests/sftp_test_server.h"

namespace {

using State = UpdateManagerProperty::UpdateState;
using kwtest::SftpTestServer;

std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  char buffer[256];
  while (p && std::fgets(buffer, sizeof buffer, p)) out += buffer;
  if (p) ::pclose(p);
  return out;
}

using updatetest::waitUntil;

void settle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

uint16_t portOf(const std::string& host) { return static_cast<uint16_t>(std::stoi(host.substr(host.rfind(':') + 1))); }
std::string keyOf(const std::string& knownHosts) { return knownHosts.substr(knownHosts.find(' ')); }

KW::DeviceInfo headset(uint16_t productId) {
  KW::DeviceInfo info;
  info.id = 1;
  info.vendorId = 0x0ECB;
  info.productId = productId;
  return info;
}

// A version report with every chip at major.0.0.
KW::DeviceFirmwareVersion report(int major) {
  KW::DeviceFirmwareVersion v;
  for (auto& c : v.versions) c = {major, 0, 0};
  return v;
}

class UpdateManagerTest : public ::testing::Test {
 protected:
  UpdateManagerTest() : direct_("127.0.0.2"), relayed_("127.0.0.3") {
    const std::string k = keys_.path();
    commandOutput("openssl genpkey -algorithm ed25519 -out '" + k + "/suite.pem' 2>&1");
    commandOutput("openssl pkey -in '" + k + "/suite.pem' -pubout -out '" + k + "/suite.pub.pem' 2>&1");
    commandOutput("openssl genpkey -algorithm ed25519 -out '" + k + "/other.pem' 2>&1");
    const std::string speed = kwtest::patternBytes(1 << 20, 23);
    for (const SftpTestServer* s : {&direct_, &relayed_}) s->putFile("upload/download-speed-test-file.bin", speed);
    relay_ = std::make_unique<kwtest::TcpRelay>("127.0.0.4", "127.0.0.3", portOf(relayed_.host()),
                                                kwtest::TcpRelay::Options{256 * 1024, 0});
    const auto& key = kwtest::SftpClientKey::get();
    settings_.hosts = {direct_.host(), relay_->host()};
    settings_.login = {direct_.userName(), "", key.publicKey, key.privateKey, key.passPhrase,
                       direct_.knownHosts() + "[127.0.0.4]:" + std::to_string(relay_->port()) +
                           keyOf(relayed_.knownHosts())};
    settings_.signingKeyPath = k + "/suite.pub.pem";
    env_.requestFirmwareVersion = [this] { ++versionRequests_; };
    env_.modelName = [](uint16_t id) { return id == 8008 ? QStringLiteral("VelmoraEvrin") : QString(); };
    env_.wizardShowsDialog = [] { return false; };
    timings_.installDelayMs = 50;
    timings_.errorReturnMs = 400;
    timings_.cancelMinimumMs = 400;
    timings_.versionRequestDelayMs = 10;
    marker_ = keys_.path() + "/installer-argv.txt";
  }

  // The installer: a script that writes its arguments to the marker file.
  std::string installer() const {
    return "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + marker_ + ".tmp'\nmv '" + marker_ + ".tmp' '" + marker_ +
           "'\n";
  }
  // Publishes a package (signed with `signer`) and a software descriptor that
  // offers it on every server.
  void publish(const std::string& bytes, const std::string& descriptorPath = "x64/setup.run",
               const std::string& signer = "suite", std::optional<std::string> servedBytes = std::nullopt) {
    const std::string local = keys_.path() + "/pkg";
    std::ofstream(local, std::ios::binary) << bytes;
    commandOutput("openssl pkeyutl -sign -rawin -inkey '" + keys_.path() + "/" + signer + ".pem' -in '" + local +
                  "' -out '" + local + ".sig' 2>&1");
    std::string sum;
    ASSERT_EQ(computeFileSha256(local, sum), 0);
    const std::string descriptor = "<Updates><SwUpdate Arch=\"x64\" Version=\"1.4.8.0\" Path=\"" + descriptorPath +
                                   "\" SHA256CheckSum=\"" + sum + "\"/></Updates>";
    for (const SftpTestServer* s : {&direct_, &relayed_}) {
      s->putFile("upload/sw_updates_ver.xml", descriptor);
      s->putFile("upload/x64/setup.run", servedBytes.value_or(bytes));
      s->putFile("upload/x64/setup.run.sig", kwtest::readFile(local + ".sig"));
    }
  }
  std::unique_ptr<UpdateManagerProperty> makeManager() {
    std::filesystem::remove(marker_);
    return std::make_unique<UpdateManagerProperty>(env_, settings_, timings_);
  }
  // Downloads the published update while the firmware wizard shows a dialog,
  // so that its install waits; false when it did not get that far.
  static bool downloadWhileTheWizardShows(UpdateManagerProperty& m, bool& wizardOpen) {
    if (!waitUntil([&] { return m.swUpdateState() == State::UPDATE_AVAILABLE; })) return false;
    wizardOpen = true;
    m.onSwUpdateButtonClicked();
    return waitUntil([&] { return m.swUpdateState() == State::UPDATE_READY; });
  }

  kwtest::ScratchFolder keys_;
  SftpTestServer direct_, relayed_;
  std::unique_ptr<kwtest::TcpRelay> relay_;
  UpdateSettings settings_;
  UpdateEnvironment env_;
  UpdateTimings timings_;
  std::string marker_;
  int versionRequests_ = 0;
};

TEST_F(UpdateManagerTest, ASoftwareUpdateIsFoundDownloadedCheckedAndItsInstallerStarted) {
  publish(installer());
  auto m = makeManager();
  QSignalSpy swNotice(m.get(), &UpdateManagerProperty::signalSwUpdateAvailable);
  QSignalSpy quit(m.get(), &UpdateManagerProperty::quitApplication);
  EXPECT_EQ(m->swUpdateState(), State::CHECKING_FOR_UPDATE);
  ASSERT_TRUE(waitUntil([&] { return m->swUpdateState() == State::UPDATE_AVAILABLE; }));
  // The direct server answers the speed test first.
  EXPECT_EQ(m->chosenServer().toStdString(), direct_.host());
  // No headset yet: the notice waits for one.
  EXPECT_EQ(swNotice.count(), 0);
  m->setDeviceConnected(headset(8008));
  EXPECT_EQ(swNotice.count(), 1);

  QSignalSpy percent(m.get(), &UpdateManagerProperty::swPercentChanged);
  m->onSwUpdateButtonClicked();
  EXPECT_EQ(m->swUpdateState(), State::UPDATE_DOWNLOADING);
  ASSERT_TRUE(waitUntil([&] { return quit.count() == 1; })) << int(m->swUpdateState());
  EXPECT_EQ(m->swUpdateState(), State::UPDATE_READY);
  EXPECT_EQ(m->swpercent(), 100);
  ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(marker_); }));
  EXPECT_EQ(kwtest::readFile(marker_), "1\nsilent=true\n");
}

// Each fault ends in its error state with nothing run, and the manager comes
// back to a state from which the user can try again.
TEST_F(UpdateManagerTest, FaultsEndInTheirErrorStatesWithNothingRun) {
  std::string changed = installer();
  changed.back() = ' ';
  struct Case {
    const char* name;
    std::function<void()> prepare;
    bool reachesOffer;     // the check itself succeeds
    State errorState;      // after the click (or after the check)
    State returnState;
  };
  const std::vector<Case> cases = {
      {"a changed byte in the package", [&] { publish(installer(), "x64/setup.run", "suite", changed); }, true,
       State::DOWNLOAD_ERROR, State::UPDATE_AVAILABLE},
      {"a signature by another key", [&] { publish(installer(), "x64/setup.run", "other"); }, true,
       State::DOWNLOAD_ERROR, State::UPDATE_AVAILABLE},
      {"a descriptor path that climbs out", [&] { publish(installer(), "../setup.run"); }, true, State::DOWNLOAD_ERROR,
       State::CHECK_FOR_UPDATE},
      {"an empty package", [&] { publish(installer(), "x64/setup.run", "suite", std::string()); }, true,
       State::DOWNLOAD_ERROR, State::CHECK_FOR_UPDATE},
      {"wrong host keys", [&] {
         publish(installer());
         settings_.login.knownHosts = direct_.otherKnownHosts();
       },
       false, State::CANNOT_CHECK_FOR_UPDATE, State::CHECK_FOR_UPDATE},
      {"refused connections", [&] {
         publish(installer());
         settings_.hosts = {"127.0.0.5:" + std::to_string(kwtest::freePort("127.0.0.5"))};
       },
       false, State::CANNOT_CHECK_FOR_UPDATE, State::CHECK_FOR_UPDATE},
  };
  const UpdateSettings good = settings_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings_ = good;
    c.prepare();
    auto m = makeManager();
    QSignalSpy quit(m.get(), &UpdateManagerProperty::quitApplication);
    if (c.reachesOffer) {
      ASSERT_TRUE(waitUntil([&] { return m->swUpdateState() == State::UPDATE_AVAILABLE; }));
      m->onSwUpdateButtonClicked();
      ASSERT_TRUE(waitUntil([&] { return m->swUpdateState() != State::UPDATE_DOWNLOADING; }));
    }
    ASSERT_TRUE(waitUntil([&] { return m->swUpdateState() == c.errorState; }));
    settle(100);
    EXPECT_EQ(quit.count(), 0);
    EXPECT_FALSE(std::filesystem::exists(marker_));
    ASSERT_TRUE(waitUntil([&] { return m->swUpdateState() == c.returnState; }));
  }
}

// A refused package is reported as refused (not as a network fault), and is
// not offered again as it was: the descriptor is checked anew, whether the user
// tries again at once or waits for the return, and the mended package that the
// new check finds is installed.
TEST_F(UpdateManagerTest, AfterARefusedPackageAFixedOneIsInstalled) {
  std::string changed = installer();
  changed.back() = ' ';
  for (const bool userTriesAgain : {true, false}) {
    SCOPED_TRACE(userTriesAgain ? "the user tries again at once" : "the return checks by itself");
    publish(installer(), "x64/setup.run", "suite", changed);
    auto m = makeManager();
    QSignalSpy quit(m.get(), &UpdateManagerProperty::quitApplication);
    ASSERT_TRUE(waitUntil([&] { return m->swUpdateState() == State::UPDATE_AVAILABLE; }));
    EXPECT_FALSE(m->swPackageRefused());
    m->onSwUpdateButtonClicked();
    ASSERT_TRUE(waitUntil([&] { return m->swUpdateState() == State::DOWNLOAD_ERROR; }));
    EXPECT_TRUE(m->swPackageRefused());
    std::vector<State> states;
    QObject::connect(m.get(), &UpdateManagerProperty::swUpdateStateChanged,
                     [&] { states.push_back(m->swUpdateState()); });
    publish(installer());
    if (userTriesAgain) m->onSwUpdateButtonClicked();
    ASSERT_TRUE(waitUntil([&] { return m->swUpdateState() == State::UPDATE_AVAILABLE; }));
    EXPECT_NE(std::find(states.begin(), states.end(), State::CHECKING_FOR_UPDATE), states.end())
        << "offered again without a new check";
    EXPECT_FALSE(m->swPackageRefused());
    m->onSwUpdateButtonClicked();
    ASSERT_TRUE(waitUntil([&] { return quit.count() == 1; }));
    EXPECT_EQ(m->swUpdateState(), State::UPDATE_READY);
    // The old return timer must not disturb it.
    settle(timings_.errorReturnMs + 200);
    EXPECT_EQ(m->swUpdateState(), State::UPDATE_READY);
  }
}

// The package changes between its check and the installer's start: nothing
// runs, the log says so in its own words, and the update is offered again.
TEST_F(UpdateManagerTest, AnInstallerThatCannotStartIsLoggedAndTheUpdateOfferedAgain) {
  publish(installer());
  kwtest::CapturedLog log(keys_.path() + "/Sorella.log");
  auto m = makeManager();
  QSignalSpy quit(m.get(), &UpdateManagerProperty::quitApplication);
  ASSERT_TRUE(waitUntil([&] { return m->swUpdateState() == State::UPDATE_AVAILABLE; }));
  // Changed the moment it is ready, well inside the install delay.
  bool tampered = false;
  QObject::connect(m.get(), &UpdateManagerProperty::swUpdateStateChanged, [&] {
    if (m->swUpdateState() != State::UPDATE_READY || tampered) return;
    std::ofstream(updateTempFolder().toStdString() + "setup.run", std::ios::app) << "tampered";
    tampered = true;
  });
  m->onSwUpdateButtonClicked();
  ASSERT_TRUE(waitUntil([&] { return tampered && m->swUpdateState() == State::UPDATE_AVAILABLE; }));
  EXPECT_EQ(quit.count(), 0);
  EXPECT_FALSE(std::filesystem::exists(marker_));
  m.reset();
  EXPECT_NE(log.text().find("Uninstaller start failed, error 13"), std::string::npos);
}

TEST_F(UpdateManagerTest, TestDescriptorsAreFetchedUnderTheirOwnNamesAndKeptUnderTheNormalOne) {
  publish(installer());
  // The normal descriptor offers nothing; the test one offers the package.
  const std::string offer = kwtest::readFile(direct_.servedFolder() + "/upload/sw_updates_ver.xml");
  for (const SftpTestServer* s : {&direct_, &relayed_}) {
    s->putFile("upload/sw_updates_test.xml", offer);
    s->putFile("upload/sw_updates_ver.xml", "<Updates/>");
  }
  auto m = makeManager();
  ASSERT_TRUE(waitUntil([&] { return m->swUpdateState() == State::UPDATE_NOT_AVAILABLE; }));
  m->setTestDescriptorFiles(true);
  m->setSwUpdateState(State::CHECK_FOR_UPDATE);
  m->onSwUpdateButtonClicked();
  ASSERT_TRUE(waitUntil([&] { return m->swUpdateState() == State::UPDATE_AVAILABLE; }));
  EXPECT_EQ(kwtest::readFile(updateTempFolder().toStdString() + "sw_updates_ver.xml"), offer);
}

TEST_F(UpdateManagerTest, AnInstallWaitsForTheWizardAndAWizardErrorDropsIt) {
  publish(installer());
  bool wizardOpen = true;
  env_.wizardShowsDialog = [&] { return wizardOpen; };
  for (const bool wizardError : {true, false}) {
    SCOPED_TRACE(wizardError);
    auto m = makeManager();
    QSignalSpy quit(m.get(), &UpdateManagerProperty::quitApplication);
    ASSERT_TRUE(downloadWhileTheWizardShows(*m, wizardOpen));
    settle(timings_.installDelayMs * 4);
    EXPECT_EQ(quit.count(), 0);  // waits while the wizard shows a dialog
    wizardOpen = false;
    m->fwUpdateDoneSlot(wizardError);
    settle(timings_.installDelayMs * 4);
    EXPECT_EQ(quit.count(), wizardError ? 0 : 1);
    EXPECT_EQ(m->swUpdateState(), State::UPDATE_READY);
    // The installer runs on its own: wait for its mark when it was started.
    if (!wizardError) waitUntil([&] { return std::filesystem::exists(marker_); });
    EXPECT_EQ(std::filesystem::exists(marker_), !wizardError);
  }
}

TEST_F(UpdateManagerTest, AWaitingInstallRunsWhenTheHeadsetOrItsLinkComesBackAndTheWizardIsClosed) {
  publish(installer());
  bool wizardOpen = true;
  env_.wizardShowsDialog = [&] { return wizardOpen; };
  struct Trigger {
    const char* name;
    std::function<void(UpdateManagerProperty&)> fire;
  };
  const Trigger triggers[] = {
      {"headset connected",
       [](UpdateManagerProperty& m) {
         m.setDeviceDisconnected();
         m.setDeviceConnected(headset(8008));
       }},
      {"wireless link up", [](UpdateManagerProperty& m) { m.onWirelessConnectedChanged(true); }},
  };
  for (const Trigger& t : triggers) {
    SCOPED_TRACE(t.name);
    auto m = makeManager();
    QSignalSpy quit(m.get(), &UpdateManagerProperty::quitApplication);
    ASSERT_TRUE(downloadWhileTheWizardShows(*m, wizardOpen));
    t.fire(*m);  // the wizard still shows a dialog: the install keeps waiting
    settle(timings_.installDelayMs * 4);
    EXPECT_EQ(quit.count(), 0);
    wizardOpen = false;
    t.fire(*m);
    ASSERT_TRUE(waitUntil([&] { return quit.count() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(marker_); }));
    // Once run, a later arrival does not start it again.
    t.fire(*m);
    settle(timings_.installDelayMs * 4);
    EXPECT_EQ(quit.count(), 1);
  }
}

TEST_F(UpdateManagerTest, ACancelledDownloadStopsAndComesBackAfterTheMinimum) {
  publish(kwtest::patternBytes(6u << 20, 3));
  settings_.hosts = {relay_->host()};  // slow enough to cancel in the middle
  auto m = makeManager();
  ASSERT_TRUE(waitUntil([&] { return m->swUpdateState() == State::UPDATE_AVAILABLE; }, 30000));
  m->onSwUpdateButtonClicked();
  ASSERT_TRUE(waitUntil([&] { return m->swpercent() > 0; }));
  m->onSwUpdateButtonClicked();
  EXPECT_EQ(m->swUpdateState(), State::UPDATE_CANCELLING);
  ASSERT_TRUE(waitUntil([&] { return m->swUpdateState() == State::UPDATE_AVAILABLE; }));
  EXPECT_FALSE(std::filesystem::exists(updateTempFolder().toStdString() + "setup.run"));
}

TEST_F(UpdateManagerTest, FirmwareForTheConnectedHeadsetIsOfferedAndHandedToTheWizard) {
  publish(installer());
  const std::string package = kwtest::patternBytes(100000, 8);
  const std::string local = keys_.path() + "/fw.bin";
  std::ofstream(local, std::ios::binary) << package;
  commandOutput("openssl pkeyutl -sign -rawin -inkey '" + keys_.path() + "/suite.pem' -in '" + local + "' -out '" +
                local + ".sig' 2>&1");
  std::string sum;
  ASSERT_EQ(computeFileSha256(local, sum), 0);
  for (const SftpTestServer* s : {&direct_, &relayed_}) {
    s->putFile("upload/fw_updates_v5.xml", "<Fw><Device Model=\"VelmoraEvrin\" SHA256CheckSum=\"" + sum +
                                               "\"><FwUpdate Version=\"2.0.0/1.0.0/1.0.0/1.0.0\" Path=\"evrin.bin\"/>"
                                               "</Device></Fw>");
    s->putFile("upload/evrin.bin", package);
    s->putFile("upload/evrin.bin.sig", kwtest::readFile(local + ".sig"));
  }
  auto m = makeManager();
  QSignalSpy versions(m.get(), &UpdateManagerProperty::umFwVersionString);
  QSignalSpy offered(m.get(), &UpdateManagerProperty::signalFwUpdateAvailable);
  QSignalSpy handed(m.get(), &UpdateManagerProperty::umFwDownloadCompleted);
  ASSERT_TRUE(waitUntil([&] { return m->swUpdateState() == State::UPDATE_AVAILABLE; }));
  m->setDeviceConnected(headset(8008));
  EXPECT_EQ(m->fwUpdateState(), State::UPDATE_NOT_AVAILABLE);
  m->onFirmwareVersionReceived(report(1));
  EXPECT_EQ(m->currentFwVersionString().toStdString(), "1.0.0.0");
  ASSERT_TRUE(waitUntil([&] { return m->fwUpdateState() == State::UPDATE_AVAILABLE; }));
  EXPECT_EQ(offered.count(), 1);
  ASSERT_GE(versions.count(), 1);
  EXPECT_EQ(versions.last().at(1).toString().toStdString(), "2.0.0.0/1.0.0.0/1.0.0.0/1.0.0.0");
  m->umStartFwDownload();
  ASSERT_TRUE(waitUntil([&] { return handed.count() == 1; }));
  const std::string path = handed.at(0).at(0).toString().toStdString();
  EXPECT_EQ(path, updateTempFolder().toStdString() + "evrin.bin");
  EXPECT_EQ(kwtest::readFile(path), package);

  // A package that fails its check is refused, and the descriptor is checked
  // anew instead of the same package being offered again.
  for (const SftpTestServer* s : {&direct_, &relayed_}) s->putFile("upload/evrin.bin", package + "x");
  QSignalSpy errors(m.get(), &UpdateManagerProperty::umFwDownloadError);
  std::vector<State> states;
  QObject::connect(m.get(), &UpdateManagerProperty::fwUpdateStateChanged,
                   [&] { states.push_back(m->fwUpdateState()); });
  m->umStartFwDownload();
  ASSERT_TRUE(waitUntil([&] { return errors.count() == 1; }));
  EXPECT_EQ(m->fwUpdateState(), State::DOWNLOAD_ERROR);
  ASSERT_TRUE(waitUntil([&] { return m->fwUpdateState() == State::UPDATE_AVAILABLE; }));
  EXPECT_NE(std::find(states.begin(), states.end(), State::CHECKING_FOR_UPDATE), states.end());
  EXPECT_EQ(handed.count(), 1);
}

// A firmware descriptor offering `version` on chip 0 for the Evrin, padded with
// a comment of `padding` bytes so that its download takes a while.
std::string firmwareDescriptor(const std::string& version, size_t padding = 0) {
  return "<Fw><Device Model=\"VelmoraEvrin\" SHA256CheckSum=\"" + std::string(64, 'a') +
         "\"><FwUpdate Version=\"" + version + "/1.0.0/1.0.0/1.0.0\" Path=\"evrin.bin\"/></Device>" +
         (padding ? "<!--" + std::string(padding, 'x') + "-->" : "") + "</Fw>";
}

// The interrupted checks run through one server only: small speed-test files
// for a quick choice, and a software descriptor with nothing newer, so that the
// server chosen for it stays chosen for the firmware check.
class InterruptedFirmwareCheck : public UpdateManagerTest {
 protected:
  void serveThrough(const std::string& host) {
    for (const SftpTestServer* s : {&direct_, &relayed_}) {
      s->putFile("upload/download-speed-test-file.bin", kwtest::patternBytes(4096, 23));
      s->putFile("upload/sw_updates_ver.xml",
                 "<Updates><SwUpdate Arch=\"x64\" Version=\"1.0.0.0\" Path=\"old.run\" SHA256CheckSum=\"" +
                     std::string(64, 'b') + "\"/></Updates>");
    }
    settings_.hosts = {host};
  }
  // A headset whose firmware has an offer from a first, complete check.
  void offered(UpdateManagerProperty& m, const SftpTestServer& server) {
    server.putFile("upload/fw_updates_v5.xml", firmwareDescriptor("2.0.0"));
    ASSERT_TRUE(waitUntil([&] { return m.swUpdateState() == State::UPDATE_NOT_AVAILABLE; }));
    m.setDeviceConnected(headset(8008));
    m.onFirmwareVersionReceived(report(1));
    ASSERT_TRUE(waitUntil([&] { return m.fwUpdateState() == State::UPDATE_AVAILABLE; }));
    ASSERT_TRUE(m.remoteFwVersionString().endsWith("2.0.0.0/1.0.0.0/1.0.0.0/1.0.0.0"));
  }
  static std::string localDescriptor() { return updateTempFolder().toStdString() + "fw_updates_v5.xml"; }
  static bool descriptorArriving() {
    std::error_code ec;
    return std::filesystem::file_size(localDescriptor(), ec) > 0 && !ec;
  }
};

// The headset leaves while its firmware descriptor is still coming in (a
// throttled link): the download stops, its partial copy goes, the state says
// no headset, and the next arrival checks afresh and finds the new offer.
TEST_F(InterruptedFirmwareCheck, AHeadsetLeavingStopsItsCheckInTheMiddleOfTheDescriptor) {
  serveThrough(relay_->host());
  auto m = makeManager();
  ASSERT_NO_FATAL_FAILURE(offered(*m, relayed_));
  relayed_.putFile("upload/fw_updates_v5.xml", firmwareDescriptor("3.0.0", 16u << 20));  // a minute at 256 KiB/s
  QSignalSpy stopped(m.get(), &UpdateManagerProperty::umFwDescrDownloadError);
  m->forceCheckForFwUpdates();
  EXPECT_EQ(m->fwUpdateState(), State::CHECKING_FOR_UPDATE);
  ASSERT_TRUE(waitUntil(descriptorArriving));
  m->setDeviceDisconnected();
  ASSERT_TRUE(waitUntil([&] { return stopped.count() == 1; })) << "the descriptor download was not stopped";
  EXPECT_EQ(m->fwUpdateState(), State::DEVICE_DISCONNECTED);
  EXPECT_FALSE(std::filesystem::exists(localDescriptor()));
  EXPECT_TRUE(m->remoteFwVersionString().endsWith("HIGHEST AVAILABLE:\n"));

  relayed_.putFile("upload/fw_updates_v5.xml", firmwareDescriptor("3.0.0"));
  QSignalSpy versions(m.get(), &UpdateManagerProperty::umFwVersionString);
  m->setDeviceConnected(headset(8008));
  m->onFirmwareVersionReceived(report(1));
  ASSERT_TRUE(waitUntil([&] {
    return !versions.isEmpty() && versions.last().at(1).toString().startsWith(QStringLiteral("3.0.0.0"));
  })) << "no new check after the headset came back";
  EXPECT_EQ(m->fwUpdateState(), State::UPDATE_AVAILABLE);
}

// The link breaks in the middle of the firmware descriptor: the check cannot
// finish, its partial copy and the offer it replaced go, the server is chosen
// again, and after the return a new check finds the update.
TEST_F(InterruptedFirmwareCheck, ALinkCutInTheMiddleOfTheDescriptorCannotCheckAndComesBack) {
  kwtest::TcpRelay cut("127.0.0.5", "127.0.0.2", portOf(direct_.host()), {0, 256 * 1024});
  serveThrough(cut.host());
  settings_.login.knownHosts = "[127.0.0.5]:" + std::to_string(cut.port()) + keyOf(direct_.knownHosts());
  auto m = makeManager();
  ASSERT_NO_FATAL_FAILURE(offered(*m, direct_));
  ASSERT_EQ(m->chosenServer().toStdString(), cut.host());
  direct_.putFile("upload/fw_updates_v5.xml", firmwareDescriptor("3.0.0", 2u << 20));
  QSignalSpy stopped(m.get(), &UpdateManagerProperty::umFwDescrDownloadError);
  m->forceCheckForFwUpdates();
  EXPECT_EQ(m->fwUpdateState(), State::CHECKING_FOR_UPDATE);
  ASSERT_TRUE(waitUntil([&] { return m->fwUpdateState() != State::CHECKING_FOR_UPDATE; }));
  EXPECT_EQ(m->fwUpdateState(), State::CANNOT_CHECK_FOR_UPDATE);
  EXPECT_EQ(stopped.count(), 0);
  EXPECT_FALSE(std::filesystem::exists(localDescriptor()));
  EXPECT_TRUE(m->remoteFwVersionString().endsWith("HIGHEST AVAILABLE:\n"));
  EXPECT_TRUE(m->chosenServer().isEmpty());
  ASSERT_TRUE(waitUntil([&] { return m->fwUpdateState() == State::CHECK_FOR_UPDATE; }));

  direct_.putFile("upload/fw_updates_v5.xml", firmwareDescriptor("3.0.0"));
  m->onFwUpdateButtonClicked();
  ASSERT_TRUE(waitUntil([&] { return m->fwUpdateState() == State::UPDATE_AVAILABLE; }));
  EXPECT_TRUE(m->remoteFwVersionString().endsWith("3.0.0.0/1.0.0.0/1.0.0.0/1.0.0.0"));
  EXPECT_EQ(m->chosenServer().toStdString(), cut.host());
}

// The program quits while a server's accept queue is full (the speed test's
// connection waits for a handshake that never comes): the manager goes at once.
TEST_F(UpdateManagerTest, QuittingDuringTheServerChoiceDoesNotWaitForTheServer) {
  kwtest::FullListener full("127.0.0.7");
  settings_.hosts = {full.host()};
  auto m = makeManager();
  EXPECT_EQ(m->swUpdateState(), State::CHECKING_FOR_UPDATE);
  settle(200);
  QElapsedTimer clock;
  clock.start();
  m.reset();
  const qint64 ms = clock.elapsed();
  std::printf("manager destroyed during the server choice in %lld ms\n", static_cast<long long>(ms));
  // Generous for a loaded machine; a connect that waits for the server takes minutes.
  EXPECT_LT(ms, 10000);
}

// Another user made the private temporary folder's name first: the manager
// downloads nothing at all, neither there nor into the working folder.
TEST_F(UpdateManagerTest, WithoutAPrivateFolderOfItsOwnNothingIsDownloaded) {
  if (::geteuid() != 0) GTEST_SKIP() << "a folder of another owner needs root to make";
  publish(installer());
  kwtest::ScratchFolder scratch("nofolder");
  const std::string taken = scratch.path() + "/kw", work = scratch.path() + "/work";
  std::filesystem::create_directory(taken);
  std::filesystem::create_directory(work);
  ASSERT_EQ(::chown(taken.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(taken.c_str(), 0700), 0);
  const std::string ownTemp = std::getenv("KW_TEMP_DIR");
  const std::filesystem::path ownWork = std::filesystem::current_path();
  ::setenv("KW_TEMP_DIR", taken.c_str(), 1);
  std::filesystem::current_path(work);
  {
    auto m = makeManager();
    ASSERT_TRUE(waitUntil([&] { return m->swUpdateState() == State::CANNOT_CHECK_FOR_UPDATE; }));
    m->setDeviceConnected(headset(8008));
    m->onFirmwareVersionReceived(report(1));
    EXPECT_EQ(m->fwUpdateState(), State::CANNOT_CHECK_FOR_UPDATE);
    settle(300);
  }
  std::filesystem::current_path(ownWork);
  ::setenv("KW_TEMP_DIR", ownTemp.c_str(), 1);
  EXPECT_TRUE(std::filesystem::is_empty(work)) << "written into the working folder";
  EXPECT_TRUE(std::filesystem::is_empty(taken)) << "written into the other user's folder";
}

TEST_F(UpdateManagerTest, AHeadsetReportingNoVersionsIsAskedAgainAtMostFiveTimes) {
  settings_.hosts.clear();
  auto m = makeManager();
  m->setDeviceConnected(headset(8007));
  m->onWirelessConnectedChanged(true);
  EXPECT_EQ(versionRequests_, 1);
  // Every request is answered with a report of zeros.
  for (int i = 0; i < 20; ++i) {
    const int before = versionRequests_;
    m->onFirmwareVersionReceived({});
    settle(timings_.versionRequestDelayMs * 3);
    if (versionRequests_ == before) break;
  }
  EXPECT_EQ(versionRequests_, 6);
  EXPECT_EQ(m->fwUpdateState(), State::UPDATE_NOT_AVAILABLE);
}

}  // namespace

namespace {

// Rows of the two state machines that need no server: with no update hosts
// every check ends at once as "cannot check".
class UpdateManagerRows : public ::testing::Test {
 protected:
  UpdateManagerRows() {
    env_.requestFirmwareVersion = [this] { calls_.push_back("version"); };
    env_.restoreFactorySettings = [this] { calls_.push_back("settings"); };
    env_.requestAppLanguage = [this] { calls_.push_back("language"); };
    env_.resetDeviceToFactorySettings = [this] { calls_.push_back("reset"); };
    env_.rebootDevice = [this] { calls_.push_back("reboot"); };
    env_.modelName = [](uint16_t id) { return id == 8007 ? QStringLiteral("VelmoraDask") : QString(); };
    env_.wizardShowsDialog = [] { return false; };
    timings_.errorReturnMs = 100;
    timings_.rebootDelayMs = 20;
    m_ = std::make_unique<UpdateManagerProperty>(env_, UpdateSettings{}, timings_);
  }

  UpdateEnvironment env_;
  UpdateTimings timings_;
  std::vector<std::string> calls_;
  std::unique_ptr<UpdateManagerProperty> m_;
};

TEST_F(UpdateManagerRows, AFreshStartWithoutServersCannotCheckAndComesBack) {
  EXPECT_EQ(m_->swUpdateState(), State::CANNOT_CHECK_FOR_UPDATE);
  EXPECT_EQ(m_->fwUpdateState(), State::DEVICE_DISCONNECTED);
  ASSERT_TRUE(waitUntil([&] { return m_->swUpdateState() == State::CHECK_FOR_UPDATE; }, 2000));
  EXPECT_EQ(m_->fwUpdateState(), State::DEVICE_DISCONNECTED);
}

TEST_F(UpdateManagerRows, AVersionReportStartsAFirmwareCheckOnlyOverALiveWirelessLinkForWirelessModels) {
  struct Case {
    uint16_t productId;
    bool wireless;
    State expected;
  };
  const Case cases[] = {
      {8007, false, State::UPDATE_NOT_AVAILABLE},     // gated: no check
      {8007, true, State::CANNOT_CHECK_FOR_UPDATE},   // a check ran (and found no server)
      {8008, false, State::CANNOT_CHECK_FOR_UPDATE},  // not gated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.productId);
    m_->setDeviceDisconnected();
    m_->onWirelessConnectedChanged(c.wireless);
    m_->setDeviceConnected(headset(c.productId));
    m_->onFirmwareVersionReceived(report(1));
    EXPECT_EQ(m_->fwUpdateState(), c.expected);
  }
}

TEST_F(UpdateManagerRows, DeviceRowsCarryTheHeadsetAndForgetItOnDisconnect) {
  QSignalSpy info(m_.get(), &UpdateManagerProperty::umSetDeviceInfo);
  m_->setDeviceConnected(headset(8008));
  m_->setDeviceConnected(headset(8007));  // a second arrival does not replace the headset
  ASSERT_EQ(info.count(), 2);
  m_->onFirmwareVersionReceived(report(3));
  EXPECT_EQ(m_->currentFwVersionString().toStdString(), "3.0.0.0");
  EXPECT_EQ(m_->remoteFwVersionString().toStdString(),
            "CURRENT VERSION:\n3.0.0.0/3.0.0.0/3.0.0.0/3.0.0.0\nHIGHEST AVAILABLE:\n");
  m_->setDeviceDisconnected();
  EXPECT_EQ(m_->fwUpdateState(), State::DEVICE_DISCONNECTED);
  ASSERT_EQ(info.count(), 3);
  EXPECT_EQ(info.last().at(0).value<KW::DeviceInfo>().productId, 0);
  EXPECT_TRUE(m_->remoteFwVersionString().contains("0.0.0.0/0.0.0.0/0.0.0.0/0.0.0.0"));
  // Reports without a headset are ignored.
  m_->onFirmwareVersionReceived(report(5));
  EXPECT_EQ(m_->fwUpdateState(), State::DEVICE_DISCONNECTED);
}

TEST_F(UpdateManagerRows, AForcedCheckOffersFirmwareToAHeadsetInRecovery) {
  m_->umForceCheckFwUpdate(8007);
  // The check itself ran (and had no server to ask).
  EXPECT_EQ(m_->fwUpdateState(), State::CANNOT_CHECK_FOR_UPDATE);
  EXPECT_EQ(m_->remoteFwVersionString().toStdString(),
            "CURRENT VERSION:\n0.0.1.0/0.0.0.0/0.0.0.0/0.0.0.0\nHIGHEST AVAILABLE:\n");
}

TEST_F(UpdateManagerRows, FactoryResetAsksTheServiceAndRebootsOnlyWithTheHardwareReset) {
  m_->restoreFactorySettings(false);
  settle(100);
  EXPECT_EQ(calls_, (std::vector<std::string>{"settings", "language"}));
  calls_.clear();
  m_->restoreFactorySettings(true);
  EXPECT_EQ(calls_, (std::vector<std::string>{"settings", "language", "reset"}));
  ASSERT_TRUE(waitUntil([&] { return calls_.size() == 4; }, 2000));
  EXPECT_EQ(calls_.back(), "reboot");
}

// One event in one state per row: the state each machine ends in and the stop
// requests and wizard notices it sends on the way.
TEST_F(UpdateManagerRows, TransitionsWithoutAServer) {
  using M = UpdateManagerProperty;
  const auto invoke = [](const char* slot) {
    return [slot](M& m) { ASSERT_TRUE(QMetaObject::invokeMethod(&m, slot)); };
  };
  struct Row {
    const char* name;
    State sw, fw;       // set before the event (fw only with a headset)
    bool versions;      // the headset has reported non-zero chip versions
    std::function<void(M&)> event;
    State swAfter, fwAfter;
    int swStops, fwStops, descriptorErrors, packageErrors;
  };
  const Row rows[] = {
      {"check timer: a software offer is checked again", State::UPDATE_AVAILABLE, State::UPDATE_NOT_AVAILABLE, false,
       [](M& m) { m.goToCheckForUpdateTimerSlot(); }, State::CHECK_FOR_UPDATE, State::UPDATE_NOT_AVAILABLE, 0, 0, 0, 0},
      {"check timer: nothing found is checked again", State::UPDATE_NOT_AVAILABLE, State::UPDATE_AVAILABLE, true,
       [](M& m) { m.goToCheckForUpdateTimerSlot(); }, State::CHECK_FOR_UPDATE, State::CHECK_FOR_UPDATE, 0, 0, 0, 0},
      {"check timer: downloads go on", State::UPDATE_DOWNLOADING, State::UPDATE_DOWNLOADING, true,
       [](M& m) { m.goToCheckForUpdateTimerSlot(); }, State::UPDATE_DOWNLOADING, State::UPDATE_DOWNLOADING, 0, 0, 0, 0},
      {"check timer: no firmware check before the headset's versions", State::UPDATE_READY,
       State::UPDATE_NOT_AVAILABLE, false, [](M& m) { m.goToCheckForUpdateTimerSlot(); }, State::UPDATE_READY,
       State::UPDATE_NOT_AVAILABLE, 0, 0, 0, 0},
      {"a wizard error cancels a software download", State::UPDATE_DOWNLOADING, State::UPDATE_AVAILABLE, true,
       [](M& m) { m.fwUpdateDoneSlot(true); }, State::UPDATE_CANCELLING, State::UPDATE_AVAILABLE, 1, 0, 0, 0},
      {"a wizard without error leaves the download", State::UPDATE_DOWNLOADING, State::UPDATE_AVAILABLE, true,
       [](M& m) { m.fwUpdateDoneSlot(false); }, State::UPDATE_DOWNLOADING, State::UPDATE_AVAILABLE, 0, 0, 0, 0},
      {"the wireless link going down stops a firmware download", State::UPDATE_AVAILABLE,
       State::UPDATE_DOWNLOADING, true, [](M& m) { m.onWirelessConnectedChanged(false); }, State::UPDATE_AVAILABLE,
       State::UPDATE_DOWNLOADING, 0, 1, 0, 0},
      {"the wireless link going down stops nothing else", State::UPDATE_DOWNLOADING, State::UPDATE_AVAILABLE, true,
       [](M& m) { m.onWirelessConnectedChanged(false); }, State::UPDATE_DOWNLOADING, State::UPDATE_AVAILABLE, 0, 0,
       0, 0},
      {"the wizard stops a firmware download", State::UPDATE_AVAILABLE, State::UPDATE_DOWNLOADING, true,
       [](M& m) { m.stopFwDownload(); }, State::UPDATE_AVAILABLE, State::UPDATE_DOWNLOADING, 0, 1, 0, 0},
      {"the wizard's stop without a download", State::UPDATE_AVAILABLE, State::UPDATE_AVAILABLE, true,
       [](M& m) { m.stopFwDownload(); }, State::UPDATE_AVAILABLE, State::UPDATE_AVAILABLE, 0, 0, 0, 0},
      {"the headset leaving stops its firmware download", State::UPDATE_AVAILABLE, State::UPDATE_DOWNLOADING, true,
       [](M& m) { m.setDeviceDisconnected(); }, State::UPDATE_AVAILABLE, State::DEVICE_DISCONNECTED, 0, 1, 0, 0},
      {"a firmware descriptor stopped outside a check", State::UPDATE_AVAILABLE, State::UPDATE_AVAILABLE, true,
       invoke("onFwUpdateDescrDownloadStopped"), State::UPDATE_AVAILABLE, State::UPDATE_NOT_AVAILABLE, 0, 0, 1, 0},
      {"a firmware descriptor error outside a check", State::UPDATE_AVAILABLE, State::UPDATE_AVAILABLE, true,
       invoke("onFwUpdateDescrDownloadError"), State::UPDATE_AVAILABLE, State::UPDATE_NOT_AVAILABLE, 0, 0, 0, 0},
      {"a stopped firmware package offers it again", State::UPDATE_AVAILABLE, State::UPDATE_DOWNLOADING, true,
       invoke("onFwUpdateDownloadStopped"), State::UPDATE_AVAILABLE, State::UPDATE_AVAILABLE, 0, 0, 1, 0},
      {"a firmware package error while downloading", State::UPDATE_AVAILABLE, State::UPDATE_DOWNLOADING, true,
       invoke("onFwUpdateDownloadError"), State::UPDATE_AVAILABLE, State::DOWNLOAD_ERROR, 0, 0, 0, 1},
      {"a firmware package error in another state changes nothing", State::UPDATE_AVAILABLE,
       State::UPDATE_AVAILABLE, true, invoke("onFwUpdateDownloadError"), State::UPDATE_AVAILABLE,
       State::UPDATE_AVAILABLE, 0, 0, 0, 0},
      {"a software descriptor stopped outside a check", State::UPDATE_AVAILABLE, State::UPDATE_AVAILABLE, true,
       invoke("onSwUpdateDescrDownloadStopped"), State::UPDATE_NOT_AVAILABLE, State::UPDATE_AVAILABLE, 0, 0, 0, 0},
  };
  m_.reset();  // one manager at a time: the SFTP library is process-wide
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    M m(env_, UpdateSettings{}, timings_);
    m.setDeviceConnected(headset(8008));
    if (r.versions) m.onFirmwareVersionReceived(report(1));  // starts a check that finds no server
    m.setSwUpdateState(r.sw);
    m.setFwUpdateState(r.fw);
    QSignalSpy swStops(&m, &M::swDownloadStopRequest);
    QSignalSpy fwStops(&m, &M::fwDownloadStopRequest);
    QSignalSpy descriptorErrors(&m, &M::umFwDescrDownloadError);
    QSignalSpy packageErrors(&m, &M::umFwDownloadError);
    r.event(m);
    EXPECT_EQ(int(m.swUpdateState()), int(r.swAfter));
    EXPECT_EQ(int(m.fwUpdateState()), int(r.fwAfter));
    EXPECT_EQ(swStops.count(), r.swStops);
    EXPECT_EQ(fwStops.count(), r.fwStops);
    EXPECT_EQ(descriptorErrors.count(), r.descriptorErrors);
    EXPECT_EQ(packageErrors.count(), r.packageErrors);
  }
}

// The manager's long timers on virtual time: nothing fires until advance()
// moves the clock, and then each fires at its own moment, in order.
class VirtualTimers {
 public:
  UpdateTimerFactory factory() {
    return [this](bool repeating, std::function<void()> timeout) -> std::unique_ptr<UpdateTimer> {
      return std::make_unique<Timer>(*this, repeating, std::move(timeout));
    };
  }
  void advance(int64_t ms) {
    const int64_t target = now_ + ms;
    for (;;) {
      Timer* next = nullptr;
      for (Timer* t : timers_)
        if (t->active && t->due <= target && (!next || t->due < next->due)) next = t;
      if (!next) break;
      now_ = next->due;
      if (next->repeating)
        next->due += next->period;
      else
        next->active = false;
      next->timeout();  // may start, stop or fire nothing else
    }
    now_ = target;
  }
  int64_t now() const { return now_; }

 private:
  struct Timer : UpdateTimer {
    Timer(VirtualTimers& c, bool r, std::function<void()> f) : clock(c), repeating(r), timeout(std::move(f)) {
      clock.timers_.push_back(this);
    }
    ~Timer() override { clock.timers_.erase(std::find(clock.timers_.begin(), clock.timers_.end(), this)); }
    void start(int ms) override {
      active = true;
      period = ms;
      due = clock.now_ + ms;
    }
    void stop() override { active = false; }
    VirtualTimers& clock;
    const bool repeating;
    const std::function<void()> timeout;
    bool active = false;
    int64_t due = 0, period = 0;
  };
  int64_t now_ = 0;
  std::vector<Timer*> timers_;
};

// The hourly check on its real period: it sends both offers back to be checked
// every 3600000 ms, from the headset's arrival and again from its version
// report, is started afresh by a wizard that ends well and stopped by one that
// fails or by the headset leaving.
TEST_F(UpdateManagerRows, TheHourlyCheckRunsOnItsRealPeriod) {
  m_.reset();  // one manager at a time: the SFTP library is process-wide
  VirtualTimers clock;
  env_.makeTimer = clock.factory();
  UpdateTimings real;
  real.errorReturnMs = timings_.errorReturnMs;
  ASSERT_EQ(real.checkPeriodMs, 3600000);
  UpdateManagerProperty m(env_, UpdateSettings{}, real);
  const auto offerBoth = [&] {
    m.setSwUpdateState(State::UPDATE_AVAILABLE);
    m.setFwUpdateState(State::UPDATE_AVAILABLE);
  };
  const auto bothChecked = [&] {
    return m.swUpdateState() == State::CHECK_FOR_UPDATE && m.fwUpdateState() == State::CHECK_FOR_UPDATE;
  };
  const auto bothOffered = [&] {
    return m.swUpdateState() == State::UPDATE_AVAILABLE && m.fwUpdateState() == State::UPDATE_AVAILABLE;
  };

  m.setDeviceConnected(headset(8008));
  clock.advance(1000000);
  m.onFirmwareVersionReceived(report(1));  // restarts the period (and checks, finding no server)
  offerBoth();
  clock.advance(3599999);
  EXPECT_TRUE(bothOffered()) << "fired before its hour";
  clock.advance(1);
  EXPECT_TRUE(bothChecked());
  offerBoth();
  clock.advance(3599999);
  EXPECT_TRUE(bothOffered());
  clock.advance(1);
  EXPECT_TRUE(bothChecked()) << "it repeats";

  // A wizard that ends well starts the hour again, one that fails stops it.
  offerBoth();
  clock.advance(1800000);
  m.fwUpdateDoneSlot(false);
  clock.advance(3599999);
  EXPECT_TRUE(bothOffered()) << "the period did not start again at the wizard's end";
  clock.advance(1);
  EXPECT_TRUE(bothChecked());
  offerBoth();
  m.fwUpdateDoneSlot(true);
  clock.advance(2 * 3600000);
  EXPECT_TRUE(bothOffered()) << "a failed wizard left the check running";

  // The headset's arrival starts it; its leaving stops it.
  m.setDeviceDisconnected();
  m.setSwUpdateState(State::UPDATE_AVAILABLE);
  clock.advance(2 * 3600000);
  EXPECT_EQ(m.swUpdateState(), State::UPDATE_AVAILABLE);
  m.setDeviceConnected(headset(8008));
  clock.advance(3600000);
  EXPECT_EQ(m.swUpdateState(), State::CHECK_FOR_UPDATE);
}

// The rechecks a day or two apart: each runs a forced check when it fires and
// is drawn anew, uniformly between one and two days.
TEST_F(UpdateManagerRows, RechecksRunOneToTwoDaysApart) {
  m_.reset();
  VirtualTimers clock;
  env_.makeTimer = clock.factory();
  UpdateTimings real;
  real.errorReturnMs = timings_.errorReturnMs;
  std::vector<int64_t> swChecks, fwChecks;
  UpdateManagerProperty m(env_, UpdateSettings{}, real);  // the software recheck is armed at 0
  QObject::connect(&m, &UpdateManagerProperty::swUpdateStateChanged, [&] {
    if (m.swUpdateState() == State::CHECKING_FOR_UPDATE) swChecks.push_back(clock.now());
  });
  QObject::connect(&m, &UpdateManagerProperty::fwUpdateStateChanged, [&] {
    if (m.fwUpdateState() == State::CHECKING_FOR_UPDATE) fwChecks.push_back(clock.now());
  });
  constexpr int64_t kDay = 86400000, kHour = 3600000;
  // Rounds of: wait with an offer (a recheck checks it again, finding no
  // server), then the gap from the recheck before.
  const auto gaps = [&](std::vector<int64_t>& checks, const std::function<void()>& offer, int64_t armedAt) {
    std::vector<int64_t> out;
    int64_t previous = armedAt;
    for (int round = 0; round < 4; ++round) {
      offer();
      const size_t before = checks.size();
      clock.advance(previous + kDay - 1 - clock.now());
      EXPECT_EQ(checks.size(), before) << "a recheck within a day, round " << round;
      for (int64_t h = 0; h <= 24 && checks.size() == before; ++h) clock.advance(kHour);
      if (checks.size() != before + 1) {
        ADD_FAILURE() << "no recheck within two days, round " << round;
        break;
      }
      out.push_back(checks.back() - previous);
      previous = checks.back();
    }
    return out;
  };
  std::vector<int64_t> sw = gaps(swChecks, [&] { m.setSwUpdateState(State::UPDATE_AVAILABLE); }, 0);

  m.setDeviceConnected(headset(8008));
  const int64_t reported = clock.now();
  m.onFirmwareVersionReceived(report(1));  // checks at once and arms the firmware recheck
  ASSERT_EQ(fwChecks, std::vector<int64_t>{reported});
  fwChecks.clear();
  std::vector<int64_t> fw = gaps(fwChecks, [&] { m.setFwUpdateState(State::UPDATE_AVAILABLE); }, reported);

  for (const auto& [name, list] : {std::pair{"software", sw}, std::pair{"firmware", fw}}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(list.size(), 4u);
    for (int64_t gap : list) {
      EXPECT_GE(gap, kDay);
      EXPECT_LE(gap, 2 * kDay);
    }
    EXPECT_NE(std::adjacent_find(list.begin(), list.end(), std::not_equal_to<>()), list.end())
        << "every recheck came after the same time: not drawn anew";
  }
}

TEST_F(UpdateManagerRows, StatesNotifyOnlyOnARealChange) {
  QSignalSpy sw(m_.get(), &UpdateManagerProperty::swUpdateStateChanged);
  m_->setSwUpdateState(State::UPDATE_AVAILABLE);
  m_->setSwUpdateState(State::UPDATE_AVAILABLE);
  EXPECT_EQ(sw.count(), 1);
  m_->querySwUpdateState();
  EXPECT_EQ(sw.count(), 2);
  // A click in a state without a next step changes nothing.
  m_->setSwUpdateState(State::UPDATE_NOT_AVAILABLE);
  m_->onSwUpdateButtonClicked();
  EXPECT_EQ(m_->swUpdateState(), State::UPDATE_NOT_AVAILABLE);
  // From a download error a click offers the update again at once.
  m_->setSwUpdateState(State::DOWNLOAD_ERROR);
  m_->onSwUpdateButtonClicked();
  EXPECT_EQ(m_->swUpdateState(), State::UPDATE_AVAILABLE);
}

}  // namespace
