#include "platform/dump/minidump_writer.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/win32_error.h"

namespace kwplat::dump {
namespace {

constexpr size_t kMapsBytes = 1024 * 1024;
constexpr size_t kMaxMappings = 8192;
constexpr size_t kMaxModules = 1024;
constexpr size_t kOutBytes = 64 * 1024;
constexpr size_t kText16Units = 4096;
constexpr size_t kMaxBuildId = 32;
constexpr uint32_t kRedZone = 128;
// How far below its stack an overflowed stack pointer may lie: the kernel keeps
// 256 pages free below a growing stack, and a large frame reaches further.
constexpr uint64_t kMaxGuardBytes = 2 * 1024 * 1024;
constexpr uint32_t kStreamCount = 7;

struct Mapping {
  uint64_t start;
  uint64_t end;
  uint64_t offset;
  uint32_t nameOffset;  // into the maps text
  uint32_t nameLength;
  bool readable;
  bool writable;
};

struct ModuleEntry {
  uint64_t base;
  uint64_t end;
  uint32_t nameOffset;
  uint32_t nameLength;
  uint32_t nameRva;
  md::Location cv;
};

}  // namespace

struct MinidumpWriter::Workspace {
  char maps[kMapsBytes];
  size_t mapsLength;
  Mapping mappings[kMaxMappings];
  size_t mappingCount;
  ModuleEntry modules[kMaxModules];
  size_t moduleCount;
  unsigned char stack[kMaxStackBytes];
  unsigned char scratch[8192];
  char16_t text16[kText16Units];
  unsigned char out[kOutBytes];
  size_t outUsed;
  uint32_t position;  // file offset of the next byte appended
  int fd;
  uint32_t error;
  md::ContextAmd64 context;
  md::Directory directory[kStreamCount];
  uint32_t streams;
};

namespace {

using Ws = MinidumpWriter::Workspace;

bool writeAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void flush(Ws& ws) {
  if (ws.outUsed == 0 || ws.error) return;
  if (!writeAll(ws.fd, ws.out, ws.outUsed)) ws.error = lastErrnoAsWin32();
  ws.outUsed = 0;
}

void put(Ws& ws, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  ws.position += static_cast<uint32_t>(size);
  while (size > 0) {
    if (ws.outUsed == kOutBytes) flush(ws);
    size_t room = kOutBytes - ws.outUsed;
    if (room > size) room = size;
    std::memcpy(ws.out + ws.outUsed, p, room);
    ws.outUsed += room;
    p += room;
    size -= room;
  }
}

// Appends at an 8-byte boundary and returns the record's file offset.
uint32_t append(Ws& ws, const void* data, size_t size) {
  static constexpr unsigned char zeros[8] = {};
  if (ws.position % 8) put(ws, zeros, 8 - ws.position % 8);
  const uint32_t rva = ws.position;
  put(ws, data, size);
  return rva;
}

void addStream(Ws& ws, uint32_t type, uint32_t rva, uint32_t size) {
  if (ws.streams >= kStreamCount) return;
  ws.directory[ws.streams++] = md::Directory{type, md::Location{size, rva}};
}

// Reads our own memory; a page that is not there ends the read early.
size_t readMemory(uint64_t address, void* into, size_t size) {
  iovec local{into, size};
  iovec remote{reinterpret_cast<void*>(address), size};
  const ssize_t n = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
  if (n > 0) return static_cast<size_t>(n);
  // A range that starts readable but ends in a hole fails as a whole: retry by page.
  size_t done = 0;
  constexpr size_t kPage = 4096;
  while (done < size) {
    size_t chunk = kPage - ((address + done) % kPage);
    if (chunk > size - done) chunk = size - done;
    iovec l{static_cast<unsigned char*>(into) + done, chunk};
    iovec r{reinterpret_cast<void*>(address + done), chunk};
    if (::process_vm_readv(::getpid(), &l, 1, &r, 1, 0) != static_cast<ssize_t>(chunk)) break;
    done += chunk;
  }
  return done;
}

uint64_t parseHex(const char*& p, const char* end) {
  uint64_t v = 0;
  while (p < end) {
    const char c = *p;
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    v = (v << 4) | static_cast<uint64_t>(d);
    ++p;
  }
  return v;
}

void skipSpaces(const char*& p, const char* end) {
  while (p < end && *p == ' ') ++p;
}
void skipField(const char*& p, const char* end) {
  while (p < end && *p != ' ' && *p != '\n') ++p;
}

void readMaps(Ws& ws) {
  ws.mapsLength = 0;
  ws.mappingCount = 0;
  const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  while (ws.mapsLength < kMapsBytes) {
    const ssize_t n = ::read(fd, ws.maps + ws.mapsLength, kMapsBytes - ws.mapsLength);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ws.mapsLength += static_cast<size_t>(n);
  }
  ::close(fd);

  const char* p = ws.maps;
  const char* end = ws.maps + ws.mapsLength;
  while (p < end && ws.mappingCount < kMaxMappings) {
    const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!lineEnd) break;  // a cut last line is left out
    Mapping m{};
    m.start = parseHex(p, lineEnd);
    if (p < lineEnd && *p == '-') ++p;
    m.end = parseHex(p, lineEnd);
    skipSpaces(p, lineEnd);
    m.readable = p < lineEnd && *p == 'r';
    m.writable = p + 1 < lineEnd && p[1] == 'w';
    skipField(p, lineEnd);  // permissions
    skipSpaces(p, lineEnd);
    m.offset = parseHex(p, lineEnd);
    skipSpaces(p, lineEnd);
    skipField(p, lineEnd);  // device
    skipSpaces(p, lineEnd);
    skipField(p, lineEnd);  // inode
    skipSpaces(p, lineEnd);
    m.nameOffset = static_cast<uint32_t>(p - ws.maps);
    m.nameLength = static_cast<uint32_t>(lineEnd - p);
    ws.mappings[ws.mappingCount++] = m;
    p = lineEnd + 1;
  }
}

const Mapping* mappingAt(const Ws& ws, uint64_t address) {
  for (size_t i = 0; i < ws.mappingCount; ++i)
    if (address >= ws.mappings[i].start && address < ws.mappings[i].end) return &ws.mappings[i];
  return nullptr;
}

// A stack pointer that overflowed its stack lies in the guard below it: a
// thread's inaccessible guard page, or the unmapped gap below the main
// thread's stack. The stack is then the nearest writable mapping above it.
const Mapping* overflowedStack(const Ws& ws, uint64_t sp) {
  for (size_t i = 0; i < ws.mappingCount; ++i) {
    const Mapping& m = ws.mappings[i];
    if (m.end <= sp || !m.readable || !m.writable) continue;
    // The maps are in address order: this is the nearest one above.
    if (m.start > sp && m.start - sp <= kMaxGuardBytes) return &m;
    return nullptr;
  }
  return nullptr;
}

bool sameName(const Ws& ws, const Mapping& m, const ModuleEntry& mod) {
  return m.nameLength == mod.nameLength &&
         std::memcmp(ws.maps + m.nameOffset, ws.maps + mod.nameOffset, m.nameLength) == 0;
}

// One module per mapped file whose first mapping starts at file offset 0.
void collectModules(Ws& ws) {
  ws.moduleCount = 0;
  for (size_t i = 0; i < ws.mappingCount; ++i) {
    const Mapping& m = ws.mappings[i];
    if (m.nameLength == 0 || ws.maps[m.nameOffset] != '/') continue;
    if (ws.moduleCount > 0 && sameName(ws, m, ws.modules[ws.moduleCount - 1])) {
      ws.modules[ws.moduleCount - 1].end = m.end;
      continue;
    }
    if (m.offset != 0 || ws.moduleCount == kMaxModules) continue;
    ws.modules[ws.moduleCount++] = ModuleEntry{m.start, m.end, m.nameOffset, m.nameLength, 0, {}};
  }
}

// UTF-8 to UTF-16 into the workspace's text buffer; returns the unit count.
size_t toUtf16(Ws& ws, const char* s, size_t n) {
  size_t out = 0;
  size_t i = 0;
  while (i < n && out + 2 < kText16Units) {
    const auto c = static_cast<unsigned char>(s[i]);
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 6 && i + 1 < n) {
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      len = 2;
    } else if ((c >> 4) == 14 && i + 2 < n) {
      cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
      len = 3;
    } else if ((c >> 3) == 30 && i + 3 < n) {
      cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
      len = 4;
    }
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      ws.text16[out++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      ws.text16[out++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      ws.text16[out++] = static_cast<char16_t>(cp);
    }
  }
  return out;
}

// A length-prefixed UTF-16 string with its terminator, as the format stores names.
uint32_t appendString(Ws& ws, const char* s, size_t n) {
  const size_t units = toUtf16(ws, s, n);
  ws.text16[units] = 0;
  const uint32_t bytes = static_cast<uint32_t>(units * 2);
  const uint32_t rva = append(ws, &bytes, 4);
  put(ws, ws.text16, units * 2 + 2);
  return rva;
}

// The GNU build id of a loaded ELF object, read from its program headers.
size_t readBuildId(Ws& ws, uint64_t base, unsigned char* id) {
  Elf64_Ehdr eh;
  if (readMemory(base, &eh, sizeof eh) != sizeof eh) return 0;
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return 0;
  if (eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum == 0 || eh.e_phnum > 64) return 0;
  Elf64_Phdr ph[64];
  const size_t phBytes = eh.e_phnum * sizeof(Elf64_Phdr);
  if (readMemory(base + eh.e_phoff, ph, phBytes) != phBytes) return 0;
  uint64_t firstLoad = UINT64_MAX;
  for (int i = 0; i < eh.e_phnum; ++i)
    if (ph[i].p_type == PT_LOAD && ph[i].p_vaddr < firstLoad) firstLoad = ph[i].p_vaddr;
  if (firstLoad == UINT64_MAX) return 0;
  const uint64_t bias = base - (firstLoad & ~uint64_t{0xFFF});
  for (int i = 0; i < eh.e_phnum; ++i) {
    if (ph[i].p_type != PT_NOTE) continue;
    size_t size = ph[i].p_memsz < sizeof ws.scratch ? ph[i].p_memsz : sizeof ws.scratch;
    size = readMemory(bias + ph[i].p_vaddr, ws.scratch, size);
    size_t at = 0;
    while (at + sizeof(Elf64_Nhdr) <= size) {
      Elf64_Nhdr nh;
      std::memcpy(&nh, ws.scratch + at, sizeof nh);
      const size_t nameAt = at + sizeof nh;
      const size_t descAt = nameAt + ((nh.n_namesz + 3u) & ~3u);
      const size_t next = descAt + ((nh.n_descsz + 3u) & ~3u);
      if (next > size) break;
      if (nh.n_type == NT_GNU_BUILD_ID && nh.n_namesz == 4 &&
          std::memcmp(ws.scratch + nameAt, "GNU", 4) == 0 && nh.n_descsz <= kMaxBuildId) {
        std::memcpy(id, ws.scratch + descAt, nh.n_descsz);
        return nh.n_descsz;
      }
      at = next;
    }
  }
  return 0;
}

void writeModules(Ws& ws) {
  for (size_t i = 0; i < ws.moduleCount; ++i) {
    ModuleEntry& mod = ws.modules[i];
    mod.nameRva = appendString(ws, ws.maps + mod.nameOffset, mod.nameLength);
    unsigned char cv[4 + kMaxBuildId];
    const size_t idLength = readBuildId(ws, mod.base, cv + 4);
    if (idLength > 0) {
      std::memcpy(cv, &md::kCvSignatureElf, 4);
      mod.cv = md::Location{static_cast<uint32_t>(4 + idLength), append(ws, cv, 4 + idLength)};
    }
  }
  const uint32_t count = static_cast<uint32_t>(ws.moduleCount);
  const uint32_t rva = append(ws, &count, 4);
  for (size_t i = 0; i < ws.moduleCount; ++i) {
    const ModuleEntry& mod = ws.modules[i];
    md::Module m{};
    m.baseOfImage = mod.base;
    m.sizeOfImage = static_cast<uint32_t>(mod.end - mod.base);
    m.moduleNameRva = mod.nameRva;
    m.cvRecord = mod.cv;
    put(ws, &m, sizeof m);
  }
  addStream(ws, md::kModuleListStream, rva,
            static_cast<uint32_t>(4 + ws.moduleCount * sizeof(md::Module)));
}

void writeSystemInfo(Ws& ws) {
  utsname u{};
  ::uname(&u);
  char csd[sizeof u.sysname + sizeof u.release + sizeof u.version + sizeof u.machine + 4];
  size_t n = 0;
  for (const char* part : {u.sysname, u.release, u.version, u.machine}) {
    if (n) csd[n++] = ' ';
    for (size_t k = 0; part[k] && n + 1 < sizeof csd; ++k) csd[n++] = part[k];
  }
  const uint32_t csdRva = appendString(ws, csd, n);

  md::SystemInfo si{};
  si.processorArchitecture = md::kArchitectureAmd64;
  const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
  si.numberOfProcessors = static_cast<uint8_t>(cpus > 255 ? 255 : (cpus < 1 ? 1 : cpus));
  si.productType = 1;
  const char* r = u.release;
  auto number = [&r]() {
    uint32_t v = 0;
    while (*r >= '0' && *r <= '9') v = v * 10 + static_cast<uint32_t>(*r++ - '0');
    if (*r == '.') ++r;
    return v;
  };
  si.majorVersion = number();
  si.minorVersion = number();
  si.buildNumber = number();
  si.platformId = md::kPlatformLinux;
  si.csdVersionRva = csdRva;
  addStream(ws, md::kSystemInfoStream, append(ws, &si, sizeof si), sizeof si);
}

void writeMiscInfo(Ws& ws) {
  md::MiscInfo mi{};
  mi.sizeOfInfo = sizeof mi;
  mi.flags1 = md::kMiscProcessId;
  mi.processId = static_cast<uint32_t>(::getpid());
  addStream(ws, md::kMiscInfoStream, append(ws, &mi, sizeof mi), sizeof mi);
}

// Kept out of write(): a function that calls getcontext may return twice, and
// the compiler then cannot keep write()'s locals in registers.
__attribute__((noinline)) void captureContext(ucontext_t& uc) { ::getcontext(&uc); }

}  // namespace

