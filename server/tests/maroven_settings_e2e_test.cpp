// The settings conversation end to end: the service program runs from a console
// on a registry of its own, one client asks (lists, clones, renames, selects,
// edits and factory-resets profiles and presets) and a second client only
// listens. After every request both clients' inboxes are compared, message by
// message and byte by byte, with what the protocol promises: the answers to the
// requester, the notices to the listener, and nothing else.
//
// The expected bytes are built here from the records and the payload codec; the
// factory presets from the committed golden tables, never from the service's
// own builders, so a wrong store read, a lost notice or a stray message shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <iostream>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/codec.h"
#include "common/msg_ipc.h"
#include "common/records.h"
#include "server/testing/maroven_process.h"
#include "server/tests/service_client.h"
#include "platform/process.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

using svctest::Inbox;
using svctest::Msg;
using Client = svctest::ServiceClient;

// ---- expected bytes ---------------------------------------------------------------------

template <typename Write>
std::string encode(Write write) {
  size_t n = 0;
  (void)write(n, nullptr, 0);
  std::string out(n, '\0');
  const uint32_t rc = write(n, out.data(), out.size());
  EXPECT_EQ(rc, 0u);
  return out;
}

std::string strings(const std::vector<std::u16string>& list) {
  return encode([&](size_t& n, char* b, size_t c) { return KW::writeWideStringList(n, b, c, list); });
}

template <typename Record>
std::string record(const Record& r) {
  return encode([&](size_t& n, char* b, size_t c) { return KW::writeRecord(n, b, c, r); });
}

std::string byte(uint8_t v) { return std::string(1, char(v)); }

// The 12-byte failure report: error, detail, the request's data type and operation, two zero bytes.
Msg failure(uint32_t error, uint32_t detail, uint8_t type, uint8_t op) {
  std::string d(12, '\0');
  for (int i = 0; i < 4; ++i) {
    d[i] = char((error >> (8 * i)) & 0xFF);
    d[4 + i] = char((detail >> (8 * i)) & 0xFF);
  }
  d[8] = char(type);
  d[9] = char(op);
  return {7, 2, d};
}

Msg bandsNotice(const std::vector<int16_t>& bands) {
  KW::EqualizerData data;
  for (size_t i = 0; i < KW::kEqualizerBandCount; ++i) data.bands[i] = bands[i];
  return {8, 2, record(data)};
}

Msg bandsNotice(const KW::EqualizerPreset& p) {
  std::vector<int16_t> bands;
  for (size_t i = 0; i < KW::kEqualizerBandCount; ++i) bands.push_back(p.band(i));
  return bandsNotice(bands);
}

// The registry lists keys in the order of their upper-cased names.
std::u16string folded(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out)
    if (c >= u'a' && c <= u'z') c = char16_t(c - 0x20);
  return out;
}

template <typename Record>
void sortAsListed(std::vector<Record>& list) {
  std::stable_sort(list.begin(), list.end(), [](const Record& x, const Record& y) {
    return folded(KW::fieldText(x.id)) < folded(KW::fieldText(y.id));
  });
}

// A lighting preset as the store gives it back: its zone keys come in the
// registry's order, Logo, Notch, Ring.
KW::LightingPreset asStored(KW::LightingPreset p) {
  auto rank = [](const KW::LightingGroup& g) { return g.group == 0 ? 0 : g.group == 2 ? 1 : 2; };
  std::stable_sort(p.groups.begin(), p.groups.end(),
                   [&](const KW::LightingGroup& x, const KW::LightingGroup& y) { return rank(x) < rank(y); });
  return p;
}

KW::EqualizerPreset equalizer(std::u16string_view id, std::u16string_view name,
                              const std::vector<int16_t>& bands, uint8_t preloaded = 0) {
  KW::EqualizerPreset p;
  KW::setFieldText(p.id, id);
  KW::setFieldText(p.Name, name);
  p.Preloaded = preloaded;
  for (size_t i = 0; i < KW::kEqualizerBandCount; ++i) p.setBand(i, bands[i]);
  return p;
}

