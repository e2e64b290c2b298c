/*
 * Updates a BES chip over its serial port by handing the work to the vendor's transfer library.
 * update() loads that library once, checks product type and file, scans until an accepted device
 * appears, and takes the COM number from the texts of its interfaces. After a trial opening of the
 * port it starts the download and polls the library's state until it completes, exits or stands
 * still. Every way out runs through one closing step that stops a started download and settles the
 * result from `started`, `completed` and the last state.
 */
#include "fwupdater/pellith/engines/bes_framework.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "common/log.h"
#include "fwupdater/pellith/dumps.h"
#include "fwupdater/pellith/engines/engine_support.h"
#include "platform/text.h"
#include "platform/vendor/com_port.h"
#include "platform/vendor/vendor_library.h"

namespace {

constexpr char kTag[] = "BesFramework";
using engines::number;

const std::vector<kwplat::Guid> kClasses = {kwplat::devclass::UsbDevice, usbclass::Ports, kwplat::devclass::ComPort};

// Folds ASCII letters only, enough to match "COM" in any case.
char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// Checks the length itself, so any position may be passed in.
bool startsWithCom(const std::u16string& s, size_t at) {
  return at + 3 <= s.size() && lower(s[at]) == u'c' && lower(s[at + 1]) == u'o' && lower(s[at + 2]) == u'm';
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// An empty text is not a number, so findComPort() can't accept a port without digits.
bool allDigits(const std::u16string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// The digits after "(COM" up to ")", blanks skipped; empty when no
// parenthesis holds a port.
std::u16string portInParentheses(const std::u16string& text) {
  // Tries each opening parenthesis in turn: "Bridge (rev 2) (COM12)" passes over the first and
  // gives "12".
  for (size_t open = text.find(u'('); open != std::u16string::npos; open = text.find(u'(', open + 1)) {
    size_t at = open + 1;
    while (at < text.size() && isBlank(text[at])) ++at;
    if (!startsWithCom(text, at)) continue;
    std::u16string out;
    // Takes whatever stands before ")", or up to the end of the text without one. findComPort()
    // then rejects anything but digits.
    for (at += 3; at < text.size() && text[at] != u')'; ++at)
      if (!isBlank(text[at])) out.push_back(text[at]);
    return out;
  }
  return {};
}

// Product ID 0x0101 fits every product type, 0x0238 only type 1000.
bool accepted(int32_t productType, uint16_t productId) {
  return productId == 0x0101 || (productType == 1000 && productId == 0x0238);
}

}  // namespace

// State 1025 is the first name, so 1030 gives "sync_succeed". Numbers outside 1025 to 1059 give
// "Unknown" and don't reach the table.
std::u16string besNotifyStateName(int state) {
  static const char16_t* const kNames[] = {
      u"param_parse_failed", u"port_open_failed", u"port_open_succeed", u"sync_wait", u"sync_failed",
      u"sync_succeed", u"run_programmer_failed", u"run_programmer_succeed", u"bin_encrypt_begin",
      u"bin_encrypt_end", u"update_sw_ver", u"update_product_id", u"burn_progress", u"burn_magic",
      u"burn_failure", u"burn_complt", u"burn_efuse_start", u"burn_efuse_end", u"factory_mode",
      u"block_for_audition", u"audition_failure", u"burn_audsec_success", u"burn_audsec_failure",
      u"chip_poweroff", u"ready_next_work", u"exit_valid", u"exit_invalid", u"factory_mode_success",
      u"factory_mode_progress", u"factory_mode_fail", u"factory_calib_value", u"exit_user_stop",
      u"read_success", u"read_fail", u"max"};
  // Ties the 35 names to the range checked below: a name added or dropped without moving the
  // limits doesn't compile.
  static_assert(sizeof(kNames) / sizeof(kNames[0]) == 1059 - 1025 + 1);
  if (state < 1025 || state > 1059) return u"Unknown";
  return kNames[state - 1025];
}

// Built like a command line, with a program name in first place. Port "7" and folder "/opt/fw"
// give "-C7" and "-r/opt/fw/factory/programmer2300.bin". An empty folder makes the programmer path
// a relative one.
std::vector<std::string> besDownloadArguments(const std::u16string& portDigits, const std::string& folder,
                                              const std::u16string& firmware) {
  const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  return {"dldtool.exe", "-R1", "-C" + kwplat::toUtf8(portDigits), "-r" + dir + "factory/programmer2300.bin",
          "-b" + kwplat::toUtf8(firmware)};
}

// Windows opens ports above COM9 only with the device prefix, so "9" becomes COM9 while "10" gets
// the prefix. The argument must be digits only, as findComPort() returns them.
std::u16string besPortPath(const std::u16string& portDigits) {
  uint32_t n = 0;
  // Stops adding digits once past 100000, so a long row of them can't wrap around to a small
  // number.
  for (char16_t c : portDigits) n = n > 100000 ? n : n * 10 + uint32_t(c - u'0');
  return (n > 9 ? u"\\\\.\\COM" : u"COM") + portDigits;
}

// libraryClock_ falls back to clock_, so clock_ has to be declared before it in the class: members
// are set up in the order of their declaration.
BesFramework::BesFramework(std::shared_ptr<IUpdaterClock> clock, std::shared_ptr<kwplat::DeviceBackend> devices,
                           std::string folder, std::shared_ptr<IUpdaterClock> libraryClock)
    : clock_(std::move(clock)),
      libraryClock_(libraryClock ? std::move(libraryClock) : clock_),
      devices_(std::move(devices)),
      folder_(std::move(folder)) {}

// Starts from an empty library, so nothing of an earlier load stays beside the four functions
// given.
void BesFramework::useLibraryForTest(bes::DldStart start, bes::DldStop stop, bes::GetBurnProgress progress,
                                     bes::GetNotify notify) {
  library_ = BesTransferLibrary{};
  library_.dldstart = start;
  library_.dldstop = stop;
  library_.burnProgress = progress;
  library_.notify = notify;
}

// Works on a local library and moves it into library_ at the very end, so a failed load leaves
// library_ as it was and the next update() tries again.
uint32_t BesFramework::loadTransferLibrary(const std::string& folder) {
  if (library_.loaded()) return 0;
  BesTransferLibrary lib;
  std::string why;
  // Never by bare name: a search path could put another file in its place.
  if (const uint32_t e = kwplat::loadVendorLibrary(folder, bes::kFileName, lib.module, why)) {
    KW::LogE(kTag) << why;
    return e;
  }
  // Every listed name must resolve, also those that are not called here.
  for (int i = 0; i < bes::kExportCount; ++i) {
    lib.entries[i] = lib.module.symbol(bes::kExportNames[i]);
    if (!lib.entries[i]) {
      KW::LogE(kTag) << "The library has no entry '" << bes::kExportNames[i] << "'";
      return 127;  // `lib` releases the library
    }
  }
  // The indices follow the order of bes::kExportNames. A change to that list has to be made here
  // as well, or a pointer gets the wrong function.
  lib.dldstart = reinterpret_cast<bes::DldStart>(lib.entries[3]);
  lib.dldstop = reinterpret_cast<bes::DldStop>(lib.entries[4]);
  lib.burnProgress = reinterpret_cast<bes::GetBurnProgress>(lib.entries[5]);
  lib.notify = reinterpret_cast<bes::GetNotify>(lib.entries[9]);
  // Loaded once for the life of the process: its download thread and state
  // must never be unmapped under it.
  (void)lib.module.pin();
  library_ = std::move(lib);
  return 0;
}

// Looks in the port name first, then in parentheses in the name and the description. On success
// `port` holds digits only, otherwise it is empty.
bool BesFramework::findComPort(const UsbInterfaceEntry& entry, std::u16string& port) {
  port.clear();
  // Only the first "com" counts, in any case: "COM12" gives "12". When no digit follows, as in
  // "Composite", the port stays empty and the other two texts are tried.
  for (size_t at = 0; at + 3 <= entry.portName.size(); ++at) {
    if (!startsWithCom(entry.portName, at)) continue;
    for (at += 3; at < entry.portName.size() && entry.portName[at] >= u'0' && entry.portName[at] <= u'9'; ++at)
      port.push_back(entry.portName[at]);
    break;
  }
  if (port.empty()) port = portInParentheses(entry.name);
  if (port.empty()) port = portInParentheses(entry.description);
  if (!allDigits(port)) port.clear();
  return !port.empty();
}

// Sends the restart to the first accepted HID device and stops there, whether it worked or not.
// The outcome is only logged and doesn't change the result of update().
void BesFramework::restartLoader(int32_t productType, int32_t chipId) {
  std::vector<UsbDeviceRecord> loaders;
  (void)scanUsbDevices(*devices_, {kwplat::devclass::Hid}, {kVendor}, loaders);
  for (const auto& d : loaders) {
    if (!accepted(productType, d.productId)) continue;
    HidFeatureDevice hid(devices_);
    uint32_t extended = 0;
    uint32_t e = hid.open(d, extended);
    const uint8_t reboot[2] = {0x5A, uint8_t(chipId)};
    if (e == 0) e = hid.setFeature(reboot, sizeof reboot);
    if (e == 0) KW::LogI(kTag) << "The loader was restarted into the headset's firmware";
    else KW::LogE(kTag) << "Failed to restart the loader. Error: " << e;
    return;
  }
  KW::LogE(kTag) << "Failed to restart the loader: it is not found";
}

void BesFramework::progress(float percent) {
  // Burn progress 0 follows sync's 45.1: the bar never moves back.
  shown_ = std::max(shown_, percent);
  if (callback_) callback_->onProgress(chipId_.load(), shown_);
}

// Blocks the caller until the burn is over. The device argument is not used: the chip is found by
// kVendor and the accepted product IDs.
ChipUpdateResult BesFramework::update(int32_t productType, int32_t chipId, const KW::DeviceInfo&,
                                      const std::u16string& file, KW::IFirmwareProgressCallback* callback,
                                      bool testMode) {
  KW::LogI(kTag) << "Prepare to upgrade. Product type: " << productTypeName(uint32_t(productType))
                 << ". Test mode: " << (testMode ? 1 : 0) << ". File with firmware: " << file;
  ChipUpdateResult r;
  chipId_.exchange(chipId);
  callback_ = callback;
  // Must go back to 0 for each run, because progress() never shows less than the highest value so
  // far.
  shown_ = 0.0f;
  progress(0.0f);
  uint64_t size = 0;
  bool started = false, completed = false;
  int state = bes::BurnComplete;
  // The download is stopped first, on success as well. One that was started but not completed then
  // becomes error 29 with the last state as engine error, unless an error or message was already
  // set. What still has error 0 after that is reported as a success with all bytes handled.
  auto finish = [&]() {
    if (started && library_.loaded()) {
      library_.dldstop();
      KW::LogI(kTag) << "The environment was closed (via 'dldstop')";
    }
    if (started && !completed) {
      r.engineError = state;
      if (r.error == 0) r.error = 29;
      if (r.message.empty()) r.message = u"An error occurred while updating the firmware!";
      KW::LogE(kTag) << r.message;
    }
    r.fileSize = size;
    if (r.error == 0) {
      r.handledBytes = uint32_t(size);
      r.failedBytes = 0;
      r.isVerified = r.isRebooted = true;
      r.message = u"SUCCESS";
    }
    KW::LogI(kTag) << "Firmware upgrade complete";
    dumpUpdateResult(r, kTag);
    clock_->sleepMs(1000);
    return r;
  };
  // For failures before the download starts, where the library has no state to report and the
  // engine error is 0.
  auto fail = [&](int32_t error, std::u16string message) {
    r.error = error;
    r.engineError = 0;
    r.message = std::move(message);
    KW::LogE(kTag) << r.message;
    return finish();
  };

  // Comes before the checks of product type and file, so a missing library is the failure reported
  // when several apply. Once loaded, it serves later runs too.
  if (!library_.loaded()) {
    KW::LogI(kTag) << "Trying to load BES2300 DLL. DLL name: " << bes::kFileName << ". Directory: " << folder_;
    if (const uint32_t e = loadTransferLibrary(folder_))
      return fail(int32_t(e), u"Failed to load BES2300 DLL. Directory: " + kwplat::toUtf16(folder_));
  }
  if (productType != 800 && productType != 1000) return fail(87, u"Invalid product type: " + number(productType));
  KW::LogI(kTag) << "Check file with firmware. File: " << file;
  if (engines::checkFirmwareFile(file, engines::MissingFileText::WithPath, r, size) != 0) {
    KW::LogE(kTag) << r.message;
    return finish();
  }
  KW::LogI(kTag) << "File size (with firmware): " << size;

  KW::LogI(kTag) << "Search BES devices ...";
  std::vector<UsbDeviceRecord> list;
  const uint64_t scanStart = clock_->nowMs();
  // Scans at least once, then every 300 ms until an accepted device shows up or kScanLimitMs has
  // passed.
  for (;;) {
    (void)scanUsbDevices(*devices_, kClasses, {kVendor}, list);
    const bool present = std::any_of(list.begin(), list.end(), [&](const UsbDeviceRecord& d) {
      return d.vendorId == kVendor && accepted(productType, d.productId);
    });
    if (present || clock_->nowMs() - scanStart >= kScanLimitMs) break;
    clock_->sleepMs(300);
  }
  // The list holds devices of this vendor with any product ID; when none of them is accepted, the
  // port check below reports the failure.
  if (list.empty()) return fail(1167, u"Device is not found!");
  std::u16string port;
  // Counted over all accepted devices: with two ports it would be unclear which chip to write, so
  // that ends in error 4.
  int ports = 0;
  for (const auto& d : list) {
    dumpUsbDeviceInfo(d, u"BesFramework: device information");
    if (d.vendorId != kVendor || !accepted(productType, d.productId)) continue;
    // The walk may list one port node from two of its passes: a node counts once.
    std::vector<std::u16string> counted;
    for (const auto& e : d.interfaces) {
      std::u16string digits;
      if (!findComPort(e, digits)) continue;
      port = digits;
      // Nodes without an instance ID can't be told apart, so each of them counts.
      if (!e.instanceId.empty() && std::find(counted.begin(), counted.end(), e.instanceId) != counted.end()) continue;
      counted.push_back(e.instanceId);
      ++ports;
    }
  }
  if (port.empty() || ports < 1) return fail(1167, u"BES device is not found (COM port)!");
  if (ports > 1) return fail(4, u"More than one BES device connected!");
  KW::LogI(kTag) << "Port: " << kwplat::serial::comNumber(u"COM" + port);
  const std::u16string path = besPortPath(port);
  KW::LogI(kTag) << "Trying to check the COM port. Port: " << path;
  const uint64_t checkStart = clock_->nowMs();
  // Only a trial: the port is closed again at once, since the library opens it by its number. A
  // failed opening is repeated every second until kPortCheckMs has passed.
  for (;;) {
    int fd = -1;
    const uint32_t e = kwplat::serial::openComPort(path, fd);
    if (e == 0) {
      ::close(fd);
      KW::LogI(kTag) << "COM port has been verified successfully. Port: " << path;
      break;
    }
    KW::LogW(kTag) << "Failed to open COM port! Error: " << e << ". Port: " << path;
    // A port that stays locked is left to the library, which reports it.
    if (clock_->nowMs() - checkStart >= kPortCheckMs) break;
    clock_->sleepMs(1000);
  }

  KW::LogI(kTag) << "Trying to create environment ...";
  progress(7.0f);
  const std::vector<std::string> args = besDownloadArguments(port, folder_, file);
  // Runs the bar from 7 to 100 in 100 steps of 100 ms; step 50 shows 53.5. Since `started` stays
  // false, finish() doesn't call dldstop. The loader is restarted here because no burn does it.
  if (testMode) {
    for (int i = 1; i <= 100; ++i) {
      clock_->sleepMs(100);
      progress(7.0f + 93.0f * float(i) / 100.0f);
    }
    restartLoader(productType, chipId);
    return finish();
  }
  KW::LogI(kTag) << "Delay before upgrade ...";
  // Twenty waits of 250 ms, with a report after each but the last: 26 after 2500 ms and 43.1 after
  // 4750 ms, which stays below the 45.1 of a finished sync.
  for (uint64_t waited = 0; waited < 5000;) {
    clock_->sleepMs(250);
    waited += 250;
    if (waited < 5000) progress(std::min(45.0f, 7.0f + 38.0f * float(waited) / 5000.0f));
  }

  KW::LogI(kTag) << "Trying to upgrade ...";
  // An exception from here on becomes an ordinary failure, so finish() still gets to stop the
  // library.
  try {
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, which must not change or go away while the
    // library may read them.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // Set before the call, so that dldstop also follows a dldstart that throws.
    started = true;
    const int result = library_.dldstart(int(argv.size()), argv.data());
    std::string listed;
    for (const auto& a : args) listed += "    " + a + "\r\n";
    // The returned number is only logged; success or failure is decided by the states polled
    // below.
    KW::LogI(kTag) << "The 'dldstart' SDK function returned result: " << result
                   << ". Number of arguments: " << args.size() << ". Arguments:\r\n"
                   << listed;
    KW::LogI(kTag) << "Waiting to complete ...";
    const uint64_t begin = libraryClock_->nowMs();
    uint64_t lastChange = begin;
    int lastState = -1, lastProgress = -1;
    for (;;) {
      state = library_.notify();
      KW::LogI(kTag) << "Current state (via 'get_notify_from_cext'): '" << besNotifyStateName(state) << "' ("
                     << state << ")";
      // Keeps the last percentage in states that have none, so that by itself doesn't count as
      // movement.
      int percent = lastProgress;
      if (state == bes::SyncSucceed) {
        KW::LogI(kTag) << "The 'sync_succeed' state was received. Writing data ...";
        progress(45.1f);
      } else if (state == bes::BurnProgress) {
        // Clamped, because the number comes from the library: 40 is shown as 67 (45 + 55 * 0.4),
        // and one outside 0 to 100 can't push the bar past its range.
        percent = std::clamp(library_.burnProgress(), 0, 100);
        progress(45.0f + 55.0f * float(percent) / 100.0f);
      } else if (state == bes::BurnComplete) {
        // The only place that marks the burn as complete. Every other way out of the loop leaves
        // it false and so ends as an error.
        completed = true;
        progress(100.0f);
        break;
      } else if (state == bes::ExitValid) {
        r.message = u"Failed to write data. Error: 'ev_wm_exit_valid'.";
        break;
      } else if (state == bes::ExitInvalid) {
        r.message = u"Failed to write data. Error: 'ev_wm_exit_invalid'.";
        break;
      }
      // A burn that still moves is never cut off in the middle: only a
      // library that stands still is given up on.
      const uint64_t now = libraryClock_->nowMs();
      // A new state or a new percentage restarts the quiet time. A burn stuck at 40 in the same
      // state doesn't, and runs into kQuietLimitMs.
      if (state != lastState || percent != lastProgress) lastChange = now;
      lastState = state;
      lastProgress = percent;
      libraryClock_->sleepMs(300);
      const uint64_t after = libraryClock_->nowMs();
      // The second limit, kBurnCapMs, counts from the start and ends even a burn that still moves.
      // Both limits leave the message empty, so finish() fills in its general one.
      if (after - lastChange >= kQuietLimitMs || after - begin >= kBurnCapMs) break;
    }
  } catch (...) {
    r.error = 29;
    r.message = u"An exception occurred while updating the firmware!";
    KW::LogE(kTag) << r.message;
    // The callback for 100 percent runs after `completed` is set. If it throws, the run must still
    // end as a failure.
    completed = false;
  }
  return finish();
}
