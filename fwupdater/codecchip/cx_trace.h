// The library's diagnostic trace. Every step formats one line of at most 200
// characters: a category prefix and the step's text. Lines go to two sinks a
// program may install (trace and error, each a callback with a user value);
// with neither installed a call costs one atomic load and formats nothing,
// which is how the suite runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cxhid::trace {

// Category and action bits of a trace call. The category is the first of
// Warning, Connection, S37, Sfs and Io that is set, else information.
inline constexpr uint32_t Info = 0x00;
inline constexpr uint32_t Error = 0x01;      // formats the calling thread's last system error in
inline constexpr uint32_t KeepError = 0x02;  // with Error: remember that error as the library's last error
inline constexpr uint32_t Connection = 0x04;
inline constexpr uint32_t Io = 0x08;
inline constexpr uint32_t S37 = 0x20;
inline constexpr uint32_t Sfs = 0x40;
inline constexpr uint32_t Warning = 0x80;

// Categories that reach the trace sink: all but report I/O, which would
// drown everything else during a patch.
inline constexpr uint32_t kEnabledMask = 0xE7;
inline constexpr size_t kMaxText = 200;

using Sink = void (*)(void* user, const char* text);

// Installs (or, with nullptr, removes) a sink. Safe from any thread; a line
// being delivered finishes first.
void setTraceSink(Sink sink, void* user);
void setErrorSink(Sink sink, void* user);

// The library's last error as remembered by a call with KeepError (0 until then).
uint32_t lastError();
void clearLastError();

// The prefix of a call's category ("INFO: ", "WARN: ", "CON:  ", "S37:  ",
// "SFS:  ", "IO:   ").
std::string_view prefix(uint32_t flags);

// The prefix followed by the text, cut to kMaxText characters.
std::string formatLine(uint32_t flags, std::string_view text);

// The step's texts in the value forms.
std::string valueText(std::string_view name, long value);                      // "%s: 0x%lX (%ld)"
std::string changeText(std::string_view name, long from, long to);             // "... -> 0x%lX (%ld)"
std::string atText(std::string_view name, long at, long expected, long found);  // "%s: 0x%lX [... => ...]"
std::string textText(std::string_view name, std::string_view text);            // "%s: %s"
std::string textText(std::string_view name, std::u16string_view text);         // "%s: %S"

// The text the error sink gets for a step: the prefix, the system error in
// eight hex digits and the step's text.
std::string errorLine(uint32_t flags, uint32_t systemError, std::string_view text);

// True when a call with these flags has anything to do: a sink is installed,
// or the call remembers an error. Lets callers skip building their texts.
bool wanted(uint32_t flags);

// One step. With Error the calling thread's last system error
// (kwplat::getLastError, which the library sets from the platform's answer
// where a call fails) is formatted in.
void emit(uint32_t flags, std::string_view text);

// Shorthands that build the value forms only when wanted().
void value(uint32_t flags, std::string_view name, long v);
void change(uint32_t flags, std::string_view name, long from, long to);
void at(uint32_t flags, std::string_view name, long address, long expected, long found);
void text(uint32_t flags, std::string_view name, std::string_view t);
void text(uint32_t flags, std::string_view name, std::u16string_view t);

}  // namespace cxhid::trace
