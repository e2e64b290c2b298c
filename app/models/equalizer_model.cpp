/*
 * Holds the equalizer presets of one profile as rows and an edit copy, current_, that the sliders
 * change. A slider move travels by valuesChanged to the list model, which has the service keep the
 * old values in a reference copy (the id with '~' added), then sets the headset's bands and stores
 * the new values. Saving drops the reference copy, reverting brings its values back. The model
 * announces its own changes through expectNotice, so that only notices of foreign changes request
 * the list again. Each list that arrives rebuilds all rows.
 */
#include "app/models/equalizer_model.h"

#include <QDebug>

#include <algorithm>

#include "app/service/service.h"
#include "common/fixed_text.h"

namespace {

constexpr char16_t kReferenceMark = u'~';

bool isReferenceId(const std::u16string& id) { return !id.empty() && id.back() == kReferenceMark; }
// Expects a bare id: "a" gives "a~", but "a~" would give "a~~", which matches no stored entry.
std::u16string referenceOf(const std::u16string& id) { return id + kReferenceMark; }

// Read-only presets first, then by name (UTF-16 units, case-sensitive).
bool presetLess(const std::unique_ptr<EqualizerPreset>& a, const std::unique_ptr<EqualizerPreset>& b) {
  if (a->readOnly() != b->readOnly()) return a->readOnly();
  return a->name() < b->name();
}

KW::EqualizerData bandsOf(const QList<int>& values) {
  KW::EqualizerData data;
  // Values beyond the band count are ignored, and bands without a value keep what EqualizerData
  // starts with.
  for (int i = 0; i < values.size() && i < static_cast<int>(KW::kEqualizerBandCount); ++i)
    data.bands[i] = static_cast<int16_t>(values[i]);
  return data;
}

}  // namespace

// ---- EqualizerPreset ---------------------------------------------------------------------------

EqualizerPreset::EqualizerPreset(QObject* parent) : QAbstractListModel(parent), name_(QStringLiteral("Default")) {}

// The modified mark is not taken from the record; the caller sets it from whether a reference copy
// exists.
EqualizerPreset::EqualizerPreset(const KW::EqualizerPreset& record, QObject* parent)
    : QAbstractListModel(parent),
      name_(sorella::recordName(record.Name)),
      readOnly_(record.Preloaded != 0),
      id_(KW::fieldText(record.id).substr(0, KW::kIdCapacity - 1)) {
  for (size_t i = 0; i < KW::kEqualizerBandCount; ++i) values_.append(record.band(i));
}

EqualizerPreset::EqualizerPreset(const QString& name, const QList<int>& values, bool readOnly, QObject* parent)
    : QAbstractListModel(parent), values_(values), name_(name), readOnly_(readOnly) {}

// Takes over another preset's contents in place, so views and connections on this object stay
// valid. It does not emit valuesChanged, so loading a preset never counts as an edit to be stored.
// The lock is not copied, and the name, modified and index signals are left to the caller.
void EqualizerPreset::assign(const EqualizerPreset& other) {
  if (&other == this) return;
  // Compared before the members are overwritten. The model is reset only when the number of bands
  // differs; otherwise dataChanged is enough.
  const bool sameRows = other.values_.size() == values_.size();
  const bool sameValues = other.values_ == values_;
  const bool sameName = other.name_ == name_;
  if (!sameRows) beginResetModel();
  values_ = other.values_;
  name_ = other.name_;
  readOnly_ = other.readOnly_;
  modified_ = other.modified_;
  id_ = other.id_;
  if (!sameRows) {
    endResetModel();
  } else if ((!sameValues || !sameName) && !values_.isEmpty()) {
    emit dataChanged(index(0), index(static_cast<int>(values_.size()) - 1));
  }
  if (!sameValues) emit sliderValuesChanged();
}

int EqualizerPreset::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(values_.size());
}

