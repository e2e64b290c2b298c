// The audio processing object `Brandle`: created by the audio engine for the
// headset's render endpoint, it scales each buffer, spreads mono to stereo and
// routes the result to the 3D engine (binaural or bypass) or to a wrapped
// vendor APO, following values the service sends (routing, bypass switch,
// head size, head orientation).
//
// Threads: APOProcess runs on the host's real-time thread and never waits,
// allocates or logs there; the service's values are taken over with a lock it
// only tries (pullParameters). Every other method runs on configuration
// threads. The first object of the process starts the shared services (dump
// folder, service client, file log, the timing reporter); the last one stops
// them, so that no thread of the module outlives its last object.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "apo/src/apo_proxy.h"
#include "apo/src/engine_preparer.h"
#include "apo/src/zp_commondsp/zp3d_magic.h"
#include "common/debug_log.h"
#include "platform/apo/apo.h"
#include "protocol/velmora_callbacks.h"

namespace KW {
class DataDispatcher;
}

namespace Velmora {
// The plug-in's debugger line: the messaging library's line with its own prefix.
class DebugLog : public KW::DebugLogLine {
 public:
  explicit DebugLog(std::u16string_view tag = {}) : DebugLogLine("[ZP3D] ", tag) {}
};
}  // namespace Velmora

inline constexpr kwcom::CLSID CLSID_Brandle = kwcom::makeGuid("D9CC7B25-DFB0-4945-8BB2-91C5F117146D");

// Change flags of a take-over.
inline constexpr uint32_t APOSD_POS_CHANGED = 1;
inline constexpr uint32_t APOSD_ADVDATA_CHANGED = 2;
inline constexpr uint32_t APOSD_APOTYPE_CHANGED = 4;

// The audio thread's copy of the service values.
struct ApoParameters {
  uint8_t bypass3d = 0;
  uint8_t apoType = 0;
  uint8_t advMode = 0;
  int16_t headSizeGroup = 0;
  float headSize = 15.0f;  // as the service sends it; the engine gets it times 0.001 (metres)
  float bodyHeight = 170.0f;
  float orientation[4] = {1.0f, 0.0f, 0.0f, 0.0f};
  uint32_t changes = 0;
};

// The registration record handed to every object and to RegisterAPO.
const kwcom::APO_REG_PROPERTIES& brandleRegistration();

