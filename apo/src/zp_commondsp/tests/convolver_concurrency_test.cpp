#include <gtest/gtest.h>

#include <thread>

#include "apo/src/zp_commondsp/convolver.h"
#include "dsp_test_util.h"

namespace {

// Engines make their plans on several threads at once; each thread's convolver
// must still compute the right result.
TEST(ConvolverConcurrency, PlansMadeOnSeveralThreads) {
  const auto h = randomSignal(300, 11);
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 10; ++round) {
        PartitionedConvolver c(128 + 32 * t);
        c.setImpulseResponse(h);
        std::vector<float> x(c.B, 0.0f), y(c.B);
        x[0] = 1.0f;
        c.process(x.data(), y.data());
        if (std::abs(y[5] - h[5]) > 1e-5f) ++wrong;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
