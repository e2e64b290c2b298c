// The live path against a private PulseAudio daemon: a 7.1 file played into
// the virtual sink comes out of the headset's sink as the offline renderer
// renders it, once the two are aligned in time: the downmix without a
// service, 3D with the host's stand-in service holding the head turned.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "platform/audio/tests/private_pulse.h"
#include "platform/registry/registry.h"
#include "platform/text.h"
#include "tools/apohost/host.h"
#include "tools/apohost/live.h"
#include "tools/apohost/tests/service_on_devsim.h"
#include "tools/zp3d-render/tests/wav_util.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// ThreadSanitizer's build renders 3D at two to three times real time, even on
// a busy machine, and the live path keeps up with that; but its host still
// stalls now and then and drops the blocks a stall made late, so a smaller
// share of the blocks must arrive exact (a wrong render matches none at all).
// The other builds render at five times real time or more: below three the
// machine is too loaded for them.
#if defined(__SANITIZE_THREAD__)
constexpr double kMinRealTimeFactor = 1.5;
constexpr size_t kMinMatchedPercent = 50;
#else
constexpr double kMinRealTimeFactor = 3.0;
constexpr size_t kMinMatchedPercent = 80;
#endif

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
    // The plug-in finds no service here, unless the host serves it itself
    // (--fake-service); without one it stays on the bypass path.
    ::setenv("KW_IPC_DIR", (dir_ + "/ipc").c_str(), 1);
    ::setenv("KW_SERVICE_UID", std::to_string(::geteuid()).c_str(), 1);
    for (const char* v : {"KW_REGISTRY_ROOT", "KW_TEMP_DIR", "KW_SERVICE_DIR"}) ::setenv(v, (dir_ + "/plugin").c_str(), 1);
    ::setenv("KW_ZP3D_SettingsDir", KW_DATA_DIR, 1);
  }
  void TearDown() override {
    if (host_ > 0) finish(host_, SIGTERM);
    PrivatePulseDaemon::TearDown();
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

  // 7.1 noise of peak `level` after a quarter second of silence: raw float
  // for the player in in.raw, and scaled by the plug-in's 7.1 gain for the
  // renderer in in-scaled.wav.
  void writeInput(float level = 0.2f) {
    Wav input;
    input.channels = 8;
    const size_t silent = 12000, frames = 60000;
    input.samples.assign(frames * 8, 0.0f);
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> d(-level, level);
    for (size_t i = silent; i < frames; ++i)
      for (size_t c = 0; c < 8; ++c) input.samples[i * 8 + c] = d(gen);
    FILE* f = std::fopen((dir_ + "/in.raw").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(input.samples.data(), sizeof(float), input.samples.size(), f), input.samples.size());
    std::fclose(f);
    for (float& v : input.samples) v *= 0.9f;
    ASSERT_TRUE(writeWav(dir_ + "/in-scaled.wav", input));
  }
  Wav render(const std::vector<std::string>& settings, const std::string& name, std::string* printed = nullptr) {
    std::vector<std::string> argv = {RENDER_PROGRAM, "--data", KW_DATA_DIR, "--model", "Belk"};
    argv.insert(argv.end(), settings.begin(), settings.end());
    argv.push_back(dir_ + "/in-scaled.wav");
    argv.push_back(dir_ + "/" + name);
    const std::string text = runHere(argv);
    if (printed) *printed = text;
    Wav w;
    EXPECT_TRUE(readWav(dir_ + "/" + name, w)) << "the renderer made no " << name;
    return w;
  }
  size_t streams(const char* kind) const {
    const std::string list = runHere({"pactl", "list", "short", kind});
    return static_cast<size_t>(std::count(list.begin(), list.end(), '\n'));
  }
  template <class F>
  bool waitUntil(F done) const {
    for (int i = 0; i < 400; ++i, std::this_thread::sleep_for(50ms))
      if (done()) return true;
    return false;
  }

  // Starts the live host (with `extra` arguments) and waits until both its
  // streams run: its recording of the virtual sink and its playback on the
  // headset's.
  // `registered`: the plug-in the registry names, as a user runs the host.
  void startHost(const std::vector<std::string>& extra, bool registered = false) {
    // The host's own margin, as a user runs it: the blocks an underrun splits
    // before the margin has widened to the machine are few (see
    // heardAsRendered).
    std::vector<std::string> argv = {APOHOST_PROGRAM, "live", "--sink", "kw_hs", "--seconds", "120"};
    if (!registered) argv.insert(argv.begin() + 2, {"--plugin", BRANDLE_PATH});
    argv.insert(argv.end(), extra.begin(), extra.end());
    runHere(argv, &host_);
    ASSERT_TRUE(waitUntil([&] { return sinkExists(virtualSink_); })) << "no virtual sink " << virtualSink_;
    ASSERT_TRUE(waitUntil([&] { return streams("source-outputs") >= 1 && streams("sink-inputs") >= 1; }))
        << "the host's streams did not start";
  }
  void stopHost() {
    EXPECT_EQ(finish(host_, SIGTERM), 0) << "the host ends cleanly on a stop signal";
    host_ = -1;
    // Its own account of the run (underruns, dropped blocks), from the log
    // the daemon's programs share.
    std::ifstream log(dir_ + "/daemon.log");
    for (std::string line; std::getline(log, line);)
      if (const size_t at = line.find("apohost:"); at != std::string::npos) std::printf("%s\n", line.c_str() + at);
    EXPECT_FALSE(sinkExists(virtualSink_)) << "the virtual sink goes with the host";
  }
  // Plays in.raw into the virtual sink while the headset's monitor is
  // recorded; the recording, or nothing when the recorder never ran.
  Wav playAndRecord(int attempt) {
    const std::string file = dir_ + "/got-" + std::to_string(attempt) + ".wav";
    const size_t before = streams("source-outputs");
    pid_t recorder = -1;
    runHere({"parecord", "--file-format=wav", "--format=float32le", "--rate=48000", "--channels=2",
             "--latency-msec=20", "-d", "kw_hs.monitor", file},
            &recorder);
    // The recording runs before the first frame is played.
    const bool recording = waitUntil([&] { return streams("source-outputs") > before; });
    if (recording)
      runHere({"pacat", "--playback", "--raw", "--latency-msec=100", "--format=float32le", "--rate=48000",
               "--channels=8",
               "--channel-map=front-left,front-right,front-center,lfe,rear-left,rear-right,side-left,side-right",
               "-d", virtualSink_, dir_ + "/in.raw"});
    // The tail: the margin queued on the headset and the recorder's own.
    std::this_thread::sleep_for(500ms);
    finish(recorder, SIGINT);
    Wav got;
    if (!recording || !readWav(file, got) || got.channels != 2) return Wav{};
    return got;
  }

  // The live host must render each block in well under its 10 ms while the
  // server, the recorder and other tests share the machine. A build that
  // renders 3D at less than kMinRealTimeFactor times real time falls ever
  // further behind and records gaps or nothing; the threads of the live path
  // still run in the bypass test. `stats`: what zp3d-render --stats printed.
  void skipUnlessFastEnough(const std::string& stats) {
#if defined(__SANITIZE_THREAD__)
    // Seen here: at PipeWire's graph period the host stalled for so long that
    // it dropped more blocks than it played, in every attempt.
    if (kwtest::pipeWireWanted()) GTEST_SKIP() << "ThreadSanitizer's build renders 3D too slowly for PipeWire's graph";
#endif
    const size_t factorAt = stats.find("real-time factor ");
    ASSERT_NE(factorAt, std::string::npos) << stats;
    const double factor = std::atof(stats.c_str() + factorAt + 17);
    if (factor < kMinRealTimeFactor) GTEST_SKIP() << "this build renders 3D at " << factor << " times real time only";
  }

  struct Match {
    size_t blocks = 0, matched = 0;
    float peak = 0;
  };
  // Block by block, in order: how many 480-frame blocks of `want` (from its
  // first sound on) appear in `got` within `tolerance`. The first may come
  // after however long the player and the server took to start, each later
  // one within a second of the one before: a loaded machine may let the
  // sound server insert a gap between blocks, never change one.
  static Match matchBlocks(const Wav& got, const Wav& want, float tolerance) {
    Match m;
    for (float v : got.samples) m.peak = std::max(m.peak, std::fabs(v));
    size_t wantAt = 0;
    while (wantAt < want.frames() && std::fabs(want.samples[wantAt * 2]) < 1e-5f) ++wantAt;
    const size_t B = apohost::kBlockFrames;
    size_t at = 0;
    for (size_t k = wantAt; k + B <= want.frames(); k += B, ++m.blocks) {
      const size_t searchEnd = m.matched == 0 ? got.frames() : at + 48000;
      for (size_t p = at; p + B <= got.frames() && p < searchEnd; ++p) {
        bool same = true;
        for (size_t i = 0; i < 2 * B && same; ++i)
          same = std::fabs(got.samples[p * 2 + i] - want.samples[k * 2 + i]) <= tolerance;
        if (same) {
          at = p + B;
          ++m.matched;
          break;
        }
      }
    }
    return m;
  }
  // Plays and records until at least kMinMatchedPercent of the blocks match,
  // three times at most: a loaded machine can starve a recording (silence) or
  // cut it. An underrun of the margin the host keeps queued on the headset's
  // sink splits a block with a gap of silence, and the host drops blocks that
  // a stall made late; some such blocks are allowed. A wrong channel order,
  // gain, path or head would match none in any attempt.
  Match heardAsRendered(const Wav& want, float tolerance, Wav* recording = nullptr) {
    Match best;
    for (int attempt = 1; attempt <= 3; ++attempt) {
      const Wav got = playAndRecord(attempt);
      const Match m = matchBlocks(got, want, tolerance);
      std::printf("attempt %d: %zu of %zu blocks reached the headset as rendered (recording's peak %.3f)\n", attempt,
                  m.matched, m.blocks, double(m.peak));
      if (m.matched >= best.matched) {
        best = m;
        if (recording) *recording = got;
      }
      if (m.blocks > 0 && m.matched * 100 >= m.blocks * kMinMatchedPercent) break;
    }
    return best;
  }

  // Waits until the host or its plug-in has written `line` to standard
  // error or the debugger output (the host's standard error, in the daemon's log) `times` times.
  bool pluginSaid(const std::string& line, size_t times = 1) const {
    return waitUntil([&] { return said(line) >= times; });
  }
  size_t said(const std::string& line) const {
    std::ifstream log(dir_ + "/daemon.log");
    const std::string text(std::istreambuf_iterator<char>(log), {});
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  }

  pid_t host_ = -1;
  const std::string virtualSink_ = apohost::virtualSinkName("kw_hs");
};

