// The product update plans: the device check, the image check, the parts cut
// out and checked, and the job handed to the update worker.
#include <algorithm>

#include "common/log.h"
#include "fwupdater/pellith/dumps.h"
#include "fwupdater/pellith/update_manager.h"
#include "platform/text.h"
#include "platform/win32_error.h"

namespace err = kwplat::err;

namespace {

constexpr char kTag[] = "UpdateManager";

std::u16string num(int64_t v) { return kwplat::toUtf16(std::to_string(v)); }

// One vendor and the product ids accepted under it. Keep one entry per vendor in a list:
// checkDevice decides at the first entry whose vendor matches and never looks at a second.
struct AcceptedIds {
  uint16_t vendor;
  std::vector<uint16_t> products;
};

// Ties a product and chip id to the temporary file name, the SDK that writes the part and the
// label used in messages.
struct PartKind {
  int32_t product;
  int32_t chipId;
  const char16_t* part;
  const char16_t* extension;
  SdkType sdk;
  const char16_t* label;  // in "Failed to parse image (...) file!"
};

// The same chip id can need a different SDK per product: chip 0 is Avnera on 600 and 800 but Bes
// on 1000. Product 400 has no rows because its plan uses extractSingleImage instead of this table.
constexpr PartKind kParts[] = {
    {600, 1, u"cindra_tx", u"ff", SdkType::Avnera, u"TX"},  {600, 0, u"cindra_rx", u"ff", SdkType::Avnera, u"RX"},
    {800, 1, u"dask_tx", u"ff", SdkType::Avnera, u"TX"},    {800, 0, u"dask_rx", u"ff", SdkType::Avnera, u"RX"},
    {800, 2, u"dask_mcu", u"bin", SdkType::Mcu, u"MCU"},    {800, 3, u"dask_bes", u"bin", SdkType::Bes, u"BES"},
    {1000, 2, u"evrin_mcu", u"bin", SdkType::Mcu, u"MCU"},  {1000, 0, u"evrin_bes", u"bin", SdkType::Bes, u"BES"},
};

// Returns a pointer into the static table, so it stays valid for the whole run, or null for a pair
// without a row, such as product 1000 with chip 1.
const PartKind* partOf(int32_t product, int32_t chipId) {
  for (const auto& p : kParts)
    if (p.product == product && p.chipId == chipId) return &p;
  return nullptr;
}

// Anything other than 400, 600 or 800 gets the list of product 1000, so the product number must
// already be settled by the caller.
std::vector<AcceptedIds> acceptedDevices(int32_t product) {
  switch (product) {
    case 400: return {{0x0ECB, {0x1F45, 0x1F4C}}};
    case 600: return {{0x0ECB, {0x1F46, 0x1F4B}}, {0x170D, {0x0100, 0x0101}}};
    case 800: return {{0x0ECB, {0x1F4A, 0x1F47, 0x1F49}}, {0x170D, {0x0100, 0x0101}}, {0xBE57, {0x0101, 0x0238}}};
    default: return {{0x0ECB, {0x1F48}}, {0xBE57, {0x0101, 0x0238}}};
  }
}

const char16_t* imageName(int32_t product) {
  switch (product) {
    case 400: return u"VELMORA BELK";
    case 600: return u"VELMORA CINDRA";
    case 800: return u"VELMORA DASK";
    default: return u"VELMORA EVRIN";
  }
}

// Tells a known vendor with a wrong product from an unknown vendor. For product 600, vendor 0x0ECB
// with product 0x1F48 gives the product message, while vendor 0xBE57 gives the vendor message. The
// ids are printed in decimal, so 0x0ECB reads 3787.
uint32_t checkDevice(int32_t product, const KW::DeviceInfo& d, std::u16string& message) {
  for (const auto& a : acceptedDevices(product)) {
    if (a.vendor != d.vendorId) continue;
    if (std::find(a.products.begin(), a.products.end(), d.productId) != a.products.end()) return 0;
    message = u"Invalid product for the device to upgrade. VID: " + num(d.vendorId) + u". PID: " + num(d.productId);
    return err::InvalidParameter;
  }
  message = u"Invalid vendor for the device to upgrade. VID: " + num(d.vendorId) + u". PID: " + num(d.productId);
  return err::InvalidParameter;
}

// Compares the whole name and ignores ASCII case, so "Velmora Dask" passes for product 800 but
// "VELMORA DASK 2" does not.
bool sameImageName(const KW::FirmwareUpgradeImageHeader& h, const char16_t* expected) {
  const std::string name = KW::imageProductName(h);
  const std::string want = kwplat::toUtf8(expected);
  return kwplat::equalsIgnoreAsciiCase(kwplat::toUtf16(name), kwplat::toUtf16(want));
}

// The job folder for the parts, or the failure's message naming where it was
// to be made.
uint32_t makePartFolder(std::shared_ptr<FirmwarePartFolder>& out, std::u16string& message) {
  std::string where;
  const uint32_t r = FirmwarePartFolder::create(out, &where);
  if (r)
    message = u"Failed to create the folder for the firmware parts in '" + kwplat::toUtf16(where) + u"'. Error: " +
              num(r);
  return r;
}

// Picks the SDK for a file sent without an image table. It repeats the chip-to-SDK pairs of
// kParts, so the two must be changed together. A pair outside them, such as product 1000 with chip
// 1, gives Unknown.
SdkType directSdk(int32_t product, int32_t chipId) {
  if (product == 800) return chipId == 0 || chipId == 1 ? SdkType::Avnera : chipId == 2 ? SdkType::Mcu : chipId == 3 ? SdkType::Bes : SdkType::Unknown;
  return chipId == 0 ? SdkType::Bes : chipId == 2 ? SdkType::Mcu : SdkType::Unknown;
}

}  // namespace

