// The command-protocol chip (CX20805): instead of memory-access reports it
// takes 60-byte commands in output report 1 and is polled with
// get-input-report 1 until its response carries the finished bit. Over the
// commands the device object reaches the chip's SPI flash (a tunnel of a
// negotiated size), its name and firmware version, and its firmware updater;
// its EepromPatch writes an SFS image into the flash, or streams a ".hid"
// firmware file to the chip's own updater.
//
// Commands of one device must come from one thread (SendCommand does not take
// the transfer lock); results are the library's codes.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>

#include "fwupdater/codecchip/cx_device.h"
#include "fwupdater/codecchip/cx_i2c.h"
#include "fwupdater/codecchip/sfs.h"

namespace cxhid {

inline constexpr uint32_t kCommandModule = 0xB32D2300;
inline constexpr uint32_t kStreamerModule = 0xB72D3300;
inline constexpr uint8_t kCommandReport = 1;
inline constexpr size_t kCommandReportBytes = 62;  // id, a zero byte, the 60 command bytes

// Statuses the chip answers that the library gives a meaning.
namespace cxstatus {
inline constexpr int Present = -1058;       // a probe's "there, but not configured"
inline constexpr int TunnelTooBig = -1049;  // the tunnel size is not accepted
inline constexpr int EraseFailed = -62;     // the erase reports failure; the block may be erased all the same
}  // namespace cxstatus

// One command or response: little-endian 32-bit words.
struct CxCommand {
  uint32_t header = 0;  // bits 0-15 word count (or data length / status), 16-30 id, 31 finished
  uint32_t module = kCommandModule;
  uint32_t words[13] = {};

  uint16_t id() const { return static_cast<uint16_t>((header >> 16) & 0x7FFF); }
  bool finished() const { return header & 0x80000000u; }
  // A finished response with bit 15 set carries a negative status.
  bool failed() const { return header & 0x8000u; }
  int16_t status() const { return static_cast<int16_t>(header & 0xFFFF); }
  uint16_t length() const { return static_cast<uint16_t>(header & 0xFFFF); }
};
static_assert(sizeof(CxCommand) == 60);

CxCommand makeCommand(uint16_t id, std::initializer_list<uint32_t> params, uint32_t module = kCommandModule);
// The 60 bytes of a command as the wire carries them, and back.
void encodeCommand(const CxCommand& c, std::span<uint8_t, 60> out);
CxCommand decodeCommand(std::span<const uint8_t, 60> in);

// Flash size in bytes for an SPI memory id, -1 for an unknown part.
int64_t spiFlashBytes(uint32_t id);

class CxAudioHidDev20805 : public CxAudioHidDevice, public ICxDevRegIO {
 public:
  CxAudioHidDev20805(uint32_t flags, CxHidInterface record, std::unique_ptr<HidLink> link);
  ~CxAudioHidDev20805() override;

  // Raw reports: 60-byte pieces in output report 1; one get-input-report 1.
  [[nodiscard]] int WriteRaw(std::span<const uint8_t> data);
  [[nodiscard]] int ReadRaw(std::span<uint8_t> out);
  // Sends `cmd` and polls for the finished response. 48 with the chip's status
  // in `status` when the response carries one, 24 when no finished response
  // came within the polls.
  [[nodiscard]] int SendCommand(const CxCommand& cmd, CxCommand* response = nullptr, int* status = nullptr);

  bool HasI2cBridge() const { return bridge_; }
  bool HasSpiMemory() const { return spi_; }

  // The SPI flash through the tunnel.
  [[nodiscard]] int SpimemOpen(uint32_t* size = nullptr, uint32_t step = 0);
  [[nodiscard]] int SpimemClose();
  [[nodiscard]] int SpimemRead(uint32_t address, uint32_t length, uint8_t* buffer, uint32_t bufferLength);
  [[nodiscard]] int SpimemWrite(uint32_t address, uint32_t length, const uint8_t* buffer,
                                uint32_t bufferLength);
  [[nodiscard]] int SpimemWriteBlock(uint32_t block, std::span<const uint8_t> data);
  [[nodiscard]] int SpimemEraseBlock(uint32_t block);
  [[nodiscard]] int SpimemProtect(bool on);
  // Bytes of the flash from its id; -1 for an unknown part.
  int64_t SpimemSize();
  [[nodiscard]] int SpimemInfo(SfsDeviceInfo& out);
  uint32_t tunnelSize() const { return tunnel_; }

