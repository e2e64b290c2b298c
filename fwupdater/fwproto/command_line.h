// Texts written like a Windows command line: the update request that the
// desktop program sends to the updater and every reply that comes back. Both
// programs split and quote them with these functions, so that what one side
// writes the other reads back unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fwproto {

// Splits with the rules of the Windows command-line splitter: blanks and tabs
// separate words; a double quote starts or ends a quoted run; 2n backslashes
// before a quote give n backslashes (and the quote acts), 2n+1 give n and a
// literal quote; other backslashes are literal; two quotes inside a quoted run
// give one literal quote. The first word ends at the first blank, or, when it
// starts with a quote, at the next quote, without any escapes. False for an
// empty text.
bool splitWindowsCommandLine(std::u16string_view text, std::vector<std::u16string>& words);

// The value as one quoted word that splitWindowsCommandLine gives back exactly:
// quotes are escaped and backslashes doubled where they precede a quote or the
// closing quote.
std::u16string quoteCommandLineValue(std::u16string_view value);

// Reads like the C library's wcstol in base 10: leading blanks, a sign, then
// digits up to the first other character. False for an empty value or one out
// of the signed 32-bit range; a value without digits reads as 0.
bool readDecimal(std::u16string_view text, int32_t& out);

// ASCII case-insensitive comparison of option names.
bool sameOption(std::u16string_view a, std::u16string_view b);

}  // namespace fwproto
