#include "zp3d_magic.h"

#include <algorithm>
#include <cmath>
#include <shared_mutex>
#include <string>

#include "apo/src/zp_sysconfig/dsp_log.h"
#include "denormals.h"
#include "downmix.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

std::mutex& engineCountLock() {
  static std::mutex m;
  return m;
}
int32_t g_engines = 0;

uint32_t channelsOf(uint32_t layout, uint32_t current) {
  switch (layout) {
    case kLayoutMono: return 1;
    case kLayoutStereo: return 2;
    case kLayout51: return 6;
    case kLayout71: return 8;
    default: return current;
  }
}

}  // namespace

namespace {

// Frame by frame with the channel count known to the compiler: one pass over
// the interleaved block instead of one strided pass per channel.
template <uint32_t Channels>
void deinterleaveFrames(const float* interleaved, std::vector<float>* buffers, uint32_t frames) {
  float* to[Channels];
  for (uint32_t i = 0; i < Channels; ++i) to[i] = buffers[i].data();
  for (uint32_t k = 0; k < frames; ++k) {
    const float* frame = interleaved + size_t{k} * Channels;
    for (uint32_t i = 0; i < Channels; ++i) to[i][k] = frame[i];
  }
}

}  // namespace

void ChannelDeinterleaver::run(const float* interleaved, std::vector<float>* buffers) const {
  if (stride == channels) {
    switch (channels) {
      case 2: return deinterleaveFrames<2>(interleaved, buffers, frames);
      case 6: return deinterleaveFrames<6>(interleaved, buffers, frames);
      case 8: return deinterleaveFrames<8>(interleaved, buffers, frames);
      default: break;
    }
  }
  for (uint32_t i = 0; i < channels; ++i) {
    float* b = buffers[i].data();
    for (uint32_t k = 0; k < frames; ++k) b[k] = interleaved[i + size_t{k} * stride];
  }
}

void ChannelInterleaver::run(const std::vector<float>* buffers, uint32_t buffersWithSignal,
                             float* interleaved) const {
  for (uint32_t i = 0; i < channels; ++i) {
    if (i < buffersWithSignal) {
      const float* b = buffers[i].data();
      for (uint32_t k = 0; k < frames; ++k) interleaved[i + size_t{k} * stride] = b[k];
    } else {
      for (uint32_t k = 0; k < frames; ++k) interleaved[i + size_t{k} * stride] = 0.0f;
    }
  }
}

void PeakLimiter::prepare(uint32_t sampleRate) {
  release_ = std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(sampleRate)));
  reduction_ = 0.0f;
  samples_ = limited_ = 0;
}

namespace {

// Whether a sample of either buffer has a magnitude above `ceiling` (a NaN has
// none, as in the limiter's own test). Four samples to a vector.
bool anyAbove(const float* left, const float* right, uint32_t frames, float ceiling) {
  uint32_t k = 0;
#if defined(__SSE2__)
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  __m128 peak = _mm_setzero_ps();
  for (; k + 4 <= frames; k += 4) {
    // max(a, b) is a > b ? a : b: a NaN in a leaves the peak as it was.
    peak = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(left + k), magnitude), peak);
    peak = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(right + k), magnitude), peak);
  }
  if (_mm_movemask_ps(_mm_cmpgt_ps(peak, _mm_set1_ps(ceiling))) != 0) return true;
#endif
  for (; k < frames; ++k) {
    if (std::fabs(left[k]) > ceiling || std::fabs(right[k]) > ceiling) return true;
  }
  return false;
}

}  // namespace

