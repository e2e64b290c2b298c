// The suite's small C run-time layer, linked into every program (target kwcrt).
//
// It gives the program the two run-time hooks a crash handler takes over: the
// invalid-parameter handler, called by the suite's checked string helpers, and
// the pure-call handler, called by the C++ run time for a pure virtual call.
// The latter must live in the program itself: a definition of
// __cxa_pure_virtual in a library loaded later would never be the one the
// program's vtables use. Libraries reach both setters by name in the program.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

typedef void (*kw_invalid_parameter_handler)(const char16_t* expression,
                                             const char16_t* function, const char16_t* file,
                                             unsigned line, uintptr_t reserved);
typedef void (*kw_purecall_handler)(void);

// Each returns the handler it replaces (null for the run time's default).
kw_invalid_parameter_handler kw_set_invalid_parameter_handler(kw_invalid_parameter_handler h);
kw_purecall_handler kw_set_purecall_handler(kw_purecall_handler h);

// Reports an invalid parameter: the registered handler runs; without one (or
// when it returns) the program prints the report and aborts.
void kw_invalid_parameter(const char16_t* expression, const char16_t* function,
                          const char16_t* file, unsigned line, uintptr_t reserved);

// A checked copy of a zero-terminated UTF-16 string: 0, or an errno value
// (EINVAL, ERANGE) after reporting the invalid parameter; dst gets "" on failure.
int kw_wcscpy_s(char16_t* dst, size_t dstCount, const char16_t* src);

}  // extern "C"
