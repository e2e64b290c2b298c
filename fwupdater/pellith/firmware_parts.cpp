/*
 * Cuts firmware parts out of an upgrade image into files of a locked temporary folder, and checks
 * part files against the image's CRCs. A FirmwarePartFolder must exist first, since
 * extractSingleImage takes its output path from it; extractImageRegion then does the copying. Two
 * kinds of flock work together: one on a shared lock file orders folder creation against sweeps,
 * and one on each folder marks its owner as alive. Results are Windows-style error codes with 0
 * for success, so callers test for non-zero.
 */
#include "fwupdater/pellith/firmware_parts.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "common/log.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/win32_error.h"

namespace err = kwplat::err;

namespace {

constexpr char kTag[] = "UpdateManager";

// Owns one descriptor and closes it at scope end, which also drops a flock taken through it. A
// failed open may be stored as is, because negative values are not closed; copying is barred so
// that no descriptor is closed twice.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Reaching the end of the file early still returns true, with got below n, so callers must compare
// got with the length they asked for. False means a read error.
bool readFully(int fd, uint8_t* out, size_t n, size_t& got) {
  got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, out + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) return true;
    got += size_t(r);
  }
  return true;
}

bool writeFully(int fd, const uint8_t* data, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t r = ::write(fd, data + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    // A write that takes no bytes counts as a failure, otherwise the loop could spin without
    // progress.
    if (r <= 0) return false;
    done += size_t(r);
  }
  return true;
}

}  // namespace

