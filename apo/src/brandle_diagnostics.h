// The plug-in's diagnostics: its file log "Brandle.log" and its dumps, both
// below the suite's folders in the temporary folder of the account that runs
// the audio engine, and the reporter that writes the real-time thread's timing
// lines from a thread of its own.
//
// A dump is a minidump "Brandle_<uuid>.dmp" of the thread that caught the
// fault inside a guarded method (its context, stack and the modules); the
// process keeps running afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dump/fault_guard.h"

namespace brandle {

// T/_KAVVelmorine_/Logs/Brandle.log (the folders made); empty when they cannot be.
std::string logFilePath();
// The file log (25,000,000 bytes, level 6, debugger lines too, tag "Brandle").
void startFileLog();
void stopFileLog();

// Makes the dump folder and takes the fault signals over for the guards of
// the methods; false switches dumps (and the guards) off for the life of the
// process.
bool prepareDumps();
bool dumpsSupported();
std::string dumpFolder();
// The exception code Windows gives an exception a C++ program threw.
inline constexpr uint32_t kCppExceptionCode = 0xE06D7363;
// Writes one minidump (and a log line with the method and the fault); its
// path, or empty when none could be written.
std::string writeDump(const char* method, const char* what);
// Frees what dumps need and gives the fault signals back; the next
// prepareDumps makes and takes them again.
void unloadDumpLibraries();

// A fault signal that stopped a guarded call, and the dump written of it.
struct SignalFault {
  kwplat::dump::ExceptionRecord record;
  char dumpPath[272] = {};  // empty when none could be written
};
// Writes the dump of a fault from inside its signal handler, from the context
// the thread faulted in (async-signal-safe: no allocation, no lock).
void writeFaultDump(const kwplat::dump::ExceptionPointers* fault, void* signalFault);
// Runs `body` in the fault guard: false when a fault signal stopped it;
// `fault` then holds its record and its dump's path.
template <class F>
bool runGuarded(F& body, SignalFault& fault) {
  return kwplat::dump::guardedCall(body, &writeFaultDump, &fault, &fault.record);
}
// The error line of a fault a guard caught in `method`.
void logFault(const char* method, const SignalFault& fault);
// "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x" of a new random (version 4) UUID.
std::string newDumpId();

// The timing lines of APOProcess. The real-time thread only records figures
// (no allocation, no lock); the reporter thread writes the lines.
namespace timing {
void start();
void stop();  // joins the reporter; lines still pending are written first
// Real-time side: one call per processed buffer.
void record(const void* object, double elapsedSeconds, int32_t buffersPerSecond);
void reset();
}  // namespace timing

}  // namespace brandle