md::ExceptionRecord linuxExceptionRecord(const ExceptionRecord& r) {
  md::ExceptionRecord out{};
  if (r.signal > 0) {
    out.exceptionCode = static_cast<uint32_t>(r.signal);
    out.exceptionFlags = static_cast<uint32_t>(r.signalCode);
    out.exceptionAddress = r.faultAddress;
  } else {
    out.exceptionCode = SIGABRT;
    out.exceptionFlags = static_cast<uint32_t>(SI_TKILL);
    out.exceptionAddress = r.address;
  }
  const uint32_t count =
      r.numberParameters > kMaxStoredParameters ? kMaxStoredParameters : r.numberParameters;
  out.numberParameters = kInfoFirstParameter + count;
  out.exceptionInformation[kInfoExceptionCode] = r.code;
  out.exceptionInformation[kInfoExceptionFlags] = r.flags;
  for (uint32_t i = 0; i < count; ++i) out.exceptionInformation[kInfoFirstParameter + i] = r.information[i];
  return out;
}

void contextFromUcontext(const ucontext_t& uc, md::ContextAmd64& c) {
  std::memset(&c, 0, sizeof c);
  const greg_t* g = uc.uc_mcontext.gregs;
  c.contextFlags = md::kContextFull;
  c.rax = static_cast<uint64_t>(g[REG_RAX]);
  c.rcx = static_cast<uint64_t>(g[REG_RCX]);
  c.rdx = static_cast<uint64_t>(g[REG_RDX]);
  c.rbx = static_cast<uint64_t>(g[REG_RBX]);
  c.rsp = static_cast<uint64_t>(g[REG_RSP]);
  c.rbp = static_cast<uint64_t>(g[REG_RBP]);
  c.rsi = static_cast<uint64_t>(g[REG_RSI]);
  c.rdi = static_cast<uint64_t>(g[REG_RDI]);
  c.r8 = static_cast<uint64_t>(g[REG_R8]);
  c.r9 = static_cast<uint64_t>(g[REG_R9]);
  c.r10 = static_cast<uint64_t>(g[REG_R10]);
  c.r11 = static_cast<uint64_t>(g[REG_R11]);
  c.r12 = static_cast<uint64_t>(g[REG_R12]);
  c.r13 = static_cast<uint64_t>(g[REG_R13]);
  c.r14 = static_cast<uint64_t>(g[REG_R14]);
  c.r15 = static_cast<uint64_t>(g[REG_R15]);
  c.rip = static_cast<uint64_t>(g[REG_RIP]);
  c.eFlags = static_cast<uint32_t>(g[REG_EFL]);
  // The kernel packs cs, gs, fs and ss into one word, low to high.
  const auto segs = static_cast<uint64_t>(g[REG_CSGSFS]);
  c.segCs = static_cast<uint16_t>(segs);
  c.segGs = static_cast<uint16_t>(segs >> 16);
  c.segFs = static_cast<uint16_t>(segs >> 32);
  c.segSs = static_cast<uint16_t>(segs >> 48);
  if (uc.uc_mcontext.fpregs) {
    static_assert(sizeof(*uc.uc_mcontext.fpregs) == sizeof c.fltSave);
    std::memcpy(c.fltSave, uc.uc_mcontext.fpregs, sizeof c.fltSave);
    c.mxCsr = uc.uc_mcontext.fpregs->mxcsr;
  }
}

