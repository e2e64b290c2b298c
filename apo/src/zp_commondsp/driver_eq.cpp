/*
 * Runs a list of filter records as a serial chain of units that can be replaced while audio plays.
 * setFilters builds a complete context aside, links its units in list order and publishes it
 * through one atomic pointer. process() and reset() raise a use count around their work on the
 * chain, and the builder deletes the old one only after seeing that count at zero.
 */
#include "driver_eq.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "filters.h"

ZPDriverEq::ZPDriverEq(uint32_t rate, uint64_t block) : DSPObject(rate, block) {}

ZPDriverEq::~ZPDriverEq() { delete chain_.load(); }

void ZPDriverEq::setUp(DSPObject* unit, const FilterConfig& r) {
  if (auto* delay = dynamic_cast<ZPDelay*>(unit)) {
    delay->delaySecs = r.DelaySecs;
    // Decibels to an amplitude factor, 10^(dB/20): -20 dB gives 0.1, 0 dB gives 1.
    delay->gain = std::pow(10.0f, r.dBGain * 0.05f);
    delay->invertPhase = r.InvPhase != 0;
    delay->reset();
    delay->configure();
  } else if (auto* section = dynamic_cast<IIRFilterSecondOrder*>(unit)) {
    section->setParameters(r);
  }
}

void ZPDriverEq::setFilters(const std::vector<FilterConfig>& list) {
  std::lock_guard builder(lock_);
  auto fresh = std::make_unique<ZPAudioContext>(sampleRate, blockSize);
  DSPObject* previous = nullptr;
  for (const FilterConfig& r : list) {
    // Only filter sections and delays belong in an equaliser; a record of any
    // other type number is left out rather than building an engine part here.
    if (r.type < 0 || r.type > static_cast<int32_t>(DSPUnitType::ZPDelay)) continue;
    DSPObject* unit = fresh->createUnit(static_cast<DSPUnitType>(r.type));
    if (unit == nullptr) continue;
    setUp(unit, r);
    if (previous == nullptr) {
      fresh->source = unit;
    } else {
      previous->children.push_back(unit);
    }
    previous = unit;
  }
  // Records A, B, C end as source A, A feeding B, B feeding C, sink C; with no unit built, sink is
  // null.
  fresh->sink = previous;

  ZPAudioContext* old = chain_.exchange(fresh.release());
  // A block that picked up the old chain before the exchange finishes with it.
  while (inUse_.load() != 0) std::this_thread::yield();
  delete old;
}

float* ZPDriverEq::process(const float* input, float* out) {
  if (out == nullptr) out = output.data();
  // Counted before the pointer is loaded: the other way round, setFilters could see zero and
  // delete the chain between the two steps.
  inUse_.fetch_add(1);
  ZPAudioContext* chain = chain_.load();
  if (chain != nullptr) {
    chain->process(input, out);
  } else if (input != out) {
    std::memmove(out, input, blockSize * sizeof(float));
  }
  inUse_.fetch_sub(1);
  // Muting follows the chain, so its units still process the input while the output is silent.
  if (muted) std::fill(out, out + blockSize, 0.0f);
  return out;
}

void ZPDriverEq::reset() {
  inUse_.fetch_add(1);
  ZPAudioContext* chain = chain_.load();
  if (chain != nullptr && !chain->resetMark) {
    chain->reset();
    chain->resetMark = true;
  }
  inUse_.fetch_sub(1);
}

size_t ZPDriverEq::unitCount() const {
  ZPAudioContext* chain = chain_.load();
  return chain == nullptr ? 0 : chain->units.size();
}

std::vector<const DSPObject*> ZPDriverEq::units() const {
  std::vector<const DSPObject*> out;
  if (ZPAudioContext* chain = chain_.load()) {
    for (const auto& u : chain->units) out.push_back(u.get());
  }
  return out;
}
