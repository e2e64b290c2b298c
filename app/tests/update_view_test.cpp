// The software update button as the program shows it, driven by the real
// update manager's state.
#include <QJSValue>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>

#include "app/windows/qml_types.h"
#include "app/tests/app_fixture.h"

namespace {

class UpdateView : public sorellatest::AppFixture {};

TEST_F(UpdateView, TheButtonShowsTheOfferAndTheDownloadProgress) {
  QQmlApplicationEngine engine;
  sorella::registerQmlTypes();
  sorella::publishToQml(engine, *app_, qApp);
  // The text size the shell gives its views (Latin languages).
  engine.rootContext()->setContextProperty(QStringLiteral("basicFontPixelSize"), 10);
  QQmlComponent c(&engine, QUrl(QStringLiteral("qrc:/qml/SoftwareUpdateButton.qml")));
  std::unique_ptr<QObject> view(c.create());
  ASSERT_TRUE(view) << c.errorString().toStdString();
  auto* button = view->findChild<QQuickItem*>(QStringLiteral("swUpdateButton"));
  auto* version = view->findChild<QObject*>(QStringLiteral("swVersionLabel"));
  ASSERT_TRUE(button && version);
  EXPECT_EQ(version->property("text").toString(), QStringLiteral("VERSION: 1.4.7.861"));

  auto* manager = app_->updateManagerProperty().get();
  using State = UpdateManagerProperty::UpdateState;
  manager->setSwUpdateState(State::UPDATE_NOT_AVAILABLE);
  EXPECT_FALSE(button->isVisible());

  manager->setSwUpdateState(State::UPDATE_AVAILABLE);
  EXPECT_TRUE(button->isVisible());
  EXPECT_EQ(button->property("text").toString(), QStringLiteral("INSTALL UPDATE"));

  manager->setSwUpdateState(State::UPDATE_DOWNLOADING);
  for (int percent : {0, 42, 100}) {
    ASSERT_TRUE(QMetaObject::invokeMethod(manager, "onSwUpdateProgressChanged", Q_ARG(qlonglong, 0),
                                          Q_ARG(qlonglong, percent)));
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("DOWNLOADING %1%").arg(percent));
    // Shown whole beside the CANCEL box, not cut short.
    auto* label = button->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->property("truncated").toBool()) << percent << " w=" << label->width() << " cw="
        << label->property("contentWidth").toDouble() << " px=" << label->property("font").value<QFont>().pixelSize();
  }
  manager->setSwUpdateState(State::DOWNLOAD_ERROR);
  EXPECT_EQ(button->property("text").toString(), QStringLiteral("NETWORK ERROR"));

  // A click takes the manager's next step: after an error, the offer again.
  QJSValue clicked = button->property("onClickedAction").value<QJSValue>();
  ASSERT_TRUE(clicked.isCallable());
  clicked.call();
  EXPECT_EQ(manager->swUpdateState(), State::UPDATE_AVAILABLE);
  EXPECT_EQ(button->property("text").toString(), QStringLiteral("INSTALL UPDATE"));
}

}  // namespace
