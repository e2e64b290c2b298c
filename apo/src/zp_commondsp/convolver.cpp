#include "convolver.h"

#include "apo/src/zp_sysconfig/system_data.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KW_CONVOLVER_AVX 1
#endif

namespace {
std::atomic<bool> g_measurePlans{false};
constexpr uint64_t kPopulateBytes = 16384;
}  // namespace

std::mutex& fftPlannerLock() {
  static std::mutex lock;
  return lock;
}

void setFftPlansMeasured(bool on) { g_measurePlans.store(on); }

bool haveAvx() {
#ifdef KW_CONVOLVER_AVX
  static const bool yes = __builtin_cpu_supports("avx");
  return yes;
#else
  return false;
#endif
}

bool importFftWisdom(const std::string& path) {
  std::lock_guard lock(fftPlannerLock());
  return fftw_import_wisdom_from_filename(path.c_str()) != 0;
}

bool exportFftWisdom(const std::string& path) {
  std::lock_guard lock(fftPlannerLock());
  return fftw_export_wisdom_to_filename(path.c_str()) != 0;
}

namespace {

// Measured plans where wisdom (or the switch) allows, estimated ones otherwise.
// Called under the planner lock; measuring overwrites the arrays, which are
// filled only after planning.
template <typename MakePlan>
fftw_plan makePlan(MakePlan make) {
  if (g_measurePlans.load()) return make(FFTW_MEASURE);
  if (fftw_plan p = make(FFTW_MEASURE | FFTW_WISDOM_ONLY)) return p;
  return make(FFTW_ESTIMATE);
}

// Cleared at once, and mapped in one call first: a convolver's arrays are
// tens of pages each, and on a virtual machine faulting them in page by page
// was most of an engine's start.
void* allocZeroed(uint64_t bytes) {
  void* p = fftw_malloc(bytes);
  if (p == nullptr) throw std::bad_alloc();
  if (bytes >= kPopulateBytes) populateForWriting(p, bytes);
  std::memset(p, 0, bytes);
  return p;
}
fftw_complex* allocComplex(uint64_t count) {
  return static_cast<fftw_complex*>(allocZeroed(sizeof(fftw_complex) * std::max<uint64_t>(count, 1)));
}
double* allocReal(uint64_t count) { return static_cast<double*>(allocZeroed(sizeof(double) * count)); }
}  // namespace

FftPlanR2C::FftPlanR2C(uint64_t n) : size(n), bins(n / 2 + 1) {
  input = allocReal(size);
  output = allocComplex(bins);
  std::lock_guard lock(fftPlannerLock());
  plan = makePlan([&](unsigned flags) {
    return fftw_plan_dft_r2c_1d(static_cast<int>(size), input, output, flags);
  });
  std::memset(input, 0, sizeof(double) * size);
}

FftPlanR2C::~FftPlanR2C() {
  {
    std::lock_guard lock(fftPlannerLock());
    fftw_destroy_plan(plan);
  }
  fftw_free(input);
  fftw_free(output);
}

FftPlanC2R::FftPlanC2R(uint64_t n) : size(n), bins(n / 2 + 1) {
  input = allocComplex(bins);
  output = allocReal(size);
  std::lock_guard lock(fftPlannerLock());
  plan = makePlan([&](unsigned flags) {
    return fftw_plan_dft_c2r_1d(static_cast<int>(size), input, output, flags);
  });
  std::memset(input, 0, sizeof(fftw_complex) * bins);
}

FftPlanC2R::~FftPlanC2R() {
  {
    std::lock_guard lock(fftPlannerLock());
    fftw_destroy_plan(plan);
  }
  fftw_free(input);
  fftw_free(output);
}

SpectrumBus::SpectrumBus(uint64_t blockLength)
    : B(blockLength), N(2 * blockLength), bins(blockLength + 1) {
  inverse = new FftPlanC2R(N);
}

SpectrumBus::~SpectrumBus() { delete inverse; }

// The first convolver to add after this assigns its products instead.
void SpectrumBus::clear() { empty = true; }

