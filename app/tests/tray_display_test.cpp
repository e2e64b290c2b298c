// The program's tray icon in a real tray host on the display: the update
// notices the update front end signals come up as the icon's balloons, with
// their exact title and texts, and only while the icon is in the tray (the
// software notice waits for the icon, the firmware notice does not).
#include <QApplication>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QWidget>

#include "app/tests/app_fixture.h"
#include "app/tests/tray_host.h"
#include "app/update/update_manager.h"
#include "app/windows/window_helpers.h"

namespace {

// The texts of the balloon on the screen: its title first; empty when none is.
QStringList balloonTexts() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || !w->inherits("QBalloonTip")) continue;
    QStringList texts;
    for (QLabel* label : w->findChildren<QLabel*>())
      if (!label->text().isEmpty()) texts << label->text();
    return texts;
  }
  return {};
}

const QString kTitle = QStringLiteral("KAV Velmorine");
const QString kSoftware = QStringLiteral(
    "A new version of the app is available. Please open the app and navigate to SYSTEM SOFTWARE tab to update it.");
const QString kFirmware = QStringLiteral(
    "A new software for your device is available.  Please open the app and navigate to SYSTEM SOFTWARE tab to "
    "update it.");

class TrayOnDisplay : public sorellatest::AppFixture {};

TEST_F(TrayOnDisplay, UpdateNoticesAreTheIconsBalloonsWhileItIsInTheTray) {
  ASSERT_NO_FATAL_FAILURE(startApp());  // wires the update front end to the icon
  sorellatest::TrayHost host;
  ASSERT_TRUE(host.waitReady()) << "the tray host did not come up";
  ASSERT_TRUE(sorellatest::waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 60000))
      << "the display has a tray host, but the program sees no tray";
  std::shared_ptr<SystemTrayIconProperty> tray = app_->systemTrayIconProperty();
  std::shared_ptr<UpdateManagerProperty> update = app_->updateManagerProperty();
  QSystemTrayIcon& icon = tray->icon();

  tray->show();
  ASSERT_TRUE(sorellatest::waitUntil([&] { return icon.geometry().isValid(); }, 60000)) << "the icon is not embedded";
  ASSERT_TRUE(balloonTexts().isEmpty());

  struct Step {
    const char* name;
    std::function<void()> act;
    QStringList shown;  // the balloon's title and text afterwards; empty: none
  };
  const Step steps[] = {
      {"software notice, icon in the tray", [&] { emit update->signalSwUpdateAvailable(); }, {kTitle, kSoftware}},
      {"firmware notice, icon in the tray", [&] { emit update->signalFwUpdateAvailable(); }, {kTitle, kFirmware}},
      {"the icon leaves the tray", [&] { tray->hide(); }, {}},
      {"firmware notice without the icon", [&] { emit update->signalFwUpdateAvailable(); }, {}},
      {"software notice without the icon", [&] { emit update->signalSwUpdateAvailable(); }, {}},
      {"the icon back: the software notice it kept", [&] { tray->show(); }, {kTitle, kSoftware}},
  };
  for (const Step& step : steps) {
    step.act();
    if (step.shown.isEmpty()) {
      EXPECT_TRUE(balloonTexts().isEmpty()) << step.name << ": " << balloonTexts().join(QLatin1Char('|')).toStdString();
    } else {
      // The balloon of a returning icon comes once the tray has taken it.
      EXPECT_TRUE(sorellatest::waitUntil([&] { return balloonTexts() == step.shown; }, 30000))
          << step.name << ": " << balloonTexts().join(QLatin1Char('|')).toStdString();
    }
  }
  tray->hide();
}

}  // namespace
