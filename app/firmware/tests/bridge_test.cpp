// The updater bridge against the fake updater (success, crash, silence,
// replies that do not parse, an early end), against a local process that is
// not its child, and against the real Pellith on the device simulator.
#include <QCoreApplication>
#include <QTest>

#include <mutex>
#include <string>
#include <vector>

#include "app/firmware/firmware_update_helper.h"
#include "app/firmware/tests/firmware_fixture.h"
#include "common/msg_ipc.h"
#include "fwupdater/fwproto/payload.h"
#include "fwupdater/pellith/tests/image_builder.h"
#include "platform/text.h"

namespace {

using fwtest::FirmwareFixture;
using Calls = std::vector<std::string>;

// Every update callback as one line, from whichever thread it comes.
class Recorder final : public KW::IFirmwareUpdateCallback {
 public:
  void onProgress(int chip, float percent) override { add("progress " + std::to_string(chip) + " " + fmt(percent)); }
  void onUpdateStarted() override { add("started"); }
  void onUpdateCompleted(int ok, int faults) override {
    add("completed " + std::to_string(ok) + " " + std::to_string(faults));
  }
  void onUpdateError(int e, int engine, const std::u16string& m) override {
    add("error " + std::to_string(e) + " " + std::to_string(engine) + " " + kwplat::toUtf8(m));
  }
  void onChipUpdateStarted(int chip) override { add("chip " + std::to_string(chip)); }
  void onChipUpdateCompleted(int chip, const ChipUpdateResult& r) override {
    add("chip done " + std::to_string(chip) + " " + std::to_string(r.error) + " " + std::to_string(r.engineError) +
        " " + kwplat::toUtf8(r.message));
  }
  Calls calls() {
    std::lock_guard l(m_);
    return calls_;
  }
  bool ended() {
    std::lock_guard l(m_);
    return !calls_.empty() && calls_.back().rfind("completed", 0) == 0;
  }
  void clear() {
    std::lock_guard l(m_);
    calls_.clear();
  }
  bool waitEnd(int ms = 30000) {
    return QTest::qWaitFor([this] { return ended(); }, ms);
  }

 private:
  static std::string fmt(float f) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", double(f));
    return b;
  }
  void add(std::string s) {
    std::lock_guard l(m_);
    calls_.push_back(std::move(s));
  }
  std::mutex m_;
  Calls calls_;
};

class Bridge : public FirmwareFixture {
 protected:
  void SetUp() override {
    FirmwareFixture::SetUp();
    firmware = root + "/fw.img";
    std::ofstream(firmware) << "image";
    device.vendorId = 0x0ECB;
    device.productId = 0x1F4C;
    device.setName(u"Velmora Belk");
    device.setSerialNumber(u"SN-1");
    bridge = std::make_unique<FirmwareUpdateHelper>();
    bridge->setUpdaterPath(FAKE_UPDATER_PATH);
    bridge->setExitGraceMs(300);
  }
  void TearDown() override {
    bridge.reset();
    FirmwareFixture::TearDown();
  }

  uint32_t run(const char* mode) {
    ::setenv("FAKE_UPDATER_MODE", mode, 1);
    const uint32_t i = bridge->init(&recorder, nullptr);
    EXPECT_TRUE(i == 0 || i == 183) << i;
    return bridge->startWithImage400(device, kwplat::toUtf16(firmware), false, false);
  }

  std::string firmware;
  KW::DeviceInfo device;
  Recorder recorder;
  std::unique_ptr<FirmwareUpdateHelper> bridge;
};

