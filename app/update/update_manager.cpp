/*
 * Drives the update of the program and of a headset's firmware as two state machines that share
 * one server chooser and one set of steps. A check fetches a descriptor, parses it and picks an
 * entry; a download then fetches the package, which is verified before it is installed or handed
 * on. Each transfer has its own thread, whose queued result signals bring control back here.
 * Timers repeat the checks and end error states, and a generation counter per kind lets a late
 * timer notice that the state has moved on. Firmware state is changed under stateMutex_.
 */
#include "app/update/update_manager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QSettings>

#include <unistd.h>

#include <algorithm>
#include <random>

#include "app/update/package_check.h"
#include "common/log.h"
#include "platform/paths.h"

namespace {
constexpr uint16_t kVendorId = 0x0ECB;
// Headsets whose firmware version is only meaningful while the wireless link is up.
bool wirelessGated(uint16_t productId) {
  return productId == 8006 || productId == 8007 || productId == 8009 || productId == 8010 || productId == 8011;
}

// The timer used when the environment supplies no factory of its own. The callback is connected
// with the QTimer itself as context, so it cannot run after this object is destroyed.
class QtUpdateTimer final : public UpdateTimer {
 public:
  QtUpdateTimer(bool repeating, std::function<void()> timeout) {
    timer_.setSingleShot(!repeating);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(timeout));
  }
  void start(int ms) override { timer_.start(ms); }
  void stop() override { timer_.stop(); }

 private:
  QTimer timer_;
};

std::unique_ptr<UpdateTimer> qtUpdateTimer(bool repeating, std::function<void()> timeout) {
  return std::make_unique<QtUpdateTimer>(repeating, std::move(timeout));
}

// Returns the file's content, or an empty string when the path is empty, the file cannot be opened
// or its protection is too weak. With mustBePrivate the file must belong to the effective user and
// give group and others neither read nor write access: mode 0600 passes, 0640 is ignored.
std::string readPrivateFile(const QString& path, bool mustBePrivate) {
  if (path.isEmpty()) return {};
  QFileInfo info(path);
  if (mustBePrivate && (info.ownerId() != ::geteuid() ||
                        (info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                               QFile::WriteOther)))) {
    KW::LogE() << "update settings: a key file is readable by others, ignored";
    return {};
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}
}  // namespace

UpdateSettings loadUpdateSettings() {
  UpdateSettings out;
  // The environment variable takes precedence over update.conf in the program folder. When the
  // chosen file does not exist, the settings are returned as constructed and nothing below is
  // filled in.
  QString path = qEnvironmentVariable("KW_UPDATE_SETTINGS");
  if (path.isEmpty()) path = QString::fromStdString(kwplat::programFolder()) + QStringLiteral("/update.conf");
  if (!QFileInfo::exists(path)) return out;
  QSettings s(path, QSettings::IniFormat);
  s.beginGroup(QStringLiteral("UpdateServers"));
  for (const QString& host : s.value(QStringLiteral("Hosts")).toStringList())
    if (!host.trimmed().isEmpty()) out.hosts.insert(host.trimmed().toStdString());
  out.login.userName = s.value(QStringLiteral("UserName")).toString().toStdString();
  out.login.password = s.value(QStringLiteral("Password")).toString().toStdString();
  out.login.passPhrase = s.value(QStringLiteral("PassPhrase")).toString().toStdString();
  out.login.publicKey = readPrivateFile(s.value(QStringLiteral("PublicKeyFile")).toString(), false);
  // Only the private key is held to the strict owner and mode test; the public key and the known
  // hosts may be readable by others.
  out.login.privateKey = readPrivateFile(s.value(QStringLiteral("PrivateKeyFile")).toString(), true);
  out.login.knownHosts = readPrivateFile(s.value(QStringLiteral("KnownHostsFile")).toString(), false);
  out.signingKeyPath = s.value(QStringLiteral("SigningKeyFile"), QString::fromStdString(kwplat::programFolder()) +
                                                                      QStringLiteral("/update-signing-key.pem"))
                           .toString()
                           .toStdString();
  return out;
}

UpdateManagerProperty::UpdateManagerProperty(UpdateEnvironment environment, UpdateSettings settings,
                                             UpdateTimings timings, QObject* parent)
    : QObject(parent), env_(std::move(environment)), settings_(std::move(settings)), timings_(timings) {
  currentSwVersionString_ = appVersion_.toString();
  // The timers must exist before the first check at the end of this constructor, because that
  // check stops checkTimer_ and starts swRecheckTimer_. The check timer repeats; the two recheck
  // timers fire once and are started again by the methods they call.
  const UpdateTimerFactory makeTimer = env_.makeTimer ? env_.makeTimer : qtUpdateTimer;
  checkTimer_ = makeTimer(true, [this] { goToCheckForUpdateTimerSlot(); });
  swRecheckTimer_ = makeTimer(false, [this] { forceCheckForSwUpdates(); });
  fwRecheckTimer_ = makeTimer(false, [this] { forceCheckForFwUpdates(); });
  tempFolder_ = updateTempFolder();
  if (initializeSftp() == sftp::kOk)
    sftpReady_ = true;
  else
    KW::LogE() << "Failed to initialize sftp";
  forceCheckForSwUpdates();
}

UpdateManagerProperty::~UpdateManagerProperty() {
  // Both downloads are asked to stop before either is waited for, so that they wind down at the
  // same time. The waits come before the members are destroyed, and the library is closed last,
  // only if it was opened here.
  if (swThread_) emit swDownloadStopRequest();
  if (fwThread_) emit fwDownloadStopRequest();
  endThread(swThread_);
  endThread(fwThread_);
  dropChooserRegistrations();
  serverChooser_.stopAll();
  // A download thread let go of may still be inside the library.
  if (sftpReady_ && letGoDownloadThreads() == 0) finalizeSftp();
}

// ---- surface --------------------------------------------------------------

namespace {

// Each state change is a line of the log: what a check found and when is
// what a report of a missed update needs.
void logUpdateState(const char* kind, UpdateManagerProperty::UpdateState state) {
  // valueToKey returns null for a value that is not in the enum, hence the question mark as a
  // fallback.
  const char* name = QMetaEnum::fromType<UpdateManagerProperty::UpdateState>().valueToKey(state);
  KW::LogI() << kind << " update state: " << (name ? name : "?");
}

}  // namespace

