// What a simulated headset does without being asked, and what the simulator
// checks of its host: periodic input reports, buttons, the built-in head
// tracker's stream, the pacing of host transfers and hung feature transfers.
#include <algorithm>
#include <cstdlib>

#include "platform/win32_error.h"
#include "protocol/vocabulary.h"
#include "tools/devsim/sim_bus.h"

namespace err = kwplat::err;

namespace kwsim {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kBatteryReport = 0x08;
// A headset reports its battery on its own about once a minute.
constexpr std::chrono::milliseconds kBatteryPeriod{60000};
constexpr uint8_t kHeadTrackingReport = 0x05;

// The models whose firmware needs a pause between host transfers.
bool needsPacing(uint16_t productId) { return productId == 0x1F46 || productId == 0x1F47 || productId == 0x1F48; }

bool streams(const KW::SimulatedHeadset& h) { return h.hasHeadTracker() && h.state().headTrackingOn; }

}  // namespace

void SimBus::startBehaviourLocked(Device& d) {
  if (d.hub || !d.headset) return;
  d.paced = needsPacing(d.spec.productId);
  d.periodic[kBatteryReport] = {kBatteryPeriod, Clock::now() + kBatteryPeriod};
}

void SimBus::mirrorChipVersionsLocked(Device& d) {
  if (!d.headset) return;
  // The microcontroller (IC2) keeps its version in the first three bytes of
  // the firmware it runs.
  if (d.mcu && d.mcu->firmware().size() >= 3) {
    auto& v = d.headset->state().firmware.versions[1];
    v.first = d.mcu->firmware()[0];
    v.second = d.mcu->firmware()[1];
    v.third = d.mcu->firmware()[2];
  }
  // The wireless chip (IC3) keeps its version in the first three bytes of
  // its flash.
  if (auto a = avneras_.find(d.key); a != avneras_.end() && a->second->bootable()) {
    auto& v = d.headset->state().firmware.versions[2];
    v.first = a->second->flash()[0];
    v.second = a->second->flash()[1];
    v.third = a->second->flash()[2];
  }
  // The Bluetooth chip (IC4) keeps its version in the first three bytes of
  // the firmware it runs.
  if (auto b = besChips_.find(d.key); b != besChips_.end() && b->second->firmware().size() >= 3) {
    auto& v = d.headset->state().firmware.versions[3];
    v.first = b->second->firmware()[0];
    v.second = b->second->firmware()[1];
    v.third = b->second->firmware()[2];
  }
  // The codec chip (IC1) runs the patch its EEPROM holds while the EEPROM is
  // marked valid; the patch version sits at 0x22..0x24.
  if (!d.chip) return;
  const auto& e = d.chip->eeprom();
  if (e.size() < 0x25 || e[0] != 0x4C) return;
  auto& v = d.headset->state().firmware.versions[0];
  v.first = e[0x22];
  v.second = e[0x23];
  v.third = e[0x24];
}

void SimBus::notePacingLocked(Device& d) {
  if (!d.paced) return;
  const auto now = Clock::now();
  if (d.pacing.transfers > 0 && now - d.lastTransfer < kPacingGap) ++d.pacing.violations;
  ++d.pacing.transfers;
  d.lastTransfer = now;
}

bool SimBus::streamingLocked() const {
  for (const auto& d : devices_) {
    if (handlesOfLocked(d.key, std::nullopt).empty()) continue;
    if (d.spec.behaviour == Behaviour::Tracker && d.trackingOn) return true;
    if (d.headset && streams(*d.headset)) return true;
  }
  return false;
}

void SimBus::sendInputLocked(Device& d, std::vector<uint8_t> raw) {
  if (!sink_ || raw.empty() || d.hidraw.empty() || faultLocked(d, "readBlock")) return;
  // The kernel hands over whole reports: the id and 63 data bytes.
  raw.resize(KW::kMaxHeadsetReportSize, 0);
  const Fault* readFault = faultLocked(d, "read");
  for (uint64_t h : handlesOfLocked(d.key, 0)) {
    if (readFault) sink_->onReadError(h, readFault->code);
    else sink_->onReport(h, raw);
  }
}

std::optional<Clock::time_point> SimBus::nextWake() const {
  std::lock_guard lock(mutex_);
  std::optional<Clock::time_point> wake;
  auto earlier = [&](Clock::time_point t) {
    if (!wake || t < *wake) wake = t;
  };
  if (streamingLocked()) earlier(nextStreamTick_);
  for (const auto& d : devices_) {
    // Nobody listens to a device that no process has open: nothing to send.
    if (d.periodic.empty() || handlesOfLocked(d.key, std::nullopt).empty()) continue;
    for (const auto& [id, p] : d.periodic)
      if (p.every.count() > 0) earlier(p.due);
  }
  return wake;
}

