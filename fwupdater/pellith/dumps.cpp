/*
 * Turns requests, jobs, firmware images, results and device records into aligned multi-line text
 * and writes that text to the info log. The format functions build it with Dump, which pads the
 * labels and ends lines with CR LF, and return it without logging. The dump and log functions near
 * the end first ask whether info logging is on, then pass the matching format function's result to
 * log, so they format nothing when the level is off. Enumerated numbers go through small name
 * functions with a fallback for unlisted values.
 */
#include "fwupdater/pellith/dumps.h"

#include <sys/utsname.h>

#include <cstdio>

#include "common/log.h"
#include "fwupdater/pellith/engines/avnera_framework.h"
#include "fwupdater/pellith/update_manager.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

constexpr char kTag[] = "UpdateManager";

std::u16string u(const std::string& s) { return kwplat::toUtf16(s); }
std::u16string n(int64_t v) { return u(std::to_string(v)); }

// Collects one report. Outer lines are indented by 4 and padded to width_; inner lines, used for
// repeated entries, are indented by 8 and padded to innerWidth_. line and raw return the object so
// that calls can be chained.
class Dump {
 public:
  Dump(const std::u16string& title, size_t width) : width_(width) { text_ = title + u"\r\n"; }
  Dump& line(const std::u16string& label, const std::u16string& value, bool inner = false) {
    std::u16string padded = label;
    const size_t w = inner ? innerWidth_ : width_;
    // The comparison keeps w - size from wrapping when a label is longer than its column; such a
    // label is printed in full. An inner "Chip ID" with width 9 gets two blanks and reads "Chip ID
    // : 3".
    if (padded.size() < w) padded.append(w - padded.size(), u' ');
    text_ += std::u16string(inner ? 8 : 4, u' ') + padded + u": " + value + u"\r\n";
    return *this;
  }
  Dump& raw(const std::u16string& s) {
    text_ += s + u"\r\n";
    return *this;
  }
  void innerWidth(size_t w) { innerWidth_ = w; }
  const std::u16string& text() const { return text_; }

 private:
  size_t width_;
  // Fits "Test mode", the longest inner label of the job dump.
  size_t innerWidth_ = 9;
  std::u16string text_;
};

std::u16string sdkName(SdkType t) {
  switch (t) {
    case SdkType::Synaptics: return u"Synaptics";
    case SdkType::Avnera: return u"Avnera";
    case SdkType::Bes: return u"BES";
    case SdkType::Mcu: return u"MCU";
    default: return u"Unknown";
  }
}

// "3787(0xecb)": decimal, then lower-case hexadecimal.
std::u16string decimalAndHex(uint32_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%u(0x%x)", v, v);
  return u(buf);
}

std::u16string lowerHex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", v);
  return u(buf);
}

// An unlisted value gives an empty text, so its line still appears with nothing after the colon.
std::u16string avneraDeviceType(uint32_t v) {
  switch (v) {
    case 0: return u"Internal";
    case 1: return u"Anteater";
    case 2: return u"Aardvark";
    default: return {};
  }
}

std::u16string avneraChipType(uint32_t v) {
  switch (v) {
    case 0: return u"Falcon";
    case 1: return u"Raptor";
    case 2: return u"Swift";
    case 3: return u"NumberOf";
    case 255: return u"None";
    default: return {};
  }
}

std::u16string avneraChipKind(uint32_t v) {
  switch (v) {
    case 12: return u"Falcon";
    case 13: return u"Raptor";
    case 16: return u"Swift";
    // 14, 15 and 17 to 255 read as "None"; below 12 and above 255 the text is empty.
    default: return v > 12 && v <= 255 ? u"None" : u"";
  }
}

std::u16string avneraAuxMode(uint32_t v) {
  switch (v) {
    case 0: return u"Disabled";
    case 1: return u"M45PE10";
    case 2: return u"EN25P05";
    default: return {};
  }
}

std::u16string avneraTwiMode(uint32_t v) {
  switch (v) {
    case 0: return u"Disabled";
    case 1: return u"Enabled";
    case 2: return u"Raw";
    default: return {};
  }
}

// The default covers callers that pass no tag; an empty tag handed on by a caller is replaced by
// kTag as well.
void log(const std::u16string& text, const std::string& tag = kTag) {
  KW::LogI(tag.empty() ? std::string(kTag) : tag) << text;
}

}  // namespace

