// Collects the Bluetooth paired-device name that the headset sends in pieces
// (reports 0x5B: total length, offset of the piece, then the piece's bytes).
//
// Not thread-safe: its owner holds one lock across reset(), addPiece() and the
// follow-up request, so that a piece of an earlier collection cannot slip in
// between a reset and the new request.
//
// The headset is outside input, so every piece is checked against the text it
// writes into: a piece never writes past the announced total, whatever its
// offset and length say, and a piece that does not fit the collection under way
// is refused instead of being stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace KW {

class PairedDevNameCollector {
 public:
  static constexpr size_t kReportSize = 64;

  // Forgets any collection under way (the first request of a name does this).
  void reset();

  // Takes one piece. Results:
  //   0    (Success)            the name is complete and moved into name;
  //   1246 (Continue)           more is expected: ask for the next piece with
  //                             writeFollowUp();
  //   1252 (OverrideNoChanges)  a piece went back behind what had arrived: the
  //                             collection ends early, name holds what arrived;
  //   13   (InvalidData)        the piece is malformed (shorter than 3 bytes, not
  //                             0x5B, an offset beyond the total, or a first
  //                             piece that does not start at 0); the
  //                             collection under way is discarded.
  // After 0 and 1252 the collector is idle again, so a stray piece afterwards
  // cannot deliver a name of its own making. Every result but 0 means the
  // piece should also be passed on as unknown data.
  [[nodiscard]] uint32_t addPiece(const char* piece, size_t size, std::string& name);

  // The follow-up request: 0x5B, total, received (low 8 bits each), then zero
  // bytes up to 64; 87 for a null or short buffer.
  [[nodiscard]] uint32_t writeFollowUp(size_t& needed, char* buffer, size_t size) const;

  size_t total() const { return total_; }
  size_t received() const { return received_; }
  bool collecting() const { return collecting_; }
  const std::string& text() const { return text_; }

 private:
  std::string finish(size_t length);

  std::string text_;
  size_t total_ = 0;
  size_t received_ = 0;
  bool collecting_ = false;
};

}  // namespace KW
