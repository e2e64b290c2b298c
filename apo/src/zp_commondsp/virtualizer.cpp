#include "virtualizer.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>

namespace {

constexpr float kRadiansToDegrees = 57.29578f;

bool usableCrossover(float hz, uint32_t sampleRate) {
  return std::isfinite(hz) && hz > 0.0f && hz < 0.5f * static_cast<float>(sampleRate);
}

void clearMark(DSPObject& unit) { unit.resetMark = false; }

}  // namespace

float DistanceAttenuation::gainFor(int32_t model, float d, float min, float max, float current) {
  switch (model) {
    case 0:
      if (d < min) return 1.0f;
      if (d < max) return 1.0f - (d - min) / (max - min);
      return 0.0f;
    case 1:
      if (d < min) return 1.0f;
      if (d < max) return (d - max) * (d - max) / ((min - max) * (min - max));
      return 0.0f;
    case 2:
      if (d <= min) return 1.0f;
      if (d < max) return min / d;
      return min / max;
    case 3: {
      if (d < min) return 1.0f;
      if (d < max) return min / d;
      const float end = max + 0.4f * (max - min);
      if (d < end) return (min / ((max - end) * (max - end) * max)) * (d - end) * (d - end);
      return 0.0f;
    }
    case 4:
      return 1.0f;
    default:
      return current;
  }
}

void DistanceAttenuation::apply(float d, float* buffer, uint64_t n) {
  previousGain = gain;
  distance = d;
  gain = gainFor(model, d, minDistance, maxDistance, gain);
  if (n == 0) return;
  const float count = static_cast<float>(n);
  if (gain > previousGain) {
    const float step = (gain - previousGain) / count;
    for (uint64_t i = 0; i < n; ++i) buffer[i] *= previousGain + static_cast<float>(i) * step;
  } else if (gain < previousGain) {
    const float step = (previousGain - gain) / count;
    for (uint64_t i = 0; i < n; ++i) buffer[i] *= previousGain - static_cast<float>(i) * step;
  } else if (gain != 1.0f) {
    for (uint64_t i = 0; i < n; ++i) buffer[i] *= gain;
  }
}

void registerVirtualizerFactory() {
  static std::once_flag once;
  std::call_once(once, [] {
    ZPAudioContext::setVirtualizerFactory([](uint32_t fs, uint64_t bs) -> std::unique_ptr<DSPObject> {
      return std::make_unique<ZP3DVirtualizer>(fs, bs);
    });
  });
}

ZP3DVirtualizer::ZP3DVirtualizer(uint32_t rate, uint64_t block)
    : DSPObject(rate, block),
      itd(rate),
      crossover(std::make_unique<LinkwitzReileyLR4>(rate, block)),
      convolverLeft(std::make_unique<PartitionedConvolver>(block)),
      convolverRight(std::make_unique<PartitionedConvolver>(block)),
      inputCopy(block, 0.0f),
      highLeft(block, 0.0f),
      highRight(block, 0.0f),
      lowCopy(block, 0.0f),
      config_(ZPSysConfig::acquire()) {
  // The convolvers get their full length now, so that a refresh on the audio
  // thread only copies and transforms and never allocates.
  const std::vector<float> silence(hrirLength, 0.0f);
  convolverLeft->setImpulseResponse(silence);
  convolverRight->setImpulseResponse(silence);
  name = "ZP3DVirtualizer";
  // New HRIR data, a new head size or a new ITD switch all change the pair
  // this loudspeaker needs even when it has not moved.
  for (ConfigEvent e : {ConfigEvent::SystemDataLoaded, ConfigEvent::HeadSizeChanged,
                        ConfigEvent::ItdEnableChanged}) {
    config_->subscribe(e, this, [this](const ConfigEvent&) { forceRefresh.store(true); });
  }
}

ZP3DVirtualizer::~ZP3DVirtualizer() {
  config_->unsubscribe(this);
  ZPSysConfig::release();
}

void ZP3DVirtualizer::setCrossoverFrequency(float hz) {
  if (!usableCrossover(hz, sampleRate)) return;
  // The sections reset only when unmarked; a new frequency always starts them clean.
  clearMark(crossover->low1);
  clearMark(crossover->low2);
  clearMark(crossover->high1);
  clearMark(crossover->high2);
  crossover->setCrossoverFrequency(hz);
}

void ZP3DVirtualizer::requestCrossoverFrequency(float hz) {
  if (usableCrossover(hz, sampleRate)) pendingCrossover_.store(hz);
}

