#include <thread>

#include "server/settings/tests/settings_fixture.h"

namespace kwtest {
namespace {

// A profile write on one thread (the bypass switch re-writes the whole profile)
// must never carry back a value that another thread changed meanwhile.
TEST_F(SettingsTest, ReadModifyWritesOnTwoThreadsLoseNoUpdate) {
  addProfile(kProfileA);
  ASSERT_EQ(editor.setCurrentUserProfile(kProfileA), err::Success);
  std::thread bypass([&] {
    srv::ConfigurationEditor e{std::u16string(kTestSid)};
    for (int i = 0; i < 60; ++i) EXPECT_EQ(e.setBypass3dSound(static_cast<uint8_t>(i & 1)), err::Success);
  });
  std::thread lighting([&] {
    srv::ConfigurationEditor e{std::u16string(kTestSid)};
    for (int i = 0; i < 60; ++i) EXPECT_EQ(e.setLightingOn(static_cast<uint8_t>(i & 1)), err::Success);
    EXPECT_EQ(e.setLightingOn(1), err::Success);
  });
  bypass.join();
  lighting.join();
  bool on = false;
  ASSERT_EQ(editor.getLightingOn(on), err::Success);
  EXPECT_TRUE(on);
}

}  // namespace
}  // namespace kwtest