void PeakLimiter::process(float* left, float* right, uint32_t frames, uint32_t stride) {
  if (reduction_ == 0.0f && stride == 1) {
    // At rest (gain exactly 1) and no sample above the ceiling: the loop
    // below would change no sample and stay at rest, which is the common
    // block of a safety net. One vectorisable pass finds out.
    if (!anyAbove(left, right, frames, kCeiling)) {
      samples_ += frames;
      return;
    }
  }
  // The reduction (one less the gain) decays, not the gain: 1 - (1 - g) * r
  // rounded to a float stops moving once the product rounds back to 1 - g,
  // about 1.4e-4 below unity with this release, and the gain never got back.
  float d = reduction_;
  for (size_t k = 0; k < size_t{frames} * stride; k += stride) {
    const float peak = std::max(std::fabs(left[k]), std::fabs(right[k]));
    // The recovering gain, unless this sample needs less.
    d *= release_;
    float g = 1.0f - d;
    if (peak * g > kCeiling) {
      g = kCeiling / peak;
      d = 1.0f - g;
    }
    if (g < 1.0f) {
      left[k] *= g;
      right[k] *= g;
      if (g < kActingGain) ++limited_;
    }
  }
  samples_ += frames;
  // Back at unity within a float's resolution: stop multiplying.
  reduction_ = 1.0f - d >= 1.0f ? 0.0f : d;
}

std::vector<float> ZP3DMagic::loudspeakerAzimuths(uint32_t layout) {
  switch (layout) {
    // A mono stream plays from straight ahead; the plug-in frame spreads mono
    // to stereo before it gets here, but an engine given mono still renders it.
    case kLayoutMono: return {0.0f};
    case kLayoutStereo: return {30.0f, 330.0f};
    case kLayout51: return {30.0f, 330.0f, 0.0f, -1.0f, 150.0f, 210.0f};
    case kLayout71: return {30.0f, 330.0f, 0.0f, -1.0f, 150.0f, 210.0f, 90.0f, 270.0f};
    default: return {};
  }
}

ZP3DMagic::ZP3DMagic() {
  DspLog::acquire();
  {
    std::lock_guard count(engineCountLock());
    if (g_engines++ == 0) SourcePositionPool::create();
  }
  pool_ = SourcePositionPool::instance();
  for (auto& v : pendingOrientation_) v.store(0.0f);
  config_ = ZPSysConfig::acquire();
  for (ConfigEvent e : {ConfigEvent::EqConfigLoaded, ConfigEvent::CalibrationChanged,
                        ConfigEvent::CalibrationEnableChanged}) {
    config_->subscribe(e, this, [this](const ConfigEvent& event) { onConfigEvent(event); });
  }
  registerVirtualizerFactory();
}

ZP3DMagic::~ZP3DMagic() {
  config_->unsubscribe(this);
  clearSources();
  eqContext_.reset();
  calibrationLeft_.reset();
  calibrationRight_.reset();
  {
    std::lock_guard count(engineCountLock());
    if (--g_engines == 0) SourcePositionPool::destroy();
  }
  ZPSysConfig::release();
  DspLog::release();
}

void ZP3DMagic::clearSources() {
  for (auto& [source, position] : sources_) {
    delete source;
    if (position != nullptr) pool_->removePosition(position);
  }
  sources_.clear();
}

void ZP3DMagic::createSources(uint32_t layout) {
  clearSources();
  for (float degrees : loudspeakerAzimuths(layout)) {
    if (degrees < 0.0f) {
      sources_.emplace_back(nullptr, nullptr);
      continue;
    }
    const SourcePositionParams p{degrees * static_cast<float>(M_PI) / 180.0f, 0.0f,
                                 kSourceDistance, 1};
    SourcePosition* position = pool_->createPosition(p);
    auto* source = new ZP3DVirtSource(sampleRate_, framesPerBuffer_, position);
    source->distanceParams = distanceParams_;
    sources_.emplace_back(source, position);
  }
}

