// A loaded shared library, bound by file name (dlopen).
#pragma once

#include <cstdint>
#include <string>

namespace kwplat {

// The file name of a module the suite loads by name: "Tamsel" -> "libTamsel.so".
std::string sharedLibraryFileName(const std::string& module);

class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // 0, or ModNotFound with the loader's reason in error().
  [[nodiscard]] uint32_t open(const std::string& path);
  void close();
  bool isOpen() const { return handle_ != nullptr; }

  // The address of an exported symbol, or null.
  void* symbol(const char* name) const;

  template <typename Fn>
  [[nodiscard]] bool bind(const char* name, Fn*& out) const {
    out = reinterpret_cast<Fn*>(symbol(name));
    return out != nullptr;
  }

  const std::string& error() const { return error_; }

  // Keeps the library mapped for the rest of the process, even after close():
  // for a library whose code stays hooked into the process (signal or abort
  // handlers). False when no library is open.
  bool pin();

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace kwplat
