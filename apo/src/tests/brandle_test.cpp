// The APO object: initialisation, format locking, the per-buffer work, the
// routing by the service's values and the fault guard, against a recording
// engine.
#include <dlfcn.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "apo/src/brandle_diagnostics.h"
#include "apo/src/brandle_module.h"
#include "modules/crashhandler/crash_handler.h"
#include "platform/text.h"
#include "platform/debug_output.h"
#include "platform/ids.h"
#include "platform/registry/registry.h"
#include "platform/testing/faults.h"
#include "platform/thread.h"
#include "tools/dumpcheck/minidump_reader.h"
#include "apo/src/tests/brandle_support.h"

namespace {

using namespace brandletest;
namespace fs = std::filesystem;

using Apo = PluginWorld;

TEST_F(Apo, InitializeTable) {
  const HRESULT notFound = hr(0x80070490);
  struct Row {
    const char* what;
    uint32_t size;
    GUID mode;
    DeviceCollectionFaults faults;
    const char16_t* name;
    HRESULT result;
    uint32_t headphoneType;
  } rows[] = {
      {"88 bytes", 88, AUDIO_SIGNALPROCESSINGMODE_DEFAULT, {}, u"KAV Velmora Belk Headset", S_OK, 2},
      {"56 bytes", 56, AUDIO_SIGNALPROCESSINGMODE_NOTIFICATION, {}, u"KAV Velmora Belk Headset", S_OK, 2},
      {"64 bytes", 64, AUDIO_SIGNALPROCESSINGMODE_DEFAULT, {}, u"KAV Velmora Belk Headset", E_INVALIDARG, 2},
      {"notification mode", 88, AUDIO_SIGNALPROCESSINGMODE_NOTIFICATION, {}, u"x", E_INVALIDARG, 2},
      {"movie mode", 88, AUDIO_SIGNALPROCESSINGMODE_MOVIE, {}, u"x", S_OK, 2},
      {"no device", 88, AUDIO_SIGNALPROCESSINGMODE_RAW, {notFound, S_OK, S_OK}, u"x", notFound, 2},
      {"no topology", 88, AUDIO_SIGNALPROCESSINGMODE_RAW, {S_OK, E_NOINTERFACE, S_OK}, u"x", E_NOINTERFACE, 2},
      {"no connector", 88, AUDIO_SIGNALPROCESSINGMODE_RAW, {S_OK, S_OK, E_INVALIDARG}, u"x", E_INVALIDARG, 2},
      {"Cindra after other words", 88, AUDIO_SIGNALPROCESSINGMODE_MEDIA, {}, u"Speakers (x KAV Velmora Cindra)", S_OK,
       3},
      {"capitals match nothing", 88, AUDIO_SIGNALPROCESSINGMODE_MEDIA, {}, u"KAV VELMORA CINDRA", S_OK, 2},
      {"Arvo", 88, AUDIO_SIGNALPROCESSINGMODE_SPEECH, {}, u"KAV Velmora Arvo", S_OK, 1},
      {"Dask", 88, AUDIO_SIGNALPROCESSINGMODE_COMMUNICATIONS, {}, u"KAV Velmora Dask", S_OK, 4},
      {"Evrin", 88, AUDIO_SIGNALPROCESSINGMODE_DEFAULT, {}, u"KAV Velmora Evrin Headset", S_OK, 5},
  };
  for (const Row& r : rows) {
    Brandle* apo = newApo();
    EXPECT_EQ(initialize(apo, r.name, r.faults, r.mode, r.size), r.result) << r.what;
    EXPECT_EQ(apo->initialized(), r.result == S_OK) << r.what;
    EXPECT_EQ(apo->headphoneType(), r.headphoneType) << r.what;
    if (r.result == S_OK) {
      EXPECT_EQ(initialize(apo), APOERR_ALREADY_INITIALIZED) << r.what;
    }
    release(apo);
  }
  EXPECT_EQ(liveEndpointObjects(), 0) << "device, topology and connector are released";

  Brandle* apo = newApo();
  uint8_t byte = 0;
  EXPECT_EQ(apo->Initialize(4, nullptr), E_POINTER);
  EXPECT_EQ(apo->Initialize(0, &byte), E_INVALIDARG);
  EXPECT_EQ(apo->Initialize(0, nullptr), E_INVALIDARG);
  release(apo);
}

TEST_F(Apo, FailedInitializeKeepsNoExtraReferences) {
  MemoryPropertyStore* store = MemoryPropertyStore::create();
  store->failWith(E_FAIL);  // the endpoint guid cannot be read
  Brandle* apo = newApo();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(initialize(apo, {}, {}, AUDIO_SIGNALPROCESSINGMODE_DEFAULT, 88, store), E_FAIL);
  // Two holders in the object (endpoint and effects stores) at most, not two per try.
  EXPECT_EQ(store->references(), 3u);
  release(apo);
  EXPECT_EQ(store->references(), 1u);
  store->Release();
}

TEST_F(Apo, LockTableAndEngineSetUp) {
  struct Row {
    uint32_t channels;
    HRESULT result;
    uint32_t layout;
    float gain;
  } rows[] = {
      {1, S_OK, kLayoutStereo, 1.0f}, {2, S_OK, kLayoutStereo, 1.0f}, {4, E_FAIL, kLayoutNone, 1.0f},
      {6, S_OK, kLayout51, 0.9f},     {8, S_OK, kLayout71, 0.9f},
  };
  for (const Row& r : rows) {
    Brandle* apo = newApo();
    ASSERT_EQ(initialize(apo), S_OK);
    HNSTIME latency = 0;
    EXPECT_EQ(apo->GetLatency(&latency), APOERR_ALREADY_UNLOCKED);
    engineLog_.take();
    EXPECT_EQ(lock(apo, r.channels), r.result) << r.channels;
    EXPECT_EQ(apo->layout(), r.layout) << r.channels;
    EXPECT_EQ(apo->inputGain(), r.gain) << r.channels;
    EXPECT_EQ(apo->isLocked(), r.result == S_OK) << "a refused layout leaves the object unlocked";
    if (r.result == S_OK) {
      EXPECT_EQ(apo->GetLatency(&latency), S_OK);
      EXPECT_EQ(latency, 200000);
      const std::vector<std::string> want = {"init 48000 480 2 " + std::to_string(r.layout), "setHeadphoneType 2",
                                             "setHeadOrientation 1.00 0.00 0.00 0.00"};
      EXPECT_EQ(engineLog_.take(), want);
      EXPECT_EQ(apo->UnlockForProcess(), S_OK);
      EXPECT_EQ(apo->UnlockForProcess(), S_OK) << "always S_OK";
    }
    EXPECT_EQ(apo->GetLatency(nullptr), E_POINTER);
    release(apo);
  }
  Brandle* apo = newApo();
  ASSERT_EQ(initialize(apo), S_OK);
  EXPECT_EQ(lock(apo, 2, 2, 441, 44100.0f), APOERR_FORMAT_NOT_SUPPORTED) << "the engine is built for 48 kHz";
  release(apo);
}

class Processing : public Apo {
 protected:
  Brandle* start(uint32_t channels) {
    Brandle* apo = newApo();
    EXPECT_EQ(initialize(apo), S_OK);
    EXPECT_EQ(lock(apo, channels), S_OK);
    engineLog_.take();
    return apo;
  }
};

TEST_F(Processing, MonoIsSpreadInPlaceAndSeparately) {
  for (bool inPlace : {false, true}) {
    Brandle* apo = start(1);
    std::vector<float> warm(480 * 2, 0.0f), warmOut(480 * 2);
    process(apo, warm.data(), warmOut.data(), 480);  // takes the fade
    std::vector<float> buffer(480 * 2, -1.0f), out(480 * 2, -1.0f);
    for (uint32_t i = 0; i < 480; ++i) buffer[i] = i % 2 ? 0.5f : -0.25f;
    process(apo, buffer.data(), inPlace ? buffer.data() : out.data(), 480);
    std::lock_guard l(engineLog_.lock);
    ASSERT_EQ(engineLog_.channels, 2u);
    for (uint32_t i = 0; i < 480; ++i) {
      const float want = 0.707f * (i % 2 ? 0.5f : -0.25f);
      ASSERT_EQ(engineLog_.lastInput[2 * i], want) << i << (inPlace ? " in place" : "");
      ASSERT_EQ(engineLog_.lastInput[2 * i + 1], want) << i << (inPlace ? " in place" : "");
    }
    release(apo);
  }
}

TEST_F(Processing, GainAndFadeOfTheFirstBufferOnly) {
  Brandle* apo = start(8);
  std::vector<float> in(480 * 8, 1.0f), out(480 * 2);
  process(apo, in.data(), out.data(), 480);
  {
    std::lock_guard l(engineLog_.lock);
    EXPECT_EQ(engineLog_.lastInput[0], 0.0f);
    for (uint32_t i = 0; i < 480; ++i)
      ASSERT_FLOAT_EQ(engineLog_.lastInput[8 * i + 7], static_cast<float>(i) / 480.0f * 0.9f) << i;
    EXPECT_NEAR(engineLog_.lastInput[8 * 479], 0.9f * 479.0f / 480.0f, 1e-6);
  }
  std::fill(in.begin(), in.end(), 1.0f);
  process(apo, in.data(), out.data(), 480);
  {
    std::lock_guard l(engineLog_.lock);
    for (float v : engineLog_.lastInput) ASSERT_EQ(v, 0.9f);
  }
  release(apo);
}

TEST_F(Processing, FrameCountChangesAndUnusableBuffers) {
  Brandle* apo = start(2);
  std::vector<float> in(480 * 2, 0.25f), out(480 * 2, 7.0f);
  process(apo, in.data(), out.data(), 480);  // takes the fade
  EXPECT_EQ(engineLog_.take(), std::vector<std::string>{"process bypass"});
  {
    std::lock_guard l(engineLog_.lock);
    engineLog_.initThreads.clear();
  }

  // A new length: this buffer plays around the engine (the first two
  // channels), and the engine for it is prepared on another thread.
  APO_CONNECTION_PROPERTY prop{};
  std::vector<float> in441(441 * 2);
  for (size_t i = 0; i < in441.size(); ++i) in441[i] = i % 2 ? 0.5f : -0.25f;
  std::copy(in441.begin(), in441.end(), in.begin());
  process(apo, in.data(), out.data(), 441, BUFFER_VALID, &prop);
  EXPECT_EQ(prop.u32ValidFrameCount, 441u);
  for (size_t i = 0; i < in441.size(); ++i) ASSERT_EQ(out[i], in441[i]) << i;
  // Then the prepared engine takes the buffers of the new length over.
  bool taken = false;
  for (int i = 0; i < 3000 && !taken; ++i) {
    std::copy(in441.begin(), in441.end(), in.begin());
    process(apo, in.data(), out.data(), 441, BUFFER_VALID, &prop);
    const auto calls = engineLog_.take();
    taken = std::find(calls.begin(), calls.end(), "process bypass") != calls.end();
    if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(taken) << "no engine of 441 frames took over";
  {
    std::lock_guard l(engineLog_.lock);
    EXPECT_EQ(engineLog_.frames, 441u);
    ASSERT_FALSE(engineLog_.initThreads.empty());
    for (const auto& t : engineLog_.initThreads) EXPECT_NE(t, std::this_thread::get_id()) << "prepared on the audio thread";
  }
  // Its first block fades in from the downmix that played meanwhile; the
  // next is the engine's own output.
  std::copy(in441.begin(), in441.end(), in.begin());
  process(apo, in.data(), out.data(), 441, BUFFER_VALID, &prop);
  EXPECT_EQ(out[0], 2.0f * in441[0]) << "the engine's own output";
  engineLog_.take();
  EXPECT_EQ(Brandle::buffersPerSecond(), 108);
  EXPECT_EQ(apo->framesPerBuffer(), 441u);

  // A buffer longer than the lock cannot be processed, and the output holds
  // only the lock's frames: those are silenced and the buffer marked silent,
  // never left with stale samples marked valid.
  struct Row {
    const char* what;
    uint32_t frames, flags, outFlags;
    float outSample;
  } rows[] = {
      {"silent flags", 441, BUFFER_SILENT, BUFFER_SILENT, 7.0f},
      {"invalid flags", 441, BUFFER_INVALID, BUFFER_INVALID, 7.0f},
      {"no frames", 0, BUFFER_VALID, BUFFER_VALID, 7.0f},
      {"more than locked for", 481, BUFFER_VALID, BUFFER_SILENT, 0.0f},
  };
  for (const Row& r : rows) {
    std::fill(out.begin(), out.end(), 7.0f);
    std::fill(in.begin(), in.end(), 0.25f);
    prop = {};
    process(apo, in.data(), out.data(), r.frames, r.flags, &prop);
    EXPECT_TRUE(engineLog_.take().empty()) << r.what;
    EXPECT_EQ(prop.u32ValidFrameCount, r.frames) << r.what;
    EXPECT_EQ(prop.u32BufferFlags, r.outFlags) << r.what;
    EXPECT_EQ(out[0], r.outSample) << r.what;
    if (r.outFlags == BUFFER_SILENT && r.flags == BUFFER_VALID) {
      EXPECT_TRUE(std::all_of(out.begin(), out.begin() + 480 * 2, [](float v) { return v == 0.0f; })) << r.what;
    }
    EXPECT_EQ(in[0], 0.25f) << r.what << ": not even scaled";
  }
  EXPECT_EQ(apo->framesPerBuffer(), 441u) << "never re-initialised to 0 or past the lock";
  release(apo);
}

// Without an engine to play through (after a caught fault, or while an engine
// for a new block length is prepared) every channel still reaches the ears:
// the plain downmix of the bypass, not the front pair alone.
TEST_F(Processing, FallbacksPlayTheDownmixOfEveryChannel) {
  enum class Cause { Fault, NewLength };
  for (const Cause cause : {Cause::Fault, Cause::NewLength}) {
    for (const uint32_t channels : {2u, 6u, 8u}) {
      SCOPED_TRACE(std::string(cause == Cause::Fault ? "fault, " : "new length, ") + std::to_string(channels));
      Brandle* apo = newApo();
      ASSERT_EQ(initialize(apo), S_OK);
      ASSERT_EQ(lock(apo, channels), S_OK);
      const float gain = apo->inputGain();
      std::vector<float> in(480 * channels), out(480 * 2, 7.0f);
      // Distinct per channel and frame, small enough for the limiter.
      auto fill = [&](uint32_t frames) {
        for (uint32_t i = 0; i < frames; ++i)
          for (uint32_t c = 0; c < channels; ++c) in[i * channels + c] = 0.01f * float(c + 1) * (i % 2 ? -1.0f : 1.0f);
      };
      fill(480);
      process(apo, in.data(), out.data(), 480);  // takes the fade-in
      uint32_t frames = 480;
      if (cause == Cause::Fault) {
        Brandle::setFaultHook([](const char* m) {
          if (std::string(m) == "APOProcess") throw std::runtime_error("injected");
        });
        fill(480);
        process(apo, in.data(), out.data(), 480);
        Brandle::setFaultHook(nullptr);
        ASSERT_TRUE(apo->faulted());
      } else {
        frames = 441;
      }
      engineLog_.take();
      fill(frames);
      const std::vector<float> x = in;
      std::fill(out.begin(), out.end(), 7.0f);
      APO_CONNECTION_PROPERTY prop{};
      process(apo, in.data(), out.data(), frames, BUFFER_VALID, &prop);
      EXPECT_EQ(prop.u32BufferFlags, BUFFER_VALID);
      // (An engine being prepared meanwhile logs its init on its own thread.)
      const auto calls = engineLog_.take();
      EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("process", 0) == 0; }))
          << "the engine played";
      for (uint32_t i = 0; i < frames; ++i) {
        const float* f = &x[i * channels];
        auto g = [&](uint32_t c) { return f[c] * gain; };
        float l = g(0), r = g(1);
        if (channels >= 6) {
          l = g(0) + g(2) + g(3) + g(4);
          r = g(1) + g(2) + g(3) + g(5);
        }
        if (channels == 8) {
          l = l + g(6);
          r = r + g(7);
        }
        ASSERT_EQ(out[2 * i], l) << "frame " << i;
        ASSERT_EQ(out[2 * i + 1], r) << "frame " << i;
      }
      release(apo);
    }
  }
}

