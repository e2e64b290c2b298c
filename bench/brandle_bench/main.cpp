// brandle_bench: the APO frame's cost over the bare 3D engine, and what its
// real-time path allocates.
//
// Per 480-frame 7.1 block: APOProcess of the plug-in (3D, service values in
// place) against ZP3DMagic::process of an engine set up the same way (what the
// offline renderer runs), with a still head and with a head turning every
// block; p50 and p99 of each and the frame's share. Heap allocations made on
// the audio thread inside APOProcess are counted (a replaced operator new), and
// so are the lock calls it makes (the pthread mutex and reader/writer lock
// entry points, interposed here): blocking acquisitions, which must stay at
// zero, and tries that found the lock held, while a thread of its own stands
// in for the service's read thread and hands over head-tracking samples at
// 1 kHz under the callbacks' lock, as the service does. Last, the
// host changes the buffer length now and then: the worst APOProcess and its
// allocations then, beside one engine re-initialisation on the audio thread.
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include "apo/src/brandle.h"
#include "apo/src/zp_sysconfig/sysconfig.h"
#include "protocol/data_dispatcher.h"

namespace {
thread_local bool tCounting = false;
std::atomic<uint64_t> gAllocations{0};
}  // namespace

void* operator new(size_t n) {
  if (tCounting) ++gAllocations;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

// Every lock call of the process passes here; those on the audio thread
// inside APOProcess are counted.
namespace {
std::atomic<uint64_t> gBlockingLocks{0}, gTriesMissed{0};
template <typename Fn>
Fn real(const char* name) {
  return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}
using MutexFn = int (*)(pthread_mutex_t*);
using RwFn = int (*)(pthread_rwlock_t*);
const MutexFn gMutexLock = real<MutexFn>("pthread_mutex_lock");
const MutexFn gMutexTry = real<MutexFn>("pthread_mutex_trylock");
const RwFn gRdLock = real<RwFn>("pthread_rwlock_rdlock");
const RwFn gWrLock = real<RwFn>("pthread_rwlock_wrlock");
const RwFn gRdTry = real<RwFn>("pthread_rwlock_tryrdlock");
const RwFn gWrTry = real<RwFn>("pthread_rwlock_trywrlock");
int counted(bool blocking, int result) {
  if (tCounting) {
    if (blocking) ++gBlockingLocks;
    else if (result == EBUSY) ++gTriesMissed;
  }
  return result;
}
}  // namespace

extern "C" {
int pthread_mutex_lock(pthread_mutex_t* m) { return counted(true, gMutexLock(m)); }
int pthread_mutex_trylock(pthread_mutex_t* m) { return counted(false, gMutexTry(m)); }
int pthread_rwlock_rdlock(pthread_rwlock_t* l) { return counted(true, gRdLock(l)); }
int pthread_rwlock_wrlock(pthread_rwlock_t* l) { return counted(true, gWrLock(l)); }
int pthread_rwlock_tryrdlock(pthread_rwlock_t* l) { return counted(false, gRdTry(l)); }
int pthread_rwlock_trywrlock(pthread_rwlock_t* l) { return counted(false, gWrTry(l)); }
}

using namespace kwcom;

namespace {

constexpr uint32_t B = 480, kBlocks = 2000;

struct Figures {
  double p50 = 0, p99 = 0;
};

Figures figures(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  return {t[t.size() / 2], t[std::min(t.size() - 1, size_t(0.99 * double(t.size())))]};
}

std::vector<float> noise(size_t n) {
  std::vector<float> v(n);
  std::mt19937 gen(1);
  std::uniform_real_distribution<float> d(-0.2f, 0.2f);
  for (float& x : v) x = d(gen);
  return v;
}

// One quaternion about the up axis per block, turning 90 degrees a second.
void turn(uint32_t block, float q[4]) {
  const float a = 0.5f * (3.14159265f / 2) * float(block) * 0.01f;
  q[0] = std::cos(a), q[1] = 0, q[2] = std::sin(a), q[3] = 0;
}

}  // namespace

int main() {
  ::setenv("KW_ZP3D_SettingsDir", KW_DATA_DIR, 1);
  char templ[] = "/tmp/brandle-bench-XXXXXX";
  const std::string root = ::mkdtemp(templ);
  ::setenv("KW_TEMP_DIR", root.c_str(), 1);
  ::setenv("KW_SERVICE_DIR", root.c_str(), 1);
  KW::DataDispatcher noService(nullptr);
  Brandle::setDispatcher(&noService);

  const std::vector<float> input = noise(size_t{B} * 8 * 64);
  std::printf("per 480-frame 7.1 block (budget 10000 us), %u blocks each\n", kBlocks);
  for (bool moving : {false, true}) {
    // The plug-in, as an audio engine drives it.
    Brandle* apo = Brandle::create(nullptr);
    MemoryPropertyStore* store = MemoryPropertyStore::create();
    store->set(PKEY_Device_FriendlyName, u"KAV Velmora Belk Headset");
    store->set(PKEY_AudioEndpoint_GUID, u"{0.0.0.00000000}.{bench}");
    IMMDeviceCollection* devices = createDeviceCollection();
    APOInitSystemEffects2 init{};
    init.APOInit.cbSize = sizeof init;
    init.pAPOEndpointProperties = store;
    init.pAPOSystemEffectsProperties = store;
    init.pDeviceCollection = devices;
    init.AudioProcessingMode = AUDIO_SIGNALPROCESSINGMODE_DEFAULT;
    if (failed(apo->Initialize(sizeof init, reinterpret_cast<uint8_t*>(&init)))) return std::puts("Initialize failed"), 1;
    IAudioMediaType *tin = nullptr, *tout = nullptr;
    (void)createAudioMediaType(floatFormat(8), &tin);
    (void)createAudioMediaType(floatFormat(2), &tout);
    APO_CONNECTION_DESCRIPTOR din{APO_CONNECTION_BUFFER_TYPE_EXTERNAL, 0, B, tin, 0};
    APO_CONNECTION_DESCRIPTOR dout{APO_CONNECTION_BUFFER_TYPE_EXTERNAL, 0, B, tout, 0};
    APO_CONNECTION_DESCRIPTOR* ins[] = {&din};
    APO_CONNECTION_DESCRIPTOR* outs[] = {&dout};
    if (failed(apo->LockForProcess(1, ins, 1, outs))) return std::puts("LockForProcess failed"), 1;
    Brandle::callbacks()->onApoInstalledStateReceived(KW::ApoTypeInfo::ApoVelmora);

    // The bare engine, set up the same way.
    ZP3DMagic engine;
    engine.init(48000, B, 2, kLayout71);
    engine.setHeadphoneType(kModelBelk);
    engine.setBypass(false);

    std::vector<float> in(size_t{B} * 8), out(size_t{B} * 2);
    std::vector<double> apoTimes, engineTimes;
    uint64_t allocations = 0;
    // The service's read thread: head-tracking samples at 1 kHz, each handed
    // over under the callbacks' lock, against which APOProcess only tries.
    std::atomic<uint32_t> block{0};
    std::atomic<bool> stop{false};
    std::thread service([&] {
      while (!stop.load()) {
        float q[4];
        turn(moving ? block.load() : 0, q);
        KW::HeadTrackingSample s;
        s.w = q[0], s.x = q[1], s.y = -q[3], s.z = q[2];  // stored as (w, x, z, -y)
        Brandle::callbacks()->onHeadTrackingDataReceived(s);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    gBlockingLocks.store(0);
    gTriesMissed.store(0);
    for (uint32_t k = 0; k < kBlocks + 50; ++k) {
      block.store(k);
      const float* src = input.data() + size_t(k % 64) * B * 8;
      float q[4];
      turn(moving ? k : 0, q);
      std::copy(src, src + size_t{B} * 8, in.begin());
      APO_CONNECTION_PROPERTY pin{reinterpret_cast<uintptr_t>(in.data()), B, BUFFER_VALID, 0};
      APO_CONNECTION_PROPERTY pout{reinterpret_cast<uintptr_t>(out.data()), 0, BUFFER_INVALID, 0};
      APO_CONNECTION_PROPERTY* pi[] = {&pin};
      APO_CONNECTION_PROPERTY* po[] = {&pout};
      const uint64_t before = gAllocations.load();
      tCounting = true;
      auto t0 = std::chrono::steady_clock::now();
      apo->APOProcess(1, pi, 1, po);
      auto t1 = std::chrono::steady_clock::now();
      tCounting = false;
      if (k >= 50) allocations += gAllocations.load() - before;

      std::copy(src, src + size_t{B} * 8, in.begin());
      for (float& v : in) v *= 0.9f;
      engine.setHeadOrientation(q[0], q[1], q[2], q[3]);
      auto t2 = std::chrono::steady_clock::now();
      engine.process(in.data(), out.data());
      auto t3 = std::chrono::steady_clock::now();
      if (k >= 50) {
        apoTimes.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        engineTimes.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
      }
    }
    stop.store(true);
    service.join();
    const Figures a = figures(apoTimes), e = figures(engineTimes);
    std::printf("%s head: APOProcess p50 %.1f us p99 %.1f us | engine alone p50 %.1f us p99 %.1f us | frame adds %+.1f%% "
                "(p50) | allocations in APOProcess: %llu | blocking lock acquisitions in APOProcess: %llu | tries that "
                "found a lock held: %llu, in %u blocks\n",
                moving ? "turning" : "still  ", a.p50, a.p99, e.p50, e.p99, 100.0 * (a.p50 - e.p50) / e.p50,
                static_cast<unsigned long long>(allocations), static_cast<unsigned long long>(gBlockingLocks.load()),
                static_cast<unsigned long long>(gTriesMissed.load()), kBlocks + 50);
    if (moving) {
      // The host changes the buffer length every 100 blocks (480, 441, 240,
      // 441, ...). What the audio thread pays for it, against what one
      // re-initialisation of the engine on that thread costs.
      const uint64_t blockingBefore = gBlockingLocks.load();
      const uint32_t lengths[] = {441, 240, 441, 480};
      std::vector<double> changeTimes;
      uint64_t changeAllocations = 0, aroundBlocks = 0;
      for (uint32_t k = 0; k < 1600; ++k) {
        const uint32_t frames = lengths[(k / 100) % 4];
        std::copy(input.begin(), input.begin() + ptrdiff_t{frames} * 8, in.begin());
        APO_CONNECTION_PROPERTY pin{reinterpret_cast<uintptr_t>(in.data()), frames, BUFFER_VALID, 0};
        APO_CONNECTION_PROPERTY pout{reinterpret_cast<uintptr_t>(out.data()), 0, BUFFER_INVALID, 0};
        APO_CONNECTION_PROPERTY* pi[] = {&pin};
        APO_CONNECTION_PROPERTY* po[] = {&pout};
        const uint64_t before = gAllocations.load();
        tCounting = true;
        auto t0 = std::chrono::steady_clock::now();
        apo->APOProcess(1, pi, 1, po);
        auto t1 = std::chrono::steady_clock::now();
        tCounting = false;
        changeAllocations += gAllocations.load() - before;
        if (apo->framesPerBuffer() != frames) ++aroundBlocks;
        changeTimes.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        // The host's period: the preparing thread runs meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      const uint64_t changeLocks = gBlockingLocks.load() - blockingBefore;
      const uint64_t before = gAllocations.load(), locksBefore = gBlockingLocks.load();
      tCounting = true;
      auto t0 = std::chrono::steady_clock::now();
      engine.uninit();
      engine.init(48000, 441, 2, kLayout71);
      auto t1 = std::chrono::steady_clock::now();
      tCounting = false;
      const double worst = *std::max_element(changeTimes.begin(), changeTimes.end());
      std::printf("length changes: 16 changes in 1600 blocks | APOProcess worst %.1f us | allocations in APOProcess: %llu "
                  "| blocking lock acquisitions in APOProcess: %llu "
                  "| blocks played around the engine while it was prepared: %llu | one engine re-init on the audio "
                  "thread (as before): %.1f us, %llu allocations, %llu blocking lock acquisitions\n",
                  worst, static_cast<unsigned long long>(changeAllocations),
                  static_cast<unsigned long long>(changeLocks), static_cast<unsigned long long>(aroundBlocks),
                  std::chrono::duration<double, std::micro>(t1 - t0).count(),
                  static_cast<unsigned long long>(gAllocations.load() - before),
                  static_cast<unsigned long long>(gBlockingLocks.load() - locksBefore));
    }
    (void)apo->UnlockForProcess();
    tin->Release();
    tout->Release();
    devices->Release();
    store->Release();
    apo->NonDelegatingRelease();
  }
  return 0;
}
