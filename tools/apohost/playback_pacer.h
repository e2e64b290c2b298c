// The live path's playback on the headset's sink: how far ahead of the sink
// the host's blocks are queued, and what the host does about it.
//
// The recording paces the host: each block is written to the headset's sink
// as soon as the plug-in has rendered it, without waiting for room. What is
// queued ahead of a block when it is written is the path's latency beyond
// the block itself, so the host keeps it small:
//  - A margin of silence goes ahead of the first block, and again after every
//    underrun of the sink (whose stream then waits for a block): the blocks
//    that follow find that margin queued, enough to ride out the jitter of
//    the server's and the host's scheduling, and an underrun never leaves
//    more behind it than the margin.
//  - The margin adapts to the machine: every underrun widens it by a step, up
//    to a limit; a long quiet time narrows it by a step again, down to where
//    it started, by leaving out the start of the next block. An underrun
//    after a stall that outlasted the widest margin (a block that came later
//    than the one before by more than a block and that margin) widens
//    nothing: no margin the host may keep would have ridden it out, and on a
//    loaded machine such stalls (of the host, or of the server's hand-over of
//    the recording) come every few seconds, which would keep the latency at
//    its widest for nothing. A server that plays in periods longer than half
//    a block needs a block more from the start (see serverPeriod).
//  - A sink that plays on through an underrun (PulseAudio's, asked for no
//    pre-buffering) keeps the latency of the path where it was: the late
//    block loses its head, the time the sink played silence, and no margin
//    is queued again (unless underruns come in blocks in a row: then the
//    queue itself is too short and the whole margin goes ahead again);
//    a sink that waits for data after an underrun would add the wait to the
//    latency of every block after it.
//  - After a stall of the host the blocks recorded meanwhile come all at
//    once and would queue up ahead of the later ones, for good: a delay that
//    grows with every stall. The queue is judged by its low point over a
//    window of blocks (a server that plays in large periods queues several
//    blocks at its high point all the time) against its target, the lowest
//    such low point since the start, moved by the margin's widening and
//    narrowing since; when it stands a block or more above the target, as
//    many whole blocks as it stands above are not written. So an underrun
//    (after which the blocks recorded meanwhile come at once) leaves less than
//    a block more behind it than the margin. Behind a sink that plays on the
//    queue keeps its length through underruns and only the sink's clock
//    against the recording's moves it, slowly: there the window's median is
//    judged, since one late block's low point would set a target so low that
//    the ordinary queue looked a block too long and lost a block it needs.
//
// Pure decisions on the figures the caller measures, so that they can be
// tested without a sound server. One thread uses a pacer.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace apohost {

class PlaybackPacer {
 public:
  struct Config {
    uint64_t blockUs = 10000;
    uint32_t window = 25;  // blocks over which the queue's low point is taken
    uint64_t marginUs = 5000, marginStepUs = 2500, maxMarginUs = 15000;
    uint32_t quietBlocks = 1000;  // blocks without an underrun before the margin narrows
    // The sink plays on through an underrun (silence in place of the late
    // data, whose head the server drops when it comes), so what is queued
    // ahead keeps its length in time: after an underrun only a widening of
    // the margin is written. Otherwise the sink waits for data and the whole
    // margin goes ahead of the next block again.
    bool playsOn = false;
  };
  struct Step {
    uint64_t marginUs = 0;  // silence to write first (0: none)
    bool write = true;      // write the block (false: drop it)
    uint64_t cutUs = 0;     // of a block written, the start left out
  };

  explicit PlaybackPacer(const Config& config);

  // The server plays in periods of its own of `periodUs` (the recording
  // comes in pieces that long). From half a block on, the blocks the host
  // writes fall due up to a block before they are all there, so the margin
  // is a block wider than it started (the widest margin at least as wide),
  // from the next block on (a gap of silence once) and for good; and the
  // server's reports of the queue swing by whole periods, so the queue is no
  // longer judged by them (nothing is dropped here; the server's periods are
  // its latency).
  void serverPeriod(uint64_t periodUs);
  // The headset sink's own share of the queue (its buffer, which no margin
  // shortens). Behind a sink that plays on, a queue that stands a block or
  // more above the margin and that share is too long whatever it was at the
  // start (the target is never above them).
  void sinkLatency(uint64_t us) { sinkUs_ = us; }
  // Whether the queue is judged (the server's periods are short): only then
  // are blocks waiting behind a late one late themselves.
  bool judging() const { return judging_; }

  // Before writing the next block: `queuedUs`, how long the sink will play
  // what is queued (unknown until the server has reported it); `underruns`,
  // the sink's underruns of this stream so far; `nowUs`, the host's clock
  // (unknown: no stall is told from jitter by the blocks' times).
  Step next(std::optional<uint64_t> queuedUs, uint64_t underruns, std::optional<uint64_t> nowUs = std::nullopt);

  // Whether the first block has been written (the stream runs).
  bool started() const { return started_; }
  uint64_t dropped() const { return dropped_; }
  uint64_t underruns() const { return underruns_; }
  // Underruns after stalls that outlasted the widest margin (they widened
  // nothing): the block came later than the one before by more than a block
  // and the widest margin.
  uint64_t stalls() const { return stalls_; }
  uint64_t marginUs() const { return margin_; }

 private:
  Config c_;
  bool started_ = false;
  uint64_t underruns_ = 0;
  uint64_t margin_;
  uint64_t floor_;          // the narrowest margin
  bool judging_ = true;
  uint64_t pendingUs_ = 0;  // widening still to write
  uint32_t quiet_ = 0;
  uint32_t seen_ = 0;
  uint64_t low_ = UINT64_MAX;     // this window's low point
  std::vector<uint64_t> seenUs_;  // this window's figures (a sink that plays on)
  uint64_t sinkUs_ = 0;
  uint64_t blocks_ = 0;                    // calls of next()
  uint64_t lastUnderrunAt_ = UINT64_MAX;  // the block of the last underrun that was no stall
  uint64_t target_ = UINT64_MAX;  // unknown until a window has ended
  uint64_t skip_ = 0;             // blocks still to drop
  uint64_t dropped_ = 0;
  uint64_t stalls_ = 0;
  std::optional<uint64_t> lastNowUs_;  // at the block before
};

}  // namespace apohost
