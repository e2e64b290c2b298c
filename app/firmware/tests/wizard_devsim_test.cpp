// The wizard, built as the program builds it, drives the real updater on the
// device simulator for every product and identity it updates: the cable
// arrivals come from the simulated device platform, every chip ends holding
// exactly its part of the package, and a power cut in the middle of a run ends
// in the error dialog with the chip's codes, keeps the record of the
// unfinished update, and the next run repairs the headset. The real service
// runs throughout, as on a user's machine: the updater keeps it away from the
// headset while it works, and it reads the new versions afterwards.
#include <QRegularExpression>
#include <QSettings>

#include <cctype>
#include <sstream>
#include <thread>

#include "app/firmware/tests/wizard_fixture.h"
#include "fwupdater/codecchip/tests/patch_fixture.h"
#include "fwupdater/pellith/tests/image_builder.h"
#include "server/testing/maroven_process.h"

namespace {

using fwtest::Dialog;
using fwtest::Dialogs;
using fwtest::headset;
using imgtest::avneraText;
using imgtest::hexOf;
using imgtest::partBytes;
using W = FirmwareUpdateController;

const QString kOld = QStringLiteral("1.0.0.0/1.0.0.0/1.0.0.0/1.0.0.0");
const QString kNew = QStringLiteral("2.0.0.0/2.0.0.0/2.0.0.0/2.0.0.0");

// The updater runs in real time: it pauses between chips and before a burn,
// and a headset of three chips takes a minute or more on a loaded machine.
constexpr int kJobMs = 300000;

class WizardOnDevsim : public fwtest::WizardFixture {
 protected:
  void SetUp() override {
    WizardFixture::SetUp();
    // devsim writes the Bluetooth loaders' COM ports where the updater reads them.
    ::setenv("KW_REGISTRY_ROOT", (root + "/state").c_str(), 1);
    startDevsim(KW_DEVSIM_PATH);
    ASSERT_EQ(kwplat::makeSimulatedDeviceBackend(root + "/sim", devices), 0u);
    // The service's pipe folder becomes this process's, and so the wizard's
    // and the updater's.
    service = std::make_unique<kwsvc::testing::MarovenProcess>("kwfw-svc");
    ASSERT_EQ(service->start(MAROVEN_PROGRAM, {"KW_DEVSIM_DIR=" + root + "/sim"}), "");
    makeRealWizard();
  }
  void TearDown() override {
    wizard.reset();
    if (service && service->running()) {
      EXPECT_EQ(service->quit(), 0) << service->consoleTail();
    }
    service.reset();
    devices.reset();
    ::unsetenv("KW_REGISTRY_ROOT");
    WizardFixture::TearDown();
  }

  void makeRealWizard() { makeWizard(PELLITH_PATH, 60000); }

  int sim(const std::vector<std::string>& args, std::string* output = nullptr) {
    return devsimCommand(KW_DEVSIM_PATH, args, output);
  }

  // A chip's memory as devsim prints it, in hex.
  std::string dump(const std::vector<std::string>& args) {
    std::string hex;
    EXPECT_EQ(sim(args, &hex), 0) << testing::PrintToString(args);
    while (!hex.empty() && std::isspace(uint8_t(hex.back()))) hex.pop_back();
    return hex;
  }

  // The model a plugged device shows now ("gone" when it is off the bus).
  std::string identity(const std::string& key) {
    std::string list;
    EXPECT_EQ(sim({"list"}, &list), 0);
    std::stringstream s(list);
    for (std::string line; std::getline(s, line);)
      if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1, line.find(' ', key.size() + 1) - key.size() - 1);
    return "gone";
  }

  // The /dev/hidrawN paths devsim lists for a device, in interface order.
  std::vector<std::string> hidPaths(const std::string& key) {
    std::string list;
    EXPECT_EQ(sim({"list"}, &list), 0);
    std::stringstream s(list);
    std::vector<std::string> out;
    for (std::string line; std::getline(s, line);) {
      if (line.rfind(key + " ", 0) != 0) continue;
      std::stringstream words(line);
      for (std::string w; words >> w;)
        if (w.rfind("/dev/", 0) == 0) out.push_back(w);
    }
    return out;
  }

  // The four chip versions the service answers a client with, as
  // "a.b.c" (1 codec chip, 2 microcontroller, 3 wireless chip, 4 Bluetooth chip).
  std::vector<std::string> serviceVersions() {
    kwplat::SpawnRequest r;
    r.program = PROTOCOL_PROBE_PATH;
    r.args = {"--wait-ms", "3000", "requestFirmwareVersion"};
    const std::string file = root + "/probe.txt";
    r.stdoutFd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_t pid = 0;
    const uint32_t rc = kwplat::spawnProcess(r, &pid);
    ::close(r.stdoutFd);
    if (rc) return {};
    int code = -1;
    (void)kwplat::waitProcess(pid, code);
    const std::string text = fwtest::readText(file);
    const std::string head = "onFirmwareVersionReceived(";
    const size_t at = text.find(head);
    if (at == std::string::npos) return {};
    std::stringstream list(text.substr(at + head.size(), text.find(')', at) - at - head.size()));
    std::vector<std::string> out;
    for (std::string v; std::getline(list, v, ',');) out.push_back(v.substr(v.find_first_not_of(' ')));
    return out;
  }

