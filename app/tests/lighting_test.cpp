// The lighting preset (its zones, keyframe lengths and record form) and the
// lighting presets model over the scripted fake service.
#include <QAbstractItemModelTester>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <initializer_list>

#include "app/models/lighting_effects.h"
#include "app/models/lighting_model.h"
#include "app/tests/app_fixture.h"
#include "common/codec.h"

namespace {

using sorellatest::AppFixture;
using sorellatest::OtherProgram;
using sorellatest::waitUntil;

constexpr uint8_t kSet = 2;
constexpr uint8_t kCurrentLightingPreset = 17;

std::vector<float> lengths(const LightingFramesModel& m) {
  std::vector<float> out;
  for (const LightingFrame& f : m.frames()) out.push_back(f.length);
  return out;
}

std::vector<KW::LightingPresetKeyframe> keyframes(std::initializer_list<uint8_t> lengths, uint8_t effect = 1) {
  std::vector<KW::LightingPresetKeyframe> out;
  uint8_t c = 10;
  for (uint8_t l : lengths) out.push_back({c, static_cast<uint8_t>(c + 1), static_cast<uint8_t>(c + 2), l, effect}), c += 20;
  return out;
}

KW::LightingPreset record(const std::u16string& id, const std::u16string& name, const std::u16string& product,
                          bool preloaded, std::vector<KW::LightingGroup> groups = {}) {
  KW::LightingPreset r;
  r.setId(id);
  r.setName(name);
  r.setProductName(product);
  r.Preloaded = preloaded ? 1 : 0;
  r.groups = std::move(groups);
  return r;
}

// ---- keyframe lengths -----------------------------------------------------------------------

TEST(LightingFramesTest, NormaliserTable) {
  struct Row {
    std::vector<float> in;
    float total;
    uint32_t grain;
    std::vector<float> out;
  };
  const Row rows[] = {
      {{2, 6, 2}, 10, 1, {2, 6, 2}},
      {{3.3f, 3.3f, 3.4f}, 10, 1, {3, 3, 4}},
      {{1.5f, 1.5f, 7}, 10, 1, {2, 2, 7}},  // rounding up is not taken back
      {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 10, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {{9.5f, 0.5f, 0.5f}, 10, 1, {9, 1}},  // the walk stops early
      {{0, 5}, 10, 1, {1, 10}},           // a zero share still gets one grain
      {{1, 1, 1, 1}, 3, 1, {1, 1, 1}},    // more inputs than grains
      {{1, 3}, 10, 0, {2.5f, 7.5f}},      // no grain: plain shares
      {{1, 1}, 0, 1, {0, 0}},             // nothing to share out
      {{1, 1}, 10, 11, {0, 0}},           // grain above the total
      {{-1, 0}, 10, 1, {0, 0}},           // no positive input
  };
  FrameLengthNormalizer n;
  for (const Row& r : rows) {
    n.clear();
    for (float in : r.in) n.addLength(in);
    n.normalize(r.total, r.grain);
    std::vector<float> got;
    float v = 0;
    for (int i = 0; n.result(i, v); ++i) got.push_back(v);
    EXPECT_EQ(got, r.out) << "inputs " << r.in.size() << " first " << r.in[0];
  }
  float v = 0;
  EXPECT_FALSE(n.result(-1, v));
  // A model whose shares run out before its last frame keeps its lengths.
  LightingFramesModel early;
  for (float l : {9.5f, 0.5f, 0.5f}) early.appendFrame(l, Qt::white);
  EXPECT_FALSE(early.normalize());
  EXPECT_EQ(lengths(early), std::vector<float>({9.5f, 0.5f, 0.5f}));
  EXPECT_FALSE(n.result(n.resultCount(), v));
}

TEST(LightingFramesTest, KeyframesInAndOut) {
  LightingFramesModel m;
  QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
  m.fromKeyframes({}, true);
  ASSERT_EQ(m.count(), 1);
  EXPECT_EQ(lengths(m), std::vector<float>({10}));
  EXPECT_EQ(m.frames()[0].color, QColor(10, 10, 250));
  EXPECT_EQ(m.frames()[0].effect, 1);

  const std::pair<std::vector<KW::LightingPresetKeyframe>, std::vector<float>> table[] = {
      {keyframes({6, 6}), {6, 4}},
      {keyframes({3, 0, 2}), {3, 1, 6}},
      {keyframes({2, 6, 2}), {2, 6, 2}},
      {keyframes({5, 5, 5}), {5, 5}},  // the budget is spent: the third is dropped
  };
  for (const auto& [in, out] : table) {
    m.fromKeyframes(in, true);
    EXPECT_EQ(lengths(m), out);
  }
  // Colours and effects travel unchanged; the lengths come back whole.
  m.fromKeyframes(keyframes({2, 6, 2}, 4), true);
  EXPECT_EQ(m.toKeyframes(), keyframes({2, 6, 2}, 4));
  EXPECT_FLOAT_EQ(m.data(m.index(1), LightingFramesModel::NormLengthRole).toFloat(), 0.6f);
  EXPECT_EQ(m.data(m.index(0), LightingFramesModel::ColorRole).value<QColor>(), QColor(10, 11, 12));
  EXPECT_FALSE(m.data(m.index(3), LightingFramesModel::LengthRole).isValid());

  LightingFramesModel odd;
  odd.appendFrame(0.4f, Qt::red);
  odd.appendFrame(2.5f, Qt::green);
  odd.appendFrame(12, Qt::blue);
  const auto out = odd.toKeyframes();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].length, 1);
  EXPECT_EQ(out[1].length, 3);
  EXPECT_EQ(out[2].length, 10);
}

// ---- the preset ---------------------------------------------------------------------------

TEST(LightingPresetTest, WritersAndSignals) {
  LightingPreset edit(nullptr, true);
  QSignalSpy tempo(&edit, &LightingPreset::logoTempoChanged);
  QSignalSpy modified(&edit, &LightingPreset::modifiedChanged);
  QSignalSpy sync(&edit, &LightingPreset::syncAllLightsChanged);
  QSignalSpy name(&edit, &LightingPreset::nameChanged);
  for (int bad : {1, 11, 0, -3}) edit.setLogoTempo(bad);
  EXPECT_EQ(edit.logoTempo(), 10);
  EXPECT_EQ(tempo.size(), 0);
  edit.setLogoTempo(2);
  edit.setLogoTempo(2);
  EXPECT_EQ(edit.logoTempo(), 2);
  EXPECT_EQ(tempo.size(), 1);
  edit.setModified(false);
  edit.setModified(false);
  EXPECT_EQ(modified.size(), 2);
  edit.setSyncAllLights(true);
  edit.setSyncAllLights(true);
  EXPECT_EQ(sync.size(), 1);
  edit.setName(QStringLiteral("X"));
  EXPECT_EQ(name.size(), 0);

  // A stored copy changes without a preset signal; the edit copy forwards its zones' rows.
  LightingPreset stored;
  QSignalSpy storedTempo(&stored, &LightingPreset::ringTempoChanged);
  stored.setRingTempo(3);
  EXPECT_EQ(stored.ringTempo(), 3);
  EXPECT_EQ(storedTempo.size(), 0);
  QSignalSpy inserted(&edit, &LightingPreset::notchModelItemsInserted);
  QSignalSpy removed(&edit, &LightingPreset::notchModelItemsRemoved);
  QSignalSpy started(&edit, &LightingPreset::copyPresetStarted);
  QSignalSpy finished(&edit, &LightingPreset::copyPresetFinished);
  stored.notch().model()->fromKeyframes(keyframes({4, 6}), false);
  edit.assignFrom(stored, true);
  EXPECT_EQ(edit.ringTempo(), 3);
  EXPECT_EQ(lengths(*edit.notchFramesModel()), std::vector<float>({4, 6}));
  EXPECT_EQ(inserted.size(), 1);
  EXPECT_EQ(removed.size(), 0) << "the edit copy had no notch frames to remove";
  EXPECT_EQ(started.size(), 1);
  EXPECT_EQ(finished.size(), 1);
}

