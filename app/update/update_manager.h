// The desktop program's update manager: two state machines, one for the suite
// itself (software) and one for the connected headset's firmware. Each fetches
// its descriptor from the update server the chooser picked, decides whether an
// update exists, downloads the package with its detached signature into the
// private temporary folder, checks both, and then starts the suite's installer
// (software) or hands the package to the firmware wizard (firmware).
//
// Everything runs on the GUI thread; downloads run on threads of their own and
// report by queued signals, and the stop requests are direct calls that only
// set the download's atomic flag.
#pragma once

#include <QElapsedTimer>
#include <QMultiMap>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "app/service/meta_types.h"
#include "app/update/update_downloader.h"
#include "app/update/update_server_chooser.h"
#include "app/update/update_versions.h"

// A timer of the manager's long periods: the hourly check and the rechecks a
// day or two apart. The program's run on Qt's event loop; a test supplies
// timers on virtual time, since such periods cannot be waited for.
class UpdateTimer {
 public:
  virtual ~UpdateTimer() = default;
  // (Re)arms the timer: it fires `ms` from now, a repeating one again every `ms`.
  virtual void start(int ms) = 0;
  virtual void stop() = 0;
};
using UpdateTimerFactory = std::function<std::unique_ptr<UpdateTimer>(bool repeating, std::function<void()> timeout)>;

// What the manager needs of the rest of the program; the program fills it from
// the service client, its tables and the wizard, a test with fakes.
struct UpdateEnvironment {
  std::function<void()> requestFirmwareVersion;      // Get 115
  std::function<void()> restoreFactorySettings;      // 26, operation 6
  std::function<void()> requestAppLanguage;          // Get 27
  std::function<void()> resetDeviceToFactorySettings;  // Set 122
  std::function<void()> rebootDevice;                // Set 116
  std::function<QString(uint16_t productId)> modelName;
  std::function<bool()> wizardShowsDialog;
  UpdateTimerFactory makeTimer;  // empty: Qt's timers
};

// The update servers and the account on them: settings read at run time.
struct UpdateSettings {
  std::set<std::string> hosts;
  UpdateLogin login;
  std::string signingKeyPath;  // the suite's public key (PEM) that signs every package
};

// The program's update settings from the file $KW_UPDATE_SETTINGS, else
// "<program folder>/update.conf". Key files must be the user's own and private;
// nothing of the account is logged. Missing or unsafe settings leave the hosts
// empty, so every check ends as "cannot check".
UpdateSettings loadUpdateSettings();

struct UpdateTimings {
  int installDelayMs = 5000;
  int errorReturnMs = 15000;
  int cancelMinimumMs = 15000;
  int checkPeriodMs = 3600000;
  int recheckMinMs = 86400000;
  int recheckMaxMs = 172800000;
  int versionRequestDelayMs = 2000;
  int rebootDelayMs = 2000;
};

class UpdateManagerProperty : public QObject {
  Q_OBJECT
  Q_PROPERTY(UpdateState swUpdateState READ swUpdateState WRITE setSwUpdateState NOTIFY swUpdateStateChanged)
  Q_PROPERTY(UpdateState fwUpdateState READ fwUpdateState WRITE setFwUpdateState NOTIFY fwUpdateStateChanged)
  Q_PROPERTY(QString currentSwVersionString READ currentSwVersionString CONSTANT)
  Q_PROPERTY(QString currentFwVersionString READ currentFwVersionString NOTIFY currentFwVersionStringChanged)
  Q_PROPERTY(int swpercent READ swpercent NOTIFY swPercentChanged)
  // The last software download ended in a package that failed its check (not
  // a network fault); cleared by the next check.
  Q_PROPERTY(bool swPackageRefused READ swPackageRefused NOTIFY swPackageRefusedChanged)

 public:
  enum UpdateState : uint8_t {
    DEVICE_DISCONNECTED = 0,
    UPDATE_NOT_AVAILABLE = 1,
    CHECK_FOR_UPDATE = 2,
    CHECKING_FOR_UPDATE = 3,
    CANNOT_CHECK_FOR_UPDATE = 4,
    UPDATE_AVAILABLE = 5,
    UPDATE_DOWNLOADING = 6,
    UPDATE_CANCELLING = 7,
    UPDATE_READY = 8,
    UPDATE_INSTALLED = 9,
    DOWNLOAD_ERROR = 10,
  };
  Q_ENUM(UpdateState)

