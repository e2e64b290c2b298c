#include "apo/src/engine_preparer.h"

#include <system_error>
#include <utility>

#include "platform/thread.h"

namespace brandle {

bool EnginePreparer::start(Build build) {
  stop();
  build_ = std::move(build);
  {
    std::lock_guard l(lock_);
    stopping_ = false;
    wanted_ = 0;
  }
  try {
    thread_ = kwplat::startThread([this] { run(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void EnginePreparer::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard l(lock_);
    stopping_ = true;
  }
  wake_.set();
  thread_.join();
  std::unique_ptr<IVelmora3D> ready, retired;
  {
    std::lock_guard l(lock_);
    ready = std::move(ready_);
    retired = std::move(retired_);
    readyFrames_ = 0;
    wanted_ = 0;
  }
}

void EnginePreparer::ask(uint32_t frames) {
  std::unique_lock l(lock_, std::try_to_lock);
  if (!l.owns_lock() || wanted_ == frames) return;  // asked again by the next buffer
  wanted_ = frames;
  l.unlock();
  wake_.set();  // a write to an eventfd: it never waits
}

std::unique_ptr<IVelmora3D> EnginePreparer::takeReady(uint32_t frames) {
  std::unique_lock l(lock_, std::try_to_lock);
  if (!l.owns_lock() || !ready_) return nullptr;
  if (readyFrames_ == frames) {
    wanted_ = 0;  // served
    return std::move(ready_);
  }
  // Prepared for a length the host has left again: deleted here if there is
  // room, else on a later buffer.
  if (!retired_) {
    retired_ = std::move(ready_);
    l.unlock();
    wake_.set();
  }
  return nullptr;
}

bool EnginePreparer::retire(std::unique_ptr<IVelmora3D>& engine) {
  if (!engine) return true;
  std::unique_lock l(lock_, std::try_to_lock);
  if (!l.owns_lock() || retired_) return false;
  retired_ = std::move(engine);
  l.unlock();
  wake_.set();
  return true;
}

void EnginePreparer::run() {
  uint32_t built = 0;
  for (;;) {
    (void)wake_.wait();
    std::unique_ptr<IVelmora3D> retired;
    uint32_t wanted = 0;
    {
      std::lock_guard l(lock_);
      if (stopping_) return;
      retired = std::move(retired_);
      wanted = wanted_;
      if (!ready_) built = 0;
    }
    retired.reset();
    if (wanted == 0 || wanted == built) continue;
    std::unique_ptr<IVelmora3D> engine;
    try {
      engine = build_(wanted);
    } catch (...) {
      engine.reset();
    }
    if (!engine) continue;  // the audio thread keeps playing around the engine
    std::unique_ptr<IVelmora3D> replaced;
    {
      std::lock_guard l(lock_);
      if (stopping_) return;
      replaced = std::move(ready_);
      ready_ = std::move(engine);
      readyFrames_ = wanted;
      built = wanted;
      // Asked for another length meanwhile: go round again.
      if (wanted_ != wanted) wake_.set();
    }
  }
}

}  // namespace brandle
