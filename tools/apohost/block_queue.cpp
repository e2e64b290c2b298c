#include "tools/apohost/block_queue.h"

#include <algorithm>
#include <cstring>

namespace apohost {

BlockQueue::BlockQueue(size_t blockBytes, size_t maxWaiting, size_t largestMaxWaiting)
    : blockBytes_(std::max<size_t>(blockBytes, 1)),
      largest_(std::max<size_t>({maxWaiting, largestMaxWaiting, 1})),
      maxWaiting_(std::max<size_t>(maxWaiting, 1)),
      storage_((largest_ + 2) * blockBytes_) {}

void BlockQueue::setMaxWaiting(size_t maxWaiting) {
  maxWaiting_ = std::clamp<size_t>(maxWaiting, 1, largest_);
  if (whole() > maxWaiting_) skipToNewest();
}

void BlockQueue::append(const void* data, size_t bytes) {
  const auto* from = static_cast<const uint8_t*>(data);
  recorded_ += bytes;
  // In pieces that fit: the backlog beyond maxWaiting blocks is dropped as it
  // arrives, so a long fragment never needs more than the fixed storage.
  while (bytes > 0) {
    const size_t n = std::min(bytes, storage_.size() - used_);
    if (from) {
      std::memcpy(storage_.data() + used_, from, n);
      from += n;
    } else {
      std::memset(storage_.data() + used_, 0, n);
    }
    used_ += n;
    bytes -= n;
    if (whole() > maxWaiting_) skipToNewest();
  }
}

void BlockQueue::pop() {
  if (whole() == 0) return;
  used_ -= blockBytes_;
  std::memmove(storage_.data(), storage_.data() + blockBytes_, used_);
}

void BlockQueue::skipToNewest() {
  if (whole() < 2) return;
  // The newest whole block stays, and the start of the next one after it.
  const size_t drop = whole() - 1;
  used_ -= drop * blockBytes_;
  std::memmove(storage_.data(), storage_.data() + drop * blockBytes_, used_);
  dropped_ += drop;
}

}  // namespace apohost
