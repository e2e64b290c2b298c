// The 3D switch from a client of the real service (on the device simulator)
// to the plug-in's audio: the first block after the plug-in's service client
// has taken a push already plays it, and a push that arrives while the
// plug-in cannot hand it over yet lands at a later block, the last one
// winning. The plug-in renders with the real engine and data.
//
// When the plug-in's client has taken a push is known exactly: a second
// object registered after the plug-in's own on the same client is called on
// the same read thread once the plug-in's slot has returned, and notes how
// many blocks had started by then. Every block that starts later must play
// the pushed state, whatever the machine's load; nothing here measures time.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "apo/src/tests/brandle_support.h"
#include "common/msg_ipc.h"
#include "platform/thread.h"
#include "tools/apohost/tests/service_on_devsim.h"

namespace {

using namespace brandletest;
using namespace std::chrono_literals;

constexpr uint32_t kChannels = 8;
constexpr uint32_t kFrames = 480;

// What a block of front-left noise sounds like: the plain path (the
// downmix, or the first two channels around the engine) leaves the right
// ear silent, the 3D path does not. A switch fades over the block that takes
// it over, so a block is heard as what it ends in: its last tenth, where
// what fades out is below a fortieth of its level.
enum class Heard : uint8_t { Plain, ThreeD };

std::string name(Heard h) { return h == Heard::Plain ? "plain" : "3D"; }

// The host's real-time thread: blocks of front-left noise through APOProcess
// at the block clock, each one's result kept for the checks made after the
// thread is joined.
class AudioThread {
 public:
  struct Block {
    Heard heard = Heard::Plain;
    uint32_t engineFrames = 0;  // the length the plug-in's engine was prepared for after it
  };

  // How the host hands a block to APOProcess: (object, in, out, frames,
  // flags, output property).
  using Process = void (*)(Brandle*, float*, float*, uint32_t, uint32_t, kwcom::APO_CONNECTION_PROPERTY*);

  AudioThread(Brandle* apo, Process process) : apo_(apo), process_(process) {
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> d(-0.25f, 0.25f);
    noise_.assign(size_t{kFrames} * kChannels, 0.0f);
    for (uint32_t i = 0; i < kFrames; ++i) noise_[size_t{i} * kChannels] = d(gen);
    input_.resize(noise_.size());
    output_.resize(size_t{kFrames} * 2);
    blocks_.resize(kMaxBlocks);
  }
  ~AudioThread() { stop(); }

  void start() {
    thread_ = kwplat::startThread([this] { run(); });
  }
  void stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // How many blocks have started; a block counted here pulls the service
  // values after the count was taken.
  uint64_t started() const { return started_.load(); }
  // Waits until `n` blocks have finished; false when they did not within a
  // generous bound (or the thread ran out of room).
  bool waitFinished(uint64_t n) {
    std::unique_lock l(lock_);
    return changed_.wait_for(l, 60s, [&] { return finished_ >= n; });
  }
  // Waits until a finished block from `from` on is one `match` accepts; its index.
  template <class Match>
  bool waitBlock(uint64_t from, uint64_t& index, Match match) {
    std::unique_lock l(lock_);
    return changed_.wait_for(l, 60s, [&] {
      for (uint64_t i = from; i < finished_; ++i)
        if (match(blocks_[i])) return index = i, true;
      return false;
    });
  }
  void setFrames(uint32_t frames) { frames_ = frames; }
  // Only once the thread is joined.
  uint64_t finished() const { return finished_; }
  const Block& block(uint64_t i) const { return blocks_[i]; }

 private:
  static constexpr size_t kMaxBlocks = 12000;  // two minutes of blocks

