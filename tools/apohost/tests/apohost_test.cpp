// The plug-in in its host against the real service on the device simulator:
// its output against the offline renderer with the same settings, the 3D
// switch and the head tracker reaching it through the service, and the host's
// own contract (unload, in place, refusals).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "common/msg_ipc.h"
#include "platform/process.h"
#include "protocol/data_dispatcher.h"
#include "protocol/testing/callback_recorder.h"
#include "protocol/testing/fake_service.h"
#include "tools/apohost/host.h"
#include "tools/apohost/tests/service_on_devsim.h"
#include "tools/devsim/testing/devsim_process.h"
#include "tools/zp3d-render/tests/wav_util.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

Wav noise(int channels, size_t frames, uint32_t seed, int only = -1, size_t silentFrames = 0) {
  Wav w;
  w.channels = channels;
  w.samples.assign(frames * size_t(channels), 0.0f);
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> d(-0.25f, 0.25f);
  for (size_t i = silentFrames; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      if (only < 0 || c == only) w.samples[i * size_t(channels) + size_t(c)] = d(gen);
  return w;
}

Wav scaled(Wav w, float gain) {
  for (float& v : w.samples) v *= gain;
  return w;
}

double maxDifference(const Wav& a, const Wav& b) {
  if (a.samples.size() != b.samples.size()) return 1e9;
  double m = 0;
  for (size_t i = 0; i < a.samples.size(); ++i) m = std::max(m, std::fabs(double(a.samples[i]) - b.samples[i]));
  return m;
}

double energy(const std::vector<float>& v) {
  double e = 0;
  for (float x : v) e += double(x) * x;
  return e;
}

// Runs the plug-in's host and the offline renderer with the plug-in's
// environment below root_ (its pipes in root_/ipc).
class PluginRunner : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return root_ + "/work/" + name; }

  // A program with the plug-in's environment; its exit code, its errors in `errors`.
  int run(const std::string& program, const std::vector<std::string>& args, std::string* errors = nullptr) {
    kwplat::SpawnRequest r;
    r.program = program;
    r.args = args;
    r.environment = std::vector<std::string>{
        "KW_IPC_DIR=" + root_ + "/ipc", "KW_REGISTRY_ROOT=" + root_ + "/plugin", "KW_SERVICE_DIR=" + root_ + "/plugin",
        "KW_TEMP_DIR=" + root_ + "/plugin", "KW_SERVICE_UID=" + std::to_string(::geteuid()),
        std::string("KW_ZP3D_SettingsDir=") + KW_DATA_DIR, "PATH=/usr/bin:/bin"};
    kwsvc::testing::addSanitizerOptions(*r.environment);
    const std::string err = root_ + "/work/stderr.txt";
    r.stderrFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    r.stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_t pid = -1;
    const uint32_t rc = kwplat::spawnProcess(r, &pid);
    ::close(r.stderrFd);
    ::close(r.stdoutFd);
    if (rc) return -1;
    int code = -1;
    if (kwplat::waitProcess(pid, code)) return -1;
    if (errors) {
      std::ifstream f(err);
      *errors = std::string(std::istreambuf_iterator<char>(f), {});
    }
    return code;
  }
  int apohost(const std::string& in, const std::string& out, std::vector<std::string> extra = {},
              std::string* errors = nullptr) {
    std::vector<std::string> args = {"render", "--plugin", BRANDLE_PATH};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(in);
    args.push_back(out);
    return run(APOHOST_PROGRAM, args, errors);
  }
  int renderer(const std::string& in, const std::string& out, std::vector<std::string> extra) {
    std::vector<std::string> args = {"--data", KW_DATA_DIR, "--model", "Belk"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(in);
    args.push_back(out);
    return run(RENDER_PROGRAM, args);
  }

  std::string root_;
};

class PluginAgainstService : public PluginRunner {
 protected:
  void SetUp() override {
    if (!fs::exists(std::string(KW_DATA_DIR) + "/ZP3DSystem.bin")) GTEST_SKIP() << "no KEMAR data file was built";
    service_.start();
    if (HasFatalFailure()) return;
    root_ = service_.root();
    for (const char* d : {"/plugin", "/work"}) fs::create_directory(root_ + d);
  }
  void TearDown() override { service_.stop(); }
  void fence() { service_.fence(); }

  apohost::testing::ServiceOnDevsim service_;
  kwsim::testing::DevsimProcess& sim_ = service_.sim();
  KW::DataDispatcher& actor_ = service_.actor();
  apohost::testing::ServiceRecorder& lines_ = service_.lines();
};

