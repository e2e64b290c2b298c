/*
 * Runs registry calls from several threads at once against the fixture's hives and checks that no
 * write, update or change notice gets lost. Two tests start four writers, join them, and then
 * count what was stored. The other two pair a writer with a thread that waits for changes, through
 * an event descriptor or through a call that blocks. Flags shared between threads are atomics, and
 * each thread is joined before the final checks read its results.
 */
#include <atomic>
#include <thread>
#include <vector>

#include "registry_fixture.h"

namespace kwtest {
namespace {

uint32_t readDword(reg::Key k, std::u16string_view name) {
  uint32_t v = 0, size = 4;
  EXPECT_EQ(reg::queryValue(k, name, nullptr, reinterpret_cast<uint8_t*>(&v), &size), err::Success);
  return v;
}

TEST_F(RegistryTest, ThreadsWritingOneHiveLoseNothing) {
  constexpr int kThreads = 4, kValues = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      reg::UniqueKey k;
      std::u16string path = u"Software\\T";
      // One digit per thread gives the keys T0 to T3, so the threads share the hive but not a key.
      // This holds for up to ten threads.
      path.push_back(static_cast<char16_t>(u'0' + t));
      ASSERT_EQ(reg::createKey(reg::CurrentUser, path, reg::KeyAllAccess, k.put()), err::Success);
      for (int i = 0; i < kValues; ++i) {
        std::u16string name = u"V";
        // The two letters keep the names distinct: i = 25 gives VZa, i = 26 gives VAb and i = 39
        // gives VNb. A repeated name would overwrite a value and make the count below come out
        // short.
        name += static_cast<char16_t>(u'A' + i % 26);
        name += static_cast<char16_t>(u'a' + i / 26);
        auto b = reg::dwordBytes(static_cast<uint32_t>(i));
        ASSERT_EQ(reg::setValue(k.get(), name, reg::RegDword, b.data(), 4), err::Success);
      }
    });
  }
  for (auto& th : threads) th.join();
  reg::UniqueKey sw;
  ASSERT_EQ(reg::openKey(reg::CurrentUser, u"Software", reg::KeyRead, sw.put()), err::Success);
  // Counts every key under Software, so the test relies on the hive starting without others there.
  EXPECT_EQ(subkeys(sw.get()).size(), static_cast<size_t>(kThreads));
  for (auto& name : subkeys(sw.get())) {
    reg::UniqueKey k;
    ASSERT_EQ(reg::openKey(sw.get(), name, reg::KeyRead, k.put()), err::Success);
    reg::KeyInfo info;
    ASSERT_EQ(reg::queryInfoKey(k.get(), &info), err::Success);
    EXPECT_EQ(info.values, static_cast<uint32_t>(kValues));
  }
}

// Read, add one, write back: without a scope two threads may read the same value.
TEST_F(RegistryTest, ReadModifyWriteUnderAScopeLosesNoUpdate) {
  reg::Key k = create(reg::CurrentUser, u"Counter");
  setDword(k, u"N", 0);
  constexpr int kThreads = 4, kRounds = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([k] {
      for (int i = 0; i < kRounds; ++i) {
        // The scope opens before the read and is committed after the write, so the whole step from
        // n to n + 1 lies inside it. With the read outside, two threads could both read 7 and both
        // store 8.
        reg::TransactionScope scope(reg::CurrentUser);
        ASSERT_EQ(scope.status(), err::Success);
        uint32_t n = readDword(k, u"N") + 1;
        auto b = reg::dwordBytes(n);
        ASSERT_EQ(reg::setValue(k, u"N", reg::RegDword, b.data(), 4), err::Success);
        ASSERT_EQ(scope.commit(), err::Success);
      }
    });
  }
  for (auto& th : threads) th.join();
  // 4 threads of 25 rounds give 100; each lost update would leave the total one lower.
  EXPECT_EQ(readDword(k, u"N"), static_cast<uint32_t>(kThreads * kRounds));
}

TEST_F(RegistryTest, WatchesRearmedWhileOthersWriteEachFire) {
  reg::Key k = create(reg::LocalMachine, u"Render");
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    reg::UniqueKey w;
    ASSERT_EQ(reg::openKey(reg::LocalMachine, u"Render", reg::KeySetValue, w.put()), err::Success);
    uint32_t i = 0;
    while (!stop.load()) {
      // Counting up makes each write store a new value, not the same one again.
      auto b = reg::dwordBytes(++i);
      ASSERT_EQ(reg::setValue(w.get(), u"N", reg::RegDword, b.data(), 4), err::Success);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  EventFd ev;
  int fired = 0;
  for (int round = 0; round < 10; ++round) {
    // The watch is armed anew in each round, and the writer keeps going, so a change follows even
    // when one fell between two rounds.
    ASSERT_EQ(reg::notifyChangeKeyValue(k, true, reg::NotifyChangeLastSet, ev.fd()), err::Success);
    if (ev.wait(5000)) ++fired;
  }
  // Must come before the join, as the writer loops until it sees the flag.
  stop = true;
  writer.join();
  EXPECT_EQ(fired, 10);
}

TEST_F(RegistryTest, ASynchronousWatchReturnsAfterTheChange) {
  reg::UniqueKey k;
  ASSERT_EQ(reg::createKey(reg::LocalMachine, u"Sync", reg::KeyNotify | reg::KeySetValue, k.put()), err::Success);
  std::atomic<bool> returned{false};
  std::thread waiter([&] {
    // With no event descriptor and the last argument false, the call itself waits for the change,
    // so the flag is set only after it returns.
    EXPECT_EQ(reg::notifyChangeKeyValue(k.get(), false, reg::NotifyChangeLastSet, -1, false), err::Success);
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Nothing has been written yet, so a call that had already returned would have done so without a
  // change.
  EXPECT_FALSE(returned.load());
  // Keep changing until the waiter has armed its watch and seen a change.
  for (uint32_t i = 0; !returned.load() && i < 2500; ++i) {
    auto b = reg::dwordBytes(i);
    ASSERT_EQ(reg::setValue(k.get(), u"V", reg::RegDword, b.data(), 4), err::Success);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  waiter.join();
  EXPECT_TRUE(returned.load());
}

}  // namespace
}  // namespace kwtest