// An empty result means that suiteFolder reported an error; otherwise the file sits directly in
// the logs folder.
std::u16string buildUpdaterLogFilePath() {
  std::string folder;
  if (kwplat::suiteFolder(kwplat::SuiteFolder::Logs, folder) != 0) return {};
  return u(folder + "/Pellith.log");
}

std::u16string buildVersionBanner() {
  utsname un{};
  int major = 0, minor = 0, patch = 0;
  char buf[128];
  // Two numbers are enough: a release of "6.1-rc3" fills major and minor, patch keeps its 0 and
  // the banner says 6.1.0. With fewer, or when uname fails, the system part is left out.
  if (::uname(&un) == 0 && std::sscanf(un.release, "%d.%d.%d", &major, &minor, &patch) >= 2)
    std::snprintf(buf, sizeof buf, "[Linux %d.%d.%d] [App %d.%d.%d.%d]", major, minor, patch, 1, 0, 1, 137);
  else
    std::snprintf(buf, sizeof buf, "[App %d.%d.%d.%d]", 1, 0, 1, 137);
  return u(buf);
}

// The numbers match the kProduct constants of the request; 0, which the parser stores for an
// unknown type, gives "Unknown".
std::u16string productTypeName(uint32_t productType) {
  switch (productType) {
    case 300: return u"VelmoraArvo";
    case 400: return u"VelmoraBelk";
    case 600: return u"VelmoraCindra";
    case 800: return u"VelmoraDask";
    case 1000: return u"VelmoraEvrin";
    default: return u"Unknown";
  }
}

// Upper case, so 11 gives 'B'. A value above 15 returns false and leaves out unchanged.
bool hexDigit(char16_t& out, uint8_t nibble) {
  if (nibble > 15) return false;
  out = nibble < 10 ? char16_t(u'0' + nibble) : char16_t(u'A' + nibble - 10);
  return true;
}

std::u16string formatCmdData(const CmdData& c) {
  std::u16string chips;
  // Ids come in ascending order from the set, each followed by a separator: 1 and 3 give "1; 3; ".
  for (int32_t id : c.chipIds) chips += n(id) + u"; ";
  Dump d(u"[CmdData]", 18);
  d.line(u"Product type", productTypeName(uint32_t(c.productType)))
      .line(u"Test mode", n(c.testMode))
      .line(u"Upgrade directly", n(c.directly))
      .line(u"Chips", chips)
      .line(u"File path", c.file)
      .line(u"Vendor ID", n(c.deviceVendor))
      .line(u"Product ID", n(c.deviceProduct))
      .line(u"Device path N1", c.devicePath1)
      .line(u"Device path N2", c.devicePath2)
      .line(u"Serial number", c.deviceSN)
      .line(u"Message", c.message)
      .line(u"Exit", n(c.exit));
  return d.text();
}

std::u16string formatUpdateJob(const UpdateJob& job) {
  Dump d(u"[Data to update]", 14);
  d.line(u"Product type", productTypeName(uint32_t(job.productType)))
      .line(u"Vendor ID", n(job.device.vendorId))
      .line(u"Product ID", n(job.device.productId))
      .line(u"Serial number", std::u16string(KW::fieldText(job.device.serialNumber)))
      .line(u"HID path N1", u(std::string(KW::fieldText(job.device.devicePath1))))
      .line(u"HID path N2", u(std::string(KW::fieldText(job.device.devicePath2))))
      .line(u"Chips", n(int64_t(job.chips.size())));
  for (const ChipJob& c : job.chips) {
    d.raw(std::u16string(8, u' ') + std::u16string(25, u'-'));
    d.line(u"Chip ID", n(c.chipId), true)
        .line(u"SDK type", sdkName(c.sdkType), true)
        .line(u"File", c.file, true)
        .line(u"Test mode", n(c.testMode), true);
  }
  return d.text();
}

