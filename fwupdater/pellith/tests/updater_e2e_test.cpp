// The firmware update end to end: fake-sorella (the desktop program's side,
// building its request as the bridge does) starts the updater, which talks to
// the device simulator and to the real service. The updater runs with virtual
// time and the real chip engines (pellith-sim); the headsets change their USB
// identity on the mode reports as the real ones do. Every reply text is
// compared as the desktop program receives it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/msg_ipc.h"
#include "fwupdater/fwproto/payload.h"
#include "fwupdater/codecchip/tests/patch_fixture.h"
#include "fwupdater/fwproto/update_reply.h"
#include "fwupdater/pellith/tests/image_builder.h"
#include "platform/process.h"
#include "platform/text.h"
#include "server/testing/maroven_process.h"

namespace fs = std::filesystem;

namespace {

using imgtest::avneraText;
using imgtest::buildImage;
using imgtest::hexOf;
using imgtest::partBytes;
using Lines = std::vector<std::string>;

std::string readText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

Lines splitLines(const std::string& text) {
  Lines out;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) out.push_back(line);
  return out;
}

// Only the lines that are not progress: progress values depend on the rate limit.
Lines withoutProgress(const Lines& lines) {
  Lines out;
  for (const auto& l : lines)
    if (l.find("-state 101") == std::string::npos) out.push_back(l);
  return out;
}

// Stands in for the service where a test does not need the real one: it
// records every StopUseDevices message (data type 40) as it arrives.
class FakeService final : public KW::IMsgIpcCallback {
 public:
  FakeService() { started = server.start(1, this) == 0; }
  ~FakeService() override { server.stop(); }
  void onMessageReceived(uint32_t, uint8_t type, uint8_t op, const char* data, size_t size) override {
    std::lock_guard l(m);
    messages.push_back(std::string(1, char(type)) + std::string(1, char(op)) + std::string(data, size));
  }
  void onClientConnected(uint32_t) override {}
  void onClientDisconnected(uint32_t, uint32_t, uint32_t) override {}
  void onIpcError(uint32_t, uint32_t, uint32_t) override {}
  std::vector<std::string> received() {
    std::lock_guard l(m);
    return messages;
  }

  KW::MsgIpcServer server;
  bool started = false;

 private:
  std::mutex m;
  std::vector<std::string> messages;
};

class UpdaterE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    // The service's folders, its pipe folder this process's.
    root = maroven.root();
    ASSERT_FALSE(root.empty());
    // Another account's desktop program and updater have their pipes there too.
    fs::permissions(root + "/ipc", fs::perms(01777));
    fs::create_directory(root + "/tmp");
    fs::permissions(root + "/tmp", fs::perms(0700));
    fs::permissions(root, fs::perms(0755));
    sim = root + "/sim";
    ::setenv("KW_TEMP_DIR", (root + "/tmp").c_str(), 1);
    ::setenv("KW_SERVICE_DIR", (root + "/state").c_str(), 1);
    ::setenv("KW_DEVSIM_DIR", sim.c_str(), 1);
    // devsim writes its COM ports where the updater reads them.
    ::setenv("KW_REGISTRY_ROOT", (root + "/state").c_str(), 1);
    kwplat::SpawnRequest s;
    s.program = KW_DEVSIM_PATH;
    s.args = {"--dir", sim, "serve"};
    s.stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(kwplat::spawnProcess(s, &devsim), 0u);
    ::close(s.stdoutFd);
    for (int i = 0; i < 200 && !fs::exists(sim + "/devsim.sock"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    fakeService = std::make_unique<FakeService>();
    ASSERT_TRUE(fakeService->started);
  }

  void TearDown() override {
    int code = 0;
    fakeService.reset();
    if (maroven.running()) (void)maroven.quit();
    ::kill(devsim, SIGTERM);
    (void)kwplat::waitProcess(devsim, code);
    for (const char* v : {"KW_TEMP_DIR", "KW_SERVICE_DIR", "KW_DEVSIM_DIR", "KW_REGISTRY_ROOT"}) ::unsetenv(v);
  }

  // The real service in the fake one's place, on the test's registry (where
  // devsim writes the COM ports) and temporary folder.
  void startService() {
    fakeService.reset();
    ASSERT_EQ(maroven.start(MAROVEN_PROGRAM,
                            {"KW_REGISTRY_ROOT=" + root + "/state", "KW_TEMP_DIR=" + root + "/tmp", "KW_DEVSIM_DIR=" + sim}),
              "")
        << maroven.consoleTail();
  }

  int devsimCommand(const std::vector<std::string>& args, std::string* output = nullptr) {
    kwplat::SpawnRequest r;
    r.program = KW_DEVSIM_PATH;
    r.args = {"--dir", sim};
    r.args.insert(r.args.end(), args.begin(), args.end());
    const std::string file = root + "/devsim-out.txt";
    r.stdoutFd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_t pid = 0;
    if (kwplat::spawnProcess(r, &pid) != 0) return -1;
    ::close(r.stdoutFd);
    int code = -1;
    (void)kwplat::waitProcess(pid, code);
    if (output) *output = readText(file);
    return code;
  }

  std::string image(const std::string& name, const std::string& product, const std::vector<imgtest::Part>& parts) {
    const std::string path = root + "/" + name;
    imgtest::writeFile(path, buildImage(product, parts));
    return path;
  }

  pid_t startSorella(const std::vector<std::string>& args, const std::string& out,
                     const std::string& updater = PELLITH_SIM_PATH) {
    kwplat::SpawnRequest r;
    r.program = FAKE_SORELLA_PATH;
    r.args = {"--updater", updater};
    r.args.insert(r.args.end(), args.begin(), args.end());
    r.stdoutFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_t pid = 0;
    EXPECT_EQ(kwplat::spawnProcess(r, &pid), 0u);
    ::close(r.stdoutFd);
    return pid;
  }

  Lines sorella(const std::vector<std::string>& args, const std::string& updater = PELLITH_SIM_PATH) {
    const std::string out = root + "/sorella-" + std::to_string(++runs) + ".txt";
    const pid_t pid = startSorella(args, out, updater);
    int code = -1;
    EXPECT_EQ(kwplat::waitProcess(pid, code), 0u);
    EXPECT_EQ(code, 0);
    return splitLines(readText(out));
  }

  // The /dev/hidrawN paths devsim lists for a device, in interface order.
  std::vector<std::string> hidPaths(const std::string& key) {
    std::string list;
    EXPECT_EQ(devsimCommand({"list"}, &list), 0);
    std::vector<std::string> out;
    for (const auto& line : splitLines(list)) {
      if (line.rfind(key + " ", 0) != 0) continue;
      std::stringstream s(line);
      for (std::string w; s >> w;)
        if (w.rfind("/dev/", 0) == 0) out.push_back(w);
    }
    return out;
  }

  std::vector<uint8_t> chipMemory(const std::string& key, const std::string& store) {
    std::string hex;
    EXPECT_EQ(devsimCommand({"chip", key, "dump", store}, &hex), 0) << hex;
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size() && std::isxdigit(uint8_t(hex[i])); i += 2)
      out.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
  }

  // What the service answers a client asking for the headset's chip versions.
  std::string serviceFirmwareVersions() {
    kwplat::SpawnRequest r;
    r.program = PROTOCOL_PROBE_PATH;
    r.args = {"--wait-ms", "3000", "requestFirmwareVersion"};
    const std::string file = root + "/probe.txt";
    r.stdoutFd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_t pid = 0;
    if (kwplat::spawnProcess(r, &pid) != 0) return {};
    ::close(r.stdoutFd);
    int code = -1;
    (void)kwplat::waitProcess(pid, code);
    for (const auto& line : splitLines(readText(file)))
      if (const size_t at = line.find("onFirmwareVersionReceived("); at != std::string::npos) return line.substr(at);
    return readText(file);
  }

  // What a client sees of the devices the service does not serve as
  // headsets ("onDeviceListReceived(n, VVVV:PPPP ...)"). Listing them makes
  // the service check a Dask headset's firmware (report 0x51).
  std::string serviceDeviceList() {
    kwplat::SpawnRequest r;
    r.program = PROTOCOL_PROBE_PATH;
    r.args = {"--wait-ms", "3000", "requestDeviceList"};
    const std::string file = root + "/probe.txt";
    r.stdoutFd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_t pid = 0;
    if (kwplat::spawnProcess(r, &pid) != 0) return {};
    ::close(r.stdoutFd);
    int code = -1;
    (void)kwplat::waitProcess(pid, code);
    for (const auto& line : splitLines(readText(file)))
      if (const size_t at = line.find("onDeviceListReceived("); at != std::string::npos) return line.substr(at);
    return readText(file);
  }

  std::string serviceLog() { return maroven.logText(); }

  // IC1 to IC4 of the service's last firmware check of a Dask headset logged
  // after `from` (a length of the log), and whether it took the headset for
  // one that needs recovery.
  std::vector<std::string> serviceFirmwareCheck(size_t from, std::string& recovery) {
    const std::string log = serviceLog();
    const size_t at = log.rfind("The firmware version was received.");
    if (at == std::string::npos || at < from) return {};
    std::vector<std::string> out;
    std::smatch m;
    const std::string block = log.substr(at, 600);
    for (const char* ic : {"IC1", "IC2", "IC3", "IC4"})
      if (std::regex_search(block, m, std::regex(std::string("    ") + ic + R"(: (-?\d+\.-?\d+\.-?\d+))")))
        out.push_back(m[1]);
    if (std::regex_search(block, m, std::regex(R"(May need recovery: (\S+))"))) recovery = m[1];
    return out;
  }

  std::string updaterLog() {
    const std::string raw = readText(root + "/state/_KAVVelmorine_/Logs/Pellith.log");
    std::u16string wide(raw.size() / 2, u'\0');
    std::memcpy(wide.data(), raw.data(), wide.size() * 2);
    return kwplat::toUtf8(wide);
  }

  bool partsLeft() {
    for (const auto& e : fs::directory_iterator(root + "/tmp"))
      if (e.path().filename().string().rfind("kav_kw_fw_", 0) == 0) return true;
    return false;
  }

  std::string root, sim;
  std::unique_ptr<FakeService> fakeService;
  kwsvc::testing::MarovenProcess maroven{"kwup"};
  pid_t devsim = 0;
  int runs = 0;
};

