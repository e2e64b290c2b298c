/*
 * Tests the digest, the package check, the local name and the installer start on real files in a
 * scratch folder. The helpers call sha256sum and openssl, so expected digests and signatures come
 * from other programs than the code under test. A key and a package must be on disk before sign()
 * runs, since it finds both by name.
 */
#include "app/update/package_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "modules/sftplib/tests/sftp_test_server.h"

namespace {

// Output of a command line made only of the test's own paths.
std::string commandOutput(const std::string& command) {
  std::string out;
  // If popen fails, the loop is skipped and the result is empty. Exit statuses are dropped, so a
  // failed program shows only in what a test finds afterwards.
  FILE* p = ::popen(command.c_str(), "r");
  char buffer[256];
  while (p && std::fgets(buffer, sizeof buffer, p)) out += buffer;
  if (p) ::pclose(p);
  return out;
}

class PackageCheckTest : public ::testing::Test {
 protected:
  std::string put(const std::string& name, const std::string& bytes) {
    const std::string path = folder_.path() + "/" + name;
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before another program reads the path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // sha256sum's answer, as the independent reference.
  std::string reference(const std::string& path) { return commandOutput("sha256sum '" + path + "'").substr(0, 64); }
  // A key pair and a signature made by the openssl program, not by our code.
  void makeKey(const std::string& name) {
    const std::string k = folder_.path() + "/" + name;
    commandOutput("openssl genpkey -algorithm ed25519 -out '" + k + ".pem' 2>&1");
    commandOutput("openssl pkey -in '" + k + ".pem' -pubout -out '" + k + ".pub.pem' 2>&1");
  }
  // Needs makeKey(key) first. With -rawin openssl signs the file's bytes themselves, not a digest
  // made beforehand.
  void sign(const std::string& key, const std::string& path) {
    commandOutput("openssl pkeyutl -sign -rawin -inkey '" + folder_.path() + "/" + key + ".pem' -in '" + path +
                  "' -out '" + path + ".sig' 2>&1");
  }
  std::string pub(const std::string& key) { return folder_.path() + "/" + key + ".pub.pem"; }

  kwtest::ScratchFolder folder_;
};

TEST_F(PackageCheckTest, DigestsMatchSha256sumAcrossTheBlockBoundary) {
  // An empty file is valid input and yields a digest, not -1. The others are 1 MiB, one byte more,
  // and 3 << 20 = 3145728 bytes.
  for (size_t size : {size_t{0}, size_t{1048576}, size_t{1048577}, size_t{3 << 20}}) {
    SCOPED_TRACE(size);
    const std::string path = put("f" + std::to_string(size), kwtest::patternBytes(size, uint32_t(size)));
    std::string hex;
    ASSERT_EQ(computeFileSha256(path, hex), 0);
    EXPECT_EQ(hex, reference(path));
  }
  std::string hex = "stale";
  EXPECT_EQ(computeFileSha256(folder_.path() + "/missing", hex), -1);
  EXPECT_TRUE(hex.empty());
  EXPECT_EQ(computeFileSha256("", hex), -1);
}

TEST_F(PackageCheckTest, APackagePassesOnlyWithItsChecksumAndTheSuitesSignature) {
  makeKey("suite");
  makeKey("other");
  const std::string bytes = kwtest::patternBytes(70000, 3);
  const std::string good = put("good.run", bytes);
  sign("suite", good);
  const QString sum = QString::fromStdString(reference(good));
  ASSERT_EQ(sum.size(), 64);
  EXPECT_EQ(checkPackage(good, sum, good + ".sig", pub("suite")), PackageCheck::Ok);

  std::string changedBytes = bytes;
  // One flipped bit keeps the size but changes the digest. The signature copied below does not fit
  // these bytes either, so expecting ChecksumMismatch also fixes the order: checksum before
  // signature.
  changedBytes[12345] ^= 1;
  const std::string changed = put("changed.run", changedBytes);
  std::filesystem::copy_file(good + ".sig", changed + ".sig");
  // Same bytes as the good package, so the checksum matches and only the signing key differs.
  const std::string otherSigned = put("other.run", bytes);
  sign("other", otherSigned);
  const std::string unsignedFile = put("unsigned.run", bytes);

  struct Case {
    const char* name;
    std::string path;
    QString checksum;
    std::string key;
    PackageCheck expected;
  };
  // The missing package has no signature file either, yet HashNotComputed is expected: the failed
  // read is reported first.
  const std::vector<Case> cases = {
      {"a changed byte", changed, sum, pub("suite"), PackageCheck::ChecksumMismatch},
      {"no checksum in the descriptor", good, "", pub("suite"), PackageCheck::ChecksumMismatch},
      {"upper-case checksum", good, sum.toUpper(), pub("suite"), PackageCheck::ChecksumMismatch},
      {"signed with another key", otherSigned, sum, pub("suite"), PackageCheck::BadSignature},
      {"no signature", unsignedFile, sum, pub("suite"), PackageCheck::BadSignature},
      {"no public key installed", good, sum, folder_.path() + "/none.pem", PackageCheck::BadSignature},
      {"missing package", folder_.path() + "/gone.run", sum, pub("suite"), PackageCheck::HashNotComputed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checkPackage(c.path, c.checksum, c.path + ".sig", c.key), c.expected);
  }
}

TEST(PackageLocalName, OnlyAPlainNameInsideTheDownloadFolderIsAccepted) {
  struct Case {
    const char* path;
    const char* expected;  // nullptr: refused
  };
  // An accepted path loses its directories, while "folder/" is refused because nothing follows its
  // last slash.
  const Case cases[] = {
      {"setup.run", "setup.run"},     {"x64/setup.run", "setup.run"}, {"../setup.run", nullptr},
      {"a/../../b", nullptr},         {"/etc/setup.run", nullptr},    {"C:setup.exe", nullptr},
      {"..\\setup.exe", nullptr},     {"", nullptr},                  {"folder/", nullptr},
      {"..", nullptr},
  };
  for (const Case& c : cases) {
    const auto name = packageLocalName(c.path);
    if (c.expected)
      EXPECT_EQ(name.value_or("<refused>").toStdString(), c.expected) << c.path;
    else
      EXPECT_FALSE(name.has_value()) << c.path;
  }
}

TEST_F(PackageCheckTest, TheInstallerStartsWithOneSilentArgumentAndNoShell) {
  // The blanks here and the "$(x)" in the script's name would be split or expanded if the path
  // went through a shell unquoted.
  std::filesystem::create_directory(folder_.path() + "/with blanks");
  const std::string marker = folder_.path() + "/argv.txt";
  // The script writes its argument count and arguments to a ".tmp" file and then renames it, so
  // the polling loop below cannot see a half-written marker.
  const std::string script = put("with blanks/setup $(x).run",
                                 "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + marker + ".tmp'\nmv '" + marker +
                                     ".tmp' '" + marker + "'\n");
  ::chmod(script.c_str(), 0600);  // as downloaded: not executable yet
  ASSERT_EQ(startInstaller(script), 0u);
  // startInstaller does not wait for the script, so its marker is polled for up to 20 seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(kwtest::readFile(marker), "1\nsilent=true\n");
  EXPECT_EQ(startInstaller(folder_.path() + "/missing.run"), 2u);
}

}  // namespace
