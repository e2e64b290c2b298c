// Streams of the simulated audio system. Audio moves at once: a render stream's
// buffer reaches the endpoint's loopback streams and the microphones that hear
// the endpoint when it is written, so tests run without waiting for real time.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <thread>

#include "platform/audio/sim_audio.h"
#include "platform/audio/sim_internal.h"
#include "platform/audio/wave_format.h"

namespace kwplat::audio {

namespace {

// Packets a capture stream keeps before the oldest is dropped (four seconds of
// 10-ms packets): a client that stops reading loses the oldest audio.
constexpr size_t kMaxQueuedPackets = 400;

// Turns one little-endian PCM or float sample into a float, full scale being 1.0: the 16-bit value
// 16384 gives 0.5 and -32768 gives -1.0. The caller has to supply bits / 8 readable bytes at p,
// which need no alignment because they are copied out. A width without a case reads as silence.
float sampleAt(const uint8_t* p, const StreamFormat& f) {
  switch (f.bits) {
    case 16: {
      int16_t v;
      std::memcpy(&v, p, 2);
      return static_cast<float>(v) / 32768.0f;
    }
    case 24: {
      int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                       static_cast<uint32_t>(p[2]) << 16);
      // Sign extension from 24 to 32 bits: the bytes 00 00 C0 make 0xC00000, or 12582912, which
      // becomes -4194304 and is returned as -0.5.
      if (v & 0x800000) v -= 0x1000000;
      return static_cast<float>(v) / 8388608.0f;
    }
    case 32: {
      if (f.isFloat) {
        float v;
        std::memcpy(&v, p, 4);
        return v;
      }
      int32_t v;
      std::memcpy(&v, p, 4);
      return static_cast<float>(static_cast<double>(v) / 2147483648.0);
    }
    default:
      return 0.0f;
  }
}

}  // namespace

// State shared by one client and the system. The client holds the lasting reference, while
// streams_ keeps a weak one, so releasing the client ends the stream. endpointId, flow and
// mixChannels are filled in by activateStream before the stream is shared and are then read
// without a lock; m guards the rest. Code that holds m must not go on to take streamsMutex_, since
// claimExclusive takes the two in the opposite order.
struct SimAudioSystem::Stream {
  std::u16string endpointId;
  // The flow of the endpoint, not the direction of the audio: a loopback stream stays Render here
  // and is told apart by its loopback flag.
  DataFlow flow = DataFlow::Render;
  uint16_t mixChannels = 2;
  std::mutex m;
  bool initialized = false, started = false, lost = false, loopback = false, exclusive = false;
  StreamFormat format;
  // Not owned. It has to stay valid until stop, or the client's destructor, clears it.
  Event* event = nullptr;
  uint32_t bufferFrames = 0;
  struct Packet {
    std::vector<uint8_t> bytes;
    uint32_t frames = 0;
    uint32_t flags = 0;
  };
  std::deque<Packet> packets;
  bool overrun = false;

  // Called with m held, so that stop cannot clear the event between the test and the set.
  void wake() {
    if (event != nullptr) event->set();
  }
  bool isCapture() const { return flow == DataFlow::Capture || loopback; }