KW::LightingPresetKeyframe frame(uint8_t r, uint8_t g, uint8_t b, uint8_t length, uint8_t effect) {
  KW::LightingPresetKeyframe k;
  k.red = r;
  k.green = g;
  k.blue = b;
  k.length = length;
  k.effect = effect;
  return k;
}

// ---- the factory presets, from the golden tables ----------------------------------------------

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) out.push_back(part);
  return out;
}

struct Factory {
  KW::LightingPresets lighting;              // as listed: ids with "~", in registry order
  KW::EqualizerPresets equalizer;            // the same
  std::u16string flatId;                     // the factory id of "FLAT" (no "~")
  std::vector<std::u16string> modelDefault;  // "SOUND IS KORVALE" of each model, in model order
};

// Lines "L|model|id|name|Logo:tempo:RRGGBB/length/effect,...;Ring:...;Notch:..." and
// "E|id|name|b1,...,b10".
Factory loadFactory() {
  Factory f;
  std::ifstream in(KW_FACTORY_GOLDEN);
  EXPECT_TRUE(in.good()) << KW_FACTORY_GOLDEN;
  for (std::string line; std::getline(in, line);) {
    const auto fields = split(line, '|');
    if (fields.size() == 5 && fields[0] == "L") {
      KW::LightingPreset p;
      p.setId(kwplat::toUtf16(fields[2]) + u"~");
      p.setName(kwplat::toUtf16(fields[3]));
      p.setProductName(kwplat::toUtf16(fields[1]));
      p.Preloaded = 1;
      p.SyncAllLights = 0;
      for (const auto& zone : split(fields[4], ';')) {
        const auto parts = split(zone, ':');
        EXPECT_EQ(parts.size(), 3u) << line;
        if (parts.size() != 3) continue;
        KW::LightingGroup g;
        g.group = parts[0] == "Logo" ? 0 : parts[0] == "Ring" ? 1 : 2;
        g.tempo = uint8_t(std::stoi(parts[1]));
        for (const auto& k : split(parts[2], ',')) {
          const auto kf = split(k, '/');
          const unsigned long rgb = std::stoul(kf[0], nullptr, 16);
          g.keyframes.push_back(frame(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb),
                                      uint8_t(std::stoi(kf[1])), uint8_t(std::stoi(kf[2]))));
        }
        p.groups.push_back(g);
      }
      if (fields[3] == "SOUND IS KORVALE") f.modelDefault.push_back(kwplat::toUtf16(fields[2]));
      f.lighting.push_back(asStored(p));
    } else if (fields.size() == 4 && fields[0] == "E") {
      std::vector<int16_t> bands;
      for (const auto& b : split(fields[3], ',')) bands.push_back(int16_t(std::stoi(b)));
      EXPECT_EQ(bands.size(), KW::kEqualizerBandCount) << line;
      bands.resize(KW::kEqualizerBandCount);
      if (fields[2] == "FLAT") f.flatId = kwplat::toUtf16(fields[1]);
      f.equalizer.push_back(
          equalizer(kwplat::toUtf16(fields[1]) + u"~", kwplat::toUtf16(fields[2]), bands, 1));
    }
  }
  EXPECT_EQ(f.lighting.size(), 19u);
  EXPECT_EQ(f.equalizer.size(), 7u);
  EXPECT_EQ(f.modelDefault.size(), 4u);
  sortAsListed(f.lighting);
  sortAsListed(f.equalizer);
  return f;
}

// ---- ids and names ---------------------------------------------------------------------------------

const std::u16string kDefault = u"FB500855-26AF-46C2-AB2D-11B711FD25D4";
const std::u16string kGaming = u"0B7E3C1A-5D2F-4E8B-9A6C-1D2E3F4A5B6C";
const std::u16string kStreaming = u"7c9e6679-7425-40de-944b-e07fc1f90ae7";  // lower case is kept
const std::u16string kTravel = u"D4C3B2A1-0F9E-4D8C-B7A6-958473625140";
const std::u16string kUnknown = u"11111111-2222-3333-4444-555555555555";
const std::u16string kEqMine = u"3F2504E0-4F89-11D3-9A0C-0305E82C3301";
const std::u16string kEqCopy = u"2A9C1E47-6B3D-4F58-8E21-7C0D9B4A6F13";
const std::u16string kNeon = u"5E6F7A8B-9C0D-4E1F-8A2B-3C4D5E6F7A8B";
const std::u16string kNeonCopy = u"49A1B2C3-D4E5-46F7-8809-1A2B3C4D5E6F";
const std::array<std::u16string, 4> kModels = {u"VelmoraBelk", u"VelmoraCindra", u"VelmoraDask",
                                               u"VelmoraEvrin"};

