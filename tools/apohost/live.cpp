#include "tools/apohost/live.h"

#include <pulse/mainloop.h>
#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/text.h"
#include "tools/apohost/host.h"
#include "tools/apohost/track_service.h"

namespace apohost {

namespace {

constexpr char kChannelOrder[] = "front-left,front-right,front-center,lfe,rear-left,rear-right,side-left,side-right";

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

// Blocks recorded but not yet read that are still played rather than dropped.
constexpr uint64_t kMaxBacklogBlocks = 3;

struct SimpleCloser {
  void operator()(pa_simple* s) const { pa_simple_free(s); }
};
using Simple = std::unique_ptr<pa_simple, SimpleCloser>;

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

  pa_sample_spec in{PA_SAMPLE_FLOAT32LE, kSampleRate, 8}, out{PA_SAMPLE_FLOAT32LE, kSampleRate, 2};
  pa_channel_map inMap, outMap;
  // The plug-in's channel order, which is not the server's default order for
  // eight channels: with the default the server would reorder them.
  pa_channel_map_parse(&inMap, kChannelOrder);
  pa_channel_map_init_stereo(&outMap);
  const uint32_t inBlock = kBlockFrames * 8 * sizeof(float), outBlock = kBlockFrames * 2 * sizeof(float);
  pa_buffer_attr recordAttr{static_cast<uint32_t>(-1), 0, 0, 0, inBlock};
  pa_buffer_attr playAttr{static_cast<uint32_t>(-1), 2 * outBlock, static_cast<uint32_t>(-1), outBlock,
                          static_cast<uint32_t>(-1)};
  int rc = 0;
  const std::string monitor = sinkName + ".monitor";
  Simple record(pa_simple_new(nullptr, "apohost", PA_STREAM_RECORD, monitor.c_str(), "3D input", &in, &inMap,
                              &recordAttr, &rc));
  if (!record) return error = std::string("cannot record ") + monitor + ": " + pa_strerror(rc), false;
  Simple play(pa_simple_new(nullptr, "apohost", PA_STREAM_PLAYBACK, headset.c_str(), "Binaural 3D", &out, &outMap,
                            &playAttr, &rc));
  if (!play) return error = std::string("cannot play on ") + headset + ": " + pa_strerror(rc), false;

  std::vector<float> block(size_t{kBlockFrames} * 8), result(size_t{kBlockFrames} * 2);
  const uint64_t limit = o.seconds > 0 ? static_cast<uint64_t>(o.seconds * kSampleRate / kBlockFrames) : UINT64_MAX;
  // The headset's sink paces this loop, while the virtual sink's monitor
  // records on in real time. After a stall of the host (or of a busy
  // machine) the headset's sink has played silence meanwhile and the blocks
  // recorded in the stall wait in the recording: played late, that wait would
  // stay in the latency for good and grow with every stall. The blocks the
  // clock says were recorded but not yet read are that backlog; beyond
  // kMaxBacklogBlocks it is dropped, a short cut in the sound instead.
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::microseconds(1000000ull * kBlockFrames / kSampleRate);
  Clock::time_point first{};
  uint64_t read = 0, dropped = 0;
  auto readBlock = [&] {
    if (pa_simple_read(record.get(), block.data(), inBlock, &rc) < 0) return false;
    if (read++ == 0) first = Clock::now();
    return true;
  };
  for (uint64_t n = 0; n < limit && !stop.load(); ++n) {
    if (!readBlock()) return error = std::string("recording stopped: ") + pa_strerror(rc), false;
    const auto recorded = static_cast<uint64_t>((Clock::now() - first) / period) + 1;
    if (recorded > read + kMaxBacklogBlocks) {
      for (uint64_t late = recorded - read; late > 1; --late, ++dropped)
        if (!readBlock()) return error = std::string("recording stopped: ") + pa_strerror(rc), false;
    }
    host.process(block.data(), result.data(), kBlockFrames);
    if (pa_simple_write(play.get(), result.data(), outBlock, &rc) < 0)
      return error = std::string("playback stopped: ") + pa_strerror(rc), false;
  }
  if (dropped > 0)
    std::fprintf(stderr, "apohost: %llu block(s) dropped after stalls to keep the latency\n",
                 static_cast<unsigned long long>(dropped));
  (void)pa_simple_drain(play.get(), &rc);
  record.reset();
  play.reset();
  return host.stop(error);
}

}  // namespace apohost
