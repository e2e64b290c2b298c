// The updater's pieces in process: its command line, its exit status, the log
// dumps, and the chip preparation with the HID feature device on an
// in-process simulated bus in virtual time.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/log.h"
#include "fwupdater/pellith/dumps.h"
#include "fwupdater/pellith/engines/avnera_framework.h"
#include "fwupdater/pellith/program.h"
#include "fwupdater/pellith/testing/fake_chip_engine.h"
#include "fwupdater/pellith/update_manager.h"
#include "fwupdater/pellith/usb_lookup.h"
#include "platform/text.h"
#include "tools/devsim/inprocess_backend.h"
#include "tools/devsim/sim_bus.h"

namespace {

// Calls the updater's building blocks directly and compares return codes, texts and what reaches
// the bus. The parsing and dump tests feed plain values through tables and golden texts. The
// Preparation tests share one bus, backend, clock and UpdateManager: a mode report sent by the
// manager either changes the identity the bus lists or is found in the bus's write log, and
// waiting is read off the clock. The last test needs a real messaging server, started before the
// manager runs, and makes the start of a worker fail.
TEST(UpdaterProgram, CommandLine) {
  // The rows fix the limits of the id: 0, 1 and 4294967295 are refused, while 4294967294 is still
  // taken. With several ids the last one counts, and a trailing -id without a value leaves the 9
  // before it in force.
  const struct {
    std::vector<const char*> args;
    uint32_t code;
    uint32_t id;
  } table[] = {
      {{"Pellith"}, 87, 0},
      {{"Pellith", "-id"}, 87, 0},
      {{"Pellith", "-id", "0"}, 87, 0},
      {{"Pellith", "-id", "12x"}, 87, 0},
      {{"Pellith", "-id", "4294967295"}, 87, 0},
      {{"Pellith", "-id", ""}, 87, 0},
      {{"Pellith", "-id", "1"}, 87, 0},
      {{"Pellith", "-x", "-ID", "5", "-id", "7"}, 0, 7},
      {{"Pellith", "-id", "4294967294"}, 0, 4294967294u},
      {{"Pellith", "-id", "9", "-id"}, 0, 9},
  };
  for (const auto& row : table) {
    // No row expects 99, so an id of 0 after a refusal shows that the parser cleared it.
    uint32_t id = 99;
    EXPECT_EQ(parseUpdaterArguments(int(row.args.size()), row.args.data(), id), row.code) << row.args.size();
    EXPECT_EQ(id, row.id);
  }
}

// A parent process sees only the low eight bits of an exit status. 4352 is 0x1100 and would arrive
// as 0, so codes above 255 are expected as 255.
TEST(UpdaterProgram, ExitStatusNeverLooksLikeSuccess) {
  EXPECT_EQ(exitStatusFor(0), 0);
  EXPECT_EQ(exitStatusFor(87), 87);
  EXPECT_EQ(exitStatusFor(255), 255);
  EXPECT_EQ(exitStatusFor(1631), 255);
  EXPECT_EQ(exitStatusFor(4352), 255) << "its low byte is 0";
}

TEST(UpdaterDumps, GoldenTexts) {
  CmdData c;
  c.productType = 800;
  // Given as 3 then 1, but expected in ascending order in the dump.
  c.chipIds = {3, 1};
  c.file = u"/f";
  c.deviceVendor = 3787;
  EXPECT_EQ(formatCmdData(c),
            u"[CmdData]\r\n"
            u"    Product type      : VelmoraDask\r\n"
            u"    Test mode         : 0\r\n"
            u"    Upgrade directly  : 0\r\n"
            u"    Chips             : 1; 3; \r\n"
            u"    File path         : /f\r\n"
            u"    Vendor ID         : 3787\r\n"
            u"    Product ID        : 0\r\n"
            u"    Device path N1    : \r\n"
            u"    Device path N2    : \r\n"
            u"    Serial number     : \r\n"
            u"    Message           : \r\n"
            u"    Exit              : 0\r\n");
  EXPECT_EQ(productTypeName(500), u"Unknown");
  EXPECT_EQ(productTypeName(1000), u"VelmoraEvrin");
  ChipUpdateResult r;
  r.fileSize = 10;
  // A negative value, to show that the dump keeps the sign.
  r.engineError = -2;
  r.isVerified = true;
  r.message = u"ok";
  EXPECT_EQ(formatUpdateResult(r),
            u"[Update result]\r\n"
            u"    File size               : 10\r\n"
            u"    Number of failed bytes  : 0\r\n"
            u"    Number of handled bytes : 0\r\n"
            u"    Error code              : 0\r\n"
            u"    Engine error code       : -2\r\n"
            u"    Is verified             : 1\r\n"
            u"    Message                 : ok\r\n");
  char16_t h = 0;
  // Converts one digit: 11 gives a capital B, and 16 is refused because it needs two digits.
  EXPECT_TRUE(hexDigit(h, 11));
  EXPECT_EQ(h, u'B');
  EXPECT_FALSE(hexDigit(h, 16));
}

TEST(UpdaterDumps, AnImageDumpShowsItsFirstDescriptorsAndCountsTheRest) {
  // One count sits exactly on the limit, where no "more" line may appear, and one is 6 above it.
  for (size_t count : {size_t(kMaxDumpedDescriptors), size_t(kMaxDumpedDescriptors) + 6}) {
    KW::FirmwareUpgradeImageInfo image{};
    image.descriptors.resize(count);
    const std::u16string text = formatFirmwareUpgradeImage(image);
    size_t shown = 0;
    // The eight leading spaces belong to the search text, so only lines indented that deep are
    // counted as descriptors.
    for (size_t at = text.find(u"        Type"); at != std::u16string::npos; at = text.find(u"        Type", at + 1))
      ++shown;
    EXPECT_EQ(shown, size_t(kMaxDumpedDescriptors)) << count;
    EXPECT_NE(text.find(u"    Descriptors           : " + kwplat::toUtf16(std::to_string(count))), std::u16string::npos);
    const bool more = text.find(u"        ... 6 more\r\n") != std::u16string::npos;
    EXPECT_EQ(more, count > size_t(kMaxDumpedDescriptors)) << count;
  }
}

TEST(UpdaterDumps, WirelessChips) {
  AvneraDeviceInfo a;
  a.deviceType = 1;
  a.chipKind = 12;
  a.auxMode = 2;
  a.twiMode = 1;
  // One number seen in several forms: 0x0ECB1F46 is 248192838 in decimal as the serial and ecb1f46
  // as the device ID. Its upper half 0x0ECB is VID 3787 and its lower half 0x1F46 is PID 8006.
  a.serial = a.deviceId = 0x0ECB1F46;
  a.version = 0x1234;
  // Port, version and revision are printed in hexadecimal without a prefix, so 10 shows as a.
  a.port = 10;
  a.revision = 0xAB;
  const std::u16string one =
      u"    Serial      : 248192838\r\n"
      u"    VID         : 3787(0xecb)\r\n"
      u"    PID         : 8006(0x1f46)\r\n"
      u"    Version     : 1234\r\n"
      u"    Device ID   : ecb1f46\r\n"
      u"    Port        : a\r\n"
      u"    Revision    : ab\r\n"
      u"    Device type : Anteater\r\n"
      u"    Chip type   : None\r\n"
      u"    Chip ID     : Falcon\r\n"
      u"    Aux mode    : EN25P05\r\n"
      u"    Twi mode    : Enabled\r\n";
  // An empty title falls back to the bracketed default heading.
  EXPECT_EQ(formatAvneraDevice(a, {}), u"[Avnera device]\r\n" + one);
  // A default record shows chip type None, while a stored 0 shows Falcon in the table below: the
  // default of chipType is therefore not 0.
  AvneraDeviceInfo fresh;
  EXPECT_EQ(formatAvneraDevices({a, fresh}, u"Connected Avnera devices"),
            u"Connected Avnera devices\r\nDevice 1\r\n" + one +
                u"Device 2\r\n"
                u"    Serial      : 0\r\n"
                u"    VID         : 0(0x0)\r\n"
                u"    PID         : 0(0x0)\r\n"
                u"    Version     : 0\r\n"
                u"    Device ID   : 0\r\n"
                u"    Port        : 0\r\n"
                u"    Revision    : 0\r\n"
                u"    Device type : Internal\r\n"
                u"    Chip type   : None\r\n"
                u"    Chip ID     : None\r\n"
                u"    Aux mode    : Disabled\r\n"
                u"    Twi mode    : Disabled\r\n");
  // With no chips and no title the default title stands alone and ends in a full stop.
  EXPECT_EQ(formatAvneraDevices({}, {}), u"Connected Avnera devices.\r\n");

  // Each field's names, and the values that have none.
  const auto field = [](const AvneraDeviceInfo& d, const std::u16string& label) {
    // Cuts out the text between the colon after the label and the end of that line. A value
    // without a name leaves nothing between them, so the result is an empty string.
    const std::u16string text = formatAvneraDevice(d, u"t");
    const size_t at = text.find(u"    " + label);
    const size_t colon = text.find(u": ", at);
    return text.substr(colon + 2, text.find(u"\r\n", colon) - colon - 2);
  };
  // The member pointer lets one loop set a different field per row while the others keep their
  // defaults. An empty text and None are different results: chip ID 14 prints None, 11 prints
  // nothing.
  const struct {
    uint32_t AvneraDeviceInfo::*member;
    const char16_t* label;
    uint32_t value;
    const char16_t* shown;
  } table[] = {
      {&AvneraDeviceInfo::deviceType, u"Device type", 2, u"Aardvark"},
      {&AvneraDeviceInfo::deviceType, u"Device type", 3, u""},
      {&AvneraDeviceInfo::chipType, u"Chip type", 0, u"Falcon"},
      {&AvneraDeviceInfo::chipType, u"Chip type", 1, u"Raptor"},
      {&AvneraDeviceInfo::chipType, u"Chip type", 2, u"Swift"},
      {&AvneraDeviceInfo::chipType, u"Chip type", 3, u"NumberOf"},
      {&AvneraDeviceInfo::chipType, u"Chip type", 4, u""},
      {&AvneraDeviceInfo::chipKind, u"Chip ID", 13, u"Raptor"},
      {&AvneraDeviceInfo::chipKind, u"Chip ID", 16, u"Swift"},
      {&AvneraDeviceInfo::chipKind, u"Chip ID", 14, u"None"},
      {&AvneraDeviceInfo::chipKind, u"Chip ID", 11, u""},
      {&AvneraDeviceInfo::chipKind, u"Chip ID", 256, u""},
      {&AvneraDeviceInfo::auxMode, u"Aux mode", 1, u"M45PE10"},
      {&AvneraDeviceInfo::auxMode, u"Aux mode", 3, u""},
      {&AvneraDeviceInfo::twiMode, u"Twi mode", 2, u"Raw"},
      {&AvneraDeviceInfo::twiMode, u"Twi mode", 7, u""},
  };
  for (const auto& row : table) {
    AvneraDeviceInfo d;
    d.*row.member = row.value;
    EXPECT_EQ(field(d, row.label), row.shown) << kwplat::toUtf8(row.label) << " " << row.value;
  }
}

// One simulated bus in this process and an update manager that never connects.
class Preparation : public ::testing::Test {
 protected:
  // The manager gets the same clock and bus that the tests inspect, so its waits and reports can
  // be checked from outside.
  void SetUp() override {
    backend = std::make_unique<kwsim::InProcessBackend>(bus);
    UpdaterEnvironment env;
    env.clock = clock;
    env.devices = backend->backend();
    manager = std::make_unique<UpdateManager>(env);
  }
  // A fatal assertion in here ends only this helper; the calling test goes on.
  void plug(const std::string& model, const std::string& port, const std::string& key) {
    auto spec = kwsim::modelSpec(model);
    ASSERT_TRUE(spec);
    std::string out;
    ASSERT_EQ(bus.plug(*spec, port, key, out), 0u);
  }
  // Lists vendor/product in decimal and leaves out vendor 0x1D6B, so a test can compare the whole
  // list with the one headset it plugged.
  std::vector<std::string> models() {
    std::vector<std::string> out;
    for (const auto& d : bus.snapshot().devices)
      if (d.vendorId() != 0x1D6B) out.push_back(std::to_string(d.vendorId()) + "/" + std::to_string(d.productId()));
    return out;
  }

