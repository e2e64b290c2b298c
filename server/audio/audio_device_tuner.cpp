/*
 * Switches the stored device format of matching playback endpoints to 16-bit PCM. updateBitrate
 * drives the work: findDevices lists the active render endpoints and keeps those whose instance or
 * association text carries the wanted vendor and product tags, then setBitsPerSample rewrites and
 * commits the format of each one. A failure on one endpoint is logged and does not stop the
 * others. Functions that return a code use 0 for success, and system errors pass through low16
 * before they are logged or returned.
 */
#include "server/audio/audio_device_tuner.h"

#include <cstdio>
#include <cstring>

#include "common/log.h"
#include "platform/audio/wave_format.h"
#include "platform/win32_error.h"
#include "server/audio/audio_log.h"
#include "server/system_helpers.h"

namespace srv {

namespace au = kwplat::audio;

namespace {

constexpr std::u16string_view kTag = u"AudioDeviceTuner";
constexpr uint16_t kTargetBits = 16;

std::u16string dec(uint64_t v) { return toWideString(std::to_string(v)); }

// Starts with a full stop because it is appended to a message that has not ended its sentence yet.
std::u16string details(const AudioEndpointInfo& i) {
  return u".\r\n    Device ID  : " + i.id + u"\r\n    Name       : " + i.name + u"\r\n    Description: " + i.description;
}

// The first occurrence of `tag` in `text` is followed by "&" or "\".
bool tagFollowedBySeparator(const std::u16string& text, const std::u16string& tag) {
  // The separator check stops a tag from matching the start of a longer one: "VID_1234" is
  // accepted in "VID_1234&PID_0001" but not in "VID_12345&". A tag at the very end of the text
  // does not match either, as nothing follows it.
  const uint64_t at = findText(0, text, tag);
  if (at == kTextNotFound) return false;
  const size_t next = static_cast<size_t>(at) + tag.size();
  return next < text.size() && (text[next] == u'&' || text[next] == u'\\');
}

std::u16string hexTag(const char* prefix, uint32_t id) {
  char b[24];
  // Pads to at least four digits, so 0x5C with "VID_" gives "VID_005C". Even eight hex digits
  // after a four-character prefix need only 13 of the 24 bytes.
  std::snprintf(b, sizeof b, "%s%04X", prefix, id);
  return toWideString(b);
}

}  // namespace

// Vendor and product are searched separately, so one may be found in the instance text and the
// other in the association text.
bool AudioDeviceTuner::matchesVidPid(const AudioEndpointInfo& info, uint32_t vendorId, uint32_t productId) {
  if ((info.instance.empty() && info.association.empty()) || vendorId == 0) return false;
  // Holds pointers into info, not copies, so the list is only good while info lives.
  std::vector<const std::u16string*> texts;
  if (!info.instance.empty()) texts.push_back(&info.instance);
  if (!info.association.empty()) texts.push_back(&info.association);
  const std::u16string vid = hexTag("VID_", vendorId);
  bool vendorOk = false;
  for (const auto* t : texts) vendorOk = vendorOk || tagFollowedBySeparator(*t, vid);
  if (!vendorOk) return false;
  // A product id of 0 accepts every product of the vendor, whereas a vendor id of 0 was already
  // turned down above.
  if (productId == 0) return true;
  const std::u16string pid = hexTag("PID_", productId);
  for (const auto* t : texts)
    if (tagFollowedBySeparator(*t, pid)) return true;
  return false;
}

uint32_t AudioDeviceTuner::findDevices(au::IAudioSystem& system, uint32_t vendorId, uint32_t productId,
                                       std::vector<Candidate>& out) {
  // Cleared before any check, so the caller never sees old candidates after an error. Finding no
  // match is not an error: the result is 0 with an empty list.
  out.clear();
  if (vendorId == 0) return kwplat::err::InvalidParameter;
  std::shared_ptr<au::IDeviceEnumerator> enumerator;
  std::vector<std::shared_ptr<au::IDevice>> devices;
  uint32_t hr = system.createEnumerator(enumerator);
  if (hr == 0) hr = enumerator->enumAudioEndpoints(au::DataFlow::Render, au::StateActive, devices);
  if (hr != 0) return au::low16(hr);
  for (const auto& d : devices) {
    if (!d) continue;
    Candidate c;
    c.endpoint = d;
    // A missing id only leaves the field blank, but an endpoint whose data flow cannot be read is
    // skipped.
    if (d->getId(c.info.id) != 0) c.info.id.clear();
    au::DataFlow flow{};
    if (d->getDataFlow(flow) != 0) continue;
    c.info.capture = flow == au::DataFlow::Capture;
    std::shared_ptr<au::IDeviceEnumerator> infoEnumerator;
    if (system.createEnumerator(infoEnumerator) != 0 || !infoEnumerator) continue;
    readEndpointProperties(*infoEnumerator, *d, c.info);
    if (!matchesVidPid(c.info, vendorId, productId)) continue;
    audiolog::write(KW::LogLevelInfo, kTag,
                    u"Device to update bitrate found.\r\n    Device ID  : " + c.info.id + u"\r\n    Name       : " +
                        c.info.name + u"\r\n    Description: " + c.info.description + u"\r\n    Instance ID: " +
                        c.info.instance + u"\r\n    USB        : " + c.info.association + u"\r\n    Input      : " +
                        (c.info.capture ? u"1" : u"0"));
    // The move comes last because the log message above still reads c.info.
    out.push_back(std::move(c));
  }
  return 0;
}

// Sets changed only after a successful commit. The old sample size is not compared with the
// target, so an endpoint already at 16 bits is written again and also reported as changed.
uint32_t AudioDeviceTuner::setBitsPerSample(const Candidate& c, bool& changed) {
  changed = false;
  if (!c.endpoint) return kwplat::err::InvalidParameter;
  std::unique_ptr<au::IPropertyStore> store;
  uint32_t hr = c.endpoint->openPropertyStore(true, store);
  if (hr != 0 || !store) {
    // A call that reports 0 but hands back no store is turned into E_Fail, so it is not returned
    // as success.
    const uint32_t r = au::low16(hr != 0 ? hr : au::E_Fail);
    audiolog::write(KW::LogLevelError, kTag, u"Failed to get device options! Error: " + dec(r) + details(c.info));
    return r;
  }
  au::PropVariant v;
  hr = store->getValue(au::pkey::DeviceFormat, v);
  // A record too short for the fields below would be written past its end: the
  // base form needs 18 bytes, the extensible form 40.
  bool usable = hr == 0 && v.type == au::PropVariant::Type::Blob && v.blob.size() >= sizeof(au::WaveFormatEx);
  au::WaveFormatExtensibleRecord rec{};
  bool extensible = false;
  if (usable) {
    // Copied in two steps: the base part reveals the format tag, and only an extensible tag calls
    // for the full record and the larger size check.
    std::memcpy(&rec, v.blob.data(), sizeof(au::WaveFormatEx));
    extensible = rec.format.formatTag == au::WaveFormatExtensible;
    if (extensible) {
      usable = v.blob.size() >= sizeof(au::WaveFormatExtensibleRecord);
      if (usable) std::memcpy(&rec, v.blob.data(), sizeof rec);
    }
    usable = usable && rec.format.channels != 0;
  }
  if (!usable) {
    audiolog::write(KW::LogLevelError, kTag,
                    u"Failed to get format options! Error: " + dec(au::low16(hr)) + details(c.info));
    // The log carries the code from getValue, but the caller gets InvalidData whichever check
    // failed.
    return kwplat::err::InvalidData;
  }
  const uint16_t old = rec.format.bitsPerSample;
  // The whole format follows the new sample size, or the engine would get a
  // record that contradicts itself (block align and byte rate of the old size,
  // or 16-bit float).
  rec.format.bitsPerSample = kTargetBits;
  // Block align must be set before the byte rate, which uses it. Stereo at 48000 Hz gives 2 * (16
  // / 8) = 4 bytes per block and 48000 * 4 = 192000 bytes per second.
  rec.format.blockAlign = static_cast<uint16_t>(rec.format.channels * (kTargetBits / 8));
  rec.format.avgBytesPerSec = rec.format.samplesPerSec * rec.format.blockAlign;
  // An extensible record keeps its tag and names the encoding in subFormat; a base record names it
  // in the tag itself.
  if (extensible) {
    rec.validBitsPerSample = kTargetBits;
    std::memcpy(rec.subFormat, au::SubFormatPcm, sizeof rec.subFormat);
  } else {
    rec.format.formatTag = au::WaveFormatPcm;
  }
  // Starting from a copy of the original keeps the blob's size and any bytes behind the rewritten
  // part, such as the last 4 of a 22-byte base record.
  std::vector<uint8_t> blob = v.blob;
  std::memcpy(blob.data(), &rec, extensible ? sizeof rec : sizeof(au::WaveFormatEx));
  hr = store->setValue(au::pkey::DeviceFormat, au::PropVariant::bytes(blob));
  if (hr != 0) {
    audiolog::write(KW::LogLevelError, kTag,
                    u"Failed to set new bitrate! Error: " + dec(au::low16(hr)) + u". BitsPerSample: " +
                        dec(kTargetBits) + details(c.info));
    return au::low16(hr);
  }
  hr = store->commit();
  if (hr != 0) {
    audiolog::write(KW::LogLevelError, kTag,
                    u"Failed to commit new bitrate! Error: " + dec(au::low16(hr)) + u". BitsPerSample: " +
                        dec(kTargetBits) + details(c.info));
    return au::low16(hr);
  }
  audiolog::write(KW::LogLevelInfo, kTag,
                  u"BitsPerSample was changed from '" + dec(old) + u"' to '" + dec(kTargetBits) +
                      u"'.\r\n    Device ID  : " + c.info.id + u"\r\n    Name       : " + c.info.name +
                      u"\r\n    Description: " + c.info.description);
  changed = true;
  return 0;
}

AudioDeviceTuner::UpdateResult AudioDeviceTuner::updateBitrate(au::IAudioSystem& system, uint32_t vendorId,
                                                               uint32_t productId) {
  UpdateResult r;
  if (vendorId == 0) {
    r.result = kwplat::err::InvalidParameter;
    return r;
  }
  std::vector<Candidate> candidates;
  if (uint32_t rc = findDevices(system, vendorId, productId, candidates)) {
    r.result = rc;
    return r;
  }
  // Counts matches before any write, so endpoints that fail below are included in found but not in
  // updated.
  r.found = candidates.size();
  for (const auto& c : candidates) {
    bool changed = false;
    const uint32_t rc = setBitsPerSample(c, changed);
    if (rc != 0) {
      // Keeps the first error only: if the second of three endpoints fails with 5 and the third
      // with 87, the result is 5. A non-zero result can therefore come with updated above 0.
      if (r.result == 0) r.result = rc;
      continue;
    }
    if (changed) ++r.updated;
  }
  return r;
}

}  // namespace srv