TEST_F(LivePath, PlayedIntoTheVirtualSinkIsHeardOnTheHeadsetAsRendered) {
  // No service: the plug-in stays on the bypass path, the engine's downmix,
  // which the server's float sinks carry bit for bit.
  writeInput();
  const Wav want = render({"--bypass"}, "want.wav");
  ASSERT_GT(want.frames(), 0u);
  startHost({});
  const Match m = heardAsRendered(want, 1e-6f);
  stopHost();
  ASSERT_GT(m.blocks, 90u);
  EXPECT_GE(m.matched * 100, m.blocks * kMinMatchedPercent)
      << m.matched << " of " << m.blocks << " blocks reached the headset as rendered";
}

TEST_F(LivePath, ThreeDIsHeardOnTheHeadsetAsTheOfflineRendererRendersIt) {
  // The host's stand-in service: the own engine, 3D on, a medium head, and
  // the head held turned (a third of a turn about a diagonal) by the track.
  writeInput();
  const std::string track = dir_ + "/track.csv";
  std::ofstream(track) << "time,w,x,y,z\n0,0.5,-0.5,0.5,-0.5\n";
  std::string stats;
  const Wav want = render({"--head-preset", "1", "--orientation", track, "--stats"}, "want.wav", &stats);
  const Wav still = render({"--head-preset", "1"}, "still.wav");
  ASSERT_GT(want.frames(), 0u);
  skipUnlessFastEnough(stats);
  if (IsSkipped() || HasFatalFailure()) return;
  startHost({"--fake-service", track});
  // The live host's blocks start wherever the server's first chunk fell, not
  // at the file's first frame as the renderer's do, so the convolution's FFT
  // blocks may cut the signal elsewhere and round the same sums in another
  // order; the server's float sinks add nothing (runs here matched within
  // 1e-7). 1e-4 leaves room for that rounding and is far below what another
  // head orientation changes: the unturned head's render differs by more than
  // 0.03 in every block.
  Wav got;
  const Match m = heardAsRendered(want, 1e-4f, &got);
  stopHost();
  ASSERT_GT(m.blocks, 90u);
  EXPECT_GE(m.matched * 100, m.blocks * kMinMatchedPercent)
      << m.matched << " of " << m.blocks << " blocks reached the headset as rendered";
  // The same tolerance does not take the unturned head's render for it.
  const Match wrong = matchBlocks(got, still, 1e-4f);
  EXPECT_LE(wrong.matched * 10, wrong.blocks) << wrong.matched << " blocks matched the unturned head too";
}

