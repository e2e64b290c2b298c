/*
 * Drives the firmware update wizard as a state machine: phase_ decides which events count, dialog_
 * which page is shown and what its buttons do. A normal run goes from the power check to the
 * download and then to one or two updater jobs: a wired headset has one, a wireless set has the
 * dongle first and the headset on its cable after it. A repair run starts from a raw boot loader
 * device instead and takes its job from repairedPid_ and its firmware from targetPid_. Device
 * reports, cable events, timers and the updater's queued callbacks move the phases on, and
 * resetWizard brings each run back to Idle.
 */
#include "app/firmware/firmware_update_controller.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>

#include "app/firmware/update_state.h"
#include "common/fixed_text.h"
#include "platform/win32_error.h"

namespace {

constexpr uint16_t kVendor = 0x0ECB;
constexpr uint16_t kBelk = 0x1F45, kBelkNew = 0x1F4C, kCindra = 0x1F46, kDask = 0x1F47, kEvrin = 0x1F48;
// The two OnUsb ids are what the cable filter watches for. As values of repairedPid_, kCindraOnUsb
// and kDaskRepaired stand for a headset repair, while plain kCindra and kDask stand for a dongle
// repair.
constexpr uint16_t kDaskRepaired = 0x1F49, kDaskOnUsb = 0x1F4A, kCindraOnUsb = 0x1F4B;
constexpr uint16_t kLoaderVendor = 0x170D, kBesVendor = 0xBE57;
// The Bluetooth loader identity the Evrin's own mode report gives it: where an
// interrupted burn of its Bluetooth chip leaves it.
constexpr uint16_t kEvrinBesLoader = 0x0238;
// The updater's number of the Evrin's Bluetooth chip (its microcontroller is 2).
constexpr int kEvrinBluetoothChip = 0;
// Reported when the updater stays silent for longer than a job may.
constexpr int kUpdaterSilentError = 1460;

// fromUtf16 copies the characters by explicit length, so the result does not depend on the device
// record that the view points into.
QString serialOf(const KW::DeviceInfo& d) {
  const std::u16string_view s = KW::fieldText(d.serialNumber);
  return QString::fromUtf16(s.data(), int(s.size()));
}

QString nameOf(const KW::DeviceInfo& d) {
  const std::u16string_view s = KW::fieldText(d.name);
  return QString::fromUtf16(s.data(), int(s.size()));
}

}  // namespace

FirmwareUpdateController::FirmwareUpdateController(FirmwareWizardEnvironment env, QObject* parent)
    : QObject(parent), env_(std::move(env)), filter_(kVendor, {kCindraOnUsb, kDaskOnUsb}) {
  bridge_.setUpdaterPath(env_.updaterPath);
  bridge_.setExitGraceMs(env_.updaterExitGraceMs);
  countdown_.setSingleShot(true);
  // The action is copied before it is called: the actions used here end in stopCountdown, which
  // clears countdownAction_ and would otherwise destroy the function while it is still running.
  connect(&countdown_, &QTimer::timeout, this, [this] {
    if (auto action = countdownAction_) action();
  });
  powerTimer_.setInterval(env_.powerRecheckMs);
  connect(&powerTimer_, &QTimer::timeout, this, &FirmwareUpdateController::checkPowerState, Qt::QueuedConnection);
  postUpdateTimer_.setSingleShot(true);
  silence_.setSingleShot(true);
  // A hang takes the same way out as an error reported by the updater, so the bridge is stopped
  // and the failure page appears. The handler is called directly because the timer already fires
  // on this object's thread.
  connect(&silence_, &QTimer::timeout, this, [this] {
    qDebug() << "The firmware updater stopped answering";
    handleUpdateError(kUpdaterSilentError, 0, QStringLiteral("The firmware updater stopped answering"));
  });
  connect(&filter_, &HidDeviceConnFilter::deviceConnected, this, &FirmwareUpdateController::onWiredConnection);
  connect(&filter_, &HidDeviceConnFilter::deviceDisconnected, this, &FirmwareUpdateController::onWiredDisconnection);
}

// The registration was created with a pointer to filter_ and the bridge with this object as its
// listener, so both are ended while the members are still alive.
FirmwareUpdateController::~FirmwareUpdateController() {
  registration_.reset();
  bridge_.stop();
}

// Chip ids count from zero and the text from one: chip 0 reads "IC #1". A negative id means no
// chip yet and gives an empty string.
QString FirmwareUpdateController::newFwVersionString() const {
  return currentChip_ >= 0 ? QStringLiteral("IC #%1").arg(currentChip_ + 1) : QString();
}

// --- common steps -------------------------------------------------------------

void FirmwareUpdateController::show(FwUpdateDialogs dialog, WizardPhase phase) {
  // The phase is set before setDialog emits its signal, so a directly connected slot sees the page
  // and the phase that belong together.
  phase_ = phase;
  setDialog(dialog);
}

// Changes the page alone. WAITING_FOR_WIRED_NEXT and UPDATE_SUCCESSFUL are shown this way inside a
// running phase, whose events therefore go on being handled.
void FirmwareUpdateController::setDialog(FwUpdateDialogs dialog) {
  if (dialog != dialog_) qDebug() << "Firmware wizard page:" << dialog;
  dialog_ = dialog;
  emit fwUpdateDialogChanged();
}

void FirmwareUpdateController::stopCountdown() {
  countdown_.stop();
  countdownAction_ = nullptr;
  timeoutSec_ = 0;
  emit timeoutSecChanged();
}