// A Bluetooth chip burnt by the real engine through the download library.
std::string besResult(int chip, uint64_t size) {
  const std::string n = std::to_string(size);
  return "-chipId " + std::to_string(chip) + " -error 0 -engineError 0 -fileSize " + n +
         " -isVerified 1 -isRebooted 1 -failedBytes 0 -handledBytes " + n + " -message \"SUCCESS\" -state 102";
}

// A wireless chip flashed by the real engine through the host library.
std::string avneraResult(int chip, const std::vector<uint8_t>& bytes) {
  return "-chipId " + std::to_string(chip) + " -error 0 -engineError 0 -fileSize " +
         std::to_string(avneraText(bytes).size()) +
         " -isVerified 1 -isRebooted 1 -failedBytes 0 -handledBytes " + std::to_string(bytes.size()) +
         " -message \"SUCCESS\" -state 102";
}

// A microcontroller flashed by the real engine on the simulated headset.
std::string mcuResult(uint64_t size) {
  const std::string n = std::to_string(size);
  return "-chipId 2 -error 0 -engineError 0 -fileSize " + n + " -isVerified 1 -isRebooted 1 -failedBytes 0 -handledBytes " +
         n + " -message \"SUCCESS\" -state 102";
}

void expectJob(const Lines& got, const std::vector<std::pair<int, std::string>>& chips, const std::string& final) {
  const Lines lines = withoutProgress(got);
  ASSERT_EQ(lines.size(), 2 + 2 * chips.size() + 1) << testing::PrintToString(got);
  EXPECT_EQ(lines[0], "-state 1");
  for (size_t i = 0; i < chips.size(); ++i) {
    EXPECT_EQ(lines[1 + 2 * i], "-chipId " + std::to_string(chips[i].first) + " -state 100");
    EXPECT_EQ(lines[2 + 2 * i].rfind(chips[i].second, 0), 0u) << lines[2 + 2 * i] << "\nwanted " << chips[i].second;
    EXPECT_NE(lines[2 + 2 * i].find("-state 102"), std::string::npos);
  }
  EXPECT_EQ(lines[lines.size() - 2], final);
  EXPECT_EQ(lines.back(), "exit 0");
}

TEST_F(UpdaterE2E, DaskHeadsetThroughItsIdentitiesWhileTheServiceKeepsAway) {
  startService();
  ASSERT_EQ(devsimCommand({"plug", "headset-1f4a", "1-1", "hs1"}), 0);
  const auto mcu = partBytes(1, 3000), bes = partBytes(2, 700), avn = partBytes(3, 900);
  const std::string img = image("dask.img", "VELMORA DASK", {{2, mcu}, {3, bes}, {0, avneraText(avn)}});
  const Lines got = sorella({"--product", "800", "--vid", "0x0ECB", "--pid", "0x1F4A", "--file", img, "--chip", "0",
                             "--chip", "2", "--chip", "3", "--serial", "SIM X -directly", "--path1", "/dev/hidraw0"});
  expectJob(got, {{2, mcuResult(3000)}, {3, besResult(3, 700)}, {0, avneraResult(0, avn)}},
            "-successful 3 -faults 0 -state 2");
  // The Bluetooth chip's progress only rises, and ends at 100.
  std::vector<double> progress;
  for (const auto& l : got)
    if (l.rfind("-chipId 3 -progress ", 0) == 0) progress.push_back(std::stod(l.substr(20)));
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << testing::PrintToString(progress);
  EXPECT_EQ(progress.back(), 100.0);
  std::string burnt;
  ASSERT_EQ(devsimCommand({"bes", "hs1", "dump", "700"}, &burnt), 0);
  EXPECT_EQ(burnt.substr(0, 1400), hexOf(bes)) << "the Bluetooth chip runs the new image";
  std::string firmware;
  ASSERT_EQ(devsimCommand({"mcu", "hs1", "dump"}, &firmware), 0);
  EXPECT_EQ(firmware.substr(0, 6000), hexOf(mcu)) << "the microcontroller runs the new image";
  std::string flash;
  ASSERT_EQ(devsimCommand({"avnera", "hs1", "dump", "900"}, &flash), 0);
  EXPECT_EQ(flash.substr(0, 1800), hexOf(avn)) << "the wireless chip holds the new image";

  // Back in its own identity after the loaders rebooted it.
  std::string list;
  ASSERT_EQ(devsimCommand({"list"}, &list), 0);
  EXPECT_NE(list.find("hs1 headset-1f4a"), std::string::npos) << list;
  EXPECT_FALSE(partsLeft()) << "extracted parts must be removed with the job";

  // The service was told to keep away before the first chip and to come back
  // only after the last chip ended.
  const std::string log = updaterLog();
  const size_t stopAt = log.find("Stop use devices: TRUE");
  const size_t firstChip = log.find("Preparing chip '2'");
  const size_t done = log.find("Upgrade complete. Successful: 3. Faults: 0");
  const size_t resumeAt = log.find("Stop use devices: FALSE");
  ASSERT_NE(stopAt, std::string::npos);
  ASSERT_NE(firstChip, std::string::npos);
  ASSERT_NE(done, std::string::npos);
  ASSERT_NE(resumeAt, std::string::npos);
  EXPECT_LT(stopAt, firstChip);
  EXPECT_LT(done, resumeAt);
  EXPECT_NE(log.find("Data (HEX): 5303"), std::string::npos);
  EXPECT_NE(log.find("Data (HEX): 5300"), std::string::npos);
  EXPECT_NE(log.find("Serial number     : SIM X -directly"), std::string::npos) << "the serial stays one value";

  const std::string service = readText(maroven.consolePath());
  const size_t deactivate = service.find("Deactivate device use");
  const size_t activate = service.find("Activate device use", deactivate == std::string::npos ? 0 : deactivate + 1);
  EXPECT_NE(deactivate, std::string::npos) << service;
  EXPECT_NE(activate, std::string::npos) << service;
}

// The Belk's codec chip through the real codec-chip engine and library: the
// chip's EEPROM ends as the patch says, the service reads the new version, a
// bad chip is reported as a failure, and a cut at any point is repaired by the
// next run.
class BelkUpdate : public UpdaterE2E {
 protected:
  void SetUp() override {
    UpdaterE2E::SetUp();
    plugBelk();
  }

