/*
 * Checks how version texts become comparable numbers and how those numbers decide which software
 * or firmware entry is offered. Parsing comes first, since the selection tests build their entries
 * and the installed versions through the same parsers. The selection tests are tables of named
 * cases in which an empty expected path means that no update is offered. The descriptor tests
 * write XML to a scratch folder and check which elements end up in the maps that hold such
 * entries.
 */
#include "app/update/update_versions.h"

#include <gtest/gtest.h>

#include <fstream>

#include "modules/sftplib/tests/sftp_test_server.h"

namespace {

const VersionNumber kApp(1, 4, 7, 861);

TEST(UpdateVersions, VersionTextsParseAsTheRulesSay) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"1.4.7.861", "1.4.7.861"}, {"1.2", "1.2.0.0"},       {"1.2.3.4.5", "1.2.3.4"}, {"a.b", "0.0.0.0"},
      {"", "0.0.0.0"},            {".1", "0.1.0.0"},        {"2.x.5", "2.0.5.0"},     {"-1.2", "0.2.0.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(parseVersionNumber(c.text).toString().toStdString(), c.expected) << c.text;
  EXPECT_TRUE(parseVersionNumber("").isZero());
  // Each part takes 16 bits with the first one on top, so comparing two keys as integers compares
  // the versions part by part. Here the key is 0x000100040007035D.
  EXPECT_EQ(parseVersionNumber("1.4.7.861").key, (1ull << 48) | (4ull << 32) | (7ull << 16) | 861);
}

// 70000 is 65536 + 4464, so adding it unclamped would carry into the third part and give the key
// of 1.4.8.4464, above 1.4.8.0. The two comparisons leave room for just one key, the one whose
// last part is 65535. The text still shows 70000, so it cannot be rebuilt from the key.
TEST(UpdateVersions, AComponentAboveSixteenBitsDoesNotSpillIntoItsNeighbour) {
  EXPECT_LT(parseVersionNumber("1.4.7.70000").key, parseVersionNumber("1.4.8.0").key);
  EXPECT_GT(parseVersionNumber("1.4.7.70000").key, parseVersionNumber("1.4.7.65534").key);
  EXPECT_EQ(parseVersionNumber("1.4.7.70000").toString(), "1.4.7.70000");
}

// A run such as " , " separates once, but a leading separator leaves an empty first chip, which
// reads as zero. Chips past the fourth are dropped.
TEST(UpdateVersions, ChipVersionTextsSplitAtRunsOfSeparators) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"1.2.3;4.5.6", "1.2.3.0/4.5.6.0/0.0.0.0/0.0.0.0"},
      {"1.2.3 , 4.5.6", "1.2.3.0/4.5.6.0/0.0.0.0/0.0.0.0"},
      {"1/2/3/4/5", "1.0.0.0/2.0.0.0/3.0.0.0/4.0.0.0"},
      {"/1.0", "0.0.0.0/1.0.0.0/0.0.0.0/0.0.0.0"},
      {"1.0:2.0-3.0 4.0", "1.0.0.0/2.0.0.0/3.0.0.0/4.0.0.0"},
      {"", "0.0.0.0/0.0.0.0/0.0.0.0/0.0.0.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(parseChipVersions(c.text).toString().toStdString(), c.expected) << c.text;
  // An index past the four chips yields a zero version, so a caller may ask for it.
  EXPECT_TRUE(parseChipVersions("1.0").at(7).isZero());
}

SwUpdateEntry sw(const char* version, const char* min, const char* path) {
  return {parseVersionNumber(version), parseVersionNumber(min), path, "aa"};
}

