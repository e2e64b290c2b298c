// The service program from a console on a private device simulator, seen from
// its audio side: the endpoint effects monitor reports a change of a headset
// endpoint's effects switch in the service's own log, a recognized headset is
// announced to a running chat client with its endpoints, and the desktop
// program's request to tune the headset's endpoints reaches them.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/device_info.h"
#include "common/tests/log_test_support.h"
#include "platform/audio/audio.h"
#include "platform/audio/wave_format.h"
#include "platform/process.h"
#include "platform/registry/registry.h"
#include "platform/text.h"
#include "server/chat_notifier.h"
#include "server/ipc_dispatcher.h"
#include "server/tests/fake_chat_client.h"
#include "server/testing/maroven_process.h"
#include "server/tests/service_client.h"
#include "tools/devsim/testing/devsim_process.h"

namespace fs = std::filesystem;
namespace reg = kwplat::reg;

namespace {

using svctest::Msg;

int run(const std::vector<std::string>& argv) {
  kwplat::SpawnRequest r;
  r.program = argv[0];
  r.args.assign(argv.begin() + 1, argv.end());
  r.stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t pid = 0;
  if (kwplat::spawnProcess(r, &pid) != 0) return -1;
  ::close(r.stdoutFd);
  int code = -1;
  return kwplat::waitProcess(pid, code) == 0 ? code : -1;
}

void setText(reg::Key key, std::u16string_view name, std::u16string_view text) {
  const auto bytes = reg::stringBytes(text);
  ASSERT_EQ(reg::setValue(key, name, reg::RegSz, bytes.data(), static_cast<uint32_t>(bytes.size())), 0u);
}

class MarovenAudioOnDevsim : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    ::setenv("KW_REGISTRY_ROOT", service_.registryDir().c_str(), 1);
    reg::resetForTests();

    ASSERT_TRUE(devsim_.start()) << "the simulator did not come up";
  }
  void TearDown() override {
    int code = -1;
    if (service_.running()) {
      EXPECT_EQ(service_.quit(), 0);
    }
    if (chatClient_ > 0) {
      ::kill(chatClient_, SIGTERM);
      (void)kwplat::waitProcess(chatClient_, code);
    }
    devsim_.stop();
    ::unsetenv("KW_REGISTRY_ROOT");
    reg::resetForTests();
  }

  void startService(const std::string& program = MAROVEN_PROGRAM) {
    ASSERT_EQ(service_.start(program, {"KW_DEVSIM_DIR=" + sim_}), "");
  }

  // Plugs a headset and returns its record once the service announced it.
  void plugHeadset(svctest::ServiceClient& c, const std::string& model, KW::DeviceInfo& rec) {
    ASSERT_TRUE(c.connect());
    c.send(5, 100);
    Msg m;
    auto connection = [&](char state) {
      return c.next([&](const Msg& x) { return x.type == 5 && !x.data.empty() && x.data[0] == state; }, m,
                    std::chrono::seconds(30));
    };
    ASSERT_TRUE(connection(0)) << "no answer to the subscription";
    ASSERT_EQ(run({KW_DEVSIM_PATH, "--dir", sim_, "plug", model, "1-1", "hs1"}), 0);
    ASSERT_TRUE(connection(1)) << "no connected push";
    ASSERT_EQ(m.data.size(), 1 + sizeof rec);
    std::memcpy(static_cast<void*>(&rec), m.data.data() + 1, sizeof rec);
  }

  // The service's own log file, read until a line contains every part.
  bool waitServiceLog(const std::vector<std::u16string>& parts, std::chrono::seconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    do {
      for (const auto& line : kwtest::readLogLines(service_.logPath())) {
        bool all = true;
        for (const auto& p : parts) all = all && line.find(p) != std::u16string::npos;
        if (all) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < until);
    return false;
  }

  // Waits until the service reports a headset connected.
  void waitHeadset(svctest::ServiceClient& c) {
    ASSERT_TRUE(c.connect());
    c.send(5, 100);
    Msg m;
    ASSERT_TRUE(c.next([&](const Msg& x) { return x.type == 5 && !x.data.empty() && x.data[0] == 1; }, m,
                       std::chrono::seconds(30)))
        << "the service does not report the headset";
  }

  kwsvc::testing::MarovenProcess service_{"kwau"};
  const std::string root_ = service_.root();
  kwsim::testing::DevsimProcess devsim_{KW_DEVSIM_PATH, root_};
  const std::string sim_ = devsim_.folder();
  pid_t chatClient_ = 0;
};

constexpr std::u16string_view kRenderStore = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\Render";