void UpdateManagerProperty::setSwUpdateState(UpdateState state) {
  // Setting the state it already has does nothing: no signal, and no new generation, so timers
  // armed for this state stay valid. A real change raises the generation before the signal goes
  // out, so a listener that arms a timer captures the new number.
  if (swUpdateState_ == state) return;
  swUpdateState_ = state;
  ++swGeneration_;
  logUpdateState("Software", state);
  emit swUpdateStateChanged();
}

void UpdateManagerProperty::setFwUpdateState(UpdateState state) {
  // Many callers already hold stateMutex_ when they come here, so it has to be a recursive mutex.
  // The signal is emitted with the lock held, and directly connected slots run inside it.
  std::lock_guard lock(stateMutex_);
  if (fwUpdateState_ == state) return;
  fwUpdateState_ = state;
  ++fwGeneration_;
  logUpdateState("Firmware", state);
  emit fwUpdateStateChanged();
}

// Repeats the change signal without a change, for a listener that needs the present state
// announced.
void UpdateManagerProperty::querySwUpdateState() { emit swUpdateStateChanged(); }

void UpdateManagerProperty::queryFwUpdateState() {
  std::lock_guard lock(stateMutex_);
  emit fwUpdateStateChanged();
}

QString UpdateManagerProperty::remoteFwVersionString() {
  return QStringLiteral("CURRENT VERSION:\n") + deviceChipVersions_.toString() +
         QStringLiteral("\nHIGHEST AVAILABLE:\n") + remoteVersionString_;
}

void UpdateManagerProperty::restoreFactorySettings(bool hardwareReset) {
  if (env_.restoreFactorySettings) env_.restoreFactorySettings();
  if (env_.requestAppLanguage) env_.requestAppLanguage();
  if (!hardwareReset) return;
  if (env_.resetDeviceToFactorySettings) env_.resetDeviceToFactorySettings();
  // The reboot waits for rebootDelayMs after the reset request. The timer is bound to this object,
  // so no reboot follows if the manager is destroyed in between.
  QTimer::singleShot(timings_.rebootDelayMs, this, [this] {
    if (env_.rebootDevice) env_.rebootDevice();
  });
}

void UpdateManagerProperty::onSwUpdateProgressChanged(qlonglong, qlonglong percent) {
  // Progress arrives far more often than the whole percentage changes; equal values are dropped
  // here so that listeners are told once per step.
  if (swpercent_ == int(percent)) return;
  swpercent_ = int(percent);
  emit swPercentChanged();
}

void UpdateManagerProperty::onFwUpdateProgressChanged(qlonglong, qlonglong percent) {
  if (fwPercent_ == int(percent)) return;
  fwPercent_ = int(percent);
  emit umFwDownloadProgress(fwPercent_);
}

// Draws from an inclusive range and accepts the bounds in either order: (5, 2) gives a value from
// 2 to 5. The generator is shared by the whole process and is not thread-safe by itself, hence the
// mutex.
int UpdateManagerProperty::randomRecheckInterval(int a, int b) {
  static std::mutex mutex;
  static std::mt19937 generator{std::random_device{}()};
  std::lock_guard lock(mutex);
  return std::uniform_int_distribution<int>(std::min(a, b), std::max(a, b))(generator);
}

// Call this after the error state has been set, because the generation is captured here. If the
// error state is generation 7 and a new check raises it to 8, the timer finds 7 against 8 and
// leaves the state alone.
void UpdateManagerProperty::returnLater(Kind kind, UpdateState to) {
  // Each return acts only on the state it was armed for: a stale timer must not
  // throw a new check or download back (a package downloaded meanwhile was lost).
  const uint64_t generation = kind == Kind::Sw ? swGeneration_ : fwGeneration_;
  QTimer::singleShot(timings_.errorReturnMs, this, [this, kind, to, generation] {
    if (kind == Kind::Sw) {
      if (swGeneration_ == generation) setSwUpdateState(to);
    } else {
      std::lock_guard lock(stateMutex_);
      if (fwGeneration_ == generation) setFwUpdateState(to);
    }
  });
}

// Like returnLater, but it goes on to start a check. The state is moved to CHECK_FOR_UPDATE first
// because checkNow ignores DOWNLOAD_ERROR. Call it, too, only after the error state has been set.
void UpdateManagerProperty::recheckLater(Kind kind) {
  const uint64_t generation = kind == Kind::Sw ? swGeneration_ : fwGeneration_;
  QTimer::singleShot(timings_.errorReturnMs, this, [this, kind, generation] {
    std::lock_guard lock(stateMutex_);
    if ((kind == Kind::Sw ? swGeneration_ : fwGeneration_) != generation) return;
    setState(kind, CHECK_FOR_UPDATE);
    checkNow(kind);
  });
}

void UpdateManagerProperty::setSwPackageRefused(bool refused) {
  if (swPackageRefused_ == refused) return;
  swPackageRefused_ = refused;
  emit swPackageRefusedChanged();
}

// ---- server choice and download threads -----------------------------------

void UpdateManagerProperty::chooseServerFor(void (UpdateManagerProperty::*slot)(QString)) {
  // The slot is the method that asked for a server; the chooser calls it again with the name it
  // found. Unique connections matter because a request can be repeated while a choice is pending,
  // and a doubled connection would run the slot twice for one answer.
  chooserRegistrations_.push_back(connect(&serverChooser_, &UpdateServerChooser::serverChosen, this, slot,
                                          Qt::UniqueConnection));
  chooserRegistrations_.push_back(connect(&serverChooser_, &UpdateServerChooser::serverLookupError, this,
                                          &UpdateManagerProperty::onServerChoosingError, Qt::UniqueConnection));
  serverChooser_.chooseServer(settings_.hosts, settings_.login);
}

void UpdateManagerProperty::dropChooserRegistrations() {
  // A null slot matches every slot of this object, so this takes away the pending requests of both
  // the software and the firmware side.
  disconnect(&serverChooser_, &UpdateServerChooser::serverChosen, this, nullptr);
  disconnect(&serverChooser_, &UpdateServerChooser::serverLookupError, this, nullptr);
  chooserRegistrations_.clear();
}