// The old countdown is stopped first, because stopCountdown also clears the action and timeoutSec_
// and would wipe the new values if it ran later.
void FirmwareUpdateController::setCountdown(std::function<void()> action) {
  stopCountdown();
  countdownAction_ = std::move(action);
  countdown_.start(env_.countdownMs);
  // This must not be 0: onUmFwDownloadProgress takes 0 to mean that no countdown runs and ignores
  // the progress.
  timeoutSec_ = 60;
  emit timeoutSecChanged();
}

// The text is set before the page is shown, so that the page finds it. The silence timer is
// stopped so that it cannot report a second error over this one. hadError_ lasts until
// startFirmwareUpdate clears it, and resetWizard passes it on when the wizard closes.
void FirmwareUpdateController::showError(const QString& text) {
  errorText_ = text;
  silence_.stop();
  show(UPDATE_ERROR, WizardPhase::Failed);
  hadError_ = true;
  stopCountdown();
}

// Ends the run from whatever phase it is in: timers stopped, cable detection dropped, both offer
// flags cleared. repair_ and repairedPid_ keep their values, so a caller that gives up a repair
// has to clear them itself.
void FirmwareUpdateController::resetWizard() {
  registration_.reset();
  updatePid_ = updateVid_ = updateDevicePid_ = 0;
  stopCountdown();
  errorText_.clear();
  powerTimer_.stop();
  postUpdateTimer_.stop();
  silence_.stop();
  setRegular(false);
  setForce(false);
  show(NO_DIALOG, WizardPhase::Idle);
  emit fwUpdateDialogDone(hadError_);
  // This must come after the phase is Idle, or onRawDeviceConnected would only store the device
  // again. The copy is taken and the pending entry cleared before the call, so the same device is
  // not replayed at the next close.
  if (pendingRawDevice_) {
    const KW::DeviceInfo raw = *pendingRawDevice_;
    pendingRawDevice_.reset();
    onRawDeviceConnected(raw);
  }
}

void FirmwareUpdateController::setForce(bool on) {
  if (force_ == on) return;
  force_ = on;
  emit forceUpdateChanged();
}

void FirmwareUpdateController::setRegular(bool on) {
  if (regular_ == on) return;
  regular_ = on;
  emit regularUpdateChanged();
}

void FirmwareUpdateController::setPercent(int percent) {
  fwPercent_ = percent;
  emit fwPercentChanged();
}

void FirmwareUpdateController::registerNotification() {
  // One registration serves the whole run, however often a download is started. A failure to
  // register is only logged: the update goes on, but without notice of a cable being plugged in.
  if (registration_ || !env_.devices) return;
  if (const uint32_t r = HidArrivalRegistration::create(env_.devices(), &filter_, registration_))
    qDebug() << "No cable detection. Error:" << r;
}

// Starts the actual transfer. The countdown limits the time without progress, not the whole
// download, since onUmFwDownloadProgress starts it anew at each change of the percentage.
void FirmwareUpdateController::startDownload() {
  registerNotification();
  setPercent(0);
  emit startFwDownload();
  show(DOWNLOADING, WizardPhase::Downloading);
  setCountdown([this] { downloadTimedOut(); });
}

// Shows the download page while the update manager is still checking for firmware; nothing is
// transferred yet. When the description arrives, onUmFwDescrDownloadCompleted calls startDownload,
// which replaces this countdown with the one for a stalled transfer.
void FirmwareUpdateController::restartDownload() {
  setPercent(0);
  show(DOWNLOADING, WizardPhase::Downloading);
  setCountdown([this] { checkTimedOut(); });
}

// A download that made no progress for a whole countdown is stopped and the
// wizard closes as failed: closing it as a success would let the update
// manager take an update that never ran for a finished one.
void FirmwareUpdateController::downloadTimedOut() {
  emit stopFwDownload();
  // Set before resetWizard, which hands the flag to the listeners of fwUpdateDialogDone.
  hadError_ = true;
  resetWizard();
}

// A forced or repair update whose check found nothing to download within the
// countdown (servers down, no firmware for the model): the user asked for it,
// so the page says it failed instead of waiting at 0 % for good.
void FirmwareUpdateController::checkTimedOut() {
  emit stopFwDownload();
  showError(tr("DOWNLOAD ERROR"));
}

// --- power --------------------------------------------------------------------

bool FirmwareUpdateController::powerOk(bool& ok) {
  PowerState s;
  ok = env_.powerStatus && env_.powerStatus(s);
  return ok && (s.acOnline || s.batteryPercent >= int(batteryThreshold_));
}

void FirmwareUpdateController::onInstallButtonClicked() {
  // An installation starts only from a closed wizard, so a second click cannot restart a run that
  // is under way.
  if (phase_ != WizardPhase::Idle || dialog_ != NO_DIALOG) return;
  bool ok = false;
  const bool enough = powerOk(ok);
  if (!ok) {
    showError(tr("CAN'T GET POWER STATUS"));
  } else if (enough) {
    show(READY_TO_START, WizardPhase::ReadyToStart);
    stopCountdown();
  } else {
    show(BATTERY_LOW, WizardPhase::WaitingForPower);
    stopCountdown();
    powerTimer_.start(env_.powerRecheckMs);
  }
}

void FirmwareUpdateController::checkPowerState() {
  // The timer's connection is queued, so a tick can still be delivered after the timer was
  // stopped; outside this phase it must not change the page.
  if (phase_ != WizardPhase::WaitingForPower) return;
  bool ok = false;
  const bool enough = powerOk(ok);
  if (!ok) {
    powerTimer_.stop();
    showError(tr("CAN'T GET POWER STATUS"));
  } else if (enough) {
    show(READY_TO_START, WizardPhase::ReadyToStart);
    powerTimer_.stop();
  }
}

// --- offer, recommendation, repair ------------------------------------------------

