#include "hrir_spectra.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <sys/mman.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {
// Slots probed for a key; a set of this many, the oldest-filled evicted first.
constexpr uint32_t kProbes = 8;

uint32_t hashOf(int32_t vertex, int32_t shift, int ear) {
  uint32_t h = static_cast<uint32_t>(vertex) * 0x9E3779B1u;
  h ^= static_cast<uint32_t>(shift) * 0x85EBCA77u;
  h ^= static_cast<uint32_t>(ear) * 0xC2B2AE3Du;
  return h ^ (h >> 15);
}
}  // namespace

HrirSpectra::HrirSpectra(uint64_t blockLength, uint64_t usedLength, uint32_t maxEntries)
    : B_(blockLength), bins_(blockLength + 1), used_(usedLength) {
  entryParts_ = static_cast<uint32_t>((used_ + kShiftRoom + B_ - 1) / B_);
  const uint64_t entryBytes = uint64_t{entryParts_} * bins_ * 2 * sizeof(float);
  const uint64_t fit = std::max<uint64_t>(kProbes, kMaxBytes / entryBytes);
  capacity_ = kProbes;
  while (capacity_ * 2 <= std::min<uint64_t>(maxEntries, fit)) capacity_ *= 2;
  keys_.assign(capacity_, Key{});
  forward_ = std::make_unique<FftPlanR2C>(2 * B_);  // before the mapping: it may throw
  // Mapped and populated here, off the audio thread, though an entry is
  // written whole before it is read: left to the fills, each fresh page cost
  // a turning head's block tens of microseconds in the kernel. The kernel
  // populates the whole range in one call (an engine's init took 5 ms more
  // for 7.9 MB here, 18 ms when the pages were written one by one); a kernel
  // that cannot has them written.
  // Under a sanitizer the range's shadow would fault in at the first checks
  // on the audio thread instead: the checked writes map it here.
  storageBytes_ = entryBytes * capacity_;
  void* mapped = mmap(nullptr, storageBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  storage_ = static_cast<float*>(mapped);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  constexpr bool kWriteAnyway = true;
#else
  constexpr bool kWriteAnyway = false;
#endif
  if (!populateForWriting(mapped, storageBytes_) || kWriteAnyway) std::memset(storage_, 0, storageBytes_);
}

HrirSpectra::~HrirSpectra() { munmap(storage_, storageBytes_); }

uint32_t HrirSpectra::partsFor(int32_t shift) const {
  return static_cast<uint32_t>((static_cast<uint64_t>(shift) + used_ + B_ - 1) / B_);
}

bool HrirSpectra::fits(const PartitionedConvolver& c, int32_t shift) const {
  if (shift < 0) return false;
  // With a shift, the ITD model's tail fade must fall on zeros past the
  // shifted response, as it does for every built-in loudspeaker.
  if (shift > 0 && static_cast<uint64_t>(shift) + used_ + ITDModel::kTailFade > kHrirLength) return false;
  const uint32_t parts = partsFor(shift);
  return parts <= entryParts_ && c.hasResponse && c.B == B_ && c.responseLength == kHrirLength &&
         parts <= c.P;
}

bool HrirSpectra::stored(int32_t vertex, int ear, int32_t shift) const {
  const uint32_t home = hashOf(vertex, shift, ear) & (capacity_ - 1);
  for (uint32_t i = 0; i < kProbes; ++i) {
    const Key& k = keys_[(home + i) & (capacity_ - 1)];
    if (k.vertex == vertex && k.shift == shift && k.ear == ear) return true;
  }
  return false;
}

const float* HrirSpectra::entry(const SystemData& data, int32_t vertex, int ear, int32_t shift,
                                const uint32_t* pinned, int pinnedCount, uint32_t& slotOut) {
  const uint32_t home = hashOf(vertex, shift, ear) & (capacity_ - 1);
  int64_t empty = -1;
  for (uint32_t i = 0; i < kProbes; ++i) {
    const uint32_t s = (home + i) & (capacity_ - 1);
    const Key& k = keys_[s];
    if (k.vertex == vertex && k.shift == shift && k.ear == ear) {
      ++hits_;
      slotOut = s;
      return storage_ + uint64_t{s} * entryParts_ * bins_ * 2;
    }
    if (k.vertex == 0 && empty < 0) empty = s;
  }
  // A full set gives up its slots in turn, never one the caller still reads.
  uint32_t slot = 0;
  if (empty >= 0) {
    slot = static_cast<uint32_t>(empty);
  } else {
    do {
      slot = (home + (victim_++ % kProbes)) & (capacity_ - 1);
    } while (std::find(pinned, pinned + pinnedCount, slot) != pinned + pinnedCount);
  }
  slotOut = slot;
  ++fills_;
  ++blockFills_;
  const HrirStore& side = ear == 0 ? data.left : data.right;
  const float* h = side.data() + uint64_t(vertex - 1) * kHrirLength;
  // The ITD model's fade-in factors, in its own single-precision steps: the
  // sample before the shifted onset becomes 0 and the first nine rise.
  float fade[ITDModel::kHeadFade];
  float f = 0.0f;
  for (int32_t m = 0; m < ITDModel::kHeadFade; ++m, f += 0.1f) fade[m] = f;
  const uint32_t parts = partsFor(shift);
  float* out = storage_ + uint64_t{slot} * entryParts_ * bins_ * 2;
  double* in = forward_->input;  // its second half stays zeros
  const auto used = static_cast<int64_t>(used_);
  for (uint32_t p = 0; p < parts; ++p) {
    for (uint64_t t = 0; t < B_; ++t) {
      const int64_t i = static_cast<int64_t>(uint64_t{p} * B_ + t) - shift;
      float v = 0.0f;
      if (i >= 0 && i < used) v = shift > 0 && i < ITDModel::kHeadFade - 1 ? h[i] * fade[i + 1] : h[i];
      in[t] = v;
    }
    forward_->execute();
    const double* spectrum = reinterpret_cast<const double*>(forward_->output);
    float* to = out + uint64_t{p} * bins_ * 2;
    for (uint64_t i = 0; i < 2 * bins_; ++i) to[i] = static_cast<float>(spectrum[i]);
  }
  keys_[slot] = Key{vertex, shift, ear};
  return out;
}

namespace {

// out = g0 s0 + g1 s1 + g2 s2 over n values, widened to double, in this order
// whichever path runs.
void weightedSum(double* __restrict out, const float* const* s, const double* g, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) {
    out[i] = g[0] * double(s[0][i]) + g[1] * double(s[1][i]) + g[2] * double(s[2][i]);
  }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void weightedSumAvx(double* __restrict out, const float* const* s,
                                                    const double* g, uint64_t n) {
  const __m256d g0 = _mm256_set1_pd(g[0]), g1 = _mm256_set1_pd(g[1]), g2 = _mm256_set1_pd(g[2]);
  uint64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256d a = _mm256_mul_pd(g0, _mm256_cvtps_pd(_mm_loadu_ps(s[0] + i)));
    const __m256d b = _mm256_mul_pd(g1, _mm256_cvtps_pd(_mm_loadu_ps(s[1] + i)));
    const __m256d c = _mm256_mul_pd(g2, _mm256_cvtps_pd(_mm_loadu_ps(s[2] + i)));
    _mm256_storeu_pd(out + i, _mm256_add_pd(_mm256_add_pd(a, b), c));
  }
  const float* const rest[3] = {s[0] + i, s[1] + i, s[2] + i};
  weightedSum(out + i, rest, g, n - i);
}
#endif

}  // namespace

