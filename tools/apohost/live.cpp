#include "tools/apohost/live.h"

#include <pulse/mainloop.h>
#include <pulse/pulseaudio.h>
#include <pulse/thread-mainloop.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "platform/text.h"
#include "tools/apohost/block_queue.h"
#include "tools/apohost/host.h"
#include "tools/apohost/playback_pacer.h"
#include "tools/apohost/track_service.h"

namespace apohost {

namespace {

constexpr char kChannelOrder[] = "front-left,front-right,front-center,lfe,rear-left,rear-right,side-left,side-right";

// The host's two threads on the audio path, its block thread and the client
// library's, run at the lowest real-time priority where the user may ask for
// it, as the sound server's own do: on a busy machine a thread of normal
// priority waits for the processor for longer than the margin the host keeps
// on the headset's sink, and every such wait is an underrun. Without the right
// they run at normal priority and the margin widens instead.
bool raiseToRealtime() {
  sched_param p{};
  p.sched_priority = sched_get_priority_min(SCHED_FIFO);
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
}

// A blocking conversation with the server for the set-up steps (module load
// and unload, the headset sink's description): one mainloop, run until the
// step's callback says it is done.
class Control {
 public:
  ~Control() {
    if (context_) {
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    if (loop_) pa_mainloop_free(loop_);
  }
  bool connect(std::string& error) {
    loop_ = pa_mainloop_new();
    context_ = pa_context_new(pa_mainloop_get_api(loop_), "apohost");
    if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
      return error = "cannot connect to the sound server", false;
    for (;;) {
      const pa_context_state_t s = pa_context_get_state(context_);
      if (s == PA_CONTEXT_READY) return true;
      if (!PA_CONTEXT_IS_GOOD(s) || pa_mainloop_iterate(loop_, 1, nullptr) < 0)
        return error = std::string("cannot connect to the sound server: ") + pa_strerror(pa_context_errno(context_)),
               false;
    }
  }
  bool wait(pa_operation* op) {
    if (!op) return false;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
      if (pa_mainloop_iterate(loop_, 1, nullptr) < 0) break;
    pa_operation_unref(op);
    return true;
  }
  // The sink's description and name (the default sink's for an empty name).
  bool describeSink(std::string& name, std::string& description) {
    struct Found {
      std::string name, description;
      bool ok = false;
    } found;
    if (name.empty()) {
      struct Default {
        std::string name;
      } d;
      wait(pa_context_get_server_info(
          context_,
          [](pa_context*, const pa_server_info* i, void* u) {
            if (i && i->default_sink_name) static_cast<Default*>(u)->name = i->default_sink_name;
          },
          &d));
      name = d.name;
    }
    wait(pa_context_get_sink_info_by_name(
        context_, name.c_str(),
        [](pa_context*, const pa_sink_info* i, int eol, void* u) {
          if (eol || !i) return;
          auto* f = static_cast<Found*>(u);
          f->name = i->name;
          f->description = i->description ? i->description : "";
          f->ok = true;
        },
        &found));
    if (!found.ok) return false;
    description = found.description;
    return true;
  }
  uint32_t loadModule(const std::string& name, const std::string& args) {
    uint32_t index = PA_INVALID_INDEX;
    wait(pa_context_load_module(
        context_, name.c_str(), args.c_str(),
        [](pa_context*, uint32_t i, void* u) { *static_cast<uint32_t*>(u) = i; }, &index));
    return index;
  }
  void unloadModule(uint32_t index) { wait(pa_context_unload_module(context_, index, nullptr, nullptr)); }

 private:
  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
};

// Whole blocks recorded and not yet rendered beyond which all but the newest
// are dropped: a stall of the host. A server that hands the recording over in
// long periods of its own (PipeWire's, up to 2048 frames) brings up to five
// at once; then it is three of its periods.
constexpr size_t kMaxWaitingBlocks = 8, kLargestMaxWaitingBlocks = 32;
// The queue on the headset's sink (see PlaybackPacer): the margin asked
// for, widened by a quarter block after an underrun of the sink once (a
// server that plays in periods of its own, such as PipeWire's, needs a block
// more from the start), narrowed again after ten seconds without one; the
// queue judged over a quarter second. Every step of the margin is a step of
// the path's latency, and on a loaded machine wider margins stay: up to a
// block more kept the latency near three blocks for a fifth fewer
// underruns, where a quarter block keeps it within two.
constexpr uint64_t kBlockUs = 1000000ull * kBlockFrames / kSampleRate;
constexpr uint64_t kBlocksPerMinute = 60ull * kSampleRate / kBlockFrames;
// While the headset's sink is gone: blocks between two looks for it.
constexpr uint64_t kRetryBlocks = kSampleRate / kBlockFrames / 2;
// A report of the headset's queue older than this is not judged.
constexpr uint64_t kStaleReportUs = 4 * kBlockUs;
PlaybackPacer::Config pacing(double marginMs) {
  const auto margin = static_cast<uint64_t>(marginMs * 1000);
  return {kBlockUs, 25, margin, kBlockUs / 4, margin + kBlockUs / 4, 1000, true};
}

// The host's two streams, the recording of the virtual sink and the playback
// on the headset's sink, on a threaded mainloop: the server's fragments and
// underrun reports arrive on the mainloop's thread, and the host's block
// thread waits for them under the mainloop's lock.
class Streams {
 public:
  ~Streams() {
    unlock();
    if (loop_) pa_threaded_mainloop_stop(loop_);
    for (pa_stream* s : {record_, play_})
      if (s) {
        pa_stream_disconnect(s);
        pa_stream_unref(s);
      }
    if (context_) {
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    if (loop_) pa_threaded_mainloop_free(loop_);
  }

  // Connects both. Returns with the mainloop locked (also on failure), as
  // every other call here expects.
  bool open(const std::string& monitor, const std::string& headset, std::string& error) {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_ || pa_threaded_mainloop_start(loop_) < 0) return error = "cannot start a sound server client", false;
    lock();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "apohost");
    if (!context_) return error = "cannot start a sound server client", false;
    pa_context_set_state_callback(context_, &Streams::connecting, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
      return error = "cannot connect to the sound server", false;
    for (pa_context_state_t s; (s = pa_context_get_state(context_)) != PA_CONTEXT_READY;) {
      if (!PA_CONTEXT_IS_GOOD(s))
        return error = std::string("cannot connect to the sound server: ") + pa_strerror(pa_context_errno(context_)),
               false;
      pa_threaded_mainloop_wait(loop_);
    }

    pa_sample_spec in{PA_SAMPLE_FLOAT32LE, kSampleRate, 8};
    pa_channel_map inMap;
    // The plug-in's channel order, which is not the server's default order for
    // eight channels: with the default the server would reorder them.
    pa_channel_map_parse(&inMap, kChannelOrder);
    const auto none = static_cast<uint32_t>(-1);
    const uint32_t inBlock = kBlockFrames * 8 * sizeof(float);
    // Fragments of a quarter block: the last frames of a block reach the
    // host soon after the virtual sink rendered them.
    pa_buffer_attr recordAttr{none, 0, 0, 0, inBlock / 4};
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_DONT_MOVE);
    record_ = pa_stream_new(context_, "3D input", &in, &inMap);
    if (!record_) return error = "cannot create the host's streams", false;
    pa_stream_set_state_callback(record_, &Streams::streamWake, loop_);
    pa_stream_set_read_callback(record_, &Streams::readWake, loop_);
    if (pa_stream_connect_record(record_, monitor.c_str(), &recordAttr, flags) < 0 || !waitReady(record_))
      return error = "cannot record " + monitor + ": " + pa_strerror(pa_context_errno(context_)), false;
    if (!connectPlayback(headset))
      return error = "cannot play on " + headset + ": " + pa_strerror(pa_context_errno(context_)), false;
    // What was recorded while the playback connected would stay queued ahead
    // of every later block for good.
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(record_) > 0 && pa_stream_peek(record_, &data, &bytes) == 0 && bytes > 0)
      pa_stream_drop(record_);
    return true;
  }

