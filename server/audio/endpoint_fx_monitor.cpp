/*
 * Watches the registry on a thread of its own and, after a change, reads the effects switch of the
 * render endpoints and logs them all if the number switched off differs from the last count. Each
 * start makes a new Run holding the path and both events, which the thread shares; stopping sets
 * the stop event and joins. Start and stop take turns through a mutex that the thread does not
 * take, so joining while holding it cannot deadlock.
 */
#include "server/audio/endpoint_fx_monitor.h"

#include <poll.h>

#include <vector>

#include "common/log.h"
#include "platform/audio/audio.h"
#include "platform/registry/registry.h"
#include "platform/thread.h"
#include "server/audio/audio_log.h"
#include "server/audio/audio_registry.h"
#include "server/system_helpers.h"

namespace srv {

namespace reg = kwplat::reg;

namespace {

constexpr std::u16string_view kTag = u"Endpoint Effects Monitor";
constexpr std::u16string_view kErrTag = u"Endpoint Effects Monitor: ";

void log(std::u16string_view tag, std::u16string_view text) { audiolog::write(KW::LogLevelError, tag, text); }

// Waits for either event; the index of the first one set in array order, or -1.
int waitForEither(kwplat::Event& first, kwplat::Event& second) {
  for (;;) {
    // Trying the events before polling picks up one that is already set. The change event comes
    // first, so a pending change is scanned before a stop is obeyed.
    if (first.tryConsume()) return 0;
    if (second.tryConsume()) return 1;
    struct pollfd fds[2] = {{first.fd(), POLLIN, 0}, {second.fd(), POLLIN, 0}};
    if (kwplat::pollFor(fds, kwplat::kInfinite) < 0) return -1;
  }
}

}  // namespace

EndpointFxMonitor::~EndpointFxMonitor() { stopFxMonitoring(); }

void EndpointFxMonitor::startFxMonitoring(const std::u16string& path) {
  log(kTag, u"Info: startFxMonitoring()");
  if (running_ || thread_.joinable()) stopFxMonitoring();
  // Locked after the call above, because stopFxMonitoring takes the same mutex, which is not
  // recursive.
  std::lock_guard lock(mutex_);
  auto run = std::make_shared<Run>();
  run->path = path;
  if (!run->changed.valid() || !run->stop.valid()) {
    log(kErrTag, !run->changed.valid() ? u"Error in CreateEvent(REG_CHANGE_EVENT)" : u"Error in CreateEvent(MONITOR_STOP_EVENT)");
    return;
  }
  try {
    thread_ = kwplat::startThread(&EndpointFxMonitor::monitorThread, run);
  } catch (const std::system_error&) {
    log(kTag, u"Error: CreateThread()");
    return;
  }
  // Recorded once the thread exists, so a failed start leaves the monitor stopped.
  run_ = std::move(run);
  running_ = true;
}

void EndpointFxMonitor::stopFxMonitoring() {
  std::lock_guard lock(mutex_);
  // Tests the thread and not running_, since a thread that ended early on an error must still be
  // joined before its object is reused or destroyed.
  if (!thread_.joinable()) return;
  log(kTag, u"Info: stopFxMonitoring()");
  run_->stop.set();
  running_ = false;
  thread_.join();
  run_.reset();
}

void EndpointFxMonitor::monitorThread(std::shared_ptr<Run> run) {
  audioreg::SplitPath split = audioreg::regSplitKeyPath(run->path, false);
  log(kTag, u"Info: subKeyPath: " + split.subKey);
  reg::UniqueKey key;
  if (split.subKey.empty() || reg::openKey(split.root, split.subKey, reg::KeyNotify, key.put()) != 0) {
    log(kErrTag, u"Error in RegOpenKeyEx()");
    return;
  }
  log(u"Audio Manager", u"Info: monitoring endpoint FX store ...");
  int previous = -1;
  for (;;) {
    // A watch reports once, so each round arms it again. It includes the subtree, because the
    // switches lie in FxProperties keys below the watched one.
    uint32_t rc = reg::notifyChangeKeyValue(key.get(), true, reg::NotifyChangeLastSet, run->changed.fd(), true);
    if (rc != 0) {
      log(kErrTag, u"Error in RegNotifyChangeKeyValue(), error: " + toWideString(std::to_string(rc)));
      break;
    }
    // previous starts at -1, so the first round sets the event itself and scans at once. The watch
    // is already armed by then, so a change during that scan is noticed.
    if (previous < 0) run->changed.set();
    const int which = waitForEither(run->changed, run->stop);
    if (which < 0) {
      log(kErrTag, u"Error in WaitForMultipleObjects()");
      break;
    }
    if (which == 1) break;
    scan(previous);
  }
  log(u"Audio Manager", u"Info: stopping monitoring of endpoint FX store ...");
  // Closing the key drops the armed watch before the events go away with the run.
  if (reg::closeKey(key.release()) != 0) log(kErrTag, u"Error in RegCloseKey()");
}

void EndpointFxMonitor::scan(int& previousCount) {
  struct Entry {
    std::u16string endpoint, name;
    uint32_t value;
  };
  std::vector<std::u16string> endpoints;
  try {
    endpoints = audioreg::regEnumSubKeys(kRenderStorePath);
  } catch (const audioreg::RegException& e) {
    // The store may be briefly unreadable; keep watching and scan at the next change.
    log(kErrTag, e.message);
    return;
  }
  std::vector<Entry> entries;
  int count = 0;
  for (const auto& n : endpoints) {
    const std::u16string fx = std::u16string(kRenderStorePath) + u"\\" + n + u"\\FxProperties";
    uint32_t value = 0;
    // An endpoint without a readable DWORD switch is neither listed nor counted.
    if (audioreg::regReadDword(fx, kwplat::audio::pkey::DisableSysFx, value) != 0) continue;
    std::u16string name;
    try {
      name = audioreg::regReadString(fx, kwplat::audio::pkey::FxDisplayName);
    } catch (const audioreg::RegException&) {
      // The name is just for the log, so an endpoint without one is still counted.
      name.clear();
    }
    entries.push_back({n, name, value});
    if (value != 0) ++count;
  }
  // Against the initial -1 even a count of 0 differs, so the first completed scan logs its result.
  if (count == previousCount) return;
  log(u"disableSysFx values changed", u"-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+");
  for (const auto& e : entries)
    log(u"disableSysFx: ",
        u" value = " + toWideString(std::to_string(e.value)) + u" " + e.endpoint + u" " + e.name);
  previousCount = count;
}

}  // namespace srv
