/*
 * Keeps Qt's default role names, such as display, and adds one more.
 */
#include "app/stand_ins.h"

#include "app/service.h"
#include "app/startup.h"

QHash<int, QByteArray> EmptyListModel::roleNames() const {
  QHash<int, QByteArray> roles = QAbstractListModel::roleNames();
  roles.insert(Qt::UserRole + 1, "name");
  return roles;
}

