// What a presets model needs to keep its changes in the profile it shows and
// to tell another program's change from its own.
//
// Requests about presets name the service client's current profile, not the
// profile whose list is shown: while the two differ (a switch made by this or
// another program, its push still on its way) a change would land in another
// profile's presets. So a change goes out only while the client's profile is
// the one whose list is shown.
//
// The service announces every stored change to every subscriber, the program
// that made it included. The model counts the notices its own changes will
// bring; any other notice for the shown profile is another program's change.
//
// GUI thread only, like the models that own it.
#pragma once

#include <Qt>

#include <optional>
#include <set>
#include <string>

namespace sorella {

class PresetStoreSync {
 public:
  // How profile ids compare: the equalizer model takes them exactly, the
  // lighting model without regard to case.
  explicit PresetStoreSync(Qt::CaseSensitivity profileIdCase) : profileIdCase_(profileIdCase) {}

  // The profile whose presets are asked for from now on. Its list is not shown
  // yet, and no notice of an earlier change is awaited any more.
  void setProfile(const std::u16string& profileId);
  const std::u16string& profile() const { return profile_; }
  bool isProfile(const std::u16string& profileId) const;
  // The list of the profile has arrived and is shown.
  void listShown() { listProfile_ = profile_; }
  // Whether a list of the profile has been shown since it was set.
  bool showsList() const { return listProfile_.has_value(); }

  // Whether a change may be stored now; logs the action as refused when not.
  bool storeIsShownProfile(const char* action) const;

  // A change of this preset is on its way: its notice is no news.
  void expectNotice(const std::u16string& presetId) { expected_.insert(presetId); }
  // True for another program's change to the shown profile's presets; the
  // notice of one of this program's own changes is counted off instead.
  bool isForeignNotice(const std::u16string& profileId, const std::u16string& presetId);
  // Whether a change of this preset made here is still on its way: a list
  // asked for before it and answered now does not hold it yet.
  bool awaitsNotice(const std::u16string& presetId) const { return expected_.count(presetId) != 0; }
  // A change was refused: its notice never comes, so none is awaited any more.
  void forgetEchoes() { expected_.clear(); }

 private:
  Qt::CaseSensitivity profileIdCase_;
  std::u16string profile_;
  std::optional<std::u16string> listProfile_;
  std::multiset<std::u16string> expected_;
};

}  // namespace sorella
