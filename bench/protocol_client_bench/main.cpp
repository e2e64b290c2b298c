// The service client (DataDispatcher), printing:
//   decoder throughput over an object that does nothing, messages per second
//   and allocations per message, for head tracking (113, 21 bytes), an
//   equalizer preset list (22, ~830 bytes) and a lighting preset list (18,
//   ~2 KB); head tracking should allocate nothing
//   a Get -> answer round trip through the client (request on this thread,
//   answer callback on the client's read thread, then this thread woken),
//   p50 and p99, sequential round trips per second and answers per second
//   with 32 requests in flight: for a one-byte answer (34) and the preset list
//   (22), against the fake service in this process and against the real
//   service on the device simulator
//   the same exchange as a raw AF_UNIX echo (the floor) and as a D-Bus method
//   call through a private dbus-daemon with sd-bus (the usual local IPC),
//   measured in the same run
//   aim: the client's small round trip within twice the raw echo and well
//   under D-Bus
//
//   protocol_client_bench [seconds-per-phase]    (default 2)
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "common/codec.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "protocol/data_dispatcher.h"
#include "protocol/testing/allocation_counter.h"
#include "protocol/testing/fake_service.h"
#include "protocol/tests/dispatcher_test_support.h"
#include "server/testing/maroven_process.h"
#include "tools/devsim/testing/devsim_process.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
// Drives every transport through the same harness: measure() takes a send and a wait function, so
// the echo, D-Bus and client figures are taken alike and can be compared. In the echo and client
// cases another thread counts answers under a mutex and wakes the sender; in the D-Bus case the
// sending thread processes the bus itself. The decoder run stands apart and hands its messages
// straight to the dispatcher. main sets up one peer after another, ends each before the next, and
// prints a line instead of figures when a peer does not come up.
constexpr size_t kSmallAnswer = 1;    // the bypass flag
constexpr size_t kListAnswer = 830;   // a profile id and five equalizer presets
constexpr size_t kRequestBytes = 80;  // a Get that names the profile
constexpr int kInFlight = 32;

// Takes the vector by value because it sorts it. The index is p times the size, cut down to a
// whole number: 200 samples at 0.99 give index 198. The min keeps p = 1 inside the vector.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// May be half filled: after a time-out measure() returns what it has, so perSecond stays 0 when
// the pipelined part did not finish.
struct Figures {
  std::vector<double> us;  // sequential round trips
  double perSecond = 0;    // answers per second with kInFlight outstanding
};

void print(const std::string& what, const Figures& f) {
  // The round trip rate comes from the mean, not the median, so slow outliers lower it: a mean of
  // 50 us prints as 20000 round trips/s.
  const double mean = f.us.empty() ? 0 : std::accumulate(f.us.begin(), f.us.end(), 0.0) / double(f.us.size());
  std::printf("  %-46s p50 %8.1f us  p99 %8.1f us  %8.0f round trips/s  %8.0f answers/s with %d in flight\n",
              what.c_str(), percentile(f.us, 0.5), percentile(f.us, 0.99), mean > 0 ? 1e6 / mean : 0.0, f.perSecond,
              kInFlight);
}

// Sequential exchanges for `seconds`, then pipelined ones: `send` starts one,
// `wait(n)` returns once n answers in all have come (false on a time-out).
Figures measure(double seconds, const std::function<void()>& send, const std::function<bool(uint64_t)>& wait) {
  Figures f;
  // Counts on through both parts, so whatever `wait` compares it with has to start at zero for
  // each call of measure().
  uint64_t answered = 0;
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    const auto t0 = Clock::now();
    send();
    if (!wait(++answered)) return f;
    f.us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  // Each sequential request has been answered by now, so the pipelined part starts with nothing
  // outstanding.
  uint64_t sent = answered;
  const auto start = Clock::now();
  const uint64_t first = answered;
  end = start + std::chrono::duration<double>(seconds);
  // Fills the window, then waits for one more answer. With 100 answered it sends until 132 are
  // out, waits for the 101st, and from then on sends one request per answer.
  while (Clock::now() < end) {
    while (sent < answered + kInFlight) send(), ++sent;
    if (!wait(++answered)) return f;
  }
  // Up to 31 requests are still out when the time is up. They are waited for and their time is
  // counted, since the rate below divides everything sent by the whole span.
  if (!wait(sent)) return f;
  f.perSecond = double(sent - first) / std::chrono::duration<double>(Clock::now() - start).count();
  return f;
}

// ---- decoder ------------------------------------------------------------------