// Hands a prepared job to the worker through job_. With replaceChips the new chips take the place
// of those in job_; without it they are added behind whatever job_ still holds.
uint32_t UpdateManager::queueJob(std::u16string& message, UpdateJob job, bool replaceChips) {
  {
    // The busy check and the filling of job_ share one lock, so two requests cannot both find the
    // slot free.
    std::lock_guard l(jobMutex_);
    // A job waits for the worker or runs: a second request must not overwrite
    // or merge into it.
    if (job_.ready || updateInProgress_) {
      message = u"Update is already in progress";
      return err::Busy;
    }
    job_.productType = job.productType;
    job_.device = job.device;
    if (replaceChips) job_.chips.clear();
    job_.chips.insert(job_.chips.end(), job.chips.begin(), job.chips.end());
    job_.exitOnError = job.exitOnError;
    // The shared pointer keeps the part folder object alive after the plan's local job is gone. A
    // direct job has none, so this also drops the folder of the job before.
    job_.parts = job.parts;
    // Set last and still under the lock, so whoever sees ready while holding jobMutex_ also sees
    // the complete job.
    job_.ready = true;
  }
  // Notified after the lock is released, so a woken thread does not run straight into a mutex that
  // is still held.
  jobCondition_.notify_all();
  return err::Success;
}

// Success means that the job was queued, not that the chip was written. The busy check sits in
// queueJob at the end, so a request made during an update is still parsed and extracted before it
// is refused.
uint32_t UpdateManager::prepareUpdate400(std::u16string& message, KW::DeviceInfo device, const std::u16string& file,
                                         bool directly, bool testMode) {
  // Logs the message, if there is one, and passes the code through. The result of queueJob goes
  // through it too: on success nothing is logged as long as the message came in empty.
  auto fail = [&](uint32_t code) {
    if (!message.empty()) KW::LogE(kTag) << message;
    return code;
  };
  if (const uint32_t r = checkDevice(400, device, message)) return fail(r);
  UpdateJob job;
  job.productType = 400;
  job.device = device;
  if (directly) {
    // The file goes to the engine as it is: no image parsing, name check, part folder or hash
    // check takes place on this path.
    job.chips.push_back({file, SdkType::Synaptics, 0, testMode});
    return fail(queueJob(message, std::move(job), false));
  }
  KW::FirmwareUpgradeImageInfo image;
  if (const uint32_t r = KW::parseFirmwareUpgradeImage(file, &image)) {
    message = u"Failed to parse image file!";
    // The parser's own code is returned here, whereas the plans for 600, 800 and 1000 turn a parse
    // failure into BadFormat.
    return fail(r);
  }
  dumpFirmwareUpgradeImage(image);
  if (!sameImageName(image.header, imageName(400))) {
    message = u"It is not '" + std::u16string(imageName(400)) + u"' image file!";
    return fail(err::InvalidData);
  }
  // The folder is made after the name check, so an image for another product is refused without
  // touching the disk.
  if (const uint32_t r = makePartFolder(job.parts, message)) return fail(r);
  std::u16string part;
  if (const uint32_t r = extractSingleImage(part, file, *job.parts)) {
    message = u"Failed to extract image file for 'VELMORA BELK'. Error: " + num(r);
    return fail(r);
  }
  // The extracted part is checked against the descriptors as type 0, the same number the job then
  // uses as its chip id.
  if (const uint32_t r = checkFirmwarePartHash(0, part, image.descriptors)) {
    message = u"Failed to check image file for 'VELMORA BELK'. Error: " + num(r);
    return fail(r);
  }
  job.chips.push_back({part, SdkType::Synaptics, 0, testMode});
  return fail(queueJob(message, std::move(job), false));
}