// The header name is read as at most 4 bytes, since strnlen stops there even if no zero byte ends
// the field.
std::u16string formatFirmwareUpgradeImage(const KW::FirmwareUpgradeImageInfo& image) {
  const auto& h = image.header;
  const auto* name = reinterpret_cast<const char*>(h.name);
  Dump d(u"[Upgrade image information]", 22);
  d.line(u"Version", n(h.version))
      .line(u"Firmware count", n(h.firmwareCount))
      .line(u"Firmware table offset", n(h.tableOffset))
      .line(u"Size", n(h.size))
      .line(u"Checksum", n(h.checksum))
      .line(u"Header name", u(std::string(name, strnlen(name, 4))))
      .line(u"Product name", u(KW::imageProductName(h)))
      .line(u"Descriptors", n(int64_t(image.descriptors.size())));
  // An image may announce any number of descriptors: the dump shows the
  // first ones, so that one line cannot flood the log.
  size_t shown = 0;
  for (const auto& e : image.descriptors) {
    // shown counts the blocks already printed, so the limit is hit on the first entry beyond it.
    // Three descriptors over the limit give "... 3 more"; exactly as many as the limit give no
    // such line.
    if (shown++ == kMaxDumpedDescriptors) {
      d.raw(std::u16string(8, u' ') + u"... " + n(int64_t(image.descriptors.size() - kMaxDumpedDescriptors)) +
            u" more");
      break;
    }
    // Puts the bytes together low byte first: 78 56 34 12 give 0x12345678, printed as 305419896.
    // The casts come before the shifts, because a byte promoted to int could be shifted into the
    // sign bit.
    const uint32_t sum = uint32_t(e.checksum[0]) | uint32_t(e.checksum[1]) << 8 | uint32_t(e.checksum[2]) << 16 |
                         uint32_t(e.checksum[3]) << 24;
    d.line(u"Type", n(e.type), true)
        .line(u"Location", n(e.location), true)
        .line(u"Size", n(e.size), true)
        .line(u"Checksum", n(sum), true)
        .line(u"Version", u(KW::imageDescriptorVersion(e)), true);
    d.raw(std::u16string(8, u' ') + std::u16string(17, u'-'));
  }
  return d.text();
}

std::u16string formatUpdateResult(const ChipUpdateResult& r) {
  Dump d(u"[Update result]", 24);
  // fileSize is unsigned 64-bit and bypasses n, whose signed parameter would turn sizes above
  // INT64_MAX negative.
  d.line(u"File size", u(std::to_string(r.fileSize)))
      .line(u"Number of failed bytes", n(r.failedBytes))
      .line(u"Number of handled bytes", n(r.handledBytes))
      .line(u"Error code", n(r.error))
      .line(u"Engine error code", n(r.engineError))
      .line(u"Is verified", n(r.isVerified))
      .line(u"Message", r.message);
  return d.text();
}

std::u16string formatUsbDeviceInfo(const UsbDeviceRecord& r, const std::u16string& title) {
  Dump d(title.empty() ? u"Device information" : title, 15);
  // Fits "HID feature length", the longest inner label here, and has to be set before the first
  // inner line is added.
  d.innerWidth(18);
  d.line(u"Port number", u"")
      .line(u"Name", r.product)
      .line(u"Manufacturer", r.manufacturer)
      .line(u"Vendor ID", n(r.vendorId))
      .line(u"Product ID", n(r.productId))
      .line(u"Serial number", r.serialNumber)
      .line(u"Port driver key", r.driverKey)
      .line(u"Root hub name", r.hubName)
      .line(u"Hub driver key", r.hubDriverKey)
      .line(u"Controller", r.controllerPath)
      .line(u"Interfaces", n(int64_t(r.interfaces.size())));
  for (const UsbInterfaceEntry& e : r.interfaces) {
    d.raw(std::u16string(8, u' ') + std::u16string(36, u'-'));
    d.line(u"Name", e.name, true)
        .line(u"Description", e.description, true)
        .line(u"Hardware ID", e.hardwareId, true)
        .line(u"Vendor ID (I)", n(e.vendorId), true)
        .line(u"Product ID (I)", n(e.productId), true)
        .line(u"Class name", e.deviceClass, true)
        .line(u"Class GUID", e.classGuid, true)
        .line(u"Interface GUID", e.interfaceClass, true)
        .line(u"Path", e.path, true)
        .line(u"Serial number", e.serialNumber, true)
        .line(u"Depth", n(e.level), true)
        .line(u"Driver key", e.deviceDriverKey, true)
        .line(u"Parent", e.parentInstanceId, true);
    // The COM port line appears when either the interface GUID or the class GUID matches, the HID
    // lines only for the HID interface GUID. Case is ignored so that both spellings of a GUID
    // match.
    if (kwplat::equalsIgnoreAsciiCase(e.interfaceClass, u"{86e0d1e0-8089-11d0-9ce4-08003e301f73}") ||
        kwplat::equalsIgnoreAsciiCase(e.classGuid, u"{4d36e978-e325-11ce-bfc1-08002be10318}"))
      d.line(u"COM port name", e.portName, true);
    if (kwplat::equalsIgnoreAsciiCase(e.interfaceClass, u"{4d1e55b2-f16f-11cf-88cb-001111000030}"))
      d.line(u"HID usage", n(e.usage), true)
          .line(u"HID usage page", n(e.usagePage), true)
          .line(u"HID input length", n(e.inputReportLength), true)
          .line(u"HID output length", n(e.outputReportLength), true)
          .line(u"HID feature length", n(e.featureReportLength), true);
  }
  return d.text();
}