TEST(LightingPresetTest, RecordRoundTrip) {
  KW::LightingGroup logo{0, 6, keyframes({2, 6, 2}, 3)};
  KW::LightingGroup notch{2, 0, keyframes({5, 5})};  // tempo 0: the zone keeps its tempo
  KW::LightingGroup stray{7, 4, keyframes({10})};
  const KW::LightingPreset in =
      record(u"11111111-2222-3333-4444-555555555555", u"MY LIGHTS", u"VelmoraEvrin", true, {logo, notch, stray});

  LightingPreset p;
  p.ring().setTempo(8);
  p.ring().model()->fromKeyframes(keyframes({1, 9}), false);
  p.fromRecord(in);
  EXPECT_TRUE(p.readOnly());
  EXPECT_TRUE(p.preloaded());
  EXPECT_TRUE(p.ring().readOnly()) << "the flag reaches the zones";
  EXPECT_EQ(p.name(), QStringLiteral("MY LIGHTS"));
  EXPECT_EQ(p.productName(), QStringLiteral("VelmoraEvrin"));
  EXPECT_EQ(p.logoTempo(), 6);
  EXPECT_EQ(p.notchTempo(), 10);
  EXPECT_EQ(p.ringTempo(), 8) << "a zone without a group keeps its tempo";
  EXPECT_EQ(lengths(*p.ringFramesModel()), std::vector<float>({1, 9}));
  EXPECT_EQ(p.logoFramesModel()->maxCount(), 10);

  KW::LightingPreset out;
  p.toRecord(out);
  EXPECT_EQ(KW::fieldText(out.id), KW::fieldText(in.id));
  EXPECT_EQ(KW::fieldText(out.Name), u"MY LIGHTS");
  EXPECT_EQ(out.Preloaded, 1);
  ASSERT_EQ(out.groups.size(), 3u);
  EXPECT_EQ(out.groups[0], logo);
  EXPECT_EQ(out.groups[1], (KW::LightingGroup{1, 8, keyframes({1, 9})}));
  EXPECT_EQ(out.groups[2], (KW::LightingGroup{2, 10, keyframes({5, 5})}));

  // Through the codec and back: what the service would store is read back the same.
  std::string bytes(4096, '\0');
  size_t n = 0;
  ASSERT_EQ(KW::writeLightingPreset(n, bytes.data(), bytes.size(), out), 0u);
  LightingPreset again;
  KW::LightingPreset decoded;
  size_t used = 0;
  ASSERT_EQ(KW::readLightingPreset(used, decoded, bytes.data(), n), 0u);
  EXPECT_EQ(used, n);
  again.fromRecord(decoded);
  KW::LightingPreset out2;
  again.toRecord(out2);
  EXPECT_EQ(out2, out);

  // Other models allow five keyframes; long texts are cut to their fields.
  LightingPreset other;
  other.fromRecord(record(u"X", u"N", u"VelmoraBelk", false, {logo}));
  EXPECT_EQ(other.logoFramesModel()->maxCount(), 5);
  other.setName(QString(30, QLatin1Char('A')));
  other.setProductName(QString(20, QLatin1Char('P')));
  other.toRecord(out);
  EXPECT_EQ(KW::fieldText(out.Name), std::u16string(24, u'A'));
  EXPECT_EQ(KW::fieldText(out.ProductName), std::u16string(15, u'P'));
  EXPECT_EQ(out.Preloaded, 0);
}

// ---- editing the keyframes ------------------------------------------------------------------

LightingFramesModel& framesOf(LightingFramesModel& m, std::initializer_list<float> lengths, int maxCount = 5) {
  m.assignFrom(LightingFramesModel(), true);
  m.setMaxCount(maxCount);
  for (float l : lengths) m.appendFrame(l, QColor(l * 20, 0, 0));
  return m;
}

TEST(LightingFramesTest, SplitDragAndRemoveTables) {
  LightingFramesModel m;
  QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
  struct Split {
    std::vector<float> before;
    int row, added, width;
    bool ok;
    std::vector<float> after;
  };
  const Split splits[] = {
      {{10}, 0, 47, 200, true, {2, 8}},
      {{10}, 0, 195, 200, true, {9, 1}},  // the right part would be empty: one step less
      {{10}, 0, 5, 200, false, {10}},     // no whole step
      {{10}, 0, 10, 200, true, {1, 9}},   // half a step rounds away from zero
      {{10}, 0, -40, 200, false, {10}},
      {{10}, 0, 47, 0, false, {10}},
      {{10}, 0, 47, -200, false, {10}},
      {{2, 8}, 1, 30, 200, true, {2, 2, 6}},  // a step and a half: two tenths
      {{2, 8}, 0, 40, 200, true, {1, 1, 8}},  // the right part would be empty: one step less
      {{1, 9}, 0, 20, 200, false, {1, 9}},    // a tenth cannot be split
      {{2, 8}, 2, 10, 200, false, {2, 8}},
      {{2, 2, 2, 2, 2}, 0, 20, 200, false, {2, 2, 2, 2, 2}},  // at the limit of five
  };
  for (const Split& s : splits) {
    m.setMaxCount(5);
    m.assignFrom(LightingFramesModel(), true);
    for (float l : s.before) m.appendFrame(l, Qt::red);
    EXPECT_EQ(m.splitLengthByDisplayData(s.row, s.added, s.width), s.ok) << s.added << " of " << s.width;
    std::vector<float> got = lengths(m);
    for (float& g : got) g = std::round(g * 1000) / 1000;
    EXPECT_EQ(got, s.after) << s.added << " of " << s.width;
  }
  // The new keyframe keeps the colour and effect it was split from.
  framesOf(m, {10});
  m.updateEffect(0, 3);
  ASSERT_TRUE(m.splitLengthByDisplayData(0, 100, 200));
  EXPECT_EQ(m.frames()[1].color, m.frames()[0].color);
  EXPECT_EQ(m.frames()[1].effect, 3);
  // The Evrin's presets go up to ten.
  framesOf(m, {2, 2, 2, 2, 2}, 10);
  EXPECT_TRUE(m.splitLengthByDisplayData(0, 20, 200));

  struct Drag {
    std::vector<float> before;
    int row1, row2, added, width;
    bool ok;
    std::vector<float> after;
  };
  const Drag drags[] = {
      {{2, 8}, 0, 1, 20, 200, true, {3, 7}},
      {{2, 8}, 0, 1, 0, 200, true, {2, 8}},      // nothing moved
      {{2, 8}, 0, 1, 9, 200, false, {2, 8}},     // less than half a step
      {{2, 8}, 0, 1, 160, 200, true, {9, 1}},    // row2 would vanish: one step back
      {{2, 8}, 0, 1, 140, 200, true, {9, 1}},    // row2 keeps exactly a tenth
      {{2, 8}, 0, 1, -20, 200, true, {1, 9}},
      {{2, 8}, 0, 1, -40, 200, true, {1, 9}},    // row1 would vanish: one step back
      {{1, 9}, 0, 1, -20, 200, false, {1, 9}},   // row1 is already one tenth
      {{9, 1}, 0, 1, 20, 200, false, {9, 1}},
      {{2, 8}, 1, 1, 20, 200, false, {2, 8}},
      {{2, 8}, 0, 2, 20, 200, false, {2, 8}},
      {{2, 8}, 0, 1, 20, 0, false, {2, 8}},
      {{5, 5}, 1, 0, 40, 200, true, {3, 7}},     // row1 is the right-hand row here
  };
  for (const Drag& d : drags) {
    m.assignFrom(LightingFramesModel(), true);
    for (float l : d.before) m.appendFrame(l, Qt::red);
    EXPECT_EQ(m.updateLengthsByDisplayData(d.row1, d.row2, d.added, d.width), d.ok) << d.added;
    std::vector<float> got = lengths(m);
    for (float& g : got) g = std::round(g * 1000) / 1000;
    EXPECT_EQ(got, d.after) << d.added;
  }

  const std::tuple<std::vector<float>, int, bool, std::vector<float>> removes[] = {
      {{10}, 0, false, {10}},
      {{4, 6}, 0, true, {6}},
      {{2, 3, 5}, 1, true, {5, 5}},
      {{2, 3, 5}, 0, true, {5, 5}},  // the new first keyframe takes the share
      {{2, 3, 5}, 3, false, {2, 3, 5}},
      {{2, 3, 5}, -1, false, {2, 3, 5}},
  };
  for (const auto& [before, row, ok, after] : removes) {
    m.assignFrom(LightingFramesModel(), true);
    for (float l : before) m.appendFrame(l, Qt::red);
    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    EXPECT_EQ(m.remove(row), ok);
    EXPECT_EQ(lengths(m), after) << row;
    EXPECT_EQ(removed.size(), ok ? 1 : 0);
  }
}