void FirmwareUpdateController::onUmFwUpdateAvailable() {
  // Both flags are set for an update that the manager offers: regular_ lets confirmUpdate go on
  // without a saved record, and force_ lets the downloaded firmware be used without the version
  // test in onUmFwDownloadCompleted.
  if (phase_ != WizardPhase::Idle || force_ || repair_) return;
  setRegular(true);
  setForce(true);
}

// Tells whether an unfinished update was recorded for the connected headset. The serial number is
// compared as well, so another headset of the same model is not offered it.
bool FirmwareUpdateController::savedUpdateMatches() {
  SavedUpdateState s;
  // A record without a product names no headset: it must not match "no headset".
  return loadUpdateState(s) && s.productId != 0 && s.productId == currentDevice_.productId &&
         s.serialNumber == serialOf(currentDevice_);
}

// Works in both directions: a device without a matching record also turns force_ off, so the offer
// made for one headset does not carry over to the next.
void FirmwareUpdateController::checkSavedUpdate() { setForce(savedUpdateMatches()); }

void FirmwareUpdateController::updateRecommended() {
  if (phase_ != WizardPhase::Idle || dialog_ != NO_DIALOG) return;
  show(repair_ ? DEVICE_CORRUPTED : UPDATE_RECOMMENDED, WizardPhase::Asking);
}

// Recognises a device in its boot loader and prepares the repair flags. Apart from the replug page
// it opens nothing: the question follows when updateRecommended is called and finds repair_ set.
void FirmwareUpdateController::onRawDeviceConnected(KW::DeviceInfo info) {
  if (phase_ != WizardPhase::Idle) {
    // Kept for when the wizard closes (an update that failed has just left
    // the headset in its boot loader): the repair is offered then.
    pendingRawDevice_ = info;
    return;
  }
  // A headset or dongle that is working normally takes precedence, so a loader that appears beside
  // it starts no repair.
  if (currentDevice_.productId != 0) return;
  rawDevice_ = info;
  if (info.vendorId == kVendor && info.productId == 0xDEAD) {
    rawDevice_.productId = kDaskOnUsb;
    force_ = repair_ = wireless_ = true;
    rawIsDongle_ = false;
    // This page takes no button. It closes when a raw device is unplugged, through the Asking
    // branch of onRawDeviceDisconnected, and the device can then come back under another identity.
    show(REPLUG_WITH_JACK, WizardPhase::Asking);
  } else if (info.vendorId == kLoaderVendor && info.productId == 0x0100) {
    // Under this vendor 0x0100 is handled as a dongle and 0x0101 as a headset. Neither tells the
    // model, which comes later from the saved record or from the user.
    repair_ = rawIsDongle_ = wireless_ = force_ = true;
  } else if (info.vendorId == kLoaderVendor && info.productId == 0x0101) {
    repair_ = wireless_ = force_ = true;
    rawIsDongle_ = false;
  } else if (info.vendorId == kBesVendor && (info.productId == 0x0101 || info.productId == kEvrinBesLoader)) {
    // wireless_ is not decided here, because 0x0101 under this vendor can be a Dask or an Evrin;
    // resolveRepairTarget or chooseModel sets it once the model is known.
    repair_ = force_ = true;
    rawIsDongle_ = false;
  }
  // force_ was written directly above, not through setForce, so that the signal goes out once,
  // after all the repair flags are in place.
  emit forceUpdateChanged();
}

void FirmwareUpdateController::onRawDeviceDisconnected(KW::DeviceInfo info) {
  // A device that was kept for later and is gone again must not be offered for repair when the
  // wizard closes.
  if (pendingRawDevice_ && pendingRawDevice_->vendorId == info.vendorId &&
      pendingRawDevice_->productId == info.productId)
    pendingRawDevice_.reset();
  if (phase_ == WizardPhase::Idle || phase_ == WizardPhase::WaitingForNormal) {
    if (info.vendorId != rawDevice_.vendorId || info.productId != rawDevice_.productId) return;
    repairedPid_ = 0;
    setForce(false);
    repair_ = false;
    // While the wizard waits for the headset to leave the cable, the loader device going away is
    // the awaited event, so the run moves on.
    if (phase_ == WizardPhase::WaitingForNormal) waitForDongleOrPairing();
  } else if (phase_ == WizardPhase::Asking) {
    // The flags are cleared before resetWizard, because that call may replay a pending raw device
    // which sets them again for its own repair.
    setForce(false);
    repair_ = false;
    resetWizard();
  }
}

// Finds the model of a raw device by combining its loader identity with the product in the saved
// record. For example, 0x170D/0x0101 with a saved 0x1F47 gives repairedPid_ 0x1F49 and targetPid_
// 0x1F47. Without a record or a matching row it changes nothing and returns false, and
// confirmUpdate then asks the user for the model.
bool FirmwareUpdateController::resolveRepairTarget() {
  SavedUpdateState s;
  if (!loadUpdateState(s)) return false;
  struct Row {
    // repaired selects the job in startRepairUpdate, target is the product whose firmware is
    // requested and whose record is removed afterwards.
    uint16_t vendor, product, saved, repaired, target;
    int wireless;  // -1 unchanged
  };
  static const Row rows[] = {
      {kLoaderVendor, 0x0100, kCindra, kCindra, kCindra, -1},
      {kLoaderVendor, 0x0100, kDask, kDask, kDask, -1},
      {kLoaderVendor, 0x0101, kCindra, kCindraOnUsb, kCindra, -1},
      {kLoaderVendor, 0x0101, kDask, kDaskRepaired, kDask, -1},
      {kBesVendor, 0x0101, kEvrin, kEvrin, kEvrin, 0},
      {kBesVendor, kEvrinBesLoader, kEvrin, kEvrin, kEvrin, 0},
      {kBesVendor, 0x0101, kDask, kDaskRepaired, kDask, 1},
  };
  for (const Row& r : rows) {
    if (rawDevice_.vendorId != r.vendor || rawDevice_.productId != r.product || s.productId != r.saved) continue;
    repairedPid_ = r.repaired;
    targetPid_ = r.target;
    // Rows with -1 rely on onRawDeviceConnected, which has already set wireless_ for the loader
    // vendor.
    if (r.wireless >= 0) wireless_ = r.wireless == 1;
    return true;
  }
  return false;
}