std::u16string guid(int n) {
  // The last group lacks its twelfth digit, which n supplies. Just ten ids exist: guid(10) equals
  // guid(0). The lists use 0 to 6 for presets and 9 for the profile.
  std::u16string id = u"{6F9619FF-8B86-D011-B42D-00C04FC964F";
  id += char16_t(u'0' + n % 10);
  return id + u"}";
}

std::string equalizerList() {
  KW::EqualizerPresets list(5);
  for (size_t i = 0; i < list.size(); ++i) {
    list[i] = {};
    KW::setFieldText(list[i].id, guid(int(i)));
    KW::setFieldText(list[i].Name, u"PRESET " + std::u16string(1, char16_t(u'A' + i)));
  }
  // Scratch space well above the encoded size; the writer reports the bytes used in n and the
  // string is cut to that. A failed write returns an empty string, which shows as 0 bytes in the
  // table.
  std::string out(4096, '\0');
  size_t n = 0;
  if (KW::writeProfileEqualizerPresets(n, out.data(), out.size(), guid(9), list) != 0) return {};
  out.resize(n);
  return out;
}

std::string lightingList() {
  KW::LightingPresets list(7);
  for (size_t i = 0; i < list.size(); ++i) {
    list[i].setId(guid(int(i)));
    list[i].setName(u"LIGHT " + std::u16string(1, char16_t(u'A' + i)));
    list[i].setProductName(u"1F48");
    for (uint8_t g = 0; g < 3; ++g) {
      KW::LightingGroup group;
      group.group = g;
      // 7 presets with 3 groups of 10 keyframes make 210 keyframes, the bulk of this message. The
      // first value runs from 0 to 180 and so fits a byte.
      for (uint8_t k = 0; k < 10; ++k) group.keyframes.push_back({uint8_t(k * 20), 0, 255, 1, 1});
      list[i].groups.push_back(group);
    }
  }
  std::string out(16384, '\0');
  size_t n = 0;
  if (KW::writeProfileLightingPresets(n, out.data(), out.size(), guid(9), list) != 0) return {};
  out.resize(n);
  return out;
}

// Calls onMessageReceived directly on this thread, so neither a socket nor a thread switch is in
// the figures. The connection id 5 given to onClientConnected is the one the messages carry.
void decoderThroughput(double seconds) {
  auto pipe = std::make_unique<dispatchertest::FakePipeClient>();
  KW::DataDispatcher dispatcher(std::move(pipe));
  KW::IVelmoraCallbacks nothing;
  (void)dispatcher.addCallbacks(&nothing);
  dispatcher.onClientConnected(5);
  std::string headTracking(21, '\0');
  headTracking[0] = 0x05;
  headTracking[18] = 0x40;  // w = 1
  struct Row {
    const char* name;
    uint8_t type;
    uint8_t op;
    std::string payload;
  };
  const Row rows[] = {{"113 head tracking", 113, 2, headTracking},
                      {"22 equalizer presets", 22, 1, equalizerList()},
                      {"18 lighting presets", 18, 1, lightingList()}};
  std::printf("decoder, one object that does nothing:\n");
  for (const Row& row : rows) {
    // One message goes through before the clock starts, so that work done just for the first
    // message of a type is left out of the figures.
    dispatcher.onMessageReceived(5, row.type, row.op, row.payload.data(), row.payload.size());
    uint64_t messages = 0, allocations = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      // Allocations are summed per batch of 1000. The clock is read once per batch, which keeps
      // its cost out of the per-message time.
      KW::testing::AllocationWatch watch;
      for (int i = 0; i < 1000; ++i)
        dispatcher.onMessageReceived(5, row.type, row.op, row.payload.data(), row.payload.size());
      messages += 1000;
      allocations += watch.count();
    }
    // Measured anew because the last batch runs past `end`.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("  %-22s %5zu bytes  %11.0f messages/s  %6.2f allocations per message\n", row.name,
                row.payload.size(), double(messages) / elapsed, double(allocations) / double(messages));
  }
  // `nothing` is declared after the dispatcher and so destroyed before it; it has to be detached
  // first.
  dispatcher.detachCallbacks(&nothing);
}

// ---- raw AF_UNIX echo ------------------------------------------------------------