// The device format the render store keeps for an endpoint (empty when none).
std::vector<uint8_t> storedFormat(const std::u16string& guid) {
  reg::UniqueKey k;
  if (reg::openKey(reg::LocalMachine, std::u16string(kRenderStore) + u"\\" + guid + u"\\Properties", reg::KeyRead,
                   k.put()) != 0)
    return {};
  uint8_t data[256];
  uint32_t size = sizeof data, type = 0;
  if (reg::queryValue(k.get(), kwplat::audio::pkey::DeviceFormat, &type, data, &size) != 0) return {};
  return std::vector<uint8_t>(data, data + size);
}

void storeFormat(const std::u16string& guid, const std::vector<uint8_t>& blob) {
  reg::UniqueKey k;
  ASSERT_EQ(reg::createKey(reg::LocalMachine, std::u16string(kRenderStore) + u"\\" + guid + u"\\Properties",
                           reg::KeyAllAccess, k.put()),
            0u);
  ASSERT_EQ(reg::setValue(k.get(), kwplat::audio::pkey::DeviceFormat, reg::RegBinary, blob.data(),
                          static_cast<uint32_t>(blob.size())),
            0u);
}

struct ClientRun {
  int code = -1;
  std::string output;
};

// The desktop program's client asks for the endpoint tuning of the external
// command, run as `program` (a link to the client under some name).
ClientRun askForTuning(const std::string& program, const kwsvc::testing::MarovenProcess& service,
                       const std::string& args) {
  const std::string outPath = service.root() + "/client.txt";
  const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  kwplat::SpawnRequest r;
  r.program = program;
  r.args = {std::to_string(srv::kRebootGuard), args};
  r.environment = service.environment();
  r.stdoutFd = out;
  ClientRun run;
  pid_t pid = 0;
  EXPECT_EQ(kwplat::spawnProcess(r, &pid), 0u);
  ::close(out);
  EXPECT_EQ(kwplat::waitProcess(pid, run.code), 0u);
  std::ifstream in(outPath);
  std::ostringstream text;
  text << in.rdbuf();
  run.output = text.str();
  return run;
}

TEST_F(MarovenAudioOnDevsim, EffectsSwitchOfTheHeadsetEndpointShowsInTheServiceLog) {
  startService();
  // The monitor runs from the service's start and lists the store once.
  ASSERT_TRUE(waitServiceLog({u"[Audio Manager] Info: monitoring endpoint FX store ..."}, std::chrono::seconds(30)));
  svctest::ServiceClient c;
  KW::DeviceInfo rec;
  plugHeadset(c, "headset-1f47", rec);
  const std::string render = rec.audioPath1;
  ASSERT_EQ(render.rfind("{0.0.0.00000000}.", 0), 0u) << render;
  const std::u16string guid = kwplat::toUtf16(render.substr(17));

  // The audio system mirrored the endpoint with its effects on; switch them off.
  reg::UniqueKey fx;
  ASSERT_EQ(reg::openKey(reg::LocalMachine, std::u16string(kRenderStore) + u"\\" + guid + u"\\FxProperties",
                         reg::KeyAllAccess, fx.put()),
            0u);
  const auto one = reg::dwordBytes(1);
  ASSERT_EQ(reg::setValue(fx.get(), u"{1da5d803-d492-4edd-8c23-e0c0ffee7f0e},5", reg::RegDword, one.data(),
                          static_cast<uint32_t>(one.size())),
            0u);
  EXPECT_TRUE(waitServiceLog({u"[disableSysFx: ]", u" value = 1 " + guid}, std::chrono::seconds(30)))
      << "the monitor did not report the switched-off endpoint";
}

