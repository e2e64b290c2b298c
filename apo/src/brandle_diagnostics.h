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

namespace brandle {

// T/_KAVVelmorine_/Logs/Brandle.log (the folders made); empty when they cannot be.
std::string logFilePath();
// The file log (25,000,000 bytes, level 6, debugger lines too, tag "Brandle").
void startFileLog();
void stopFileLog();

// Makes the dump folder; false switches dumps off for the life of the process.
bool prepareDumps();
bool dumpsSupported();
std::string dumpFolder();
// The exception code Windows gives an exception a C++ program threw.
inline constexpr uint32_t kCppExceptionCode = 0xE06D7363;
// Writes one minidump (and a log line with the method and the fault); its
// path, or empty when none could be written.
std::string writeDump(const char* method, const char* what);
// Frees what dumps need; the next prepareDumps makes it again.
void unloadDumpLibraries();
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