  // Appends interleaved float frames of `channels` as packets of at most one
  // device period, in this stream's channel count (a mismatch is mixed to
  // mono first and then spread over the channels).
  void push(const float* frames, size_t count, uint16_t channels) {
    // Audio that arrives before start or after stop is discarded, not queued for later. Packets
    // queued earlier stay readable after stop.
    std::lock_guard lock(m);
    if (!started || lost || !isCapture()) return;
    // A hundredth of a second of frames: at 48000 Hz the period is 480, so a push of 1000 frames
    // becomes packets of 480, 480 and 40.
    const uint32_t period = std::max<uint32_t>(1, format.rate / 100);
    for (size_t at = 0; at < count;) {
      const size_t n = std::min<size_t>(period, count - at);
      Packet p;
      p.frames = static_cast<uint32_t>(n);
      p.bytes.resize(n * format.channels * sizeof(float));
      std::vector<float> out(n * format.channels);
      bool silent = true;
      for (size_t i = 0; i < n; ++i) {
        const float* in = frames + (at + i) * channels;
        if (channels == format.channels) {
          for (uint16_t c = 0; c < channels; ++c) out[i * channels + c] = in[c];
        } else {
          // Stereo 0.5 and 0.1 heard by a mono stream becomes 0.3; a mono sample heard by a stereo
          // stream is repeated in both channels.
          float sum = 0;
          for (uint16_t c = 0; c < channels; ++c) sum += in[c];
          for (uint16_t c = 0; c < format.channels; ++c) out[i * format.channels + c] = sum / channels;
        }
      }
      // Only exact zeros count as silence; one very quiet sample is enough to leave the flag off.
      for (float v : out) silent = silent && v == 0.0f;
      std::memcpy(p.bytes.data(), out.data(), p.bytes.size());
      p.flags = (silent ? BufferFlagSilent : 0) | (overrun ? BufferFlagDiscontinuity : 0);
      overrun = false;
      if (packets.size() >= kMaxQueuedPackets) {
        packets.pop_front();
        overrun = true;
      }
      packets.push_back(std::move(p));
      at += n;
    }
    // One wake covers all the packets of this call, which is why readPacket sets the event again
    // while more remain.
    wake();
  }
};

namespace {

class SimClient : public IAudioClient {
 public:
  SimClient(std::shared_ptr<SimAudioSystem> sys, std::shared_ptr<SimAudioSystem::Stream> s)
      : sys_(std::move(sys)), s_(std::move(s)) {}
  // A delivery on another thread may still hold the stream after its client is gone. Stopping it
  // here makes a later push do nothing and drops the event pointer, which the client's owner may
  // then destroy.
  ~SimClient() override { (void)stop(); }

