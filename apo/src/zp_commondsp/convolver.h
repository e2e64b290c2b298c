// Uniformly partitioned overlap-save convolution on FFTW (double precision).
// The partition length equals the audio block, so the latency is one block.
#pragma once

#include <fftw3.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// FFTW's planner is not re-entrant: every plan of the process is made and
// destroyed under this lock. Executing distinct plans needs no lock.
std::mutex& fftPlannerLock();

// How plans are made. By default FFTW estimates a plan at once, unless it has
// wisdom for the size (imported, or measured earlier in the process): then the
// measured plan is used. With measuring switched on, a size without wisdom is
// measured when its first plan is made (for 960 points about a second), which
// belongs to preparation, never to the audio path: plans are only made when
// convolvers are built.
void setFftPlansMeasured(bool on);
// Wisdom is FFTW's memory of measured plans, kept between runs in a file.
// Importing a missing or unreadable file is false and changes nothing.
bool importFftWisdom(const std::string& path);
bool exportFftWisdom(const std::string& path);

// Whether the processor runs the AVX paths of the spectral sums (asked once).
bool haveAvx();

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

class PartitionedConvolver;

// A frequency-domain sum of several convolutions with one block length: each
// convolver adds its products for the block, and one inverse transform turns
// the whole sum into time-domain samples. Summing spectra instead of signals
// saves an inverse transform per convolution, which is where a bank of
// convolvers feeding one output spends much of its time.
class SpectrumBus {
 public:
  explicit SpectrumBus(uint64_t blockLength);
  ~SpectrumBus();
  SpectrumBus(const SpectrumBus&) = delete;
  SpectrumBus& operator=(const SpectrumBus&) = delete;

  // Starts a block: the sum becomes zero.
  void clear();
  // Inverse-transforms the block's sum and adds its B valid samples to y.
  void addTo(float* y);
  // The same, each sample weighted: y[n] += sum[n] x weight[n].
  void addTo(float* y, const float* weight);

  uint64_t B;
  uint64_t N;
  uint64_t bins;
  FftPlanC2R* inverse = nullptr;  // its input is the sum
  bool empty = true;              // nothing added since clear()
};

class PartitionedConvolver {
 public:
  explicit PartitionedConvolver(uint64_t blockLength);
  ~PartitionedConvolver();
  PartitionedConvolver(const PartitionedConvolver&) = delete;
  PartitionedConvolver& operator=(const PartitionedConvolver&) = delete;

  // Takes a copy of h. Allocates when the length changes; the owner serialises
  // it against process(). A response of the same length as the one before
  // keeps that one as the previous response, until the next replacement or
  // until the fade is done (see accumulatePrevious).
  void setImpulseResponse(const float* h, uint64_t length);
  void setImpulseResponse(const std::vector<float>& h) { setImpulseResponse(h.data(), h.size()); }
  // The same for a response known to be zeros from `used` on: only its first
  // `used` taps are read and transformed.
  void setImpulseResponse(const float* h, uint64_t length, uint64_t used);
  // B samples in, B samples out; x == y is allowed. Allocates nothing. Before
  // the first response the output is silence (the history still advances, so a
  // response set later sees the true past input).
  void process(const float* x, float* y);
  void reset();

  // The two halves of process(), for convolvers that share one input: the
  // block's spectrum is computed once (pushInput) and every response that
  // filters the same signal reads it from this convolver's delay line.
  void pushInput(const float* x);
  // Adds this response times the input spectra of `input` (this convolver or
  // another one of the same block length that took the block with pushInput)
  // to the bus's sum.
  void accumulate(const PartitionedConvolver& input, SpectrumBus& bus) const;
  // Convolves the block that `input` took with pushInput with this response.
  void processShared(const PartitionedConvolver& input, float* y);

  // A response given as the spectra of its partitions instead of its taps (a
  // sum of stored spectra, so that a refresh needs no forward transform). The
  // response must have the length set before; the one before becomes the
  // previous response exactly as with setImpulseResponse. begin returns the
  // P x bins array to fill; end says how many partitions were written (at
  // most P; the rest count as zeros).
  fftw_complex* beginResponseSpectra();
  void endResponseSpectra(uint32_t written);

  // A replaced response is not swapped in at one sample: the block in which it
  // changes is rendered with both, and the owner fades from the previous one's
  // output to the new one's over the block, so that a moving source does not
  // click. Whether the current block has a previous response to fade from:
  bool fading() const { return fading_; }
  // Adds (previous response - current response) times the input spectra of
  // `input` to the bus, and ends the fade. With the current response added to
  // the main sum as usual, the owner adds this bus's output weighted by the
  // fade-out curve: the previous response's output fading into the new one's,
  // at the cost of one inverse transform for all the changes of a block.
  void accumulateChange(const PartitionedConvolver& input, SpectrumBus& bus);
  // accumulateChange(input, change) and accumulate(input, bus) in one pass
  // over the partitions, with the same sums to the bit; accumulate alone when
  // there is no fade.
  void accumulateWithChange(const PartitionedConvolver& input, SpectrumBus& bus, SpectrumBus& change);
  // Ends the fade without it: the new response alone from this block on.
  void cancelFade() { fading_ = false; }

  bool hasResponse = false;
  bool clean = true;
  uint64_t B;
  std::vector<float> padded;
  uint64_t paddedLength = 0;
  uint64_t responseLength = 0;
  uint32_t P = 0;
  // Partitions up to the last one that holds a non-zero tap. Responses padded
  // with zeros (a short HRIR in a long frame) multiply only these: the products
  // of all-zero partitions are zero, so leaving them out changes no sample.
  uint32_t activeP = 0;
  uint64_t bins;
  fftw_complex* responseSpectra = nullptr;  // P x bins, partition-major
  fftw_complex* previousSpectra = nullptr;  // the response before, same shape
  uint32_t previousActiveP = 0;
  // The frequency-domain delay line: P slots of bins values, slotStride apart.
  // The stride keeps every slot on the alignment of the forward transform's
  // output, so that the transform writes each block's spectrum straight into
  // its slot.
  fftw_complex* inputSpectra = nullptr;
  uint64_t slotStride = 0;
  uint32_t readSlot = 0;   // newest slot of inputSpectra
  uint64_t writeSlot = 0;  // slot the next input spectrum goes to
  // forward's input holds the time-domain history: the last two input blocks.
  FftPlanR2C* forward = nullptr;
  FftPlanR2C* responseForward = nullptr;
  uint64_t N;

 private:
  void freeSpectra();
  static void multiplyInto(const fftw_complex* spectra, uint32_t active, uint64_t bins,
                           const PartitionedConvolver& input, fftw_complex* sum, bool first);
  // accumulateChange(input, change), and with a bus accumulate(input, *bus) in
  // the same pass over the partitions.
  void sumFade(const PartitionedConvolver& input, SpectrumBus* bus, SpectrumBus& change);

  bool fading_ = false;
  uint64_t paddedUsed_ = 0;  // padded is zeros from here on

  SpectrumBus own_;  // the sum and inverse transform of process()
};