TEST(UpdateVersions, SoftwareSelectionTakesTheNewestInstallerTheInstalledVersionMayTake) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint8_t, SwUpdateEntry>> entries;
    const char* expectedPath;  // empty: no update
  };
  const std::vector<Case> cases = {
      {"same version is no update", {{kArchX64, sw("1.4.7.861", "", "a")}}, ""},
      {"newer", {{kArchX64, sw("1.4.7.862", "", "a")}}, "a"},
      {"newest of several", {{kArchX64, sw("1.5", "", "a")}, {kArchX64, sw("1.6", "", "b")}}, "b"},
      {"minimum too high passes to the next newer",
       {{kArchX64, sw("1.5", "1.4.0.0", "a")}, {kArchX64, sw("1.6", "1.5.0.0", "b")}},
       "a"},
      {"older ones are never taken", {{kArchX64, sw("1.6", "1.5", "b")}, {kArchX64, sw("1.0", "", "c")}}, ""},
      {"x86 entries are not for this program", {{kArchX86, sw("2.0", "", "a")}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QMultiMap<uint8_t, SwUpdateEntry> map;
    for (const auto& [arch, e] : c.entries) map.insert(arch, e);
    const auto selected = selectSwUpdate(map, kApp);
    EXPECT_EQ(selected ? selected->path.toStdString() : "", c.expectedPath);
  }
}

// The path repeats the version text, so an expected path in the table names the entry that was
// picked.
FwUpdateEntry fw(const char* versions, const char* mins = "") {
  return {parseChipVersions(versions), parseChipVersions(mins), QString("p-") + versions, "cc"};
}

TEST(UpdateVersions, UpgradeCountCountsOnlyChipsTheHeadsetReports) {
  EXPECT_EQ(upgradeCount(fw("1.0.0.0/9.0.0.0/4.0.0.0/0.0.0.0"), parseChipVersions("1.0.0.0/0.0.0.0/3.0.0.0/0.0.0.0")), 1);
  EXPECT_EQ(upgradeCount(fw("2/2/2/2"), parseChipVersions("1/1/1/1")), 4);
  EXPECT_EQ(upgradeCount(fw("1/1/1/1"), parseChipVersions("2/2/2/2")), 0);
}

// The device reports three chips at 1.0 and none for the fourth. 2.0/1.0 and 3.0/1.0 each upgrade
// one chip, so chip one, named by both, decides for 3.0. 0/2.0 and 2.0/0 share no chip, so the
// earlier entry stays ahead. 3.0/3.0 would upgrade two chips, but its minimum of 2.0 for chip one
// rules it out.
TEST(UpdateVersions, FirmwareSelectionOrdersByUpgradeCountThenByTheChipsBothName) {
  const ChipVersions device = parseChipVersions("1.0/1.0/1.0/0");
  struct Case {
    const char* name;
    std::vector<FwUpdateEntry> entries;
    const char* expectedPath;
    const char* highest;
  };
  const std::vector<Case> cases = {
      {"more chips to upgrade first", {fw("2.0/1.0/1.0"), fw("2.0/2.0/1.0")}, "p-2.0/2.0/1.0", ""},
      {"equal counts: higher first chip both name", {fw("2.0/1.0"), fw("3.0/1.0")}, "p-3.0/1.0", ""},
      {"equal counts, no common chip: descriptor order", {fw("0/2.0"), fw("2.0/0")}, "p-0/2.0", ""},
      {"up to date shows the newest entry", {fw("1.0/1.0/1.0")}, "", "1.0.0.0/1.0.0.0/1.0.0.0/0.0.0.0"},
      {"minimum above the headset is passed over", {fw("3.0/3.0", "2.0"), fw("2.0")}, "p-2.0", ""},
      {"minimum for a chip not reported rejects", {fw("2.0", "0/0/0/1.0")}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FwSelection s = selectFwUpdate(c.entries, device);
    EXPECT_EQ(s.update ? s.update->path.toStdString() : "", c.expectedPath);
    // The highest version is filled in for the up-to-date case; it stays empty when an update is
    // found and also when the sole entry is rejected for its minimum.
    EXPECT_EQ(s.highestAvailable.toStdString(), c.highest);
  }
}

class DescriptorTest : public ::testing::Test {
 protected:
  // The stream is a temporary that closes at the end of its statement, so the text is on disk
  // before the path is returned. A second call in the same test overwrites the file.
  QString write(const std::string& text) {
    const std::string path = folder_.path() + "/d.xml";
    std::ofstream(path) << text;
    return QString::fromStdString(path);
  }
  kwtest::ScratchFolder folder_;
};

// Entries that agree in every attribute collapse into one, while a different checksum keeps both.
// The arm64 entry is filed under the x64 key. The entry without a path, the foreign element and
// the nested one add to neither count.
TEST_F(DescriptorTest, SoftwareDescriptorKeepsDistinctEntriesPerArchitecture) {
  QMultiMap<uint8_t, SwUpdateEntry> map;
  ASSERT_TRUE(parseSwDescriptor(write(R"(<Updates>
    <SwUpdate Arch="x64" Version="1.5" Path="a.exe" SHA256CheckSum="11"/>
    <SwUpdate Arch="x64" Version="1.5" Path="a.exe" SHA256CheckSum="11"/>
    <SwUpdate Arch="x64" Version="1.5" Path="a.exe" SHA256CheckSum="22"/>
    <SwUpdate Arch="x86" Version="1.5" Path="b.exe" SHA256CheckSum="33"/>
    <SwUpdate Arch="arm64" Version="1.6" Path="c.exe"/>
    <SwUpdate Version="1.7"/>
    <Other Version="9.9" Path="z"/>
    <Group><SwUpdate Version="9.9" Path="nested"/></Group>
  </Updates>)"),
                                map));
  EXPECT_EQ(map.count(kArchX64), 3);  // two a.exe (checksums differ) and c.exe
  EXPECT_EQ(map.count(kArchX86), 1);
  // A refused file leaves the old entries emptied, never half-replaced.
  EXPECT_FALSE(parseSwDescriptor(QString::fromStdString(folder_.path() + "/none.xml"), map));
  EXPECT_TRUE(map.isEmpty());
}

// An entry either names its model itself or sits inside a Device element that names it. The Device
// checksum replaces the child's own and also fills in a missing one, so both kept entries end with
// "dev"; the child without a version is dropped.
TEST_F(DescriptorTest, FirmwareDescriptorReadsBothFormsAndTakesTheDeviceChecksum) {
  QMultiMap<QString, FwUpdateEntry> map;
  ASSERT_TRUE(parseFwDescriptor(write(R"(<Fw>
    <FwUpdate Model="VelmoraDask" Version="1.0/2.0" Path="d1.bin" SHA256CheckSum="aa"/>
    <FwUpdate Model="VelmoraDask" Version="1.0/2.0" Path="d1.bin" SHA256CheckSum="aa"/>
    <FwUpdate Model="" Version="1.0" Path="x.bin"/>
    <Device Model="VelmoraCindra" SHA256CheckSum="dev">
      <FwUpdate Version="3.0" UpdateFromMinVersion="1.0" Path="c1.bin" SHA256CheckSum="child"/>
      <FwUpdate Version="4.0" Path="c2.bin"/>
      <FwUpdate Path="c3.bin"/>
    </Device>
  </Fw>)"),
                                map));
  EXPECT_EQ(map.count("VelmoraDask"), 1);
  // Models are matched with case, so a lookup must use the descriptor's exact spelling.
  EXPECT_EQ(map.count("velmoradask"), 0);
  const QList<FwUpdateEntry> cindra = map.values("VelmoraCindra");
  ASSERT_EQ(cindra.size(), 2);
  for (const FwUpdateEntry& e : cindra) EXPECT_EQ(e.checksum, "dev");
}

}  // namespace