TEST_F(Processing, RoutingByServiceValues) {
  // bypass3d x apoType x proxy ready (no vendor APO here: never ready).
  struct Row {
    bool bypass;
    KW::ApoTypeInfo type;
    const char* call;
  } rows[] = {
      {false, KW::ApoTypeInfo{0}, "process bypass"}, {false, KW::ApoTypeInfo{1}, "process bypass"},
      {false, KW::ApoTypeInfo{2}, "process 3d"},     {false, KW::ApoTypeInfo{3}, "process bypass"},
      {true, KW::ApoTypeInfo{0}, "process bypass"},  {true, KW::ApoTypeInfo{1}, "process bypass"},
      {true, KW::ApoTypeInfo{2}, "process bypass"},  {true, KW::ApoTypeInfo{3}, "process bypass"},
  };
  Brandle* apo = start(2);
  ASSERT_NE(Brandle::callbacks(), nullptr);
  std::vector<float> in(480 * 2, 0.0f), out(480 * 2);
  for (const Row& r : rows) {
    Brandle::callbacks()->onBypass3dSoundReceived(r.bypass);
    Brandle::callbacks()->onApoInstalledStateReceived(r.type);
    std::fill(out.begin(), out.end(), 7.0f);
    process(apo, in.data(), out.data(), 480);
    EXPECT_EQ(engineLog_.take(), std::vector<std::string>{r.call}) << r.bypass << " " << int(r.type);
    EXPECT_EQ(out[0], 0.0f) << "the output is always written";
  }
  release(apo);
}

