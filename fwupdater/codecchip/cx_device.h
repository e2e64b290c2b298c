// The device objects of the codec-chip library: one per recognised chip, with
// the report I/O, the memory access every EEPROM and memory operation goes
// through, the auto-configuration, versions and strings, S37 patching and the
// EEPROM flows. Results are the library's codes (cx_formats.h, rc::).
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fwupdater/codecchip/cx_formats.h"
#include "fwupdater/codecchip/s37.h"
#include "platform/hid/hid_backend.h"

namespace cxhid {

class ICxDevRegIO;

// What discovery learnt of one HID interface of a chip.
struct CxHidInterface {
  int chipType = -1;
  uint32_t flags = 0;
  std::u16string devicePath;
  uint16_t vendorId = 0, productId = 0, versionNumber = 0;
  uint16_t usagePage = 0, usage = 0, featureLength = 0, inputLength = 0, outputLength = 0;
};

// Transfer settings of a device.
struct TransferSettings {
  uint32_t unexpectedReports = 1000;
  std::chrono::milliseconds readWait{100};
  std::chrono::milliseconds writeWait{100};
  uint32_t writeAttempts = 5;
  std::chrono::milliseconds attemptPause{1};
  std::chrono::milliseconds mutexWait{5000};
  // The command chip: polls for a finished response, their spacing, and the
  // pause that lets its streaming application restart before an image.
  uint32_t commandTries = 1000;
  std::chrono::milliseconds commandPoll{1};
  std::chrono::milliseconds imageSettle{3000};
};

// The settings new device objects start with (the Part's values unless a
// program changes them, e.g. a slower simulated chip in a loaded test).
TransferSettings& defaultTransferSettings();

// Takes a device's transfer lock within `wait`; false when it stayed taken.
[[nodiscard]] bool lockWithin(std::recursive_mutex& m, std::chrono::milliseconds wait);

// One opened HID interface: writes go straight to the device; a reader thread
// keeps the input reports in a bounded queue (the class driver's ring), so a
// read can wait with a time-out and the thread ends when the link closes.
class HidLink {
 public:
  explicit HidLink(std::unique_ptr<kwplat::hid::IHidDevice> device);
  ~HidLink();
  HidLink(const HidLink&) = delete;
  HidLink& operator=(const HidLink&) = delete;

  kwplat::hid::IHidDevice& device() { return *device_; }
  // rc::Ok or rc::OutputNotSent. A write the device does not take within the
  // write wait is withdrawn and sent again, and a general failure is tried
  // again `pause` later, up to `writeAttempts` attempts in all.
  [[nodiscard]] int write(std::span<const uint8_t> report, const TransferSettings& s);
  // Waits for an input report with id `id` (id byte first in `out`); reports
  // with another id are skipped, up to `s.unexpectedReports`. rc::NoInputReport
  // on time-out, too many foreign reports or a device that is gone.
  [[nodiscard]] int read(uint8_t id, std::span<uint8_t> out, size_t& count, const TransferSettings& s);
  // Asks the device for input report `data[0]` (get-input-report); the
  // report comes back in `data`. rc::Ok or rc::NoInputReport.
  [[nodiscard]] int getInputReport(std::span<uint8_t> data, size_t& count);
  // Forgets reports that arrived before a new request.
  void flush();
  // Answers given up on that came after all and were not taken for another.
  uint64_t lateAnswers() const { return late_; }
  // Input reports of `id` (0 to 15) go to `handler` on the link's reader
  // thread instead of the queue; a null handler gives them back to the queue.
  // Once it returns, the old handler is not running and will not run again.
  // Not to be called from a handler.
  using InputHandler = std::function<void(std::span<const uint8_t> report)>;
  void setHandler(uint8_t id, InputHandler handler);
  static constexpr uint8_t kHandlerIds = 16;
  uint64_t foreignReports() const { return foreign_; }
  // Writes withdrawn because the device did not take them in time.
  uint64_t timedOutWrites() const { return timedOut_; }

  static constexpr size_t kQueueLimit = 64;

 private:
  void pump();

