/*
 * Builds the fixed sample messages with the codec writers and turns received bytes back into text
 * with the matching readers. Both message lists are rebuilt from constants on each call, so
 * separate processes get the same content, and a receiver can use a list's size as the number of
 * messages to expect. The bytes pass from encode() into a Message, over the connection, and into
 * describe(), which picks a reader by data type. Because sender and receiver share describe(),
 * comparing its output for a local sample with a printed line shows whether the record survived
 * the trip.
 */
#include "tools/kwmsg-demo/sample_messages.h"

#include <cstdio>

#include "common/codec.h"
#include "common/fixed_text.h"
#include "platform/text.h"
#include "protocol/vocabulary.h"

namespace kwdemo {
namespace {

using KW::DataType;
using KW::OperationType;

// Shared by both equalizer lists and the client's user profile. The demo test also spells it out
// in an expected line, so a change here needs one there.
constexpr char16_t kProfileId[] = u"6F9619FF-8B86-D011-B42D-00C04FC964FF";

// Encodes with any codec writer: a size query, then the bytes.
template <typename Write>
std::string encode(Write write) {
  // The first call gets no buffer and serves only to fill in needed, so its return code is
  // dropped. The second writes into a string of exactly that size; if it fails, the result is an
  // empty string.
  size_t needed = 0;
  (void)write(needed, nullptr, 0);
  std::string out(needed, '\0');
  if (write(needed, out.data(), out.size()) != 0) out.clear();
  return out;
}

std::string text(std::u16string_view s) { return "\"" + kwplat::toUtf8(s) + "\""; }

// Gives the ten bands consecutive values so that a swapped or lost band shows in the printed list:
// base -3 gives -3 to 6, base 1 gives 1 to 10.
KW::EqualizerPreset eqPreset(std::u16string_view id, std::u16string_view name, int16_t base) {
  KW::EqualizerPreset p;
  KW::setFieldText(p.id, id);
  KW::setFieldText(p.Name, name);
  // The bands are separate fields rather than an array, so this table of pointers lets a loop fill
  // them in order.
  int16_t* bands[] = {&p.Band_1, &p.Band_2, &p.Band_3, &p.Band_4, &p.Band_5,
                      &p.Band_6, &p.Band_7, &p.Band_8, &p.Band_9, &p.Band_10};
  for (int i = 0; i < 10; ++i) *bands[i] = static_cast<int16_t>(base + i);
  return p;
}

std::string describeEqualizer(const KW::EqualizerPreset& p) {
  // Ten 16-bit values take at most 6 characters each, as in -32768. With 9 spaces, 2 brackets and
  // the terminator that makes 72, within the 96 here.
  char bands[96];
  std::snprintf(bands, sizeof bands, "[%d %d %d %d %d %d %d %d %d %d]", p.Band_1, p.Band_2, p.Band_3, p.Band_4,
                p.Band_5, p.Band_6, p.Band_7, p.Band_8, p.Band_9, p.Band_10);
  return "{id " + text(KW::fieldText(p.id)) + " name " + text(KW::fieldText(p.Name)) + " bands " + bands + "}";
}

}  // namespace

// Order and count matter: the client finishes after as many messages as this returns, and the demo
// test picks entries by index.
std::vector<Message> serverMessages() {
  KW::DeviceInfo device;
  device.id = 1;
  device.vendorId = 0x0ECB;
  device.productId = 0x1F45;
  device.setName(u"Velmora Belk");
  device.setSerialNumber(u"SIM1F45000001");
  device.setManufacturer(u"KAV");
  device.setDevicePath1("/dev/hidraw0");
  device.deviceType = 2;

  KW::LightingPreset wave;
  wave.setId(u"0B8E7D42-1F3A-4C5B-9D6E-7F8091A2B3C4");
  // The two escapes are a surrogate pair for one character outside the 16-bit range, U+1F30A,
  // which becomes the four UTF-8 bytes F0 9F 8C 8A when printed.
  wave.setName(u"Ocean \xD83C\xDF0A");
  wave.setProductName(u"Velmora Belk");
  wave.SyncAllLights = 1;
  // Two groups holding 2 and 1 keyframes, which describe() reports as "groups 2 keyframes 3".
  wave.groups = {{0, 10, {{0, 0, 255, 2, 2}, {0, 128, 255, 2, 2}}}, {1, 5, {{255, 255, 255, 1, 1}}}};
  KW::LightingPreset solid;
  solid.setId(u"A1B2C3D4-E5F6-4788-99AA-BBCCDDEEFF00");
  solid.setName(u"Solid red");
  solid.setProductName(u"Velmora Belk");
  solid.Preloaded = 1;
  solid.groups = {{2, 10, {{255, 0, 0, 1, 1}}}};
  const KW::LightingPresets lights = {wave, solid};

  const KW::EqualizerPresets eq = {eqPreset(u"11111111-2222-4333-8444-555555555555", u"Rock", -3),
                                   eqPreset(u"66666666-7777-4888-9999-AAAAAAAAAAAA", u"Voice", 1)};
  // The writers capture the local records by reference. That works because encode() runs them at
  // once and only the finished bytes are kept in the returned messages.
  return {
      {KW::toByte(DataType::DeviceConnectionState), KW::toByte(OperationType::Set),
       encode([&](size_t& n, char* b, size_t s) { return KW::writeByteAndDeviceInfo(n, b, s, 1, device); })},
      {KW::toByte(DataType::LightingPresets), KW::toByte(OperationType::Set),
       encode([&](size_t& n, char* b, size_t s) {
         return KW::writeArray<KW::LightingPreset>(n, b, s, lights, KW::writeLightingPreset);
       })},
      {KW::toByte(DataType::EqualizerPresets), KW::toByte(OperationType::Set),
       encode([&](size_t& n, char* b, size_t s) { return KW::writeProfileEqualizerPresets(n, b, s, kProfileId, eq); })},
      {KW::toByte(DataType::EqualizerPresets), KW::toByte(OperationType::Set),
       encode([&](size_t& n, char* b, size_t s) {
         // An empty list still carries the profile id, so it decodes to that id followed by "0
         // presets".
         return KW::writeProfileEqualizerPresets(n, b, s, kProfileId, KW::EqualizerPresets{});
       })},
  };
}

std::vector<Message> clientMessages() {
  KW::UserProfile profile;
  // Comes before the id and name are set, so that initialising the record cannot overwrite them.
  KW::initUserProfile(profile);
  KW::setFieldText(profile.id, std::u16string_view(kProfileId));
  KW::setFieldText(profile.Name, std::u16string_view(u"Evening"));
  return {
      {KW::toByte(DataType::WideTextMessage), KW::toByte(OperationType::Set),
       encode([](size_t& n, char* b, size_t s) { return KW::writeWideString(n, b, s, u"hello from the client"); })},
      {KW::toByte(DataType::UserProfile), KW::toByte(OperationType::Set),
       encode([&](size_t& n, char* b, size_t s) { return KW::writeRecord(n, b, s, profile); })},
  };
}

std::string describe(uint8_t dataType, uint8_t operation, const char* data, size_t size) {
  std::string line = std::string(KW::dataTypeName(dataType)) + "/" + std::string(KW::operationName(operation)) + ":";
  // Captures line by reference. Each case decodes before it appends anything, so a failure reads
  // as the type and operation followed directly by the error, such as "decode error 87".
  auto failed = [&](uint32_t rc) { return line + " decode error " + std::to_string(rc); };
  switch (static_cast<DataType>(dataType)) {
    case DataType::DeviceConnectionState: {
      uint8_t connected = 0;
      KW::DeviceInfo d;
      if (const uint32_t rc = KW::readByteAndDeviceInfo(connected, d, data, size)) return failed(rc);
      char ids[64];
      // For the sample device this gives " id 1 vendor 0ECB product 1F45"; the hexadecimal ids are
      // padded to four digits.
      std::snprintf(ids, sizeof ids, " id %llu vendor %04X product %04X", static_cast<unsigned long long>(d.id),
                    d.vendorId, d.productId);
      return line + " connected " + std::to_string(connected) + ids + " name " + text(KW::fieldText(d.name)) +
             " serial " + text(KW::fieldText(d.serialNumber)) + " path " +
             "\"" + std::string(KW::fieldText(d.devicePath1)) + "\"";
    }
    case DataType::LightingPresets: {
      KW::LightingPresets list;
      if (const uint32_t rc = KW::readLightingPresets(list, data, size)) return failed(rc);
      line += " " + std::to_string(list.size()) + " presets";
      for (const auto& p : list) {
        // Summed over all groups of one preset, so the line shows a total and not how the
        // keyframes are divided.
        size_t keyframes = 0;
        for (const auto& g : p.groups) keyframes += g.keyframes.size();
        line += " {id " + text(KW::fieldText(p.id)) + " name " + text(KW::fieldText(p.Name)) + " groups " +
                std::to_string(p.groups.size()) + " keyframes " + std::to_string(keyframes) + "}";
      }
      return line;
    }
    case DataType::EqualizerPresets: {
      std::u16string profile;
      KW::EqualizerPresets list;
      if (const uint32_t rc = KW::readProfileEqualizerPresets(profile, list, data, size)) return failed(rc);
      line += " profile " + text(profile) + " " + std::to_string(list.size()) + " presets";
      for (const auto& p : list) line += " " + describeEqualizer(p);
      return line;
    }
    case DataType::WideTextMessage: {
      std::u16string s;
      if (const uint32_t rc = KW::readWideString(s, data, size)) return failed(rc);
      return line + " " + text(s);
    }
    case DataType::UserProfile: {
      KW::UserProfile p;
      if (const uint32_t rc = KW::readRecord(p, data, size)) return failed(rc);
      return line + " id " + text(KW::fieldText(p.id)) + " name " + text(KW::fieldText(p.Name));
    }
    // A type without a case above is reported by its size alone, and its payload is not read.
    default:
      return line + " " + std::to_string(size) + " bytes";
  }
}

}  // namespace kwdemo