// The headset unplugged while the host runs: its sink goes away and comes
// back. The host keeps its virtual sink, waits, and plays on the headset's
// sink again as soon as it is back.
TEST_F(LivePath, HostWaitsForTheHeadsetsSinkAndPlaysOnItAgain) {
  writeInput();
  const Wav want = render({"--bypass"}, "want.wav");
  ASSERT_GT(want.frames(), 0u);
  startHost({});
  auto headsetModule = [&]() -> std::string {
    const std::string list = runHere({"pactl", "list", "short", "modules"});
    for (size_t at = 0, end; at < list.size(); at = end + 1) {
      end = list.find('\n', at);
      if (end == std::string::npos) end = list.size();
      const std::string line = list.substr(at, end - at);
      if (line.find("sink_name=kw_hs ") != std::string::npos) return line.substr(0, line.find('\t'));
    }
    return "";
  };
  const std::string module = headsetModule();
  ASSERT_FALSE(module.empty()) << runHere({"pactl", "list", "short", "modules"});
  runHere({"pactl", "unload-module", module});
  ASSERT_TRUE(waitUntil([&] { return !sinkExists("kw_hs"); })) << "the headset's sink stayed";
  ASSERT_TRUE(pluginSaid("the sink kw_hs went away")) << "the host did not notice";
  // A moment without the headset: the host goes on, with its virtual sink.
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(::waitpid(host_, nullptr, WNOHANG), 0) << "the host ended";
  EXPECT_TRUE(sinkExists(virtualSink_));

  runHere({"pactl", "load-module", "module-null-sink", "sink_name=kw_hs", "rate=48000", "format=float32le",
           "channels=2", "sink_properties='device.description=\"KAV Velmora Belk Headset\"'"});
  ASSERT_TRUE(waitUntil([&] { return sinkExists("kw_hs"); })) << "the headset's sink did not come back";
  ASSERT_TRUE(pluginSaid("playing on kw_hs again")) << "the host did not resume";
  const Match m = heardAsRendered(want, 1e-6f);
  stopHost();
  ASSERT_GT(m.blocks, 90u);
  EXPECT_GE(m.matched * 100, m.blocks * kMinMatchedPercent)
      << m.matched << " of " << m.blocks << " blocks reached the headset as rendered after it came back";
}