// Whoever hears of a removal sees the final lengths: the cycle never shrinks
// for a moment.
TEST(LightingFramesTest, RemovalAnnouncesFinalLengths) {
  LightingFramesModel m;
  framesOf(m, {2, 3, 5});
  std::vector<float> seen;
  QObject::connect(&m, &QAbstractItemModel::rowsRemoved, [&] { seen.push_back(m.lengthSum()); });
  ASSERT_TRUE(m.remove(2));
  EXPECT_EQ(seen, std::vector<float>({10}));
}

TEST(LightingFramesTest, DisplayAndEditInvokables) {
  LightingFramesModel m;
  QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
  framesOf(m, {2, 3, 5});
  const std::tuple<int, int, int, float> display[] = {
      {0, 200, 0, 40}, {1, 200, 40, 60}, {2, 200, 100, 100}, {1, 99, 20, 29.7f}, {3, 200, 0, 0}, {0, 0, 0, 0},
  };
  for (const auto& [row, width, start, length] : display) {
    EXPECT_EQ(m.startDisplayPosition(row, width), start) << row << "/" << width;
    EXPECT_NEAR(m.displayLength(row, width), length, 1e-4) << row << "/" << width;
  }

  const QVariantMap outside = m.get(-1);
  EXPECT_EQ(outside["length"].toFloat(), 0);
  EXPECT_EQ(outside["normLength"].toFloat(), 0);
  EXPECT_EQ(outside["color"].value<QColor>(), QColor(Qt::black));
  EXPECT_EQ(outside["effect"].toInt(), 1);
  EXPECT_FLOAT_EQ(m.get(2)["normLength"].toFloat(), 0.5f);

  QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
  EXPECT_TRUE(m.updateEffect(0, 9));
  EXPECT_EQ(m.frames()[0].effect, 1);
  EXPECT_TRUE(m.updateEffectByName(1, QStringLiteral(" SPIN CW ")));
  EXPECT_EQ(m.frames()[1].effect, 4);
  EXPECT_FALSE(m.updateEffectByName(1, QString()));
  EXPECT_FALSE(m.updateColor(3, Qt::red));
  EXPECT_TRUE(m.updateColor(2, QColor(1, 2, 3)));
  EXPECT_EQ(m.frames()[2].color, QColor(1, 2, 3));
  ASSERT_EQ(changed.size(), 3);
  EXPECT_EQ(changed[2][2].value<QVector<int>>(), QVector<int>({LightingFramesModel::ColorRole}));

  // Every advertised role can be written through the model, a colour and
  // Breathing (effect 0) among them; nonsense is refused.
  const std::tuple<int, QVariant, bool> writes[] = {
      {LightingFramesModel::ColorRole, QColor(9, 8, 7), true},
      {LightingFramesModel::ColorRole, QStringLiteral("#0a0b0c"), true},
      {LightingFramesModel::ColorRole, QStringLiteral("no colour"), false},
      {LightingFramesModel::EffectRole, 0, true},
      {LightingFramesModel::EffectRole, 12, true},  // out of range: Solid
      {LightingFramesModel::EffectRole, -1, false},
      {LightingFramesModel::LengthRole, 0.5, true},
      {LightingFramesModel::LengthRole, 0, false},
      {LightingFramesModel::LengthRole, QStringLiteral("x"), false},
      {LightingFramesModel::NormLengthRole, 0.5, false},
  };
  for (const auto& [role, value, ok] : writes) EXPECT_EQ(m.setData(m.index(0), value, role), ok) << role;
  EXPECT_EQ(m.frames()[0].length, 0.5f);
  EXPECT_EQ(m.frames()[0].effect, 1);
  EXPECT_EQ(m.frames()[0].color, QColor(10, 11, 12));
  EXPECT_TRUE(m.setData(m.index(0), 0, LightingFramesModel::EffectRole));
  EXPECT_EQ(m.frames()[0].effect, 0);
  EXPECT_FALSE(m.setData(m.index(3), 1, LightingFramesModel::EffectRole));
}

// ---- effects ----------------------------------------------------------------------------------

QStringList effectNames(LightingEffectsModel* m) {
  QStringList out;
  for (int i = 0; i < m->rowCount(); ++i) out << m->get(i)["internalName"].toString();
  return out;
}

