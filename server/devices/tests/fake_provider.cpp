/*
 * Simulates a device provider and a head tracker provider in memory, so tests can script their
 * results and inspect the calls made. The free functions are placed in two binding structs and act
 * on the single Provider that gProvider points to, which must be set before a bound function that
 * uses it runs. Device calls mostly leave a timestamped record in its call list, while tracker
 * calls mainly update its tracker fields. The mutex m guards the call list, device list and
 * attachment state, and callbacks into the code under test run with it released.
 */
#include "fake_provider.h"

#include <cstring>
#include <thread>
#include <utility>

#include "fakes.h"

namespace fake {

Provider* gProvider = nullptr;

// Returns copies in call order, so a test can examine them without holding m while other threads
// keep logging.
std::vector<Call> Provider::callsNamed(const std::string& what) {
  std::lock_guard l(m);
  std::vector<Call> r;
  for (auto& c : calls)
    if (c.what == what) r.push_back(c);
  return r;
}

// Locks m itself, so the functions below leave their own locked block before logging. The end time
// is taken here, which makes the record span from start to the moment of logging. A null d gives
// an empty payload whatever n is.
void Provider::log(const std::string& what, const uint8_t* d, size_t n, std::chrono::steady_clock::time_point start) {
  std::lock_guard l(m);
  calls.push_back({what, start, std::chrono::steady_clock::now(), d ? std::vector<uint8_t>(d, d + n) : std::vector<uint8_t>{}});
}

// The id is worked into every path, so devices with different ids never share one: id 7 gives
// /dev/sim/hid-7-a and /dev/sim/hid-7-b. With audioInterfaces 0 no audio fields are set, 1 sets
// the first pair, and 2 or more sets both.
KW::DeviceInfo headset(uint64_t id, uint16_t product, int audioInterfaces) {
  KW::DeviceInfo d;
  d.id = id;
  d.vendorId = 0x0ECB;
  d.productId = product;
  d.setName(u"Velmora");
  const std::string n = std::to_string(id);
  d.setDevicePath1(("/dev/sim/hid-" + n + "-a").c_str());
  d.setDevicePath2(("/dev/sim/hid-" + n + "-b").c_str());
  if (audioInterfaces > 0) {
    d.setAudioPath1(("USB\\VID_0ECB&PID_1F47&MI_00\\" + n).c_str());
    d.setAudioName1(u"Interface A");
  }
  if (audioInterfaces > 1) {
    d.setAudioPath2(("USB\\VID_0ECB&PID_1F47&MI_02\\" + n).c_str());
    d.setAudioName2(u"Interface B");
  }
  return d;
}

namespace {

Provider& P() { return *gProvider; }

// The caller must hold m and use the pointer only while holding it, since it points into the
// devices vector. If ids repeat, the first entry wins.
KW::DeviceInfo* findLocked(uint64_t id) {
  for (auto& d : P().devices)
    if (d.id == id) return &d;
  return nullptr;
}

void ev(uint32_t*, uint32_t*) {}
uint32_t desc(char16_t*, size_t*) { return 0; }
uint32_t startEngine(KW::IDeviceConnectionCallback* c, KW::IDeviceOpenCallback* o, KW::IDeviceDataCallback* d) {
  std::vector<KW::DeviceInfo> present;
  {
    std::lock_guard l(P().m);
    P().connection = c;
    P().open = o;
    P().data = d;
    present = P().devices;
  }
  P().log("start");
  return 0;
}
void stopEngine() { P().log("stop"); }
void pauseEngine() { P().log("pause"); }
void resumeEngine() { P().log("resume"); }
bool isPaused() { return false; }
uint32_t getInt(int*, const char16_t*) { return 0; }
uint32_t setInt(const char16_t* name, int value) {
  // Setting read_input_data to 1 is logged as "set read1"; another name with value 0 becomes "set
  // ?0".
  P().log(std::string("set ") + (std::u16string_view(name) == u"read_input_data" ? "read" : "?") + std::to_string(value));
  // The exchange empties the hook before running it, so it fires once even if it calls back into
  // this function. No lock is held here, so the hook may use the other fakes.
  if (value == 1)
    if (auto hook = std::exchange(P().insideEnableRead, nullptr)) hook();
  return value == 1 ? P().enableReadResult : 0;
}
uint32_t setStr(const char16_t*, const char16_t*) { return 0; }
size_t deviceCount() {
  std::lock_guard l(P().m);
  return P().devices.size();
}
uint32_t idsList(uint64_t*, size_t*) { return 0; }
uint32_t devicesList(KW::DeviceInfo* infos, size_t* count) {
  std::lock_guard l(P().m);
  // On input count is the capacity, on success the number copied. With two devices and a capacity
  // of 1, nothing is copied and count stays 1.
  if (*count < P().devices.size()) return 122;
  for (size_t i = 0; i < P().devices.size(); ++i) infos[i] = P().devices[i];
  *count = P().devices.size();
  return 0;
}
uint32_t deviceInfo(KW::DeviceInfo* info, uint64_t id) {
  std::lock_guard l(P().m);
  auto* d = findLocked(id);
  if (!d) return 2;
  *info = *d;
  return 0;
}
uint32_t attach(uint64_t id, const char* path) {
  KW::DeviceInfo info;
  {
    std::lock_guard l(P().m);
    // Only one device can be attached, with id 0 meaning none. This test precedes the lookup, so
    // an unknown id gives 183 while something is attached and 2 otherwise. Neither refusal is
    // logged.
    if (P().attachedId) return 183;
    auto* d = findLocked(id);
    if (!d) return 2;
    P().attachedId = id;
    info = *d;
  }
  P().log(std::string("attach ") + path);
  return 0;
}
size_t attachedCount() {
  std::lock_guard l(P().m);
  return P().attachedId ? 1 : 0;
}
uint32_t detach() {
  KW::DeviceInfo info;
  KW::IDeviceOpenCallback* open;
  {
    std::lock_guard l(P().m);
    if (!P().attachedId) return 0;
    auto* d = findLocked(P().attachedId);
    if (d) info = *d;
    // Set even when the lookup fails, so the callback still learns which id went away after a test
    // has removed the device from the list.
    info.id = P().attachedId;
    P().attachedId = 0;
    open = P().open;
  }
  P().log("detach");
  // Called after m is released and attachedId is cleared, so the receiver can query the provider
  // again and sees nothing attached.
  if (open) open->onDeviceDetached(&info);
  return 0;
}
bool isAttached(uint64_t id) {
  std::lock_guard l(P().m);
  return P().attachedId == id;
}
uint64_t attachedId() {
  std::lock_guard l(P().m);
  return P().attachedId;
}
bool isEqual(const KW::DeviceInfo* a, const KW::DeviceInfo* b) { return a->id == b->id; }
uint32_t rescan() {
  P().log("rescan");
  return 0;
}
uint32_t writeOutput(const uint8_t* d, size_t n) {
  // Taken before the sleep so the record covers the whole simulated call. The sleep holds no lock,
  // so writes issued concurrently show up as overlapping intervals in the log.
  auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(P().callTime);
  P().log("output", d, n, t0);
  return P().writeResult;
}
uint32_t writeFeature(const uint8_t* d, size_t n) {
  auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(P().callTime);
  P().log("setFeature", d, n, t0);
  return P().writeResult;
}
uint32_t readFeature(uint8_t* b, size_t n) {
  // Logged before the buffer is overwritten, so the record holds the request rather than the
  // answer.
  P().log("getFeature", b, n);
  uint32_t rc = 0;
  {
    std::lock_guard l(P().m);
    // Requests starting with 'P' consume one scripted result each and leave the buffer alone; once
    // the queue is empty they return 0. Other requests get featureAnswer, cut to the buffer size,
    // and bytes beyond a shorter answer keep their request values.
    if (b[0] == 'P' && !P().probeResults.empty()) {
      rc = P().probeResults.front();
      P().probeResults.pop_front();
    } else if (b[0] != 'P') {
      std::memcpy(b, P().featureAnswer.data(), std::min(n, P().featureAnswer.size()));
    }
  }
  return rc;
}

uint32_t tStart(KW::IFreespaceDeviceConnectionCallback*, KW::IFreespaceDeviceOpenCallback*,
                KW::IFreespaceDeviceDataCallback*) {
  return 0;
}
uint32_t tStop() { return 0; }
uint32_t tIds(uint64_t* ids, size_t* count) {
  std::lock_guard l(P().m);
  // Unlike devicesList, a short buffer truncates and still succeeds: three ids with a count of 2
  // yield two ids and a count of 2.
  size_t n = std::min(*count, P().trackerIds.size());
  for (size_t i = 0; i < n; ++i) ids[i] = P().trackerIds[i];
  *count = n;
  return 0;
}
uint32_t tList(KW::DeviceInfo*, size_t*) { return 0; }
uint32_t tInfo(KW::DeviceInfo*, uint64_t) { return 2; }
uint32_t tAttach(uint64_t id) {
  std::lock_guard l(P().m);
  P().trackerAttaches.push_back(id);
  // Assigned rather than incremented, so two attaches leave two entries in trackerAttaches but a
  // count of 1.
  P().trackerCount = 1;
  return 0;
}
uint32_t tCount() {
  std::lock_guard l(P().m);
  return P().trackerCount;
}
uint32_t tDetach() { return 0; }
bool tIsAttached(uint64_t) { return false; }
uint64_t tId() { return 0; }
uint32_t tGet(bool* on) {
  std::lock_guard l(P().m);
  *on = P().trackerRunning;
  return 0;
}
uint32_t tSet(bool on) {
  std::lock_guard l(P().m);
  P().trackerRunning = on;
  // Every request is recorded, including one that repeats the current state, so tests can spot
  // redundant switches.
  P().trackerSets.push_back(on);
  return 0;
}
uint32_t tRecenter(bool) {
  P().log("recenter");
  return 0;
}

}  // namespace

srv::DeviceProviderBinding fakeDeviceProviderBinding() {
  srv::DeviceProviderBinding b;
  // The address of a static supplies a non-null module value that stays valid for the whole run
  // and differs from the tracker binding's own tag.
  static int tag;
  b.module = &tag;
  b.engineVersion = ev;
  b.engineDescription = desc;
  b.startEngine = startEngine;
  b.stopEngine = stopEngine;
  b.pauseEngine = pauseEngine;
  b.resumeEngine = resumeEngine;
  b.isEnginePaused = isPaused;
  b.getEngineIntSetting = getInt;
  b.setEngineIntSetting = setInt;
  b.setEngineStrSetting = setStr;
  b.deviceCount = deviceCount;
  b.queryDeviceIdsList = idsList;
  b.queryDevicesList = devicesList;
  b.queryDeviceInfo = deviceInfo;
  b.attachDevice = attach;
  b.attachedDeviceCount = attachedCount;
  b.detachDevice = detach;
  b.isDeviceAttached = isAttached;
  b.attachedDeviceId = attachedId;
  b.isEqualDevices = isEqual;
  b.rescanDevices = rescan;
  b.writeOutputReport = writeOutput;
  b.writeFeatureReport = writeFeature;
  b.readFeatureReport = readFeature;
  return b;
}

srv::HeadTrackerProviderBinding fakeHeadTrackerBinding() {
  srv::HeadTrackerProviderBinding b;
  static int tag;
  b.module = &tag;
  b.startEngine = tStart;
  b.stopEngine = tStop;
  b.queryDeviceIdsList = tIds;
  b.queryDevicesList = tList;
  b.queryDeviceInfo = tInfo;
  b.attachDevice = tAttach;
  b.attachedDeviceCount = tCount;
  b.detachDevice = tDetach;
  b.isDeviceAttached = tIsAttached;
  b.attachedDeviceId = tId;
  b.getHeadTrackingState = tGet;
  b.setHeadTrackingState = tSet;
  b.headTrackingRecenter = tRecenter;
  return b;
}

}  // namespace fake