// The host stalled (stopped and continued, as a loaded machine may hold it)
// while a click plays into the virtual sink every half second: the sink
// played on meanwhile, and the path's latency afterwards is what it was, or
// wider by the margin's steps (a quarter block each) if jitter widened it,
// never by a fraction of a block that a late restart happened to leave: the
// clicks reach the headset's sink half a second apart to the frame, or whole
// margin steps apart.
TEST_F(LivePath, StallsOfTheHostLeaveTheLatencyWhereItWas) {
  constexpr size_t kGap = 24000, kClicks = 12, kStep = apohost::kBlockFrames / 4;
  {
    std::vector<float> clicks((kClicks * kGap + 12000) * 8, 0.0f);
    for (size_t k = 0; k < kClicks; ++k) clicks[(12000 + k * kGap) * 8] = 0.5f;  // front left
    FILE* f = std::fopen((dir_ + "/in.raw").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(clicks.data(), sizeof(float), clicks.size(), f), clicks.size());
    std::fclose(f);
  }
  // PipeWire moves a stream whose client it found starved (the player, the
  // recorder or the host) by whole graph periods: those are on the grid too.
  long period = 0;
  if (const char* quantum = std::getenv("KW_TEST_PIPEWIRE_MIN_QUANTUM"); quantum && kwtest::pipeWireWanted())
    period = std::atol(quantum);
  auto onGrid = [&](long d) { return d % static_cast<long>(kStep) == 0 || (period > 0 && d % period == 0); };
  startHost({});
  if (HasFatalFailure()) return;
  const pid_t host = host_;
  std::vector<long> best;
  size_t offGrid = 0;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    // Four stalls of 150 ms, longer than the margin, between the clicks.
    std::atomic<bool> stop{false};
    std::thread staller([&] {
      std::this_thread::sleep_for(1200ms);
      for (int i = 0; i < 4 && !stop; ++i) {
        kill(host, SIGSTOP);
        std::this_thread::sleep_for(150ms);
        kill(host, SIGCONT);
        std::this_thread::sleep_for(1000ms);
      }
    });
    const Wav got = playAndRecord(attempt);
    stop = true;
    staller.join();
    kill(host, SIGCONT);
    // Where each click starts on the headset (left channel), and how far
    // each is from the one before beyond the half second.
    std::vector<long> shifts;
    long last = -1;
    for (size_t i = 0; i < got.frames(); ++i) {
      if (std::fabs(got.samples[i * 2]) < 1e-3f) continue;
      // A click that fell into a stall may be gone with the late sound:
      // the distance is taken to the nearest whole number of half seconds.
      if (last >= 0) {
        const long d = static_cast<long>(i) - last, gap = static_cast<long>(kGap);
        shifts.push_back(d - (d + gap / 2) / gap * gap);
      }
      last = static_cast<long>(i);
      i += kGap / 2;  // past this click's tail
    }
    offGrid = 0;
    for (long d : shifts) offGrid += !onGrid(d);
    std::printf("attempt %d: %zu of %zu clicks heard, shifts from one to the next (frames):", attempt,
                shifts.size() + 1, kClicks);
    for (long d : shifts) std::printf(" %ld", d);
    std::printf("\n");
    best = shifts;
    // A starved player or recorder may move the clicks on its own, or lose
    // them: another attempt.
    if (shifts.size() + 5 >= kClicks && offGrid == 0) break;
  }
  stopHost();
  ASSERT_GE(best.size() + 5, kClicks) << "more clicks were lost than the stalls account for";
  EXPECT_EQ(offGrid, 0u) << "a stall moved the latency by a fraction of a margin step";
  // Shorter it may get (whole blocks of a queue found too long are dropped),
  // longer by no more than the margin's widening (or a server's period).
  long total = 0;
  for (long d : best) total += d;
  EXPECT_LE(total, std::max(static_cast<long>(apohost::kBlockFrames), period)) << "the latency grew over the stalls";
}

