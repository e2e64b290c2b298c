/*
 * Runs UpdateDownloader against a test SFTP server and checks how each download ends. DownloadRun
 * does the whole run in its constructor: it moves the downloader to a thread, connects its
 * signals, waits for a final one and ends the thread. Its fields can therefore be read as soon as
 * it is constructed, and a run without a final signal keeps End::None.
 */
#include "app/update/update_downloader.h"

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/update/tests/wait_until.h"
#include "modules/sftplib/tests/sftp_test_server.h"

namespace {

using kwtest::SftpTestServer;

// The known hosts come from the same server, so its host key is accepted; a test that wants a
// refusal replaces them.
UpdateLogin loginFor(const SftpTestServer& server) {
  const auto& key = kwtest::SftpClientKey::get();
  return {server.userName(), "", key.publicKey, key.privateKey, key.passPhrase, server.knownHosts()};
}

// Runs one download on a thread of its own, as the update manager does, and
// collects its signals.
struct DownloadRun {
  enum class End { None, Completed, Stopped, Error };
  End end = End::None;
  QString error;
  std::vector<qlonglong> percents;

  DownloadRun(std::unique_ptr<UpdateDownloader> downloader, bool stopAtFirstProgress = false) {
    DownloadThread thread;
    downloader->moveToThread(&thread);
    UpdateDownloader* d = downloader.get();
    QObject::connect(&thread, &QThread::started, d, &UpdateDownloader::startDownload);
    // Lives in the test's thread, so the final signals sent from the download thread are queued
    // and their lambdas run here, where the fields are read.
    QObject context;
    // A stop must reach the downloader while it is still busy, so that case uses a direct
    // connection, which runs the lambda in the emitting thread. A queued call could arrive after
    // the download had ended.
    QObject::connect(d, &UpdateDownloader::downloadProgress, &context,
                     [&, d](qlonglong, qlonglong percent) {
                       percents.push_back(percent);
                       if (stopAtFirstProgress) d->stopDownload();
                     },
                     stopAtFirstProgress ? Qt::DirectConnection : Qt::QueuedConnection);
    QObject::connect(d, &UpdateDownloader::downloadCompleted, &context, [&](double) { end = End::Completed; });
    QObject::connect(d, &UpdateDownloader::downloadStopped, &context, [&] { end = End::Stopped; });
    QObject::connect(d, &UpdateDownloader::downloadError, &context, [&](const QString& text) {
      end = End::Error;
      error = text;
    });
    thread.start();
    (void)updatetest::waitUntil([&] { return end != End::None; }, 45000);
    // The thread must end before the downloader is destroyed below, as it could otherwise still be
    // running one of its slots.
    EXPECT_TRUE(thread.quitAndWait(kDownloadThreadEndLimitMs));
    QCoreApplication::processEvents();
    downloader.reset();
  }
};

class UpdateDownloaderTest : public ::testing::Test {
 protected:
  // Declared before the server, so it is constructed first and destroyed last.
  kwtest::SftpLibrary library_;
  SftpTestServer server_;
  kwtest::ScratchFolder local_;
};

TEST_F(UpdateDownloaderTest, CompletesWithPercentagesFromZeroToAHundred) {
  server_.putFile("upload/pkg.bin", 200000, 4);
  const std::string target = local_.path() + "/pkg.bin";
  DownloadRun run(std::make_unique<UpdateDownloader>(server_.host(), loginFor(server_), "upload/pkg.bin", target));
  ASSERT_EQ(run.end, DownloadRun::End::Completed) << run.error.toStdString();
  EXPECT_EQ(kwtest::readFile(target), kwtest::patternBytes(200000, 4));
  ASSERT_FALSE(run.percents.empty());
  EXPECT_EQ(run.percents.front(), 0);
  EXPECT_EQ(run.percents.back(), 100);
  // Repeated percentages are allowed, a step back is not.
  EXPECT_TRUE(std::is_sorted(run.percents.begin(), run.percents.end()));
}

TEST_F(UpdateDownloaderTest, EveryFailureEndsInOneErrorWithItsText) {
  // A remote file of zero bytes counts as a download error, not as a completed download.
  server_.putFile("upload/empty.bin", "");
  UpdateLogin noUser = loginFor(server_);
  noUser.userName.clear();
  UpdateLogin otherKey = loginFor(server_);
  otherKey.knownHosts = server_.otherKnownHosts();
  struct Case {
    const char* name;
    std::string host;
    UpdateLogin login;
    std::string remote;
    std::string local;
    const char* text;
  };
  const std::string local = local_.path() + "/x";
  // "upload/x" is never put on the server, so the wrong host key row also shows that the
  // connection is refused before the file is looked up.
  const std::vector<Case> cases = {
      {"no host", "", loginFor(server_), "upload/x", local, "Wrong download credentials"},
      {"no user", server_.host(), noUser, "upload/x", local, "Wrong download credentials"},
      {"no remote name", server_.host(), loginFor(server_), "", local, "Wrong file names specified"},
      {"no local name", server_.host(), loginFor(server_), "upload/x", "", "Wrong file names specified"},
      {"wrong host key", server_.host(), otherKey, "upload/x", local, "Error connecting to the sftp server"},
      {"missing file", server_.host(), loginFor(server_), "upload/missing.bin", local, "Error during downloading file"},
      {"empty file", server_.host(), loginFor(server_), "upload/empty.bin", local, "Error during downloading file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadRun run(std::make_unique<UpdateDownloader>(c.host, c.login, c.remote, c.local));
    EXPECT_EQ(run.end, DownloadRun::End::Error);
    EXPECT_EQ(run.error.toStdString(), c.text);
  }
}

TEST_F(UpdateDownloaderTest, AStopEndsInDownloadStopped) {
  server_.putFile("upload/big.bin", 8u << 20, 9);
  const std::string target = local_.path() + "/big.bin";
  DownloadRun run(std::make_unique<UpdateDownloader>(server_.host(), loginFor(server_), "upload/big.bin", target), true);
  EXPECT_EQ(run.end, DownloadRun::End::Stopped);
  // file_size throws when the file is missing, so a stop has to leave the partial copy, shorter
  // than 8 << 20 = 8388608 bytes.
  EXPECT_LT(std::filesystem::file_size(target), 8u << 20);
}

}  // namespace