  std::unique_ptr<kwplat::hid::IHidDevice> device_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::vector<uint8_t>> queue_;
  bool ended_ = false;
  uint32_t endError_ = 0;  // the system error the reader ended with
  std::atomic<uint64_t> foreign_{0};
  std::atomic<uint64_t> timedOut_{0};
  std::atomic<uint64_t> late_{0};
  // A read timed out: its answer may still come, ahead of the next one.
  bool owed_ = false;
  std::array<InputHandler, kHandlerIds> handlers_;
  std::mutex callMutex_;  // held while a handler runs
  std::thread reader_;
};

// The progress and transfer callbacks: (user value, bytes done, status block
// or null); a non-zero answer stops the operation with rc::Stopped.
using ProgressCallback = std::function<int(uintptr_t user, uint32_t done, const TransferStatus* status)>;

struct FirmwareVersion {
  uint32_t v[4] = {0, 0, 0, 0};
};

class CxAudioHidDevice {
 public:
  // Takes over the main interface; the constructor runs the chip's own
  // start-up (auto-configuration) and reports nothing.
  CxAudioHidDevice(int chipType, uint32_t flags, CxHidInterface record, std::unique_ptr<HidLink> link);
  virtual ~CxAudioHidDevice();
  CxAudioHidDevice(const CxAudioHidDevice&) = delete;
  CxAudioHidDevice& operator=(const CxAudioHidDevice&) = delete;

  // Reference counting; the last Release destroys the object.
  uint32_t AddRef();
  uint32_t Release();
  // This object with one more reference when it answers the named interface
  // ("ICxAudioHidDev", "ICxAudioHidDevI2C", "ICxAudioHidDevSpimem", ...;
  // letter case does not matter), else null.
  CxAudioHidDevice* QueryInterface(std::string_view name);

  // A copy of the main interface's record; the CX2198x gives the version
  // number its EEPROM keeps instead of the USB one.
  [[nodiscard]] virtual CxHidInterface GetDeviceInfo() { return record_; }
  // The main interface as discovery opened it.
  const CxHidInterface& mainInterface() const { return record_; }
  int chipType() const { return chipType_; }
  const RegionDesc& region(int r) const { return regions_[static_cast<size_t>(r)]; }
  TransferSettings& settings() { return settings_; }
  void Start();  // runs the start-up; called once by the factory

  uintptr_t SetProgressCallback(uintptr_t user, ProgressCallback cb);
  void SetTransferCallback(uintptr_t user, ProgressCallback cb);

  // The input-report reader: reports of `id` (0 to 15; 12 above) are handed to
  // `handler` as (id, report id, the bytes after the id, bytes read), on the
  // device's reader thread, until StopInputReportThread. The families that
  // send such reports (CX2198x, CX2098x, CX20805) have it; others answer 6.
  using InputReportHandler =
      std::function<void(uint8_t id, uint8_t reportId, std::span<const uint8_t> bytes, size_t bytesRead)>;
  [[nodiscard]] virtual int StartInputReportThread(uint8_t id, InputReportHandler handler);
  int StopInputReportThread();

  // Further HID interfaces of the same chip, six in all with the main one.
  // The input-report handler listens on the first further interface when
  // there is one.
  static constexpr int kMaxInterfaces = 6;
  [[nodiscard]] int AddInterface(CxHidInterface record, std::unique_ptr<HidLink> link);
  // 11 for an index outside the interfaces held, 7 for a null record.
  [[nodiscard]] int GetInterfaceInfo(int index, CxHidInterface* out) const;
  int interfaceCount() const { return 1 + static_cast<int>(extra_.size()); }

