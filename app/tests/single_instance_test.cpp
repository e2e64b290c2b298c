// Two starts of the program in one user session: the second leaves at once
// and brings the first forward (unless it was started for the tray), and a
// killed instance does not keep the next start from becoming the first.
//
// The waits are generous because a loaded machine may be slow to start a
// process; how fast a second start leaves is shown by bench/sorella_bench.
#include <gtest/gtest.h>

#include "app/tests/sorella_process.h"

namespace {

using namespace std::chrono_literals;
using sorellatest::SorellaFolders;

// Far above what a second start takes; only a start that stays is caught.
constexpr auto kLeaves = 20s;

constexpr char kReady[] = "QML engine loaded successfully";
constexpr char kActivated[] = "Activation requested by another start of the program";

TEST(SingleInstance, SecondStartLeavesAndActivatesUnlessForTheTray) {
  SorellaFolders folders;
  const pid_t first = sorellatest::startSorella(folders, {});
  ASSERT_GT(first, 0);
  ASSERT_TRUE(folders.waitForLog(kReady)) << folders.log();

  struct Case {
    std::vector<std::string> args;
    bool activates;
  };
  const Case cases[] = {
      {{}, true},
      {{"-TRAY"}, false},
      {{"-tray"}, true},  // matched case-sensitively: no tray argument
      {{"-FOREGROUND"}, true},
  };
  size_t activations = 0;
  for (const Case& c : cases) {
    const std::string label = c.args.empty() ? "(none)" : c.args[0];
    const pid_t second = sorellatest::startSorella(folders, c.args);
    ASSERT_GT(second, 0);
    const auto code = sorellatest::waitExit(second, kLeaves);
    ASSERT_TRUE(code.has_value()) << label << ": the second start is still running";
    EXPECT_EQ(*code, 0) << label;
    if (c.activates) {
      ++activations;
      EXPECT_TRUE(folders.waitForLog(kActivated, activations)) << label;
    } else {
      // The activation of the next case would show up after this one's.
      std::this_thread::sleep_for(300ms);
      EXPECT_EQ(folders.countInLog(kActivated), activations) << label;
    }
  }
  // The first instance is still the one running.
  EXPECT_FALSE(sorellatest::waitExit(first, 0ms).has_value());
  sorellatest::killAndReap(first);
}

TEST(SingleInstance, KilledInstanceDoesNotBlockTheNextStart) {
  SorellaFolders folders;
  const pid_t first = sorellatest::startSorella(folders, {"-TRAY"});
  ASSERT_GT(first, 0);
  ASSERT_TRUE(folders.waitForLog(kReady)) << folders.log();
  sorellatest::killAndReap(first);

  const pid_t next = sorellatest::startSorella(folders, {});
  ASSERT_GT(next, 0);
  ASSERT_TRUE(folders.waitForLog(kReady, 2)) << folders.log();
  EXPECT_FALSE(sorellatest::waitExit(next, 300ms).has_value()) << "the new start did not become the first";

  // And it answers activations through the socket it made anew.
  const pid_t third = sorellatest::startSorella(folders, {});
  ASSERT_TRUE(sorellatest::waitExit(third, kLeaves).has_value());
  EXPECT_TRUE(folders.waitForLog(kActivated));
  sorellatest::killAndReap(next);
}

TEST(SingleInstance, AnUnusableRuntimeFolderIsAnErrorNotASecondInstance) {
  SorellaFolders folders;
  // Not a folder at all, and the private temporary folder cannot be made either.
  const pid_t p = sorellatest::startSorella(
      folders, {}, {"XDG_RUNTIME_DIR=/dev/null", "KW_TEMP_DIR=/dev/null/x", "KW_SERVICE_DIR=/dev/null/x"});
  ASSERT_GT(p, 0);
  const auto code = sorellatest::waitExit(p, kLeaves);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 3);
}

}  // namespace
