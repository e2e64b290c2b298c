#include "platform/debug_output.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/text.h"

namespace kwplat {
namespace {

std::mutex& hookLock() {
  static std::mutex m;
  return m;
}

DebugOutputHook& hookSlot() {
  static DebugOutputHook hook;
  return hook;
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

void debugOutput(std::u16string_view line) {
  {
    std::lock_guard lock(hookLock());
    if (hookSlot()) {
      hookSlot()(line);
      return;
    }
  }
  // A debugger shows each record on its own; a console does so only when the
  // record ends its line, and the log manager's copies come without one.
  std::string bytes = toUtf8(line);
  if (bytes.empty() || bytes.back() != '\n') bytes += '\n';
  writeAll(STDERR_FILENO, bytes);
}

void setDebugOutputHook(DebugOutputHook hook) {
  std::lock_guard lock(hookLock());
  hookSlot() = std::move(hook);
}

void consoleOutput(std::u16string_view text) { writeAll(STDOUT_FILENO, toUtf8(text)); }

void terminalErrorOutput(std::string_view text) {
  if (::isatty(STDERR_FILENO)) writeAll(STDERR_FILENO, text);
}

}  // namespace kwplat