// The desktop program asks the service to set the headset's render endpoints to
// 16 bits: the service admits it by its program file, tunes the simulated
// endpoint (whose 24-bit format the store kept from before the service
// started) and only logs the machine's restart. The same client under another
// name changes nothing.
TEST_F(MarovenAudioOnDevsim, TuningAskedByTheDesktopProgramReachesTheHeadsetEndpoint) {
  // An installation of the service with the client in the desktop program's
  // place, and the same client under a name of its own.
  const std::string inst = root_ + "/inst";
  const std::string maroven = kwsvc::testing::MarovenProcess::makeInstallation(MAROVEN_PROGRAM, inst);
  for (const char* name : {"/Sorella", "/Stranger"}) {
    std::error_code ec;
    fs::create_hard_link(DESKTOP_CLIENT_PROGRAM, inst + name, ec);
    if (ec) fs::copy_file(DESKTOP_CLIENT_PROGRAM, inst + name);
  }

  std::u16string guid;
  {
    startService(maroven);
    svctest::ServiceClient c;
    KW::DeviceInfo rec;
    plugHeadset(c, "headset-1f47", rec);
    const std::string render = rec.audioPath1;
    ASSERT_EQ(render.rfind("{0.0.0.00000000}.", 0), 0u) << render;
    guid = kwplat::toUtf16(render.substr(17));
  }
  ASSERT_EQ(service_.quit(), 0);
  // A 24-bit format of the extensible kind, left in the store while the
  // service was away; the headset stays plugged.
  const std::vector<uint8_t> deep = kwplat::audio::makeWaveFormat(2, 48000, 24, false, true);
  ASSERT_NO_FATAL_FAILURE(storeFormat(guid, deep));
  startService(maroven);
  {
    svctest::ServiceClient c;
    ASSERT_NO_FATAL_FAILURE(waitHeadset(c));
  }
  ASSERT_EQ(storedFormat(guid), deep);

  const std::string args = "-vid 3787 -pid 8007";  // 0x0ECB, 0x1F47
  const ClientRun stranger = askForTuning(inst + "/Stranger", service_, args);
  EXPECT_EQ(stranger.code, 0) << stranger.output;
  // The status of a refused command: access denied, the command failed.
  EXPECT_EQ(stranger.output, "error 7 2 5 20\nanswered\n");
  EXPECT_TRUE(waitServiceLog({u"The 'ExternalCmd' was refused"}, std::chrono::seconds(30)));
  EXPECT_EQ(storedFormat(guid), deep) << "a refused request changed the endpoint";

  const ClientRun desktop = askForTuning(inst + "/Sorella", service_, args);
  EXPECT_EQ(desktop.code, 0) << desktop.output;
  EXPECT_EQ(desktop.output, "answered\n") << "a successful command is not answered";
  // The whole record follows the new sample size (block align, byte rate and
  // valid bits); rate, channels and channel mask stay.
  const std::vector<uint8_t> tuned = kwplat::audio::makeWaveFormat(2, 48000, 16, false, true);
  std::vector<uint8_t> now;
  for (int i = 0; i < 300 && now != tuned; ++i) {
    now = storedFormat(guid);
    if (now != tuned) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(now, tuned);
  EXPECT_TRUE(waitServiceLog({u"[AudioDeviceTuner]", u"BitsPerSample was changed from '24' to '16'"},
                             std::chrono::seconds(30)));
  EXPECT_TRUE(waitServiceLog({u"Attempt to update device bitrate. VID: 3787. PID: 8007. Found devices: "},
                             std::chrono::seconds(30)));
  EXPECT_TRUE(waitServiceLog({u"Restart of the machine in 5 min skipped"}, std::chrono::seconds(30)));
}

TEST_F(MarovenAudioOnDevsim, RecognizedHeadsetIsAnnouncedToTheChatClient) {
  const std::vector<uint16_t> ports = {6463, 6464, 6465, 6466, 6467, 6468, 6469, 6470, 6471, 6472};
  svctest::FakeChatClient chat(ports);
  ASSERT_GE(chat.port(), 6463);
  ASSERT_LE(chat.port(), 6472);
  {
    reg::UniqueKey key;
    ASSERT_EQ(reg::createKey(reg::LocalMachine, srv::kChatSettingsKey, reg::KeyAllAccess, key.put()), 0u);
    setText(key.get(), u"ChatApplicationId", u"123456789012345678");
    setText(key.get(), u"MakerUrl", u"https://maker.example");
  }
  // The notice goes out only while the chat client's program runs.
  fs::copy_file("/bin/sleep", root_ + "/Discord");
  kwplat::SpawnRequest d;
  d.program = root_ + "/Discord";
  d.args = {"120"};
  ASSERT_EQ(kwplat::spawnProcess(d, &chatClient_), 0u);

  startService();
  svctest::ServiceClient c;
  KW::DeviceInfo rec;
  plugHeadset(c, "headset-1f47", rec);
  const std::string request = chat.waitRequest(std::chrono::seconds(30));
  ASSERT_FALSE(request.empty()) << "the chat client was not told";
  EXPECT_EQ(request.rfind("POST rpc?v=1&client_id=123456789012345678 HTTP/1.1\r\n", 0), 0u) << request;
  const std::string body = srv::buildCertifiedDevicesBody(srv::chatAudioEntries(rec), "https://maker.example");
  EXPECT_TRUE(request.ends_with(body)) << request;
  EXPECT_NE(body.find("\"type\":\"audiooutput\",\"id\":\"" + std::string(rec.audioPath1) + "\""), std::string::npos);
  EXPECT_NE(body.find("\"name\":\"KAV\""), std::string::npos);
}

}  // namespace
