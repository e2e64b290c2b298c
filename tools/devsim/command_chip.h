// A simulated command-protocol codec chip (the one that keeps its firmware in
// an SPI flash), written from what the chip does with the commands it receives:
// the host writes a 60-byte command in output report 1 and polls input report 1
// with get-input-report until the response carries the finished bit. The chip
// runs an SPI tunnel into a NOR flash (open with a size limit, write data and
// store, read and fetch, 4 KiB erase, protection, flash id), answers its name,
// version and a memory word, and records a firmware image streamed to its own
// updater. Faults are chosen per instance: slow or never-finishing responses,
// a status for the next command of an id, an erase that reports failure after
// erasing, and the flash's own power cut and stuck bits.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "tools/devsim/codec_chip.h"
#include "tools/devsim/i2c_bus.h"

namespace kwsim {

struct CommandChipSpec {
  uint32_t flashId = 0x871F;       // answers command 0x10B
  uint32_t flashBytes = 4u << 20;  // 4 MiB for that id
  uint32_t maxTunnel = 4096;       // the largest tunnel buffer the firmware accepts
  bool bridge = false;             // an I2C bridge answers the start-up probe
  bool spiMemory = true;           // the SPI memory answers the start-up probe
  char name[8] = {'C', 'X', '2', '0', '8', '0', '5', 'A'};
  uint32_t firmware[4] = {2, 1, 0, 7};
  uint32_t memoryWord = 0x00C0FFEE;  // at 0x3F912
  // A CX2070x codec on the bridge's bus at this address (0: none).
  uint8_t secondaryAddress = 0;
  // The serial-number string descriptor the chip keeps (length, type 3, UTF-16LE).
  std::vector<uint8_t> serial = {14, 3, 'C', 0, 'P', 0, '0', 0, '0', 0, '4', 0, '2', 0};
  // Values the query commands answer.
  uint32_t value1CC = 0x15;
  uint32_t pairCD[2] = {0x0A, 0x0B};
  uint32_t statusByte = 0x03;
  uint32_t infoWords[5] = {1, 2, 3, 4, 5};
};

class CommandChip {
 public:
  static constexpr uint8_t kReport = 1;
  static constexpr size_t kReportBytes = 62;  // id, a zero byte, 60 command bytes
  static constexpr uint32_t kModule = 0xB32D2300;
  static constexpr uint32_t kStreamerModule = 0xB72D3300;

  explicit CommandChip(CommandChipSpec spec);

  // An output report as the host wrote it (id first). A report that is not a
  // command is ignored, as the firmware drops it.
  void onOutput(const std::vector<uint8_t>& report);
  // The answer to a get-input-report of `id`: 62 bytes, the response from
  // index 2 (its finished bit clear while the command is still running).
  std::vector<uint8_t> onGetInput(uint8_t id);

  NorFlash& flash() { return flash_; }
  const CommandChipSpec& spec() const { return spec_; }

  // Writes a blank one-partition layout header into block 0, as the chip
  // leaves the factory, so the host finds an SFS on the flash.
  void formatFlash();

  // Faults. Each response finishes only at the n-th poll (0: at once).
  void finishAfterPolls(uint32_t n) { finishAfter_ = n; }
  void neverFinish(bool on) { never_ = on; }
  // The next command with `id` answers `status` (negative) and does nothing.
  void failNext(uint16_t id, int16_t status) { failNext_[id] = status; }
  // Every erase erases its block and then answers -62.
  void eraseReportsFailure(bool on) { eraseFails_ = on; }
  void powerOn() { flash_.powerOn(); }
  // The next `polls` polls after the next command still find the response
  // to the command before it, finished, as a chip that has not yet taken
  // the new command shows.
  void staleResponses(uint32_t polls) { staleNext_ = polls; }
  // Query 0x0CD with 2 answers -1051, as a chip without a second value does.
  void noSecondValue(bool on) { noSecond_ = on; }

  // What the chip's updater received: the five start words, the data words,
  // and whether the end command came.
  const std::vector<uint32_t>& imageStart() const { return imageStart_; }
  const std::vector<uint8_t>& imageData() const { return imageData_; }
  bool imageEnded() const { return imageEnded_; }
  uint32_t streamerResets() const { return streamerResets_; }

  // The serial-number descriptor as committed by the last completed write.
  const std::vector<uint8_t>& serialDescriptor() const { return spec_.serial; }
  bool locked() const { return locked_; }
  uint32_t resets() const { return resets_; }
  // The parameter words of the last command of (module, id) the chip took,
  // empty when none came.
  std::vector<uint32_t> lastParams(uint32_t module, uint16_t id) const;

  uint64_t commands() const { return commands_; }
  uint64_t polls() const { return polls_; }
  uint32_t tunnel() const { return tunnel_; }

  // The bus behind the I2C bridge, and the codec on it (null without one).
  I2cBus& i2c() { return i2c_; }
  I2cCodec* secondary() { return secondary_.get(); }
  // The words of the last configuration of bridge channel 0 or 1.
  const std::vector<uint32_t>& channelSetup(uint32_t channel) const { return channels_[channel & 1].setup; }

 private:
  // Runs one command; the status (0 or negative) and up to 13 response words.
  int16_t run(uint16_t id, uint32_t module, const std::vector<uint32_t>& p, std::vector<uint32_t>& out);
  // The serial number, lock and value commands (the word count of a
  // descriptor piece carries bit 15).
  bool runIdentity(uint16_t id, uint32_t module, const std::vector<uint32_t>& p, bool descriptorPiece,
                   std::vector<uint32_t>& out, int16_t& status);
  bool programPages(uint32_t address, const uint8_t* data, size_t n);
  int16_t runBridge(uint16_t id, const std::vector<uint32_t>& p, std::vector<uint32_t>& out);

  CommandChipSpec spec_;
  NorFlash flash_;
  std::array<uint8_t, 60> response_{};
  uint32_t pollsLeft_ = 0;
  std::array<uint8_t, 60> previous_{};
  uint32_t staleNext_ = 0, staleLeft_ = 0;
  uint32_t finishAfter_ = 0;
  bool never_ = false;
  bool eraseFails_ = false;
  std::map<uint16_t, int16_t> failNext_;
  uint32_t tunnel_ = 0;
  std::vector<uint8_t> writeBuffer_;
  std::vector<uint8_t> readBuffer_;
  size_t readAt_ = 0;
  std::vector<uint32_t> imageStart_;
  std::vector<uint8_t> imageData_;
  bool imageEnded_ = false;
  uint32_t streamerResets_ = 0;
  uint64_t commands_ = 0;
  uint64_t polls_ = 0;

  I2cBus i2c_;
  std::shared_ptr<I2cCodec> secondary_;
  struct Channel {
    std::vector<uint32_t> setup;  // empty until configured
    uint8_t address = 0;
    uint32_t width = 1;
  };
  Channel channels_[2];
  // The transfer set up by 0x009 and the byte the last read fetched.
  bool staged_ = false;
  uint32_t stagedDirection_ = 0, stagedRegister_ = 0;
  uint8_t stagedValue_ = 0;
  int readValue_ = -1;
  std::vector<uint8_t> serialStage_;
  bool serialOpen_ = false;
  bool lockKeyed_ = false;
  bool noSecond_ = false;
  bool locked_ = false;
  uint32_t resets_ = 0;
  std::map<std::pair<uint32_t, uint16_t>, std::vector<uint32_t>> last_;
};

}  // namespace kwsim
