// A stand-in service for the plug-in when no real one runs: server 1 on the
// pipe transport, answering the plug-in's requests for the 3D engine choice,
// the 3D switch and the head settings (the own engine, 3D on, a medium head),
// and pushing head-tracking samples from an orientation track at the block
// clock to every client that subscribed to them.
//
// The track is the offline renderer's CSV (time,w,x,y,z; the head's rotation
// in the room, x ahead, y left, z up), so the same file turns the head alike
// in the plug-in and in zp3d-render. The samples go out in the tracker's axes,
// which the plug-in's axis correction turns back into the room's.
//
// The plug-in finds it through KW_IPC_DIR as it finds the real service; with
// a real service in the same folder the start fails.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/head_tracking_sample.h"
#include "tools/zp3d-render/orientation_csv.h"

namespace KW::testing {
class FakeService;
}

namespace apohost {

class TrackService {
 public:
  TrackService();
  ~TrackService();
  TrackService(const TrackService&) = delete;
  TrackService& operator=(const TrackService&) = delete;

  // Reads the track from `csvFile` and starts serving; false with the reason.
  [[nodiscard]] bool start(const std::string& csvFile, std::string& error);
  void stop();
  // Waits until a client (the plug-in) has subscribed to the head-tracking
  // samples and asked for all three settings, so that its answers are on
  // their way before the audio starts.
  bool waitForPlugin(std::chrono::milliseconds timeout);
  // The sample the service sends for a room orientation: the inverse of the
  // plug-in's axis correction.
  static KW::HeadTrackingSample sampleFor(const zp3drender::OrientationSample& room);

 private:
  void pushLoop();

  std::unique_ptr<KW::testing::FakeService> service_;
  std::vector<zp3drender::OrientationSample> track_;
  std::atomic<bool> stopping_{false};
  std::thread pusher_;
};

}  // namespace apohost