TEST_F(Processing, HeadSizeAndOrientationReachTheEngine) {
  Brandle* apo = start(2);
  auto* c = Brandle::callbacks();
  std::vector<float> in(480 * 2, 0.0f), out(480 * 2);
  struct Row {
    uint8_t advMode;
    int16_t group;
    float headSize;
    const char* call;
  } rows[] = {
      {1, 0, 160.0f, "setHeadSize 0.160000"},
      {0, 2, 160.0f, "setHeadSizePreset 2"},
      {0, 0, 160.0f, "setHeadSizePreset 0"},
      {0, 7, 140.0f, "setHeadSize 0.140000"},
      // A head size a local client stored far out of range is clamped.
      {1, 0, 32000.0f, "setHeadSize 0.250000"},
      {1, 0, -500.0f, "setHeadSize 0.080000"},
      {1, 0, std::nanf(""), nullptr},  // no number is no change
  };
  for (const Row& r : rows) {
    KW::Adv3dData d;
    d.AdvBodyMode = r.advMode;
    d.HeadSizeGroup = r.group;
    d.HeadSize = r.headSize;
    d.BodyHeight = 180.0f + r.headSize;  // always a change
    c->onAdv3dDataReceived(d);
    process(apo, in.data(), out.data(), 480);
    const std::vector<std::string> want =
        r.call ? std::vector<std::string>{r.call, "process bypass"} : std::vector<std::string>{"process bypass"};
    EXPECT_EQ(engineLog_.take(), want) << (r.call ? r.call : "NaN");
  }
  KW::HeadTrackingSample s;
  s.w = 1.0f;
  s.y = 0.2f;
  c->onHeadTrackingDataReceived(s);
  process(apo, in.data(), out.data(), 480);
  EXPECT_EQ(engineLog_.take(),
            (std::vector<std::string>{"setHeadOrientation 1.00 0.00 0.00 -0.20", "process bypass"}));
  process(apo, in.data(), out.data(), 480);
  EXPECT_EQ(engineLog_.take(), std::vector<std::string>{"process bypass"}) << "no change, no call";
  release(apo);
}

