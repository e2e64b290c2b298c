#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "apo/src/zp_sysconfig/system_data.h"

namespace {

SystemData threePairs() {
  SystemData d;
  std::memcpy(d.tag, "ZP3D", 4);
  d.name = "test";
  d.tableA = {0, 1, 2};
  d.tableB = {3, 4, 5};
  d.hrirLength = kHrirLength;
  d.left.assign(3 * kHrirLength, 0.0f);
  d.right.assign(3 * kHrirLength, 0.0f);
  for (int i = 0; i < 3; ++i) {
    d.left[i * kHrirLength] = float(i + 1);
    d.right[i * kHrirLength + 1] = -float(i + 1);
  }
  d.triangles.push_back({{1, 2, 3}, {1, 0, 0, 0, 1, 0, 0, 0, 1}});
  d.text = "made by a test";
  return d;
}

TEST(SystemData, RoundTripAndByteLayout) {
  const SystemData d = threePairs();
  const auto bytes = serializeSystemData(d);
  // tag 4, n 1, name 4, N 4, tables 24, spare 4, L 4, pairs, T 4, triangle 48, M 4, text
  const size_t pairsAt = 4 + 1 + 4 + 4 + 24 + 4 + 4;
  ASSERT_EQ(bytes.size(), pairsAt + 3 * 2 * 4096 * 4 + 4 + 48 + 4 + d.text.size());
  EXPECT_EQ(bytes[4], 4);
  EXPECT_EQ(bytes[9], 3);  // N, little-endian
  EXPECT_EQ(bytes[pairsAt - 4], 0x00);
  EXPECT_EQ(bytes[pairsAt - 3], 0x10);  // 4096
  SystemData back;
  std::string error;
  ASSERT_TRUE(parseSystemData(bytes.data(), bytes.size(), back, error)) << error;
  EXPECT_EQ(back.name, "test");
  EXPECT_EQ(back.pairCount(), 3);
  EXPECT_EQ(back.left[2 * kHrirLength], 3.0f);
  EXPECT_EQ(back.right[kHrirLength + 1], -2.0f);
  EXPECT_EQ(back.tableB, d.tableB);
  EXPECT_EQ(back.text, d.text);
  ASSERT_EQ(back.nodes.size(), 1u);
}

// The reader copies each response only up to its last non-zero byte and
// leaves the rest of the store as allocated: every tap must still be the
// file's, bit for bit, for a set small enough for the heap and one large
// enough for pages of its own; and the used length counts a trailing -0.0 as
// zero, as it does a +0.0.
TEST(SystemData, EveryTapReadsBackAsStored) {
  for (const int pairs : {3, 80}) {
    SystemData d = threePairs();
    d.tableA.assign(pairs, 0.0f);
    d.tableB.assign(pairs, 1.0f);
    d.left.assign(uint64_t(pairs) * kHrirLength, 0.0f);
    d.right.assign(uint64_t(pairs) * kHrirLength, 0.0f);
    for (int i = 0; i < pairs; ++i) {
      float* l = &d.left[uint64_t(i) * kHrirLength];
      float* r = &d.right[uint64_t(i) * kHrirLength];
      for (int k = 0; k < 200 + i; ++k) l[k] = 0.001f * float(k + 1);
      l[700] = -0.0f;  // after its last value
      r[3] = 1.0f;
      r[5] = 1e-40f;   // a subnormal: bits set in the low bytes only
    }
    d.right[uint64_t(pairs - 1) * kHrirLength + kHrirLength - 1] = 0.5f;  // the very last tap
    const auto bytes = serializeSystemData(d);
    SystemData back;
    std::string error;
    ASSERT_TRUE(parseSystemData(bytes.data(), bytes.size(), back, error)) << error;
    ASSERT_EQ(back.left.size(), d.left.size());
    EXPECT_EQ(std::memcmp(back.left.data(), d.left.data(), d.left.size() * sizeof(float)), 0) << pairs;
    EXPECT_EQ(std::memcmp(back.right.data(), d.right.data(), d.right.size() * sizeof(float)), 0) << pairs;
    EXPECT_EQ(back.usedLength, kHrirLength) << pairs;
    // Without the last tap the longest response is the left one of the last pair.
    d.right[uint64_t(pairs - 1) * kHrirLength + kHrirLength - 1] = 0.0f;
    const auto shorter = serializeSystemData(d);
    ASSERT_TRUE(parseSystemData(shorter.data(), shorter.size(), back, error)) << error;
    EXPECT_EQ(back.usedLength, uint32_t(200 + pairs - 1)) << pairs;
    EXPECT_TRUE(std::signbit(back.left[700])) << pairs;
  }
}

TEST(SystemData, TrailingTextIsOptionalAndBounded) {
  SystemData d = threePairs();
  d.text.clear();
  auto bytes = serializeSystemData(d);
  bytes.resize(bytes.size() - 4);  // no M at all
  SystemData back;
  std::string error;
  ASSERT_TRUE(parseSystemData(bytes.data(), bytes.size(), back, error)) << error;
  EXPECT_EQ(back.text, "");
  const int32_t big = 2000;
  const auto* p = reinterpret_cast<const uint8_t*>(&big);
  bytes.insert(bytes.end(), p, p + 4);
  bytes.resize(bytes.size() + 2000, 'x');
  ASSERT_TRUE(parseSystemData(bytes.data(), bytes.size(), back, error)) << error;
  EXPECT_EQ(back.text, "");
}

TEST(SystemData, MalformedFilesAreRejected) {
  const auto good = serializeSystemData(threePairs());
  struct Case {
    const char* what;
    size_t offset;  // where to write
    int32_t value;
    size_t truncateTo;  // 0: keep the size
  };
  const size_t lAt = 4 + 1 + 4 + 4 + 24 + 4;
  const size_t tAt = lAt + 4 + 3 * 2 * 4096 * 4;
  const Case cases[] = {
      {"N zero", 9, 0, 0},
      {"N negative", 9, -5, 0},
      {"N huge", 9, 0x7fffffff, 0},
      {"L 512", lAt, 512, 0},
      {"T zero", tAt, 0, 0},
      {"T huge", tAt, 1 << 28, 0},
      {"index 0", tAt + 4, 0, 0},
      {"index 4", tAt + 8, 4, 0},
      {"truncated in pairs", 0, 0, lAt + 1000},
      {"truncated in triangles", 0, 0, tAt + 20},
      {"truncated in header", 0, 0, 3},
  };
  for (const Case& c : cases) {
    auto bytes = good;
    if (c.truncateTo != 0) {
      bytes.resize(c.truncateTo);
    } else {
      std::memcpy(&bytes[c.offset], &c.value, 4);
    }
    SystemData out;
    std::string error;
    EXPECT_FALSE(parseSystemData(bytes.data(), bytes.size(), out, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(SystemData, AdjacencyAcrossSharedEdges) {
  SystemData d;
  d.triangles.push_back({{1, 2, 3}, {}});
  d.triangles.push_back({{2, 3, 4}, {}});
  buildTriangleAdjacency(d);
  EXPECT_EQ(d.nodes[0].neighbours[0], 1);
  EXPECT_EQ(d.nodes[0].neighbours[1], -1);
  EXPECT_EQ(d.nodes[0].neighbours[2], -1);
  EXPECT_EQ(d.nodes[1].neighbours[2], 0);
  EXPECT_EQ(d.nodes[1].neighbours[0], -1);
}

}  // namespace