class Brandle final : public kwcom::BaseAudioProcessingObject,
                      public kwcom::IAudioSystemEffects,
                      public kwcom::INonDelegatingUnknown {
 public:
  class VelmoraCallbacksImpl;
  using HRESULT = kwcom::HRESULT;
  using EngineFactory = std::function<std::unique_ptr<IVelmora3D>()>;

  static constexpr kwcom::HNSTIME kLatency = 200000;  // 20 ms
  static constexpr uint32_t kSampleRate = 48000;
  // Head sizes outside this range (metres) would push the interaural delay
  // past the HRIR's length; a service value beyond it is clamped.
  static constexpr float kMinHeadSizeMetres = 0.08f;
  static constexpr float kMaxHeadSizeMetres = 0.25f;

  // A new object of one non-delegating reference; null when it cannot be made.
  static Brandle* create(kwcom::IUnknown* outer);

  // IUnknown of each interface: forwarded to the controlling unknown.
  HRESULT QueryInterface(const kwcom::IID& riid, void** ppv) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  HRESULT NonDelegatingQueryInterface(const kwcom::IID& riid, void** ppv) override;
  uint32_t NonDelegatingAddRef() override;
  uint32_t NonDelegatingRelease() override;

  HRESULT Reset() override { return kwcom::S_OK; }
  HRESULT GetLatency(kwcom::HNSTIME* latency) override;
  HRESULT Initialize(uint32_t cbDataSize, uint8_t* pbyData) override;
  HRESULT IsInputFormatSupported(kwcom::IAudioMediaType* opposite, kwcom::IAudioMediaType* requested,
                                 kwcom::IAudioMediaType** supported) override;
  HRESULT LockForProcess(uint32_t numIn, kwcom::APO_CONNECTION_DESCRIPTOR** in, uint32_t numOut,
                         kwcom::APO_CONNECTION_DESCRIPTOR** out) override;
  HRESULT UnlockForProcess() override;
  void APOProcess(uint32_t numIn, kwcom::APO_CONNECTION_PROPERTY** in, uint32_t numOut,
                  kwcom::APO_CONNECTION_PROPERTY** out) override;

  // Takes the pending service values over into `target` without waiting:
  // false when the service side holds the lock (target left as it was).
  static bool pullParameters(ApoParameters& target);

  // ---- process-wide state ----------------------------------------------------------
  static int32_t instanceCount();
  static int32_t errorCount();
  static int32_t buffersPerSecond();
  static VelmoraCallbacksImpl* callbacks();

  // ---- seams for tests and hosts (set while no object exists) -----------------------
  // The engine each Initialize creates; ZP3DMagic by default.
  static void setEngineFactory(EngineFactory factory);
  // The service client; DataDispatcher::instance() by default.
  static void setDispatcher(KW::DataDispatcher* dispatcher);
  static KW::DataDispatcher& dispatcher();
  // Called at the start of each guarded method with its name; an exception it
  // throws, or a fault signal it raises, is handled as a fault inside that method.
  static void setFaultHook(std::function<void(const char* method)> hook);

  // For tests and diagnostics.
  uint32_t headphoneType() const { return headphoneType_; }
  uint32_t layout() const { return layout_; }
  float inputGain() const { return inputGain_; }
  uint32_t framesPerBuffer() const { return framesPerBuffer_; }
  bool initialized() const { return initialized_; }
  bool faulted() const { return faulted_.load(); }
  const ApoParameters& parameters() const { return parameters_; }
  IVelmora3D* engine() const { return engine_.get(); }
  ApoProxy& proxy() { return proxy_; }

 private:
  explicit Brandle(kwcom::IUnknown* outer);
  ~Brandle();

  HRESULT initializeUnguarded(uint32_t cbDataSize, uint8_t* pbyData);
  HRESULT lockUnguarded(uint32_t numIn, kwcom::APO_CONNECTION_DESCRIPTOR** in, uint32_t numOut,
                        kwcom::APO_CONNECTION_DESCRIPTOR** out);
  HRESULT unlockUnguarded();
  void processUnguarded(uint32_t numIn, kwcom::APO_CONNECTION_PROPERTY** in, uint32_t numOut,
                        kwcom::APO_CONNECTION_PROPERTY** out);
  // Where a block's sound comes from.
  enum class Route : uint8_t { None, Engine, Proxy, Fallback };
  // After a fault: the plain downmix, without the engine.
  void passThrough(kwcom::APO_CONNECTION_PROPERTY* in, kwcom::APO_CONNECTION_PROPERTY* out);
  // One block of `source` (interleaved, `width` channels: the input's, or
  // two for spread mono) into `target` (interleaved output) by `route`.
  void renderRoute(Route route, const float* source, uint32_t width, float* target, uint32_t frames,
                   const kwcom::APO_CONNECTION_PROPERTY& in, bool threeD);
  // The plain downmix of the engine's bypass, limited as the bypass is.
  void playDownmix(const float* source, uint32_t width, float* target, uint32_t frames);
  // Marks a buffer longer than the lock: nothing of it can be processed, and
  // the output buffer holds only what the lock sized it for.
  void silenceOverlong(kwcom::APO_CONNECTION_PROPERTY* out);
  // Whether the engine is prepared for `frames`: takes over an engine the
  // preparer has ready, else asks it for one (audio thread).
  bool engineFits(uint32_t frames, bool& swapped);
  void applyParameters();
  // Every service value the engine follows, whatever changed (audio thread).
  void applyAllParameters();
  void applyChanges();
  void logFormat(const char* name, const kwcom::UNCOMPRESSEDAUDIOFORMAT& format) const;
  // Runs `body` inside the fault guard: a fault writes a dump, marks the object
  // faulted and gives E_UNEXPECTED.
  HRESULT guarded(const char* method, const std::function<HRESULT()>& body);
  void countError();

  std::unique_ptr<IVelmora3D> engine_;
  bool initialized_ = false;
  kwcom::UNCOMPRESSEDAUDIOFORMAT inputFormat_{};
  kwcom::UNCOMPRESSEDAUDIOFORMAT outputFormat_{};
  kwcom::IPropertyStore* endpointProperties_ = nullptr;
  kwcom::IPropertyStore* systemEffectsProperties_ = nullptr;
  kwcom::GUID processingMode_{};
  // The frame count the engine is prepared for.
  uint32_t framesPerBuffer_ = 480;
  uint32_t maxFrames_ = 0;
  uint32_t inputChannels_ = 0;
  uint32_t outputChannels_ = 0;
  uint32_t layout_ = kLayoutNone;
  uint32_t headphoneType_ = kModelBelk;
  bool fadePending_ = true;
  float inputGain_ = 1.0f;
  kwcom::IUnknown* outerUnknown_ = nullptr;
  std::atomic<int32_t> refCount_{1};
  ApoParameters parameters_;
  ApoProxy proxy_;
  // Builds engines for other frame counts while the object is locked; the
  // engine taken out of use waits in `replaced_` until the preparer can take it.
  brandle::EnginePreparer preparer_;
  std::unique_ptr<IVelmora3D> replaced_;
  // Whether a head size from the service has reached the engine: a new engine
  // gets it too, else it keeps its own default as the first one did.
  bool headSizeApplied_ = false;
  // Set when a fault interrupted a method: the engine may be left half-way
  // (a lock held, a buffer half built), so audio then passes it by.
  std::atomic<bool> faulted_{false};
  // The route of the last valid block: a change fades from the old route into
  // the new one over one block (sourceCopy_ keeps the input for both, since
  // the buffers may be one; previousRoute_ takes the old route's output).
  // Sized by LockForProcess.
  Route lastRoute_ = Route::None;
  std::vector<float> sourceCopy_, previousRoute_;
  PeakLimiter fallbackLimiter_;

  // The controlling unknown when none is given: forwards to the non-delegating one.
  class OwnUnknown final : public kwcom::IUnknown {
   public:
    explicit OwnUnknown(Brandle& o) : owner_(o) {}
    HRESULT QueryInterface(const kwcom::IID& riid, void** ppv) override {
      return owner_.NonDelegatingQueryInterface(riid, ppv);
    }
    uint32_t AddRef() override { return owner_.NonDelegatingAddRef(); }
    uint32_t Release() override { return owner_.NonDelegatingRelease(); }

   private:
    Brandle& owner_;
  } ownUnknown_{*this};
};