TEST_F(Apo, HandOverTable) {
  Brandle* apo = newApo();
  auto* c = Brandle::callbacks();
  ASSERT_NE(c, nullptr);
  ApoParameters p;
  ASSERT_TRUE(Brandle::pullParameters(p));
  EXPECT_EQ(p.changes, 0u) << "the initial values equal the audio side's";

  // The dead band, after the axis mapping (w, x, z, -y).
  struct Sample {
    float w, x, y, z;
    float want[4];
  } samples[] = {
      {1, 0, 0.2f, 0, {1, 0, 0, -0.2f}},
      {1, 0.005f, 0.205f, 0.009f, {1, 0, 0, -0.2f}},    // within 0.01: dropped
      {1, 0, 0.2f, 0.02f, {1, 0, 0.02f, -0.2f}},        // z moved by 0.02
      {std::nanf(""), 0, 0, 0, {1, 0, 0.02f, -0.2f}},   // NaN: dropped
      {0.7071f, 0, 0, 0.7071f, {0.7071f, 0, 0.7071f, 0}},
  };
  for (const auto& s : samples) {
    KW::HeadTrackingSample h;
    h.w = s.w, h.x = s.x, h.y = s.y, h.z = s.z;
    c->onHeadTrackingDataReceived(h);
    ASSERT_TRUE(Brandle::pullParameters(p));
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(p.orientation[i], s.want[i]) << s.w << s.x << s.y << s.z;
  }
  ASSERT_TRUE(Brandle::pullParameters(p));
  EXPECT_EQ(p.changes, 0u);

  KW::Adv3dData d;  // 15 / 170 as the audio side starts
  d.AdvBodyMode = 0;
  c->onAdv3dDataReceived(d);
  ASSERT_TRUE(Brandle::pullParameters(p));
  EXPECT_EQ(p.changes, 0u) << "an equal record is no change";
  d.BodyHeight = 171.0f;
  c->onAdv3dDataReceived(d);
  ASSERT_TRUE(Brandle::pullParameters(p));
  EXPECT_EQ(p.changes, APOSD_ADVDATA_CHANGED);
  c->onApoInstalledStateReceived(KW::ApoTypeInfo{2});
  c->onBypass3dSoundReceived(true);
  ASSERT_TRUE(Brandle::pullParameters(p));
  EXPECT_EQ(p.changes, APOSD_APOTYPE_CHANGED);
  EXPECT_EQ(p.apoType, 2);
  EXPECT_EQ(p.bypass3d, 1);

  // While a service message holds the lock the audio side goes on without waiting.
  c->onApoInstalledStateReceived(KW::ApoTypeInfo{1});
  {
    std::lock_guard held(c->lockForTests());
    ApoParameters before = p;
    bool pulled = true;
    std::thread rt([&] { pulled = Brandle::pullParameters(p); });
    rt.join();
    EXPECT_FALSE(pulled);
    EXPECT_EQ(p.apoType, before.apoType);
    EXPECT_EQ(p.changes, before.changes);
  }
  ASSERT_TRUE(Brandle::pullParameters(p));
  EXPECT_EQ(p.apoType, 1);
  release(apo);
  EXPECT_EQ(Brandle::callbacks(), nullptr);
}

