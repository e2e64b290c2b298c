// GoogleTest over a Qt core application, with a private temporary folder.
#include <stdlib.h>

#include <QCoreApplication>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // The downloads land in the private temporary folder: one of this run's own.
  std::string templ = (std::filesystem::temp_directory_path() / "update-tmp-XXXXXX").string();
  const std::string tmp = ::mkdtemp(templ.data());
  ::setenv("KW_TEMP_DIR", (tmp + "/kw").c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  const int rc = RUN_ALL_TESTS();
  std::filesystem::remove_all(tmp);
  return rc;
}
