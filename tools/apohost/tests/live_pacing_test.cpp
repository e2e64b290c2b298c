// The live path's decisions without a sound server: the recording cut into
// blocks and its backlog dropped after a stall (BlockQueue), and the queue on
// the headset's sink kept short (PlaybackPacer), driven by scripted fragments
// and a simulated sink.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "tools/apohost/block_queue.h"
#include "tools/apohost/playback_pacer.h"

namespace {

using apohost::BlockQueue;
using apohost::PlaybackPacer;

// Small blocks of 4-byte words; word n of the recording holds n, so a block
// shows where in the recording it came from and whether it is whole.
constexpr size_t kWords = 6;
constexpr size_t kBlockBytes = kWords * sizeof(uint32_t);

struct Recording {
  uint32_t next = 0;
  // The next `bytes` (whole words) of the recording; a hole of `bytes` when `hole`.
  void feed(BlockQueue& q, size_t bytes, bool hole = false) {
    std::vector<uint32_t> words(bytes / sizeof(uint32_t));
    for (uint32_t& w : words) w = next++;
    q.append(hole ? nullptr : words.data(), bytes);
  }
};

// The recording's block index of the queue's front block, checking that its
// words run on without a gap (or are all zero: a hole); -1 when none is whole
// or the block is torn.
long frontBlock(const BlockQueue& q) {
  const uint8_t* b = q.front();
  if (!b) return -1;
  uint32_t words[kWords];
  std::memcpy(words, b, kBlockBytes);
  if (std::all_of(words, words + kWords, [](uint32_t w) { return w == 0; })) return 0;
  for (size_t i = 1; i < kWords; ++i)
    if (words[i] != words[0] + i) return -1;
  return words[0] % kWords == 0 ? static_cast<long>(words[0] / kWords) : -1;
}

TEST(BlockQueue, FragmentsOfAnyLengthComeOutAsWholeBlocksInOrder) {
  // Fragment lengths in words, repeated until 40 blocks have been fed.
  const std::vector<std::vector<size_t>> fragmentations = {
      {1}, {5}, {6}, {7}, {1, 11}, {13, 2, 3}, {kWords * 2 + 1},
  };
  for (const auto& lengths : fragmentations) {
    SCOPED_TRACE(::testing::PrintToString(lengths));
    BlockQueue q(kBlockBytes, 3);
    Recording r;
    long expected = 0;
    for (size_t i = 0; r.next < 40 * kWords; ++i) {
      r.feed(q, lengths[i % lengths.size()] * sizeof(uint32_t));
      // The host takes every block as soon as it is whole.
      while (q.front()) {
        ASSERT_EQ(frontBlock(q), expected);
        q.pop();
        ++expected;
      }
    }
    EXPECT_EQ(expected, static_cast<long>(r.next / kWords)) << "every whole block fed came out";
    EXPECT_EQ(q.dropped(), 0u);
  }
}

TEST(BlockQueue, AHoleKeepsTheBlocksAfterItInPlace) {
  BlockQueue q(kBlockBytes, 3);
  Recording r;
  r.feed(q, kBlockBytes / 2);
  r.feed(q, kBlockBytes, /*hole=*/true);  // the second half of block 0 and the first of block 1 lost
  r.feed(q, kBlockBytes / 2);
  r.feed(q, kBlockBytes);
  std::vector<uint32_t> block(kWords);
  std::memcpy(block.data(), q.front(), kBlockBytes);
  EXPECT_EQ(block, (std::vector<uint32_t>{0, 1, 2, 0, 0, 0}));
  q.pop();
  std::memcpy(block.data(), q.front(), kBlockBytes);
  EXPECT_EQ(block, (std::vector<uint32_t>{0, 0, 0, 9, 10, 11}));
  q.pop();
  EXPECT_EQ(frontBlock(q), 2);
}

TEST(BlockQueue, ABacklogBeyondTheLimitLeavesOnlyTheNewestBlock) {
  struct Case {
    const char* what;
    std::vector<size_t> fragmentWords;  // fed before the host takes anything
    long front;                         // the block the host takes first
    uint64_t dropped;
    size_t whole;  // whole blocks waiting
  };
  const Case cases[] = {
      {"three waiting stay", {3 * kWords}, 0, 0, 3},
      {"three and a half stay", {3 * kWords + 3}, 0, 0, 3},
      {"a fourth drops all but it", {4 * kWords}, 3, 3, 1},
      {"block by block to the fourth", {kWords, kWords, kWords, kWords}, 3, 3, 1},
      {"the part after the newest stays", {4 * kWords + 4}, 3, 3, 1},
      // A rush after a long stall, in one piece, through the fixed storage.
      {"a hundred and a half blocks at once", {100 * kWords + 3}, 99, 99, 1},
      {"a hundred in pieces", std::vector<size_t>(50, 2 * kWords), 99, 99, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BlockQueue q(kBlockBytes, 3);
    Recording r;
    for (size_t words : c.fragmentWords) r.feed(q, words * sizeof(uint32_t));
    EXPECT_EQ(frontBlock(q), c.front);
    EXPECT_EQ(q.dropped(), c.dropped);
    EXPECT_EQ(q.whole(), c.whole);
    // Whatever was dropped, the recording goes on seamlessly after the block taken.
    const long first = frontBlock(q);
    q.pop();
    r.feed(q, (kWords - r.next % kWords) * sizeof(uint32_t));
    for (long want = first + 1; q.front(); ++want, q.pop()) EXPECT_EQ(frontBlock(q), want);
  }
}

TEST(BlockQueue, SkipToNewestDropsTheLateBlocks) {
  BlockQueue q(kBlockBytes, 8);
  Recording r;
  r.feed(q, 3 * kWords * sizeof(uint32_t) + 8);
  q.skipToNewest();
  EXPECT_EQ(q.dropped(), 2u);
  EXPECT_EQ(frontBlock(q), 2);
  q.pop();
  q.skipToNewest();  // nothing whole waits: nothing to drop
  EXPECT_EQ(q.dropped(), 2u);
  r.feed(q, kBlockBytes - 8);
  EXPECT_EQ(frontBlock(q), 3);
}

TEST(BlockQueue, ARaisedLimitKeepsTheServersLongPeriods) {
  BlockQueue q(kBlockBytes, 3, 16);
  q.setMaxWaiting(13);
  Recording r;
  r.feed(q, 13 * kBlockBytes);  // three periods of a server handing over four and a third blocks each
  EXPECT_EQ(q.whole(), 13u);
  EXPECT_EQ(q.dropped(), 0u);
  EXPECT_EQ(frontBlock(q), 0);
  q.setMaxWaiting(100);  // no further than the storage allows
  r.feed(q, 3 * kBlockBytes);
  EXPECT_EQ(q.whole(), 16u);
  r.feed(q, kBlockBytes);
  EXPECT_EQ(q.whole(), 1u) << "sixteen are allowed, so the seventeenth drops all but the newest";
  EXPECT_EQ(frontBlock(q), 16);
  EXPECT_EQ(q.dropped(), 16u);
  // Lowered again: what waits beyond the new limit goes at once.
  r.feed(q, 5 * kBlockBytes);
  q.setMaxWaiting(3);
  EXPECT_EQ(frontBlock(q), 21);
  EXPECT_EQ(q.dropped(), 21u);
}

// A sink playing what the host queues, in the host's block time: block i is
// recorded by time i·B; the host writes it then, or late by however long it
// stalled, and then writes the blocks recorded meanwhile at once.
// With `playsOn` it plays silence through an underrun and drops as much of
// the next data (PulseAudio's stream without pre-buffering); otherwise it
// waits for the next data.
struct SimulatedSink {
  static constexpr uint64_t kBlockUs = 10000, kSinkUs = 3000;
  bool playsOn = false;
  uint64_t queuedUs = kSinkUs;  // yet to play, as of the last write
  uint64_t behindUs = 0;        // played as silence after an underrun, still to drop
  uint64_t lastWriteUs = kBlockUs, block = 0;
  uint64_t underruns = 0, written = 0;

  // The queue when the host is ready to write the next block, `lateUs` after
  // its time.
  uint64_t ready(uint64_t lateUs = 0) {
    const uint64_t at = std::max((block + 1) * kBlockUs + lateUs, lastWriteUs);
    const uint64_t played = at - lastWriteUs;
    lastWriteUs = at;
    if (played > queuedUs) {
      ++underruns;
      if (playsOn) {
        behindUs += played - queuedUs;
        queuedUs = 0;
      } else {
        queuedUs = kSinkUs;  // it waits for the host's next data
      }
    } else {
      queuedUs -= played;
    }
    return queuedUs;
  }
  void write(const PlaybackPacer::Step& s) {
    uint64_t add = s.marginUs;
    if (s.write) add += kBlockUs - s.cutUs, ++written;
    const uint64_t dropped = std::min(add, behindUs);
    behindUs -= dropped;
    queuedUs += add - dropped;
    ++block;
  }
};

constexpr uint64_t B = SimulatedSink::kBlockUs;
constexpr PlaybackPacer::Config kConfig{B, 25, B / 2, B / 4, 3 * B / 2, 1000};

TEST(PlaybackPacer, KeepsTheQueueAtItsTargetAfterBacklogsAndUnderruns) {
  struct Case {
    const char* what;
    int backlogAt;  // block at which the host writes `backlog` extra blocks at once
    uint64_t backlog;
    int lateAt;  // block at which the host is `lateUs` late (the sink runs dry)
    uint64_t lateUs;
    int64_t reportErrorUs;  // added to the queue the server reports, alternately + and -
    uint64_t dropped;       // blocks the pacer drops
  };
  const Case cases[] = {
      {"steady", -1, 0, -1, 0, 0, 0},
      {"steady with a jittery report", -1, 0, -1, 0, 3000, 0},
      {"three blocks of backlog", 100, 3, -1, 0, 0, 3},
      {"three blocks of backlog, jittery report", 100, 3, -1, 0, 3000, 3},
      {"one block of backlog", 100, 1, -1, 0, 0, 1},
      {"an underrun", -1, 0, 100, 9000, 0, 0},
      // Two blocks recorded in the stall come at once behind the late one.
      {"a stall of two and a half blocks", -1, 0, 100, 25000, 0, 2},
      {"an underrun, then a backlog", 150, 2, 100, 9000, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaybackPacer pacer(kConfig);
    SimulatedSink sink;
    // Two windows after the last event the queue is back down: the excess
    // goes at once, not a block per window.
    const int settled = std::max({c.backlogAt, c.lateAt, 0}) + 2 * 25 + 5;
    uint64_t maxQueuedAtEnd = 0, marginsAfterStart = 0;
    for (int i = 0; i < 400; ++i) {
      const uint64_t queued = sink.ready(i == c.lateAt ? c.lateUs : 0);
      if (i >= settled) maxQueuedAtEnd = std::max(maxQueuedAtEnd, queued);
      // A backlog the sink did not run dry on (the server stalled as well).
      if (i == c.backlogAt) sink.queuedUs += c.backlog * B;
      const int64_t error = (i % 2 ? 1 : -1) * c.reportErrorUs;
      const auto reported = static_cast<uint64_t>(std::max<int64_t>(0, int64_t(sink.queuedUs) + error));
      const PlaybackPacer::Step step = pacer.next(reported, sink.underruns);
      if (step.marginUs > 0 && i > 0) ++marginsAfterStart;
      sink.write(step);
    }
    EXPECT_EQ(pacer.dropped(), c.dropped);
    EXPECT_EQ(sink.written + pacer.dropped(), 400u);
    EXPECT_EQ(marginsAfterStart, sink.underruns) << "the margin goes ahead after every underrun";
    EXPECT_EQ(pacer.underruns(), sink.underruns);
    // Back down to the margin (widened by an underrun) and what the sink
    // holds, less than a block more than that at most.
    EXPECT_LT(maxQueuedAtEnd, pacer.marginUs() + SimulatedSink::kSinkUs + B);
  }
}

TEST(PlaybackPacer, TheMarginWidensWithUnderrunsAndNarrowsAfterAQuietTime) {
  PlaybackPacer pacer(kConfig);
  SimulatedSink sink;
  auto run = [&](int blocks, int lateEvery = 0, uint64_t lateUs = 0) {
    for (int i = 0; i < blocks; ++i) {
      const uint64_t queued = sink.ready(lateEvery && i % lateEvery == 1 ? lateUs : 0);
      sink.write(pacer.next(queued, sink.underruns));
    }
  };
  run(10);
  EXPECT_EQ(pacer.marginUs(), B / 2);
  // Late by 9 ms now and then: the half-block margin (and the sink's 3 ms)
  // runs dry once; a margin of 7.5 ms rides it out and widens no further.
  run(400, 50, 9000);
  EXPECT_EQ(sink.underruns, 1u);
  EXPECT_EQ(pacer.marginUs(), 3 * B / 4);
  const uint64_t queuedWide = sink.queuedUs;
  // Stalls of three blocks, once a second: the margin stops at its limit.
  run(400, 100, 30000);
  EXPECT_EQ(pacer.marginUs(), 3 * B / 2);
  // Quiet for long: back to where it started, and the queue with it, a
  // step at a time (the start of a block left out), no block dropped.
  const uint64_t droppedBefore = pacer.dropped();
  run(100);
  const uint64_t queuedWidest = sink.queuedUs;
  run(5000);
  EXPECT_EQ(pacer.marginUs(), B / 2);
  EXPECT_EQ(pacer.dropped(), droppedBefore);
  EXPECT_EQ(sink.queuedUs + (3 * B / 2 - B / 2), queuedWidest);
  EXPECT_LT(sink.queuedUs, queuedWide);
}

TEST(PlaybackPacer, ASinkThatPlaysOnKeepsTheLatencyThroughUnderruns) {
  // The host is late once, by `lateUs`, at block 100; the queue a block
  // finds (the path's latency, less the block) is compared before and long
  // after.
  struct Case {
    const char* what;
    uint64_t lateUs;
    bool playsOn;
    int64_t grownUs;  // how much longer the queue is afterwards
  };
  const Case cases[] = {
      // Jitter: the margin widens by its step, and only by it.
      {"late by 9 ms, the sink plays on", 9000, true, B / 4},
      {"late by 14 ms, the sink plays on", 14000, true, B / 4},
      // A stall widens nothing: the late blocks' heads go, the rest plays on time.
      {"a stall of 2.7 blocks, the sink plays on", 27000, true, 0},
      {"a stall of 5.3 blocks, the sink plays on", 53000, true, 0},
      // A sink that waits keeps the block's lateness on top of the widening
      // for good (less than a block: nothing is dropped).
      {"late by 9 ms, the sink waits", 9000, false, B / 4 + 9000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaybackPacer::Config config = kConfig;
    config.playsOn = c.playsOn;
    PlaybackPacer pacer(config);
    SimulatedSink sink;
    sink.playsOn = c.playsOn;
    uint64_t before = 0, after = 0, restartMargin = UINT64_MAX;
    for (int i = 0; i < 300; ++i) {
      const uint64_t queued = sink.ready(i == 100 ? c.lateUs : 0);
      if (i == 99) before = queued;
      if (i == 299) after = queued;
      const PlaybackPacer::Step step = pacer.next(queued, sink.underruns, sink.lastWriteUs);
      if (i == 100) restartMargin = step.marginUs;
      sink.write(step);
    }
    EXPECT_EQ(sink.underruns, 1u);
    EXPECT_EQ(int64_t(after) - int64_t(before), c.grownUs);
    if (c.playsOn) {
      EXPECT_EQ(restartMargin, c.grownUs > 0 ? B / 4 : 0) << "only the widening goes ahead";
    }
    EXPECT_EQ(pacer.dropped(), 0u);
  }
}

TEST(PlaybackPacer, OnlyUnderrunsAWiderMarginRidesOutWidenIt) {
  // The host is late by `lateUs` every `every` blocks; the pacer is told the
  // host's clock (the sink's time of each write) unless `clock` is false.
  // The widest margin is 15 ms: a block later than its predecessor by more
  // than a block and that is a stall no margin would have ridden out.
  struct Case {
    const char* what;
    uint64_t lateUs;
    bool clock;
    uint64_t marginUs;     // at the end
    bool stallsCounted;    // every underrun counted as a stall
  };
  const Case cases[] = {
      {"late by 9 ms: jitter", 9000, true, 3 * B / 4, false},
      {"late by 14 ms: jitter", 14000, true, 3 * B / 2, false},
      {"late by 30 ms: stalls", 30000, true, B / 2, true},
      {"late by 16 ms: stalls", 16000, true, B / 2, true},
      {"late by 30 ms, no clock: taken for jitter", 30000, false, 3 * B / 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaybackPacer pacer(kConfig);
    SimulatedSink sink;
    for (int i = 0; i < 600; ++i) {
      const uint64_t queued = sink.ready(i % 50 == 10 ? c.lateUs : 0);
      const std::optional<uint64_t> now = c.clock ? std::optional<uint64_t>(sink.lastWriteUs) : std::nullopt;
      sink.write(pacer.next(queued, sink.underruns, now));
    }
    EXPECT_GT(sink.underruns, 0u);
    EXPECT_EQ(pacer.underruns(), sink.underruns);
    EXPECT_EQ(pacer.marginUs(), c.marginUs);
    EXPECT_EQ(pacer.stalls(), c.stallsCounted ? sink.underruns : 0u);
  }
}

TEST(PlaybackPacer, StallsDoNotKeepAWidenedMarginFromNarrowing) {
  // Jitter widens the margin once; then only stalls come, one every two
  // seconds: after the quiet time the margin is back where it started.
  PlaybackPacer pacer(kConfig);
  SimulatedSink sink;
  auto run = [&](int blocks, int lateEvery, uint64_t lateUs) {
    for (int i = 0; i < blocks; ++i) {
      const uint64_t queued = sink.ready(i % lateEvery == 1 ? lateUs : 0);
      sink.write(pacer.next(queued, sink.underruns, sink.lastWriteUs));
    }
  };
  run(100, 50, 9000);
  ASSERT_EQ(pacer.marginUs(), 3 * B / 4);
  const uint64_t underruns = sink.underruns;
  run(1200, 200, 40000);
  EXPECT_GT(sink.underruns, underruns + 4) << "the stalls made the sink run dry";
  EXPECT_EQ(pacer.stalls(), sink.underruns - underruns);
  EXPECT_EQ(pacer.marginUs(), B / 2);
}

TEST(PlaybackPacer, ALateBlockBehindASinkThatPlaysOnDropsNothing) {
  // A margin of a block, and one block late by all but a millisecond of the
  // queue, now and then: the sink never runs dry, and no block is too many.
  PlaybackPacer::Config config = kConfig;
  config.marginUs = B;
  config.maxMarginUs = 2 * B;
  config.playsOn = true;
  PlaybackPacer pacer(config);
  SimulatedSink sink;
  sink.playsOn = true;
  const uint64_t steady = B + SimulatedSink::kSinkUs;
  for (int i = 0; i < 1000; ++i) sink.write(pacer.next(sink.ready(i % 100 == 60 ? steady - 1000 : 0), sink.underruns));
  EXPECT_EQ(sink.underruns, 0u);
  EXPECT_EQ(pacer.dropped(), 0u);
  EXPECT_EQ(sink.ready(), steady);
}

TEST(PlaybackPacer, AQueueTooShortBehindASinkThatPlaysOnGetsItsMarginBack) {
  // The sink's clock runs ahead of the recording's by 12 ms at once (more
  // than the margin and its widening): every block would lose its head for
  // good. After a few underrun blocks the sink plays whole blocks again.
  PlaybackPacer::Config config = kConfig;
  config.maxMarginUs = config.marginUs + B / 4;
  config.playsOn = true;
  PlaybackPacer pacer(config);
  SimulatedSink sink;
  sink.playsOn = true;
  uint64_t underrunsAt150 = 0;
  for (int i = 0; i < 400; ++i) {
    if (i == 100) sink.behindUs += 12000;
    if (i == 150) underrunsAt150 = sink.underruns;
    sink.write(pacer.next(sink.ready(), sink.underruns, sink.lastWriteUs));
  }
  EXPECT_LE(underrunsAt150, 3u);
  EXPECT_EQ(sink.underruns, underrunsAt150) << "none after the margin came back";
}

TEST(PlaybackPacer, AQueueTooLongFromTheStartIsCutBehindASinkThatPlaysOn) {
  // Blocks recorded before the sink took any were queued at the start: the
  // first window already sees them. Its target is no higher than the margin
  // and the sink's own share.
  for (const uint64_t extraBlocks : {0u, 1u, 3u, 8u}) {
    SCOPED_TRACE(extraBlocks);
    PlaybackPacer::Config config = kConfig;
    config.playsOn = true;
    PlaybackPacer pacer(config);
    pacer.sinkLatency(SimulatedSink::kSinkUs);
    SimulatedSink sink;
    sink.playsOn = true;
    sink.queuedUs += extraBlocks * B;
    for (int i = 0; i < 200; ++i) sink.write(pacer.next(sink.ready(), sink.underruns));
    EXPECT_EQ(pacer.dropped(), extraBlocks);
    EXPECT_EQ(sink.underruns, 0u);
    EXPECT_EQ(sink.ready(), B / 2 + SimulatedSink::kSinkUs);
  }
}

TEST(PlaybackPacer, AServerPlayingInLargePeriodsLosesNothing) {
  // The sink takes four blocks at a time: the queue swings by four blocks
  // around the same low point, which is no backlog.
  PlaybackPacer pacer(kConfig);
  uint64_t queued = 2000;
  pacer.next(queued, 0);  // the start, with its margin
  for (int i = 0; i < 400; ++i) {
    const PlaybackPacer::Step step = pacer.next(queued, 0);
    ASSERT_TRUE(step.write) << "block " << i;
    queued += B;
    if (i % 4 == 3) queued -= 4 * B;
  }
  EXPECT_EQ(pacer.dropped(), 0u);
}

TEST(PlaybackPacer, AServerWithLongPeriodsGetsABlockMoreMargin) {
  struct Case {
    const char* what;
    uint64_t periodUs;
    int knownAt;        // the block before which the period is known
    uint64_t firstUs;   // the margin written with the first block
    uint64_t laterUs;   // the silence written with the block after knownAt
    uint64_t marginUs;  // the margin from then on
  };
  const Case cases[] = {
      {"PulseAudio's quarter-block pieces", 2500, 0, B / 2, 0, B / 2},
      {"a period of half a block", 5000, 0, 3 * B / 2, 0, 3 * B / 2},
      {"PipeWire's 2048 frames, known at once", 42667, 0, 3 * B / 2, 0, 3 * B / 2},
      {"PipeWire's 2048 frames, known later", 42667, 30, B / 2, B, 3 * B / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaybackPacer pacer(kConfig);
    SimulatedSink sink;
    for (int i = 0; i < 200; ++i) {
      if (i == c.knownAt) pacer.serverPeriod(c.periodUs);
      const PlaybackPacer::Step step = pacer.next(sink.ready(), sink.underruns);
      if (i == 0) EXPECT_EQ(step.marginUs, c.firstUs);
      else if (i == c.knownAt) EXPECT_EQ(step.marginUs, c.laterUs);
      else EXPECT_EQ(step.marginUs, 0u) << "block " << i;
      sink.write(step);
    }
    EXPECT_EQ(pacer.marginUs(), c.marginUs);
    EXPECT_EQ(pacer.dropped(), 0u) << "the wider margin is no backlog";
    EXPECT_EQ(sink.underruns, 0u);
    EXPECT_EQ(pacer.judging(), c.periodUs * 2 < B);
  }
}

TEST(PlaybackPacer, ALongPeriodGetsItsBlockEvenWhereTheMarginWidensLittle) {
  // The live host lets underruns widen the margin by a quarter block only;
  // a server with long periods still gets its block more, and no underrun.
  PlaybackPacer::Config config = kConfig;
  config.maxMarginUs = config.marginUs + B / 4;
  PlaybackPacer pacer(config);
  SimulatedSink sink;
  for (int i = 0; i < 200; ++i) {
    if (i == 30) pacer.serverPeriod(42667);
    sink.write(pacer.next(sink.ready(), sink.underruns));
  }
  EXPECT_EQ(pacer.marginUs(), 3 * B / 2);
  EXPECT_EQ(sink.underruns, 0u);
}

TEST(PlaybackPacer, ReportsOfAServerWithLongPeriodsDropNothing) {
  // PipeWire's reports of the queue, as seen against a 2048-frame period:
  // lows between 0 and 90 ms from one quarter second to the next.
  PlaybackPacer pacer(kConfig);
  pacer.serverPeriod(42667);
  const uint64_t reports[] = {13708, 89084, 25354, 0, 74990, 28559, 58466, 4621, 69847, 2989};
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(pacer.next(reports[i % 10] + (i % 7) * 3000, 0).write) << i;
  EXPECT_EQ(pacer.dropped(), 0u);
}

TEST(PlaybackPacer, NoReportNoDrop) {
  PlaybackPacer pacer(kConfig);
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(pacer.next(std::nullopt, 0).write);
  EXPECT_EQ(pacer.dropped(), 0u);
}

}  // namespace
