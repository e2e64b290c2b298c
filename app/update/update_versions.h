// Versions of the suite and of a headset's chips, the entries of the update
// descriptors, and the rules that pick an update from them.
#pragma once

#include <QMultiMap>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct VersionNumber {
  uint64_t major = 0, minor = 0, patch = 0, build = 0;
  // major·2^48 + minor·2^32 + patch·2^16 + build; 0 means "no version".
  uint64_t key = 0;

  VersionNumber() = default;
  VersionNumber(uint64_t ma, uint64_t mi, uint64_t pa, uint64_t bu);
  QString toString() const;
  bool isZero() const { return key == 0; }
  friend bool operator==(const VersionNumber& a, const VersionNumber& b) { return a.key == b.key; }
};

struct ChipVersions {
  std::array<VersionNumber, 4> chips{};
  // An index above 3 reads as 0.0.0.0.
  VersionNumber at(size_t i) const { return i < chips.size() ? chips[i] : VersionNumber{}; }
  QString toString() const;  // four versions joined by "/"
  friend bool operator==(const ChipVersions& a, const ChipVersions& b) { return a.chips == b.chips; }
};

VersionNumber parseVersionNumber(const QString& text);
ChipVersions parseChipVersions(const QString& text);

struct SwUpdateEntry {
  VersionNumber version, minVersion;
  QString path, checksum;
  friend bool operator==(const SwUpdateEntry& a, const SwUpdateEntry& b) {
    return a.version == b.version && a.minVersion == b.minVersion && a.path == b.path && a.checksum == b.checksum;
  }
};

struct FwUpdateEntry {
  ChipVersions versions, minVersions;
  QString path, checksum;
  friend bool operator==(const FwUpdateEntry& a, const FwUpdateEntry& b) {
    return a.versions == b.versions && a.minVersions == b.minVersions && a.path == b.path &&
           a.checksum == b.checksum;
  }
};

inline constexpr uint8_t kArchX86 = 0;
inline constexpr uint8_t kArchX64 = 1;

// Reads a descriptor file into the map (emptied first). False when the file
// cannot be opened ("Error while loading file " is printed); what a damaged
// document holds before its fault is used.
bool parseSwDescriptor(const QString& localPath, QMultiMap<uint8_t, SwUpdateEntry>& entries);
bool parseFwDescriptor(const QString& localPath, QMultiMap<QString, FwUpdateEntry>& entries);

// The newest x64 installer the installed version may take, if any.
std::optional<SwUpdateEntry> selectSwUpdate(const QMultiMap<uint8_t, SwUpdateEntry>& entries,
                                            const VersionNumber& installed);

int upgradeCount(const FwUpdateEntry& entry, const ChipVersions& device);

struct FwSelection {
  std::optional<FwUpdateEntry> update;
  QString highestAvailable;  // chip-versions text of the newest entry when the headset is up to date
  std::vector<FwUpdateEntry> ordered;
};
// `entries` are the model's entries in descriptor order.
FwSelection selectFwUpdate(const std::vector<FwUpdateEntry>& entries, const ChipVersions& device);