TEST(LightingEffectsTest, ListsPerModelAndNames) {
  qRegisterMetaType<DeviceModelProperty::DeviceModel>("DeviceModelProperty::DeviceModel");
  LightinEffectsProvider p;
  QAbstractItemModelTester tester(p.logoEffectsModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy changed(&p, &LightinEffectsProvider::devModelChanged);
  struct Row {
    DeviceModelProperty::DeviceModel model;
    QStringList logo, ring, notch;
  };
  const QStringList four = {"breathing", "solid", "wave", "glitch"};
  const QStringList seven = four + QStringList{"spin cw", "spin ccw", "rise"};
  const Row rows[] = {
      {DeviceModelProperty::ModelVelmoraEvrin, four + QStringList{"spin cw", "spin ccw"}, seven, four},
      {DeviceModelProperty::ModelVelmoraBelk, {"breathing", "solid", "glitch"}, {}, {}},
      {DeviceModelProperty::ModelVelmoraDask, four, seven, {}},
      {DeviceModelProperty::ModelVelmoraCindra, four, {}, {}},
      {DeviceModelProperty::ModelVelmoraArvo, {}, {}, {}},
      {DeviceModelProperty::ModelVelmoraDisconnected, {}, {}, {}},
  };
  for (const Row& r : rows) {
    p.setDevModel(r.model);
    EXPECT_EQ(effectNames(p.logoEffectsModel()), r.logo) << int(r.model);
    EXPECT_EQ(effectNames(p.ringEffectsModel()), r.ring) << int(r.model);
    EXPECT_EQ(effectNames(p.notchEffectsModel()), r.notch) << int(r.model);
    EXPECT_EQ(p.isLogoSupported(), !r.logo.isEmpty());
    EXPECT_EQ(p.isRingSupported(), !r.ring.isEmpty());
    EXPECT_EQ(p.isNotchSupported(), !r.notch.isEmpty());
  }
  EXPECT_EQ(changed.size(), 6);
  p.setDevModel(DeviceModelProperty::ModelVelmoraDisconnected);
  EXPECT_EQ(changed.size(), 6) << "the same model again";
  // The zone flags tell their bindings that they follow the model.
  const QMetaObject* mo = p.metaObject();
  EXPECT_TRUE(mo->property(mo->indexOfProperty("isRingSupported")).hasNotifySignal());

  p.setDevModel(DeviceModelProperty::ModelVelmoraDask);
  EXPECT_FALSE(p.copyCurrentEffectsFromNotch()) << "both lists empty";
  EXPECT_TRUE(p.copyCurrentEffectsFromRing());
  EXPECT_EQ(p.currentEffectsModel()->count(), 7);
  EXPECT_EQ(p.currentEffectsModel()->get(4)["name"].toString(), QStringLiteral("Spin \u21BB"));
  EXPECT_EQ(p.currentEffectsModel()->get(5)["name"].toString(), QStringLiteral("Spin \u21BA"));
  EXPECT_EQ(p.currentEffectsModel()->data(p.currentEffectsModel()->index(0), LightingEffectsModel::NameRole),
            QStringLiteral("Breathing"));
  EXPECT_EQ(p.currentEffectsModel()->get(7)["name"].toString(), QString());
  EXPECT_TRUE(p.copyCurrentEffectsFromNotch()) << "the current list held rows";
  EXPECT_EQ(p.currentEffectsModel()->count(), 0);

  const std::tuple<QString, int, int> names[] = {
      {"  SPIN CW ", 1, 4}, {"spinclockwise", 1, 4}, {"Spin CCW", 1, 5}, {"spincounterclockwise", 0, 5},
      {"", 3, 3},           {"sparkle", 1, 1},       {"Breathing", 1, 0}, {"rise", 1, 6},
  };
  for (const auto& [name, fallback, effect] : names) EXPECT_EQ(effectFromName(name, fallback), effect) << name.toStdString();
  EXPECT_EQ(effectInternalName(5), QStringLiteral("spin ccw"));
  EXPECT_EQ(effectInternalName(7), QString());
}

TEST(LightingEffectsTest, ColourPickerScalesFromTheLoadedPicture) {
  QTemporaryDir dir;
  QImage picture(4, 4, QImage::Format_RGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) picture.setPixelColor(x, y, QColor(x * 60, y * 60, 7));
  const QString path = dir.filePath("wheel.png");
  ASSERT_TRUE(picture.save(path));

  ColorPickerModel m;
  QSignalSpy scaled(&m, &ColorPickerModel::imageSet);
  EXPECT_FALSE(m.getPixelRgbValue(0, 0).isValid()) << "no picture yet";
  m.setSourceUrl(path);
  EXPECT_EQ(m.getPixelRgbValue(3, 1), QColor(180, 60, 7));
  EXPECT_FALSE(m.getPixelRgbValue(4, 0).isValid());
  m.setSourceImageWidth(8);
  EXPECT_EQ(scaled.size(), 0) << "scaled with one size only";
  m.setSourceImageHeight(2);
  ASSERT_EQ(scaled.size(), 1);
  EXPECT_EQ(m.image().size(), QSize(8, 2));
  EXPECT_EQ(m.getPixelRgbValue(7, 1).red(), 180);
  // Back to the full size: every pixel of the original is there again.
  m.setSourceImageWidth(4);
  m.setSourceImageHeight(4);
  EXPECT_EQ(m.image().size(), QSize(4, 4));
  EXPECT_EQ(m.getPixelRgbValue(2, 3), QColor(120, 180, 7));
  m.setSourceImageWidth(0);
  EXPECT_EQ(m.image().size(), QSize(4, 4)) << "a refused size keeps the picture";
  EXPECT_TRUE(m.loaded());
  // A failed load leaves no picture: the old one is not the one named.
  QSignalSpy url(&m, &ColorPickerModel::sourceUrlChanged);
  m.setSourceUrl(dir.filePath("missing.png"));
  EXPECT_FALSE(m.loaded());
  EXPECT_EQ(url.size(), 1);
  EXPECT_FALSE(m.getPixelRgbValue(2, 3).isValid()) << "a colour of the old picture";
  m.setSourceUrl(path);
  EXPECT_TRUE(m.loaded());
  EXPECT_EQ(m.getPixelRgbValue(3, 1), QColor(180, 60, 7));
}

TEST(LightingPresetTest, KeyframeEffectsAndSyncFromLogo) {
  LightingPreset edit(nullptr, true);
  edit.logo().model()->fromKeyframes(keyframes({5, 5}, 2), true);  // Wave
  edit.logo().setTempo(4);
  edit.logo().model()->updateEffect(1, 3);
  EXPECT_EQ(edit.logoKeyframeEffect(0), QStringLiteral("wave"));
  EXPECT_EQ(edit.ringKeyframeEffect(-1), QString());
  EXPECT_EQ(edit.logoKeyframeEffect(2), QString());

  QSignalSpy logoData(&edit, &LightingPreset::logoModelDataChanged);
  QSignalSpy started(&edit, &LightingPreset::copyPresetStarted);
  QSignalSpy finished(&edit, &LightingPreset::copyPresetFinished);
  QSignalSpy ringRows(&edit, &LightingPreset::ringModelItemsInserted);
  EXPECT_TRUE(edit.copySettingsFromLogo(DeviceModelProperty::ModelVelmoraBelk));
  EXPECT_EQ(edit.logoKeyframeEffect(0), QStringLiteral("solid")) << "the Belk has no Wave on every zone";
  EXPECT_EQ(edit.logoKeyframeEffect(1), QStringLiteral("glitch"));
  EXPECT_EQ(logoData.size(), 1) << "the logo's change is announced";
  for (LightingGroup* z : {&edit.ring(), &edit.notch()}) {
    EXPECT_EQ(z->tempo(), 4);
    EXPECT_EQ(z->model()->frames(), edit.logo().model()->frames());
  }
  EXPECT_EQ(started.size(), 1);
  EXPECT_EQ(finished.size(), 1);
  EXPECT_EQ(ringRows.size(), 1);
}

// ---- the model ----------------------------------------------------------------------------

class LightingModel : public AppFixture {
 protected:
  explicit LightingModel(bool headset = true) : AppFixture(0x1F48, headset) {}
  void SetUp() override {
    AppFixture::SetUp();
    model_ = app_->userProfilesModel()->lightingPresetModel();
    tester_ = std::make_unique<QAbstractItemModelTester>(model_, QAbstractItemModelTester::FailureReportingMode::Fatal);
  }
  void TearDown() override {
    tester_.reset();
    AppFixture::TearDown();
  }
  QStringList rows() {
    QStringList out;
    for (int i = 0; i < model_->rowCount(); ++i)
      out << model_->data(model_->index(i), LightingPresetModel::IdRole).toString() +
                 (model_->data(model_->index(i), LightingPresetModel::ModifiedRole).toBool() ? "*" : "");
    return out;
  }
  LightingPresetModel* model_ = nullptr;
  std::unique_ptr<QAbstractItemModelTester> tester_;
};

TEST_F(LightingModel, InitialEditCopy) {
  LightingPreset* c = model_->current();
  EXPECT_EQ(c->name(), QStringLiteral("NOT FOUND"));
  EXPECT_EQ(c->logoTempo(), 10);
  EXPECT_EQ(c->ringTempo(), 7);
  EXPECT_EQ(c->notchTempo(), 5);
  EXPECT_EQ(lengths(*c->logoFramesModel()), std::vector<float>({2, 6, 2}));
  EXPECT_EQ(lengths(*c->notchFramesModel()), std::vector<float>({2, 2, 2, 4}));
  EXPECT_EQ(c->ringFramesModel()->frames()[1].color, QColor(10, 155, 0));
  EXPECT_EQ(model_->currentItemIndex(), -1);
  EXPECT_FALSE(model_->valid());
}

TEST_F(LightingModel, ListLoadingRules) {
  model_->setProfileId(u"P");
  const KW::LightingPresets list = {
      record(u"F1~", u"ZETA", u"VelmoraEvrin", true),   // factory, untouched
      record(u"F2~", u"ALPHA", u"VelmoraEvrin", true),  // factory, changed (F2 stored too)
      record(u"F2", u"ALPHA", u"VelmoraEvrin", true),
      record(u"F3", u"BETA", u"VelmoraEvrin", true),  // changed, factory copy gone
      record(u"U1", u"U-F", u"VelmoraEvrin", false),
      record(u"U1~", u"U-F", u"VelmoraEvrin", false),
      record(u"U2", u"U-E", u"VelmoraEvrin", false),
      record(u"OTHER", u"A", u"VelmoraBelk", false),  // another model
      record(u"U3", u"U-D", u"VelmoraEvrin", false),
      record(u"U4", u"U-C", u"VelmoraEvrin", false),
      record(u"U5", u"U-B", u"VelmoraEvrin", false),
      record(u"U6", u"U-A", u"VelmoraEvrin", false),  // the sixth user preset
  };
  model_->onLightingPresetsReceived(u"P", list);
  EXPECT_FALSE(model_->valid()) << "a list before any model key was taken";

  model_->onDevModelChanged(DeviceModelProperty::ModelVelmoraEvrin);
  EXPECT_EQ(model_->modelKey(), u"VelmoraEvrin");
  model_->onLightingPresetsReceived(u"OTHER-PROFILE", list);
  EXPECT_FALSE(model_->valid()) << "the list of another profile was shown";

  QSignalSpy count(model_, &LightingPresetModel::countChanged);
  model_->onLightingPresetsReceived(u"p", list);  // profile ids compare without case
  EXPECT_TRUE(model_->valid());
  EXPECT_EQ(count.size(), 1);
  EXPECT_EQ(rows(), QStringList({"F2*", "F3*", "F1", "U5", "U4", "U3", "U2", "U1*"}));
  EXPECT_EQ(model_->maxCount(), 8);
  EXPECT_TRUE(model_->nameExists(QStringLiteral("ZETA")));
  EXPECT_FALSE(model_->nameExists(QStringLiteral("zeta")));
  EXPECT_FALSE(model_->nameExists(QStringLiteral("U-A")));

  // A headset without lighting keeps the list; the same model again asks nothing.
  model_->onDevModelChanged(DeviceModelProperty::ModelVelmoraArvo);
  model_->onDevModelChanged(DeviceModelProperty::ModelVelmoraEvrin);
  EXPECT_EQ(model_->count(), 8);
}

// The service as built announces a change of the current lighting preset as
// [profile, model key, preset] while programs send [profile, preset, model
// key]; the selection must follow the announcement all the same.
TEST_F(LightingModel, SelectionGoesThroughTheService) {
  startApp();
  ASSERT_TRUE(waitUntil([&] { return model_->valid() && model_->currentItemIndex() == 0; }));
  settle();
  EXPECT_EQ(model_->modelKey(), u"VelmoraEvrin");
  EXPECT_EQ(model_->name(), QStringLiteral("SOUND IS KORVALE"));
  EXPECT_EQ(model_->current()->ringTempo(), 4);
  EXPECT_EQ(model_->current()->productName(), QStringLiteral("VelmoraEvrin"));

  // Add a user preset beside the factory one and select it.
  const std::u16string profile = app_->userProfilesModel()->currentProfile().id();
  KW::LightingGroup ring{1, 3, keyframes({5, 5})};
  model_->onLightingPresetsReceived(profile, {record(u"9103787D-5A5E-4b41-B58E-19663353C5EF~", u"SOUND IS KORVALE",
                                                     u"VelmoraEvrin", true),
                                              record(u"AAAA", u"MINE", u"VelmoraEvrin", false, {ring})});
  ASSERT_EQ(model_->count(), 2);
  const size_t mark = service_.received().size();
  QSignalSpy index(model_, &LightingPresetModel::currentItemIndexChanged);
  ASSERT_TRUE(model_->setCurrentItemIndex(1));
  std::vector<std::u16string> sent;
  ASSERT_TRUE(waitUntil([&] {
    const auto all = received();
    for (size_t i = mark; i < all.size(); ++i)
      if (all[i].dataType == kCurrentLightingPreset && all[i].op == kSet)
        return KW::readWideStringList(sent, 3, all[i].payload.data(), all[i].payload.size()) == 0;
    return false;
  }));
  EXPECT_EQ(sent, (std::vector<std::u16string>{profile, u"AAAA", u"VelmoraEvrin"}));
  ASSERT_TRUE(waitUntil([&] { return model_->name() == QStringLiteral("MINE"); }))
      << "the service's announcement did not select the preset";
  EXPECT_GE(index.size(), 1);
  EXPECT_EQ(model_->currentItemIndex(), 1);
  EXPECT_EQ(model_->current()->ringTempo(), 3);
  EXPECT_EQ(lengths(*model_->current()->ringFramesModel()), std::vector<float>({5, 5}));
  EXPECT_FALSE(model_->readOnly());
}

// The developer export's default file is in the user's private temporary
// folder, not the shared one.
TEST_F(LightingModel, TheExportGoesToThePrivateTemporaryFolderByDefault) {
  const QString key = QStringLiteral("Debug/LightingPresetsCodePath");
  QSettings settings;
  const QVariant was = settings.value(key);
  settings.remove(key);
  const QString expected = QDir(qEnvironmentVariable("KW_TEMP_DIR")).filePath(QStringLiteral("lighting_presets.txt"));
  QFile::remove(expected);
  ASSERT_FALSE(qEnvironmentVariable("KW_TEMP_DIR").isEmpty());
  model_->generatePresetsCode();
  EXPECT_TRUE(QFile::exists(expected)) << expected.toStdString();
  QFile::remove(expected);
  if (was.isValid()) settings.setValue(key, was);
}

// Without a headset nothing is uploaded, so the first upload, whose cycle
// starts at once (no preview delay), is still to come when a headset arrives.
class LightingWithoutHeadset : public LightingModel {
 protected:
  LightingWithoutHeadset() : LightingModel(false) {}
};

TEST_F(LightingWithoutHeadset, TheFirstUploadWaitsForAHeadset) {
  startApp();
  qint64 now = 100000;
  model_->setClockForTesting([&] { return now; });
  model_->current()->ring().setTempo(5);  // an edit with no headset to show it
  service_.setDeviceConnected(true);
  ASSERT_TRUE(waitUntil([&] { return model_->valid() && !model_->current()->id().isEmpty(); }));
  settle();
  now = 100700;
  EXPECT_EQ(model_->getTimeForZone(LightingPresetModel::Ring), 700) << "the first upload waited for a preview delay";
}

}  // namespace