constexpr uint8_t kGet = 1, kSet = 2, kAdd = 3, kClone = 4, kRename = 5, kRemove = 6, kSubscribe = 100;

// ---- the service ---------------------------------------------------------------------------------------

class SettingsConversation : public ::testing::Test {
 protected:
  void SetUp() override {
    factory_ = loadFactory();
    ASSERT_FALSE(service_.root().empty());
    ASSERT_EQ(service_.start(MAROVEN_PROGRAM), "");
    ASSERT_TRUE(asker_.connect());
    ASSERT_TRUE(listener_.connect());
    // Both follow every settings notice; the asker too, so a notice it would
    // get twice (once as requester, once as subscriber) shows.
    for (uint8_t type : {8, 12, 13, 16, 17, 20, 21, 24, 27, 41}) {
      asker_.send(type, kSubscribe);
      listener_.send(type, kSubscribe);
    }
    // Subscribing to the equalizer data hands over the live bands: the start
    // loaded those of the default profile's current preset, FLAT.
    const Inbox flat = {bandsNotice(std::vector<int16_t>(10, 0))};
    Inbox got;
    ASSERT_TRUE(asker_.drain(got));
    EXPECT_EQ(got, flat);
    ASSERT_TRUE(listener_.drain(got));
    EXPECT_EQ(got, flat);
  }

  void TearDown() override {
    if (service_.running()) {
      asker_.client.disconnect();
      listener_.client.disconnect();
      EXPECT_EQ(service_.quit(), 0);
    }
    if (HasFailure()) std::cerr << "The service's console, its end:\n" << service_.consoleTail() << '\n';
  }

  // One request of the asker, then both inboxes up to a fence each. The
  // listener's fence goes out only after the asker's, so everything the
  // request caused is queued for it by then.
  void exchange(uint8_t type, uint8_t op, const std::string& payload, const Inbox& toAsker,
                const Inbox& toListener) {
    SCOPED_TRACE(::testing::Message() << "request " << int(type) << '/' << int(op));
    asker_.send(type, op, payload);
    Inbox got;
    ASSERT_TRUE(asker_.drain(got)) << "the asker's fence was not answered";
    EXPECT_EQ(got, toAsker);
    ASSERT_TRUE(listener_.drain(got)) << "the listener's fence was not answered";
    EXPECT_EQ(got, toListener);
  }

  // The same message to both: a change notice.
  void changed(uint8_t type, uint8_t op, const std::string& payload, const Msg& notice) {
    exchange(type, op, payload, {notice}, {notice});
  }

  KW::UserProfile defaultProfile(std::u16string_view id, std::u16string_view name) const {
    KW::UserProfile p;
    KW::initUserProfile(p);
    KW::setFieldText(p.id, id);
    KW::setFieldText(p.Name, name);
    KW::setFieldText(p.CurrentEqualizerPreset, factory_.flatId);
    for (size_t i = 0; i < 4; ++i) KW::setFieldText(p.CurrentLightingPreset[i], factory_.modelDefault[i]);
    return p;
  }

  static KW::LiteUserProfile lite(std::u16string_view id, std::u16string_view name, bool current) {
    KW::LiteUserProfile l;
    KW::setFieldText(l.id, id);
    KW::setFieldText(l.Name, name);
    l.isCurrent = current ? 1 : 0;
    return l;
  }

  static Msg profileList(uint8_t op, KW::LiteUserProfiles list) {
    sortAsListed(list);
    return {14, op,
            encode([&](size_t& n, char* b, size_t c) { return KW::writeLiteUserProfiles(n, b, c, list); })};
  }