  // Whether the headset's sink still takes the blocks: the server ends the
  // stream when the sink goes away (a headset unplugged).
  bool playing() const { return play_ != nullptr && pa_stream_get_state(play_) == PA_STREAM_READY; }
  // A new playback stream on `headset`, in place of one the server ended.
  // Under the lock. False while that sink is not there.
  bool reopenPlayback(const std::string& headset) {
    if (play_) {
      pa_stream_set_state_callback(play_, nullptr, nullptr);
      pa_stream_set_underflow_callback(play_, nullptr, nullptr);
      pa_stream_disconnect(play_);
      pa_stream_unref(play_);
      play_ = nullptr;
    }
    pastUnderruns_ += underruns_;
    underruns_ = 0;
    timingPending_ = false;
    return connectPlayback(headset);
  }

  // Moves everything recorded so far into `queue`, waiting for the server
  // when no whole block is there. False when the recording has ended.
  bool collect(BlockQueue& queue, const std::atomic<bool>& stop) {
    for (;;) {
      if (pa_stream_get_state(record_) != PA_STREAM_READY) return false;
      const void* data = nullptr;
      size_t bytes = 0;
      if (pa_stream_readable_size(record_) > 0 && pa_stream_peek(record_, &data, &bytes) == 0 && bytes > 0) {
        queue.append(data, bytes);
        pa_stream_drop(record_);
        fragments_[fragmentCount_++ % fragments_.size()] = bytes;
        continue;
      }
      if (queue.front() || stop.load()) return true;
      pa_threaded_mainloop_wait(loop_);
    }
  }

