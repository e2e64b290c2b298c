// One SFTP download as a worker object: moved to a QThread of its own, started
// by the thread's started() signal, reporting by exactly one of
// downloadCompleted, downloadStopped or downloadError. stopDownload is meant to
// be called through a direct connection from the owner's thread: it only sets
// an atomic flag that the transfer looks at between its waits.
#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <string>

#include "modules/sftplib/sftplib.h"

// The program's settings for the update servers. The account and its key are
// read at run time from the settings, never built in, logged or shown.
struct UpdateLogin {
  std::string userName;
  std::string password;
  std::string publicKey;
  std::string privateKey;
  std::string passPhrase;
  std::string knownHosts;  // OpenSSH known_hosts lines for the update servers
};

// The thread a downloader runs on: a QThread with its event loop, whose end is
// also published through an atomic. Qt waits for a thread on futexes that the
// race checker cannot see; with quitAndWait() everything the thread did to the
// objects it ran is ordered before the caller's next step, for the checker as
// for the machine, so the caller may then delete them.
class DownloadThread : public QThread {
 public:
  using QThread::QThread;
  // Ends the event loop and waits until the thread has finished, at most
  // `limitMs`; false when it still runs then.
  bool quitAndWait(unsigned long limitMs) {
    quit();
    if (!wait(limitMs)) return false;
    (void)ended_.load(std::memory_order_acquire);
    return true;
  }

 protected:
  void run() override {
    exec();
    ended_.store(true, std::memory_order_release);
  }

 private:
  std::atomic<bool> ended_{false};
};

// How long the owner of a download waits for its thread to end once the
// download has reported or was asked to stop. Every step of a download looks at
// its stop flag within a short wait, so this is only reached by a fault.
inline constexpr unsigned long kDownloadThreadEndLimitMs = 10000;

// Ends a download thread, waiting at most kDownloadThreadEndLimitMs; true when
// it ended (the caller then deletes it and its worker). One that has not is let
// go, logged, and deletes itself and `worker` (may be null) once it ends; the
// SFTP library must then stay initialised for it (letGoDownloadThreads).
bool endDownloadThread(DownloadThread* thread, QObject* worker);
// Download threads let go of that have not ended yet.
int letGoDownloadThreads();

class UpdateDownloader : public QObject, public DownloadProgressCallbacks {
  Q_OBJECT
 public:
  UpdateDownloader(std::string host, UpdateLogin login, std::string remotePath, std::string localPath,
                   QObject* parent = nullptr);
  // Also fetch "<remotePath>.sig" into "<localPath>.sig" over the same
  // connection once the file itself is complete; without it the download fails.
  void setWithSignature(bool withSignature) { withSignature_ = withSignature; }

 signals:
  void downloadCompleted(double elapsedTime);
  void downloadStopped();
  void downloadError(QString errorStr);
  void downloadProgress(qlonglong bytesDone, qlonglong percent);

 public slots:
  void startDownload();
  void stopDownload();
  void onProgressChanged(qlonglong bytesUploaded, qlonglong bytesSize);

 private:
  void onProgress(int64_t bytesDone, int64_t bytesTotal) override;

  std::string host_;
  UpdateLogin login_;
  std::string remotePath_;
  std::string localPath_;
  std::atomic<bool> stopFlag_{false};
  bool withSignature_ = false;
};