  uint32_t getMixFormat(std::vector<uint8_t>& out) override {
    if (uint32_t f = live()) return f;
    out = mixFormat();
    return S_Ok;
  }
  uint32_t getDevicePeriod(int64_t& defaultHns, int64_t& minimumHns) override {
    if (uint32_t f = live()) return f;
    defaultHns = kDevicePeriodHns;
    minimumHns = kDevicePeriodHns / 3;
    return S_Ok;
  }
  // Shared mode takes only float at the mix rate and channel count, so a mono endpoint refuses a
  // stereo record. Exclusive mode takes three rates, still with the endpoint's channel count. A
  // chosen fault is answered before the record is even parsed.
  uint32_t isFormatSupported(ShareMode mode, const std::vector<uint8_t>& record) override {
    if (uint32_t f = live()) return f;
    if (uint32_t f = sys_->fault(s_->endpointId, SimOp::StreamFormat)) return f;
    StreamFormat want;
    if (!parseWaveFormat(record, want)) return E_InvalidArg;
    if (mode == ShareMode::Shared) {
      StreamFormat mix;
      (void)parseWaveFormat(mixFormat(), mix);
      return want.isFloat && want.channels == mix.channels && want.rate == mix.rate ? S_Ok : E_UnsupportedFormat;
    }
    const bool rateOk = want.rate == 44100 || want.rate == 48000 || want.rate == 96000;
    return rateOk && want.channels == s_->mixChannels ? S_Ok : E_UnsupportedFormat;
  }
  uint32_t initialize(ShareMode mode, uint32_t flags, int64_t bufferHns, int64_t periodHns,
                      const std::vector<uint8_t>& record) override {
    if (uint32_t f = live()) return f;
    if (uint32_t f = sys_->fault(s_->endpointId, SimOp::StreamInitialize)) return f;
    {
      // The lock is confined to this block because isFormatSupported calls live, which takes the
      // same non-recursive mutex.
      std::lock_guard lock(s_->m);
      if (s_->initialized) return E_AlreadyInitialized;
    }
    if (uint32_t rc = isFormatSupported(mode, record)) return rc;
    const bool loopback = (flags & StreamFlagLoopback) != 0;
    if (loopback && (s_->flow != DataFlow::Render || mode != ShareMode::Shared)) return E_WrongEndpointType;
    // This compares the values as passed in, before a zero or negative buffer length is replaced
    // by one device period.
    if (mode == ShareMode::Exclusive && periodHns != bufferHns) return E_InvalidArg;
    if (bufferHns <= 0) bufferHns = kDevicePeriodHns;
    StreamFormat f;
    (void)parseWaveFormat(record, f);
    // Asked before m is taken: claimExclusive locks streamsMutex_ and then other streams, so
    // holding this stream's m here could deadlock.
    if (mode == ShareMode::Exclusive && !sys_->claimExclusive(s_)) return E_DeviceInUse;
    std::lock_guard lock(s_->m);
    s_->initialized = true;
    s_->loopback = loopback;
    s_->exclusive = mode == ShareMode::Exclusive;
    s_->format = f;
    // Lengths are in 100 ns units, 10000000 to the second: 100000 at 48000 Hz gives 480 frames.
    // Fractions are cut off, so 30000 at 44100 Hz gives 132.
    s_->bufferFrames = static_cast<uint32_t>(bufferHns * f.rate / 10000000);
    return S_Ok;
  }
  // Needs initialize first and belongs before start, because a render stream gets its first wake
  // inside start. It must be repeated before each restart, as stop forgets the event.
  uint32_t setEventHandle(Event* event) override {
    std::lock_guard lock(s_->m);
    if (!s_->initialized) return E_NotInitialized;
    s_->event = event;
    return S_Ok;
  }
  uint32_t getBufferSize(uint32_t& frames) override {
    if (uint32_t f = live()) return f;
    std::lock_guard lock(s_->m);
    if (!s_->initialized) return E_NotInitialized;
    frames = s_->bufferFrames;
    return S_Ok;
  }
  uint32_t start() override {
    if (uint32_t f = live()) return f;
    if (uint32_t f = sys_->fault(s_->endpointId, SimOp::StreamStart)) return f;
    std::lock_guard lock(s_->m);
    if (!s_->initialized) return E_NotInitialized;
    if (s_->started) return E_NotStopped;
    s_->started = true;
    // Later wakes of a render stream follow its own writes, so without this one a client that
    // waits before writing would never begin.
    if (!s_->isCapture()) s_->wake();  // a render buffer is free at once
    return S_Ok;
  }
  uint32_t stop() override {
    std::lock_guard lock(s_->m);
    s_->started = false;
    s_->event = nullptr;
    return S_Ok;
  }
  uint32_t getNextPacketSize(uint32_t& frames) override {
    if (uint32_t f = live()) return f;
    if (uint32_t f = sys_->fault(s_->endpointId, SimOp::StreamRead)) return f;
    std::lock_guard lock(s_->m);
    if (!s_->initialized) return E_NotInitialized;
    if (!s_->isCapture()) return E_WrongEndpointType;
    frames = s_->packets.empty() ? 0 : s_->packets.front().frames;
    return S_Ok;
  }
  uint32_t readPacket(std::vector<uint8_t>& data, uint32_t& frames, uint32_t& flags) override {
    // Sleeps before any lock is taken, so audio keeps queueing meanwhile, and before the live
    // check, so an endpoint lost during the delay is reported by this same read.
    if (const auto delay = sys_->readDelay(s_->endpointId); delay.count() > 0) std::this_thread::sleep_for(delay);
    if (uint32_t f = live()) return f;
    if (uint32_t f = sys_->fault(s_->endpointId, SimOp::StreamRead)) return f;
    std::lock_guard lock(s_->m);
    if (!s_->initialized) return E_NotInitialized;
    if (!s_->isCapture()) return E_WrongEndpointType;
    data.clear();
    frames = 0;
    flags = 0;
    // An empty queue is a success with zero frames, not an error.
    if (s_->packets.empty()) return S_Ok;
    auto& p = s_->packets.front();
    data = std::move(p.bytes);
    frames = p.frames;
    flags = p.flags;
    s_->packets.pop_front();
    if (!s_->packets.empty()) s_->wake();
    return S_Ok;
  }
  uint32_t writeBuffer(const uint8_t* data, uint32_t frames, uint32_t flags) override {
    if (uint32_t f = live()) return f;
    if (uint32_t f = sys_->fault(s_->endpointId, SimOp::StreamWrite)) return f;
    StreamFormat f;
    {
      std::lock_guard lock(s_->m);
      if (!s_->initialized) return E_NotInitialized;
      if (s_->isCapture()) return E_WrongEndpointType;
      if (frames > s_->bufferFrames) return E_InvalidArg;
      // The format is copied so that m can be released before deliver. Two clients writing to the
      // same endpoint would otherwise each hold their own m while push waits for the other's.
      f = s_->format;
    }
    // Starts as zeros, so a silent or null buffer still reaches the listeners as audio of full
    // length, which push then flags as silent.
    std::vector<float> out(static_cast<size_t>(frames) * f.channels, 0.0f);
    const uint32_t bytesPerSample = f.bits / 8;
    if ((flags & BufferFlagSilent) == 0 && data != nullptr)
      for (size_t i = 0; i < out.size(); ++i) out[i] = sampleAt(data + i * bytesPerSample, f);
    sys_->deliver(s_->endpointId, out.data(), frames, f.channels, s_.get());
    const bool stalled = sys_->stalled(s_->endpointId);
    // started is read afresh, since another thread may have called stop during the delivery. On a
    // stalled endpoint the audio has been delivered all the same; only the event stays unset.
    std::lock_guard lock(s_->m);
    if (s_->started && !stalled) s_->wake();  // the buffer is free again
    return S_Ok;
  }

