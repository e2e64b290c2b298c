// The profile and equalizer views over the real models and the fake service:
// which buttons a selector shows in each state, what typing and the duplicate
// button put into the name field, and what the band sliders store. The views
// read the shell's colours, font and controls by name, so they are made inside
// the shell's root, as in the program. With KW_SCREENSHOT_DIR set, the views
// are also drawn into that folder.
#include <QApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdlib>

#include "app/windows/qml_types.h"
#include "app/tests/app_fixture.h"

namespace {

using sorellatest::AppFixture;
using sorellatest::waitUntil;

class Views : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    static bool registered = false;
    if (!registered) {
      sorella::registerQmlTypes();
      registered = true;
    }
    profiles_ = app_->userProfilesModel().get();
    eq_ = profiles_->equalizerPresetsModel();
    engine_ = std::make_unique<QQmlEngine>();
    QObject::connect(engine_.get(), &QQmlEngine::warnings, [](const QList<QQmlError>& list) {
      for (const auto& e : list) ADD_FAILURE() << e.toString().toStdString();
    });
    sorella::publishToQml(*engine_, *app_, qobject_cast<QApplication*>(QCoreApplication::instance()));
    QQmlComponent shell(engine_.get(), QUrl(QStringLiteral("qrc:/qml/ShellRoot.qml")));
    shell_.reset(shell.create());
    ASSERT_TRUE(shell_) << shell.errorString().toStdString();
    context_ = std::make_unique<QQmlContext>(engine_->rootContext());
    context_->setContextObject(shell_.get());
    window_ = std::make_unique<QQuickWindow>();
    window_->resize(820, 460);
    window_->setColor(QColor(0x10, 0x14, 0x18));
    window_->show();
    startApp();
    ASSERT_TRUE(waitUntil([&] { return profiles_->valid() && eq_->valid() && eq_->name() == QStringLiteral("FLAT"); }));
    settle();
  }
  void TearDown() override {
    for (QObject* o : created_) delete o;
    created_.clear();
    window_.reset();
    context_.reset();
    shell_.reset();
    engine_.reset();
    AppFixture::TearDown();
  }

  QQuickItem* load(const char* file, const QVariantMap& properties = {}) {
    QQmlComponent component(engine_.get(), QUrl(QStringLiteral("qrc:/qml/") + QLatin1String(file)));
    QObject* o = component.beginCreate(context_.get());
    EXPECT_TRUE(o) << component.errorString().toStdString();
    if (!o) return nullptr;
    for (auto it = properties.begin(); it != properties.end(); ++it) o->setProperty(it.key().toUtf8(), it.value());
    auto item = qobject_cast<QQuickItem*>(o);
    item->setParentItem(window_->contentItem());
    component.completeCreate();
    created_.push_back(o);
    return item;
  }

  // Repeaters' items are found through the item tree, not the object tree.
  static QQuickItem* item(QQuickItem* root, const QString& name) {
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
      if (QQuickItem* found = item(child, name)) return found;
    return nullptr;
  }
  static bool shown(QQuickItem* root, const char* name) {
    auto item = root->findChild<QQuickItem*>(QLatin1String(name));
    EXPECT_TRUE(item) << name;
    return item && item->isVisible();
  }
  // cancel, duplicate, save, edit, confirm, revert
  static std::string buttons(QQuickItem* s) {
    std::string out;
    for (const char* b : {"cancelButton", "duplicateButton", "saveButton", "editButton", "confirmButton", "revertButton"})
      out += shown(s, b) ? '1' : '0';
    return out;
  }
  static QString selection(QQuickItem* s) {
    return s->findChild<QQuickItem*>(QStringLiteral("selectionText"))->property("text").toString();
  }

  void screenshot(const char* name) {
    const char* dir = std::getenv("KW_SCREENSHOT_DIR");
    if (!dir) return;
    settle(400);
    window_->grabWindow().save(QString::fromUtf8(dir) + QLatin1Char('/') + QLatin1String(name));
  }

  UserProfilesModel* profiles_ = nullptr;
  EqualizerPresetsModel* eq_ = nullptr;
  std::unique_ptr<QQmlEngine> engine_;
  std::unique_ptr<QObject> shell_;
  std::unique_ptr<QQmlContext> context_;
  std::unique_ptr<QQuickWindow> window_;
  std::vector<QObject*> created_;
};