  // Report I/O and memory access.
  [[nodiscard]] int WriteReport(std::span<const uint8_t> report);
  [[nodiscard]] int ReadMainInputReport(uint8_t id, std::span<uint8_t> out, size_t& count);
  [[nodiscard]] int MemoryAccess(uint32_t direction, uint32_t region, uint32_t options, uint32_t address,
                                 uint32_t length, uint8_t* buffer, uint32_t bufferLength, TransferStatus* status);
  [[nodiscard]] int RegionRead(uint32_t region, uint32_t options, uint32_t address, uint32_t length, uint8_t* buffer,
                               uint32_t bufferLength, TransferStatus* status = nullptr) {
    return MemoryAccess(0, region, options, address, length, buffer, bufferLength, status);
  }
  [[nodiscard]] int RegionWrite(uint32_t region, uint32_t options, uint32_t address, uint32_t length,
                                const uint8_t* buffer, uint32_t bufferLength, TransferStatus* status = nullptr) {
    return MemoryAccess(1, region, options, address, length, const_cast<uint8_t*>(buffer), bufferLength, status);
  }
  // Region 0; the command chip keeps its "EEPROM" in its SPI flash instead.
  [[nodiscard]] virtual int EepromRead(uint32_t address, uint32_t length, uint8_t* buffer, uint32_t bufferLength,
                                       TransferStatus* status = nullptr) {
    return RegionRead(0, 0, address, length, buffer, bufferLength, status);
  }
  [[nodiscard]] virtual int EepromWrite(uint32_t address, uint32_t length, const uint8_t* buffer,
                                        uint32_t bufferLength, TransferStatus* status = nullptr) {
    return RegionWrite(0, 0, address, length, buffer, bufferLength, status);
  }
  [[nodiscard]] int MemoryReadByte(uint32_t address, uint8_t& out);
  [[nodiscard]] int MemoryWriteByte(uint32_t address, uint8_t value);
  // Little-endian words of the chip memory and of the EEPROM (17 for a null
  // output).
  [[nodiscard]] int MemoryReadWord(uint32_t address, uint16_t& out);
  [[nodiscard]] int MemoryWriteWord(uint32_t address, uint16_t value);
  [[nodiscard]] int EepromReadWord(uint32_t address, uint16_t* out);
  // Bits `low` to `high` of a little-endian field of `width` 1, 2 or 4 bytes
  // of the chip memory: operation 0 reads them into `value`, 1 writes `value`
  // there and keeps the other bits. 20 for another width or a bit range
  // outside the field, 21 for a value wider than the range, 17 for a null
  // value.
  [[nodiscard]] int MemoryBitField(int operation, uint32_t address, uint32_t width, uint32_t low, uint32_t high,
                                   uint32_t* value);
  [[nodiscard]] int MemoryReadBits(uint32_t address, uint32_t low, uint32_t high, uint8_t& out);
  [[nodiscard]] int MemoryWriteBits(uint32_t address, uint32_t low, uint32_t high, uint8_t value);
  [[nodiscard]] int MemoryReadBit(uint32_t address, uint32_t bit, uint8_t& out) {
    return MemoryReadBits(address, bit, bit, out);
  }
  [[nodiscard]] int MemoryWriteBit(uint32_t address, uint32_t bit, uint8_t value) {
    return MemoryWriteBits(address, bit, bit, value);
  }
  [[nodiscard]] int MemorySetBit(uint32_t address, uint32_t bit) { return MemoryWriteBit(address, bit, 1); }
  [[nodiscard]] int MemoryClearBit(uint32_t address, uint32_t bit) { return MemoryWriteBit(address, bit, 0); }
  // 1 when memory region `region` may be written, else 0.
  virtual int IsRegionWritable(uint32_t region) const;
  [[nodiscard]] int RegionFill(uint32_t region, uint32_t address, uint32_t count, uint8_t value);