  // A Belk fresh from the factory, and a patch made for its EEPROM.
  void plugBelk() {
    (void)devsimCommand({"unplug", "belk"});
    ASSERT_EQ(devsimCommand({"plug", "headset-1f45+codec-2085x", "1-1", "belk"}), 0);
    paths = hidPaths("belk");
    ASSERT_EQ(paths.size(), 2u) << "the headset's interface and the codec chip's";
    const auto eeprom = chipMemory("belk", "eeprom");
    ASSERT_EQ(eeprom.size(), 64u * 1024);
    patch = cxtest::makePatch(eeprom, '7');
    img = image("belk.img", "VELMORA BELK", {{0, std::vector<uint8_t>(patch.text.begin(), patch.text.end())}});
  }

  // The request names the headset as the service's record does: the headset's
  // interface first, the chip's second (here in capitals: paths compare
  // without regard to case).
  Lines update(const std::string& updater = PELLITH_SIM_PATH) {
    std::string chipPath = paths[1];
    for (auto& ch : chipPath) ch = char(std::toupper(uint8_t(ch)));
    return sorella({"--product", "400", "--vid", "3787", "--pid", "8005", "--file", img, "--path1", paths[0],
                    "--path2", chipPath},
                   updater);
  }

  static std::string result(const Lines& got) {
    for (const auto& l : got)
      if (l.find("-state 102") != std::string::npos) return l;
    return {};
  }

  std::vector<std::string> paths;
  cxtest::PatchFixture patch;
  std::string img;
};

TEST_F(BelkUpdate, ThePatchIsWrittenReadBackAndTheServiceReadsTheNewVersion) {
  startService();
  EXPECT_EQ(serviceFirmwareVersions().rfind("onFirmwareVersionReceived(0.0.0,", 0), 0u);
  const Lines got = update(PELLITH_PATH);
  const std::regex done(
      R"(-chipId 0 -error 0 -engineError 0 -fileSize 0 -isVerified 1 -isRebooted 0 -failedBytes 0 -handledBytes [1-9][0-9]* -message "SUCCESS" -state 102)");
  EXPECT_TRUE(std::regex_match(result(got), done)) << testing::PrintToString(got);
  EXPECT_EQ(withoutProgress(got).end()[-2], "-successful 1 -faults 0 -state 2");
  // 5 first, never backwards, never 100 outside test mode.
  float last = 0;
  int shown = 0;
  for (const auto& l : got) {
    float p = 0;
    if (std::sscanf(l.c_str(), "-chipId 0 -progress %f", &p) != 1) continue;
    if (shown++ == 0) {
      EXPECT_EQ(p, 5.0f);
    }
    EXPECT_GE(p, last) << l;
    EXPECT_LE(p, 99.49f) << l;
    last = p;
  }
  // How many of the polled values show depends on how fast the simulated chip
  // takes the patch: at least the first.
  EXPECT_GE(shown, 1);
  EXPECT_TRUE(chipMemory("belk", "eeprom") == patch.expected) << "the EEPROM must hold the patch";
  EXPECT_EQ(serviceFirmwareVersions().rfind("onFirmwareVersionReceived(1.2.3,", 0), 0u);
}

TEST_F(BelkUpdate, AChipThatDoesNotKeepItsBytesFailsAndNothingIsReportedVerified) {
  // One bit of the patched block reads back wrong.
  const uint8_t want = patch.expected[0x410];
  ASSERT_EQ(devsimCommand({"chip", "belk", "stuck", "0x410", "1", std::to_string(~want & 1)}), 0);
  const std::string r = result(update());
  EXPECT_EQ(r.rfind("-chipId 0 -error 13 -engineError 35 -fileSize 0 -isVerified 0 -isRebooted 0 -failedBytes ", 0), 0u)
      << r;
  EXPECT_NE(r.find("-message \"Failed to write patch\""), std::string::npos) << r;
}

TEST_F(BelkUpdate, APowerCutAtAnyPointFailsAndTheNextRunRepairsIt) {
  for (const char* cut : {"1", "300", "1000"}) {
    SCOPED_TRACE(cut);
    plugBelk();
    ASSERT_EQ(devsimCommand({"chip", "belk", "cut", cut}), 0);
    const Lines got = update();
    EXPECT_NE(result(got).find("-error 13 -engineError "), std::string::npos) << testing::PrintToString(got);
    EXPECT_NE(result(got).find("-isVerified 0"), std::string::npos);
    EXPECT_EQ(withoutProgress(got).end()[-2], "-successful 0 -faults 1 -state 2");
    EXPECT_FALSE(chipMemory("belk", "eeprom") == patch.expected);
    // The power comes back; the EEPROM is marked invalid until a run completes.
    ASSERT_EQ(devsimCommand({"chip", "belk", "power"}), 0);
    const Lines repair = update();
    EXPECT_EQ(result(repair).find("-error 0 "), 10u) << testing::PrintToString(repair);
    EXPECT_TRUE(chipMemory("belk", "eeprom") == patch.expected);
  }
}

TEST_F(BelkUpdate, TestModeFindsTheChipAndWritesNothing) {
  const auto before = chipMemory("belk", "eeprom");
  Lines got = sorella({"--product", "400", "--vid", "3787", "--pid", "8005", "--file", img, "--path1", paths[1],
                       "--test-mode"});
  EXPECT_EQ(result(got),
            "-chipId 0 -error 0 -engineError 0 -fileSize 0 -isVerified 0 -isRebooted 0 -failedBytes 0 -handledBytes 0 "
            "-message \"SUCCESS\" -state 102");
  EXPECT_TRUE(chipMemory("belk", "eeprom") == before);
  // A request whose paths name another interface finds no chip.
  got = sorella({"--product", "400", "--vid", "3787", "--pid", "8005", "--file", img, "--path1", paths[0]});
  EXPECT_EQ(result(got),
            "-chipId 0 -error 1631 -engineError 0 -fileSize 0 -isVerified 0 -isRebooted 0 -failedBytes 0 -handledBytes 0 "
            "-message \"Device (to firmware upgrade) is not found\" -state 102");
}

// The Cindra dongle's wireless chip through the real engine and the host
// library: a cut anywhere never leaves a half image that boots, and the next
// run repairs it; a block that reads back wrong fails the update.
class WirelessUpdate : public UpdaterE2E {
 protected:
  void SetUp() override {
    UpdaterE2E::SetUp();
    bytes = partBytes(21, 2500);
    img = image("cindra.img", "VELMORA CINDRA", {{1, avneraText(bytes)}, {0, partBytes(22, 100)}});
  }
  void plugDongle() {
    (void)devsimCommand({"unplug", "dongle"});
    ASSERT_EQ(devsimCommand({"plug", "headset-1f46", "1-1", "dongle"}), 0);
    old = flash(2500);
  }
  std::string flash(size_t n) {
    std::string hex;
    EXPECT_EQ(devsimCommand({"avnera", "dongle", "dump", std::to_string(n)}, &hex), 0);
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == ' ')) hex.pop_back();
    return hex;
  }
  std::string result() {
    for (const auto& l : sorella({"--product", "600", "--vid", "3787", "--pid", "8006", "--chip", "1", "--file", img}))
      if (l.find("-state 102") != std::string::npos) return l;
    return {};
  }

  std::vector<uint8_t> bytes;
  std::string img, old;
};

TEST_F(WirelessUpdate, APowerCutNeverLeavesAHalfImageThatBootsAndTheNextRunRepairs) {
  const std::string fresh = hexOf(bytes);
  const std::string erased(2048, 'f');
  for (const char* cut : {"3", "12", "25", "60", "160", "205", "230"}) {
    SCOPED_TRACE(cut);
    plugDongle();
    ASSERT_EQ(devsimCommand({"avnera", "dongle", "cut", cut}), 0);
    const std::string r = result();
    EXPECT_EQ(r.find("-error 0 "), std::string::npos) << r;
    EXPECT_NE(r.find("-isVerified 0"), std::string::npos) << r;
    ASSERT_EQ(devsimCommand({"avnera", "dongle", "power"}), 0);
    const std::string now = flash(2500);
    // The old image, or an unbootable chip (first block erased); the new
    // first block only with the whole new image behind it.
    const std::string block0 = now.substr(0, 2048);
    EXPECT_TRUE(now == old || block0 == erased || now == fresh) << now.substr(0, 64);
    EXPECT_EQ(result(), avneraResult(1, bytes));
    EXPECT_EQ(flash(2500), fresh);
  }
}