QVariant EqualizerPreset::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= values_.size()) return {};
  // Each band row answers with the same preset name.
  if (role == NameRole) return name_;
  if (role == SliderValueRole) return values_[index.row()];
  return {};
}

QHash<int, QByteArray> EqualizerPreset::roleNames() const {
  return {{NameRole, "name"}, {SliderValueRole, "sliderValue"}};
}

KW::EqualizerPreset EqualizerPreset::toRecord() const {
  KW::EqualizerPreset record;
  KW::setFieldText(record.id, id_);
  KW::setFieldText(record.Name, std::u16string_view(reinterpret_cast<const char16_t*>(name_.utf16()), name_.size()));
  // Written as a user preset even for a read-only one; onValuesChanged corrects the flag before
  // the record is stored.
  record.Preloaded = 0;
  for (size_t i = 0; i < KW::kEqualizerBandCount && static_cast<int>(i) < values_.size(); ++i)
    record.setBand(i, static_cast<int16_t>(values_[static_cast<int>(i)]));
  return record;
}

// A value out of range is ignored, not clamped, and an unchanged value stops here, so it creates
// no reference copy.
void EqualizerPreset::setSliderValue(int index, int value) {
  if (locked_ || index < 0 || index >= values_.size() || value < kMinimum || value > kMaximum ||
      values_[index] == value)
    return;
  values_[index] = value;
  emit dataChanged(this->index(index), this->index(index), {SliderValueRole});
  emit sliderValuesChanged();
  // onValuesChanged runs inside this emit and must still find modified_ false: setModified makes
  // the reference copy only on the change from unmodified to modified. Setting the flag earlier
  // would lose the old values.
  emit valuesChanged(toRecord());
  // A receiver that refused the change has put the old values back.
  if (values_[index] == value) modified_ = true;
}

// ---- EqualizerPresetsModel --------------------------------------------------------------------

EqualizerPresetsModel::EqualizerPresetsModel(QObject* parent)
    : QAbstractListModel(parent),
      current_(new EqualizerPreset(this)) {
  // A read-only row with ten zero bands, so that the views have a current preset before the first
  // list. appendPreset makes it the current one.
  auto placeholder = std::make_unique<EqualizerPreset>(QObject::tr("NOT FOUND"), QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true, this);
  beginInsertRows(QModelIndex(), 0, 0);
  appendPreset(std::move(placeholder));
  endInsertRows();
  validator_ = std::make_unique<NameValidator>(24, 1, [this](const QString& text) { return nameExists(text); });
  // Matches no profile: the service's ids are never this long.
  sync_.setProfile(u"<no profile>");
  // One connection is enough for the model's lifetime, since choosing a preset changes the
  // contents of current_ and not the object.
  connect(current_, &EqualizerPreset::valuesChanged, this, &EqualizerPresetsModel::onValuesChanged);
}

// The validator's callback reads rows_, so it is released first.
EqualizerPresetsModel::~EqualizerPresetsModel() { validator_.reset(); }

int EqualizerPresetsModel::rowCount(const QModelIndex& parent) const { return sorella::namedRowCount(rows_, parent); }

QVariant EqualizerPresetsModel::data(const QModelIndex& index, int role) const {
  return sorella::namedRowData(rows_, index, role);
}

QHash<int, QByteArray> EqualizerPresetsModel::roleNames() const {
  return sorella::namedRowRoleNames(QAbstractListModel::roleNames());
}

int EqualizerPresetsModel::readOnlyCount() const {
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const auto& p) { return p->readOnly(); }));
}

int EqualizerPresetsModel::indexOfPreset(const std::u16string& id) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i]->id() == id) return static_cast<int>(i);
  return -1;
}

bool EqualizerPresetsModel::nameExists(const QString& text) const { return sorella::namedRowExists(rows_, text); }

