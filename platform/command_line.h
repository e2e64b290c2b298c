// Command lines written the Windows way: the desktop program's update request
// and the updater's replies, and the external commands the service starts.
// Every side splits and quotes them here, so what one writes the other reads
// back unchanged, and a program is started from its argument vector, never by
// a shell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kwplat {

// Splits arguments with the rules of the Windows command-line splitter: blanks
// and tabs separate words; a double quote starts or ends a quoted run; 2n
// backslashes before a quote give n backslashes (and the quote acts), 2n+1 give
// n and a literal quote; other backslashes are literal; two quotes inside a
// quoted run give one literal quote.
std::vector<std::u16string> splitCommandLineArguments(std::u16string_view text);

// A whole command line: the first word is the program name, which ends at the
// first blank, or, when it starts with a quote, at the next quote, without any
// escapes; the rest are arguments as above. False for an empty text. With
// `quoted`, each word's entry says whether a double quote grouped any part of
// it: such a word was written as a value and is never an option.
bool splitWindowsCommandLine(std::u16string_view text, std::vector<std::u16string>& words,
                             std::vector<bool>* quoted = nullptr);

// The value as one quoted word that the splitters give back exactly: quotes
// are escaped and backslashes doubled where they precede a quote or the
// closing quote.
std::u16string quoteCommandLineValue(std::u16string_view value);

}  // namespace kwplat