  // Starts the first software check at once (the program opens its log file
  // "Sorella.log" just before it builds the manager).
  UpdateManagerProperty(UpdateEnvironment environment, UpdateSettings settings, UpdateTimings timings = {},
                        QObject* parent = nullptr);
  ~UpdateManagerProperty() override;

  UpdateState swUpdateState() const { return swUpdateState_; }
  UpdateState fwUpdateState() const { return fwUpdateState_; }
  QString currentSwVersionString() const { return currentSwVersionString_; }
  QString currentFwVersionString() const { return currentFwVersionString_; }
  int swpercent() const { return swpercent_; }
  bool swPackageRefused() const { return swPackageRefused_; }
  QString chosenServer() const { return chosenServer_; }
  UpdateServerChooser& serverChooser() { return serverChooser_; }

  Q_INVOKABLE void stopSwDownload();
  Q_INVOKABLE QString remoteFwVersionString();
  Q_INVOKABLE void querySwUpdateState();
  Q_INVOKABLE void queryFwUpdateState();
  Q_INVOKABLE void onSwUpdateButtonClicked();
  Q_INVOKABLE void onFwUpdateButtonClicked();
  Q_INVOKABLE void setTestDescriptorFiles(bool test) { testDescriptorFiles_ = test; }
  Q_INVOKABLE void restoreFactorySettings(bool hardwareReset);

 signals:
  void swUpdateStateChanged();
  void swDownloadStopRequest();
  void updateSwInProgressChanged();
  void fwUpdateStateChanged();
  void fwDownloadStopRequest();
  void currentFwVersionStringChanged();
  void swPercentChanged();
  void fwPercentChanged();
  void umFwDescrDownloadCompleted();
  void umFwDescrDownloadError();
  void umFwDownloadProgress(int percent);
  void umFwDownloadCompleted(QString fwUpdateBinary);
  void umFwDownloadError();
  void umSetDeviceInfo(KW::DeviceInfo deviceInfo);
  void umFwVersionString(QString currentVersionString, QString remoteVersionString);
  void umWirelessConnected();
  void quitApplication();
  void signalSwUpdateAvailable();
  void signalFwUpdateAvailable();
  void swPackageRefusedChanged();

 public slots:
  void setSwUpdateState(UpdateState state);
  void setFwUpdateState(UpdateState state);
  void stopFwDownload();
  void goToCheckForUpdateTimerSlot();
  void forceCheckForSwUpdates();
  void forceCheckForFwUpdates();
  void fwUpdateDoneSlot(bool isError);
  void umForceCheckFwUpdate(uint16_t productId);
  void setDeviceConnected(KW::DeviceInfo info);
  void setDeviceDisconnected();
  void onWirelessConnectedChanged(bool state);
  void onFirmwareVersionReceived(KW::DeviceFirmwareVersion version);
  void umStartFwDownload();

 private slots:
  void onSwUpdateDescrDownloadCompleted();
  void onSwUpdateDescrDownloadStopped();
  void onSwUpdateDescrDownloadError();
  void onSwUpdateDownloadCompleted();
  void onSwUpdateDownloadStopped();
  void onSwUpdateDownloadError();
  void onSwUpdateProgressChanged(qlonglong, qlonglong percent);
  void installSwUpdate();
  void onFwUpdateDescrDownloadCompleted();
  void onFwUpdateDescrDownloadStopped();
  void onFwUpdateDescrDownloadError();
  void onFwUpdateDownloadCompleted();
  void onFwUpdateDownloadStopped();
  void onFwUpdateDownloadError();
  void onFwUpdateProgressChanged(qlonglong, qlonglong percent);
  void checkSwUpdates(QString serverName);
  void checkFwUpdates(QString serverName);
  void startSwDownload(QString serverName);
  void startFwDownload(QString serverName);
  void onServerChoosingError();

 private:
  enum class Kind { Sw, Fw };
  struct DownloadSlots {
    void (UpdateManagerProperty::*completed)();
    void (UpdateManagerProperty::*stopped)();
    void (UpdateManagerProperty::*error)();
    void (UpdateManagerProperty::*stopSignal)() = nullptr;
    void (UpdateManagerProperty::*progress)(qlonglong, qlonglong) = nullptr;
  };