  // The time the headset's sink will take to play what is queued for it;
  // unknown until the server has reported on the stream. The library counts
  // what was written up to now against the position of the server's last
  // report; what the sink has played since that report is taken off here
  // (the library's own interpolation would guess it from a smoothed clock).
  std::optional<uint64_t> queuedUs() const {
    pa_usec_t usec = 0;
    int negative = 0;
    if (!playing() || pa_stream_get_latency(play_, &usec, &negative) < 0) return std::nullopt;
    // Behind: the sink played on through an underrun and the late data's
    // head is still to be dropped; no queue to judge.
    if (negative) return std::nullopt;
    const pa_timing_info* report = pa_stream_get_timing_info(play_);
    if (report != nullptr && report->playing) {
      // A report from before a stall of the host (its answer to the last
      // request still on the way) says nothing of the queue now: taken as
      // the queue, its near-empty figure would set the pacer's target so
      // low that a later, ordinary queue looked a block too long, and the
      // block dropped for it would leave the sink running dry for good.
      const pa_usec_t played = pa_timeval_age(&report->timestamp);
      if (played >= usec || played > kStaleReportUs) return std::nullopt;
      usec -= played;
    }
    return usec;
  }
  // The headset sink's own latency as the server last reported it.
  uint64_t sinkUs() const {
    const pa_timing_info* report = playing() ? pa_stream_get_timing_info(play_) : nullptr;
    return report != nullptr ? report->sink_usec : 0;
  }
  // Of the current playback stream (the pacer's count).
  uint64_t underruns() const { return underruns_; }
  // Of every playback stream of the run.
  uint64_t allUnderruns() const { return pastUnderruns_ + underruns_; }
  bool realtime() const { return realtime_; }
  // The server's own period as the recording shows it: the shortest of its
  // last pieces (a rush after a stall comes in longer ones); 0 until enough
  // have come.
  uint64_t periodUs() const {
    if (fragmentCount_ < fragments_.size()) return 0;
    const size_t bytes = *std::min_element(fragments_.begin(), fragments_.end());
    return uint64_t{bytes} / (8 * sizeof(float)) * 1000000 / kSampleRate;
  }
  // Asks the server for the playback's position now, unless an answer is on
  // its way: the library asks by itself only once every second and a half
  // or so, and the older the answer, the more of the queue figure rests on
  // the assumption that the sink kept playing since.
  void refreshTiming() {
    if (timingPending_ || !playing()) return;
    pa_operation* op = pa_stream_update_timing_info(
        play_, [](pa_stream*, int, void* self) { static_cast<Streams*>(self)->timingPending_ = false; }, this);
    if (!op) return;
    timingPending_ = true;
    pa_operation_unref(op);
  }
  // `skipBytes` ahead of the last write: the place of blocks left out.
  bool write(const void* data, size_t bytes, uint64_t skipBytes = 0) {
    if (!playing() ||
        pa_stream_write(play_, data, bytes, nullptr, static_cast<int64_t>(skipBytes), PA_SEEK_RELATIVE) != 0)
      return false;
    if (corked_) {
      if (pa_operation* op = pa_stream_cork(play_, 0, nullptr, nullptr)) pa_operation_unref(op);
      corked_ = false;
    }
    return true;
  }
  // Lets the headset's sink play what is queued (bounded: a server that stops
  // answering does not hold the host).
  void drain() {
    pa_operation* op = playing() ? pa_stream_drain(play_, nullptr, nullptr) : nullptr;
    if (!op) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && std::chrono::steady_clock::now() < until) {
      unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      lock();
    }
    pa_operation_unref(op);
  }
  void unlock() {
    if (locked_) pa_threaded_mainloop_unlock(loop_);
    locked_ = false;
  }
  void lock() {
    pa_threaded_mainloop_lock(loop_);
    locked_ = true;
  }

