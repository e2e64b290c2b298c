// The binaural 3D engine: mono, stereo, 5.1 or 7.1 in, binaural stereo out.
// Every input channel but the LFE plays through a virtual loudspeaker at a fixed
// place in the room; the LFE joins both ears at half level; the headset model's
// driver equalisers shape the result. Bypass is a plain downmix.
//
// process() runs on the audio thread: it allocates nothing, waits for no lock
// and writes no log line. Everything else runs on other threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "convolver.h"
#include "driver_eq.h"
#include "orientation.h"
#include "virtualizer.h"

// Layout numbers of init().
enum ZP3DLayout : uint32_t {
  kLayoutMono = 0,
  kLayoutStereo = 1,
  kLayout51 = 2,
  kLayout71 = 3,
  kLayoutNone = 4,
};

// Headset model numbers of setHeadphoneType().
enum ZP3DModel : uint32_t {
  kModelYarrin = 0,
  kModelArvo = 1,
  kModelBelk = 2,
  kModelCindra = 3,
  kModelDask = 4,
  kModelEvrin = 5,
};

class IVelmora3D {
 public:
  virtual ~IVelmora3D() = default;
  virtual bool init(uint32_t sampleRate, uint32_t framesPerBuffer, uint32_t outputChannels,
                    uint32_t layout) = 0;
  virtual bool uninit() = 0;
  virtual bool process(const float* input, float* output) = 0;
  virtual bool setHeadSize(float metres) = 0;
  virtual bool setHeadSizePreset(uint32_t preset) = 0;
  virtual bool setHeadOrientation(float w, float x, float y, float z) = 0;
  virtual int32_t reserved() = 0;
  virtual bool setBypass(bool on) = 0;
  virtual bool recenter() = 0;
  virtual bool setHeadphoneType(uint32_t type) = 0;
  virtual bool setCalibrationEnabled(bool on) = 0;
  virtual bool loadCalibration(const char16_t* fileName) = 0;
  virtual void setCalibration(const float* fir) = 0;
};

struct ChannelDeinterleaver {
  uint32_t channels = 0, stride = 0, frames = 0;
  void run(const float* interleaved, std::vector<float>* buffers) const;
};

struct ChannelInterleaver {
  uint32_t channels = 0, stride = 0, frames = 0;
  void run(const std::vector<float>* buffers, uint32_t buffersWithSignal, float* interleaved) const;
};

// The last stage of the 3D path: a peak limiter linked across both ears, so
// that the image does not move while it works. Below its ceiling it multiplies
// by exactly 1 and changes no sample; above, the gain drops at once to what
// keeps the louder ear at the ceiling and recovers over about 100 ms. No
// look-ahead, so it adds no latency. Allocates nothing.
class PeakLimiter {
 public:
  static constexpr float kCeiling = 0.98855309f;  // -0.1 dBFS
  static constexpr float kReleaseSeconds = 0.1f;

  void prepare(uint32_t sampleRate);
  void reset() { reduction_ = 0.0f; }
  // `stride` apart: 1 for channel buffers, the frame width for an
  // interleaved buffer (left and right then point at its first two samples).
  void process(float* left, float* right, uint32_t frames, uint32_t stride = 1);
  float gain() const { return 1.0f - reduction_; }
  // Samples seen, and those it cut by more than kActingGain leaves, since
  // prepare: how often the safety net catches something. The tail of a
  // release, a gain a few millionths below one, is not counted as acting.
  static constexpr float kActingGain = 0.99885f;  // -0.01 dB
  uint64_t samples() const { return samples_; }
  uint64_t limitedSamples() const { return limited_; }

 private:
  uint64_t samples_ = 0, limited_ = 0;
  float reduction_ = 0.0f;  // one less the gain
  float release_ = 0.0f;    // per-sample factor of the reduction
};

class ZP3DMagic : public IVelmora3D {
 public:
  static constexpr uint32_t kChannelBuffers = 8;
  static constexpr uint32_t kLfeChannel = 3;
  static constexpr float kSourceDistance = 1.2f;
  static constexpr float kLfeGain = 0.5f;
  // Refreshes for movement per block, shared among the loudspeakers in turn
  // (see ZP3DVirtualizer::movementRefreshAllowed): a head turning at 90
  // degrees a second then costs about half again a still head's time, and each
  // of seven loudspeakers still follows it every 3 to 4 blocks (30 to 40 ms).
  static constexpr uint32_t kMovementRefreshesPerBlock = 2;
  // Gain staging of the 3D path: a fixed trim, then the output limiter. The
  // HRIR set is diffuse-field equalised to 0 dB and the low band passes at
  // 0 dB, so each loudspeaker reaches the ears at about the level the downmix
  // gives its channel; but the ears' sum of seven loudspeakers, decorrelated
  // by the responses, peaks well above the downmix's on an ordinary loud mix,
  // and a limiter acting on most samples pumps. The trim keeps the limiter a
  // safety net for the rare peak while 3D stays within a few LU of the bypass
  // downmix, so switching 3D on or off keeps the loudness.
  static constexpr float k3dTrim = 0.615f;  // -4.2 dB

  ZP3DMagic();
  ~ZP3DMagic() override;
  ZP3DMagic(const ZP3DMagic&) = delete;
  ZP3DMagic& operator=(const ZP3DMagic&) = delete;