TEST_F(PluginAgainstService, OutputEqualsTheOfflineRendererForTheSameSettings) {
  // 7.1 noise after a silent first block (the plug-in fades its first buffer in).
  const Wav input = noise(8, 48000, 7, -1, 480);
  ASSERT_TRUE(writeWav(path("in.wav"), input));
  // The plug-in scales 7.1 by 0.9 before the engine; the renderer gets that.
  ASSERT_TRUE(writeWav(path("in-scaled.wav"), scaled(input, 0.9f)));

  KW::Adv3dData adv;
  adv.AdvBodyMode = 0;
  adv.HeadSizeGroup = 1;  // the medium preset
  actor_.setAdv3dData(adv);
  actor_.setBypass3dSound(true);
  fence();
  std::string errors;
  ASSERT_EQ(apohost(path("in.wav"), path("bypass.wav"), {"--settle", "2000"}, &errors), 0) << errors;
  ASSERT_EQ(renderer(path("in-scaled.wav"), path("bypass-ref.wav"), {"--bypass"}), 0);
  Wav got, want;
  ASSERT_TRUE(readWav(path("bypass.wav"), got) && readWav(path("bypass-ref.wav"), want));
  EXPECT_EQ(maxDifference(got, want), 0.0) << "the bypass path is the engine's downmix, exactly";

  // The own engine chosen in a client: 3D through the service.
  actor_.setApoInstalledState(KW::ApoTypeInfo::ApoVelmora);
  fence();
  ASSERT_EQ(apohost(path("in.wav"), path("3d.wav"), {"--settle", "2000"}, &errors), 0) << errors;
  ASSERT_EQ(renderer(path("in-scaled.wav"), path("3d-ref.wav"), {"--head-preset", "1"}), 0);
  ASSERT_TRUE(readWav(path("3d.wav"), got) && readWav(path("3d-ref.wav"), want));
  EXPECT_LE(maxDifference(got, want), 1e-6);
  EXPECT_GT(maxDifference(got, scaled(got, 0.0f)), 0.01) << "not silence";
  Wav bypassed;
  ASSERT_TRUE(readWav(path("bypass.wav"), bypassed));
  EXPECT_GT(maxDifference(got, bypassed), 0.01) << "3D is not the downmix";

  // In place (one buffer for input and output) gives the same.
  ASSERT_EQ(apohost(path("in.wav"), path("3d-inplace.wav"), {"--settle", "2000", "--inplace"}, &errors), 0) << errors;
  Wav inPlace;
  ASSERT_TRUE(readWav(path("3d-inplace.wav"), inPlace));
  EXPECT_LE(maxDifference(inPlace, want), 1e-6);
}

TEST_F(PluginAgainstService, HeadTrackerSamplesTurnTheScene) {
  // The front-left loudspeaker alone.
  const Wav input = noise(8, 24000, 11, 0, 480);
  ASSERT_TRUE(writeWav(path("fl.wav"), input));
  actor_.setApoInstalledState(KW::ApoTypeInfo::ApoVelmora);
  fence();
  std::string errors;
  ASSERT_EQ(apohost(path("fl.wav"), path("still.wav"), {"--settle", "2000"}, &errors), 0) << errors;

  // The tracker streams once the plug-in subscribes.
  ASSERT_EQ(sim_.cli({"plug", "tracker", "1-2", "t1"}), 0);
  // A quarter turn about the tracker's own y axis, which the service's axis
  // correction makes the head's turn to the left (about the room's up axis).
  ASSERT_EQ(sim_.cli({"orient", "t1", "0.7071", "0", "0.7071", "0"}), 0);
  ASSERT_EQ(apohost(path("fl.wav"), path("turned.wav"), {"--settle", "3000"}, &errors), 0) << errors;
  Wav still, turned;
  ASSERT_TRUE(readWav(path("still.wav"), still) && readWav(path("turned.wav"), turned));
  const double ildStill = 10 * std::log10(energy(still.channel(0)) / energy(still.channel(1)));
  const double ildTurned = 10 * std::log10(energy(turned.channel(0)) / energy(turned.channel(1)));
  std::printf("ILD still %.2f dB, turned %.2f dB\n", ildStill, ildTurned);
  EXPECT_GT(ildStill, 3.0) << "front left is heard on the left";
  // Turned left by 90 degrees, the loudspeaker 30 degrees to the left is now
  // 60 degrees to the right: the right ear is the louder one.
  EXPECT_LT(ildTurned, -3.0) << "still " << ildStill << " dB, turned " << ildTurned << " dB";
}