  Msg equalizerList(std::u16string_view profile, KW::EqualizerPresets own, uint8_t op = kGet) const {
    sortAsListed(own);
    KW::EqualizerPresets all = factory_.equalizer;
    all.insert(all.end(), own.begin(), own.end());
    return {22, op, encode([&](size_t& n, char* b, size_t c) {
              return KW::writeProfileEqualizerPresets(n, b, c, profile, all);
            })};
  }

  Msg lightingList(std::u16string_view profile, KW::LightingPresets own, uint8_t op = kGet) const {
    for (auto& p : own) p = asStored(p);
    sortAsListed(own);
    KW::LightingPresets all = factory_.lighting;
    all.insert(all.end(), own.begin(), own.end());
    return {18, op, encode([&](size_t& n, char* b, size_t c) {
              return KW::writeProfileLightingPresets(n, b, c, profile, all);
            })};
  }

  static std::string profileAndEqualizer(std::u16string_view profile, const KW::EqualizerPreset& p) {
    return encode(
        [&](size_t& n, char* b, size_t c) { return KW::writeProfileEqualizerPreset(n, b, c, profile, p); });
  }
  static std::string profileAndLighting(std::u16string_view profile, const KW::LightingPreset& p) {
    return encode(
        [&](size_t& n, char* b, size_t c) { return KW::writeProfileLightingPreset(n, b, c, profile, p); });
  }

  // A clone of the default profile named "GAMING": it becomes current.
  void cloneGaming() {
    const Inbox notices = {{12, kClone, strings({kGaming})}, {13, kSet, strings({kGaming})}};
    exchange(11, kClone, strings({kDefault, kGaming, u"GAMING"}), notices, notices);
  }

  const KW::EqualizerPreset& factoryEqualizer(std::u16string_view name) const {
    for (const auto& p : factory_.equalizer)
      if (KW::fieldText(p.Name) == name) return p;
    ADD_FAILURE() << "no factory equalizer preset " << kwplat::toUtf8(std::u16string(name));
    return factory_.equalizer.front();
  }
  const KW::LightingPreset& factoryLighting(std::u16string_view model, std::u16string_view name) const {
    for (const auto& p : factory_.lighting)
      if (KW::fieldText(p.ProductName) == model && KW::fieldText(p.Name) == name) return p;
    ADD_FAILURE() << "no factory lighting preset " << kwplat::toUtf8(std::u16string(name));
    return factory_.lighting.front();
  }

  Factory factory_;
  kwsvc::testing::MarovenProcess service_{"kwsete2e"};
  Client asker_, listener_;
};

// ---- profiles
// ----------------------------------------------------------------------------------------------

