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

#include <cmath>

#include <gtest/gtest.h>

#include "platform/audio/pulse_audio.h"
#include "platform/audio/tests/audio_test_support.h"
#include "platform/audio/tests/private_pulse.h"
#include "platform/sync.h"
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

class PrivatePulse : public kwtest::PrivatePulseDaemon {
 protected:
  std::vector<std::string> devices() const override {
    return {std::string("module-null-sink sink_name=kw_hs sink_properties='") + kHeadsetProps + "'",
            // A capture endpoint of its own (monitors are not endpoints).
            std::string("module-remap-source source_name=kw_mic master=kw_hs.monitor source_properties='") +
                kMicProps + "'"};
  }
};

std::string run(const std::vector<std::string>& argv, const std::string& dir) { return kwtest::runWithPulse(argv, dir); }

// Plays a 440 Hz sine of `amplitude` into a sink in the background for
// `seconds` (pacat; killed by stop()).
class Tone {
 public:
  Tone(const std::string& dir, const std::string& sink, float amplitude, int seconds) : dir_(dir) {
    std::vector<float> frames(2 * 48000 * seconds);
    for (size_t i = 0; i < frames.size() / 2; ++i)
      frames[2 * i] = frames[2 * i + 1] = amplitude * static_cast<float>(std::sin(2 * M_PI * 440.0 * i / 48000.0));
    const std::string file = dir + "/tone-" + sink + ".raw";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(frames.data()), static_cast<std::streamsize>(frames.size() * sizeof(float)));
    kwtest::runWithPulse({"pacat", "--playback", "--raw", "--format=float32le", "--rate=48000", "--channels=2",
                          "--device=" + sink, file},
                         dir, &pid_);
  }
  ~Tone() { stop(); }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
};

