// Cutting the parts of a firmware upgrade image into files of their own and
// checking their CRCs before an engine gets them.
//
// The parts of one job go into a private folder (mode 0700, made with mkdtemp
// inside the user's private temporary folder); each file is created exclusively
// (never through an existing name or link) and the folder is removed with
// everything in it when its owner goes. The owner holds a lock on the folder
// for its life, so the folder of an updater that was killed is told from a
// live one and swept by the next updater.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fwupdater/pellith/crc.h"
#include "fwupdater/pellith/image.h"

class FirmwarePartFolder {
 public:
  // 0, or the error of the temporary folder, of mkdtemp or of the lock;
  // `where` receives the folder it is made in (also on failure).
  [[nodiscard]] static uint32_t create(std::shared_ptr<FirmwarePartFolder>& out, std::string* where = nullptr);
  // Removes the part folders whose owner has ended (no lock held on them);
  // returns how many were removed.
  static size_t sweepStale();
  ~FirmwarePartFolder();
  FirmwarePartFolder(const FirmwarePartFolder&) = delete;
  FirmwarePartFolder& operator=(const FirmwarePartFolder&) = delete;

  const std::string& path() const { return path_; }

  // "kav_kw_fw_" [+ part + "_"] + 12 random characters of
  // "0123456789qwertyuiopasdfghjklzxcvbnm" [+ "." + extension], in this folder.
  std::u16string makeFirmwarePartTempPath(const std::u16string& part, const std::u16string& extension) const;

 private:
  FirmwarePartFolder(std::string path, int lock) : path_(std::move(path)), lock_(lock) {}
  std::string path_;
  int lock_;  // the folder itself, locked while this object lives
};

// Copies `size` bytes from `location` of the image into a new file at outPath
// in 256-byte steps: 0, or 30 (location or size 0, the image ends early or
// cannot be read), 110 (a file cannot be opened; the output must not exist
// yet), 29 (write failure).
[[nodiscard]] uint32_t extractImageRegion(const std::u16string& imagePath, const std::u16string& outPath,
                                          uint32_t location, uint32_t size);

// The image's (last) type-0 part into a new file of `folder`: the parser's
// code, 30 when there is none, or extractImageRegion's result.
[[nodiscard]] uint32_t extractSingleImage(std::u16string& outPath, const std::u16string& imagePath,
                                          const FirmwarePartFolder& folder);

// 0 with the digest, or 87 (no hash, empty path), 2, 110, 30 (a read failed:
// a digest of part of the file is never handed out), or digest's code.
[[nodiscard]] uint32_t hashFile(std::vector<uint8_t>& digestOut, IHashAlg* hash, const std::u16string& path);

// Compares the file's CRC (CRC-16 for type 2, else CRC-32) with the first
// descriptor of that type: 0, 1168 (no such descriptor), 13 (mismatch), or the
// hashing error.
[[nodiscard]] uint32_t checkFirmwarePartHash(uint32_t type, const std::u16string& path,
                                             const std::vector<KW::FirmwareUpgradeImageDescriptor>& descriptors);