MinidumpWriter::MinidumpWriter() : ws_(std::make_unique<Workspace>()) {}
MinidumpWriter::~MinidumpWriter() = default;

uint32_t MinidumpWriter::write(int fd, const DumpRequest& request) {
  Ws& ws = *ws_;
  ws.fd = fd;
  ws.error = 0;
  ws.outUsed = 0;
  ws.position = 0;
  ws.streams = 0;

  // The header and directory are written last, over this placeholder.
  const unsigned char zeros[sizeof(md::Header) + sizeof ws.directory] = {};
  put(ws, zeros, sizeof zeros);

  readMaps(ws);
  collectModules(ws);

  ucontext_t own;
  const bool given = request.exception && request.exception->context;
  if (!given) captureContext(own);
  contextFromUcontext(given ? *request.exception->context : own, ws.context);
  const uint32_t contextRva = append(ws, &ws.context, sizeof ws.context);
  const md::Location contextLocation{sizeof ws.context, contextRva};

  // The stack from below the red zone up, within the mapping that holds it;
  // after an overflow, from the start of the stack that overflowed.
  md::MemoryDescriptor stack{};
  uint64_t stackStart = ws.context.rsp - kRedZone;
  const Mapping* m = mappingAt(ws, ws.context.rsp);
  if (!m || !m->readable) m = overflowedStack(ws, ws.context.rsp);
  // A stack pointer at the very bottom of its stack (a push that faulted on
  // the guard) has its red zone below the mapping: start at the mapping.
  if (m && stackStart < m->start) stackStart = m->start;
  if (m) {
    uint64_t end = m->end;
    if (end - stackStart > kMaxStackBytes) end = stackStart + kMaxStackBytes;
    const size_t got = readMemory(stackStart, ws.stack, static_cast<size_t>(end - stackStart));
    if (got > 0) {
      stack.startOfMemoryRange = stackStart;
      stack.memory = md::Location{static_cast<uint32_t>(got), append(ws, ws.stack, got)};
    }
  }

  md::Thread thread{};
  thread.threadId = request.threadId ? request.threadId
                                     : static_cast<uint32_t>(::syscall(SYS_gettid));
  thread.stack = stack;
  thread.threadContext = contextLocation;
  const uint32_t one = 1;
  const uint32_t threadsRva = append(ws, &one, 4);
  put(ws, &thread, sizeof thread);
  addStream(ws, md::kThreadListStream, threadsRva, 4 + sizeof thread);

  const uint32_t memoryCount = stack.memory.dataSize ? 1 : 0;
  const uint32_t memoryRva = append(ws, &memoryCount, 4);
  if (memoryCount) put(ws, &stack, sizeof stack);
  addStream(ws, md::kMemoryListStream, memoryRva, 4 + memoryCount * sizeof stack);

  if (request.exception && request.exception->record) {
    md::ExceptionStream ex{};
    ex.threadId = thread.threadId;
    ex.exceptionRecord = linuxExceptionRecord(*request.exception->record);
    ex.threadContext = contextLocation;
    addStream(ws, md::kExceptionStream, append(ws, &ex, sizeof ex), sizeof ex);
  }

  writeModules(ws);
  writeSystemInfo(ws);
  writeMiscInfo(ws);
  addStream(ws, md::kLinuxMapsStream, append(ws, ws.maps, ws.mapsLength),
            static_cast<uint32_t>(ws.mapsLength));
  flush(ws);
  if (ws.error) return ws.error;

  md::Header header{};
  header.signature = md::kSignature;
  header.version = md::kVersion;
  header.numberOfStreams = ws.streams;
  header.streamDirectoryRva = sizeof header;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  header.timeDateStamp = static_cast<uint32_t>(now.tv_sec);
  header.flags = request.dumpType & ~kWithheldDumpTypeBits;
  unsigned char head[sizeof header + sizeof ws.directory] = {};
  std::memcpy(head, &header, sizeof header);
  std::memcpy(head + sizeof header, ws.directory, ws.streams * sizeof(md::Directory));
  size_t done = 0;
  while (done < sizeof head) {
    const ssize_t n = ::pwrite(fd, head + done, sizeof head - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return lastErrnoAsWin32();
    }
    done += static_cast<size_t>(n);
  }
  return err::Success;
}

}  // namespace kwplat::dump
