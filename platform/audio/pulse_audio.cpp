#include "platform/audio/pulse_audio.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/wave_format.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "platform/usb/instance_id.h"

namespace kwplat::audio {

namespace {

bool parseHex16(const std::string& text, uint16_t& out) {
  if (text.empty() || text.size() > 4) return false;
  char* end = nullptr;
  unsigned long v = std::strtoul(text.c_str(), &end, 16);
  if (end == nullptr || *end != '\0') return false;
  out = static_cast<uint16_t>(v);
  return true;
}

std::string prop(pa_proplist* p, const char* key) {
  const char* v = p ? pa_proplist_gets(p, key) : nullptr;
  return v ? v : "";
}

std::vector<uint8_t> formatOf(const pa_sample_spec& ss) {
  uint16_t bits = 16;
  bool isFloat = false;
  switch (ss.format) {
    case PA_SAMPLE_U8: bits = 8; break;
    case PA_SAMPLE_S24LE: bits = 24; break;
    case PA_SAMPLE_S24_32LE:
    case PA_SAMPLE_S32LE: bits = 32; break;
    case PA_SAMPLE_FLOAT32LE: bits = 32; isFloat = true; break;
    default: break;
  }
  return makeWaveFormat(ss.channels, ss.rate, bits, isFloat, ss.channels > 2);
}

struct Info {
  uint32_t index = 0;
  bool capture = false;
  bool available = true;
  std::string name;
  std::string monitor;  // a sink's monitor source
  uint8_t channels = 2;
  uint32_t rate = 48000;
  std::u16string id;
  std::u16string description;
  std::u16string instance;
  float volume = 0;
  bool muted = false;
  std::vector<uint8_t> format;
  uint32_t formFactor = 10;
};

// The server's form-factor names as endpoint form factors.
uint32_t formFactorOf(const std::string& name) {
  if (name == "speaker") return 1;
  if (name == "headphone") return 3;
  if (name == "microphone" || name == "webcam") return 4;
  if (name == "headset" || name == "hands-free") return 5;
  if (name == "handset") return 6;
  return 10;
}

const char* monitorOf(const pa_sink_info* i) { return i->monitor_source_name; }
const char* monitorOf(const pa_source_info*) { return nullptr; }

// The average of the channels, as one master volume scalar.
float volumeOf(const pa_cvolume& v) {
  return static_cast<float>(pa_cvolume_avg(&v)) / static_cast<float>(PA_VOLUME_NORM);
}

template <typename T>
Info infoOf(const T* i, bool capture) {
  Info info;
  info.index = i->index;
  info.capture = capture;
  info.name = i->name ? i->name : "";
  info.id = endpointId(info.name, capture ? DataFlow::Capture : DataFlow::Render);
  info.channels = i->sample_spec.channels;
  info.rate = i->sample_spec.rate;
  info.description = toUtf16(i->description ? i->description : "");
  info.instance = pulseInstanceId(prop(i->proplist, "device.bus"), prop(i->proplist, "device.vendor.id"),
                                  prop(i->proplist, "device.product.id"), prop(i->proplist, "device.bus_path"),
                                  prop(i->proplist, "sysfs.path"));
  info.volume = volumeOf(i->volume);
  info.muted = i->mute != 0;
  info.format = formatOf(i->sample_spec);
  info.formFactor = formFactorOf(prop(i->proplist, "device.form_factor"));
  if (const char* m = monitorOf(i)) info.monitor = m;
  if (i->active_port != nullptr) info.available = i->active_port->available != PA_PORT_AVAILABLE_NO;
  return info;
}

}  // namespace

std::string pulseServerSocketPath(const std::string& server) {
  std::string s = server;
  if (s.empty())
    if (const char* e = std::getenv("PULSE_SERVER")) s = e;
  if (s.empty()) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && runtime[0] == '/' ? std::string(runtime) + "/pulse/native" : std::string();
  }
  s = s.substr(0, s.find_first_of(" \t"));
  if (!s.empty() && s[0] == '{') {
    const size_t close = s.find('}');
    if (close == std::string::npos) return {};
    s = s.substr(close + 1);
  }
  if (s.rfind("unix:", 0) == 0) s = s.substr(5);
  return !s.empty() && s[0] == '/' ? s : std::string();
}

namespace {

class PulseSystem;

class PulseStore : public IPropertyStore {
 public:
  PulseStore(std::shared_ptr<PulseSystem> sys, Info info, bool writable)
      : sys_(std::move(sys)), info_(std::move(info)), writable_(writable) {}
  uint32_t getValue(std::u16string_view key, PropVariant& out) override;
  uint32_t setValue(std::u16string_view key, const PropVariant& value) override {
    if (!writable_) return E_AccessDenied;
    pending_[std::u16string(key)] = value;
    return S_Ok;
  }
  uint32_t commit() override;

 private:
  std::shared_ptr<PulseSystem> sys_;
  Info info_;
  bool writable_;
  std::map<std::u16string, PropVariant> pending_;
};

class PulseSystem : public IAudioSystem, public std::enable_shared_from_this<PulseSystem> {
 public:
  PulseSystem(std::string server, std::string applicationName)
      : server_(std::move(server)),
        applicationName_(std::move(applicationName)),
        socketPath_(pulseServerSocketPath(server_)) {}
  ~PulseSystem() override {
    {
      std::lock_guard lock(eventMutex_);
      stopping_ = true;
    }
    eventCv_.notify_all();
    if (dispatcher_.joinable()) dispatcher_.join();
    if (ml_ != nullptr) pa_threaded_mainloop_stop(ml_);
    dropContext();
    if (sweep_ != nullptr) pa_threaded_mainloop_get_api(ml_)->time_free(sweep_);
    if (socketWatch_ != nullptr) pa_threaded_mainloop_get_api(ml_)->io_free(socketWatch_);
    if (inotify_ >= 0) ::close(inotify_);
    if (ml_ != nullptr) pa_threaded_mainloop_free(ml_);
  }
  uint32_t createEnumerator(std::shared_ptr<IDeviceEnumerator>& out) override;
  std::string description() const override { return "pulseaudio " + (server_.empty() ? std::string("default") : server_); }

  // Connects, or connects again once the server has gone (it died or was
  // restarted): a dead context makes every enumerator fail as "not running"
  // until a new one is ready.
  uint32_t connect() {
    std::lock_guard lock(connectMutex_);
    if (uint32_t rc = startLoop()) return rc;
    pa_threaded_mainloop_lock(ml_);
    if (ctx_ != nullptr && pa_context_get_state(ctx_) == PA_CONTEXT_READY) {
      pa_threaded_mainloop_unlock(ml_);
      return S_Ok;
    }
    const bool again = ctx_ != nullptr;
    dropContext();
    ctx_ = pa_context_new(pa_threaded_mainloop_get_api(ml_), applicationName_.c_str());
    contextWasReady_ = false;
    pa_context_set_state_callback(ctx_, &PulseSystem::onState, this);
    bool ok = pa_context_connect(ctx_, server_.empty() ? nullptr : server_.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    // Bounded: a server that accepts but never answers (stopped, hung) counts
    // as not running; the attempt is dropped at the next connect.
    if (ok)
      ok = waitLocked(
               [&] {
                 const pa_context_state_t st = pa_context_get_state(ctx_);
                 return st == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(st);
               },
               kConnectLimit) &&
           pa_context_get_state(ctx_) == PA_CONTEXT_READY;
    if (ok) {
      pa_context_set_subscribe_callback(ctx_, &PulseSystem::onEvent, this);
      pa_operation* op = pa_context_subscribe(
          ctx_, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                                                    PA_SUBSCRIPTION_MASK_CARD | PA_SUBSCRIPTION_MASK_SERVER),
          nullptr, nullptr);
      if (op) pa_operation_unref(op);
    }
    pa_threaded_mainloop_unlock(ml_);
    if (!ok) return E_ServiceNotRunning;
    {
      std::lock_guard events(eventMutex_);
      // Indexes of the old server mean nothing to the new one.
      known_.clear();
    }
    if (again) {
      // The defaults may have changed while the server was away: compared
      // and announced like a server change.
      {
        std::lock_guard events(eventMutex_);
        events_.push_back({static_cast<pa_subscription_event_type_t>(PA_SUBSCRIPTION_EVENT_SERVER |
                                                                     PA_SUBSCRIPTION_EVENT_CHANGE),
                           0});
      }
      eventCv_.notify_all();
    } else {
      // The defaults as they are now: later server events announce changes only.
      std::string sink, source;
      if (defaultNames(sink, source) == S_Ok) {
        std::lock_guard events(eventMutex_);
        defaultSink_ = sink;
        defaultSource_ = source;
      }
    }
    std::vector<Info> now;
    (void)snapshot(now);
    if (!dispatcher_.joinable()) dispatcher_ = startThread([this] { dispatchLoop(); });
    return S_Ok;
  }

