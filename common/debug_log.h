// One line to the debugger output, without the log manager: no level, no file,
// nothing to start. Sent in one call when the object is destroyed.
#pragma once

#include <string>

#include "common/text_stream.h"

namespace KW {

// The shape shared by every module's copy; each copy only chooses its prefix.
class DebugLogLine : public TextStream {
 public:
  ~DebugLogLine();

 protected:
  DebugLogLine(const char* prefix, std::u16string_view tag);
};

class DebugLog : public DebugLogLine {
 public:
  explicit DebugLog(std::u16string_view tag = {}) : DebugLogLine("[KW] ", tag) {}
};

}  // namespace KW