  // Members are destroyed in reverse order, so the manager and the backend are gone before the bus
  // they were built on.
  kwsim::SimBus bus;
  std::unique_ptr<kwsim::InProcessBackend> backend;
  std::shared_ptr<VirtualUpdaterClock> clock = std::make_shared<VirtualUpdaterClock>();
  std::unique_ptr<UpdateManager> manager;
};

TEST_F(Preparation, DaskIdentitiesInTheirPriorityOrder) {
  UsbDeviceRecord chosen;
  // Nothing there: 300 scans of 100 ms, then 1167.
  const uint64_t before = clock->sleptMs();
  EXPECT_EQ(manager->prepareChip800(chosen, 2), 1167u);
  // Taken as a difference on the virtual clock: 300 times 100 ms is 30000.
  EXPECT_EQ(clock->sleptMs() - before, 30000u);

  plug("headset-1f4a", "1-1", "hs");
  EXPECT_EQ(manager->prepareChip800(chosen, 2), 0u);
  EXPECT_EQ(chosen.productId, 0x1F4A);
  EXPECT_TRUE(bus.writeLog("hs").empty()) << "the microcontroller needs no mode report";

  // The Bluetooth chip: 53 03 sends the headset into the Bluetooth loader.
  EXPECT_EQ(manager->prepareChip800(chosen, 3), 0u);
  // The loader replaces the headset on the bus, so the list has one entry and not two. 257 is
  // 0x0101.
  EXPECT_EQ(models(), std::vector<std::string>{std::to_string(0xBE57) + "/257"});
  // Already there: taken without a report.
  EXPECT_EQ(manager->prepareChip800(chosen, 3), 0u);
  EXPECT_EQ(chosen.vendorId, 0xBE57);

  // The loader is still on the bus here: chip 7 ends in the same 1167 as an empty bus, while chip
  // 1 is ready.
  EXPECT_EQ(manager->prepareChip800(chosen, 7), 1167u);
  EXPECT_EQ(manager->prepareChip800(chosen, 1), 0u);
}

TEST_F(Preparation, ModeReportGoesOutAtTheFeatureLength) {
  plug("headset-1f47", "1-1", "hs");
  std::vector<UsbDeviceRecord> found;
  ASSERT_EQ(scanUsbDevices(*backend->backend(), {kwplat::devclass::Hid}, {0x0ECB}, found), 0u);
  // Fatal, because found[0] is used throughout the rest of the test.
  ASSERT_EQ(found.size(), 1u);
  // 1f47 takes the report but does not switch: what went out is logged by the bus.
  EXPECT_EQ(manager->sendChipModeReport(found[0], 800, 6), 0u);
  const auto writes = bus.writeLog("hs");
  ASSERT_EQ(writes.size(), 1u);
  // The report itself is two bytes, 53 01; the other 62 of the 64 sent are zero padding.
  std::vector<uint8_t> expected(64, 0);
  expected[0] = 0x53;
  expected[1] = 0x01;
  EXPECT_EQ(writes[0], expected);
  // Checked before anything is opened or written.
  EXPECT_EQ(manager->sendChipModeReport(found[0], 800, 3), 87u);
  EXPECT_EQ(manager->sendChipModeReport(found[0], 600, 2), 50u);
  // Still the one write from before: neither refused report reached the device.
  EXPECT_EQ(bus.writeLog("hs").size(), 1u);

  HidFeatureDevice hid(backend->backend());
  // Starts at 7 so that the 0 checked below must have been written by open.
  uint32_t extended = 7;
  ASSERT_EQ(hid.open(found[0], extended), 0u);
  EXPECT_EQ(extended, 0u);
  uint32_t again = 0;
  // A second open without a close in between is refused with 183.
  EXPECT_EQ(hid.open(found[0], again), 183u);
  // One byte more than the 64-byte feature report.
  uint8_t big[65] = {0x53};
  EXPECT_EQ(hid.setFeature(big, 65), 87u) << "longer than the device's feature report";
  EXPECT_EQ(hid.setFeature(nullptr, 2), 87u);
  hid.close();
  // The same buffer at an acceptable length, so the code comes from the closed device and not from
  // the size check.
  EXPECT_EQ(hid.setFeature(big, 2), 2250u);
  EXPECT_EQ(bus.writeLog("hs").size(), 1u);
  UsbDeviceRecord empty;
  // The device is closed by now, so 87 is about the empty record and not about a device already
  // open.
  EXPECT_EQ(hid.open(empty, extended), 87u);
}

TEST_F(Preparation, EvrinBluetoothChipAndTheFakeEngineRebootingIt) {
  plug("headset-1f48", "1-1", "hs");
  EXPECT_EQ(manager->prepareChip1000(0), 0u);
  EXPECT_EQ(models(), std::vector<std::string>{std::to_string(0xBE57) + "/" + std::to_string(0x0238)});
  // Already in the loader's identity: ready.
  EXPECT_EQ(manager->prepareChip1000(0), 0u);

  // Works on the fixture's bus, so a restart it causes shows in models().
  FakeChipEngine engine(clock, backend->backend());
  KW::DeviceInfo d{};
  d.vendorId = 0xBE57;
  d.productId = 0x0238;
  // The file does not exist and the update still succeeds: this engine does not depend on its
  // content.
  const ChipUpdateResult r = engine.update(1000, 0, d, u"/nonexistent", nullptr, false);
  EXPECT_EQ(r.error, 0);
  EXPECT_TRUE(r.isRebooted);
  // After the restart the loader's identity is gone and the headset's own, 0x0ECB with 0x1F48, is
  // back.
  EXPECT_EQ(models(), std::vector<std::string>{std::to_string(0x0ECB) + "/" + std::to_string(0x1F48)});
}

}  // namespace

