// Types shared by the DSP units and the configuration that feeds them.
#pragma once

#include <cstddef>
#include <cstdint>

// The unit type numbers of the audio context's factory; the equaliser file's
// filter types use the same numbers.
enum class DSPUnitType : int32_t {
  AllPassFilter = 0,
  PeakingFilter = 1,
  NotchFilter = 2,
  LowShelfFilter = 3,
  HighShelfFilter = 4,
  LowpassFilter = 5,
  HighpassFilter = 6,
  BandpassFilter = 7,
  BandStopFilter = 8,
  ButterworthLPFilter = 9,
  ButterworthHPFilter = 10,
  ZPDelay = 11,
  ZP_Mixer = 12,
  ZP3DVirtualizer = 13,
  ZPDriverEq = 14,
};

// One "Filter" element of an equaliser file. In memory only, but its layout is
// kept as the other builds of the plug-in hold it.
struct FilterConfig {
  float F0 = 0.0f;
  float QFactor = 0.0f;
  float dBGain = 0.0f;
  float dBBoost = 0.0f;
  float Slope = 0.0f;
  float DelaySecs = 0.0f;
  uint8_t InvPhase = 0;
  uint8_t reserved[3] = {0, 0, 0};
  int32_t type = 0;
};
static_assert(sizeof(FilterConfig) == 32);
static_assert(offsetof(FilterConfig, DelaySecs) == 20);
static_assert(offsetof(FilterConfig, InvPhase) == 24);
static_assert(offsetof(FilterConfig, type) == 28);
