// A headset's microcontroller as its update loader behaves towards the host,
// written from the chip's side: it takes the update-mode report, reports its
// state in the status report, accepts the image only in order and with the
// same size in every chunk, checks the CRC-16/ARC of what it received, and
// makes the new image its running firmware only when activated. Faults are
// chosen per instance: a power cut at the n-th report, a status that never
// says ready, an activation that fails or never ends, a corrupted answer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kwsim {

class McuLoader {
 public:
  // The status values the loader reports.
  enum Status : uint8_t {
    Idle = 0, Preparing = 1, Downloading = 2, Downloaded = 3, Verifying = 4, Verified = 5, Upgrading = 6,
    Done = 7, Failed = 8
  };
  // Error codes that come with Failed.
  enum Error : uint8_t {
    NoError = 0, NotReady = 0x01, BadOffset = 0x02, SizeChanged = 0x03, TooLarge = 0x04, BadCrc = 0x05,
    NotVerified = 0x06, ActivationFailed = 0xFF
  };
  static constexpr uint32_t kCapacity = 256 * 1024;

  explicit McuLoader(std::vector<uint8_t> firmware = {}) : firmware_(std::move(firmware)) {}

  // Whether a feature report of this id belongs to the loader (0x53 only with
  // mode 2, the microcontroller's own update mode; 0x58 only while an update
  // runs, otherwise the headset answers it).
  bool takesSet(const std::vector<uint8_t>& report) const;
  bool takesGet(uint8_t id) const;

  // A set feature report (id first). false when the power went at this report:
  // the caller takes the device off the bus.
  bool onSet(const std::vector<uint8_t>& report);
  // The status answer (58 00 status error), or false at a power cut.
  bool onGet(std::vector<uint8_t>& answer);

  // Power comes back: the loader is idle and runs the firmware it had.
  void powerOn();

  const std::vector<uint8_t>& firmware() const { return firmware_; }
  const std::vector<uint8_t>& received() const { return received_; }
  Status status() const { return status_; }
  uint64_t reports() const { return reports_; }

  // Faults: `n` counts reports from now (1 = the next).
  void cutPowerAt(uint64_t n) { cutAt_ = reports_ + n; }
  void neverReady(bool on) { neverReady_ = on; }
  void failActivation(bool on) { failActivation_ = on; }
  void stallActivation(bool on) { stallActivation_ = on; }
  void corruptStatus(uint64_t n) { corruptAt_ = reports_ + n; }
  // "cut N", "never-ready", "fail", "stall", "corrupt N", "clear"; false for
  // an unknown fault.
  bool fault(const std::string& what, uint64_t n);

 private:
  bool count();  // one more report; false when the power goes now
  void fail(Error e);

  std::vector<uint8_t> firmware_;
  std::vector<uint8_t> received_;
  uint32_t size_ = 0;
  Status status_ = Idle;
  Error error_ = NoError;
  int pollsLeft_ = 0;  // status polls until the next state change
  uint64_t reports_ = 0, cutAt_ = 0, corruptAt_ = 0;
  bool neverReady_ = false, failActivation_ = false, stallActivation_ = false;
};

// CRC-16/ARC as the loader computes it (reflected 0xA001, start 0, no final xor).
uint16_t crc16Arc(const uint8_t* data, size_t n);

}  // namespace kwsim
