// The Bluetooth chip of the Dask and Evrin headsets as its ROM loader answers
// the download library over the serial port (the protocol is in
// platform/vendor/bes_download.h), written from the chip's side: it takes
// frames only in the protocol's order, data only at the offset that follows
// what it has, checks the programmer's marker and both images' size and CRC
// itself, and keeps running its old firmware until a burn has ended with a
// matching CRC. Faults: a power cut at the n-th frame, no answer from the
// n-th frame on, a garbled n-th answer, a refused n-th frame, and a hold: the
// frames from the n-th on wait unanswered until a test releases them, so that
// a burn cannot end before something else has happened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vendor/bes_download.h"

namespace kwsim {

class BesChip {
 public:
  static constexpr uint32_t kFlashBytes = 512 * 1024;

  // Starts with a firmware of its own whose first three bytes (the version
  // the headset reports for its Bluetooth chip) are 10.11.12.
  BesChip();

  struct Output {
    std::vector<uint8_t> bytes;  // to the host
    bool powerCut = false;       // the device leaves the bus now
    bool reset = false;          // the chip restarts into its firmware
  };
  Output onBytes(const uint8_t* data, size_t n);

  const std::vector<uint8_t>& firmware() const { return firmware_; }
  uint64_t frames() const { return frames_; }
  // A restart (power back, or a reset): the loader forgets its session.
  void powerOn();

  // "cut N", "stall N", "garble N", "refuse N", "hold N", "clear".
  bool fault(const std::string& what, uint64_t n);
  // Ends a hold: the held frames are answered now, in their order.
  Output release();

 private:
  std::vector<uint8_t> answer(const besdl::Frame& f, bool& reset);
  // One frame as it arrived as the n-th; false when the device leaves or restarts.
  bool take(const besdl::Frame& f, uint64_t n, Output& out);

  besdl::FrameReader reader_;
  std::vector<uint8_t> firmware_;
  std::vector<uint8_t> incoming_;
  uint32_t announcedSize_ = 0, announcedCrc_ = 0;
  uint32_t lastOffset_ = 0, lastLength_ = 0;
  enum class Phase { Idle, Synced, Programmer, ProgrammerRuns, Burning } phase_ = Phase::Idle;
  uint64_t frames_ = 0;
  uint64_t cutAt_ = 0, stallAt_ = 0, garbleAt_ = 0, refuseAt_ = 0, holdAt_ = 0;
  std::vector<std::pair<besdl::Frame, uint64_t>> held_;
};

}  // namespace kwsim