void HrirSpectra::setEar(PartitionedConvolver& c, const SystemData& data, const VbapResult& r, int ear,
                         int32_t shift) {
  const uint32_t parts = partsFor(shift);
  // A vertex with no weight adds nothing (the time-domain sum adds zeros): it
  // is not looked up, and stands in as zeros times zero.
  const float* s[3] = {nullptr, nullptr, nullptr};
  double g[3] = {0.0, 0.0, 0.0};
  uint32_t slots[3] = {0, 0, 0};
  int found = 0;
  for (int j = 0; j < 3; ++j) {
    if (r.gains[j] == 0.0f) continue;
    s[found] = entry(data, r.vertices[j], ear, shift, slots, found, slots[found]);
    g[found] = r.gains[j];
    ++found;
  }
  fftw_complex* out = c.beginResponseSpectra();
  if (found == 0) {
    c.endResponseSpectra(0);
    return;
  }
  for (int j = found; j < 3; ++j) s[j] = s[0];
  const uint64_t values = 2 * bins_ * parts;
#if defined(__x86_64__) || defined(__i386__)
  if (haveAvx()) {
    weightedSumAvx(reinterpret_cast<double*>(out), s, g, values);
    c.endResponseSpectra(parts);
    return;
  }
#endif
  weightedSum(reinterpret_cast<double*>(out), s, g, values);
  c.endResponseSpectra(parts);
}

bool HrirSpectra::setPair(PartitionedConvolver& left, PartitionedConvolver& right, const SystemData& data,
                          const VbapResult& r, const int32_t shifts[2]) {
  if (!r.found || data.usedLength != used_ || used_ == 0 || data.hrirLength != kHrirLength) return false;
  if (!fits(left, shifts[0]) || !fits(right, shifts[1])) return false;
  const int32_t pairs = data.pairCount();
  for (int32_t v : r.vertices) {
    if (v < 1 || v > pairs) return false;
  }
  if (store_ != data.left.data()) {
    std::fill(keys_.begin(), keys_.end(), Key{});
    store_ = data.left.data();
  }
  uint32_t missing = 0;
  for (int ear = 0; ear < 2; ++ear) {
    for (int j = 0; j < 3; ++j) {
      if (r.gains[j] != 0.0f && !stored(r.vertices[j], ear, shifts[ear])) ++missing;
    }
  }
  if (missing > 0 && blockFills_ + missing > kFillsPerBlock) {
    // Over the block's budget: what it still allows is stored for a later
    // refresh, and this one is built in the time domain.
    uint32_t slot = 0;
    for (int ear = 0; ear < 2 && blockFills_ < kFillsPerBlock; ++ear) {
      for (int j = 0; j < 3 && blockFills_ < kFillsPerBlock; ++j) {
        if (r.gains[j] != 0.0f && !stored(r.vertices[j], ear, shifts[ear])) {
          entry(data, r.vertices[j], ear, shifts[ear], nullptr, 0, slot);
        }
      }
    }
    return false;
  }
  setEar(left, data, r, 0, shifts[0]);
  setEar(right, data, r, 1, shifts[1]);
  return true;
}
