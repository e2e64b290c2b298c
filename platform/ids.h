// Process and thread ids as the log lines and the pipe peers see them.
#pragma once

#include <cstdint>

namespace kwplat {

// The kernel's id of the calling thread (gettid), not a pthread handle.
uint32_t currentThreadId();
uint32_t currentProcessId();

}  // namespace kwplat
