// The minidump file layout ("MDMP"), as Microsoft documents it and as debuggers
// read it. Every record is packed, little-endian, and pinned by size and by the
// offsets a reader depends on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kwplat::dump::md {

inline constexpr uint32_t kSignature = 0x504D444D;  // "MDMP"
inline constexpr uint32_t kVersion = 0x0000A793;

// Stream types.
inline constexpr uint32_t kThreadListStream = 3;
inline constexpr uint32_t kModuleListStream = 4;
inline constexpr uint32_t kMemoryListStream = 5;
inline constexpr uint32_t kExceptionStream = 6;
inline constexpr uint32_t kSystemInfoStream = 7;
inline constexpr uint32_t kMiscInfoStream = 15;
inline constexpr uint32_t kLinuxProcStatusStream = 0x47670004;
inline constexpr uint32_t kLinuxCmdLineStream = 0x47670006;
inline constexpr uint32_t kLinuxMapsStream = 0x47670009;

// Dump type bits the writer looks at.
inline constexpr uint32_t kTypeNormal = 0;
inline constexpr uint32_t kTypeWithFullMemory = 0x2;
inline constexpr uint32_t kTypeWithPrivateReadWriteMemory = 0x200;
inline constexpr uint32_t kTypeWithTokenInformation = 0x40000;

inline constexpr uint16_t kArchitectureAmd64 = 9;
inline constexpr uint32_t kPlatformLinux = 0x8201;  // what Linux dump readers key on

inline constexpr uint32_t kContextAmd64 = 0x00100000;
inline constexpr uint32_t kContextControl = kContextAmd64 | 0x1;
inline constexpr uint32_t kContextInteger = kContextAmd64 | 0x2;
inline constexpr uint32_t kContextSegments = kContextAmd64 | 0x4;
inline constexpr uint32_t kContextFloatingPoint = kContextAmd64 | 0x8;
inline constexpr uint32_t kContextFull =
    kContextControl | kContextInteger | kContextSegments | kContextFloatingPoint;

inline constexpr uint32_t kCvSignatureElf = 0x4270454C;  // "LEpB": ELF build id

inline constexpr uint32_t kMiscProcessId = 0x1;
inline constexpr uint32_t kMiscProcessTimes = 0x2;

#pragma pack(push, 1)

struct Header {
  uint32_t signature;
  uint32_t version;
  uint32_t numberOfStreams;
  uint32_t streamDirectoryRva;
  uint32_t checkSum;
  uint32_t timeDateStamp;
  uint64_t flags;
};
static_assert(sizeof(Header) == 32);
static_assert(offsetof(Header, streamDirectoryRva) == 12);
static_assert(offsetof(Header, flags) == 24);

struct Location {
  uint32_t dataSize;
  uint32_t rva;
};
static_assert(sizeof(Location) == 8);

struct Directory {
  uint32_t streamType;
  Location location;
};
static_assert(sizeof(Directory) == 12);

struct MemoryDescriptor {
  uint64_t startOfMemoryRange;
  Location memory;
};
static_assert(sizeof(MemoryDescriptor) == 16);

struct Thread {
  uint32_t threadId;
  uint32_t suspendCount;
  uint32_t priorityClass;
  uint32_t priority;
  uint64_t teb;
  MemoryDescriptor stack;
  Location threadContext;
};
static_assert(sizeof(Thread) == 48);
static_assert(offsetof(Thread, stack) == 24);
static_assert(offsetof(Thread, threadContext) == 40);

struct FixedFileInfo {
  uint32_t signature;
  uint32_t strucVersion;
  uint32_t fileVersionMs;
  uint32_t fileVersionLs;
  uint32_t productVersionMs;
  uint32_t productVersionLs;
  uint32_t fileFlagsMask;
  uint32_t fileFlags;
  uint32_t fileOs;
  uint32_t fileType;
  uint32_t fileSubtype;
  uint32_t fileDateMs;
  uint32_t fileDateLs;
};
static_assert(sizeof(FixedFileInfo) == 52);

