// The DSP unit framework: every signal block of the 3D engine is a DSPObject
// that processes one block of float samples and hands its result on to the
// units attached behind it. Units allocate at construction or configuration,
// never while a chain runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apo/src/zp_sysconfig/dsp_types.h"

class DSPObject {
 public:
  DSPObject(uint32_t sampleRate, uint64_t blockSize);
  virtual ~DSPObject();
  DSPObject(const DSPObject&) = delete;
  DSPObject& operator=(const DSPObject&) = delete;

  // Processes blockSize samples from input into out, or into the own buffer
  // when out is null, and returns where the result is. input == out is allowed.
  virtual float* process(const float* input, float* out) = 0;
  // Clears the signal state; coefficients and settings stay.
  virtual void reset() = 0;

  // The only way units are driven: process, then the children on the result.
  float* run(const float* input, float* out);

  bool muted = false;
  uint32_t sampleRate;
  uint64_t blockSize;
  std::vector<float> output;  // the unit's own buffer, blockSize samples
  uint64_t inputCount = 1;
  uint64_t outputCount = 1;
  std::string name = "No Name";
  bool resetMark = false;
  bool hasExternalOutput = false;
  float* externalOutput = nullptr;  // not owned
  bool runChildren = true;
  std::vector<DSPObject*> children;  // not owned; reserve before a chain runs
};

// Owns a set of units and knows the first (source) and last (sink) of its chain.
class ZPAudioContext : public DSPObject {
 public:
  ZPAudioContext(uint32_t sampleRate, uint64_t blockSize);
  ~ZPAudioContext() override;

  // Runs the chain from input into out. A context without a chain (no source or
  // no sink) passes the input through unchanged instead of failing.
  float* process(const float* input, float* out) override;
  // Resets every unit once, however often it is called between runs.
  void reset() override;

  // Creates a unit of the given type, appended to units; null for a type the
  // factory does not know.
  DSPObject* createUnit(DSPUnitType type);

  // The virtualizer lives with the engine; it registers its factory here.
  using UnitFactory = std::function<std::unique_ptr<DSPObject>(uint32_t, uint64_t)>;
  static void setVirtualizerFactory(UnitFactory factory);

  std::vector<std::unique_ptr<DSPObject>> units;
  DSPObject* source = nullptr;
  DSPObject* sink = nullptr;
};

// Sums inputCount inputs per block; the units behind it run once, at the call
// that brings the last input.
class ZP_Mixer : public DSPObject {
 public:
  ZP_Mixer(uint32_t sampleRate, uint64_t blockSize);
  float* process(const float* input, float* out) override;
  void reset() override;

  uint64_t arrivals = 0;
};