void ZP3DVirtualizer::refresh(const Vec3f& direction) {
  ++refreshCount;
  hasRendered = true;
  lastRendered = direction;
  const float headSize = config_->headSize();
  renderedHeadSize = headSize;
  // The radius follows the configuration at every refresh, so a head size set
  // before this unit was built, or while its event was on its way, still counts.
  itd.radius.store(ITDModel::clampRadius(headSize * 0.5f));
  // One search for the direction's triangle serves the stored spectra and,
  // where they cannot build the pair, the taps.
  const float d[3] = {direction.x, direction.y, direction.z};
  const VbapResult r = ZPVbap::findTriangle(config_->systemData(), d);
  if (spectra != nullptr && refreshFromSpectra(d, r)) return;
  if (!hrtf.interpolate(r)) return;  // keeps the old pair
  if (itdOn) {
    hrtf.noteWritten(itd.apply(hrtf.left.data(), hrtf.right.data(), hrirLength, direction.x,
                               direction.y, direction.z, hrtf.used));
  }
  convolverLeft->setImpulseResponse(hrtf.left.data(), hrirLength, hrtf.written());
  convolverRight->setImpulseResponse(hrtf.right.data(), hrirLength, hrtf.written());
}

bool ZP3DVirtualizer::refreshFromSpectra(const float (&d)[3], const VbapResult& r) {
  const SystemData& data = config_->systemData();
  if (!r.found) return false;  // the time-domain path keeps the old pair
  int32_t shifts[2] = {0, 0};
  if (itdOn && itd.enabled.load()) {
    for (int ear = 0; ear < 2; ++ear) {
      shifts[ear] = ITDModel::clampShift(itd.shiftFor(ear, d[0], d[1], d[2]), hrirLength);
    }
  }
  if (!spectra->setPair(*convolverLeft, *convolverRight, data, r, shifts)) return false;
  hrtf.last = r;
  if (shifts[0] != 0) std::copy(d, d + 3, itd.lastDirection);
  return true;
}

void ZP3DVirtualizer::prepareBlock(const float* input) {
  std::copy(input, input + blockSize, inputCopy.begin());

  Vec3f current{1.0f, 0.0f, 0.0f}, previous;
  if (position != nullptr) position->read(current, previous);
  current_ = current;
  const float d = std::sqrt(current.x * current.x + current.y * current.y + current.z * current.z);
  attenuation.apply(d, inputCopy.data(), blockSize);

  const float newCrossover = pendingCrossover_.exchange(0.0f);
  if (newCrossover > 0.0f) setCrossoverFrequency(newCrossover);
}

float* ZP3DVirtualizer::process(const float* input, float* /*out*/) {
  if (!bandsReady) {
    prepareBlock(input);
    crossover->run(inputCopy.data(), nullptr);
  }
  bandsReady = false;
  const Vec3f current = current_;

  // Measured against the direction of the last refresh, not the one before
  // the latest head update: slow turns add up, and a head that moved once and
  // stopped does not cost a refresh on every block after.
  const bool forced = !hasRendered || forceRefresh.load() || config_->headSize() != renderedHeadSize;
  const bool due = forced || (movementRefreshAllowed &&
                              angleBetween(current, lastRendered) * kRadiansToDegrees > kRefreshDegrees);
  // The first pair comes in at once: before it there is nothing to fade from.
  const bool hadPair = hasRendered;
  if (due && dataHeld) {
    forceRefresh.store(false);
    refresh(current);
  }

  // Both ears filter the same high band: its spectrum is computed once, in the
  // left convolver's delay line, and both responses read it from there.
  convolverLeft->pushInput(crossover->highBand.data());
  const bool fade = hadPair && convolverLeft->fading() && convolverRight->fading() &&
                    leftChange != nullptr && rightChange != nullptr;
  if (leftBus != nullptr && rightBus != nullptr) {
    if (fade) {
      convolverLeft->accumulateWithChange(*convolverLeft, *leftBus, *leftChange);
      convolverRight->accumulateWithChange(*convolverLeft, *rightBus, *rightChange);
    } else {
      convolverLeft->cancelFade();
      convolverRight->cancelFade();
      convolverLeft->accumulate(*convolverLeft, *leftBus);
      convolverRight->accumulate(*convolverLeft, *rightBus);
    }
    std::fill(highLeft.begin(), highLeft.end(), 0.0f);
    std::fill(highRight.begin(), highRight.end(), 0.0f);
  } else {
    convolverLeft->cancelFade();
    convolverRight->cancelFade();
    convolverLeft->processShared(*convolverLeft, highLeft.data());
    convolverRight->processShared(*convolverLeft, highRight.data());
  }
  std::copy(crossover->lowBand.begin(), crossover->lowBand.end(), lowCopy.begin());

  for (DSPObject* unit : leftOutputs) unit->run(highLeft.data(), nullptr);
  for (DSPObject* unit : rightOutputs) unit->run(highRight.data(), nullptr);
  for (DSPObject* unit : lowOutputs) unit->run(lowCopy.data(), nullptr);
  for (DSPObject* unit : extraLowOutputs) unit->run(lowCopy.data(), nullptr);
  return output.data();
}

bool ZP3DVirtualizer::turnedSinceRefresh() const {

  if (!hasRendered || position == nullptr) return false;
  Vec3f current, previous;
  position->read(current, previous);
  return angleBetween(current, lastRendered) * kRadiansToDegrees > kRefreshDegrees;
}

