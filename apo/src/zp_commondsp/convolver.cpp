#include "convolver.h"

#include <algorithm>
#include <cstring>
#include <new>

std::mutex& fftPlannerLock() {
  static std::mutex lock;
  return lock;
}

namespace {
fftw_complex* allocComplex(uint64_t count) {
  auto* p = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * std::max<uint64_t>(count, 1)));
  if (p == nullptr) throw std::bad_alloc();
  std::memset(p, 0, sizeof(fftw_complex) * std::max<uint64_t>(count, 1));
  return p;
}
double* allocReal(uint64_t count) {
  auto* p = static_cast<double*>(fftw_malloc(sizeof(double) * count));
  if (p == nullptr) throw std::bad_alloc();
  std::memset(p, 0, sizeof(double) * count);
  return p;
}
}  // namespace

FftPlanR2C::FftPlanR2C(uint64_t n) : size(n), bins(n / 2 + 1) {
  input = allocReal(size);
  output = allocComplex(bins);
  std::lock_guard lock(fftPlannerLock());
  plan = fftw_plan_dft_r2c_1d(static_cast<int>(size), input, output, FFTW_ESTIMATE);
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
  plan = fftw_plan_dft_c2r_1d(static_cast<int>(size), input, output, FFTW_ESTIMATE);
}

FftPlanC2R::~FftPlanC2R() {
  {
    std::lock_guard lock(fftPlannerLock());
    fftw_destroy_plan(plan);
  }
  fftw_free(input);
  fftw_free(output);
}

PartitionedConvolver::PartitionedConvolver(uint64_t blockLength)
    : B(blockLength), history(2 * blockLength, 0.0f), bins(blockLength + 1), N(2 * blockLength) {
  forward = new FftPlanR2C(N);
  inverse = new FftPlanC2R(N);
  responseForward = new FftPlanR2C(N);
}

PartitionedConvolver::~PartitionedConvolver() {
  freeSpectra();
  delete forward;
  delete inverse;
  delete responseForward;
}

void PartitionedConvolver::freeSpectra() {
  fftw_free(responseSpectra);
  fftw_free(products);
  fftw_free(inputSpectra);
  fftw_free(sum);
  responseSpectra = products = inputSpectra = sum = nullptr;
}

void PartitionedConvolver::setImpulseResponse(const float* h, uint64_t L) {
  const uint64_t previousLength = responseLength;
  if (L == responseLength && hasResponse) {
    std::copy(h, h + L, padded.begin());
  } else {
    if (L <= B) {
      paddedLength = B;
    } else if (L % B == 0) {
      paddedLength = L;
    } else {
      paddedLength = B + L - (L % B);
    }
    padded.assign(paddedLength, 0.0f);
    std::copy(h, h + L, padded.begin());
    responseLength = L;
  }
  const auto newP = static_cast<uint32_t>(paddedLength / B);
  bins = N / 2 + 1;
  if (!(hasResponse && L == previousLength)) {
    // A new partition count makes a new delay line. The slots must start over
    // with it, or a shorter line would be written past its end.
    freeSpectra();
    P = newP;
    responseSpectra = allocComplex(uint64_t{P} * bins);
    products = allocComplex(uint64_t{P} * bins);
    inputSpectra = allocComplex(uint64_t{P} * bins);
    sum = allocComplex(bins);
    timeOut.assign(N, 0.0f);
    readSlot = 0;
    writeSlot = 0;
  }
  for (uint32_t i = 0; i < P; ++i) {
    double* in = responseForward->input;
    for (uint64_t n = 0; n < B; ++n) in[n] = padded[i * B + n];
    std::fill(in + B, in + N, 0.0);
    responseForward->execute();
    std::memcpy(responseSpectra + uint64_t{i} * bins, responseForward->output,
                sizeof(fftw_complex) * bins);
  }
  hasResponse = true;
}

void PartitionedConvolver::process(const float* x, float* y) {
  clean = false;
  std::copy(history.begin() + static_cast<std::ptrdiff_t>(B), history.end(), history.begin());
  std::copy(x, x + B, history.begin() + static_cast<std::ptrdiff_t>(B));
  if (!hasResponse || P == 0) {
    std::fill(y, y + B, 0.0f);
    return;
  }

  for (uint64_t n = 0; n < N; ++n) forward->input[n] = history[n];
  forward->execute();
  std::memcpy(inputSpectra + writeSlot * bins, forward->output, sizeof(fftw_complex) * bins);
  writeSlot = (writeSlot + 1) % P;

  // The products are summed as they are formed: one pass over the spectra
  // instead of a second one over a stored product per partition.
  std::memset(sum, 0, sizeof(fftw_complex) * bins);
  int64_t k = readSlot;
  for (uint32_t j = 0; j < P; ++j) {
    const fftw_complex* hSpec = responseSpectra + uint64_t{j} * bins;
    const fftw_complex* xSpec = inputSpectra + static_cast<uint64_t>(k) * bins;
    for (uint64_t b = 0; b < bins; ++b) {
      sum[b][0] += hSpec[b][0] * xSpec[b][0] - hSpec[b][1] * xSpec[b][1];
      sum[b][1] += hSpec[b][0] * xSpec[b][1] + hSpec[b][1] * xSpec[b][0];
    }
    if (--k < 0) k = P - 1;
  }
  readSlot = static_cast<uint32_t>(writeSlot);

  std::memcpy(inverse->input, sum, sizeof(fftw_complex) * bins);
  inverse->execute();
  const double scale = 1.0 / static_cast<double>(N);
  for (uint64_t n = 0; n < N; ++n) timeOut[n] = static_cast<float>(inverse->output[n] * scale);
  std::copy(timeOut.begin() + static_cast<std::ptrdiff_t>(B), timeOut.end(), y);
}

void PartitionedConvolver::reset() {
  if (clean) return;
  clean = true;
  if (products != nullptr) std::memset(products, 0, sizeof(fftw_complex) * P * bins);
  if (inputSpectra != nullptr) std::memset(inputSpectra, 0, sizeof(fftw_complex) * P * bins);
}