// Setting the same profile again keeps the removed ids. Waiting picks and the lock are dropped in
// either case, because an answer for the old profile is ignored and could no longer clear them.
void EqualizerPresetsModel::setProfileId(const std::u16string& profileId) {
  if (profileId != sync_.profile()) removedByOthers_.clear();
  sync_.setProfile(profileId);
  picksOnTheirWay_ = 0;
  current_->setLocked(false);
  sorella::service().requestEqualizerPresets();
}

void EqualizerPresetsModel::onChangeNotice(const std::u16string& profileId, const std::u16string& presetId) {
  if (sync_.isForeignNotice(profileId, presetId)) sorella::service().requestEqualizerPresets();
}

void EqualizerPresetsModel::appendPreset(std::unique_ptr<EqualizerPreset> preset) {
  // The caller has already announced the rows through beginInsertRows, so dropping one here would
  // put the views out of step. The list loader therefore applies the same limit beforehand.
  if (!preset->readOnly() && count() - readOnlyCount() >= kMaxUserPresets) return;
  // The row is both owned by rows_ and a child of this model. It is deleted once, because rows_ is
  // destroyed before the QObject base and a destroyed child leaves its parent.
  preset->setParent(this);
  rows_.push_back(std::move(preset));
  // With no current preset the first row becomes current; the list loader relies on this as its
  // fallback.
  if (currentIndex_ == -1) {
    currentIndex_ = 0;
    current_->assign(*rows_.front());
    emit currentItemIndexChanged();
    emit nameChanged();
    emit modifiedChanged(current_->modified());
  }
}

int EqualizerPresetsModel::currentItemIndex() const {
  if (rows_.empty()) return -1;
  // An unset or outdated index is reported as row 0; -1 means that there are no rows.
  if (currentIndex_ < 0 || currentIndex_ >= count()) return 0;
  return currentIndex_;
}

bool EqualizerPresetsModel::setCurrentItemIndex(int index) {
  if (rows_.empty() || index < 0 || index >= count()) return false;
  if (index != currentIndex_) {
    // Puts the edits back into the row being left. Callers that must not have this copy set
    // currentIndex_ to -1 first.
    if (currentIndex_ >= 0 && currentIndex_ < count()) rows_[static_cast<size_t>(currentIndex_)]->assign(*current_);
    currentIndex_ = index;
  }
  current_->assign(*rows_[static_cast<size_t>(index)]);
  emit currentItemIndexChanged();
  emit nameChanged();
  emit modifiedChanged(current_->modified());
  // The view has changed by now, so the result is true even when nothing may be sent to the
  // service.
  if (!storeIsShownProfile("Selecting a preset")) return true;
  sorella::service().setCurrentEqualizerPreset(current_->id());
  // Counts a pick until its change notice comes, so that an older answer cannot move the selection
  // back.
  ++picksOnTheirWay_;
  sorella::service().setEqualizerData(bandsOf(current_->sliderValues()));
  return true;
}

void EqualizerPresetsModel::currentItemAboutToChange() {
  if (currentIndex_ >= 0 && currentIndex_ < count()) rows_[static_cast<size_t>(currentIndex_)]->assign(*current_);
}

void EqualizerPresetsModel::setName(const QString& name) {
  // Without a received list there is only the placeholder, which has no stored entry to rename.
  if (!valid_ || !storeIsShownProfile("Renaming a preset")) return;
  if (currentIndex_ >= 0 && currentIndex_ < count()) {
    rows_[static_cast<size_t>(currentIndex_)]->setName(name);
    const QModelIndex i = index(currentIndex_);
    emit dataChanged(i, i, {NameRole});
  }
  current_->setName(name);
  const std::u16string text = name.toStdU16String();
  expectNotice(current_->id());
  sorella::service().renameEqualizerPreset(current_->id(), text);
  // The reference copy is renamed as well; otherwise a revert would bring the old name back with
  // the old values.
  if (current_->modified()) {
    expectNotice(referenceOf(current_->id()));
    sorella::service().renameEqualizerPreset(referenceOf(current_->id()), text);
  }
  // The rows are sorted only when a list arrives, so the reload moves the preset to its new place.
  sorella::service().requestEqualizerPresets();
}