  // The peak of an endpoint's signal over the last metering window, read from
  // a peak-detect record stream on its source (a render endpoint's monitor).
  // The stream opens on the first read, so the first reads give 0, and closes
  // once nobody has read it for a while. It does not keep a suspended device
  // awake: a device nobody plays to or records from reads 0.
  uint32_t peak(const Info& info, float& out) {
    out = 0.0f;
    const auto now = std::chrono::steady_clock::now();
    pa_threaded_mainloop_lock(ml_);
    if (ctx_ == nullptr || pa_context_get_state(ctx_) != PA_CONTEXT_READY) {
      pa_threaded_mainloop_unlock(ml_);
      return S_Ok;
    }
    std::lock_guard meters(meterMutex_);
    auto& meter = meters_[info.id];
    if (meter != nullptr) {
      const pa_stream_state_t st = pa_stream_get_state(meter->stream);
      if (st == PA_STREAM_FAILED || st == PA_STREAM_TERMINATED) closeMeter(meter);
    }
    if (meter == nullptr) {
      meter = openMeter(info);
      if (meter != nullptr) armSweep();
    }
    if (meter == nullptr) {
      meters_.erase(info.id);
    } else {
      meter->lastRead = now;
      while (!meter->values.empty() && now - meter->values.front().first > kPeakWindow) meter->values.pop_front();
      for (const auto& v : meter->values) out = std::max(out, v.second);
    }
    pa_threaded_mainloop_unlock(ml_);
    return S_Ok;
  }

  // The server's coming is seen on its socket (inotify on the socket's folder,
  // and on the folder above for a folder made later), its going on the
  // context; both on the server's thread, so nothing asks on a timer.
  uint32_t watchService(kwplat::Event* changed) override {
    if (changed == nullptr) return E_Pointer;
    if (socketPath_.empty()) return E_NoInterface;
    {
      std::lock_guard lock(connectMutex_);
      if (uint32_t rc = startLoop()) return rc;
      pa_threaded_mainloop_lock(ml_);
      if (inotify_ < 0) {
        inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Neither folder there to watch (no runtime folder at all): the
        // server's coming could not be seen, so the watcher asks on its timer.
        if (inotify_ >= 0 && !armSocketWatch(inotify_)) {
          ::close(inotify_);
          inotify_ = -1;
        }
        if (inotify_ >= 0) {
          pa_mainloop_api* api = pa_threaded_mainloop_get_api(ml_);
          socketWatch_ = api->io_new(api, inotify_, PA_IO_EVENT_INPUT, &PulseSystem::onSocketFolder, this);
        }
      }
      const bool watching = socketWatch_ != nullptr;
      pa_threaded_mainloop_unlock(ml_);
      if (!watching) return E_NoInterface;
    }
    std::lock_guard lock(watchMutex_);
    watchers_.push_back(changed);
    return S_Ok;
  }
  void unwatchService(kwplat::Event* changed) override {
    std::lock_guard lock(watchMutex_);
    watchers_.erase(std::remove(watchers_.begin(), watchers_.end(), changed), watchers_.end());
  }

  // One introspection pass over sinks and sources.
  //
  // The lists arrive on the server's thread; they are handed over through
  // the pass's own lock rather than through the main-loop lock alone, so the
  // ordering between the callbacks that fill them and this thread that reads
  // them is our own and plain (the main-loop lock is the client library's,
  // taken inside it). A list the server ended with an error, or that ended
  // because the connection dropped mid-way, is a failed pass, not a short one.
  uint32_t snapshot(std::vector<Info>& out) {
    out.clear();
    struct Ctx {
      PulseSystem* self;
      std::mutex lock;
      std::vector<Info> found;
      bool failed = false;
      void add(Info info) {
        std::lock_guard hold(lock);
        found.push_back(std::move(info));
      }
      void fail() {
        std::lock_guard hold(lock);
        failed = true;
      }
    } c{this, {}, {}, false};
    pa_threaded_mainloop_lock(ml_);
    if (pa_context_get_state(ctx_) != PA_CONTEXT_READY) {
      pa_threaded_mainloop_unlock(ml_);
      return E_ServiceNotRunning;
    }
    pa_operation* op = pa_context_get_sink_info_list(
        ctx_,
        [](pa_context*, const pa_sink_info* i, int eol, void* ud) {
          auto* c = static_cast<Ctx*>(ud);
          if (eol < 0) c->fail();
          if (eol == 0 && i != nullptr) c->add(infoOf(i, false));
          pa_threaded_mainloop_signal(c->self->ml_, 0);
        },
        &c);
    bool answered = waitFor(op);
    if (answered) {
      op = pa_context_get_source_info_list(
          ctx_,
          [](pa_context*, const pa_source_info* i, int eol, void* ud) {
            auto* c = static_cast<Ctx*>(ud);
            if (eol < 0) c->fail();
            if (eol == 0 && i != nullptr && i->monitor_of_sink == PA_INVALID_INDEX) c->add(infoOf(i, true));
            pa_threaded_mainloop_signal(c->self->ml_, 0);
          },
          &c);
      answered = waitFor(op);
    }
    pa_threaded_mainloop_unlock(ml_);
    // Both operations have ended or were cancelled: no callback reaches `c`
    // after this point.
    {
      std::lock_guard hold(c.lock);
      if (!answered || c.failed) return E_ServiceNotRunning;  // no full answer in time: as good as gone
      out.swap(c.found);
    }
    std::lock_guard lock(eventMutex_);
    for (const auto& i : out) {
      known_[{i.capture, i.index}] = i.id;
      lastAvailable_.emplace(i.id, i.available);
    }
    return S_Ok;
  }

