/*
 * Sends raw request bytes to SettingsRequestHandler and compares what it sends back with the exact
 * bytes expected. A fake dispatcher records each outgoing message in order, and small helpers
 * build both the payloads and the expected answers. Single requests are rows of a table, each run
 * on its own registry root and seeded store. Checks that need several requests, long lists or
 * client credentials are separate tests on the HandlerTest fixture. In both groups
 * createSystemProfiles has to run before the first request, since it puts the default profile in
 * place.
 */
#include <algorithm>
#include <functional>

#include "common/codec.h"
#include "protocol/shared_constants.h"
#include "platform/text.h"
#include "server/settings/factory_presets.h"
#include "server/settings/settings_request_handler.h"
#include "server/settings/tests/settings_fixture.h"

namespace kwtest {
namespace {

constexpr uint32_t kClient = 7;

// What the handler sent: R reply (send), C change notice (sendAndNotify), N
// notice to others (notify).
struct Sent {
  char form;
  uint32_t client;
  uint8_t dataType;
  uint8_t operation;
  // A string with an explicit length, so zero bytes inside a message are kept and compared.
  std::string bytes;
  // The table test compares whole vectors of Sent, so form, client, type, operation and bytes must
  // all match, and so must the order of the messages.
  friend bool operator==(const Sent&, const Sent&) = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show a message when a
// comparison fails.
void PrintTo(const Sent& s, std::ostream* os) {
  *os << s.form << " client " << s.client << " " << int(s.dataType) << "/" << int(s.operation) << " [";
  // The unsigned char matters: a plain char of 0xFF could turn negative and print as ffffffff.
  // std::hex stays in force on the stream, hence the std::dec that follows.
  for (unsigned char c : s.bytes) *os << std::hex << int(c) << ' ';
  *os << std::dec << "] (" << s.bytes.size() << " bytes)";
}

class FakeDispatcher : public srv::IIpcDispatcher {
 public:
  std::vector<Sent> sent;
  // {d, n} copies the bytes, so a record stays valid after the handler's buffer is gone.
  void send(uint32_t c, uint8_t t, uint8_t o, const char* d, uint64_t n) override { sent.push_back({'R', c, t, o, {d, n}}); }
  void notify(uint32_t c, uint8_t t, uint8_t o, const char* d, uint64_t n) override {
    sent.push_back({'N', c, t, o, {d, n}});
  }
  void sendAndNotify(uint32_t c, uint8_t t, uint8_t o, const char* d, uint64_t n) override {
    sent.push_back({'C', c, t, o, {d, n}});
  }
};

// ---- payload bytes ----------------------------------------------------------------

std::string u32(uint32_t v) {
  // Lowest byte first: u32(80) gives 50 00 00 00.
  return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}
// A text on the wire is its size in bytes, not characters, and then the UTF-16 units, low byte
// first, with no terminator. ws(u"de-DE") is 0A 00 00 00 and ten bytes, 14 in all.
std::string ws(std::u16string_view s) {
  std::string out = u32(static_cast<uint32_t>(s.size() * 2));
  for (char16_t c : s) out += std::string{char(c & 0xFF), char(c >> 8)};
  return out;
}
// A failure answer has 12 bytes: code, detail, the data type and operation of the refused request,
// and two zero bytes. The rows below expect it as a reply of type 7, operation 2, whatever was
// asked.
std::string failure(uint32_t code, uint32_t detail, uint8_t dataType, uint8_t operation) {
  return u32(code) + u32(detail) + std::string{char(dataType), char(operation), 0, 0};
}
template <typename Record>
std::string raw(const Record& r) {
  // recordToBytes fills a buffer of sizeof(Record) bytes, so the string must have that size before
  // the call.
  std::string out(sizeof(Record), '\0');
  KW::recordToBytes(r, out.data());
  return out;
}
std::string bands(std::initializer_list<int16_t> values) {
  std::string out;
  for (int16_t v : values) out += std::string{char(v & 0xFF), char((v >> 8) & 0xFF)};
  // Pads to ten bands of two bytes each: bands({3}) is 03 00 followed by 18 zero bytes.
  out.resize(20, '\0');
  return out;
}

// These strings are used to build kCases. Objects at namespace scope are initialised from top to
// bottom within a source file, so they must stay above the table.
const std::u16string kDefault(srv::kDefaultUserProfileId);
const std::u16string kA(kProfileA);
const std::u16string kEq(kPresetA);

// The other nine bands keep the record's defaults; the rows that expect bands({3}) and bands({9})
// rely on those being 0.
KW::EqualizerPreset eqPreset(std::u16string_view id, int16_t band1) {
  KW::EqualizerPreset p;
  KW::setFieldText(p.id, id);
  KW::setFieldText(p.Name, u"MINE");
  p.Band_1 = band1;
  return p;
}

// Builds the short form of a profile used in list answers, with the flags passed in so that a row
// states them openly.
KW::LiteUserProfile lite(std::u16string_view id, std::u16string_view name, uint8_t preloaded, uint8_t current) {
  KW::LiteUserProfile e;
  KW::setFieldText(e.id, id);
  KW::setFieldText(e.Name, name);
  e.Preloaded = preloaded;
  e.isCurrent = current;
  return e;
}

// Every case starts from a set-up store (default profile current) in which the
// default profile has its own equalizer preset kEq (band 1 = 3), which is not current.
struct Case {
  const char* name;
  uint8_t dataType;
  uint8_t operation;
  std::string payload;
  // The complete traffic in order. An empty list means that the handler must send nothing at all.
  std::vector<Sent> expected;
  // Runs after the common seeding and before the request, so it can alter or clear the store. An
  // ASSERT in it leaves only the lambda; the test goes on.
  std::function<void(srv::ConfigurationEditor&)> setup = nullptr;
};

// Joins the registry fixture to the row parameter, so no row sees what another one stored.
class HandlerTable : public SettingsTest, public ::testing::WithParamInterface<Case> {};

TEST_P(HandlerTable, AnswersByteForByte) {
  const Case& c = GetParam();
  // The profile has to exist before a preset can be put in it, and the row's own setup comes last
  // so that it can change either.
  ASSERT_EQ(editor.createSystemProfiles(), 0u);
  ASSERT_EQ(editor.createEqualizerPreset(kDefault, eqPreset(kEq, 3)), err::Success);
  if (c.setup) c.setup(editor);
  FakeDispatcher dispatcher;
  KW::CurrentEqualizerData equalizer;
  srv::SettingsRequestHandler handler(&dispatcher, equalizer);
  // The returned code is dropped here; only the traffic is judged. Returned codes are checked in
  // NothingIsSentWithoutADispatcher.
  handler.handleRequest(kClient, c.dataType, c.operation, c.payload.data(), c.payload.size());
  EXPECT_EQ(dispatcher.sent, c.expected);
}

// A freshly initialised record with only the id and name set, used as a payload and as the base
// for the expected default profile.
KW::UserProfile profileRecord(std::u16string_view id) {
  KW::UserProfile p;
  KW::initUserProfile(p);
  KW::setFieldText(p.id, id);
  KW::setFieldText(p.Name, u"Added");
  return p;
}

// Each row gives name, data type, operation, payload, expected messages and an optional setup. In
// these rows, changes to a profile (type 11) are announced as type 12, and changes to an equalizer
// preset (type 19) as type 20, with ids instead of the record. Extra bytes after a complete
// payload are ignored, but short ones are refused: u32(80) + "ab" promises 80 bytes and brings
// two, which gives code 87.
const Case kCases[] = {
    {"get current profile", 13, 1, "", {{'R', kClient, 13, 1, ws(kDefault)}}},
    {"set current profile", 13, 2, ws(kDefault), {{'C', kClient, 13, 2, ws(kDefault)}}},
    {"list profiles", 14, 9, "", {{'R', kClient, 14, 9, raw(lite(kDefault, u"USER PROFILE", 0, 1))}}},
    {"get profile", 11, 1, ws(kDefault) + ws(u"ignored"),
     {{'R', kClient, 11, 1, [] {
         auto p = profileRecord(kDefault);
         // The stored default profile differs from a blank record in its name, the flat equalizer
         // preset and one default lighting preset for each of the four models.
         KW::setFieldText(p.Name, u"USER PROFILE");
         KW::setFieldText(p.CurrentEqualizerPreset, srv::kFlatEqualizerPresetId);
         for (size_t i = 0; i < 4; ++i) {
           KW::setFieldText(p.CurrentLightingPreset[i], KW::kModelDefaultLightingPreset[i].presetId);
         }
         return raw(p);
       }()}}},
    {"get unknown profile", 11, 1, ws(kA), {{'R', kClient, 7, 2, failure(2, 203, 11, 1)}}},
    {"get profile, count past the end", 11, 1, u32(80) + "ab", {{'R', kClient, 7, 2, failure(87, 302, 11, 1)}}},
    {"add profile", 11, 3, raw(profileRecord(kA)) + "tail", {{'C', kClient, 12, 3, ws(kA)}}},
    {"add profile, 559 bytes", 11, 3, raw(profileRecord(kA)).substr(0, 559),
     {{'R', kClient, 7, 2, failure(87, 302, 11, 3)}}},
    {"add profile, empty id", 11, 3, raw(profileRecord(u"")), {{'R', kClient, 7, 2, failure(13, 4, 11, 3)}}},
    {"clone profile", 11, 4, ws(kDefault) + ws(kA) + ws(u"Copy"),
     {{'C', kClient, 12, 4, ws(kA)}, {'C', kClient, 13, 2, ws(kA)}}},
    {"rename profile, empty name", 11, 5, ws(kDefault) + ws(u""), {{'R', kClient, 7, 2, failure(87, 203, 11, 5)}}},
    {"rename profile, long name kept", 11, 5, ws(kDefault) + ws(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"),
     {{'C', kClient, 12, 5, ws(kDefault)}}},
    {"remove profile by a nested path", 11, 6, ws(kDefault + u"\\EqualizerPresets"),
     {{'R', kClient, 7, 2, failure(87, 302, 11, 6)}}},
    {"remove profile", 11, 6, ws(kDefault), {{'C', kClient, 12, 6, ws(kDefault)}}},
    {"set lighting on", 24, 2, std::string("\x05", 1), {{'R', kClient, 24, 2, std::string("\x05", 1)}}},
    {"set head tracking, no byte", 41, 2, "", {{'R', kClient, 7, 2, failure(87, 302, 41, 2)}}},
    {"get head tracking", 41, 1, "", {{'R', kClient, 41, 1, std::string("\x00", 1)}}},
    {"set spatial sound type", 23, 2, std::string("\x02", 1), {}},
    {"get spatial sound type stored as text", 23, 1, "", {{'R', kClient, 7, 2, failure(13, 203, 23, 1)}},
     [](srv::ConfigurationEditor& e) {
       reg::UniqueKey k;
       ASSERT_EQ(reg::openKey(reg::Users, e.sid + u"\\Software\\KAV\\Velmorine\\UserProfiles\\" + kDefault,
                              reg::KeyAllAccess, k.put()),
                 err::Success);
       // The value exists but holds text instead of a number, so the answer must carry code 13 and
       // not the code 2 of a missing value.
       auto b = reg::stringBytes(u"2");
       ASSERT_EQ(reg::setValue(k.get(), u"SpatialSoundType", reg::RegSz, b.data(), static_cast<uint32_t>(b.size())),
                 err::Success);
     }},
    {"spatial sound type without a current profile", 23, 9, "", {{'R', kClient, 7, 2, failure(2, 302, 23, 9)}},
     [](srv::ConfigurationEditor& e) { ASSERT_EQ(e.clear(), err::Success); }},
    {"set window layout", 28, 2, std::string(12, '\x01'), {}},
    {"set window layout, 11 bytes", 28, 2, std::string(11, '\x01'), {{'R', kClient, 7, 2, failure(87, 203, 28, 2)}}},
    {"get window layout of a new profile", 28, 1, "",
     {{'R', kClient, 28, 1, u32(0xFFFFFFFF) + u32(0xFFFFFFFF) + u32(0)}}},
    {"set language", 27, 2, ws(u"de-DE"), {{'C', kClient, 27, 2, ws(u"de-DE")}}},
    {"get language never set", 27, 1, "", {{'R', kClient, 7, 2, failure(2, 203, 27, 1)}}},
    {"reset with another operation", 26, 1, "", {}},
    {"reset", 26, 6, "",
     {{'R', kClient, 14, 1, raw(lite(kDefault, u"USER PROFILE", 0, 1))}, {'N', kClient, 13, 2, ws(kDefault)}},
     [](srv::ConfigurationEditor& e) { ASSERT_EQ(e.copyUserProfile(kDefault, kA, u"Gone"), err::Success); }},
    {"ignored data type", 12, 2, "", {}},
    {"get current equalizer preset", 21, 1, ws(kDefault),
     {{'R', kClient, 21, 1, ws(kDefault) + ws(srv::kFlatEqualizerPresetId)}}},
    {"set current equalizer preset pushes its bands", 21, 2, ws(kDefault) + ws(kEq),
     {{'C', kClient, 21, 2, ws(kDefault) + ws(kEq)}, {'N', kClient, 8, 2, bands({3})}}},
    {"set current equalizer preset to a missing one pushes nothing", 21, 2, ws(kDefault) + ws(kPresetB),
     {{'C', kClient, 21, 2, ws(kDefault) + ws(kPresetB)}}},
    {"set an equalizer preset that is not current", 19, 2, ws(kDefault) + raw(eqPreset(kEq, 9)),
     {{'C', kClient, 20, 2, ws(kDefault) + ws(kEq)}}},
    {"set the current equalizer preset", 19, 2, ws(kDefault) + raw(eqPreset(kEq, 9)),
     {{'C', kClient, 20, 2, ws(kDefault) + ws(kEq)}, {'N', kClient, 8, 2, bands({9})}},
     [](srv::ConfigurationEditor& e) { ASSERT_EQ(e.setCurrentEqualizerPreset(kDefault, kEq), err::Success); }},
    {"set equalizer preset, 149 bytes", 19, 2, ws(kDefault) + raw(eqPreset(kEq, 9)).substr(0, 149),
     {{'R', kClient, 7, 2, failure(87, 302, 19, 2)}}},
    {"get equalizer preset", 19, 1, ws(kDefault) + ws(kEq) + ws(u"third"),
     {{'R', kClient, 19, 1, ws(kDefault) + [] {
         // The preset comes back as it was seeded, with band 1 = 3; the third text in the request
         // has no effect.
         auto p = eqPreset(kEq, 3);
         return raw(p);
       }()}}},
    {"clone a factory equalizer preset to its own id", 19, 4,
     ws(kDefault) + ws(std::u16string(srv::kFlatEqualizerPresetId) + u"~") + ws(srv::kFlatEqualizerPresetId) +
         ws(u"MY FLAT"),
     {{'C', kClient, 20, 4, ws(kDefault) + ws(srv::kFlatEqualizerPresetId)}}},
    {"remove equalizer preset, empty id", 19, 6, ws(kDefault) + ws(u""),
     {{'R', kClient, 7, 2, failure(2, 203, 19, 6)}}},
    {"set current lighting preset, model key second", 17, 2,
     ws(kDefault) + ws(u"VelmoraDask") + ws(kPresetB),
     {{'C', kClient, 17, 2, ws(kDefault) + ws(u"VelmoraDask") + ws(kPresetB)}}},
    // The desktop program's order; the notice still names the model key second.
    {"set current lighting preset, model key last", 17, 2, ws(kDefault) + ws(kPresetB) + ws(u"VelmoraDask"),
     {{'C', kClient, 17, 2, ws(kDefault) + ws(u"VelmoraDask") + ws(kPresetB)}}},
    {"get current lighting preset", 17, 1, ws(kDefault) + ws(u"VelmoraEvrin"),
     {{'R', kClient, 17, 1, ws(kDefault) + ws(u"DA46DA5F-40CB-488a-8AEE-0DE11182776D")}}},
    {"equalizer list of a profile", 22, 1, ws(kDefault), {{'R', kClient, 22, 1, [] {
                                                              // The expected answer is the profile id, then the
                                                              // factory presets sorted by id, then the profile's
                                                              // own preset. The factory function returns its list
                                                              // in another order, so it is sorted here first.
                                                              KW::EqualizerPresets list;
                                                              (void)srv::factoryEqualizerPresets(list);
                                                              // The factory area lists in key order.
                                                              auto upper = [](const KW::EqualizerPreset& p) {
                                                                std::u16string s(KW::fieldText(p.id));
                                                                // Compares ids without regard to letter case.
                                                                // std::toupper is defined only for values that fit
                                                                // an unsigned char, so the ids must stay plain
                                                                // ASCII.
                                                                for (auto& c : s) c = static_cast<char16_t>(std::toupper(c));
                                                                return s;
                                                              };
                                                              std::sort(list.begin(), list.end(), [&](auto& a, auto& b) {
                                                                return upper(a) < upper(b);
                                                              });
                                                              std::string out = ws(kDefault);
                                                              for (auto p : list) {
                                                                // In a list, factory entries carry their id with a
                                                                // "~" at the end. The loop works on a copy, as raw
                                                                // needs the changed id inside the record.
                                                                KW::setFieldText(p.id, std::u16string(KW::fieldText(p.id)) + u"~");
                                                                out += raw(p);
                                                              }
                                                              // The profile's own preset follows the factory ones
                                                              // and keeps its bare id.
                                                              return out + raw(eqPreset(kEq, 3));
                                                            }()}}},
};

INSTANTIATE_TEST_SUITE_P(Settings, HandlerTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string n;
                           // GoogleTest does not accept spaces or commas in a test name, so "add
                           // profile, empty id" becomes add_profile__empty_id. Row names must
                           // still differ after this step, or registration fails.
                           for (char c : std::string(info.param.name)) n += std::isalnum(c) ? c : '_';
                           return n;
                         });

// ---- beyond the table -----------------------------------------------------------------

class HandlerTest : public SettingsTest {
 protected:
  void SetUp() override {
    // The base has to run first: it sets up the registry root that createSystemProfiles writes to.
    SettingsTest::SetUp();
    ASSERT_EQ(editor.createSystemProfiles(), 0u);
  }
  FakeDispatcher dispatcher;
  KW::CurrentEqualizerData equalizer;
  // Must be declared after dispatcher and equalizer, because members are built in the order of
  // declaration and the handler is given both.
  srv::SettingsRequestHandler handler{&dispatcher, equalizer};
};

TEST_F(HandlerTest, TheFactoryLightingListIsSentWholeAboveTheStackBuffer) {
  const std::string payload = ws(kDefault);
  handler.handleRequest(kClient, 18, 1, payload.data(), payload.size());
  ASSERT_EQ(dispatcher.sent.size(), 1u);
  const Sent& s = dispatcher.sent[0];
  EXPECT_EQ(s.form, 'R');
  EXPECT_EQ(s.dataType, 18);
  // 3516 bytes of encoded presets, the sum pinned in the ShapeOfTheLightingPresets test, plus 76
  // for the profile id: a size of 4 and 36 characters of 2 bytes.
  EXPECT_EQ(s.bytes.size(), 3592u);
  std::u16string profile;
  KW::LightingPresets list;
  ASSERT_EQ(KW::readProfileLightingPresets(profile, list, s.bytes.data(), s.bytes.size()), err::Success);
  EXPECT_EQ(profile, kDefault);
  ASSERT_EQ(list.size(), 19u);
  for (const auto& p : list) EXPECT_EQ(p.Preloaded, 1);
}

TEST_F(HandlerTest, AListTooLongForOneMessageIsRefusedOpenly) {
  // 450 records of 150 bytes come to 67,500 bytes even before the factory presets are counted. The
  // handler must answer with one failure, code 234, rather than a shortened list.
  for (int i = 0; i < 450; ++i) {
    char id[40];
    // The loop number in hex makes each id unique: 10 gives 0000000A-0000-0000-0000-000000000000.
    // That is 36 characters, so it fits the buffer with its terminator.
    std::snprintf(id, sizeof id, "%08X-0000-0000-0000-000000000000", i);
    ASSERT_EQ(editor.createEqualizerPreset(kDefault, eqPreset(kwplat::toUtf16(id), 1)), err::Success);
  }
  const std::string payload = ws(kDefault);
  handler.handleRequest(kClient, 22, 1, payload.data(), payload.size());
  ASSERT_EQ(dispatcher.sent.size(), 1u);
  EXPECT_EQ(dispatcher.sent[0], (Sent{'R', kClient, 7, 2, failure(234, 203, 22, 1)}));
}

// Both refusals show only in the returned code: a handler without a dispatcher has nobody to
// answer, and type 26 with operation 2 is turned down silently even though a dispatcher is there.
TEST_F(HandlerTest, NothingIsSentWithoutADispatcher) {
  srv::SettingsRequestHandler none(nullptr, equalizer);
  EXPECT_EQ(none.handleRequest(kClient, 13, 1, nullptr, 0), err::BadEnvironment);
  EXPECT_EQ(handler.handleRequest(kClient, 26, 2, nullptr, 0), err::BadCommand);
  EXPECT_TRUE(dispatcher.sent.empty());
}

class FakeCredentials : public srv::IClientCredentials {
 public:
  // Set by the test before each request; nullopt stands for a client whose uid cannot be told.
  std::optional<uid_t> uid;
  std::optional<uid_t> clientUid(uint32_t) override { return uid; }
};

TEST_F(HandlerTest, OnlyTheConsoleUsersProgramsReachTheSettings) {
  FakeCredentials credentials;
  handler.setClientCredentials(&credentials);
  const std::string payload = ws(kDefault);
  const struct {
    std::optional<uid_t> uid;
    bool allowed;
  } cases[] = {{4242, true}, {0, true}, {1234, false}, {std::nullopt, false}};
  for (const auto& c : cases) {
    // Emptied on each round, so that the single message examined below belongs to this uid.
    dispatcher.sent.clear();
    credentials.uid = c.uid;
    // Asks to remove the default profile, so the outcome can be seen in the store as well as in
    // the answer: a refused client gets code 5 and the profile must still exist.
    handler.handleRequest(kClient, 11, 6, payload.data(), payload.size());
    ASSERT_EQ(dispatcher.sent.size(), 1u);
    if (c.allowed) {
      EXPECT_EQ(dispatcher.sent[0].dataType, 12);
      ASSERT_EQ(editor.createSystemProfiles(), 0u);  // put the profile back
    } else {
      EXPECT_EQ(dispatcher.sent[0], (Sent{'R', kClient, 7, 2, failure(5, 203, 11, 6)}));
      EXPECT_TRUE(editor.userProfileExists(kDefault));
    }
  }
}

TEST_F(HandlerTest, ClonedFactoryLightingPresetKeepsPreloadedOnlyForItsOwnId) {
  const std::u16string factory = u"C294CB5A-8E83-40c2-AC75-6ECBF0CE2CEF";
  const struct {
    std::u16string source, target;
    // The flag survives only when a factory preset is copied to its own id without the "~". By the
    // third case the profile holds such a copy from the first, and cloning it to another id gives
    // 0 again. The order of the cases therefore matters.
    uint8_t preloaded;
  } cases[] = {{factory + u"~", factory, 1}, {factory + u"~", std::u16string(kPresetB), 0}, {factory, std::u16string(kPresetA), 0}};
  for (const auto& c : cases) {
    // The order on the wire is profile, source, target, new name.
    const std::string payload = ws(kDefault) + ws(c.source) + ws(c.target) + ws(u"COPY");
    handler.handleRequest(kClient, 15, 4, payload.data(), payload.size());
    KW::LightingPreset p;
    // Reads the stored preset through the editor, so the check does not depend on what the handler
    // announced.
    ASSERT_EQ(editor.readLightingPreset(p, kDefault, c.target), err::Success);
    EXPECT_EQ(p.Preloaded, c.preloaded);
    EXPECT_EQ(KW::fieldText(p.Name), u"COPY");
    EXPECT_EQ(p.groups.size(), 3u);
  }
}

TEST_F(HandlerTest, LightingPresetWithAnEmptyZoneStaysListable) {
  KW::LightingPreset p;
  p.setId(kPresetA);
  p.setName(u"DARK");
  p.setProductName(u"VelmoraBelk");
  // Zone 0 with tempo 5 and no keyframes at all.
  p.groups.push_back({0, 5, {}});
  size_t needed = 0;
  (void)KW::writeProfileLightingPreset(needed, nullptr, 0, kDefault, p);
  // The call above with no buffer yields the size, and the one below fills a string of exactly
  // that size.
  std::string payload(needed, '\0');
  ASSERT_EQ(KW::writeProfileLightingPreset(needed, payload.data(), payload.size(), kDefault, p), err::Success);
  handler.handleRequest(kClient, 15, 3, payload.data(), payload.size());
  // Drops the answer to the add request, so the list reply is the only message left.
  dispatcher.sent.clear();
  const std::string list = ws(kDefault);
  handler.handleRequest(kClient, 18, 1, list.data(), list.size());
  ASSERT_EQ(dispatcher.sent.size(), 1u);
  std::u16string profile;
  KW::LightingPresets presets;
  ASSERT_EQ(KW::readProfileLightingPresets(profile, presets, dispatcher.sent[0].bytes.data(),
                                           dispatcher.sent[0].bytes.size()),
            err::Success);
  // 19 factory presets and the one just added. The added preset comes last and must equal p in
  // full, its empty zone included.
  ASSERT_EQ(presets.size(), 20u);
  EXPECT_EQ(presets.back(), p);
}

}  // namespace
}  // namespace kwtest
