// An engine that records the calls the plug-in makes and the last buffer it
// was given, so that the frame's own work can be checked sample by sample.
#pragma once

#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "apo/src/zp_commondsp/zp3d_magic.h"

// The log is handed in by reference, so it must outlive every FakeEngine writing to it. Only add()
// and take() lock for themselves; init() and process() take the lock by hand for the other fields.
struct EngineLog {
  std::mutex lock;
  std::vector<std::string> calls;
  std::vector<float> lastInput;  // of the last process(), inputChannels x frames
  uint32_t channels = 0, frames = 0;
  std::vector<std::thread::id> initThreads;  // of every init(), in order
  void add(std::string c) {
    // The mutex is not recursive: calling add() with the lock already held would deadlock, so the
    // engine logs first and locks afterwards.
    std::lock_guard l(lock);
    calls.push_back(std::move(c));
  }
  std::vector<std::string> take() {
    std::lock_guard l(lock);
    auto out = std::move(calls);
    // A moved-from vector has unspecified contents; clearing makes the next take() start from
    // nothing.
    calls.clear();
    return out;
  }
};

class FakeEngine final : public IVelmora3D {
 public:
  explicit FakeEngine(EngineLog& log) : log_(log) {}
  bool init(uint32_t rate, uint32_t frames, uint32_t outputChannels, uint32_t layout) override {
    frames_ = frames;
    // Any layout other than these two counts as stereo. The result sets how many floats process()
    // reads per frame.
    channels_ = layout == kLayout51 ? 6 : layout == kLayout71 ? 8 : 2;
    outputChannels_ = outputChannels;
    log_.add("init " + std::to_string(rate) + " " + std::to_string(frames) + " " + std::to_string(outputChannels) +
             " " + std::to_string(layout));
    std::lock_guard l(log_.lock);
    log_.initThreads.push_back(std::this_thread::get_id());
    return true;
  }
  bool uninit() override {
    log_.add("uninit");
    return true;
  }
  bool process(const float* input, float* output) override {
    // setBypass() logs nothing itself; its effect shows only here, and the samples written are the
    // same either way.
    log_.add(bypass_ ? "process bypass" : "process 3d");
    {
      std::lock_guard l(log_.lock);
      log_.channels = channels_;
      log_.frames = frames_;
      // A copy, so the caller may reuse its buffer. With 480 frames of 6 channels it holds 2880
      // floats.
      log_.lastInput.assign(input, input + size_t{frames_} * channels_);
    }
    // A recognisable output: the first channel, doubled.
    for (uint32_t i = 0; i < frames_; ++i)
      for (uint32_t c = 0; c < outputChannels_; ++c) output[size_t{i} * outputChannels_ + c] = 2.0f * input[size_t{i} * channels_];
    return true;
  }
  bool setHeadSize(float metres) override {
    log_.add("setHeadSize " + std::to_string(metres));
    return true;
  }
  bool setHeadSizePreset(uint32_t preset) override {
    log_.add("setHeadSizePreset " + std::to_string(preset));
    return true;
  }
  bool setHeadOrientation(float w, float x, float y, float z) override {
    char t[128];
    // Two decimals: a w of 0.7071 is logged as 0.71, so expected strings must be rounded alike.
    std::snprintf(t, sizeof t, "setHeadOrientation %.2f %.2f %.2f %.2f", w, x, y, z);
    log_.add(t);
    return true;
  }
  int32_t reserved() override { return 0; }
  bool setBypass(bool on) override {
    bypass_ = on;
    return true;
  }
  bool recenter() override { return true; }
  bool setHeadphoneType(uint32_t type) override {
    log_.add("setHeadphoneType " + std::to_string(type));
    return true;
  }
  bool setCalibrationEnabled(bool) override { return true; }
  bool loadCalibration(const char16_t*) override { return true; }
  void setCalibration(const float*) override {}

 private:
  EngineLog& log_;
  // With zero frames, a process() before init() logs the call but touches no samples.
  uint32_t frames_ = 0, channels_ = 0, outputChannels_ = 2;
  bool bypass_ = false;
};
