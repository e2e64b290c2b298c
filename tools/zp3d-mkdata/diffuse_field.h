// The diffuse-field response of an HRIR set and the equaliser that flattens it.
// The diffuse field is the power average over every direction and both ears:
// what a listener hears of sound that arrives from everywhere at once. Raw
// KEMAR responses carry the dummy head's own ear-canal resonance and its
// microphones' low end; played on headphones, which have an ear canal of
// their own, those colour every direction alike. Dividing the set by its
// diffuse-field response removes the common part and keeps what differs
// between directions, which is what places a sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zp3ddata {

inline constexpr size_t kDesignFft = 8192;  // points of every analysis and design transform
inline constexpr double kRate = 48000.0;

// Mean power spectrum (kDesignFft / 2 + 1 bins) of responses added one by one.
class PowerAverage {
 public:
  PowerAverage();
  ~PowerAverage();
  PowerAverage(const PowerAverage&) = delete;
  PowerAverage& operator=(const PowerAverage&) = delete;
  // A response of up to kDesignFft taps.
  void add(const float* h, size_t taps);
  std::vector<double> mean() const;
  size_t count() const { return count_; }

 private:
  class Transform;
  std::unique_ptr<Transform> transform_;  // one plan for every response
  std::vector<double> sum_;
  size_t count_ = 0;
};

struct Band {
  double centreHz;
  double levelDb;  // mean power of the bins inside the band, in dB
};
// Third-octave bands (centres 1000 x 2^(k/3) Hz) from fromHz to toHz.
std::vector<Band> thirdOctaveBands(const std::vector<double>& power, double fromHz, double toHz);

// The minimum-phase equaliser (of `taps` taps) whose magnitude is the inverse
// of the diffuse-field power (smoothed over a third of an octave), so that the
// equalised set's diffuse-field response is 0 dB: the level at which the low
// band bypasses the binaural rendering, so the two bands meet at the crossover.
// The inverse is held constant below lowHz and above highHz, where the set has
// little to say (the dummy head's low end, the band the 44.1 kHz measurements
// lack), and limited to +-maxDb.
std::vector<double> diffuseFieldEqualiser(const std::vector<double>& power, size_t taps,
                                          double lowHz, double highHz, double maxDb);

// h filtered by the equaliser, cut to `taps` taps with a short fade at the end.
std::vector<float> equalise(const std::vector<float>& h, const std::vector<double>& equaliser,
                            size_t taps, size_t fadeTaps);

}  // namespace zp3ddata