 private:
  // The first call on the client library's thread raises it (the first of
  // all comes on the host's, from pa_context_connect).
  static void connecting(pa_context*, void* self) {
    auto* s = static_cast<Streams*>(self);
    if (!s->raised_ && pa_threaded_mainloop_in_thread(s->loop_)) {
      s->realtime_ = raiseToRealtime();
      s->raised_ = true;
    }
    pa_threaded_mainloop_signal(s->loop_, 0);
  }
  static void streamWake(pa_stream*, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
  }
  static void readWake(pa_stream*, size_t, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
  }
  bool connectPlayback(const std::string& headset) {
    pa_sample_spec out{PA_SAMPLE_FLOAT32LE, kSampleRate, 2};
    pa_channel_map outMap;
    pa_channel_map_init_stereo(&outMap);
    const auto none = static_cast<uint32_t>(-1);
    const uint32_t outBlock = kBlockFrames * 2 * sizeof(float);
    // The server asks for more every quarter block. With the latency
    // adjusted to the queue the sink itself takes (tlength - 2 minreq) / 2 of
    // it ahead of time, in one piece, and a block's margin has to cover that
    // as well as the jitter: a target of one block makes it a quarter block
    // (two blocks made it three quarters, and the margin widened to cover
    // it). No pre-buffering: after an underrun the sink plays on and drops the
    // head of the late data, so the latency stays where it was instead of
    // growing by every wait (see PlaybackPacer::Config::playsOn). The stream
    // starts corked and runs from the host's first write.
    pa_buffer_attr playAttr{none, outBlock, 0, outBlock / 4, none};
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                                      PA_STREAM_DONT_MOVE | PA_STREAM_START_CORKED);
    corked_ = true;
    play_ = pa_stream_new(context_, "Binaural 3D", &out, &outMap);
    if (!play_) return false;
    pa_stream_set_state_callback(play_, &Streams::streamWake, loop_);
    pa_stream_set_underflow_callback(
        play_, [](pa_stream*, void* u) { static_cast<Streams*>(u)->underruns_++; }, this);
    return pa_stream_connect_playback(play_, headset.c_str(), &playAttr, flags, nullptr, nullptr) == 0 &&
           waitReady(play_);
  }
  bool waitReady(pa_stream* s) {
    for (pa_stream_state_t st; (st = pa_stream_get_state(s)) != PA_STREAM_READY;) {
      if (!PA_STREAM_IS_GOOD(st)) return false;
      pa_threaded_mainloop_wait(loop_);
    }
    return true;
  }

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* record_ = nullptr;
  pa_stream* play_ = nullptr;
  uint64_t underruns_ = 0;  // on the mainloop's thread, read under its lock
  uint64_t pastUnderruns_ = 0;  // of playback streams the server ended
  std::array<size_t, 16> fragments_{};  // the lengths of the last pieces recorded
  size_t fragmentCount_ = 0;
  bool locked_ = false;     // by the host's thread
  bool raised_ = false, realtime_ = false;  // the library's thread, under the lock
  bool timingPending_ = false;  // under the lock
  bool corked_ = false;  // the playback stream waits for the host's first write
};