TEST_F(Views, PresetSelectorButtonsFollowThePresetsState) {
  QQuickItem* s = load("UserPresetSelector.qml", {{"profileView", false}});
  ASSERT_TRUE(s);
  s->setProperty("model", QVariant::fromValue<QObject*>(eq_));
  s->setProperty("y", 20);
  settle();
  // An untouched factory preset: duplicate only.
  EXPECT_EQ(buttons(s), "010000");
  EXPECT_EQ(selection(s), QStringLiteral("FLAT"));

  // Edited factory preset: revert, no save, and the mark.
  eq_->currentPreset()->setSliderValue(0, 6);
  settle();
  EXPECT_EQ(buttons(s), "010001");
  EXPECT_EQ(selection(s), QStringLiteral("FLAT *"));

  // A copy of it: an editable preset; edited, it offers save and revert.
  eq_->cloneItem(QStringLiteral("ROCK"));
  ASSERT_TRUE(waitUntil([&] { return eq_->count() == 3; }));
  settle();
  EXPECT_EQ(buttons(s), "010100");
  eq_->currentPreset()->setSliderValue(1, 6);
  settle();
  EXPECT_EQ(buttons(s), "011101");
  EXPECT_EQ(selection(s), QStringLiteral("ROCK *"));
  screenshot("selector-edited-user-preset.png");

  // The save button stores and clears the mark.
  QMetaObject::invokeMethod(s, "saveItem", Q_ARG(QVariant, 0));
  eq_->setModified(false);
  settle();
  EXPECT_EQ(buttons(s), "010100");
}

TEST_F(Views, NameFieldTypingProposalsAndExistingNames) {
  QQuickItem* s = load("UserPresetSelector.qml", {{"profileView", false}});
  ASSERT_TRUE(s);
  s->setProperty("model", QVariant::fromValue<QObject*>(eq_));
  settle();
  auto field = s->findChild<QQuickItem*>(QStringLiteral("nameField"));
  ASSERT_TRUE(field);

  // Duplicate proposes the first free number and opens the edit.
  QMetaObject::invokeMethod(s, "duplicateItem", Q_ARG(QVariant, 0));
  settle();
  EXPECT_TRUE(s->property("editMode").toBool());
  EXPECT_EQ(field->property("text").toString(), QStringLiteral("FLAT(1)"));
  EXPECT_EQ(buttons(s), "100010");

  // Typing is upper-cased; an existing name hides confirm and shows the message.
  field->setProperty("text", QStringLiteral("bass boost"));
  settle();
  EXPECT_EQ(field->property("text").toString(), QStringLiteral("BASS BOOST"));
  EXPECT_TRUE(s->property("nameExists").toBool());
  EXPECT_FALSE(shown(s, "confirmButton"));
  EXPECT_TRUE(shown(s, "nameExistsMessage"));
  screenshot("selector-name-exists.png");

  // Blanks at either end and an empty name hide confirm as well.
  for (const char* bad : {" ROCK", "ROCK ", ""}) {
    field->setProperty("text", QString::fromLatin1(bad));
    settle(30);
    EXPECT_FALSE(shown(s, "confirmButton")) << '"' << bad << '"';
  }
  field->setProperty("text", QStringLiteral("ROCK"));
  settle(30);
  EXPECT_TRUE(shown(s, "confirmButton"));

  // A list arriving during the edit ends it without applying.
  eq_->onEqualizerPresetsReceived(eq_->profileId(), {[] {
                                    KW::EqualizerPreset r;
                                    KW::setFieldText(r.id, u"EQ-FLAT~");
                                    KW::setFieldText(r.Name, u"FLAT");
                                    r.Preloaded = 1;
                                    return r;
                                  }()});
  settle(30);
  EXPECT_FALSE(s->property("editMode").toBool());
  EXPECT_EQ(eq_->count(), 1);

  // Confirming a copy asks the model for it under the typed name.
  QMetaObject::invokeMethod(s, "duplicateItem", Q_ARG(QVariant, 0));
  field->setProperty("text", QStringLiteral("mine "));
  QMetaObject::invokeMethod(s, "finishEditing", Q_ARG(QVariant, true));
  ASSERT_TRUE(waitUntil([&] { return eq_->name() == QStringLiteral("MINE"); }));
}