void ZP3DMagic::rebuildChannelBuffers() {
  for (auto& b : channelBuffers_) b.assign(framesPerBuffer_, 0.0f);
  bypassLeft_.assign(framesPerBuffer_, 0.0f);
  bypassRight_.assign(framesPerBuffer_, 0.0f);
  routeKnown_ = false;
  leftBus_ = std::make_unique<SpectrumBus>(framesPerBuffer_);
  rightBus_ = std::make_unique<SpectrumBus>(framesPerBuffer_);
  leftChange_ = std::make_unique<SpectrumBus>(framesPerBuffer_);
  rightChange_ = std::make_unique<SpectrumBus>(framesPerBuffer_);
  fadeOutWeights_.resize(framesPerBuffer_);
  for (uint32_t k = 0; k < framesPerBuffer_; ++k) {
    // Raised cosine: no step in level or slope at either block border.
    fadeOutWeights_[k] = static_cast<float>(0.5 * (1.0 + std::cos(M_PI * (k + 0.5) / framesPerBuffer_)));
  }
  deinterleaver_ = {inputChannels_, inputChannels_, framesPerBuffer_};
  interleaver_ = {outputChannels_, outputChannels_, framesPerBuffer_};
}

void ZP3DMagic::loadEqualiserLists() {
  std::vector<FilterConfig> lists[4];
  {
    std::shared_lock data(config_->dataLock());
    const EqConfigData& eq = config_->eq();
    lists[0] = eq.LeftBypass;
    lists[1] = eq.RightBypass;
    lists[2] = eq.LeftDriverPost;
    lists[3] = eq.RightDriverPost;
  }
  // Each equaliser swaps its chain in whole; the audio thread keeps running.
  leftBypassEq_->setFilters(lists[0]);
  rightBypassEq_->setFilters(lists[1]);
  leftPostEq_->setFilters(lists[2]);
  rightPostEq_->setFilters(lists[3]);
}

void ZP3DMagic::buildEqualisers() {
  auto context = std::make_unique<ZPAudioContext>(sampleRate_, framesPerBuffer_);
  leftBypassEq_ = static_cast<ZPDriverEq*>(context->createUnit(DSPUnitType::ZPDriverEq));
  rightBypassEq_ = static_cast<ZPDriverEq*>(context->createUnit(DSPUnitType::ZPDriverEq));
  leftPostEq_ = static_cast<ZPDriverEq*>(context->createUnit(DSPUnitType::ZPDriverEq));
  rightPostEq_ = static_cast<ZPDriverEq*>(context->createUnit(DSPUnitType::ZPDriverEq));
  eqContext_ = std::move(context);
  loadEqualiserLists();
}

void ZP3DMagic::loadCalibrationResponses() {
  if (calibrationLeft_ == nullptr || calibrationRight_ == nullptr) return;
  std::vector<float> left, right;
  {
    std::shared_lock data(config_->dataLock());
    left = config_->calibrationLeft();
    right = config_->calibrationRight();
  }
  calibrationLeft_->setImpulseResponse(left);
  calibrationRight_->setImpulseResponse(right);
}

bool ZP3DMagic::init(uint32_t sampleRate, uint32_t framesPerBuffer, uint32_t outputChannels,
                     uint32_t layout) {
  if (sampleRate == 0 || framesPerBuffer == 0) {
    // No block to render: every per-sample step would divide by or size with 0.
    uninit();
    DspLog::log(DspLog::Err, "zp3d_magic", __LINE__, "init refused: %u Hz, %u frames",
                sampleRate, framesPerBuffer);
    return false;
  }
  const bool sizeChanged = sampleRate != sampleRate_ || framesPerBuffer != framesPerBuffer_;
  sampleRate_ = sampleRate;
  framesPerBuffer_ = framesPerBuffer;
  outputChannels_ = outputChannels;
  const uint32_t previousLayout = layout_;
  layout_ = layout;
  inputChannels_ = std::min(channelsOf(layout, inputChannels_), kChannelBuffers);
  rebuildChannelBuffers();
  limiter_.prepare(sampleRate_);
  bypassLimiter_.prepare(sampleRate_);

  bool ok = true;
  if (layout <= kLayout71) {
    createSources(layout);
  } else {
    ok = false;
    // The loudspeakers stay, but they must run with the new block size.
    if (sizeChanged && !sources_.empty() && previousLayout <= kLayout71) createSources(previousLayout);
  }
  {
    std::shared_lock data(config_->dataLock());
    const SystemData& set = config_->systemData();
    hrirSpectra_.reset();
    if (hrirSpectraEnabled_ && !set.empty() && set.usedLength > 0) {
      hrirSpectra_ = std::make_unique<HrirSpectra>(framesPerBuffer_, set.usedLength);
    }
  }
  // New sums for every loudspeaker, including those kept from before.
  for (auto& [source, position] : sources_) {
    if (source == nullptr) continue;
    source->virtualizer->spectra = hrirSpectra_.get();
    source->virtualizer->leftBus = leftBus_.get();
    source->virtualizer->rightBus = rightBus_.get();
    source->virtualizer->leftChange = leftChange_.get();
    source->virtualizer->rightChange = rightChange_.get();
  }

  {
    std::lock_guard guard(lock_);
    buildEqualisers();
    calibrationLeft_ = std::make_unique<PartitionedConvolver>(framesPerBuffer_);
    calibrationRight_ = std::make_unique<PartitionedConvolver>(framesPerBuffer_);
    loadCalibrationResponses();
  }
  {
    std::shared_lock data(config_->dataLock());
    haveData_.store(config_->hasSystemData());
  }
  return ok;
}