void FirmwareUpdateController::confirmUpdate() {
  if (phase_ != WizardPhase::Asking) return;
  // Any countdown of the question ends here; a download started below keeps
  // its own, so the check it waits for is bounded.
  stopCountdown();
  if (repair_ && resolveRepairTarget()) {
    // The phase must be Downloading before the check is requested: onUmFwDescrDownloadCompleted
    // drops an answer that arrives in any other phase, even one given during the emit.
    restartDownload();
    emit forceCheckFwUpdate(targetPid_);
  } else if (force_ && (regular_ || savedUpdateMatches())) {
    repairedPid_ = targetPid_ = currentDevice_.productId;
    restartDownload();
    emit forceCheckFwUpdate(targetPid_);
  } else {
    show(rawDevice_.vendorId == kLoaderVendor ? CHOOSE_MODEL : CHOOSE_MODEL_BES, WizardPhase::ChoosingModel);
  }
}

// What the first button means depends on the page: Cindra against Dask on CHOOSE_MODEL, Dask
// against Evrin on the other one. For a headset in its loader, the second button on CHOOSE_MODEL
// gives targetPid_ 0x1F47 and repairedPid_ 0x1F49; for a dongle both become 0x1F47.
void FirmwareUpdateController::chooseModel(bool first) {
  if (dialog_ == CHOOSE_MODEL) {
    targetPid_ = first ? kCindra : kDask;
    repairedPid_ = rawIsDongle_ ? targetPid_ : (first ? kCindraOnUsb : kDaskRepaired);
  } else {
    targetPid_ = first ? kDask : kEvrin;
    // On this page the answer also settles the route: the Dask is repaired as a wireless headset,
    // the Evrin as a wired one.
    wireless_ = first;
    repairedPid_ = first ? kDaskRepaired : kEvrin;
  }
  restartDownload();
  emit forceCheckFwUpdate(targetPid_);
}

// --- download -------------------------------------------------------------------

void FirmwareUpdateController::onUmFwDescrDownloadCompleted() {
  if (phase_ == WizardPhase::Downloading && (repair_ || force_)) startDownload();
}

void FirmwareUpdateController::onUmFwDownloadProgress(int percent) {
  // A repeated percentage is dropped before the countdown is restarted, so a transfer that keeps
  // reporting the same value still times out.
  if (timeoutSec_ == 0 || percent == fwPercent_) return;
  setPercent(percent);
  // A download that moves is not stuck, however long it takes.
  if (phase_ == WizardPhase::Downloading) setCountdown([this] { downloadTimedOut(); });
}

void FirmwareUpdateController::onUmFwDownloadError() {
  // Only a download of the wizard's own ends in its error dialog; a failed
  // check in the background is the update manager's business.
  if (phase_ != WizardPhase::Downloading) return;
  showError(tr("DOWNLOAD ERROR"));
}

void FirmwareUpdateController::onUmFwVersionString(QString currentVersionString, QString remoteVersionString) {
  newFwVersionText_ = remoteVersionString;
  // The second copy outlives a disconnect: onUmSetDeviceInfo empties availableVersions_ when the
  // device goes, and the Dask headset job still has to work out which chips are old.
  availableVersions_ = previousAvailableVersions_ = parseChipVersions(remoteVersionString);
  installedVersions_ = parseChipVersions(currentVersionString);
  emit newFwVersionStringChanged();
}

// Slots count from zero, so newer(1) judges IC2. Equal versions are not newer.
bool FirmwareUpdateController::newer(size_t chip) const {
  return installedVersions_.at(chip).key < availableVersions_.at(chip).key;
}

// The Evrin's headset reports its microcontroller as IC2 and its Bluetooth
// chip as IC4 (the service's version report, slots 1 and 3), while the updater
// numbers them 2 and 0: each chip is judged by its own version.
bool FirmwareUpdateController::newerEvrinChip(int updaterChip) const {
  return newer(updaterChip == kEvrinBluetoothChip ? 3 : 1);
}

// Decides on the second half of a wireless update. Slot 1 is missing from these tests because
// onUmFwDownloadCompleted judges the dongle by it. updatePid_ is used since the current device may
// already be gone.
bool FirmwareUpdateController::needsHeadsetUpdate() const {
  if (!wireless_) return false;
  if (force_) return true;
  if (updatePid_ == kCindra) return newer(0);
  if (updatePid_ == kDask) return newer(0) || newer(2) || newer(3);
  return false;
}

void FirmwareUpdateController::onUmFwDownloadCompleted(QString path) {
  if (phase_ != WizardPhase::Downloading) return;
  firmwareFile_ = path;
  // The product is fixed here, because currentDevice_ becomes empty whenever the device drops off
  // during the update.
  updatePid_ = currentDevice_.productId;
  if (repair_) {
    updatePid_ = targetPid_;
    if (rawIsDongle_)
      beginUpdate();
    else
      beginHeadsetUpdate();
    return;
  }
  if (!wireless_) {
    if (force_ || (updatePid_ == kBelkNew && newer(0)) ||
        (updatePid_ == kEvrin && (newerEvrinChip(0) || newerEvrinChip(2))))
      beginUpdate();
    else
      resetWizard();
    return;
  }
  // The dongle is up to date, so its job is skipped. If the headset still has an older chip the
  // wizard goes straight to asking for the cable, otherwise there is nothing to do and it closes.
  if (!force_ && !newer(1)) {
    if (needsHeadsetUpdate())
      waitForWired();
    else
      resetWizard();
    return;
  }
  beginUpdate();
}