  // The server's default sink and source names (empty when it has none).
  uint32_t defaultNames(std::string& sink, std::string& source) {
    // Handed over like a snapshot's lists: through the call's own lock.
    struct Ctx {
      PulseSystem* self;
      std::mutex lock;
      std::string sink, source;
      bool done = false;
    } c{this, {}, {}, {}, false};
    pa_threaded_mainloop_lock(ml_);
    if (pa_context_get_state(ctx_) != PA_CONTEXT_READY) {
      pa_threaded_mainloop_unlock(ml_);
      return E_ServiceNotRunning;
    }
    pa_operation* op = pa_context_get_server_info(
        ctx_,
        [](pa_context*, const pa_server_info* i, void* ud) {
          auto* c = static_cast<Ctx*>(ud);
          if (i != nullptr) {
            std::lock_guard hold(c->lock);
            c->sink = i->default_sink_name ? i->default_sink_name : "";
            c->source = i->default_source_name ? i->default_source_name : "";
            c->done = true;
          }
          pa_threaded_mainloop_signal(c->self->ml_, 0);
        },
        &c);
    const bool answered = waitFor(op);
    pa_threaded_mainloop_unlock(ml_);
    if (!answered) return E_ServiceNotRunning;
    std::lock_guard hold(c.lock);
    if (!c.done) return E_Fail;
    sink = std::move(c.sink);
    source = std::move(c.source);
    return S_Ok;
  }

  uint32_t registerClient(IMMNotificationClient* c) {
    if (c == nullptr) return E_Pointer;
    std::lock_guard lock(eventMutex_);
    clients_.push_back(c);
    c->AddRef();
    return S_Ok;
  }
  uint32_t unregisterClient(IMMNotificationClient* c) {
    {
      std::lock_guard lock(eventMutex_);
      auto it = std::find(clients_.begin(), clients_.end(), c);
      if (it == clients_.end()) return E_NotFound;
      clients_.erase(it);
    }
    { std::lock_guard wait(callbackMutex_); }
    c->Release();
    return S_Ok;
  }

  pa_threaded_mainloop* mainloop() const { return ml_; }
  pa_context* context() const { return ctx_; }

  // The endpoint's volume and mute as the server has them now: the values of
  // the enumeration are a snapshot that every change since leaves behind.
  uint32_t currentVolume(const Info& info, float& volume, bool& muted) {
    struct Ctx {
      PulseSystem* self;
      std::mutex lock;
      float volume = 0;
      bool muted = false;
      bool found = false;
      void set(float v, bool m) {
        std::lock_guard hold(lock);
        volume = v;
        muted = m;
        found = true;
      }
    } c{this, {}, 0, false, false};
    pa_threaded_mainloop_lock(ml_);
    if (ctx_ == nullptr || pa_context_get_state(ctx_) != PA_CONTEXT_READY) {
      pa_threaded_mainloop_unlock(ml_);
      return E_ServiceNotRunning;
    }
    pa_operation* op =
        info.capture
            ? pa_context_get_source_info_by_index(
                  ctx_, info.index,
                  [](pa_context*, const pa_source_info* i, int eol, void* ud) {
                    auto* c = static_cast<Ctx*>(ud);
                    if (eol == 0 && i != nullptr) c->set(volumeOf(i->volume), i->mute != 0);
                    pa_threaded_mainloop_signal(c->self->ml_, 0);
                  },
                  &c)
            : pa_context_get_sink_info_by_index(
                  ctx_, info.index,
                  [](pa_context*, const pa_sink_info* i, int eol, void* ud) {
                    auto* c = static_cast<Ctx*>(ud);
                    if (eol == 0 && i != nullptr) c->set(volumeOf(i->volume), i->mute != 0);
                    pa_threaded_mainloop_signal(c->self->ml_, 0);
                  },
                  &c);
    const bool answered = waitFor(op);
    pa_threaded_mainloop_unlock(ml_);
    std::lock_guard hold(c.lock);
    if (!answered) return E_ServiceNotRunning;
    if (!c.found) return E_NotFound;  // unplugged since it was found
    volume = c.volume;
    muted = c.muted;
    return S_Ok;
  }

  uint32_t setVolume(const Info& info, float scalar) {
    if (!(scalar >= 0.0f && scalar <= 1.0f)) return E_InvalidArg;
    pa_cvolume cv;
    pa_cvolume_set(&cv, info.channels, static_cast<pa_volume_t>(std::lround(scalar * PA_VOLUME_NORM)));
    pa_threaded_mainloop_lock(ml_);
    pa_operation* op = info.capture ? pa_context_set_source_volume_by_index(ctx_, info.index, &cv, nullptr, nullptr)
                                    : pa_context_set_sink_volume_by_index(ctx_, info.index, &cv, nullptr, nullptr);
    if (op) pa_operation_unref(op);
    pa_threaded_mainloop_unlock(ml_);
    return op ? S_Ok : E_Fail;
  }
  uint32_t registerVolume(const std::u16string& id, IEndpointVolumeCallback* cb, float volume, bool muted) {
    if (cb == nullptr) return E_Pointer;
    std::lock_guard lock(eventMutex_);
    volumeClients_.push_back({id, cb});
    lastVolume_.emplace(id, std::make_pair(volume, muted));
    return S_Ok;
  }
  uint32_t unregisterVolume(IEndpointVolumeCallback* cb) {
    {
      std::lock_guard lock(eventMutex_);
      auto it = std::find_if(volumeClients_.begin(), volumeClients_.end(), [&](const auto& v) { return v.second == cb; });
      if (it == volumeClients_.end()) return E_NotFound;
      volumeClients_.erase(it);
    }
    std::lock_guard wait(callbackMutex_);
    return S_Ok;
  }

  // Formats written through a property store: in effect after a restart.
  std::mutex overlayMutex_;
  std::map<std::u16string, std::vector<uint8_t>> overlay_;

 private:
  struct Event {
    pa_subscription_event_type_t type;
    uint32_t index;
  };

  // How long a connection or an answer of the server may take: short, so that
  // a server that hangs holds no caller (a closing program's workers) for long.
  static constexpr auto kConnectLimit = std::chrono::milliseconds(1000);
  static constexpr auto kAnswerLimit = std::chrono::milliseconds(1000);

  // The main loop, started once (connect lock held).
  uint32_t startLoop() {
    if (ml_ != nullptr) return S_Ok;
    ml_ = pa_threaded_mainloop_new();
    if (ml_ == nullptr) return E_Fail;
    if (pa_threaded_mainloop_start(ml_) < 0) {
      pa_threaded_mainloop_free(ml_);
      ml_ = nullptr;
      return E_Fail;
    }
    return S_Ok;
  }

  // Main-loop lock held: waits until `done`, at most `limit`; a timer on the
  // loop wakes the wait at the limit. True when done.
  template <typename Done>
  bool waitLocked(Done done, std::chrono::milliseconds limit) {
    if (done()) return true;
    const auto end = std::chrono::steady_clock::now() + limit;
    pa_time_event* wake = ctx_ != nullptr
                              ? pa_context_rttime_new(ctx_, pa_rtclock_now() + static_cast<pa_usec_t>(limit.count()) * 1000,
                                                      &PulseSystem::onWake, this)
                              : nullptr;
    bool ok = false;
    while (!(ok = done()) && std::chrono::steady_clock::now() < end) pa_threaded_mainloop_wait(ml_);
    if (wake != nullptr) pa_threaded_mainloop_get_api(ml_)->time_free(wake);
    return ok;
  }
  static void onWake(pa_mainloop_api*, pa_time_event*, const timeval*, void* ud) {
    pa_threaded_mainloop_signal(static_cast<PulseSystem*>(ud)->ml_, 0);
  }

  // Main-loop lock held: the operation's end, bounded; one that does not end
  // in time is cancelled (no callback after). True when it ran to its end;
  // one cancelled under it (the connection dropped) did not.
  bool waitFor(pa_operation* op) {
    if (op == nullptr) return false;
    const bool ended = waitLocked([&] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; }, kAnswerLimit);
    if (!ended) pa_operation_cancel(op);
    const bool done = ended && pa_operation_get_state(op) == PA_OPERATION_DONE;
    pa_operation_unref(op);
    return done;
  }

