// The two CRCs against the catalogue's check values and an independent
// implementation (Boost.CRC) on random data.
#include <boost/crc.hpp>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fwupdater/pellith/crc.h"

namespace {

// Runs two CRC classes through update, digest, value, finish and reset, and compares the results
// with fixed numbers and with Boost. Each test makes its own objects, so no register state passes
// between tests. digest returns 0 on success and an error code otherwise, while value reads the
// register directly. The array has no terminating zero, so sizeof gives exactly nine bytes.
const uint8_t kCheck[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

TEST(Crc, CheckValuesAreStoredLittleEndian) {
  Crc16x c16;
  c16.update(kCheck, sizeof kCheck);
  uint8_t d16[2] = {};
  ASSERT_EQ(c16.digest(d16, 2), 0u);
  EXPECT_EQ(d16[0], 0x3D);
  EXPECT_EQ(d16[1], 0xBB);

  Crc32x c32;
  c32.update(kCheck, sizeof kCheck);
  uint8_t d32[4] = {};
  ASSERT_EQ(c32.digest(d32, 4), 0u);
  // The register holds 0x0376E6E7 and is stored low byte first.
  EXPECT_EQ(std::vector<uint8_t>(d32, d32 + 4), (std::vector<uint8_t>{0xE7, 0xE6, 0x76, 0x03}));
  // Not the reflected CRC-32 of zlib, which gives CBF43926 for the same text.
  EXPECT_NE(c32.value(), 0xCBF43926u);
  EXPECT_EQ(c16.name(), u"CRC-X-16");
  EXPECT_EQ(c32.name(), u"CRC-X-32");
}

TEST(Crc, AgreesWithBoostOnRandomData) {
  std::mt19937 rng(42);
  for (int round = 0; round < 50; ++round) {
    std::vector<uint8_t> data(rng() % 3000);
    for (auto& b : data) b = uint8_t(rng());
    boost::crc_16_type ref16;
    // Width 32, start value all ones, no final XOR, and neither input nor output reflected.
    boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0, false, false> ref32;
    ref16.process_bytes(data.data(), data.size());
    ref32.process_bytes(data.data(), data.size());
    Crc16x c16;
    Crc32x c32;
    // Fed in uneven pieces: the register carries over between calls.
    size_t at = 0;
    while (at < data.size()) {
      // Each piece is 1 to 97 bytes, capped by what is left, so the loop always advances.
      const size_t n = std::min<size_t>(data.size() - at, 1 + rng() % 97);
      c16.update(data.data() + at, uint32_t(n));
      c32.update(data.data() + at, uint32_t(n));
      at += n;
    }
    EXPECT_EQ(c16.value(), ref16.checksum());
    EXPECT_EQ(c32.value(), ref32.checksum());
  }
}

TEST(Crc, EmptyInputFinishAndDigestBuffers) {
  Crc16x c16;
  Crc32x c32;
  // Filled with ones so that the zeros expected below must have been written by digest.
  uint8_t d[4] = {1, 1, 1, 1};
  ASSERT_EQ(c16.digest(d, 4), 0u);
  EXPECT_EQ(d[0], 0);
  EXPECT_EQ(d[1], 0);
  ASSERT_EQ(c32.digest(d, 4), 0u);
  EXPECT_EQ(std::vector<uint8_t>(d, d + 4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));

  EXPECT_EQ(c16.digest(d, 1), 8u);
  EXPECT_EQ(c16.digest(nullptr, 4), 87u);
  EXPECT_EQ(c32.digest(d, 3), 8u);

  // After finish both update calls are ignored; only reset lets the register move again.
  c16.update(kCheck, 4);
  const uint16_t frozen = c16.value();
  c16.finish();
  c16.update(kCheck + 4, 5);
  c16.updateByte(0x42);
  EXPECT_EQ(c16.value(), frozen);
  c16.reset();
  c16.update(kCheck, sizeof kCheck);
  EXPECT_EQ(c16.value(), 0xBB3D);
}

}  // namespace
