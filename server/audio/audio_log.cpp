/*
 * Writes a line to the service log, then hands a copy to the test sink if one is set.
 */
#include "server/audio/audio_log.h"

#include <mutex>

#include "common/log.h"

namespace srv::audiolog {

namespace {
std::mutex gSinkMutex;
Sink gSink;
}  // namespace

void write(uint32_t level, std::u16string_view tag, std::u16string_view text) {
  if (tag.empty()) {
    KW::LogClient line(level);
    line << text;
  } else {
    KW::LogClient line(level, std::u16string(tag));
    line << text;
  }
  // Held during the sink call, so a sink must not call write or setSink itself.
  std::lock_guard lock(gSinkMutex);
  if (gSink) gSink(Line{level, std::u16string(tag), std::u16string(text)});
}

void setSink(Sink sink) {
  std::lock_guard lock(gSinkMutex);
  gSink = std::move(sink);
}

}  // namespace srv::audiolog