// How many times each attempt looked for the chip to open it, and entered
// flash mode.
std::vector<std::pair<int, int>> reopensByAttempt(const std::string& log) {
  std::vector<std::pair<int, int>> out(16);
  const std::regex find(R"(Try to find Avnera device\..*\. Attempt: (\d+)\r?$)");
  const std::regex flash(R"(Enter flash mode\. Attempt: (\d+)\. )");
  for (const auto& line : splitLines(log)) {
    std::smatch m;
    if (std::regex_search(line, m, find)) ++out.at(std::stoul(m[1])).first;
    if (std::regex_search(line, m, flash)) ++out.at(std::stoul(m[1])).second;
  }
  return out;
}

TEST_F(WirelessUpdate, AChipThatRestartsMidWriteIsOpenedAgainFromTheNinthAttempt) {
  plugDongle();
  // The chip browns out in the first attempt's writing and is back on the bus
  // at once; the open handle is the one of before the restart.
  ASSERT_EQ(devsimCommand({"avnera", "dongle", "glitch", "30"}), 0);
  EXPECT_EQ(result(), avneraResult(1, bytes));
  EXPECT_EQ(flash(2500), hexOf(bytes));
  const std::string log = updaterLog();
  EXPECT_NE(log.find("Failed to write data to memory"), std::string::npos);
  std::regex staleErase(R"(\[ERR\].*Failed to erase memory)");
  EXPECT_EQ(std::distance(std::sregex_iterator(log.begin(), log.end(), staleErase), std::sregex_iterator()), 7)
      << "attempts 1 to 7 on the handle of before the restart";
  const auto reopens = reopensByAttempt(log);
  EXPECT_EQ(reopens[0], std::make_pair(1, 1));
  for (int k = 1; k < 8; ++k) EXPECT_EQ(reopens[size_t(k)], std::make_pair(0, 0)) << "attempt " << k;
  EXPECT_EQ(reopens[8], std::make_pair(1, 1));
  EXPECT_EQ(reopens[9], std::make_pair(0, 0)) << "it succeeded at the ninth";
  // Before reopening, the chips the library sees now are listed in full.
  EXPECT_NE(log.find("Connected Avnera devices\r\nDevice 1\r\n    Serial      : 248192838\r\n"
                     "    VID         : 3787(0xecb)\r\n    PID         : 8006(0x1f46)\r\n"),
            std::string::npos);
  EXPECT_NE(log.find("Avnera device to upgrade\r\n    Serial      : 248192838\r\n"), std::string::npos);
}

TEST_F(WirelessUpdate, TwoDonglesAreRefusedAndNeitherIsTouched) {
  plugDongle();
  ASSERT_EQ(devsimCommand({"plug", "headset-1f46", "1-3", "dongle2"}), 0);
  EXPECT_EQ(result(), "-chipId 1 -error 4 -engineError 0 -fileSize " + std::to_string(avneraText(bytes).size()) +
                          " -isVerified 0 -isRebooted 0 -failedBytes 0 -handledBytes 0 -message \"More than one "
                          "Avnera device (dongles) connected!\" -state 102");
  EXPECT_EQ(flash(2500), old);
  // The log names both.
  const std::string log = updaterLog();
  const size_t list = log.find("Connected Avnera devices\r\nDevice 1\r\n");
  ASSERT_NE(list, std::string::npos);
  EXPECT_NE(log.find("Device 2\r\n    Serial      : 248192838\r\n", list), std::string::npos);
}

TEST_F(WirelessUpdate, ABlockThatReadsBackWrongFailsAndTheChipStaysUnbootable) {
  plugDongle();
  ASSERT_EQ(devsimCommand({"avnera", "dongle", "flip", "1100", "4"}), 0);
  EXPECT_EQ(result(), "-chipId 1 -error 13 -engineError 0 -fileSize " + std::to_string(avneraText(bytes).size()) +
                          " -isVerified 0 -isRebooted 0 -failedBytes 1476 -handledBytes 1024 -message \"Failed to "
                          "verify data. Buffer offset: 1024\" -state 102");
  EXPECT_EQ(flash(1024), std::string(2048, 'f')) << "the first block is written only after the rest checked out";
  // The first eight attempts keep the chip open; from the ninth on each one
  // opens it again and enters flash mode again.
  const auto reopens = reopensByAttempt(updaterLog());
  EXPECT_EQ(reopens[0], std::make_pair(1, 1));
  for (int k = 1; k < 16; ++k) EXPECT_EQ(reopens[size_t(k)], std::make_pair(int(k >= 8), int(k >= 8))) << "attempt " << k;
}

// The Bluetooth chip of an Evrin in its loader identity, burnt through the
// download library over devsim's COM port. Frames the library sends: sync 1,
// the programmer 2..7 (start, four blocks, run), the burn 8..12 (start, three
// blocks, end), the restart 13.
class BluetoothUpdate : public UpdaterE2E {
 protected:
  void SetUp() override {
    UpdaterE2E::SetUp();
    bytes = partBytes(31, 3000);
    img = image("evrin.img", "VELMORA EVRIN", {{0, bytes}, {2, partBytes(32, 100)}});
  }
  void plugLoader() {
    (void)devsimCommand({"unplug", "hs1"});
    ASSERT_EQ(devsimCommand({"plug", "loader-be57-0238@headset-1f48", "1-1", "hs1"}), 0);
    old = firmware();
  }
  std::string firmware() {
    std::string hex;
    EXPECT_EQ(devsimCommand({"bes", "hs1", "dump", "3000"}, &hex), 0);
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == ' ')) hex.pop_back();
    return hex;
  }
  std::string identity() {
    std::string list;
    EXPECT_EQ(devsimCommand({"list"}, &list), 0);
    for (const auto& line : splitLines(list))
      if (line.rfind("hs1 ", 0) == 0) return line.substr(4, line.find(' ', 4) - 4);
    return "gone";
  }
  std::string result() {
    for (const auto& l :
         sorella({"--product", "1000", "--vid", "0xBE57", "--pid", "0x0238", "--chip", "0", "--file", img}))
      if (l.find("-state 102") != std::string::npos) return l;
    return {};
  }

  std::vector<uint8_t> bytes;
  std::string img, old;
};

TEST_F(BluetoothUpdate, TheChipRunsTheNewImageAndComesBackAsTheHeadset) {
  plugLoader();
  EXPECT_EQ(old.substr(0, 6), "0a0b0c") << "the chip's own firmware before the burn";
  EXPECT_EQ(result(), besResult(0, bytes.size()));
  EXPECT_EQ(firmware(), hexOf(bytes));
  EXPECT_EQ(identity(), "headset-1f48") << "the restart after the burn brings the headset back";
  const std::string log = updaterLog();
  EXPECT_NE(log.find("COM port has been verified successfully. Port: COM3"), std::string::npos);
  EXPECT_NE(log.find("    -C3\r\n"), std::string::npos) << "the port's digits go to the library";
}

TEST_F(BluetoothUpdate, DownloadFaultsFailWithoutAHalfImageAndTheNextRunRepairs) {
  const std::string invalid = "-chipId 0 -error 29 -engineError 1051 -fileSize 3000 -isVerified 0 -isRebooted 0 "
                              "-failedBytes 0 -handledBytes 0 -message \"Failed to write data. Error: "
                              "'ev_wm_exit_invalid'.\" -state 102";
  const struct {
    const char* what;
    std::vector<std::string> fault;
    bool powerBack;  // the device left the bus and must be powered again
    std::string reply;
  } table[] = {
      {"a garbled answer costs one resend", {"garble", "10"}, false, besResult(0, bytes.size())},
      {"the programmer is refused", {"refuse", "7"}, false, invalid},
      {"a burn block is refused", {"refuse", "10"}, false, invalid},
      {"the burn's end is refused", {"refuse", "12"}, false, invalid},
      {"the chip stops answering mid-burn", {"stall", "10"}, false, invalid},
      {"unplugged in the programmer", {"cut", "4"}, true, invalid},
      {"unplugged mid-burn", {"cut", "10"}, true, invalid},
      {"unplugged before the burn's end", {"cut", "12"}, true, invalid},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    plugLoader();
    std::vector<std::string> fault = {"bes", "hs1"};
    fault.insert(fault.end(), row.fault.begin(), row.fault.end());
    ASSERT_EQ(devsimCommand(fault), 0);
    EXPECT_EQ(result(), row.reply);
    if (row.powerBack) {
      EXPECT_EQ(identity(), "gone");
      ASSERT_EQ(devsimCommand({"bes", "hs1", "power"}), 0);
    }
    if (row.reply == invalid) {
      EXPECT_EQ(firmware(), old) << "the old firmware runs until a whole image checked out";
      EXPECT_EQ(identity(), "loader-be57-0238@headset-1f48");
      ASSERT_EQ(devsimCommand({"bes", "hs1", "clear"}), 0);
      EXPECT_EQ(result(), besResult(0, bytes.size())) << "the repair";
    }
    EXPECT_EQ(firmware(), hexOf(bytes));
  }
}

