// GoogleTest over a Qt application on the offscreen platform, with a private
// pipe folder for the fake services the tests start.
#include <stdlib.h>

#include <QApplication>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/audio/sim_audio.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::setenv("QT_QUICK_BACKEND", "software", 0);
  ::setenv("KW_UI_LANGUAGE", "en-US", 1);
  std::string templ = (std::filesystem::temp_directory_path() / "sorella-ipc-XXXXXX").string();
  const std::string ipc = ::mkdtemp(templ.data());
  ::setenv("KW_IPC_DIR", ipc.c_str(), 1);
  std::string tmpl2 = (std::filesystem::temp_directory_path() / "sorella-tmp-XXXXXX").string();
  const std::string tmp = ::mkdtemp(tmpl2.data());
  ::setenv("KW_TEMP_DIR", tmp.c_str(), 1);
  ::setenv("KW_SERVICE_DIR", tmp.c_str(), 1);
  // The program's settings of its own: test programs run side by side.
  ::setenv("XDG_CONFIG_HOME", tmp.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  // No test reaches the machine's sound server; a test that needs endpoints
  // sets its own system.
  kwplat::audio::setAudioSystem(kwplat::audio::SimAudioSystem::create(false));
  const int rc = RUN_ALL_TESTS();
  kwplat::audio::setAudioSystem(nullptr);
  std::filesystem::remove_all(ipc);
  std::filesystem::remove_all(tmp);
  return rc;
}