// --- updating ---------------------------------------------------------------------

void FirmwareUpdateController::beginUpdate() {
  stopCountdown();
  setPercent(0);
  // The page and phase are set before the job is started, because both start methods choose the
  // job by the phase.
  show(wireless_ ? UPDATING_DONGLE : UPDATING_HEADPHONES,
       wireless_ ? WizardPhase::UpdatingDongle : WizardPhase::UpdatingHeadset);
  if (repair_)
    startRepairUpdate();
  else
    startFirmwareUpdate();
}

void FirmwareUpdateController::beginHeadsetUpdate() {
  stopCountdown();
  // Without a repair only a wireless set has a separate headset step; a wired headset is updated
  // through beginUpdate.
  if (!wireless_ && !repair_) return;
  setPercent(0);
  show(UPDATING_HEADPHONES, WizardPhase::UpdatingHeadset);
  if (repair_)
    startRepairUpdate();
  else
    startFirmwareUpdate();
}

bool FirmwareUpdateController::startEngine(uint32_t& initResult) {
  initResult = bridge_.init(this, nullptr);
  // AlreadyExists is accepted as an engine that can be used. The code still goes back to the
  // caller, since reportStart tells it apart from a clean start.
  if (initResult != 0 && initResult != kwplat::err::AlreadyExists) {
    qDebug() << "Failed to start 'Firmware Update Helper'. Error: " << initResult;
    showError(tr("CAN'T START UPDATE ENGINE"));
    return false;
  }
  bridge_.setExitOnError(true);
  return true;
}

// Turns the outcome of both start methods into a page. For a matched device only the result of the
// job counts, so an AlreadyExists from the engine does not spoil a good start; without a match the
// run ends on the error page in either case.
void FirmwareUpdateController::reportStart(uint32_t result, bool matched, uint32_t initResult,
                                           const QString& nothingToRun) {
  if (!matched && initResult == 0) {
    // Nothing to run for this device: say so rather than leave the updating
    // dialog, which ignores every button, waiting for good.
    qDebug().noquote() << nothingToRun;
    showError(tr("UPDATE NOT STARTED"));
    return;
  }
  const uint32_t code = matched ? result : initResult;
  if (code != 0) {
    qDebug() << "Error starting firmware update, code: " << code;
    showError(tr("UPDATE NOT STARTED"));
  } else if (matched && updating()) {
    // The updater reports all along; silence this long means it hangs.
    silence_.start(env_.updaterSilenceMs);
  }
}

void FirmwareUpdateController::startFirmwareUpdate() {
  qDebug() << "Trying to upgrade the firmware. VID: " << currentDevice_.vendorId
           << ". PID: " << currentDevice_.productId;
  updateDevice_.clear();
  hadError_ = false;
  // The dongle disappeared between the download and the start, so there is no device to hand to
  // the updater.
  if (currentDevice_.productId == 0 && phase_ == WizardPhase::UpdatingDongle) {
    qDebug() << "Internal error: PID = 0";
    resetWizard();
    return;
  }
  uint32_t initResult = 0;
  if (!startEngine(initResult)) return;
  // These ids are kept apart from currentDevice_ so that onUmSetDeviceInfo can recognise the same
  // headset when it returns after its restart.
  updateVid_ = currentDevice_.vendorId;
  updateDevicePid_ = currentDevice_.productId;
  updateDevice_ = currentDevice_;
  const std::u16string file = firmwareFile_.toStdU16String();
  // For a wireless set currentDevice_ describes the device the service reports, not the headset on
  // the cable, so the identity of the headset is built here from its wired product id.
  KW::DeviceInfo wired;
  wired.vendorId = kVendor;
  wired.productId = wiredHeadsetPid_;
  const uint16_t pid = currentDevice_.productId;
  uint32_t result = 0;
  bool matched = true;
  if (wireless_ && phase_ == WizardPhase::UpdatingDongle && pid == kCindra) {
    result = bridge_.startWithImage600Dongle(currentDevice_, file, false, false);
  } else if (wireless_ && phase_ == WizardPhase::UpdatingDongle && pid == kDask) {
    result = bridge_.startWithImage800Dongle(currentDevice_, file, false, false);
  } else if (wireless_ && phase_ == WizardPhase::UpdatingHeadset && updatePid_ == kCindra) {
    result = bridge_.startWithImage600Headset(wired, file, false, false);
  } else if (wireless_ && phase_ == WizardPhase::UpdatingHeadset && updatePid_ == kDask) {
    std::vector<int32_t> chips;
    // Only chips older than the offered firmware are written, even in a forced update. If slots 0
    // and 3 are behind and slot 2 is current, the list is {0, 3}; an empty list skips the job and
    // goes on as if it were done.
    for (int32_t c : {0, 2, 3})
      if (installedVersions_.at(size_t(c)).key < previousAvailableVersions_.at(size_t(c)).key) chips.push_back(c);
    if (chips.empty()) {
      waitForNormal();
      return;
    }
    result = bridge_.startWithImage800Headset(wired, file, chips, false, false);
  } else if (!wireless_ && (pid == kBelk || pid == kBelkNew)) {
    result = bridge_.startWithImage400(currentDevice_, file, false, false);
  } else if (!wireless_ && pid == kEvrin) {
    std::vector<int32_t> chips;
    // These are the updater's chip numbers, which newerEvrinChip translates to version slots. With
    // only the microcontroller behind, the list is {2}; with nothing behind, the wizard closes.
    for (int32_t c : {0, 2})
      if (newerEvrinChip(c)) chips.push_back(c);
    if (chips.empty()) {
      resetWizard();
      return;
    }
    result = bridge_.startWithImage1000(currentDevice_, file, chips, false, false);
  } else {
    matched = false;
  }
  reportStart(result, matched, initResult, QStringLiteral("No firmware update for this device. PID: %1").arg(pid));
}

