// A loaded shared library, bound by file name (dlopen).
#pragma once

#include <cstdint>
#include <string>

namespace kwplat {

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

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace kwplat