// One figure of every block, for the spread printed at the end (the last
// minute of blocks; fixed storage, so the block loop never allocates).
class Spread {
 public:
  void add(double ms) { values_[count_++ % values_.size()] = ms; }
  // The value below which the fraction `p` of them lie; 0 when none came.
  double at(double p) const {
    const size_t n = std::min(count_, values_.size());
    if (n == 0) return 0;
    std::vector<double> v(values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(n));
    const auto k = static_cast<std::ptrdiff_t>(std::min(n - 1, static_cast<size_t>(p * static_cast<double>(n))));
    std::nth_element(v.begin(), v.begin() + k, v.end());
    return v[static_cast<size_t>(k)];
  }

 private:
  std::array<double, 6000> values_{};
  size_t count_ = 0;
};

// The last second of figures, with their lowest.
class Window {
 public:
  void add(double v) { values_[count_++ % values_.size()] = v; }
  double newest() const { return count_ ? values_[(count_ - 1) % values_.size()] : 0; }
  double lowest() const {
    const size_t n = std::min(count_, values_.size());
    return n ? *std::min_element(values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(n)) : 0;
  }

 private:
  std::array<double, 100> values_{};
  size_t count_ = 0;
};

// Quotes and backslashes would end the module argument early.
std::string plainText(std::string s) {
  for (char& c : s)
    if (c == '\'' || c == '"' || c == '\\') c = ' ';
  return s;
}

}  // namespace

std::string virtualSinkName(const std::string& headsetSink) { return headsetSink + ".velmora3d"; }

