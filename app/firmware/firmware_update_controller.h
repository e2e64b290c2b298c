// The firmware-update wizard: decides which dialog the wizard view shows, checks
// the PC's power, asks the update manager for the firmware package, runs the
// updater through the bridge with the product's wrapper and chip list, follows
// its progress, leads the user through the cable changes of the wireless
// products, repairs headsets whose chips sit in their boot loader, and keeps
// the record of an unfinished update.
//
// Everything runs on the GUI thread: the updater's callbacks arrive on the
// bridge's pipe thread and are handed over as queued calls before they touch
// the wizard. An updater that crashes, ends without a result or stops
// answering ends in the error dialog, which never blocks quitting.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/firmware/firmware_update_helper.h"
#include "app/firmware/hid_device_conn_filter.h"
#include "app/firmware/power_status.h"
#include "app/service/meta_types.h"
#include "app/update/update_versions.h"
#include "common/codec.h"
#include "common/device_info.h"
#include "fwupdater/fwproto/update_reply.h"

// What the wizard needs of the program around it; every wait is a setting so
// that tests run in virtual time.
struct FirmwareWizardEnvironment {
  std::function<bool(PowerState&)> powerStatus = [](PowerState& s) { return readPowerStatus(s); };
  std::function<void()> rebootDevice;
  std::function<void(const KW::ExternalCmd&)> runExternalCommand;
  // The device platform whose HID arrivals the cable detection watches; none:
  // no cable detection.
  std::function<std::shared_ptr<kwplat::DeviceBackend>()> devices;
  std::string updaterPath;  // empty: "Pellith" beside the program
  QString programFolder;    // where "post-fw-update.bat" lies; empty: the program's
  int countdownMs = 60000;
  int powerRecheckMs = 3000;
  int postUpdateWaitMs = 10000;
  // The longest the updater may stay silent during a job (it reports progress
  // all along); then the job counts as failed.
  int updaterSilenceMs = 180000;
  int updaterExitGraceMs = FirmwareUpdateHelper::kExitGraceMs;
};

class FirmwareUpdateController : public QObject, public KW::IFirmwareUpdateCallback {
  Q_OBJECT
  Q_PROPERTY(FwUpdateDialogs fwUpdateDialog READ fwUpdateDialog NOTIFY fwUpdateDialogChanged)
  Q_PROPERTY(QString newFwVersionString READ newFwVersionString NOTIFY newFwVersionStringChanged)
  Q_PROPERTY(int fwPercent READ fwPercent NOTIFY fwPercentChanged)
  Q_PROPERTY(bool forceUpdate READ forceUpdate NOTIFY forceUpdateChanged)
  Q_PROPERTY(bool regularUpdate READ regularUpdate NOTIFY regularUpdateChanged)
  Q_PROPERTY(int timeoutSec READ timeoutSec NOTIFY timeoutSecChanged)

 public:
  enum FwUpdateDialogs {
    READY_TO_START = 0,
    BATTERY_LOW = 1,
    DOWNLOADING = 2,
    UPDATING_DONGLE = 3,
    WAITING_FOR_WIRED = 4,
    WAITING_FOR_WIRED_NEXT = 5,
    UPDATING_HEADPHONES = 6,
    WAITING_FOR_NORMAL = 7,
    WAITING_FOR_DONGLE = 8,
    WAITING_FOR_PAIRING = 9,
    WAITING_FOR_REBOOT = 10,
    UPDATE_SUCCESSFUL = 11,
    UPDATE_ERROR = 12,
    WINVER_LESS_THAN_10 = 13,
    UPDATE_RECOMMENDED = 14,
    DEVICE_CORRUPTED = 15,
    CHOOSE_MODEL = 16,
    CHOOSE_MODEL_BES = 17,
    REPLUG_WITH_JACK = 18,
    NO_DIALOG = 19,
    UPDATE_LAST = 20,
  };
  Q_ENUM(FwUpdateDialogs)

  enum class WizardPhase {
    Idle = 0,
    WaitingForPower = 1,
    ReadyToStart = 2,
    Downloading = 3,
    UpdatingDongle = 4,
    WaitingForWired = 5,
    UpdatingHeadset = 6,
    WaitingForNormal = 8,
    WaitingForDongle = 9,
    WaitingForPairing = 10,
    WaitingForReboot = 11,
    Asking = 12,
    ChoosingModel = 13,
    Failed = 15,
  };

  explicit FirmwareUpdateController(FirmwareWizardEnvironment env = {}, QObject* parent = nullptr);
  ~FirmwareUpdateController() override;

  FwUpdateDialogs fwUpdateDialog() const { return dialog_; }
  WizardPhase phase() const { return phase_; }
  QString newFwVersionString() const;
  int fwPercent() const { return fwPercent_; }
  bool forceUpdate() const { return force_; }
  bool regularUpdate() const { return regular_; }
  int timeoutSec() const { return timeoutSec_; }
  bool hadError() const { return hadError_; }
  FirmwareUpdateHelper& bridge() { return bridge_; }
  HidDeviceConnFilter& filter() { return filter_; }

  Q_INVOKABLE void onInstallButtonClicked();
  Q_INVOKABLE void updateRecommended();
  Q_INVOKABLE void onDialogButtonClicked(bool first);
  Q_INVOKABLE QString errorText() const { return errorText_; }
  Q_INVOKABLE bool demoUpdate() const { return false; }

