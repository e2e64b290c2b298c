// The wizard's flows on the fake updater: each asserts the dialogs in order.
#include <QSettings>

#include "app/firmware/tests/wizard_fixture.h"
#include "fwupdater/pellith/tests/image_builder.h"

namespace {

using fwtest::Dialogs;
using fwtest::headset;
using imgtest::hexOf;
using W = FirmwareUpdateController;

class Wizard : public fwtest::WizardFixture {};

const QString kOld = QStringLiteral("1.0.0.0/1.0.0.0/1.0.0.0/1.0.0.0");
const QString kNew = QStringLiteral("2.0.0.0/2.0.0.0/2.0.0.0/2.0.0.0");

// A Belk offered a newer firmware: download, update, one reboot command at the
// first reconnection, the script after the second, success.
TEST_F(Wizard, AWiredBelkUpdatesRebootsRunsTheScriptAndSucceeds) {
  connectDevice(headset(0x1F4C), kOld, kNew);
  wizard->onUmFwUpdateAvailable();
  EXPECT_TRUE(wizard->forceUpdate());
  EXPECT_TRUE(wizard->regularUpdate());
  wizard->onInstallButtonClicked();
  wizard->onDialogButtonClicked(true);  // START
  ASSERT_EQ(downloads->count(), 1);
  deliverPackage();
  ASSERT_TRUE(waitDialog(W::WAITING_FOR_REBOOT));
  SavedUpdateState saved;
  EXPECT_FALSE(loadUpdateState(saved)) << "a finished update leaves no record";
  wizard->onUmSetDeviceInfo(KW::DeviceInfo{});
  wizard->onUmSetDeviceInfo(headset(0x1F4C));
  EXPECT_EQ(reboots, 1);
  EXPECT_EQ(wizard->fwUpdateDialog(), W::WAITING_FOR_REBOOT);
  wizard->onUmSetDeviceInfo(headset(0x1F4C));
  ASSERT_TRUE(waitDialog(W::UPDATE_SUCCESSFUL));
  EXPECT_EQ(commands, std::vector<std::string>{"/opt/velmorine/post-fw-update.bat"});
  wizard->onDialogButtonClicked(true);  // DONE
  EXPECT_EQ(dialogs, (Dialogs{W::READY_TO_START, W::DOWNLOADING, W::UPDATING_HEADPHONES, W::WAITING_FOR_REBOOT,
                              W::UPDATE_SUCCESSFUL, W::NO_DIALOG}));
  ASSERT_EQ(done->count(), 1);
  EXPECT_FALSE(done->at(0).at(0).toBool());
  EXPECT_EQ(wizard->fwPercent(), 100);
}

// However the updater fails, the wizard ends in its error dialog (which lets
// the user close it) within the time-outs, and the record of the unfinished
// update stays for the next start.
TEST_F(Wizard, AFailingUpdaterEndsInTheErrorDialogAndKeepsTheRecord) {
  struct Row {
    const char* mode;
    const char* errorText;
    bool recordKept;
  };
  const Row rows[] = {
      {"crash", "1201", true},
      {"hang", "1460", true},
      {"malformed", "1460", true},
      {"exit", "1201", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    removeUpdateState();
    makeWizard();
    ::setenv("FAKE_UPDATER_MODE", row.mode, 1);
    connectDevice(headset(0x1F4C), kOld, kNew);
    wizard->onInstallButtonClicked();
    wizard->onDialogButtonClicked(true);
    deliverPackage();
    ASSERT_EQ(wizard->fwUpdateDialog(), W::UPDATING_HEADPHONES);
    ASSERT_TRUE(waitDialog(W::UPDATE_ERROR));
    EXPECT_EQ(wizard->errorText(), QString::fromLatin1(row.errorText));
    SavedUpdateState saved;
    EXPECT_EQ(loadUpdateState(saved), row.recordKept);
    if (row.recordKept) {
      EXPECT_EQ(saved.productId, 0x1F4C);
      EXPECT_EQ(saved.serialNumber, QStringLiteral("SN-1"));
    }
    wizard->onDialogButtonClicked(true);  // OK
    EXPECT_EQ(wizard->fwUpdateDialog(), W::NO_DIALOG);
    ASSERT_EQ(done->count(), 1);
    EXPECT_TRUE(done->at(0).at(0).toBool()) << "the update manager hears of the failure";
  }
}

// The wizard drives the real updater: an Evrin on the simulator gets both its
// chips from the package the update manager delivered, the wizard shows the
// whole way to success, and the record of the update goes with it.
TEST_F(Wizard, AWiredEvrinIsUpdatedByTheRealUpdaterOnTheSimulator) {
  // devsim writes the Bluetooth loader's COM port where the updater reads it.
  ::setenv("KW_REGISTRY_ROOT", (root + "/state").c_str(), 1);
  startDevsim(KW_DEVSIM_PATH);
  ASSERT_EQ(devsimCommand(KW_DEVSIM_PATH, {"plug", "headset-1f48", "1-1", "hs1"}), 0);
  const auto bluetooth = imgtest::partBytes(61, 3000), mcu = imgtest::partBytes(62, 600);
  imgtest::writeFile(package, imgtest::buildImage("VELMORA EVRIN", {{0, bluetooth}, {2, mcu}}));
  // In real time the updater pauses between chips and before a burn for
  // longer than the other tests' silence limit.
  makeWizard(PELLITH_PATH, 60000);
  connectDevice(headset(0x1F48, u"SIM-EVRIN"), kOld, kNew);
  wizard->onInstallButtonClicked();
  wizard->onDialogButtonClicked(true);  // START
  ASSERT_EQ(downloads->count(), 1);
  deliverPackage();
  ASSERT_TRUE(waitDialog(W::WAITING_FOR_REBOOT, 240000)) << wizard->errorText().toStdString();
  EXPECT_EQ(wizard->fwPercent(), 100);
  SavedUpdateState saved;
  EXPECT_FALSE(loadUpdateState(saved)) << "a finished update leaves no record";

  // Both chips run exactly their part of the package.
  std::string hex;
  ASSERT_EQ(devsimCommand(KW_DEVSIM_PATH, {"mcu", "hs1", "dump"}, &hex), 0);
  EXPECT_EQ(hex.substr(0, 1200), hexOf(mcu));
  ASSERT_EQ(devsimCommand(KW_DEVSIM_PATH, {"bes", "hs1", "dump", "3000"}, &hex), 0);
  while (!hex.empty() && std::isspace(uint8_t(hex.back()))) hex.pop_back();
  EXPECT_EQ(hex, hexOf(bluetooth));

  // The headset comes back; the post-update script runs and the wizard says so.
  wizard->onUmSetDeviceInfo(headset(0x1F48, u"SIM-EVRIN"));
  ASSERT_TRUE(waitDialog(W::UPDATE_SUCCESSFUL));
  EXPECT_EQ(commands, std::vector<std::string>{"/opt/velmorine/post-fw-update.bat"});
  EXPECT_EQ(dialogs, (Dialogs{W::READY_TO_START, W::DOWNLOADING, W::UPDATING_HEADPHONES, W::WAITING_FOR_REBOOT,
                              W::UPDATE_SUCCESSFUL}));
  EXPECT_NE(oemLog().find("// Product: VelmoraEvrin"), std::string::npos);
  ::unsetenv("KW_REGISTRY_ROOT");
}

// The real updater on a headset whose microcontroller fails its upgrade
// after the download: the wizard shows the chip's codes, the record of the
// unfinished update stays for the next start, the microcontroller keeps its
// old firmware and the Bluetooth chip after it is not touched.
TEST_F(Wizard, AChipFailureUnderTheRealUpdaterShowsItsCodesAndKeepsTheRecord) {
  startDevsim(KW_DEVSIM_PATH);
  ASSERT_EQ(devsimCommand(KW_DEVSIM_PATH, {"plug", "headset-1f48", "1-1", "hs1"}), 0);
  std::string before;
  ASSERT_EQ(devsimCommand(KW_DEVSIM_PATH, {"mcu", "hs1", "dump"}, &before), 0);
  ASSERT_FALSE(before.empty());
  const auto bluetooth = imgtest::partBytes(71, 3000), mcu = imgtest::partBytes(72, 600);
  imgtest::writeFile(package, imgtest::buildImage("VELMORA EVRIN", {{0, bluetooth}, {2, mcu}}));
  ASSERT_EQ(devsimCommand(KW_DEVSIM_PATH, {"mcu", "hs1", "fail"}), 0);
  makeWizard(PELLITH_PATH, 60000);
  connectDevice(headset(0x1F48, u"SIM-EVRIN"), kOld, kNew);
  wizard->onInstallButtonClicked();
  wizard->onDialogButtonClicked(true);  // START
  deliverPackage();
  ASSERT_TRUE(waitDialog(W::UPDATE_ERROR, 240000));
  EXPECT_TRUE(wizard->errorText().startsWith(QStringLiteral("29, "))) << wizard->errorText().toStdString();
  SavedUpdateState saved;
  ASSERT_TRUE(loadUpdateState(saved)) << "the next start must offer the update again";
  EXPECT_EQ(saved.productId, 0x1F48);
  EXPECT_EQ(saved.serialNumber, QStringLiteral("SIM-EVRIN"));
  std::string after;
  ASSERT_EQ(devsimCommand(KW_DEVSIM_PATH, {"mcu", "hs1", "dump"}, &after), 0);
  EXPECT_EQ(after, before) << "the old firmware runs";
  EXPECT_NE(devsimCommand(KW_DEVSIM_PATH, {"bes", "hs1", "dump", "16"}), 0)
      << "the Bluetooth chip's loader was never entered";
  wizard->onDialogButtonClicked(true);  // OK
  ASSERT_EQ(done->count(), 1);
  EXPECT_TRUE(done->at(0).at(0).toBool()) << "the update manager hears of the failure";
}

TEST_F(Wizard, LowBatteryWaitsUntilThereIsEnoughPower) {
  power.acOnline = false;
  power.batteryPercent = 24;
  connectDevice(headset(0x1F4C), kOld, kNew);
  wizard->onInstallButtonClicked();
  EXPECT_EQ(wizard->fwUpdateDialog(), W::BATTERY_LOW);
  QTest::qWait(150);
  EXPECT_EQ(wizard->fwUpdateDialog(), W::BATTERY_LOW);
  power.batteryPercent = 25;
  ASSERT_TRUE(waitDialog(W::READY_TO_START));
  wizard->onDialogButtonClicked(false);
  powerReadable = false;
  wizard->onInstallButtonClicked();
  EXPECT_EQ(wizard->fwUpdateDialog(), W::UPDATE_ERROR);
  EXPECT_EQ(wizard->errorText(), QStringLiteral("CAN'T GET POWER STATUS"));
}

// A download that stalls is stopped and reported as failed; one that moves
// keeps its countdown going.
TEST_F(Wizard, AStalledDownloadIsStoppedAndCountsAsFailed) {
  connectDevice(headset(0x1F4C), kOld, kNew);
  wizard->onInstallButtonClicked();
  wizard->onDialogButtonClicked(true);
  for (int p = 1; p <= 6; ++p) {
    QTest::qWait(150);
    wizard->onUmFwDownloadProgress(p);
  }
  EXPECT_EQ(wizard->fwUpdateDialog(), W::DOWNLOADING) << "900 ms of progress outlasts a 400 ms countdown";
  ASSERT_TRUE(waitDialog(W::NO_DIALOG));
  EXPECT_EQ(stops->count(), 1);
  ASSERT_EQ(done->count(), 1);
  EXPECT_TRUE(done->at(0).at(0).toBool());
}

TEST_F(Wizard, NothingToUpdateClosesTheWizardWithoutAnUpdater) {
  struct Row {
    const char* what;
    uint16_t pid;
    QString installed;
  };
  const Row rows[] = {
      {"Belk with the offered version", 0x1F4C, kNew},
      {"Evrin whose microcontroller (IC2) and Bluetooth chip (IC4) are current", 0x1F48,
       QStringLiteral("1.0.0.0/2.0.0.0/1.0.0.0/2.0.0.0")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    makeWizard();
    ::setenv("FAKE_UPDATER_MODE", "success", 1);
    connectDevice(headset(row.pid), row.installed, kNew);
    wizard->onInstallButtonClicked();
    wizard->onDialogButtonClicked(true);
    deliverPackage();
    EXPECT_EQ(dialogs, (Dialogs{W::READY_TO_START, W::DOWNLOADING, W::NO_DIALOG}));
    EXPECT_FALSE(wizard->bridge().isBusy());
  }
}

// A headset in its boot loader with a record of an unfinished Dask update is
// repaired with the Dask headset's wrapper; without a record the user picks
// the model.
TEST_F(Wizard, ABootLoaderDeviceIsRepairedWithTheRightFirmware) {
  const std::string request = root + "/request.txt";
  ::setenv("FAKE_UPDATER_REQUEST", request.c_str(), 1);
  ::setenv("FAKE_UPDATER_MODE", "success", 1);
  saveUpdateState(QStringLiteral("Velmora Dask"), QStringLiteral("SN-9"), 0x1F47);
  wizard->onUmFwVersionString(kOld, kNew);
  wizard->onRawDeviceConnected(headset(0x0101, u"", 0x170D));
  EXPECT_TRUE(wizard->forceUpdate());
  wizard->updateRecommended();
  EXPECT_EQ(wizard->fwUpdateDialog(), W::DEVICE_CORRUPTED);
  wizard->onDialogButtonClicked(true);  // UPDATE
  EXPECT_EQ(wizard->fwUpdateDialog(), W::DOWNLOADING);
  ASSERT_EQ(checks->count(), 1);
  EXPECT_EQ(checks->at(0).at(0).toUInt(), 0x1F47);
  deliverPackage();
  ASSERT_TRUE(waitDialog(W::WAITING_FOR_NORMAL));
  CmdData sent;
  ASSERT_TRUE(CmdData::parse(sent, kwplat::toUtf16(fwtest::readText(request))));
  EXPECT_EQ(sent.productType, 800);
  EXPECT_EQ(sent.chipIds, (std::set<int32_t>{0}));
  EXPECT_EQ(sent.deviceVendor, 0x170D);
  EXPECT_EQ(dialogs, (Dialogs{W::DEVICE_CORRUPTED, W::DOWNLOADING, W::UPDATING_HEADPHONES, W::WAITING_FOR_NORMAL}));

  removeUpdateState();
  makeWizard();
  wizard->onRawDeviceConnected(headset(0x0101, u"", 0x170D));
  wizard->updateRecommended();
  wizard->onDialogButtonClicked(true);
  EXPECT_EQ(wizard->fwUpdateDialog(), W::CHOOSE_MODEL);
  wizard->onDialogButtonClicked(false);  // Velmora Dask
  ASSERT_EQ(checks->count(), 1);
  EXPECT_EQ(checks->at(0).at(0).toUInt(), 0x1F47);
  EXPECT_EQ(wizard->fwUpdateDialog(), W::DOWNLOADING);
}

// The Dask: dongle first, then the headset on a cable (seen by the arrival
// filter), its chips that are behind, unplug, pairing.
TEST_F(Wizard, AWirelessDaskGoesFromTheDongleThroughTheCableToPairing) {
  const std::string request = root + "/request.txt";
  ::setenv("FAKE_UPDATER_REQUEST", request.c_str(), 1);
  ::setenv("FAKE_UPDATER_MODE", "success", 1);
  connectDevice(headset(0x1F47), QStringLiteral("2.0.0.0/1.0.0.0/1.0.0.0/2.0.0.0"), kNew);
  wizard->onInstallButtonClicked();
  wizard->onDialogButtonClicked(true);
  deliverPackage();
  ASSERT_TRUE(waitDialog(W::WAITING_FOR_WIRED));
  const QString usb = QStringLiteral("\\\\?\\HID#VID_0ECB&PID_1F4A&MI_00#7&1#{4d1e55b2-f16f-11cf-88cb-001111000030}");
  wizard->filter().handleDeviceChange(kwplat::usb::DeviceChange::Arrival, kwplat::devclass::Hid, usb.toLower());
  EXPECT_EQ(wizard->fwUpdateDialog(), W::WAITING_FOR_WIRED) << "names compare case-sensitively";
  wizard->filter().handleDeviceChange(kwplat::usb::DeviceChange::Arrival, kwplat::devclass::Hid, usb);
  EXPECT_EQ(wizard->fwUpdateDialog(), W::WAITING_FOR_WIRED_NEXT);
  wizard->onDialogButtonClicked(true);  // NEXT
  ASSERT_TRUE(waitDialog(W::WAITING_FOR_NORMAL));
  CmdData sent;
  ASSERT_TRUE(CmdData::parse(sent, kwplat::toUtf16(fwtest::readText(request))));
  EXPECT_EQ(sent.chipIds, (std::set<int32_t>{2})) << "only the chips behind the offer";
  EXPECT_EQ(sent.deviceProduct, 0x1F4A);
  wizard->onUmSetDeviceInfo(KW::DeviceInfo{});
  wizard->filter().handleDeviceChange(kwplat::usb::DeviceChange::Removal, kwplat::devclass::Hid, usb);
  EXPECT_EQ(wizard->fwUpdateDialog(), W::WAITING_FOR_DONGLE);
  wizard->onUmSetDeviceInfo(headset(0x1F47));
  wizard->onUmWirelessConnected();
  EXPECT_EQ(dialogs, (Dialogs{W::READY_TO_START, W::DOWNLOADING, W::UPDATING_DONGLE, W::WAITING_FOR_WIRED,
                              W::WAITING_FOR_WIRED_NEXT, W::UPDATING_HEADPHONES, W::WAITING_FOR_NORMAL,
                              W::WAITING_FOR_DONGLE, W::WAITING_FOR_PAIRING, W::UPDATE_SUCCESSFUL}));
}

TEST_F(Wizard, TheArrivalFilterReportsOnlyTheWantedHeadsets) {
  QSignalSpy in(&wizard->filter(), &HidDeviceConnFilter::deviceConnected);
  QSignalSpy out(&wizard->filter(), &HidDeviceConnFilter::deviceDisconnected);
  using kwplat::usb::DeviceChange;
  struct Row {
    DeviceChange kind;
    kwplat::Guid cls;
    const char* name;
    int connected, disconnected;
  };
  const Row rows[] = {
      {DeviceChange::Arrival, kwplat::devclass::Hid, "\\\\?\\HID#VID_0ECB&PID_1F4B&MI_00#1#{4d1e}", 1, 0},
      {DeviceChange::Removal, kwplat::devclass::Hid, "\\\\?\\HID#VID_0ECB&PID_1F4B&MI_00#1#{4d1e}", 1, 1},
      {DeviceChange::Arrival, kwplat::devclass::Hid, "\\\\?\\hid#vid_0ecb&pid_1f4b&mi_00#1#{4d1e}", 1, 1},
      {DeviceChange::Arrival, kwplat::devclass::Hid, "\\\\?\\HID#VID_0ECB&PID_1F48&MI_00#1#{4d1e}", 1, 1},
      {DeviceChange::Arrival, kwplat::devclass::Hid, "\\\\?\\HID#VID_1234&PID_1F4A&MI_00#1#{4d1e}", 1, 1},
      {DeviceChange::Arrival, kwplat::Guid{}, "\\\\?\\HID#VID_0ECB&PID_1F4A#1#{volume}", 1, 1},
      {DeviceChange::Arrival, kwplat::devclass::Hid, "\\\\?\\HID#VID_0ECB&PID_1F4A&MI_00#2#{4d1e}", 2, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(wizard->filter().handleDeviceChange(row.kind, row.cls, QString::fromLatin1(row.name)));
    EXPECT_EQ(in.count(), row.connected);
    EXPECT_EQ(out.count(), row.disconnected);
  }
  EXPECT_EQ(in.at(1).at(0).toUInt(), 0x1F4A);
}

}  // namespace

namespace {

// The whole program killed in the middle of an update: the record stays, and
// the next start offers the update again for the same headset.
TEST_F(Wizard, AProgramKilledMidUpdateOffersTheUpdateAtTheNextStart) {
  ::setenv("FAKE_UPDATER_MODE", "hang", 1);
  kwplat::SpawnRequest r;
  r.program = WIZARD_VICTIM_PATH;
  r.args = {FAKE_UPDATER_PATH, package};
  r.stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t victim = 0;
  ASSERT_EQ(kwplat::spawnProcess(r, &victim), 0u);
  ::close(r.stdoutFd);
  SavedUpdateState saved;
  const bool recorded = QTest::qWaitFor([&] { return loadUpdateState(saved); }, 30000);
  ::kill(victim, SIGKILL);
  int code = 0;
  (void)kwplat::waitProcess(victim, code);
  ASSERT_TRUE(recorded) << "the updater reported its start";
  EXPECT_EQ(saved.serialNumber, QStringLiteral("SN-KILL"));

  wizard->onUmSetDeviceInfo(headset(0x1F4C, u"SN-OTHER"));
  EXPECT_FALSE(wizard->forceUpdate()) << "another headset of the model is not offered it";
  wizard->onUmSetDeviceInfo(headset(0x1F4C, u"SN-KILL"));
  wizard->onUmFwVersionString(kNew, kNew);
  ASSERT_TRUE(wizard->forceUpdate());
  EXPECT_FALSE(wizard->regularUpdate());
  wizard->updateRecommended();
  EXPECT_EQ(wizard->fwUpdateDialog(), W::UPDATE_RECOMMENDED);
  wizard->onDialogButtonClicked(true);  // UPDATE
  EXPECT_EQ(wizard->fwUpdateDialog(), W::DOWNLOADING);
  ASSERT_EQ(checks->count(), 1);
  EXPECT_EQ(checks->at(0).at(0).toUInt(), 0x1F4Cu);
  ::setenv("FAKE_UPDATER_MODE", "success", 1);
  deliverPackage();
  ASSERT_TRUE(waitDialog(W::WAITING_FOR_REBOOT)) << "the forced update runs although the versions are equal";
  EXPECT_FALSE(loadUpdateState(saved)) << "and its success removes the record";
}

}  // namespace

namespace {

// The filter's registration on the simulator: a Dask headset plugged on a
// cable arrives under its Windows-shaped interface name, and leaves under it.
TEST_F(Wizard, TheCableArrivalComesFromTheDevicePlatform) {
  startDevsim(KW_DEVSIM_PATH);
  std::shared_ptr<kwplat::DeviceBackend> devices;
  ASSERT_EQ(kwplat::makeSimulatedDeviceBackend(root + "/sim", devices), 0u);
  HidDeviceConnFilter filter(0x0ECB, {0x1F4B, 0x1F4A});
  QSignalSpy in(&filter, &HidDeviceConnFilter::deviceConnected);
  QSignalSpy out(&filter, &HidDeviceConnFilter::deviceDisconnected);
  std::unique_ptr<HidArrivalRegistration> registration;
  ASSERT_EQ(HidArrivalRegistration::create(devices, &filter, registration), 0u);
  ASSERT_EQ(devsimCommand(KW_DEVSIM_PATH, {"plug", "headset-1f4a", "1-1", "hs1"}), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return in.count() > 0; }, 20000));
  EXPECT_EQ(in.at(0).at(0).toUInt(), 0x1F4Au);
  const QString name = in.at(0).at(1).toString();
  EXPECT_TRUE(name.startsWith(QStringLiteral("\\\\?\\HID#VID_0ECB&PID_1F4A"))) << name.toStdString();
  EXPECT_TRUE(name.endsWith(QStringLiteral("#{4d1e55b2-f16f-11cf-88cb-001111000030}"))) << name.toStdString();
  ASSERT_EQ(devsimCommand(KW_DEVSIM_PATH, {"unplug", "hs1"}), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return out.count() == in.count(); }, 20000));
  EXPECT_EQ(out.at(0).at(1).toString(), name);
  registration.reset();
}

}  // namespace

