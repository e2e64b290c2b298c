#include "app/stand_ins.h"

#include "app/service.h"
#include "app/startup.h"

QHash<int, QByteArray> EmptyListModel::roleNames() const {
  QHash<int, QByteArray> roles = QAbstractListModel::roleNames();
  roles.insert(Qt::UserRole + 1, "name");
  return roles;
}

UpdateManagerProperty::UpdateManagerProperty(QObject* parent) : QObject(parent) { sorella::setProgramLogFile(); }

void UpdateManagerProperty::restoreFactorySettings(bool hardwareReset) {
  sorella::service().restoreFactorySettings();
  sorella::service().requestAppLanguage();
  if (hardwareReset) sorella::service().resetDeviceToFactorySettings();
}

