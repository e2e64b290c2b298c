// The PC's power read from small power-supply trees laid out as the kernel
// lays them out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/firmware/power_status.h"
#include "modules/sftplib/tests/sftp_test_server.h"

namespace {

// One supply: file name -> contents.
using Supply = std::map<std::string, std::string>;

// Each row describes a power-supply tree as a map from folder name to that supply's files. The
// loop writes the tree under a ScratchFolder, points readPowerStatus at it and compares the return
// value, then the mains flag and the battery percentage. A final call reads a folder that does not
// exist, which must succeed and report mains power.
TEST(PowerStatus, FromPowerSupplyTrees) {
  const Supply mainsOn{{"type", "Mains"}, {"online", "1"}};
  const Supply mainsOff{{"type", "Mains"}, {"online", "0"}};
  const Supply laptop10{{"type", "Battery"}, {"scope", "System"}, {"capacity", "10"}};
  const Supply laptop60{{"type", "Battery"}, {"capacity", "60"}};
  // Scope "Device" keeps this battery out of the result: beside laptop60, which has no scope file,
  // the expected percentage is 60, not 10.
  const Supply mouse10{{"type", "Battery"}, {"scope", "Device"}, {"capacity", "10"}};
  struct Row {
    const char* what;
    std::map<std::string, Supply> supplies;
    bool readable;
    bool acOnline;
    int percent;
  };
  // Without a capacity file the percentage is now over full: 12000000 of 48000000 gives 25, and
  // 3300000 of 4400000 gives 75.
  const std::vector<Row> rows = {
      {"a desktop with nothing listed", {}, true, true, 100},
      {"a desktop with a mouse at 10 %", {{"hid-mouse-battery", mouse10}}, true, true, 100},
      {"a laptop on mains", {{"AC", mainsOn}, {"BAT0", laptop10}}, true, true, 10},
      {"a laptop on battery with a mouse", {{"AC", mainsOff}, {"BAT0", laptop60}, {"hid-mouse", mouse10}}, true, false,
       60},
      {"a laptop on battery at 10 %", {{"AC", mainsOff}, {"BAT0", laptop10}}, true, false, 10},
      {"energy where capacity is missing",
       {{"AC", mainsOff}, {"BAT0", {{"type", "Battery"}, {"energy_now", "12000000"}, {"energy_full", "48000000"}}}},
       true, false, 25},
      {"charge where capacity is missing",
       {{"AC", mainsOff}, {"BAT1", {{"type", "Battery"}, {"charge_now", "3300000"}, {"charge_full", "4400000"}}}},
       true, false, 75},
      {"the lowest of two batteries", {{"AC", mainsOff}, {"BAT0", laptop60}, {"BAT1", laptop10}}, true, false, 10},
      {"an entry without a type is skipped", {{"AC", mainsOn}, {"odd", {{"online", "1"}}}}, true, true, 100},
      {"an unreadable battery beside a readable one",
       {{"AC", mainsOff}, {"BAT0", laptop60}, {"BAT1", {{"type", "Battery"}, {"capacity", "n/a"}}}}, true, false, 60},
      {"a battery that is not there", {{"AC", mainsOff}, {"BAT0", {{"type", "Battery"}, {"present", "0"}}}}, true,
       false, 100},
      {"a USB-C charger", {{"ucsi-source-psy", {{"type", "USB"}, {"online", "1"}}}, {"BAT0", laptop10}}, true, true,
       10},
      {"only an unreadable battery and no mains", {{"BAT0", {{"type", "Battery"}}}}, false, true, 100},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    kwtest::ScratchFolder root("power");
    for (const auto& [name, files] : row.supplies) {
      std::filesystem::create_directories(root.path() + "/" + name);
      // The temporary stream closes at the end of the statement, so the text is on disk before the
      // read. The newline matches how sysfs attributes end.
      for (const auto& [file, text] : files) std::ofstream(root.path() + "/" + name + "/" + file) << text << "\n";
    }
    PowerState s;
    s.acOnline = false;
    // No row expects -1, so a readable row fails if the call leaves the percentage unwritten.
    s.batteryPercent = -1;
    EXPECT_EQ(readPowerStatus(s, root.path()), row.readable);
    // An unreadable row promises only the false return; its mains and percentage columns are not
    // compared.
    if (!row.readable) continue;
    EXPECT_EQ(s.acOnline, row.acOnline);
    EXPECT_EQ(s.batteryPercent, row.percent);
  }
  PowerState s;
  EXPECT_TRUE(readPowerStatus(s, "/nonexistent/power_supply"));
  EXPECT_TRUE(s.acOnline);
}

}  // namespace
