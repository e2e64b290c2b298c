// tracker-host: a host of the head-tracker provider library, run against a
// simulated tracker.
//
//   tracker-host
//
// Serves a simulated bus from a private temporary folder (so the library, which
// has its own copy of the device platform, reaches it as it would reach the
// simulator process), loads libWendrel.so by file name from the program's own
// folder, binds all its entry points and plays one scenario: connect, attach,
// tracking on, samples before and after a recenter and through a head turn,
// tracking off, unplug. Every callback is printed with its thread. Exits 0 when
// each step gave what it should, 1 otherwise.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "modules/headtracker/freespace_api.h"
#include "platform/ids.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "tools/devsim/server.h"

namespace {

// Set at the start of run, before the library is loaded, so callbacks on other threads can compare
// against it.
uint32_t gMainThread = 0;
// Raised by check; any count above zero turns the exit code into 1.
int gFailures = 0;

// Tells whether the caller is on the host's own thread or on one that the library started.
std::string threadName() {
  const uint32_t id = kwplat::currentThreadId();
  return "thread " + std::to_string(id) + (id == gMainThread ? " (host)" : " (library)");
}

// Prints and counts a failure but does not stop, so one run shows the result of all later steps
// too.
void check(bool ok, const std::string& what) {
  std::printf("  %s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  if (!ok) ++gFailures;
}

std::string hex(const std::vector<uint8_t>& b) {
  std::string s;
  // Room for a space, two digits and the terminator. The space is left out before the first byte,
  // giving "07 09".
  char x[4];
  for (uint8_t v : b) {
    std::snprintf(x, sizeof x, "%s%02x", s.empty() ? "" : " ", v);
    s += x;
  }
  return s;
}

// Replaces each UTF-16 unit outside ASCII by a question mark, so a character made of two units
// gives two.
std::string narrow(const char16_t* text) {
  std::string s;
  for (; *text; ++text) s += *text < 0x80 ? static_cast<char>(*text) : '?';
  return s;
}

// Pointers into the loaded library, valid only while it stays loaded. In run the library object is
// declared first and is therefore destroyed after everything that uses it.
struct Api {
  KwFreespaceStartEngineFn* startEngine;
  KwFreespaceStopEngineFn* stopEngine;
  KwFreespaceQueryDeviceIdsListFn* queryDeviceIdsList;
  KwFreespaceQueryDevicesListFn* queryDevicesList;
  KwFreespaceQueryDeviceInfoFn* queryDeviceInfo;
  KwFreespaceAttachDeviceFn* attachDevice;
  KwFreespaceAttachedDeviceCountFn* attachedDeviceCount;
  KwFreespaceDetachDeviceFn* detachDevice;
  KwFreespaceIsDeviceAttachedFn* isDeviceAttached;
  KwFreespaceAttachedDeviceIdFn* attachedDeviceId;
  KwFreespaceGetHeadTrackingStateFn* getHeadTrackingState;
  KwFreespaceSetHeadTrackingStateFn* setHeadTrackingState;
  KwFreespaceHeadTrackingRecenterFn* headTrackingRecenter;

  // The chain stops at the first name that is not found and leaves the later pointers as they
  // were, so nothing may be called through them unless the result is true.
  bool bind(const kwplat::SharedLibrary& lib) {
    // A library with a missing entry point is not used at all.
    return lib.bind("kw_freespace_startEngine", startEngine) && lib.bind("kw_freespace_stopEngine", stopEngine) &&
           lib.bind("kw_freespace_queryDeviceIdsList", queryDeviceIdsList) &&
           lib.bind("kw_freespace_queryDevicesList", queryDevicesList) &&
           lib.bind("kw_freespace_queryDeviceInfo", queryDeviceInfo) &&
           lib.bind("kw_freespace_attachDevice", attachDevice) &&
           lib.bind("kw_freespace_attachedDeviceCount", attachedDeviceCount) &&
           lib.bind("kw_freespace_detachDevice", detachDevice) &&
           lib.bind("kw_freespace_isDeviceAttached", isDeviceAttached) &&
           lib.bind("kw_freespace_attachedDeviceId", attachedDeviceId) &&
           lib.bind("kw_freespace_getHeadTrackingState", getHeadTrackingState) &&
           lib.bind("kw_freespace_setHeadTrackingState", setHeadTrackingState) &&
           lib.bind("kw_freespace_headTrackingRecenter", headTrackingRecenter);
  }
};

// Receives the callbacks, which can come on library threads, and keeps a history of events and
// samples. The scenario thread waits on that history through the condition variable instead of
// sleeping for fixed times.
class Host : public KW::IFreespaceDeviceConnectionCallback,
             public KW::IFreespaceDeviceOpenCallback,
             public KW::IFreespaceDeviceDataCallback {
 public:
  void onFreespaceDeviceConnected(const KW::DeviceInfo* info, bool initialScan) override {
    std::printf("connected     id %llu \"%s\" %s initialScan %d  [%s]\n", (unsigned long long)info->id,
                narrow(info->name).c_str(), info->devicePath1, int(initialScan), threadName().c_str());
    note("connected", info);
  }
  void onFreespaceDeviceDisconnected(const KW::DeviceInfo* info) override {
    std::printf("disconnected  id %llu changeReason %u  [%s]\n", (unsigned long long)info->id, info->changeReason,
                threadName().c_str());
    note("disconnected", info);
  }
  void onFreespaceDeviceAttached(const KW::DeviceInfo* info) override {
    std::printf("attached      id %llu  [%s]\n", (unsigned long long)info->id, threadName().c_str());
    note("attached", info);
  }
  void onFreespaceDeviceDetached(const KW::DeviceInfo* info) override {
    std::printf("detached      id %llu  [%s]\n", (unsigned long long)info->id, threadName().c_str());
    note("detached", info);
  }
  // Stores the sample without printing it, as samples arrive in a steady stream; run prints the
  // ones it picks. The thread is noted for the first sample only.
  void onHeadTrackingData(const KW::HeadTrackingSample* s) override {
    std::lock_guard l(m_);
    samples_.push_back(*s);
    if (samples_.size() == 1) sampleThread_ = threadName();
    cv_.notify_all();
  }
  // Only printed: a read error is not counted as a failure by itself.
  void onFreespaceReadError(uint32_t error, uint32_t extended) override {
    std::printf("read error    %u / %u  [%s]\n", error, extended, threadName().c_str());
  }

  // Searches the whole history, so an event that arrived before the call counts as well. For the
  // same reason, a second wait for the same name would be met at once by the first event. Gives up
  // after 5 seconds.
  bool waitEvent(const std::string& what, KW::DeviceInfo* info = nullptr) {
    std::unique_lock l(m_);
    bool ok = cv_.wait_for(l, std::chrono::seconds(5), [&] {
      for (const auto& [w, i] : events_)
        if (w == what) return true;
      return false;
    });
    // The lock is still held here. With several matching events the last one is copied out.
    if (ok && info)
      for (const auto& [w, i] : events_)
        if (w == what) *info = i;
    return ok;
  }
  // Returns a copy of the names in order of arrival, so the caller can look at it without the
  // lock.
  std::vector<std::string> order() {
    std::lock_guard l(m_);
    std::vector<std::string> out;
    for (const auto& e : events_) out.push_back(e.first);
    return out;
  }
  // The next `n` samples that arrive from now on.
  std::vector<KW::HeadTrackingSample> next(size_t n) {
    std::unique_lock l(m_);
    // The list only grows, so this index keeps marking the first new sample while the wait
    // releases the lock.
    const size_t from = samples_.size();
    cv_.wait_for(l, std::chrono::seconds(5), [&] { return samples_.size() >= from + n; });
    // Returns nothing rather than a partial list, so callers have to test the size before they
    // judge the content.
    if (samples_.size() < from + n) return {};
    return {samples_.begin() + long(from), samples_.begin() + long(from + n)};
  }
  // Waits for the first new sample that satisfies `pred`: under load several
  // samples of the old pose may still be queued behind a change.
  bool waitForSample(const std::function<bool(const KW::HeadTrackingSample&)>& pred) {
    std::unique_lock l(m_);
    // Kept across wake-ups, so each new sample is tested once and older ones are not looked at.
    size_t seen = samples_.size();
    return cv_.wait_for(l, std::chrono::seconds(5), [&] {
      for (; seen < samples_.size(); ++seen)
        if (pred(samples_[seen])) return true;
      return false;
    });
  }
  std::string sampleThread() {
    std::lock_guard l(m_);
    return sampleThread_;
  }

 private:
  // Takes the lock itself, so it must not be called with m_ held. The callbacks print first and
  // call this last, so their line is out before a waiting step continues.
  void note(const char* what, const KW::DeviceInfo* info) {
    std::lock_guard l(m_);
    events_.emplace_back(what, *info);
    cv_.notify_all();
  }
  // Guards the events, the samples and the thread name below.
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::pair<std::string, KW::DeviceInfo>> events_;
  std::vector<KW::HeadTrackingSample> samples_;
  std::string sampleThread_;
};

void print(const char* label, const KW::HeadTrackingSample& s) {
  std::printf("  %-10s w %+.6f  x %+.6f  y %+.6f  z %+.6f\n", label, double(s.w), double(s.x), double(s.y),
              double(s.z));
}

// Compares each component on its own. A quaternion with all signs reversed describes the same
// rotation but does not count as near.
bool near(const KW::HeadTrackingSample& s, float w, float x, float y, float z, float tolerance) {
  return std::fabs(s.w - w) <= tolerance && std::fabs(s.x - x) <= tolerance && std::fabs(s.y - y) <= tolerance &&
         std::fabs(s.z - z) <= tolerance;
}

// Follows the link of the running program, so the result does not depend on the current directory
// unless the link cannot be read.
std::string ownFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

// Plays the scenario from top to bottom. A failed setup prints its reason and returns 1 at once,
// through the comma operator; once the engine has been asked to start, failures are only counted
// by check and the steps go on.
int run() {
  gMainThread = kwplat::currentThreadId();
  // The library's own debugger lines go to standard error; keep ours in step with them.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  std::string temp;
  if (kwplat::userTempFolder(temp)) return std::fprintf(stderr, "tracker-host: no private temporary folder\n"), 1;
  std::string base = temp + "/tracker-host-XXXXXX";
  // mkdtemp replaces the X characters in place, so base holds the real name from here on.
  if (!::mkdtemp(base.data())) return std::fprintf(stderr, "tracker-host: cannot make %s\n", base.c_str()), 1;
  const std::string folder = base + "/sim";
  kwsim::SimBus bus;
  kwsim::SimServer server(bus);
  if (uint32_t rc = server.start(folder)) return std::fprintf(stderr, "tracker-host: simulator: error %u\n", rc), 1;
  ::setenv("KW_DEVSIM_DIR", folder.c_str(), 1);
  // Echoes the command like a devsim prompt and adds the reply only on error. The steps below
  // ignore the result, so a refused command shows in this output and in the checks that follow it.
  auto command = [&](const std::string& line) {
    std::string reply;
    const uint32_t rc = bus.command(line, reply);
    std::printf("devsim> %s%s\n", line.c_str(), rc ? (" -> error " + reply).c_str() : "");
    return rc == 0;
  };

  // By now the simulator is serving and KW_DEVSIM_DIR names its folder, so the library can find
  // both from the moment it is loaded.
  const std::string path = ownFolder() + "/" + kFreespaceLibraryName;
  kwplat::SharedLibrary lib;
  if (lib.open(path)) return std::fprintf(stderr, "tracker-host: %s\n", lib.error().c_str()), 1;
  Api api{};
  if (!api.bind(lib)) return std::fprintf(stderr, "tracker-host: %s lacks an entry point\n", path.c_str()), 1;
  std::printf("loaded %s, 13 entry points bound  [%s]\n", path.c_str(), threadName().c_str());

  // The engine gets pointers to this object and calls it from its own threads, so it has to live
  // until stopEngine has returned.
  Host host;
  check(api.startEngine(&host, &host, &host) == 0, "engine started");

  // Plugged in once startEngine has returned, so the connection is reported to a host that is
  // already registered.
  command("plug tracker 1-1 tr");
  KW::DeviceInfo info;
  check(host.waitEvent("connected", &info), "tracker reported connected");

  check(api.attachDevice(info.id) == 0, "attach");
  check(host.waitEvent("attached") && api.attachedDeviceId() == info.id, "tracker attached");

  check(api.setHeadTrackingState(true) == 0, "tracking on");
  // What the library wrote to the simulated tracker; the last entry is the report sent for the
  // call above.
  auto writes = bus.writeLog("tr");
  std::printf("output report: %s\n", writes.empty() ? "(none)" : hex(writes.back()).c_str());
  check(!writes.empty() && writes.back() == std::vector<uint8_t>({0x07, 0x09, 0x04, 0x00, 0x14, 0x08, 0x08, 0x00,
                                                                   0x40, 0x00, 0x00, 0x00}),
        "tracking-mode report 'on'");
  bool on = false;
  check(api.getHeadTrackingState(&on) == 0 && on, "tracking state reads on");

  std::printf("samples at rest, no recenter:\n");
  auto rest = host.next(3);
  for (const auto& s : rest) print("sample", s);
  // Starts from the count, so that an empty list from next cannot pass. The comparison is exact,
  // without a tolerance, because no turn has been applied yet.
  bool identity = rest.size() == 3;
  for (const auto& s : rest) identity = identity && s.w == 1.0f && s.x == 0.0f && s.y == 0.0f && s.z == 0.0f;
  check(identity, "identity before recenter");
  std::printf("  samples arrive on %s\n", host.sampleThread().c_str());

  std::printf("head held turned 30 degrees:\n");
  // A rotation quaternion holds the cosine and sine of half the angle: for 30 degrees about z, w
  // is cos 15 = 0.9659258 and z is sin 15 = 0.2588190.
  command("orient tr 0.9659258 0 0 0.2588190");
  // The first turned sample only proves that the change has arrived; the ones printed and checked
  // are taken after it. At 30 degrees w is already 0.034 away from 1, well outside the tolerance
  // of 0.01.
  const bool sawTurn = host.waitForSample([](const KW::HeadTrackingSample& s) { return !near(s, 1, 0, 0, 0, 1e-2f); });
  auto turned = sawTurn ? host.next(2) : std::vector<KW::HeadTrackingSample>{};
  for (const auto& s : turned) print("raw", s);
  check(turned.size() == 2 && !near(turned.back(), 1, 0, 0, 0, 1e-2f), "raw samples show the turn");

  check(api.headTrackingRecenter(true) == 0, "recenter on");
  // The head is still held at 30 degrees, so samples near (1,0,0,0) can come only from the
  // recentring. The result is calculated, hence a small tolerance instead of the exact test used
  // at rest.
  const bool sawCentre = host.waitForSample([](const KW::HeadTrackingSample& s) { return near(s, 1, 0, 0, 0, 2e-4f); });
  auto centred = sawCentre ? host.next(3) : std::vector<KW::HeadTrackingSample>{};
  for (const auto& s : centred) print("recentred", s);
  bool straight = centred.size() == 3;
  for (const auto& s : centred) straight = straight && near(s, 1, 0, 0, 0, 2e-4f);
  check(straight, "within 2e-4 of (1,0,0,0) after recenter");

  std::printf("scripted head turn of 40 degrees about the tracker's z axis, relative to the recentred pose:\n");
  command("motion tr turn z 40 40");
  auto moving = host.next(40);
  float widest = 0;
  for (size_t i = 0; i < moving.size(); ++i) {
    if (i % 5 == 0) print("turning", moving[i]);
    // The angle is twice the arc cosine of w, times 180/pi for degrees: w = 0.9659258 gives 2 x 15
    // = 30. The sign of w is dropped because both signs mean the same rotation, and the cap at 1
    // keeps a rounding excess from making acos return NaN.
    widest = std::max(widest, 2.0f * std::acos(std::min(1.0f, std::fabs(moving[i].w))) * 57.29578f);
  }
  std::printf("  widest turn seen: %.1f degrees\n", double(widest));
  // The angle is measured from the recentred pose, not from rest. If fewer than 40 samples came,
  // the list is empty, widest stays 0 and the check fails.
  check(moving.size() == 40 && widest > 50.0f && widest < 75.0f, "relative samples follow the turn");
  command("motion tr");

  check(api.setHeadTrackingState(false) == 0, "tracking off");
  writes = bus.writeLog("tr");
  std::printf("output report: %s\n", writes.empty() ? "(none)" : hex(writes.back()).c_str());
  // Looks only at the length and at the byte with index 8, which was 0x40 in the report for 'on'
  // and must be 0x00 now.
  check(!writes.empty() && writes.back().size() == 12 && writes.back()[8] == 0x00, "tracking-mode report 'off'");
  check(api.getHeadTrackingState(&on) == 0 && !on, "tracking state reads off");

  // The host has not called detachDevice, so the library has to report the detachment itself
  // before the disconnection.
  command("unplug tr");
  KW::DeviceInfo gone;
  check(host.waitEvent("detached") && host.waitEvent("disconnected", &gone), "detached and disconnected");
  auto order = host.order();
  // Unplugging is the last thing that causes events, so these two must be at the end of the
  // history.
  check(order.size() >= 2 && order[order.size() - 2] == "detached" && order.back() == "disconnected",
        "detached before disconnected");
  // The record delivered on removal must carry the same id as the one from the connection.
  check(gone.changeReason == 54321 && gone.id == info.id, "removed record carries 54321");
  check(api.attachedDeviceCount() == 0, "nothing attached");

  // The engine stops before the simulator it talks to, and before host and the library go away at
  // the end of this function.
  check(api.stopEngine() == 0, "engine stopped");
  server.stop();
  // With an error code the clean-up does not throw, and a folder that cannot be removed does not
  // change the result.
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
  std::printf("%s\n", gFailures ? "scenario FAILED" : "scenario passed");
  return gFailures ? 1 : 0;
}

}  // namespace

int main() { return run(); }
