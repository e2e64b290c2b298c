// Uniformly partitioned overlap-save convolution on FFTW (double precision).
// The partition length equals the audio block, so the latency is one block.
#pragma once

#include <fftw3.h>

#include <cstdint>
#include <mutex>
#include <vector>

// FFTW's planner is not re-entrant: every plan of the process is made and
// destroyed under this lock. Executing distinct plans needs no lock.
std::mutex& fftPlannerLock();

class FftPlanR2C {
 public:
  explicit FftPlanR2C(uint64_t n);
  ~FftPlanR2C();
  FftPlanR2C(const FftPlanR2C&) = delete;
  FftPlanR2C& operator=(const FftPlanR2C&) = delete;
  void execute() { fftw_execute(plan); }

  fftw_plan plan = nullptr;
  double* input = nullptr;         // size doubles
  fftw_complex* output = nullptr;  // bins complex
  uint64_t size;
  uint64_t bins;
};

class FftPlanC2R {
 public:
  explicit FftPlanC2R(uint64_t n);
  ~FftPlanC2R();
  FftPlanC2R(const FftPlanC2R&) = delete;
  FftPlanC2R& operator=(const FftPlanC2R&) = delete;
  void execute() { fftw_execute(plan); }

  fftw_plan plan = nullptr;
  fftw_complex* input = nullptr;  // bins complex
  double* output = nullptr;       // size doubles
  uint64_t size;
  uint64_t bins;
};

class PartitionedConvolver {
 public:
  explicit PartitionedConvolver(uint64_t blockLength);
  ~PartitionedConvolver();
  PartitionedConvolver(const PartitionedConvolver&) = delete;
  PartitionedConvolver& operator=(const PartitionedConvolver&) = delete;

  // Takes a copy of h. Allocates when the length changes; the owner serialises
  // it against process().
  void setImpulseResponse(const float* h, uint64_t length);
  void setImpulseResponse(const std::vector<float>& h) { setImpulseResponse(h.data(), h.size()); }
  // B samples in, B samples out; x == y is allowed. Allocates nothing. Before
  // the first response the output is silence (the history still advances, so a
  // response set later sees the true past input).
  void process(const float* x, float* y);
  void reset();

  bool hasResponse = false;
  bool clean = true;
  uint64_t B;
  std::vector<float> padded;
  uint64_t paddedLength = 0;
  uint64_t responseLength = 0;
  std::vector<float> history;
  uint32_t P = 0;
  uint64_t bins;
  fftw_complex* responseSpectra = nullptr;  // P x bins, partition-major
  fftw_complex* products = nullptr;         // P x bins
  fftw_complex* inputSpectra = nullptr;     // P x bins: the frequency-domain delay line
  fftw_complex* sum = nullptr;              // bins
  std::vector<float> timeOut;               // N
  uint32_t readSlot = 0;
  uint64_t writeSlot = 0;
  FftPlanR2C* forward = nullptr;
  FftPlanC2R* inverse = nullptr;
  FftPlanR2C* responseForward = nullptr;
  uint64_t N;

 private:
  void freeSpectra();
};
