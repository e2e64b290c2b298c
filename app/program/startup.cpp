/*
 * Gathers what the program needs before its window exists: the tray argument, the single-instance
 * check, the log and dump folders, the audio system and the log line for Qt's messages. The
 * functions keep no state of their own; results go back through return values and out parameters,
 * or into process-wide settings such as the audio system and the log file. Both folders come
 * through makeSuiteFolder, which reports a failure itself, so its callers just return false.
 */
#include "app/program/startup.h"

#include <QDebug>
#include <QMessageLogContext>

#include <cstring>

#include "common/log.h"
#include "platform/audio/audio.h"
#include "platform/audio/pulse_audio.h"
#include "platform/paths.h"
#include "platform/win32_error.h"

namespace sorella {

QString VersionNumber::toString() const {
  return QStringLiteral("%1.%2.%3.%4")
      .arg(QString::number(major), QString::number(minor), QString::number(patch), QString::number(build));
}

// Index 0, the program path, is compared too, and null entries are skipped. The match is exact:
// "-tray" does not count.
bool hasTrayArgument(int argc, char** argv) {
  for (int i = 0; i < argc; ++i)
    if (argv[i] && std::strcmp(argv[i], "-TRAY") == 0) return true;
  return false;
}

uint32_t instanceFolder(std::string& folder) { return kwplat::userRuntimeFolder(folder); }

InstanceCheck checkSingleInstance(bool signalRunningInstance, kwplat::NamedMutex& lock, uint32_t& error) {
  std::string folder;
  error = instanceFolder(folder);
  if (error != 0) return InstanceCheck::Failed;
  error = lock.create(folder, kSingleInstanceMutexName);
  if (error == 0) return InstanceCheck::First;
  // Only AlreadyExists means that another instance holds the lock. Other codes stay in `error` for
  // the caller to report.
  if (error != kwplat::err::AlreadyExists) return InstanceCheck::Failed;
  // A running instance is a normal outcome, so the caller must not find the lock's code in
  // `error`.
  error = 0;
  // The running instance may not have made its event yet; then nothing is signalled.
  if (signalRunningInstance) (void)kwplat::NamedEvent::signal(folder, kActivationEventName);
  return InstanceCheck::OtherRunning;
}

namespace {

bool makeSuiteFolder(kwplat::SuiteFolder which, std::string& out) {
  const uint32_t rc = kwplat::suiteFolder(which, out);
  if (rc == 0) return true;
  const std::string text(kwplat::errorText(rc));
  if (which == kwplat::SuiteFolder::Dumps)
    qDebug() << "Create dump directory failed" << QString::fromStdString(text);
  else
    qDebug() << "Create log directory failed" << QString::fromStdString(text);
  return false;
}

}  // namespace

bool getLogDirectory(std::u16string& folder) {
  std::string path;
  if (!makeSuiteFolder(kwplat::SuiteFolder::Logs, path)) return false;
  folder = QString::fromStdString(path).toStdU16String();
  return true;
}

bool makeCrashHandlerParams(CrashHandlerParams& params) {
  std::string path;
  if (!makeSuiteFolder(kwplat::SuiteFolder::Dumps, path)) return false;
  params.dumpFolder = QString::fromStdString(path).toStdU16String();
  params.filePrefix = u"VelmoraExe_";
  params.fileSuffix = (QStringLiteral("_") + kApplicationVersion.toString()).toStdU16String();
  return true;
}

bool selectSimulatorAudio() {
  auto simulated = kwplat::audio::makeDeviceSimAudioSystem();
  if (!simulated) return false;
  kwplat::audio::setAudioSystem(std::move(simulated));
  return true;
}

void selectProgramAudio() {
  if (!selectSimulatorAudio()) kwplat::audio::setAudioSystem(kwplat::audio::makePulseAudioSystem({}, kApplicationName));
}

// Also false when the folder exists but setLogFile returns a nonzero code.
bool setProgramLogFile() {
  std::u16string folder;
  if (!getLogDirectory(folder)) return false;
  return KW::setLogFile(folder + u"/Sorella.log", kLogFileLimit) == 0;
}

const QString& mainQmlUrl() {
  static const QString url = QStringLiteral("qrc:/qml/main.qml");
  return url;
}

uint32_t qtMessageLevel(QtMsgType type) {
  switch (type) {
    case QtDebugMsg: return KW::LogLevelDebug;
    case QtWarningMsg: return KW::LogLevelWarning;
    case QtCriticalMsg: return KW::LogLevelError;
    case QtFatalMsg: return KW::LogLevelFatal;
    case QtInfoMsg: return KW::LogLevelInfo;
  }
  // A type outside the cases gets level 0, which qtMessageHandler drops.
  return 0;
}

// Qt may leave file and function null; they become empty fields, so the text then reads "[;;0]
// message".
QString formatQtMessage(const QMessageLogContext& context, const QString& message) {
  return QStringLiteral("[") + QString::fromUtf8(context.file ? context.file : "") + QLatin1Char(';') +
         QString::fromUtf8(context.function ? context.function : "") + QLatin1Char(';') +
         QString::number(context.line) + QStringLiteral("] ") + message;
}

void qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const uint32_t level = qtMessageLevel(type);
  // Checked before formatting, so a dropped message costs no string building.
  if (level == 0 || !KW::isLogLevelEnabled(static_cast<int>(level))) return;
  KW::LogClient line(level);
  line << formatQtMessage(context, message).toStdU16String();
}

}  // namespace sorella