TEST_F(Views, ProfileSelectorNeverOffersSaveOrRevert) {
  QQuickItem* s = load("UserPresetSelector.qml");
  ASSERT_TRUE(s);
  s->setProperty("model", QVariant::fromValue<QObject*>(profiles_));
  settle();
  EXPECT_EQ(buttons(s), "010000");  // the factory profile: no rename
  profiles_->setModified(true);
  settle();
  EXPECT_EQ(buttons(s), "010000");
  EXPECT_EQ(selection(s), QStringLiteral("DEFAULT"));

  // Four copies fill the list: no duplicate; the copy is editable.
  for (int i = 1; i <= 4; ++i) {
    profiles_->cloneItem(QStringLiteral("P%1").arg(i));
    ASSERT_TRUE(waitUntil([&] { return profiles_->count() == i + 1; }));
  }
  ASSERT_TRUE(waitUntil([&] { return profiles_->name() == QStringLiteral("P4"); }));
  settle();
  EXPECT_EQ(buttons(s), "000100");
  EXPECT_EQ(selection(s), QStringLiteral("P4"));
}

TEST_F(Views, EqualizerSlidersStoreEveryWholeStep) {
  QQuickItem* view = load("EqualizerView.qml");
  ASSERT_TRUE(view);
  settle();
  auto band = item(view, QStringLiteral("band2"));
  ASSERT_TRUE(band);
  EXPECT_EQ(band->property("value").toInt(), 0);
  QSignalSpy stored(eq_->currentPreset(), &EqualizerPreset::sliderValuesChanged);
  for (int i = 0; i < 3; ++i) QMetaObject::invokeMethod(band, "increase");
  EXPECT_EQ(stored.size(), 3);
  EXPECT_EQ(eq_->currentValues()[2], 3);
  EXPECT_TRUE(eq_->modified());
  // Back to a stored value of another preset: the sliders follow the preset.
  ASSERT_TRUE(eq_->setCurrentItemIndex(0));
  settle();
  EXPECT_EQ(band->property("value").toInt(), 6);
  const std::pair<int, const char*> texts[] = {{5, "+05"}, {-3, "-03"}, {0, "00"}, {12, "+12"}};
  for (const auto& [v, text] : texts) {
    QVariant out;
    QMetaObject::invokeMethod(band, "valueText", Q_RETURN_ARG(QVariant, out), Q_ARG(QVariant, v));
    EXPECT_EQ(out.toString(), QString::fromLatin1(text));
  }
  screenshot("equalizer-view.png");
  QMetaObject::invokeMethod(view->findChild<QQuickItem*>(QStringLiteral("equalizerSelector")), "openPopup");
  screenshot("equalizer-view-list.png");
}