void UpdateManagerProperty::startDownloadThread(const QString& remotePath, const QString& localPath,
                                                bool withSignature, const DownloadSlots& s, DownloadThread*& thread) {
  // One download per kind at a time: the pointer is the manager's own member, set below and
  // cleared by endThread. Overwriting it would lose the running thread.
  if (thread) {
    KW::LogE() << "Error: Running download thread!";
    return;
  }
  // Files left from an earlier download are removed first, so that a leftover package or signature
  // cannot be taken for the result of this one.
  QFile::remove(localPath);
  if (withSignature) QFile::remove(localPath + QStringLiteral(".sig"));
  // Created without a parent, since Qt does not move an object that has one to another thread.
  auto* downloader = new UpdateDownloader(chosenServer_.toStdString(), settings_.login, remotePath.toStdString(),
                                          localPath.toStdString());
  downloader->setWithSignature(withSignature);
  thread = new DownloadThread;
  downloader->moveToThread(thread);
  connect(thread, &QThread::started, downloader, &UpdateDownloader::startDownload);
  // Results are queued, so the manager's slots run in its own thread and may wait there for the
  // download thread. The worker deletes itself on whichever outcome it reports; that deletion is
  // carried out in the download thread, at the latest while it finishes.
  connect(downloader, &UpdateDownloader::downloadStopped, this, s.stopped, Qt::QueuedConnection);
  connect(downloader, &UpdateDownloader::downloadStopped, downloader, &QObject::deleteLater);
  connect(downloader, &UpdateDownloader::downloadCompleted, this, s.completed, Qt::QueuedConnection);
  connect(downloader, &UpdateDownloader::downloadCompleted, downloader, &QObject::deleteLater);
  connect(downloader, &UpdateDownloader::downloadError, this, s.error, Qt::QueuedConnection);
  connect(downloader, &UpdateDownloader::downloadError, downloader, &QObject::deleteLater);
  // The stop must be a direct call. The worker's event loop is busy inside startDownload for the
  // whole transfer, so a queued call would be delivered only after the download was over.
  if (s.stopSignal) connect(this, s.stopSignal, downloader, &UpdateDownloader::stopDownload, Qt::DirectConnection);
  if (s.progress) connect(downloader, &UpdateDownloader::downloadProgress, this, s.progress, Qt::QueuedConnection);
  // Started last, when the connections are in place; otherwise the started signal or an early
  // result could be missed.
  thread->start();
}

void UpdateManagerProperty::endThread(DownloadThread*& thread) {
  // The pointer is passed by reference and cleared in either case, even when the thread was let go
  // of, so that the next download of this kind can start. No worker is passed on because the
  // worker arranges its own deletion when it reports.
  if (!thread) return;
  // The download has reported its result or was asked to stop; sftplib bounds
  // every wait, so this wait is short.
  if (endDownloadThread(thread, nullptr)) delete thread;
  thread = nullptr;
}

// ---- steps both kinds share ----------------------------------------------

UpdateManagerProperty::Half UpdateManagerProperty::half(Kind kind) {
  // Gathers the members of one kind so that the shared steps can be written once. Those steps
  // assign through the result, so the fields they write must stay bound to the members and not
  // become copies. The values are positional: both lists have to keep the same order.
  if (kind == Kind::Sw)
    return {swUpdateState_, swDescriptorLocalPath_, swDescriptorBusy_, swPackagePath_, swPackageLocalPath_, swpercent_,
            swThread_};
  return {fwUpdateState_, fwDescriptorLocalPath_, fwDescriptorBusy_, fwPackagePath_, fwPackageLocalPath_, fwPercent_,
          fwThread_};
}

void UpdateManagerProperty::setState(Kind kind, UpdateState state) {
  if (kind == Kind::Sw)
    setSwUpdateState(state);
  else
    setFwUpdateState(state);
}

void UpdateManagerProperty::checkDescriptor(Kind kind, const QString& serverName,
                                            void (UpdateManagerProperty::*self)(QString), const QString& remoteName,
                                            const QString& localName, const DownloadSlots& results) {
  // This runs in two passes. With an empty server name it only asks the chooser and returns; the
  // chooser then calls `self` with a name, which leads back here and starts the download. With a
  // server already known, the first pass goes straight to the download.
  Half h = half(kind);
  // A descriptor download of this kind is already under way, and its result will serve this
  // request too.
  if (h.descriptorBusy) return;
  // A new check takes back the refusal of the last package, since the descriptor may now offer
  // another one.
  if (kind == Kind::Sw) setSwPackageRefused(false);
  if (!havePrivateFolder()) {
    setState(kind, CANNOT_CHECK_FOR_UPDATE);
    returnLater(kind, CHECK_FOR_UPDATE);
    return;
  }
  setState(kind, CHECKING_FOR_UPDATE);
  if (serverName.isEmpty()) {
    chooseServerFor(self);
    return;
  }
  // The request has been answered. Left connected, this slot would run again when the chooser
  // finds a server for the other kind.
  disconnect(&serverChooser_, &UpdateServerChooser::serverChosen, this, self);
  // Remembered for both kinds, so that later checks and downloads skip the choice until a failed
  // transfer clears it.
  chosenServer_ = serverName;
  h.descriptorLocalPath = tempFolder_ + localName;
  h.descriptorBusy = true;
  startDownloadThread(remoteFolder_ + remoteName, h.descriptorLocalPath, false, results, h.thread);
}

bool UpdateManagerProperty::havePrivateFolder() {
  // Asked for anew before each check and download, not just taken from the constructor; an empty
  // path means that nothing may be written.
  tempFolder_ = updateTempFolder();
  if (tempFolder_.isEmpty()) KW::LogE() << "No private temporary folder: nothing is downloaded";
  return !tempFolder_.isEmpty();
}

void UpdateManagerProperty::checkNow(Kind kind) {
  // The two resting states are first turned back into CHECK_FOR_UPDATE. An empty chosenServer_ is
  // fine here: it makes the check begin with a server choice.
  const UpdateState state = half(kind).state;
  if (state == UPDATE_NOT_AVAILABLE || state == UPDATE_AVAILABLE)
    setState(kind, CHECK_FOR_UPDATE);
  else if (state != CHECK_FOR_UPDATE)
    return;  // a check, a download or an error return is under way
  if (kind == Kind::Sw)
    checkSwUpdates(chosenServer_);
  else
    checkFwUpdates(chosenServer_);
}