// Reads an endpoint's peak every 20 ms until `until` holds for a reading
// (bounded); the last reading.
template <typename Pred>
float readPeakUntil(au::IDevice& device, Pred until, int seconds = 10) {
  float v = -1.0f;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  do {
    if (device.getPeakValue(v) != 0) return -1.0f;
    if (until(v)) return v;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return v;
}

std::shared_ptr<au::IDevice> endpoint(au::IDeviceEnumerator& e, const std::string& name, au::DataFlow flow) {
  std::shared_ptr<au::IDevice> d;
  if (e.getDevice(au::endpointId(name, flow), d) != 0) return nullptr;
  return d;
}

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
  // The sink's own sample format, as the server reports it (PulseAudio's null
  // sink takes s16le, PipeWire's float32le).
  const std::string sinks = run({"pactl", "list", "short", "sinks"}, dir_);
  const size_t line = sinks.find("kw_hs\t");
  ASSERT_NE(line, std::string::npos) << sinks;
  const std::string spec = sinks.substr(line, sinks.find('\n', line) - line);
  const int bits = spec.find("\ts16le ") != std::string::npos       ? 16
                   : spec.find("\tfloat32le ") != std::string::npos ? 32
                                                                     : 0;
  ASSERT_NE(bits, 0) << "a sample format this test does not know: " << spec;
  EXPECT_EQ(fmt.blob[14], bits) << spec;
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

TEST_F(PrivatePulse, TheDefaultSinkIsTheDefaultRenderEndpointOfEveryRoleAndItsChangeIsAnnounced) {
  auto sys = au::makePulseAudioSystem(server());
  std::shared_ptr<au::IDeviceEnumerator> e;
  ASSERT_EQ(sys->createEnumerator(e), 0u);
  kwtest::RecordingClient client;
  ASSERT_EQ(e->registerEndpointNotificationCallback(&client), 0u);
  run({"pactl", "set-default-sink", "kw_hs"}, dir_);
  std::shared_ptr<au::IDevice> d;
  std::u16string id;
  ASSERT_EQ(e->getDefaultAudioEndpoint(au::DataFlow::Render, au::Role::Communications, d), 0u);
  ASSERT_EQ(d->getId(id), 0u);
  EXPECT_EQ(id, au::endpointId("kw_hs", au::DataFlow::Render));

  std::string index = run({"pactl", "load-module", "module-null-sink", "sink_name=kw_chat",
                           std::string("sink_properties='") + "device.bus=usb device.vendor.id=0ecb device.product.id=1f45 "
                                                              "device.bus_path=pci-0000:00:14.0-usb-0:1:1.2'"},
                          dir_);
  ASSERT_FALSE(index.empty());
  const std::u16string chat = au::endpointId("kw_chat", au::DataFlow::Render);
  run({"pactl", "set-default-sink", "kw_chat"}, dir_);
  ASSERT_TRUE(client.waitFor("default:0:2", chat));
  ASSERT_TRUE(client.waitFor("default:0:0", chat));
  for (au::Role role : {au::Role::Console, au::Role::Multimedia, au::Role::Communications}) {
    ASSERT_EQ(e->getDefaultAudioEndpoint(au::DataFlow::Render, role, d), 0u);
    ASSERT_EQ(d->getId(id), 0u);
    EXPECT_EQ(id, chat);
  }
  std::u16string conn;
  ASSERT_EQ(d->connectedDeviceId(conn), 0u);
  EXPECT_EQ(conn, au::connectedDeviceIdFor(u"USB\\VID_0ECB&PID_1F45&MI_02\\0:1:1.2"));
  EXPECT_EQ(e->getDefaultAudioEndpoint(au::DataFlow::All, au::Role::Console, d), au::E_InvalidArg);
  ASSERT_EQ(e->unregisterEndpointNotificationCallback(&client), 0u);
}

TEST_F(PrivatePulse, APlayedToneIsMeteredAsItsPeakOnTheSinkAndOnASourceThatHearsIt) {
  auto sys = au::makePulseAudioSystem(server());
  std::shared_ptr<au::IDeviceEnumerator> e;
  ASSERT_EQ(sys->createEnumerator(e), 0u);
  struct Case {
    const char* name;
    au::DataFlow flow;
    float amplitude;
  };
  for (const Case& c : {Case{"kw_hs", au::DataFlow::Render, 0.5f}, Case{"kw_mic", au::DataFlow::Capture, 0.5f},
                        Case{"kw_hs", au::DataFlow::Render, 0.1f}, Case{"kw_mic", au::DataFlow::Capture, 0.1f}}) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.amplitude));
    auto d = endpoint(*e, c.name, c.flow);
    ASSERT_TRUE(d);
    // A microphone is metered while it records, as the desktop program's is.
    std::unique_ptr<au::IAudioClient> recording;
    kwplat::Event event(kwplat::Event::Reset::Auto);
    if (c.flow == au::DataFlow::Capture) {
      std::vector<uint8_t> mix;
      ASSERT_EQ(d->activateAudioClient(recording), 0u);
      ASSERT_EQ(recording->getMixFormat(mix), 0u);
      ASSERT_EQ(recording->initialize(au::ShareMode::Shared, 0, 100000, 0, mix), 0u);
      ASSERT_EQ(recording->setEventHandle(&event), 0u);
      ASSERT_EQ(recording->start(), 0u);
    }
    // The meter reports the peak of its last window, so the previous case's
    // tone, heard by this endpoint too, must first have left it.
    ASSERT_LT(readPeakUntil(*d, [](float v) { return v < 0.01f; }), 0.01f) << "silence before the tone";
    {
      Tone tone(dir_, "kw_hs", c.amplitude, 6);
      const float reached = readPeakUntil(*d, [&](float v) { return v >= 0.8f * c.amplitude; });
      EXPECT_GE(reached, 0.8f * c.amplitude);
      float top = 0.0f;
      for (int i = 0; i < 10; ++i) {
        float v = 0;
        ASSERT_EQ(d->getPeakValue(v), 0u);
        top = std::max(top, v);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
      }
      EXPECT_LE(top, 1.1f * c.amplitude) << "louder than what was played";
      EXPECT_GE(top, 0.8f * c.amplitude);
    }
    EXPECT_LT(readPeakUntil(*d, [](float v) { return v < 0.01f; }), 0.01f) << "silence after the tone";
    if (recording) {
      EXPECT_EQ(recording->stop(), 0u);
    }
  }
}

