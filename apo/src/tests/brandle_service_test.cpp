// The plug-in's service client against a fake service on the real transport
// (the requests of each connection, and the values they bring), and the
// wrapped vendor APO through the stand-in library.
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "apo/src/tests/brandle_support.h"
#include "common/msg_ipc.h"
#include "platform/com/com.h"
#include "platform/text.h"
#include "protocol/testing/fake_service.h"

namespace {

using namespace brandletest;
using namespace std::chrono_literals;

class WithService : public PluginWorld {
 protected:
  KW::DataDispatcher* dispatcher() override { return pipeClient(); }
  // The (type, op) pairs of the plug-in's data types a service got (the
  // client asks for its own connection state as well).
  static std::vector<std::pair<int, int>> requests(KW::testing::FakeService& s) {
    std::vector<std::pair<int, int>> out;
    for (const auto& m : s.received())
      if (m.dataType == 9 || m.dataType == 29 || m.dataType == 34 || m.dataType == 113)
        out.emplace_back(m.dataType, m.op);
    return out;
  }
  static bool waitForSeven(KW::testing::FakeService& s) {
    for (int i = 0; i < 2000; ++i) {
      if (requests(s).size() >= 7) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
};

const std::vector<std::pair<int, int>> kSevenRequests = {{29, 100}, {113, 100}, {34, 100}, {9, 100},
                                                         {34, 1},   {9, 1},     {29, 1}};

TEST_F(WithService, EachConnectionSubscribesAndAsksAgain) {
  auto service = std::make_unique<KW::testing::FakeService>(1);
  ASSERT_EQ(service->start(), 0u);
  Brandle* apo = newApo();
  ASSERT_TRUE(waitForSeven(*service));
  EXPECT_EQ(requests(*service), kSevenRequests);
  // The answers arrive: the fake service's profile uses the own engine.
  ApoParameters p;
  for (int i = 0; i < 400 && p.apoType != 2; ++i) {
    (void)Brandle::pullParameters(p);
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(p.apoType, 2);

  // The service restarts: the same seven requests on the new connection.
  service.reset();
  service = std::make_unique<KW::testing::FakeService>(1);
  ASSERT_EQ(service->start(), 0u);
  ASSERT_TRUE(waitForSeven(*service));
  EXPECT_EQ(requests(*service), kSevenRequests);
  release(apo);
  EXPECT_FALSE(pipeClient_->running()) << "the last object stops the connection";
}

// ---- the wrapped vendor APO ---------------------------------------------------------------

class Vendor : public PluginWorld {
 protected:
  void SetUp() override {
    PluginWorld::SetUp();
    handle_ = ::dlopen(VENDOR_STANDIN_PATH, RTLD_NOW);
    ASSERT_NE(handle_, nullptr) << ::dlerror();
    setFaults_ = reinterpret_cast<void (*)(uint32_t)>(::dlsym(handle_, "vendorStandInSetFaults"));
    calls_ = reinterpret_cast<uint32_t (*)(int)>(::dlsym(handle_, "vendorStandInCalls"));
    ASSERT_TRUE(setFaults_ && calls_);
    setFaults_(0);
  }
  void TearDown() override {
    kwcom::freeUnusedLibraries();
    if (handle_) ::dlclose(handle_);
    PluginWorld::TearDown();
  }
  void registerStandIn(const kwcom::CLSID& clsid) {
    ASSERT_EQ(kwcom::registerInprocServer(clsid, u"Vendor", kwplat::toUtf16(VENDOR_STANDIN_PATH), u"Both"), 0u);
  }
  void* handle_ = nullptr;
  void (*setFaults_)(uint32_t) = nullptr;
  uint32_t (*calls_)(int) = nullptr;
};

TEST_F(Vendor, NotInstalledMeansBypass) {
  Brandle* apo = newApo();
  EXPECT_EQ(initialize(apo), S_OK);
  EXPECT_FALSE(apo->proxy().ready());
  ASSERT_EQ(lock(apo, 2), S_OK);
  Brandle::callbacks()->onApoInstalledStateReceived(KW::ApoTypeInfo{1});
  std::vector<float> in(960, 0.0f), out(960);
  engineLog_.take();
  process(apo, in.data(), out.data(), 480);
  EXPECT_EQ(engineLog_.take(), std::vector<std::string>{"process bypass"});
  release(apo);
}

TEST_F(Vendor, ClassByWindowsVersion) {
  ApoProxy::setWindowsVersion(2);
  Brandle* apo = newApo();
  EXPECT_TRUE(apo->proxy().clsid() == CLSID_VendorApoEarlier);
  release(apo);
  ApoProxy::setWindowsVersion(3);
  apo = newApo();
  EXPECT_TRUE(apo->proxy().clsid() == CLSID_VendorApoWindows10);
  release(apo);
}

TEST_F(Vendor, ReadyVendorGetsTheAudioAndMonoAsStereo) {
  registerStandIn(CLSID_VendorApoWindows10);
  for (uint32_t channels : {2u, 1u}) {
    setFaults_(0);
    Brandle* apo = newApo();
    ASSERT_EQ(initialize(apo), S_OK);
    ASSERT_TRUE(apo->proxy().ready());
    ASSERT_EQ(lock(apo, channels), S_OK);
    EXPECT_EQ(calls_(0), 1u);
    EXPECT_EQ(calls_(1), 1u);
    Brandle::callbacks()->onApoInstalledStateReceived(KW::ApoTypeInfo{1});
    std::vector<float> warm(480 * channels, 0.0f), in(480 * channels, 0.8f), out(960, 7.0f);
    process(apo, warm.data(), out.data(), 480);
    engineLog_.take();
    process(apo, in.data(), out.data(), 480);
    EXPECT_TRUE(engineLog_.take().empty()) << "the engine is not called";
    EXPECT_EQ(calls_(3), 2u);
    const float want = channels == 1 ? 0.5f * 0.707f * 0.8f : 0.5f * 0.8f;
    EXPECT_FLOAT_EQ(out[0], want) << channels;
    EXPECT_FLOAT_EQ(out[1], want) << channels;
    release(apo);
  }
}

TEST_F(Vendor, FailuresMakeItNotReadyForGood) {
  registerStandIn(CLSID_VendorApoWindows10);
  constexpr uint32_t kNoRealtime = 1, kFailInitialize = 2, kFailLock = 4;
  struct Row {
    const char* what;
    uint32_t faults;
    bool readyAfterInit, readyAfterLock;
    uint32_t unlockCalls;
  } rows[] = {
      {"missing interface", kNoRealtime, false, false, 0},
      {"Initialize fails", kFailInitialize, false, false, 0},
      {"LockForProcess fails", kFailLock, true, false, 0},
      {"all well", 0, true, true, 1},
  };
  for (const Row& r : rows) {
    setFaults_(r.faults);
    Brandle* apo = newApo();
    ASSERT_EQ(initialize(apo), S_OK) << r.what << ": the plug-in works on without it";
    EXPECT_EQ(apo->proxy().ready(), r.readyAfterInit) << r.what;
    ASSERT_EQ(lock(apo, 2), S_OK) << r.what;
    EXPECT_EQ(apo->proxy().ready(), r.readyAfterLock) << r.what;
    Brandle::callbacks()->onApoInstalledStateReceived(KW::ApoTypeInfo{1});
    std::vector<float> in(960, 0.0f), out(960);
    process(apo, in.data(), out.data(), 480);
    EXPECT_EQ(calls_(3), r.readyAfterLock ? 1u : 0u) << r.what;
    EXPECT_EQ(apo->UnlockForProcess(), S_OK);
    EXPECT_EQ(calls_(2), r.unlockCalls) << r.what;
    release(apo);
  }
}

// Every change of route fades over the block that takes it: from the vendor
// APO (half the input here) to the engine (the recording engine doubles its
// first channel) and back, and from the downmix played while an engine for a
// new block length is prepared to that engine. A constant input makes each
// route a constant: the block of the change runs from the old value to the
// new without a step, and the next block is the new route's own.
TEST_F(Vendor, RouteChangesFadeOverOneBlock) {
  registerStandIn(CLSID_VendorApoWindows10);
  enum class Change { ProxyToEngine, EngineToProxy, NewLengthToEngine };
  struct Row {
    const char* what;
    Change change;
    float before, after;  // for an input of 0.4 on both channels
  } rows[] = {
      {"vendor APO to engine", Change::ProxyToEngine, 0.2f, 0.8f},
      {"engine to vendor APO", Change::EngineToProxy, 0.8f, 0.2f},
      {"downmix to the engine of a new length", Change::NewLengthToEngine, 0.4f, 0.8f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Brandle* apo = newApo();
    ASSERT_EQ(initialize(apo), S_OK);
    ASSERT_EQ(lock(apo, 2), S_OK);
    ASSERT_TRUE(apo->proxy().ready());
    std::vector<float> in(480 * 2), out(480 * 2);
    uint32_t frames = 480;
    auto block = [&] {
      std::fill(in.begin(), in.end(), 0.4f);
      process(apo, in.data(), out.data(), frames);
      return std::vector<float>(out.begin(), out.begin() + 2 * frames);
    };
    Brandle::callbacks()->onApoInstalledStateReceived(KW::ApoTypeInfo{r.change == Change::ProxyToEngine ? uint8_t(1) : uint8_t(2)});
    block();  // the fade-in of the first buffer
    std::vector<float> last = block();
    std::vector<float> change;
    if (r.change == Change::NewLengthToEngine) {
      // The engine of 480 frames cannot render 441: its last block is not
      // faded from, the downmix starts at once.
      frames = 441;
      last = block();  // around the engine while one is prepared
      EXPECT_FLOAT_EQ(last.front(), r.before);
      EXPECT_FLOAT_EQ(last.back(), r.before);
      bool taken = false;
      for (int i = 0; i < 3000 && !taken; ++i) {
        engineLog_.take();
        change = block();
        const auto calls = engineLog_.take();
        taken = std::find(calls.begin(), calls.end(), "process 3d") != calls.end();
        if (!taken) {
          last = change;
          std::this_thread::sleep_for(10ms);
        }
      }
      ASSERT_TRUE(taken) << "no engine of 441 frames took over";
    } else {
      EXPECT_FLOAT_EQ(last.back(), r.before);
      Brandle::callbacks()->onApoInstalledStateReceived(
          KW::ApoTypeInfo{r.change == Change::ProxyToEngine ? uint8_t(2) : uint8_t(1)});
      change = block();
    }
    float largestStep = std::fabs(change[0] - last.back());
    for (size_t k = 2; k < change.size(); ++k) largestStep = std::max(largestStep, std::fabs(change[k] - change[k - 2]));
    EXPECT_LT(largestStep, 0.01f) << "a step in the block of the change";
    EXPECT_NEAR(change[0], r.before, 0.001f);
    EXPECT_NEAR(change.back(), r.after, 0.001f);
    const std::vector<float> next = block();
    EXPECT_FLOAT_EQ(next.front(), r.after);
    EXPECT_FLOAT_EQ(next.back(), r.after);
    release(apo);
  }
}

}  // namespace
