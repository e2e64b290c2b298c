#include "tools/apohost/playback_pacer.h"

#include <algorithm>

namespace apohost {

PlaybackPacer::PlaybackPacer(const Config& config) : c_(config), margin_(config.marginUs), floor_(config.marginUs) {
  c_.window = std::max(c_.window, 1u);
  seenUs_.resize(c_.window);
  c_.blockUs = std::max<uint64_t>(c_.blockUs, 1);
  c_.maxMarginUs = std::max(c_.maxMarginUs, c_.marginUs);
}

void PlaybackPacer::serverPeriod(uint64_t periodUs) {
  if (2 * periodUs < c_.blockUs) return;
  // Its reports of the queue swing by whole periods (PipeWire's by several
  // blocks from one block to the next): no low point says anything.
  judging_ = false;
  floor_ = c_.marginUs + c_.blockUs;
  c_.maxMarginUs = std::max(c_.maxMarginUs, floor_);
  if (margin_ >= floor_) return;
  // Written with the next block once the stream runs; at the start the
  // margin is written whole anyway.
  if (started_) {
    pendingUs_ += floor_ - margin_;
    if (target_ != UINT64_MAX) target_ += floor_ - margin_;
    // The window so far saw the queue before the widening.
    seen_ = 0;
    low_ = UINT64_MAX;
  }
  margin_ = floor_;
}

PlaybackPacer::Step PlaybackPacer::next(std::optional<uint64_t> queuedUs, uint64_t underruns,
                                        std::optional<uint64_t> nowUs) {
  Step step;
  ++blocks_;
  const std::optional<uint64_t> beforeUs = lastNowUs_;
  lastNowUs_ = nowUs;
  if (!started_ || underruns > underruns_) {
    // The start, or a restart after the sink ran dry: the margin goes ahead
    // of the block, and the window starts again.
    const bool stall = nowUs && beforeUs && *nowUs > *beforeUs + c_.blockUs + c_.maxMarginUs;
    if (started_ && stall) ++stalls_;
    const bool restart = started_, jitter = started_ && !stall;
    const uint64_t before = margin_;
    // Behind a sink that plays on, underruns of blocks in a row (or nearly:
    // three apart at most) say that the queue itself is too short (the
    // sink's clock ahead of the recording's, or a block dropped that was
    // needed): every block would lose its head from then on. The whole
    // margin goes ahead again. Jitter's underruns come further apart, and
    // every margin queued again would stay in the latency.
    constexpr uint64_t kInARow = 3;
    const bool tooShort = jitter && lastUnderrunAt_ != UINT64_MAX && blocks_ - lastUnderrunAt_ <= kInARow;
    if (jitter) {
      lastUnderrunAt_ = blocks_;
      // A wider margin, and a target higher by as much: what the late block
      // left behind beyond that is excess as any other.
      const uint64_t wider = std::min(margin_ + c_.marginStepUs, c_.maxMarginUs);
      if (target_ != UINT64_MAX) target_ += wider - margin_;
      margin_ = wider;
    }
    started_ = true;
    underruns_ = std::max(underruns, underruns_);
    // A stall says nothing of the jitter the margin is for.
    if (!stall) quiet_ = 0;
    seen_ = 0;
    low_ = UINT64_MAX;
    skip_ = 0;
    pendingUs_ = 0;
    // A sink that played on still has the margin queued, in time: only the
    // widening goes ahead.
    step.marginUs = restart && c_.playsOn && !tooShort ? margin_ - before : margin_;
    if (c_.playsOn && tooShort && target_ != UINT64_MAX) target_ += before;
    return step;
  }
  if (pendingUs_ > 0) {
    // The widening goes ahead of this block; the queue is measured from the
    // next one on.
    step.marginUs = pendingUs_;
    pendingUs_ = 0;
    return step;
  }
  if (++quiet_ >= c_.quietBlocks && margin_ > floor_) {
    // Quiet for long: a narrower margin, and the queue shorter by as much at
    // once (the start of this block left out), so the target goes down too.
    const uint64_t by = std::min(c_.marginStepUs, margin_ - floor_);
    margin_ -= by;
    if (target_ != UINT64_MAX) target_ = target_ > by ? target_ - by : 0;
    quiet_ = 0;
    if (skip_ == 0) {
      step.cutUs = by;
      // The queue is measured again from the next window on.
      seen_ = 0;
      low_ = UINT64_MAX;
      return step;
    }
  }
  if (skip_ > 0) {
    // The rest of an excess found at the end of the last window; the queue
    // is measured again once it is gone.
    --skip_;
    step.write = false;
    ++dropped_;
    return step;
  }
  if (!queuedUs || !judging_) return step;
  low_ = std::min(low_, *queuedUs);
  seenUs_[seen_] = *queuedUs;
  if (++seen_ < c_.window) return step;
  if (c_.playsOn) {
    const auto middle = seenUs_.begin() + c_.window / 2;
    std::nth_element(seenUs_.begin(), middle, seenUs_.end());
    low_ = *middle;
  }
  if (target_ == UINT64_MAX || low_ < target_) target_ = low_;
  // A queue too long from the start (blocks recorded before the sink took
  // any) would otherwise be the target for good.
  if (c_.playsOn) target_ = std::min(target_, margin_ + sinkUs_);
  if (low_ - target_ >= c_.blockUs) {
    // Whole blocks of excess: this one and the next ones are not written.
    skip_ = (low_ - target_) / c_.blockUs - 1;
    step.write = false;
    ++dropped_;
  }
  seen_ = 0;
  low_ = UINT64_MAX;
  return step;
}

}  // namespace apohost
