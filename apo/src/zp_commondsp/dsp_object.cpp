/*
 * Drives blocks of samples through a graph of processing units. Each unit's run() calls its
 * process() and then runs its children on the result, depth first, so one call on a context's
 * source carries a block through everything linked behind it. The context owns the units it
 * creates, while the links between them are raw pointers. A mixer holds its children back until
 * its last input has arrived, through the runChildren flag that run() reads after process().
 */
#include "dsp_object.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "apo/src/zp_sysconfig/dsp_log.h"
#include "driver_eq.h"
#include "filters.h"

DSPObject::DSPObject(uint32_t rate, uint64_t block)
    : sampleRate(rate), blockSize(block), output(block, 0.0f) {}

DSPObject::~DSPObject() = default;

float* DSPObject::run(const float* input, float* out) {
  // New signal is about to enter the unit's state, so the next context reset must not skip it.
  resetMark = false;
  float* result;
  // The external buffer wins over the caller's, which lets a context direct its sink although the
  // sink's parent passes a null out.
  if (hasExternalOutput) {
    process(input, externalOutput);
    result = externalOutput;
  } else if (out != nullptr) {
    process(input, out);
    result = out;
  } else {
    process(input, output.data());
    result = output.data();
  }
  if (runChildren) {
    for (DSPObject* child : children) child->run(result, nullptr);
  }
  return result;
}

ZPAudioContext::ZPAudioContext(uint32_t rate, uint64_t block) : DSPObject(rate, block) {}

ZPAudioContext::~ZPAudioContext() = default;

float* ZPAudioContext::process(const float* input, float* out) {
  if (source == nullptr || sink == nullptr) {
    if (input != out) std::memmove(out, input, blockSize * sizeof(float));
  } else {
    // Set again for every block, since out may differ between calls. The source is offered the
    // same buffer and may use it for its intermediate result.
    sink->hasExternalOutput = true;
    sink->externalOutput = out;
    source->run(input, out);
  }
  if (muted) std::fill(out, out + blockSize, 0.0f);
  return out;
}

void ZPAudioContext::reset() {
  for (auto& unit : units) {
    if (!unit->resetMark) {
      unit->reset();
      unit->resetMark = true;
    }
  }
}

namespace {
// Created on first use, so a factory can be registered even during another source file's static
// initialisation.
std::mutex& factoryMutex() {
  static std::mutex m;
  return m;
}
ZPAudioContext::UnitFactory& virtualizerFactory() {
  static ZPAudioContext::UnitFactory f;
  return f;
}
}  // namespace

void ZPAudioContext::setVirtualizerFactory(UnitFactory factory) {
  std::lock_guard lock(factoryMutex());
  virtualizerFactory() = std::move(factory);
}

DSPObject* ZPAudioContext::createUnit(DSPUnitType type) {
  std::unique_ptr<DSPObject> theDSPUnit;
  const uint32_t fs = sampleRate;
  const uint64_t bs = blockSize;
  switch (type) {
    case DSPUnitType::AllPassFilter: theDSPUnit = std::make_unique<AllPassFilter>(fs, bs); break;
    case DSPUnitType::PeakingFilter: theDSPUnit = std::make_unique<PeakingFilter>(fs, bs); break;
    case DSPUnitType::NotchFilter: theDSPUnit = std::make_unique<NotchFilter>(fs, bs); break;
    case DSPUnitType::LowShelfFilter: theDSPUnit = std::make_unique<LowShelfFilter>(fs, bs); break;
    case DSPUnitType::HighShelfFilter: theDSPUnit = std::make_unique<HighShelfFilter>(fs, bs); break;
    case DSPUnitType::LowpassFilter: theDSPUnit = std::make_unique<LowpassFilter>(fs, bs); break;
    case DSPUnitType::HighpassFilter: theDSPUnit = std::make_unique<HighpassFilter>(fs, bs); break;
    case DSPUnitType::BandpassFilter: theDSPUnit = std::make_unique<BandpassFilter>(fs, bs); break;
    case DSPUnitType::BandStopFilter: theDSPUnit = std::make_unique<BandStopFilter>(fs, bs); break;
    case DSPUnitType::ButterworthLPFilter:
      theDSPUnit = std::make_unique<ButterworthLPFilter>(fs, bs);
      break;
    case DSPUnitType::ButterworthHPFilter:
      theDSPUnit = std::make_unique<ButterworthHPFilter>(fs, bs);
      break;
    case DSPUnitType::ZPDelay: theDSPUnit = std::make_unique<ZPDelay>(fs, bs); break;
    case DSPUnitType::ZP_Mixer: theDSPUnit = std::make_unique<ZP_Mixer>(fs, bs); break;
    case DSPUnitType::ZP3DVirtualizer: {
      // The lock is held while the factory runs, so a factory that calls setVirtualizerFactory()
      // would deadlock.
      std::lock_guard lock(factoryMutex());
      if (virtualizerFactory()) theDSPUnit = virtualizerFactory()(fs, bs);
      break;
    }
    case DSPUnitType::ZPDriverEq: theDSPUnit = std::make_unique<ZPDriverEq>(fs, bs); break;
  }
  if (theDSPUnit == nullptr) {
    DspLog::log(DspLog::Fatal, "zp_commondsp\\zp_audiocontext", 107, "%s",
                "nullptr != theDSPUnit");
    return nullptr;
  }
  units.push_back(std::move(theDSPUnit));
  // The pointer survives later growth of units, because only the owning unique_ptr moves.
  return units.back().get();
}

ZP_Mixer::ZP_Mixer(uint32_t rate, uint64_t block) : DSPObject(rate, block) { inputCount = 0; }

float* ZP_Mixer::process(const float* input, float* /*out*/) {
  runChildren = false;
  // A full count from the previous block starts a new sum. With inputCount 2, the first call
  // clears the buffer and leaves arrivals at 1, and the second makes it 2 and releases the
  // children.
  if (arrivals >= inputCount) {
    std::fill(output.begin(), output.end(), 0.0f);
    arrivals = 0;
    if (inputCount == 0) {
      runChildren = true;
      return output.data();
    }
  }
  for (uint64_t i = 0; i < blockSize; ++i) output[i] += input[i];
  ++arrivals;
  if (arrivals == inputCount) runChildren = true;
  return output.data();
}

void ZP_Mixer::reset() { std::fill(output.begin(), output.end(), 0.0f); }