void ZP3DVirtualizer::reset() {
  if (!crossover->resetMark) {
    crossover->reset();
    crossover->resetMark = true;
  }
  convolverLeft->reset();
  convolverRight->reset();
  for (auto* list : {&leftOutputs, &rightOutputs, &lowOutputs, &extraLowOutputs}) {
    for (DSPObject* unit : *list) {
      if (!unit->resetMark) {
        unit->reset();
        unit->resetMark = true;
      }
    }
  }
}

ZP3DVirtSource::ZP3DVirtSource(uint32_t rate, uint64_t block, SourcePosition* position)
    : DSPObject(rate, block),
      context(rate, block),
      leftOut(block, 0.0f),
      rightOut(block, 0.0f),
      stereoOut(2 * block, 0.0f),
      config_(ZPSysConfig::acquire()) {
  name = "ZP3DVirtSource";
  registerVirtualizerFactory();
  virtualizer = static_cast<ZP3DVirtualizer*>(context.createUnit(DSPUnitType::ZP3DVirtualizer));
  if (virtualizer == nullptr) {
    ZPSysConfig::release();
    throw std::logic_error("nullptr != theDSPUnit");
  }
  virtualizer->position = position;
  lfEq = static_cast<ZPDriverEq*>(context.createUnit(DSPUnitType::ZPDriverEq));
  leftMixer = static_cast<ZP_Mixer*>(context.createUnit(DSPUnitType::ZP_Mixer));
  rightMixer = static_cast<ZP_Mixer*>(context.createUnit(DSPUnitType::ZP_Mixer));
  leftMixer->inputCount = 2;
  rightMixer->inputCount = 2;

  takeLowBandSettings();
  virtualizer->leftOutputs = {leftMixer};
  virtualizer->rightOutputs = {rightMixer};
  virtualizer->lowOutputs = {lfEq};
  lfEq->children = {leftMixer, rightMixer};

  config_->subscribe(ConfigEvent::EqConfigLoaded, this,
                     [this](const ConfigEvent& e) { onConfigEvent(e); });
}

ZP3DVirtSource::~ZP3DVirtSource() {
  config_->unsubscribe(this);
  ZPSysConfig::release();
}

void ZP3DVirtSource::takeLowBandSettings() {
  std::vector<FilterConfig> list;
  float xover;
  {
    std::shared_lock data(config_->dataLock());
    list = config_->eq().LFChannel;
    xover = config_->eq().XOverFc;
  }
  lfEq->setFilters(list);
  virtualizer->setCrossoverFrequency(xover);
}

void ZP3DVirtSource::onConfigEvent(ConfigEvent event) {
  if (event != ConfigEvent::EqConfigLoaded) return;
  // The low-band equaliser swaps its chain without stopping the audio thread,
  // and the crossover moves at the start of the next block; neither needs the
  // data lock held exclusively against rendering.
  std::vector<FilterConfig> list;
  float xover;
  {
    std::shared_lock data(config_->dataLock());
    list = config_->eq().LFChannel;
    xover = config_->eq().XOverFc;
  }
  lfEq->setFilters(list);
  virtualizer->requestCrossoverFrequency(xover);
}

void ZP3DVirtSource::prepareBlock(const float* input) {
  virtualizer->attenuation.distance = distanceParams.distance;
  virtualizer->attenuation.minDistance = distanceParams.minDistance;
  virtualizer->attenuation.maxDistance = distanceParams.maxDistance;
  virtualizer->attenuation.model = distanceParams.model;
  virtualizer->prepareBlock(input);
}

float* ZP3DVirtSource::process(const float* input, float* /*out*/) {
  virtualizer->attenuation.distance = distanceParams.distance;
  virtualizer->attenuation.minDistance = distanceParams.minDistance;
  virtualizer->attenuation.maxDistance = distanceParams.maxDistance;
  virtualizer->attenuation.model = distanceParams.model;
  // Prepares the block itself unless the engine did (bandsReady).
  virtualizer->run(input, nullptr);
  std::copy(leftMixer->output.begin(), leftMixer->output.end(), leftOut.begin());
  std::copy(rightMixer->output.begin(), rightMixer->output.end(), rightOut.begin());
  for (uint64_t k = 0; k < blockSize; ++k) {
    stereoOut[2 * k] = leftOut[k];
    stereoOut[2 * k + 1] = rightOut[k];
  }
  return stereoOut.data();
}

void ZP3DVirtSource::reset() {
  for (DSPObject* unit : {static_cast<DSPObject*>(virtualizer), static_cast<DSPObject*>(lfEq),
                          static_cast<DSPObject*>(leftMixer), static_cast<DSPObject*>(rightMixer)}) {
    if (!unit->resetMark) {
      unit->reset();
      unit->resetMark = true;
    }
  }
  std::fill(leftOut.begin(), leftOut.end(), 0.0f);
  std::fill(rightOut.begin(), rightOut.end(), 0.0f);
}