// Making a preset modified first secures its old values in the service. Clearing the mark removes
// no stored copy; saveItem and revertItem see to that themselves.
void EqualizerPresetsModel::setModified(bool modified) {
  if (!valid_) return;
  if (modified && !current_->modified()) {
    if (!storeIsShownProfile("Keeping a reference copy")) return;
    std::u16string source, target;
    // An unedited factory preset is stored only as "F~", so its first edit creates "F" as the
    // entry to change. For a user preset "U" the present values are copied to "U~" and "U" takes
    // the edits.
    if (current_->readOnly()) {
      source = referenceOf(current_->id());
      target = current_->id();
    } else {
      source = current_->id();
      target = referenceOf(current_->id());
    }
    expectNotice(target);
    sorella::service().cloneEqualizerPreset(target, source, current_->name().toStdU16String());
  }
  current_->setModified(modified);
  if (currentIndex_ >= 0 && currentIndex_ < count()) {
    rows_[static_cast<size_t>(currentIndex_)]->setModified(modified);
    const QModelIndex i = index(currentIndex_);
    emit dataChanged(i, i, {ModifiedRole});
  }
  emit modifiedChanged(modified);
}

void EqualizerPresetsModel::onValuesChanged(KW::EqualizerPreset record) {
  if (!storeIsShownProfile("Storing a band change")) {
    // Shown values never differ from the stored ones without a mark.
    if (currentIndex_ >= 0 && currentIndex_ < count()) current_->assign(*rows_[static_cast<size_t>(currentIndex_)]);
    return;
  }
  // Must come before the update below: the clone it requests copies the stored entry, which at
  // this point still holds the old values.
  setModified(true);
  KW::EqualizerData bands;
  for (size_t i = 0; i < KW::kEqualizerBandCount; ++i) bands.bands[i] = record.band(i);
  sorella::service().setEqualizerData(bands);
  // toRecord always writes 0, so the factory flag is restored here; without it an edited factory
  // preset would be stored as a user preset.
  record.Preloaded = current_->readOnly() ? 1 : 0;
  expectNotice(current_->id());
  sorella::service().updateEqualizerPreset(current_->id(), record);
  emit valuesChanged();
}

void EqualizerPresetsModel::saveItem() {
  // A factory preset has no saved state of its own: its reference copy holds
  // the factory values, and dropping it would leave nothing to revert to.
  if (!valid_ || current_->readOnly()) {
    qWarning() << "Save refused: a factory preset keeps its factory values";
    return;
  }
  if (!storeIsShownProfile("Saving a preset")) return;
  // The views clear the modified flag before they save, so the reference copy
  // is dropped whatever the flag says now.
  expectNotice(referenceOf(current_->id()));
  sorella::service().removeEqualizerPreset(referenceOf(current_->id()));
  // With the mark cleared, the next edit makes a new reference copy, this time of the saved
  // values.
  setModified(false);
  emit modifiedChanged(false);
}

// Reverts in two steps: the reference copy is requested here, and onEqualizerPresetReceived puts
// its values in place. For a factory preset the edited entry "F" is removed at once, leaving "F~".
// The lock ends with that answer, with a new list or with a change of profile.
void EqualizerPresetsModel::revertItem() {
  if (!valid_ || !storeIsShownProfile("Reverting a preset")) return;
  const std::u16string id = current_->id();
  if (current_->readOnly()) {
    expectNotice(id);
    sorella::service().removeEqualizerPreset(id);
  }
  sorella::service().requestEqualizerPreset(referenceOf(id));
  // Band changes until the reference values are back would make a new
  // reference copy that the answer then removes.
  current_->setLocked(true);
  setModified(false);
  emit modifiedChanged(false);
}