TEST_F(Apo, LogAndDumpFolders) {
  Brandle* apo = newApo();
  const std::string logs = root_ + "/tmp/_KAVVelmorine_/Logs";
  EXPECT_EQ(brandle::logFilePath(), logs + "/Brandle.log");
  EXPECT_TRUE(fs::is_directory(logs));
  EXPECT_TRUE(fs::is_directory(root_ + "/tmp/_KAVVelmorine_/Dumps"));
  const std::regex id("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  const std::string a = brandle::newDumpId(), b = brandle::newDumpId();
  EXPECT_TRUE(std::regex_match(a, id)) << a;
  EXPECT_NE(a, b);
  release(apo);
}

TEST_F(Apo, FaultInsideAMethodWritesADumpAndAudioPassesTheEngineBy) {
  Brandle* apo = newApo();
  ASSERT_EQ(initialize(apo), S_OK);
  Brandle::setFaultHook([](const char* method) {
    if (std::string(method) == "LockForProcess") throw std::runtime_error("injected");
  });
  EXPECT_EQ(lock(apo, 2), E_UNEXPECTED);
  Brandle::setFaultHook(nullptr);
  const std::string dumps = root_ + "/tmp/_KAVVelmorine_/Dumps";
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dumps)) files.push_back(e.path().filename().string());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(std::regex_match(files[0], std::regex("Brandle_[0-9a-f-]{36}\\.dmp"))) << files[0];
  EXPECT_TRUE(apo->faulted());
  // A minidump a dump reader takes: the exception of this thread, and this
  // thread among the dumped ones.
  kwtools::Minidump dump;
  ASSERT_EQ(kwtools::readMinidumpFile(dumps + "/" + files[0], dump), "");
  ASSERT_TRUE(dump.exception.has_value());
  EXPECT_EQ(dump.exception->code, brandle::kCppExceptionCode);
  EXPECT_EQ(dump.exception->threadId, kwplat::currentThreadId());
  EXPECT_EQ(dump.processId, static_cast<uint32_t>(::getpid()));
  bool ownThread = false;
  for (const auto& t : dump.threads) ownThread |= t.threadId == kwplat::currentThreadId() && !t.stack.empty();
  EXPECT_TRUE(ownThread);

  // The engine may be half set up: it is not touched again, audio still plays.
  engineLog_.take();
  ASSERT_EQ(apo->UnlockForProcess(), S_OK);
  ASSERT_EQ(lock(apo, 2), S_OK);
  std::vector<float> in(480 * 2, 0.5f), out(480 * 2, 7.0f);
  process(apo, in.data(), out.data(), 480);
  EXPECT_TRUE(engineLog_.take().empty());
  EXPECT_EQ(out[0], 0.5f);
  EXPECT_EQ(out[1], 0.5f);
  release(apo);
}