Figures rawEcho(double seconds, size_t answerBytes) {
  // This thread sends on sv[0] and the reader thread receives there; the peer thread holds sv[1].
  // If the pair cannot be made, the empty Figures print as zeros.
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return {};
  std::thread peer = kwplat::startThread([&] {
    // A stream socket keeps no message borders, and with 32 requests in flight several can lie in
    // the buffer together. Fixed sizes and MSG_WAITALL cut them apart again, 80 bytes at a time.
    std::vector<char> in(kRequestBytes), out(answerBytes, 'a');
    while (::recv(sv[1], in.data(), in.size(), MSG_WAITALL) == ssize_t(in.size()))
      if (::send(sv[1], out.data(), out.size(), MSG_NOSIGNAL) != ssize_t(out.size())) break;
  });
  // One reader thread hands answers to this thread, as the client's read thread does.
  std::mutex m;
  std::condition_variable cv;
  uint64_t answers = 0;
  std::thread reader = kwplat::startThread([&] {
    std::vector<char> in(answerBytes);
    while (::recv(sv[0], in.data(), in.size(), MSG_WAITALL) == ssize_t(in.size())) {
      // The count changes under the lock that the waiting thread holds while it tests it, so a
      // wake-up cannot fall between its test and its sleep.
      std::lock_guard lock(m);
      ++answers;
      cv.notify_all();
    }
  });
  const std::vector<char> request(kRequestBytes, 'r');
  Figures f = measure(
      seconds, [&] { (void)::send(sv[0], request.data(), request.size(), MSG_NOSIGNAL); },
      [&](uint64_t n) {
        std::unique_lock lock(m);
        // The predicate is tested before sleeping, so an answer that came before the wait counts
        // at once. After 10 s without the n-th answer this returns false and measure() gives up.
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return answers >= n; });
      });
  ::shutdown(sv[0], SHUT_RDWR);
  ::shutdown(sv[1], SHUT_RDWR);
  // The shutdowns above make both blocked recv calls return, which ends the two loops; without
  // them the joins would hang. The descriptors are closed after the joins, when no thread uses
  // them any more.
  peer.join();
  reader.join();
  ::close(sv[0]);
  ::close(sv[1]);
  return f;
}

// ---- D-Bus through a private bus ---------------------------------------------------

constexpr char kBusName[] = "org.kwbench.Echo";

// Answers with as many filler bytes as userdata says, not with the request's own bytes. The
// request array is still read, so its decoding is part of the measured call.
int echoMethod(sd_bus_message* call, void* userdata, sd_bus_error*) {
  const void* data = nullptr;
  size_t size = 0;
  if (int r = sd_bus_message_read_array(call, 'y', &data, &size); r < 0) return r;
  const std::vector<char> answer(*static_cast<size_t*>(userdata), 'a');
  sd_bus_message* reply = nullptr;
  int r = sd_bus_message_new_method_return(call, &reply);
  // Each step runs if the one before succeeded, and the first error is returned for sd-bus to
  // report to the caller. The unref drops this function's own reference either way, and accepts
  // null when no reply was made.
  if (r >= 0) r = sd_bus_message_append_array(reply, 'y', answer.data(), answer.size());
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

// Both signatures are "ay", a byte array. The unprivileged flag opens the method to every caller
// on the bus; without it sd-bus checks the caller's privileges.
const sd_bus_vtable kEchoTable[] = {SD_BUS_VTABLE_START(0),
                                    SD_BUS_METHOD("Echo", "ay", "ay", echoMethod, SD_BUS_VTABLE_UNPRIVILEGED),
                                    SD_BUS_VTABLE_END};

// The caller owns the connection. The address and the bus client role have to be set before the
// start: the role makes sd-bus register with the daemon, which names and routed calls need. On
// failure the half-made object is released.
sd_bus* openBus(const std::string& address) {
  sd_bus* bus = nullptr;
  if (sd_bus_new(&bus) < 0) return nullptr;
  if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0) {
    sd_bus_unref(bus);
    return nullptr;
  }
  return bus;
}