 private:
  // Must be called without m held, because it locks m itself.
  uint32_t live() {
    std::lock_guard lock(s_->m);
    return s_->lost ? E_DeviceInvalidated : S_Ok;
  }
  // Only the channel count follows the endpoint; the rate is 48000 whatever the device format
  // says.
  std::vector<uint8_t> mixFormat() const {
    return makeWaveFormat(s_->mixChannels, 48000, 32, true, true, s_->mixChannels == 1 ? 0x4 : 0x3);
  }

  std::shared_ptr<SimAudioSystem> sys_;
  std::shared_ptr<SimAudioSystem::Stream> s_;
};

}  // namespace

uint32_t SimAudioSystem::activateStream(const std::u16string& id, std::unique_ptr<IAudioClient>& out) {
  if (uint32_t f = fault(id, SimOp::StreamActivate)) return f;
  auto e = findEndpoint(id);
  if (!e) return E_DeviceInvalidated;
  auto s = std::make_shared<Stream>();
  {
    std::lock_guard lock(mutex_);
    if (e->spec.state != StateActive) return E_DeviceInvalidated;
    s->endpointId = e->id;
    s->flow = e->spec.flow;
    StreamFormat f;
    // Taken once, at activation: a later change of the device format does not alter this stream. A
    // format that does not parse counts as stereo.
    s->mixChannels = parseWaveFormat(e->spec.format, f) ? f.channels : 2;
  }
  {
    std::lock_guard lock(streamsMutex_);
    streams_.erase(std::remove_if(streams_.begin(), streams_.end(), [](const auto& w) { return w.expired(); }),
                   streams_.end());
    streams_.push_back(s);
  }
  out = std::make_unique<SimClient>(shared_from_this(), std::move(s));
  return S_Ok;
}

// Only another exclusive stream on the same endpoint refuses the claim; shared streams do not. The
// flag is not cleared by stop, so an exclusive stream blocks others until it is released.
bool SimAudioSystem::claimExclusive(const std::shared_ptr<Stream>& s) {
  std::lock_guard lock(streamsMutex_);
  for (const auto& w : streams_) {
    auto other = w.lock();
    if (!other || other == s || !sameId(other->endpointId, s->endpointId)) continue;
    std::lock_guard l(other->m);
    if (other->exclusive) return false;
  }
  return true;
}