  // A context that was ready and fails tells the watchers the server went;
  // a failed attempt to connect tells nobody (it would wake them for ever).
  static void onState(pa_context* c, void* ud) {
    auto* self = static_cast<PulseSystem*>(ud);
    const pa_context_state_t st = pa_context_get_state(c);
    if (st == PA_CONTEXT_READY) {
      self->contextWasReady_ = true;
    } else if (!PA_CONTEXT_IS_GOOD(st) && self->contextWasReady_) {
      self->contextWasReady_ = false;
      self->notifyWatchers();
    }
    pa_threaded_mainloop_signal(self->ml_, 0);
  }

  void notifyWatchers() {
    std::lock_guard lock(watchMutex_);
    for (auto* e : watchers_) e->set();
  }

  // Main-loop lock held: watches the socket's folder for the socket and the
  // folder above for the folder; again after each change, as either may have
  // been made meanwhile.
  bool armSocketWatch(int fd) const {
    const size_t slash = socketPath_.rfind('/');
    const std::string folder = slash == 0 ? "/" : socketPath_.substr(0, slash);
    const size_t up = folder.rfind('/');
    const std::string parent = up == 0 ? "/" : folder.substr(0, up);
    const bool inFolder = ::inotify_add_watch(fd, folder.c_str(), IN_CREATE | IN_MOVED_TO) >= 0;
    const bool above = folder != parent && ::inotify_add_watch(fd, parent.c_str(), IN_CREATE | IN_MOVED_TO) >= 0;
    return inFolder || above;
  }
  static void onSocketFolder(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* ud) {
    auto* self = static_cast<PulseSystem*>(ud);
    const size_t slash = self->socketPath_.rfind('/');
    const std::string socketName = self->socketPath_.substr(slash + 1);
    const std::string folder = self->socketPath_.substr(0, slash);
    const std::string folderName = folder.substr(folder.rfind('/') + 1);
    bool relevant = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
        inotify_event ev;
        std::memcpy(&ev, buffer + at, sizeof ev);
        const std::string name = ev.len > 0 ? std::string(buffer + at + sizeof ev, strnlen(buffer + at + sizeof ev, ev.len))
                                            : std::string();
        if (name == socketName || name == folderName || (ev.mask & IN_Q_OVERFLOW) != 0) relevant = true;
        at += static_cast<ssize_t>(sizeof ev + ev.len);
      }
    }
    if (!relevant) return;
    (void)self->armSocketWatch(fd);
    self->notifyWatchers();
  }

  static constexpr uint32_t kPeakRate = 50;  // peak readings a second
  static constexpr auto kPeakWindow = std::chrono::milliseconds(100);
  static constexpr auto kPeakIdle = std::chrono::seconds(5);
  struct Meter {
    PulseSystem* sys = nullptr;
    pa_stream* stream = nullptr;
    std::deque<std::pair<std::chrono::steady_clock::time_point, float>> values;
    std::chrono::steady_clock::time_point lastRead;
  };

  // Main-loop lock held.
  std::unique_ptr<Meter> openMeter(const Info& info) {
    const std::string& source = info.capture ? info.name : info.monitor;
    if (source.empty()) return nullptr;
    const pa_sample_spec ss{PA_SAMPLE_FLOAT32LE, kPeakRate, 1};
    pa_stream* s = pa_stream_new(ctx_, "velmorine-peak", &ss, nullptr);
    if (s == nullptr) return nullptr;
    auto meter = std::make_unique<Meter>();
    meter->sys = this;
    meter->stream = s;
    pa_stream_set_read_callback(s, &PulseSystem::onPeak, meter.get());
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = sizeof(float);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_PEAK_DETECT | PA_STREAM_ADJUST_LATENCY |
                                                      PA_STREAM_DONT_MOVE | PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND);
    if (pa_stream_connect_record(s, source.c_str(), &attr, flags) < 0) {
      pa_stream_set_read_callback(s, nullptr, nullptr);
      pa_stream_unref(s);
      return nullptr;
    }
    return meter;
  }
  // Main-loop lock held (or the loop stopped).
  static void closeMeter(std::unique_ptr<Meter>& meter) {
    pa_stream_set_read_callback(meter->stream, nullptr, nullptr);
    (void)pa_stream_disconnect(meter->stream);
    pa_stream_unref(meter->stream);
    meter.reset();
  }
  static void onPeak(pa_stream* s, size_t, void* ud) {
    auto* meter = static_cast<Meter*>(ud);
    const auto now = std::chrono::steady_clock::now();
    for (;;) {
      const void* data = nullptr;
      size_t n = 0;
      if (pa_stream_peek(s, &data, &n) < 0 || n == 0) return;
      if (data != nullptr) {
        // Each float is the peak of one reading's span of samples.
        const auto* f = static_cast<const uint8_t*>(data);
        float top = 0.0f;
        for (size_t at = 0; at + sizeof(float) <= n; at += sizeof(float)) {
          float v;
          std::memcpy(&v, f + at, sizeof v);
          if (std::isfinite(v)) top = std::max(top, std::min(std::fabs(v), 1.0f));
        }
        std::lock_guard meters(meter->sys->meterMutex_);
        meter->values.emplace_back(now, top);
        if (meter->values.size() > 4 * kPeakRate) meter->values.pop_front();
      }
      pa_stream_drop(s);
    }
  }

  // Main-loop and meter locks held: the sweep runs while meters are open, so
  // a program that reads no meter is not woken for it.
  void armSweep() {
    if (sweepArmed_) return;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(ml_);
    if (sweep_ == nullptr) sweep_ = api->time_new(api, nextSweep(), &PulseSystem::onSweep, this);
    else api->time_restart(sweep_, nextSweep());
    sweepArmed_ = sweep_ != nullptr;
  }

  // Closes the meters nobody reads any more; runs on the server's thread.
  static const timeval* nextSweep() {
    thread_local timeval tv;
    pa_gettimeofday(&tv);
    return pa_timeval_add(&tv, static_cast<pa_usec_t>(std::chrono::microseconds(kPeakIdle).count()));
  }
  static void onSweep(pa_mainloop_api* api, pa_time_event* e, const timeval*, void* ud) {
    auto* self = static_cast<PulseSystem*>(ud);
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard meters(self->meterMutex_);
    for (auto it = self->meters_.begin(); it != self->meters_.end();) {
      if (now - it->second->lastRead > kPeakIdle) {
        closeMeter(it->second);
        it = self->meters_.erase(it);
      } else {
        ++it;
      }
    }
    // A time event fires once: restarted only while there is a meter to sweep.
    self->sweepArmed_ = !self->meters_.empty();
    if (self->sweepArmed_) api->time_restart(e, nextSweep());
  }

  // Main-loop lock held (or the loop stopped): forgets the context and what
  // was opened on it.
  void dropContext() {
    {
      std::lock_guard meters(meterMutex_);
      for (auto& [id, meter] : meters_) closeMeter(meter);
      meters_.clear();
    }
    if (ctx_ == nullptr) return;
    pa_context_set_state_callback(ctx_, nullptr, nullptr);
    pa_context_set_subscribe_callback(ctx_, nullptr, nullptr);
    pa_context_disconnect(ctx_);
    pa_context_unref(ctx_);
    ctx_ = nullptr;
  }

  static void onEvent(pa_context*, pa_subscription_event_type_t t, uint32_t index, void* ud) {
    auto* self = static_cast<PulseSystem*>(ud);
    {
      std::lock_guard lock(self->eventMutex_);
      self->events_.push_back({t, index});
    }
    self->eventCv_.notify_all();
  }

  // Notifications leave the server's thread: a client may call back into the
  // enumerator, which needs that thread.
  void dispatchLoop() {
    for (;;) {
      Event ev;
      {
        std::unique_lock lock(eventMutex_);
        eventCv_.wait(lock, [&] { return stopping_ || !events_.empty(); });
        if (stopping_) return;
        ev = events_.front();
        events_.pop_front();
      }
      const auto facility = ev.type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
      const auto kind = ev.type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
      if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        announceDefaults();
        continue;
      }
      if (facility != PA_SUBSCRIPTION_EVENT_SINK && facility != PA_SUBSCRIPTION_EVENT_SOURCE) continue;
      const bool capture = facility == PA_SUBSCRIPTION_EVENT_SOURCE;
      std::u16string id;
      uint32_t state = 0;
      int what = 0;  // 1 added, 2 removed, 3 state
      if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
        std::lock_guard lock(eventMutex_);
        auto it = known_.find({capture, ev.index});
        if (it == known_.end()) continue;
        id = it->second;
        known_.erase(it);
        what = 2;
      } else {
        std::vector<Info> now;
        if (snapshot(now) != 0) continue;
        auto it = std::find_if(now.begin(), now.end(), [&](const Info& i) { return i.capture == capture && i.index == ev.index; });
        if (it == now.end()) continue;
        id = it->id;
        if (kind == PA_SUBSCRIPTION_EVENT_NEW) {
          what = 1;
        } else {
          notifyVolume(*it);
          std::lock_guard lock(eventMutex_);
          auto prev = lastAvailable_.find(id);
          const bool changed = prev != lastAvailable_.end() && prev->second != it->available;
          lastAvailable_[id] = it->available;
          if (!changed) continue;
          state = it->available ? StateActive : StateUnplugged;
          what = 3;
        }
      }
      std::lock_guard cb(callbackMutex_);
      std::vector<IMMNotificationClient*> clients;
      {
        std::lock_guard lock(eventMutex_);
        clients = clients_;
      }
      for (auto* c : clients) {
        if (what == 1) c->OnDeviceAdded(id.c_str());
        else if (what == 2) c->OnDeviceRemoved(id.c_str());
        else c->OnDeviceStateChanged(id.c_str(), state);
      }
    }
  }

  // Volume callbacks of an endpoint whose volume or mute changed.
  void notifyVolume(const Info& info) {
    std::vector<IEndpointVolumeCallback*> targets;
    {
      std::lock_guard lock(eventMutex_);
      auto last = lastVolume_.find(info.id);
      const auto now = std::make_pair(info.volume, info.muted);
      if (last != lastVolume_.end() && last->second == now) return;
      lastVolume_[info.id] = now;
      for (const auto& [id, cb] : volumeClients_)
        if (id == info.id) targets.push_back(cb);
    }
    if (targets.empty()) return;
    std::lock_guard cb(callbackMutex_);
    std::vector<IEndpointVolumeCallback*> still;
    {
      std::lock_guard lock(eventMutex_);
      for (auto* t : targets)
        if (std::any_of(volumeClients_.begin(), volumeClients_.end(), [&](const auto& v) { return v.second == t; }))
          still.push_back(t);
    }
    for (auto* t : still) t->onNotify(info.volume, info.muted);
  }

  // A changed default sink or source is the new default of every role.
  void announceDefaults() {
    std::string sink, source;
    if (defaultNames(sink, source) != S_Ok) return;
    std::vector<std::pair<DataFlow, std::u16string>> changed;
    {
      std::lock_guard lock(eventMutex_);
      if (sink != defaultSink_) changed.emplace_back(DataFlow::Render, sink.empty() ? u"" : endpointId(sink, DataFlow::Render));
      if (source != defaultSource_)
        changed.emplace_back(DataFlow::Capture, source.empty() ? u"" : endpointId(source, DataFlow::Capture));
      defaultSink_ = sink;
      defaultSource_ = source;
    }
    if (changed.empty()) return;
    std::lock_guard cb(callbackMutex_);
    std::vector<IMMNotificationClient*> clients;
    {
      std::lock_guard lock(eventMutex_);
      clients = clients_;
    }
    for (const auto& [flow, id] : changed)
      for (Role role : {Role::Console, Role::Multimedia, Role::Communications})
        for (auto* c : clients)
          c->OnDefaultDeviceChanged(flow, static_cast<uint32_t>(role), id.empty() ? nullptr : id.c_str());
  }

  std::string server_;
  const std::string applicationName_;
  const std::string socketPath_;  // empty: a server that cannot be watched
  std::string defaultSink_, defaultSource_;
  std::mutex connectMutex_;
  pa_threaded_mainloop* ml_ = nullptr;
  // Replaced under the main-loop lock, whose locking the thread checker cannot
  // see: atomic, so that a new context is seen whole.
  std::atomic<pa_context*> ctx_{nullptr};
  // The meters and their readings: changed under the main-loop lock and
  // this (the server's thread adds readings).
  std::mutex meterMutex_;
  std::map<std::u16string, std::unique_ptr<Meter>> meters_;
  pa_time_event* sweep_ = nullptr;
  bool sweepArmed_ = false;  // under the meter lock
  // The context's state as the server's thread saw it last.
  std::atomic<bool> contextWasReady_{false};
  int inotify_ = -1;
  pa_io_event* socketWatch_ = nullptr;
  std::mutex watchMutex_;
  std::vector<kwplat::Event*> watchers_;

  std::mutex eventMutex_;
  std::condition_variable eventCv_;
  std::deque<Event> events_;
  bool stopping_ = false;
  std::map<std::pair<bool, uint32_t>, std::u16string> known_;
  std::map<std::u16string, bool> lastAvailable_;
  std::vector<IMMNotificationClient*> clients_;
  std::vector<std::pair<std::u16string, IEndpointVolumeCallback*>> volumeClients_;
  std::map<std::u16string, std::pair<float, bool>> lastVolume_;
  std::mutex callbackMutex_;
  std::thread dispatcher_;
};