  // Waits until the service shows `version` for the chip at `place` (1 to 4):
  // it finds the headset again some time after the updater let it go.
  void expectServiceVersion(size_t place, const std::string& version) {
    std::vector<std::string> versions;
    for (int i = 0; i < 40; ++i) {
      versions = serviceVersions();
      if (versions.size() == 4 && versions[place - 1] == version) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ADD_FAILURE() << "chip " << place << " should be " << version << ": " << testing::PrintToString(versions) << "\n"
                  << service->consoleTail(4000);
  }

  void writePackage(const std::string& product, const std::vector<imgtest::Part>& parts) {
    imgtest::writeFile(package, imgtest::buildImage(product, parts));
  }

  // The user starts the offered update of the connected device; the update
  // manager delivers the package.
  void startOfferedUpdate(const KW::DeviceInfo& device) {
    connectDevice(device, kOld, kNew);
    wizard->onInstallButtonClicked();
    ASSERT_EQ(wizard->fwUpdateDialog(), W::READY_TO_START);
    wizard->onDialogButtonClicked(true);  // START
    ASSERT_EQ(downloads->count(), 1);
    deliverPackage();
  }

  // The next start offers the recorded update again: the user accepts it and
  // the update manager delivers the package.
  void acceptRecordedUpdate() {
    ASSERT_TRUE(wizard->forceUpdate());
    wizard->updateRecommended();
    ASSERT_EQ(wizard->fwUpdateDialog(), W::UPDATE_RECOMMENDED);
    wizard->onDialogButtonClicked(true);  // UPDATE
    ASSERT_EQ(wizard->fwUpdateDialog(), W::DOWNLOADING);
    deliverPackage();
  }

  // A headset the service reports in a boot loader: the user confirms the
  // repair (and picks the model when no record names it), the update manager
  // delivers the package for `target`.
  void startRepair(uint16_t vid, uint16_t pid, bool recorded, Dialog choice, bool firstModel, uint16_t target) {
    wizard->onUmFwVersionString(kOld, kNew);
    wizard->onRawDeviceConnected(headset(pid, u"", vid));
    ASSERT_TRUE(wizard->forceUpdate());
    wizard->updateRecommended();
    ASSERT_EQ(wizard->fwUpdateDialog(), W::DEVICE_CORRUPTED);
    wizard->onDialogButtonClicked(true);  // UPDATE
    if (!recorded) {
      ASSERT_EQ(wizard->fwUpdateDialog(), choice);
      wizard->onDialogButtonClicked(firstModel);
    }
    ASSERT_EQ(wizard->fwUpdateDialog(), W::DOWNLOADING);
    ASSERT_EQ(checks->count(), 1);
    EXPECT_EQ(checks->at(0).at(0).toUInt(), target);
    deliverPackage();
  }

  std::unique_ptr<kwsvc::testing::MarovenProcess> service;
};

// --- every product and identity to success ------------------------------------------

// A chip's memory after the job: devsim's command for it, the device it sits
// in and the bytes it must hold; and where the service shows its version when
// the device ends as a headset it serves (0: it does not serve it: the Cindra
// headset and the Dask headset on their cables are raw devices to it).
struct Memory {
  const char* store;
  const char* key;
  std::vector<uint8_t> bytes;
  size_t version = 0;
};

// The version the service shows for a chip whose image starts with `bytes`
// (the headset's answer carries each number as a signed byte).
std::string versionOf(const std::vector<uint8_t>& bytes) {
  auto n = [&](size_t i) { return std::to_string(int(int8_t(bytes[i]))); };
  return n(0) + "." + n(1) + "." + n(2);
}

std::vector<std::string> dumpArgs(const Memory& m) {
  std::vector<std::string> a = {m.store, m.key, "dump"};
  if (std::string(m.store) != "mcu") a.push_back(std::to_string(m.bytes.size()));
  return a;
}

// The wireless products: the dongle's chip first, then the headset on its
// cable (the arrival comes from the device platform), its chips behind the
// offer, then the cable goes and the headset pairs again.
struct WirelessRow {
  const char* name;
  const char* dongle;  // devsim model
  uint16_t donglePid;
  const char* cable;
  const char* product;
  std::vector<imgtest::Part> parts;
  std::vector<Memory> memory;
};

// Test names print the row's name, not its bytes.
void PrintTo(const WirelessRow& row, std::ostream* os) { *os << row.name; }

class WirelessProducts : public WizardOnDevsim, public ::testing::WithParamInterface<WirelessRow> {};

TEST_P(WirelessProducts, GoFromTheDongleThroughTheCableToPairing) {
  const WirelessRow& row = GetParam();
  ASSERT_EQ(sim({"plug", row.dongle, "1-1", "dongle"}), 0);
  writePackage(row.product, row.parts);
  ASSERT_NO_FATAL_FAILURE(startOfferedUpdate(headset(row.donglePid, u"SIM-DONGLE")));
  ASSERT_TRUE(waitDialog(W::WAITING_FOR_WIRED, kJobMs)) << wizard->errorText().toStdString();
  EXPECT_EQ(wizard->fwPercent(), 100);
  SavedUpdateState saved;
  EXPECT_FALSE(loadUpdateState(saved)) << "the dongle's update finished";

  // The headset on its cable: the wizard sees it arrive by itself.
  ASSERT_EQ(sim({"plug", row.cable, "1-2", "cable"}), 0);
  ASSERT_TRUE(waitDialog(W::WAITING_FOR_WIRED_NEXT, 30000));
  wizard->onDialogButtonClicked(true);  // NEXT
  ASSERT_EQ(wizard->fwUpdateDialog(), W::UPDATING_HEADPHONES);
  ASSERT_TRUE(waitDialog(W::WAITING_FOR_NORMAL, kJobMs)) << wizard->errorText().toStdString();
  EXPECT_EQ(wizard->fwPercent(), 100);
  for (const Memory& m : row.memory) EXPECT_EQ(dump(dumpArgs(m)), hexOf(m.bytes)) << m.store << " of " << m.key;
  EXPECT_EQ(identity("cable"), row.cable) << "back in its own identity after its loaders";

  // The cable goes: the wizard waits for the pairing, and the headset pairs.
  ASSERT_EQ(sim({"unplug", "cable"}), 0);
  ASSERT_TRUE(waitDialog(W::WAITING_FOR_PAIRING, 30000));
  wizard->onUmWirelessConnected();
  EXPECT_EQ(wizard->fwUpdateDialog(), W::UPDATE_SUCCESSFUL);
  EXPECT_EQ(dialogs, (Dialogs{W::READY_TO_START, W::DOWNLOADING, W::UPDATING_DONGLE, W::WAITING_FOR_WIRED,
                              W::WAITING_FOR_WIRED_NEXT, W::UPDATING_HEADPHONES, W::WAITING_FOR_NORMAL,
                              W::WAITING_FOR_PAIRING, W::UPDATE_SUCCESSFUL}));
  EXPECT_FALSE(loadUpdateState(saved));
  for (const Memory& m : row.memory)
    if (m.version) expectServiceVersion(m.version, versionOf(m.bytes));
}

const auto kDongle = partBytes(81, 600), kHeadset = partBytes(82, 500), kMcu = partBytes(83, 700),
           kBluetooth = partBytes(84, 900);

INSTANTIATE_TEST_SUITE_P(
    Products, WirelessProducts,
    ::testing::Values(
        WirelessRow{"Cindra", "headset-1f46", 0x1F46, "headset-1f4b", "VELMORA CINDRA",
                    {{1, avneraText(kDongle)}, {0, avneraText(kHeadset)}},
                    {{"avnera", "dongle", kDongle, 3}, {"avnera", "cable", kHeadset}}},
        // The Dask headset's three chips, through the identities its mode
        // reports give it: microcontroller, Bluetooth loader, wireless loader.
        WirelessRow{"Dask", "headset-1f47", 0x1F47, "headset-1f4a", "VELMORA DASK",
                    {{1, avneraText(kDongle)}, {0, avneraText(kHeadset)}, {2, kMcu}, {3, kBluetooth}},
                    {{"avnera", "dongle", kDongle, 3},
                     {"avnera", "cable", kHeadset},
                     {"mcu", "cable", kMcu},
                     {"bes", "cable", kBluetooth}}}),
    [](const ::testing::TestParamInfo<WirelessRow>& info) { return std::string(info.param.name); });

// Headsets the service reports in a boot loader: repaired from the record of
// the unfinished update, or from the model the user picks.
struct RepairRow {
  const char* name;
  const char* model;  // devsim model: the loader and the headset it belongs to
  uint16_t vid, pid;  // as the service reports it
  uint16_t recordPid;  // the unfinished update's product; 0: none, the user picks
  int recordChip;
  Dialog choice;
  bool firstModel;
  uint16_t target;
  const char* product;
  std::vector<imgtest::Part> parts;
  std::vector<Memory> memory;
  Dialog updating;  // the dongle's or the headset's
  Dialog last;
  const char* home;  // the identity it ends in
};

void PrintTo(const RepairRow& row, std::ostream* os) { *os << row.name; }

class RepairedHeadsets : public WizardOnDevsim, public ::testing::WithParamInterface<RepairRow> {};

TEST_P(RepairedHeadsets, LeaveTheirLoaderWithTheNewFirmware) {
  const RepairRow& row = GetParam();
  ASSERT_EQ(sim({"plug", row.model, "1-1", "hs"}), 0);
  writePackage(row.product, row.parts);
  if (row.recordPid) {
    saveUpdateState(QStringLiteral("Velmora"), QStringLiteral("SN-9"), row.recordPid);
    saveChipState(row.recordChip, 29, 1051);
  }
  ASSERT_NO_FATAL_FAILURE(startRepair(row.vid, row.pid, row.recordPid != 0, row.choice, row.firstModel, row.target));
  ASSERT_TRUE(waitDialog(row.last, kJobMs)) << wizard->errorText().toStdString();
  EXPECT_EQ(wizard->fwPercent(), 100);
  for (const Memory& m : row.memory) EXPECT_EQ(dump(dumpArgs(m)), hexOf(m.bytes)) << m.store;
  EXPECT_EQ(identity("hs"), row.home);
  for (const Memory& m : row.memory)
    if (m.version) expectServiceVersion(m.version, versionOf(m.bytes));
  SavedUpdateState saved;
  EXPECT_FALSE(loadUpdateState(saved)) << "the repair finished";
  Dialogs wanted{W::DEVICE_CORRUPTED};
  if (!row.recordPid) wanted.push_back(row.choice);
  wanted.insert(wanted.end(), {W::DOWNLOADING, row.updating, row.last});
  EXPECT_EQ(dialogs, wanted);
}

INSTANTIATE_TEST_SUITE_P(
    Products, RepairedHeadsets,
    ::testing::Values(
        RepairRow{"DaskInItsWirelessLoader", "loader-170d-0101@headset-1f4a", 0x170D, 0x0101, 0x1F47, 0,
                  W::CHOOSE_MODEL, false, 0x1F47, "VELMORA DASK",
                  {{0, avneraText(kHeadset)}, {2, kMcu}, {3, kBluetooth}},
                  {{"avnera", "hs", kHeadset}}, W::UPDATING_HEADPHONES, W::WAITING_FOR_NORMAL, "headset-1f4a"},
        RepairRow{"DaskPickedInItsWirelessLoader", "loader-170d-0101@headset-1f4a", 0x170D, 0x0101, 0, 0,
                  W::CHOOSE_MODEL, false, 0x1F47, "VELMORA DASK",
                  {{0, avneraText(kHeadset)}, {2, kMcu}, {3, kBluetooth}},
                  {{"avnera", "hs", kHeadset}}, W::UPDATING_HEADPHONES, W::WAITING_FOR_NORMAL, "headset-1f4a"},
        RepairRow{"DaskPickedInItsBluetoothLoader", "loader-be57-0101@headset-1f4a", 0xBE57, 0x0101, 0, 0,
                  W::CHOOSE_MODEL_BES, true, 0x1F47, "VELMORA DASK",
                  {{0, avneraText(kHeadset)}, {2, kMcu}, {3, kBluetooth}},
                  {{"bes", "hs", kBluetooth}}, W::UPDATING_HEADPHONES, W::WAITING_FOR_NORMAL, "headset-1f4a"},
        RepairRow{"EvrinInItsLoader", "loader-be57-0101@headset-1f48", 0xBE57, 0x0101, 0x1F48, 0,
                  W::CHOOSE_MODEL_BES, false, 0x1F48, "VELMORA EVRIN", {{0, kBluetooth}, {2, kMcu}},
                  {{"bes", "hs", kBluetooth, 4}}, W::UPDATING_HEADPHONES, W::UPDATE_SUCCESSFUL, "headset-1f48"},
        // Where an interrupted burn leaves an Evrin: the loader identity its
        // own mode report gives it.
        RepairRow{"EvrinInItsOwnLoaderIdentity", "loader-be57-0238@headset-1f48", 0xBE57, 0x0238, 0x1F48, 0,
                  W::CHOOSE_MODEL_BES, false, 0x1F48, "VELMORA EVRIN", {{0, kBluetooth}, {2, kMcu}},
                  {{"bes", "hs", kBluetooth, 4}}, W::UPDATING_HEADPHONES, W::UPDATE_SUCCESSFUL, "headset-1f48"},
        RepairRow{"EvrinPickedInItsOwnLoaderIdentity", "loader-be57-0238@headset-1f48", 0xBE57, 0x0238, 0, 0,
                  W::CHOOSE_MODEL_BES, false, 0x1F48, "VELMORA EVRIN", {{0, kBluetooth}, {2, kMcu}},
                  {{"bes", "hs", kBluetooth, 4}}, W::UPDATING_HEADPHONES, W::UPDATE_SUCCESSFUL, "headset-1f48"},
        // The wireless loaders of the dongles and of the Cindra headset.
        RepairRow{"CindraDongleInItsLoader", "loader-170d-0100@headset-1f46", 0x170D, 0x0100, 0x1F46, 1,
                  W::CHOOSE_MODEL, true, 0x1F46, "VELMORA CINDRA",
                  {{1, avneraText(kDongle)}, {0, avneraText(kHeadset)}},
                  {{"avnera", "hs", kDongle, 3}}, W::UPDATING_DONGLE, W::WAITING_FOR_PAIRING, "headset-1f46"},
        RepairRow{"DaskDonglePickedInItsLoader", "loader-170d-0100@headset-1f47", 0x170D, 0x0100, 0, 0,
                  W::CHOOSE_MODEL, false, 0x1F47, "VELMORA DASK",
                  {{1, avneraText(kDongle)}, {0, avneraText(kHeadset)}, {2, kMcu}, {3, kBluetooth}},
                  {{"avnera", "hs", kDongle, 3}}, W::UPDATING_DONGLE, W::WAITING_FOR_PAIRING, "headset-1f47"},
        RepairRow{"CindraHeadsetInItsLoader", "loader-170d-0101@headset-1f4b", 0x170D, 0x0101, 0x1F46, 0,
                  W::CHOOSE_MODEL, true, 0x1F46, "VELMORA CINDRA",
                  {{1, avneraText(kDongle)}, {0, avneraText(kHeadset)}},
                  {{"avnera", "hs", kHeadset}}, W::UPDATING_HEADPHONES, W::WAITING_FOR_NORMAL, "headset-1f4b"}),
    [](const ::testing::TestParamInfo<RepairRow>& info) { return std::string(info.param.name); });

// --- the Belk's codec chip, and power cuts -----------------------------------------

class BelkOnDevsim : public WizardOnDevsim {
 protected:
  void SetUp() override {
    WizardOnDevsim::SetUp();
    ASSERT_NO_FATAL_FAILURE(plugBelk("belk"));
  }