bool runLive(const LiveOptions& o, const std::atomic<bool>& stop, std::string& error) {
  Control control;
  if (!control.connect(error)) return false;
  std::string headset = o.headsetSink, description;
  if (!control.describeSink(headset, description)) return error = "no sink " + o.headsetSink, false;
  const std::string endpointName = o.endpointName.empty() ? description : o.endpointName;

  TrackService service;
  if (!o.trackFile.empty() && !service.start(o.trackFile, error)) return false;
  ApoHost host;
  if (!host.load(o.plugin, error) || !host.start(8, kwplat::toUtf16(endpointName), false, error)) return false;
  // The virtual sink appears only once the plug-in has its settings on their way.
  if (!o.trackFile.empty() && !service.waitForPlugin(std::chrono::seconds(kPluginConnectSeconds)))
    return error = "the plug-in did not ask the stand-in service for its settings", false;

  const std::string sinkName = virtualSinkName(headset);
  const std::string args = "sink_name=" + sinkName + " rate=48000 format=float32le channels=8 channel_map=" +
                           kChannelOrder + " sink_properties='device.description=\"" +
                           plainText(description) + " (3D)\"'";
  const uint32_t module = control.loadModule("module-null-sink", args);
  if (module == PA_INVALID_INDEX) return error = "cannot create the virtual sink " + sinkName, false;
  struct Unload {
    Control& c;
    uint32_t m;
    ~Unload() { c.unloadModule(m); }
  } unload{control, module};

  Streams streams;
  // Returns with the mainloop locked; the lock is let go while the plug-in
  // renders and while the host waits for the server.
  if (!streams.open(sinkName + ".monitor", headset, error)) return false;
  BlockQueue queue(kBlockFrames * 8 * sizeof(float), kMaxWaitingBlocks, kLargestMaxWaitingBlocks);
  const PlaybackPacer::Config config = pacing(o.marginMs);
  std::optional<PlaybackPacer> pacer(std::in_place, config);
  // The pacer's figures of playback streams the server ended.
  uint64_t pastStalls = 0, pastDropped = 0;
  // Blocks since the headset's sink went away (0: it plays).
  uint64_t lostFor = 0;
  // The recording's blocks left out up to the last write on the sink.
  uint64_t droppedBefore = 0;
  uint64_t minuteUnderruns = 0;
  std::vector<float> block(size_t{kBlockFrames} * 8), result(size_t{kBlockFrames} * 2);
  // The widest margin at once.
  const std::vector<float> silence(config.maxMarginUs * kSampleRate / 1000000 * 2 + 2, 0.0f);
  const uint64_t limit = o.seconds > 0 ? static_cast<uint64_t>(o.seconds * kSampleRate / kBlockFrames) : UINT64_MAX;
  // Where a block's time goes beyond its own length: how long after its last
  // frame was captured the host has it, the plug-in's processing, and what is
  // queued ahead of it on the headset's sink when it is written.
  Spread captureWait, processing, sinkQueue;
  Window arrivals;
  const auto start = std::chrono::steady_clock::now();
  constexpr double kUsPerRecordedByte = 1e6 / (8 * sizeof(float) * kSampleRate);
  // The block thread's own priority for the blocks only (threads it starts
  // later would inherit it).
  int policy = SCHED_OTHER;
  sched_param normal{};
  (void)pthread_getschedparam(pthread_self(), &policy, &normal);
  const bool realtime = raiseToRealtime() && streams.realtime();
  bool ok = true;
  for (uint64_t n = 0; n < limit && !stop.load(); ++n) {
    if (!streams.collect(queue, stop)) {
      error = "recording stopped";
      ok = false;
      break;
    }
    if (!queue.front()) break;  // stopped
    // Blocks still waiting behind one whose predecessor came too late for the
    // sink are late themselves (unless the server hands several over at once
    // anyway).
    if (streams.underruns() > pacer->underruns() && pacer->judging()) queue.skipToNewest();
    std::memcpy(block.data(), queue.front(), queue.blockBytes());
    queue.pop();
    // Only blocks that carry sound are measured: the latency of silence is
    // not heard.
    const bool sound = std::any_of(block.begin(), block.end(), [](float v) { return v != 0.0f; });
    // The block's last frame reached the host at `now` less what came after
    // it; against the frames recorded so far that is its lateness up to a
    // constant, which the quickest block of the last second shows.
    const double now = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    arrivals.add(now - static_cast<double>(queue.recorded() - queue.bytes()) * kUsPerRecordedByte);
    if (sound) captureWait.add((arrivals.newest() - arrivals.lowest()) / 1000.0);
    streams.unlock();
    const auto began = std::chrono::steady_clock::now();
    host.process(block.data(), result.data(), kBlockFrames);
    if (sound)
      processing.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
    streams.lock();
    const uint64_t periodUs = streams.periodUs();
    pacer->serverPeriod(periodUs);
    pacer->sinkLatency(streams.sinkUs());
    if (!pacer->judging())
      queue.setMaxWaiting(std::max<size_t>(kMaxWaitingBlocks, 3 * ((periodUs + kBlockUs - 1) / kBlockUs) + 1));
    const std::optional<uint64_t> queued = streams.queuedUs();
    const auto nowUs = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    if (n % kBlocksPerMinute == kBlocksPerMinute - 1) {
      // How the path holds up, once a minute, for whoever watches the host.
      const uint64_t all = streams.allUnderruns();
      std::fprintf(stderr, "apohost: %llu underrun(s) of the headset's sink in the last minute\n",
                   static_cast<unsigned long long>(all - minuteUnderruns));
      minuteUnderruns = all;
    }
    if (!streams.playing()) {
      // The headset's sink went away (unplugged): the virtual sink stays, its
      // blocks are let go, and every half second the host looks for the
      // headset's sink again (for the default sink, when it was started on
      // it) and resumes on it with a fresh margin.
      if (lostFor++ == 0) std::fprintf(stderr, "apohost: the sink %s went away; waiting for it\n", headset.c_str());
      if (lostFor % kRetryBlocks == 0) {
        std::string next = o.headsetSink, nextDescription;
        streams.unlock();
        const bool there = control.describeSink(next, nextDescription) && next != sinkName;
        streams.lock();
        if (there && streams.reopenPlayback(next)) {
          std::fprintf(stderr, "apohost: playing on %s again\n", next.c_str());
          headset = next;
          lostFor = 0;
          pastStalls += pacer->stalls();
          pastDropped += pacer->dropped();
          pacer.emplace(config);
        }
      }
      continue;
    }
    // A stream that has not started yet (the first, or one opened again on a
    // sink that came back) has no place for them.
    if (!pacer->started()) droppedBefore = queue.dropped();
    const PlaybackPacer::Step step = pacer->next(queued, streams.underruns(), nowUs);
    if (queued && step.write && sound) sinkQueue.add(static_cast<double>(*queued + step.marginUs) / 1000.0);
    const size_t marginFrames = std::min<size_t>(step.marginUs * kSampleRate / 1000000, silence.size() / 2);
    const size_t cutFrames = std::min<size_t>(step.cutUs * kSampleRate / 1000000, kBlockFrames - 1);
    // Blocks of the recording left out after a stall keep their place on the
    // sink, so what is queued ahead stays as long in time as it was: the sink
    // played on meanwhile and drops what is late.
    const uint64_t skipBytes = (queue.dropped() - droppedBefore) * kBlockFrames * 2 * sizeof(float);
    const bool writes = marginFrames > 0 || step.write;
    if ((marginFrames > 0 && !streams.write(silence.data(), marginFrames * 2 * sizeof(float), skipBytes)) ||
        (step.write && !streams.write(result.data() + cutFrames * 2, (result.size() - cutFrames * 2) * sizeof(float),
                                      marginFrames > 0 ? 0 : skipBytes))) {
      // Ended by the server between the check and the write: the next block
      // finds it gone.
      if (!streams.playing()) continue;
      error = "playback stopped";
      ok = false;
      break;
    }
    if (writes) droppedBefore = queue.dropped();
    streams.refreshTiming();
  }
  if (ok) streams.drain();
  const uint64_t underruns = streams.allUnderruns();
  streams.unlock();
  (void)pthread_setschedparam(pthread_self(), policy, &normal);
  const double minutes =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60.0;
  // The figures a user (and the latency benchmark) judges the path by.
  std::fprintf(stderr,
               "apohost: %llu underrun(s) of the headset's sink, %.1f per minute (%llu after stalls longer than the "
               "widest margin), %llu block(s) dropped after stalls to keep the latency, a margin of %.1f ms at the "
               "end (%s)\n",
               static_cast<unsigned long long>(underruns), minutes > 0 ? static_cast<double>(underruns) / minutes : 0.0,
               static_cast<unsigned long long>(pastStalls + pacer->stalls()),
               static_cast<unsigned long long>(queue.dropped() + pastDropped + pacer->dropped()),
               pacer->marginUs() / 1000.0,
               realtime ? "at real-time priority" : "at normal priority: no right to real-time scheduling");
  std::fprintf(stderr,
               "apohost: per block of sound beyond its own %.1f ms, median (95th percentile): capture wait %.1f (%.1f) "
               "ms later than the quickest block of the last second, processing %.2f (%.2f) ms, queued ahead on the "
               "headset's sink %.1f (%.1f) ms\n",
               kBlockUs / 1000.0, captureWait.at(0.5), captureWait.at(0.95), processing.at(0.5), processing.at(0.95),
               sinkQueue.at(0.5), sinkQueue.at(0.95));
  if (!ok) return false;
  return host.stop(error);
}

}  // namespace apohost