void FirmwareUpdateController::startRepairUpdate() {
  uint32_t initResult = 0;
  if (!startEngine(initResult)) return;
  updateVid_ = rawDevice_.vendorId;
  updateDevicePid_ = rawDevice_.productId;
  const std::u16string file = firmwareFile_.toStdU16String();
  uint32_t result = 0;
  bool matched = true;
  if (wireless_ && phase_ == WizardPhase::UpdatingDongle && repairedPid_ == kCindra) {
    result = bridge_.startWithImage600Dongle(rawDevice_, file, false, false);
  } else if (wireless_ && phase_ == WizardPhase::UpdatingDongle && repairedPid_ == kDask) {
    result = bridge_.startWithImage800Dongle(rawDevice_, file, false, false);
  } else if (wireless_ && phase_ == WizardPhase::UpdatingHeadset && repairedPid_ == kCindraOnUsb) {
    result = bridge_.startWithImage600Headset(rawDevice_, file, false, false);
  } else if (wireless_ && phase_ == WizardPhase::UpdatingHeadset && repairedPid_ == kDaskRepaired &&
             rawDevice_.productId == 0x0101) {
    // The vendor id shows which chip is waiting in its loader, and only that one is written: chip
    // 0 for the loader vendor, chip 3 for the Bluetooth one.
    if (rawDevice_.vendorId == kLoaderVendor)
      result = bridge_.startWithImage800Headset(rawDevice_, file, {0}, false, false);
    else if (rawDevice_.vendorId == kBesVendor)
      result = bridge_.startWithImage800Headset(rawDevice_, file, {3}, false, false);
    else {
      waitForNormal();
      return;
    }
  } else if (!wireless_ && repairedPid_ == kEvrin) {
    if (!newerEvrinChip(kEvrinBluetoothChip)) {
      resetWizard();
      return;
    }
    result = bridge_.startWithImage1000(rawDevice_, file, {0}, false, false);
  } else {
    matched = false;
  }
  reportStart(result, matched, initResult,
              QStringLiteral("No repair for this device. Repaired PID: %1").arg(repairedPid_));
}

// --- the updater's callbacks -------------------------------------------------------

void FirmwareUpdateController::onProgress(int chipId, float percent) {
  // The updater's callbacks only post to this object's event loop and the handle methods do the
  // work there, so the wizard's state needs no lock. The arguments are captured by value because
  // the callback has returned by the time they are used, and Qt drops calls still queued for a
  // destroyed object.
  QMetaObject::invokeMethod(this, [this, chipId, percent] { handleProgress(chipId, percent); }, Qt::QueuedConnection);
}
void FirmwareUpdateController::onUpdateStarted() {
  QMetaObject::invokeMethod(this, [this] { handleUpdateStarted(); }, Qt::QueuedConnection);
}
void FirmwareUpdateController::onUpdateCompleted(int successful, int faults) {
  QMetaObject::invokeMethod(this, [this, successful, faults] { handleUpdateCompleted(successful, faults); },
                            Qt::QueuedConnection);
}
void FirmwareUpdateController::onUpdateError(int error, int engineError, const std::u16string& message) {
  // Converted before posting, since the referenced message need not outlive this call.
  const QString m = QString::fromStdU16String(message);
  QMetaObject::invokeMethod(this, [this, error, engineError, m] { handleUpdateError(error, engineError, m); },
                            Qt::QueuedConnection);
}
void FirmwareUpdateController::onChipUpdateStarted(int chipId) {
  QMetaObject::invokeMethod(this, [this, chipId] { handleChipUpdateStarted(chipId); }, Qt::QueuedConnection);
}
void FirmwareUpdateController::onChipUpdateCompleted(int chipId, const ChipUpdateResult& result) {
  QMetaObject::invokeMethod(this, [this, chipId, result] { handleChipUpdateCompleted(chipId, result); },
                            Qt::QueuedConnection);
}

// Restarts the silence limit but never starts it: a late callback after the job has ended must not
// arm a timer that would then report an error.
void FirmwareUpdateController::heardFromUpdater() {
  if (silence_.isActive()) silence_.start(env_.updaterSilenceMs);
}

void FirmwareUpdateController::handleUpdateStarted() {
  heardFromUpdater();
  // The record names the device the updater was started on: by the time the
  // start is reported the service may have reported the headset gone (it has
  // left for its boot loader), and a record of no headset offers nothing.
  if (!repair_ && (!wireless_ || phase_ == WizardPhase::UpdatingDongle) && updateDevice_.productId != 0)
    saveUpdateState(nameOf(updateDevice_), serialOf(updateDevice_), updateDevice_.productId);
  // The flag belongs to one job: a failed chip sets it, and handleUpdateCompleted reads it to
  // decide whether the record may go and whether an error is already on the page.
  chipFailed_ = false;
}

void FirmwareUpdateController::handleChipUpdateStarted(int chipId) {
  heardFromUpdater();
  currentChip_ = chipId;
  emit newFwVersionStringChanged();
  // The record notes the chip that is being written, with no error yet. handleUpdateCompleted
  // compares this chip with the last one reported before it removes the record.
  if (!repair_) saveChipState(chipId, 0, 0);
}