TEST_F(BluetoothUpdate, ADesktopThatLeavesMidChipLetsTheChipFinishAndSkipsTheRest) {
  ASSERT_EQ(devsimCommand({"plug", "headset-1f4a", "1-1", "hs1"}), 0);
  std::string avneraBefore;
  ASSERT_EQ(devsimCommand({"avnera", "hs1", "dump", "900"}, &avneraBefore), 0);
  constexpr size_t kBesSize = 8 * 1024;
  const auto mcu = partBytes(41, 600), bes = partBytes(42, kBesSize), avn = partBytes(43, 900);
  const std::string dask = image("dask.img", "VELMORA DASK", {{2, mcu}, {3, bes}, {0, avneraText(avn)}});
  // The Bluetooth chip's loader keeps its first frame unanswered until the
  // updater has heard the desktop program leave: the burn cannot end before.
  ASSERT_EQ(devsimCommand({"bes", "hs1", "hold", "1"}), 0);
  // The desktop program goes once the Bluetooth chip's engine (the second of
  // three chips) runs.
  const std::string out = root + "/leaving.txt";
  const pid_t desktop = startSorella({"--product", "800", "--vid", "3787", "--pid", "8010", "--file", dask, "--chip",
                                      "0", "--chip", "2", "--chip", "3", "--leave-on-progress", "3"},
                                     out);
  // The messaging library reports the closed pipe as a close or as a failure.
  bool heard = false;
  for (int i = 0; i < 2400 && !heard; ++i) {
    const std::string log = updaterLog();
    heard = log.find("Connection with IPC upgrade server was closed") != std::string::npos ||
            log.find("IPC connection with IPC upgrade server failed") != std::string::npos;
    if (!heard) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_TRUE(heard) << readText(out) << updaterLog().substr(std::max<size_t>(updaterLog().size(), 4000) - 4000);
  ASSERT_EQ(devsimCommand({"bes", "hs1", "release"}), 0);
  int code = -1;
  ASSERT_EQ(kwplat::waitProcess(desktop, code), 0u);
  const Lines got = splitLines(readText(out));
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), "exit 0") << "the updater ends after the chip it was flashing";
  std::string burnt;
  ASSERT_EQ(devsimCommand({"bes", "hs1", "dump", std::to_string(kBesSize)}, &burnt), 0);
  EXPECT_EQ(burnt.substr(0, 2 * kBesSize), hexOf(bes)) << "the chip that ran was finished, not cut off";
  std::string avneraAfter;
  ASSERT_EQ(devsimCommand({"avnera", "hs1", "dump", "900"}, &avneraAfter), 0);
  EXPECT_EQ(avneraAfter, avneraBefore) << "the chip after it was left alone";
  EXPECT_EQ(identity(), "headset-1f4a");
  const std::string log = updaterLog();
  EXPECT_NE(log.find("Trying to upgrade Velmora Dask 'Avnera (Headset)': skipped because the updater is stopping."),
            std::string::npos);
  EXPECT_EQ(log.find("Preparing chip '0'"), std::string::npos) << "no mode report for the chip after it";
  // The service is told to use the headsets again only after the chip ended.
  const size_t burnDone = log.find("The environment was closed (via 'dldstop')");
  ASSERT_NE(burnDone, std::string::npos);
  const size_t resume = log.find("Stop use devices: FALSE");
  ASSERT_NE(resume, std::string::npos);
  EXPECT_GT(resume, burnDone);
}

TEST_F(BluetoothUpdate, AnUpdaterKilledMidChipLeavesNoPartsAfterTheRepair) {
  plugLoader();
  // The burn waits in the loader's first frame while the updater is killed.
  ASSERT_EQ(devsimCommand({"bes", "hs1", "hold", "1"}), 0);
  const std::string out = root + "/killed.txt";
  const pid_t desktop =
      startSorella({"--product", "1000", "--vid", "0xBE57", "--pid", "0x0238", "--chip", "0", "--file", img}, out);
  bool burning = false;
  for (int i = 0; i < 2400 && !burning; ++i) {
    burning = updaterLog().find("Waiting to complete ...") != std::string::npos;
    if (!burning) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_TRUE(burning) << readText(out);
  EXPECT_TRUE(partsLeft()) << "the job's parts are on disk while it runs";
  // The updater is fake-sorella's only child.
  pid_t updater = 0;
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::ifstream stat(e.path().string() + "/stat");
    std::string pid, name, state;
    pid_t parent = 0;
    if (stat >> pid >> name >> state >> parent && parent == desktop) updater = pid_t(std::stol(pid));
  }
  ASSERT_GT(updater, 0);
  ASSERT_EQ(::kill(updater, SIGKILL), 0);
  int code = -1;
  ASSERT_EQ(kwplat::waitProcess(desktop, code), 0u);
  EXPECT_EQ(splitLines(readText(out)).back(), "exit 137") << "killed";
  ASSERT_EQ(devsimCommand({"bes", "hs1", "clear"}), 0);
  EXPECT_EQ(result(), besResult(0, bytes.size())) << "the repair";
  EXPECT_FALSE(partsLeft()) << "the killed run's parts are swept by the next one";
}

TEST_F(BluetoothUpdate, TwoLoadersAreRefusedAndNoneIsTouched) {
  plugLoader();
  ASSERT_EQ(devsimCommand({"plug", "loader-be57-0238@headset-1f48", "1-3", "hs2"}), 0);
  EXPECT_EQ(result(), "-chipId 0 -error 4 -engineError 0 -fileSize 3000 -isVerified 0 -isRebooted 0 -failedBytes 0 "
                      "-handledBytes 0 -message \"More than one BES device connected!\" -state 102");
  EXPECT_EQ(firmware(), old);
}

// The version the service shows for a chip whose image starts with `bytes`
// (the headset's answer carries each number as a signed byte).
std::string versionOf(const std::vector<uint8_t>& bytes) {
  auto n = [&](size_t i) { return std::to_string(int(int8_t(bytes[i]))); };
  return n(0) + "." + n(1) + "." + n(2);
}

// The four chip versions of an answer "onFirmwareVersionReceived(a.b.c, ...)".
std::vector<std::string> versionsIn(const std::string& answer) {
  const std::string head = "onFirmwareVersionReceived(";
  if (answer.rfind(head, 0) != 0) return {};
  std::vector<std::string> out;
  std::stringstream s(answer.substr(head.size(), answer.find(')') - head.size()));
  for (std::string v; std::getline(s, v, ',');) out.push_back(v.substr(v.find_first_not_of(' ')));
  return out;
}