TEST_F(PluginAgainstService, ThreeDSwitchReachesThePluginWhileItPlays) {
  // The host in this process, paced at the block clock; a listener of the
  // service hears the same push the plug-in does.
  ::setenv("KW_ZP3D_SettingsDir", KW_DATA_DIR, 1);
  KW::DataDispatcher listener{std::make_unique<KW::MsgIpcClient>()};
  KW::testing::CallbackRecorder heard;
  ASSERT_EQ(listener.addCallbacks(&heard), 0u);
  ASSERT_TRUE(heard.waitFor("onServiceConnected()", 20s));
  listener.subscribeBypass3dSound(true);
  actor_.setApoInstalledState(KW::ApoTypeInfo::ApoVelmora);
  fence();

  apohost::ApoHost host;
  std::string error;
  ASSERT_TRUE(host.load(BRANDLE_PATH, error)) << error;
  ASSERT_TRUE(host.start(8, apohost::kDefaultEndpointName, false, error)) << error;
  // Front left only: the downmix leaves the right ear silent, 3D does not.
  const Wav input = noise(8, 480, 3, 0);
  std::vector<float> out(960);
  auto rightEar = [&] {
    host.process(input.samples.data(), out.data(), 480);
    double e = 0;
    for (size_t i = 0; i < 480; ++i) e += double(out[2 * i + 1]) * out[2 * i + 1];
    return e;
  };
  auto next = std::chrono::steady_clock::now();
  bool threeD = false;
  for (int i = 0; i < 1000 && !threeD; ++i, std::this_thread::sleep_until(next += 10ms)) threeD = rightEar() > 1e-6;
  ASSERT_TRUE(threeD) << "the plug-in never got the own engine from the service";

  const size_t mark = heard.count();
  actor_.setBypass3dSound(true);
  ASSERT_TRUE(heard.waitFor("onBypass3dSoundReceived(true)", 20s, mark));
  // The listener has the push: the plug-in's client got it at the same time,
  // give or take the scheduling of two read threads.
  // The block clock starts again here: the wait above left it behind, and
  // blocks that only catch up would count no time at all.
  next = std::chrono::steady_clock::now();
  int blocks = 0;
  bool bypassed = false;
  for (; !bypassed && blocks < 100; std::this_thread::sleep_until(next += 10ms)) {
    ++blocks;
    bypassed = rightEar() == 0.0;
  }
  // One block in a quiet run; the two clients' read threads are scheduled
  // independently, which on a machine busy with other tests can cost a few.
  // How many is printed, not asserted: it measures the machine.
  std::printf("the plug-in followed the push after %d block(s)\n", blocks);
  EXPECT_TRUE(bypassed) << "the plug-in did not follow the push within a second of blocks";
  ASSERT_TRUE(host.stop(error)) << error;
  listener.detachCallbacks(&heard);
  ::unsetenv("KW_ZP3D_SettingsDir");
}

// The host's own stand-in service (--fake-service): no service, no simulator.
class PluginWithStandIn : public PluginRunner {
 protected:
  void SetUp() override {
    if (!fs::exists(std::string(KW_DATA_DIR) + "/ZP3DSystem.bin")) GTEST_SKIP() << "no KEMAR data file was built";
    std::string templ = (fs::temp_directory_path() / "kwstandin-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    root_ = templ;
    for (const char* d : {"/ipc", "/plugin", "/work"}) fs::create_directory(root_ + d);
    fs::permissions(root_ + "/ipc", fs::perms(0700));
    // 7.1 noise after a silent first block (the plug-in fades its first buffer in).
    ASSERT_TRUE(writeWav(path("in.wav"), noise(8, 24000, 21, -1, 480)));
    ASSERT_TRUE(writeWav(path("in-scaled.wav"), scaled(noise(8, 24000, 21, -1, 480), 0.9f)));
  }
  void TearDown() override {
    std::error_code ec;
    if (!root_.empty() && !HasFailure()) fs::remove_all(root_, ec);
  }
  std::string track(const std::string& name, const std::string& rows) {
    std::ofstream(path(name)) << "time,w,x,y,z\n" << rows;
    return path(name);
  }
};

TEST_F(PluginWithStandIn, TrackTurnsThePluginAsItTurnsTheOfflineRenderer) {
  // Rotations whose components the tracker's 14-bit fractions carry exactly,
  // so that the plug-in and the renderer get the same numbers.
  struct Case {
    const char* what;
    const char* row;
  } cases[] = {
      {"a third of a turn about a diagonal, every axis's sign and place", "0,0.5,-0.5,0.5,-0.5\n"},
      {"half a turn about the up axis", "0,0,0,0,1\n"},
  };
  ASSERT_EQ(renderer(path("in-scaled.wav"), path("still.wav"), {"--head-preset", "1"}), 0);
  Wav still;
  ASSERT_TRUE(readWav(path("still.wav"), still));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string csv = track("track.csv", c.row);
    std::string errors;
    ASSERT_EQ(apohost(path("in.wav"), path("got.wav"), {"--fake-service", csv, "--settle", "1000"}, &errors), 0)
        << errors;
    ASSERT_EQ(renderer(path("in-scaled.wav"), path("want.wav"), {"--head-preset", "1", "--orientation", csv}), 0);
    Wav got, want;
    ASSERT_TRUE(readWav(path("got.wav"), got) && readWav(path("want.wav"), want));
    EXPECT_LE(maxDifference(got, want), 1e-6);
    EXPECT_GT(maxDifference(got, still), 0.01) << "the track turned nothing";
  }
}

