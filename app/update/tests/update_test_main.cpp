// GoogleTest over a Qt core application, with the SFTP library initialised.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "modules/sftplib/sftplib.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  if (initializeSftp() != sftp::kOk) return 1;
  const int rc = RUN_ALL_TESTS();
  finalizeSftp();
  return rc;
}