namespace {

constexpr char kFolderPrefix[] = "kav_kw_fw_";

// Creating a folder and locking it happen under this lock shared, a sweep
// holds it exclusively: a sweep never sees a new folder before its lock.
int lockSweeps(const std::string& temp, int how) {
  // The returned descriptor carries the lock, so the caller holds it until closing it. The file
  // name has a dot where kFolderPrefix has its last underscore, which keeps it from matching the
  // sweep's name test.
  const int fd = ::open((temp + "/kav_kw_fw.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  while (::flock(fd, how) != 0)
    if (errno != EINTR) {
      ::close(fd);
      return -1;
    }
  return fd;
}

}  // namespace

uint32_t FirmwarePartFolder::create(std::shared_ptr<FirmwarePartFolder>& out, std::string* where) {
  std::string temp;
  const uint32_t usable = kwplat::userTempFolder(temp);
  if (where) *where = temp;
  if (usable) return usable;
  // Shared mode lets several updaters create folders at once. The lock is held until this function
  // returns, and by then the new folder has its own lock.
  Fd sweeps(lockSweeps(temp, LOCK_SH));
  if (!sweeps.ok()) return kwplat::fromErrno(errno);
  std::string templ = temp + "/" + kFolderPrefix + "XXXXXX";
  // mkdtemp replaces the six X characters in place, so templ holds the real path from here on.
  if (!::mkdtemp(templ.data())) return kwplat::fromErrno(errno);
  const int lock = ::open(templ.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    // The error is taken before close and rmdir run, as either may overwrite errno.
    const uint32_t r = kwplat::fromErrno(errno);
    if (lock >= 0) ::close(lock);
    ::rmdir(templ.c_str());
    return r;
  }
  out.reset(new FirmwarePartFolder(templ, lock));
  return err::Success;
}

size_t FirmwarePartFolder::sweepStale() {
  std::string temp;
  if (kwplat::userTempFolder(temp) != 0) return 0;
  Fd sweeps(lockSweeps(temp, LOCK_EX));
  if (!sweeps.ok()) return 0;
  size_t removed = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(temp, ec)) {
    // A job folder's name is exactly 16 characters: the prefix's 10 (sizeof counts the NUL, hence
    // the - 1) plus the 6 filled in by mkdtemp.
    const std::string name = e.path().filename().string();
    // Job folders only (the part files live inside them), never a link.
    if (name.rfind(kFolderPrefix, 0) != 0 || name.size() != sizeof kFolderPrefix - 1 + 6) continue;
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    Fd folder(::open(e.path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // The kernel drops a flock when its owner ends, so getting it at once means the folder is
    // abandoned. A live folder of this same process is skipped too, because flock conflicts
    // between separate opens. The lock stays held during the removal below.
    if (!folder.ok() || ::flock(folder.get(), LOCK_EX | LOCK_NB) != 0) continue;  // its updater runs
    std::error_code gone;
    std::filesystem::remove_all(e.path(), gone);
    if (gone) {
      KW::LogW(kTag) << "Failed to remove the parts of an ended update " << e.path().string() << ". " << gone.message();
    } else {
      KW::LogI(kTag) << "Removed the parts of an ended update: " << e.path().string();
      ++removed;
    }
  }
  return removed;
}

FirmwarePartFolder::~FirmwarePartFolder() {
  std::error_code ec;
  // Removal comes before the lock is closed, so no sweep takes the folder for an abandoned one
  // midway. If it fails, the folder is left unlocked and a later sweepStale can try again.
  std::filesystem::remove_all(path_, ec);
  if (ec) KW::LogW(kTag) << "Failed to remove the firmware part folder " << path_ << ". " << ec.message();
  ::close(lock_);
}

std::u16string FirmwarePartFolder::makeFirmwarePartTempPath(const std::u16string& part,
                                                            const std::u16string& extension) const {
  static constexpr char16_t kAlphabet[] = u"0123456789qwertyuiopasdfghjklzxcvbnm";
  std::u16string name = u"kav_kw_fw_";
  if (!part.empty()) name += part + u"_";
  // Only a name is made here; the file itself is created by extractImageRegion, whose O_EXCL turns
  // a name clash into an error.
  uint8_t random[12] = {};
  size_t got = 0;
  while (got < sizeof random) {
    const ssize_t r = ::getrandom(random + got, sizeof random - got, 0);
    if (r > 0) got += size_t(r);
  }
  // The alphabet has 36 characters, so a byte of 46 gives index 10, the letter q.
  for (uint8_t b : random) name += kAlphabet[b % 36];
  if (!extension.empty()) {
    if (extension[0] != u'.') name += u".";
    name += extension;
  }
  return kwplat::toUtf16(path_) + u"/" + name;
}

uint32_t extractImageRegion(const std::u16string& imagePath, const std::u16string& outPath, uint32_t location,
                            uint32_t size) {
  // Tested before the opens, so a rejected call leaves no output file behind. Offset 0 is where
  // the image header sits.
  if (location == 0 || size == 0) return err::ReadFault;
  Fd in(::open(kwplat::toUtf8(imagePath).c_str(), O_RDONLY | O_CLOEXEC));
  Fd out(::open(kwplat::toUtf8(outPath).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!in.ok() || !out.ok()) return err::OpenFailed;
  // Seeking past the end succeeds; the first read then comes up short and gives ReadFault.
  if (::lseek(in.get(), off_t(location), SEEK_SET) < 0) return err::ReadFault;
  uint8_t buf[256];
  uint32_t left = size;
  while (left > 0) {
    // A region of 600 bytes is copied as 256, 256 and 88. When a step fails the partial output
    // stays on disk, and a retry with the same path is refused by O_EXCL.
    const size_t step = left < sizeof buf ? left : sizeof buf;
    size_t got = 0;
    if (!readFully(in.get(), buf, step, got) || got != step) return err::ReadFault;
    if (!writeFully(out.get(), buf, step)) return err::WriteFault;
    left -= uint32_t(step);
  }
  return err::Success;
}

uint32_t extractSingleImage(std::u16string& outPath, const std::u16string& imagePath,
                            const FirmwarePartFolder& folder) {
  UpgradeImageParserCallback wanted(0);
  if (const uint32_t r = KW::parseFirmwareUpgradeImage(imagePath, &wanted)) return r;
  // The parser succeeds even if the image has no type-0 part; the callback's fields then still
  // hold their initial zeros.
  if (wanted.location == 0 || wanted.size == 0) return err::ReadFault;
  outPath = folder.makeFirmwarePartTempPath({}, {});
  return extractImageRegion(imagePath, outPath, wanted.location, wanted.size);
}

uint32_t hashFile(std::vector<uint8_t>& digestOut, IHashAlg* hash, const std::u16string& path) {
  if (!hash || path.empty()) return err::InvalidParameter;
  const std::string p = kwplat::toUtf8(path);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return err::FileNotFound;
  uint8_t buf[1024] = {};
  hash->reset();
  // An empty file is not opened at all and yields the digest of no bytes. Otherwise exactly the
  // size reported by stat is hashed, so a file that shrinks meanwhile gives ReadFault.
  if (st.st_size > 0) {
    Fd in(::open(p.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.ok()) return err::OpenFailed;
    uint64_t left = uint64_t(st.st_size);
    while (left > 0) {
      const size_t step = left < sizeof buf ? size_t(left) : sizeof buf;
      size_t got = 0;
      if (!readFully(in.get(), buf, step, got) || got != step) return err::ReadFault;
      hash->update(buf, uint32_t(got));
      left -= got;
    }
  }
  hash->finish();
  if (const uint32_t r = hash->digest(buf, sizeof buf)) return r;
  // The read buffer is reused for the digest. digestOut is assigned only here, so it keeps its old
  // content on every error.
  digestOut.assign(buf, buf + hash->digestSize());
  return err::Success;
}

uint32_t checkFirmwarePartHash(uint32_t type, const std::u16string& path,
                               const std::vector<KW::FirmwareUpgradeImageDescriptor>& descriptors) {
  const KW::FirmwareUpgradeImageDescriptor* d = nullptr;
  for (const auto& each : descriptors)
    if (each.type == type) {
      d = &each;
      break;
    }
  if (!d) return err::NotFound;
  Crc16x crc16;
  Crc32x crc32;
  IHashAlg* hash = type == 2 ? static_cast<IHashAlg*>(&crc16) : static_cast<IHashAlg*>(&crc32);
  std::vector<uint8_t> digest;
  if (const uint32_t r = hashFile(digest, hash, path)) {
    KW::LogE(kTag) << "Failed to calculate the hash for the image file";
    return r;
  }
  // The algorithm's own digest size sets how many checksum bytes count. A shorter digest is a
  // mismatch and is not indexed.
  const size_t n = hash->digestSize();
  bool same = digest.size() >= n;
  for (size_t i = 0; same && i < n; ++i) same = digest[i] == d->checksum[i];
  if (!same) {
    KW::LogE(kTag) << "Invalid hash for the image file";
    return err::InvalidData;
  }
  return err::Success;
}
