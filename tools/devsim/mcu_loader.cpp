#include "tools/devsim/mcu_loader.h"

#include <algorithm>

namespace kwsim {

namespace {

constexpr uint8_t kMode = 0x53, kData = 0x54, kCrc = 0x55, kActivate = 0x57, kStatus = 0x58;
constexpr uint8_t kUpdateMode = 0x02;
// Status polls the loader needs to get ready, and to finish an activation.
constexpr int kPollsToReady = 2, kPollsToDone = 3;

uint32_t le32(const std::vector<uint8_t>& r, size_t at) {
  return uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 | uint32_t(r[at + 3]) << 24;
}

}  // namespace

uint16_t crc16Arc(const uint8_t* data, size_t n) {
  uint16_t crc = 0;
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int b = 0; b < 8; ++b) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
  }
  return crc;
}

bool McuLoader::takesSet(const std::vector<uint8_t>& report) const {
  if (report.size() < 2) return false;
  if (report[0] == kMode) return report[1] == kUpdateMode;
  return report[0] == kData || report[0] == kCrc || report[0] == kActivate;
}

bool McuLoader::takesGet(uint8_t id) const { return id == kStatus && status_ != Idle; }

bool McuLoader::count() {
  ++reports_;
  if (cutAt_ != 0 && reports_ >= cutAt_) {
    cutAt_ = 0;
    return false;
  }
  return true;
}

void McuLoader::fail(Error e) {
  // The first fault of a session is the one reported.
  if (status_ == Failed) return;
  status_ = Failed;
  error_ = e;
}

bool McuLoader::onSet(const std::vector<uint8_t>& r) {
  if (!count()) return false;
  if (r.size() < 2 || r[1] != kUpdateMode) return true;  // a report of another mode is ignored
  switch (r[0]) {
    case kMode:
      // A new session: whatever was received before is dropped.
      received_.clear();
      size_ = 0;
      error_ = NoError;
      status_ = Preparing;
      pollsLeft_ = kPollsToReady;
      break;
    case kData: {
      if (status_ != Downloading) {
        fail(NotReady);
        break;
      }
      if (r.size() < 10) {
        fail(BadOffset);
        break;
      }
      const uint32_t size = le32(r, 2), offset = le32(r, 6);
      if (size == 0 || size > kCapacity) {
        fail(TooLarge);
        break;
      }
      if (size_ == 0) size_ = size;
      if (size != size_) {
        fail(SizeChanged);
        break;
      }
      if (offset != received_.size()) {
        fail(BadOffset);
        break;
      }
      // The chunk carries at most 54 bytes; the loader takes what is left of
      // the image from it and ignores the padding.
      const size_t n = std::min<size_t>({54, size_ - received_.size(), r.size() - 10});
      received_.insert(received_.end(), r.begin() + 10, r.begin() + 10 + long(n));
      if (received_.size() == size_) status_ = Downloaded;
      break;
    }
    case kCrc: {
      if (status_ != Downloaded || r.size() < 6) {
        fail(NotReady);
        break;
      }
      const uint32_t sent = le32(r, 2);
      status_ = Verifying;
      if (sent != crc16Arc(received_.data(), received_.size())) fail(BadCrc);
      else status_ = Verified;
      break;
    }
    case kActivate:
      if (status_ != Verified) {
        fail(NotVerified);
        break;
      }
      status_ = Upgrading;
      pollsLeft_ = kPollsToDone;
      break;
    default: break;
  }
  return true;
}

bool McuLoader::onGet(std::vector<uint8_t>& answer) {
  if (!count()) return false;
  if (status_ == Preparing && !neverReady_ && --pollsLeft_ <= 0) status_ = Downloading;
  if (status_ == Upgrading && !stallActivation_ && --pollsLeft_ <= 0) {
    if (failActivation_) {
      fail(ActivationFailed);
    } else {
      // The old image runs until the new one has been copied over completely.
      firmware_ = received_;
      status_ = Done;
    }
  }
  answer = {kStatus, 0, uint8_t(status_), uint8_t(error_)};
  if (corruptAt_ != 0 && reports_ >= corruptAt_) {
    corruptAt_ = 0;
    answer[0] = 0x59;
  }
  if (status_ == Done || status_ == Failed) {
    // The session ends with this answer; the headset answers 0x58 again.
    const Status reported = status_;
    status_ = Idle;
    answer[2] = uint8_t(reported);
  }
  return true;
}

void McuLoader::powerOn() {
  received_.clear();
  size_ = 0;
  status_ = Idle;
  error_ = NoError;
  cutAt_ = 0;
}

bool McuLoader::fault(const std::string& what, uint64_t n) {
  if (what == "cut" && n > 0) cutPowerAt(n);
  else if (what == "never-ready") neverReady(true);
  else if (what == "fail") failActivation(true);
  else if (what == "stall") stallActivation(true);
  else if (what == "corrupt" && n > 0) corruptStatus(n);
  else if (what == "clear") {
    neverReady_ = failActivation_ = stallActivation_ = false;
    cutAt_ = corruptAt_ = 0;
  } else {
    return false;
  }
  return true;
}

}  // namespace kwsim