// Returns strong references so that callers can lock each stream after streamsMutex_ has been
// released, and no stream vanishes while they work.
std::vector<std::shared_ptr<SimAudioSystem::Stream>> SimAudioSystem::liveStreams() {
  std::vector<std::shared_ptr<Stream>> out;
  std::lock_guard lock(streamsMutex_);
  for (const auto& w : streams_)
    if (auto s = w.lock()) out.push_back(std::move(s));
  return out;
}

void SimAudioSystem::deliver(const std::u16string& renderId, const float* frames, size_t count, uint16_t channels,
                             const Stream* from) {
  // The listeners are copied out in a block of their own because liveStreams locks streamsMutex_
  // again.
  std::vector<std::u16string> hearing;
  {
    std::lock_guard lock(streamsMutex_);
    for (const auto& [capture, render] : hears_)
      if (sameId(render, renderId)) hearing.push_back(capture);
  }
  for (const auto& s : liveStreams()) {
    // The writer is skipped; play passes null, so then no stream is left out.
    if (s.get() == from) continue;
    if (s->flow == DataFlow::Render && sameId(s->endpointId, renderId)) {
      s->push(frames, count, channels);  // only a loopback stream takes it
    } else if (s->flow == DataFlow::Capture &&
               std::any_of(hearing.begin(), hearing.end(), [&](const auto& c) { return sameId(c, s->endpointId); })) {
      s->push(frames, count, channels);
    }
  }
}

// Wakes each client so that one waiting on its event makes its next call and gets
// E_DeviceInvalidated. Nothing here resets lost: the client has to activate a new stream.
void SimAudioSystem::invalidateStreams(std::u16string_view id) {
  for (const auto& s : liveStreams()) {
    if (!sameId(s->endpointId, id)) continue;
    std::lock_guard lock(s->m);
    s->lost = true;
    s->wake();
  }
}

uint32_t SimAudioSystem::play(std::u16string_view renderId, const std::vector<float>& frames, uint16_t channels) {
  auto e = findEndpoint(renderId);
  if (!e || e->spec.flow != DataFlow::Render) return E_NotFound;
  if (channels == 0 || frames.size() % channels != 0) return E_InvalidArg;
  // deliver counts frames, not samples: 960 stereo samples are 480 frames.
  deliver(e->id, frames.data(), frames.size() / channels, channels, nullptr);
  return S_Ok;
}

// Goes straight to the endpoint's capture streams, whatever hears_ says; push spreads the one
// channel over theirs.
uint32_t SimAudioSystem::speak(std::u16string_view captureId, const std::vector<float>& mono) {
  auto e = findEndpoint(captureId);
  if (!e || e->spec.flow != DataFlow::Capture) return E_NotFound;
  for (const auto& s : liveStreams())
    if (s->flow == DataFlow::Capture && sameId(s->endpointId, e->id)) s->push(mono.data(), mono.size(), 1);
  return S_Ok;
}

// A capture endpoint hears one render endpoint at a time, and a new choice replaces the old. The
// render id is not looked up, so it may name an endpoint that is added later.
uint32_t SimAudioSystem::setHears(std::u16string_view captureId, std::u16string_view renderId) {
  auto c = findEndpoint(captureId);
  if (!c || c->spec.flow != DataFlow::Capture) return E_NotFound;
  std::lock_guard lock(streamsMutex_);
  if (renderId.empty()) hears_.erase(c->id);
  else hears_[c->id] = std::u16string(renderId);
  return S_Ok;
}

size_t SimAudioSystem::streamCount(std::u16string_view id) {
  size_t n = 0;
  for (const auto& s : liveStreams()) n += sameId(s->endpointId, id);
  return n;
}

}  // namespace kwplat::audio
