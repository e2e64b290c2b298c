/*
 * Writes minidumps of the running test process with MinidumpWriter, reads the files back and
 * parses them with kwtools::parseMinidump, where an empty string means success. The parsed thread,
 * stack, modules and exception are compared with values taken from the live process, so writer and
 * reader are checked against each other. Two tests change bytes in a dump that parses and expect a
 * refusal. The exception record's conversion is tested by itself, without a file.
 */
#include "platform/dump/minidump_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/dumpcheck/minidump_reader.h"

namespace kwplat::dump {
namespace {

namespace fs = std::filesystem;

// gtest builds a new fixture object for each test, so a writer and a directory are never shared
// between tests.
class WriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kw-dump-test-XXXXXX";
    // mkdtemp replaces the X characters in place, so the template must be a writable array, and
    // dir_ can be copied only after the call.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Returns the file's whole content and does not judge the writer's result, which is handed back
  // only through `result`. Without it the caller learns of trouble by parsing the bytes.
  std::vector<uint8_t> writeDump(const DumpRequest& request, uint32_t* result = nullptr) {
    const std::string path = dir_ + "/x.dmp";
    // A test may call this several times, as the overflow cases do, and O_EXCL refuses a file left
    // by the previous call.
    fs::remove(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    const uint32_t r = writer_.write(fd, request);
    ::close(fd);
    if (result) *result = r;
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string dir_;
  MinidumpWriter writer_;
};

// Keeps the marker in a stack slot the dump must contain.
__attribute__((noinline)) std::vector<uint8_t> dumpWithMarker(WriterTest* t, MinidumpWriter& w,
                                                              const std::string& dir,
                                                              ucontext_t& uc, uint64_t marker) {
  // volatile forces the four stores to memory. This frame is still live while the writer runs and
  // lies at or above the captured stack pointer, so a dump of the stack from that pointer upwards
  // covers it.
  volatile uint64_t slot[4] = {marker, marker, marker, marker};
  ::getcontext(&uc);
  // No fault takes place: the record is filled by hand, and the context comes from getcontext in
  // this same frame.
  ExceptionRecord rec;
  rec.code = kAccessViolation;
  rec.numberParameters = 2;
  rec.information[0] = 1;
  rec.information[1] = 0x10;
  // The record's address is the instruction, while faultAddress is the data address. They differ
  // here so that the test can tell which one reaches the dump's exception address: it expects
  // 0x10.
  rec.address = static_cast<uint64_t>(uc.uc_mcontext.gregs[REG_RIP]);
  rec.signal = SIGSEGV;
  rec.signalCode = SEGV_MAPERR;
  rec.faultAddress = 0x10;
  ExceptionPointers ep{&rec, &uc};
  const std::string path = dir + "/m.dmp";
  // Nothing removes an older m.dmp first, so with O_EXCL this helper works once per test
  // directory.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  EXPECT_EQ(w.write(fd, {static_cast<uint32_t>(::syscall(SYS_gettid)), &ep, 0x4FFFFF}), 0u);
  ::close(fd);
  (void)slot[0];
  (void)t;
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(WriterTest, DumpOfTheCurrentThreadReadsBack) {
  // Filled by getcontext inside dumpWithMarker and kept here, so that the captured RIP and RSP can
  // be compared with the parsed ones.
  ucontext_t uc;
  const uint64_t marker = 0x5eed1234cafef00dull;
  const auto bytes = dumpWithMarker(this, writer_, dir_, uc, marker);
  kwtools::Minidump dump;
  ASSERT_EQ(kwtools::parseMinidump(bytes, dump), "");

  const uint32_t tid = static_cast<uint32_t>(::syscall(SYS_gettid));
  ASSERT_TRUE(dump.exception);
  // What a Linux debugger reads: the signal, its si_code and the fault address.
  EXPECT_EQ(dump.exception->signal, static_cast<uint32_t>(SIGSEGV));
  EXPECT_EQ(dump.exception->signalCode, SEGV_MAPERR);
  EXPECT_EQ(dump.exception->address, 0x10u);
  // The suite's own record alongside.
  EXPECT_EQ(dump.exception->code, kAccessViolation);
  EXPECT_EQ(dump.exception->flags, 0u);
  EXPECT_EQ(dump.exception->threadId, tid);
  // Only the record's own two words are listed; the suite's code and flags come back as fields of
  // their own.
  EXPECT_EQ(dump.exception->parameters, (std::vector<uint64_t>{1, 0x10}));
  EXPECT_EQ(dump.exception->context.rip, static_cast<uint64_t>(uc.uc_mcontext.gregs[REG_RIP]));
  EXPECT_EQ(dump.processId, static_cast<uint32_t>(::getpid()));
  EXPECT_EQ(dump.systemInfo.processorArchitecture, md::kArchitectureAmd64);
  EXPECT_EQ(dump.systemInfo.platformId, md::kPlatformLinux);
  // The header shows the requested dump type without the bits the writer withholds, not the
  // request as it was passed.
  EXPECT_EQ(dump.header.flags, 0x4FFFFFu & ~kWithheldDumpTypeBits);
  EXPECT_FALSE(dump.linuxMaps.empty());

  const kwtools::DumpThread* t = dump.thread(tid);
  ASSERT_NE(t, nullptr);
  const uint64_t rsp = t->context.rsp;
  EXPECT_EQ(rsp, static_cast<uint64_t>(uc.uc_mcontext.gregs[REG_RSP]));
  // Together these two assertions put rsp inside the half-open range from stackStart to stackStart
  // plus the size, which the scan below needs to mean anything.
  ASSERT_LE(t->stackStart, rsp);
  ASSERT_GT(t->stackStart + t->stack.size(), rsp);
  bool found = false;
  // Stepping by 8 finds the marker because a uint64_t slot is 8-byte aligned, provided the stored
  // range starts on such a boundary too. The bound i + 8 keeps the last copy inside the buffer.
  for (size_t i = 0; i + 8 <= t->stack.size(); i += 8) {
    uint64_t v;
    std::memcpy(&v, t->stack.data() + i, 8);
    found = found || v == marker;
  }
  EXPECT_TRUE(found) << "the caller's stack slot is not in the dump";
  // The thread's stack is the only memory range expected, so nothing else of the process may be
  // stored as memory.
  ASSERT_EQ(dump.memory.size(), 1u);
  EXPECT_EQ(dump.memory[0].startOfMemoryRange, t->stackStart);

  const std::string self = fs::read_symlink("/proc/self/exe").string();
  bool selfListed = false;
  for (const auto& m : dump.modules) {
    if (m.name != self) continue;
    selfListed = true;
    EXPECT_FALSE(m.buildId.empty());
    // dumpWithMarker is code of this executable, so its address must fall between the module's
    // base and its end.
    EXPECT_LE(m.base, reinterpret_cast<uint64_t>(&dumpWithMarker));
    EXPECT_GT(m.base + m.size, reinterpret_cast<uint64_t>(&dumpWithMarker));
  }
  EXPECT_TRUE(selfListed) << self;
}

// After a stack overflow the stack pointer lies below the stack, in a guard:
// the dump still carries the stack, from the nearest writable mapping above.
TEST_F(WriterTest, OverflowedStackPointerStoresTheStackAboveIt) {
  // Must be at least MinidumpWriter::kMaxStackBytes, since the stored cases expect that many bytes
  // counted from the stack's start.
  constexpr size_t kStackBytes = 128 * 1024;
  // Larger than the greatest distance in the table, 3 MiB, so the stack pointer of that case still
  // points into the reservation.
  constexpr size_t kReserveBytes = 4 * 1024 * 1024;
  constexpr uint64_t kMarker = 0x0ddba11c0ffee123ull;
  struct Case {
    const char* name;
    long belowStack;  // bytes from the stack pointer up to the stack's start
    bool unmapGuard;  // the gap below the main thread's stack, not a guard page
    bool stored;
  };
  // A distance of -8 puts the stack pointer at stackStart + 8, just inside the stack; 64 puts it
  // 64 bytes under the start. In all the stored cases the dump must begin at stackStart, wherever
  // the pointer is.
  const Case cases[] = {
      // A push that faulted on the guard: the red zone lies below the stack.
      {"at the bottom of its stack", -8, false, true},
      {"in a thread's guard page", 64, false, true},
      {"a large frame below the guard", 300 * 1024, false, true},
      {"in the unmapped gap below the main stack", 8, true, true},
      {"far below any stack", 3 * 1024 * 1024, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An inaccessible reservation with the stack at its top.
    char* base = static_cast<char*>(
        ::mmap(nullptr, kReserveBytes + kStackBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(base, MAP_FAILED);
    char* stackStart = base + kReserveBytes;
    ASSERT_EQ(::mprotect(stackStart, kStackBytes, PROT_READ | PROT_WRITE), 0);
    // Filling the whole stack with the marker lets the first and last stored words prove that the
    // bytes came from this mapping.
    for (size_t i = 0; i < kStackBytes; i += 8) std::memcpy(stackStart + i, &kMarker, 8);
    // Removing the reservation leaves a real hole under the stack instead of an inaccessible
    // mapping.
    if (c.unmapGuard) {
      ASSERT_EQ(::munmap(base, kReserveBytes), 0);
    }

    ucontext_t uc;
    ::getcontext(&uc);
    // For -8 the cast wraps to a huge unsigned number, and the subtraction wraps back to
    // stackStart + 8.
    const uint64_t sp = reinterpret_cast<uint64_t>(stackStart) - static_cast<uint64_t>(c.belowStack);
    uc.uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(sp);
    ExceptionRecord rec;
    rec.code = kAccessViolation;
    rec.signal = SIGSEGV;
    rec.signalCode = SEGV_ACCERR;
    rec.faultAddress = sp - 8;
    ExceptionPointers ep{&rec, &uc};
    const uint32_t tid = static_cast<uint32_t>(::syscall(SYS_gettid));
    // The dump has to be written before the mappings are released below, because it copies the
    // stack from live memory.
    const auto bytes = writeDump({tid, &ep, 0x4FFFFF});
    // With the hole, the lower range is already unmapped and may have been reused by another
    // mapping, so only the stack itself is released.
    if (c.unmapGuard)
      ::munmap(stackStart, kStackBytes);
    else
      ::munmap(base, kReserveBytes + kStackBytes);

    kwtools::Minidump dump;
    ASSERT_EQ(kwtools::parseMinidump(bytes, dump), "");
    const kwtools::DumpThread* t = dump.thread(tid);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->context.rsp, sp);
    // Without a stack in reach the thread and its registers are still expected; just the stack
    // bytes and the memory range are missing.
    if (!c.stored) {
      EXPECT_TRUE(t->stack.empty());
      EXPECT_TRUE(dump.memory.empty());
      continue;
    }
    EXPECT_EQ(t->stackStart, reinterpret_cast<uint64_t>(stackStart));
    ASSERT_EQ(t->stack.size(), size_t{MinidumpWriter::kMaxStackBytes});
    uint64_t first = 0, last = 0;
    std::memcpy(&first, t->stack.data(), 8);
    std::memcpy(&last, t->stack.data() + t->stack.size() - 8, 8);
    EXPECT_EQ(first, kMarker);
    EXPECT_EQ(last, kMarker);
    ASSERT_EQ(dump.memory.size(), 1u);
    EXPECT_EQ(dump.memory[0].startOfMemoryRange, t->stackStart);
  }
}

// With a signal set, the signal becomes the code, its si_code the flags and faultAddress the
// address, so the first case shows 0x7000 and not the instruction 0x401000. Records that set no
// signal become SIGABRT at their own address.
TEST(LinuxExceptionRecordTest, SignalsAndRaisedExceptionsFollowTheLinuxConvention) {
  ExceptionRecord fault;
  fault.code = kAccessViolation;
  fault.address = 0x401000;
  fault.signal = SIGSEGV;
  fault.signalCode = SEGV_ACCERR;
  fault.faultAddress = 0x7000;
  fault.numberParameters = 2;
  fault.information[0] = 1;
  fault.information[1] = 0x7000;

  ExceptionRecord raised;
  raised.code = kInvalidParameter;
  raised.flags = 1;
  raised.address = 0x402000;
  raised.numberParameters = 3;
  raised.information[0] = 0xA;
  raised.information[1] = 0xB;
  raised.information[2] = 42;

  ExceptionRecord full;
  full.code = 0xE0000001;
  full.address = 0x403000;
  // Uses every parameter slot, so the two words put in front push out the tail: 100 to 112 remain,
  // thirteen parameters, which makes fifteen words with code and flags.
  full.numberParameters = kMaxParameters;
  for (int i = 0; i < kMaxParameters; ++i) full.information[i] = 100 + static_cast<uint64_t>(i);

  struct Case {
    const char* name;
    const ExceptionRecord* in;
    uint32_t code;
    // si_code is signed, so a negative one is compared by its 32-bit pattern: SI_TKILL, -6,
    // appears as 4294967290.
    uint32_t flags;
    uint64_t address;
    std::vector<uint64_t> information;
  };
  const Case cases[] = {
      {"fault", &fault, SIGSEGV, SEGV_ACCERR, 0x7000, {kAccessViolation, 0, 1, 0x7000}},
      // A raised exception ends the process by SIGABRT, sent by the thread itself.
      {"raised", &raised, SIGABRT, static_cast<uint32_t>(SI_TKILL), 0x402000,
       {kInvalidParameter, 1, 0xA, 0xB, 42}},
      // Two words go to the suite's code and flags: the last parameters do not fit.
      {"all parameters", &full, SIGABRT, static_cast<uint32_t>(SI_TKILL), 0x403000,
       {0xE0000001, 0, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const md::ExceptionRecord r = linuxExceptionRecord(*c.in);
    EXPECT_EQ(r.exceptionCode, c.code);
    EXPECT_EQ(r.exceptionFlags, c.flags);
    EXPECT_EQ(r.exceptionAddress, c.address);
    EXPECT_EQ(r.exceptionRecord, 0u);
    // Fatal on purpose: a count that is too large would make the vector below read past the array.
    ASSERT_LE(r.numberParameters, static_cast<uint32_t>(md::kMaxExceptionParameters));
    EXPECT_EQ(std::vector<uint64_t>(r.exceptionInformation, r.exceptionInformation + r.numberParameters),
              c.information);
  }
}

// The file offset of a stream's data, from the dump's directory.
uint32_t streamRva(const std::vector<uint8_t>& bytes, uint32_t type) {
  md::Header h;
  std::memcpy(&h, bytes.data(), sizeof h);
  for (uint32_t i = 0; i < h.numberOfStreams; ++i) {
    md::Directory d;
    // Entries lie back to back from streamDirectoryRva. They are copied out because a byte buffer
    // promises no alignment for the struct.
    std::memcpy(&d, bytes.data() + h.streamDirectoryRva + i * sizeof d, sizeof d);
    if (d.streamType == type) return d.location.rva;
  }
  // 0 can stand for "not found", since the header occupies offset 0 and no stream can start there.
  return 0;
}

TEST_F(WriterTest, ReaderRefusesALinuxExceptionThatIsNotASignal) {
  ucontext_t uc;
  const auto good = dumpWithMarker(this, writer_, dir_, uc, 1);
  kwtools::Minidump dump;
  // The unchanged dump must parse first, so that each refusal below is due to the one patched
  // field.
  ASSERT_EQ(kwtools::parseMinidump(good, dump), "");
  const uint32_t rva = streamRva(good, md::kExceptionStream);
  ASSERT_NE(rva, 0u);
  const size_t codeAt = rva + offsetof(md::ExceptionStream, exceptionRecord) +
                        offsetof(md::ExceptionRecord, exceptionCode);
  const size_t countAt = rva + offsetof(md::ExceptionStream, exceptionRecord) +
                         offsetof(md::ExceptionRecord, numberParameters);
  struct Case {
    const char* name;
    size_t at;
    uint32_t value;
  };
  // Linux signals run from 1 to 64, so 0 and 65 lie just outside at either end. The suite's code
  // and flags need the first two parameter words, so a count of 1 is too small.
  const Case cases[] = {
      {"the suite's code as the exception code", codeAt, kAccessViolation},
      {"no signal", codeAt, 0},
      {"beyond the last signal", codeAt, 65},
      {"no room for the suite's code", countAt, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bad = good;
    std::memcpy(bad.data() + c.at, &c.value, 4);
    EXPECT_NE(kwtools::parseMinidump(bad, dump), "");
  }
}

TEST_F(WriterTest, NoExceptionStillGivesTheCallingThread) {
  // Thread id 0 and no exception pointers: the writer has to find the calling thread by itself.
  const auto bytes = writeDump({0, nullptr, 0});
  kwtools::Minidump dump;
  ASSERT_EQ(kwtools::parseMinidump(bytes, dump), "");
  EXPECT_FALSE(dump.exception);
  EXPECT_NE(dump.thread(static_cast<uint32_t>(::syscall(SYS_gettid))), nullptr);
}

TEST_F(WriterTest, UnwritableFileIsAnError) {
  // A descriptor opened read-only makes the write fail even for root, which file permissions would
  // not.
  const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_NE(writer_.write(fd, {0, nullptr, 0}), 0u);
  ::close(fd);
}

TEST_F(WriterTest, ReaderRefusesDamagedFiles) {
  const auto good = writeDump({0, nullptr, 0});
  kwtools::Minidump dump;
  ASSERT_EQ(kwtools::parseMinidump(good, dump), "");
  struct Damage {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing. Each takes its
    // vector by value, so `good` stays intact for the next case.
    std::vector<uint8_t> (*apply)(std::vector<uint8_t>);
  };
  // In a minidump header the signature is at byte 0, the stream count at 8 and the directory's
  // offset at 12. Setting bytes 12 to 14 to 0xFF makes that little-endian offset at least
  // 16777215.
  const Damage cases[] = {
      {"cut short", [](std::vector<uint8_t> b) { b.resize(b.size() / 2); return b; }},
      {"bad signature", [](std::vector<uint8_t> b) { b[0] = 'X'; return b; }},
      {"directory outside", [](std::vector<uint8_t> b) { b[12] = 0xFF; b[13] = 0xFF; b[14] = 0xFF; return b; }},
      {"no streams", [](std::vector<uint8_t> b) { std::memset(b.data() + 8, 0, 4); return b; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(kwtools::parseMinidump(c.apply(good), dump), "");
  }
}

}  // namespace
}  // namespace kwplat::dump
