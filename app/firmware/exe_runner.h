// Runs one child program with its standard output and error read into the
// listener, over QProcess (its pipes, the waiting for the end and the reading
// run on the thread that owns the runner, which needs an event loop: the
// desktop program's GUI thread).
//
// The listener is called on the runner's thread: data as it arrives, then, at
// the end of a run, onProcessExit once. A child that is still running when the
// runner stops keeps running: the runner lets go of it and keeps draining its
// output (so that it never writes into a closed pipe), and frees it once it has
// ended. Such a child also outlives the runner and the program: an updater
// must finish the chip it is writing whoever quits.
#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace KW {

class IExeCallback {
 public:
  virtual ~IExeCallback() = default;
  virtual void onStdOutData(uint32_t processId, const char* data, size_t size) = 0;
  virtual void onStdErrData(uint32_t processId, const char* data, size_t size) = 0;
  // extendedError: 0 when the child ended (or could not be started: then error
  // says why), 9 when the runner was stopped. A child that was killed by a
  // signal ends with exit code 1067.
  virtual void onProcessExit(uint32_t processId, uint32_t exitCode, uint32_t error, uint32_t extendedError) = 0;
  virtual void onProcessError(uint32_t processId, uint32_t error, uint32_t extendedError) = 0;
};

}  // namespace KW

class ExeRunner : public QObject {
  Q_OBJECT
 public:
  static constexpr uint32_t kStoppedExtendedError = 9;
  static constexpr uint32_t kKilledExitCode = 1067;

  explicit ExeRunner(QObject* parent = nullptr);
  ~ExeRunner() override;

  // 0 once the child is being started (a failure to start arrives as
  // onProcessExit with the error); 183 while a run is active. The arguments go
  // to the child as they are, no shell in between; an empty working folder
  // keeps this process's.
  uint32_t start(const QString& applicationName, const QStringList& arguments, const QString& workingFolder,
                 KW::IExeCallback* listener);
  // Ends the current run (onProcessExit with extended error 9) without ending
  // the child. Whether a run was active.
  bool stop();
  // Hands what the pipes hold now to the listener (from any thread).
  void wakeReaders();

  void setShowWindow(bool show) { showWindow_ = show; }
  bool isRunning() const { return process_ != nullptr; }
  // The current child's process id, 0 when none runs.
  uint32_t processId() const { return processId_.load(); }

 private:
  void readAvailable();
  void finishRun(uint32_t exitCode, uint32_t error, uint32_t extendedError);

  QPointer<QProcess> process_;
  KW::IExeCallback* listener_ = nullptr;
  std::atomic<uint32_t> processId_{0};
  bool showWindow_ = true;
};
