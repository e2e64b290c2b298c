// The lighting preset (its zones, keyframe lengths and record form) and the
// lighting presets model over the scripted fake service.
#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <initializer_list>

#include "app/lighting_model.h"
#include "app/tests/app_fixture.h"
#include "common/codec.h"

namespace {

using sorellatest::AppFixture;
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

// ---- the model ----------------------------------------------------------------------------

class LightingModel : public AppFixture {
 protected:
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

}  // namespace