TEST_F(Views, CompactPreviewFollowsTheCurrentPreset) {
  QQmlComponent component(engine_.get());
  component.setData(R"(
      import QtQuick 2.12
      Item {
          width: 820; height: 460
          UserPresetSelector { objectName: "profiles"; x: 40; y: 10; width: 540; model: userProfilesModel }
          EqualizerView { y: 40 }
          UserPresetPreviewCompact {
              objectName: "preview"; x: 620; y: 360; isEqualiser: true
              previewCanvas: Component {
                  EqualizerPresetDelegate { model: equalizerPresetsModel; usedInListView: false; width: 160 }
              }
          }
      })",
                    QUrl(QStringLiteral("qrc:/qml/Page.qml")));
  QObject* o = component.create(context_.get());
  ASSERT_TRUE(o) << component.errorString().toStdString();
  created_.push_back(o);
  auto page = qobject_cast<QQuickItem*>(o);
  page->setParentItem(window_->contentItem());
  settle();
  QQuickItem* preview = item(page, QStringLiteral("preview"));
  ASSERT_TRUE(preview);
  QQuickItem* text = item(preview, QStringLiteral("currentText"));
  EXPECT_EQ(text->property("text").toString(), QStringLiteral("FLAT"));
  eq_->currentPreset()->setSliderValue(0, 9);
  eq_->currentPreset()->setSliderValue(4, -6);
  settle();
  EXPECT_EQ(text->property("text").toString(), QStringLiteral("FLAT *"));
  ASSERT_TRUE(eq_->setCurrentItemIndex(0));
  settle();
  EXPECT_EQ(text->property("text").toString(), QStringLiteral("BASS BOOST"));
  EXPECT_EQ(preview->property("currentActiveIndex").toInt(), 0);
  ASSERT_TRUE(eq_->setCurrentItemIndex(1));
  settle();
  EXPECT_EQ(preview->property("currentActiveIndex").toInt(), 1);
  screenshot("profile-and-equalizer-page.png");
}

TEST_F(Views, DeleteNeedsConfirmationAndSparesFactoryAndLastRows) {
  QQmlComponent component(engine_.get());
  component.setData(R"(
      import QtQuick 2.12
      ListView {
          width: 400; height: 100
          property var removed: []
          model: ListModel {
              ListElement { name: "FACTORY"; readOnly: true; modified: false }
              ListElement { name: "MINE"; readOnly: false; modified: true }
          }
          delegate: UserProfileDelegate {
              objectName: "row" + index
              width: 400
              highlighted: true
              function removeItem(i) { removed = removed.concat([i]) }
          }
      })",
                    QUrl(QStringLiteral("qrc:/qml/DeleteTest.qml")));
  QObject* o = component.create(context_.get());
  ASSERT_TRUE(o) << component.errorString().toStdString();
  created_.push_back(o);
  auto list = qobject_cast<QQuickItem*>(o);
  list->setParentItem(window_->contentItem());
  settle();
  QQuickItem* factory = item(list, QStringLiteral("row0"));
  QQuickItem* mine = item(list, QStringLiteral("row1"));
  ASSERT_TRUE(factory && mine);
  EXPECT_FALSE(factory->property("trashVisible").toBool());
  EXPECT_TRUE(mine->property("trashVisible").toBool());
  EXPECT_EQ(item(mine, QStringLiteral("rowText"))->property("text").toString(), QStringLiteral("MINE *"));
  mine->setProperty("itemIsNotLast", false);
  EXPECT_FALSE(mine->property("trashVisible").toBool());
  mine->setProperty("itemIsNotLast", true);

  // The trash asks first; cancel removes nothing, confirm removes the row.
  mine->setProperty("deleteDialogVisible", true);
  settle(30);
  EXPECT_FALSE(mine->property("trashVisible").toBool());
  QQuickItem* cancel = item(mine, QStringLiteral("cancelDelete"));
  QQuickItem* confirm = item(mine, QStringLiteral("confirmDelete"));
  ASSERT_TRUE(cancel && confirm);
  EXPECT_TRUE(confirm->isVisible());
  EXPECT_EQ(confirm->width(), 80);
  EXPECT_EQ(cancel->width(), 50);
  QTest::mouseClick(window_.get(), Qt::LeftButton, {}, cancel->mapToScene(QPointF(10, 10)).toPoint());
  settle(30);
  EXPECT_FALSE(mine->property("deleteDialogVisible").toBool());
  EXPECT_TRUE(o->property("removed").toList().isEmpty());
  mine->setProperty("deleteDialogVisible", true);
  settle(30);
  QTest::mouseClick(window_.get(), Qt::LeftButton, {}, confirm->mapToScene(QPointF(10, 10)).toPoint());
  settle(30);
  EXPECT_EQ(o->property("removed").toList(), QVariantList({1}));
}

}  // namespace
