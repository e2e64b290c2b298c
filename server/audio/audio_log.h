// The service log as the audio side writes it, with a seam through which tests
// see each line as it is emitted.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace srv::audiolog {

struct Line {
  uint32_t level = 0;
  std::u16string tag;  // empty: the log's default tag
  std::u16string text;
};

// Writes one line to the service log (an empty tag gives the default tag).
void write(uint32_t level, std::u16string_view tag, std::u16string_view text);

// Tests: every line is also handed to `sink` on the emitting thread.
using Sink = std::function<void(const Line&)>;
void setSink(Sink sink);

}  // namespace srv::audiolog