void EqualizerPresetsModel::onEqualizerPresetReceived(std::u16string profileId, KW::EqualizerPreset record) {
  if (!sync_.isProfile(profileId)) return;
  const std::u16string recordId(KW::fieldText(record.id));
  // Only reference copies are of interest: this is the second half of a revert, and a record with
  // a plain id is ignored.
  if (!isReferenceId(recordId)) return;
  current_->setLocked(false);
  KW::EqualizerData bands;
  for (size_t i = 0; i < KW::kEqualizerBandCount; ++i) bands.bands[i] = record.band(i);
  sorella::service().setEqualizerData(bands);
  EqualizerPreset preset(record);
  const std::u16string id = recordId.substr(0, recordId.size() - 1);
  // The values go under the bare id, so "U~" refills the row "U".
  preset.setId(id);
  const int row = indexOfPreset(id);
  if (row < 0) return;
  rows_[static_cast<size_t>(row)]->assign(preset);
  const QModelIndex i = index(row);
  emit dataChanged(i, i);
  if (row == currentIndex_) {
    current_->assign(preset);
    emit nameChanged();
    emit currentItemIndexChanged();
  }
  // For a user preset the reference copy has done its work: "U~" is removed and its values are
  // stored in "U". A factory preset keeps "F~", the only entry left to it after the revert.
  if (record.Preloaded == 0) {
    expectNotice(recordId);
    sorella::service().removeEqualizerPreset(recordId);
    expectNotice(id);
    sorella::service().updateEqualizerPreset(id, record);
  }
}

void EqualizerPresetsModel::onEqualizerPresetsReceived(std::u16string profileId, KW::EqualizerPresets presets) {
  if (!sync_.isProfile(profileId)) return;
  // An empty list is treated as an error and leaves the present rows alone.
  if (presets.empty()) {
    qCritical() << "Zero size presets list received!!!";
    return;
  }
  // Collected in full first, because an entry's twin may come later in the list.
  std::set<std::u16string> ids;
  for (const auto& r : presets) ids.insert(std::u16string(KW::fieldText(r.id)));

  std::vector<std::unique_ptr<EqualizerPreset>> fresh;
  int userRows = 0;
  for (const auto& r : presets) {
    const std::u16string id(KW::fieldText(r.id));
    // Factory presets: "F" exists only after an edit and is shown as modified, while "F~" alone is
    // shown as "F", unmodified. If both are present, "F~" is skipped in favour of "F".
    if (r.Preloaded) {
      if (!isReferenceId(id)) {
        auto p = std::make_unique<EqualizerPreset>(r);
        p->setModified(true);
        fresh.push_back(std::move(p));
      } else {
        const std::u16string base = id.substr(0, id.size() - 1);
        if (ids.count(base)) continue;
        auto p = std::make_unique<EqualizerPreset>(r);
        p->setId(base);
        fresh.push_back(std::move(p));
      }
    } else if (!isReferenceId(id)) {
      // Counted in the service's order, before sorting. Entries such as "U~" get no row and do not
      // count.
      if (userRows >= kMaxUserPresets) continue;
      ++userRows;
      auto p = std::make_unique<EqualizerPreset>(r);
      p->setModified(ids.count(referenceOf(id)) != 0);
      fresh.push_back(std::move(p));
    }
  }
  std::sort(fresh.begin(), fresh.end(), presetLess);

  // The preset being edited stays current over a reload (a rename, a copy,
  // another program's change); the service's answer to Get 21 confirms it.
  const std::u16string shownId = currentIndex_ >= 0 ? current_->id() : std::u16string();
  if (!rows_.empty()) {
    beginRemoveRows(QModelIndex(), 0, count() - 1);
    rows_.clear();
    // Lets appendPreset choose row 0, which then stays current if the preset shown before is gone.
    currentIndex_ = -1;
    endRemoveRows();
    emit countChanged();
  }
  if (!fresh.empty()) {
    beginInsertRows(QModelIndex(), 0, static_cast<int>(fresh.size()) - 1);
    for (auto& p : fresh) appendPreset(std::move(p));
    endInsertRows();
  }
  const int kept = shownId.empty() ? -1 : indexOfPreset(shownId);
  if (kept > 0) {
    currentIndex_ = kept;
    current_->assign(*rows_[static_cast<size_t>(kept)]);
  } else if (kept == 0) {
    current_->assign(*rows_.front());
  }
  current_->setLocked(false);
  sync_.listShown();
  valid_ = true;
  emit validChanged();
  emit countChanged();
  emit currentItemIndexChanged();
  emit nameChanged();
  emit modifiedChanged(current_->modified());
  sorella::service().requestCurrentEqualizerPreset();
}

