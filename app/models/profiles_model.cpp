/*
 * Keeps the rows of the profile selector and the current one among them in step with the service.
 * A received list is sorted, cut to kMaxProfiles and turned into rows; the service is then asked
 * for its current id, and findCurrentProfile looks up that row and applies it to the equalizer and
 * lighting models. Selecting, cloning and removing only send a request, and the rows follow when
 * the service reports back. Renaming also changes the row at once.
 */
#include "app/models/profiles_model.h"

#include <QDebug>
#include <QQmlEngine>

#include <algorithm>

#include "app/service/service.h"
#include "common/fixed_text.h"

// ---- UserProfile -------------------------------------------------------------------------------

UserProfile::UserProfile(QObject* parent) : QObject(parent), name_(QStringLiteral("Default")) {}

UserProfile::UserProfile(const KW::LiteUserProfile& record, QObject* parent)
    : QObject(parent),
      name_(sorella::recordName(record.Name)),
      readOnly_(record.Preloaded != 0),
      id_(KW::fieldText(record.id).substr(0, KW::kIdCapacity - 1)) {}

UserProfile::UserProfile(const QString& name, bool readOnly, QObject* parent)
    : QObject(parent), name_(name), readOnly_(readOnly) {}

// Copies the values, not the object, so currentProfile_ stays usable after a new list has
// destroyed the row it was taken from. The modified flag is not carried over.
void UserProfile::assign(const UserProfile& other) {
  name_ = other.name_;
  readOnly_ = other.readOnly_;
  id_ = other.id_;
  modified_ = false;
}

// ---- UserProfilesModel -------------------------------------------------------------------------

UserProfilesModel::UserProfilesModel(QObject* parent) : QAbstractListModel(parent) {
  // A read-only placeholder keeps the list from being empty until the first list from the service
  // replaces it.
  beginInsertRows(QModelIndex(), 0, 0);
  appendProfile(std::make_unique<UserProfile>(QObject::tr("NOT FOUND"), true));
  endInsertRows();
  validator_ = std::make_unique<NameValidator>(24, 1, [this](const QString& text) { return nameExists(text); });
}

// The validator's name check calls back into this model, so it goes first, while the rows still
// exist.
UserProfilesModel::~UserProfilesModel() { validator_.reset(); }

int UserProfilesModel::rowCount(const QModelIndex& parent) const { return sorella::namedRowCount(rows_, parent); }

QVariant UserProfilesModel::data(const QModelIndex& index, int role) const {
  return sorella::namedRowData(rows_, index, role);
}

QHash<int, QByteArray> UserProfilesModel::roleNames() const {
  return sorella::namedRowRoleNames(QAbstractListModel::roleNames());
}

UserProfile* UserProfilesModel::get(int index) {
  if (index < 0 || index >= count()) return nullptr;
  UserProfile* p = rows_[static_cast<size_t>(index)].get();
  // Tells the QML engine that C++ owns the row, so its garbage collector never deletes an object
  // held by rows_. The pointer is good only until the rows are rebuilt or this row is removed.
  QQmlEngine::setObjectOwnership(p, QQmlEngine::CppOwnership);
  return p;
}

int UserProfilesModel::indexOfProfile(const std::u16string& id) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i]->id() == id) return static_cast<int>(i);
  return -1;
}

UserProfile* UserProfilesModel::currentRow() const {
  if (currentIndex_ < 0 || currentIndex_ >= count()) return nullptr;
  return rows_[static_cast<size_t>(currentIndex_)].get();
}

bool UserProfilesModel::nameExists(const QString& text) const { return sorella::namedRowExists(rows_, text); }

// Announces nothing to the views: the caller brackets it with beginInsertRows and endInsertRows. A
// profile beyond kMaxProfiles is dropped. When no row is current, the added one becomes current
// and is applied at once.
void UserProfilesModel::appendProfile(std::unique_ptr<UserProfile> profile) {
  if (count() >= kMaxProfiles) return;
  profile->setParent(this);
  rows_.push_back(std::move(profile));
  if (currentIndex_ == -1) {
    currentIndex_ = 0;
    applyCurrentProfile();
  }
}

// The equalizer and lighting models get the profile id before the signals go out, so directly
// connected listeners find them already switched. Without a current row, the earlier copy in
// currentProfile_ is applied again.
void UserProfilesModel::applyCurrentProfile() {
  if (UserProfile* row = currentRow()) currentProfile_.assign(*row);
  equalizer_.setProfileId(currentProfile_.id());
  lighting_.setProfileId(currentProfile_.id());
  auto& service = sorella::service();
  service.requestLightingOn();
  service.requestHeadTrackingOn();
  emit currentItemIndexChanged();
  emit nameChanged();
  emit profileChanged();
  service.requestAdv3dData();
  service.requestSpatialSoundType();
}