using kwtest::divideByZero;
using kwtest::writeThroughNull;

// The file log's text (UTF-16LE on disk), its ASCII characters kept.
std::string readLogText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  const std::string bytes = s.str();
  std::string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    if (bytes[i + 1] == 0) text.push_back(bytes[i]);
  return text;
}

TEST_F(Apo, ProcessorFaultInsideEachMethodIsCaughtDumpedAndPassedBy) {
  struct Kind {
    const char* name;
    void (*fault)();
    uint32_t code;
    const char* text;
  };
  const Kind kinds[] = {
      {"null write", writeThroughNull, 0xC0000005, "access violation (0xC0000005)"},
      {"integer divide", divideByZero, 0xC0000094, "integer divide by zero (0xC0000094)"},
      {"file cut short", kwtest::readPastTruncatedFile, 0xC0000006, "in-page error (0xC0000006)"},
      {"stack overflow", kwtest::overflowTheStack, 0xC00000FD, "stack overflow (0xC00000FD)"},
  };
  const char* methods[] = {"Initialize", "IsInputFormatSupported", "LockForProcess", "UnlockForProcess", "APOProcess"};
  const std::string dumps = root_ + "/tmp/_KAVVelmorine_/Dumps";
  std::set<std::string> seenDumps;
  std::vector<std::string> expectedLines;
  for (const Kind& kind : kinds) {
    for (const std::string method : methods) {
      SCOPED_TRACE(method + " / " + kind.name);
      Brandle* apo = newApo();
      if (method != "Initialize") {
        ASSERT_EQ(initialize(apo), S_OK);
      }
      if (method == "UnlockForProcess" || method == "APOProcess") {
        ASSERT_EQ(lock(apo, 2), S_OK);
      }
      static void (*gFault)() = nullptr;
      static const char* gMethod = nullptr;
      gFault = kind.fault;
      gMethod = method.c_str();
      Brandle::setFaultHook([](const char* m) {
        if (std::string(m) == gMethod) gFault();
      });
      // On a thread of its own, as the audio engine calls: the dump names it.
      HRESULT result = S_OK;
      uint32_t callingThread = 0;
      std::vector<float> in(480 * 2, 0.25f), out(480 * 2, 7.0f);
      kwplat::startThread([&] {
        callingThread = kwplat::currentThreadId();
        if (method == "Initialize") result = initialize(apo);
        else if (method == "IsInputFormatSupported") result = apo->IsInputFormatSupported(nullptr, nullptr, nullptr);
        else if (method == "LockForProcess") result = lock(apo, 2);
        else if (method == "UnlockForProcess") result = apo->UnlockForProcess();
        else process(apo, in.data(), out.data(), 480);
      }).join();
      Brandle::setFaultHook(nullptr);
      if (method != "APOProcess") EXPECT_EQ(result, E_UNEXPECTED);
      else EXPECT_EQ(out[0], 7.0f) << "the faulted buffer is not finished";
      EXPECT_TRUE(apo->faulted());

      std::vector<std::string> fresh;
      for (const auto& e : fs::directory_iterator(dumps))
        if (seenDumps.insert(e.path().string()).second) fresh.push_back(e.path().string());
      ASSERT_EQ(fresh.size(), 1u) << "one dump per fault";
      EXPECT_TRUE(std::regex_match(fs::path(fresh[0]).filename().string(), std::regex("Brandle_[0-9a-f-]{36}\\.dmp")))
          << fresh[0];
      kwtools::Minidump dump;
      ASSERT_EQ(kwtools::readMinidumpFile(fresh[0], dump), "");
      ASSERT_TRUE(dump.exception.has_value());
      EXPECT_EQ(dump.exception->code, kind.code);
      EXPECT_EQ(dump.exception->threadId, callingThread);
      // Written from the faulting context: the faulting thread's stack is in it.
      bool faultingThread = false;
      for (const auto& t : dump.threads) faultingThread |= t.threadId == callingThread && !t.stack.empty();
      EXPECT_TRUE(faultingThread);
      expectedLines.push_back("Exception in " + method + ": " + kind.text + " at 0x");

      // The engine may be half-way through anything: it is never called again,
      // and audio passes it by.
      (void)apo->UnlockForProcess();
      if (method == "Initialize") {
        ASSERT_EQ(initialize(apo), S_OK);
      }
      ASSERT_EQ(lock(apo, 2), S_OK);
      engineLog_.take();
      std::vector<float> again(480 * 2);
      for (size_t i = 0; i < again.size(); ++i) again[i] = 0.001f * static_cast<float>(i);
      std::vector<float> heard(480 * 2, 7.0f);
      process(apo, again.data(), heard.data(), 480);
      EXPECT_TRUE(engineLog_.take().empty());
      EXPECT_EQ(heard, again);
      release(apo);
    }
  }
  const std::string log = readLogText(root_ + "/tmp/_KAVVelmorine_/Logs/Brandle.log");
  for (const std::string& line : expectedLines) EXPECT_NE(log.find(line), std::string::npos) << line;
}

