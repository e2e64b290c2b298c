// Writes a minidump of the running process: system information, the failing
// thread with its context and stack, the exception, the mapped ELF objects and
// the memory map.
//
// Every buffer is allocated when the writer is built; write() allocates
// nothing, takes no lock and uses only raw system calls, so it can run while a
// crashed thread holds the allocator's lock. Memory is read through
// process_vm_readv, so an unmapped page is an error code and not a second crash.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/dump/exception.h"
#include "platform/dump/minidump_format.h"

namespace kwplat::dump {

struct DumpRequest {
  uint32_t threadId = 0;                         // the thread that failed
  const ExceptionPointers* exception = nullptr;  // null: no exception stream
  uint32_t dumpType = md::kTypeNormal;
};

// The exception stream follows the Linux convention that Linux dump readers
// (debuggers, symbolizers) expect when the system information says Linux:
// the code is the signal number, the flags are its si_code and the address is
// the fault address. A raised exception (an abort, a failed run-time check)
// ends the process by SIGABRT and is stored as that signal sent by the thread
// itself. The suite's own exception record follows in the information words:
// its code, its flags, then its parameters.
inline constexpr uint32_t kInfoExceptionCode = 0;
inline constexpr uint32_t kInfoExceptionFlags = 1;
inline constexpr uint32_t kInfoFirstParameter = 2;
inline constexpr uint32_t kMaxStoredParameters = md::kMaxExceptionParameters - kInfoFirstParameter;

// The exception stream's record for `record`, in that convention.
md::ExceptionRecord linuxExceptionRecord(const ExceptionRecord& record);

// The bits this writer never stores, whatever is asked: whole-memory and
// token dumps would put the program's secrets (keys, pass phrases) into a file.
inline constexpr uint32_t kWithheldDumpTypeBits =
    md::kTypeWithFullMemory | md::kTypeWithPrivateReadWriteMemory | md::kTypeWithTokenInformation;

class MinidumpWriter {
 public:
  MinidumpWriter();
  ~MinidumpWriter();
  MinidumpWriter(const MinidumpWriter&) = delete;
  MinidumpWriter& operator=(const MinidumpWriter&) = delete;

  // Writes the dump to `fd`, an empty file open for writing. 0, or the Win32
  // error of the failed write (the file then holds what was written so far).
  [[nodiscard]] uint32_t write(int fd, const DumpRequest& request);

  // Stack bytes stored per thread, from the stack pointer less the red zone.
  static constexpr uint32_t kMaxStackBytes = 64 * 1024;

 // The buffers write() works in, allocated up front.
  struct Workspace;

 private:
  std::unique_ptr<Workspace> ws_;
};

// Converts a thread context to the minidump's x86-64 form.
void contextFromUcontext(const ucontext_t& uc, md::ContextAmd64& out);

}  // namespace kwplat::dump