void SpectrumBus::addTo(float* y) {
  if (empty) return;  // a zero spectrum transforms to zeros
  inverse->execute();
  const double scale = 1.0 / static_cast<double>(N);
  const double* out = inverse->output + B;
  for (uint64_t n = 0; n < B; ++n) y[n] += static_cast<float>(out[n] * scale);
}

void SpectrumBus::addTo(float* y, const float* weight) {
  if (empty) return;
  inverse->execute();
  const double scale = 1.0 / static_cast<double>(N);
  const double* out = inverse->output + B;
  for (uint64_t n = 0; n < B; ++n) y[n] += static_cast<float>(out[n] * scale) * weight[n];
}

PartitionedConvolver::PartitionedConvolver(uint64_t blockLength)
    : B(blockLength), bins(blockLength + 1), N(2 * blockLength), own_(blockLength) {
  forward = new FftPlanR2C(N);
  responseForward = new FftPlanR2C(N);
}

PartitionedConvolver::~PartitionedConvolver() {
  freeSpectra();
  delete forward;
  delete responseForward;
}

void PartitionedConvolver::freeSpectra() {
  fftw_free(responseSpectra);
  fftw_free(previousSpectra);
  fftw_free(inputSpectra);
  responseSpectra = previousSpectra = inputSpectra = nullptr;
}

void PartitionedConvolver::setImpulseResponse(const float* h, uint64_t L) {
  setImpulseResponse(h, L, L);
}

void PartitionedConvolver::setImpulseResponse(const float* h, uint64_t L, uint64_t used) {
  const uint64_t previousLength = responseLength;
  used = std::min(used, L);
  if (L == responseLength && hasResponse) {
    // Only the taps that can be non-zero are copied; the earlier response's
    // are cleared where they reached further.
    std::copy(h, h + used, padded.begin());
    if (paddedUsed_ > used) std::fill(padded.begin() + std::ptrdiff_t(used), padded.begin() + std::ptrdiff_t(paddedUsed_), 0.0f);
  } else {
    if (L <= B) {
      paddedLength = B;
    } else if (L % B == 0) {
      paddedLength = L;
    } else {
      paddedLength = B + L - (L % B);
    }
    padded.assign(paddedLength, 0.0f);
    std::copy(h, h + used, padded.begin());
    responseLength = L;
  }
  paddedUsed_ = used;
  const uint64_t usedPartitions = (used + B - 1) / B;
  const auto newP = static_cast<uint32_t>(paddedLength / B);
  bins = N / 2 + 1;
  uint32_t stale = P;  // partitions of responseSpectra that may hold old values
  if (!(hasResponse && L == previousLength)) {
    // A new partition count makes a new delay line. The slots must start over
    // with it, or a shorter line would be written past its end.
    freeSpectra();
    P = newP;
    responseSpectra = allocComplex(uint64_t{P} * bins);
    previousSpectra = allocComplex(uint64_t{P} * bins);
    // 64 bytes: the widest alignment a transform of this library asks for.
    slotStride = (bins + 3) / 4 * 4;
    inputSpectra = allocComplex(uint64_t{P} * slotStride);
    readSlot = 0;
    writeSlot = 0;
    activeP = previousActiveP = 0;
    fading_ = false;
    stale = 0;
  } else {
    // The current response becomes the previous one; the new one is written
    // over the one before that, whose partitions past its last non-zero one are
    // zeros already and need no clearing.
    (void)beginResponseSpectra();
    stale = activeP;
  }
  // Past the last non-zero tap no partition needs a transform: a response
  // shifted into place ends in a run of zeros that may fill a partition.
  uint64_t lastTap = used;
  while (lastTap > 0 && padded[lastTap - 1] == 0.0f) --lastTap;
  const uint64_t livePartitions = std::min<uint64_t>(usedPartitions, (lastTap + B - 1) / B);
  activeP = 0;
  for (uint32_t i = 0; i < P; ++i) {
    const float* part = padded.data() + uint64_t{i} * B;
    fftw_complex* spectrum = responseSpectra + uint64_t{i} * bins;
    if (i >= livePartitions || std::all_of(part, part + B, [](float v) { return v == 0.0f; })) {
      if (i < stale) std::memset(spectrum, 0, sizeof(fftw_complex) * bins);
      continue;
    }
    activeP = i + 1;
    // The second half of the transform's input is zeros from its making on:
    // an out-of-place real transform leaves its input as it was.
    double* in = responseForward->input;
    for (uint64_t n = 0; n < B; ++n) in[n] = part[n];
    responseForward->execute();
    std::memcpy(spectrum, responseForward->output, sizeof(fftw_complex) * bins);
  }
  hasResponse = true;
}

