// GoogleTest over a Qt application on the display (Xvfb), with a private pipe
// folder for the fake services the tests start.
#include <stdlib.h>

#include <QApplication>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::setenv("KW_UI_LANGUAGE", "en-US", 1);
  std::string templ = (std::filesystem::temp_directory_path() / "sorella-ipc-XXXXXX").string();
  const std::string ipc = ::mkdtemp(templ.data());
  ::setenv("KW_IPC_DIR", ipc.c_str(), 1);
  std::string tmpl2 = (std::filesystem::temp_directory_path() / "sorella-tmp-XXXXXX").string();
  const std::string tmp = ::mkdtemp(tmpl2.data());
  ::setenv("KW_TEMP_DIR", tmp.c_str(), 1);
  ::setenv("KW_SERVICE_DIR", tmp.c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", tmp.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  const int rc = RUN_ALL_TESTS();
  // Objects the views handed to deleteLater (a played sound effect's) would
  // otherwise outlive the program's last event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  std::filesystem::remove_all(ipc);
  std::filesystem::remove_all(tmp);
  return rc;
}
