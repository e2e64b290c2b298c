// The interface languages: defaults from the user's language, the service's
// answers, live retranslation, and what QML can and cannot reach.
#include <QQmlApplicationEngine>
#include <QQmlComponent>

#include "app/windows/qml_types.h"
#include "app/tests/app_fixture.h"

namespace {

using sorellatest::AppFixture;
using sorellatest::waitUntil;

// Lookup is an exact, case-sensitive match on the language code. A code that isn't listed gives
// -1, which is not a valid row.
int rowOf(const LocalizationModel& m, const char* code) {
  for (int i = 0; i < m.count(); ++i)
    if (m.codeAt(i) == QLatin1String(code)) return i;
  return -1;
}

TEST(Localization, ListAndDefaults) {
  LocalizationModel m;
  ASSERT_EQ(m.count(), 20);
  EXPECT_EQ(m.data(m.index(0), LocalizationModel::kNameRole).toString(), QStringLiteral("English"));
  // 257 is Qt::UserRole + 1, written as a number so that renumbering the role shows up here.
  EXPECT_EQ(m.roleNames().value(257), QByteArray("name"));
  // Valid rows are 0 to 19, so row 25 must give an invalid QVariant.
  EXPECT_FALSE(m.data(m.index(25), LocalizationModel::kNameRole).isValid());
  // Collated after English: "Bahasa Indonesia" comes before "Dansk" in every Latin locale.
  EXPECT_LT(rowOf(m, "id"), rowOf(m, "da"));

  // `ui` is a Windows language identifier: the low 10 bits hold the primary language, the bits
  // above them the sublanguage. 1046 is 0x0416, primary 0x16, which is enough to pick "pt". The
  // Chinese entries all share primary 0x04, so there the sublanguage has to decide: 0x1004 gives
  // "zh-cn", 0x0C04 gives "zh-tw".
  struct Case {
    uint16_t ui;
    const char* code;
  };
  const Case cases[] = {{0x0407, "de"}, {1046, "pt"} /* pt-BR by its primary language */,
                        {0x0405, "en"} /* Czech: not offered */, {0x0404, "zh-tw"}, {0x0C04, "zh-tw"},
                        {0x1404, "zh-tw"}, {0x1004, "zh-cn"}, {0x7C04, "zh-tw"}, {0, "en"}};
  // Codes are compared instead of row numbers because the order of rows comes from collation.
  for (const Case& c : cases) EXPECT_EQ(m.codeAt(m.defaultLanguageRow(c.ui)), QLatin1String(c.code)) << c.ui;

  // Both separators are accepted and an encoding suffix is dropped. A bare language gets the
  // default sublanguage, so "sv" becomes 0x0400 + 0x1D = 0x041D, while "de-AT" keeps its own:
  // 0x0C00 + 0x07. An unknown language yields 0.
  EXPECT_EQ(LocalizationModel::languageIdOf(QStringLiteral("pt_BR.UTF-8")), 0x0416);
  EXPECT_EQ(LocalizationModel::languageIdOf(QStringLiteral("zh-TW")), 0x0404);
  EXPECT_EQ(LocalizationModel::languageIdOf(QStringLiteral("de-AT")), 0x0C07);
  EXPECT_EQ(LocalizationModel::languageIdOf(QStringLiteral("sv")), 0x041D);
  EXPECT_EQ(LocalizationModel::languageIdOf(QStringLiteral("xx")), 0);

  // Nothing can be set before the engine is there.
  EXPECT_FALSE(m.setCurrentItemIndex(1, false));
  EXPECT_EQ(m.currentLanguageId(), LocalizationModel::EnglishLang);
}

class Translations : public AppFixture {
 protected:
  Translations() : AppFixture(0x1F48, false) {}
};

TEST_F(Translations, QmlTextsFollowTheLanguageLive) {
  QQmlApplicationEngine engine;
  sorella::registerQmlTypes();
  // The QML text below imports Sorella 1.0 and reads currentApp, so registration and publishing
  // have to come before it is loaded.
  sorella::publishToQml(engine, *app_, qApp);
  auto loc = app_->localizationModel();
  loc->setEngine(&engine);
  EXPECT_EQ(loc->currentLanguageId(), LocalizationModel::EnglishLang);

  QQmlComponent c(&engine);
  // qsTr takes its translation context from the base name of the document's URL. The URL passed
  // with this inline text therefore makes the lookup use the context "BatteryIndicator"; no such
  // file has to exist.
  c.setData("import QtQuick 2.12\nimport Sorella 1.0\n"
            "QtObject { property string battery: qsTr(\"BATTERY LOW\"); property bool debug: DEBUG_BUILD;"
            " property bool tray: currentApp.isTraySrartup; property int ring: LightingPresetModel.Ring;"
            " property int evrin: DevModel.ModelVelmoraEvrin }",
            QUrl::fromLocalFile(QStringLiteral("/qml/BatteryIndicator.qml")));
  std::unique_ptr<QObject> o(c.create());
  ASSERT_TRUE(o) << c.errorString().toStdString();
  EXPECT_EQ(o->property("battery").toString(), QStringLiteral("BATTERY LOW"));
  EXPECT_FALSE(o->property("debug").toBool());
  EXPECT_FALSE(o->property("tray").toBool());
  EXPECT_EQ(o->property("ring").toInt(), 1);
  EXPECT_EQ(o->property("evrin").toInt(), 4);

  ASSERT_TRUE(loc->setCurrentItemIndex(rowOf(*loc, "de"), false));
  // `o` is still the object created under English: its binding must be evaluated again by the
  // language switch, without the view being rebuilt.
  EXPECT_EQ(o->property("battery").toString(), QStringLiteral("AKKU SCHWACH"));
  EXPECT_EQ(loc->currentLanguageId(), LocalizationModel::GermanLang);
  ASSERT_TRUE(loc->setCurrentItemIndex(rowOf(*loc, "en"), false));
  EXPECT_EQ(o->property("battery").toString(), QStringLiteral("BATTERY LOW"));
  // One past the last row, 19, must be refused.
  EXPECT_FALSE(loc->setCurrentItemIndex(20));

  // Types that only expose enumerations cannot be made by a view.
  for (const char* type : {"LightingPresetModel", "TypeName", "UpdateManagerProperty", "LocalizationModel"}) {
    // For an uncreatable type create() returns null, and the reason given at registration appears
    // in errorString().
    QQmlComponent bad(&engine);
    bad.setData(QByteArray("import Sorella 1.0\n") + type + " {}", QUrl());
    std::unique_ptr<QObject> made(bad.create());
    EXPECT_FALSE(made) << type;
    if (QByteArray(type) == "LightingPresetModel") {
      EXPECT_TRUE(bad.errorString().contains(QStringLiteral("Used to expose LightingPresetModel.Zone only")))
          << bad.errorString().toStdString();
    }
  }
}

TEST_F(Translations, ServiceAnswersAndErrors) {
  startApp();
  QQmlEngine engine;
  auto loc = app_->localizationModel();
  loc->setEngine(&engine);
  QSignalSpy profile(loc.get(), &LocalizationModel::profileReceived);
  // The count runs on over the whole test, so each case compares it with the value taken just
  // before its answer.
  auto setsOf27 = [&] { return countReceived(27, 2); };

  struct Case {
    const char16_t* answer;  // null: a service error for the query
    const char* shown;
    bool stored;
  };
  // Order matters, since each case starts from the language the previous one left. The second "de"
  // finds German already current, and the error case finds English current yet still expects a
  // store.
  const Case cases[] = {
      {u"de", "de", false},
      {u"de", "de", false},  // already current: only settles the splash
      {u"cs", "en", true},   // not offered: the default, stored
      {nullptr, "en", true},
  };
  for (const Case& c : cases) {
    profile.clear();
    const size_t stores = setsOf27();
    if (c.answer)
      loc->updateLanguage(c.answer);
    else
      app_->callbacks().onErrorReceived(27, 1, 5, 20);
    // One profileReceived is expected for every answer, even when the language does not change or
    // the query failed.
    ASSERT_TRUE(waitUntil([&] { return profile.count() == 1; }));
    EXPECT_EQ(loc->codeAt(loc->currentItemIndex()), QLatin1String(c.shown));
    if (c.stored) {
      ASSERT_TRUE(waitUntil([&] { return setsOf27() == stores + 1; }));
    } else {
      // A store that must not happen can't be waited for, so time is allowed to pass before
      // checking that the count stayed the same.
      settle(100);
      EXPECT_EQ(setsOf27(), stores);
    }
  }
}

}  // namespace
