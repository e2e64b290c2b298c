/*
 * Reads a minidump into a Minidump and checks it on the way; the result is empty for a well-formed
 * dump and otherwise names the first problem. The whole file is loaded, then the header and
 * directory are checked, then the streams are decoded in directory order, and last come the checks
 * that need several streams together. Cursor compares offsets with the file size before bytes are
 * copied. After a failure the output may be partly filled, so callers must look at the result
 * first.
 */
#include "tools/dumpcheck/minidump_reader.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/dump/minidump_writer.h"
#include "platform/text.h"

namespace kwtools {
namespace md = kwplat::dump::md;

namespace {

// Keeps no position: each call names its own offset. It holds only a reference, so the byte vector
// must outlive it.
class Cursor {
 public:
  explicit Cursor(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  // The sum is made in 64 bits, so 32-bit fields from the file cannot wrap: 0xFFFFFFF0 plus 0x20
  // is 0x100000010 and not 0x10. A range that ends exactly at the end of the file is inside.
  bool inside(uint64_t rva, uint64_t size) const { return rva + size <= bytes_.size(); }

  template <typename T>
  bool read(uint64_t rva, T& out) const {
    if (!inside(rva, sizeof(T))) return false;
    // Copied and not accessed through a pointer cast, because an offset in the file need not be
    // aligned for T.
    std::memcpy(&out, bytes_.data() + rva, sizeof(T));
    return true;
  }

  bool readBytes(md::Location loc, std::vector<uint8_t>& out) const {
    if (!inside(loc.rva, loc.dataSize)) return false;
    out.assign(bytes_.begin() + loc.rva, bytes_.begin() + loc.rva + loc.dataSize);
    return true;
  }

  // A string is a 32-bit length in bytes followed by UTF-16 units, so a length of 6 means three
  // units and an odd length is refused.
  bool readString(uint32_t rva, std::string& out) const {
    uint32_t length = 0;
    if (!read(rva, length) || length % 2 || !inside(uint64_t{rva} + 4, length)) return false;
    std::u16string units(length / 2, u'\0');
    std::memcpy(units.data(), bytes_.data() + rva + 4, length);
    out = kwplat::toUtf8(units);
    return true;
  }

 private:
  const std::vector<uint8_t>& bytes_;
};

// The highest signal number Linux delivers.
constexpr uint32_t kMaxLinuxSignal = 64;

// On other platforms the record is taken as it stands. In a Linux dump the code field holds the
// signal and the flags field the si_code, while the suite's code and flags sit in the parameter
// array ahead of the real parameters. The caller must have checked numberParameters against the
// array size.
std::string decodeException(uint32_t platformId, const md::ExceptionRecord& r, DumpException& out) {
  const uint64_t* info = r.exceptionInformation;
  if (platformId != md::kPlatformLinux) {
    out.code = r.exceptionCode;
    out.flags = r.exceptionFlags;
    out.address = r.exceptionAddress;
    out.parameters.assign(info, info + r.numberParameters);
    return {};
  }
  // A Linux debugger takes the code for a signal; anything else makes it treat
  // the dump as a process that never stopped.
  if (r.exceptionCode == 0 || r.exceptionCode > kMaxLinuxSignal)
    return "exception code " + std::to_string(r.exceptionCode) + " is not a Linux signal";
  // Also keeps the range copied below from running backwards: with exactly kInfoFirstParameter
  // entries the parameter list is empty.
  if (r.numberParameters < kwplat::dump::kInfoFirstParameter)
    return "exception without the suite's exception code";
  out.signal = r.exceptionCode;
  // si_code can be negative but is stored unsigned: 0xFFFFFFFA becomes -6.
  out.signalCode = static_cast<int32_t>(r.exceptionFlags);
  out.address = r.exceptionAddress;
  out.code = static_cast<uint32_t>(info[kwplat::dump::kInfoExceptionCode]);
  out.flags = static_cast<uint32_t>(info[kwplat::dump::kInfoExceptionFlags]);
  out.parameters.assign(info + kwplat::dump::kInfoFirstParameter, info + r.numberParameters);
  return {};
}

}  // namespace

bool Minidump::hasStream(uint32_t type) const {
  for (const auto& d : directory)
    if (d.streamType == type) return true;
  return false;
}

// The pointer leads into threads, so it is good only until that vector changes. Null if no thread
// has the id.
const DumpThread* Minidump::thread(uint32_t id) const {
  for (const auto& t : threads)
    if (t.threadId == id) return &t;
  return nullptr;
}

std::string parseMinidump(const std::vector<uint8_t>& bytes, Minidump& out) {
  // Starts from an empty result, so nothing from an earlier dump remains when the object is used
  // again.
  out = Minidump{};
  const Cursor c(bytes);
  if (!c.read(0, out.header)) return "file shorter than the header";
  if (out.header.signature != md::kSignature) return "bad signature";
  // Only the low 16 bits identify the format; the high half may differ from ours.
  if ((out.header.version & 0xFFFF) != (md::kVersion & 0xFFFF)) return "bad version";
  const uint64_t dirBytes = uint64_t{out.header.numberOfStreams} * sizeof(md::Directory);
  if (!c.inside(out.header.streamDirectoryRva, dirBytes)) return "directory outside the file";
  for (uint32_t i = 0; i < out.header.numberOfStreams; ++i) {
    md::Directory d{};
    (void)c.read(out.header.streamDirectoryRva + i * sizeof(md::Directory), d);
    // From here on each stream is known to lie within the file, which the list loops and the plain
    // copy of the Linux maps below depend on.
    if (!c.inside(d.location.rva, d.location.dataSize))
      return "stream " + std::to_string(d.streamType) + " outside the file";
    out.directory.push_back(d);
  }

  // Kept until all streams are read: decoding it needs the platform id, and the system info stream
  // may come later in the directory.
  md::ExceptionStream rawException{};
  for (const auto& d : out.directory) {
    const uint32_t rva = d.location.rva;
    switch (d.streamType) {
      case md::kSystemInfoStream:
        // The stated size is checked as well as the file's end, so a stream that is too short is
        // refused even if other data follows it.
        if (d.location.dataSize < sizeof(md::SystemInfo) || !c.read(rva, out.systemInfo))
          return "short system info";
        if (!c.readString(out.systemInfo.csdVersionRva, out.csdVersion))
          return "bad system version string";
        break;
      case md::kMiscInfoStream: {
        md::MiscInfo mi{};
        if (d.location.dataSize < sizeof mi || !c.read(rva, mi)) return "short misc info";
        // The flag tells whether the field was filled in; without it processId stays as the reset
        // left it.
        if (mi.flags1 & md::kMiscProcessId) out.processId = mi.processId;
        break;
      }
      case md::kThreadListStream: {
        uint32_t count = 0;
        // The list is a 4-byte count and then the entries. Checking the count against the stream's
        // size, in 64 bits, means that the reads in the loop cannot fail, which is why their
        // result is ignored. The other lists work the same way.
        if (!c.read(rva, count) || 4 + uint64_t{count} * sizeof(md::Thread) > d.location.dataSize)
          return "bad thread list";
        for (uint32_t i = 0; i < count; ++i) {
          md::Thread t{};
          (void)c.read(rva + 4 + i * sizeof(md::Thread), t);
          DumpThread dt;
          dt.threadId = t.threadId;
          dt.stackStart = t.stack.startOfMemoryRange;
          if (!c.readBytes(t.stack.memory, dt.stack)) return "thread stack outside the file";
          // The size must match exactly, since the context is read as one fixed structure.
          if (t.threadContext.dataSize != sizeof(md::ContextAmd64) ||
              !c.read(t.threadContext.rva, dt.context))
            return "bad thread context";
          out.threads.push_back(std::move(dt));
        }
        break;
      }
      case md::kModuleListStream: {
        uint32_t count = 0;
        if (!c.read(rva, count) || 4 + uint64_t{count} * sizeof(md::Module) > d.location.dataSize)
          return "bad module list";
        for (uint32_t i = 0; i < count; ++i) {
          md::Module m{};
          (void)c.read(rva + 4 + i * sizeof(md::Module), m);
          DumpModule dm;
          dm.base = m.baseOfImage;
          dm.size = m.sizeOfImage;
          if (!c.readString(m.moduleNameRva, dm.name)) return "bad module name";
          // A module without a record, or with another signature, is accepted and has an empty
          // buildId. In an ELF record the id is all that follows the 4-byte signature, so 24 bytes
          // give an id of 20.
          if (m.cvRecord.dataSize >= 4) {
            std::vector<uint8_t> cv;
            if (!c.readBytes(m.cvRecord, cv)) return "module record outside the file";
            uint32_t sig = 0;
            std::memcpy(&sig, cv.data(), 4);
            if (sig == md::kCvSignatureElf) dm.buildId.assign(cv.begin() + 4, cv.end());
          }
          out.modules.push_back(std::move(dm));
        }
        break;
      }
      case md::kMemoryListStream: {
        uint32_t count = 0;
        if (!c.read(rva, count) ||
            4 + uint64_t{count} * sizeof(md::MemoryDescriptor) > d.location.dataSize)
          return "bad memory list";
        for (uint32_t i = 0; i < count; ++i) {
          md::MemoryDescriptor m{};
          (void)c.read(rva + 4 + i * sizeof m, m);
          // Only the descriptor is kept, not the memory itself, but its range must still lie
          // within the file.
          if (!c.inside(m.memory.rva, m.memory.dataSize)) return "memory range outside the file";
          out.memory.push_back(m);
        }
        break;
      }
      case md::kExceptionStream: {
        if (d.location.dataSize < sizeof rawException || !c.read(rva, rawException))
          return "short exception";
        // Must come before decodeException, which uses this count as the end of its copy from the
        // fixed parameter array.
        if (rawException.exceptionRecord.numberParameters > md::kMaxExceptionParameters)
          return "too many exception parameters";
        DumpException de;
        de.threadId = rawException.threadId;
        if (rawException.threadContext.dataSize != sizeof(md::ContextAmd64) ||
            !c.read(rawException.threadContext.rva, de.context))
          return "bad exception context";
        // Holds only the thread and context so far; decodeException adds the code, flags, address
        // and parameters after the loop.
        out.exception = de;
        break;
      }
      case md::kLinuxMapsStream:
        out.linuxMaps.assign(reinterpret_cast<const char*>(bytes.data()) + rva, d.location.dataSize);
        break;
      default:
        break;
    }
  }

  // These four must be present, while an exception, misc info and the Linux maps are optional.
  for (uint32_t type : {md::kSystemInfoStream, md::kThreadListStream, md::kModuleListStream,
                        md::kMemoryListStream})
    if (!out.hasStream(type)) return "stream " + std::to_string(type) + " missing";
  // Checked after the loop because the exception stream may come before the thread list.
  if (out.exception && !out.thread(out.exception->threadId))
    return "the exception's thread is not in the thread list";
  if (out.exception) {
    const std::string problem = decodeException(out.systemInfo.platformId, rawException.exceptionRecord,
                                                *out.exception);
    if (!problem.empty()) return problem;
  }
  return {};
}

std::string readMinidumpFile(const std::string& path, Minidump& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot open " + path;
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  return parseMinidump(bytes, out);
}

}  // namespace kwtools
