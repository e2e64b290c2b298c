#include "common/debug_log.h"

#include <iomanip>

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/ids.h"

namespace KW {

DebugLogLine::DebugLogLine(const char* prefix, std::u16string_view tag) {
  const kwplat::LocalTime t = kwplat::splitFileTime(kwplat::localFileTime());
  // The zero fill stays set on purpose: numbers streamed later with a width are
  // padded with zeros too, as every existing line of this shape is.
  *this << prefix << '[' << std::setfill('0') << std::setw(2) << t.hour << ':' << std::setw(2)
        << t.minute << ':' << std::setw(2) << t.second << ':' << std::setw(3) << t.millisecond
        << "] [" << std::setw(4) << kwplat::currentThreadId() << "] [" << tag << "] ";
}

DebugLogLine::~DebugLogLine() {
  *this << "\r\n";
  kwplat::debugOutput(text());
}

}  // namespace KW
