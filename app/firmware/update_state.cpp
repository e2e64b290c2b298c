/*
 * Stores and reads back the single record of an unfinished update, written in two parts that share
 * one settings group. saveUpdateState writes the headset's identity and the start time,
 * saveChipState the chip and its error codes. Only the first part carries a time, so a record made
 * of the second alone fails the date check in loadUpdateState and is removed.
 */
#include "app/firmware/update_state.h"

#include <QSettings>

#include <memory>

#include "app/program/constants.h"

namespace {

const QString kGroup = QLatin1String(sorella::kFwUpdateStateGroup);

// A static inside the function is built on first use, so the clock can be set at any point of
// start-up. An empty function means the system clock.
std::function<QDateTime()>& stateClock() {
  static std::function<QDateTime()> now;
  return now;
}

QDateTime now() { return stateClock() ? stateClock()() : QDateTime::currentDateTime(); }

std::unique_ptr<QSettings> settings() {
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KAV"),
                                     QStringLiteral("Velmorine"));
}

}  // namespace

void setUpdateStateClock(std::function<QDateTime()> now) { stateClock() = std::move(now); }

void saveUpdateState(const QString& deviceName, const QString& serialNumber, uint16_t productId) {
  auto ps = settings();
  QSettings& s = *ps;
  s.beginGroup(kGroup);
  s.setValue(QLatin1String(sorella::kFwUpdateProductIdKey), int(productId));
  s.setValue(QLatin1String(sorella::kFwUpdateDeviceNameKey), deviceName);
  s.setValue(QLatin1String(sorella::kFwUpdateSerialNumberKey), serialNumber);
  // loadUpdateState parses this text with the same Qt::TextDate format; changing one side alone
  // would make records count as undated.
  s.setValue(QLatin1String(sorella::kFwUpdateStartTimeKey), now().toString(Qt::TextDate));
  s.endGroup();
  s.sync();
}

void saveChipState(int chipId, int errorCode, int engineErrorCode) {
  auto ps = settings();
  QSettings& s = *ps;
  s.beginGroup(kGroup);
  s.setValue(QLatin1String(sorella::kFwUpdateChipIdKey), chipId);
  s.setValue(QLatin1String(sorella::kFwUpdateErrorCodeKey), errorCode);
  s.setValue(QLatin1String(sorella::kFwUpdateEngineErrorCodeKey), engineErrorCode);
  s.endGroup();
  s.sync();
}

bool loadUpdateState(SavedUpdateState& out) {
  // Cleared first, so a caller gets defaults when there is no record. After an expired record the
  // values read stay in out although the result is false.
  out = SavedUpdateState{};
  auto ps = settings();
  QSettings& s = *ps;
  if (!s.childGroups().contains(kGroup, Qt::CaseSensitive)) return false;
  s.beginGroup(kGroup);
  out.productId = s.value(QLatin1String(sorella::kFwUpdateProductIdKey)).toInt();
  out.deviceName = s.value(QLatin1String(sorella::kFwUpdateDeviceNameKey)).toString();
  out.serialNumber = s.value(QLatin1String(sorella::kFwUpdateSerialNumberKey)).toString();
  out.chipId = s.value(QLatin1String(sorella::kFwUpdateChipIdKey)).toInt();
  out.errorCode = s.value(QLatin1String(sorella::kFwUpdateErrorCodeKey)).toInt();
  out.engineErrorCode = s.value(QLatin1String(sorella::kFwUpdateEngineErrorCodeKey)).toInt();
  const QDateTime start = QDateTime::fromString(s.value(QLatin1String(sorella::kFwUpdateStartTimeKey)).toString(), Qt::TextDate);
  s.endGroup();
  // Exactly 86400 s is still accepted: a record started at 12:00:00 loads until 12:00:00 the next
  // day and is removed at 12:00:01.
  if (!start.isValid() || start.addSecs(86400) < now()) {
    removeUpdateState();
    return false;
  }
  return true;
}

void removeUpdateState() {
  auto ps = settings();
  QSettings& s = *ps;
  s.remove(kGroup);
  s.sync();
}