fftw_complex* PartitionedConvolver::beginResponseSpectra() {
  std::swap(responseSpectra, previousSpectra);
  std::swap(activeP, previousActiveP);
  fading_ = true;
  return responseSpectra;
}

void PartitionedConvolver::endResponseSpectra(uint32_t written) {
  written = std::min(written, P);
  // Until then activeP still counts the partitions the array held before.
  for (uint32_t i = written; i < activeP; ++i) {
    std::memset(responseSpectra + uint64_t{i} * bins, 0, sizeof(fftw_complex) * bins);
  }
  activeP = written;
}

void PartitionedConvolver::pushInput(const float* x) {
  clean = false;
  // The history lives in the forward transform's input (an out-of-place real
  // transform leaves its input as it was): slide it by one block.
  double* history = forward->input;
  std::memmove(history, history + B, sizeof(double) * B);
  for (uint64_t n = 0; n < B; ++n) history[B + n] = x[n];
  if (!hasResponse || P == 0) return;
  fftw_complex* slot = inputSpectra + writeSlot * slotStride;
  if (fftw_alignment_of(reinterpret_cast<double*>(slot)) ==
      fftw_alignment_of(reinterpret_cast<double*>(forward->output))) {
    fftw_execute_dft_r2c(forward->plan, forward->input, slot);
  } else {
    forward->execute();
    std::memcpy(slot, forward->output, sizeof(fftw_complex) * bins);
  }
  readSlot = static_cast<uint32_t>(writeSlot);
  writeSlot = (writeSlot + 1) % P;
}