namespace {

// What the program asked of the store and of the headset, in order: stored
// presets by id, headset lighting commands by their bytes.
class LightingEdits : public LightingModel {
 protected:
  static constexpr uint8_t kLightingPreset = 15;
  static constexpr std::u16string_view kUser = u"0C1D2E3F-0000-4000-8000-00000000CAFE";

  // A user preset the store holds: logo 2/6/2 (tempo 10), ring 3/3/4 (tempo
  // 10), notch 5/5 (tempo 5); selected through the service.
  void selectUserPreset() {
    startApp();
    ASSERT_TRUE(waitUntil([&] { return model_->valid() && !model_->current()->id().isEmpty(); }));
    factory_ = model_->current()->id().toStdU16String();
    std::u16string id(kUser);
    dispatcher_->addLightingPreset(id, record(id, u"MINE", u"VelmoraEvrin", false,
                                              {{0, 10, keyframes({2, 6, 2})},
                                               {1, 10, keyframes({3, 3, 4})},
                                               {2, 5, keyframes({5, 5})}}));
    dispatcher_->requestLightingPresets();
    ASSERT_TRUE(waitUntil([&] { return model_->count() == 2; }));
    ASSERT_TRUE(model_->setCurrentItemIndex(1));
    ASSERT_TRUE(waitUntil([&] { return model_->name() == QStringLiteral("MINE"); }));
    settle();
    mark();
  }
  void mark() { mark_ = service_.received().size(); }
  // Waits for the store request that ends an edit, then gives the trace.
  std::vector<std::string> traceUntilStored(size_t stores = 1) {
    EXPECT_TRUE(waitUntil([&] {
      size_t n = 0;
      for (const auto& t : trace()) n += t.rfind("store ", 0) == 0;
      return n >= stores;
    }));
    settle(50);
    return trace();
  }
  std::vector<std::string> trace() {
    std::vector<std::string> out;
    const auto all = received();
    for (size_t i = mark_; i < all.size(); ++i) {
      const sorellatest::SentMessage& m = all[i];
      auto strings = [&](size_t n) {
        std::vector<std::u16string> s;
        (void)KW::readWideStringList(s, n, m.payload.data(), m.payload.size());
        s.resize(n);
        return s;
      };
      auto name = [&](const std::u16string& id) {
        const std::u16string f = factory_, u(kUser);
        if (id == f) return std::string("F");
        if (id == f + u"~") return std::string("F~");
        if (id == u) return std::string("U");
        if (id == u + u"~") return std::string("U~");
        return QString::fromStdU16String(id).toStdString();
      };
      if (m.dataType == kLightingPreset) {
        if (m.op == 1) out.push_back("get " + name(strings(2)[1]));
        if (m.op == 4) out.push_back("clone " + name(strings(3)[1]) + ">" + name(strings(3)[2]));
        if (m.op == 6) out.push_back("remove " + name(strings(2)[1]));
        if (m.op == 2) {
          std::u16string profile;
          KW::LightingPreset r;
          EXPECT_EQ(KW::readProfileLightingPreset(profile, r, m.payload.data(), m.payload.size()), 0u);
          out.push_back("store " + name(std::u16string(KW::fieldText(r.id))));
          stored_ = r;
        }
      } else if (m.dataType >= 108 && m.dataType <= 110) {
        std::string hex;
        for (char c : m.payload) hex += QString::asprintf("%02x", static_cast<uint8_t>(c)).toStdString();
        out.push_back(hex);
      }
    }
    return out;
  }