uint32_t PulseStore::getValue(std::u16string_view key, PropVariant& out) {
  out = {};
  if (samePropertyKey(key, pkey::DeviceFriendlyName) || samePropertyKey(key, pkey::DeviceDesc)) {
    if (!info_.description.empty()) out = PropVariant::string(info_.description);
  } else if (samePropertyKey(key, pkey::EndpointAssociation)) {
    if (!info_.instance.empty()) out = PropVariant::string(info_.instance);
  } else if (samePropertyKey(key, pkey::FormFactor)) {
    out = PropVariant::u32(info_.formFactor);
  } else if (samePropertyKey(key, pkey::DeviceFormat)) {
    std::lock_guard lock(sys_->overlayMutex_);
    auto it = sys_->overlay_.find(info_.id);
    out = PropVariant::bytes(it != sys_->overlay_.end() ? it->second : info_.format);
  }
  return S_Ok;
}

uint32_t PulseStore::commit() {
  if (!writable_) return E_AccessDenied;
  for (const auto& [k, v] : pending_) {
    if (!samePropertyKey(k, pkey::DeviceFormat) || v.type != PropVariant::Type::Blob) return E_AccessDenied;
    std::lock_guard lock(sys_->overlayMutex_);
    sys_->overlay_[info_.id] = v.blob;
  }
  pending_.clear();
  return S_Ok;
}