  bool init(uint32_t sampleRate, uint32_t framesPerBuffer, uint32_t outputChannels,
            uint32_t layout) override;
  bool uninit() override;
  bool process(const float* input, float* output) override;
  bool setHeadSize(float metres) override;
  bool setHeadSizePreset(uint32_t preset) override;
  bool setHeadOrientation(float w, float x, float y, float z) override;
  int32_t reserved() override { return 0; }
  bool setBypass(bool on) override;
  bool recenter() override;
  bool setHeadphoneType(uint32_t type) override;
  bool setCalibrationEnabled(bool on) override;
  bool loadCalibration(const char16_t* fileName) override;
  void setCalibration(const float* fir) override;

  void onConfigEvent(ConfigEvent event);

  // Azimuths in degrees of the loudspeakers of a layout, in channel order; a
  // negative value marks the LFE slot.
  static std::vector<float> loudspeakerAzimuths(uint32_t layout);

  // For tests and diagnostics.
  uint32_t layout() const { return layout_; }
  uint32_t inputChannels() const { return inputChannels_; }
  bool rendering3d() const { return haveData_.load() && !bypass_.load(); }
  bool hasData() const { return haveData_.load(); }
  const std::vector<std::pair<ZP3DVirtSource*, SourcePosition*>>& sources() const { return sources_; }
  bool calibrationOn() const { return calibrationOn_.load(); }
  ZPDriverEq* postEqualiser(int ear) const { return ear == 0 ? leftPostEq_ : rightPostEq_; }
  const PeakLimiter& limiter() const { return limiter_; }
  const PeakLimiter& bypassLimiter() const { return bypassLimiter_; }
  // Whether the next init gives the loudspeakers a store of HRIR spectra
  // (on by default); off, every refresh interpolates and transforms taps.
  void setHrirSpectraEnabled(bool on) { hrirSpectraEnabled_ = on; }
  const HrirSpectra* hrirSpectra() const { return hrirSpectra_.get(); }
  PartitionedConvolver* calibrationConvolver(int ear) const {
    return ear == 0 ? calibrationLeft_.get() : calibrationRight_.get();
  }

 private:
  void clearSources();
  void createSources(uint32_t layout);
  void rebuildChannelBuffers();
  void buildEqualisers();
  void loadEqualiserLists();
  void loadCalibrationResponses();
  // The downmix into bypassLeft_/bypassRight_, equalised and limited.
  void processBypass();
  void process3d(bool dataHeld);
  void applyPendingOrientation();

  std::atomic<bool> bypass_{false};
  uint32_t headphoneType_ = 6;
  uint32_t layout_ = kLayout71;
  uint32_t inputChannels_ = 0;
  uint32_t outputChannels_ = 0;
  std::vector<std::pair<ZP3DVirtSource*, SourcePosition*>> sources_;
  DistanceParams distanceParams_;
  SourcePositionPool* pool_ = nullptr;
  uint32_t sampleRate_ = 0;
  uint32_t framesPerBuffer_ = 0;
  std::unique_ptr<ZPAudioContext> eqContext_;
  ZPDriverEq* leftBypassEq_ = nullptr;
  ZPDriverEq* rightBypassEq_ = nullptr;
  ZPDriverEq* leftPostEq_ = nullptr;
  ZPDriverEq* rightPostEq_ = nullptr;
  ChannelDeinterleaver deinterleaver_;
  ChannelInterleaver interleaver_;
  std::vector<float> channelBuffers_[kChannelBuffers];
  // The loudspeakers' binaural high bands, summed per ear as spectra.
  std::unique_ptr<SpectrumBus> leftBus_, rightBus_;
  // (old - new) of the loudspeakers that changed their HRIR pair this block,
  // added under a fade-out curve (raised cosine): the old pairs fade out and
  // the new ones in over the block.
  std::unique_ptr<SpectrumBus> leftChange_, rightChange_;
  std::vector<float> fadeOutWeights_;
  // The loudspeakers' shared store of HRIR partition spectra (see HrirSpectra).
  std::unique_ptr<HrirSpectra> hrirSpectra_;
  bool hrirSpectraEnabled_ = true;
  std::unique_ptr<PartitionedConvolver> calibrationLeft_, calibrationRight_;
  PeakLimiter limiter_;
  // The bypass path's own: a plain downmix of a loud 5.1 or 7.1 mix sums
  // above full scale as well. Below its ceiling it changes no sample, so a
  // downmix that fits stays exact.
  PeakLimiter bypassLimiter_;
  std::vector<float> bypassLeft_, bypassRight_;
  // The route the last block played (3D or the downmix) once a block ran: a
  // change crossfades over the next block.
  bool routeKnown_ = false;
  bool showing3d_ = false;
  std::atomic<bool> calibrationOn_{false};
  // Guards the equalisers and the calibration convolvers against rebuilds. The
  // audio thread only tries it; a rebuild never makes a block wait.
  std::mutex lock_;
  // Whether the configuration holds an HRIR set: without one the 3D path has
  // nothing to render with and the engine plays the bypass downmix.
  std::atomic<bool> haveData_{false};
  // An orientation the pool lock kept from being applied; the next block applies it.
  std::atomic<bool> orientationPending_{false};
  // Where the next block starts offering movement refreshes.
  uint32_t refreshTurn_ = 0;
  std::atomic<float> pendingOrientation_[4];
  ZPSysConfig* config_;
};
