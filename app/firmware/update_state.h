// The record of a firmware update that has not finished, kept in the desktop
// program's own per-user settings (QSettings, organisation "KAV", application
// "Velmorine", group "FirmwareUpdateState"), so that the same headset is offered
// the update again and a headset that comes back in its boot loader is repaired
// with the right firmware. A record older than one day is dropped when read.
// GUI thread only (each call opens and closes its own QSettings).
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>

struct SavedUpdateState {
  QString deviceName;
  QString serialNumber;
  int productId = 0;
  int chipId = 0;
  int errorCode = 0;
  int engineErrorCode = 0;
};

// The clock the record is read against; the system's local time unless a test sets one.
void setUpdateStateClock(std::function<QDateTime()> now);

void saveUpdateState(const QString& deviceName, const QString& serialNumber, uint16_t productId);
void saveChipState(int chipId, int errorCode, int engineErrorCode);
// False without a record, and for one whose start time is not a date or lies
// more than 86400 s back (that one is removed).
bool loadUpdateState(SavedUpdateState& out);
void removeUpdateState();
