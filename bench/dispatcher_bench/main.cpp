// The service dispatcher pushing to its subscribers: deliveries per second and
// the subscribers' latency (p50, p99, worst), first with every client reading,
// then with clients that have stopped reading: one, for head-tracking samples
// (which the dispatcher merges), then four and eight for a kind of message that
// is never merged, so everything meant for the stalled clients piles up. The
// reading clients' p99 should stay under 50 ms and none of them be dropped.
//
//   dispatcher_bench [seconds-per-phase] [clients]    (default 3 s, 8 clients)
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "common/msg_ipc.h"
#include "server/device_manager.h"
#include "server/ipc_dispatcher.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint8_t kSampleType = 113;  // merged while waiting
constexpr uint8_t kNoticeType = 118;  // never merged
constexpr size_t kPayload = 1024;  // large enough to fill a stopped reader's socket quickly

// Stamps each push and measures its arrival; the two readings can be subtracted because sender and
// subscribers share one process and one steady clock.
int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// One client of the dispatcher that registers for a single data type, then either records the
// latency of each matching message or blocks its callback to act as a stopped reader.
class Subscriber : public KW::IMsgIpcCallback {
 public:
  Subscriber(bool stalls, uint8_t type) : stalls_(stalls), type_(type) {
    client.connect(srv::kServiceServerId, this);
    {
      // The predicate covers a connection reported before this wait begins, and the ten-second
      // limit keeps the bench from hanging. The lock is dropped before the send below.
      std::unique_lock lock(m_);
      cv_.wait_for(lock, std::chrono::seconds(10), [&] { return connected_; });
    }
    client.send(type_, 100, nullptr, 0);
  }
  // A callback may still be blocked on released_, so it is let go before disconnecting.
  // Disconnecting here, not in the member's destructor, matters because client is declared before
  // m_ and cv_ and would outlive them.
  ~Subscriber() override {
    release();
    client.disconnect();
  }
  void onMessageReceived(uint32_t, uint8_t type, uint8_t, const char* data, size_t size) override {
    if (type != type_ || size < sizeof(int64_t)) return;
    if (stalls_) {
      // Stops reading: the read thread waits here until the bench ends.
      std::unique_lock lock(m_);
      // Nothing resets released_, so after a release later messages return at once, still without
      // a sample.
      cv_.wait(lock, [&] { return released_; });
      return;
    }
    // The first eight bytes carry the push time that phase() wrote; memcpy avoids assuming that
    // data is aligned.
    int64_t sent;
    std::memcpy(&sent, data, sizeof sent);
    std::lock_guard lock(m_);
    latenciesUs_.push_back((nowNs() - sent) / 1e3);
  }
  void onClientConnected(uint32_t) override {
    std::lock_guard lock(m_);
    connected_ = true;
    cv_.notify_all();
  }
  void onClientDisconnected(uint32_t, uint32_t, uint32_t) override {
    std::lock_guard lock(m_);
    disconnected_ = true;
  }
  bool disconnected() {
    std::lock_guard lock(m_);
    return disconnected_;
  }
  void onIpcError(uint32_t, uint32_t, uint32_t) override {}
  // Hands over the samples and leaves the list empty, so each sample is counted in one phase at
  // most.
  std::vector<double> take() {
    std::lock_guard lock(m_);
    return std::exchange(latenciesUs_, {});
  }
  void release() {
    std::lock_guard lock(m_);
    released_ = true;
    cv_.notify_all();
  }

  KW::MsgIpcClient client;

 private:
  bool stalls_;
  uint8_t type_;
  // Guards the flags and samples below, shared by the callbacks and the bench's thread; stalls_
  // and type_ are set before connecting and never change.
  std::mutex m_;
  std::condition_variable cv_;
  bool connected_ = false, released_ = false, disconnected_ = false;
  std::vector<double> latenciesUs_;
};

