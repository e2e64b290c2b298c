// Every parser and the name collector over random bytes. Each input sits in a
// heap block of exactly its size, so under AddressSanitizer a read one byte
// past the end fails the run. Fixed seeds keep failures reproducible; the
// iteration counts keep the binary within a few seconds.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "platform/win32_error.h"
#include "protocol/paired_name_collector.h"
#include "protocol/report_codecs.h"
#include "protocol/simulated_headset.h"

namespace KW {
namespace {

namespace err = kwplat::err;

constexpr int kIterations = 200000;

// One random report: length 0 to 80, first byte biased toward the protocol's
// command bytes so the parsers get past their first check often.
std::unique_ptr<char[]> randomReport(std::mt19937& rng, size_t& size) {
  static const uint8_t kInteresting[] = {0x02, 0x03, 0x05, 0x06, 0x07, 0x08, 0x09, 0x10, 0x45,
                                         0x47, 0x49, 0x4A, 0x4E, 0x4F, 0x50, 0x51, 0x58, 0x5B,
                                         0x5C, 0x62, 0x63, 0x65, 0x67, 0x68, 0x6D};
  size = std::uniform_int_distribution<size_t>(0, 80)(rng);
  auto data = std::make_unique<char[]>(size == 0 ? 1 : size);
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(rng() & 0xFF);
  if (size > 0 && (rng() & 1) != 0) {
    data[0] = static_cast<char>(kInteresting[rng() % std::size(kInteresting)]);
  }
  if (size == 0) {
    // A zero-length report must not be read at all: hand over a pointer to a
    // block the parser has no business touching.
    data[0] = 0x49;
  }
  return data;
}

void expectValid(uint32_t result) {
  ASSERT_TRUE(result == err::Success || result == err::InvalidData || result == err::InvalidParameter)
      << result;
}

TEST(ProtocolRobustness, ParsersOverRandomBytes) {
  std::mt19937 rng(20240611);
  for (int i = 0; i < kIterations; ++i) {
    size_t size = 0;
    auto report = randomReport(rng, size);
    const char* r = report.get();
    int v = 0;
    bool b = false;
    AncState anc{};
    BlueToothState bt{};
    DeviceValues values;
    DeviceFirmwareVersion fw;
    UpgradeStatus status;
    HeadTrackingSample sample;

    expectValid(parseGameChatBalanceReport(v, r, size));
    expectValid(parseGameChatBalanceReply(v, r, size));
    expectValid(parseNoiseCancellationStateReport(anc, r, size));
    expectValid(parseNoiseCancellationStateReply(anc, r, size));
    ASSERT_LE(static_cast<int>(anc), 2);
    expectValid(parseBluetoothStateReport(bt, r, size));
    expectValid(parseBluetoothStateReply(bt, r, size));
    ASSERT_LE(static_cast<int>(bt), 2);
    expectValid(parseBatteryLevelReport(v, r, size));
    expectValid(parseBatteryLevelReply(v, r, size));
    ASSERT_TRUE(v >= 0 && v <= 255);
    expectValid(parseLightingStateReport(b, r, size));
    expectValid(parseLightingStateReply(b, r, size));
    expectValid(parseHeadTrackingStateReply(b, r, size));
    expectValid(parseSetHeadTrackingStateReply(b, r, size));
    expectValid(parseMicStateReport(b, r, size));
    expectValid(parseMicStateReply(b, r, size));
    expectValid(parseWirelessConnectionStateReport(b, r, size));
    expectValid(parseWirelessConnectionStateReply(b, r, size));
    expectValid(parseDeviceValuesReply(values, r, size));
    expectValid(parseFirmwareVersionReply(fw, r, size));
    expectValid(parseSidetoneLevelReply(v, r, size));
    expectValid(parseNoiseReductionStateReply(b, r, size));
    expectValid(parseVolumeLevelerStateReply(b, r, size));
    expectValid(parseUpgradeStatusReply(status, r, size));
    ASSERT_LE(status.status, 6u);
    expectValid(parseSpeechAudioCueStateReply(b, r, size));
    const uint32_t ht = parseHeadTrackingReportAt(sample, r, size, 1);
    expectValid(ht);
    if (ht == err::Success) {
      // Whatever the values, the sample is finite and unit length or zero.
      const Quaternion q{sample.w, sample.x, sample.y, sample.z};
      const float len = q.length();
      ASSERT_TRUE(len < 1e-6f || std::fabs(len - 1.0f) < 1e-5f) << len;
    }
    ASSERT_EQ(reportCommandByte(r, size), size == 0 ? 0 : static_cast<uint8_t>(r[0]));
  }
}

// Pieces with random totals, offsets and lengths, mostly 0x5B and mostly in
// sequence, fed to one collector; it must never write outside its text and
// must keep its counters consistent.
TEST(ProtocolRobustness, CollectorOverRandomPieces) {
  std::mt19937 rng(777);
  PairedDevNameCollector c;
  int completed = 0;
  for (int i = 0; i < kIterations; ++i) {
    if (rng() % 50 == 0) c.reset();
    const size_t size = std::uniform_int_distribution<size_t>(0, 64)(rng);
    auto piece = std::make_unique<char[]>(size == 0 ? 1 : size);
    for (size_t k = 0; k < size; ++k) piece[k] = static_cast<char>(rng() & 0xFF);
    if (size > 0 && rng() % 8 != 0) piece[0] = 0x5B;
    if (size > 2 && rng() % 2 == 0) {
      // A plausible next piece: the total under way and the received count.
      piece[1] = static_cast<char>(c.total());
      piece[2] = static_cast<char>(c.received() + (rng() % 3 == 0 ? rng() % 5 : 0));
    }
    std::string name;
    const uint32_t result = c.addPiece(piece.get(), size, name);
    ASSERT_TRUE(result == err::Success || result == err::Continue || result == err::OverrideNoChanges ||
                result == err::InvalidData)
        << result;
    if (result == err::Success) {
      ++completed;
      ASSERT_LE(name.size(), 255u);
    }
    if (c.collecting()) {
      ASSERT_LE(c.received(), c.total());
      ASSERT_EQ(c.text().size(), c.total());
      char followUp[64];
      size_t needed = 0;
      ASSERT_EQ(c.writeFollowUp(needed, followUp, sizeof followUp), err::Success);
    } else {
      ASSERT_EQ(c.total(), 0u);
      ASSERT_TRUE(c.text().empty());
    }
  }
  EXPECT_GT(completed, 0);  // the run did reach the completion path
}

// Builders given every buffer size from 0 to the report length: refused below
// it, never written past it.
TEST(ProtocolRobustness, BuildersOverEveryBufferSize) {
  std::mt19937 rng(99);
  for (int i = 0; i < 2000; ++i) {
    HeadTrackingSample s;
    const float pick[] = {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -3.0f,
                          2.0f,
                          0.5f,
                          -1.0f};
    s.w = pick[rng() % std::size(pick)];
    s.x = std::uniform_real_distribution<float>(-1e6f, 1e6f)(rng);
    s.y = pick[rng() % std::size(pick)];
    s.z = std::uniform_real_distribution<float>(-2.5f, 2.5f)(rng);
    const size_t size = std::uniform_int_distribution<size_t>(0, 25)(rng);
    auto buffer = std::make_unique<char[]>(size == 0 ? 1 : size);
    size_t needed = 0;
    const uint32_t result = buildHeadTrackingReport(needed, size == 0 ? nullptr : buffer.get(), size, s);
    ASSERT_EQ(needed, kHeadTrackingReportSize);
    ASSERT_EQ(result, size >= kHeadTrackingReportSize ? err::Success : err::InvalidParameter);

    const size_t nameSize = std::uniform_int_distribution<size_t>(0, 70)(rng);
    auto nameBuffer = std::make_unique<char[]>(nameSize == 0 ? 1 : nameSize);
    std::string name(255, 'n');
    const size_t total = rng() % 300;
    const size_t offset = rng() % 300;
    const uint32_t pieceResult =
        buildPairedDevNamePiece(needed, nameBuffer.get(), nameSize, name.data(), total, offset);
    ASSERT_TRUE(pieceResult == err::Success || pieceResult == err::InvalidParameter);
  }
}

// The simulated headset takes whatever a host writes.
TEST(ProtocolRobustness, SimulatedHeadsetOverRandomReports) {
  std::mt19937 rng(4242);
  SimulatedHeadsetState state;
  state.pairedDeviceName = std::string(130, 'p');
  SimulatedHeadset headset(0x1F48, state);
  for (int i = 0; i < kIterations / 4; ++i) {
    size_t size = 0;
    auto report = randomReport(rng, size);
    std::vector<uint8_t> reply;
    const auto* bytes = reinterpret_cast<const uint8_t*>(report.get());
    const uint32_t get = headset.getFeature(size == 0 ? nullptr : bytes, size, reply);
    ASSERT_TRUE(get == err::Success || get == err::InvalidFunction || get == err::InvalidParameter) << get;
    if (get == err::Success) {
      ASSERT_FALSE(reply.empty());
      ASSERT_EQ(reply[0], bytes[0]);
      ASSERT_LE(reply.size(), 64u);
    }
    const uint32_t set = headset.setFeature(size == 0 ? nullptr : bytes, size);
    ASSERT_TRUE(set == err::Success || set == err::InvalidFunction || set == err::InvalidParameter) << set;
  }
}

}  // namespace
}  // namespace KW
