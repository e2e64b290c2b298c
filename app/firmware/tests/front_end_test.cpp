// The wizard wired to the real update manager as the program wires them: the
// record of an interrupted update, and the forced and repair paths against
// real SFTP servers.
#include <QSignalSpy>

#include <algorithm>
#include <functional>
#include <string>

#include "app/firmware/tests/wizard_fixture.h"
#include "app/firmware/update_front_end.h"
#include "app/update/update_manager.h"
#include "modules/sftplib/tests/sftp_test_server.h"

namespace {

using fwtest::headset;
using W = FirmwareUpdateController;
using State = UpdateManagerProperty::UpdateState;

const QString kOld = QStringLiteral("1.0.0.0/1.0.0.0/1.0.0.0/1.0.0.0");
const QString kNew = QStringLiteral("2.0.0.0/2.0.0.0/2.0.0.0/2.0.0.0");

class FrontEnd : public fwtest::WizardFixture {
 protected:
  std::unique_ptr<UpdateManagerProperty> makeManager(UpdateSettings settings = {}) {
    UpdateEnvironment env;
    env.modelName = [](uint16_t id) { return id == 0x1F48 ? QStringLiteral("VelmoraEvrin") : QString(); };
    env.wizardShowsDialog = [this] { return wizard && wizard->fwUpdateDialog() != W::NO_DIALOG; };
    UpdateTimings timings;
    timings.errorReturnMs = 60000;  // the error states stay while the test looks
    auto m = std::make_unique<UpdateManagerProperty>(env, std::move(settings), timings);
    connectUpdateFrontEnd(m.get(), wizard.get());
    return m;
  }
};

// The service reports the headset gone (it has left for its boot loader)
// before the updater's start reaches the wizard: the record still names the
// headset being updated, and a job that ends well takes it away.
TEST_F(FrontEnd, TheRecordNamesTheHeadsetThatLeftBeforeTheStartWasReported) {
  struct Row {
    const char* mode;
    bool recordKept;
  };
  for (const Row& row : {Row{"hang", true}, Row{"success", false}}) {
    SCOPED_TRACE(row.mode);
    removeUpdateState();
    makeWizard();
    auto manager = makeManager();
    ::setenv("FAKE_UPDATER_MODE", row.mode, 1);
    manager->setDeviceConnected(headset(0x1F4C, u"SN-GONE"));
    wizard->onUmFwVersionString(kOld, kNew);
    wizard->onInstallButtonClicked();
    wizard->onDialogButtonClicked(true);  // START
    deliverPackage();
    ASSERT_EQ(wizard->fwUpdateDialog(), W::UPDATING_HEADPHONES);
    manager->setDeviceDisconnected();  // before the event loop hands over the start
    SavedUpdateState saved;
    if (row.recordKept) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return loadUpdateState(saved); }, 30000)) << "no record of the start";
      EXPECT_EQ(saved.productId, 0x1F4C);
      EXPECT_EQ(saved.serialNumber, QStringLiteral("SN-GONE"));
      EXPECT_EQ(saved.deviceName, QStringLiteral("Velmora"));
    } else {
      ASSERT_TRUE(waitDialog(W::WAITING_FOR_REBOOT));
      EXPECT_FALSE(loadUpdateState(saved)) << "a finished job leaves no record";
    }
    wizard.reset();
  }
}