  std::u16string factory_;
  size_t mark_ = 0;
  KW::LightingPreset stored_;
};

// One edit of a preset with no unsaved changes: the backup first, then the
// changed zone only (L, then M per keyframe with its start on the 10-unit
// cycle), the lighting-on command twice, then the whole preset stored.
TEST_F(LightingEdits, AnEditUploadsTheChangedZoneOnly) {
  ASSERT_NO_FATAL_FAILURE(selectUserPreset());
  LightingFramesModel* ring = model_->current()->ringFramesModel();
  ASSERT_TRUE(ring->updateColor(1, QColor(0xa1, 0xa2, 0xa3)));
  EXPECT_EQ(traceUntilStored(), (std::vector<std::string>{
                                    "clone U>U~",
                                    "4c016403",
                                    "4d0100" "0a0b0c" "0100",
                                    "4d0101" "a1a2a3" "0103",
                                    "4d0102" "323334" "0106",
                                    "4b01", "4b01",
                                    "store U",
                                }));
  EXPECT_TRUE(model_->modified());
  EXPECT_TRUE(model_->data(model_->index(1), LightingPresetModel::ModifiedRole).toBool());
  EXPECT_EQ(stored_.groups.at(1).keyframes.at(1).red, 0xa1);

  // The same state again: stored, but nothing for the headset.
  mark();
  ASSERT_TRUE(ring->updateColor(1, QColor(0xa1, 0xa2, 0xa3)));
  EXPECT_EQ(traceUntilStored(), std::vector<std::string>{"store U"});

  // The tempo goes out clamped to 2..10 seconds, in tenths.
  for (const auto& [tempo, hex] : {std::pair{1, "4c011403"}, {12, "4c016403"}, {4, "4c012803"}}) {
    mark();
    model_->current()->ring().setTempo(tempo);
    const auto t = traceUntilStored();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.front(), hex) << tempo;
  }

  // A split and a drag each send the ring once, in its final state.
  mark();
  ASSERT_TRUE(ring->splitLengthByDisplayData(2, 20, 200));  // 3/3/4 -> 3/3/1/3
  auto t = traceUntilStored();
  EXPECT_EQ(std::count(t.begin(), t.end(), "4c012804"), 1);
  EXPECT_EQ(t[3], "4d0102" "323334" "0106");
  EXPECT_EQ(t[4], "4d0103" "323334" "0107");
  mark();
  ASSERT_TRUE(ring->updateLengthsByDisplayData(0, 1, 20, 200));  // 4/2/1/3
  t = traceUntilStored(2);
  EXPECT_EQ(std::count(t.begin(), t.end(), "4c012804"), 1);
  EXPECT_EQ(t[2], "4d0101" "a1a2a3" "0104");

  // After a reset every zone the headset has goes out again.
  model_->resetPendingUpdates();
  mark();
  ASSERT_TRUE(model_->current()->logoFramesModel()->updateEffect(0, 0));
  t = traceUntilStored();
  for (const char* group : {"4c006403", "4c012804", "4c023202"})
    EXPECT_EQ(std::count(t.begin(), t.end(), group), 1) << group;
}

// With the headset gone an edit is still stored at once: the saved content
// must get its backup first, or the edit overwrites it with no way back.
TEST_F(LightingEdits, AnEditWithoutHeadsetKeepsTheSavedContent) {
  ASSERT_NO_FATAL_FAILURE(selectUserPreset());
  service_.setDeviceConnected(false);
  ASSERT_TRUE(waitUntil([&] {
    return model_->effects()->devModel() == DeviceModelProperty::ModelVelmoraDisconnected;
  }));
  settle();
  mark();
  ASSERT_TRUE(model_->current()->notchFramesModel()->updateColor(0, Qt::white));
  EXPECT_EQ(traceUntilStored(), (std::vector<std::string>{"clone U>U~", "store U"}));
  EXPECT_TRUE(model_->modified());

  // Reverting brings the saved content back under the preset's id.
  mark();
  model_->revertItem();
  ASSERT_TRUE(waitUntil([&] { return model_->current()->notchFramesModel()->frames()[0].color != Qt::white; }));
  EXPECT_EQ(traceUntilStored(), (std::vector<std::string>{"get U~", "remove U~", "store U"}));
  EXPECT_EQ(stored_.groups.at(2).keyframes.at(0).red, 10);
  EXPECT_FALSE(model_->modified());
}

// A zone whose shares reach the whole cycle before its last keyframe is still
// uploaded, every keyframe keeping a unit, and is not taken as sent otherwise.
TEST_F(LightingEdits, AZoneTheRoundingCannotPlaceStillGoesOut) {
  ASSERT_NO_FATAL_FAILURE(selectUserPreset());
  LightingFramesModel* logo = model_->current()->logoFramesModel();
  for (auto [row, length] : {std::pair{2, 0.5f}, {1, 0.5f}, {0, 9.5f}})
    ASSERT_TRUE(logo->setData(logo->index(row), length, LightingFramesModel::LengthRole));
  const auto t = traceUntilStored(3);
  ASSERT_FALSE(t.empty());
  // 9.5/0.5/0.5 share out as 8/1/1; no earlier step of the edit ends in those starts.
  const std::string last[] = {"4c006403", "4d0000" "0a0b0c" "0100", "4d0001" "1e1f20" "0108", "4d0002" "323334" "0109"};
  EXPECT_TRUE(std::search(t.begin(), t.end(), std::begin(last), std::end(last)) != t.end());
  EXPECT_FALSE(model_->sendChangedZones()) << "the zone went out: nothing is left to send";
}

