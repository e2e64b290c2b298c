// GoogleTest over a Qt event loop (the runner's QProcess and the wizard's
// timers need one); each fixture makes its own folders.
#include <stdlib.h>

#include <QGuiApplication>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string templ = (std::filesystem::temp_directory_path() / "kwfw-config-XXXXXX").string();
  const std::string config = ::mkdtemp(templ.data());
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  QGuiApplication app(argc, argv);
  qRegisterMetaType<uint16_t>("uint16_t");
  const int rc = RUN_ALL_TESTS();
  std::filesystem::remove_all(config);
  return rc;
}