// Which connected device a record offers the update to: only the headset it
// names; a record of no product matches nothing, not even "no headset".
TEST_F(FrontEnd, ARecordMatchesOnlyTheHeadsetItNames) {
  struct Row {
    const char* what;
    bool record;
    uint16_t recordPid;
    const char16_t* recordSerial;
    uint16_t devicePid;
    const char16_t* deviceSerial;
    bool offered;
  };
  const Row rows[] = {
      {"the same headset", true, 0x1F4C, u"SN-1", 0x1F4C, u"SN-1", true},
      {"the same model, another serial", true, 0x1F4C, u"SN-1", 0x1F4C, u"SN-2", false},
      {"another model, the same serial", true, 0x1F4C, u"SN-1", 0x1F48, u"SN-1", false},
      {"a headset without serial, recorded so", true, 0x1F48, u"", 0x1F48, u"", true},
      {"an empty record, a headset without serial", true, 0, u"", 0x1F48, u"", false},
      {"no record", false, 0, u"", 0x1F4C, u"SN-1", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    removeUpdateState();
    if (row.record)
      saveUpdateState(QStringLiteral("Velmora"), QString::fromStdU16String(row.recordSerial), row.recordPid);
    makeWizard();
    wizard->onUmSetDeviceInfo(headset(row.devicePid, row.deviceSerial));
    EXPECT_EQ(wizard->forceUpdate(), row.offered);
  }

  // A headset in its boot loader, no headset connected, and an empty record:
  // the user picks the model rather than wait for a check of product 0.
  removeUpdateState();
  saveUpdateState(QString(), QString(), 0);
  makeWizard();
  wizard->onRawDeviceConnected(headset(0x0101, u"", 0xBE57));
  wizard->updateRecommended();
  ASSERT_EQ(wizard->fwUpdateDialog(), W::DEVICE_CORRUPTED);
  wizard->onDialogButtonClicked(true);  // UPDATE
  EXPECT_EQ(wizard->fwUpdateDialog(), W::CHOOSE_MODEL_BES);
  EXPECT_EQ(checks->count(), 0);
}

// A recommended update that the manager cannot fetch ends in the error page
// within the countdown, whatever the manager's check came to (and however
// long it took).
TEST_F(FrontEnd, AForcedUpdateThatCannotBeFetchedEndsInTheErrorPage) {
  kwtest::SftpTestServer server("127.0.0.2");
  server.putFile("upload/download-speed-test-file.bin", kwtest::patternBytes(64 * 1024, 5));
  server.putFile("upload/sw_updates_ver.xml", "<Updates/>");
  const auto& key = kwtest::SftpClientKey::get();
  UpdateSettings up;
  up.hosts = {server.host()};
  up.login = {server.userName(), "", key.publicKey, key.privateKey, key.passPhrase, server.knownHosts()};
  UpdateSettings down = up;
  down.hosts = {"127.0.0.5:" + std::to_string(kwtest::freePort("127.0.0.5"))};
  const std::string noModel = "<Fw><Device Model=\"VelmoraDask\" SHA256CheckSum=\"" + std::string(64, 'a') +
                              "\"><FwUpdate Version=\"9.0.0/9.0.0/9.0.0/9.0.0\" Path=\"dask.bin\"/></Device></Fw>";
  struct Row {
    const char* what;
    UpdateSettings settings;
    std::function<void()> prepare;
    State outcome;  // the manager's state once its check has ended
  };
  const Row rows[] = {
      {"the servers refuse connections", down, [] {}, State::CANNOT_CHECK_FOR_UPDATE},
      {"the descriptor is missing", up,
       [&] { std::filesystem::remove(server.servedFolder() + "/upload/fw_updates_v5.xml"); },
       State::CANNOT_CHECK_FOR_UPDATE},
      {"the descriptor has no entry for the model", up,
       [&] { server.putFile("upload/fw_updates_v5.xml", noModel); }, State::UPDATE_NOT_AVAILABLE},
  };
  countdownMs = 2000;  // a check on loopback takes about that long
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.prepare();
    removeUpdateState();
    saveUpdateState(QStringLiteral("Velmora"), QStringLiteral("SN-1"), 0x1F4C);
    makeWizard();
    auto manager = makeManager(row.settings);
    std::vector<State> states;
    QObject::connect(manager.get(), &UpdateManagerProperty::fwUpdateStateChanged,
                     [&] { states.push_back(manager->fwUpdateState()); });
    manager->setDeviceConnected(headset(0x1F4C, u"SN-1"));
    ASSERT_TRUE(wizard->forceUpdate());
    wizard->updateRecommended();
    wizard->onDialogButtonClicked(true);  // UPDATE
    ASSERT_EQ(wizard->fwUpdateDialog(), W::DOWNLOADING);
    ASSERT_EQ(checks->count(), 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return std::count(states.begin(), states.end(), State::CHECKING_FOR_UPDATE) > 0 &&
                 manager->fwUpdateState() == row.outcome;
        },
        60000));
    ASSERT_TRUE(waitDialog(W::UPDATE_ERROR, 60000));
    EXPECT_EQ(wizard->errorText(), QStringLiteral("DOWNLOAD ERROR"));
    wizard->onDialogButtonClicked(true);  // OK
    EXPECT_EQ(wizard->fwUpdateDialog(), W::NO_DIALOG);
    ASSERT_EQ(done->count(), 1);
    EXPECT_TRUE(done->at(0).at(0).toBool());
    wizard.reset();
  }
}

}  // namespace
