// The PulseAudio system against a private PulseAudio daemon that this test
// starts and stops itself; skipped with a message when no daemon can start here.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/audio/pulse_audio.h"
#include "platform/audio/tests/audio_test_support.h"
#include "platform/text.h"

namespace {

namespace au = kwplat::audio;
namespace fs = std::filesystem;

const char* kHeadsetProps =
    "device.bus=usb device.vendor.id=0ecb device.product.id=1f45 device.bus_path=pci-0000:00:14.0-usb-0:1:1.0 "
    "device.description=Headset";
const char* kMicProps =
    "device.bus=usb device.vendor.id=0ecb device.product.id=1f45 device.bus_path=pci-0000:00:14.0-usb-0:1:1.2 "
    "device.description=Headset-Mic";

// Runs a program with the private daemon's environment; its standard output.
std::string run(const std::vector<std::string>& argv, const std::string& dir, pid_t* background = nullptr) {
  int out[2];
  if (pipe(out) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    int devnull = ::open((dir + "/daemon.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (devnull >= 0) dup2(devnull, 2);
    close(out[0]);
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", (dir + "/run").c_str(), 1);
    setenv("PULSE_STATE_PATH", (dir + "/state").c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + dir + "/native").c_str(), 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  if (background != nullptr) {
    *background = pid;
    close(out[0]);
    return {};
  }
  std::string text;
  char buf[256];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return text;
}

class PrivatePulse : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "kwpulse-XXXXXX").string();
    dir_ = ::mkdtemp(templ.data());
    run({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
         std::string("--load=module-null-sink sink_name=kw_hs sink_properties='") + kHeadsetProps + "'",
         // A capture endpoint of its own (monitors are not endpoints).
         std::string("--load=module-remap-source source_name=kw_mic master=kw_hs.monitor source_properties='") +
             kMicProps + "'",
         // Last, so that the socket appears once the devices are there.
         "--load=module-native-protocol-unix socket=" + dir_ + "/native auth-anonymous=1"},
        dir_, &daemon_);
    for (int i = 0; i < 100 && !fs::exists(dir_ + "/native"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!fs::exists(dir_ + "/native")) {
      std::ifstream log(dir_ + "/daemon.log");
      std::string why((std::istreambuf_iterator<char>(log)), {});
      GTEST_SKIP() << "no private PulseAudio daemon could start here (is the pulseaudio package installed?): "
                   << why.substr(0, 400);
    }
  }
  void TearDown() override {
    if (daemon_ > 0) {
      kill(daemon_, SIGTERM);
      int status = 0;
      waitpid(daemon_, &status, 0);
    }
    if (!HasFailure()) fs::remove_all(dir_);
  }
  std::string server() const { return "unix:" + dir_ + "/native"; }

  std::string dir_;
  pid_t daemon_ = -1;
};

TEST_F(PrivatePulse, HeadsetSinksAndSourcesAreEndpointsWithUsbInstanceIds) {
  auto sys = au::makePulseAudioSystem(server());
  std::shared_ptr<au::IDeviceEnumerator> e;
  ASSERT_EQ(sys->createEnumerator(e), 0u);
  std::vector<std::shared_ptr<au::IDevice>> devs;
  ASSERT_EQ(e->enumAudioEndpoints(au::DataFlow::All, au::StateActive, devs), 0u);
  ASSERT_EQ(devs.size(), 2u) << "the sink's monitor source is no endpoint";
  std::map<std::u16string, std::u16string> instanceById;
  for (auto& d : devs) {
    std::u16string id, conn;
    ASSERT_EQ(d->getId(id), 0u);
    ASSERT_EQ(d->connectedDeviceId(conn), 0u);
    std::shared_ptr<au::IDevice> node;
    std::unique_ptr<au::IPropertyStore> store;
    au::PropVariant v;
    ASSERT_EQ(e->getDevice(conn, node), 0u);
    ASSERT_EQ(node->openPropertyStore(false, store), 0u);
    ASSERT_EQ(store->getValue(au::pkey::DeviceInstanceId, v), 0u);
    instanceById[id] = v.text;
  }
  const std::u16string render = au::endpointId("kw_hs", au::DataFlow::Render);
  const std::u16string capture = au::endpointId("kw_mic", au::DataFlow::Capture);
  EXPECT_EQ(instanceById[render], u"USB\\VID_0ECB&PID_1F45&MI_00\\0:1:1.0");
  EXPECT_EQ(instanceById[capture], u"USB\\VID_0ECB&PID_1F45&MI_02\\0:1:1.2");

  std::shared_ptr<au::IDevice> spk;
  ASSERT_EQ(e->getDevice(render, spk), 0u);
  std::unique_ptr<au::IPropertyStore> store;
  ASSERT_EQ(spk->openPropertyStore(false, store), 0u);
  au::PropVariant name, fmt;
  ASSERT_EQ(store->getValue(au::pkey::DeviceFriendlyName, name), 0u);
  EXPECT_EQ(name.text, u"Headset");
  ASSERT_EQ(store->getValue(au::pkey::DeviceFormat, fmt), 0u);
  ASSERT_EQ(fmt.blob.size(), 18u);
  EXPECT_EQ(fmt.blob[14], 16) << "s16le";
  float vol = 0;
  ASSERT_EQ(spk->getMasterVolumeScalar(vol), 0u);
  EXPECT_FLOAT_EQ(vol, 1.0f);

  run({"pactl", "set-sink-volume", "kw_hs", "50%"}, dir_);
  run({"pactl", "set-sink-mute", "kw_hs", "1"}, dir_);
  ASSERT_EQ(e->getDevice(render, spk), 0u);
  bool muted = false;
  ASSERT_EQ(spk->getMasterVolumeScalar(vol), 0u);
  ASSERT_EQ(spk->getMute(muted), 0u);
  EXPECT_NEAR(vol, 0.5f, 0.01f);
  EXPECT_TRUE(muted);
}

TEST_F(PrivatePulse, LoadingAndUnloadingASinkNotifies) {
  auto sys = au::makePulseAudioSystem(server());
  std::shared_ptr<au::IDeviceEnumerator> e;
  ASSERT_EQ(sys->createEnumerator(e), 0u);
  kwtest::RecordingClient client;
  ASSERT_EQ(e->registerEndpointNotificationCallback(&client), 0u);
  std::vector<std::shared_ptr<au::IDevice>> devs;
  ASSERT_EQ(e->enumAudioEndpoints(au::DataFlow::All, au::StateActive, devs), 0u);
  std::string index = run({"pactl", "load-module", "module-null-sink", "sink_name=kw_two",
                           std::string("sink_properties='") + "device.bus=usb device.vendor.id=0ecb device.product.id=1f52 "
                                                              "device.bus_path=pci-0000:00:14.0-usb-0:2:1.0'"},
                          dir_);
  while (!index.empty() && (index.back() == '\n')) index.pop_back();
  ASSERT_FALSE(index.empty());
  const std::u16string id = au::endpointId("kw_two", au::DataFlow::Render);
  ASSERT_TRUE(client.waitFor("added", id));
  run({"pactl", "unload-module", index}, dir_);
  ASSERT_TRUE(client.waitFor("removed", id));
  ASSERT_EQ(e->unregisterEndpointNotificationCallback(&client), 0u);
}

}  // namespace