// A stream of the PulseAudio system. The server's thread only copies packets
// into a queue, notes how much it wants written and sets the client's event;
// the client's calls take the main-loop lock only for short, non-waiting
// steps, and the one wait (the stream becoming ready) is bounded.
class PulseClient : public IAudioClient {
 public:
  PulseClient(std::shared_ptr<PulseSystem> sys, Info info) : sys_(std::move(sys)), info_(std::move(info)) {}
  ~PulseClient() override { (void)stop(); }

  uint32_t getMixFormat(std::vector<uint8_t>& out) override {
    // A microphone is asked for one channel; the server converts.
    if (info_.capture) out = makeWaveFormat(1, 48000, 32, true, true, 0x4);
    else out = makeWaveFormat(info_.channels, info_.rate, 32, true, true, info_.channels == 1 ? 0x4 : 0x3);
    return S_Ok;
  }
  uint32_t getDevicePeriod(int64_t& defaultHns, int64_t& minimumHns) override {
    defaultHns = kDevicePeriodHns;
    minimumHns = kDevicePeriodHns / 3;
    return S_Ok;
  }
  uint32_t isFormatSupported(ShareMode mode, const std::vector<uint8_t>& record) override {
    StreamFormat f;
    if (!parseWaveFormat(record, f)) return E_InvalidArg;
    pa_sample_spec ss;
    if (!sampleSpecOf(f, ss)) return E_UnsupportedFormat;
    // Shared streams take the mix format's float samples; the server mixes and
    // converts any rate or channel count.
    if (mode == ShareMode::Shared && !f.isFloat) return E_UnsupportedFormat;
    return S_Ok;
  }
  uint32_t initialize(ShareMode mode, uint32_t flags, int64_t bufferHns, int64_t, const std::vector<uint8_t>& record) override {
    if (initialized_) return E_AlreadyInitialized;
    if (uint32_t rc = isFormatSupported(mode, record)) return rc;
    loopback_ = (flags & StreamFlagLoopback) != 0;
    exclusive_ = mode == ShareMode::Exclusive;
    if (loopback_ && (info_.capture || mode != ShareMode::Shared)) return E_WrongEndpointType;
    (void)parseWaveFormat(record, format_);
    if (bufferHns <= 0) bufferHns = kDevicePeriodHns;
    bufferFrames_ = static_cast<uint32_t>(bufferHns * format_.rate / 10000000);
    initialized_ = true;
    return S_Ok;
  }
  uint32_t setEventHandle(Event* event) override {
    if (!initialized_) return E_NotInitialized;
    std::lock_guard lock(m_);
    event_ = event;
    return S_Ok;
  }
  uint32_t getBufferSize(uint32_t& frames) override {
    if (!initialized_) return E_NotInitialized;
    frames = bufferFrames_;
    return S_Ok;
  }
  uint32_t start() override {
    if (!initialized_) return E_NotInitialized;
    if (stream_ != nullptr) return E_NotStopped;
    {
      std::lock_guard lock(m_);
      lost_ = false;
      ready_ = false;
    }
    dropQueued_ = false;
    pa_sample_spec ss;
    (void)sampleSpecOf(format_, ss);
    const uint32_t periodBytes = std::max<uint32_t>(1, format_.rate / 100) * format_.blockAlign;
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    // An "exclusive" stream (the calibration sweep) has no other sound to mix
    // and no latency to keep: 300 ms queued, so a render thread or a server
    // late under load leaves no gap in the sweep (the end is drained at stop,
    // well within the drain's bound). A shared stream keeps the engine's two
    // periods.
    attr.tlength = (exclusive_ ? 30 : 2) * periodBytes;
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = periodBytes;
    attr.fragsize = periodBytes;
    pa_threaded_mainloop* ml = sys_->mainloop();
    pa_threaded_mainloop_lock(ml);
    if (pa_context_get_state(sys_->context()) != PA_CONTEXT_READY) {
      pa_threaded_mainloop_unlock(ml);
      return E_ServiceNotRunning;
    }
    stream_ = pa_stream_new(sys_->context(), "velmorine-desktop", &ss, nullptr);
    if (stream_ == nullptr) {
      pa_threaded_mainloop_unlock(ml);
      return E_Fail;
    }
    pa_stream_set_state_callback(stream_, &PulseClient::onState, this);
    // Listening to what an output plays never keeps it awake: an output
    // nobody plays to may suspend, so an idle program is not woken every
    // period for silence (which makes no spectrum frame anyway); a player
    // wakes it again.
    const auto streamFlags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE | (loopback_ ? PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND : 0));
    int rc;
    if (info_.capture || loopback_) {
      pa_stream_set_read_callback(stream_, &PulseClient::onRead, this);
      const std::string device = loopback_ ? info_.monitor : info_.name;
      rc = pa_stream_connect_record(stream_, device.c_str(), &attr, streamFlags);
    } else {
      pa_stream_set_write_callback(stream_, &PulseClient::onWrite, this);
      rc = pa_stream_connect_playback(stream_, info_.name.c_str(), &attr, streamFlags, nullptr, nullptr);
    }
    pa_threaded_mainloop_unlock(ml);
    if (rc < 0) {
      (void)stop();
      return E_DeviceInvalidated;
    }
    std::unique_lock lock(m_);
    const bool settled = cv_.wait_for(lock, std::chrono::milliseconds(kStartTimeoutMs), [&] { return ready_ || lost_; });
    const bool ready = ready_;
    lock.unlock();
    if (!settled || !ready) {
      (void)stop();
      return settled ? E_DeviceInvalidated : E_Fail;
    }
    if (!prefill_.empty()) {
      pa_threaded_mainloop_lock(ml);
      const bool ok = pa_stream_write(stream_, prefill_.data(), prefill_.size(), nullptr, 0, PA_SEEK_RELATIVE) == 0;
      pa_threaded_mainloop_unlock(ml);
      prefill_.clear();
      if (!ok) {
        (void)stop();
        return E_DeviceInvalidated;
      }
    }
    return S_Ok;
  }
  uint32_t stop() override {
    pa_stream* s = nullptr;
    {
      std::lock_guard lock(m_);
      std::swap(s, stream_);
    }
    if (s != nullptr) {
      pa_threaded_mainloop* ml = sys_->mainloop();
      if (!info_.capture && !loopback_ && !dropQueued_) drain(s);
      // Under the main-loop lock no callback runs; after it none will.
      pa_threaded_mainloop_lock(ml);
      pa_stream_set_state_callback(s, nullptr, nullptr);
      pa_stream_set_read_callback(s, nullptr, nullptr);
      pa_stream_set_write_callback(s, nullptr, nullptr);
      pa_stream_disconnect(s);
      pa_stream_unref(s);
      pa_threaded_mainloop_unlock(ml);
    }
    std::lock_guard lock(m_);
    ready_ = false;
    event_ = nullptr;
    packets_.clear();
    return S_Ok;
  }
  uint32_t getNextPacketSize(uint32_t& frames) override {
    if (!initialized_) return E_NotInitialized;
    if (!info_.capture && !loopback_) return E_WrongEndpointType;
    std::lock_guard lock(m_);
    if (lost_) return E_DeviceInvalidated;
    frames = packets_.empty() ? 0 : packets_.front().frames;
    return S_Ok;
  }
  uint32_t readPacket(std::vector<uint8_t>& data, uint32_t& frames, uint32_t& flags) override {
    if (!initialized_) return E_NotInitialized;
    if (!info_.capture && !loopback_) return E_WrongEndpointType;
    std::lock_guard lock(m_);
    if (lost_) return E_DeviceInvalidated;
    data.clear();
    frames = 0;
    flags = 0;
    if (packets_.empty()) return S_Ok;
    data = std::move(packets_.front().bytes);
    frames = packets_.front().frames;
    flags = packets_.front().flags;
    packets_.pop_front();
    if (!packets_.empty() && event_ != nullptr) event_->set();
    return S_Ok;
  }
  uint32_t dropQueued() override {
    if (!initialized_) return E_NotInitialized;
    if (info_.capture || loopback_) return E_WrongEndpointType;
    dropQueued_ = true;  // the disconnect at stop drops it with the stream
    prefill_.clear();
    return S_Ok;
  }
  uint32_t writeBuffer(const uint8_t* data, uint32_t frames, uint32_t flags) override {
    if (!initialized_) return E_NotInitialized;
    if (info_.capture || loopback_) return E_WrongEndpointType;
    if (frames > bufferFrames_) return E_InvalidArg;
    const size_t bytes = static_cast<size_t>(frames) * format_.blockAlign;
    std::vector<uint8_t> zeros;
    if ((flags & BufferFlagSilent) != 0 || data == nullptr) {
      zeros.assign(bytes, 0);
      data = zeros.data();
    }
    if (stream_ == nullptr) {
      // Written before the start: played first once the stream runs.
      prefill_.insert(prefill_.end(), data, data + bytes);
      return S_Ok;
    }
    pa_threaded_mainloop* ml = sys_->mainloop();
    pa_threaded_mainloop_lock(ml);
    pa_stream* s = stream_;
    const bool ok = s != nullptr && pa_stream_get_state(s) == PA_STREAM_READY &&
                    pa_stream_write(s, data, bytes, nullptr, 0, PA_SEEK_RELATIVE) == 0;
    const size_t wanted = ok ? pa_stream_writable_size(s) : 0;
    pa_threaded_mainloop_unlock(ml);
    std::lock_guard lock(m_);
    if (lost_ || !ok) return E_DeviceInvalidated;
    // The server may want more than one buffer at once: ask for the next now.
    if (wanted != static_cast<size_t>(-1) && wanted >= bytes && event_ != nullptr) event_->set();
    return S_Ok;
  }

 private:
  // A server that does not make the stream in a second counts as gone (as
  // for its connection and answers), so no caller waits on it for long.
  static constexpr int kStartTimeoutMs = 1000;
  static constexpr int kDrainTimeoutMs = 500;
  static constexpr size_t kMaxQueuedPackets = 400;
  struct Packet {
    std::vector<uint8_t> bytes;
    uint32_t frames = 0;
    uint32_t flags = 0;
  };

  // What was written is played before a render stream ends, as an engine
  // with a one-period buffer would have played it; bounded.
  void drain(pa_stream* s) {
    pa_threaded_mainloop* ml = sys_->mainloop();
    {
      std::lock_guard lock(m_);
      drained_ = false;
    }
    pa_threaded_mainloop_lock(ml);
    pa_operation* op = pa_stream_get_state(s) == PA_STREAM_READY ? pa_stream_drain(s, &PulseClient::onDrained, this)
                                                                   : nullptr;
    pa_threaded_mainloop_unlock(ml);
    if (op == nullptr) return;
    {
      std::unique_lock lock(m_);
      cv_.wait_for(lock, std::chrono::milliseconds(kDrainTimeoutMs), [&] { return drained_ || lost_; });
    }
    pa_threaded_mainloop_lock(ml);
    pa_operation_cancel(op);  // no callback after this, drained or not
    pa_operation_unref(op);
    pa_threaded_mainloop_unlock(ml);
  }
  static void onDrained(pa_stream*, int, void* ud) {
    auto* self = static_cast<PulseClient*>(ud);
    std::lock_guard lock(self->m_);
    self->drained_ = true;
    self->cv_.notify_all();
  }

  static bool sampleSpecOf(const StreamFormat& f, pa_sample_spec& ss) {
    if (f.isFloat) ss.format = PA_SAMPLE_FLOAT32LE;
    else if (f.bits == 16) ss.format = PA_SAMPLE_S16LE;
    else if (f.bits == 24) ss.format = PA_SAMPLE_S24LE;
    else if (f.bits == 32) ss.format = PA_SAMPLE_S32LE;
    else return false;
    ss.rate = f.rate;
    ss.channels = static_cast<uint8_t>(std::min<uint16_t>(f.channels, 255));
    return f.channels <= PA_CHANNELS_MAX && pa_sample_spec_valid(&ss) != 0;
  }

  static void onState(pa_stream* s, void* ud) {
    auto* self = static_cast<PulseClient*>(ud);
    const pa_stream_state_t st = pa_stream_get_state(s);
    std::lock_guard lock(self->m_);
    if (st == PA_STREAM_READY) {
      self->ready_ = true;
    } else if (st == PA_STREAM_FAILED || st == PA_STREAM_TERMINATED) {
      self->lost_ = true;
      if (self->event_ != nullptr) self->event_->set();
    }
    self->cv_.notify_all();
  }

  static void onRead(pa_stream* s, size_t, void* ud) {
    auto* self = static_cast<PulseClient*>(ud);
    const size_t block = self->format_.blockAlign;
    for (;;) {
      const void* data = nullptr;
      size_t n = 0;
      if (pa_stream_peek(s, &data, &n) < 0 || n == 0) return;
      Packet p;
      p.frames = static_cast<uint32_t>(n / block);
      if (data != nullptr) {
        const auto* b = static_cast<const uint8_t*>(data);
        p.bytes.assign(b, b + p.frames * block);
      } else {
        p.bytes.assign(p.frames * block, 0);  // a hole: the server had nothing
        p.flags |= BufferFlagDiscontinuity;
      }
      pa_stream_drop(s);
      if (p.frames == 0) continue;
      if (std::all_of(p.bytes.begin(), p.bytes.end(), [](uint8_t x) { return x == 0; })) p.flags |= BufferFlagSilent;
      std::lock_guard lock(self->m_);
      if (self->packets_.size() >= kMaxQueuedPackets) {
        self->packets_.pop_front();
        p.flags |= BufferFlagDiscontinuity;
      }
      self->packets_.push_back(std::move(p));
      if (self->event_ != nullptr) self->event_->set();
    }
  }

  static void onWrite(pa_stream*, size_t, void* ud) {
    auto* self = static_cast<PulseClient*>(ud);
    std::lock_guard lock(self->m_);
    if (self->event_ != nullptr) self->event_->set();
  }

  std::shared_ptr<PulseSystem> sys_;
  Info info_;
  bool initialized_ = false;
  bool loopback_ = false;
  bool exclusive_ = false;
  StreamFormat format_;
  uint32_t bufferFrames_ = 0;

  std::mutex m_;
  std::condition_variable cv_;
  pa_stream* stream_ = nullptr;
  bool ready_ = false;
  bool lost_ = false;
  bool drained_ = false;
  Event* event_ = nullptr;
  std::deque<Packet> packets_;
  std::vector<uint8_t> prefill_;  // client thread only
  bool dropQueued_ = false;       // client thread only
};