// The same path with the real service on the device simulator in place of
// the host's stand-in: the plug-in in the live host is one more client of it.
class LivePathAgainstService : public LivePath {
 protected:
  void SetUp() override {
    LivePath::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    service_.start();
  }
  void TearDown() override {
    if (host_ > 0) finish(host_, SIGTERM);
    host_ = -1;
    service_.stop();
    LivePath::TearDown();
  }

  static float peakOf(const Wav& w) {
    float peak = 0;
    for (float v : w.samples) peak = std::max(peak, std::fabs(v));
    return peak;
  }

  apohost::testing::ServiceOnDevsim service_{dir_};
};

TEST_F(LivePathAgainstService, ThreeDChosenInAClientAndTheTrackersTurnAreHeardAsRendered) {
  // Quiet enough that the engine's peak limiter never acts: once it has, its
  // gain takes a second or two to come back exactly to unity, so the start of
  // the next burst would depend on how long ago the last one ended, whereas
  // the renderer's limiter starts at unity.
  writeInput(0.1f);
  std::string stats;
  const Wav still = render({"--head-preset", "1", "--stats"}, "still.wav", &stats);
  ASSERT_GT(still.frames(), 0u);
  ASSERT_LT(peakOf(still), 0.9f) << "the limiter acted";
  skipUnlessFastEnough(stats);
  if (IsSkipped() || HasFatalFailure()) return;

  // A client chooses the own engine and a medium head, as the desktop
  // program does, before the plug-in exists.
  KW::DataDispatcher& actor = service_.actor();
  KW::Adv3dData adv;
  adv.AdvBodyMode = 0;
  adv.HeadSizeGroup = 1;
  actor.setAdv3dData(adv);
  actor.setApoInstalledState(KW::ApoTypeInfo::ApoVelmora);
  service_.fence();
  startHost({});
  // The plug-in asks the service for its values once connected. The head
  // size follows the engine's choice on the same connection, a moment later
  // and well before the noise after the clip's quarter second of silence.
  ASSERT_TRUE(pluginSaid("->onApoInstalledStateReceived()")) << "the plug-in never heard from the service";

  Wav heardStill;
  const Match m = heardAsRendered(still, 1e-4f, &heardStill);
  ASSERT_GT(m.blocks, 90u);
  EXPECT_GE(m.matched * 100, m.blocks * kMinMatchedPercent) << m.matched << " of " << m.blocks
                                          << " blocks reached the headset as the unturned head's render";

  // The simulator's tracker turned a third of a turn about a diagonal (every
  // axis's sign and place) while the host runs: the service streams the turn
  // to the plug-in, which turns the scene. The
  // renderer gets the same sample in room axes (the plug-in hands the engine
  // (w, x, z, -y) of it, the renderer the conjugate of the room's rotation).
  const std::optional<KW::HeadTrackingSample> s = service_.turnTracker(0.5f, -0.5f, 0.5f, -0.5f);
  ASSERT_TRUE(s) << "no turned head-tracking sample came from the service";
  // The plug-in holds the last turn it got; the stream of identical samples,
  // through a sanitized service and simulator, would only load the machine
  // the live host shares.
  ASSERT_EQ(service_.sim().cli({"unplug", "t1"}), 0);
  const std::string track = dir_ + "/track.csv";
  {
    std::ofstream csv(track);
    csv.precision(9);
    csv << "time,w,x,y,z\n0," << s->w << "," << -s->x << "," << -s->z << "," << s->y << "\n";
  }
  const Wav turned = render({"--head-preset", "1", "--orientation", track}, "turned.wav");
  ASSERT_EQ(turned.frames(), still.frames());
  ASSERT_LT(peakOf(turned), 0.9f) << "the limiter acted";
  Wav heardTurned;
  const Match t = heardAsRendered(turned, 1e-4f, &heardTurned);
  stopHost();
  ASSERT_GT(t.blocks, 90u);
  EXPECT_GE(t.matched * 100, t.blocks * kMinMatchedPercent) << t.matched << " of " << t.blocks
                                          << " blocks reached the headset as the turned head's render";
  // The turn changed what is heard: neither recording passes for the other
  // head's render with the same tolerance.
  const Match stillAsTurned = matchBlocks(heardStill, turned, 1e-4f);
  const Match turnedAsStill = matchBlocks(heardTurned, still, 1e-4f);
  EXPECT_LE(stillAsTurned.matched * 10, stillAsTurned.blocks) << stillAsTurned.matched << " blocks";
  EXPECT_LE(turnedAsStill.matched * 10, turnedAsStill.blocks) << turnedAsStill.matched << " blocks";
}