uint32_t UpdateManager::prepareUpdate600(std::u16string& message, KW::DeviceInfo device, const std::u16string& file,
                                         int32_t chipId, bool directly, bool testMode) {
  auto fail = [&](uint32_t code) {
    if (!message.empty()) KW::LogE(kTag) << message;
    return code;
  };
  if (const uint32_t r = checkDevice(600, device, message)) return fail(r);
  // Besides refusing bad input, this guarantees that partOf below finds a row, since 600 has rows
  // for exactly chips 0 and 1. Its result is used without a null check.
  if (chipId != 0 && chipId != 1) {
    message = u"Invalid value for the 'Chip ID'!";
    return fail(err::InvalidData);
  }
  UpdateJob job;
  job.productType = 600;
  job.device = device;
  if (directly) {
    job.chips.push_back({file, SdkType::Avnera, chipId, testMode});
    return fail(queueJob(message, std::move(job), false));
  }
  KW::FirmwareUpgradeImageInfo image;
  if (KW::parseFirmwareUpgradeImage(file, &image) != 0) {
    message = u"Failed to parse image file!";
    return fail(err::BadFormat);
  }
  dumpFirmwareUpgradeImage(image);
  if (!sameImageName(image.header, imageName(600))) {
    message = u"It is not '" + std::u16string(imageName(600)) + u"' image file!";
    return fail(err::InvalidData);
  }
  if (const uint32_t r = makePartFolder(job.parts, message)) return fail(r);
  const PartKind* kind = partOf(600, chipId);
  std::u16string part;
  for (const auto& d : image.descriptors) {
    // Descriptor types and chip ids share one numbering. Should two descriptors match, part ends
    // up naming the path made for the later one.
    if (d.type != uint32_t(chipId)) continue;
    part = job.parts->makeFirmwarePartTempPath(kind->part, kind->extension);
    if (extractImageRegion(file, part, d.location, d.size) != 0) {
      message = u"Failed to parse image (" + std::u16string(kind->label) + u") file!";
      return fail(err::BadFormat);
    }
  }
  // Still empty when no descriptor had the requested type, as with an image that carries just the
  // TX part when chip 0 (RX) was asked for.
  if (part.empty()) {
    message = u"No files needed to update firmware were found (in the composite file)!";
    return fail(err::BadFormat);
  }
  if (const uint32_t r = checkFirmwarePartHash(uint32_t(chipId), part, image.descriptors)) {
    message = u"Failed to check image file for 'VELMORA CINDRA'. Error: " + num(r);
    return fail(r);
  }
  job.chips.push_back({part, SdkType::Avnera, chipId, testMode});
  return fail(queueJob(message, std::move(job), false));
}