  // The members one kind of update keeps, for the steps both kinds share.
  struct Half {
    const UpdateState& state;
    QString& descriptorLocalPath;
    bool& descriptorBusy;
    const QString& packagePath;
    QString& packageLocalPath;
    int& percent;
    DownloadThread*& thread;
  };
  Half half(Kind kind);
  void setState(Kind kind, UpdateState state);
  // A descriptor check: server choice first (`self` is called back), then the download.
  void checkDescriptor(Kind kind, const QString& serverName, void (UpdateManagerProperty::*self)(QString),
                       const QString& remoteName, const QString& localName, const DownloadSlots& results);
  // A check asked for now: from a settled state (nothing found, an offer) or
  // one waiting to be checked; any other state goes on as it is.
  void checkNow(Kind kind);
  // Refreshes tempFolder; false (logged) when there is no private folder of
  // our own, and then nothing may be downloaded.
  bool havePrivateFolder();
  // A failed or stopped descriptor download: busyState when a check ran
  // (answers true), else nothing available.
  bool dropDescriptor(Kind kind, UpdateState busyState);
  // A package download from UPDATE_AVAILABLE; false when the descriptor's path was refused.
  bool downloadPackage(Kind kind, const QString& serverName, void (UpdateManagerProperty::*self)(QString),
                       const DownloadSlots& results);
  void startDownloadThread(const QString& remotePath, const QString& localPath, bool withSignature,
                           const DownloadSlots& slots, DownloadThread*& thread);
  void endThread(DownloadThread*& thread);
  void chooseServerFor(void (UpdateManagerProperty::*slot)(QString));
  void dropChooserRegistrations();
  // Sets the state after errorReturnMs unless the state changed meanwhile.
  void returnLater(Kind kind, UpdateState to);
  // After errorReturnMs, unless the state changed meanwhile: CHECK_FOR_UPDATE
  // and a new check of the descriptor.
  void recheckLater(Kind kind);
  void setSwPackageRefused(bool refused);
  void startCancel();
  void evaluateFirmwareUpdate();
  bool anyChipVersion() const;
  void runWaitingInstall();
  void startInstallerNow();
  int randomRecheckInterval(int a, int b);

  UpdateEnvironment env_;
  UpdateSettings settings_;
  UpdateTimings timings_;

  QString chosenServer_;
  UpdateServerChooser serverChooser_;
  std::vector<QMetaObject::Connection> chooserRegistrations_;
  VersionNumber appVersion_{1, 4, 7, 861};
  QString currentSwVersionString_;
  QString swDescriptorLocalPath_, swPackageLocalPath_, swPackagePath_, swPackageChecksum_;
  QMultiMap<uint8_t, SwUpdateEntry> swEntries_;
  UpdateState swUpdateState_ = UPDATE_NOT_AVAILABLE;
  UpdateState fwUpdateState_ = DEVICE_DISCONNECTED;
  uint64_t swGeneration_ = 0, fwGeneration_ = 0;
  ChipVersions deviceChipVersions_, remoteChipVersions_;
  QString fwDescriptorLocalPath_, fwPackageLocalPath_, fwPackagePath_, fwPackageChecksum_;
  QMultiMap<QString, FwUpdateEntry> fwEntries_;
  std::recursive_mutex stateMutex_;
  KW::DeviceInfo deviceInfo_;
  bool wirelessConnected_ = false;
  int versionRequestCount_ = 0;
  int fwPercent_ = 0, swpercent_ = 0;
  QString currentFwVersionString_, remoteVersionString_;
  bool swDescriptorBusy_ = false, fwDescriptorBusy_ = false;
  const QString remoteFolder_ = QStringLiteral("upload/");
  QString tempFolder_;
  DownloadThread* swThread_ = nullptr;
  DownloadThread* fwThread_ = nullptr;
  std::unique_ptr<UpdateTimer> checkTimer_, swRecheckTimer_, fwRecheckTimer_;
  bool swAvailableNoticePending_ = false;
  QElapsedTimer cancelClock_;
  bool swDownloadStoppedAfterCancel_ = false, cancelDelayElapsed_ = false;
  bool installAfterWizard_ = false;
  bool swPackageRefused_ = false;
  bool testDescriptorFiles_ = false;
  bool sftpReady_ = false;
};