namespace {

// The headset falls into its boot loader while the wizard shows an error: the
// notice is kept, and once the error is closed the repair is offered.
TEST_F(Wizard, ABootLoaderNoticeDuringAnErrorOffersTheRepairAfterIt) {
  ::setenv("FAKE_UPDATER_MODE", "crash", 1);
  connectDevice(headset(0x1F48), kOld, kNew);
  wizard->onInstallButtonClicked();
  wizard->onDialogButtonClicked(true);  // START
  deliverPackage();
  ASSERT_TRUE(waitDialog(W::UPDATE_ERROR));
  wizard->onUmSetDeviceInfo(KW::DeviceInfo{});
  wizard->onRawDeviceConnected(headset(0x0101, u"", 0xBE57));
  EXPECT_EQ(wizard->fwUpdateDialog(), W::UPDATE_ERROR) << "the error stays until the user closes it";
  wizard->onDialogButtonClicked(true);  // OK
  EXPECT_EQ(wizard->fwUpdateDialog(), W::NO_DIALOG);
  ASSERT_TRUE(wizard->forceUpdate()) << "the notice was lost";
  wizard->updateRecommended();
  EXPECT_EQ(wizard->fwUpdateDialog(), W::DEVICE_CORRUPTED);

  // A notice whose device left again before the wizard closed offers nothing.
  makeWizard();
  connectDevice(headset(0x1F48), kOld, kNew);
  wizard->onInstallButtonClicked();
  wizard->onDialogButtonClicked(true);
  deliverPackage();
  ASSERT_TRUE(waitDialog(W::UPDATE_ERROR));
  wizard->onUmSetDeviceInfo(KW::DeviceInfo{});
  wizard->onRawDeviceConnected(headset(0x0101, u"", 0xBE57));
  wizard->onRawDeviceDisconnected(headset(0x0101, u"", 0xBE57));
  wizard->onDialogButtonClicked(true);  // OK
  EXPECT_FALSE(wizard->forceUpdate());
}

}  // namespace