TEST_F(PrivatePulse, AServerThatGoesAwayIsReportedStoppedAndIsUsedAgainWhenItReturns) {
  auto sys = au::makePulseAudioSystem(server());
  std::shared_ptr<au::IDeviceEnumerator> e;
  ASSERT_EQ(sys->createEnumerator(e), 0u);
  kwtest::RecordingClient client;
  ASSERT_EQ(e->registerEndpointNotificationCallback(&client), 0u);
  auto sink = endpoint(*e, "kw_hs", au::DataFlow::Render);
  ASSERT_TRUE(sink);
  std::unique_ptr<au::IAudioClient> loopback;
  kwplat::Event event(kwplat::Event::Reset::Auto);
  std::vector<uint8_t> mix;
  ASSERT_EQ(sink->activateAudioClient(loopback), 0u);
  ASSERT_EQ(loopback->getMixFormat(mix), 0u);
  ASSERT_EQ(loopback->initialize(au::ShareMode::Shared, au::StreamFlagLoopback, 100000, 0, mix), 0u);
  ASSERT_EQ(loopback->setEventHandle(&event), 0u);
  ASSERT_EQ(loopback->start(), 0u);
  float peak = 0;
  ASSERT_EQ(sink->getPeakValue(peak), 0u);  // a meter open when the server goes

  daemon_.stop();
  // The running stream fails, and no enumerator can be made while it is away.
  ASSERT_TRUE(event.wait(10000));
  uint32_t frames = 0;
  std::vector<uint8_t> data;
  uint32_t flags = 0;
  uint32_t rc = 0;
  for (int i = 0; i < 500 && rc == 0; ++i) {
    rc = loopback->readPacket(data, frames, flags);
    if (rc == 0 && data.empty()) (void)event.wait(20);
  }
  EXPECT_EQ(rc, au::E_DeviceInvalidated);
  std::shared_ptr<au::IDeviceEnumerator> none;
  EXPECT_EQ(sys->createEnumerator(none), au::E_ServiceNotRunning);
  std::vector<std::shared_ptr<au::IDevice>> devs;
  EXPECT_EQ(e->enumAudioEndpoints(au::DataFlow::All, au::StateActive, devs), au::E_ServiceNotRunning);
  EXPECT_EQ(sink->getPeakValue(peak), 0u);
  EXPECT_EQ(peak, 0.0f);

  std::string why;
  ASSERT_TRUE(daemon_.start(devices(), why)) << why;
  std::shared_ptr<au::IDeviceEnumerator> again;
  ASSERT_EQ(sys->createEnumerator(again), 0u);
  ASSERT_EQ(again->enumAudioEndpoints(au::DataFlow::All, au::StateActive, devs), 0u);
  EXPECT_EQ(devs.size(), 2u);
  ASSERT_EQ(e->enumAudioEndpoints(au::DataFlow::All, au::StateActive, devs), 0u) << "the old enumerator works again";
  EXPECT_EQ(devs.size(), 2u);
  // Notifications come from the new server to the client registered before.
  std::string index = run({"pactl", "load-module", "module-null-sink", "sink_name=kw_back"}, dir_);
  ASSERT_FALSE(index.empty());
  ASSERT_TRUE(client.waitFor("added", au::endpointId("kw_back", au::DataFlow::Render)));
  // A stream and the meter work on the new server.
  EXPECT_EQ(loopback->stop(), 0u);
  EXPECT_EQ(loopback->start(), 0u);
  EXPECT_EQ(loopback->stop(), 0u);
  Tone tone(dir_, "kw_hs", 0.5f, 6);
  EXPECT_GE(readPeakUntil(*sink, [](float v) { return v >= 0.4f; }), 0.4f);
  ASSERT_EQ(e->unregisterEndpointNotificationCallback(&client), 0u);
}

// The programs the tests run beside the daemon (players, pactl) are started
// while the audio threads allocate; whatever they do, the run comes back.
TEST(PulseDaemonPrograms, ARunReturnsTheOutputAndNeverOutlastsItsLimit) {
  std::string templ = (fs::temp_directory_path() / "kwrun-XXXXXX").string();
  const std::string dir = ::mkdtemp(templ.data());
  const struct {
    const char* what;
    std::vector<std::string> argv;
    std::string output;
  } cases[] = {
      {"ends", {"sh", "-c", "echo \"$PULSE_SERVER\""}, "unix:" + dir + "/native\n"},
      {"hangs after a line", {"sh", "-c", "echo started; exec sleep 600"}, "started\n"},
      {"not installed", {"kw-no-such-program"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(kwtest::runWithPulse(c.argv, dir, nullptr, 1000), c.output) << c.what;
  pid_t pid = 0;
  (void)kwtest::runWithPulse({"kw-no-such-program"}, dir, &pid);
  EXPECT_EQ(pid, -1) << "nothing started in the background";
  (void)kwtest::runWithPulse({"sh", "-c", "echo to-the-log; echo err >&2"}, dir, &pid);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  std::ifstream log(dir + "/daemon.log");
  const std::string text{std::istreambuf_iterator<char>(log), {}};
  EXPECT_NE(text.find("to-the-log"), std::string::npos) << text;
  EXPECT_NE(text.find("err"), std::string::npos) << text;
  fs::remove_all(dir);
}

}  // namespace