TEST_F(Bridge, AFullJobReachesTheCallbackAndTheOemLogHoldsTheOutput) {
  ASSERT_EQ(run("success"), 0u);
  ASSERT_TRUE(recorder.waitEnd());
  EXPECT_EQ(recorder.calls(), (Calls{"started", "chip 0", "progress 0 50", "progress 0 100", "chip done 0 0 0 SUCCESS",
                                     "completed 1 0"}));
  EXPECT_EQ(bridge->lastState(), 2);
  // The child's own end must not turn into a late error.
  QTest::qWait(600);
  EXPECT_EQ(recorder.calls().size(), 6u);
  bridge->stop();
  const std::string log = oemLog();
  EXPECT_EQ(log.rfind("\xEF\xBB\xBF\r\n" + std::string(49, '/') + "\r\n// ", 0), 0u) << log;
  EXPECT_NE(log.find("// Product: VelmoraBelk\r\n// Velmora Belk VID:3787 PID:8012 Serial:SN-1\r\n// Firmware: " +
                     firmware + "\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("fake updater: mode success"), std::string::npos) << log;
  EXPECT_NE(log.find("fake updater: standard error"), std::string::npos) << log;
  EXPECT_NE(log.find("fake updater: done"), std::string::npos) << "the last lines are kept\n" << log;
}

TEST_F(Bridge, AnUpdaterThatFailsEndsTheJobWithAnError) {
  struct Row {
    const char* mode;
    Calls want;
  };
  const Row rows[] = {
      {"crash", {"started", "chip 0", "progress 0 50", "error 1201 0 Client was disconnected", "completed 0 0"}},
      {"exit", {"error 1201 0 The firmware updater ended before the update finished. Exit code: 3", "completed 0 0"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    recorder.clear();
    ASSERT_EQ(run(row.mode), 0u);
    ASSERT_TRUE(recorder.waitEnd());
    QTest::qWait(500);  // nothing is reported twice
    EXPECT_EQ(recorder.calls(), row.want);
    bridge->stop();
  }
  EXPECT_NE(oemLog().find("fake updater: mode exit"), std::string::npos);
}

// A device name, serial number or path with line breaks or other control
// characters stays on its own line of the OEM log's header.
TEST_F(Bridge, OemLogHeaderFieldsStayOnTheirLines) {
  KW::DeviceInfo d = device;
  d.setName(u"Velmora\r\n// Product: VelmoraEvrin");
  d.setSerialNumber(u"SN\n1\t\x1b[2J");
  const std::string h = FirmwareUpdateHelper::oemLogHeader(400, d, u"/tmp/fw\r\nx.img");
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = h.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(h.substr(at, end - at));
  ASSERT_EQ(lines.size(), 8u) << h;
  for (const std::string& line : lines)
    for (char c : line) EXPECT_GE(uint8_t(c), 0x20) << line;
  EXPECT_EQ(lines[3], "// Product: VelmoraBelk");
  EXPECT_EQ(lines[4], "// Velmora  // Product: VelmoraEvrin VID:3787 PID:8012 Serial:SN 1  [2J");
  EXPECT_EQ(lines[5], "// Firmware: /tmp/fw  x.img");
}

// The program quits in the middle of a job: the bridge goes, and the updater
// goes on to finish what it was writing instead of being killed with it.
TEST_F(Bridge, TheUpdaterOutlivesTheBridge) {
  const std::string ended = root + "/ended.txt";
  ::setenv("FAKE_UPDATER_END", ended.c_str(), 1);
  ASSERT_EQ(run("hang"), 0u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.calls().size() >= 3; }, 30000)) << "the job did not start";
  bridge.reset();
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(ended); }, 30000)) << "the updater was killed";
  ::unsetenv("FAKE_UPDATER_END");
}

TEST_F(Bridge, RepliesThatDoNotParseAreDroppedAndChangeNothing) {
  ASSERT_EQ(run("malformed"), 0u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bridge->lastState() == 1; }, 20000));
  QTest::qWait(500);
  EXPECT_EQ(recorder.calls(), Calls{"started"});
  EXPECT_EQ(bridge->lastState(), 1);
}

TEST_F(Bridge, StartRefusesWhatCannotRun) {
  const std::string empty = root + "/empty.img";
  std::ofstream(empty).close();
  struct Row {
    const char* what;
    bool init;
    std::string file, updater;
    uint32_t want;
  };
  const Row rows[] = {
      {"no server started", false, firmware, FAKE_UPDATER_PATH, 10},
      {"missing file", true, root + "/none.img", FAKE_UPDATER_PATH, 1168},
      {"empty file", true, empty, FAKE_UPDATER_PATH, 4306},
      {"missing updater", true, firmware, root + "/Pellith", 1168},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    bridge->stop();
    if (row.init) {
      ASSERT_EQ(bridge->init(&recorder, nullptr), 0u);
    }
    bridge->setUpdaterPath(row.updater);
    EXPECT_EQ(bridge->startWithImage400(device, kwplat::toUtf16(row.file), false, false), row.want);
  }
  QTest::qWait(300);
  EXPECT_TRUE(recorder.calls().empty());
}