  // Identity, versions and strings.
  int64_t GetEepromSize() const { return eepromSize_; }
  int32_t GetParameter(int index);
  int32_t SetParameter(int index, int32_t value);
  [[nodiscard]] virtual int GetChipCode(int& out);
  [[nodiscard]] virtual int GetChipVersion(uint8_t& out);
  [[nodiscard]] virtual int GetFirmwareVersion(FirmwareVersion& out);
  [[nodiscard]] int GetPatchVersion(FirmwareVersion& out);
  [[nodiscard]] virtual int DeviceGetChipCodeString(std::string& out);
  [[nodiscard]] virtual int DeviceGetFirmwareVersionString(std::string& out);
  [[nodiscard]] virtual int DeviceGetPatchVersionString(std::string& out);
  [[nodiscard]] int DeviceGetChipVersionString(std::string& out);
  [[nodiscard]] virtual int GetManufacturerString(std::u16string& out);
  [[nodiscard]] virtual int GetProductString(std::u16string& out);
  [[nodiscard]] int GetSerialNumberString(std::u16string& out);
  [[nodiscard]] int GetIndexedString(uint8_t index, std::u16string& out);
  [[nodiscard]] int EepromReadUsbString(uint32_t address, std::u16string& out);
  // Writes `text` as a USB string descriptor at `stringAddress` and then the
  // address into the word at `pointerAddress` (16 for pointer address 0, 17
  // for a null text); every byte is read back (35 when one differs).
  [[nodiscard]] int EepromWriteUsbString(uint32_t pointerAddress, uint32_t stringAddress, const char16_t* text);
  // The firmware version as text, as DeviceGetFirmwareVersionString gives it
  // (the command chip: its major number in decimal).
  [[nodiscard]] virtual int DeviceGetFirmwareVersionText(std::string& out) {
    return DeviceGetFirmwareVersionString(out);
  }
  [[nodiscard]] virtual int GetEepromSerialNumber(std::u16string& out);
  // Replaces the serial number in the place of the old one; `header` is a
  // file's 26-byte layout header (its descriptor address) or null for the
  // device's own.
  [[nodiscard]] virtual int SetEepromSerialNumber(std::u16string_view text, const uint8_t* header = nullptr);
  // The two device-mark bytes (or more) from EEPROM address 188: reading
  // needs the serial number's layout (37, 38), writing a valid EEPROM (44).
  [[nodiscard]] int ReadDeviceMark(uint8_t* buffer, uint32_t count);
  [[nodiscard]] int WriteDeviceMark(const uint8_t* bytes, uint32_t count);
  // The user storage area at the end of the EEPROM; offsets are inside it.
  int64_t GetEepromStorageSize() const { return storageSize_; }
  int64_t GetEepromStorageAddress() const { return storageAddress_; }
  [[nodiscard]] int StorageRead(uint32_t offset, uint32_t length, uint8_t* buffer, uint32_t bufferLength,
                                TransferStatus* status = nullptr);
  [[nodiscard]] int StorageWrite(uint32_t offset, uint32_t length, const uint8_t* buffer, uint32_t bufferLength,
                                 TransferStatus* status = nullptr);
  // An 8-bit text from the EEPROM, up to its zero or `count` - 1 bytes;
  // addresses 0, 0xFF and 0xFFFF hold no text.
  [[nodiscard]] int EepromReadText(uint32_t address, uint32_t count, std::string& out);
  // Whether the file's patch version and revision (major, minor, build,
  // revision in that order) are above the device's.
  [[nodiscard]] int IsPatchNewer(const std::string& path, bool& newer);
  [[nodiscard]] int DeviceGetPartitionPatchVersionString(int partition, std::string& out);
  [[nodiscard]] int DeviceGetPartitionFirmwareName(int partition, std::string& out);
  // Selector 0: the firmware name of the active partition; other selectors
  // read the name through the pointers kept in memory region 5.
  [[nodiscard]] virtual int DeviceGetFirmwareNameEx(uint32_t selector, std::string& out);
  [[nodiscard]] int DeviceGetFirmwareName(std::string& out) { return DeviceGetFirmwareNameEx(0, out); }
  int CountPatchPartitions();
  [[nodiscard]] int GetConfigurationByte(uint8_t& out);
  // Operation 0 lets the system ignore the chip's USB serial number (the
  // usbflags value of its vendor id, product id and version), 1 withdraws it.
  // Nothing changes when the system has no key for the chip.
  [[nodiscard]] int SetIgnoreSerialNumber(int operation);
  // The form factor of the first render endpoint of this chip ("Headset",
  // "Speakers", ...): 3 when no endpoint is the chip's, 8 without an
  // endpoint enumerator.
  [[nodiscard]] int GetAudioEndpointKind(std::string& out);
  // The CX2198x keeps a copy of its string table (the serial number's
  // descriptor at the word at EEPROM 200), so that a patch does not lose the
  // serial number. Restoring puts a saved descriptor back into the table and
  // copies the table again; other chips answer 11.
  [[nodiscard]] int ReadSavedSerialNumber(std::vector<uint8_t>& descriptor);
  [[nodiscard]] int RestoreSavedSerialNumber(std::span<const uint8_t> descriptor);
  // Writes `text` as the serial number and reads it back: true when both
  // succeed and the texts are equal.
  bool WriteSerialNumberChecked(std::u16string_view text);
  // True when the serial number could be read (into `out`).
  bool HasEepromSerialNumber(std::u16string& out);
  // Restarts the chip; 6 for the chips that cannot.
  [[nodiscard]] virtual int ResetDevice() { return rc::NotSupported; }
  bool IsResetEnabled() const { return resetEnabled_; }
  const std::array<uint8_t, 26>& GetLayoutHeader() const { return header_; }