// The dumps in `folder`, read back.
std::vector<kwtools::Minidump> readDumps(const std::string& folder) {
  std::vector<kwtools::Minidump> dumps;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    kwtools::Minidump d;
    EXPECT_EQ(kwtools::readMinidumpFile(e.path().string(), d), "") << e.path();
    dumps.push_back(std::move(d));
  }
  return dumps;
}

// The sound server's real-time thread (apohost's live path) brings no
// alternate signal stack of its own: a stack overflow inside APOProcess on it
// is still caught, on a stack the guard lends it, and dumped as one.
TEST_F(Apo, StackOverflowInAPOProcessOnTheSoundServersThreadIsCaught) {
  Brandle* apo = newApo();
  ASSERT_EQ(initialize(apo), S_OK);
  ASSERT_EQ(lock(apo, 2), S_OK);
  std::vector<float> in(480 * 2, 0.25f), out(480 * 2, 7.0f);
  bool lent = false;
  std::thread([&] {
    // A sanitizer runtime's own small stack, switched off: the thread stands
    // for one the suite did not start.
    const stack_t off{nullptr, SS_DISABLE, 0};
    ::sigaltstack(&off, nullptr);
    process(apo, in.data(), out.data(), 480);
    stack_t now{};
    lent = ::sigaltstack(nullptr, &now) == 0 && !(now.ss_flags & SS_DISABLE);
    if (!lent) return;  // an overflow would end the process
    std::fill(out.begin(), out.end(), 7.0f);
    Brandle::setFaultHook([](const char* m) {
      if (std::string(m) == "APOProcess") kwtest::overflowTheStack();
    });
    process(apo, in.data(), out.data(), 480);
    Brandle::setFaultHook(nullptr);
  }).join();
  const bool faulted = apo->faulted();
  release(apo);
  ASSERT_TRUE(lent) << "no signal stack lent to the thread";
  EXPECT_EQ(out[0], 7.0f) << "the faulted buffer is not finished";
  EXPECT_TRUE(faulted);
  const auto dumps = readDumps(root_ + "/tmp/_KAVVelmorine_/Dumps");
  ASSERT_EQ(dumps.size(), 1u);
  ASSERT_TRUE(dumps[0].exception.has_value());
  EXPECT_EQ(dumps[0].exception->code, 0xC00000FDu);
}

// With the suite's crash handler in the host, set before the plug-in's first
// object: a fault inside a method stays the plug-in's (its dump, the method's
// error return), one outside every method is still the crash handler's (its
// dump, the host ended by the signal).
TEST_F(Apo, FaultOutsideTheMethodsStillReachesTheHostsCrashHandler) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child runs this test again from its start: it finds the folder here.
  if (std::getenv("KW_TEST_GUARD_CHILD_ROOT") == nullptr)
    ::setenv("KW_TEST_GUARD_CHILD_ROOT", (root_ + "/child").c_str(), 1);
  const std::string childRoot = std::getenv("KW_TEST_GUARD_CHILD_ROOT");
  fs::create_directories(childRoot + "/crash");
  auto host = [&] {
    ::setenv("KW_TEMP_DIR", childRoot.c_str(), 1);
    ::setenv("KW_SERVICE_DIR", childRoot.c_str(), 1);
    void* nallow = ::dlopen(NALLOW_PATH, RTLD_NOW | RTLD_LOCAL);
    auto create = nallow ? reinterpret_cast<decltype(&CreateCrashHandler)>(::dlsym(nallow, "CreateCrashHandler"))
                         : nullptr;
    if (create == nullptr) ::_exit(3);
    const std::u16string folder = kwplat::toUtf16(childRoot + "/crash");
    const CrashHandlerParams params{folder.c_str(), u"host_", nullptr};
    if (create(&params, KW::crash::kHookUnhandledException, 0) == nullptr) ::_exit(4);
    Brandle* apo = newApo();
    if (initialize(apo) != S_OK) ::_exit(5);
    Brandle::setFaultHook([](const char* m) {
      if (std::string(m) == "LockForProcess") writeThroughNull();
    });
    if (lock(apo, 2) != E_UNEXPECTED) ::_exit(6);
    Brandle::setFaultHook(nullptr);
    fs::remove_all(root_, ec_);  // the child's own world; it ends here
    writeThroughNull();
    ::_exit(7);
  };
  EXPECT_EXIT(host(), ::testing::KilledBySignal(SIGSEGV), "");
  ::unsetenv("KW_TEST_GUARD_CHILD_ROOT");
  const auto plugin = readDumps(childRoot + "/_KAVVelmorine_/Dumps");
  const auto crash = readDumps(childRoot + "/crash");
  ASSERT_EQ(plugin.size(), 1u) << "the fault inside LockForProcess";
  ASSERT_EQ(crash.size(), 1u) << "the fault outside the methods";
  ASSERT_TRUE(plugin[0].exception && crash[0].exception);
  EXPECT_EQ(plugin[0].exception->code, 0xC0000005u);
  EXPECT_EQ(crash[0].exception->code, 0xC0000005u);
  EXPECT_EQ(crash[0].processId, plugin[0].processId) << "both from the one child";
  EXPECT_NE(crash[0].processId, static_cast<uint32_t>(::getpid()));
}

