// The name validator's table, and the profile and equalizer preset models over
// the scripted fake service: every action checked as the bytes that reach the
// service, and the rows checked as the service's answers make them.
#include <QAbstractItemModelTester>

#include <atomic>
#include <chrono>
#include <thread>
#include <initializer_list>

#include "app/tests/app_fixture.h"
#include "common/codec.h"

namespace {

using sorellatest::AppFixture;
using sorellatest::OtherProgram;
using sorellatest::SentMessage;
using sorellatest::waitUntil;

constexpr uint8_t kGet = 1, kSet = 2, kClone = 4, kRename = 5, kRemove = 6;

template <typename Writer>
std::string encode(Writer write) {
  std::string out(8192, '\0');
  size_t n = 0;
  EXPECT_EQ(write(n, out.data(), out.size()), 0u);
  out.resize(n);
  return out;
}

std::string strings(std::initializer_list<std::u16string> list) {
  const std::vector<std::u16string> v(list);
  return encode([&](size_t& n, char* b, size_t s) { return KW::writeWideStringList(n, b, s, v); });
}

std::string bands(const std::vector<int16_t>& values) {
  KW::EqualizerData d;
  for (size_t i = 0; i < values.size(); ++i) d.bands[i] = values[i];
  return std::string(reinterpret_cast<const char*>(&d), sizeof d);
}

KW::EqualizerPreset eqRecord(const std::u16string& id, const std::u16string& name, bool preloaded,
                             const std::vector<int16_t>& values) {
  KW::EqualizerPreset r;
  KW::setFieldText(r.id, id);
  KW::setFieldText(r.Name, name);
  r.Preloaded = preloaded ? 1 : 0;
  for (size_t i = 0; i < values.size(); ++i) r.setBand(i, values[i]);
  return r;
}

std::string profileEq(const std::u16string& profile, const KW::EqualizerPreset& r) {
  return encode([&](size_t& n, char* b, size_t s) { return KW::writeProfileEqualizerPreset(n, b, s, profile, r); });
}

KW::LiteUserProfile liteProfile(const std::u16string& id, const std::u16string& name, bool preloaded = false) {
  KW::LiteUserProfile p;
  KW::setFieldText(p.id, id);
  KW::setFieldText(p.Name, name);
  p.Preloaded = preloaded ? 1 : 0;
  return p;
}

QStringList names(const QAbstractItemModel& m) {
  QStringList out;
  for (int i = 0; i < m.rowCount(); ++i) out << m.data(m.index(i, 0), Qt::UserRole + 1).toString();
  return out;
}

// ---- name validator -----------------------------------------------------------------------

TEST(NameValidatorTest, ValidationAndProposals) {
  QStringList existing = {QStringLiteral("BASS BOOST"), QStringLiteral("BASS BOOST(1)"), QStringLiteral("AB (1)")};
  NameValidator v(24, 1, [&](const QString& s) { return existing.contains(s); });
  QSignalSpy exists(&v, &NameValidator::nameExistsSignal);

  struct Row {
    QString input;
    QValidator::State state;
    int signalled;  // -1: no signal
  };
  const Row rows[] = {
      {QString(25, QLatin1Char('A')), QValidator::Invalid, 0},
      {QString(), QValidator::Intermediate, 0},
      {QStringLiteral(" ROCK"), QValidator::Intermediate, 0},
      {QStringLiteral("ROCK "), QValidator::Intermediate, 0},
      {QStringLiteral("BASS BOOST"), QValidator::Intermediate, 1},
      {QStringLiteral("R"), QValidator::Acceptable, 0},
      {QString(24, QLatin1Char('Z')), QValidator::Acceptable, 0},
  };
  for (const Row& r : rows) {
    exists.clear();
    QString in = r.input;
    int pos = 0;
    EXPECT_EQ(v.validate(in, pos), r.state) << r.input.toStdString();
    ASSERT_EQ(exists.size(), 1) << r.input.toStdString();
    EXPECT_EQ(exists[0][0].toBool(), r.signalled == 1) << r.input.toStdString();
  }

  const std::pair<QString, QString> proposals[] = {
      {QStringLiteral("BASS BOOST"), QStringLiteral("BASS BOOST(2)")},
      {QStringLiteral("BASS BOOST(7)"), QStringLiteral("BASS BOOST(2)")},
      {QString(24, QLatin1Char('X')), QString(20, QLatin1Char('X')) + QStringLiteral("(1)")},
      {QStringLiteral("ABC(5)X"), QStringLiteral("ABC(5)X(1)")},
      {QStringLiteral("AB (1)"), QStringLiteral("AB (2)")},
      // A cut of the base never keeps half of a surrogate pair: the emoji
      // straddling the cut goes whole, one before it stays whole.
      {QString(19, QLatin1Char('A')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("BBB"),
       QString(19, QLatin1Char('A')) + QStringLiteral("(1)")},
      {QString(18, QLatin1Char('A')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("BBBB"),
       QString(18, QLatin1Char('A')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("(1)")},
  };
  for (const auto& [name, proposal] : proposals) EXPECT_EQ(v.newName(name), proposal) << name.toStdString();

  // All 99 numbers taken: the name stays.
  for (int i = 1; i <= 99; ++i) existing << QStringLiteral("ROCK(%1)").arg(i);
  EXPECT_EQ(v.newName(QStringLiteral("ROCK")), QStringLiteral("ROCK"));
  EXPECT_FALSE(v.newNameIsValid(QStringLiteral("ROCK(5)")));
  EXPECT_TRUE(v.newNameIsValid(QStringLiteral("ROCK(100)")));
  // Without a name check every name is new.
  NameValidator unchecked(24, 1, nullptr);
  QString in = QStringLiteral("ANY");
  int pos = 0;
  EXPECT_EQ(unchecked.validate(in, pos), QValidator::Acceptable);
}

// ---- models over the fake service ----------------------------------------------------------

class ProfilesModels : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    profiles_ = app_->userProfilesModel().get();
    eq_ = profiles_->equalizerPresetsModel();
    profilesTester_ = std::make_unique<QAbstractItemModelTester>(
        profiles_, QAbstractItemModelTester::FailureReportingMode::Fatal);
    eqTester_ = std::make_unique<QAbstractItemModelTester>(eq_, QAbstractItemModelTester::FailureReportingMode::Fatal);
    currentTester_ = std::make_unique<QAbstractItemModelTester>(
        eq_->currentPreset(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  }
  void TearDown() override {
    currentTester_.reset();
    eqTester_.reset();
    profilesTester_.reset();
    AppFixture::TearDown();
  }

  void startAndLoad() {
    startApp();
    ASSERT_TRUE(waitUntil([&] { return profiles_->valid() && eq_->valid() && eq_->name() == QStringLiteral("FLAT"); }));
    // The rest of the start's chain of answers (the current profile's presets,
    // its current preset) may still be on its way.
    waitUntilQuiet();
  }

  // Messages that reached the service since the mark, without the ones the
  // test does not look at (subscriptions, headset commands, lighting).
  std::vector<SentMessage> since(size_t mark, std::initializer_list<uint8_t> types) {
    std::vector<SentMessage> out;
    const auto all = received();
    for (size_t i = mark; i < all.size(); ++i)
      if (std::find(types.begin(), types.end(), all[i].dataType) != types.end()) out.push_back(all[i]);
    return out;
  }
  size_t mark() { return service_.received().size(); }
  // The first message of these types since the mark, once it has arrived.
  SentMessage first(size_t mark, std::initializer_list<uint8_t> types) {
    std::vector<SentMessage> got;
    EXPECT_TRUE(waitUntil([&] { return !(got = since(mark, types)).empty(); })) << "nothing arrived";
    return got.empty() ? SentMessage{} : got.front();
  }
  // The first message of this type and operation since the mark, once it has arrived.
  SentMessage first(size_t mark, uint8_t type, uint8_t op) {
    SentMessage found{};
    EXPECT_TRUE(waitUntil([&] {
      for (const auto& s : since(mark, {type}))
        if (s.op == op) return found = s, true;
      return false;
    })) << "nothing arrived";
    return found;
  }

  UserProfilesModel* profiles_ = nullptr;
  EqualizerPresetsModel* eq_ = nullptr;
  std::unique_ptr<QAbstractItemModelTester> profilesTester_, eqTester_, currentTester_;
};

TEST_F(ProfilesModels, PlaceholderBeforeTheFirstList) {
  EXPECT_FALSE(profiles_->valid());
  EXPECT_EQ(profiles_->count(), 1);
  EXPECT_EQ(profiles_->name(), QStringLiteral("NOT FOUND"));
  EXPECT_TRUE(profiles_->readOnly());
  EXPECT_TRUE(profiles_->nameExists(QStringLiteral("NOT FOUND")));
  EXPECT_EQ(profiles_->maxCount(), 5);
  EXPECT_EQ(eq_->count(), 1);
  EXPECT_EQ(eq_->name(), QStringLiteral("NOT FOUND"));
  EXPECT_EQ(eq_->currentValues(), QList<int>({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(eq_->maxCount(), 6);
  EXPECT_NE(profiles_->selectorValidator().value<NameValidator*>(), nullptr);
  // Before the first list nothing may be stored.
  eq_->setModified(true);
  EXPECT_FALSE(eq_->modified());
}

TEST_F(ProfilesModels, ListsAreSortedAndLimited) {
  KW::LiteUserProfiles seven;
  for (char16_t c : std::u16string(u"GFEDCBA")) seven.push_back(liteProfile(std::u16string(u"ID-") + c, {c}));
  profiles_->onUserProfilesReceived(seven);
  EXPECT_EQ(names(*profiles_), QStringList({"A", "B", "C", "D", "E"}));
  EXPECT_TRUE(profiles_->valid());
  // The service's current profile is a row whatever its place in name order:
  // one sorting after the fifth takes the fifth row's place.
  const std::pair<std::u16string, QStringList> current[] = {
      {u"ID-G", {"A", "B", "C", "D", "G"}},
      {u"ID-F", {"A", "B", "C", "D", "F"}},
      {u"ID-C", {"A", "B", "C", "D", "E"}},
      {u"ID-X", {"A", "B", "C", "D", "E"}},  // not listed
  };
  for (const auto& [id, rows] : current) {
    dispatcher_->setCurrentUserProfileId(id);
    profiles_->onUserProfilesReceived(seven);
    EXPECT_EQ(names(*profiles_), rows) << QString::fromStdU16String(id).toStdString();
  }
  dispatcher_->setCurrentUserProfileId(u"");
  // A name field filled to its last unit (no terminator) whose 24th unit
  // opens a surrogate pair: the row never shows half the pair.
  KW::LiteUserProfile full = liteProfile(u"FULL", u"");
  for (size_t i = 0; i < KW::kNameCapacity; ++i) full.Name[i] = i == 23 ? 0xD83D : i == 24 ? 0xDE00 : u'F';
  profiles_->onUserProfilesReceived({full});
  EXPECT_EQ(names(*profiles_), QStringList({QString(23, QLatin1Char('F'))}));
  KW::EqualizerPreset fullPreset = eqRecord(u"FULL", u"", false, {});
  std::copy(std::begin(full.Name), std::end(full.Name), std::begin(fullPreset.Name));
  EXPECT_EQ(EqualizerPreset(fullPreset).name(), QString(23, QLatin1Char('F')));

  profiles_->onUserProfilesReceived({liteProfile(u"1", u"b"), liteProfile(u"2", u"B"), liteProfile(u"3", u"a")});
  EXPECT_EQ(names(*profiles_), QStringList({"B", "a", "b"}));
  // An empty list after a valid one changes nothing.
  profiles_->onUserProfilesReceived({});
  EXPECT_EQ(names(*profiles_), QStringList({"B", "a", "b"}));

  // Presets: reference copies are never rows; factory first, then by name.
  eq_->setProfileId(u"P");
  KW::EqualizerPresets list = {
      eqRecord(u"A~", u"ZULU", true, {1}), eqRecord(u"A", u"ZULU", true, {2}), eqRecord(u"B", u"MINE", false, {3}),
      eqRecord(u"B~", u"MINE", false, {4}), eqRecord(u"C~", u"ALPHA", true, {5})};
  eq_->onEqualizerPresetsReceived(u"OTHER", list);
  EXPECT_FALSE(eq_->valid()) << "a list of another profile was taken";
  eq_->onEqualizerPresetsReceived(u"P", list);
  EXPECT_EQ(names(*eq_), QStringList({"ALPHA", "ZULU", "MINE"}));
  const int modified = EqualizerPresetsModel::ModifiedRole, readOnly = EqualizerPresetsModel::ReadOnlyRole;
  EXPECT_FALSE(eq_->data(eq_->index(0), modified).toBool());
  EXPECT_TRUE(eq_->data(eq_->index(1), modified).toBool());
  EXPECT_TRUE(eq_->data(eq_->index(2), modified).toBool());
  EXPECT_TRUE(eq_->data(eq_->index(1), readOnly).toBool());
  EXPECT_FALSE(eq_->data(eq_->index(2), readOnly).toBool());
  EXPECT_EQ(eq_->sliderValues(1)[0], 2) << "the edited copy's values, not the reference's";
  EXPECT_EQ(eq_->sliderValues(-3), eq_->sliderValues(0));
  EXPECT_EQ(eq_->sliderValues(99), eq_->sliderValues(2));

  // Seven user presets and seven factory ones: the first five user presets in
  // list order, every factory preset; the model is full.
  KW::EqualizerPresets many;
  for (int i = 0; i < 7; ++i) {
    many.push_back(eqRecord(u"U" + std::u16string(1, char16_t(u'0' + i)), u"USER" + std::u16string(1, char16_t(u'G' - i)),
                            false, {}));
    many.push_back(eqRecord(u"F" + std::u16string(1, char16_t(u'0' + i)) + u"~", u"F", true, {}));
  }
  eq_->onEqualizerPresetsReceived(u"P", many);
  EXPECT_EQ(eq_->count(), 12);
  EXPECT_EQ(eq_->maxCount(), 12);
  EXPECT_EQ(names(*eq_).mid(7), QStringList({"USERC", "USERD", "USERE", "USERF", "USERG"}));
}

TEST_F(ProfilesModels, StartUpShowsTheServicesCurrentProfileAndPreset) {
  startAndLoad();
  EXPECT_EQ(names(*profiles_), QStringList({"DEFAULT"}));
  EXPECT_TRUE(profiles_->readOnly());
  EXPECT_EQ(names(*eq_), QStringList({"BASS BOOST", "FLAT"}));
  EXPECT_EQ(eq_->currentItemIndex(), 1);
  EXPECT_FALSE(eq_->modified());
  EXPECT_TRUE(eq_->readOnly());
  EXPECT_TRUE(waitUntil([&] { return profiles_->lightingOn(); }));
}

TEST_F(ProfilesModels, ProfileActionsGoToTheServiceAndRowsFollowItsAnswers) {
  startAndLoad();
  const std::u16string def = u"DEFAULT-PROFILE";
  // Copy: nothing local until the service announces it; the copy is current.
  size_t m = mark();
  profiles_->cloneItem(QStringLiteral("MINE"));
  ASSERT_TRUE(waitUntil([&] { return profiles_->count() == 2 && profiles_->name() == QStringLiteral("MINE"); }));
  auto sent = since(m, {11});
  ASSERT_EQ(sent.size(), 1u);
  std::vector<std::u16string> clone;
  ASSERT_EQ(KW::readWideStringList(clone, 3, sent[0].payload.data(), sent[0].payload.size()), 0u);
  EXPECT_EQ(sent[0].op, kClone);
  EXPECT_EQ(clone[0], def);
  EXPECT_EQ(clone[1].size(), 36u);
  EXPECT_EQ(clone[2], u"MINE");
  const std::u16string mine = clone[1];
  EXPECT_EQ(service_.currentProfileId(), mine);
  EXPECT_FALSE(profiles_->readOnly());

  // Rename: shown at once, the reloaded list brings the new order.
  m = mark();
  QSignalSpy names0(profiles_, &UserProfilesModel::nameChanged);
  profiles_->setName(QStringLiteral("ALPHA"));
  EXPECT_EQ(profiles_->name(), QStringLiteral("ALPHA"));
  EXPECT_GE(names0.size(), 1);
  ASSERT_TRUE(waitUntil([&] { return names(*profiles_) == QStringList({"ALPHA", "DEFAULT"}); }));
  ASSERT_TRUE(waitUntil([&] { return profiles_->currentItemIndex() == 0; }));
  sent = since(m, {11, 14});
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], (SentMessage{11, kRename, strings({mine, u"ALPHA"})}));
  EXPECT_EQ(sent[1], (SentMessage{14, kGet, {}}));

  // Select: only the request; the row moves with the service's push.
  m = mark();
  QSignalSpy profileChanged(profiles_, &UserProfilesModel::profileChanged);
  EXPECT_TRUE(profiles_->setCurrentItemIndex(1));
  EXPECT_EQ(profiles_->currentItemIndex(), 0);
  // The list reloaded after the rename may still ask for the current profile.
  EXPECT_EQ(first(m, 13, kSet), (SentMessage{13, kSet, strings({def})}));
  ASSERT_TRUE(waitUntil([&] { return profiles_->currentItemIndex() == 1 && profileChanged.size() >= 1; }));
  ASSERT_TRUE(waitUntil([&] { return eq_->profileId() == def && eq_->valid(); }));

  // Remove: refused for a factory profile; else the push removes the row.
  m = mark();
  profiles_->removeItem(1);
  profiles_->removeItem(7);
  settle();
  EXPECT_TRUE(since(m, {11}).empty());
  profiles_->removeItem(0);
  ASSERT_TRUE(waitUntil([&] { return profiles_->count() == 1; }));
  EXPECT_EQ(first(m, {11}), (SentMessage{11, kRemove, strings({mine})}));
  EXPECT_EQ(names(*profiles_), QStringList({"DEFAULT"}));
  EXPECT_EQ(profiles_->currentItemIndex(), 0);

  // A full list refuses a copy without a request.
  KW::LiteUserProfiles five;
  for (char16_t c : std::u16string(u"ABCDE")) five.push_back(liteProfile(std::u16string(u"ID-") + c, {c}));
  profiles_->onUserProfilesReceived(five);
  m = mark();
  profiles_->cloneItem(QStringLiteral("SIXTH"));
  settle();
  EXPECT_TRUE(since(m, {11}).empty());
}

TEST_F(ProfilesModels, RemovalKeepsTheCurrentRowAsTheRulesSay) {
  // The rows are driven directly; the requests go to the fake service.
  struct Row {
    int current, removed, expectedIndex;
    bool selects;
  };
  const Row rows[] = {{0, 0, 0, true}, {2, 2, 1, true}, {2, 0, 1, false}};
  for (const Row& r : rows) {
    profiles_->onUserProfilesReceived(
        {liteProfile(u"ID-A", u"A"), liteProfile(u"ID-B", u"B"), liteProfile(u"ID-C", u"C")});
    const std::u16string ids[] = {u"ID-A", u"ID-B", u"ID-C"};
    profiles_->onCurrentUserProfileChanged(ids[r.current]);
    ASSERT_EQ(profiles_->currentItemIndex(), r.current);
    QSignalSpy applied(profiles_, &UserProfilesModel::profileChanged);
    profiles_->onUserProfileRemoved(ids[r.removed]);
    EXPECT_EQ(profiles_->currentItemIndex(), r.expectedIndex) << r.current << " " << r.removed;
    EXPECT_EQ(applied.size(), r.selects ? 1 : 0) << r.current << " " << r.removed;
  }
  // An unknown id is ignored.
  profiles_->onUserProfileRemoved(u"NOPE");
  EXPECT_EQ(profiles_->count(), 2);
}

TEST_F(ProfilesModels, LightingSwitchFollowsTheService) {
  startAndLoad();
  size_t m = mark();
  QSignalSpy changed(profiles_, &UserProfilesModel::lightingOnChanged);
  profiles_->setLightingOn(false);
  EXPECT_FALSE(profiles_->lightingOn());
  EXPECT_EQ(changed.size(), 1);
  ASSERT_TRUE(waitUntil([&] { return since(m, {24}).size() == 1; }));
  EXPECT_EQ(first(m, {24}), (SentMessage{24, kSet, std::string(1, '\0')}));
  // The headset reporting its lighting on asks the service; nothing local.
  m = mark();
  profiles_->onDeviceLightingStateReceived(true);
  EXPECT_FALSE(profiles_->lightingOn());
  ASSERT_TRUE(waitUntil([&] { return profiles_->lightingOn(); }));
  EXPECT_EQ(first(m, {24}), (SentMessage{24, kSet, std::string(1, '\1')}));
}

// The first change of an untouched factory preset makes its edited copy; save
// is refused for it (the reference copy is its only factory values), and revert
// brings the factory values back.
TEST_F(ProfilesModels, FactoryPresetEditSaveRefusedAndRevert) {
  startAndLoad();
  const std::u16string p = u"DEFAULT-PROFILE";
  EqualizerPreset* current = eq_->currentPreset();
  QSignalSpy modified(eq_, &EqualizerPresetsModel::modifiedChanged);

  size_t m = mark();
  current->setSliderValue(3, 13);
  current->setSliderValue(10, 0);
  current->setSliderValue(3, 0);
  settle(50);
  EXPECT_TRUE(since(m, {8, 19}).empty()) << "a change that changes nothing was sent";

  current->setSliderValue(0, 4);
  EXPECT_TRUE(eq_->modified());
  EXPECT_EQ(modified.size(), 1);
  current->setSliderValue(1, -3);
  ASSERT_TRUE(waitUntil([&] { return since(m, {8, 19}).size() == 5; }));
  const auto sent = since(m, {8, 19});
  EXPECT_EQ(sent[0], (SentMessage{19, kClone, strings({p, u"EQ-FLAT~", u"EQ-FLAT", u"FLAT"})}));
  EXPECT_EQ(sent[1], (SentMessage{8, kSet, bands({4})}));
  EXPECT_EQ(sent[2], (SentMessage{19, kSet, profileEq(p, eqRecord(u"EQ-FLAT", u"FLAT", true, {4}))}));
  EXPECT_EQ(sent[3], (SentMessage{8, kSet, bands({4, -3})}));
  EXPECT_EQ(sent[4], (SentMessage{19, kSet, profileEq(p, eqRecord(u"EQ-FLAT", u"FLAT", true, {4, -3}))}));

  // Save on the factory preset: nothing reaches the service.
  m = mark();
  eq_->saveItem();
  settle();
  EXPECT_TRUE(since(m, {19}).empty());
  EXPECT_TRUE(eq_->modified());

  // Revert: the edited copy goes, the reference copy's values come back.
  m = mark();
  eq_->revertItem();
  EXPECT_FALSE(eq_->modified());
  current->setSliderValue(5, 5);  // refused until the values are back
  ASSERT_TRUE(waitUntil([&] { return eq_->currentValues()[0] == 0; }));
  settle();
  const auto revert = since(m, {8, 19});
  ASSERT_EQ(revert.size(), 3u);
  EXPECT_EQ(revert[0], (SentMessage{19, kRemove, strings({p, u"EQ-FLAT"})}));
  EXPECT_EQ(revert[1], (SentMessage{19, kGet, strings({p, u"EQ-FLAT~"})}));
  EXPECT_EQ(revert[2], (SentMessage{8, kSet, bands({})}));
  EXPECT_FALSE(eq_->modified());
  EXPECT_FALSE(eq_->data(eq_->index(eq_->currentItemIndex()), EqualizerPresetsModel::ModifiedRole).toBool());

  // A second edit works again (a new edited copy from the factory values).
  m = mark();
  current->setSliderValue(2, 2);
  ASSERT_TRUE(waitUntil([&] { return since(m, {19}).size() == 2; }));
  EXPECT_EQ(since(m, {19})[0], (SentMessage{19, kClone, strings({p, u"EQ-FLAT~", u"EQ-FLAT", u"FLAT"})}));
}

TEST_F(ProfilesModels, UserPresetCopyEditSaveRevertRenameRemove) {
  startAndLoad();
  const std::u16string p = u"DEFAULT-PROFILE";
  const size_t selected = mark();
  ASSERT_TRUE(eq_->setCurrentItemIndex(0));  // BASS BOOST, factory, untouched
  ASSERT_TRUE(waitUntil([&] { return eq_->name() == QStringLiteral("BASS BOOST"); }));
  // The selection's own request reaches the service, and its notice comes back
  // (the bands are sent once more), before the copy's requests are counted.
  EXPECT_EQ(first(selected, 21, kSet).dataType, 21);
  ASSERT_TRUE(waitUntil([&] { return since(selected, {8}).size() >= 2; }));
  settle();

  // Copy of an untouched factory preset: from its reference copy.
  size_t m = mark();
  eq_->cloneItem(QStringLiteral("MY BASS"));
  EXPECT_EQ(eq_->count(), 3);
  EXPECT_EQ(eq_->name(), QStringLiteral("MY BASS"));
  EXPECT_FALSE(eq_->readOnly());
  ASSERT_TRUE(waitUntil([&] { return since(m, {8, 19, 21, 22}).size() >= 4; }));
  auto sent = since(m, {8, 19, 21, 22});
  std::vector<std::u16string> clone;
  ASSERT_EQ(sent[0].dataType, 19);
  ASSERT_EQ(sent[0].op, kClone);
  ASSERT_EQ(KW::readWideStringList(clone, 4, sent[0].payload.data(), sent[0].payload.size()), 0u);
  EXPECT_EQ(clone[1], u"EQ-BASS~");
  EXPECT_EQ(clone[3], u"MY BASS");
  const std::u16string y = clone[2];
  EXPECT_EQ(sent[1], (SentMessage{21, kSet, strings({p, y})}));
  EXPECT_EQ(sent[2], (SentMessage{8, kSet, bands({6, 6, 6})}));
  EXPECT_EQ(sent[3], (SentMessage{22, kGet, strings({p})}));
  ASSERT_TRUE(waitUntil([&] { return names(*eq_) == QStringList({"BASS BOOST", "FLAT", "MY BASS"}); }));
  settle();
  EXPECT_EQ(eq_->name(), QStringLiteral("MY BASS"));

  // First change of the saved user preset: its saved state becomes Y~.
  m = mark();
  eq_->currentPreset()->setSliderValue(9, -12);
  ASSERT_TRUE(waitUntil([&] { return since(m, {19}).size() == 2; }));
  sent = since(m, {8, 19});
  EXPECT_EQ(sent[0], (SentMessage{19, kClone, strings({p, y, y + u"~", u"MY BASS"})}));
  EXPECT_EQ(sent[1], (SentMessage{8, kSet, bands({6, 6, 6, 0, 0, 0, 0, 0, 0, -12})}));
  EXPECT_EQ(sent[2], (SentMessage{19, kSet, profileEq(p, eqRecord(y, u"MY BASS", false, {6, 6, 6, 0, 0, 0, 0, 0, 0, -12}))}));

  // Save drops the reference copy.
  m = mark();
  eq_->setModified(false);
  eq_->saveItem();
  ASSERT_TRUE(waitUntil([&] { return !since(m, {19}).empty(); }));
  EXPECT_EQ(first(m, {19}), (SentMessage{19, kRemove, strings({p, y + u"~"})}));
  EXPECT_FALSE(eq_->modified());

  // Edit again and revert: the saved values come back under Y.
  eq_->currentPreset()->setSliderValue(0, 1);
  ASSERT_TRUE(eq_->modified());
  settle();
  m = mark();
  eq_->revertItem();
  ASSERT_TRUE(waitUntil([&] { return since(m, {8, 19}).size() >= 4; }));
  settle();
  sent = since(m, {8, 19});
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0], (SentMessage{19, kGet, strings({p, y + u"~"})}));
  EXPECT_EQ(sent[1], (SentMessage{8, kSet, bands({6, 6, 6, 0, 0, 0, 0, 0, 0, -12})}));
  EXPECT_EQ(sent[2], (SentMessage{19, kRemove, strings({p, y + u"~"})}));
  KW::EqualizerPreset restored = eqRecord(y, u"MY BASS", false, {6, 6, 6, 0, 0, 0, 0, 0, 0, -12});
  EXPECT_EQ(sent[3], (SentMessage{19, kSet, profileEq(p, restored)}));
  EXPECT_EQ(eq_->currentValues()[0], 6);

  // Rename of the user preset, then its removal selects the row before it.
  m = mark();
  eq_->setName(QStringLiteral("DEEP"));
  ASSERT_TRUE(waitUntil([&] { return names(*eq_).contains(QStringLiteral("DEEP")); }));
  EXPECT_EQ(first(m, {19}), (SentMessage{19, kRename, strings({p, y, u"DEEP"})}));
  settle();
  m = mark();
  eq_->removeItem(0);  // factory: refused
  settle(50);
  EXPECT_TRUE(since(m, {19}).empty());
  eq_->removeItem(2);
  ASSERT_TRUE(waitUntil([&] { return since(m, {21}).size() == 1; }));
  EXPECT_EQ(first(m, {19}), (SentMessage{19, kRemove, strings({p, y})}));
  EXPECT_EQ(first(m, {21}), (SentMessage{21, kSet, strings({p, u"EQ-FLAT"})}));
  EXPECT_EQ(eq_->count(), 2);
  EXPECT_EQ(eq_->name(), QStringLiteral("FLAT"));
}

// The service answers in order: a question about the current preset asked
// before the user picked another one is answered with the old preset, and the
// notice of the pick follows. The old answer is no news: the pick stays shown
// and its bands stay on the headset throughout.
TEST_F(ProfilesModels, AnAnswerAskedBeforeTheUsersPickDoesNotUndoIt) {
  startAndLoad();
  std::atomic<bool> asked{false}, release{false};
  service_.setHook([&](KW::testing::FakeService&, const KW::testing::FakeServiceMessage& msg) {
    if (msg.dataType != 21 || msg.op != kGet || asked.exchange(true)) return false;
    // A busy service: the answer is made only once the pick is on its way.
    for (int i = 0; i < 4000 && !release.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return false;
  });
  dispatcher_->requestCurrentEqualizerPreset();
  ASSERT_TRUE(waitUntil([&] { return asked.load(); }));
  QStringList shown;
  QObject::connect(eq_, &EqualizerPresetsModel::currentItemIndexChanged, eq_, [&] { shown << eq_->name(); });
  const size_t m = mark();
  ASSERT_TRUE(eq_->setCurrentItemIndex(0));  // BASS BOOST; its requests are written at once
  release = true;
  // The notice of the pick comes after the old answer; it selects the row again
  // and sends its bands once more.
  ASSERT_TRUE(waitUntil([&] { return since(m, {8}).size() >= 2; }));
  settle();
  service_.setHook(nullptr);
  EXPECT_EQ(eq_->name().toStdString(), "BASS BOOST");
  for (const QString& name : shown) EXPECT_EQ(name.toStdString(), "BASS BOOST") << "the old answer was shown";
  for (const auto& x : since(m, {8})) EXPECT_EQ(x.payload, bands({6, 6, 6})) << "the old preset's bands were sent";
  EXPECT_EQ(service_.currentEqualizerPresetId(), u"EQ-BASS");

  // A question asked after the pick is answered with it, and taken.
  const size_t again = mark();
  dispatcher_->requestCurrentEqualizerPreset();
  ASSERT_TRUE(waitUntil([&] { return !since(again, {8}).empty(); }));
  EXPECT_EQ(eq_->name().toStdString(), "BASS BOOST");

  // A refused pick brings no notice: the service's own current preset is read
  // again and shown.
  std::atomic<bool> refused{false};
  service_.setHook([&](KW::testing::FakeService& svc, const KW::testing::FakeServiceMessage& msg) {
    if (msg.dataType != 21 || msg.op != kSet || refused.exchange(true)) return false;
    char bytes[12];
    KW::writeRequestError(KW::RequestError{5, 203, msg.dataType, msg.op, {0, 0}}, bytes);
    svc.sendTo(msg.clientId, 7, kSet, std::string(bytes, sizeof bytes));
    return true;
  });
  ASSERT_TRUE(eq_->setCurrentItemIndex(1));  // FLAT
  EXPECT_EQ(eq_->name().toStdString(), "FLAT");
  ASSERT_TRUE(waitUntil([&] { return refused.load(); }));
  ASSERT_TRUE(waitUntil([&] { return eq_->name() == QStringLiteral("BASS BOOST"); }))
      << "the refused pick is still shown";
  service_.setHook(nullptr);
  EXPECT_EQ(service_.currentEqualizerPresetId(), u"EQ-BASS");
}

// Six profiles, the current one sorting last: the selector shows it, and a
// band step is stored under the profile the selector shows.
TEST_F(ProfilesModels, TheCurrentProfileIsShownAmongMoreProfilesThanRows) {
  service_.setHook([&](KW::testing::FakeService& svc, const KW::testing::FakeServiceMessage& msg) {
    if (msg.dataType != 14 || msg.op != kGet) return false;
    KW::LiteUserProfiles six;
    for (const char16_t* name : {u"A", u"B", u"C", u"D0", u"D1"})
      six.push_back(liteProfile(std::u16string(u"ID-") + name, name));
    six.push_back(liteProfile(u"DEFAULT-PROFILE", u"DEFAULT", true));
    svc.sendTo(msg.clientId, 14, kGet,
               encode([&](size_t& n, char* b, size_t sz) { return KW::writeLiteUserProfiles(n, b, sz, six); }));
    return true;
  });
  startApp();
  ASSERT_TRUE(waitUntil([&] { return profiles_->valid() && eq_->valid() && eq_->name() == QStringLiteral("FLAT"); }));
  settle();
  EXPECT_EQ(names(*profiles_), QStringList({"A", "B", "C", "D0", "DEFAULT"}));
  EXPECT_EQ(profiles_->name(), QStringLiteral("DEFAULT"));
  EXPECT_EQ(eq_->profileId(), u"DEFAULT-PROFILE");
  const size_t m = mark();
  eq_->currentPreset()->setSliderValue(0, 5);
  const SentMessage stored = first(m, 19, kSet);
  std::vector<std::u16string> profile;
  ASSERT_EQ(KW::readWideStringList(profile, 1, stored.payload.data(), stored.payload.size()), 0u);
  EXPECT_EQ(profile[0], u"DEFAULT-PROFILE");
  service_.setHook(nullptr);
}

// Requests name the service client's current profile; while the presets shown
// are another profile's (a switch on its way), no change is stored.
TEST_F(ProfilesModels, NoChangeIsStoredWhileAnotherProfilesPresetsAreShown) {
  startAndLoad();
  profiles_->cloneItem(QStringLiteral("SECOND"));
  ASSERT_TRUE(waitUntil([&] { return profiles_->count() == 2 && profiles_->name() == QStringLiteral("SECOND"); }));
  ASSERT_TRUE(waitUntil([&] { return eq_->valid() && eq_->profileId() == service_.currentProfileId(); }));
  settle();
  // The client names DEFAULT-PROFILE at once; the model shows SECOND until the
  // service's push has reached it.
  const size_t m = mark();
  dispatcher_->setCurrentUserProfileId(u"DEFAULT-PROFILE");
  eq_->currentPreset()->setSliderValue(0, 3);
  EXPECT_EQ(eq_->currentValues()[0], 0) << "an edit that was not stored is shown";
  EXPECT_FALSE(eq_->modified());
  eq_->cloneItem(QStringLiteral("X"));
  eq_->revertItem();
  eq_->setName(QStringLiteral("Y"));
  ASSERT_TRUE(waitUntil([&] { return eq_->profileId() == u"DEFAULT-PROFILE" && eq_->name() == QStringLiteral("FLAT"); }));
  settle();
  for (const auto& x : since(m, {19})) ADD_FAILURE() << "stored in the wrong profile: " << int(x.op);
  for (const auto& x : since(m, {8})) EXPECT_NE(x.payload, bands({3}));
  EXPECT_EQ(eq_->count(), 2);
}

// Another program storing a preset of the shown profile: the list is read again,
// so the next edit here starts from its values.
TEST_F(ProfilesModels, AnotherProgramsChangeIsShown) {
  startAndLoad();
  const std::u16string p = u"DEFAULT-PROFILE";
  eq_->currentPreset()->setSliderValue(0, 1);  // makes EQ-FLAT an edited copy
  ASSERT_TRUE(waitUntil([&] { return service_.received().size() > 0 && eq_->modified(); }));
  settle();
  const size_t m = mark();
  // The other program's Set 19: the service stores it and announces it.
  const KW::EqualizerPreset theirs = eqRecord(u"EQ-FLAT", u"FLAT", true, {1, 9});
  OtherProgram other(serverId_, p);
  ASSERT_TRUE(other.connected());
  other.dispatcher.subscribeEqualizerPresetChanges(true);
  other.dispatcher.updateEqualizerPreset(u"EQ-FLAT", theirs);
  ASSERT_TRUE(waitUntil([&] { return eq_->currentValues()[1] == 9; })) << "the other program's change was not shown";
  EXPECT_FALSE(since(m, {22}).empty());
  // Our next edit keeps their band.
  eq_->currentPreset()->setSliderValue(2, 2);
  ASSERT_TRUE(waitUntil([&] {
    const auto s = since(m, {19});
    return !s.empty() && s.back() == SentMessage{19, kSet, profileEq(p, eqRecord(u"EQ-FLAT", u"FLAT", true, {1, 9, 2}))};
  }));
}

// Another program removes the current user preset: row 0 is chosen through
// the service, so the service's current preset and the headset's bands are
// those the view shows.
TEST_F(ProfilesModels, AnotherProgramRemovingTheCurrentPresetSelectsRowZero) {
  startAndLoad();
  eq_->cloneItem(QStringLiteral("MINE"));
  ASSERT_TRUE(waitUntil([&] { return eq_->count() == 3 && eq_->name() == QStringLiteral("MINE") && !eq_->readOnly(); }));
  const std::u16string mine = eq_->currentPreset()->id();
  ASSERT_TRUE(waitUntil([&] { return service_.currentEqualizerPresetId() == mine; }));
  settle();
  const size_t m = mark();
  OtherProgram other(serverId_, u"DEFAULT-PROFILE");
  ASSERT_TRUE(other.connected());
  other.dispatcher.removeEqualizerPreset(mine);
  ASSERT_TRUE(waitUntil([&] { return eq_->count() == 2; })) << "the removal is not shown";
  const SentMessage pick = first(m, 21, kSet);
  std::vector<std::u16string> picked;
  ASSERT_EQ(KW::readWideStringList(picked, 2, pick.payload.data(), pick.payload.size()), 0u);
  EXPECT_EQ(picked[1], u"EQ-BASS");
  ASSERT_TRUE(waitUntil([&] { return service_.currentEqualizerPresetId() == u"EQ-BASS"; }));
  EXPECT_EQ(eq_->currentItemIndex(), 0);
  EXPECT_EQ(eq_->name(), QStringLiteral("BASS BOOST"));
  settle();
  const auto sent = since(m, {8});
  ASSERT_FALSE(sent.empty());
  std::vector<int16_t> shown;
  for (int v : eq_->currentValues()) shown.push_back(static_cast<int16_t>(v));
  EXPECT_EQ(sent.back().payload, bands(shown)) << "the headset plays another preset than the one shown";
}

// A change of ours that the service refuses brings no change notice: it must
// not make a later change of another program to the same preset look like our
// own echo, and the shown values go back to the stored ones.
TEST_F(ProfilesModels, ARefusedChangeLeavesNoEchoBehind) {
  startAndLoad();
  const std::u16string p = u"DEFAULT-PROFILE";
  std::atomic<bool> refused{false};
  service_.setHook([&](KW::testing::FakeService& svc, const KW::testing::FakeServiceMessage& msg) {
    if (msg.dataType != 19 || msg.op != kSet || refused.exchange(true)) return false;
    char bytes[12];
    KW::writeRequestError(KW::RequestError{5, 20, msg.dataType, msg.op, {0, 0}}, bytes);
    svc.sendTo(msg.clientId, 7, kSet, std::string(bytes, sizeof bytes));
    return true;
  });
  const size_t m = mark();
  eq_->currentPreset()->setSliderValue(0, 4);
  ASSERT_TRUE(waitUntil([&] { return refused.load(); }));
  ASSERT_TRUE(waitUntil([&] { return !since(m, {22}).empty() && eq_->currentValues()[0] == 0; }))
      << "the refused band is still shown";
  service_.setHook(nullptr);
  settle();

  OtherProgram other(serverId_, p);
  ASSERT_TRUE(other.connected());
  other.dispatcher.updateEqualizerPreset(u"EQ-FLAT", eqRecord(u"EQ-FLAT", u"FLAT", true, {0, 7}));
  ASSERT_TRUE(waitUntil([&] { return eq_->currentValues()[1] == 7; })) << "the other program's change was taken as ours";
}

}  // namespace
