/*
 * Loads an orientation track, brings up a fake service and streams the track's rows to subscribers
 * from a thread of its own. start() fills the track before it launches that thread, which then
 * reads it without a lock, so another start() needs a stop() first. waitForPlugin() runs on the
 * caller's thread and judges by the messages the service has received.
 */
#include "tools/apohost/track_service.h"

#include <fstream>
#include <sstream>

#include "common/data_types.h"
#include "platform/thread.h"
#include "protocol/report_codecs.h"
#include "protocol/testing/fake_service.h"
#include "tools/apohost/host.h"

namespace apohost {

namespace {

constexpr uint8_t kGet = static_cast<uint8_t>(KW::OperationType::Get);
constexpr uint8_t kSet = static_cast<uint8_t>(KW::OperationType::Set);
constexpr uint8_t kSubscribe = static_cast<uint8_t>(KW::OperationType::Subscribe);
constexpr uint8_t kTracking = static_cast<uint8_t>(KW::DataType::HeadTrackingData);

}  // namespace

TrackService::TrackService() = default;

TrackService::~TrackService() { stop(); }

KW::HeadTrackingSample TrackService::sampleFor(const zp3drender::OrientationSample& room) {
  // The plug-in hands the engine (w, x, z, -y) of a sample; the renderer hands
  // it the conjugate of the room's rotation, (w, -x, -y, -z).
  KW::HeadTrackingSample s;
  // Room (0.1, 0.2, 0.3, 0.4) goes out as (0.1, -0.2, 0.4, -0.3); the plug-in's (w, x, z, -y) of
  // that is (0.1, -0.2, -0.3, -0.4), the room's conjugate.
  s.w = static_cast<float>(room.w);
  s.x = static_cast<float>(-room.x);
  s.y = static_cast<float>(room.z);
  s.z = static_cast<float>(-room.y);
  return s;
}

bool TrackService::start(const std::string& csvFile, std::string& error) {
  std::ifstream f(csvFile, std::ios::binary);
  if (!f) return error = "cannot read the orientation track " + csvFile, false;
  std::ostringstream text;
  text << f.rdbuf();
  std::string why;
  if (!zp3drender::parseOrientationCsv(text.str(), track_, why)) return error = csvFile + ": " + why, false;
  // pushLoop() reads track_[0] unchecked, so an empty track must not get past here.
  if (track_.empty()) return error = csvFile + ": no orientation in the track", false;
  service_ = std::make_unique<KW::testing::FakeService>();
  if (const uint32_t rc = service_->start(); rc != 0) {
    service_.reset();
    return error = "cannot serve as the service (error " + std::to_string(rc) +
                   "; is a service already running for this KW_IPC_DIR?)",
           false;
  }
  // stop() leaves the flag set; cleared after the launch instead, the new thread could see it and
  // end at once.
  stopping_ = false;
  pusher_ = kwplat::startThread([this] { pushLoop(); });
  return true;
}

void TrackService::stop() {
  stopping_ = true;
  // The loop pushes through service_, so the thread must have ended before the service goes.
  // Without a start both checks fail, which lets the destructor repeat a stop().
  if (pusher_.joinable()) pusher_.join();
  if (service_) service_->stop();
  service_.reset();
}

bool TrackService::waitForPlugin(std::chrono::milliseconds timeout) {
  if (!service_) return false;
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto messages = service_->received();
    bool subscribed = false, asked[3] = {false, false, false};
    const uint8_t settings[3] = {static_cast<uint8_t>(KW::DataType::ApoInstalledState),
                                 static_cast<uint8_t>(KW::DataType::Adv3dData),
                                 static_cast<uint8_t>(KW::DataType::Bypass3dSound)};
    for (const auto& m : messages) {
      if (m.op == kSubscribe && m.dataType == kTracking) subscribed = true;
      for (int i = 0; i < 3; ++i)
        if (m.op == kGet && m.dataType == settings[i]) asked[i] = true;
    }
    if (subscribed && asked[0] && asked[1] && asked[2]) return true;
    const auto left = end - std::chrono::steady_clock::now();
    // Tested after the scan, so even a zero timeout looks once at what has already arrived.
    if (left <= std::chrono::milliseconds(0)) return false;
    (void)service_->waitForReceived(messages.size() + 1, std::chrono::duration_cast<std::chrono::milliseconds>(left));
  }
}

void TrackService::pushLoop() {
  // A tracker streams whether the head moves or not: one sample per block.
  const auto period = std::chrono::microseconds(1000000ull * kBlockFrames / kSampleRate);
  const auto begin = std::chrono::steady_clock::now();
  auto next = begin;
  size_t row = 0;
  for (uint64_t block = 0; !stopping_.load(); ++block) {
    // Track time follows from the block count. Rows that fall due within one block are skipped but
    // for the latest, and the last row is repeated until stop().
    const double now = static_cast<double>(block) * kBlockFrames / kSampleRate;
    while (row + 1 < track_.size() && track_[row + 1].time <= now) ++row;
    // A track whose first row is at 0.5 s sends nothing before then.
    if (track_[row].time <= now) {
      const KW::HeadTrackingSample sample = sampleFor(track_[row]);
      char report[KW::kHeadTrackingReportSize];
      size_t needed = 0;
      if (KW::buildHeadTrackingReport(needed, report, sizeof report, sample) == 0)
        service_->pushToSubscribers(kTracking, kSet, std::string(report, sizeof report));
    }
    // The deadline advances from the previous deadline, not from the wake-up, so delays do not add
    // up; after a late pass the next ones follow without sleep until caught up.
    std::this_thread::sleep_until(next += period);
  }
}

}  // namespace apohost