bool ZP3DMagic::uninit() {
  layout_ = kLayoutNone;
  sampleRate_ = 0;
  framesPerBuffer_ = 0;
  clearSources();
  deinterleaver_ = {};
  interleaver_ = {};
  for (auto& b : channelBuffers_) std::vector<float>().swap(b);
  std::vector<float>().swap(bypassLeft_);
  std::vector<float>().swap(bypassRight_);
  hrirSpectra_.reset();
  leftBus_.reset();
  rightBus_.reset();
  leftChange_.reset();
  rightChange_.reset();
  std::lock_guard guard(lock_);
  eqContext_.reset();
  leftBypassEq_ = rightBypassEq_ = leftPostEq_ = rightPostEq_ = nullptr;
  calibrationLeft_.reset();
  calibrationRight_.reset();
  return true;
}

void ZP3DMagic::applyPendingOrientation() {
  if (!orientationPending_.exchange(false)) return;
  const float w = pendingOrientation_[0].load(), x = pendingOrientation_[1].load(),
              y = pendingOrientation_[2].load(), z = pendingOrientation_[3].load();
  if (!pool_->trySetOrientation(w, x, y, z)) orientationPending_.store(true);
}

bool ZP3DMagic::process(const float* input, float* output) {
  if (framesPerBuffer_ == 0) return true;
  const ScopedFlushDenormals flush;
  applyPendingOrientation();
  deinterleaver_.run(input, channelBuffers_);
  // Both paths run on every block, heard or not: the loudspeakers' delay
  // lines, filters and limiter stay fed through a bypass, so that switching 3D
  // on plays what an engine that never left 3D would, and switching it off
  // fades into a downmix whose equalisers are settled. The downmix first: the
  // 3D path writes the ears over channel buffers 0 and 1.
  processBypass();
  bool rendered = false;
  {
    // Only tried: a loader holding the data exclusively costs this block its
    // HRIR refreshes, never its deadline.
    std::shared_lock data(config_->dataLock(), std::try_to_lock);
    if (data.owns_lock()) haveData_.store(config_->hasSystemData());
    if (haveData_.load()) {
      process3d(data.owns_lock());
      rendered = true;
    }
  }
  const bool want3d = rendered && !bypass_.load();
  float* L = channelBuffers_[0].data();
  float* R = channelBuffers_[1].data();
  const float* bl = bypassLeft_.data();
  const float* br = bypassRight_.data();
  const uint32_t n = framesPerBuffer_;
  // Without a 3D render this block (no data) there is nothing to fade from.
  if (!routeKnown_ || want3d == showing3d_ || !rendered) {
    // No change of route: the chosen path as it is.
    if (!want3d) {
      std::copy(bl, bl + n, L);
      std::copy(br, br + n, R);
    }
  } else {
    // A change of route: one block from the old path into the new one under
    // the raised-cosine pair, which sums to one and has no step at either border.
    const float* w = fadeOutWeights_.data();
    for (uint32_t k = 0; k < n; ++k) {
      const float out = w[k], in = 1.0f - w[k];
      const float l3 = L[k], r3 = R[k];
      L[k] = want3d ? bl[k] * out + l3 * in : l3 * out + bl[k] * in;
      R[k] = want3d ? br[k] * out + r3 * in : r3 * out + br[k] * in;
    }
  }
  routeKnown_ = true;
  showing3d_ = want3d;
  // Only the binaural pair goes out: further output channels are silent.
  interleaver_.run(channelBuffers_, 2, output);
  return true;
}

