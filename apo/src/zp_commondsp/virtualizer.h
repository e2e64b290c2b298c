// One virtual loudspeaker: the high band of its channel is rendered binaurally
// (interpolated HRIR pair, spherical-head interaural delay, partitioned
// convolution), the low band reaches both ears through its own equaliser.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "convolver.h"
#include "driver_eq.h"
#include "dsp_object.h"
#include "filters.h"
#include "hrir_spectra.h"
#include "hrtf.h"
#include "orientation.h"

// Distance, range and model of a loudspeaker (16 bytes, as the engine copies it).
struct DistanceParams {
  float distance = 1.0f;
  float minDistance = 1.0f;
  float maxDistance = 2.0f;
  int32_t model = 4;  // 4: no attenuation
};
static_assert(sizeof(DistanceParams) == 16);

struct DistanceAttenuation {
  float previousGain = 1.0f;
  float gain = 1.0f;
  float distance = 1.0f;
  float minDistance = 1.0f;
  float maxDistance = 2.0f;
  int32_t model = 4;

  // The gain of the model for distance d; `current` for an unknown model.
  static float gainFor(int32_t model, float d, float min, float max, float current);
  // Ramps from the last block's gain to the new one over the n samples.
  void apply(float d, float* buffer, uint64_t n);
};

// Makes ZPAudioContext::createUnit(ZP3DVirtualizer) build virtualizers. Idempotent.
void registerVirtualizerFactory();

class ZP3DVirtualizer : public DSPObject {
 public:
  static constexpr float kRefreshDegrees = 0.5f;

  ZP3DVirtualizer(uint32_t sampleRate, uint64_t blockSize);
  ~ZP3DVirtualizer() override;

  float* process(const float* input, float* out) override;
  void reset() override;

  // The first steps of a block, for an engine that runs the crossovers of
  // several loudspeakers together: takes the block's input (distance gain and
  // a requested crossover frequency applied) into inputCopy. The engine then
  // runs the crossover on inputCopy and sets bandsReady, and the next process()
  // goes on from the bands; without bandsReady, process() does all of it.
  void prepareBlock(const float* input);
  bool bandsReady = false;

  // Whether the loudspeaker has turned more than kRefreshDegrees from the
  // direction of its current pair (a refresh for movement is due).
  bool turnedSinceRefresh() const;

  // Sets the crossover at once (not while a block runs).
  void setCrossoverFrequency(float hz);
  // For another thread while blocks run: the next block moves the crossover.
  // A frequency the sections cannot take (not inside (0, fs/2)) is ignored.
  void requestCrossoverFrequency(float hz);

  SourcePosition* position = nullptr;  // not owned
  DistanceAttenuation attenuation;
  std::atomic<bool> forceRefresh{true};
  bool itdOn = true;
  bool hasRendered = false;
  uint64_t hrirLength = kHrirLength;
  // Set by the engine for each block: whether it holds the data lock, without
  // which no new HRIR pair may be read. A refresh that cannot run now runs at
  // the first block that can.
  bool dataHeld = true;
  // Set by the engine for each block: whether a refresh that movement alone
  // makes due may run in this block. A refresh costs several transforms, and
  // while the head turns every loudspeaker wants one; the engine shares a few
  // per block among them in turn, and a loudspeaker that must wait takes the
  // whole way it turned meanwhile at its next refresh (crossfaded like every
  // other). First pairs, new data and a new head size never wait.
  bool movementRefreshAllowed = true;
  // Where the last HRIR pair was computed for, and with which head size: the
  // direction test measures the whole way the loudspeaker moved since then.
  Vec3f lastRendered;
  float renderedHeadSize = 0.0f;
  uint64_t refreshCount = 0;

  // Set by the engine: the high band's binaural part goes to these sums of all
  // loudspeakers, which the engine turns into the ear signals with one inverse
  // transform per ear, and highLeft and highRight stay silent. Without them
  // (a virtualizer on its own) each ear is convolved into highLeft/highRight.
  SpectrumBus* leftBus = nullptr;
  SpectrumBus* rightBus = nullptr;
  // Set by the engine with the sums above: in a block with a new HRIR pair the
  // loudspeaker adds the new pair's part to the sums above and (old - new) to
  // these, which the engine adds under a fade-out curve: the old pair's sound
  // crossfades into the new one's over the block. A moving source then turns
  // smoothly, its interaural delay included, instead of jumping to the new
  // pair at the block border.
  SpectrumBus* leftChange = nullptr;
  SpectrumBus* rightChange = nullptr;

  // Set by the engine: its store of HRIR partition spectra, from which a
  // refresh sums the new pair's spectra instead of interpolating taps and
  // transforming them (the same pair up to rounding). Without it, or for a
  // pair the store cannot build, the refresh works in the time domain.
  HrirSpectra* spectra = nullptr;

  HRTFInterpolator hrtf;
  ITDModel itd;
  std::unique_ptr<LinkwitzReileyLR4> crossover;
  std::unique_ptr<PartitionedConvolver> convolverLeft, convolverRight;
  std::vector<float> inputCopy, highLeft, highRight, lowCopy;
  std::vector<DSPObject*> leftOutputs, rightOutputs, lowOutputs, extraLowOutputs;

 private:
  void refresh(const Vec3f& direction);
  // The pair of triangle r (found for direction d) summed from the store.
  bool refreshFromSpectra(const float (&d)[3], const VbapResult& r);

  ZPSysConfig* config_;
  std::atomic<float> pendingCrossover_{0.0f};  // 0: none pending
  Vec3f current_{1.0f, 0.0f, 0.0f};  // where prepareBlock found the loudspeaker
};

class ZP3DVirtSource : public DSPObject {
 public:
  ZP3DVirtSource(uint32_t sampleRate, uint64_t blockSize, SourcePosition* position);
  ~ZP3DVirtSource() override;

  // Renders one block into leftOut, rightOut and stereoOut.
  float* process(const float* input, float* out) override;
  void reset() override;
  void onConfigEvent(ConfigEvent event);
  // The virtualizer's prepareBlock with this loudspeaker's distance.
  void prepareBlock(const float* input);

  ZPAudioContext context;
  ZP3DVirtualizer* virtualizer = nullptr;
  ZPDriverEq* lfEq = nullptr;
  ZP_Mixer* leftMixer = nullptr;
  ZP_Mixer* rightMixer = nullptr;
  DistanceParams distanceParams;
  std::vector<float> leftOut, rightOut, stereoOut;

 private:
  void takeLowBandSettings();

  ZPSysConfig* config_;
};