std::u16string formatAvneraDevice(const AvneraDeviceInfo& a, const std::u16string& title) {
  Dump d(title.empty() ? u"[Avnera device]" : title, 12);
  // The serial holds the vendor id in its upper 16 bits and the product id in the lower 16:
  // 0x0ECB2070 prints as 248193136, then 3787(0xecb) and 8304(0x2070).
  d.line(u"Serial", n(a.serial))
      .line(u"VID", decimalAndHex(a.serial >> 16))
      .line(u"PID", decimalAndHex(a.serial & 0xFFFF))
      .line(u"Version", lowerHex(a.version))
      .line(u"Device ID", lowerHex(a.deviceId))
      .line(u"Port", lowerHex(a.port))
      .line(u"Revision", lowerHex(a.revision))
      .line(u"Device type", avneraDeviceType(a.deviceType))
      .line(u"Chip type", avneraChipType(a.chipType))
      .line(u"Chip ID", avneraChipKind(a.chipKind))
      .line(u"Aux mode", avneraAuxMode(a.auxMode))
      .line(u"Twi mode", avneraTwiMode(a.twiMode));
  return d.text();
}

std::u16string formatAvneraDevices(const std::vector<AvneraDeviceInfo>& list, const std::u16string& title) {
  std::u16string text = (title.empty() ? u"Connected Avnera devices." : title) + u"\r\n";
  for (size_t i = 0; i < list.size(); ++i) text += formatAvneraDevice(list[i], u"Device " + n(int64_t(i + 1)));
  return text;
}

void dumpCmdData(const CmdData& c) {
  if (KW::isInfoLogEnabled()) log(formatCmdData(c));
}
void dumpUpdateJob(const UpdateJob& job) {
  if (KW::isInfoLogEnabled()) log(formatUpdateJob(job));
}
void dumpFirmwareUpgradeImage(const KW::FirmwareUpgradeImageInfo& image) {
  if (KW::isInfoLogEnabled()) log(formatFirmwareUpgradeImage(image));
}
void dumpUpdateResult(const ChipUpdateResult& r, const std::string& tag) {
  if (KW::isInfoLogEnabled()) log(formatUpdateResult(r), tag);
}
void dumpUsbDeviceInfo(const UsbDeviceRecord& d, const std::u16string& title) {
  if (KW::isInfoLogEnabled()) log(formatUsbDeviceInfo(d, title));
}
void dumpUsbDevices(const std::vector<UsbDeviceRecord>& list, const std::u16string& title) {
  if (list.empty() || !KW::isInfoLogEnabled()) return;
  const std::u16string base = title.empty() ? u"Connected device information." : title;
  // Each record becomes a log entry of its own with a numbered title, such as "Connected device
  // information. Device 1".
  for (size_t i = 0; i < list.size(); ++i) log(formatUsbDeviceInfo(list[i], base + u" Device " + n(int64_t(i + 1))));
}
void logAvneraDevice(const AvneraDeviceInfo& d, const std::u16string& title, const std::string& tag) {
  if (KW::isInfoLogEnabled()) log(formatAvneraDevice(d, title), tag);
}
// The whole list goes into one log entry, and an empty list still logs its title, unlike
// dumpUsbDevices.
void logAvneraDevices(const std::vector<AvneraDeviceInfo>& list, const std::u16string& title, const std::string& tag) {
  if (KW::isInfoLogEnabled()) log(formatAvneraDevices(list, title), tag);
}
