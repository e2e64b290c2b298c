// The debugger-output channel and the console, as the log lines use them.
//
// Each call is one write(2) of the whole line, so lines from different threads
// never interleave. Text is written as UTF-8.
#pragma once

#include <functional>
#include <string_view>

namespace kwplat {

// Sends one record to the debugger output: standard error, unless a hook is set.
// On standard error a record that does not end its line gets a line end.
void debugOutput(std::u16string_view line);

// Tests capture the debugger output here; an empty function restores standard error.
// The hook is called on the emitting thread.
using DebugOutputHook = std::function<void(std::u16string_view)>;
void setDebugOutputHook(DebugOutputHook hook);

// Writes text to standard output in one call.
void consoleOutput(std::u16string_view text);

// Writes text to standard error in one call, but only when standard error is a
// terminal: a daemon's descriptor 2 may be some other file.
void terminalErrorOutput(std::string_view text);

}  // namespace kwplat