  // A Belk fresh from the factory under `key` (devsim keeps a chip's memory
  // by its key), and the package of a patch made for its EEPROM.
  void plugBelk(const std::string& key) {
    this->key = key;
    ASSERT_EQ(sim({"plug", "headset-1f4c+codec-2085x", "1-1", key}), 0);
    std::vector<uint8_t> eeprom;
    const std::string hex = dump({"chip", key, "dump", "eeprom"});
    for (size_t i = 0; i + 1 < hex.size(); i += 2) eeprom.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    ASSERT_EQ(eeprom.size(), 64u * 1024);
    patch = cxtest::makePatch(eeprom, '7');
    writePackage("VELMORA BELK", {{0, std::vector<uint8_t>(patch.text.begin(), patch.text.end())}});
  }

  std::string eeprom() { return dump({"chip", key, "dump", "eeprom"}); }

  // The Belk as the service's record names it: the headset's interface first,
  // the codec chip's second.
  KW::DeviceInfo belk() {
    KW::DeviceInfo d = headset(0x1F4C, u"SIM-BELK");
    const auto paths = hidPaths(key);
    EXPECT_EQ(paths.size(), 2u);
    if (paths.size() == 2) {
      d.setDevicePath1(paths[0].c_str());
      d.setDevicePath2(paths[1].c_str());
    }
    return d;
  }

