// The service program from a console on a private device simulator, seen from
// its audio side: the endpoint effects monitor reports a change of a headset
// endpoint's effects switch in the service's own log, and a recognized headset
// is announced to a running chat client with its endpoints.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/device_info.h"
#include "common/tests/log_test_support.h"
#include "platform/process.h"
#include "platform/registry/registry.h"
#include "platform/text.h"
#include "server/chat_notifier.h"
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

  void startService() { ASSERT_EQ(service_.start(MAROVEN_PROGRAM, {"KW_DEVSIM_DIR=" + sim_}), ""); }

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
      std::error_code ec;
      for (const auto& e : fs::recursive_directory_iterator(root_ + "/state", ec))
        if (e.path().filename() == "VelmoraServer.log")
          for (const auto& line : kwtest::readLogLines(e.path().string())) {
            bool all = true;
            for (const auto& p : parts) all = all && line.find(p) != std::u16string::npos;
            if (all) return true;
          }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < until);
    return false;
  }

  kwsvc::testing::MarovenProcess service_{"kwau"};
  const std::string root_ = service_.root();
  kwsim::testing::DevsimProcess devsim_{KW_DEVSIM_PATH, root_};
  const std::string sim_ = devsim_.folder();
  pid_t chatClient_ = 0;
};

constexpr std::u16string_view kRenderStore = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\Render";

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
