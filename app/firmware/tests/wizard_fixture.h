// A wizard on the fake updater with short waits, a power supply the test sets,
// and a record of what it asked of the program around it.
#pragma once

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "app/firmware/firmware_update_controller.h"
#include "app/firmware/tests/firmware_fixture.h"
#include "app/firmware/update_state.h"
#include "platform/text.h"

namespace fwtest {

using Dialog = FirmwareUpdateController::FwUpdateDialogs;
using Dialogs = std::vector<Dialog>;

inline KW::DeviceInfo headset(uint16_t pid, const char16_t* serial = u"SN-1", uint16_t vid = 0x0ECB) {
  KW::DeviceInfo d;
  d.id = 1;
  d.vendorId = vid;
  d.productId = pid;
  d.setName(u"Velmora");
  d.setSerialNumber(serial);
  return d;
}

class WizardFixture : public FirmwareFixture {
 protected:
  void SetUp() override {
    FirmwareFixture::SetUp();
    removeUpdateState();
    package = root + "/package.img";
    std::ofstream(package) << "firmware package";
    makeWizard();
  }
  void TearDown() override {
    wizard.reset();
    removeUpdateState();
    FirmwareFixture::TearDown();
  }

  void makeWizard(const std::string& updater = FAKE_UPDATER_PATH, int silenceMs = 5000) {
    FirmwareWizardEnvironment env;
    env.powerStatus = [this](PowerState& s) {
      s = power;
      return powerReadable;
    };
    env.rebootDevice = [this] { ++reboots; };
    env.runExternalCommand = [this](const KW::ExternalCmd& c) { commands.push_back(kwplat::toUtf8(c.File)); };
    env.updaterPath = updater;
    if (devices) env.devices = [this] { return devices; };
    env.programFolder = QStringLiteral("/opt/velmorine");
    env.countdownMs = countdownMs;
    env.powerRecheckMs = 30;
    env.postUpdateWaitMs = 50;
    // Far above the exit grace: on a loaded machine an updater that ends at once
    // may take more than a second to start and end, and its end must be seen
    // as an end, not as silence.
    env.updaterSilenceMs = silenceMs;
    env.updaterExitGraceMs = 300;
    wizard = std::make_unique<FirmwareUpdateController>(std::move(env));
    dialogs.clear();
    QObject::connect(wizard.get(), &FirmwareUpdateController::fwUpdateDialogChanged, [this] {
      if (dialogs.empty() || dialogs.back() != wizard->fwUpdateDialog()) dialogs.push_back(wizard->fwUpdateDialog());
    });
    done = std::make_unique<QSignalSpy>(wizard.get(), &FirmwareUpdateController::fwUpdateDialogDone);
    checks = std::make_unique<QSignalSpy>(wizard.get(), &FirmwareUpdateController::forceCheckFwUpdate);
    downloads = std::make_unique<QSignalSpy>(wizard.get(), &FirmwareUpdateController::startFwDownload);
    stops = std::make_unique<QSignalSpy>(wizard.get(), &FirmwareUpdateController::stopFwDownload);
  }

  bool waitDialog(Dialog d, int ms = 60000) {
    return QTest::qWaitFor([&] { return wizard->fwUpdateDialog() == d; }, ms);
  }

  // The device as the update manager reports it, with installed and offered versions.
  void connectDevice(const KW::DeviceInfo& d, const QString& installed, const QString& offered) {
    wizard->onUmSetDeviceInfo(d);
    wizard->onUmFwVersionString(installed, offered);
  }

  // The update manager's answers to a download the wizard asked for.
  void deliverPackage() {
    wizard->onUmFwDescrDownloadCompleted();
    wizard->onUmFwDownloadProgress(50);
    wizard->onUmFwDownloadCompleted(QString::fromStdString(package));
  }

  std::string package;
  int countdownMs = 400;
  // The device platform whose cable arrivals the wizard watches; none: the
  // test reports them itself.
  std::shared_ptr<kwplat::DeviceBackend> devices;
  PowerState power;
  bool powerReadable = true;
  int reboots = 0;
  std::vector<std::string> commands;
  std::unique_ptr<FirmwareUpdateController> wizard;
  Dialogs dialogs;
  std::unique_ptr<QSignalSpy> done, checks, downloads, stops;
};

}  // namespace fwtest