TEST_F(SettingsConversation, ListsClonesRenamesSelectsAndEditsProfiles) {
  // A new user has the default profile, current, with its default presets.
  exchange(14, kGet, {}, {profileList(kGet, {lite(kDefault, u"USER PROFILE", true)})}, {});
  exchange(11, kGet, strings({kDefault}), {{11, kGet, record(defaultProfile(kDefault, u"USER PROFILE"))}},
           {});

  // A clone is announced to both, and so is its becoming current, in that order.
  const Msg cloned{12, kClone, strings({kGaming})};
  const Msg currentGaming{13, kSet, strings({kGaming})};
  exchange(11, kClone, strings({kDefault, kGaming, u"GAMING"}), {cloned, currentGaming},
           {cloned, currentGaming});
  exchange(14, kGet, {},
           {profileList(kGet, {lite(kDefault, u"USER PROFILE", false), lite(kGaming, u"GAMING", true)})}, {});
  exchange(11, kGet, strings({kGaming}), {{11, kGet, record(defaultProfile(kGaming, u"GAMING"))}}, {});

  // A rename keeps the whole name; every record shows its first 24 characters.
  const std::u16string longName = u"RACING NIGHTS WITH FRIENDS";  // 26 characters
  changed(11, kRename, strings({kGaming, longName}), {12, kRename, strings({kGaming})});
  exchange(14, kRename, {},
           {profileList(kRename, {lite(kDefault, u"USER PROFILE", false),
                                  lite(kGaming, longName.substr(0, 24), true)})},
           {});
  exchange(11, kGet, strings({kGaming}),
           {{11, kGet, record(defaultProfile(kGaming, longName.substr(0, 24)))}}, {});

  // An added profile reads back exactly as it was sent, its id's letter case kept.
  KW::UserProfile streaming;
  KW::setFieldText(streaming.id, kStreaming);
  KW::setFieldText(streaming.Name, u"STREAMING");
  streaming.VolumeLevel = 73;
  streaming.SpatialSoundType = 2;
  streaming.HeadSizeGroup = 3;
  streaming.HeadSize = -5;
  streaming.BodyHeight = 1720;
  streaming.AdvBodyMode = 1;
  streaming.MicrophoneOn = 1;
  streaming.MicrophoneLevel = 61;
  streaming.MicrophoneSensitivity = 40;
  streaming.MicrophoneSidetone = 12;
  streaming.MicrophoneNoiseReduction = 1;
  streaming.headTrackingOn = 1;
  streaming.Bypass3dSound = 1;
  streaming.InstalledApoClass = 2;
  KW::setFieldText(streaming.CurrentEqualizerPreset, factory_.equalizer[3].id);
  streaming.lightingOn = 1;
  for (size_t i = 0; i < 4; ++i)
    KW::setFieldText(streaming.CurrentLightingPreset[i], factory_.modelDefault[3 - i]);
  changed(11, kAdd, record(streaming), {12, kAdd, strings({kStreaming})});
  exchange(11, kGet, strings({kStreaming}), {{11, kGet, record(streaming)}}, {});

  // Selecting: the change is announced to both and read back.
  changed(13, kSet, strings({kStreaming}), {13, kSet, strings({kStreaming})});
  exchange(13, kGet, {}, {{13, kGet, strings({kStreaming})}}, {});
  exchange(24, kGet, {}, {{24, kGet, byte(1)}}, {});
  changed(13, kSet, strings({kGaming}), currentGaming);

  // Switches of the current profile answer the requester only.
  exchange(24, kGet, {}, {{24, kGet, byte(0)}}, {});
  exchange(24, kSet, byte(1), {{24, kSet, byte(1)}}, {});
  exchange(41, kSet, byte(1), {{41, kSet, byte(1)}}, {});
  exchange(41, kGet, {}, {{41, kGet, byte(1)}}, {});
  // The spatial sound type and the window placement are stored silently.
  exchange(23, kSet, byte(2), {}, {});
  exchange(23, kGet, {}, {{23, kGet, byte(2)}}, {});
  KW::WindowLayout layout;
  layout.windowX = -1280;  // a monitor left of the main one
  layout.windowY = -20;
  layout.windowType = 1;
  exchange(28, kSet, record(layout), {}, {});
  exchange(28, kGet, {}, {{28, kGet, record(layout)}}, {});
  // None of it touched the rest of the profile.
  KW::UserProfile edited = defaultProfile(kGaming, longName.substr(0, 24));
  edited.lightingOn = 1;
  edited.headTrackingOn = 1;
  edited.SpatialSoundType = 2;
  exchange(11, kGet, strings({kGaming}), {{11, kGet, record(edited)}}, {});
  // Switching the 3D bypass rewrites the whole profile; the placement and every
  // other value stay.
  exchange(34, kSet, byte(1), {}, {});
  edited.Bypass3dSound = 1;
  exchange(11, kGet, strings({kGaming}), {{11, kGet, record(edited)}}, {});
  exchange(28, kGet, {}, {{28, kGet, record(layout)}}, {});

  // The language is a change notice.
  changed(27, kSet, strings({u"fr-FR"}), {27, kSet, strings({u"fr-FR"})});
  exchange(27, kGet, {}, {{27, kGet, strings({u"fr-FR"})}}, {});

  // Refusals reach the requester alone and change nothing.
  exchange(11, kGet, strings({kUnknown}), {failure(2, 203, 11, kGet)}, {});
  exchange(11, kAdd, record(streaming).substr(0, 559), {failure(87, 302, 11, kAdd)}, {});
  exchange(11, kRename, strings({kGaming, u""}), {failure(87, 203, 11, kRename)}, {});
  exchange(11, kRemove, strings({kGaming + u"\\LightingPresets"}), {failure(87, 302, 11, kRemove)}, {});
  exchange(28, kSet, record(layout).substr(0, 11), {failure(87, 203, 28, kSet)}, {});
  exchange(26, kGet, {}, {}, {});

  // Removing is announced; the list follows.
  changed(11, kRemove, strings({kStreaming}), {12, kRemove, strings({kStreaming})});
  exchange(14, kGet, {},
           {profileList(
               kGet, {lite(kDefault, u"USER PROFILE", false), lite(kGaming, longName.substr(0, 24), true)})},
           {});
}