void UserProfilesModel::onUserProfilesReceived(KW::LiteUserProfiles profiles) {
  qDebug() << "onUserProfilesReceived, size: " << profiles.size();
  // An empty list leaves the rows and the current profile as they were.
  if (profiles.empty()) {
    qCritical() << "Zero size profile list received!!!";
    return;
  }
  std::vector<std::unique_ptr<UserProfile>> sorted;
  sorted.reserve(profiles.size());
  for (const auto& r : profiles) sorted.push_back(std::make_unique<UserProfile>(r));
  // QString's operator< compares code units without regard to language, so "Zeta" comes before
  // "alpha".
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->name() < b->name(); });
  // The service's current profile is always a row: one sorting after the
  // fifth would leave the selector showing another profile while every preset
  // request names the hidden one. It takes the fifth row's place.
  const std::u16string current = sorella::service().currentUserProfileId();
  const auto hidden = std::find_if(sorted.begin() + std::min<std::ptrdiff_t>(kMaxProfiles, std::ssize(sorted)),
                                   sorted.end(), [&](const auto& p) { return p->id() == current; });
  // If five rows fit and the sorted list is A B C D E F G with G current, the rotation gives A B C
  // D G E F: G becomes the fifth row, E falls out, and the others keep their order.
  if (hidden != sorted.end()) std::rotate(sorted.begin() + (kMaxProfiles - 1), hidden, hidden + 1);
  // The whole list is kept, not just the rows, so that findCurrentProfile can choose again when a
  // profile past the cut becomes current.
  listed_ = profiles;

  if (!rows_.empty()) {
    beginRemoveRows(QModelIndex(), 0, count() - 1);
    rows_.clear();
    // With -1 here, the first appendProfile below makes row 0 current. That choice is provisional:
    // the answer to the id request at the end settles the real one.
    currentIndex_ = -1;
    endRemoveRows();
    emit countChanged();
  }
  const int n = std::min(static_cast<int>(sorted.size()), kMaxProfiles);
  beginInsertRows(QModelIndex(), 0, n - 1);
  for (int i = 0; i < n; ++i) appendProfile(std::move(sorted[static_cast<size_t>(i)]));
  endInsertRows();
  valid_ = true;
  emit validChanged();
  emit countChanged();
  emit currentItemIndexChanged();
  emit nameChanged();
  sorella::service().requestCurrentUserProfileId();
}

void UserProfilesModel::findCurrentProfile(const std::u16string& profileId) {
  sorella::service().requestEqualizerPresets();
  sorella::service().requestCurrentEqualizerPreset();
  const int row = indexOfProfile(profileId);
  if (row < 0) {
    // A listed profile that is not a row (another program chose it): the
    // rows are chosen again with it among them.
    const bool listed = std::any_of(listed_.begin(), listed_.end(),
                                    [&](const KW::LiteUserProfile& p) { return KW::fieldText(p.id) == profileId; });
    // The rebuild asks for the current id again, and the answer comes back here. Remembering the
    // id allows one rebuild for it; without that, an id that still gets no row would send list and
    // request round in circles. A successful lookup clears the memory, so the same profile can be
    // brought in again later.
    if (listed && profileId != rechosenFor_) {
      rechosenFor_ = profileId;
      onUserProfilesReceived(listed_);
    }
    return;
  }
  rechosenFor_.clear();
  currentIndex_ = row;
  applyCurrentProfile();
}

void UserProfilesModel::onCurrentUserProfileIdReceived(std::u16string profileId) { findCurrentProfile(profileId); }
void UserProfilesModel::onCurrentUserProfileChanged(std::u16string profileId) { findCurrentProfile(profileId); }

int UserProfilesModel::currentItemIndex() const {
  if (rows_.empty()) return -1;
  // With rows present, the selector gets row 0 instead of -1 when no valid row is current.
  if (currentIndex_ < 0 || currentIndex_ >= count()) return 0;
  return currentIndex_;
}

// Leaves currentIndex_ alone: it moves when the service reports the id and findCurrentProfile
// finds its row. An index out of range selects the first row.
bool UserProfilesModel::setCurrentItemIndex(int index) {
  if (rows_.empty()) return false;
  if (index < 0 || index >= count()) index = 0;
  const UserProfile& row = *rows_[static_cast<size_t>(index)];
  qDebug().noquote() << "KW::changeCurrentUserProfile query, index: " << index
                     << ", id: " << QString::fromStdU16String(row.id());
  sorella::service().setCurrentUserProfileId(row.id());
  return true;
}

