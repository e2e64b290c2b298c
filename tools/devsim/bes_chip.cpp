/*
 * Answers a serial download session as a small state machine. onBytes cuts the stream into frames
 * and numbers them; take applies the faults due at that number and otherwise hands the frame to
 * answer, which checks it against phase_ and builds the reply. A session runs from sync through
 * sending the programmer, running it, sending the burn data and ending the burn. Both images are
 * collected in incoming_, and firmware_ is replaced only when a burn ends with the announced size
 * and CRC.
 */
#include "tools/devsim/bes_chip.h"

#include <algorithm>
#include <cstring>

namespace kwsim {

namespace {

constexpr char kProgrammerMarker[] = "BESPROG2300\n";

}  // namespace

BesChip::BesChip() : firmware_(8192) {
  for (size_t i = 0; i < firmware_.size(); ++i) firmware_[i] = uint8_t(i * 13 + 5);
  firmware_[0] = 10;
  firmware_[1] = 11;
  firmware_[2] = 12;
}

// The firmware, the frame count, armed faults and held frames are kept. A new sync is needed
// before anything else is accepted.
void BesChip::powerOn() {
  reader_ = besdl::FrameReader{};
  incoming_.clear();
  phase_ = Phase::Idle;
}

bool BesChip::fault(const std::string& what, uint64_t n) {
  if (what == "clear") {
    // Frames still held are dropped unanswered here, unlike in release.
    cutAt_ = stallAt_ = garbleAt_ = refuseAt_ = holdAt_ = 0;
    held_.clear();
    return true;
  }
  if (n == 0) return false;
  // Frame numbers are absolute: after 5 frames, "cut 2" hits frame 7.
  const uint64_t at = frames_ + n;
  if (what == "cut") cutAt_ = at;
  else if (what == "stall") stallAt_ = at;
  else if (what == "garble") garbleAt_ = at;
  else if (what == "refuse") refuseAt_ = at;
  else if (what == "hold") holdAt_ = at;
  else return false;
  return true;
}

BesChip::Output BesChip::onBytes(const uint8_t* data, size_t n) {
  Output out;
  reader_.feed(data, n);
  besdl::Frame f;
  while (reader_.next(f)) {
    ++frames_;
    if (holdAt_ && frames_ >= holdAt_) {
      // The number is kept with the frame so that a fault armed for it still hits it on release.
      held_.emplace_back(std::move(f), frames_);
      continue;
    }
    if (!take(f, frames_, out)) break;
  }
  return out;
}

BesChip::Output BesChip::release() {
  Output out;
  // The hold ends before the replay, so frames arriving later are answered directly. If a held
  // frame cuts the power or resets the chip, those behind it are discarded.
  holdAt_ = 0;
  auto held = std::move(held_);
  held_.clear();
  for (const auto& [f, n] : held)
    if (!take(f, n, out)) break;
  return out;
}

bool BesChip::take(const besdl::Frame& f, uint64_t n, Output& out) {
  if (cutAt_ && n == cutAt_) {
    cutAt_ = 0;
    out.powerCut = true;
    return false;
  }
  // A stalled frame does not reach answer, so it leaves the session as it was; true lets the
  // following frames be looked at.
  if (stallAt_ && n >= stallAt_) return true;
  std::vector<uint8_t> a;
  if (refuseAt_ && n == refuseAt_) {
    // The refusal is built without calling answer, so the session does not move and the host can
    // send the same frame again.
    refuseAt_ = 0;
    std::vector<uint8_t> refusal = {f.type, besdl::OutOfOrder};
    refusal.insert(refusal.end(), f.payload.begin(), f.payload.begin() + long(std::min<size_t>(4, f.payload.size())));
    a = besdl::encode(besdl::Nak, refusal);
  } else {
    a = answer(f, out.reset);
  }
  if (garbleAt_ && n == garbleAt_) {
    garbleAt_ = 0;
    // The frame has already taken effect and only its reply is spoiled. A host that repeats it
    // meets the repeat checks in answer.
    a[a.size() / 2] ^= 0x5A;
  }
  out.bytes.insert(out.bytes.end(), a.begin(), a.end());
  return !out.reset;
}

std::vector<uint8_t> BesChip::answer(const besdl::Frame& f, bool& reset) {
  const std::vector<uint8_t>& p = f.payload;
  // An answer names the frame it answers: its type and its first four bytes.
  auto reply = [&](uint8_t type, uint8_t status) {
    std::vector<uint8_t> a = {f.type, status};
    a.insert(a.end(), p.begin(), p.begin() + long(std::min<size_t>(4, p.size())));
    return besdl::encode(type, a);
  };
  auto ack = [&] { return reply(besdl::Ack, besdl::Ok); };
  auto nak = [&](uint8_t status) { return reply(besdl::Nak, status); };
  switch (f.type) {
    case besdl::Sync:
      // A sync starts over, whatever came before.
      incoming_.clear();
      phase_ = Phase::Synced;
      return ack();
    case besdl::ProgrammerStart:
    case besdl::BurnStart: {
      const bool burn = f.type == besdl::BurnStart;
      // The same start again, before any data: its answer was lost.
      if (phase_ == (burn ? Phase::Burning : Phase::Programmer) && incoming_.empty() && p.size() == 8 &&
          besdl::getU32(p.data()) == announcedSize_ && besdl::getU32(p.data() + 4) == announcedCrc_)
        return ack();
      if (phase_ != (burn ? Phase::ProgrammerRuns : Phase::Synced) || p.size() != 8) return nak(besdl::OutOfOrder);
      announcedSize_ = besdl::getU32(p.data());
      announcedCrc_ = besdl::getU32(p.data() + 4);
      // The phase has not changed yet, so the host may announce another size without a new sync.
      if (announcedSize_ == 0 || announcedSize_ > kFlashBytes) return nak(besdl::TooLarge);
      incoming_.clear();
      // Data frames carry at least one byte, so a last length of 0 cannot match one as a repeat.
      lastOffset_ = lastLength_ = 0;
      phase_ = burn ? Phase::Burning : Phase::Programmer;
      return ack();
    }
    case besdl::ProgrammerData:
    case besdl::BurnData: {
      const bool burn = f.type == besdl::BurnData;
      if (phase_ != (burn ? Phase::Burning : Phase::Programmer) || p.size() <= 4) return nak(besdl::OutOfOrder);
      const uint32_t offset = besdl::getU32(p.data());
      // For the repeat check: with 1000 bytes held, the last 400 of them at offset 600, the same
      // frame ends at 1000 again. It is acknowledged without being appended twice.
      const uint32_t length = uint32_t(p.size() - 4);
      // The host lost our answer and sent the same frame again.
      if (length == lastLength_ && offset == lastOffset_ && offset + length == incoming_.size() &&
          std::memcmp(incoming_.data() + offset, p.data() + 4, length) == 0)
        return ack();
      if (offset != incoming_.size()) return nak(besdl::BadOffset);
      if (incoming_.size() + length > announcedSize_) return nak(besdl::TooLarge);
      incoming_.insert(incoming_.end(), p.begin() + 4, p.end());
      lastOffset_ = offset;
      lastLength_ = length;
      return ack();
    }
    case besdl::RunProgrammer: {
      if (phase_ == Phase::ProgrammerRuns) return ack();  // asked again
      const bool whole = phase_ == Phase::Programmer && incoming_.size() == announcedSize_ &&
                         besdl::crc32Of(incoming_) == announcedCrc_;
      // The marker's terminating zero is not part of the image.
      const size_t marker = sizeof kProgrammerMarker - 1;
      if (!whole || incoming_.size() < marker || std::memcmp(incoming_.data(), kProgrammerMarker, marker) != 0) {
        // Any failed check sends the session back to Synced, so the host has to start the
        // programmer again from its start frame.
        phase_ = Phase::Synced;
        return nak(besdl::BadImage);
      }
      phase_ = Phase::ProgrammerRuns;
      return ack();
    }
    case besdl::BurnEnd: {
      // After a finished burn the phase is already ProgrammerRuns; equal images show that this end
      // was carried out before.
      if (phase_ == Phase::ProgrammerRuns && !incoming_.empty() && firmware_ == incoming_) return ack();  // asked again
      if (phase_ != Phase::Burning) return nak(besdl::OutOfOrder);
      // Set before the check so that after a bad image the host can begin another burn without
      // sending the programmer again. The old firmware stays in place.
      phase_ = Phase::ProgrammerRuns;
      if (incoming_.size() != announcedSize_ || besdl::crc32Of(incoming_) != announcedCrc_) return nak(besdl::BadImage);
      firmware_ = incoming_;
      return ack();
    }
    case besdl::Reset:
      if (phase_ == Phase::Idle) return nak(besdl::OutOfOrder);
      // Only a request: the acknowledgement still goes out, and the caller restarts the chip with
      // powerOn.
      reset = true;
      return ack();
    default: return nak(besdl::OutOfOrder);
  }
}

}  // namespace kwsim
