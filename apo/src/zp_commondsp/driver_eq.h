// A filter list of the equaliser file as a running chain of sections and delays.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "dsp_object.h"

class ZPDriverEq : public DSPObject {
 public:
  ZPDriverEq(uint32_t sampleRate, uint64_t blockSize);
  ~ZPDriverEq() override;

  // Builds a new chain from the list and swaps it in. The chain is built and the
  // old one freed on the caller's thread; the audio thread is never made to wait
  // for a build, only the caller waits until a block in progress on the old chain
  // has finished. An empty list gives a chain that passes the signal through.
  // Not for the audio thread (allocates).
  void setFilters(const std::vector<FilterConfig>& list);

  // Runs the current chain from input into out (in place allowed); silence when
  // muted. Allocates nothing and takes no lock.
  float* process(const float* input, float* out) override;
  void reset() override;

  // Number of units in the current chain (0 for a pass-through chain).
  size_t unitCount() const;
  // The current chain's units, for tests and diagnostics; not while another
  // thread swaps the chain.
  std::vector<const DSPObject*> units() const;

 private:
  static void setUp(DSPObject* unit, const FilterConfig& r);

  std::mutex lock_;  // serialises builders
  std::atomic<ZPAudioContext*> chain_{nullptr};
  std::atomic<int32_t> inUse_{0};
};