  void run() {
    auto next = std::chrono::steady_clock::now();
    while (!stopping_.load()) {
      const uint64_t i = started_.load();
      if (i >= kMaxBlocks) break;
      const uint32_t frames = frames_.load();
      // The plug-in scales its input in place: a fresh copy each block.
      std::copy(noise_.begin(), noise_.end(), input_.begin());
      started_.store(i + 1);
      process_(apo_, input_.data(), output_.data(), frames, BUFFER_VALID, nullptr);
      double left = 0, right = 0;
      for (uint32_t f = frames - frames / 10; f < frames; ++f) {
        left += double(output_[2 * size_t{f}]) * output_[2 * size_t{f}];
        right += double(output_[2 * size_t{f} + 1]) * output_[2 * size_t{f} + 1];
      }
      {
        std::lock_guard l(lock_);
        blocks_[i] = {right > 0.01 * left ? Heard::ThreeD : Heard::Plain, apo_->framesPerBuffer()};
        finished_ = i + 1;
      }
      changed_.notify_all();
      // A block late (a loaded machine) starts the clock again, never a burst.
      next += 10ms;
      const auto now = std::chrono::steady_clock::now();
      if (next < now) next = now;
      std::this_thread::sleep_until(next);
    }
  }

  Brandle* apo_;
  Process process_;
  std::vector<float> noise_, input_, output_;
  std::vector<Block> blocks_;
  std::atomic<uint64_t> started_{0};
  std::atomic<uint32_t> frames_{kFrames};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable changed_;
  uint64_t finished_ = 0;
};

// Registered after the plug-in's own callbacks on the plug-in's client: each
// 3D switch it hears has been taken by the plug-in already. It notes how many
// blocks had started by then.
class TakenPushes : public KW::IVelmoraCallbacks {
 public:
  struct Push {
    bool bypass;
    uint64_t blocksBefore;
  };
  explicit TakenPushes(const AudioThread& audio) : audio_(audio) {}
  void onBypass3dSoundReceived(bool bypass) override {
    {
      std::lock_guard l(lock_);
      pushes_.push_back({bypass, audio_.started()});
    }
    changed_.notify_all();
  }
  void onAdv3dDataReceived(const KW::Adv3dData& data) override {
    {
      std::lock_guard l(lock_);
      headSizeGroups_.push_back(data.HeadSizeGroup);
    }
    changed_.notify_all();
  }
  size_t count() {
    std::lock_guard l(lock_);
    return pushes_.size();
  }
  // Waits until the plug-in has taken head data of `group`.
  bool waitForHeadSizeGroup(int16_t group) {
    std::unique_lock l(lock_);
    return changed_.wait_for(l, 30s, [&] {
      return std::find(headSizeGroups_.begin(), headSizeGroups_.end(), group) != headSizeGroups_.end();
    });
  }
  // Waits for a push of `bypass` after the first `mark`; false when none came.
  bool waitFor(bool bypass, size_t mark, Push& push) {
    std::unique_lock l(lock_);
    return changed_.wait_for(l, 30s, [&] {
      for (size_t i = mark; i < pushes_.size(); ++i)
        if (pushes_[i].bypass == bypass) return push = pushes_[i], true;
      return false;
    });
  }