void FirmwareUpdateController::handleProgress(int chipId, float percent) {
  heardFromUpdater();
  // Progress is rounded to whole percent, 41.4 to 41 and 41.5 to 42, and reports that round to the
  // shown value send no signals.
  const int p = int(std::lround(percent));
  if (p == fwPercent_) return;
  fwPercent_ = p;
  currentChip_ = chipId;
  emit fwPercentChanged();
  emit newFwVersionStringChanged();
}

void FirmwareUpdateController::handleChipUpdateCompleted(int chipId, const ChipUpdateResult& result) {
  heardFromUpdater();
  if (!updating()) return;
  setPercent(100);
  if (result.error != 0 || result.engineError != 0) {
    // Both codes go on the page, error first: error 5 with engine error 12 reads "5, 12".
    showError(QStringLiteral("%1, %2").arg(result.error).arg(result.engineError));
    if (!repair_) saveChipState(chipId, result.error, result.engineError);
    chipFailed_ = true;
  }
  qDebug() << "update finished, error codes: " << result.error << ", " << result.engineError;
}

void FirmwareUpdateController::handleUpdateError(int error, int engineError, const QString& message) {
  qDebug() << "Error updating firmware, code: " << error << engineError << message;
  // Errors that arrive when no update is running are logged and go no further, so they cannot
  // replace the page of a run that has already ended.
  if (!updating()) return;
  silence_.stop();
  bridge_.stop();
  if (repair_) repairedPid_ = 0;
  // Only the flags in memory are cleared. The saved record stays, so checkSavedUpdate can offer
  // the update again when the headset comes back.
  setForce(false);
  repair_ = false;
  errorText_ = QString::number(error);
  show(UPDATE_ERROR, WizardPhase::Failed);
  hadError_ = true;
  stopCountdown();
}

void FirmwareUpdateController::handleUpdateCompleted(int successful, int faults) {
  qDebug() << "Firmware upgrade finished. Successful: " << successful << ". Faults: " << faults
           << ". State: " << int(phase_) << ". Repair mode: " << repair_ << ". VID: " << updateDevice_.vendorId
           << ". PID: " << updateDevice_.productId << ". Repaired PID: " << repairedPid_;
  // Copied before the member is cleared, because the product is needed below to decide on the work
  // after the restart.
  const KW::DeviceInfo updated = updateDevice_;
  updateDevice_.clear();
  silence_.stop();
  // The bridge is stopped before the phase is checked, so the engine also ends when the wizard has
  // already left the update, for example after a failed chip.
  bridge_.stop();
  if (!updating()) return;
  setPercent(100);
  // The record of the unfinished update goes only with a job that reported
  // every chip done: a job that went wrong (chip failure, lost updater) keeps
  // it, so the next start offers the update again.
  if (!chipFailed_ && successful > 0 && faults == 0) {
    SavedUpdateState s;
    if (loadUpdateState(s) && s.productId == (repair_ ? targetPid_ : updatePid_) && s.chipId == currentChip_)
      removeUpdateState();
  }
  if (faults > 0 || successful == 0) {
    // A failed chip has shown its codes already; a job that ended without
    // any chip done must not leave the updating dialog, which takes no button.
    if (!chipFailed_) showError(tr("UPDATE NOT STARTED"));
    return;
  }
  uint16_t updatedPid = repair_ ? repairedPid_ : (updated.vendorId == kVendor ? updated.productId : 0);
  // Remembered for the return of the headset: onUmSetDeviceInfo runs the script after the update
  // only for these two products.
  if (updatedPid == kBelkNew || updatedPid == kEvrin) postUpdatePid_ = updatedPid;
  if (phase_ == WizardPhase::UpdatingHeadset) {
    if (wireless_) {
      waitForNormal();
    } else if (repair_) {
      setDialog(UPDATE_SUCCESSFUL);
    } else {
      show(WAITING_FOR_REBOOT, WizardPhase::WaitingForReboot);
      rebootPending_ = updateDevicePid_ == kBelkNew;
      // When the time is up the countdown presses the page's button, which for WAITING_FOR_REBOOT
      // shows that the headphones were not found.
      setCountdown([this] { onDialogButtonClicked(true); });
    }
  } else if (phase_ == WizardPhase::UpdatingDongle && wireless_) {
    if (needsHeadsetUpdate() && !repair_)
      waitForWired();
    else
      waitForPairing();
  }
  // Cleared only after the next step is chosen, because needsHeadsetUpdate above answers from
  // force_.
  setForce(false);
  repair_ = false;
}

// --- reconnection and cables ---------------------------------------------------------

