/*
 * Holds the state that decides whether a preset change may be stored and whether a notice is news.
 * setProfile empties both the shown list's id and the awaited notices, so storing is refused until
 * listShown is called.
 */
#include "app/models/preset_store_sync.h"

#include <QDebug>
#include <QString>

#include "app/service/service.h"

namespace sorella {

namespace {
bool sameId(const std::u16string& a, const std::u16string& b, Qt::CaseSensitivity cs) {
  if (cs == Qt::CaseSensitive) return a == b;
  return QString::fromStdU16String(a).compare(QString::fromStdU16String(b), Qt::CaseInsensitive) == 0;
}
}  // namespace

void PresetStoreSync::setProfile(const std::u16string& profileId) {
  profile_ = profileId;
  listProfile_.reset();
  expected_.clear();
}

bool PresetStoreSync::isProfile(const std::u16string& profileId) const {
  return sameId(profileId, profile_, profileIdCase_);
}

bool PresetStoreSync::storeIsShownProfile(const char* action) const {
  // Both the list on show and the service client must agree with profile_; during a switch either
  // one can lag behind.
  if (listProfile_ && sameId(*listProfile_, profile_, profileIdCase_) &&
      sameId(service().currentUserProfileId(), profile_, profileIdCase_))
    return true;
  qWarning() << action << "refused: the presets shown are not those of the current profile";
  return false;
}

bool PresetStoreSync::isForeignNotice(const std::u16string& profileId, const std::u16string& presetId) {
  if (!isProfile(profileId)) return false;
  const auto own = expected_.find(presetId);
  if (own == expected_.end()) return true;
  // Erasing by iterator takes out one entry, so two changes of the same preset absorb two notices.
  expected_.erase(own);
  return false;
}

}  // namespace sorella