// Ends a descriptor download that gave no result. It returns true only when a descriptor was in
// progress and the headset is still there; the error handlers arm the way back from the error
// state only then. `busyState` is the state to show in that case.
bool UpdateManagerProperty::dropDescriptor(Kind kind, UpdateState busyState) {
  Half h = half(kind);
  // The headset left while its firmware was checked: it stays gone, and its
  // next arrival starts afresh.
  const bool headsetGone = h.state == DEVICE_DISCONNECTED;
  // headsetGone was read above, before any state is set, since setState below changes the very
  // member it depends on.
  if (!h.descriptorBusy) {
    if (!headsetGone) setState(kind, UPDATE_NOT_AVAILABLE);
    return false;
  }
  if (!headsetGone) setState(kind, busyState);
  QFile::remove(h.descriptorLocalPath);
  h.descriptorLocalPath.clear();
  if (kind == Kind::Fw) remoteVersionString_.clear();
  h.descriptorBusy = false;
  return !headsetGone;
}

bool UpdateManagerProperty::downloadPackage(Kind kind, const QString& serverName,
                                            void (UpdateManagerProperty::*self)(QString), const DownloadSlots& results) {
  // Works in two passes like checkDescriptor. The first moves UPDATE_AVAILABLE to
  // UPDATE_DOWNLOADING; the second, called by the chooser, finds UPDATE_DOWNLOADING and goes on.
  // False means the download was refused here and an error state is set; true also covers a state
  // that allows no download and a wait for the server.
  Half h = half(kind);
  if (h.state == UPDATE_AVAILABLE)
    setState(kind, UPDATE_DOWNLOADING);
  else if (h.state != UPDATE_DOWNLOADING)
    return true;
  if (!havePrivateFolder()) {
    setState(kind, DOWNLOAD_ERROR);
    // The offer itself is still good when only the folder is lacking, so the state goes back to
    // UPDATE_AVAILABLE. A refused path below comes from the descriptor and therefore leads back to
    // a new check.
    returnLater(kind, UPDATE_AVAILABLE);
    return false;
  }
  if (serverName.isEmpty()) {
    chooseServerFor(self);
    return true;
  }
  disconnect(&serverChooser_, &UpdateServerChooser::serverChosen, this, self);
  chosenServer_ = serverName;
  // The path comes from the downloaded descriptor. Only a name that packageLocalName accepts is
  // joined to the temporary folder; without one, no download starts.
  const auto name = packageLocalName(h.packagePath);
  if (!name) {
    KW::LogE() << (kind == Kind::Sw ? "Refused package path from the software descriptor"
                                    : "Refused package path from the firmware descriptor");
    setState(kind, DOWNLOAD_ERROR);
    returnLater(kind, CHECK_FOR_UPDATE);
    return false;
  }
  h.packageLocalPath = tempFolder_ + *name;
  // Reset without a signal, so that the percentage left by an earlier download does not hide an
  // equal value in this one.
  h.percent = 0;
  startDownloadThread(remoteFolder_ + h.packagePath, h.packageLocalPath, true, results, h.thread);
  return true;
}

void UpdateManagerProperty::onServerChoosingError() {
  std::lock_guard lock(stateMutex_);
  // The chooser is shared, so one failure can concern both kinds. Each is judged by its own state:
  // a failed check returns to CHECK_FOR_UPDATE, a failed download to UPDATE_AVAILABLE, because its
  // descriptor is still valid.
  const bool swBusy = swUpdateState_ == CHECKING_FOR_UPDATE || swUpdateState_ == UPDATE_DOWNLOADING;
  const bool fwBusy = fwUpdateState_ == CHECKING_FOR_UPDATE || fwUpdateState_ == UPDATE_DOWNLOADING;
  if (!swBusy && !fwBusy) return;
  dropChooserRegistrations();
  if (swUpdateState_ == CHECKING_FOR_UPDATE) {
    setSwUpdateState(CANNOT_CHECK_FOR_UPDATE);
    returnLater(Kind::Sw, CHECK_FOR_UPDATE);
  } else if (swUpdateState_ == UPDATE_DOWNLOADING) {
    setSwUpdateState(DOWNLOAD_ERROR);
    returnLater(Kind::Sw, UPDATE_AVAILABLE);
  }
  if (fwUpdateState_ == CHECKING_FOR_UPDATE) {
    setFwUpdateState(CANNOT_CHECK_FOR_UPDATE);
    returnLater(Kind::Fw, CHECK_FOR_UPDATE);
  } else if (fwUpdateState_ == UPDATE_DOWNLOADING) {
    setFwUpdateState(DOWNLOAD_ERROR);
    returnLater(Kind::Fw, UPDATE_AVAILABLE);
  }
}

// ---- software --------------------------------------------------------------

void UpdateManagerProperty::forceCheckForSwUpdates() {
  // Also the callback of swRecheckTimer_, which fires once: starting it again here with a new
  // random interval keeps the checks going, whether or not checkNow could start one this time.
  checkTimer_->stop();
  checkNow(Kind::Sw);
  swRecheckTimer_->start(randomRecheckInterval(timings_.recheckMinMs, timings_.recheckMaxMs));
}

void UpdateManagerProperty::goToCheckForUpdateTimerSlot() {
  // Only marks a finished result as outdated, without starting a check. Firmware is left alone
  // until a chip version is known, since nothing could be compared with it.
  std::lock_guard lock(stateMutex_);
  if (swUpdateState_ == UPDATE_NOT_AVAILABLE || swUpdateState_ == UPDATE_AVAILABLE) setSwUpdateState(CHECK_FOR_UPDATE);
  if ((fwUpdateState_ == UPDATE_NOT_AVAILABLE || fwUpdateState_ == UPDATE_AVAILABLE) && anyChipVersion())
    setFwUpdateState(CHECK_FOR_UPDATE);
}

