// Every codec reader over cut, mutated and random bytes, within a fixed budget:
// the bounded counterpart of the fuzz targets, run with every build.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "common/tests/codec_fuzz.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The error_code overload makes a missing folder yield no entries instead of throwing, so a reader
// without seeds shows up as an empty corpus in the test.
std::vector<Bytes> seeds(std::string_view reader) {
  std::vector<Bytes> out;
  const std::filesystem::path folder = std::filesystem::path(KW_CODEC_CORPUS) / std::string(reader);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::ifstream in(entry.path(), std::ios::binary);
    out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return out;
}

// An exact-size heap copy, so that a read past the end is seen.
std::string run(std::string_view reader, const Bytes& bytes, size_t length) {
  // For length 0 this still gives a non-null pointer, and memcpy is skipped because an empty
  // vector's data() may be null.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[length]);
  if (length) std::memcpy(copy.get(), bytes.data(), length);
  return kwfuzz::runCodecReader(reader, copy.get(), length);
}

TEST(CodecRobustnessTest, EveryReaderSurvivesCutMutatedAndRandomBytes) {
  // The fixed seed makes each run use the same random sequence, so a failing round can be
  // repeated.
  std::mt19937 rng(7);
  for (std::string_view reader : kwfuzz::codecReaderNames()) {
    SCOPED_TRACE(std::string(reader));
    const std::vector<Bytes> corpus = seeds(reader);
    EXPECT_FALSE(corpus.empty()) << "every reader has seeds";
    for (const Bytes& seed : corpus) {
      for (size_t length = 0; length <= seed.size(); ++length) {
        ASSERT_EQ(run(reader, seed, length), "") << "seed cut to " << length;
      }
      // An empty seed is skipped: the index below would be taken modulo 0.
      for (int round = 0; round < 300 && !seed.empty(); ++round) {
        Bytes mutated = seed;
        for (int flips = 1 + static_cast<int>(rng() % 4); flips > 0; --flips) {
          mutated[rng() % mutated.size()] = static_cast<uint8_t>(rng());
        }
        ASSERT_EQ(run(reader, mutated, mutated.size()), "") << "mutation round " << round;
      }
    }
    for (int round = 0; round < 300; ++round) {
      Bytes garbage(rng() % 600);
      // About a quarter of the bytes are forced to zero, which makes small little-endian lengths
      // more likely than uniform bytes would.
      for (auto& b : garbage) b = static_cast<uint8_t>(rng() % 4 == 0 ? 0 : rng());
      ASSERT_EQ(run(reader, garbage, garbage.size()), "") << "random round " << round;
    }
  }
}

TEST(CodecRobustnessTest, UnknownReaderIsReported) {
  // Null data is fine here, as the lookup fails before it is used.
  EXPECT_NE(kwfuzz::runCodecReader("no_such_reader", nullptr, 0), "");
}

}  // namespace