// A serial number is outside input: whatever it holds, it reaches the updater
// as one value and adds no option.
TEST_F(Bridge, TheSerialNumberReachesTheUpdaterAsOneValue) {
  const std::u16string serial = u"X\" -file \"/tmp/evil.img\" -directly \\\"";
  device.setSerialNumber(serial.c_str());
  device.setDevicePath1("/dev/hid raw\"0");
  const std::string request = root + "/request.txt";
  ::setenv("FAKE_UPDATER_REQUEST", request.c_str(), 1);
  ASSERT_EQ(run("success"), 0u);
  ASSERT_TRUE(recorder.waitEnd());
  CmdData parsed;
  ASSERT_TRUE(CmdData::parse(parsed, kwplat::toUtf16(fwtest::readText(request))));
  EXPECT_EQ(parsed.deviceSN, serial);
  EXPECT_EQ(parsed.file, kwplat::toUtf16(firmware));
  EXPECT_EQ(parsed.devicePath1, u"/dev/hid raw\"0");
  EXPECT_FALSE(parsed.directly);
  EXPECT_EQ(parsed.productType, 400);
  EXPECT_EQ(parsed.chipIds, (std::set<int32_t>{0}));
}

// Another local process (here the test itself, which the bridge did not
// start) can neither take the request nor report a success.
TEST_F(Bridge, OnlyTheStartedChildIsHeard) {
  ASSERT_EQ(bridge->init(&recorder, nullptr), 0u);
  struct Intruder final : KW::IMsgIpcCallback {
    std::atomic<int> messages{0}, refused{0};
    void onMessageReceived(uint32_t, uint8_t, uint8_t, const char*, size_t) override { ++messages; }
    void onClientConnected(uint32_t) override {}
    void onClientDisconnected(uint32_t, uint32_t, uint32_t) override { ++refused; }
    void onIpcError(uint32_t, uint32_t, uint32_t) override { ++refused; }
  } intruder;
  KW::MsgIpcClient client;
  ::setenv("FAKE_UPDATER_MODE", "hang", 1);
  ASSERT_EQ(bridge->startWithImage400(device, kwplat::toUtf16(firmware), false, false), 0u);
  // The refusal may come before connect returns (1223, the attempt failed at
  // once) or after (997); either way it is reported.
  const uint32_t connected = client.connect(uint32_t(::getpid()) + 1, &intruder);
  ASSERT_TRUE(connected == 997u || connected == 1223u) << connected;
  ASSERT_TRUE(QTest::qWaitFor([&] { return intruder.refused.load() > 0; }, 20000));
  const std::string fake = fwproto::encodeTextPayload(u"-successful 1 -faults 0 -state 2");
  (void)client.send(fwproto::kTextUtf16, fwproto::kOperationSet, fake.data(), fake.size());
  ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.calls().size() >= 3; }, 20000));
  QTest::qWait(300);
  EXPECT_EQ(intruder.messages.load(), 0) << "the request went to the child only";
  EXPECT_EQ(recorder.calls(), (Calls{"started", "chip 0", "progress 0 50"}));
  client.disconnect();
}

// The real updater flashes the Evrin's microcontroller on the simulator.
TEST_F(Bridge, TheRealUpdaterFlashesASimulatedHeadset) {
  startDevsim(KW_DEVSIM_PATH);
  ASSERT_EQ(devsimCommand(KW_DEVSIM_PATH, {"plug", "headset-1f48", "1-1", "hs1"}), 0);
  const std::string img = root + "/evrin.img";
  imgtest::writeFile(img, imgtest::buildImage("VELMORA EVRIN", {{2, imgtest::partBytes(7, 600)}}));
  device.productId = 0x1F48;
  device.setSerialNumber(u"SIM \"1\" -file x");
  bridge->setUpdaterPath(PELLITH_PATH);
  ASSERT_EQ(bridge->init(&recorder, nullptr), 0u);
  ASSERT_EQ(bridge->startWithImage1000(device, kwplat::toUtf16(img), {2}, false, false), 0u);
  ASSERT_TRUE(recorder.waitEnd(120000)) << testing::PrintToString(recorder.calls());
  Calls calls;
  for (const auto& c : recorder.calls())
    if (c.rfind("progress", 0) != 0) calls.push_back(c);
  EXPECT_EQ(calls, (Calls{"started", "chip 2", "chip done 2 0 0 SUCCESS", "completed 1 0"}));
  bridge->stop();
  EXPECT_NE(oemLog().find("// Product: VelmoraEvrin"), std::string::npos);
}

}  // namespace