TEST_F(PluginWithStandIn, QuarterTurnLeftPutsTheFrontLeftSpeakerOnTheRightEar) {
  ASSERT_TRUE(writeWav(path("fl.wav"), noise(8, 24000, 11, 0, 480)));
  std::string errors;
  const std::string still = track("still.csv", "0,1,0,0,0\n");
  const std::string left = track("left.csv", "0,0.70710678,0,0,0.70710678\n");
  ASSERT_EQ(apohost(path("fl.wav"), path("still.wav"), {"--fake-service", still, "--settle", "1000"}, &errors), 0)
      << errors;
  ASSERT_EQ(apohost(path("fl.wav"), path("left.wav"), {"--fake-service", left, "--settle", "1000"}, &errors), 0)
      << errors;
  Wav a, b;
  ASSERT_TRUE(readWav(path("still.wav"), a) && readWav(path("left.wav"), b));
  const double ildStill = 10 * std::log10(energy(a.channel(0)) / energy(a.channel(1)));
  const double ildLeft = 10 * std::log10(energy(b.channel(0)) / energy(b.channel(1)));
  EXPECT_GT(ildStill, 3.0) << "front left is heard on the left";
  EXPECT_LT(ildLeft, -3.0) << "still " << ildStill << " dB, turned " << ildLeft << " dB";
}

TEST_F(PluginWithStandIn, RefusesABadTrackAndATakenPipeWithTheReason) {
  struct Case {
    const char* what;
    std::string track;
    const char* error;
  } cases[] = {
      {"no file", path("missing.csv"), "cannot read the orientation track"},
      {"a broken row", track("broken.csv", "0,1,0,0,0\n1,1,0,zero,0\n"), "line 3"},
      {"time going back", track("back.csv", "1,1,0,0,0\n0,1,0,0,0\n"), "time goes back"},
      {"no row", track("empty.csv", ""), "no orientation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string errors;
    EXPECT_EQ(apohost(path("in.wav"), path("out.wav"), {"--fake-service", c.track}, &errors), 1);
    EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(path("out.wav")));
  }
  // A service already serving these pipes: the stand-in does not take over.
  KW::testing::FakeService other;
  ASSERT_EQ(::setenv("KW_IPC_DIR", (root_ + "/ipc").c_str(), 1), 0);
  ASSERT_EQ(other.start(), 0u);
  std::string errors;
  EXPECT_EQ(apohost(path("in.wav"), path("out.wav"), {"--fake-service", track("t.csv", "0,1,0,0,0\n")}, &errors), 1);
  EXPECT_NE(errors.find("already running"), std::string::npos) << errors;
  other.stop();
  ::unsetenv("KW_IPC_DIR");
}

TEST(ApoHostAlone, RefusalsAndUnload) {
  apohost::ApoHost host;
  std::string error;
  EXPECT_FALSE(host.load("/nonexistent/libBrandle.so", error));
  EXPECT_NE(error.find("cannot load"), std::string::npos) << error;
  ASSERT_TRUE(host.load(BRANDLE_PATH, error)) << error;
  EXPECT_FALSE(host.start(4, apohost::kDefaultEndpointName, false, error));
  EXPECT_NE(error.find("4 channels refused"), std::string::npos) << error;
  EXPECT_TRUE(host.stop(error)) << error;
}

}  // namespace