  // The reboot and the post-update script after a patched Belk comes back.
  void finishAfterReboot() {
    wizard->onUmSetDeviceInfo(KW::DeviceInfo{});
    wizard->onUmSetDeviceInfo(belk());
    EXPECT_EQ(reboots, 1);
    wizard->onUmSetDeviceInfo(belk());
    ASSERT_TRUE(waitDialog(W::UPDATE_SUCCESSFUL));
    EXPECT_EQ(commands, std::vector<std::string>{"/opt/velmorine/post-fw-update.bat"});
  }

  cxtest::PatchFixture patch;
  std::string key;
};

TEST_F(BelkOnDevsim, TheCodecChipIsPatchedAndTheWizardSeesItThrough) {
  ASSERT_NO_FATAL_FAILURE(startOfferedUpdate(belk()));
  ASSERT_TRUE(waitDialog(W::WAITING_FOR_REBOOT, kJobMs)) << wizard->errorText().toStdString();
  EXPECT_EQ(wizard->fwPercent(), 100);
  EXPECT_EQ(eeprom(), hexOf(patch.expected)) << "the EEPROM holds the patch";
  expectServiceVersion(1, "1.2.3");
  SavedUpdateState saved;
  EXPECT_FALSE(loadUpdateState(saved));
  ASSERT_NO_FATAL_FAILURE(finishAfterReboot());
  EXPECT_EQ(dialogs, (Dialogs{W::READY_TO_START, W::DOWNLOADING, W::UPDATING_HEADPHONES, W::WAITING_FOR_REBOOT,
                              W::UPDATE_SUCCESSFUL}));
}

// The power goes at a few points of the patch: the wizard shows the chip's
// codes, the record stays, and at the next start the same headset is offered
// the update again, which repairs it.
TEST_F(BelkOnDevsim, APowerCutShowsTheCodesKeepsTheRecordAndTheNextRunRepairs) {
  ASSERT_EQ(sim({"unplug", "belk"}), 0);
  for (const char* cut : {"1", "300", "1000"}) {
    SCOPED_TRACE(cut);
    ASSERT_NO_FATAL_FAILURE(plugBelk(std::string("belk") + cut));
    const std::string patched = hexOf(patch.expected);
    removeUpdateState();
    commands.clear();
    reboots = 0;
    makeRealWizard();
    ASSERT_EQ(sim({"chip", key, "cut", cut}), 0);
    ASSERT_NO_FATAL_FAILURE(startOfferedUpdate(belk()));
    ASSERT_TRUE(waitDialog(W::UPDATE_ERROR, kJobMs));
    EXPECT_TRUE(wizard->errorText().startsWith(QStringLiteral("13, "))) << wizard->errorText().toStdString();
    SavedUpdateState saved;
    ASSERT_TRUE(loadUpdateState(saved)) << "the next start must offer the update again";
    EXPECT_EQ(saved.productId, 0x1F4C);
    EXPECT_EQ(saved.serialNumber, QStringLiteral("SIM-BELK"));
    EXPECT_EQ(saved.errorCode, 13);
    wizard->onDialogButtonClicked(true);  // OK
    ASSERT_EQ(done->count(), 1);
    EXPECT_TRUE(done->at(0).at(0).toBool());
    ASSERT_EQ(sim({"chip", key, "power"}), 0);
    EXPECT_NE(eeprom(), patched);

    // The next start: the program finds the record for this headset.
    makeRealWizard();
    wizard->onUmSetDeviceInfo(belk());
    wizard->onUmFwVersionString(kNew, kNew);
    ASSERT_NO_FATAL_FAILURE(acceptRecordedUpdate());
    ASSERT_TRUE(waitDialog(W::WAITING_FOR_REBOOT, kJobMs)) << wizard->errorText().toStdString();
    EXPECT_EQ(eeprom(), patched);
    EXPECT_FALSE(loadUpdateState(saved)) << "the repair removed the record";
    ASSERT_NO_FATAL_FAILURE(finishAfterReboot());
    ASSERT_EQ(sim({"unplug", key}), 0);
  }
}

// The Evrin's Bluetooth chip loses its power during a repair from its loader:
// the wizard shows the codes, the record stays, and the next repair burns it.
TEST_F(WizardOnDevsim, APowerCutInABluetoothRepairKeepsTheRecordAndTheNextRepairBurnsIt) {
  const auto bluetooth = partBytes(91, 3000);
  writePackage("VELMORA EVRIN", {{0, bluetooth}, {2, kMcu}});
  // Frames of the download: the programmer 2..7, the burn 8..12.
  for (const char* cut : {"4", "10", "12"}) {
    SCOPED_TRACE(cut);
    // A headset of its own for each cut (devsim keeps a chip's memory by its key).
    const std::string key = std::string("hs") + cut;
    ASSERT_EQ(sim({"plug", "loader-be57-0101@headset-1f48", "1-1", key}), 0);
    const std::string old = dump({"bes", key, "dump", "3000"});
    removeUpdateState();
    makeRealWizard();
    saveUpdateState(QStringLiteral("Velmora Evrin"), QStringLiteral("SIM-EVRIN"), 0x1F48);
    saveChipState(0, 29, 1051);
    ASSERT_EQ(sim({"bes", key, "cut", cut}), 0);
    ASSERT_NO_FATAL_FAILURE(startRepair(0xBE57, 0x0101, true, W::CHOOSE_MODEL_BES, false, 0x1F48));
    ASSERT_TRUE(waitDialog(W::UPDATE_ERROR, kJobMs));
    EXPECT_EQ(wizard->errorText(), QStringLiteral("29, 1051"));
    SavedUpdateState saved;
    ASSERT_TRUE(loadUpdateState(saved)) << "the headset is still to be repaired";
    EXPECT_EQ(saved.productId, 0x1F48);
    wizard->onDialogButtonClicked(true);  // OK
    EXPECT_EQ(identity(key), "gone");
    ASSERT_EQ(sim({"bes", key, "power"}), 0);
    EXPECT_EQ(dump({"bes", key, "dump", "3000"}), old) << "the old firmware runs until a whole image checked out";
    ASSERT_EQ(identity(key), "loader-be57-0101@headset-1f48");

    makeRealWizard();
    ASSERT_NO_FATAL_FAILURE(startRepair(0xBE57, 0x0101, true, W::CHOOSE_MODEL_BES, false, 0x1F48));
    ASSERT_TRUE(waitDialog(W::UPDATE_SUCCESSFUL, kJobMs)) << wizard->errorText().toStdString();
    EXPECT_EQ(dump({"bes", key, "dump", "3000"}), hexOf(bluetooth));
    EXPECT_EQ(identity(key), "headset-1f48");
    EXPECT_FALSE(loadUpdateState(saved));
    ASSERT_EQ(sim({"unplug", key}), 0);
  }
}

// The Evrin's microcontroller loses its power during an offered update: the
// wizard shows the chip's codes, the Bluetooth chip after it is not touched,
// the record stays, and the update offered at the next start flashes both.
TEST_F(WizardOnDevsim, APowerCutInTheMicrocontrollerKeepsTheRecordAndTheNextStartUpdatesBoth) {
  const auto bluetooth = partBytes(93, 2000), mcu = partBytes(94, 800);
  writePackage("VELMORA EVRIN", {{0, bluetooth}, {2, mcu}});
  // The report the power goes at: the mode report, then (with the status
  // polls between) somewhere in the chunks of the image.
  for (const char* cut : {"1", "12"}) {
    SCOPED_TRACE(cut);
    const std::string key = std::string("evrin") + cut;
    ASSERT_EQ(sim({"plug", "headset-1f48", "1-1", key}), 0);
    const std::string oldMcu = dump({"mcu", key, "dump"});
    removeUpdateState();
    makeRealWizard();
    ASSERT_EQ(sim({"mcu", key, "cut", cut}), 0);
    const KW::DeviceInfo evrin = headset(0x1F48, u"SIM-EVRIN");
    ASSERT_NO_FATAL_FAILURE(startOfferedUpdate(evrin));
    ASSERT_TRUE(waitDialog(W::UPDATE_ERROR, kJobMs));
    const QString codes = wizard->errorText();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[1-9][0-9]*, -?[0-9]+$")).match(codes).hasMatch())
        << codes.toStdString();
    SavedUpdateState saved;
    ASSERT_TRUE(loadUpdateState(saved)) << "the next start must offer the update again";
    EXPECT_EQ(saved.productId, 0x1F48);
    EXPECT_EQ(saved.chipId, 2);
    EXPECT_EQ(QStringLiteral("%1, %2").arg(saved.errorCode).arg(saved.engineErrorCode), codes);
    wizard->onDialogButtonClicked(true);  // OK
    ASSERT_EQ(sim({"mcu", key, "power"}), 0);
    EXPECT_EQ(dump({"mcu", key, "dump"}), oldMcu) << "the old firmware runs";
    EXPECT_NE(sim({"bes", key, "dump", "16"}), 0) << "the Bluetooth chip's loader was never entered";

    makeRealWizard();
    connectDevice(evrin, kOld, kNew);
    ASSERT_NO_FATAL_FAILURE(acceptRecordedUpdate());
    ASSERT_TRUE(waitDialog(W::WAITING_FOR_REBOOT, kJobMs)) << wizard->errorText().toStdString();
    EXPECT_EQ(dump({"mcu", key, "dump"}), hexOf(mcu));
    EXPECT_EQ(dump({"bes", key, "dump", "2000"}), hexOf(bluetooth));
    EXPECT_EQ(identity(key), "headset-1f48");
    EXPECT_FALSE(loadUpdateState(saved)) << "the update finished";
    expectServiceVersion(2, versionOf(mcu));
    expectServiceVersion(4, versionOf(bluetooth));
    ASSERT_EQ(sim({"unplug", key}), 0);
  }
}

// The Cindra dongle's wireless chip loses its power at a few host operations
// of an offered update: the wizard shows the chip's codes, the record stays,
// the chip holds its old image or none that boots (never a half image), and
// the update offered at the next start flashes it.
TEST_F(WizardOnDevsim, APowerCutInTheDonglesWirelessChipKeepsTheRecordAndTheNextStartFlashesIt) {
  const auto dongle = partBytes(95, 2500);
  writePackage("VELMORA CINDRA", {{1, avneraText(dongle)}, {0, avneraText(kHeadset)}});
  const std::string fresh = hexOf(dongle), erased(2048, 'f');
  // Erasing and writing the second block; reading the third back.
  for (const char* cut : {"25", "160"}) {
    SCOPED_TRACE(cut);
    const std::string key = std::string("dongle") + cut;
    ASSERT_EQ(sim({"plug", "headset-1f46", "1-1", key}), 0);
    const std::string old = dump({"avnera", key, "dump", "2500"});
    removeUpdateState();
    makeRealWizard();
    ASSERT_EQ(sim({"avnera", key, "cut", cut}), 0);
    const KW::DeviceInfo cindra = headset(0x1F46, u"SIM-CINDRA");
    ASSERT_NO_FATAL_FAILURE(startOfferedUpdate(cindra));
    ASSERT_TRUE(waitDialog(W::UPDATE_ERROR, kJobMs));
    // The chip is gone for the rest of the attempts: the last one finds no
    // chip (the host library's own code as the engine's).
    const QString codes = wizard->errorText();
    EXPECT_TRUE(codes.startsWith(QStringLiteral("1168, "))) << codes.toStdString();
    SavedUpdateState saved;
    ASSERT_TRUE(loadUpdateState(saved)) << "the next start must offer the update again";
    EXPECT_EQ(saved.productId, 0x1F46);
    EXPECT_EQ(saved.chipId, 1);
    EXPECT_EQ(QStringLiteral("%1, %2").arg(saved.errorCode).arg(saved.engineErrorCode), codes);
    wizard->onDialogButtonClicked(true);  // OK
    ASSERT_EQ(sim({"avnera", key, "power"}), 0);
    const std::string now = dump({"avnera", key, "dump", "2500"});
    EXPECT_TRUE(now == old || now.substr(0, 2048) == erased) << now.substr(0, 64);

    makeRealWizard();
    connectDevice(cindra, kOld, kNew);
    ASSERT_NO_FATAL_FAILURE(acceptRecordedUpdate());
    ASSERT_TRUE(waitDialog(W::WAITING_FOR_WIRED, kJobMs)) << wizard->errorText().toStdString();
    EXPECT_EQ(dump({"avnera", key, "dump", "2500"}), fresh);
    EXPECT_FALSE(loadUpdateState(saved)) << "the dongle's update finished";
    ASSERT_EQ(sim({"unplug", key}), 0);
  }
}

}  // namespace

