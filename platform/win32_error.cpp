/*
 * Turns error numbers into text and errno values into Win32 numbers, and keeps one number per
 * thread for callers that report failure on the side. A failed system call can travel from errno
 * through fromErrno to errorText; every number fromErrno returns has a row in the text table, so
 * that route does not end in an empty text. The per-thread number is separate from errno: setting
 * one leaves the other alone, and nothing here copies the mapping's result into it.
 */
#include "platform/win32_error.h"

#include <cerrno>

namespace kwplat {
namespace {

// The text is a view, not a copy; that works because each row points at a string literal, which
// lives as long as the program.
struct Entry {
  uint32_t code;
  std::string_view text;
};

// The rows run roughly by number but not strictly: InternalError (1359) stands before
// PrivilegeNotHeld (1314), so a binary search would need them sorted first. A new constant in the
// header compiles without a row here and then has an empty text, so add both together.
constexpr Entry kTexts[] = {
    {err::Success, "The operation completed successfully."},
    {err::InvalidFunction, "Incorrect function."},
    {err::FileNotFound, "The system cannot find the file specified."},
    {err::PathNotFound, "The system cannot find the path specified."},
    {err::TooManyOpenFiles, "The system cannot open the file."},
    {err::AccessDenied, "Access is denied."},
    {err::InvalidHandle, "The handle is invalid."},
    {err::NotEnoughMemory, "Not enough memory resources are available to process this command."},
    {err::BadEnvironment, "The environment is incorrect."},
    {err::BadFormat, "An attempt was made to load a program with an incorrect format."},
    {err::InvalidAccess, "The access code is invalid."},
    {err::InvalidData, "The data is invalid."},
    {err::OutOfMemory, "Not enough memory resources are available to complete this operation."},
    {err::WriteProtect, "The media is write protected."},
    {err::BadCommand, "The device does not recognize the command."},
    {err::BadLength, "The program issued a command but the command length is incorrect."},
    {err::WriteFault, "The system cannot write to the specified device."},
    {err::ReadFault, "The system cannot read from the specified device."},
    {err::GenFailure, "A device attached to the system is not functioning."},
    {err::SharingViolation,
     "The process cannot access the file because it is being used by another process."},
    {err::HandleEof, "Reached the end of the file."},
    {err::NotSupported, "The request is not supported."},
    {err::FileExists, "The file exists."},
    {err::InvalidParameter, "The parameter is incorrect."},
    {err::BrokenPipe, "The pipe has been ended."},
    {err::OpenFailed, "The system cannot open the device or file specified."},
    {err::BufferOverflow, "The file name is too long."},
    {err::DiskFull, "There is not enough space on the disk."},
    {err::CallNotImplemented, "This function is not supported on this system."},
    {err::SemTimeout, "The semaphore timeout period has expired."},
    {err::InsufficientBuffer, "The data area passed to a system call is too small."},
    {err::InvalidName, "The filename, directory name, or volume label syntax is incorrect."},
    {err::ModNotFound, "The specified module could not be found."},
    {err::ProcNotFound, "The specified procedure could not be found."},
    {err::DirNotEmpty, "The directory is not empty."},
    {err::Busy, "The requested resource is in use."},
    {err::AlreadyExists, "Cannot create a file when that file already exists."},
    {err::FilenameExcedRange, "The filename or extension is too long."},
    {err::BadFileType, "The file type being saved or retrieved has been blocked."},
    {err::BadPipe, "The pipe state is invalid."},
    {err::PipeBusy, "All pipe instances are busy."},
    {err::NoData, "The pipe is being closed."},
    {err::PipeNotConnected, "No process is on the other end of the pipe."},
    {err::MoreData, "More data is available."},
    {err::WaitTimeout, "The wait operation timed out."},
    {err::NoMoreItems, "No more data is available."},
    {err::Directory, "The directory name is invalid."},
    {err::PipeConnected, "There is a process on other end of the pipe."},
    {err::PipeListening, "Waiting for a process to open the other end of the pipe."},
    {err::InvalidLdtDescriptor,
     "Indicates that the user supplied an invalid descriptor when trying to set up Ldt descriptors."},
    {err::OperationAborted,
     "The I/O operation has been aborted because of either a thread exit or an application request."},
    {err::IoIncomplete, "Overlapped I/O event is not in a signaled state."},
    {err::IoPending, "Overlapped I/O operation is in progress."},
    {err::NoAccess, "Invalid access to memory location."},
    {err::InvalidFlags, "Invalid flags."},
    {err::BadDb, "The configuration registry database is corrupt."},
    {err::BadKey, "The configuration registry key is invalid."},
    {err::RegistryIoFailed,
     "An I/O operation initiated by the registry failed unrecoverably. The registry could not read "
     "in, or write out, or flush, one of the files that contain the system's image of the registry."},
    {err::KeyDeleted, "Illegal operation attempted on a registry key that has been marked for deletion."},
    {err::ServiceAlreadyRunning, "An instance of the service is already running."},
    {err::ServiceNotActive, "The service has not been started."},
    {err::FailedServiceControllerConnect, "The service process could not connect to the service controller."},
    {err::ServiceStartHang, "After starting, the service hung in a start-pending state."},
    {err::IoDevice, "The request could not be performed because of an I/O device error."},
    {err::DeviceNotConnected, "The device is not connected."},
    {err::NotFound, "Element not found."},
    {err::NoMatch, "There was no match for the specified key in the index."},
    {err::BadDevice, "The specified device name is invalid."},
    {err::ConnectionUnavail,
     "The device is not currently connected but it is a remembered connection."},
    {err::Cancelled, "The operation was canceled by the user."},
    {err::ConnectionRefused, "The remote computer refused the network connection."},
    {err::Continue, "Return that wants caller to continue with work in progress."},
    {err::OverrideNoChanges, "No changes were made; the override was not applied."},
    {err::NotAllAssigned, "Not all privileges or groups referenced are assigned to the caller."},
    {err::InvalidOwner, "This security ID may not be assigned as the owner of this object."},
    {err::InternalError, "An internal error occurred."},
    {err::PrivilegeNotHeld, "A required privilege is not held by the client."},
    {err::Timeout, "This operation returned because the timeout period expired."},
    {err::NotLoggedOn, "The operation being requested was not performed because the user has not logged on to the network. The specified service does not exist."},
    {err::IncorrectSize, "Incorrect size argument."},
    {err::BadConfiguration, "The configuration data for this product is corrupt."},
    {err::FunctionFailed, "Function failed during execution."},
    {err::CreateFailed, "The Windows Installer service failed to start."},
    {err::NotEnoughQuota, "Not enough quota is available to process this command."},
    {err::CantResolveFilename, "The name of the file cannot be resolved by the system."},
    {err::NotConnected, "This network connection does not exist."},
    {err::Empty, "The library, drive, or media pool is empty."},
    {err::InvalidOperation, "The operation identifier is not valid."},
    {err::AppDataLimitExceeded, "The data store has reached its size limit."},
    {err::InvalidState,
     "The group or resource is not in the correct state to perform the requested operation."},
};

// Starts at 0 in each thread, and a value set on one thread is invisible to the others, so the
// reason has to be read on the thread where the call failed.
thread_local uint32_t tLastError = 0;

}  // namespace

// Walks the table from the top and returns the first match, so a second row for the same code
// would never be reached. For example 5 gives "Access is denied.", while 9 has no row and gives an
// empty view. The result points into static storage and may be kept.
std::string_view errorText(uint32_t code) {
  for (const auto& e : kTexts)
    if (e.code == code) return e.text;
  // This view has a null data pointer, so a caller that needs a C string must test for empty
  // first.
  return {};
}

// Several errno values share one result, so the mapping cannot be turned back: EACCES and EPERM
// both become 5, and a caller that must tell them apart has to look at errno itself.
uint32_t fromErrno(int e) {
  switch (e) {
    case 0: return err::Success;
    // ENOENT also comes when a directory on the way is missing, so that case yields 2 as well; 3
    // is given only for ENOTDIR, where a path component is not a directory.
    case ENOENT: return err::FileNotFound;
    case ENOTDIR: return err::PathNotFound;
    case EMFILE:
    case ENFILE: return err::TooManyOpenFiles;
    case EACCES:
    case EPERM: return err::AccessDenied;
    case EBADF: return err::InvalidHandle;
    case ENOMEM: return err::NotEnoughMemory;
    case EROFS: return err::WriteProtect;
    case ENOSPC: return err::DiskFull;
    // Becomes 183, not FileExists (80), so callers have to compare with AlreadyExists.
    case EEXIST: return err::AlreadyExists;
    case EINVAL: return err::InvalidParameter;
    case EPIPE:
    case ECONNRESET: return err::BrokenPipe;
    case ENOTCONN: return err::PipeNotConnected;
    case ENAMETOOLONG: return err::FilenameExcedRange;
    case ENOTEMPTY: return err::DirNotEmpty;
    case EBUSY: return err::Busy;
    // A call that would block is reported as pending (997), a state rather than a failure, so a
    // caller testing only for non-zero would take it for an error.
    case EAGAIN: return err::IoPending;
    case ETIMEDOUT: return err::Timeout;
    case ECANCELED: return err::OperationAborted;
    case ENOSYS: return err::CallNotImplemented;
    case EOPNOTSUPP: return err::NotSupported;
    case ENODEV:
    case ENXIO: return err::DeviceNotConnected;
    case EIO: return err::IoDevice;
    case ELOOP: return err::CantResolveFilename;
    case EISDIR: return err::Directory;
    case ECONNREFUSED: return err::ConnectionRefused;
    case EFAULT: return err::NoAccess;
    case ENOEXEC: return err::BadFormat;
    case EMSGSIZE: return err::MoreData;
    case EDQUOT: return err::NotEnoughQuota;
    // An errno without a case must not read as success, so it becomes 31; only 0 maps to Success.
    default: return err::GenFailure;
  }
}

// Later library calls may overwrite errno, so this has to run straight after the failed call,
// before any logging or clean-up.
uint32_t lastErrnoAsWin32() { return fromErrno(errno); }

// The value stays until the next setLastError on this thread; neither a later success nor reading
// it resets it. It therefore means something only once an entry point has reported a failure.
void setLastError(uint32_t code) { tLastError = code; }
uint32_t getLastError() { return tLastError; }

}  // namespace kwplat
