/*
 * Runs one blocking SFTP transfer on a worker thread and winds that thread down afterwards.
 * startDownload checks its input, connects, fetches the file and, if asked, its signature, then
 * reports the outcome by a signal. The stop flag is shared with the owner's thread and handed to
 * the connect step. endDownloadThread is the owner's side: it waits for the thread, or counts it
 * as let go until it finishes.
 */
#include "app/update/update_downloader.h"

#include <atomic>
#include <chrono>
#include <memory>

#include "common/log.h"
#include "platform/thread.h"

namespace {
std::atomic<int> letGoThreads{0};
}  // namespace

bool endDownloadThread(DownloadThread* thread, QObject* worker) {
  // Connected before the wait, so that an end that comes just after it is not
  // missed; it runs queued on this thread, and only for a thread let go of.
  auto letGo = std::make_shared<bool>(false);
  QObject::connect(thread, &QThread::finished, thread, [thread, worker, letGo] {
    if (!*letGo) return;
    delete worker;
    thread->deleteLater();
    --letGoThreads;
  });
  // When this returns true the caller deletes the thread object, which is also the context of the
  // connection above, so a call still queued is dropped with it.
  if (thread->quitAndWait(kDownloadThreadEndLimitMs)) return true;
  *letGo = true;
  ++letGoThreads;
  KW::LogE() << "A download thread did not end in time; it is left to end by itself";
  return false;
}

int letGoDownloadThreads() { return letGoThreads.load(); }

UpdateDownloader::UpdateDownloader(std::string host, UpdateLogin login, std::string remotePath,
                                   std::string localPath, QObject* parent)
    : QObject(parent),
      host_(std::move(host)),
      login_(std::move(login)),
      remotePath_(std::move(remotePath)),
      localPath_(std::move(localPath)) {}

void UpdateDownloader::startDownload() {
  // The download thread is a QThread: it gets the crash handler's signal stack here.
  kwplat::ensureSignalStack();
  const auto start = std::chrono::steady_clock::now();
  if (host_.empty() || login_.userName.empty()) {
    KW::LogE() << "startDownload(): Wrong download credentials";
    emit downloadError(QStringLiteral("Wrong download credentials"));
    return;
  }
  if (remotePath_.empty() || localPath_.empty()) {
    KW::LogE() << "startDownload(): Wrong file names specified";
    emit downloadError(QStringLiteral("Wrong file names specified"));
    return;
  }
  FtpInterface* ftp = nullptr;
  const int connected = connectSftp(&ftp, host_, login_.userName, login_.password, login_.publicKey,
                                    login_.privateKey, login_.passPhrase, &stopFlag_, login_.knownHosts);
  if (connected == sftp::kStopped) {
    emit downloadStopped();
    return;
  }
  if (connected != sftp::kOk) {
    KW::LogE() << "startDownload(): Error connecting to the sftp server";
    emit downloadError(QStringLiteral("Error connecting to the sftp server"));
    return;
  }
  setSftpProgressCallbacks(ftp, this);
  int result = downloadSftpFile(ftp, remotePath_, localPath_);
  // The signature is fetched only after a complete file, and its result replaces the file's, so a
  // missing signature fails the whole download. Progress is switched off first, or the percentage
  // would start over for the small second file.
  if (result == sftp::kOk && withSignature_) {
    setSftpProgressCallbacks(ftp, nullptr);
    result = downloadSftpFile(ftp, remotePath_ + ".sig", localPath_ + ".sig");
  }
  disconnectSftp(ftp);
  if (result == sftp::kOk) {
    emit downloadCompleted(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  } else if (result == sftp::kStopped) {
    emit downloadStopped();
  } else {
    KW::LogE() << "startDownload(): Error during downloading file";
    emit downloadError(QStringLiteral("Error during downloading file"));
  }
}

void UpdateDownloader::stopDownload() { stopFlag_ = true; }

void UpdateDownloader::onProgressChanged(qlonglong bytesUploaded, qlonglong bytesSize) {
  onProgress(bytesUploaded, bytesSize);
}

void UpdateDownloader::onProgress(int64_t bytesDone, int64_t bytesTotal) {
  // A total of 0 is skipped because it would divide by zero. The percentage is cut to a whole
  // number: 512 of 2048 bytes gives 25, 1 of 3 gives 33.
  if (bytesTotal != 0) emit downloadProgress(0, bytesDone * 100 / bytesTotal);
}