// ---- presets
// --------------------------------------------------------------------------------------------------

TEST_F(SettingsConversation, AddsClonesRenamesSelectsEditsAndRemovesPresets) {
  cloneGaming();
  const std::vector<int16_t> zeros(10, 0);

  // A profile without presets of its own lists the factory presets alone; the
  // lighting list is longer than the first reply buffer and still comes whole.
  exchange(22, kGet, strings({kGaming}), {equalizerList(kGaming, {})}, {});
  const Msg factoryLights = lightingList(kGaming, {});
  EXPECT_GT(factoryLights.data.size(), 2048u);
  exchange(18, kGet, strings({kGaming}), {factoryLights}, {});

  // ---- equalizer presets
  KW::EqualizerPreset mine = equalizer(kEqMine, u"MY EQ", {4, 3, 2, 1, 0, -1, -2, -3, -4, -5});
  changed(19, kAdd, profileAndEqualizer(kGaming, mine), {20, kAdd, strings({kGaming, kEqMine})});
  // Choosing it makes its bands live: the others (the audio plug-in) hear them.
  const Msg chosen{21, kSet, strings({kGaming, kEqMine})};
  exchange(21, kSet, strings({kGaming, kEqMine}), {chosen}, {chosen, bandsNotice(mine)});
  exchange(21, kGet, strings({kGaming}), {{21, kGet, strings({kGaming, kEqMine})}}, {});
  // Editing the live preset sends its new bands; the same bands again send none.
  mine.setBand(9, -12);
  const Msg edited{20, kSet, strings({kGaming, kEqMine})};
  exchange(19, kSet, profileAndEqualizer(kGaming, mine), {edited}, {edited, bandsNotice(mine)});
  changed(19, kSet, profileAndEqualizer(kGaming, mine), edited);
  exchange(19, kGet, strings({kGaming, kEqMine}), {{19, kGet, profileAndEqualizer(kGaming, mine)}}, {});
  const std::string cut = profileAndEqualizer(kGaming, mine);
  exchange(19, kSet, cut.substr(0, cut.size() - 1), {failure(87, 302, 19, kSet)}, {});

  // A copy of a factory preset under a new id is the user's own (not preloaded).
  const KW::EqualizerPreset& flat = factoryEqualizer(u"FLAT");
  changed(19, kClone, strings({kGaming, std::u16string(KW::fieldText(flat.id)), kEqCopy, u"FLAT COPY"}),
          {20, kClone, strings({kGaming, kEqCopy})});
  KW::EqualizerPreset copy = equalizer(kEqCopy, u"FLAT COPY", zeros);
  exchange(19, kGet, strings({kGaming, kEqCopy}), {{19, kGet, profileAndEqualizer(kGaming, copy)}}, {});
  changed(19, kRename, strings({kGaming, kEqCopy, u"QUIET"}), {20, kRename, strings({kGaming, kEqCopy})});
  KW::setFieldText(copy.Name, u"QUIET");
  exchange(22, kRename, strings({kGaming}), {equalizerList(kGaming, {mine, copy}, kRename)}, {});
  changed(19, kRemove, strings({kGaming, kEqCopy}), {20, kRemove, strings({kGaming, kEqCopy})});
  exchange(19, kGet, strings({kGaming, kEqCopy}), {failure(2, 203, 19, kGet)}, {});
  exchange(22, kGet, strings({kGaming}), {equalizerList(kGaming, {mine})}, {});

  // Choosing a factory preset puts its bands live too.
  const KW::EqualizerPreset& bass = factoryEqualizer(u"BASS BOOST");
  const Msg bassChosen{21, kSet, strings({kGaming, std::u16string(KW::fieldText(bass.id))})};
  exchange(21, kSet, bassChosen.data, {bassChosen}, {bassChosen, bandsNotice(bass)});

  // ---- lighting presets
  KW::LightingPreset neon;
  neon.setId(kNeon);
  neon.setName(u"NEON");
  neon.setProductName(u"VelmoraDask");
  neon.SyncAllLights = 1;
  neon.groups = {
      {0, 4, {frame(255, 0, 128, 3, 2), frame(0, 255, 0, 2, 1)}},
      {1, 6, {frame(1, 2, 3, 1, 0), frame(40, 50, 60, 10, 6), frame(200, 100, 0, 5, 4)}},
      {2, 10, {frame(9, 9, 9, 7, 3)}},
  };
  changed(15, kAdd, profileAndLighting(kGaming, neon), {16, kAdd, strings({kGaming, kNeon})});
  exchange(15, kGet, strings({kGaming, kNeon}), {{15, kGet, profileAndLighting(kGaming, asStored(neon))}},
           {});
  // A replacement is stored whole: fewer keyframes leave none of the old ones
  // behind, and an emptied zone still reads.
  neon.groups[0].tempo = 2;
  neon.groups[1].keyframes.resize(1);
  neon.groups[2].keyframes.clear();
  changed(15, kSet, profileAndLighting(kGaming, neon), {16, kSet, strings({kGaming, kNeon})});
  exchange(15, kGet, strings({kGaming, kNeon}), {{15, kGet, profileAndLighting(kGaming, asStored(neon))}},
           {});

  // The current preset of a model, in the service's order of the strings and in
  // the desktop program's; the notice is always [profile, model key, preset].
  changed(17, kSet, strings({kGaming, kModels[2], kNeon}), {17, kSet, strings({kGaming, kModels[2], kNeon})});
  exchange(17, kGet, strings({kGaming, kModels[2]}), {{17, kGet, strings({kGaming, kNeon})}}, {});
  const std::u16string spectrum(KW::fieldText(factoryLighting(kModels[3], u"SPECTRUM").id));
  changed(17, kSet, strings({kGaming, spectrum, kModels[3]}),
          {17, kSet, strings({kGaming, kModels[3], spectrum})});
  exchange(17, kGet, strings({kGaming, kModels[3]}), {{17, kGet, strings({kGaming, spectrum})}}, {});
  exchange(17, kGet, strings({kGaming, kModels[0]}),
           {{17, kGet, strings({kGaming, factory_.modelDefault[0]})}}, {});

  changed(15, kClone, strings({kGaming, kNeon, kNeonCopy, u"NEON COPY"}),
          {16, kClone, strings({kGaming, kNeonCopy})});
  changed(15, kRename, strings({kGaming, kNeonCopy, u"AFTERGLOW"}),
          {16, kRename, strings({kGaming, kNeonCopy})});
  KW::LightingPreset afterglow = neon;
  afterglow.setId(kNeonCopy);
  afterglow.setName(u"AFTERGLOW");
  exchange(18, kGet, strings({kGaming}), {lightingList(kGaming, {neon, afterglow})}, {});
  changed(15, kRemove, strings({kGaming, kNeonCopy}), {16, kRemove, strings({kGaming, kNeonCopy})});
  exchange(15, kGet, strings({kGaming, kNeonCopy}), {failure(2, 203, 15, kGet)}, {});
  // An id that would reach into the preset's keys is refused, and the preset stays whole.
  exchange(15, kRemove, strings({kGaming, kNeon + u"\\Logo"}), {failure(87, 302, 15, kRemove)}, {});
  exchange(15, kGet, strings({kGaming, kNeon}), {{15, kGet, profileAndLighting(kGaming, asStored(neon))}},
           {});

  // A copy of the profile takes its presets and current presets along.
  const Inbox notices = {{12, kClone, strings({kTravel})}, {13, kSet, strings({kTravel})}};
  exchange(11, kClone, strings({kGaming, kTravel, u"TRAVEL"}), notices, notices);
  exchange(18, kGet, strings({kTravel}), {lightingList(kTravel, {neon})}, {});
  exchange(22, kGet, strings({kTravel}), {equalizerList(kTravel, {mine})}, {});
  exchange(17, kGet, strings({kTravel, kModels[2]}), {{17, kGet, strings({kTravel, kNeon})}}, {});
  exchange(21, kGet, strings({kTravel}),
           {{21, kGet, strings({kTravel, std::u16string(KW::fieldText(bass.id))})}}, {});
}

