/*
 * Ties the update manager and the firmware wizard together with Qt connections alone, so neither
 * has to call the other directly. Download results, device details and versions flow to the
 * wizard; requests to start, stop or check again flow back.
 */
#include "app/firmware/update_front_end.h"

#include "app/firmware/firmware_update_controller.h"
#include "app/update/update_manager.h"

// To be called once for a pair: the connections are not unique, so a second call would make each
// slot run twice per signal.
void connectUpdateFrontEnd(UpdateManagerProperty* update, FirmwareUpdateController* firmware) {
  using M = UpdateManagerProperty;
  using W = FirmwareUpdateController;
  QObject::connect(update, &M::umFwDescrDownloadCompleted, firmware, &W::onUmFwDescrDownloadCompleted);
  QObject::connect(update, &M::umFwDescrDownloadError, firmware, &W::onUmFwDownloadError);
  QObject::connect(update, &M::umFwDownloadProgress, firmware, &W::onUmFwDownloadProgress);
  QObject::connect(update, &M::umFwDownloadCompleted, firmware, &W::onUmFwDownloadCompleted);
  QObject::connect(update, &M::umFwDownloadError, firmware, &W::onUmFwDownloadError);
  QObject::connect(update, &M::umSetDeviceInfo, firmware, &W::onUmSetDeviceInfo);
  QObject::connect(update, &M::umFwVersionString, firmware, &W::onUmFwVersionString);
  QObject::connect(update, &M::umWirelessConnected, firmware, &W::onUmWirelessConnected);
  QObject::connect(update, &M::signalFwUpdateAvailable, firmware, &W::onUmFwUpdateAvailable);
  QObject::connect(firmware, &W::startFwDownload, update, &M::umStartFwDownload);
  QObject::connect(firmware, &W::stopFwDownload, update, &M::stopFwDownload);
  QObject::connect(firmware, &W::forceCheckFwUpdate, update, &M::umForceCheckFwUpdate);
  // Queued, so the manager's slot runs from the event loop, after the wizard code that emitted the
  // signal has returned.
  QObject::connect(firmware, &W::fwUpdateDialogDone, update, &M::fwUpdateDoneSlot, Qt::QueuedConnection);
}
