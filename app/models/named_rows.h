// The rows of the profile and preset lists as the selectors read them: each
// row has a name and read-only and modified flags, under the same role names
// in every list. One place for the list plumbing the models share.
#pragma once

#include <QAbstractItemModel>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <vector>

#include "common/fixed_text.h"

namespace sorella {

struct NamedRowRoles {
  enum { Name = Qt::UserRole + 1, ReadOnly, Modified };
};

template <class Row>
using NamedRows = std::vector<std::unique_ptr<Row>>;

template <class Row>
int namedRowCount(const NamedRows<Row>& rows, const QModelIndex& parent) {
  return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

template <class Row>
QVariant namedRowData(const NamedRows<Row>& rows, const QModelIndex& index, int role) {
  if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(rows.size())) return {};
  const Row& row = *rows[static_cast<size_t>(index.row())];
  switch (role) {
    case NamedRowRoles::Name:
      return row.name();
    case NamedRowRoles::ReadOnly:
      return row.readOnly();
    case NamedRowRoles::Modified:
      return row.modified();
    default:
      return {};
  }
}

// The model's own roles with the three row roles added.
inline QHash<int, QByteArray> namedRowRoleNames(QHash<int, QByteArray> roles) {
  roles.insert(NamedRowRoles::Name, "name");
  roles.insert(NamedRowRoles::ReadOnly, "readOnly");
  roles.insert(NamedRowRoles::Modified, "modified");
  return roles;
}

// The name a record's field holds as a row shows it: at most the field's
// capacity less its terminator, and never half of a surrogate pair.
template <size_t N>
QString recordName(const char16_t (&field)[N]) {
  const std::u16string_view text = KW::fieldText(field);
  return QString::fromUtf16(text.data(), static_cast<int>(KW::fittingLength(text, N)));
}

template <class Row>
bool namedRowExists(const NamedRows<Row>& rows, const QString& name) {
  return std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row->name() == name; });
}

}  // namespace sorella
