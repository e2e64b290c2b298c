// The live path against a private PulseAudio daemon: a 7.1 file played into
// the virtual sink comes out of the headset's sink as the offline renderer
// renders it, once the two are aligned in time.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "platform/audio/tests/private_pulse.h"
#include "tools/apohost/host.h"
#include "tools/apohost/live.h"
#include "tools/zp3d-render/tests/wav_util.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class LivePath : public kwtest::PrivatePulseDaemon {
 protected:
  std::vector<std::string> devices() const override {
    return {"module-null-sink sink_name=kw_hs rate=48000 format=float32le channels=2 "
            "sink_properties='device.description=\"KAV Velmora Belk Headset\"'"};
  }
  void SetUp() override {
    if (!fs::exists(std::string(KW_DATA_DIR) + "/ZP3DSystem.bin")) GTEST_SKIP() << "no KEMAR data file was built";
    PrivatePulseDaemon::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* d : {"/ipc", "/plugin"}) fs::create_directory(dir_ + d);
    fs::permissions(dir_ + "/ipc", fs::perms(0700));
    // The plug-in finds no service here: it stays on the bypass path.
    ::setenv("KW_IPC_DIR", (dir_ + "/ipc").c_str(), 1);
    for (const char* v : {"KW_REGISTRY_ROOT", "KW_TEMP_DIR", "KW_SERVICE_DIR"}) ::setenv(v, (dir_ + "/plugin").c_str(), 1);
    ::setenv("KW_ZP3D_SettingsDir", KW_DATA_DIR, 1);
    // The host unloads the plug-in, and FFTW with it: see CMakeLists.txt.
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  }
  bool sinkExists(const std::string& name) const {
    return runHere({"pactl", "list", "short", "sinks"}).find(name + "\t") != std::string::npos;
  }
  static int finish(pid_t pid, int sig) {
    if (pid <= 0) return -1;
    if (sig) kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(LivePath, PlayedIntoTheVirtualSinkIsHeardOnTheHeadsetAsRendered) {
  // 7.1 noise after a quarter second of silence, as raw float for the player.
  Wav input;
  input.channels = 8;
  const size_t silent = 12000, frames = 60000;
  input.samples.assign(frames * 8, 0.0f);
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> d(-0.2f, 0.2f);
  for (size_t i = silent; i < frames; ++i)
    for (size_t c = 0; c < 8; ++c) input.samples[i * 8 + c] = d(gen);
  {
    FILE* f = std::fopen((dir_ + "/in.raw").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(input.samples.data(), sizeof(float), input.samples.size(), f), input.samples.size());
    std::fclose(f);
  }
  Wav scaled = input;
  for (float& v : scaled.samples) v *= 0.9f;  // the plug-in's 7.1 gain
  ASSERT_TRUE(writeWav(dir_ + "/in-scaled.wav", scaled));
  runHere({RENDER_PROGRAM, "--data", KW_DATA_DIR, "--model", "Belk", "--bypass", dir_ + "/in-scaled.wav",
           dir_ + "/want.wav"});
  Wav want;
  ASSERT_TRUE(readWav(dir_ + "/want.wav", want)) << "the renderer made no reference";

  pid_t host = -1, recorder = -1;
  runHere({APOHOST_PROGRAM, "live", "--plugin", BRANDLE_PATH, "--sink", "kw_hs", "--seconds", "60"}, &host);
  const std::string virtualSink = apohost::virtualSinkName("kw_hs");
  bool up = false;
  for (int i = 0; i < 200 && !(up = sinkExists(virtualSink)); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(up) << "no virtual sink " << virtualSink;
  runHere({"parecord", "--file-format=wav", "--format=float32le", "--rate=48000", "--channels=2", "--latency-msec=20",
           "-d", "kw_hs.monitor", dir_ + "/got.wav"},
          &recorder);
  std::this_thread::sleep_for(300ms);
  runHere({"pacat", "--playback", "--raw", "--latency-msec=100", "--format=float32le", "--rate=48000", "--channels=8",
           "--channel-map=front-left,front-right,front-center,lfe,rear-left,rear-right,side-left,side-right", "-d",
           virtualSink, dir_ + "/in.raw"});
  std::this_thread::sleep_for(500ms);
  finish(recorder, SIGINT);
  EXPECT_EQ(finish(host, SIGTERM), 0) << "the host ends cleanly on a stop signal";
  EXPECT_FALSE(sinkExists(virtualSink)) << "the virtual sink goes with the host";

  Wav got;
  ASSERT_TRUE(readWav(dir_ + "/got.wav", got));
  ASSERT_EQ(got.channels, 2);
  // Block by block, in order: each 480-frame block of the offline render must
  // appear in the recording exactly (a loaded machine may let the sound
  // server insert a gap between blocks, never change one).
  size_t wantAt = 0;
  while (wantAt < want.frames() && std::fabs(want.samples[wantAt * 2]) < 1e-5f) ++wantAt;
  const size_t B = apohost::kBlockFrames;
  size_t at = 0, matched = 0, blocks = 0;
  for (size_t k = wantAt; k + B <= want.frames(); k += B, ++blocks) {
    // The first block may come after however long the player and the server
    // took to start; each later one within a second of the one before.
    const size_t searchEnd = matched == 0 ? got.frames() : at + 48000;
    for (size_t p = at; p + B <= got.frames() && p < searchEnd; ++p) {
      bool same = true;
      for (size_t i = 0; i < 2 * B && same; ++i) same = std::fabs(got.samples[p * 2 + i] - want.samples[k * 2 + i]) <= 1e-6f;
      if (same) {
        at = p + B;
        ++matched;
        break;
      }
    }
  }
  // An underrun of the 20 ms the host keeps queued on the headset's sink
  // splits a block with a gap of silence; on a machine busy with other tests
  // a few may. A wrong channel order, gain or path would match none.
  ASSERT_GT(blocks, 90u);
  std::printf("%zu of %zu blocks reached the headset exactly as rendered\n", matched, blocks);
  EXPECT_GE(matched * 10, blocks * 8) << matched << " of " << blocks << " blocks reached the headset as rendered";
}

}  // namespace
