/*
 * Turns a set of impulse responses into an average power spectrum, reports that spectrum in
 * third-octave bands, and designs and applies the filter that flattens it. PowerAverage sums the
 * spectra of the responses added, and its mean feeds both thirdOctaveBands and
 * diffuseFieldEqualiser. The taps from the latter go to equalise, which convolves them with one
 * response in the time domain. Every spectrum shares one grid of kDesignFft points at kRate, so
 * neighbouring bins lie about 5.86 Hz apart.
 */
#include "diffuse_field.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <stdexcept>

namespace zp3ddata {
namespace {

constexpr size_t kBins = kDesignFft / 2 + 1;

// One real-to-complex transform of kDesignFft points on FFTW's own buffers.
class Forward {
 public:
  Forward()
      : in_(fftw_alloc_real(kDesignFft)),
        out_(fftw_alloc_complex(kBins)),
        plan_(fftw_plan_dft_r2c_1d(int(kDesignFft), in_, out_, FFTW_ESTIMATE)) {}
  ~Forward() {
    fftw_destroy_plan(plan_);
    fftw_free(in_);
    fftw_free(out_);
  }
  // A copy would destroy the same plan and free the same buffers twice.
  Forward(const Forward&) = delete;
  Forward& operator=(const Forward&) = delete;
  template <typename T>
  void run(const T* h, size_t taps) {
    // The buffer is reused, so without this a short response would keep the tail of a longer one
    // before it.
    std::fill(in_, in_ + kDesignFft, 0.0);
    for (size_t i = 0; i < std::min(taps, kDesignFft); ++i) in_[i] = double(h[i]);
    fftw_execute(plan_);
  }
  std::complex<double> bin(size_t k) const { return {out_[k][0], out_[k][1]}; }

 private:
  // The order of these members matters: the plan is made from both pointers, so they must be
  // initialised first.
  double* in_;
  fftw_complex* out_;
  fftw_plan plan_;
};

// A complex transform of kDesignFft points, either direction.
class Complex {
 public:
  // Works in place and unscaled, as FFTW does: a backward run after a forward one returns the
  // input times kDesignFft, and callers divide that out. The vector given to run must hold
  // kDesignFft values.
  explicit Complex(int sign)
      : buf_(fftw_alloc_complex(kDesignFft)),
        plan_(fftw_plan_dft_1d(int(kDesignFft), buf_, buf_, sign, FFTW_ESTIMATE)) {}
  ~Complex() {
    fftw_destroy_plan(plan_);
    fftw_free(buf_);
  }
  Complex(const Complex&) = delete;
  Complex& operator=(const Complex&) = delete;
  void run(std::vector<std::complex<double>>& v) {
    for (size_t i = 0; i < kDesignFft; ++i) {
      buf_[i][0] = v[i].real();
      buf_[i][1] = v[i].imag();
    }
    fftw_execute(plan_);
    for (size_t i = 0; i < kDesignFft; ++i) v[i] = {buf_[i][0], buf_[i][1]};
  }