TEST_F(UpdaterE2E, EachProductPlanOnTheSimulator) {
  // Where a chip keeps what it runs, and the place of its version in the
  // service's answer (1 codec chip, 2 microcontroller, 3 wireless chip,
  // 4 Bluetooth chip).
  struct Chip {
    const char* store;  // devsim's command for the chip
    std::vector<uint8_t> bytes;
    size_t version;
  };
  struct Row {
    const char* what;
    const char* model;
    std::vector<std::string> request;
    std::string product;
    std::vector<imgtest::Part> parts;
    std::vector<std::pair<int, std::string>> chips;
    std::vector<Chip> memory;
    // What the service reports for the identity it ends in: a headset it
    // talks to answers with every chip's version; the Dask headset on its
    // cable (0x1F4A) is a raw device whose firmware the service checks
    // (report 0x51, IC1 to IC4 in its log); the Cindra headset on its cable
    // (0x1F4B) is a raw device and nothing more.
    enum Seen { Served, Checked, Listed } seen;
  };
  const auto a = partBytes(11, 500), b = partBytes(12, 600), c = partBytes(13, 700);
  const Row table[] = {
      {"Cindra dongle", "headset-1f46", {"--product", "600", "--vid", "3787", "--pid", "8006", "--chip", "1"},
       "VELMORA CINDRA", {{1, avneraText(a)}, {0, b}}, {{1, avneraResult(1, a)}}, {{"avnera", a, 3}}, Row::Served},
      {"Cindra headset", "headset-1f4b", {"--product", "600", "--vid", "3787", "--pid", "8011", "--chip", "0"},
       "VELMORA CINDRA", {{0, avneraText(a)}, {1, b}}, {{0, avneraResult(0, a)}}, {{"avnera", a, 3}}, Row::Listed},
      {"Dask in its repair identity", "loader-0ecb-1f49@headset-1f4a",
       {"--product", "800", "--vid", "3787", "--pid", "8009", "--chip", "0"}, "VELMORA DASK", {{0, avneraText(a)}},
       {{0, avneraResult(0, a)}}, {{"avnera", a, 3}}, Row::Checked},
      {"Dask dongle runs alone", "headset-1f47",
       {"--product", "800", "--vid", "3787", "--pid", "8007", "--chip", "1", "--chip", "2"}, "VELMORA DASK",
       {{1, avneraText(a)}, {2, b}}, {{1, avneraResult(1, a)}}, {{"avnera", a, 3}}, Row::Served},
      {"Dask from the Bluetooth loader", "loader-be57-0101@headset-1f4a",
       {"--product", "800", "--vid", "0xBE57", "--pid", "0x0101", "--chip", "0", "--chip", "2", "--chip", "3"},
       "VELMORA DASK", {{0, avneraText(a)}, {2, b}, {3, c}},
       {{3, besResult(3, 700)}, {2, mcuResult(600)}, {0, avneraResult(0, a)}},
       {{"bes", c, 4}, {"mcu", b, 2}, {"avnera", a, 3}}, Row::Checked},
      {"Dask from the wireless loader", "loader-170d-0101@headset-1f4a",
       {"--product", "800", "--vid", "0x170D", "--pid", "0x0101", "--chip", "0", "--chip", "3"}, "VELMORA DASK",
       {{3, c}, {0, avneraText(a)}}, {{0, avneraResult(0, a)}, {3, besResult(3, 700)}},
       {{"avnera", a, 3}, {"bes", c, 4}}, Row::Checked},
      {"Evrin", "headset-1f48", {"--product", "1000", "--vid", "3787", "--pid", "8008", "--chip", "0", "--chip", "2"},
       "VELMORA EVRIN", {{0, a}, {2, b}}, {{2, mcuResult(600)}, {0, besResult(0, 500)}},
       {{"mcu", b, 2}, {"bes", a, 4}}, Row::Served},
      {"Evrin from its loader", "loader-be57-0238@headset-1f48",
       {"--product", "1000", "--vid", "0xBE57", "--pid", "0x0238", "--chip", "0", "--chip", "2"}, "VELMORA EVRIN",
       {{0, a}, {2, b}}, {{0, besResult(0, 500)}, {2, mcuResult(600)}}, {{"bes", a, 4}, {"mcu", b, 2}}, Row::Served},
  };
  // The service runs throughout, as on a user's machine: the updater keeps it
  // away from the device while it works, and it reads the versions afterwards.
  startService();
  for (const Row& row : table) {
    SCOPED_TRACE(row.what);
    const size_t logBefore = serviceLog().size();
    ASSERT_EQ(devsimCommand({"plug", row.model, "1-2", "dev"}), 0);
    std::vector<std::string> args = row.request;
    args.insert(args.end(), {"--file", image("p.img", row.product, row.parts)});
    expectJob(sorella(args), row.chips,
              "-successful " + std::to_string(row.chips.size()) + " -faults 0 -state 2");
    // Every chip holds exactly its part of the image.
    for (const Chip& chip : row.memory) {
      std::vector<std::string> dump = {chip.store, "dev", "dump"};
      if (std::string(chip.store) != "mcu") dump.push_back(std::to_string(chip.bytes.size()));
      std::string hex;
      ASSERT_EQ(devsimCommand(dump, &hex), 0) << chip.store;
      while (!hex.empty() && std::isspace(uint8_t(hex.back()))) hex.pop_back();
      EXPECT_EQ(hex, hexOf(chip.bytes)) << chip.store;
    }
    // The headset reports the new versions through the service. It may take
    // the service a moment to find the device back after the updater.
    if (row.seen == Row::Checked) {
      // Listed as itself (0x1F4A, not the recovery marker 0xDEAD), with the
      // new versions of the chips just flashed in the service's check.
      std::vector<std::string> versions;
      std::string listed, recovery;
      bool all = false;
      for (int i = 0; i < 20 && !all; ++i) {
        listed = serviceDeviceList();
        versions = serviceFirmwareCheck(logBefore, recovery);
        all = versions.size() == 4 && listed.find("0ECB:1F4A") != std::string::npos;
        for (const Chip& chip : row.memory)
          all = all && versions[chip.version - 1] == versionOf(chip.bytes);
        if (!all) std::this_thread::sleep_for(std::chrono::milliseconds(500));
      }
      EXPECT_TRUE(all) << testing::PrintToString(versions) << "\n" << listed;
      EXPECT_EQ(recovery, "0");
      EXPECT_EQ(listed.find("0ECB:DEAD"), std::string::npos) << listed;
    }
    if (row.seen == Row::Listed) {
      std::string listed;
      for (int i = 0; i < 20 && listed.find("0ECB:1F4B") == std::string::npos; ++i) {
        if (i) std::this_thread::sleep_for(std::chrono::milliseconds(500));
        listed = serviceDeviceList();
      }
      EXPECT_NE(listed.find("0ECB:1F4B"), std::string::npos) << listed;
    }
    if (row.seen == Row::Served) {
      std::vector<std::string> versions;
      bool all = false;
      for (int i = 0; i < 20 && !all; ++i) {
        versions = versionsIn(serviceFirmwareVersions());
        all = versions.size() == 4;
        for (const Chip& chip : row.memory)
          all = all && versions[chip.version - 1] == versionOf(chip.bytes);
        if (!all) std::this_thread::sleep_for(std::chrono::milliseconds(500));
      }
      EXPECT_TRUE(all) << testing::PrintToString(versions);
    }
    ASSERT_EQ(devsimCommand({"unplug", "dev"}), 0);
  }
}

TEST_F(UpdaterE2E, ATestRunLeavesEachHeadsetInItsHomeIdentity) {
  const auto mcu = partBytes(51, 600), bes = partBytes(52, 700), avn = partBytes(53, 900);
  const struct {
    const char* what;
    const char* model;
    std::vector<std::string> request;
    std::string product;
    std::vector<imgtest::Part> parts;
  } table[] = {
      {"Dask microcontroller and Bluetooth chip", "headset-1f4a",
       {"--product", "800", "--vid", "3787", "--pid", "8010", "--chip", "2", "--chip", "3"}, "VELMORA DASK",
       {{2, mcu}, {3, bes}, {0, avneraText(avn)}}},
      {"Dask wireless chip", "headset-1f4a", {"--product", "800", "--vid", "3787", "--pid", "8010", "--chip", "0"},
       "VELMORA DASK", {{2, mcu}, {3, bes}, {0, avneraText(avn)}}},
      {"Evrin Bluetooth chip and microcontroller", "headset-1f48",
       {"--product", "1000", "--vid", "3787", "--pid", "8008", "--chip", "0", "--chip", "2"}, "VELMORA EVRIN",
       {{0, bes}, {2, mcu}}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    ASSERT_EQ(devsimCommand({"plug", row.model, "1-2", "dev"}), 0);
    std::vector<std::string> args = row.request;
    args.insert(args.end(), {"--file", image("t.img", row.product, row.parts)});
    const size_t chips = size_t(std::count(args.begin(), args.end(), "--chip"));
    const std::string all = "-successful " + std::to_string(chips) + " -faults 0 -state 2";
    std::vector<std::string> test = args;
    test.push_back("--test-mode");
    Lines got = withoutProgress(sorella(test));
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got.end()[-2], all) << testing::PrintToString(got);
    std::string list;
    ASSERT_EQ(devsimCommand({"list"}, &list), 0);
    EXPECT_NE(list.find(std::string("dev ") + row.model + " "), std::string::npos) << list;
    // The next real update starts from the headset as the user left it.
    got = withoutProgress(sorella(args));
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got.end()[-2], all) << testing::PrintToString(got);
    ASSERT_EQ(devsimCommand({"unplug", "dev"}), 0);
  }
}