struct Module {
  uint64_t baseOfImage;
  uint32_t sizeOfImage;
  uint32_t checkSum;
  uint32_t timeDateStamp;
  uint32_t moduleNameRva;
  FixedFileInfo versionInfo;
  Location cvRecord;
  Location miscRecord;
  uint64_t reserved0;
  uint64_t reserved1;
};
static_assert(sizeof(Module) == 108);
static_assert(offsetof(Module, moduleNameRva) == 20);
static_assert(offsetof(Module, cvRecord) == 76);

struct SystemInfo {
  uint16_t processorArchitecture;
  uint16_t processorLevel;
  uint16_t processorRevision;
  uint8_t numberOfProcessors;
  uint8_t productType;
  uint32_t majorVersion;
  uint32_t minorVersion;
  uint32_t buildNumber;
  uint32_t platformId;
  uint32_t csdVersionRva;
  uint16_t suiteMask;
  uint16_t reserved2;
  uint32_t vendorId[3];
  uint32_t versionInformation;
  uint32_t featureInformation;
  uint32_t amdExtendedCpuFeatures;
};
static_assert(sizeof(SystemInfo) == 56);
static_assert(offsetof(SystemInfo, platformId) == 20);
static_assert(offsetof(SystemInfo, csdVersionRva) == 24);

struct MiscInfo {
  uint32_t sizeOfInfo;
  uint32_t flags1;
  uint32_t processId;
  uint32_t processCreateTime;
  uint32_t processUserTime;
  uint32_t processKernelTime;
};
static_assert(sizeof(MiscInfo) == 24);

inline constexpr int kMaxExceptionParameters = 15;

struct ExceptionRecord {
  uint32_t exceptionCode;
  uint32_t exceptionFlags;
  uint64_t exceptionRecord;
  uint64_t exceptionAddress;
  uint32_t numberParameters;
  uint32_t unusedAlignment;
  uint64_t exceptionInformation[kMaxExceptionParameters];
};
static_assert(sizeof(ExceptionRecord) == 152);

struct ExceptionStream {
  uint32_t threadId;
  uint32_t alignment;
  ExceptionRecord exceptionRecord;
  Location threadContext;
};
static_assert(sizeof(ExceptionStream) == 168);
static_assert(offsetof(ExceptionStream, exceptionRecord) == 8);
static_assert(offsetof(ExceptionStream, threadContext) == 160);

struct Uint128 {
  uint64_t low;
  uint64_t high;
};

// The x86-64 thread context.
struct ContextAmd64 {
  uint64_t p1Home, p2Home, p3Home, p4Home, p5Home, p6Home;
  uint32_t contextFlags;
  uint32_t mxCsr;
  uint16_t segCs, segDs, segEs, segFs, segGs, segSs;
  uint32_t eFlags;
  uint64_t dr0, dr1, dr2, dr3, dr6, dr7;
  uint64_t rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi;
  uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
  uint64_t rip;
  uint8_t fltSave[512];  // the FXSAVE image
  Uint128 vectorRegister[26];
  uint64_t vectorControl;
  uint64_t debugControl;
  uint64_t lastBranchToRip;
  uint64_t lastBranchFromRip;
  uint64_t lastExceptionToRip;
  uint64_t lastExceptionFromRip;
};
static_assert(sizeof(ContextAmd64) == 1232);
static_assert(offsetof(ContextAmd64, contextFlags) == 0x30);
static_assert(offsetof(ContextAmd64, mxCsr) == 0x34);
static_assert(offsetof(ContextAmd64, segCs) == 0x38);
static_assert(offsetof(ContextAmd64, eFlags) == 0x44);
static_assert(offsetof(ContextAmd64, dr0) == 0x48);
static_assert(offsetof(ContextAmd64, rax) == 0x78);
static_assert(offsetof(ContextAmd64, rsp) == 0x98);
static_assert(offsetof(ContextAmd64, rip) == 0xF8);
static_assert(offsetof(ContextAmd64, fltSave) == 0x100);
static_assert(offsetof(ContextAmd64, vectorRegister) == 0x300);
static_assert(offsetof(ContextAmd64, vectorControl) == 0x4A0);

#pragma pack(pop)

}  // namespace kwplat::dump::md