// ---- messages passed on
// ----------------------------------------------------------------------------------------------

// Text messages and the reserved flag are the service's to log and pass on:
// each reaches the other subscribers of its type as it was sent, never the
// sender, and a payload that does not read goes nowhere.
TEST_F(SettingsConversation, TextMessagesAndTheReservedFlagReachTheOtherSubscribersWhenTheyRead) {
  for (uint8_t type : {1, 2, 10}) {
    asker_.send(type, kSubscribe);
    listener_.send(type, kSubscribe);
  }
  Inbox got;
  ASSERT_TRUE(asker_.drain(got));
  EXPECT_EQ(got, Inbox{});
  ASSERT_TRUE(listener_.drain(got));
  EXPECT_EQ(got, Inbox{});

  const std::string hello = std::string("\x05\0\0\0", 4) + "hello";
  const std::string wide =
      encode([&](size_t& n, char* b, size_t c) { return KW::writeWideString(n, b, c, u"h\u00e9j"); });
  const struct {
    const char* what;
    uint8_t type;
    std::string payload;
    bool passedOn;
  } table[] = {
      {"a text", 1, hello, true},
      {"a text whose count is past its bytes", 1, std::string("\x09\0\0\0", 4) + "hello", false},
      {"a text without its count", 1, std::string("\x05\0", 2), false},
      {"a wide text", 2, wide, true},
      {"a wide text cut short", 2, wide.substr(0, wide.size() - 2), false},
      {"the reserved flag", 10, byte(1), true},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    const Inbox toListener = row.passedOn ? Inbox{{row.type, kSet, row.payload}} : Inbox{};
    exchange(row.type, kSet, row.payload, {}, toListener);
  }
}

