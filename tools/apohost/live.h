// The live path on a desktop's sound server (PulseAudio, or PipeWire through
// its PulseAudio service): a 7.1 virtual sink named for the headset takes
// what applications play, the plug-in renders it block by block, and the
// binaural result plays on the headset's own sink.
//
// Blocks are exactly 480 frames (the sound server's chunks are collected into
// them), so the plug-in never sees a frame-count change. Each block is
// rendered as soon as it is recorded and written at once behind a short
// margin of silence on the headset's sink (LiveOptions::marginMs, wider on a
// machine that makes the sink run dry); after a stall the late blocks are
// dropped rather than played late (see block_queue.h and playback_pacer.h):
// the headset's sink plays on through an underrun and drops the late part of
// what comes after it, so the latency stays where it was.
// The host's own share of the latency is the block it collects and that
// margin.
//
// When the headset's sink goes away (the headset unplugged) the host keeps
// its virtual sink, lets the blocks go and looks for the sink again every
// half second (for the server's default sink, when it was started on that),
// then plays on it with a fresh margin. It reports its underruns once a
// minute and, at the end, per minute over the run.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace apohost {

struct LiveOptions {
  std::string plugin;        // empty: from the registry
  std::string headsetSink;   // empty: the server's default sink
  std::string endpointName;  // empty: the headset sink's description
  double seconds = 0;        // 0: until stopped
  std::string trackFile;     // non-empty: a stand-in service with this orientation track
  // The margin of silence queued ahead of the blocks on the headset's sink
  // at the start, and the narrowest it gets; underruns widen it by a quarter
  // block more (a server that plays in long periods of its own needs a block
  // more from the start). Half a block keeps the host's share of the latency
  // at one and a half blocks; a machine known to be overloaded may start
  // wider.
  double marginMs = 5.0;
};

// Runs until `stop` is set (or for `seconds`); the virtual sink exists from
// the start of the run to its end. False with the reason.
[[nodiscard]] bool runLive(const LiveOptions& options, const std::atomic<bool>& stop, std::string& error);

// The virtual sink's name for a headset sink.
std::string virtualSinkName(const std::string& headsetSink);

}  // namespace apohost
