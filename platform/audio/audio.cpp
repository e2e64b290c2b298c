/*
 * Keeps the process's one audio backend and the helpers that backends share. The backend sits
 * behind a mutex and is made on first request if none was set. Endpoint ids are computed from
 * device name and flow alone, so no table of ids has to be stored. Wave-format records are built
 * by one function and checked by its counterpart, which turns raw bytes into a StreamFormat or
 * refuses them.
 */
#include "platform/audio/audio.h"

#include <uuid/uuid.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/audio/wave_format.h"
#include "platform/text.h"

namespace kwplat::audio {

std::shared_ptr<IAudioSystem> makePulseAudioSystem(const std::string& server,
                                                   const std::string& applicationName);  // pulse_audio.cpp

namespace {
std::mutex gSystemMutex;
std::shared_ptr<IAudioSystem> gSystem;

// Folds a to z only; other letters, accented ones included, must match exactly.
char16_t foldAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }
}  // namespace

bool samePropertyKey(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
  return true;
}

std::shared_ptr<IAudioSystem> audioSystem() {
  std::lock_guard lock(gSystemMutex);
  // Created under the lock, so simultaneous first callers share one system. Construction does not
  // connect; that waits for createEnumerator.
  if (!gSystem) gSystem = makePulseAudioSystem({}, "velmorine-service");
  return gSystem;
}

void setAudioSystem(std::shared_ptr<IAudioSystem> system) {
  std::lock_guard lock(gSystemMutex);
  // Callers that already hold the previous system keep it alive and go on using it. Setting null
  // makes the next audioSystem() build the PulseAudio default.
  gSystem = std::move(system);
}

std::u16string endpointGuid(std::string_view deviceName, DataFlow flow) {
  // A name-based (SHA-1) UUID in a namespace of our own: the same device keeps
  // its endpoint ids across plugs and restarts.
  static const uuid_t kNamespace = {0x5b, 0x1e, 0x0a, 0x42, 0x7c, 0x93, 0x4e, 0x1d,
                                    0x9a, 0x61, 0x2f, 0xd4, 0x83, 0x0c, 0x55, 0xe7};
  std::string name(deviceName);
  // The suffix gives a sink and a source of the same name different GUIDs. Changing it, or the
  // namespace, changes every endpoint id.
  name += flow == DataFlow::Capture ? "|capture" : "|render";
  uuid_t u;
  uuid_generate_sha1(u, kNamespace, name.data(), name.size());
  char text[40];
  uuid_unparse_upper(u, text);
  return u"{" + toUtf16(text) + u"}";
}

std::u16string endpointId(std::string_view deviceName, DataFlow flow) {
  return std::u16string(flow == DataFlow::Capture ? CaptureIdPrefix : RenderIdPrefix) + endpointGuid(deviceName, flow);
}

std::u16string connectedDeviceIdFor(std::u16string_view instanceId) { return u"{2}." + std::u16string(instanceId); }

std::u16string connectedInstanceId(IAudioSystem& system, IDevice& endpoint) {
  std::u16string connected;
  if (endpoint.connectedDeviceId(connected) != S_Ok) return {};
  std::shared_ptr<IDeviceEnumerator> enumerator;
  std::shared_ptr<IDevice> device;
  std::unique_ptr<IPropertyStore> store;
  PropVariant value;
  // Each step needs the result of the one before, so the order matters. The type test catches a
  // missing value, which getValue reports as S_Ok with an Empty type.
  if (system.createEnumerator(enumerator) != S_Ok || enumerator->getDevice(connected, device) != S_Ok ||
      !device || device->openPropertyStore(false, store) != S_Ok ||
      store->getValue(pkey::DeviceInstanceId, value) != S_Ok || value.type != PropVariant::Type::String)
    return {};
  return value.text;
}

std::vector<uint8_t> makeWaveFormat(uint16_t channels, uint32_t rate, uint16_t bits, bool isFloat, bool extensible,
                                    uint32_t channelMask) {
  WaveFormatExtensibleRecord r{};
  r.format.formatTag = extensible ? WaveFormatExtensible : (isFloat ? WaveFormatIeeeFloat : WaveFormatPcm);
  r.format.channels = channels;
  r.format.samplesPerSec = rate;
  // Two channels of 32 bits give 2 * 4 = 8 bytes a frame, and at 48000 Hz 384000 bytes a second.
  r.format.blockAlign = static_cast<uint16_t>(channels * (bits / 8));
  r.format.avgBytesPerSec = rate * r.format.blockAlign;
  r.format.bitsPerSample = bits;
  r.format.extraSize = extensible ? 22 : 0;
  r.validBitsPerSample = bits;
  r.channelMask = channelMask;
  std::memcpy(r.subFormat, isFloat ? SubFormatIeeeFloat : SubFormatPcm, 16);
  // The plain form is cut after the base header, dropping the mask and sub-format filled in above.
  const size_t n = extensible ? sizeof(WaveFormatExtensibleRecord) : sizeof(WaveFormatEx);
  std::vector<uint8_t> out(n);
  std::memcpy(out.data(), &r, n);
  return out;
}

bool parseWaveFormat(const std::vector<uint8_t>& record, StreamFormat& out) {
  if (record.size() < sizeof(WaveFormatEx)) return false;
  WaveFormatEx f;
  std::memcpy(&f, record.data(), sizeof f);
  if (record.size() < sizeof(WaveFormatEx) + f.extraSize) return false;
  bool isFloat = f.formatTag == WaveFormatIeeeFloat;
  bool known = f.formatTag == WaveFormatPcm || isFloat;
  if (f.formatTag == WaveFormatExtensible) {
    // With the length check above, this ensures the whole extensible record is present before it
    // is copied.
    if (f.extraSize < 22) return false;
    WaveFormatExtensibleRecord x;
    std::memcpy(&x, record.data(), sizeof x);
    isFloat = std::memcmp(x.subFormat, SubFormatIeeeFloat, 16) == 0;
    known = isFloat || std::memcmp(x.subFormat, SubFormatPcm, 16) == 0;
  }
  // An accepted format has a non-zero blockAlign, which PulseClient::onRead divides by. Three
  // channels of 16 bits must state 6.
  if (!known || f.channels == 0 || f.samplesPerSec == 0 || f.bitsPerSample % 8 != 0 || f.bitsPerSample == 0 ||
      f.blockAlign != f.channels * (f.bitsPerSample / 8) || (isFloat && f.bitsPerSample != 32))
    return false;
  out = {f.channels, f.samplesPerSec, f.bitsPerSample, isFloat, f.blockAlign};
  return true;
}

}  // namespace kwplat::audio