namespace {

TEST(UpdaterRun, AWorkerThatCannotStartEndsTheRunWith1631) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char templ[] = "/tmp/kwrun-XXXXXX";
  ASSERT_NE(::mkdtemp(templ), nullptr);
  ::setenv("KW_IPC_DIR", templ, 1);
  // A desktop program's server to connect to, which never asks anything.
  struct Quiet final : KW::IMsgIpcCallback {
    void onMessageReceived(uint32_t, uint8_t, uint8_t, const char*, size_t) override {}
    void onClientConnected(uint32_t) override {}
    void onClientDisconnected(uint32_t, uint32_t, uint32_t) override {}
    void onIpcError(uint32_t, uint32_t, uint32_t) override {}
  } quiet;
  KW::MsgIpcServer desktop;
  // Must be listening before the manager runs, under the same id 4242 that run is given, and after
  // the pipe folder is set.
  ASSERT_EQ(desktop.start(4242, &quiet), 0u);
  // Fails the first start in one round and the second in the other; in the second round one worker
  // is already running when run has to give up.
  for (int failAt : {1, 2}) {
    UpdaterEnvironment env;
    env.clock = std::make_shared<VirtualUpdaterClock>();
    // Shared, so that copies of the task starter count together and the test can read the total
    // afterwards.
    auto started = std::make_shared<int>(0);
    env.startTask = [started, failAt](std::function<void()> body, std::thread& out) {
      if (++*started == failAt) return false;
      out = std::thread(std::move(body));
      return true;
    };
    UpdateManager manager(env);
    EXPECT_EQ(manager.run(4242), 1631u) << failAt;
    // No further start is tried after the one that failed.
    EXPECT_EQ(*started, failAt);
  }
  // Stopped while its callback object still exists and before the pipe folder is removed.
  desktop.stop();
  ::unsetenv("KW_IPC_DIR");
  std::error_code ec;
  // The error_code form does not throw, so a leftover folder does not fail the test.
  std::filesystem::remove_all(templ, ec);
}

}  // namespace