  // S37 patching. `file` has been parsed whole before anything is written.
  // Options: 0x01 write, 0x02 verify, none: analysis; 0x08/0x10 clear the image
  // and the ignore list first; 0x10 adds the standard ignore ranges after an
  // analysis; 0x20 honours the ignore list. `status` receives the patch status
  // block (write/verify) — for an analysis use AnalysePatch.
  [[nodiscard]] int ApplyPatch(uint32_t region, uint32_t options, const S37File& file, TransferStatus* status);
  PatchFileInfo AnalysePatch(const S37File& file, uint32_t options);
  // Reads and analyses a patch file; an ".XPTC" partition file is filtered
  // into a private temporary copy first, whose path goes to `resolved` (the
  // caller removes it with RemoveResolvedCopy). `error` tells what was wrong
  // with the file.
  [[nodiscard]] int GetPatchFileInfo(const std::string& path, PatchFileInfo& info, uint32_t options,
                                     std::string* resolved, S37File* parsed = nullptr);
  [[nodiscard]] virtual int EepromPrepareForPatch() { return rc::Ok; }
  // Mode 0 analyses (info → PatchFileInfo in `info` when not null), 1 writes,
  // 2 verifies; `status` the 1316-byte block for modes 1 and 2.
  [[nodiscard]] virtual int EepromPatch(uint32_t mode, const std::string& path, TransferStatus* status,
                                        PatchFileInfo* info = nullptr);
  // 1 save to, 2 restore from, 3 blank (file unused).
  [[nodiscard]] int EepromContentsOperation(int operation, const std::string& path);

  // I2C. The CX2070x family drives an I2C master of its own through output
  // report 6 (answers in input report 7): up to 32 bytes from a 16-bit
  // register of the device at the 7-bit `address`. The command chip goes
  // through its bridge (cx_command.h). Other chips answer 6.
  [[nodiscard]] virtual int SetI2CHeaderFlags(bool first, bool second);
  [[nodiscard]] virtual int I2CWrite(uint8_t address, uint32_t reg, const uint8_t* buffer, uint32_t length);
  [[nodiscard]] virtual int I2CRead(uint8_t address, uint32_t reg, uint8_t* buffer, uint32_t length);
  [[nodiscard]] int I2CReadByte(uint8_t address, uint32_t reg, uint8_t& value) {
    return I2CRead(address, reg, &value, 1);
  }
  [[nodiscard]] int I2CWriteByte(uint8_t address, uint32_t reg, uint8_t value) {
    return I2CWrite(address, reg, &value, 1);
  }
  // A codec behind another chip's registers (a secondary codec): its memory
  // is reached through a register tunnel instead of reports. `kind` 0 is the
  // EEPROM, 1 the memory, 3 the chip's third store; pieces of up to 256 bytes,
  // each reported to the progress callback with its length.
  [[nodiscard]] int TunnelAccess(uint32_t direction, uint32_t kind, uint32_t address, uint32_t length,
                                 uint8_t* buffer, uint32_t bufferLength);
  bool IsTunnelled() const { return regs_ != nullptr; }
  // Writes (mode bit 0) and/or verifies (bit 1) an S37 file into the memory of
  // a secondary codec; only the command chip has one (others answer 6).
  [[nodiscard]] virtual int RegisterMemoryPatch(uint32_t mode, const std::string& path, TransferStatus* status);
  // 1 when a secondary codec is known or found behind the chip, else 0.
  virtual int ProbeSecondaryCodec() { return 0; }

  const std::string& lastError() const { return lastError_; }
  uint64_t reportsSent() const { return reportsSent_; }
  uint64_t reportsReceived() const { return reportsReceived_; }

  struct IgnoreRange {
    uint32_t first, last, tag;
  };
  void IgnoreRangeAdd(uint32_t first, uint32_t length, uint32_t tag);
  void IgnoreRangeRemove(uint32_t first, uint32_t length, uint32_t tag);