namespace {

// The complex multiply-adds of a block, over `bins` interleaved values (re, im):
//   s = h x        (assign)       s += h x        (otherwise)
// and, for a fade, the same with h = hp - hc. Every lane does the scalar
// loop's arithmetic in its order (products, their difference or sum, then the
// running sum; no fused multiply-add on either path), so the sums are the
// same to the bit whichever path runs.
template <bool Assign>
void macScalar(const double* h, const double* x, double* s, uint64_t from, uint64_t bins) {
  for (uint64_t b = 2 * from; b < 2 * bins; b += 2) {
    const double re = h[b] * x[b] - h[b + 1] * x[b + 1];
    const double im = h[b] * x[b + 1] + h[b + 1] * x[b];
    s[b] = Assign ? re : s[b] + re;
    s[b + 1] = Assign ? im : s[b + 1] + im;
  }
}

template <bool Assign>
void macDiffScalar(const double* hp, const double* hc, const double* x, double* s, uint64_t from,
                   uint64_t bins) {
  for (uint64_t b = 2 * from; b < 2 * bins; b += 2) {
    const double dr = hp[b] - hc[b], di = hp[b + 1] - hc[b + 1];
    const double re = dr * x[b] - di * x[b + 1];
    const double im = dr * x[b + 1] + di * x[b];
    s[b] = Assign ? re : s[b] + re;
    s[b + 1] = Assign ? im : s[b + 1] + im;
  }
}

#ifdef KW_CONVOLVER_AVX
// Two complex values per vector: (hr hr) x (xr xi) and (hi hi) x (xi xr),
// subtracted in the real lanes and added in the imaginary ones.
__attribute__((target("avx"))) inline __m256d complexProduct(__m256d h, __m256d x) {
  const __m256d hr = _mm256_movedup_pd(h);
  const __m256d hi = _mm256_permute_pd(h, 0xF);
  const __m256d xs = _mm256_permute_pd(x, 0x5);
  return _mm256_addsub_pd(_mm256_mul_pd(hr, x), _mm256_mul_pd(hi, xs));
}

template <bool Assign>
__attribute__((target("avx"))) void macAvx(const double* h, const double* x, double* s, uint64_t bins) {
  const uint64_t pairs = bins / 2;
  for (uint64_t p = 0; p < pairs; ++p) {
    const __m256d v = complexProduct(_mm256_loadu_pd(h + 4 * p), _mm256_loadu_pd(x + 4 * p));
    _mm256_storeu_pd(s + 4 * p, Assign ? v : _mm256_add_pd(_mm256_loadu_pd(s + 4 * p), v));
  }
  macScalar<Assign>(h, x, s, 2 * pairs, bins);
}

template <bool Assign>
__attribute__((target("avx"))) void macDiffAvx(const double* hp, const double* hc, const double* x, double* s,
                                                uint64_t bins) {
  const uint64_t pairs = bins / 2;
  for (uint64_t p = 0; p < pairs; ++p) {
    const __m256d d = _mm256_sub_pd(_mm256_loadu_pd(hp + 4 * p), _mm256_loadu_pd(hc + 4 * p));
    const __m256d v = complexProduct(d, _mm256_loadu_pd(x + 4 * p));
    _mm256_storeu_pd(s + 4 * p, Assign ? v : _mm256_add_pd(_mm256_loadu_pd(s + 4 * p), v));
  }
  macDiffScalar<Assign>(hp, hc, x, s, 2 * pairs, bins);
}

// A fading response's two sums in one pass: (hp - hc) x into the change's
// sum and hc x into the main one, each lane as macDiffAvx and macAvx do it.
template <bool AssignMain, bool AssignChange>
__attribute__((target("avx"))) void macBothAvx(const double* hp, const double* hc, const double* x, double* sm,
                                                double* sc, uint64_t bins) {
  const uint64_t pairs = bins / 2;
  for (uint64_t p = 0; p < pairs; ++p) {
    const __m256d h = _mm256_loadu_pd(hc + 4 * p);
    const __m256d xv = _mm256_loadu_pd(x + 4 * p);
    const __m256d vc = complexProduct(_mm256_sub_pd(_mm256_loadu_pd(hp + 4 * p), h), xv);
    const __m256d vm = complexProduct(h, xv);
    _mm256_storeu_pd(sc + 4 * p, AssignChange ? vc : _mm256_add_pd(_mm256_loadu_pd(sc + 4 * p), vc));
    _mm256_storeu_pd(sm + 4 * p, AssignMain ? vm : _mm256_add_pd(_mm256_loadu_pd(sm + 4 * p), vm));
  }
  macDiffScalar<AssignChange>(hp, hc, x, sc, 2 * pairs, bins);
  macScalar<AssignMain>(hc, x, sm, 2 * pairs, bins);
}

#endif

void mac(const double* h, const double* x, double* s, uint64_t bins, bool assign) {
#ifdef KW_CONVOLVER_AVX
  if (haveAvx()) {
    assign ? macAvx<true>(h, x, s, bins) : macAvx<false>(h, x, s, bins);
    return;
  }
#endif
  assign ? macScalar<true>(h, x, s, 0, bins) : macScalar<false>(h, x, s, 0, bins);
}

void macDiff(const double* hp, const double* hc, const double* x, double* s, uint64_t bins, bool assign) {
#ifdef KW_CONVOLVER_AVX
  if (haveAvx()) {
    assign ? macDiffAvx<true>(hp, hc, x, s, bins) : macDiffAvx<false>(hp, hc, x, s, bins);
    return;
  }
#endif
  assign ? macDiffScalar<true>(hp, hc, x, s, 0, bins) : macDiffScalar<false>(hp, hc, x, s, 0, bins);
}

void macBoth(const double* hp, const double* hc, const double* x, double* sm, double* sc, uint64_t bins,
             bool assignMain, bool assignChange) {
#ifdef KW_CONVOLVER_AVX
  if (haveAvx()) {
    if (assignMain) {
      assignChange ? macBothAvx<true, true>(hp, hc, x, sm, sc, bins) : macBothAvx<true, false>(hp, hc, x, sm, sc, bins);
    } else {
      assignChange ? macBothAvx<false, true>(hp, hc, x, sm, sc, bins) : macBothAvx<false, false>(hp, hc, x, sm, sc, bins);
    }
    return;
  }
#endif
  macDiff(hp, hc, x, sc, bins, assignChange);
  mac(hc, x, sm, bins, assignMain);
}

}  // namespace