class PulseDevice : public IDevice {
 public:
  PulseDevice(std::shared_ptr<PulseSystem> sys, Info info) : sys_(std::move(sys)), info_(std::move(info)) {}
  uint32_t getId(std::u16string& out) override {
    out = info_.id;
    return S_Ok;
  }
  uint32_t getState(uint32_t& out) override {
    out = info_.available ? StateActive : StateUnplugged;
    return S_Ok;
  }
  uint32_t getDataFlow(DataFlow& out) override {
    out = info_.capture ? DataFlow::Capture : DataFlow::Render;
    return S_Ok;
  }
  uint32_t openPropertyStore(bool forWriting, std::unique_ptr<IPropertyStore>& out) override {
    out = std::make_unique<PulseStore>(sys_, info_, forWriting);
    return S_Ok;
  }
  uint32_t connectedDeviceId(std::u16string& out) override {
    if (info_.instance.empty()) return E_NotFound;
    out = connectedDeviceIdFor(info_.instance);
    return S_Ok;
  }
  uint32_t getMasterVolumeScalar(float& out) override {
    bool muted = false;
    return sys_->currentVolume(info_, out, muted);
  }
  uint32_t getMute(bool& out) override {
    float volume = 0;
    return sys_->currentVolume(info_, volume, out);
  }
  uint32_t getPeakValue(float& out) override { return sys_->peak(info_, out); }
  uint32_t setMasterVolumeScalar(float scalar) override { return sys_->setVolume(info_, scalar); }
  uint32_t registerControlChangeNotify(IEndpointVolumeCallback* cb) override {
    return sys_->registerVolume(info_.id, cb, info_.volume, info_.muted);
  }
  uint32_t unregisterControlChangeNotify(IEndpointVolumeCallback* cb) override { return sys_->unregisterVolume(cb); }
  uint32_t activateAudioClient(std::unique_ptr<IAudioClient>& out) override {
    out = std::make_unique<PulseClient>(sys_, info_);
    return S_Ok;
  }

