#include "app/update/update_server_chooser.h"

#include <QDebug>
#include <QFile>

#include "platform/paths.h"

QString updateTempFolder() {
  // Looked at on every use: the folder's owner and mode are what make it
  // private, and a name someone else made is not ours.
  std::string path;
  if (kwplat::userTempFolder(path) != 0) {
    qDebug() << "Error during updating, could not create a temprary dir";
    return QString();
  }
  return QString::fromStdString(path) + QLatin1Char('/');
}

MeasureConnection::MeasureConnection(std::string host, const UpdateLogin& login, std::string remotePath,
                                     std::string localPath, QObject* parent)
    : QObject(parent),
      host_(host),
      localPath_(localPath),
      downloader_(new UpdateDownloader(std::move(host), login, std::move(remotePath), std::move(localPath))),
      thread_(new DownloadThread) {
  downloader_->moveToThread(thread_);
  connect(thread_, &QThread::started, downloader_, &UpdateDownloader::startDownload);
  connect(downloader_, &UpdateDownloader::downloadCompleted, this, &MeasureConnection::serverCheckDone,
          Qt::QueuedConnection);
  connect(this, &MeasureConnection::stopDownloadSignal, downloader_, &UpdateDownloader::stopDownload,
          Qt::DirectConnection);
  connect(downloader_, &UpdateDownloader::downloadStopped, this, &MeasureConnection::serverCheckStopped,
          Qt::QueuedConnection);
  connect(downloader_, &UpdateDownloader::downloadError, this, &MeasureConnection::serverCheckError,
          Qt::QueuedConnection);
  thread_->start();
}

MeasureConnection::~MeasureConnection() {
  if (thread_) downloader_->stopDownload();
  endThread();
  delete downloader_;
}

void MeasureConnection::endThread() {
  if (!thread_) return;
  // The download has ended (its result is what called us), or was asked to stop
  // and ends within one short wait.
  if (endDownloadThread(thread_, downloader_))
    delete thread_;
  else
    downloader_ = nullptr;  // goes with its thread
  thread_ = nullptr;
}

void MeasureConnection::serverCheckDone(double elapsedTime) {
  QFile::remove(QString::fromStdString(localPath_));
  endThread();
  emit measurementCompleted(QString::fromStdString(host_), elapsedTime);
}

void MeasureConnection::serverCheckError() {
  QFile::remove(QString::fromStdString(localPath_));
  endThread();
  emit measurementError(QString::fromStdString(host_));
}

void MeasureConnection::serverCheckStopped() {
  QFile::remove(QString::fromStdString(localPath_));
  endThread();
  emit measurementStopped(QString::fromStdString(host_));
}

void MeasureConnection::stopDownloadRequest() { emit stopDownloadSignal(); }

UpdateServerChooser::UpdateServerChooser(QObject* parent) : QObject(parent) {
  limit_.setSingleShot(true);
  limit_.setInterval(kChoiceLimitMs);
  // A measurement that never ends would keep every later choice from starting.
  connect(&limit_, &QTimer::timeout, this, &UpdateServerChooser::stopAllDownloads);
}

UpdateServerChooser::~UpdateServerChooser() { stopAll(); }

void UpdateServerChooser::stopAll() {
  // A measurement still running when its owner goes must not outlive the SFTP
  // library: each is asked to stop and then waited for (a short wait, as every
  // step of a download looks at its stop flag).
  emit stopAllDownloads();
  qDeleteAll(findChildren<MeasureConnection*>(QString(), Qt::FindDirectChildrenOnly));
  pending_ = 0;
  limit_.stop();
}

void UpdateServerChooser::chooseServer(const std::set<std::string>& hosts, const UpdateLogin& login) {
  if (pending_ != 0) return;
  const QString temp = updateTempFolder();
  // Without a private folder of our own the test files would land in the
  // working folder (or one another user made): no choice at all.
  if (hosts.empty() || temp.isEmpty()) {
    emit serverLookupError();
    return;
  }
  pending_ = hosts.size();
  chosen_ = false;
  int index = 0;
  for (const std::string& host : hosts) {
    // One local file per measurement: two downloads never write the same file.
    const QString local = temp + testFileName_ + QLatin1Char('.') + QString::number(index++);
    auto* m =
        new MeasureConnection(host, login, "upload/" + testFileName_.toStdString(), local.toStdString(), this);
    connect(m, &MeasureConnection::measurementCompleted, this, &UpdateServerChooser::connectionMeasured);
    connect(m, &MeasureConnection::measurementError, this, &UpdateServerChooser::connectionError);
    connect(m, &MeasureConnection::measurementStopped, this, &UpdateServerChooser::connectionStopped);
    connect(m, &MeasureConnection::measurementCompleted, m, &QObject::deleteLater);
    connect(m, &MeasureConnection::measurementError, m, &QObject::deleteLater);
    connect(m, &MeasureConnection::measurementStopped, m, &QObject::deleteLater);
    connect(this, &UpdateServerChooser::stopAllDownloads, m, &MeasureConnection::stopDownloadRequest);
  }
  limit_.start();
}

void UpdateServerChooser::connectionMeasured(QString serverName, double) {
  if (pending_ == 0) return;
  emit stopAllDownloads();
  const bool first = !chosen_;
  chosen_ = true;
  measurementEnded();
  if (first) emit serverChosen(serverName);
}

void UpdateServerChooser::connectionError(QString) {
  if (pending_ == 0) return;
  measurementEnded();
  if (pending_ == 0 && !chosen_) emit serverLookupError();
}

void UpdateServerChooser::connectionStopped(QString) {
  if (pending_ == 0) return;
  measurementEnded();
  if (pending_ == 0 && !chosen_) emit serverLookupError();
}

void UpdateServerChooser::measurementEnded() {
  if (--pending_ == 0) limit_.stop();
}