 protected:
  virtual int AutoConfigure();
  int BaseAutoConfigure();
  int EepromPatchTableA(uint32_t mode, const std::string& path, TransferStatus* status, PatchFileInfo* info,
                        uint32_t expectedChip);
  // The patch flow's decisions; `initStatus` only where the flow makes that one.
  void traceDecisions(uint8_t layoutVersion, bool protect, const bool* initStatus, bool initSignature);
  int EepromPatchFamily2070x(uint32_t mode, const std::string& path, TransferStatus* status, PatchFileInfo* info);
  int ReadHeader();
  bool sizeCodePlausible(uint8_t code) const;
  // Whether the object answers the interface of the lower-case `name`.
  virtual bool answers(std::string_view name) const;
  // The EEPROM address of the patch version of the active partition, chosen
  // by the partition markers as `isMarker` reads them; -1 when none.
  int32_t activePatchVersionAddress(const std::function<bool(int)>& isMarker) const;
  // A word of the EEPROM; rc codes.
  int eepromWord(uint32_t address, uint16_t& out);
  // Where a saved serial number goes back into the CX2198x string table and
  // how far the table runs, worked out from EEPROM bytes as `read` gives them:
  // the chip's own, or the chip's as a patch is about to leave them, so that
  // a patch whose table could not take the serial back is refused before it
  // writes anything.
  using EepromReader = std::function<int(uint32_t address, uint32_t length, uint8_t* out)>;
  struct SerialRestorePlan {
    uint16_t pointers[3] = {0, 0, 0};  // manufacturer, product, serial number
    uint32_t end = 0;                  // one past the product string
  };
  int planSerialRestore(std::span<const uint8_t> descriptor, const EepromReader& read, SerialRestorePlan& plan);
  bool ignored(uint32_t address) const;

  int chipType_;
  uint32_t flags_;
  CxHidInterface record_;
  std::unique_ptr<HidLink> link_;
  ChipRow row_;
  RegionTable regions_{};
  std::array<int32_t, kParameterCount> params_{};
  TransferSettings settings_;
  std::recursive_mutex transferMutex_;
  std::atomic<uint32_t> refs_{1};
  int64_t eepromSize_ = -1;
  int64_t storageSize_ = -1;
  int64_t storageAddress_ = -1;
  uint8_t magic_ = 0, sizeCode_ = 0;
  std::array<uint8_t, 26> header_{};
  bool resetEnabled_ = false;
  bool newGeneration_ = false, olderGeneration_ = false;
  ProgressCallback progress_, transfer_;
  uintptr_t user_ = 0;
  std::array<uint8_t, 8192> image_{};
  std::vector<IgnoreRange> ignores_;
  std::string lastError_;
  uint64_t reportsSent_ = 0;
  uint64_t reportsReceived_ = 0;
  int inputId_ = -1;
  // The I2C report exchange's two header flags; the register interface of
  // the chip a secondary codec sits behind (null for a chip on USB).
  bool i2cFlag1_ = false, i2cFlag2_ = false;
  ICxDevRegIO* regs_ = nullptr;

  friend CxAudioHidDevice* createTunnelledCodec(CxHidInterface record, ICxDevRegIO* regs);
  HidLink* inputLink_ = nullptr;
  struct ExtraInterface {
    CxHidInterface record;
    std::unique_ptr<HidLink> link;
  };
  std::vector<ExtraInterface> extra_;
};

// Creates the device object of a chip type's class and runs its start-up.
CxAudioHidDevice* createDevice(int chipType, uint32_t flags, CxHidInterface record, std::unique_ptr<HidLink> link);

// A codec of the CX2070x class without HID interfaces, whose memory is
// reached through `regs` (a secondary codec behind a command chip's bridge).
// Its start-up does not run: every access costs several bridge commands.
CxAudioHidDevice* createTunnelledCodec(CxHidInterface record, ICxDevRegIO* regs);
// rc::Ok when `text` may become a serial number: at most 126 characters, each
// printable ASCII (32 to 127) apart from the comma; rc::SerialText otherwise.
int checkSerialText(std::u16string_view text);

// A text for a library code ("patch file made for another chip").
const char* describe(int code);

}  // namespace cxhid