void ZP3DMagic::process3d(bool dataHeld) {
  const uint32_t n = framesPerBuffer_;
  const size_t channels = std::min<size_t>(inputChannels_, sources_.size());
  for (SpectrumBus* bus : {leftBus_.get(), rightBus_.get(), leftChange_.get(), rightChange_.get()}) {
    bus->clear();
  }
  if (hrirSpectra_ != nullptr) hrirSpectra_->beginBlock();
  // Movement refreshes for this block, offered in turn from refreshTurn_ on.
  uint32_t granted = 0;
  const uint32_t start = refreshTurn_;
  for (size_t i = 0; channels > 0 && i < channels; ++i) {
    const size_t j = (start + i) % channels;
    ZP3DVirtSource* source = sources_[j].first;
    if (j == kLfeChannel || source == nullptr) continue;
    ZP3DVirtualizer* v = source->virtualizer;
    v->movementRefreshAllowed = false;
    if (granted < kMovementRefreshesPerBlock && v->turnedSinceRefresh()) {
      v->movementRefreshAllowed = true;
      ++granted;
      refreshTurn_ = static_cast<uint32_t>((j + 1) % channels);
    }
  }
  // The loudspeakers' crossovers two at a time (see LinkwitzReileyLR4::runPair),
  // then the rest of each loudspeaker's block.
  ZP3DVirtualizer* unpaired = nullptr;
  for (size_t j = 0; j < channels; ++j) {
    ZP3DVirtSource* source = sources_[j].first;
    if (j == kLfeChannel || source == nullptr) continue;
    source->prepareBlock(channelBuffers_[j].data());
    ZP3DVirtualizer* v = source->virtualizer;
    if (unpaired == nullptr) {
      unpaired = v;
      continue;
    }
    LinkwitzReileyLR4::runPair(*unpaired->crossover, unpaired->inputCopy.data(), *v->crossover,
                               v->inputCopy.data());
    unpaired->bandsReady = v->bandsReady = true;
    unpaired = nullptr;
  }
  if (unpaired != nullptr) {
    unpaired->crossover->run(unpaired->inputCopy.data(), nullptr);
    unpaired->bandsReady = true;
  }
  for (size_t j = 0; j < channels; ++j) {
    ZP3DVirtSource* source = sources_[j].first;
    if (j == kLfeChannel || source == nullptr) continue;
    source->virtualizer->dataHeld = dataHeld;
    source->run(channelBuffers_[j].data(), nullptr);
  }
  float* L = channelBuffers_[0].data();
  float* R = channelBuffers_[1].data();
  std::fill(L, L + n, 0.0f);
  std::fill(R, R + n, 0.0f);
  for (size_t j = 0; j < channels; ++j) {
    if (j == kLfeChannel) {
      const float* lfe = channelBuffers_[j].data();
      for (uint32_t k = 0; k < n; ++k) {
        L[k] += kLfeGain * lfe[k];
        R[k] += kLfeGain * lfe[k];
      }
      continue;
    }
    const ZP3DVirtSource* source = sources_[j].first;
    if (source == nullptr) continue;
    for (uint32_t k = 0; k < n; ++k) {
      L[k] += source->leftOut[k];
      R[k] += source->rightOut[k];
    }
  }
  leftBus_->addTo(L);
  rightBus_->addTo(R);
  leftChange_->addTo(L, fadeOutWeights_.data());
  rightChange_->addTo(R, fadeOutWeights_.data());
  leftPostEq_->process(L, L);
  rightPostEq_->process(R, R);
  if (calibrationOn_.load()) {
    std::unique_lock guard(lock_, std::try_to_lock);
    if (guard.owns_lock() && calibrationLeft_ != nullptr && calibrationRight_ != nullptr) {
      calibrationLeft_->process(L, L);
      calibrationRight_->process(R, R);
    }
  }
  for (uint32_t k = 0; k < n; ++k) {
    L[k] *= k3dTrim;
    R[k] *= k3dTrim;
  }
  limiter_.process(L, R, n);
}