// Follows a selection made on the service's side. The edit copy is not written back to its old row
// and the choice is not sent again; only the bands go to the headset.
void EqualizerPresetsModel::selectFromService(const std::u16string& profileId, const std::u16string& presetId) {
  if (!sync_.isProfile(profileId)) return;
  const int row = indexOfPreset(presetId);
  if (row < 0) {
    // The service's current preset is one another program removed: row 0 is
    // chosen through the service, so the headset plays what the view shows.
    if (valid_ && removedByOthers_.count(presetId) && !rows_.empty()) {
      // Unset first, so that setCurrentItemIndex does not write the edit copy into a row.
      currentIndex_ = -1;
      setCurrentItemIndex(0);
    }
    return;
  }
  currentIndex_ = row;
  current_->assign(*rows_[static_cast<size_t>(row)]);
  qDebug().noquote() << "onCurrentEqualizerPreset, name: " << current_->name();
  emit currentItemIndexChanged();
  emit nameChanged();
  emit modifiedChanged(current_->modified());
  sorella::service().setEqualizerData(bandsOf(current_->sliderValues()));
}

void EqualizerPresetsModel::onCurrentEqualizerPresetIdReceived(std::u16string profileId, std::u16string presetId) {
  // An answer that arrives while a pick is under way may be older than the pick, so it is ignored.
  if (sync_.isProfile(profileId) && picksOnTheirWay_ > 0) return;
  selectFromService(profileId, presetId);
}

void EqualizerPresetsModel::onCurrentEqualizerPresetChanged(std::u16string profileId, std::u16string presetId) {
  // Only the notice of the last pick counts. After picking A and then B the counter is 2: the
  // notice for A lowers it to 1 and is ignored, the one for B lowers it to 0 and is applied.
  if (sync_.isProfile(profileId) && picksOnTheirWay_ > 0 && --picksOnTheirWay_ > 0) return;
  selectFromService(profileId, presetId);
}

void EqualizerPresetsModel::cloneItem(const QString& newName) {
  if (!valid_ || count() >= readOnlyCount() + kMaxUserPresets) return;
  if (!storeIsShownProfile("Copying a preset")) return;
  std::u16string source = current_->id();
  // An unedited factory preset has no entry under its bare id, so its reference copy is the one to
  // clone.
  if (current_->readOnly() && !current_->modified()) source = referenceOf(source);
  std::u16string newId;
  sorella::service().cloneEqualizerPreset(newId, source, newName.toStdU16String());
  // The service fills in the new id; if it stays empty there is no copy, and no row is added.
  if (newId.empty()) return;
  expectNotice(newId);

  // The service copies the stored entry, which for an edited preset holds the
  // edited values: the copy starts saved, with no reference copy of its own.
  auto copy = std::make_unique<EqualizerPreset>(this);
  copy->assign(*current_);
  copy->setName(newName);
  copy->setReadOnly(false);
  copy->setModified(false);
  copy->setId(newId);
  const int last = count();
  beginInsertRows(QModelIndex(), last, last);
  rows_.push_back(std::move(copy));
  endInsertRows();
  // Selects the copy at the end of the list; the reload requested below sorts it into place and
  // keeps it current by its id.
  setCurrentItemIndex(last);
  emit countChanged();
  emit currentItemIndexChanged();
  sorella::service().requestEqualizerPresets();
}

