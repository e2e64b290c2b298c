#include "tools/apohost/host.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/text.h"
#include "tools/apohost/track_service.h"

namespace apohost {

using namespace kwcom;

namespace {

std::string hex(HRESULT h) {
  char t[16];
  std::snprintf(t, sizeof t, "0x%08X", static_cast<uint32_t>(h));
  return t;
}

struct SndCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndFile = std::unique_ptr<SNDFILE, SndCloser>;

}  // namespace

ApoHost::~ApoHost() {
  std::string ignored;
  (void)stop(ignored);
}

bool ApoHost::load(const std::string& path, std::string& error) {
  std::string file = path;
  if (file.empty()) {
    std::u16string registered;
    if (inprocServerPath(kBrandleClass, registered)) {
      error = "the plug-in class is not registered (run its DllRegisterServer, or give its file)";
      return false;
    }
    file = kwplat::toUtf8(registered);
  }
  if (library_.open(file)) {
    error = "cannot load " + file + ": " + library_.error();
    return false;
  }
  if (!library_.bind("DllGetClassObject", getClassObject_) || !library_.bind("DllCanUnloadNow", canUnloadNow_)) {
    library_.close();
    error = file + " is not an in-process server (no DllGetClassObject or DllCanUnloadNow)";
    return false;
  }
  return true;
}

bool ApoHost::start(uint32_t inChannels, const std::u16string& endpointName, bool inPlace, std::string& error) {
  if (!library_.isOpen()) return error = "no plug-in loaded", false;
  IClassFactory* factory = nullptr;
  HRESULT h = getClassObject_(kBrandleClass, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (failed(h)) return error = "DllGetClassObject: " + hex(h), false;
  h = factory->CreateInstance(nullptr, IID_IAudioProcessingObject, reinterpret_cast<void**>(&apo_));
  factory->Release();
  if (failed(h)) return error = "CreateInstance: " + hex(h), false;
  if (failed(h = apo_->QueryInterface(IID_IAudioProcessingObjectRT, reinterpret_cast<void**>(&rt_))) ||
      failed(h = apo_->QueryInterface(IID_IAudioProcessingObjectConfiguration, reinterpret_cast<void**>(&config_))))
    return error = "QueryInterface: " + hex(h), false;

  MemoryPropertyStore* store = MemoryPropertyStore::create();
  store->set(PKEY_Device_FriendlyName, endpointName);
  store->set(PKEY_AudioEndpoint_GUID, u"{0.0.0.00000000}.{6d1c3a5e-2b44-4b1f-9d0e-5a1c2b3d4e5f}");
  IMMDeviceCollection* devices = createDeviceCollection();
  APOInitSystemEffects2 init{};
  init.APOInit.cbSize = sizeof init;
  init.APOInit.clsid = kBrandleClass;
  init.pAPOEndpointProperties = store;
  init.pAPOSystemEffectsProperties = store;
  init.pDeviceCollection = devices;
  init.AudioProcessingMode = AUDIO_SIGNALPROCESSINGMODE_DEFAULT;
  h = apo_->Initialize(sizeof init, reinterpret_cast<uint8_t*>(&init));
  devices->Release();
  store->Release();
  if (failed(h)) return error = "Initialize: " + hex(h), false;

  IAudioMediaType *tin = nullptr, *tout = nullptr, *supported = nullptr;
  (void)createAudioMediaType(floatFormat(inChannels), &tin);
  (void)createAudioMediaType(floatFormat(2), &tout);
  h = apo_->IsInputFormatSupported(tout, tin, &supported);
  safeRelease(supported);
  if (h != S_OK) {
    tin->Release();
    tout->Release();
    return error = std::to_string(inChannels) + " channels refused: " + hex(h), false;
  }
  APO_CONNECTION_DESCRIPTOR din{APO_CONNECTION_BUFFER_TYPE_EXTERNAL, 0, kBlockFrames, tin, 0};
  APO_CONNECTION_DESCRIPTOR dout{APO_CONNECTION_BUFFER_TYPE_EXTERNAL, 0, kBlockFrames, tout, 0};
  APO_CONNECTION_DESCRIPTOR* ins[] = {&din};
  APO_CONNECTION_DESCRIPTOR* outs[] = {&dout};
  h = config_->LockForProcess(1, ins, 1, outs);
  tin->Release();
  tout->Release();
  if (failed(h)) return error = "LockForProcess: " + hex(h), false;
  locked_ = true;
  inChannels_ = inChannels;
  inPlace_ = inPlace;
  inBuffer_.assign(size_t{kBlockFrames} * std::max<uint32_t>(inChannels, 2), 0.0f);
  outBuffer_.assign(size_t{kBlockFrames} * 2, 0.0f);
  return true;
}

void ApoHost::process(const float* in, float* out, uint32_t frames) {
  frames = std::min(frames, kBlockFrames);
  // The plug-in scales its input in place: it gets a copy.
  std::memcpy(inBuffer_.data(), in, size_t{frames} * inChannels_ * sizeof(float));
  float* outBuffer = inPlace_ ? inBuffer_.data() : outBuffer_.data();
  APO_CONNECTION_PROPERTY pin{reinterpret_cast<uintptr_t>(inBuffer_.data()), frames, BUFFER_VALID, 0};
  APO_CONNECTION_PROPERTY pout{reinterpret_cast<uintptr_t>(outBuffer), 0, BUFFER_INVALID, 0};
  APO_CONNECTION_PROPERTY* ins[] = {&pin};
  APO_CONNECTION_PROPERTY* outs[] = {&pout};
  rt_->APOProcess(1, ins, 1, outs);
  if (pout.u32BufferFlags == BUFFER_VALID) std::memcpy(out, outBuffer, size_t{frames} * 2 * sizeof(float));
  else std::memset(out, 0, size_t{frames} * 2 * sizeof(float));
}

bool ApoHost::stop(std::string& error) {
  if (locked_) (void)config_->UnlockForProcess();
  locked_ = false;
  safeRelease(config_);
  safeRelease(rt_);
  safeRelease(apo_);
  if (!library_.isOpen()) return true;
  if (canUnloadNow_() != S_OK) {
    error = "the plug-in does not agree to be unloaded";
    return false;
  }
  library_.close();
  return true;
}

bool renderFile(const RenderOptions& o, std::string& error) {
  SF_INFO inInfo{};
  SndFile in(sf_open(o.input.c_str(), SFM_READ, &inInfo));
  if (!in) return error = "cannot read " + o.input + ": " + sf_strerror(nullptr), false;
  if (inInfo.samplerate != static_cast<int>(kSampleRate))
    return error = o.input + ": " + std::to_string(inInfo.samplerate) + " Hz; the plug-in takes 48000 Hz", false;
  const auto channels = static_cast<uint32_t>(inInfo.channels);
  TrackService service;
  if (!o.trackFile.empty() && !service.start(o.trackFile, error)) return false;
  ApoHost host;
  if (!host.load(o.plugin, error) || !host.start(channels, o.endpointName, o.inPlace, error)) return false;
  if (!o.trackFile.empty() && !service.waitForPlugin(std::chrono::seconds(kPluginConnectSeconds)))
    return error = "the plug-in did not ask the stand-in service for its settings", false;

  const std::string partial = o.output + ".part";
  SF_INFO outInfo{};
  outInfo.samplerate = static_cast<int>(kSampleRate);
  outInfo.channels = 2;
  outInfo.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SndFile out(sf_open(partial.c_str(), SFM_WRITE, &outInfo));
  if (!out) return error = "cannot write " + o.output + ": " + sf_strerror(nullptr), false;

  std::vector<float> block(size_t{kBlockFrames} * channels, 0.0f), result(size_t{kBlockFrames} * 2);
  const auto period = std::chrono::microseconds(1000000ull * kBlockFrames / kSampleRate);
  auto next = std::chrono::steady_clock::now();
  for (uint32_t t = 0; t * 10 < o.settleMs; ++t) {
    host.process(block.data(), result.data(), kBlockFrames);
    std::this_thread::sleep_until(next += period);
  }
  bool ok = true;
  for (;;) {
    const sf_count_t got = sf_readf_float(in.get(), block.data(), kBlockFrames);
    if (got <= 0) break;
    std::fill(block.begin() + got * channels, block.end(), 0.0f);
    host.process(block.data(), result.data(), kBlockFrames);
    if (sf_writef_float(out.get(), result.data(), got) != got) {
      error = "cannot write " + o.output + ": " + sf_strerror(out.get());
      ok = false;
      break;
    }
    if (o.realtime) std::this_thread::sleep_until(next += period);
  }
  out.reset();
  if (ok && !host.stop(error)) ok = false;
  if (!ok || std::rename(partial.c_str(), o.output.c_str()) != 0) {
    ::unlink(partial.c_str());
    if (ok) error = "cannot write " + o.output;
    return false;
  }
  return true;
}

}  // namespace apohost
