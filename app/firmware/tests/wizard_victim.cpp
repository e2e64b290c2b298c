// wizard-victim: a program that runs the firmware wizard into an update on the
// updater given (its mode from the environment) and then just goes on, so
// that a test can kill it or stop it in the middle of the update. It ends
// through its quit path on SIGTERM, as the desktop program does.
// Usage: wizard-victim UPDATER PACKAGE [evrin]
//   a Belk's codec chip by default; with "evrin", an Evrin's Bluetooth chip.
#include <QCoreApplication>

#include <cstdio>
#include <cstring>

#include "app/firmware/firmware_update_controller.h"
#include "app/program/quit_signals.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const bool evrin = argc > 3 && std::strcmp(argv[3], "evrin") == 0;
  QCoreApplication app(argc, argv);
  sorella::QuitSignals quitSignals;
  if (!quitSignals.install()) return 3;
  QObject::connect(&quitSignals, &sorella::QuitSignals::quitRequested, &app, [] { QCoreApplication::quit(); });
  FirmwareWizardEnvironment env;
  env.powerStatus = [](PowerState& s) {
    s = PowerState{};
    return true;
  };
  env.updaterPath = argv[1];
  FirmwareUpdateController wizard(std::move(env));
  KW::DeviceInfo headset;
  headset.id = 1;
  headset.vendorId = 0x0ECB;
  headset.productId = evrin ? 0x1F48 : 0x1F4C;
  headset.setName(evrin ? u"Velmora Evrin" : u"Velmora Belk");
  headset.setSerialNumber(evrin ? u"SIM-EVRIN" : u"SN-KILL");
  wizard.onUmSetDeviceInfo(headset);
  // The Evrin's Bluetooth chip is IC4 of its report; only it is behind.
  wizard.onUmFwVersionString(evrin ? QStringLiteral("0.0.0.0/2.0.0.0/0.0.0.0/1.0.0.0")
                                   : QStringLiteral("1.0.0.0/0.0.0.0/0.0.0.0/0.0.0.0"),
                             evrin ? QStringLiteral("0.0.0.0/2.0.0.0/0.0.0.0/2.0.0.0")
                                   : QStringLiteral("2.0.0.0/0.0.0.0/0.0.0.0/0.0.0.0"));
  wizard.onInstallButtonClicked();
  wizard.onDialogButtonClicked(true);
  wizard.onUmFwDescrDownloadCompleted();
  wizard.onUmFwDownloadCompleted(QString::fromLocal8Bit(argv[2]));
  std::printf("updating: %d\n", int(wizard.fwUpdateDialog()));
  std::fflush(stdout);
  return app.exec();
}