TEST_F(UpdaterE2E, ExitOnErrorSkipsTheRestAndWithoutItEveryChipRuns) {
  ASSERT_EQ(devsimCommand({"plug", "loader-be57-0101@headset-1f4a", "1-2", "dev"}), 0);
  // The Bluetooth chip refuses the first block of the burn.
  ASSERT_EQ(devsimCommand({"bes", "dev", "refuse", "9"}), 0);
  const std::string img = image("d.img", "VELMORA DASK", {{2, partBytes(4, 200)}, {3, partBytes(5, 300)}, {0, partBytes(6, 100)}});
  const std::vector<std::string> request = {"--product", "800", "--vid", "0xBE57", "--pid", "0x0101", "--file", img,
                                            "--chip", "0", "--chip", "2", "--chip", "3"};
  const std::string failed =
      "-chipId 3 -error 29 -engineError 1051 -fileSize 300 -isVerified 0 -isRebooted 0 -failedBytes 0 -handledBytes 0 "
      "-message \"Failed to write data. Error: 'ev_wm_exit_invalid'.\" -state 102";
  expectJob(sorella(request), {{3, failed}}, "-successful 0 -faults 1 -state 2");
  const std::string log = updaterLog();
  EXPECT_NE(log.find("Trying to upgrade Velmora Dask 'MCU (Headset)': exit because previous operation was failed."),
            std::string::npos);
  EXPECT_NE(log.find("Trying to upgrade Velmora Dask 'Avnera (Headset)': exit because previous operation was failed."),
            std::string::npos);

  // The loader was not rebooted by the failed chip: the next job starts from it again.
  std::vector<std::string> all = request;
  all.push_back("--no-exit-on-error");
  ASSERT_EQ(devsimCommand({"bes", "dev", "refuse", "9"}), 0);
  const Lines got = withoutProgress(sorella(all));
  ASSERT_EQ(got.size(), 9u) << testing::PrintToString(got);
  EXPECT_EQ(got[2], failed);
  EXPECT_EQ(got[7], "-successful 0 -faults 3 -state 2") << "MCU and Avnera find no headset while it sits in the loader";
}

TEST_F(UpdaterE2E, BadImagesAndRequestsAreRefusedAndNothingIsFlashed) {
  ASSERT_EQ(devsimCommand({"plug", "headset-1f4a", "1-1", "hs1"}), 0);
  const auto mcu = partBytes(1, 3000), bes = partBytes(2, 700);
  std::vector<uint8_t> truncated = buildImage("VELMORA DASK", {{2, mcu}, {3, bes}});
  truncated.resize(truncated.size() - 10);
  imgtest::writeFile(root + "/truncated.img", truncated);
  const std::string corrupt = image("corrupt.img", "VELMORA DASK", {{2, mcu, true}, {3, bes}});
  const std::string wrongName = image("belk.img", "VELMORA BELK", {{2, mcu}});
  const std::string good = image("good.img", "VELMORA DASK", {{2, mcu}});
  auto dask = [](const std::string& file, const std::string& pid = "8010") {
    return std::vector<std::string>{"--product", "800", "--vid", "3787", "--pid", pid, "--file", file, "--chip", "2", "--chip", "3"};
  };
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string reply;
  } table[] = {
      {"truncated", dask(root + "/truncated.img"), "-error 11 -engineError 0 -message \"Failed to parse image file!\" -state 3"},
      {"corrupted part", dask(corrupt),
       "-error 13 -engineError 0 -message \"Failed to check image file for 'VELMORA DASK'. Error: 13. Chip ID: 2\" -state 3"},
      {"another product's image", dask(wrongName), "-error 13 -engineError 0 -message \"It is not 'VELMORA DASK' image file!\" -state 3"},
      {"missing file", dask(root + "/none.img"), "-error 11 -engineError 0 -message \"Failed to parse image file!\" -state 3"},
      {"device of another product", dask(good, "8005"),
       "-error 87 -engineError 0 -message \"Invalid product for the device to upgrade. VID: 3787. PID: 8005\" -state 3"},
      {"no chips", {"--product", "800", "--vid", "3787", "--pid", "8010", "--file", good},
       "-error 13 -engineError 0 -message \"Chip ID not defined!\" -state 3"},
      {"product 300", {"--raw", "-productType 300 -file x"}, "-error 87 -engineError 0 -message \"Invalid product type: 300\" -state 3"},
      {"empty text", {"--raw", ""}, "-error 87 -engineError 0 -message \"Invalid product type: 0\" -state 3"},
      {"data type 5", {"--raw", "-productType 800", "--data-type", "5"}, "-error 87 -engineError 0 -message \"Invalid data type\" -state 3"},
      {"direct mode in the program", {"--raw", "-productType 800 -directly -file x -deviceVendor 3787 -deviceProduct 8010 -chipId 2"}, ""},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    const Lines got = sorella(row.args, row.reply.empty() ? PELLITH_PATH : PELLITH_SIM_PATH);
    if (row.reply.empty()) {
      ASSERT_EQ(got.size(), 2u) << testing::PrintToString(got);
      EXPECT_EQ(got[0], "-error 50 -engineError 0 -message \"Writing a file directly is not available in this build\" -state 3");
    } else {
      ASSERT_EQ(got.size(), 2u) << testing::PrintToString(got);
      EXPECT_EQ(got[0], row.reply);
    }
    EXPECT_EQ(got.back(), "exit 0");
  }
  std::string list, writes;
  ASSERT_EQ(devsimCommand({"list"}, &list), 0);
  EXPECT_NE(list.find("hs1 headset-1f4a"), std::string::npos) << "no mode report was sent";
  EXPECT_FALSE(partsLeft());

  // "-exit" ends the updater without a reply.
  const Lines exitRun = sorella({"--raw", "-EXIT -productType 800", "--linger-ms", "0"});
  EXPECT_EQ(exitRun, Lines{"exit 0"});
}

TEST_F(UpdaterE2E, HugeBadImagesAreRefusedAndTheLogKeepsItsStartUpLines) {
  // A Dask image whose table holds a million empty descriptors: valid as a
  // container, with no part for the chip asked for.
  constexpr uint32_t kCount = 1000000;
  std::vector<uint8_t> huge(40 + size_t(kCount) * 20, 0);
  const std::string name = "VELMORA DASK";
  std::memcpy(huge.data(), "KWFW", 4);
  huge[8] = uint8_t(kCount), huge[9] = uint8_t(kCount >> 8), huge[10] = uint8_t(kCount >> 16);
  huge[12] = 40;
  std::memcpy(huge.data() + 24, name.data(), name.size());
  imgtest::writeFile(root + "/huge.img", huge);
  const Lines got = sorella({"--product", "800", "--vid", "3787", "--pid", "8010", "--file", root + "/huge.img",
                             "--chip", "2"});
  EXPECT_EQ(got, (Lines{"-error 11 -engineError 0 -message \"No files needed to update firmware were found (in the "
                        "composite file)!\" -state 3",
                        "exit 0"}));
  const std::string log = updaterLog();
  const Lines lines = splitLines(log);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.front().find("Try to start Update manager ..."), std::string::npos) << lines.front().substr(0, 300);
  EXPECT_NE(log.find("[Upgrade image information]"), std::string::npos);
  EXPECT_NE(log.find("Descriptors           : 1000000"), std::string::npos);
  EXPECT_LT(log.size(), 1u << 20) << "one dump must not flood the log";
  EXPECT_NE(log.find("Update manager was closed"), std::string::npos);
}

TEST_F(UpdaterE2E, AnUnusableTempFolderIsNamedInTheRefusal) {
  const std::string belk = image("b.img", "VELMORA BELK", {{0, partBytes(1, 100)}});
  const std::string cindra = image("c.img", "VELMORA CINDRA", {{1, avneraText(partBytes(2, 100))}});
  const std::string dask = image("d.img", "VELMORA DASK", {{2, partBytes(3, 100)}});
  // Writable by others: not private, so no part may be put there.
  fs::permissions(root + "/tmp", fs::perms(0777));
  const std::string refusal = "-error 5 -engineError 0 -message \"Failed to create the folder for the firmware parts in '" +
                              root + "/tmp'. Error: 5\" -state 3";
  const std::vector<std::string> requests[] = {
      {"--product", "400", "--vid", "3787", "--pid", "8005", "--file", belk},
      {"--product", "600", "--vid", "3787", "--pid", "8006", "--chip", "1", "--file", cindra},
      {"--product", "800", "--vid", "3787", "--pid", "8010", "--chip", "2", "--file", dask},
  };
  for (const auto& request : requests) {
    SCOPED_TRACE(request[1]);
    EXPECT_EQ(sorella(request), (Lines{refusal, "exit 0"}));
  }
}