TEST_F(LightingEdits, SaveRevertCloneAndRemove) {
  ASSERT_NO_FATAL_FAILURE(selectUserPreset());
  // Saving drops the backup.
  ASSERT_TRUE(model_->current()->logoFramesModel()->updateColor(0, Qt::white));
  traceUntilStored();
  mark();
  model_->setModified(false);
  model_->saveItem();
  ASSERT_TRUE(waitUntil([&] { return !trace().empty(); }));
  settle(50);
  EXPECT_EQ(trace(), std::vector<std::string>{"remove U~"});
  EXPECT_FALSE(model_->data(model_->index(1), LightingPresetModel::ModifiedRole).toBool());

  // A modified user preset goes with its backup; a factory preset stays.
  ASSERT_TRUE(model_->current()->logoFramesModel()->updateColor(0, Qt::black));
  traceUntilStored();
  EXPECT_FALSE(model_->remove(0));
  mark();
  ASSERT_TRUE(model_->remove(1));
  ASSERT_TRUE(waitUntil([&] { return trace().size() >= 2; }));
  const auto removed = trace();
  EXPECT_EQ(std::vector<std::string>(removed.begin(), removed.begin() + 2),
            (std::vector<std::string>{"remove U~", "remove U"}));
  ASSERT_TRUE(waitUntil([&] { return model_->count() == 1 && model_->readOnly(); }));

  // The factory preset: an unchanged one is cloned from its factory copy.
  settle();
  mark();
  model_->cloneItem(QStringLiteral("COPY"));
  ASSERT_TRUE(waitUntil([&] { return !trace().empty(); }));
  EXPECT_EQ(trace().front().rfind("clone F~>", 0), 0u) << trace().front();
  ASSERT_TRUE(waitUntil([&] { return model_->name() == QStringLiteral("COPY"); }));
  ASSERT_TRUE(model_->setCurrentItemIndex(0));
  ASSERT_TRUE(waitUntil([&] { return model_->readOnly(); }));
  settle();

  // Its first edit makes the changed copy from the factory content; saving
  // it is refused, as that would drop the factory content.
  mark();
  ASSERT_TRUE(model_->current()->ringFramesModel()->updateEffect(0, 3));
  auto t = traceUntilStored();
  EXPECT_EQ(t.front(), "clone F~>F");
  EXPECT_EQ(t.back(), "store F");
  mark();
  model_->saveItem();
  settle();
  EXPECT_TRUE(trace().empty());
  EXPECT_TRUE(model_->modified());
  mark();
  model_->cloneItem(QStringLiteral("COPY 2"));
  ASSERT_TRUE(waitUntil([&] { return !trace().empty(); }));
  EXPECT_EQ(trace().front().rfind("clone F>", 0), 0u) << "a changed factory preset is cloned as it is now";
  ASSERT_TRUE(waitUntil([&] { return model_->name() == QStringLiteral("COPY 2"); }));

  // Reverting the factory preset removes the changed copy and reloads the
  // factory content into the edit copy only (and the headset), storing nothing.
  ASSERT_TRUE(model_->setCurrentItemIndex(0));
  ASSERT_TRUE(waitUntil([&] { return model_->readOnly(); }));
  settle();
  mark();
  model_->revertItem();
  ASSERT_TRUE(waitUntil([&] { return model_->current()->ringFramesModel()->frames()[0].effect != 3; }));
  settle();
  EXPECT_EQ(trace(), (std::vector<std::string>{"remove F", "get F~", "4c012802", "4d0100" "ff0000" "0100",
                                               "4d0101" "0000ff" "0201", "4b01", "4b01"}));
  EXPECT_FALSE(model_->modified());
}

// Requests name the service client's current profile; while the lighting
// presets shown are another profile's (a switch on its way), no change of any
// kind is stored and the edit copy shows the stored content again.
TEST_F(LightingEdits, NoChangeIsStoredWhileAnotherProfilesPresetsAreShown) {
  ASSERT_NO_FATAL_FAILURE(selectUserPreset());
  UserProfilesModel* profiles = app_->userProfilesModel().get();
  mark();
  profiles->cloneItem(QStringLiteral("SECOND"));  // the copy holds MINE too, and is current
  ASSERT_TRUE(waitUntil([&] { return profiles->name() == QStringLiteral("SECOND"); }));
  const std::u16string second = service_.currentProfileId();
  ASSERT_NE(second, u"DEFAULT-PROFILE");
  // The copy's list is shown once its current preset has been asked for.
  auto askedCurrentOf = [&](const std::u16string& profile) {
    const auto all = received();
    for (size_t i = mark_; i < all.size(); ++i) {
      std::vector<std::u16string> s;
      if (all[i].dataType == kCurrentLightingPreset && all[i].op == 1 &&
          KW::readWideStringList(s, 1, all[i].payload.data(), all[i].payload.size()) == 0 && s[0] == profile)
        return true;
    }
    return false;
  };
  ASSERT_TRUE(waitUntil([&] { return askedCurrentOf(second); }));
  ASSERT_TRUE(waitUntil([&] { return model_->name() == QStringLiteral("MINE"); }));
  settle(300);

  // The client names DEFAULT-PROFILE at once; the model shows SECOND's
  // presets until the service's push has reached it.
  mark();
  dispatcher_->setCurrentUserProfileId(u"DEFAULT-PROFILE");
  LightingFramesModel* ring = model_->current()->ringFramesModel();
  const QColor saved = ring->frames()[1].color;
  ASSERT_TRUE(ring->updateColor(1, QColor(0xa1, 0xa2, 0xa3)));
  model_->current()->logo().setTempo(3);
  model_->setModified(true);
  model_->cloneItem(QStringLiteral("X"));
  model_->setName(QStringLiteral("Y"));
  model_->revertItem();
  model_->saveItem();
  EXPECT_FALSE(model_->remove(1));
  EXPECT_FALSE(model_->setCurrentItemIndex(0));
  EXPECT_FALSE(model_->modified());
  ASSERT_TRUE(waitUntil([&] { return ring->frames()[1].color == saved && model_->current()->logoTempo() == 10; }))
      << "an edit that was not stored is still shown";
  ASSERT_TRUE(waitUntil([&] { return profiles->name() == QStringLiteral("DEFAULT") && askedCurrentOf(u"DEFAULT-PROFILE"); }));
  settle(300);
  const auto all = received();
  for (size_t i = mark_; i < all.size(); ++i)
    if ((all[i].dataType == kLightingPreset && all[i].op != 1) ||
        (all[i].dataType == kCurrentLightingPreset && all[i].op == kSet))
      ADD_FAILURE() << "stored in the wrong profile: type " << int(all[i].dataType) << " op " << int(all[i].op);
}

// The model's own changes come back as notices that are no news; another
// program's change of the shown profile's presets is read again and shown,
// and its removal of the selected preset makes the model select another one
// through the service, never storing the removed one again.
TEST_F(LightingEdits, AnotherProgramsChangesAreShownAndOwnOnesAreNoNews) {
  ASSERT_NO_FATAL_FAILURE(selectUserPreset());
  auto listRequests = [&] {
    size_t n = 0;
    const auto all = received();
    for (size_t i = mark_; i < all.size(); ++i) n += all[i].dataType == 18 && all[i].op == 1;
    return n;
  };
  // Own changes: a backup, two stores, a rename; none of their notices reloads.
  LightingFramesModel* ring = model_->current()->ringFramesModel();
  ASSERT_TRUE(ring->updateColor(0, QColor(0x01, 0x02, 0x03)));
  ASSERT_TRUE(ring->updateColor(1, QColor(0x04, 0x05, 0x06)));
  traceUntilStored(2);
  settle(500);
  EXPECT_EQ(listRequests(), 0u) << "an echo of this program's own change was taken as news";

  // Another program stores the preset with another logo colour.
  OtherProgram other(serverId_, u"DEFAULT-PROFILE");
  ASSERT_TRUE(other.connected());
  KW::LightingPreset theirs = stored_;
  theirs.groups.at(0).keyframes.at(0) = {0x77, 0x66, 0x55, 2, 1};
  mark();
  std::u16string id(kUser);
  other.dispatcher.updateLightingPreset(id, theirs);
  LightingFramesModel* logo = model_->current()->logoFramesModel();
  ASSERT_TRUE(waitUntil([&] { return logo->frames()[0].color == QColor(0x77, 0x66, 0x55); }))
      << "the other program's colour is not shown";
  EXPECT_GE(listRequests(), 1u);
  EXPECT_TRUE(waitUntil([&] {
    const auto shown = trace();
    return std::find(shown.begin(), shown.end(), "4d0000" "776655" "0100") != shown.end();
  })) << "the headset was not sent the other program's colour";
  // The next ring edit here keeps their logo colour.
  mark();
  ASSERT_TRUE(ring->updateColor(2, QColor(0x07, 0x08, 0x09)));
  traceUntilStored();
  EXPECT_EQ(stored_.groups.at(0).keyframes.at(0).red, 0x77);
  EXPECT_EQ(stored_.groups.at(1).keyframes.at(2).red, 0x07);

  // Another program removes the selected preset (and its backup).
  settle(300);
  mark();
  other.dispatcher.removeLightingPreset(id + u"~");
  other.dispatcher.removeLightingPreset(id);
  ASSERT_TRUE(waitUntil([&] { return model_->count() == 1 && model_->name() != QStringLiteral("MINE"); }))
      << "the removed preset is still shown";
  std::vector<std::u16string> picked;
  const auto all = received();
  for (size_t i = mark_; i < all.size() && picked.empty(); ++i) {
    if (all[i].dataType == kCurrentLightingPreset && all[i].op == kSet) {
      ASSERT_EQ(KW::readWideStringList(picked, 3, all[i].payload.data(), all[i].payload.size()), 0u);
    }
  }
  ASSERT_EQ(picked.size(), 3u) << "no other preset was selected through the service";
  EXPECT_EQ(picked[1], factory_);
  ASSERT_TRUE(waitUntil([&] { return model_->readOnly() && model_->current()->id() == QString::fromStdU16String(factory_); }));
  settle(300);
  mark();
  ASSERT_TRUE(model_->current()->ringFramesModel()->updateColor(0, QColor(0x0a, 0x0b, 0x0c)));
  const auto t = traceUntilStored();
  for (const std::string& step : t) EXPECT_EQ(step.find(" U"), std::string::npos) << "the removed preset came back: " << step;
  EXPECT_EQ(t.back(), "store F");
}