void PartitionedConvolver::multiplyInto(const fftw_complex* spectra, uint32_t active, uint64_t bins,
                                        const PartitionedConvolver& input, fftw_complex* sum,
                                        bool first) {
  // Partition j meets the input spectrum of j blocks ago.
  const uint32_t count = std::min(active, input.P);
  int64_t k = input.readSlot;
  for (uint32_t j = 0; j < count; ++j) {
    const double* h = reinterpret_cast<const double*>(spectra + uint64_t{j} * bins);
    const double* x = reinterpret_cast<const double*>(input.inputSpectra + static_cast<uint64_t>(k) * input.slotStride);
    mac(h, x, reinterpret_cast<double*>(sum), bins, first && j == 0);
    if (--k < 0) k = input.P - 1;
  }
}

void PartitionedConvolver::accumulate(const PartitionedConvolver& input, SpectrumBus& bus) const {
  if (!hasResponse || !input.hasResponse || input.P == 0 || input.B != B || activeP == 0) return;
  multiplyInto(responseSpectra, activeP, bins, input, bus.inverse->input, bus.empty);
  bus.empty = false;
}

void PartitionedConvolver::accumulateChange(const PartitionedConvolver& input, SpectrumBus& bus) {
  sumFade(input, nullptr, bus);
}

void PartitionedConvolver::accumulateWithChange(const PartitionedConvolver& input, SpectrumBus& bus,
                                                SpectrumBus& change) {
  sumFade(input, &bus, change);
}

void PartitionedConvolver::sumFade(const PartitionedConvolver& input, SpectrumBus* bus, SpectrumBus& change) {
  const bool was = fading_;
  fading_ = false;
  const bool shaped = input.hasResponse && input.P != 0 && input.B == B;
  const uint32_t count = was && shaped ? std::min(std::max(activeP, previousActiveP), input.P) : 0;
  if (count == 0) {
    if (bus != nullptr) accumulate(input, *bus);
    return;
  }
  // The partitions accumulate() would multiply (at most count of them); the
  // rest, and all of them without a bus, take the change's sum alone:
  // (previous - current) x input, partition by partition, in one pass.
  const uint32_t current = bus != nullptr && hasResponse && activeP != 0 ? std::min(activeP, input.P) : 0;
  double* sm = bus != nullptr ? reinterpret_cast<double*>(bus->inverse->input) : nullptr;
  double* sc = reinterpret_cast<double*>(change.inverse->input);
  int64_t k = input.readSlot;
  for (uint32_t j = 0; j < count; ++j) {
    const double* hp = reinterpret_cast<const double*>(previousSpectra + uint64_t{j} * bins);
    const double* hc = reinterpret_cast<const double*>(responseSpectra + uint64_t{j} * bins);
    const double* x = reinterpret_cast<const double*>(input.inputSpectra + static_cast<uint64_t>(k) * input.slotStride);
    if (j < current) {
      macBoth(hp, hc, x, sm, sc, bins, bus->empty && j == 0, change.empty && j == 0);
    } else {
      macDiff(hp, hc, x, sc, bins, change.empty && j == 0);
    }
    if (--k < 0) k = input.P - 1;
  }
  change.empty = false;
  if (current > 0) bus->empty = false;
}

void PartitionedConvolver::processShared(const PartitionedConvolver& input, float* y) {
  clean = false;
  std::fill(y, y + B, 0.0f);
  own_.empty = true;
  accumulate(input, own_);
  own_.addTo(y);
}

void PartitionedConvolver::process(const float* x, float* y) {
  pushInput(x);
  processShared(*this, y);
}

void PartitionedConvolver::reset() {
  if (clean) return;
  clean = true;
  if (inputSpectra != nullptr) std::memset(inputSpectra, 0, sizeof(fftw_complex) * P * slotStride);
}