// ---- factory reset
// ----------------------------------------------------------------------------------------------

TEST_F(SettingsConversation, FactoryResetRestoresTheDefaults) {
  cloneGaming();
  const KW::EqualizerPreset mine = equalizer(kEqMine, u"MY EQ", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  changed(19, kAdd, profileAndEqualizer(kGaming, mine), {20, kAdd, strings({kGaming, kEqMine})});
  const Msg chosen{21, kSet, strings({kGaming, kEqMine})};
  exchange(21, kSet, chosen.data, {chosen}, {chosen, bandsNotice(mine)});
  changed(27, kSet, strings({u"de-DE"}), {27, kSet, strings({u"de-DE"})});

  // Only the Remove operation resets.
  exchange(26, kGet, {}, {}, {});
  exchange(26, kSet, {}, {}, {});
  exchange(14, kGet, {},
           {profileList(kGet, {lite(kDefault, u"USER PROFILE", false), lite(kGaming, u"GAMING", true)})}, {});

  // The requester gets the fresh list; the others learn the fresh current
  // profile and the bands of its equalizer, FLAT.
  exchange(26, kRemove, {}, {profileList(kGet, {lite(kDefault, u"USER PROFILE", true)})},
           {{13, kSet, strings({kDefault})}, bandsNotice(std::vector<int16_t>(10, 0))});

  exchange(11, kGet, strings({kGaming}), {failure(2, 203, 11, kGet)}, {});
  exchange(11, kGet, strings({kDefault}), {{11, kGet, record(defaultProfile(kDefault, u"USER PROFILE"))}},
           {});
  exchange(13, kGet, {}, {{13, kGet, strings({kDefault})}}, {});
  exchange(21, kGet, strings({kDefault}), {{21, kGet, strings({kDefault, factory_.flatId})}}, {});
  exchange(22, kGet, strings({kDefault}), {equalizerList(kDefault, {})}, {});
  exchange(18, kGet, strings({kDefault}), {lightingList(kDefault, {})}, {});
  exchange(27, kGet, {}, {failure(2, 203, 27, kGet)}, {});

  // The fresh store works as a new one: a second reset gives the same answer.
  exchange(26, kRemove, {}, {profileList(kGet, {lite(kDefault, u"USER PROFILE", true)})},
           {{13, kSet, strings({kDefault})}});
}

}  // namespace
