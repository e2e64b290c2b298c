#include "protocol/current_equalizer_data.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace KW {
namespace {

EqualizerData uniform(int16_t gain) {
  EqualizerData d;
  for (int16_t& b : d.bands) b = gain;
  return d;
}

TEST(CurrentEqualizerData, StartsAtZeroAndStoresOnlyChanges) {
  CurrentEqualizerData current;
  for (int16_t b : current.load().bands) EXPECT_EQ(b, 0);
  EXPECT_FALSE(current.storeIfChanged(uniform(0)));
  EXPECT_TRUE(current.storeIfChanged(uniform(3)));
  EXPECT_FALSE(current.storeIfChanged(uniform(3)));
  EXPECT_EQ(current.load().bands[9], 3);
  EXPECT_EQ(&currentEqualizerData(), &currentEqualizerData());
}

// A reader on one thread and writers on others never see a mix of two presets.
TEST(CurrentEqualizerData, ReadersNeverSeeTornBands) {
  CurrentEqualizerData current;
  std::atomic<bool> stop{false};
  std::thread writerA([&] {
    while (!stop) current.store(uniform(-12));
  });
  std::thread writerB([&] {
    while (!stop) current.storeIfChanged(uniform(12));
  });
  for (int i = 0; i < 20000; ++i) {
    const EqualizerData seen = current.load();
    for (int16_t b : seen.bands) ASSERT_EQ(b, seen.bands[0]);
  }
  stop = true;
  writerA.join();
  writerB.join();
}

}  // namespace
}  // namespace KW