void UpdateManagerProperty::checkSwUpdates(QString serverName) {
  // The test descriptor is stored under the same local name as the regular one, so the steps after
  // the download do not depend on which was fetched.
  checkDescriptor(Kind::Sw, serverName, &UpdateManagerProperty::checkSwUpdates,
                  testDescriptorFiles_ ? QStringLiteral("sw_updates_test.xml") : QStringLiteral("sw_updates_ver.xml"),
                  QStringLiteral("sw_updates_ver.xml"),
                  {&UpdateManagerProperty::onSwUpdateDescrDownloadCompleted,
                   &UpdateManagerProperty::onSwUpdateDescrDownloadStopped,
                   &UpdateManagerProperty::onSwUpdateDescrDownloadError, &UpdateManagerProperty::swDownloadStopRequest});
}

void UpdateManagerProperty::onSwUpdateDescrDownloadCompleted() {
  // The thread is ended before the descriptor is read, which also frees the pointer for a package
  // download.
  endThread(swThread_);
  // UPDATE_NOT_AVAILABLE is the result unless an entry is picked below; the early returns rely on
  // it.
  setSwUpdateState(UPDATE_NOT_AVAILABLE);
  if (!swDescriptorBusy_ || swDescriptorLocalPath_.isEmpty()) return;
  swDescriptorBusy_ = false;
  swPackagePath_.clear();
  parseSwDescriptor(swDescriptorLocalPath_, swEntries_);
  const auto pick = selectSwUpdate(swEntries_, appVersion_);
  if (!pick) return;
  swPackagePath_ = pick->path;
  swPackageChecksum_ = pick->checksum;
  setSwUpdateState(UPDATE_AVAILABLE);
  // Without a headset the notice is held back, and setDeviceConnected sends it at the next
  // arrival. The state itself changes at once in both cases.
  if (fwUpdateState_ != DEVICE_DISCONNECTED)
    emit signalSwUpdateAvailable();
  else
    swAvailableNoticePending_ = true;
}

void UpdateManagerProperty::onSwUpdateDescrDownloadError() {
  endThread(swThread_);
  // Forgets the server, so that the next attempt goes through the chooser again and may land on
  // another one.
  chosenServer_.clear();
  if (dropDescriptor(Kind::Sw, CANNOT_CHECK_FOR_UPDATE)) returnLater(Kind::Sw, CHECK_FOR_UPDATE);
}

void UpdateManagerProperty::onSwUpdateDescrDownloadStopped() {
  endThread(swThread_);
  // A stop was asked for and is no error, so the state goes straight back to CHECK_FOR_UPDATE with
  // no delay to arm.
  dropDescriptor(Kind::Sw, CHECK_FOR_UPDATE);
}

void UpdateManagerProperty::onSwUpdateButtonClicked() {
  // One button serves the whole cycle, and the state decides what a click does. After an ordinary
  // download error a click only returns to the offer; the next click starts the download.
  switch (swUpdateState_) {
    case CHECK_FOR_UPDATE: checkSwUpdates(chosenServer_); break;
    case UPDATE_AVAILABLE: startSwDownload(chosenServer_); break;
    case UPDATE_DOWNLOADING: startCancel(); break;
    case DOWNLOAD_ERROR:
      // A refused package is not offered again as it was: the descriptor is
      // checked anew (it may offer a mended one).
      if (swPackageRefused_) {
        setSwUpdateState(CHECK_FOR_UPDATE);
        checkSwUpdates(chosenServer_);
      } else {
        setSwUpdateState(UPDATE_AVAILABLE);
      }
      break;
    default: qDebug() << "Incorrect sw update state";
  }
}

void UpdateManagerProperty::stopSwDownload() {
  if (swUpdateState_ == UPDATE_DOWNLOADING) startCancel();
}

void UpdateManagerProperty::startCancel() {
  // The cancelling state lasts at least cancelMinimumMs and until the download has really stopped;
  // whichever comes last sets UPDATE_AVAILABLE. With a minimum of 1000 ms, a stop reported after
  // 200 ms is completed by the timer below, one after 3000 ms by onSwUpdateDownloadStopped.
  setSwUpdateState(UPDATE_CANCELLING);
  swDownloadStoppedAfterCancel_ = false;
  cancelDelayElapsed_ = false;
  cancelClock_.start();
  emit swDownloadStopRequest();
  // Taken after the change to UPDATE_CANCELLING, so the timer belongs to this cancel and does
  // nothing once another state has followed.
  const uint64_t generation = swGeneration_;
  QTimer::singleShot(timings_.cancelMinimumMs, this, [this, generation] {
    if (swGeneration_ != generation) return;
    cancelDelayElapsed_ = true;
    if (swDownloadStoppedAfterCancel_) setSwUpdateState(UPDATE_AVAILABLE);
  });
}

void UpdateManagerProperty::startSwDownload(QString serverName) {
  // The return value is not needed: a refusal is already visible in the state, and software has no
  // separate error signal.
  downloadPackage(Kind::Sw, serverName, &UpdateManagerProperty::startSwDownload,
                  {&UpdateManagerProperty::onSwUpdateDownloadCompleted, &UpdateManagerProperty::onSwUpdateDownloadStopped,
                   &UpdateManagerProperty::onSwUpdateDownloadError, &UpdateManagerProperty::swDownloadStopRequest,
                   &UpdateManagerProperty::onSwUpdateProgressChanged});
}

void UpdateManagerProperty::onSwUpdateDownloadCompleted() {
  endThread(swThread_);
  // A download can complete just after a cancel was asked for. The state is then no longer
  // UPDATE_DOWNLOADING, and the package is not used.
  if (swUpdateState_ != UPDATE_DOWNLOADING || swPackageLocalPath_.isEmpty()) {
    setSwUpdateState(UPDATE_NOT_AVAILABLE);
    return;
  }
  const PackageCheck check = checkPackage(swPackageLocalPath_.toStdString(), swPackageChecksum_,
                                          swPackageLocalPath_.toStdString() + ".sig", settings_.signingKeyPath);
  if (check == PackageCheck::HashNotComputed)
    KW::LogE() << "Error calculating hash for file " << swPackageLocalPath_.toStdU16String();
  if (check != PackageCheck::Ok) {
    KW::LogE() << "Software package refused: " << packageCheckText(check);
    // Set before the state, so that a listener reacting to DOWNLOAD_ERROR already sees why, and a
    // click leads to a new check instead of the same offer.
    setSwPackageRefused(true);
    setSwUpdateState(DOWNLOAD_ERROR);
    recheckLater(Kind::Sw);
    return;
  }
  setSwUpdateState(UPDATE_READY);
  // While the wizard shows a dialog the install only gets marked. runWaitingInstall or a
  // successful fwUpdateDoneSlot picks the mark up later.
  if (env_.wizardShowsDialog && env_.wizardShowsDialog())
    installAfterWizard_ = true;
  else
    installSwUpdate();
}

