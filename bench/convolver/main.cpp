// Prints the partitioned convolver's time per block for a 4096-tap response and
// counts heap allocations in the steady state (expected: none).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "apo/src/zp_commondsp/convolver.h"
#include "apo/src/zp_commondsp/driver_eq.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::vector<float> noise(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-1, 1);
  std::vector<float> v(n);
  for (float& x : v) x = d(rng);
  return v;
}

void benchConvolver(uint64_t B, uint64_t L, int blocks) {
  PartitionedConvolver c(B);
  c.setImpulseResponse(noise(L, 1));
  auto x = noise(B, 2);
  std::vector<float> y(B);
  for (int i = 0; i < 50; ++i) c.process(x.data(), y.data());  // warm up
  const long before = g_allocations.load();
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < blocks; ++i) c.process(x.data(), y.data());
  const auto t1 = std::chrono::steady_clock::now();
  const long allocations = g_allocations.load() - before;
  const double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / blocks;
  const double budgetUs = 1e6 * double(B) / 48000.0;
  std::printf("convolver B %4llu L %llu (P %u): %8.2f us per block, %5.2f%% of the %.0f us budget, "
              "%ld allocations in %d blocks\n",
              (unsigned long long)B, (unsigned long long)L, c.P, us, 100.0 * us / budgetUs, budgetUs,
              allocations, blocks);
}

void benchSetResponse(uint64_t B, uint64_t L, int times) {
  PartitionedConvolver c(B);
  const auto h = noise(L, 3);
  c.setImpulseResponse(h);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < times; ++i) c.setImpulseResponse(h);
  const auto t1 = std::chrono::steady_clock::now();
  std::printf("setImpulseResponse B %llu L %llu: %8.2f us\n", (unsigned long long)B,
              (unsigned long long)L, std::chrono::duration<double, std::micro>(t1 - t0).count() / times);
}

void benchEqualiser(int blocks) {
  ZPDriverEq eq(48000, 480);
  std::vector<FilterConfig> list(8);
  for (size_t i = 0; i < list.size(); ++i) {
    list[i].type = 1;
    list[i].F0 = 100.0f * float(i + 1);
    list[i].QFactor = 1.0f;
    list[i].dBBoost = 3.0f;
  }
  eq.setFilters(list);
  auto io = noise(480, 4);
  const long before = g_allocations.load();
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < blocks; ++i) eq.process(io.data(), io.data());
  const auto t1 = std::chrono::steady_clock::now();
  std::printf("driver equaliser, 8 sections, 480 frames: %8.2f us per block, %ld allocations\n",
              std::chrono::duration<double, std::micro>(t1 - t0).count() / blocks,
              g_allocations.load() - before);
}

}  // namespace

int main() {
  const int blocks = 2000;
  for (uint64_t B : {256u, 480u, 512u, 1024u}) benchConvolver(B, 4096, blocks);
  benchSetResponse(480, 4096, 200);
  benchEqualiser(blocks);
  return 0;
}
