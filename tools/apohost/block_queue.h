// The live path's recording of the virtual sink, cut into the plug-in's
// blocks.
//
// The sound server hands the recording over in fragments of any length (and
// after a stall of the host, in a rush of everything recorded meanwhile);
// the plug-in takes whole blocks. The queue collects the fragments and hands
// out one whole block at a time, oldest first.
//
// It also keeps the latency: the headset's sink plays whatever the host
// writes as soon as it comes, so every block still waiting here when the next
// one is complete is a block of delay, and after a stall of the host the delay
// would stay for good. When more than `maxWaiting` whole blocks wait, all but
// the newest are dropped (a short cut in the sound instead of a delay that
// only grows); the blocks dropped are counted.
//
// Storage is fixed at construction (the largest maxWaiting + 2 blocks):
// appending never allocates, however long the fragment. One thread uses a
// queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace apohost {

class BlockQueue {
 public:
  // `maxWaiting` may later be raised up to `largestMaxWaiting`.
  BlockQueue(size_t blockBytes, size_t maxWaiting, size_t largestMaxWaiting = 0);
  // A server that hands the recording over in long periods brings several
  // blocks at once all the time: those are no backlog.
  void setMaxWaiting(size_t maxWaiting);

  // Appends a fragment of the recording; a null `data` is a hole in it of
  // `bytes` (the server lost them), which is taken as silence so that the
  // blocks after it keep their place in time.
  void append(const void* data, size_t bytes);
  // The oldest whole block, or null when none is complete.
  const uint8_t* front() const { return whole() > 0 ? storage_.data() : nullptr; }
  // Takes the oldest whole block out of the queue (after front()).
  void pop();
  // Drops every whole block but the newest: they are late already (the
  // headset's sink ran dry waiting for them).
  void skipToNewest();

  // Bytes waiting, whole blocks and the start of the next one.
  size_t bytes() const { return used_; }
  // Bytes of the recording appended so far, holes and dropped blocks too.
  uint64_t recorded() const { return recorded_; }
  // Whole blocks waiting.
  size_t whole() const { return used_ / blockBytes_; }
  uint64_t dropped() const { return dropped_; }
  size_t blockBytes() const { return blockBytes_; }

 private:
  size_t blockBytes_, largest_, maxWaiting_;
  std::vector<uint8_t> storage_;
  size_t used_ = 0;
  uint64_t dropped_ = 0;
  uint64_t recorded_ = 0;
};

}  // namespace apohost