 private:
  std::shared_ptr<PulseSystem> sys_;
  Info info_;
};

class PulseConnected : public IDevice {
 public:
  PulseConnected(std::u16string id, std::u16string instance) : id_(std::move(id)), instance_(std::move(instance)) {}
  uint32_t getId(std::u16string& out) override {
    out = id_;
    return S_Ok;
  }
  uint32_t getState(uint32_t& out) override {
    out = StateActive;
    return S_Ok;
  }
  uint32_t getDataFlow(DataFlow&) override { return E_NoInterface; }
  uint32_t openPropertyStore(bool forWriting, std::unique_ptr<IPropertyStore>& out) override {
    if (forWriting) return E_AccessDenied;
    class Store : public IPropertyStore {
     public:
      explicit Store(std::u16string i) : i_(std::move(i)) {}
      uint32_t getValue(std::u16string_view key, PropVariant& out) override {
        out = samePropertyKey(key, pkey::DeviceInstanceId) ? PropVariant::string(i_) : PropVariant{};
        return S_Ok;
      }
      uint32_t setValue(std::u16string_view, const PropVariant&) override { return E_AccessDenied; }
      uint32_t commit() override { return E_AccessDenied; }

     private:
      std::u16string i_;
    };
    out = std::make_unique<Store>(instance_);
    return S_Ok;
  }
  uint32_t connectedDeviceId(std::u16string&) override { return E_NotFound; }
  uint32_t getMasterVolumeScalar(float&) override { return E_NoInterface; }
  uint32_t getMute(bool&) override { return E_NoInterface; }
  uint32_t getPeakValue(float&) override { return E_NoInterface; }

 private:
  std::u16string id_, instance_;
};

class PulseEnumerator : public IDeviceEnumerator {
 public:
  explicit PulseEnumerator(std::shared_ptr<PulseSystem> sys) : sys_(std::move(sys)) {}
  uint32_t enumAudioEndpoints(DataFlow flow, uint32_t stateMask, std::vector<std::shared_ptr<IDevice>>& out) override {
    std::vector<Info> all;
    if (uint32_t rc = sys_->snapshot(all)) return rc;
    out.clear();
    for (auto& i : all) {
      if (flow != DataFlow::All && i.capture != (flow == DataFlow::Capture)) continue;
      if (((i.available ? StateActive : StateUnplugged) & stateMask) == 0) continue;
      out.push_back(std::make_shared<PulseDevice>(sys_, std::move(i)));
    }
    return S_Ok;
  }
  uint32_t getDevice(std::u16string_view id, std::shared_ptr<IDevice>& out) override {
    std::vector<Info> all;
    if (uint32_t rc = sys_->snapshot(all)) return rc;
    for (auto& i : all) {
      if (samePropertyKey(i.id, id)) {
        out = std::make_shared<PulseDevice>(sys_, std::move(i));
        return S_Ok;
      }
      if (!i.instance.empty() && connectedDeviceIdFor(i.instance) == id) {
        out = std::make_shared<PulseConnected>(std::u16string(id), i.instance);
        return S_Ok;
      }
    }
    return E_NotFound;
  }
  uint32_t getDefaultAudioEndpoint(DataFlow flow, Role, std::shared_ptr<IDevice>& out) override {
    if (flow != DataFlow::Render && flow != DataFlow::Capture) return E_InvalidArg;
    std::string sink, source;
    if (uint32_t rc = sys_->defaultNames(sink, source)) return rc;
    const std::string& name = flow == DataFlow::Render ? sink : source;
    if (name.empty()) return E_NotFound;
    const std::u16string id = endpointId(name, flow);
    std::vector<Info> all;
    if (uint32_t rc = sys_->snapshot(all)) return rc;
    for (auto& i : all)
      if (i.id == id && i.capture == (flow == DataFlow::Capture)) {
        out = std::make_shared<PulseDevice>(sys_, std::move(i));
        return S_Ok;
      }
    // A monitor as the default source is no capture endpoint of its own.
    return E_NotFound;
  }
  uint32_t registerEndpointNotificationCallback(IMMNotificationClient* c) override { return sys_->registerClient(c); }
  uint32_t unregisterEndpointNotificationCallback(IMMNotificationClient* c) override {
    return sys_->unregisterClient(c);
  }

 private:
  std::shared_ptr<PulseSystem> sys_;
};

uint32_t PulseSystem::createEnumerator(std::shared_ptr<IDeviceEnumerator>& out) {
  if (uint32_t rc = connect()) return rc;
  out = std::make_shared<PulseEnumerator>(shared_from_this());
  return S_Ok;
}

}  // namespace

std::u16string pulseInstanceId(const std::string& bus, const std::string& vendorId, const std::string& productId,
                               const std::string& busPath, const std::string& sysfsPath) {
  if (bus != "usb") return {};
  if (!sysfsPath.empty()) {
    std::string id = usb::windowsInstanceId(sysfsPath);
    if (!id.empty()) return toUtf16(id);
  }
  uint16_t vid = 0, pid = 0;
  if (!parseHex16(vendorId, vid) || !parseHex16(productId, pid)) return {};
  // "pci-0000:00:14.0-usb-0:1:1.0": the USB part ends in ":<config>.<interface>".
  const size_t usbAt = busPath.rfind("usb-");
  const size_t dot = busPath.rfind('.');
  const size_t colon = busPath.rfind(':');
  if (usbAt == std::string::npos || dot == std::string::npos || colon == std::string::npos || dot < colon ||
      dot + 1 >= busPath.size())
    return {};
  char* end = nullptr;
  const std::string iface = busPath.substr(dot + 1);
  unsigned long mi = std::strtoul(iface.c_str(), &end, 10);
  if (end == nullptr || *end != '\0' || mi > 255) return {};
  return toUtf16(usb::usbFunctionInstanceId(vid, pid, static_cast<uint8_t>(mi), busPath.substr(usbAt + 4)));
}

std::shared_ptr<IAudioSystem> makePulseAudioSystem(const std::string& server, const std::string& applicationName) {
  return std::make_shared<PulseSystem>(server, applicationName);
}

}  // namespace kwplat::audio