TEST_F(UpdaterE2E, TheShippedProgramBurnsTheBluetoothChip) {
  // The program as installed, in real time: the download library and the
  // programmer image from its own folder, the chip behind devsim's COM port
  // at the line's byte rate, so the burn takes a while and shows its progress.
  ASSERT_EQ(devsimCommand({"plug", "loader-be57-0238@headset-1f48", "1-1", "hs1"}), 0);
  const auto firmware = partBytes(1, 128 * 1024);
  const std::string img = image("e.img", "VELMORA EVRIN", {{0, firmware}});
  const Lines all =
      sorella({"--product", "1000", "--vid", "0xBE57", "--pid", "0x0238", "--chip", "0", "--file", img}, PELLITH_PATH);
  const Lines got = withoutProgress(all);
  const Lines expected = {"-state 1", "-chipId 0 -state 100", besResult(0, firmware.size()),
                          "-successful 1 -faults 0 -state 2", "exit 0"};
  EXPECT_EQ(got, expected);
  // The burn's own progress, between the sync's 45.1 and the end's 100, and
  // never going back.
  std::vector<double> progress, burning;
  for (const auto& l : all)
    if (l.rfind("-chipId 0 -progress ", 0) == 0) progress.push_back(std::stod(l.substr(20)));
  for (double p : progress)
    if (p > 45.1 && p < 100) burning.push_back(p);
  EXPECT_FALSE(burning.empty()) << testing::PrintToString(progress);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << testing::PrintToString(progress);
  std::string burnt;
  ASSERT_EQ(devsimCommand({"bes", "hs1", "dump", "4096"}, &burnt), 0);
  EXPECT_EQ(burnt.substr(0, 8192), hexOf(std::vector<uint8_t>(firmware.begin(), firmware.begin() + 4096)));
  // Stop when the updater connected, use them again when it ended: type 40,
  // operation 2, the flag and the updater's process id as a u64.
  const auto told = fakeService->received();
  ASSERT_EQ(told.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_EQ(told[i].size(), 11u);
    EXPECT_EQ(uint8_t(told[i][0]), 40);
    EXPECT_EQ(uint8_t(told[i][1]), 2);
    EXPECT_EQ(uint8_t(told[i][2]), i == 0 ? 1 : 0);
    EXPECT_EQ(told[i].substr(7), std::string(4, '\0')) << "the upper half of the process id";
  }
  EXPECT_EQ(told[0].substr(3), told[1].substr(3)) << "one process id";
}

TEST_F(UpdaterE2E, ASecondUpdaterAndASecondRequestAreRefused) {
  ASSERT_EQ(devsimCommand({"plug", "headset-1f4a", "1-1", "hs1"}), 0);
  const std::string img = image("d.img", "VELMORA DASK", {{2, partBytes(1, 300)}});
  const std::vector<std::string> request = {"--product", "800", "--vid", "3787", "--pid", "8010", "--file", img,
                                            "--chip", "2"};
  // The first updater keeps its connection (and its instance lock) after its
  // job until the second one has been answered.
  const std::string release = root + "/release";
  std::vector<std::string> lingering = request;
  lingering.insert(lingering.end(), {"--hold-file", release});
  const std::string firstOut = root + "/first.txt";
  const pid_t first = startSorella(lingering, firstOut);
  for (int i = 0; i < 400 && readText(firstOut).find("-state 2") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_NE(readText(firstOut).find("-state 2"), std::string::npos);
  const Lines second = sorella(request);
  EXPECT_EQ(second, (Lines{"-error 183 -engineError 600 -message \"Another instance of the firmware update "
                           "application is already running\" -state 3",
                           "exit 0"}));
  imgtest::writeFile(release, {});
  int code = -1;
  ASSERT_EQ(kwplat::waitProcess(first, code), 0u);

  // Two requests back to back: the second finds the first queued or running.
  std::vector<std::string> twice = request;
  twice.insert(twice.end(), {"--requests", "2"});
  const Lines got = withoutProgress(sorella(twice));
  ASSERT_EQ(got.size(), 6u) << testing::PrintToString(got);
  EXPECT_NE(std::find(got.begin(), got.end(), "-error 170 -engineError 0 -message \"Update is already in progress\" -state 3"),
            got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "-successful 1 -faults 0 -state 2"), got.end());
}

TEST_F(UpdaterE2E, ASecondUpdaterOfAnotherAccountIsRefusedToo) {
  ASSERT_EQ(devsimCommand({"plug", "headset-1f4a", "1-1", "hs1"}), 0);
  const std::string img = image("d.img", "VELMORA DASK", {{2, partBytes(1, 300)}});
  const std::vector<std::string> request = {"--product", "800", "--vid", "3787", "--pid", "8010", "--file", img,
                                            "--chip", "2"};
  const std::string release = root + "/release";
  std::vector<std::string> lingering = request;
  lingering.insert(lingering.end(), {"--hold-file", release});
  const std::string firstOut = root + "/first.txt";
  const pid_t first = startSorella(lingering, firstOut);
  for (int i = 0; i < 400 && readText(firstOut).find("-state 2") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_NE(readText(firstOut).find("-state 2"), std::string::npos);
  // The same request from another account's desktop program and updater.
  const std::string out = root + "/other.txt";
  kwplat::SpawnRequest other;
  other.program = FAKE_SORELLA_PATH;
  other.args = {"--updater", PELLITH_SIM_PATH};
  other.args.insert(other.args.end(), request.begin(), request.end());
  other.runAsUser = 65534;
  other.stdoutFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  pid_t second = 0;
  ASSERT_EQ(kwplat::spawnProcess(other, &second), 0u);
  ::close(other.stdoutFd);
  int code = -1;
  ASSERT_EQ(kwplat::waitProcess(second, code), 0u);
  EXPECT_EQ(splitLines(readText(out)), (Lines{"-error 183 -engineError 600 -message \"Another instance of the firmware "
                                              "update application is already running\" -state 3",
                                              "exit 0"}));
  imgtest::writeFile(release, {});
  ASSERT_EQ(kwplat::waitProcess(first, code), 0u);
}

TEST_F(UpdaterE2E, AnotherUsersServerIsNotServed) {
  // Another account's process serves the pipe id the updater is told to use,
  // and asks for a direct write of its own file.
  const uint32_t id = uint32_t(::getpid()) + 7;
  const std::string out = root + "/other.txt";
  kwplat::SpawnRequest other;
  other.program = FAKE_SORELLA_PATH;
  other.args = {"--serve-id", std::to_string(id), "--serve-ms", "4000"};
  other.runAsUser = 65534;
  other.stdoutFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  pid_t server = 0;
  ASSERT_EQ(kwplat::spawnProcess(other, &server), 0u);
  ::close(other.stdoutFd);
  for (int i = 0; i < 400 && readText(out).find("serving") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_NE(readText(out).find("serving"), std::string::npos) << "the other user's server did not start";

  kwplat::SpawnRequest r;
  r.program = PELLITH_SIM_PATH;
  r.args = {"-id", std::to_string(id)};
  pid_t updater = 0;
  ASSERT_EQ(kwplat::spawnProcess(r, &updater), 0u);
  int code = -1;
  ASSERT_EQ(kwplat::waitProcess(updater, code), 0u);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(kwplat::waitProcess(server, code), 0u);
  const Lines told = splitLines(readText(out));
  ASSERT_GE(told.size(), 2u);
  EXPECT_EQ(told.front(), "serving");
  EXPECT_EQ(told.back(), "connections 0") << "the updater must not be that server's client";
  for (const auto& line : told) EXPECT_NE(line[0], '-') << "a reply reached the other user: " << line;
  const std::string log = updaterLog();
  EXPECT_NE(log.find("IPC connection with IPC upgrade server failed"), std::string::npos);
  EXPECT_EQ(log.find("IPC data:"), std::string::npos);
}

}  // namespace