// The service client's view of the plug-in: one per process, registered with
// the dispatcher while any Brandle exists. Its slots run on the dispatcher's
// read thread.
class Brandle::VelmoraCallbacksImpl final : public KW::IVelmoraCallbacks {
 public:
  VelmoraCallbacksImpl() = default;
  ~VelmoraCallbacksImpl() override = default;

  void onDeviceConnected(const KW::DeviceInfo& device) override;
  void onServiceConnected() override;
  void onHeadTrackingDataReceived(const KW::HeadTrackingSample& sample) override;
  void onAdv3dDataReceived(const KW::Adv3dData& data) override;
  void onApoInstalledStateReceived(const KW::ApoTypeInfo& state) override;
  void onBypass3dSoundReceived(bool bypass) override;

  // See Brandle::pullParameters.
  bool pull(ApoParameters& target);
  // For tests: holds the lock as a service message would.
  std::mutex& lockForTests() { return lock_; }

 private:
  std::mutex lock_;  // the pending block below, not the bypass byte
  std::atomic<uint8_t> bypass3d_{0};
  uint8_t apoType_ = 0;
  uint8_t advMode_ = 0;
  int16_t headSizeGroup_ = 0;
  float headSize_ = 15.0f;
  float bodyHeight_ = 170.0f;
  float orientation_[4] = {1.0f, 0.0f, 0.0f, 0.0f};
};
