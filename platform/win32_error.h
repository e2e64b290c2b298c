// Result codes: the Win32 error numbers the suite uses at every process and
// library border, their texts, and the one mapping from errno.
#pragma once

#include <cstdint>
#include <string_view>

namespace kwplat::err {

inline constexpr uint32_t Success = 0;
inline constexpr uint32_t InvalidFunction = 1;
inline constexpr uint32_t FileNotFound = 2;
inline constexpr uint32_t PathNotFound = 3;
inline constexpr uint32_t TooManyOpenFiles = 4;
inline constexpr uint32_t AccessDenied = 5;
inline constexpr uint32_t InvalidHandle = 6;
inline constexpr uint32_t NotEnoughMemory = 8;
inline constexpr uint32_t BadEnvironment = 10;
inline constexpr uint32_t BadFormat = 11;
inline constexpr uint32_t InvalidAccess = 12;
inline constexpr uint32_t InvalidData = 13;
inline constexpr uint32_t OutOfMemory = 14;
inline constexpr uint32_t WriteProtect = 19;
inline constexpr uint32_t BadCommand = 22;
inline constexpr uint32_t BadLength = 24;
inline constexpr uint32_t WriteFault = 29;
inline constexpr uint32_t ReadFault = 30;
inline constexpr uint32_t GenFailure = 31;
inline constexpr uint32_t SharingViolation = 32;
inline constexpr uint32_t HandleEof = 38;
inline constexpr uint32_t NotSupported = 50;
inline constexpr uint32_t FileExists = 80;
inline constexpr uint32_t InvalidParameter = 87;
inline constexpr uint32_t BrokenPipe = 109;
inline constexpr uint32_t OpenFailed = 110;
inline constexpr uint32_t DiskFull = 112;
inline constexpr uint32_t CallNotImplemented = 120;
inline constexpr uint32_t SemTimeout = 121;
inline constexpr uint32_t InsufficientBuffer = 122;
inline constexpr uint32_t InvalidName = 123;
inline constexpr uint32_t ModNotFound = 126;
inline constexpr uint32_t ProcNotFound = 127;
inline constexpr uint32_t DirNotEmpty = 145;
inline constexpr uint32_t Busy = 170;
inline constexpr uint32_t AlreadyExists = 183;
inline constexpr uint32_t FilenameExcedRange = 206;
inline constexpr uint32_t BadPipe = 230;
inline constexpr uint32_t PipeBusy = 231;
inline constexpr uint32_t NoData = 232;
inline constexpr uint32_t PipeNotConnected = 233;
inline constexpr uint32_t MoreData = 234;
inline constexpr uint32_t WaitTimeout = 258;
inline constexpr uint32_t NoMoreItems = 259;
inline constexpr uint32_t Directory = 267;
inline constexpr uint32_t PipeConnected = 535;
inline constexpr uint32_t PipeListening = 536;
inline constexpr uint32_t InvalidLdtDescriptor = 777;  // the pipes: a frame of an unknown version
inline constexpr uint32_t OperationAborted = 995;
inline constexpr uint32_t IoIncomplete = 996;
inline constexpr uint32_t IoPending = 997;
inline constexpr uint32_t NoAccess = 998;
inline constexpr uint32_t BadDb = 1009;             // a registry hive file is corrupt
inline constexpr uint32_t BadKey = 1010;
inline constexpr uint32_t RegistryIoFailed = 1016;
inline constexpr uint32_t KeyDeleted = 1018;
inline constexpr uint32_t IoDevice = 1117;
inline constexpr uint32_t ServiceAlreadyRunning = 1056;
inline constexpr uint32_t ServiceNotActive = 1062;
inline constexpr uint32_t FailedServiceControllerConnect = 1063;
inline constexpr uint32_t DeviceNotConnected = 1167;
inline constexpr uint32_t NotFound = 1168;
inline constexpr uint32_t NoMatch = 1169;
inline constexpr uint32_t NotLoggedOn = 1245;       // no interactive user is logged on
inline constexpr uint32_t BadDevice = 1200;
inline constexpr uint32_t ConnectionUnavail = 1201;
inline constexpr uint32_t Cancelled = 1223;
inline constexpr uint32_t ConnectionRefused = 1225;
inline constexpr uint32_t Continue = 1246;           // more of a piecewise transfer follows
inline constexpr uint32_t OverrideNoChanges = 1252;  // a transfer ended before it was complete
inline constexpr uint32_t NotAllAssigned = 1300;
inline constexpr uint32_t PrivilegeNotHeld = 1314;
inline constexpr uint32_t InvalidOwner = 1307;
inline constexpr uint32_t InternalError = 1359;
inline constexpr uint32_t Timeout = 1460;
inline constexpr uint32_t IncorrectSize = 1462;
inline constexpr uint32_t InvalidFlags = 1004;
inline constexpr uint32_t BadFileType = 222;
inline constexpr uint32_t CantResolveFilename = 1921;
inline constexpr uint32_t BadConfiguration = 1610;
inline constexpr uint32_t ServiceStartHang = 1070;
inline constexpr uint32_t FunctionFailed = 1627;
inline constexpr uint32_t CreateFailed = 1631;
inline constexpr uint32_t NotConnected = 2250;
inline constexpr uint32_t InvalidOperation = 4317;
inline constexpr uint32_t Empty = 4306;
inline constexpr uint32_t InvalidState = 5023;
inline constexpr uint32_t NotEnoughQuota = 1816;
inline constexpr uint32_t BufferOverflow = 111;
inline constexpr uint32_t AppDataLimitExceeded = 4403;  // a bounded queue or store is full

}  // namespace kwplat::err

namespace kwplat {

// The system text of a code, as the Windows message table words it; an empty
// view for a code the suite never meets.
std::string_view errorText(uint32_t code);

// The Win32 number that matches an errno value (GenFailure for one not in the table).
uint32_t fromErrno(int errnoValue);

// fromErrno(errno) of the calling thread.
uint32_t lastErrnoAsWin32();

// A per-thread "last error", for the few entry points whose contract reports
// failure that way (a null handle with the reason beside it).
void setLastError(uint32_t code);
uint32_t getLastError();

}  // namespace kwplat