void FirmwareUpdateController::onUmSetDeviceInfo(KW::DeviceInfo info) {
  currentDevice_ = info;
  if (info.productId == 0) {
    // Only these two phases treat a lost device as an error. During an update it is expected,
    // since the device leaves for its boot loader.
    if (phase_ == WizardPhase::ReadyToStart || phase_ == WizardPhase::Downloading)
      showError(tr("DEVICE WAS DISCONNECTED"));
    // While the dongle is being written its absence is temporary, and the versions are still
    // needed afterwards to decide whether the headset has to follow.
    if (!(wireless_ && phase_ == WizardPhase::UpdatingDongle)) {
      previousAvailableVersions_ = availableVersions_;
      availableVersions_ = ChipVersions{};
      newFwVersionText_.clear();
      if (phase_ == WizardPhase::Asking) resetWizard();
    }
    return;
  }
  wiredHeadsetPid_ = 0;
  wireless_ = info.productId == kCindra || info.productId == kDask;
  // The id the headset itself has on the cable, which onWiredConnection waits for.
  if (wireless_) wiredHeadsetPid_ = wiredHeadsetPids_.at(info.productId);
  if (phase_ == WizardPhase::WaitingForDongle) {
    if (info.productId == updatePid_) waitForPairing();
  } else if (phase_ == WizardPhase::WaitingForReboot) {
    // Other devices are ignored, and so are repeated reports while the settling time is running.
    if (postUpdateTimer_.isActive() || info.vendorId != updateVid_ || info.productId != updateDevicePid_) return;
    // A kBelkNew passes here twice: its first return triggers one more restart, its second one
    // runs the script. A kEvrin goes to the script on its first return, and a kBelk goes straight
    // to the success page.
    if (info.productId == kBelkNew && rebootPending_) {
      rebootPending_ = false;
      if (env_.rebootDevice) env_.rebootDevice();
    } else if ((info.productId == kBelkNew && postUpdatePid_ == kBelkNew) ||
               (info.productId == kEvrin && postUpdatePid_ == kEvrin)) {
      postUpdatePid_ = 0;
      // Give the headset time to settle before the service runs the script;
      // the GUI thread goes on meanwhile.
      stopCountdown();
      // The connection from an earlier update is removed first; otherwise the script would run
      // once for each update done since the program started.
      postUpdateTimer_.disconnect();
      connect(&postUpdateTimer_, &QTimer::timeout, this, [this] {
        KW::ExternalCmd cmd;
        const QString folder =
            env_.programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : env_.programFolder;
        cmd.File = (folder + QStringLiteral("/post-fw-update.bat")).toStdU16String();
        if (env_.runExternalCommand) env_.runExternalCommand(cmd);
        setDialog(UPDATE_SUCCESSFUL);
        stopCountdown();
      });
      postUpdateTimer_.start(env_.postUpdateWaitMs);
    } else {
      setDialog(UPDATE_SUCCESSFUL);
      stopCountdown();
    }
  } else if (phase_ == WizardPhase::Idle) {
    checkSavedUpdate();
  }
}

void FirmwareUpdateController::onUmWirelessConnected() {
  if (phase_ == WizardPhase::WaitingForPairing)
    setDialog(UPDATE_SUCCESSFUL);
  else if (phase_ == WizardPhase::Idle)
    checkSavedUpdate();
}

void FirmwareUpdateController::waitForWired() {
  show(WAITING_FOR_WIRED, WizardPhase::WaitingForWired);
  stopCountdown();
}
// This phase ends when the wired headset or the raw device disappears, or when the user presses
// the button. It has no time limit, as it waits for someone to move a cable.
void FirmwareUpdateController::waitForNormal() {
  show(WAITING_FOR_NORMAL, WizardPhase::WaitingForNormal);
  stopCountdown();
}
void FirmwareUpdateController::waitForPairing() {
  show(WAITING_FOR_PAIRING, WizardPhase::WaitingForPairing);
  stopCountdown();
}
// If the service still reports a device, pairing is the next step. Otherwise the wizard waits in
// WaitingForDongle until onUmSetDeviceInfo reports the product that was updated.
void FirmwareUpdateController::waitForDongleOrPairing() {
  if (currentDevice_.productId != 0)
    waitForPairing();
  else
    show(WAITING_FOR_DONGLE, WizardPhase::WaitingForDongle);
  stopCountdown();
}

void FirmwareUpdateController::onWiredConnection(uint16_t pid, QString name) {
  if (phase_ != WizardPhase::WaitingForWired) return;
  if (pid == wiredHeadsetPid_) {
    // Kept so that onWiredDisconnection can tell this headset from any other device that is
    // unplugged.
    wiredHeadsetPath_ = name;
    setDialog(WAITING_FOR_WIRED_NEXT);
    stopCountdown();
  } else {
    qDebug() << "unexpected PID connected!";
  }
}

void FirmwareUpdateController::onWiredDisconnection(uint16_t, QString name) {
  if (name != wiredHeadsetPath_) return;
  if (phase_ == WizardPhase::WaitingForNormal)
    waitForDongleOrPairing();
  else if (phase_ == WizardPhase::WaitingForWired)
    waitForWired();
}

// --- buttons ---------------------------------------------------------------------------

void FirmwareUpdateController::onDialogButtonClicked(bool first) {
  if (phase_ == WizardPhase::Idle) return;
  switch (dialog_) {
    case READY_TO_START:
      if (first) {
        startDownload();
      } else {
        resetWizard();
        if (repair_) repairedPid_ = 0;
        setForce(false);
        repair_ = false;
      }
      break;
    case DOWNLOADING:
      // The download is stopped before the wizard closes, so that it does not go on without a
      // page.
      emit stopFwDownload();
      resetWizard();
      break;
    case WAITING_FOR_WIRED_NEXT:
      beginHeadsetUpdate();
      break;
    case WAITING_FOR_NORMAL:
      waitForPairing();
      break;
    case WAITING_FOR_REBOOT:
      showError(tr("HEADPHONES ARE NOT FOUND"));
      break;
    case UPDATE_RECOMMENDED:
    case DEVICE_CORRUPTED:
      if (first)
        confirmUpdate();
      else
        resetWizard();
      break;
    case CHOOSE_MODEL:
    case CHOOSE_MODEL_BES:
      chooseModel(first);
      break;
    // An update in progress cannot be dismissed by a button; only its completion, an error or the
    // silence limit ends these pages.
    case UPDATING_DONGLE:
    case UPDATING_HEADPHONES:
    case REPLUG_WITH_JACK:
    case NO_DIALOG:
      break;
    // The remaining pages, such as BATTERY_LOW, UPDATE_ERROR and UPDATE_SUCCESSFUL, have nothing
    // to decide, so either button closes the wizard.
    default:
      resetWizard();
      break;
  }
}
