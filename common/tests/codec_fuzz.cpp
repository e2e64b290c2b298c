/*
 * Runs a codec reader chosen by name on raw bytes and answers with an empty string when its checks
 * held, or with the first problem found. A static table maps names to closures; fixedRecord and
 * list build those for plain records and record lists, and the rest are written out in place. A
 * closure reads the bytes, looks at the result code and the text fields, and for many readers
 * hands a successful read to roundTrip, which encodes, reads back and compares. The name list and
 * the lookup both go through that one table, so they cannot disagree.
 */
#include "common/tests/codec_fuzz.h"

#include <functional>
#include <map>

#include "common/codec.h"

namespace kwfuzz {

namespace {

using Check = std::function<std::string(const char*, size_t)>;

// Readers may answer 0 for success, 87 or 13. A reader that returns 8, the writers' code for a
// buffer that is too small, is therefore reported as a problem.
bool knownCode(uint32_t rc) { return rc == 0 || rc == 87 || rc == 13; }

std::string codeProblem(uint32_t rc) { return knownCode(rc) ? "" : "unexpected result " + std::to_string(rc); }

// A length equal to N means that no unit is left for the terminator, so the comparison is strict:
// 39 units in a field of 39 fail, 38 pass.
template <typename Char, size_t N>
bool terminated(const Char (&field)[N]) {
  return KW::fieldLength(field) < N;
}

// Has nothing to check, but fixedRecord calls bounded for its record type and would not compile
// without an overload.
bool bounded(const KW::WindowLayout&) { return true; }
bool bounded(const KW::Adv3dData& r) { return r.reserved == 0; }
bool bounded(const KW::EqualizerData&) { return true; }
bool bounded(const KW::LiteUserProfile& r) { return terminated(r.id) && terminated(r.Name); }
bool bounded(const KW::EqualizerPreset& r) { return terminated(r.id) && terminated(r.Name) && r.reserved == 0; }
bool bounded(const KW::UserProfile& r) {
  bool ok = terminated(r.id) && terminated(r.Name) && terminated(r.CurrentEqualizerPreset);
  for (const auto& slot : r.CurrentLightingPreset) ok = ok && terminated(slot);
  return ok;
}
bool bounded(const KW::DeviceInfo& r) {
  return terminated(r.name) && terminated(r.serialNumber) && terminated(r.manufacturer) &&
         terminated(r.devicePath1) && terminated(r.devicePath2) && terminated(r.audioPath1) &&
         terminated(r.audioName1) && terminated(r.audioPath2) && terminated(r.audioName2) &&
         terminated(r.audioPath3) && terminated(r.audioName3) && r.padding_ == 0;
}
bool bounded(const KW::LightingPreset& r) {
  return terminated(r.id) && terminated(r.Name) && terminated(r.ProductName);
}
// The overloads for the element types must stay above this template: argument-dependent lookup
// searches KW and std, not this namespace, so one declared further down would not be found. An
// empty list passes.
template <typename T>
bool bounded(const std::vector<T>& list) {
  for (const T& r : list) {
    if (!bounded(r)) return false;
  }
  return true;
}

// Compares the serialised bytes, not the members, so a float holding NaN still equals its own copy
// although NaN != NaN. The answer is empty for equal records, which is why callers test it with
// empty().
template <typename Record>
std::string sameImage(const Record& a, const Record& b) {
  std::vector<char> x(sizeof(Record)), y(sizeof(Record));
  KW::recordToBytes(a, x.data());
  KW::recordToBytes(b, y.data());
  return x == y ? "" : "record changed on a round trip";
}

// Encodes `value` with `write`, reads it back with `read` and compares.
template <typename T, typename Write, typename Read, typename Same>
std::string roundTrip(const T& value, Write write, Read read, Same same) {
  size_t needed = 0;
  (void)write(needed, nullptr, 0, value);
  // The spare byte keeps data() non-null when an empty list needs 0 bytes; with a null pointer the
  // writer would take the call for another size query and return 87.
  std::vector<char> buffer(needed + 1);
  if (const uint32_t rc = write(needed, buffer.data(), buffer.size(), value)) {
    return "re-encoding failed with " + std::to_string(rc);
  }
  T back{};
  // Only the needed bytes are passed on, since the spare one would count as the start of another
  // record in a list.
  if (const uint32_t rc = read(back, buffer.data(), needed)) return "re-reading failed with " + std::to_string(rc);
  return same(value, back) ? "" : "value changed on a round trip";
}

template <typename Record>
Check fixedRecord() {
  return [](const char* p, size_t n) -> std::string {
    Record r;
    const uint32_t rc = KW::readRecord(r, p, n);
    if (!knownCode(rc)) return codeProblem(rc);
    if (rc == 0 && !bounded(r)) return "unterminated text field";
    if (rc == 0) {
      return roundTrip(
          r, [](size_t& need, char* b, size_t s, const Record& v) { return KW::writeRecord(need, b, s, v); },
          [](Record& v, const char* d, size_t s) { return KW::readRecord(v, d, s); },
          [](const Record& a, const Record& b) { return sameImage(a, b).empty(); });
    }
    return "";
  };
}

template <typename T, typename Read, typename Write>
Check list(Read read, Write write) {
  return [read, write](const char* p, size_t n) -> std::string {
    std::vector<T> out;
    const uint32_t rc = read(out, p, n);
    if (!knownCode(rc)) return codeProblem(rc);
    // Checked before a failure is let through, because a failed list read can leave records
    // behind: two whole records and one stray byte give 87 and a list of two.
    if (!bounded(out)) return "unterminated text field";
    if (rc != 0) return "";
    return roundTrip(out, write, read, [](const std::vector<T>& a, const std::vector<T>& b) {
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i) {
        // A LightingPreset holds a vector of groups, so it has no fixed byte image and is compared
        // with ==. With if constexpr the other branch is not instantiated for it.
        if constexpr (std::is_same_v<T, KW::LightingPreset>) {
          if (!(a[i] == b[i])) return false;
        } else if (!sameImage(a[i], b[i]).empty()) {
          return false;
        }
      }
      return true;
    });
  };
}

const std::map<std::string_view, Check>& checks() {
  // Built on the first call and kept for the rest of the run. The keys view string literals, so
  // they stay valid, and the map keeps the readers in name order.
  static const std::map<std::string_view, Check> table = {
      {"string",
       [](const char* p, size_t n) -> std::string {
         std::string s;
         const uint32_t rc = KW::readString(s, p, n);
         // The text follows a 4-byte length, so n bytes hold at most n - 4 characters: 02000000
         // 6869 is 6 bytes for "hi".
         if (rc == 0 && s.size() + 4 > n) return "string longer than the data";
         return codeProblem(rc);
       }},
      {"wide_string",
       [](const char* p, size_t n) -> std::string {
         std::u16string s;
         size_t used = 0;
         const uint32_t rc = KW::readWideString(used, s, p, n);
         // An inequality, because an odd byte length is consumed whole while its last byte yields
         // no unit: length 3 gives one unit and used 7, where 4 + 2 * 1 is 6.
         if (rc == 0 && (used > n || 4 + 2 * s.size() > used)) return "used more than given";
         if (rc == 0) {
           return roundTrip(
               s, [](size_t& need, char* b, size_t sz, const std::u16string& v) {
                 return KW::writeWideString(need, b, sz, v);
               },
               [](std::u16string& v, const char* d, size_t sz) { return KW::readWideString(v, d, sz); },
               [](const std::u16string& a, const std::u16string& b) { return a == b; });
         }
         return codeProblem(rc);
       }},
      {"wide_string_pair",
       [](const char* p, size_t n) -> std::string {
         std::vector<std::u16string> list;
         const uint32_t rc = KW::readWideStringPair(list, p, n);
         if (rc == 0 && list.size() != 2) return "a pair of other than two";
         // Matters on failure, where zero or one string may remain from the part that was read.
         if (list.size() > 2) return "more than two strings";
         return codeProblem(rc);
       }},
      {"record_small",
       [](const char* p, size_t n) -> std::string {
         for (const Check& c : {fixedRecord<KW::WindowLayout>(), fixedRecord<KW::Adv3dData>(),
                                fixedRecord<KW::EqualizerData>()}) {
           if (std::string why = c(p, n); !why.empty()) return why;
         }
         uint8_t b = 0;
         uint32_t u = 0;
         float f = 0;
         for (uint32_t rc : {KW::readRecord(b, p, n), KW::readRecord(u, p, n), KW::readRecord(f, p, n)}) {
           if (!knownCode(rc)) return codeProblem(rc);
         }
         return "";
       }},
      {"record_lite_profile", fixedRecord<KW::LiteUserProfile>()},
      {"record_equalizer_preset", fixedRecord<KW::EqualizerPreset>()},
      {"record_user_profile", fixedRecord<KW::UserProfile>()},
      {"record_device_info", fixedRecord<KW::DeviceInfo>()},
      {"byte_and_device_info",
       [](const char* p, size_t n) -> std::string {
         uint8_t flag = 0;
         KW::DeviceInfo d;
         const uint32_t rc = KW::readByteAndDeviceInfo(flag, d, p, n);
         if (rc == 0 && !bounded(d)) return "unterminated text field";
         return codeProblem(rc);
       }},
      {"byte_and_process_id",
       [](const char* p, size_t n) -> std::string {
         uint8_t flag = 0;
         uint32_t pid = 0;
         return codeProblem(KW::readByteAndProcessId(flag, pid, p, n));
       }},
      {"external_cmd",
       [](const char* p, size_t n) -> std::string {
         KW::ExternalCmd c;
         const uint32_t rc = KW::readExternalCmd(c, p, n);
         if (rc == 0) {
           // 20 is two 4-byte lengths plus 12 fixed bytes. With texts of 5 and 2 units the bound
           // is 20 + 2 * 7 = 34.
           if (20 + 2 * (c.File.size() + c.Args.size()) > n) return "command longer than the data";
           return roundTrip(c, &KW::writeExternalCmd, &KW::readExternalCmd,
                            [](const KW::ExternalCmd& a, const KW::ExternalCmd& b) { return a == b; });
         }
         return codeProblem(rc);
       }},
      {"lighting_preset",
       [](const char* p, size_t n) -> std::string {
         KW::LightingPreset preset;
         size_t used = 0;
         const uint32_t rc = KW::readLightingPreset(used, preset, p, n);
         if (!knownCode(rc)) return codeProblem(rc);
         if (used > n) return "used more than given";
         if (!bounded(preset)) return "unterminated text field";
         if (rc != 0) return "";
         return roundTrip(
             preset, &KW::writeLightingPreset,
             [](KW::LightingPreset& v, const char* d, size_t s) {
               size_t u = 0;
               return KW::readLightingPreset(u, v, d, s);
             },
             [](const KW::LightingPreset& a, const KW::LightingPreset& b) { return a == b; });
       }},
      {"lite_user_profiles", list<KW::LiteUserProfile>(&KW::readLiteUserProfiles, &KW::writeLiteUserProfiles)},
      {"equalizer_presets", list<KW::EqualizerPreset>(&KW::readEqualizerPresets, &KW::writeEqualizerPresets)},
      {"device_infos", list<KW::DeviceInfo>(&KW::readDeviceInfos, &KW::writeDeviceInfos)},
      {"lighting_presets", list<KW::LightingPreset>(&KW::readLightingPresets, &KW::writeLightingPresets)},
      {"profile_lighting_preset",
       [](const char* p, size_t n) -> std::string {
         std::u16string id;
         KW::LightingPreset preset;
         const uint32_t rc = KW::readProfileLightingPreset(id, preset, p, n);
         // Comes before the code, so a preset left half filled by a failed read must also have
         // terminated texts.
         if (!bounded(preset)) return "unterminated text field";
         return codeProblem(rc);
       }},
      {"profile_equalizer_preset",
       [](const char* p, size_t n) -> std::string {
         std::u16string id;
         KW::EqualizerPreset preset;
         const uint32_t rc = KW::readProfileEqualizerPreset(id, preset, p, n);
         if (!bounded(preset)) return "unterminated text field";
         return codeProblem(rc);
       }},
      {"profile_lighting_presets",
       [](const char* p, size_t n) -> std::string {
         std::u16string id;
         KW::LightingPresets presets;
         const uint32_t rc = KW::readProfileLightingPresets(id, presets, p, n);
         if (!bounded(presets)) return "unterminated text field";
         if (rc == 0) {
           size_t needed = 0;
           (void)KW::writeProfileLightingPresets(needed, nullptr, 0, id, presets);
           // The writer may need fewer bytes than were read, as overlong texts are cut to their
           // fields and odd trailing bytes dropped, but needing more would mean the reader
           // produced content from nothing.
           if (needed > n) return "a read that the writer cannot reproduce in as many bytes";
         }
         return codeProblem(rc);
       }},
      {"profile_equalizer_presets",
       [](const char* p, size_t n) -> std::string {
         std::u16string id;
         KW::EqualizerPresets presets;
         const uint32_t rc = KW::readProfileEqualizerPresets(id, presets, p, n);
         if (!bounded(presets)) return "unterminated text field";
         return codeProblem(rc);
       }},
  };
  return table;
}

}  // namespace

const std::vector<std::string_view>& codecReaderNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const auto& [name, check] : checks()) out.push_back(name);
    return out;
  }();
  return names;
}

std::string runCodecReader(std::string_view reader, const uint8_t* data, size_t size) {
  const auto it = checks().find(reader);
  if (it == checks().end()) return "no reader named " + std::string(reader);
  return it->second(reinterpret_cast<const char*>(data), size);
}

}  // namespace kwfuzz
