#include "app/firmware/exe_runner.h"

#include <QFileInfo>

#include <set>

#include "platform/win32_error.h"

namespace {

// Children let go of while they still run. Their process objects belong to no
// runner: destroying one would kill the child (an updater in the middle of a
// flash), so each frees itself only once its child has ended, and those still
// running when the program ends are left to run on.
std::set<QProcess*>& letGoChildren() {
  static auto* children = new std::set<QProcess*>;
  return *children;
}

void letGo(QProcess* p) {
  p->setParent(nullptr);
  letGoChildren().insert(p);
  QObject::connect(p, &QObject::destroyed, [p] { letGoChildren().erase(p); });
  QObject::connect(p, &QProcess::readyReadStandardOutput, p, [p] { (void)p->readAllStandardOutput(); });
  QObject::connect(p, &QProcess::readyReadStandardError, p, [p] { (void)p->readAllStandardError(); });
  QObject::connect(p, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), p, &QObject::deleteLater);
}

}  // namespace

ExeRunner::ExeRunner(QObject* parent) : QObject(parent) {}

ExeRunner::~ExeRunner() { stop(); }

uint32_t ExeRunner::start(const QString& applicationName, const QStringList& arguments, const QString& workingFolder,
                          KW::IExeCallback* listener) {
  if (process_) return kwplat::err::AlreadyExists;
  auto* p = new QProcess(this);
  process_ = p;
  listener_ = listener;
  processId_ = 0;
  p->setProgram(applicationName);
  p->setArguments(arguments);
  if (!workingFolder.isEmpty()) p->setWorkingDirectory(workingFolder);
  connect(p, &QProcess::readyReadStandardOutput, this, [this, p] {
    if (p == process_) readAvailable();
  });
  connect(p, &QProcess::readyReadStandardError, this, [this, p] {
    if (p == process_) readAvailable();
  });
  connect(p, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
          [this, p](int exitCode, QProcess::ExitStatus status) {
            if (p != process_) return;
            readAvailable();
            finishRun(status == QProcess::CrashExit ? kKilledExitCode : uint32_t(exitCode), 0, 0);
          });
  connect(p, &QProcess::errorOccurred, this, [this, p](QProcess::ProcessError e) {
    if (p != process_ || e != QProcess::FailedToStart) return;
    const bool missing = !QFileInfo(p->program()).isFile();
    finishRun(0, missing ? kwplat::err::FileNotFound : kwplat::err::AccessDenied, 0);
  });
  p->start(QIODevice::ReadWrite);
  if (p == process_ && p->processId() > 0) processId_ = uint32_t(p->processId());
  return 0;
}

bool ExeRunner::stop() {
  if (!process_) return false;
  finishRun(0, 0, kStoppedExtendedError);
  return true;
}

void ExeRunner::wakeReaders() {
  QMetaObject::invokeMethod(this, [this] { readAvailable(); }, Qt::QueuedConnection);
}

void ExeRunner::readAvailable() {
  if (!process_) return;
  const uint32_t pid = processId_.load();
  const QByteArray out = process_->readAllStandardOutput();
  if (!out.isEmpty() && listener_) listener_->onStdOutData(pid, out.constData(), size_t(out.size()));
  if (!process_) return;
  const QByteArray err = process_->readAllStandardError();
  if (!err.isEmpty() && listener_) listener_->onStdErrData(pid, err.constData(), size_t(err.size()));
}

void ExeRunner::finishRun(uint32_t exitCode, uint32_t error, uint32_t extendedError) {
  QProcess* p = process_;
  process_ = nullptr;
  KW::IExeCallback* listener = listener_;
  listener_ = nullptr;
  const uint32_t pid = processId_.exchange(0);
  if (p) {
    if (p->state() == QProcess::NotRunning) {
      p->deleteLater();
    } else {
      // Let go of a child that still runs: keep its pipes drained until it
      // ends, and let it outlive this runner.
      p->disconnect(this);
      letGo(p);
    }
  }
  if (listener) listener->onProcessExit(pid, exitCode, error, extendedError);
}
