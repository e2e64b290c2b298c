/*
 * Takes the thread id once per thread and asks for the process id on each call.
 */
#include "platform/ids.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace kwplat {

uint32_t currentThreadId() {
  thread_local const uint32_t id = static_cast<uint32_t>(::gettid());
  return id;
}

uint32_t currentProcessId() { return static_cast<uint32_t>(::getpid()); }

}  // namespace kwplat
