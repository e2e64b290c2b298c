// Process-wide services of the desktop program's start-up: its command line,
// the single-instance check, its folders, its version, and the Qt message
// handler that routes Qt's own diagnostics into the program log.
//
// On Linux the single-instance mutex is a flock on a lock file in the user's
// runtime folder and the activation event a datagram socket beside it (see
// platform/instance.h); both carry the names the program has always used.
#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <string>

#include "platform/instance.h"

class QMessageLogContext;

namespace sorella {

inline constexpr char kSingleInstanceMutexName[] = "VelmoraExe_F77C3677-FF14-4ED1-A3A9-A909ECD24B46";
inline constexpr char kActivationEventName[] = "VelmoraExeActivate_AB3714EC-6A4C-47EE-BBAA-C8224E7DDA4A";
inline constexpr char kApplicationName[] = "KAV Velmorine";
inline constexpr char kLogTag[] = "Sorella";
inline constexpr uint64_t kLogFileLimit = 104'857'600;
inline constexpr uint32_t kCrashHandlerFlags = 15;
inline constexpr uint32_t kMinidumpType = 0x4FFFFF;

// Exit codes of main besides the event loop's own.
inline constexpr int kExitOtherInstance = 0;
inline constexpr int kExitComFailed = 1;
inline constexpr int kExitNoQmlRoot = 2;
// The instance lock could not be taken for a reason other than a running
// instance: reported, never taken for "another instance runs".
inline constexpr int kExitLockFailed = 3;

struct VersionNumber {
  uint64_t major = 0;
  uint64_t minor = 0;
  uint64_t patch = 0;
  uint64_t build = 0;
  QString toString() const;
};
inline constexpr VersionNumber kApplicationVersion{1, 4, 7, 861};

struct CrashHandlerParams {
  std::u16string dumpFolder;
  std::u16string filePrefix;
  std::u16string fileSuffix;
};

bool hasTrayArgument(int argc, char** argv);

enum class InstanceCheck { First, OtherRunning, Failed };
// Takes the process's single-instance lock (kept in `lock`). When another
// instance holds it, sets that instance's activation event if
// `signalRunningInstance`. `error` receives the code of a failed check.
InstanceCheck checkSingleInstance(bool signalRunningInstance, kwplat::NamedMutex& lock, uint32_t& error);

// The user's runtime folder, where the lock and the activation socket live.
[[nodiscard]] uint32_t instanceFolder(std::string& folder);

bool getLogDirectory(std::u16string& folder);
bool makeCrashHandlerParams(CrashHandlerParams& params);
// The program's log file in the log folder, with its limit; false when there is
// no log folder.
bool setProgramLogFile();

const QString& mainQmlUrl();

// Against the device simulator (KW_DEVSIM_DIR names it) the program's audio
// endpoints are the ones its simulated headsets bring, as the service's are:
// that audio system becomes the process's. False, and nothing changed, when
// there is no simulator. Called before the application object is made.
bool selectSimulatorAudio();
// The program's audio system: the simulator's (selectSimulatorAudio), else
// the sound server's under the program's name.
void selectProgramAudio();

// The text of the log line of a Qt message and its level; 0 drops the line.
uint32_t qtMessageLevel(QtMsgType type);
QString formatQtMessage(const QMessageLogContext& context, const QString& message);
void qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

}  // namespace sorella