// A list asked for before an edit here (another program's notice crossed it)
// must not put the older content back: the edit stays shown and is kept by
// the next one.
TEST_F(LightingEdits, AListOlderThanAnOwnEditDoesNotUndoIt) {
  ASSERT_NO_FATAL_FAILURE(selectUserPreset());
  const std::u16string profile = app_->userProfilesModel()->currentProfile().id();
  const std::u16string id(kUser);
  const KW::LightingPreset older = record(id, u"MINE", u"VelmoraEvrin", false,
                                          {{0, 10, keyframes({2, 6, 2})}, {1, 10, keyframes({3, 3, 4})},
                                           {2, 5, keyframes({5, 5})}});
  const KW::LightingPreset factory = record(factory_ + u"~", u"SOUND IS KORVALE", u"VelmoraEvrin", true);
  LightingFramesModel* ring = model_->current()->ringFramesModel();
  ASSERT_TRUE(ring->updateColor(1, QColor(0xa1, 0xa2, 0xa3)));
  model_->onLightingPresetsReceived(profile, {factory, older});  // answered before the edit was stored
  traceUntilStored();
  settle(500);
  EXPECT_EQ(ring->frames()[1].color, QColor(0xa1, 0xa2, 0xa3)) << "the older list undid the edit";
  mark();
  ASSERT_TRUE(ring->updateColor(2, QColor(0xb1, 0xb2, 0xb3)));
  traceUntilStored();
  EXPECT_EQ(stored_.groups.at(1).keyframes.at(1).red, 0xa1) << "the next edit lost the first";
  EXPECT_EQ(stored_.groups.at(1).keyframes.at(2).red, 0xb1);
}

// An edit made before a revert's answer is back would make a new backup that
// the answer then drops: it is refused and undone.
TEST_F(LightingEdits, AnEditWhileARevertIsOnItsWayIsRefused) {
  ASSERT_NO_FATAL_FAILURE(selectUserPreset());
  LightingFramesModel* ring = model_->current()->ringFramesModel();
  const QColor saved = ring->frames()[0].color;
  ASSERT_TRUE(ring->updateColor(0, Qt::white));
  traceUntilStored();
  mark();
  model_->revertItem();
  ASSERT_TRUE(ring->updateColor(1, Qt::black));
  ASSERT_TRUE(waitUntil([&] { return ring->frames()[0].color == saved && !model_->modified(); }));
  std::vector<std::string> stores;
  for (const std::string& step : traceUntilStored())
    if (step.find(' ') != std::string::npos) stores.push_back(step);  // not a headset report
  EXPECT_EQ(stores, (std::vector<std::string>{"get U~", "remove U~", "store U"})) << "the edit made a backup";
  EXPECT_NE(ring->frames()[1].color, QColor(Qt::black));
  EXPECT_FALSE(model_->modified());
}

TEST_F(LightingEdits, PreviewTimeAndSync) {
  LightingPresetModel fresh;
  EXPECT_EQ(fresh.getTimeForZone(LightingPresetModel::Ring), 0) << "before any preview";

  ASSERT_NO_FATAL_FAILURE(selectUserPreset());
  qint64 now = 100000;
  model_->setClockForTesting([&] { return now; });
  model_->current()->ring().setTempo(5);
  traceUntilStored();
  for (const auto& [elapsed, expected] : {std::pair{7700, 2200}, {400, 0}, {500, 0}, {5600, 100}}) {
    now = 100000 + elapsed;
    EXPECT_EQ(model_->getTimeForZone(LightingPresetModel::Ring), expected) << elapsed;
  }
  EXPECT_EQ(model_->getTimeForZone(7), 0);

  // Sync all lights: ring and notch go out once, after the copy from the logo.
  mark();
  model_->current()->setSyncAllLights(true);
  model_->current()->copySettingsFromLogo(DeviceModelProperty::ModelVelmoraEvrin);
  ASSERT_TRUE(waitUntil([&] { return trace().size() >= 4; }));
  settle();
  const auto t = trace();
  for (const char* group : {"4c016403", "4c026403"}) EXPECT_EQ(std::count(t.begin(), t.end(), group), 1) << group;
  EXPECT_EQ(std::count_if(t.begin(), t.end(), [](auto& s) { return s.rfind("4c00", 0) == 0; }), 0);
}

}  // namespace

namespace {

// A list answered before the service had the preset this model just chose
// (a copy made a moment ago) must not make the model choose another one.
TEST_F(LightingModel, AListOlderThanTheChoiceDoesNotOverrideIt) {
  startApp();
  ASSERT_TRUE(waitUntil([&] { return model_->valid() && !model_->current()->id().isEmpty(); }));
  settle();
  const std::u16string profile = app_->userProfilesModel()->currentProfile().id();
  const KW::LightingPreset factory = record(model_->current()->id().toStdU16String() + u"~", u"SOUND IS KORVALE",
                                            u"VelmoraEvrin", true);
  const KW::LightingPreset mine = record(u"BBBB", u"MINE", u"VelmoraEvrin", false);
  model_->onLightingPresetsReceived(profile, {factory, mine});
  const size_t mark = service_.received().size();
  ASSERT_TRUE(model_->setCurrentItemIndex(1));
  model_->onLightingPresetsReceived(profile, {factory});  // answered before the copy existed
  model_->onCurrentLightingPresetChanged(profile, u"bbbb");
  settle();
  const auto all = received();
  for (size_t i = mark; i < all.size(); ++i) {
    if (all[i].dataType != kCurrentLightingPreset || all[i].op != kSet) continue;
    std::vector<std::u16string> sent;
    ASSERT_EQ(KW::readWideStringList(sent, 3, all[i].payload.data(), all[i].payload.size()), 0u);
    EXPECT_EQ(sent[1], u"BBBB") << "the model chose another preset";
  }
  model_->onLightingPresetsReceived(profile, {factory, mine});
  model_->onCurrentLightingPresetChanged(profile, u"BBBB");
  EXPECT_EQ(model_->name(), QStringLiteral("MINE"));

  // A preset the model did not choose and the list lacks still falls back to the first row.
  const size_t again = service_.received().size();
  model_->onCurrentLightingPresetChanged(profile, u"GONE");
  ASSERT_TRUE(waitUntil([&] { return service_.received().size() > again; }));
  EXPECT_EQ(received()[again].dataType, kCurrentLightingPreset);
}

}  // namespace
