// The message layer under load, with a raw Unix-socket ping-pong of the same
// size measured in the same run as the floor:
//   - round trip of a 23-byte message, client -> server -> client (p50, p99),
//     with the answer read by the waiting asker and handed over by the read thread;
//   - fan-out: one server pushing 23-byte messages at 1 kHz to 63 clients
//     (deliveries per second, worst lag from send to receipt);
//   - throughput of 65533-byte messages, client to server;
//   - CPU time of a server holding 63 silent clients (near zero: no polling).
//
//   kwipc-bench [seconds-per-phase]   (default 3; the idle phase takes 10)
#include <sys/socket.h>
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
#include <vector>

#include "common/msg_ipc.h"

namespace {

using Clock = std::chrono::steady_clock;
// The phases run one after another in this process, so each can start its own server under the
// same id. Server and clients have to use the same number to meet.
constexpr uint32_t kServerId = 77;
constexpr size_t kSmall = 23 - 2;  // data bytes behind the two header bytes: 23-byte messages

// Steady-clock time as a plain integer, so that it can travel inside a message. Sender and
// receiver share this process and its clock, which makes the difference of two readings a true
// lag.
int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// CPU time of the whole process, summed over its threads, so the clients' work is counted along
// with the server's.
double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Nearest-rank lookup on a sorted private copy; the caller's samples keep their order. With 150
// samples, p = 0.99 gives 148.5, cut to index 148; the clamp keeps p = 1 inside the vector.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
}

// Counts events and lets a thread wait for a number of them.
class Counter {
 public:
  void add(uint64_t n = 1) {
    std::lock_guard lock(m_);
    count_ += n;
    cv_.notify_all();
  }
  // The count is never reset, so targets are cumulative totals. The predicate is checked under the
  // lock before sleeping, so events added before the call are not missed. Returns false when the
  // time runs out first.
  bool waitFor(uint64_t target, int ms = 10000) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return count_ >= target; });
  }
  uint64_t value() {
    std::lock_guard lock(m_);
    return count_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  uint64_t count_ = 0;
};

class Echo : public KW::IMsgIpcCallback {
 public:
  explicit Echo(KW::MsgIpcServer& s) : server_(s) {}
  // A plain bool read in the message callback, so it has to be set before the server starts.
  bool echo = true;
  Counter connected, received;
  std::atomic<uint64_t> bytes{0};
  void onMessageReceived(uint32_t id, uint8_t type, uint8_t op, const char* data, size_t size) override {
    // Added before the count goes up: whoever has waited for n messages then finds the bytes of
    // all n in the total.
    bytes += size;
    if (echo) server_.send(id, type, op, data, size);
    received.add();
  }
  void onClientConnected(uint32_t) override { connected.add(); }
  void onClientDisconnected(uint32_t, uint32_t, uint32_t) override {}
  void onIpcError(uint32_t, uint32_t, uint32_t) override {}

 private:
  KW::MsgIpcServer& server_;
};

class Receiver : public KW::IMsgIpcCallback {
 public:
  Counter connected, received;
  std::atomic<int64_t> worstLagNs{0};
  void onMessageReceived(uint32_t, uint8_t, uint8_t, const char* data, size_t size) override {
    // The first eight data bytes are taken as the send time; memcpy is used because the data need
    // not be aligned. Round-trip payloads are all zeros, so the lag computed there means nothing,
    // and only the fan-out reads it.
    if (size >= sizeof(int64_t)) {
      int64_t sent;
      std::memcpy(&sent, data, sizeof sent);
      const int64_t lag = nowNs() - sent;
      int64_t worst = worstLagNs.load();
      // Raises the maximum without a lock. A failed exchange reloads the current value into worst,
      // so the loop ends as soon as a lag at least as large is already stored.
      while (lag > worst && !worstLagNs.compare_exchange_weak(worst, lag)) {
      }
    }
    received.add();
  }
  void onClientConnected(uint32_t) override { connected.add(); }
  void onClientDisconnected(uint32_t, uint32_t, uint32_t) override {}
  void onIpcError(uint32_t, uint32_t, uint32_t) override {}
};