 private:
  fftw_complex* buf_;
  fftw_plan plan_;
};

double hzOf(size_t bin) { return double(bin) * kRate / double(kDesignFft); }

}  // namespace

// Naming the FFTW wrapper only here keeps fftw3.h out of the header.
class PowerAverage::Transform : public Forward {};

PowerAverage::PowerAverage() : transform_(std::make_unique<Transform>()), sum_(kBins, 0.0) {}

// Defaulted here because unique_ptr needs the complete Transform to delete it.
PowerAverage::~PowerAverage() = default;

void PowerAverage::add(const float* h, size_t taps) {
  transform_->run(h, taps);
  for (size_t k = 0; k < kBins; ++k) sum_[k] += std::norm(transform_->bin(k));
  ++count_;
}

// With nothing added, the result is all zeros rather than a division by zero.
std::vector<double> PowerAverage::mean() const {
  std::vector<double> m(sum_);
  if (count_ > 0) {
    for (double& v : m) v /= double(count_);
  }
  return m;
}

std::vector<Band> thirdOctaveBands(const std::vector<double>& power, double fromHz, double toHz) {
  std::vector<Band> bands;
  const double edge = std::pow(2.0, 1.0 / 6.0);
  for (int k = -40; k <= 20; ++k) {
    const double centre = 1000.0 * std::pow(2.0, k / 3.0);
    // The 0.1 % slack absorbs rounding at the limits. From 100 to 16000 Hz the first band is 125
    // Hz, because k = -10 gives 99.2 Hz, below 99.9.
    if (centre < fromHz * 0.999 || centre > toHz * 1.001) continue;
    double sum = 0;
    size_t n = 0;
    for (size_t b = 1; b < power.size(); ++b) {
      const double hz = hzOf(b);
      // Half-open, so adjoining bands do not share a bin. The 1000 Hz band spans 890.9 to 1122.5
      // Hz, which is bins 153 to 191.
      if (hz >= centre / edge && hz < centre * edge) {
        sum += power[b];
        ++n;
      }
    }
    // A band without bins, such as one above 24 kHz, is left out. The floor turns silence into
    // -300 dB instead of minus infinity.
    if (n > 0) bands.push_back({centre, 10.0 * std::log10(std::max(sum / double(n), 1e-30))});
  }
  return bands;
}

std::vector<double> diffuseFieldEqualiser(const std::vector<double>& power, size_t taps,
                                          double lowHz, double highHz, double maxDb) {
  if (power.size() != kBins || taps == 0 || taps > kDesignFft / 2) {
    throw std::invalid_argument("diffuse-field equaliser: bad sizes");
  }
  // Third-octave smoothing: the equaliser follows the set's broad colour, not
  // the fine ripple of any one measurement.
  const double edge = std::pow(2.0, 1.0 / 6.0);
  std::vector<double> smooth(kBins, 0.0);
  for (size_t k = 1; k < kBins; ++k) {
    // The window widens with frequency: k = 100 averages bins 89 to 113. Bin 0 stays out of it and
    // copies bin 1 afterwards.
    const auto lo = std::max<size_t>(1, size_t(std::floor(double(k) / edge)));
    const auto hi = std::min(kBins - 1, size_t(std::ceil(double(k) * edge)));
    double sum = 0;
    for (size_t j = lo; j <= hi; ++j) sum += power[j];
    smooth[k] = sum / double(hi - lo + 1);
  }
  smooth[0] = smooth[1];
  // Log magnitude of the inverse, held outside [lowHz, highHz] and limited.
  const auto lowBin = size_t(std::ceil(lowHz / kRate * double(kDesignFft)));
  // 120 Hz and 16000 Hz give bins 21 and 2730. The clamp below needs lowBin <= highBin.
  const auto highBin = std::min(kBins - 1, size_t(std::floor(highHz / kRate * double(kDesignFft))));
  const double limit = maxDb / 20.0 * std::log(10.0);
  std::vector<double> logMag(kBins);
  for (size_t k = 0; k < kBins; ++k) {
    const size_t at = std::clamp(k, lowBin, highBin);
    // The factor -0.5 turns power into the natural log of the inverse amplitude: a power of 4
    // gives -0.693, a gain of one half.
    logMag[k] = std::clamp(-0.5 * std::log(std::max(smooth[at], 1e-30)), -limit, limit);
  }
  // Minimum phase from the real cepstrum: fold the cepstrum onto its causal
  // half and exponentiate.
  std::vector<std::complex<double>> v(kDesignFft);
  // Mirrored about the middle, so bin 4097 reads bin 4095. This even symmetry makes the cepstrum
  // real.
  for (size_t k = 0; k < kDesignFft; ++k) v[k] = logMag[k < kBins ? k : kDesignFft - k];
  Complex inverse(FFTW_BACKWARD), forward(FFTW_FORWARD);
  inverse.run(v);
  const double n = double(kDesignFft);
  for (size_t i = 0; i < kDesignFft; ++i) {
    const double c = v[i].real() / n;
    // These two points are their own mirror images, so they are kept as they are, while the others
    // are doubled to take over their discarded partners.
    if (i == 0 || i == kDesignFft / 2) {
      v[i] = c;
    } else if (i < kDesignFft / 2) {
      v[i] = 2.0 * c;
    } else {
      v[i] = 0.0;
    }
  }
  forward.run(v);
  // The real part of the exponent is the log magnitude and the imaginary part the phase, so this
  // gives the filter's spectrum.
  for (auto& x : v) x = std::exp(x);
  inverse.run(v);
  std::vector<double> h(taps);
  // A half-Hann fade over the last quarter ends the filter without a step.
  const size_t fade = std::max<size_t>(1, taps / 4);
  for (size_t i = 0; i < taps; ++i) {
    double w = 1.0;
    // With 512 taps the fade covers taps 384 to 511, and the weight of the last one is 0.
    if (i >= taps - fade) w = 0.5 * (1.0 + std::cos(M_PI * double(i - (taps - fade) + 1) / double(fade)));
    h[i] = v[i].real() / n * w;
  }
  return h;
}

std::vector<float> equalise(const std::vector<float>& h, const std::vector<double>& equaliser,
                            size_t taps, size_t fadeTaps) {
  // One past the last nonzero sample, so zero padding does not lengthen the result. A silent input
  // leaves it 0 and comes out silent.
  size_t last = 0;
  for (size_t i = 0; i < h.size(); ++i) {
    if (h[i] != 0.0f) last = i + 1;
  }
  std::vector<double> y(std::min(taps, last + equaliser.size()), 0.0);
  for (size_t i = 0; i < last; ++i) {
    if (h[i] == 0.0f) continue;
    const double x = h[i];
    // Keeps i + j inside y, and the test avoids unsigned wrap-around once i passes its end.
    const size_t end = std::min(equaliser.size(), y.size() > i ? y.size() - i : 0);
    for (size_t j = 0; j < end; ++j) y[i + j] += x * equaliser[j];
  }
  // The result keeps the length of h, whatever taps says.
  std::vector<float> out(h.size(), 0.0f);
  const size_t n = std::min(y.size(), out.size());
  for (size_t i = 0; i < n; ++i) {
    double w = 1.0;
    // Fades only a result that reaches the full taps; a shorter one ends by itself. With 880 and
    // 64 the fade starts at sample 816.
    if (n == taps && i + fadeTaps >= n) {
      w = 0.5 * (1.0 + std::cos(M_PI * double(i + fadeTaps + 1 - n) / double(fadeTaps + 1)));
    }
    out[i] = float(y[i] * w);
  }
  return out;
}

}  // namespace zp3ddata