void EqualizerPresetsModel::removeItem(int index) {
  if (rows_.empty() || index < 0 || index >= count() || rows_[static_cast<size_t>(index)]->readOnly()) return;
  if (!storeIsShownProfile("Removing a preset")) return;
  // When another row is removed, the edits must reach their own row first, because the end of this
  // method loads current_ from its row again.
  if (index != currentIndex_) currentItemAboutToChange();
  // A reference into rows_, not to be used once the row is erased below.
  const EqualizerPreset& row = *rows_[static_cast<size_t>(index)];
  if (row.modified()) {
    expectNotice(referenceOf(row.id()));
    sorella::service().removeEqualizerPreset(referenceOf(row.id()));
  }
  expectNotice(row.id());
  sorella::service().removeEqualizerPreset(row.id());
  beginRemoveRows(QModelIndex(), index, index);
  rows_.erase(rows_.begin() + index);
  endRemoveRows();
  emit countChanged();
  // Removing the current row 3 selects row 2, and removing a current row 0 selects the new row 0.
  // If row 1 goes while row 3 is current, the preset is found again at row 2.
  if (index == currentIndex_) {
    currentIndex_ = currentIndex_ > 0 ? currentIndex_ - 1 : 0;
  } else if (index < currentIndex_) {
    const int found = indexOfPreset(current_->id());
    if (found >= 0) currentIndex_ = found;
  }
  // After the last row has gone this gives -1, and nothing is selected.
  if (currentIndex_ >= count()) currentIndex_ = count() - 1;
  // The current preset is taken from its row again, so no edits of a removed
  // row are written into another one.
  const int select = currentIndex_;
  currentIndex_ = -1;
  if (select >= 0) setCurrentItemIndex(select);
}

QList<int> EqualizerPresetsModel::sliderValues(int index) const {
  if (rows_.empty()) return {};
  // Out-of-range rows are moved to the nearest one: with 4 rows, 99 reads row 3 and -1 reads row
  // 0.
  index = std::clamp(index, 0, count() - 1);
  return rows_[static_cast<size_t>(index)]->sliderValues();
}

// A refused request may bring no notice, so expected echoes and waiting picks are forgotten;
// otherwise they could swallow later, genuine notices. The reload then shows what is really
// stored.
void EqualizerPresetsModel::onPresetRequestRefused() {
  sync_.forgetEchoes();
  picksOnTheirWay_ = 0;
  if (valid_) sorella::service().requestEqualizerPresets();
}

void EqualizerPresetsModel::onEqualizerPresetChanged(std::u16string profileId, std::u16string presetId) {
  onChangeNotice(profileId, presetId);
}
void EqualizerPresetsModel::onEqualizerPresetAdded(std::u16string profileId, std::u16string presetId) {
  onChangeNotice(profileId, presetId);
}
void EqualizerPresetsModel::onEqualizerPresetCloned(std::u16string profileId, std::u16string presetId) {
  onChangeNotice(profileId, presetId);
}
void EqualizerPresetsModel::onEqualizerPresetRenamed(std::u16string profileId, std::u16string presetId) {
  onChangeNotice(profileId, presetId);
}
void EqualizerPresetsModel::onEqualizerPresetRemoved(std::u16string profileId, std::u16string presetId) {
  if (!sync_.isForeignNotice(profileId, presetId)) return;
  // Remembered so that selectFromService can tell a preset removed elsewhere from an unknown id,
  // and move to row 0 if the service still names it as current.
  removedByOthers_.insert(presetId);
  sorella::service().requestEqualizerPresets();
}