  // KW::IFirmwareUpdateCallback: any thread; handed to the GUI thread.
  void onProgress(int chipId, float percent) override;
  void onUpdateStarted() override;
  void onUpdateCompleted(int successful, int faults) override;
  void onUpdateError(int error, int engineError, const std::u16string& message) override;
  void onChipUpdateStarted(int chipId) override;
  void onChipUpdateCompleted(int chipId, const ChipUpdateResult& result) override;

 signals:
  void fwUpdateDialogChanged();
  void newFwVersionStringChanged();
  void fwPercentChanged();
  void forceUpdateChanged();
  void regularUpdateChanged();
  void timeoutSecChanged();
  void forceCheckFwUpdate(uint16_t productId);
  void startFwDownload();
  void stopFwDownload();
  void fwUpdateDialogDone(bool isError);

 public slots:
  void onUmFwDescrDownloadCompleted();
  void onUmFwDownloadProgress(int percent);
  void onUmFwDownloadCompleted(QString path);
  void onUmFwDownloadError();
  void onUmSetDeviceInfo(KW::DeviceInfo info);
  void onUmFwVersionString(QString currentVersionString, QString remoteVersionString);
  void onUmWirelessConnected();
  void onUmFwUpdateAvailable();
  void onRawDeviceConnected(KW::DeviceInfo info);
  void onRawDeviceDisconnected(KW::DeviceInfo info);
  void onWiredConnection(uint16_t pid, QString name);
  void onWiredDisconnection(uint16_t pid, QString name);
  void checkPowerState();

 private:
  void show(FwUpdateDialogs dialog, WizardPhase phase);
  void setDialog(FwUpdateDialogs dialog);
  void stopCountdown();
  void setCountdown(std::function<void()> action);
  void showError(const QString& text);
  void resetWizard();
  void startDownload();
  void restartDownload();
  void downloadTimedOut();
  void checkTimedOut();
  void setForce(bool on);
  void setRegular(bool on);
  void setPercent(int percent);
  bool powerOk(bool& ok);
  bool savedUpdateMatches();
  void checkSavedUpdate();
  bool resolveRepairTarget();
  void confirmUpdate();
  void chooseModel(bool first);
  // Whether the offer holds a newer version at this place of the version report.
  bool newer(size_t chip) const;
  // The same for one of the Evrin's chips as the updater numbers them.
  bool newerEvrinChip(int updaterChip) const;
  bool needsHeadsetUpdate() const;
  void beginUpdate();
  void beginHeadsetUpdate();
  void startFirmwareUpdate();
  void startRepairUpdate();
  // Starts the update engine; false (the error page shown) when it cannot run.
  bool startEngine(uint32_t& initResult);
  // How a start went: `nothingToRun` is logged when no branch matched the device.
  void reportStart(uint32_t result, bool matched, uint32_t initResult, const QString& nothingToRun);
  void waitForWired();
  void waitForNormal();
  void waitForPairing();
  void waitForDongleOrPairing();
  void registerNotification();
  void heardFromUpdater();
  bool updating() const { return phase_ == WizardPhase::UpdatingDongle || phase_ == WizardPhase::UpdatingHeadset; }

  void handleUpdateStarted();
  void handleChipUpdateStarted(int chipId);
  void handleProgress(int chipId, float percent);
  void handleChipUpdateCompleted(int chipId, const ChipUpdateResult& result);
  void handleUpdateError(int error, int engineError, const QString& message);
  void handleUpdateCompleted(int successful, int faults);

  FirmwareWizardEnvironment env_;
  HidDeviceConnFilter filter_;
  std::unique_ptr<HidArrivalRegistration> registration_;
  uint16_t wiredHeadsetPid_ = 0;
  uint16_t updatePid_ = 0;
  uint16_t updateVid_ = 0, updateDevicePid_ = 0;
  uint16_t targetPid_ = 0;
  const std::map<uint16_t, uint16_t> wiredHeadsetPids_{{0x1F46, 0x1F4B}, {0x1F47, 0x1F4A}};
  FwUpdateDialogs dialog_ = NO_DIALOG;
  WizardPhase phase_ = WizardPhase::Idle;
  ChipVersions availableVersions_, previousAvailableVersions_, installedVersions_;
  QString newFwVersionText_;
  QString firmwareFile_;
  QTimer countdown_;
  std::function<void()> countdownAction_;
  QTimer powerTimer_;
  QTimer postUpdateTimer_;
  QTimer silence_;
  bool wireless_ = false;
  bool rebootPending_ = false;
  QString wiredHeadsetPath_;
  int timeoutSec_ = 10;
  KW::DeviceInfo currentDevice_;
  KW::DeviceInfo updateDevice_;
  int fwPercent_ = 0;
  int currentChip_ = -1;
  bool chipFailed_ = false;
  QString errorText_;
  bool hadError_ = false;
  uint32_t batteryThreshold_ = 25;
  bool force_ = false;
  bool regular_ = false;
  bool repair_ = false;
  bool rawIsDongle_ = false;
  uint16_t repairedPid_ = 0;
  KW::DeviceInfo rawDevice_;
  // A device in its boot loader reported while the wizard was busy.
  std::optional<KW::DeviceInfo> pendingRawDevice_;
  uint16_t postUpdatePid_ = 0;
  FirmwareUpdateHelper bridge_;
};
