#include "app/firmware/update_state.h"

#include <QSettings>

#include <memory>

namespace {

const QString kGroup = QStringLiteral("FirmwareUpdateState");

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
  s.setValue(QStringLiteral("ProductID"), int(productId));
  s.setValue(QStringLiteral("DeviceName"), deviceName);
  s.setValue(QStringLiteral("SerialNumber"), serialNumber);
  s.setValue(QStringLiteral("StartTime"), now().toString(Qt::TextDate));
  s.endGroup();
  s.sync();
}

void saveChipState(int chipId, int errorCode, int engineErrorCode) {
  auto ps = settings();
  QSettings& s = *ps;
  s.beginGroup(kGroup);
  s.setValue(QStringLiteral("ChipID"), chipId);
  s.setValue(QStringLiteral("ErrorCode"), errorCode);
  s.setValue(QStringLiteral("EngineErrorCode"), engineErrorCode);
  s.endGroup();
  s.sync();
}

bool loadUpdateState(SavedUpdateState& out) {
  out = SavedUpdateState{};
  auto ps = settings();
  QSettings& s = *ps;
  if (!s.childGroups().contains(kGroup, Qt::CaseSensitive)) return false;
  s.beginGroup(kGroup);
  out.productId = s.value(QStringLiteral("ProductID")).toInt();
  out.deviceName = s.value(QStringLiteral("DeviceName")).toString();
  out.serialNumber = s.value(QStringLiteral("SerialNumber")).toString();
  out.chipId = s.value(QStringLiteral("ChipID")).toInt();
  out.errorCode = s.value(QStringLiteral("ErrorCode")).toInt();
  out.engineErrorCode = s.value(QStringLiteral("EngineErrorCode")).toInt();
  const QDateTime start = QDateTime::fromString(s.value(QStringLiteral("StartTime")).toString(), Qt::TextDate);
  s.endGroup();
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