QString UserProfilesModel::name() const {
  const UserProfile* row = currentRow();
  return row ? row->name() : QString();
}

bool UserProfilesModel::readOnly() const {
  const UserProfile* row = currentRow();
  return row && row->readOnly();
}

bool UserProfilesModel::modified() const {
  const UserProfile* row = currentRow();
  return row && row->modified();
}

void UserProfilesModel::setModified(bool modified) {
  if (!valid_) return;
  if (UserProfile* row = currentRow()) row->setModified(modified);
}

void UserProfilesModel::setName(const QString& name) {
  if (UserProfile* row = currentRow()) {
    row->setName(name);
    const QModelIndex i = index(currentIndex_);
    emit dataChanged(i, i, {NameRole});
  }
  currentProfile_.setName(name);
  // The call carries no id and renames the service's current profile, so the current row has to
  // stand for that one. The row keeps its place until onUserProfileRenamed fetches the list, which
  // is then sorted anew.
  sorella::service().renameCurrentUserProfile(name.toStdU16String());
  emit nameChanged();
}

void UserProfilesModel::cloneItem(const QString& newName) {
  if (count() >= kMaxProfiles) return;
  std::u16string newId;
  // No row is added here; it comes with the list that onUserProfileCloned asks for.
  sorella::service().cloneCurrentUserProfile(newId, newName.toStdU16String());
}

void UserProfilesModel::removeItem(int index) {
  if (rows_.empty() || index < 0 || index >= count() || rows_[static_cast<size_t>(index)]->readOnly()) return;
  sorella::service().removeUserProfile(rows_[static_cast<size_t>(index)]->id());
}

void UserProfilesModel::onUserProfileAdded(std::u16string) { qDebug() << "[UserProfilesModel::onUserProfileAdded]"; }

void UserProfilesModel::onUserProfileRemoved(std::u16string profileId) {
  const int r = rows_.empty() ? -1 : indexOfProfile(profileId);
  if (r < 0) return;
  beginRemoveRows(QModelIndex(), r, r);
  rows_.erase(rows_.begin() + r);
  endRemoveRows();
  emit countChanged();
  if (r == currentIndex_) {
    // The row before the removed one takes over, or the new first row if the first was removed:
    // with A B C and C current, removing C selects B.
    currentIndex_ = currentIndex_ > 0 ? currentIndex_ - 1 : 0;
    if (!rows_.empty()) {
      // The service is asked to switch, and the neighbour is applied here without waiting for its
      // answer.
      setCurrentItemIndex(currentIndex_);
      applyCurrentProfile();
    } else {
      currentIndex_ = -1;
    }
  } else if (r < currentIndex_) {
    // Rows above the current one have shifted it, so it is found again by id: with A B C and C
    // current, removing A moves the index from 2 to 1. Removing a row below it needs no change.
    const int found = indexOfProfile(currentProfile_.id());
    if (found >= 0) currentIndex_ = found;
    emit currentItemIndexChanged();
  }
  qDebug().noquote() << "onUserProfileRemoved: " << QString::fromStdU16String(profileId);
}

// The notice brings only an id, and a new or changed name can belong elsewhere in the sorted rows,
// so the whole list is fetched again.
void UserProfilesModel::onUserProfileCloned(std::u16string) { sorella::service().requestUserProfiles(); }
void UserProfilesModel::onUserProfileRenamed(std::u16string) { sorella::service().requestUserProfiles(); }

void UserProfilesModel::setLightingOn(bool state) {
  lightingOn_ = state;
  sorella::service().setLightingOn(state);
  emit lightingOnChanged();
}

// Takes over the state the service reports and switches the lighting model to match, without
// sending it back as setLightingOn would.
void UserProfilesModel::onUserProfileLightingStateReceived(bool state) {
  lightingOn_ = state;
  if (state)
    lighting_.activateLighting();
  else
    lighting_.deactivateLighting();
  emit lightingOnChanged();
}

// The device's state is passed on to the service only; lightingOn_ stays as it is until the
// profile's lighting state is received.
void UserProfilesModel::onDeviceLightingStateReceived(bool state) { sorella::service().setLightingOn(state); }

void UserProfilesModel::onDeviceDisconnected() { lighting_.resetPendingUpdates(); }
