// Texts written like a Windows command line: the update request that the
// desktop program sends to the updater and every reply that comes back, and
// the readers of their option values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/command_line.h"

namespace fwproto {

// Split and quoted by the platform's splitter, as every other command line.
using kwplat::quoteCommandLineValue;
using kwplat::splitWindowsCommandLine;

// Reads like the C library's wcstol in base 10: leading blanks, a sign, then
// digits up to the first other character. False for an empty value or one out
// of the signed 32-bit range; a value without digits reads as 0.
bool readDecimal(std::u16string_view text, int32_t& out);

// ASCII case-insensitive comparison of option names.
bool sameOption(std::u16string_view a, std::u16string_view b);

}  // namespace fwproto
