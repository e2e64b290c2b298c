// dumpcheck FILE...: checks minidump files and prints what they hold.
// Exit status 0 when every file is well formed, 1 otherwise.
#include <cstdio>

#include "tools/dumpcheck/minidump_reader.h"

// Goes on after an invalid file, so one run reports on every argument. The status only ever
// changes from 0 to 1, and 2 is kept for a call without files.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dumpcheck FILE...\n");
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    kwtools::Minidump dump;
    // An empty text means that the file is well formed; otherwise it names the first problem
    // found.
    const std::string problem = kwtools::readMinidumpFile(argv[i], dump);
    if (!problem.empty()) {
      std::printf("%s: invalid: %s\n", argv[i], problem.c_str());
      status = 1;
      continue;
    }
    std::printf("%s: %u streams, process %u, %s\n", argv[i], dump.header.numberOfStreams,
                dump.processId, dump.csdVersion.c_str());
    // A dump without an exception is valid too and goes straight on to its threads and modules.
    if (dump.exception) {
      // The signal line appears only for Linux dumps, where the reader separates the signal from
      // the suite's own exception code. The exception line follows in both cases.
      const kwtools::DumpException& e = *dump.exception;
      if (e.signal)
        std::printf("  signal %u (si_code %d) at 0x%llx on thread %u\n", e.signal, e.signalCode,
                    static_cast<unsigned long long>(e.address), e.threadId);
      std::printf("  exception 0x%08X flags 0x%X on thread %u, parameters:", e.code, e.flags,
                  e.threadId);
      for (uint64_t p : e.parameters) std::printf(" 0x%llx", static_cast<unsigned long long>(p));
      std::printf("\n");
    }
    for (const auto& t : dump.threads)
      std::printf("  thread %u: rip 0x%llx, %zu stack bytes at 0x%llx\n", t.threadId,
                  static_cast<unsigned long long>(t.context.rip), t.stack.size(),
                  static_cast<unsigned long long>(t.stackStart));
    for (const auto& m : dump.modules)
      std::printf("  module 0x%llx +0x%x %s%s\n", static_cast<unsigned long long>(m.base), m.size,
                  m.name.c_str(), m.buildId.empty() ? "" : " (build id)");
  }
  return status;
}