TEST_F(Apo, FailedRegistryWriteIsReportedAndUndone) {
  namespace reg = kwplat::reg;
  auto present = [](const std::u16string& key) {
    reg::Key k = reg::NullKey;
    const bool open = reg::openKey(reg::LocalMachine, key, reg::KeyRead, &k) == 0;
    if (open) reg::closeKey(k);
    return open;
  };
  // Each value write in turn fails: the result says so and nothing is left.
  uint64_t n = 1;
  for (;; ++n) {
    HRESULT h;
    {
      reg::ScopedFaultHook hook(reg::failNthCall(n, 5, reg::Call::SetValue));
      h = brandle::registerServer(u"/opt/kav/libBrandle.so");
    }
    if (h == S_OK) break;
    EXPECT_EQ(h, hresultFromWin32(5)) << n;
    EXPECT_FALSE(present(apoRegistrationKeyPath(CLSID_Brandle))) << n;
    EXPECT_FALSE(present(classKeyPath(CLSID_Brandle))) << n;
  }
  EXPECT_EQ(n, 16u) << "12 values of the APO's registration, 3 of its class";
  std::u16string path;
  ASSERT_EQ(inprocServerPath(CLSID_Brandle, path), 0u);
  EXPECT_EQ(path, u"/opt/kav/libBrandle.so");
  EXPECT_EQ(brandle::unregisterServer(), S_OK);
  EXPECT_FALSE(present(classKeyPath(CLSID_Brandle)));
}

}  // namespace

// Registration points the engine at its data: SettingsDir, when unset, is set
// to the data folder installed beside the library; a value already there
// stays; without any data folder the registration says so in one line.
TEST_F(Apo, RegistrationSetsTheDataFolderWhenUnset) {
  namespace reg = kwplat::reg;
  auto settingsDir = []() -> std::string {
    reg::UniqueKey k;
    if (reg::openKey(reg::LocalMachine, u"SOFTWARE\\KAV\\ZP3D", reg::KeyRead, k.put()) != 0) return "<no key>";
    char16_t text[1024] = {};
    uint32_t size = sizeof text - 2, type = 0;
    if (reg::queryValue(k.get(), u"SettingsDir", &type, reinterpret_cast<uint8_t*>(text), &size) != 0) return "<unset>";
    return kwplat::toUtf8(text);
  };
  auto install = [&](const std::string& prefix, const std::string& dataFolder) {
    fs::create_directories(prefix + "/bin");
    if (!dataFolder.empty()) {
      fs::create_directories(dataFolder);
      std::ofstream(dataFolder + "/ZP3DSystem.bin") << "x";
    }
    return kwplat::toUtf16(prefix + "/bin/libBrandle.so");
  };
  struct Row {
    const char* what;
    std::string dataFolder;  // relative to the prefix; empty: none
    std::string preset;      // SettingsDir before; empty: unset
    std::string expected;    // relative to the prefix unless absolute
    bool line;
  } rows[] = {
      {"data beside the bin folder", "data", "", "data", false},
      {"data in the library's folder", "bin/data", "", "bin/data", false},
      {"an administrator's folder stays", "data", "/opt/elsewhere", "/opt/elsewhere", true},
      {"no data folder", "", "", "<unset>", true},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string prefix = root_ + "/install" + std::to_string(n++);
    const std::u16string library = install(prefix, r.dataFolder.empty() ? "" : prefix + "/" + r.dataFolder);
    {
      reg::UniqueKey k;
      ASSERT_EQ(reg::createKey(reg::LocalMachine, u"SOFTWARE\\KAV\\ZP3D", reg::KeyAllAccess, k.put()), 0u);
      (void)reg::deleteValue(k.get(), u"SettingsDir");
      if (!r.preset.empty()) {
        const auto bytes = reg::stringBytes(kwplat::toUtf16(r.preset));
        ASSERT_EQ(reg::setValue(k.get(), u"SettingsDir", reg::RegSz, bytes.data(), uint32_t(bytes.size())), 0u);
      }
    }
    std::vector<std::string> lines;
    kwplat::setDebugOutputHook([&](std::u16string_view l) { lines.push_back(kwplat::toUtf8(l)); });
    EXPECT_EQ(brandle::registerServer(library), S_OK);
    kwplat::setDebugOutputHook({});
    const std::string expected = r.expected[0] == '/' || r.expected[0] == '<' ? r.expected : prefix + "/" + r.expected;
    EXPECT_EQ(settingsDir(), expected);
    const auto said = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find("3D sound unavailable") != std::string::npos && l.find("ZP3DSystem.bin") != std::string::npos;
    });
    EXPECT_EQ(said, r.line ? 1 : 0);
    EXPECT_EQ(brandle::unregisterServer(), S_OK);
  }
}