void UpdateManagerProperty::onSwUpdateDownloadError() {
  endThread(swThread_);
  chosenServer_.clear();
  // The thread is ended and the server forgotten in any state; the file and the state are touched
  // only if a download was still expected.
  if (swUpdateState_ != UPDATE_DOWNLOADING) return;
  QFile::remove(swPackageLocalPath_);
  swPackageLocalPath_.clear();
  setSwUpdateState(DOWNLOAD_ERROR);
  returnLater(Kind::Sw, CHECK_FOR_UPDATE);
}

void UpdateManagerProperty::onSwUpdateDownloadStopped() {
  endThread(swThread_);
  if (swUpdateState_ != UPDATE_CANCELLING) return;
  QFile::remove(swPackageLocalPath_);
  swPackageLocalPath_.clear();
  swDownloadStoppedAfterCancel_ = true;
  // If the stop came early, only the mark above is set and the timer of startCancel finishes the
  // change.
  if (cancelClock_.elapsed() >= timings_.cancelMinimumMs && cancelDelayElapsed_) setSwUpdateState(UPDATE_AVAILABLE);
}

void UpdateManagerProperty::installSwUpdate() {
  if (swUpdateState_ != UPDATE_READY) return;
  // Queued, so that the application quits from the event loop after startInstallerNow has
  // returned. Unique, because this method can run again after a failed start and must not add a
  // second connection.
  connect(this, &UpdateManagerProperty::quitApplication, qApp, &QCoreApplication::quit,
          static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
  const uint64_t generation = swGeneration_;
  QTimer::singleShot(timings_.installDelayMs, this, [this, generation] {
    // The install goes ahead only if the state has not changed since it was armed; a state that
    // left UPDATE_READY and came back has a new generation and its own timer.
    if (swGeneration_ == generation && swUpdateState_ == UPDATE_READY) startInstallerNow();
  });
}

void UpdateManagerProperty::startInstallerNow() {
  // Checked again right before it runs: the file may have changed in the delay.
  const PackageCheck check = checkPackage(swPackageLocalPath_.toStdString(), swPackageChecksum_,
                                          swPackageLocalPath_.toStdString() + ".sig", settings_.signingKeyPath);
  // A package that fails the check does not reach startInstaller; it takes the same path as an
  // installer that did not start. The state returns to UPDATE_AVAILABLE, from where the package
  // can be downloaded again.
  const uint32_t rc = check == PackageCheck::Ok ? startInstaller(swPackageLocalPath_.toStdString()) : 13;
  if (rc != 0) {
    KW::LogE() << "Uninstaller start failed, error " << rc;
    setSwUpdateState(UPDATE_AVAILABLE);
    return;
  }
  emit quitApplication();
}

void UpdateManagerProperty::runWaitingInstall() {
  // Called when a headset arrives or its wireless link comes up. If the dialog is still showing,
  // the mark stays set for a later call. It is cleared before the install so that the install is
  // not armed twice.
  if (!installAfterWizard_ || (env_.wizardShowsDialog && env_.wizardShowsDialog())) return;
  installAfterWizard_ = false;
  installSwUpdate();
}

void UpdateManagerProperty::fwUpdateDoneSlot(bool isError) {
  std::lock_guard lock(stateMutex_);
  // A failed firmware update also cancels a software download in progress. A successful one
  // releases an install that waited for the wizard. The mark is cleared below in both cases, so
  // after a failure the waiting install is not started by a later event.
  if (isError && swUpdateState_ == UPDATE_DOWNLOADING) startCancel();
  if (!isError && swUpdateState_ == UPDATE_READY && installAfterWizard_) {
    installAfterWizard_ = false;
    installSwUpdate();
  }
  installAfterWizard_ = false;
  // Compares the chip versions with the entries already parsed; nothing is downloaded for it.
  if (fwUpdateState_ != DEVICE_DISCONNECTED && fwUpdateState_ != UPDATE_AVAILABLE && anyChipVersion())
    evaluateFirmwareUpdate();
  checkTimer_->stop();
  if (!isError) checkTimer_->start(timings_.checkPeriodMs);
}

// ---- firmware --------------------------------------------------------------

bool UpdateManagerProperty::anyChipVersion() const {
  // A version of zero stands for a chip that has not reported, so this tells whether there is
  // something to compare with.
  for (const VersionNumber& v : deviceChipVersions_.chips)
    if (!v.isZero()) return true;
  return false;
}

void UpdateManagerProperty::setDeviceConnected(KW::DeviceInfo info) {
  std::lock_guard lock(stateMutex_);
  // Only an arrival after a disconnect sets things up. UPDATE_NOT_AVAILABLE is a starting point
  // here: the firmware check follows once the versions have been received. A repeated call while
  // connected only passes the information on.
  if (fwUpdateState_ == DEVICE_DISCONNECTED) {
    checkTimer_->start(timings_.checkPeriodMs);
    deviceInfo_ = info;
    setFwUpdateState(UPDATE_NOT_AVAILABLE);
    runWaitingInstall();
    if (swAvailableNoticePending_) {
      swAvailableNoticePending_ = false;
      emit signalSwUpdateAvailable();
    }
  }
  emit umSetDeviceInfo(info);
}

void UpdateManagerProperty::setDeviceDisconnected() {
  std::lock_guard lock(stateMutex_);
  checkTimer_->stop();
  fwRecheckTimer_->stop();
  // A package or a descriptor for this headset is of no use any more.
  if (fwUpdateState_ == UPDATE_DOWNLOADING || fwDescriptorBusy_) emit fwDownloadStopRequest();
  deviceInfo_.clear();
  emit umSetDeviceInfo(deviceInfo_);
  setFwUpdateState(DEVICE_DISCONNECTED);
  // Without chip versions, forceCheckForFwUpdates and the periodic timer leave firmware alone
  // until the next headset has reported.
  deviceChipVersions_ = {};
}

void UpdateManagerProperty::onWirelessConnectedChanged(bool state) {
  std::lock_guard lock(stateMutex_);
  wirelessConnected_ = state;
  if (state) {
    // A new link gets a full set of version requests again, since the versions may have been
    // unavailable while it was down.
    versionRequestCount_ = 0;
    emit umWirelessConnected();
    if (env_.requestFirmwareVersion) env_.requestFirmwareVersion();
    runWaitingInstall();
  } else if (fwUpdateState_ == UPDATE_DOWNLOADING) {
    // The state stays UPDATE_DOWNLOADING until the thread reports the stop;
    // onFwUpdateDownloadStopped then returns it to UPDATE_AVAILABLE.
    emit fwDownloadStopRequest();
  }
}

void UpdateManagerProperty::onFirmwareVersionReceived(KW::DeviceFirmwareVersion version) {
  std::lock_guard lock(stateMutex_);
  if (fwUpdateState_ == DEVICE_DISCONNECTED) return;
  size_t highest = 0;
  // Negative parts are cut to 0 before the cast, as they would turn into huge unsigned numbers and
  // win the comparison. The highest of the four versions is the one shown; on a tie the lower
  // index is kept.
  for (size_t n = 0; n < 4; ++n) {
    const auto& v = version.versions[n];
    deviceChipVersions_.chips[n] =
        VersionNumber(uint64_t(std::max(v.first, 0)), uint64_t(std::max(v.second, 0)), uint64_t(std::max(v.third, 0)), 0);
    if (deviceChipVersions_.chips[n].key > deviceChipVersions_.chips[highest].key) highest = n;
  }
  currentFwVersionString_ = deviceChipVersions_.chips[highest].toString();
  emit currentFwVersionStringChanged();
  const auto askAgain = [this] {
    QTimer::singleShot(timings_.versionRequestDelayMs, this, [this] {
      if (env_.requestFirmwareVersion) env_.requestFirmwareVersion();
    });
  };
  // A missing version at index 2 is asked for again while the link is up. Counting from 0, the
  // test passes at 0, 1, 2, 3 and 4, which makes five more requests; the next answer falls through
  // and is used with the versions it has.
  if (deviceChipVersions_.chips[2].isZero()) {
    if (versionRequestCount_++ <= 4 && wirelessConnected_) {
      askAgain();
      return;
    }
  }
  if (!anyChipVersion()) {
    if (versionRequestCount_++ <= 4) askAgain();
    return;
  }
  evaluateFirmwareUpdate();
  // Product 8006, for example, is checked only with the wireless link up, while a product outside
  // the gated list is checked as soon as a version is known. Both ids must be set, so nothing
  // starts before the device information is there.
  if (deviceInfo_.vendorId != 0 && deviceInfo_.productId != 0 &&
      (!wirelessGated(deviceInfo_.productId) || wirelessConnected_)) {
    checkTimer_->stop();
    checkNow(Kind::Fw);
    fwRecheckTimer_->start(randomRecheckInterval(timings_.recheckMinMs, timings_.recheckMaxMs));
    checkTimer_->start(timings_.checkPeriodMs);
  }
}

void UpdateManagerProperty::evaluateFirmwareUpdate() {
  std::lock_guard lock(stateMutex_);
  // Leaves the state untouched when there is nothing to decide: no parsed descriptor, no version,
  // another vendor, or a model the descriptor does not list.
  if (fwEntries_.isEmpty() || !anyChipVersion() || deviceInfo_.vendorId != kVendorId) return;
  const QString model = env_.modelName ? env_.modelName(deviceInfo_.productId) : QString();
  if (model.isEmpty() || !fwEntries_.contains(model)) return;
  setFwUpdateState(UPDATE_NOT_AVAILABLE);
  QList<FwUpdateEntry> values = fwEntries_.values(model);
  std::reverse(values.begin(), values.end());  // QMultiMap hands back the newest insert first
  const FwSelection s = selectFwUpdate({values.begin(), values.end()}, deviceChipVersions_);
  // Cleared before the choice takes effect, so that the path and version of an earlier offer do
  // not outlive it.
  fwPackagePath_.clear();
  remoteVersionString_.clear();
  if (!s.update) {
    // Kept although there is no update, because remoteFwVersionString shows it as the highest
    // available version.
    remoteVersionString_ = s.highestAvailable;
    return;
  }
  fwPackagePath_ = s.update->path;
  fwPackageChecksum_ = s.update->checksum;
  remoteChipVersions_ = s.update->versions;
  remoteVersionString_ = remoteChipVersions_.toString();
  setFwUpdateState(UPDATE_AVAILABLE);
  emit umFwVersionString(deviceChipVersions_.toString(), remoteVersionString_);
}

void UpdateManagerProperty::forceCheckForFwUpdates() {
  std::lock_guard lock(stateMutex_);
  checkTimer_->stop();
  // Without a version the check is skipped but the timer still runs on, so a headset that reports
  // later is covered by the next round.
  if (anyChipVersion()) checkNow(Kind::Fw);
  fwRecheckTimer_->start(randomRecheckInterval(timings_.recheckMinMs, timings_.recheckMaxMs));
}

void UpdateManagerProperty::onFwUpdateButtonClicked() {
  std::lock_guard lock(stateMutex_);
  if (fwUpdateState_ == CHECK_FOR_UPDATE)
    checkFwUpdates(chosenServer_);
  else
    qDebug() << "Incorrect fw update state";
}

void UpdateManagerProperty::umForceCheckFwUpdate(uint16_t productId) {
  std::lock_guard lock(stateMutex_);
  // Checks for a given product without waiting for a headset to report. Version 0.0.1 makes chip 0
  // count as known, which evaluateFirmwareUpdate needs. The state is set before the check because
  // checkFwUpdates returns at once in DEVICE_DISCONNECTED.
  deviceInfo_.vendorId = kVendorId;
  deviceInfo_.productId = productId;
  deviceChipVersions_.chips[0] = VersionNumber(0, 0, 1, 0);
  setFwUpdateState(CHECK_FOR_UPDATE);
  checkFwUpdates(chosenServer_);
}

void UpdateManagerProperty::checkFwUpdates(QString serverName) {
  std::lock_guard lock(stateMutex_);
  if (fwUpdateState_ == DEVICE_DISCONNECTED) {
    // A server chosen after the headset left: there is nothing to check for.
    disconnect(&serverChooser_, &UpdateServerChooser::serverChosen, this, &UpdateManagerProperty::checkFwUpdates);
    return;
  }
  checkDescriptor(Kind::Fw, serverName, &UpdateManagerProperty::checkFwUpdates,
                  testDescriptorFiles_ ? QStringLiteral("fw_updates_test.xml") : QStringLiteral("fw_updates_v5.xml"),
                  QStringLiteral("fw_updates_v5.xml"),
                  {&UpdateManagerProperty::onFwUpdateDescrDownloadCompleted,
                   &UpdateManagerProperty::onFwUpdateDescrDownloadStopped,
                   &UpdateManagerProperty::onFwUpdateDescrDownloadError, &UpdateManagerProperty::fwDownloadStopRequest});
}

void UpdateManagerProperty::onFwUpdateDescrDownloadCompleted() {
  std::lock_guard lock(stateMutex_);
  endThread(fwThread_);
  if (fwUpdateState_ == DEVICE_DISCONNECTED) {  // the headset left during the check
    // The busy mark must be cleared here too, or checkDescriptor would turn down every check after
    // the headset returns.
    fwDescriptorBusy_ = false;
    return;
  }
  setFwUpdateState(UPDATE_NOT_AVAILABLE);
  if (!fwDescriptorBusy_ || fwDescriptorLocalPath_.isEmpty()) return;
  parseFwDescriptor(fwDescriptorLocalPath_, fwEntries_);
  fwDescriptorBusy_ = false;
  if (anyChipVersion()) evaluateFirmwareUpdate();
  // evaluateFirmwareUpdate gives its answer through the state, so the state is read again to
  // decide whether to announce an update.
  if (fwUpdateState_ == UPDATE_AVAILABLE) {
    emit signalFwUpdateAvailable();
    emit umFwDescrDownloadCompleted();
  }
}

void UpdateManagerProperty::onFwUpdateDescrDownloadError() {
  endThread(fwThread_);
  chosenServer_.clear();
  // With the headset gone dropDescriptor returns false and no timer is armed, so
  // DEVICE_DISCONNECTED is kept.
  if (dropDescriptor(Kind::Fw, CANNOT_CHECK_FOR_UPDATE)) returnLater(Kind::Fw, CHECK_FOR_UPDATE);
}

void UpdateManagerProperty::onFwUpdateDescrDownloadStopped() {
  endThread(fwThread_);
  emit umFwDescrDownloadError();
  dropDescriptor(Kind::Fw, CHECK_FOR_UPDATE);
}

void UpdateManagerProperty::umStartFwDownload() { startFwDownload(chosenServer_); }

void UpdateManagerProperty::startFwDownload(QString serverName) {
  std::lock_guard lock(stateMutex_);
  // False comes back only when the folder or the package path was refused; waiting for a server
  // counts as under way and raises no error.
  const bool refused = !downloadPackage(
      Kind::Fw, serverName, &UpdateManagerProperty::startFwDownload,
      {&UpdateManagerProperty::onFwUpdateDownloadCompleted, &UpdateManagerProperty::onFwUpdateDownloadStopped,
       &UpdateManagerProperty::onFwUpdateDownloadError, &UpdateManagerProperty::fwDownloadStopRequest,
       &UpdateManagerProperty::onFwUpdateProgressChanged});
  if (refused) emit umFwDownloadError();
}

void UpdateManagerProperty::stopFwDownload() {
  std::lock_guard lock(stateMutex_);
  if (fwUpdateState_ == UPDATE_DOWNLOADING) emit fwDownloadStopRequest();
}

void UpdateManagerProperty::onFwUpdateDownloadCompleted() {
  std::lock_guard lock(stateMutex_);
  endThread(fwThread_);
  // The headset may have left or the download may have been given up while this result was queued;
  // the package is then not checked or announced.
  if (fwUpdateState_ != UPDATE_DOWNLOADING || fwPackageLocalPath_.isEmpty()) return;
  const PackageCheck check = checkPackage(fwPackageLocalPath_.toStdString(), fwPackageChecksum_,
                                          fwPackageLocalPath_.toStdString() + ".sig", settings_.signingKeyPath);
  if (check == PackageCheck::HashNotComputed)
    KW::LogE() << "Error calculating hash for file " << fwPackageLocalPath_.toStdU16String();
  if (check != PackageCheck::Ok) {
    KW::LogE() << "Firmware package refused: " << packageCheckText(check);
    setFwUpdateState(DOWNLOAD_ERROR);
    // A refused package must not leave the wizard without a way back, nor be
    // offered again as it is: the descriptor is checked anew.
    recheckLater(Kind::Fw);
    emit umFwDownloadError();
    return;
  }
  // Firmware does not go through UPDATE_READY: the checked package is handed on by its path, and
  // the offer stays open so that it can be downloaded again.
  setFwUpdateState(UPDATE_AVAILABLE);
  emit umFwDownloadCompleted(fwPackageLocalPath_);
}

void UpdateManagerProperty::onFwUpdateDownloadError() {
  std::lock_guard lock(stateMutex_);
  endThread(fwThread_);
  chosenServer_.clear();
  // If the headset has left, the thread has been ended and the server forgotten, and nothing else
  // is reported.
  if (fwUpdateState_ != UPDATE_DOWNLOADING) return;
  QFile::remove(fwPackageLocalPath_);
  fwPackageLocalPath_.clear();
  setFwUpdateState(DOWNLOAD_ERROR);
  remoteVersionString_.clear();
  returnLater(Kind::Fw, CHECK_FOR_UPDATE);
  emit umFwDownloadError();
}

void UpdateManagerProperty::onFwUpdateDownloadStopped() {
  std::lock_guard lock(stateMutex_);
  endThread(fwThread_);
  emit umFwDescrDownloadError();
  QFile::remove(fwPackageLocalPath_);
  fwPackageLocalPath_.clear();
  // Only a download that was still expected returns to the offer. After a disconnect the state
  // stays DEVICE_DISCONNECTED, while the partial file is removed in either case.
  if (fwUpdateState_ == UPDATE_DOWNLOADING) setFwUpdateState(UPDATE_AVAILABLE);
}