// Owns the daemon process, from the constructor to the SIGTERM in the destructor, but not the
// folder, which goes with main's root.
struct PrivateBus {
  std::string dir, address;
  pid_t pid = -1;
  explicit PrivateBus(const std::string& root) : dir(root + "/dbus") {
    fs::create_directory(dir);
    address = "unix:path=" + dir + "/bus";
    // The system's session bus set-up on a socket of our own.
    kwplat::SpawnRequest r;
    r.program = "/usr/bin/dbus-daemon";
    // --nofork keeps the daemon in the process spawned here, so pid is the right one to signal and
    // to wait for.
    r.args = {"--session", "--address=" + address, "--nofork", "--nopidfile"};
    r.stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    r.stderrFd = r.stdoutFd;
    // A pid of -1 stands for no daemon: the wait below, the destructor and up() all test for it.
    if (kwplat::spawnProcess(r, &pid) != 0) pid = -1;
    ::close(r.stdoutFd);
    // The socket appears some time after the spawn. This polls for it for about 5 s (500 times 10
    // ms); up() then tells whether it came.
    for (int i = 0; i < 500 && pid > 0 && !fs::exists(dir + "/bus"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~PrivateBus() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      // Waiting after the signal reaps the daemon, so it is gone before main removes its folder.
      int code = 0;
      (void)kwplat::waitProcess(pid, code);
    }
  }
  bool up() const { return pid > 0 && fs::exists(dir + "/bus"); }
};

// Server and caller each open their own connection and use it on one thread, since an sd-bus
// connection must not be shared between threads. A call therefore passes through the daemon both
// ways, as between two programs.
Figures dbusCall(double seconds, const std::string& address, size_t answerBytes) {
  std::atomic<bool> stop{false}, ready{false};
  // The method handler gets this variable's address as its userdata, so it has to live until the
  // server thread is joined.
  size_t answerSize = answerBytes;
  std::thread server = kwplat::startThread([&] {
    sd_bus* bus = openBus(address);
    if (!bus) return;
    sd_bus_slot* slot = nullptr;
    if (sd_bus_request_name(bus, kBusName, 0) >= 0 &&
        sd_bus_add_object_vtable(bus, &slot, "/bench", kBusName, kEchoTable, &answerSize) >= 0) {
      // Set once both the name and the object exist; a call sent earlier would be answered with an
      // error.
      ready = true;
      while (!stop) {
        const int r = sd_bus_process(bus, nullptr);
        if (r < 0) break;
        // Zero means nothing was left to process. The wait ends after 50 ms at the latest, so the
        // loop notices `stop` without a message arriving.
        if (r == 0) (void)sd_bus_wait(bus, 50000);
      }
    }
    sd_bus_slot_unref(slot);
    sd_bus_flush_close_unref(bus);
  });
  for (int i = 0; i < 500 && !ready; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  Figures f;
  if (sd_bus* bus = openBus(address); bus && ready) {
    const std::vector<char> request(kRequestBytes, 'r');
    // A method call is one exchange; in flight, the calls go out asynchronously
    // and their replies are counted as they come.
    uint64_t answers = 0;
    // Runs inside sd_bus_process on the measuring thread, which is why `answers` needs neither a
    // lock nor an atomic.
    auto onReply = [](sd_bus_message*, void* userdata, sd_bus_error*) {
      ++*static_cast<uint64_t*>(userdata);
      return 0;
    };
    // The caller owns the returned message. sd_bus_call_async takes its own reference, so the
    // sender drops this one straight after the call.
    auto newCall = [&] {
      sd_bus_message* m = nullptr;
      (void)sd_bus_message_new_method_call(bus, &m, kBusName, "/bench", kBusName, "Echo");
      (void)sd_bus_message_append_array(m, 'y', request.data(), request.size());
      return m;
    };
    f = measure(
        seconds,
        [&] {
          sd_bus_message* m = newCall();
          (void)sd_bus_call_async(bus, nullptr, m, onReply, &answers, 0);
          sd_bus_message_unref(m);
        },
        [&](uint64_t n) {
          // Replies are handled nowhere but in this loop, so waiting means processing the bus. A
          // positive result goes round again at once; zero sleeps for up to 100 ms, then the 10 s
          // limit is tested again.
          const auto until = Clock::now() + std::chrono::seconds(10);
          while (answers < n) {
            if (Clock::now() > until) return false;
            const int r = sd_bus_process(bus, nullptr);
            if (r < 0) return false;
            if (r == 0) (void)sd_bus_wait(bus, 100000);
          }
          return true;
        });
    sd_bus_flush_close_unref(bus);
  } else if (bus) {
    sd_bus_flush_close_unref(bus);
  }
  // Ends the server loop also when the caller could not connect; the join then makes sure nothing
  // uses the locals above.
  stop = true;
  server.join();
  return f;
}

// ---- the service client ----------------------------------------------------------

class Answers : public KW::IVelmoraCallbacks {
 public:
  // The callbacks arrive on the client's read thread. They ignore the content and just count, so
  // the figures hold the client's own work plus the wake-up.
  void onServiceConnected() override { bump(connected_); }
  void onCurrentUserProfileIdReceived(const std::u16string&) override { bump(profile_); }
  void onBypass3dSoundReceived(bool) override { bump(small_); }
  void onEqualizerPresetsReceived(const std::u16string&, const KW::EqualizerPresets&) override { bump(list_); }

  // Asks for a count of 1, so a connection made before the wait began is not missed.
  bool waitConnected() { return wait(connected_, 1, std::chrono::seconds(30)); }
  bool waitProfile() { return wait(profile_, 1, std::chrono::seconds(10)); }
  bool waitSmall(uint64_t n) { return wait(small_, n, std::chrono::seconds(10)); }
  bool waitList(uint64_t n) { return wait(list_, n, std::chrono::seconds(10)); }
  // Lets one object serve two calls of measure(), each counting from zero. The connection and
  // profile counts stay, as they describe the client and not a run.
  void reset() {
    std::lock_guard lock(m_);
    small_ = list_ = 0;
  }

 private:
  void bump(uint64_t& counter) {
    std::lock_guard lock(m_);
    ++counter;
    cv_.notify_all();
  }
  // The counter is passed by reference because the predicate has to read its current value, under
  // the lock, after each wake-up.
  bool wait(const uint64_t& counter, uint64_t n, std::chrono::seconds timeout) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, timeout, [&] { return counter >= n; });
  }
  std::mutex m_;
  std::condition_variable cv_;
  uint64_t connected_ = 0, profile_ = 0, small_ = 0, list_ = 0;
};