namespace {

// Which of the Evrin's chips an offer updates, judged against the versions the
// real service reports for it: its microcontroller (the updater's chip 2) is
// IC2 of the report, its Bluetooth chip (the updater's chip 0) IC4.
TEST_F(WizardOnDevsim, TheEvrinsChipsAreJudgedByTheirPlacesInTheServicesReport) {
  ASSERT_EQ(sim({"plug", "headset-1f48", "1-1", "evrin"}), 0);
  std::vector<std::string> reported;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        reported = serviceVersions();
        return reported.size() == 4;
      },
      60000))
      << service->consoleTail(4000);
  // The report as the update manager keeps it: major.minor.patch.0 per IC.
  const auto text = [](const std::vector<std::string>& v) {
    QStringList chips;
    for (const std::string& c : v) chips << QString::fromStdString(c) + QStringLiteral(".0");
    return chips.join(QLatin1Char('/'));
  };
  std::printf("the service reports the Evrin as %s\n", text(reported).toStdString().c_str());
  const auto ahead = [&](std::initializer_list<size_t> places) {
    std::vector<std::string> v = reported;
    for (size_t p : places) v[p] = "99." + v[p].substr(v[p].find('.') + 1);
    return text(v);
  };
  struct Row {
    const char* what;
    QString offered;
    std::set<int32_t> chips;
  };
  const Row rows[] = {
      {"the microcontroller is behind", ahead({1}), {2}},
      {"the Bluetooth chip is behind", ahead({3}), {0}},
      {"both are behind", ahead({1, 3}), {0, 2}},
  };
  const std::string request = root + "/request.txt";
  ::setenv("FAKE_UPDATER_REQUEST", request.c_str(), 1);
  ::setenv("FAKE_UPDATER_MODE", "success", 1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove(request);
    makeWizard(FAKE_UPDATER_PATH);
    connectDevice(headset(0x1F48, u"SIM-EVRIN"), text(reported), row.offered);
    wizard->onInstallButtonClicked();
    wizard->onDialogButtonClicked(true);  // START
    deliverPackage();
    ASSERT_TRUE(waitDialog(W::WAITING_FOR_REBOOT)) << wizard->errorText().toStdString();
    CmdData sent;
    ASSERT_TRUE(CmdData::parse(sent, kwplat::toUtf16(fwtest::readText(request))));
    EXPECT_EQ(sent.productType, 1000);
    EXPECT_EQ(sent.chipIds, row.chips);
  }
  // Offered exactly what the service reports: nothing to do, no updater.
  makeWizard(FAKE_UPDATER_PATH);
  std::filesystem::remove(request);
  connectDevice(headset(0x1F48, u"SIM-EVRIN"), text(reported), text(reported));
  wizard->onInstallButtonClicked();
  wizard->onDialogButtonClicked(true);
  deliverPackage();
  EXPECT_EQ(wizard->fwUpdateDialog(), W::NO_DIALOG);
  EXPECT_FALSE(std::filesystem::exists(request));
}

}  // namespace

