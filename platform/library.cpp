#include "platform/library.h"

#include <dlfcn.h>
#include <link.h>

#include <utility>

#include "platform/win32_error.h"

namespace kwplat {

std::string sharedLibraryFileName(const std::string& module) { return "lib" + module + ".so"; }

SharedLibrary::~SharedLibrary() { close(); }

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, nullptr);
    error_ = std::move(other.error_);
  }
  return *this;
}

uint32_t SharedLibrary::open(const std::string& path) {
  close();
  // Local binding keeps each library's own copies of shared code (its own log
  // manager) apart from the host's.
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = ::dlerror();
    error_ = why ? why : "dlopen failed";
    return err::ModNotFound;
  }
  error_.clear();
  return err::Success;
}

void SharedLibrary::close() {
  if (handle_) ::dlclose(handle_);
  handle_ = nullptr;
}

bool SharedLibrary::pin() {
  if (!handle_) return false;
  link_map* map = nullptr;
  if (::dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return false;
  // A second reference marked "no delete" keeps the mapping when every handle closes.
  void* pinned = ::dlopen(map->l_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  if (!pinned) return false;
  ::dlclose(pinned);
  return true;
}

void* SharedLibrary::symbol(const char* name) const {
  if (!handle_) return nullptr;
  return ::dlsym(handle_, name);
}

}  // namespace kwplat
