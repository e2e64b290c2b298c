#include "protocol/paired_name_collector.h"

#include <algorithm>
#include <cstring>

#include "platform/win32_error.h"
#include "protocol/report_codecs.h"

namespace KW {

namespace err = kwplat::err;

void PairedDevNameCollector::reset() {
  text_.clear();
  total_ = 0;
  received_ = 0;
  collecting_ = false;
}

std::string PairedDevNameCollector::finish(size_t length) {
  text_.resize(std::min(length, text_.size()));
  std::string name = std::move(text_);
  reset();
  return name;
}

uint32_t PairedDevNameCollector::addPiece(const char* piece, size_t size, std::string& name) {
  constexpr size_t kHeader = 3;
  if (piece == nullptr || size < kHeader || static_cast<unsigned char>(piece[0]) != 0x5B) {
    reset();
    return err::InvalidData;
  }
  const size_t pieceTotal = static_cast<unsigned char>(piece[1]);
  const size_t offset = static_cast<unsigned char>(piece[2]);

  if (collecting_ && offset < received_) {
    name = finish(received_);
    return err::OverrideNoChanges;
  }
  if (!collecting_) {
    // A name starts at its beginning; anything else is a stray piece.
    if (offset != 0) {
      reset();
      return err::InvalidData;
    }
    total_ = pieceTotal;
    text_.assign(total_, '\0');
    received_ = 0;
    collecting_ = true;
  }
  if (offset > total_) {
    reset();
    return err::InvalidData;
  }

  // Bounded by what is left after this piece's own offset, so the copy stays
  // inside the text even when the offset jumps ahead of what has arrived.
  const size_t count = std::min(size - kHeader, total_ - offset);
  if (count != 0) std::memcpy(text_.data() + offset, piece + kHeader, count);
  received_ = offset + count;

  if (received_ < total_) return err::Continue;
  name = finish(total_);
  return err::Success;
}

uint32_t PairedDevNameCollector::writeFollowUp(size_t& needed, char* buffer, size_t size) const {
  return buildPairedDevNameFollowUp(needed, buffer, size, total_, received_);
}

}  // namespace KW
