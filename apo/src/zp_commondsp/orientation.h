// The head-tracking stage: every virtual loudspeaker's direction lives in one
// process-wide pool and is turned against the listener's head orientation, so
// that the loudspeakers keep their places in the room. Quaternions are (w, x, y, z).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct Vec3f {
  float x = 0, y = 0, z = 0;
};

// Creation parameters as the engine passes them (16 bytes).
struct SourcePositionParams {
  float azimuth;    // radians, anticlockwise from straight ahead
  float elevation;  // radians, up positive
  float distance;   // metres
  int32_t convention;
};
static_assert(sizeof(SourcePositionParams) == 16);

struct Quaternion {
  double w = 1, x = 0, y = 0, z = 0;
};
Quaternion quaternionInverse(const Quaternion& p);
Quaternion quaternionMultiply(const Quaternion& a, const Quaternion& b);
float angleBetween(const Vec3f& a, const Vec3f& b);

class SourcePosition {
 public:
  explicit SourcePosition(const SourcePositionParams& p);

  // Rotates base by p into current; previous takes the old current. Called by
  // the stage under the pool lock.
  void rotate(const Quaternion& p);

  // A consistent copy of current and previous. Renderers read positions while
  // the stage of another engine may rotate them; a sequence count makes the
  // reader retry instead of seeing half of a rotation. Wait-free for writers,
  // lock-free for readers.
  void read(Vec3f& current, Vec3f& previous) const;

  Vec3f base;

 private:
  mutable std::atomic<uint32_t> sequence_{0};
  std::array<std::atomic<float>, 6> values_{};  // current xyz, previous xyz
};

class OrientationStage {
 public:
  std::atomic<bool> recenter{false};
  Quaternion reference;  // float values widened, initially identity
  std::vector<SourcePosition*> positions;
};

class SourcePositionPool {
 public:
  // The process-wide pool; null when none exists.
  static SourcePositionPool* instance();
  static SourcePositionPool* create();  // the first engine
  static void destroy();                // the last engine

  SourcePosition* createPosition(const SourcePositionParams& p);
  void removePosition(SourcePosition*& position);

  // Turns every registered position by (new orientation) x (reference)^-1.
  void setOrientation(float w, float x, float y, float z);
  // The same for the audio thread: gives up and returns false when another
  // thread holds the pool lock, so that a block never waits for it; the next
  // orientation brings the positions up to date.
  bool trySetOrientation(float w, float x, float y, float z);
  void requestRecenter() { stage.recenter.store(true); }

  std::mutex lock;  // the pool lock
  std::vector<std::unique_ptr<SourcePosition>> positions;
  OrientationStage stage;

 private:
  void setOrientationLocked(float w, float x, float y, float z);
};