// Walks the image's table rather than chipIds, so jobs come out in table order: chips {2, 0} with
// a table of 0, 1, 2 give jobs for 0, then 2. A requested chip that the image lacks is passed over
// as long as another one is found.
uint32_t UpdateManager::extractParts(std::u16string& message, const std::u16string& file, int32_t product,
                                     const std::vector<int32_t>& chipIds,
                                     const std::vector<KW::FirmwareUpgradeImageDescriptor>& table,
                                     std::vector<ChipJob>& out, const std::shared_ptr<FirmwarePartFolder>& folder) {
  for (const auto& d : table) {
    if (std::find(chipIds.begin(), chipIds.end(), int32_t(d.type)) == chipIds.end()) continue;
    const PartKind* kind = partOf(product, int32_t(d.type));
    if (!kind) continue;
    const std::u16string part = folder->makeFirmwarePartTempPath(kind->part, kind->extension);
    if (extractImageRegion(file, part, d.location, d.size) != 0) {
      message = u"Failed to parse image (" + std::u16string(kind->label) + u") file!";
      return err::BadFormat;
    }
    // The test mode is a placeholder here; prepareUpdate1000Or800 sets the real value on each job
    // afterwards.
    out.push_back({part, kind->sdk, int32_t(d.type), false});
  }
  if (out.empty()) {
    message = u"No files needed to update firmware were found (in the composite file)!";
    return err::BadFormat;
  }
  return err::Success;
}

uint32_t UpdateManager::prepareUpdate800(std::u16string& message, KW::DeviceInfo device, const std::u16string& file,
                                         const std::vector<int32_t>& chipIds, bool directly, bool testMode,
                                         bool exitOnError) {
  return prepareUpdate1000Or800(message, device, file, chipIds, directly, testMode, exitOnError, 800);
}

uint32_t UpdateManager::prepareUpdate1000(std::u16string& message, KW::DeviceInfo device, const std::u16string& file,
                                          const std::vector<int32_t>& chipIds, bool directly, bool testMode,
                                          bool exitOnError) {
  return prepareUpdate1000Or800(message, device, file, chipIds, directly, testMode, exitOnError, 1000);
}

// Shared plan for the two products with several chips. Unlike the plans for 400 and 600 it does
// not log its failures, but leaves that to whoever receives the message.
uint32_t UpdateManager::prepareUpdate1000Or800(std::u16string& message, KW::DeviceInfo device,
                                               const std::u16string& file, const std::vector<int32_t>& chipIds,
                                               bool directly, bool testMode, bool exitOnError, int32_t product) {
  if (const uint32_t r = checkDevice(product, device, message)) return r;
  if (chipIds.empty()) {
    message = u"Chip ID not defined!";
    return err::InvalidData;
  }
  UpdateJob job;
  job.productType = product;
  job.device = device;
  job.exitOnError = exitOnError;
  if (directly) {
    // A single raw file can serve one chip, so the lowest id wins: {3, 2} on product 800 becomes
    // chip 2 with the Mcu SDK. The empty check above is what allows min_element to be
    // dereferenced.
    const int32_t first = *std::min_element(chipIds.begin(), chipIds.end());
    job.chips.push_back({file, directSdk(product, first), first, testMode});
    return queueJob(message, std::move(job), false);
  }
  KW::FirmwareUpgradeImageInfo image;
  if (KW::parseFirmwareUpgradeImage(file, &image) != 0) {
    message = u"Failed to parse image file!";
    return err::BadFormat;
  }
  dumpFirmwareUpgradeImage(image);
  const std::u16string name = imageName(product);
  if (!sameImageName(image.header, name.c_str())) {
    message = u"It is not '" + name + u"' image file!";
    return err::InvalidData;
  }
  if (const uint32_t r = makePartFolder(job.parts, message)) return r;
  if (const uint32_t r = extractParts(message, file, product, chipIds, image.descriptors, job.chips, job.parts))
    return r;
  // All parts are checked before anything is queued, so one bad part stops the whole update
  // instead of leaving the chips at mixed versions.
  for (ChipJob& c : job.chips) {
    c.testMode = testMode;
    if (const uint32_t r = checkFirmwarePartHash(uint32_t(c.chipId), c.file, image.descriptors)) {
      message = u"Failed to check image file for '" + name + u"'. Error: " + num(r) + u". Chip ID: " + num(c.chipId);
      return r;
    }
  }
  return queueJob(message, std::move(job), true);
}