void SimBus::runTimers(Clock::time_point now) {
  bool trackers = false;
  {
    std::lock_guard lock(mutex_);
    // The cadence starts with the first stream, so a stream switched on is sent at once.
    const bool streamDue = now >= nextStreamTick_ && streamingLocked();
    if (streamDue) nextStreamTick_ = now + kStreamInterval;
    for (auto& d : devices_) {
      if (d.spec.behaviour == Behaviour::Tracker && d.trackingOn) trackers = true;
      if (!d.headset) continue;
      if (streamDue && streams(*d.headset)) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        sendInputLocked(d, d.headset->inputReport(kHeadTrackingReport, static_cast<uint64_t>(ms)));
      }
      for (auto& [id, p] : d.periodic) {
        if (p.every.count() <= 0 || now < p.due) continue;
        p.due = now + p.every;
        sendInputLocked(d, d.headset->inputReport(id));
      }
    }
    trackers = trackers && streamDue;
  }
  if (trackers) (void)tick();
}

uint32_t SimBus::reportEvery(const std::string& key, uint8_t reportId, std::chrono::milliseconds every) {
  std::lock_guard lock(mutex_);
  Device* d = findLocked(key);
  if (!d || !d->headset) return err::FileNotFound;
  if (d->headset->inputReport(reportId).empty()) return err::InvalidParameter;
  if (every.count() <= 0) d->periodic.erase(reportId);
  else d->periodic[reportId] = {every, Clock::now() + every};
  return err::Success;
}

uint32_t SimBus::pressButton(const std::string& key, const std::string& button) {
  std::lock_guard lock(mutex_);
  Device* d = findLocked(key);
  if (!d || !d->headset) return err::FileNotFound;
  auto& s = d->headset->state();
  uint8_t report = 0;
  if (button == "mic") {
    s.micOn = !s.micOn;
    report = 0x06;
  } else if (button == "lighting") {
    s.lightingOn = !s.lightingOn;
    report = 0x07;
  } else if (button == "anc") {
    s.anc = static_cast<KW::AncState>((static_cast<int>(s.anc) + 1) % 3);
    report = 0x02;
  } else if (button == "recenter") {
    ++s.recenterCount;
    report = 0x04;
  } else if (button == "balance") {
    s.gameChatBalance = (s.gameChatBalance + 1) % 17;  // the wheel's 17 steps
    report = 0x10;
  } else {
    return err::InvalidParameter;
  }
  sendInputLocked(*d, d->headset->inputReport(report));
  return err::Success;
}

uint32_t SimBus::pacing(const std::string& key, Pacing& out) const {
  std::lock_guard lock(mutex_);
  const Device* d = findLocked(key);
  if (!d) return err::FileNotFound;
  out = d->pacing;
  return err::Success;
}

bool SimBus::featureHangs(uint64_t handle) const {
  std::lock_guard lock(mutex_);
  auto h = handles_.find(handle);
  if (h == handles_.end()) return false;
  const Device* d = findLocked(h->second.key);
  return d && faultLocked(*d, "featureHang");
}

// every NAME ID MS | press NAME BUTTON | pacing NAME
bool SimBus::behaviourCommand(const std::vector<std::string>& a, std::string& reply, uint32_t& rc) {
  if (a.empty()) return false;
  const std::string& cmd = a[0];
  if (cmd == "every" && a.size() == 4) {
    char* end = nullptr;
    const unsigned long id = std::strtoul(a[2].c_str(), &end, 16);
    const bool idOk = *end == 0 && id <= 0xFF;
    const long ms = std::strtol(a[3].c_str(), &end, 10);
    if (!idOk || *end || ms < 0) {
      reply = "usage: every NAME ID(hex) MS";
      rc = err::InvalidParameter;
      return true;
    }
    rc = reportEvery(a[1], static_cast<uint8_t>(id), std::chrono::milliseconds(ms));
    if (rc == err::InvalidParameter) reply = "no input report " + a[2];
    else if (rc) reply = "no headset " + a[1];
    return true;
  }
  if (cmd == "press" && a.size() == 3) {
    rc = pressButton(a[1], a[2]);
    if (rc == err::InvalidParameter) reply = "buttons: mic, lighting, anc, recenter, balance";
    else if (rc) reply = "no headset " + a[1];
    return true;
  }
  if (cmd == "pacing" && a.size() == 2) {
    Pacing p;
    rc = pacing(a[1], p);
    if (rc) reply = "no device " + a[1];
    else reply = "transfers " + std::to_string(p.transfers) + " violations " + std::to_string(p.violations);
    return true;
  }
  return false;
}

}  // namespace kwsim
