// Streams of the simulated audio system: what a render endpoint plays reaches
// its loopback streams and the microphones that hear it; all-zero packets are
// flagged silent; a vanished endpoint wakes and fails its streams.
#include <cstring>

#include <gtest/gtest.h>

#include "platform/audio/sim_audio.h"
#include "platform/audio/wave_format.h"

namespace {

namespace au = kwplat::audio;

// SetUp fills one spec and changes it between the two addEndpoint calls, so a field set for the
// game endpoint and not reassigned carries over to the microphone.
struct SimStreams : ::testing::Test {
  void SetUp() override {
    sys = au::SimAudioSystem::create(false);
    au::SimEndpointSpec s;
    s.deviceName = "game";
    s.instanceId = u"USB\\VID_0ECB&PID_1F46&MI_00\\1";
    game = sys->addEndpoint(s);
    s.deviceName = "mic";
    s.flow = au::DataFlow::Capture;
    s.format = au::makeWaveFormat(1, 48000, 16, false, false);
    s.instanceId = u"USB\\VID_0ECB&PID_1F46&MI_02\\1";
    mic = sys->addEndpoint(s);
    ASSERT_EQ(sys->createEnumerator(e), 0u);
  }
  // EXPECT is used here because gtest's ASSERT macros return without a value and so compile only
  // in functions returning void.
  std::unique_ptr<au::IAudioClient> open(const std::u16string& id) {
    std::shared_ptr<au::IDevice> d;
    EXPECT_EQ(e->getDevice(id, d), 0u);
    std::unique_ptr<au::IAudioClient> c;
    EXPECT_EQ(d->activateAudioClient(c), 0u);
    return c;
  }
  // The order is initialize, setEventHandle, start, so the event is in place before the stream
  // runs. The stream is given ev's address: declare the event before the stream, as the tests do,
  // so that the stream is destroyed first.
  std::unique_ptr<au::IAudioClient> openShared(const std::u16string& id, uint32_t flags, kwplat::Event& ev) {
    auto c = open(id);
    std::vector<uint8_t> mix;
    EXPECT_EQ(c->getMixFormat(mix), 0u);
    EXPECT_EQ(c->initialize(au::ShareMode::Shared, flags, au::kDevicePeriodHns, 0, mix), 0u);
    EXPECT_EQ(c->setEventHandle(&ev), 0u);
    EXPECT_EQ(c->start(), 0u);
    return c;
  }
  std::shared_ptr<au::SimAudioSystem> sys;
  std::shared_ptr<au::IDeviceEnumerator> e;
  std::u16string game, mic;
};

TEST_F(SimStreams, LoopbackHearsWhatTheEndpointPlaysAndFlagsSilence) {
  kwplat::Event ev(kwplat::Event::Reset::Auto);
  auto loop = openShared(game, au::StreamFlagLoopback | au::StreamFlagEventCallback, ev);
  std::vector<uint8_t> mix;
  ASSERT_EQ(loop->getMixFormat(mix), 0u);
  au::StreamFormat f;
  ASSERT_TRUE(au::parseWaveFormat(mix, f));
  EXPECT_TRUE(f.isFloat);
  EXPECT_EQ(f.channels, 2);
  EXPECT_EQ(f.rate, 48000u);
  int64_t period = 0, minimum = 0;
  ASSERT_EQ(loop->getDevicePeriod(period, minimum), 0u);
  // In 100-ns units this is 10 ms, which at 48000 Hz gives the 480 frames that bound a packet
  // below.
  EXPECT_EQ(period, 100000);

  // 600 frames of silence, then 600 of a signal: packets of at most 480 frames.
  ASSERT_EQ(sys->play(game, std::vector<float>(1200, 0.0f), 2), 0u);
  std::vector<float> tone(1200);
  // Samples are interleaved, so even indexes are the left channel (-0.5) and odd ones the right
  // (0.25); 1200 samples make 600 frames.
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = i % 2 ? 0.25f : -0.5f;
  ASSERT_EQ(sys->play(game, tone, 2), 0u);
  ASSERT_TRUE(ev.wait(1000));
  struct Got {
    uint32_t frames, flags;
  };
  std::vector<Got> got;
  std::vector<uint8_t> data;
  // One wait is enough for both play calls because the loop drains the stream until a read
  // succeeds with zero frames.
  for (;;) {
    uint32_t frames = 0, flags = 0;
    ASSERT_EQ(loop->readPacket(data, frames, flags), 0u);
    if (frames == 0) break;
    // A frame of the mix format is 2 channels of 4-byte float, 8 bytes.
    ASSERT_EQ(data.size(), frames * 8u);
    // Only packets without the silent flag are checked for content, and their first frame must
    // carry the tone's left and right values in that order.
    if (flags == 0) {
      float first[2];
      std::memcpy(first, data.data(), sizeof first);
      EXPECT_FLOAT_EQ(first[0], -0.5f);
      EXPECT_FLOAT_EQ(first[1], 0.25f);
    }
    got.push_back({frames, flags});
  }
  // Each play call is cut up on its own: 600 frames give 480 + 120, twice. Were the two runs
  // joined, 1200 frames would give 480 + 480 + 240, three packets, and silence would share a
  // packet with the tone.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].frames, 480u);
  EXPECT_EQ(got[0].flags, au::BufferFlagSilent);
  EXPECT_EQ(got[1].frames, 120u);
  EXPECT_EQ(got[1].flags, au::BufferFlagSilent);
  EXPECT_EQ(got[2].flags, 0u);
  EXPECT_EQ(got[3].frames, 120u);
}

TEST_F(SimStreams, AnExclusiveRenderFeedsLoopbackAndTheMicrophoneThatHearsIt) {
  // The link is made before anything is rendered, so the microphone's stream gets the very first
  // buffer.
  ASSERT_EQ(sys->setHears(mic, game), 0u);
  kwplat::Event loopEv(kwplat::Event::Reset::Auto), micEv(kwplat::Event::Reset::Auto),
      renderEv(kwplat::Event::Reset::Auto);
  // Both shared streams are open and started before the render stream writes, since they are
  // expected to hold its buffers from the first one on.
  auto loop = openShared(game, au::StreamFlagLoopback, loopEv);
  auto rec = openShared(mic, 0, micEv);
  auto render = open(game);
  const auto pcm24 = au::makeWaveFormat(2, 48000, 24, false, true);
  // The same 24-bit record is refused in shared mode and accepted in exclusive mode, so the answer
  // depends on the mode as well as on the format.
  EXPECT_EQ(render->isFormatSupported(au::ShareMode::Shared, pcm24), au::E_UnsupportedFormat);
  ASSERT_EQ(render->isFormatSupported(au::ShareMode::Exclusive, pcm24), 0u);
  // The running shared loopback stream on this endpoint does not stop an exclusive one from being
  // initialized.
  ASSERT_EQ(render->initialize(au::ShareMode::Exclusive, au::StreamFlagEventCallback, au::kDevicePeriodHns,
                               au::kDevicePeriodHns, pcm24),
            0u);
  ASSERT_EQ(render->setEventHandle(&renderEv), 0u);
  uint32_t frames = 0;
  ASSERT_EQ(render->getBufferSize(frames), 0u);
  // One 10 ms period at 48000 Hz is 480 frames.
  EXPECT_EQ(frames, 480u);
  // A second exclusive stream on the same endpoint is refused.
  auto other = open(game);
  // The first stream has not been started yet: initializing it is enough to claim the endpoint.
  EXPECT_EQ(other->initialize(au::ShareMode::Exclusive, 0, au::kDevicePeriodHns, au::kDevicePeriodHns, pcm24),
            au::E_DeviceInUse);
  ASSERT_EQ(render->start(), 0u);
  ASSERT_TRUE(renderEv.wait(1000)) << "a render buffer is free at once";
  // Full scale positive left, half negative right; then a buffer flagged silent.
  std::vector<uint8_t> buf(static_cast<size_t>(frames) * 6);
  for (uint32_t i = 0; i < frames; ++i) {
    // Little-endian 24-bit samples: 0x7FFFFF is 8388607, which over 8388608 is about 0.9999999,
    // within the 1e-6 tolerance of 1.0. 0xC00000 is -4194304, exactly -0.5.
    const uint8_t l[3] = {0xFF, 0xFF, 0x7F}, r[3] = {0x00, 0x00, 0xC0};
    std::memcpy(&buf[i * 6], l, 3);
    std::memcpy(&buf[i * 6 + 3], r, 3);
  }
  ASSERT_EQ(render->writeBuffer(buf.data(), frames, 0), 0u);
  // The bytes are still the loud ones from above, so the silent packet read later can come only
  // from the flag, not from the data.
  ASSERT_EQ(render->writeBuffer(buf.data(), frames, au::BufferFlagSilent), 0u);
  // 481 frames are one more than the buffer holds.
  EXPECT_EQ(render->writeBuffer(buf.data(), frames + 1, 0), au::E_InvalidArg);

  std::vector<uint8_t> data;
  uint32_t n = 0, flags = 0;
  // Packets come out in the order written: first the signal, then the silent buffer.
  ASSERT_EQ(loop->readPacket(data, n, flags), 0u);
  ASSERT_EQ(n, frames);
  float lr[2];
  std::memcpy(lr, data.data(), sizeof lr);
  EXPECT_NEAR(lr[0], 1.0f, 1e-6);
  EXPECT_NEAR(lr[1], -0.5f, 1e-6);
  ASSERT_EQ(loop->readPacket(data, n, flags), 0u);
  EXPECT_EQ(flags, au::BufferFlagSilent);

  // The microphone heard the same first buffer, mixed down to one channel: (1.0 + -0.5) / 2 =
  // 0.25.
  ASSERT_EQ(rec->readPacket(data, n, flags), 0u);
  ASSERT_EQ(n, frames);
  ASSERT_EQ(data.size(), frames * 4u) << "the microphone's mix format has one channel";
  float m;
  std::memcpy(&m, data.data(), sizeof m);
  EXPECT_NEAR(m, 0.25f, 1e-6) << "the mean of the channels";
}

TEST_F(SimStreams, AVanishedEndpointWakesAndFailsItsStreamsAndFaultsAreAnswered) {
  kwplat::Event ev(kwplat::Event::Reset::Auto);
  auto loop = openShared(game, au::StreamFlagLoopback, ev);
  EXPECT_EQ(sys->streamCount(game), 1u);
  ASSERT_EQ(sys->removeEndpoint(game), 0u);
  // Nothing was played in this test, so the removal itself must have signalled the event.
  ASSERT_TRUE(ev.wait(1000));
  std::vector<uint8_t> data;
  uint32_t n = 0, flags = 0;
  EXPECT_EQ(loop->readPacket(data, n, flags), au::E_DeviceInvalidated);
  // The stream object outlives its endpoint, and the count for the removed id is zero once the
  // object is destroyed.
  loop.reset();
  EXPECT_EQ(sys->streamCount(game), 0u);

  // Chosen faults: the start, a format, reading.
  sys->setFault(mic, au::SimOp::StreamStart, au::E_Fail);
  auto c = open(mic);
  std::vector<uint8_t> mix;
  ASSERT_EQ(c->getMixFormat(mix), 0u);
  ASSERT_EQ(c->initialize(au::ShareMode::Shared, 0, au::kDevicePeriodHns, 0, mix), 0u);
  // The fault is limited to its operation: initialize succeeded above while the start fault was
  // already set.
  EXPECT_EQ(c->start(), au::E_Fail);
  sys->setFault(mic, au::SimOp::StreamFormat, au::E_UnsupportedFormat);
  EXPECT_EQ(open(mic)->isFormatSupported(au::ShareMode::Shared, mix), au::E_UnsupportedFormat);
  sys->clearFaults();
  // The failed start leaves the stream initialized, so the same object starts once the faults are
  // cleared.
  EXPECT_EQ(c->start(), 0u);
  sys->setFault(mic, au::SimOp::StreamRead, au::E_DeviceInvalidated);
  // The microphone is still present here; the error is the chosen fault's.
  EXPECT_EQ(c->readPacket(data, n, flags), au::E_DeviceInvalidated);
  // Loopback needs a render endpoint.
  auto wrong = open(mic);
  // The read fault is cleared first, so the refusal below can come only from asking for loopback
  // on a capture endpoint.
  sys->clearFaults();
  EXPECT_EQ(wrong->initialize(au::ShareMode::Shared, au::StreamFlagLoopback, au::kDevicePeriodHns, 0, mix),
            au::E_WrongEndpointType);
}

TEST(WaveFormatParse, RecordsTheStreamsTake) {
  au::StreamFormat f;
  // Two channels of 3 bytes each give the block align of 6.
  ASSERT_TRUE(au::parseWaveFormat(au::makeWaveFormat(2, 48000, 24, false, true), f));
  EXPECT_EQ(f.channels, 2);
  EXPECT_EQ(f.bits, 24);
  EXPECT_FALSE(f.isFloat);
  EXPECT_EQ(f.blockAlign, 6);
  ASSERT_TRUE(au::parseWaveFormat(au::makeWaveFormat(1, 44100, 32, true, false), f));
  EXPECT_TRUE(f.isFloat);
  // The extensible form is 18 + 22 = 40 bytes; cutting it to 30 leaves an extra size that points
  // past the end.
  auto bad = au::makeWaveFormat(2, 48000, 16, false, true);
  bad.resize(30);  // shorter than its extra size says
  EXPECT_FALSE(au::parseWaveFormat(bad, f));
  auto odd = au::makeWaveFormat(2, 48000, 16, false, false);
  // Offset 12 is the low byte of blockAlign, which should be 2 * 16 / 8 = 4.
  odd[12] = 3;  // block align that does not match
  EXPECT_FALSE(au::parseWaveFormat(odd, f));
  EXPECT_FALSE(au::parseWaveFormat(au::makeWaveFormat(2, 48000, 16, true, false), f)) << "16-bit float";
}

}  // namespace
