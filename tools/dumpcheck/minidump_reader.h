// Reads a minidump file back and checks its structure: every record and string
// inside the file, the streams the suite always writes present, the failing
// thread of the exception present in the thread list, and a Linux dump's
// exception in the form Linux debuggers read (a signal number as its code).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dump/minidump_format.h"

namespace kwtools {

struct DumpThread {
  uint32_t threadId = 0;
  uint64_t stackStart = 0;
  std::vector<uint8_t> stack;
  kwplat::dump::md::ContextAmd64 context{};
};

struct DumpModule {
  uint64_t base = 0;
  uint32_t size = 0;
  std::string name;  // UTF-8
  std::vector<uint8_t> buildId;
};

// A Linux dump's exception stream holds the signal, its si_code and the fault
// address, with the suite's own record in the information words; a dump of
// another system holds the suite's record directly (signal fields zero).
struct DumpException {
  uint32_t threadId = 0;
  uint32_t signal = 0;
  int32_t signalCode = 0;
  uint64_t address = 0;
  uint32_t code = 0;  // the suite's exception code
  uint32_t flags = 0;
  std::vector<uint64_t> parameters;  // the suite's exception parameters
  kwplat::dump::md::ContextAmd64 context{};
};

struct Minidump {
  kwplat::dump::md::Header header{};
  std::vector<kwplat::dump::md::Directory> directory;
  kwplat::dump::md::SystemInfo systemInfo{};
  std::string csdVersion;
  uint32_t processId = 0;
  std::vector<DumpThread> threads;
  std::vector<DumpModule> modules;
  std::vector<kwplat::dump::md::MemoryDescriptor> memory;
  std::optional<DumpException> exception;
  std::string linuxMaps;

  bool hasStream(uint32_t type) const;
  const DumpThread* thread(uint32_t id) const;
};

// Parses `bytes`; an empty string on success, else what is wrong.
std::string parseMinidump(const std::vector<uint8_t>& bytes, Minidump& out);
std::string readMinidumpFile(const std::string& path, Minidump& out);

}  // namespace kwtools