void ZP3DMagic::processBypass() {
  const uint32_t n = framesPerBuffer_;
  float* L = bypassLeft_.data();
  float* R = bypassRight_.data();
  const float* channels[kChannelBuffers];
  for (uint32_t c = 0; c < kChannelBuffers; ++c) channels[c] = channelBuffers_[c].data();
  // A layout never given leaves no known channel count: silence rather than
  // whatever the buffers held.
  zpdownmix::planar(channels, inputChannels_, L, R, n);
  leftBypassEq_->process(L, L);
  rightBypassEq_->process(R, R);
  bypassLimiter_.process(L, R, n);
}

// The plug-in frame calls both on the audio thread: the head size is stored and
// its event queued, never dispatched here, since a dispatch waits for the broker
// lock and runs every subscriber's handler.
bool ZP3DMagic::setHeadSize(float metres) {
  config_->storeHeadSize(metres);
  return true;
}

bool ZP3DMagic::setHeadSizePreset(uint32_t preset) {
  static constexpr float kPresets[] = {0.1143f, 0.1524f, 0.1778f};
  if (preset > 2) return false;
  config_->storeHeadSize(kPresets[preset]);
  return true;
}

bool ZP3DMagic::setHeadOrientation(float w, float x, float y, float z) {
  pendingOrientation_[0].store(w);
  pendingOrientation_[1].store(x);
  pendingOrientation_[2].store(y);
  pendingOrientation_[3].store(z);
  orientationPending_.store(true);
  applyPendingOrientation();
  return true;
}

bool ZP3DMagic::setBypass(bool on) {
  bypass_.store(on);
  return true;
}

bool ZP3DMagic::recenter() {
  pool_->requestRecenter();
  return true;
}

bool ZP3DMagic::setHeadphoneType(uint32_t type) {
  if (type == headphoneType_) return false;
  headphoneType_ = type;
  if (type > kModelEvrin) return false;
  return config_->loadEqConfigForModel(static_cast<int32_t>(type));
}

bool ZP3DMagic::setCalibrationEnabled(bool on) {
  config_->calibrationEnabled.store(on);
  onConfigEvent(ConfigEvent::CalibrationEnableChanged);
  config_->raise(ConfigEvent::CalibrationEnableChanged);
  return true;
}

bool ZP3DMagic::loadCalibration(const char16_t* fileName) {
  if (fileName == nullptr) return false;
  return config_->loadCalibrationFile(fileName);
}

void ZP3DMagic::setCalibration(const float* fir) {
  if (fir == nullptr) return;
  config_->storeCalibration(fir);
  // Also when the configuration is not ready to deliver events yet.
  onConfigEvent(ConfigEvent::CalibrationChanged);
}

void ZP3DMagic::onConfigEvent(ConfigEvent event) {
  switch (event) {
    case ConfigEvent::EqConfigLoaded: {
      std::lock_guard guard(lock_);
      if (eqContext_ != nullptr) loadEqualiserLists();
      break;
    }
    case ConfigEvent::CalibrationChanged: {
      std::lock_guard guard(lock_);
      loadCalibrationResponses();
      break;
    }
    case ConfigEvent::CalibrationEnableChanged: {
      bool loaded;
      {
        std::shared_lock data(config_->dataLock());
        loaded = config_->calibrationLoaded();
      }
      calibrationOn_.store(config_->calibrationEnabled.load() && loaded);
      break;
    }
    default:
      break;
  }
}