// As a user sets it up: the plug-in registered on a fresh registry root (no
// folder handed to it any other way), the live host started with the plug-in
// the registry names, and 3D switched on by a client of the real service
// while it plays: the noise is heard as the 3D render, not as the downmix,
// and the plug-in never reports missing data.
TEST_F(LivePathAgainstService, RegisteredPluginFindsItsDataAndPlays3dWhenSwitchedOn) {
  ::unsetenv("KW_ZP3D_SettingsDir");
  struct Restore {
    ~Restore() { ::setenv("KW_ZP3D_SettingsDir", KW_DATA_DIR, 1); }
  } restore;
  const std::string registration = runHere({APOHOST_PROGRAM, "register", BRANDLE_PATH});
  EXPECT_EQ(registration.find("3D sound unavailable"), std::string::npos) << registration;
  {
    namespace reg = kwplat::reg;
    reg::UniqueKey k;
    ASSERT_EQ(reg::openKey(reg::LocalMachine, u"SOFTWARE\\KAV\\ZP3D", reg::KeyRead, k.put()), 0u);
    char16_t text[1024] = {};
    uint32_t size = sizeof text - 2, type = 0;
    ASSERT_EQ(reg::queryValue(k.get(), u"SettingsDir", &type, reinterpret_cast<uint8_t*>(text), &size), 0u);
    EXPECT_EQ(kwplat::toUtf8(text), fs::canonical(KW_DATA_DIR).string()) << "SettingsDir: the data beside the library";
  }
  writeInput(0.1f);
  std::string stats;
  const Wav threeD = render({"--head-preset", "1", "--stats"}, "3d.wav", &stats);
  const Wav downmix = render({"--bypass"}, "downmix.wav");
  ASSERT_GT(threeD.frames(), 0u);
  skipUnlessFastEnough(stats);
  if (IsSkipped() || HasFatalFailure()) return;

  startHost({}, true);
  ASSERT_TRUE(pluginSaid("->onApoInstalledStateReceived()")) << "the plug-in never heard from the service";
  KW::DataDispatcher& actor = service_.actor();
  KW::Adv3dData adv;
  adv.AdvBodyMode = 0;
  adv.HeadSizeGroup = 1;
  actor.setAdv3dData(adv);
  actor.setApoInstalledState(KW::ApoTypeInfo::ApoVelmora);
  service_.fence();
  ASSERT_TRUE(pluginSaid("->onApoInstalledStateReceived()", 2)) << "the switch never reached the plug-in";

  Wav heard;
  const Match m = heardAsRendered(threeD, 1e-4f, &heard);
  stopHost();
  ASSERT_GT(m.blocks, 90u);
  EXPECT_GE(m.matched * 100, m.blocks * kMinMatchedPercent)
      << m.matched << " of " << m.blocks << " blocks reached the headset as the 3D render";
  const Match asDownmix = matchBlocks(heard, downmix, 1e-4f);
  EXPECT_LE(asDownmix.matched * 10, asDownmix.blocks) << asDownmix.matched << " blocks were the downmix";
  EXPECT_EQ(said("not found"), 0u) << "the plug-in missed its data";
  EXPECT_EQ(said("3D sound unavailable"), 0u);
}

}  // namespace
