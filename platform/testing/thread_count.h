// Counting this process's threads, for tests that check a component ended
// every thread it started.
#pragma once

#include <dirent.h>

#include <chrono>
#include <cstddef>
#include <thread>

namespace kwtest {

// The threads the kernel lists for this process now.
inline size_t threadCount() {
  size_t n = 0;
  if (DIR* d = ::opendir("/proc/self/task")) {
    while (const dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
    ::closedir(d);
  }
  return n;
}

// A joined thread can stay listed for a moment: join returns once the thread
// has left its code, and the kernel drops the task only after that, which on
// a loaded machine can come well after that. So the count is read again until
// it comes down to `expected` or `within` has passed; the count last read is
// returned, and a thread that really outlived its owner shows. The bound is
// long because a settled count ends the wait at once: only a leaked thread
// waits it out.
inline size_t threadCountSettlingAt(size_t expected,
                                    std::chrono::milliseconds within = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + within;
  size_t n = threadCount();
  while (n > expected && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    n = threadCount();
  }
  return n;
}

}  // namespace kwtest