  int GetChipCode(int& out) override;
  int GetChipVersion(uint8_t& out) override;
  int GetFirmwareVersion(FirmwareVersion& out) override;
  int DeviceGetChipCodeString(std::string& out) override;
  int EepromPrepareForPatch() override;
  // Mode 0x01 writes (every block read back), 0x02 verifies: a ".hid" file
  // goes to the chip's updater, anything else is an SFS image for the flash.
  int EepromPatch(uint32_t mode, const std::string& path, TransferStatus* status,
                  PatchFileInfo* info = nullptr) override;

  uint64_t commandsSent() const { return commands_; }

  // The I2C bridge. Channel 0 serves reads, channel 1 writes; each keeps the
  // device address and register width (1 to 3 bytes) it was configured with,
  // so the address argument of the transfers is not used. A transfer moves one
  // byte per register (`length` bytes from consecutive registers). 6 without a
  // bridge, 13 for an unconfigured channel or a bad configuration.
  [[nodiscard]] int ConfigureI2cChannel(uint32_t channel, uint32_t format1, uint32_t format2,
                                        uint32_t address, uint32_t registerWidth, uint32_t busSpeed);
  int SetI2CHeaderFlags(bool, bool) override { return rc::Ok; }
  int I2CWrite(uint8_t address, uint32_t reg, const uint8_t* buffer, uint32_t length) override;
  int I2CRead(uint8_t address, uint32_t reg, uint8_t* buffer, uint32_t length) override;
  int RegRead(uint32_t reg, uint8_t& value) override;
  int RegWrite(uint32_t reg, uint8_t value) override;
  int RegReadBlock(uint32_t first, uint32_t count, uint8_t* bytes) override;
  int RegWriteBlock(uint32_t first, uint32_t count, const uint8_t* bytes) override;

  // A CX2070x codec behind the bridge (tried at 0x14, then 0x54): 1 when one
  // is known or found. Its memory goes through the register tunnel.
  int ProbeSecondaryCodec() override;
  CxAudioHidDevice* secondaryCodec() const { return secondary_.get(); }
  uint8_t secondaryAddress() const { return secondaryAddress_; }
  // Mode bit 0 writes the S37 file's chunks into the secondary codec's EEPROM,
  // bit 1 reads them back and compares (35 on any difference, in every chunk).
  int RegisterMemoryPatch(uint32_t mode, const std::string& path, TransferStatus* status) override;
  // With a secondary codec, the firmware text leads with the codec's own
  // numbers (its registers 0x1002 and 0x1001); its patch version is in its
  // registers 0x1584-0x1586; its product text is in its memory at the address
  // its EEPROM keeps at 46 (cut before the last blank); its firmware name is
  // the text its EEPROM word at 32 points to, with ".ptc". 3 without a codec.
  int DeviceGetFirmwareVersionString(std::string& out) override;
  // "%d.0.0.0" of the first firmware number, at most 2 (the generation).
  int DeviceGetFirmwareVersionText(std::string& out) override;
  // Its flash (region 0) when the SPI memory answered; nothing else.
  int IsRegionWritable(uint32_t region) const override { return region == 0 && spi_ ? 1 : 0; }
  // The codec's patch version, or zeros without one.
  int DeviceGetPatchVersionString(std::string& out) override;
  // The codec's product text, or the HID string without one.
  int GetProductString(std::u16string& out) override;
  [[nodiscard]] int SecondaryPatchVersionString(std::string& out);
  [[nodiscard]] int SecondaryProductString(std::u16string& out);
  [[nodiscard]] int SecondaryFirmwareName(std::string& out);
  // With a codec behind the bridge, the firmware name is the codec's.
  [[nodiscard]] int DeviceGetFirmwareNameEx(uint32_t selector, std::string& out) override;
  // The chip's "EEPROM" is its SPI flash: reads and writes go through the
  // tunnel (a write programs, it does not erase).
  int EepromRead(uint32_t address, uint32_t length, uint8_t* buffer, uint32_t bufferLength,
                 TransferStatus* status = nullptr) override;
  int EepromWrite(uint32_t address, uint32_t length, const uint8_t* buffer, uint32_t bufferLength,
                  TransferStatus* status = nullptr) override;

  // The serial-number descriptor the chip keeps apart from its flash: read in
  // 52-byte pieces, written between a begin and an end command in 44-byte
  // pieces (the chip keeps the old one unless the end command comes).
  int GetEepromSerialNumber(std::u16string& out) override;
  int SetEepromSerialNumber(std::u16string_view text, const uint8_t* header = nullptr) override;
  // Its command, raw-report, I2C (when the bridge answered), SPI-memory and
  // SFS interfaces (when the SPI memory answered).
  bool answers(std::string_view name) const override;

