// Choice of the update server: the same test file is downloaded from every
// server at once, each download on a thread of its own; the first to finish
// wins and the others are asked to stop. A choice ends when every measurement
// has reported; only then can the next one start. All slots and signals live on
// the owner's (GUI) thread; the measurements' results arrive queued.
#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <cstdint>
#include <set>
#include <string>

#include "app/update/update_downloader.h"

// The private temporary folder with its trailing "/", or "" when it cannot be
// made ("Error during updating, could not create a temprary dir" is printed).
QString updateTempFolder();

class MeasureConnection : public QObject {
  Q_OBJECT
 public:
  // Starts the measurement at once.
  MeasureConnection(std::string host, const UpdateLogin& login, std::string remotePath, std::string localPath,
                    QObject* parent = nullptr);
  ~MeasureConnection() override;

 signals:
  void stopDownloadSignal();
  void measurementCompleted(QString serverName, double duration);
  void measurementError(QString serverName);
  void measurementStopped(QString serverName);

 public slots:
  void serverCheckDone(double elapsedTime);
  void serverCheckError();
  void serverCheckStopped();
  void stopDownloadRequest();

 private:
  void endThread();

  std::string host_;
  std::string localPath_;
  UpdateDownloader* downloader_;  // owned; lives on thread_ until it ends
  DownloadThread* thread_;
};

class UpdateServerChooser : public QObject {
  Q_OBJECT
 public:
  explicit UpdateServerChooser(QObject* parent = nullptr);
  // Stops and waits for every measurement still running.
  ~UpdateServerChooser() override;
  void stopAll();

  // Does nothing while a choice runs: whoever registered meanwhile gets its result.
  void chooseServer(const std::set<std::string>& hosts, const UpdateLogin& login);
  uint64_t pendingMeasurements() const { return pending_; }
  // Test seam: the limit of a whole choice (after it every measurement is stopped).
  void setChoiceLimitMs(int ms) { limit_.setInterval(ms); }

  static constexpr int kChoiceLimitMs = 600000;

 signals:
  void serverChosen(QString serverName);
  void serverLookupError();
  void stopAllDownloads();

 public slots:
  void connectionMeasured(QString serverName, double duration);
  void connectionError(QString serverName);
  void connectionStopped(QString serverName);

 private:
  void measurementEnded();

  bool chosen_ = false;
  uint64_t pending_ = 0;
  QString testFileName_ = QStringLiteral("download-speed-test-file.bin");
  QTimer limit_;
};