void phase(const char* name, uint8_t type, srv::IpcDispatcher& dispatcher,
           std::vector<std::unique_ptr<Subscriber>>& readers, double seconds) {
  // Discards samples left from before this phase.
  for (auto& r : readers) r->take();
  std::vector<char> payload(kPayload, 'x');
  uint64_t pushes = 0;
  const auto start = Clock::now();
  auto next = start;
  while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
    // Stamped before notify, so the latency includes the time spent inside that call.
    const int64_t t = nowNs();
    std::memcpy(payload.data(), &t, sizeof t);
    dispatcher.notify(0, type, 2, payload.data(), payload.size());
    ++pushes;
    // The schedule advances from its own last value, not from now: after a slow notify the next
    // sleeps return at once until the rate is made up.
    next += std::chrono::microseconds(2000);  // 500 pushes a second
    std::this_thread::sleep_until(next);
  }
  // Gives messages still queued time to arrive before the samples are collected.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  std::vector<double> all;
  for (auto& r : readers) {
    auto l = r->take();
    all.insert(all.end(), l.begin(), l.end());
  }
  std::sort(all.begin(), all.end());
  // Truncates to an index in the sorted list: with 150 samples, p99 is index 148 and p50 index 75.
  auto pct = [&](double p) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, size_t(p * all.size()))]; };
  // Includes the 600 ms wait above: 1500 pushes in 3 s to 8 readers, all delivered, show about
  // 3333 deliveries/s, not 4000.
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  // The disconnected flag is never cleared, so a reader lost in one phase is counted again in
  // later phases of the same kind.
  const size_t dropped = static_cast<size_t>(
      std::count_if(readers.begin(), readers.end(), [](const auto& r) { return r->disconnected(); }));
  std::printf(
      "%-40s %9.0f deliveries/s   latency p50 %9.1f us   p99 %10.1f us   worst %10.1f us   (%zu of %llu)   "
      "readers dropped %zu\n",
      name, all.size() / elapsed, pct(0.5), pct(0.99), all.empty() ? 0.0 : all.back(), all.size(),
      static_cast<unsigned long long>(pushes * readers.size()), dropped);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  const size_t clients = argc > 2 ? static_cast<size_t>(std::atoi(argv[2])) : 8;
  char templ[] = "/tmp/kwdisp-bench-XXXXXX";
  const std::string dir = ::mkdtemp(templ);
  ::setenv("KW_IPC_DIR", dir.c_str(), 1);

  srv::NoDeviceManager devices;
  srv::IpcDispatcher dispatcher;
  dispatcher.setDeviceManager(&devices);
  dispatcher.setDataProvider(&devices);
  if (const uint32_t rc = dispatcher.start()) {
    std::printf("dispatcher did not start: %u\n", rc);
    return 1;
  }
  std::printf("%zu reading subscribers, 500 pushes/s of %zu bytes, %.0f s per phase\n", clients, kPayload, seconds);
  const struct {
    uint8_t type;
    const char* what;
    std::vector<size_t> stalledCounts;
  } kinds[] = {{kSampleType, "head-tracking samples (merged)", {1}}, {kNoticeType, "notices (never merged)", {4, 8}}};
  for (const auto& kind : kinds) {
    std::printf("\n%s, data type %d\n", kind.what, int(kind.type));
    // A subscriber's type is fixed at construction, so each kind gets new readers, kept through
    // all its phases.
    std::vector<std::unique_ptr<Subscriber>> readers;
    for (size_t i = 0; i < clients; ++i) readers.push_back(std::make_unique<Subscriber>(false, kind.type));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    phase("all clients reading:", kind.type, dispatcher, readers, seconds);
    for (size_t count : kind.stalledCounts) {
      // Scoped to one round, so the eight stalled clients replace the earlier four.
      std::vector<std::unique_ptr<Subscriber>> stalled;
      for (size_t i = 0; i < count; ++i) stalled.push_back(std::make_unique<Subscriber>(true, kind.type));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const std::string name = std::to_string(count) + " more clients stopped reading:";
      phase(name.c_str(), kind.type, dispatcher, readers, seconds);
      // Frees every blocked callback before the destructors start disconnecting clients one by
      // one.
      for (auto& s : stalled) s->release();
    }
  }
  std::printf("\ntarget: the reading clients' p99 under 50000 us and no reader dropped while clients stall\n");
  dispatcher.stop();
  std::filesystem::remove_all(dir);
  return 0;
}