bool clientRoundTrips(double seconds, const std::string& against) {
  KW::DataDispatcher dispatcher(std::make_unique<KW::MsgIpcClient>());
  Answers answers;
  (void)dispatcher.addCallbacks(&answers);
  bool ok = answers.waitConnected();
  if (ok) {
    // The preset list request below takes no profile argument, so the current profile is fetched
    // first.
    dispatcher.requestCurrentUserProfileId();
    ok = answers.waitProfile();
  }
  if (!ok) {
    std::printf("  %s: no connection or no current profile\n", against.c_str());
  } else {
    Figures small = measure(
        seconds, [&] { dispatcher.requestBypass3dSound(); }, [&](uint64_t n) { return answers.waitSmall(n); });
    print("client, " + against + ", Get 34 (1-byte answer):", small);
    // A preset list counted before this point would let the first waits of the next run return too
    // early.
    answers.reset();
    Figures list = measure(
        seconds, [&] { dispatcher.requestEqualizerPresets(); }, [&](uint64_t n) { return answers.waitList(n); });
    print("client, " + against + ", Get 22 (preset list):", list);
  }
  // `answers` is destroyed before the dispatcher, so it has to be detached while both exist.
  dispatcher.detachCallbacks(&answers);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  decoderThroughput(seconds);

  char templ[] = "/tmp/protocol-bench-XXXXXX";
  const std::string root = ::mkdtemp(templ);
  std::printf("round trip, %zu-byte request (answer 1 byte / %zu bytes):\n", kRequestBytes, kListAnswer);
  print("raw AF_UNIX echo, 1-byte answer (floor):", rawEcho(seconds, kSmallAnswer));
  print("raw AF_UNIX echo, 830-byte answer (floor):", rawEcho(seconds, kListAnswer));
  {
    // The block ends the daemon before the next phase starts and before the root folder is
    // removed.
    PrivateBus bus(root);
    if (!bus.up()) {
      std::printf("  D-Bus: no private dbus-daemon\n");
    } else {
      print("D-Bus sd-bus method call, 1-byte answer:", dbusCall(seconds, bus.address, kSmallAnswer));
      print("D-Bus sd-bus method call, 830-byte answer:", dbusCall(seconds, bus.address, kListAnswer));
    }
  }
  {
    // The folder and the variable have to be in place before the service and the client are made,
    // so that both are set up with the same place.
    fs::create_directory(root + "/ipc");
    ::setenv("KW_IPC_DIR", (root + "/ipc").c_str(), 1);
    KW::testing::FakeService fake;
    if (fake.start() != 0)
      std::printf("  fake service did not start\n");
    else
      (void)clientRoundTrips(seconds, "fake service");
    fake.stop();
  }
  {
    kwsvc::testing::MarovenProcess service("protocol-bench");
    kwsim::testing::DevsimProcess devsim(KW_DEVSIM_PATH, service.root());
    // The tests run in order and stop at the first failure: a root folder, the simulator, then the
    // plugged headset. The service starts after that and finds the device already there.
    if (service.root().empty() || !devsim.start() || devsim.cli({"plug", "headset-1f48", "1-1", "hs1"}) != 0) {
      std::printf("  no device simulator\n");
    } else if (const std::string e = service.start(MAROVEN_PROGRAM, {"KW_DEVSIM_DIR=" + devsim.folder()});
               !e.empty()) {
      std::printf("  the service did not start: %s\n", e.c_str());
    } else {
      (void)clientRoundTrips(seconds, "Maroven on devsim");
      (void)service.quit();
    }
    // Reached from every branch, and after service.quit() where the service ran, so the simulator
    // outlasts its user.
    devsim.stop();
  }
  fs::remove_all(root);
  return 0;
}