  // Takes the chip's second HID interface (its notifications) when the
  // device does not hold it yet; 0 also when there is none.
  [[nodiscard]] int FindAdditionalHIDInterface();
  // The handler listens on the second interface, looked for first.
  int StartInputReportThread(uint8_t id, InputReportHandler handler) override;

  // Locks the chip's identity: the key and then the lock itself.
  [[nodiscard]] int LockDevice();
  int ResetDevice() override;
  // Whether the chip takes a reset command now.
  [[nodiscard]] int ResetSupported(bool& out);

  // Commands whose values the library passes through without giving them a
  // meaning; each answers the command's code.
  [[nodiscard]] int SerialNumberState(uint32_t& out);                           // 0x0CB with 3
  [[nodiscard]] int ReadValue(uint32_t& out);                                   // 0x1CC
  [[nodiscard]] int ReadValuePair(uint32_t& first, uint32_t& second);          // 0x0CD with 1, then 2
  [[nodiscard]] int ReadStatusByte(uint8_t& out);                               // 0x1CF
  [[nodiscard]] int SetValuePair(uint32_t first, uint32_t second);              // 0x040 of module 0xD308632C
  // Tuning set of kind 0, 1 or 2: the six values, then 1.0 and 1.0, and for
  // kinds 1 and 2 the kind.
  [[nodiscard]] int SetTuning(uint32_t kind, std::span<const float, 6> values);  // 0x0C7
  [[nodiscard]] int SwitchModule(uint32_t moduleId);                            // 0x004
  [[nodiscard]] int SetValue(uint32_t value);                                   // 0x0CE
  // Command 0x002 (`second` false) or 0x003 of module 0xE32B6600.
  [[nodiscard]] int SetControl(bool second, uint32_t value);
  [[nodiscard]] int ReadInfoWords(std::array<uint32_t, 5>& out);               // 0x104 of module 0xB2C86D00

  // Files inside an SFS area of the flash. `flags` choose the area: bit 0
  // the files area, bit 1 the storage area. Handles (0 to 7) are shared by
  // every device of the process. A created file's data follow its 12-byte
  // header; it becomes a file others can open when it is closed, and an older
  // file of the same id is then marked replaced.
  static constexpr uint32_t kSfsFilesArea = 1, kSfsStorageArea = 2;
  [[nodiscard]] int SfsCreateFile(uint32_t flags, uint32_t fileId, uint32_t blocks, uint32_t* handle);
  [[nodiscard]] int SfsOpenFile(uint32_t flags, uint32_t fileId, uint32_t* handle);
  // Appends up to the room left; `count` gets the bytes written.
  [[nodiscard]] int SfsWriteFile(uint32_t handle, const uint8_t* data, uint32_t length, uint32_t* count);
  // Compares `length` bytes with the file's data from its start; `count` gets
  // the bytes that agree before the first difference (35 when one exists).
  [[nodiscard]] int SfsCheckFile(uint32_t handle, const uint8_t* data, uint32_t length, uint32_t* count);
  [[nodiscard]] int SfsCloseFile(uint32_t handle);

 protected:
  int AutoConfigure() override;

 private:
  int probe(uint16_t id, bool& present);
  int ensureOpen();
  int streamHidFile(const std::string& path, TransferStatus* status);
  // The blocks of the SFS area `flags` chooses: first block and SFS size.
  int sfsArea(uint32_t flags, uint32_t& first, uint32_t& end);
  int patchImage(uint32_t mode, const std::string& path, TransferStatus* status);

  bool bridge_ = false;
  bool spi_ = false;
  uint32_t tunnel_ = 0;
  bool haveInfo_ = false;
  SfsDeviceInfo info_;
  uint64_t commands_ = 0;

  int bridgeTransfer(uint32_t direction, uint32_t reg, uint8_t& value);
  int selectCodecAt(uint8_t address);
  int regTransfer(uint32_t direction, uint32_t reg, uint8_t& value);
  struct I2cChannel {
    bool configured = false;
    uint32_t address = 0;
    uint32_t width = 1;
  };
  std::array<I2cChannel, 2> channels_{};
  struct Releaser {
    void operator()(CxAudioHidDevice* d) const { d->Release(); }
  };
  std::unique_ptr<CxAudioHidDevice, Releaser> secondary_;
  uint8_t secondaryAddress_ = 0;
};

// Whether `path` names a firmware file for the chip's own updater: a file
// whose extension is ".hid" (as the maker's tools write it; a folder such as
// "x.hidden/" or a name such as "fw.hid.sfs" does not make one).
bool isHidFirmwareFile(const std::string& path);

CxAudioHidDevice* createCommandChipDevice(uint32_t flags, CxHidInterface record,
                                          std::unique_ptr<HidLink> link);

}  // namespace cxhid