 private:
  const AudioThread& audio_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Push> pushes_;
  std::vector<int16_t> headSizeGroups_;
};

class PushFromService : public PluginWorld {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::string(KW_DATA_DIR) + "/ZP3DSystem.bin"))
      GTEST_SKIP() << "no KEMAR data file was built";
    PluginWorld::SetUp();
    ::setenv("KW_ZP3D_SettingsDir", KW_DATA_DIR, 1);
    // The real engine; engines built for another block length wait while a
    // test holds them back, so that the plug-in is caught preparing one.
    Brandle::setEngineFactory([this]() -> std::unique_ptr<IVelmora3D> {
      std::unique_lock l(buildLock_);
      if (holdBuilds_) {
        buildWaiting_ = true;
        buildChanged_.notify_all();
        buildChanged_.wait_for(l, 120s, [&] { return !holdBuilds_; });
      }
      return std::make_unique<ZP3DMagic>();
    });
    service_.start();
    if (HasFatalFailure()) return;
    // The own engine chosen, 3D on, before the plug-in asks for them.
    service_.actor().setApoInstalledState(KW::ApoTypeInfo::ApoVelmora);
    service_.actor().setBypass3dSound(false);
    service_.fence();
  }
  void TearDown() override {
    releaseBuilds();
    pipeClient_.reset();
    service_.stop();
    ::unsetenv("KW_ZP3D_SettingsDir");
    PluginWorld::TearDown();
  }
  KW::DataDispatcher* dispatcher() override { return pipeClient(); }

  // A locked 7.1 plug-in on a headset, connected to the service.
  Brandle* lockedPlugin() {
    Brandle* apo = newApo();
    EXPECT_EQ(initialize(apo), S_OK);
    EXPECT_EQ(lock(apo, kChannels, 2, kFrames), S_OK);
    return apo;
  }

  // Switches 3D in the actor (bypass on is plain) and waits until the
  // plug-in's client has taken the push; false when it never did.
  bool switchTo(Heard h, TakenPushes& taken, TakenPushes::Push& push) {
    const size_t mark = taken.count();
    service_.actor().setBypass3dSound(h == Heard::Plain);
    return taken.waitFor(h == Heard::Plain, mark, push);
  }

  // Starts the audio and waits until the plug-in plays 3D from the service's
  // values and has taken new head data. Those are taken under the values'
  // lock: once they are in, so are the answers the plug-in asked for on
  // connecting, and no message that would hold or wait for that lock is still
  // on its way. Empty, or what did not happen.
  std::string startSettled(AudioThread& audio, TakenPushes& taken) {
    audio.start();
    uint64_t first3d = 0;
    if (!audio.waitBlock(0, first3d, [](const AudioThread::Block& b) { return b.heard == Heard::ThreeD; }))
      return "the plug-in never played 3D from the service's values";
    headSizeGroup_ = static_cast<int16_t>(2 - headSizeGroup_);
    KW::Adv3dData head;
    head.HeadSizeGroup = headSizeGroup_;
    service_.actor().setAdv3dData(head);
    if (!taken.waitForHeadSizeGroup(headSizeGroup_)) return "new head data never reached the plug-in";
    return {};
  }

  void holdBuilds() {
    std::lock_guard l(buildLock_);
    holdBuilds_ = true;
    buildWaiting_ = false;
  }
  void releaseBuilds() {
    {
      std::lock_guard l(buildLock_);
      holdBuilds_ = false;
    }
    buildChanged_.notify_all();
  }
  bool waitForHeldBuild() {
    std::unique_lock l(buildLock_);
    return buildChanged_.wait_for(l, 60s, [&] { return buildWaiting_; });
  }

  apohost::testing::ServiceOnDevsim service_;
  std::mutex buildLock_;
  std::condition_variable buildChanged_;
  bool holdBuilds_ = false;
  bool buildWaiting_ = false;
  int16_t headSizeGroup_ = 0;  // the head data last sent
};

TEST_F(PushFromService, FirstBlockAfterThePluginTookTheSwitchPlaysIt) {
  Brandle* apo = lockedPlugin();
  AudioThread audio(apo, &PushFromService::process);
  TakenPushes taken(audio);
  ASSERT_EQ(pipeClient_->addCallbacks(&taken), 0u);

  struct Switch {
    Heard to;
    TakenPushes::Push push{};
    uint64_t sentAt = 0;  // blocks started before the actor sent it
  };
  std::vector<Switch> switches = {{Heard::Plain}, {Heard::ThreeD}, {Heard::Plain}, {Heard::ThreeD}};
  // Nothing below stops the test before the audio thread is joined.
  std::string failure = startSettled(audio, taken);
  for (Switch& s : switches) {
    if (!failure.empty()) break;
    s.sentAt = audio.started();
    if (!switchTo(s.to, taken, s.push))
      failure = std::string("the plug-in's client never took the switch to ") + name(s.to);
    // A few blocks of the new state before the next switch.
    else if (!audio.waitFinished(s.push.blocksBefore + 3))
      failure = "the audio thread stopped";
  }
  audio.stop();
  pipeClient_->detachCallbacks(&taken);
  release(apo);
  ASSERT_EQ(failure, "");

  for (size_t k = 0; k < switches.size(); ++k) {
    const Switch& s = switches[k];
    const uint64_t first = s.push.blocksBefore;
    const uint64_t end = k + 1 < switches.size() ? switches[k + 1].sentAt : audio.finished();
    SCOPED_TRACE(::testing::Message() << "switch " << k << " to " << name(s.to) << ": taken before block "
                                      << first << ", next switch sent before block " << end);
    ASSERT_LT(first, end);
    EXPECT_EQ(name(audio.block(first).heard), name(s.to)) << "the first block after the take-over";
    for (uint64_t i = first + 1; i < end; ++i)
      EXPECT_EQ(name(audio.block(i).heard), name(s.to)) << "block " << i << " left the switched state";
  }
}