namespace {

// The program is stopped (SIGTERM, its quit path) while the updater burns the
// Evrin's Bluetooth chip in its loader: the program ends at once, the updater
// finishes the chip, and the headset comes back out of its loader with the
// new firmware.
TEST_F(WizardOnDevsim, AProgramStoppedMidChipLetsTheChipFinish) {
  const auto bluetooth = partBytes(93, 3000);
  writePackage("VELMORA EVRIN", {{0, bluetooth}, {2, kMcu}});
  ASSERT_EQ(sim({"plug", "headset-1f48", "1-1", "ev"}), 0);
  kwplat::SpawnRequest r;
  r.program = WIZARD_VICTIM_PATH;
  r.args = {PELLITH_PATH, package, "evrin"};
  r.stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t program = 0;
  ASSERT_EQ(kwplat::spawnProcess(r, &program), 0u);
  ::close(r.stdoutFd);
  const bool inLoader = QTest::qWaitFor([&] { return identity("ev").rfind("loader-", 0) == 0; }, kJobMs);
  ::kill(program, SIGTERM);
  int code = -1;
  (void)kwplat::waitProcess(program, code);
  ASSERT_TRUE(inLoader) << "the updater never took the chip into its loader: " << identity("ev");
  EXPECT_EQ(code, 0) << "the program ends through its quit path";
  EXPECT_EQ(identity("ev").rfind("loader-", 0), 0u) << "the program ended while the chip was being burnt";
  ASSERT_TRUE(QTest::qWaitFor([&] { return identity("ev") == "headset-1f48"; }, kJobMs))
      << "the headset stayed in its loader: " << identity("ev");
  EXPECT_EQ(dump({"bes", "ev", "dump", "3000"}), hexOf(bluetooth));
  ASSERT_EQ(sim({"unplug", "ev"}), 0);
}

}  // namespace