struct Clients {
  // Declared before the clients so that it is destroyed after them: each client holds a raw
  // pointer to its receiver. The unique_ptr keeps that address fixed while the vector grows.
  std::vector<std::unique_ptr<Receiver>> receivers;
  std::vector<std::unique_ptr<KW::MsgIpcClient>> clients;
  bool connect(size_t n) {
    for (size_t i = 0; i < n; ++i) {
      receivers.push_back(std::make_unique<Receiver>());
      clients.push_back(std::make_unique<KW::MsgIpcClient>());
      clients.back()->connect(kServerId, receivers.back().get());
      // Clients join one at a time, each given up to 10 s to report its connection. The result of
      // connect itself is not looked at; a failure shows up as this wait running out.
      if (!receivers.back()->connected.waitFor(1)) return false;
    }
    return true;
  }
  ~Clients() {
    for (auto& c : clients) c->disconnect();
  }
};

// The round trip's p50 in microseconds (0 when it could not be measured).
// The asker either reads its answer itself while it waits, or, as a client
// that never waits does, is woken by the read thread that received it.
double roundTrip(double seconds, bool askerReads) {
  KW::MsgIpcServer server;
  Echo echo(server);
  server.start(kServerId, &echo);
  // Declared after the server and its callback, so on return the clients disconnect before either
  // of those is destroyed.
  Clients one;
  if (!one.connect(1)) {
    std::printf("round trip: connect failed\n");
    return 0;
  }
  std::vector<double> us;
  char payload[kSmall] = {};
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  // Starts at 1 because the receiver's count is cumulative: round i is over once i answers have
  // arrived in all.
  for (uint64_t i = 1; Clock::now() < end; ++i) {
    const auto t0 = Clock::now();
    Counter& received = one.receivers[0]->received;
    if (askerReads) {
      if (one.clients[0]->sendAndWait(113, 2, payload, sizeof payload, [&] { return received.value() >= i; },
                                      10000) != 0)
        break;
    } else {
      one.clients[0]->send(113, 2, payload, sizeof payload);
      if (!received.waitFor(i)) break;
    }
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  std::printf("round trip, 23-byte message, %s\n"
              "                                  p50 %8.1f us   p99 %8.1f us   (%zu round trips)\n",
              askerReads ? "the asker reading its answer while it waits:"
                         : "the read thread handing the answer to the asker:",
              percentile(us, 0.5), percentile(us, 0.99), us.size());
  server.stop();
  return percentile(us, 0.5);
}

// The floor's p50 in microseconds (0 when it could not be measured).
double rawPingPong(double seconds) {
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return 0;
  std::atomic<bool> stop{false};
  std::thread peer([&] {
    char buf[23];
    while (!stop) {
      // A stream socket may hand over part of a message; MSG_WAITALL holds the read until all 23
      // bytes are in. A short result means the other end was shut down or the read failed.
      if (::recv(sv[1], buf, sizeof buf, MSG_WAITALL) != sizeof buf) break;
      ::send(sv[1], buf, sizeof buf, MSG_NOSIGNAL);
    }
  });
  std::vector<double> us;
  char buf[23] = {};
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    const auto t0 = Clock::now();
    ::send(sv[0], buf, sizeof buf, MSG_NOSIGNAL);
    if (::recv(sv[0], buf, sizeof buf, MSG_WAITALL) != sizeof buf) break;
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  // The flag alone can't wake a peer blocked in recv; the shutdown does, by ending its read. Both
  // must come before the join, and the descriptors are closed only once the thread has stopped
  // using them.
  stop = true;
  ::shutdown(sv[0], SHUT_RDWR);
  peer.join();
  ::close(sv[0]);
  ::close(sv[1]);
  std::printf("raw AF_UNIX ping-pong, 23 bytes: p50 %8.1f us   p99 %8.1f us   (floor)\n", percentile(us, 0.5),
              percentile(us, 0.99));
  return percentile(us, 0.5);
}

void fanOut(double seconds) {
  KW::MsgIpcServer server;
  Echo sink(server);
  sink.echo = false;
  server.start(kServerId, &sink);
  Clients all;
  if (!all.connect(63)) return (void)std::printf("fan-out: connect failed\n");
  std::vector<uint32_t> ids(server.clientCount());
  for (uint32_t i = 0; i < ids.size(); ++i) server.clientIdAt(&ids[i], i);
  char payload[kSmall] = {};
  uint64_t sent = 0;
  const auto start = Clock::now();
  auto next = start;
  while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
    // Stamped once per round, so the lag of a client late in the list includes the time spent
    // sending to those before it.
    const int64_t t = nowNs();
    std::memcpy(payload, &t, sizeof t);
    for (uint32_t id : ids)
      if (server.send(id, 113, 2, payload, sizeof payload, 500) == 0) ++sent;
    // Advances from the planned time, not from now, so the delays of single rounds don't add up.
    // After a slow round the sleep returns at once until the schedule is caught up.
    next += std::chrono::milliseconds(1);
    std::this_thread::sleep_until(next);
  }
  uint64_t delivered = 0;
  int64_t worst = 0;
  for (auto& r : all.receivers) {
    // Each client's share of the accepted sends: 189000 sends to 63 clients make 3000 each. A
    // client that stays below it costs the full 2 s, which also counts in the elapsed time.
    r->received.waitFor(sent / ids.size(), 2000);
    delivered += r->received.value();
    worst = std::max(worst, r->worstLagNs.load());
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("fan-out to %zu clients at 1 kHz:  %10.0f deliveries/s   worst lag %8.1f us   (%llu of %llu delivered)\n",
              ids.size(), delivered / elapsed, worst / 1e3, static_cast<unsigned long long>(delivered),
              static_cast<unsigned long long>(sent));
  server.stop();
}

void throughput(double seconds) {
  KW::MsgIpcServer server;
  Echo sink(server);
  sink.echo = false;
  server.start(kServerId, &sink);
  Clients one;
  if (!one.connect(1)) return (void)std::printf("throughput: connect failed\n");
  const std::vector<char> payload(65533, 'x');
  uint64_t sent = 0;
  const auto start = Clock::now();
  while (Clock::now() - start < std::chrono::duration<double>(seconds))
    if (one.clients[0]->send(1, 2, payload.data(), payload.size()) == 0) ++sent;
  // The clock stops only after the server has received what was sent, so messages still under way
  // don't inflate the rate.
  sink.received.waitFor(sent);
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("throughput, 65533-byte messages: %8.1f MB/s   (%llu messages)\n", sink.bytes / elapsed / 1e6,
              static_cast<unsigned long long>(sent));
  server.stop();
}

void idle() {
  KW::MsgIpcServer server;
  Echo sink(server);
  server.start(kServerId, &sink);
  Clients all;
  if (!all.connect(63)) return (void)std::printf("idle: connect failed\n");
  // Lets the work of connecting die down before the first CPU reading.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const double cpu0 = cpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const double cpu = cpuSeconds() - cpu0;
  // CPU seconds over 10 s, times 100 for percent, comes to a factor of 10: 0.02 s is 0.2 % of a
  // core.
  std::printf("idle, server and 63 silent clients for 10 s: %.4f s CPU (%.3f %% of one core)\n", cpu, cpu * 10);
  server.stop();
}

}  // namespace

int main(int argc, char** argv) {
  // Text that isn't a number gives 0: the timed loops then take no samples, the percentiles are 0
  // and the comparison with the floor is left out.
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  char templ[] = "/tmp/kwipc-bench-XXXXXX";
  const std::string dir = ::mkdtemp(templ);
  ::setenv("KW_IPC_DIR", dir.c_str(), 1);
  (void)roundTrip(seconds, false);
  // This variant is the one compared with the floor, since in the raw ping-pong too the asking
  // thread reads its own answer.
  const double message = roundTrip(seconds, true);
  const double floor = rawPingPong(seconds);
  if (message > 0 && floor > 0)
    std::printf("round trip against the floor:    %.2fx at p50   (aim: 1.5x or less)\n", message / floor);
  fanOut(seconds);
  throughput(seconds);
  idle();
  std::filesystem::remove_all(dir);
  return 0;
}