// A push that arrives while the plug-in cannot hand it over to its audio
// thread yet: each row plays one state, sends switches into the obstacle and
// then clears it. The last switch (to plain) must be what plays from then on.
TEST_F(PushFromService, SwitchesDuringAHandOverLandLaterAndTheLastWins) {
  enum class Obstacle { HandOverLockHeld, EnginePreparing };
  struct Row {
    const char* what;
    Obstacle obstacle;
    Heard before;
    std::vector<Heard> during;
  } rows[] = {
      // A service message holds the values' lock: every block's take-over
      // fails until it is let go.
      {"the hand-over lock held",
       Obstacle::HandOverLockHeld,
       Heard::ThreeD,
       {Heard::Plain, Heard::ThreeD, Heard::Plain}},
      // The host changed its block length: the plug-in plays around its engine
      // until one of the new length is prepared, which must then get the
      // values the old one had, even though they are back where they were
      // (a fresh engine would play 3D).
      {"an engine of a new length being prepared",
       Obstacle::EnginePreparing,
       Heard::Plain,
       {Heard::ThreeD, Heard::Plain}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Brandle* apo = lockedPlugin();
    AudioThread audio(apo, &PushFromService::process);
    TakenPushes taken(audio);
    ASSERT_EQ(pipeClient_->addCallbacks(&taken), 0u);
    std::unique_lock<std::mutex> handOver(Brandle::callbacks()->lockForTests(), std::defer_lock);
    const uint32_t frames = row.obstacle == Obstacle::EnginePreparing ? kFrames / 2 : kFrames;

    uint64_t landed = 0;
    TakenPushes::Push push;
    std::string failure = startSettled(audio, taken);
    if (failure.empty() && row.before == Heard::Plain) {
      if (!switchTo(Heard::Plain, taken, push))
        failure = "the switch to plain was not taken";
      else if (!audio.waitFinished(push.blocksBefore + 3))
        failure = "the audio thread stopped";
    }
    if (failure.empty()) {
      if (row.obstacle == Obstacle::HandOverLockHeld) {
        handOver.lock();
      } else {
        holdBuilds();
        audio.setFrames(frames);
        if (!waitForHeldBuild()) failure = "the plug-in never asked for an engine of the new length";
      }
    }
    for (Heard h : row.during)
      if (failure.empty() && !switchTo(h, taken, push))
        failure = std::string("the switch to ") + name(h) + " was not taken";
    // A few blocks into the obstacle.
    if (failure.empty() && !audio.waitFinished(push.blocksBefore + 3)) failure = "the audio thread stopped";
    if (handOver.owns_lock()) handOver.unlock();
    releaseBuilds();
    // Where the values must have landed: with the lock let go, the first
    // block that starts now; with the engine prepared, the first block that
    // runs it (every earlier one ran the old length's engine or none).
    const uint64_t from = row.obstacle == Obstacle::EnginePreparing ? 0 : audio.started();
    if (failure.empty() &&
        !audio.waitBlock(from, landed, [&](const AudioThread::Block& b) { return b.engineFrames == frames; }))
      failure = "the engine of the new length was never taken into use";
    if (failure.empty() && !audio.waitFinished(landed + 4)) failure = "the audio thread stopped";
    audio.stop();
    pipeClient_->detachCallbacks(&taken);
    release(apo);
    ASSERT_EQ(failure, "");

    EXPECT_EQ(name(audio.block(landed).heard), name(Heard::Plain))
        << "block " << landed << ", the first after the obstacle to run the engine";
    for (uint64_t i = landed + 1; i < audio.finished(); ++i)
      EXPECT_EQ(name(audio.block(i).heard), name(Heard::Plain)) << "block " << i << " lost the last switch";
    // Back to 3D for the next row.
    service_.actor().setBypass3dSound(false);
    service_.fence();
  }
}

}  // namespace
