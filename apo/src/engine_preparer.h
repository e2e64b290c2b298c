// Prepares the 3D engine for a new buffer length away from the audio thread.
//
// The engine's buffers and FFT plans are sized for one frame count; building
// them allocates and plans, which the audio thread must never do. When the
// host changes the frame count, the audio thread asks for an engine of the new
// length (ask) and plays the buffers the old engine cannot take without it; a
// thread of this object builds the new engine and offers it (takeReady). The
// engine that was replaced goes back through retire and is deleted here too.
//
// Threads: start and stop on configuration threads (stop joins the thread and
// drops what was prepared); ask, takeReady and retire only on the audio thread,
// where none of them waits, allocates or frees: they try a lock and give up
// when the preparing thread holds it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "apo/src/zp_commondsp/zp3d_magic.h"
#include "platform/sync.h"

namespace brandle {

class EnginePreparer {
 public:
  // Makes an engine prepared for `frames` (init and every setting the object
  // keeps for its life); null when it could not.
  using Build = std::function<std::unique_ptr<IVelmora3D>(uint32_t frames)>;

  EnginePreparer() = default;
  ~EnginePreparer() { stop(); }
  EnginePreparer(const EnginePreparer&) = delete;
  EnginePreparer& operator=(const EnginePreparer&) = delete;

  // False when the thread could not be started.
  bool start(Build build);
  void stop();

  // Asks for an engine of `frames`; a new ask replaces an older one.
  void ask(uint32_t frames);
  // The prepared engine of `frames`, if one is ready; an engine prepared for
  // another length is dropped (retired) instead.
  std::unique_ptr<IVelmora3D> takeReady(uint32_t frames);
  // Hands over an engine to be deleted here. False when the previous one has
  // not been deleted yet: the caller keeps `engine` and tries again later.
  bool retire(std::unique_ptr<IVelmora3D>& engine);

 private:
  void run();

  Build build_;
  std::thread thread_;
  kwplat::Event wake_{kwplat::Event::Reset::Auto};
  std::mutex lock_;  // the audio thread only tries it
  bool stopping_ = false;
  uint32_t wanted_ = 0;
  std::unique_ptr<IVelmora3D> ready_;
  uint32_t readyFrames_ = 0;
  std::unique_ptr<IVelmora3D> retired_;
};

}  // namespace brandle
