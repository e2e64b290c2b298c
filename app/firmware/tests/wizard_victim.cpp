// wizard-victim: a program that runs the firmware wizard into a Belk update on
// the updater given (its mode from the environment) and then just goes on, so
// that a test can kill it in the middle of the update.
// Usage: wizard-victim UPDATER PACKAGE
#include <QCoreApplication>

#include <cstdio>

#include "app/firmware/firmware_update_controller.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  QCoreApplication app(argc, argv);
  FirmwareWizardEnvironment env;
  env.powerStatus = [](PowerState& s) {
    s = PowerState{};
    return true;
  };
  env.updaterPath = argv[1];
  FirmwareUpdateController wizard(std::move(env));
  KW::DeviceInfo belk;
  belk.id = 1;
  belk.vendorId = 0x0ECB;
  belk.productId = 0x1F4C;
  belk.setName(u"Velmora Belk");
  belk.setSerialNumber(u"SN-KILL");
  wizard.onUmSetDeviceInfo(belk);
  wizard.onUmFwVersionString(QStringLiteral("1.0.0.0/0.0.0.0/0.0.0.0/0.0.0.0"),
                             QStringLiteral("2.0.0.0/0.0.0.0/0.0.0.0/0.0.0.0"));
  wizard.onInstallButtonClicked();
  wizard.onDialogButtonClicked(true);
  wizard.onUmFwDescrDownloadCompleted();
  wizard.onUmFwDownloadCompleted(QString::fromLocal8Bit(argv[2]));
  std::printf("updating: %d\n", int(wizard.fwUpdateDialog()));
  std::fflush(stdout);
  return app.exec();
}
