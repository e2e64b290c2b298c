// The partition spectra of the data set's HRIRs, each as the ITD model leaves
// it (shifted, its onset faded in), kept per engine so that a refresh of a
// loudspeaker's pair becomes a weighted sum of stored spectra.
//
// Interpolation, the ITD shift and the partitioning are all linear in the
// three vertices' responses, and so is the transform: the spectra of
// shift(fade(g0 h0 + g1 h1 + g2 h2)) are g0 S(h0) + g1 S(h1) + g2 S(h2) with
// S(h) the spectra of shift(fade(h)), up to rounding. The shift depends on the
// direction, so a stored entry is one vertex's response for one ear at one
// shift; a turning head meets the same few shifts of each vertex again and
// again, and each loudspeaker meets the ones the others left.
//
// Used on the audio thread by the virtualizers of one engine, one at a time;
// allocates nothing after construction (a miss transforms into a slot that
// was allocated and touched with the cache, evicting an entry when its set is
// full).
#pragma once

#include <fftw3.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "apo/src/zp_sysconfig/system_data.h"
#include "convolver.h"
#include "hrtf.h"

class HrirSpectra {
 public:
  static constexpr uint32_t kMaxEntries = 1024;
  // Beyond the set's used length, room for the largest ITD shift worth
  // storing: the largest head's far ear for a loudspeaker at 1.2 m at 48000
  // Hz is 73 samples late. A longer shift refreshes in the time domain.
  static constexpr uint64_t kShiftRoom = 80;
  // The entries' storage stays below this (all of it touched at
  // construction, so that no fill meets a fresh page).
  static constexpr uint64_t kMaxBytes = uint64_t{32} << 20;

  // For partitions of blockLength frames and a set whose responses are zeros
  // from usedLength on.
  HrirSpectra(uint64_t blockLength, uint64_t usedLength, uint32_t maxEntries = kMaxEntries);
  ~HrirSpectra();
  HrirSpectra(const HrirSpectra&) = delete;
  HrirSpectra& operator=(const HrirSpectra&) = delete;

  // Sets the left and right convolvers' responses to the pair of the
  // triangle `r` found for a direction, each ear shifted by shifts[ear] as
  // ITDModel::shiftAndFade does (0: no ITD), as a new response of the same
  // length (fading from the one before). False, with both convolvers as they
  // were, when the pair cannot be built here (a set this cache was not made
  // for, a shift past the room, a vertex without a pair): the caller then
  // builds it in the time domain.
  [[nodiscard]] bool setPair(PartitionedConvolver& left, PartitionedConvolver& right,
                             const SystemData& data, const VbapResult& r, const int32_t shifts[2]);

  // Entries filled per block are bounded: a pair whose missing entries would
  // take the block's fills past kFillsPerBlock is declined (built in the time
  // domain, as without the store) after the fills the budget still allows,
  // which a later refresh finds. So a start or a new block length, when every
  // loudspeaker finds the store empty, costs a block hardly more than its
  // refreshes did before (a fill is a transform per partition), and the
  // store fills over the first turn. The engine starts each block with
  // beginBlock().
  static constexpr uint32_t kFillsPerBlock = 2;
  void beginBlock() { blockFills_ = 0; }

  uint32_t capacity() const { return capacity_; }
  uint64_t fills() const { return fills_; }  // entries transformed since construction
  uint64_t hits() const { return hits_; }

 private:
  struct Key {
    int32_t vertex = 0;  // 1-based; 0: empty slot
    int32_t shift = 0;
    int32_t ear = 0;
  };
  uint32_t partsFor(int32_t shift) const;
  bool stored(int32_t vertex, int ear, int32_t shift) const;
  bool fits(const PartitionedConvolver& c, int32_t shift) const;
  // The entry of one vertex's response for one ear at one shift, transformed
  // now if it is not stored.
  // The slots in `pinned` are not evicted for it; slotOut is its slot.
  const float* entry(const SystemData& data, int32_t vertex, int ear, int32_t shift,
                            const uint32_t* pinned, int pinnedCount, uint32_t& slotOut);
  void setEar(PartitionedConvolver& c, const SystemData& data, const VbapResult& r, int ear,
              int32_t shift);

  uint64_t B_, bins_, used_;
  uint32_t entryParts_;
  uint32_t capacity_;
  std::vector<Key> keys_;
  // capacity x entryParts x bins complex values in single precision: the
  // sums read three entries per ear at every refresh, and half the bytes
  // keep more of the rest of the block in the caches. The taps they come
  // from are single precision too.
  float* storage_ = nullptr;
  uint64_t storageBytes_ = 0;
  std::unique_ptr<FftPlanR2C> forward_;
  // The set the entries came from: another one empties the cache.
  const float* store_ = nullptr;
  uint32_t victim_ = 0;
  uint64_t fills_ = 0, hits_ = 0;
  uint32_t blockFills_ = 0;
};
