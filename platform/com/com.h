// A minimal COM-style object model for the audio plug-in and its host.
//
// What maps to what on Linux:
// - An interface is a C++ class of pure virtual functions; its slot order is
//   this header's, the same in the plug-in and in every host, since both are
//   built from it (the Windows ABI does not matter here).
// - HRESULT numbers, GUID layout (16 bytes, little-endian fields) and the text
//   form of a class id ("{8-4-4-4-12}", upper case) are the Windows ones.
// - CoTaskMemAlloc/CoTaskMemFree are malloc/free: memory handed across the
//   plug-in boundary is freed with CoTaskMemFree by whoever receives it.
// - Activation (CoCreateInstance) looks a class up first in the process's own
//   class table (registerClass), then under the registry stand-in's
//   HKLM\SOFTWARE\Classes\CLSID\{...}\InprocServer32, whose default value is the
//   path of a shared library exporting DllGetClassObject. A loaded library stays
//   loaded until freeUnusedLibraries finds its DllCanUnloadNow at S_OK.
//
// Every function here is thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kwcom {

using HRESULT = int32_t;

inline constexpr HRESULT hr(uint32_t v) { return static_cast<HRESULT>(v); }
inline constexpr bool succeeded(HRESULT h) { return h >= 0; }
inline constexpr bool failed(HRESULT h) { return h < 0; }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = hr(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = hr(0x80004002);
inline constexpr HRESULT E_POINTER = hr(0x80004003);
inline constexpr HRESULT E_FAIL = hr(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = hr(0x8000FFFF);
inline constexpr HRESULT E_OUTOFMEMORY = hr(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = hr(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = hr(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hr(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = hr(0x80040154);
inline constexpr HRESULT CO_E_DLLNOTFOUND = hr(0x8004F021);

// A Win32 error number as an HRESULT (0 stays S_OK).
inline constexpr HRESULT hresultFromWin32(uint32_t error) {
  return error == 0 ? S_OK : hr((error & 0xFFFFu) | 0x80070000u);
}

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);
using IID = GUID;
using CLSID = GUID;

inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool isEqualGuid(const GUID& a, const GUID& b) { return a == b; }

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
std::u16string guidText(const GUID& g);
// Reads the text form, braces optional, either letter case; false on anything else.
[[nodiscard]] bool parseGuid(std::u16string_view text, GUID& out);
// A GUID from its text form at compile time ("8-4-4-4-12", no braces).
consteval GUID makeGuid(const char (&s)[37]) {
  auto hex = [](char c) -> uint32_t {
    return c >= '0' && c <= '9' ? uint32_t(c - '0') : c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10) : uint32_t(c - 'A' + 10);
  };
  auto field = [&](int at, int digits) {
    uint32_t v = 0;
    for (int i = 0; i < digits; ++i) v = v << 4 | hex(s[at + i]);
    return v;
  };
  GUID g{};
  g.Data1 = field(0, 8);
  g.Data2 = static_cast<uint16_t>(field(9, 4));
  g.Data3 = static_cast<uint16_t>(field(14, 4));
  g.Data4[0] = static_cast<uint8_t>(field(19, 2));
  g.Data4[1] = static_cast<uint8_t>(field(21, 2));
  for (int i = 0; i < 6; ++i) g.Data4[2 + i] = static_cast<uint8_t>(field(24 + 2 * i, 2));
  return g;
}

void* CoTaskMemAlloc(size_t bytes);
void CoTaskMemFree(void* p);

// The class id as text in memory from CoTaskMemAlloc; E_POINTER for a null
// out, E_OUTOFMEMORY.
HRESULT StringFromCLSID(const CLSID& clsid, char16_t** out);

// ---- IUnknown and the class factory -------------------------------------------

inline constexpr IID IID_IUnknown = makeGuid("00000000-0000-0000-C000-000000000046");
inline constexpr IID IID_IClassFactory = makeGuid("00000001-0000-0000-C000-000000000046");
// Never implemented here: the interface a caller may ask for and not get.
inline constexpr IID IID_IDispatch = makeGuid("00020400-0000-0000-C000-000000000046");

class IUnknown {
 public:
  virtual HRESULT QueryInterface(const IID& riid, void** ppv) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;  // objects go away through Release
};

class IClassFactory : public IUnknown {
 public:
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& riid, void** ppv) = 0;
  virtual HRESULT LockServer(int32_t lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// The object-side half of aggregation: the controlling unknown forwards to it.
class INonDelegatingUnknown {
 public:
  virtual HRESULT NonDelegatingQueryInterface(const IID& riid, void** ppv) = 0;
  virtual uint32_t NonDelegatingAddRef() = 0;
  virtual uint32_t NonDelegatingRelease() = 0;

 protected:
  ~INonDelegatingUnknown() = default;
};

// The exports of an in-process server.
using DllGetClassObjectFn = HRESULT (*)(const CLSID& clsid, const IID& riid, void** ppv);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();

// Releases a held interface and clears the pointer.
template <typename T>
void safeRelease(T*& p) {
  if (p != nullptr) {
    p->Release();
    p = nullptr;
  }
}

// ---- Activation --------------------------------------------------------------

inline constexpr uint32_t CLSCTX_INPROC_SERVER = 0x1;
inline constexpr uint32_t CLSCTX_ALL = 0x17;

// A class served by the process itself; replaces an earlier entry. A null
// getter removes the entry.
void registerClass(const CLSID& clsid, DllGetClassObjectFn getter);

// Creates an object of the class: the class table, else the registry stand-in.
// REGDB_E_CLASSNOTREG when neither knows the class, CO_E_DLLNOTFOUND when its
// library cannot be loaded or lacks DllGetClassObject; else the factory's result.
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, uint32_t context, const IID& riid, void** ppv);

// Unloads each library loaded by CoCreateInstance whose DllCanUnloadNow answers
// S_OK. Returns how many stay loaded.
size_t freeUnusedLibraries();

// Writes HKLM\SOFTWARE\Classes\CLSID\{clsid} (default value friendlyName) and
// its InprocServer32 key (default value modulePath, "ThreadingModel" value
// threadingModel), each REG_SZ with its terminating zero. A Win32 error number:
// the first write that failed, after removing what was written.
[[nodiscard]] uint32_t registerInprocServer(const CLSID& clsid, std::u16string_view friendlyName,
                                            std::u16string_view modulePath, std::u16string_view threadingModel);
// Deletes the InprocServer32 key, then the class key. The first error that is
// not "not found".
uint32_t unregisterInprocServer(const CLSID& clsid);
// The InprocServer32 path of a class; 2 when it is not registered.
[[nodiscard]] uint32_t inprocServerPath(const CLSID& clsid, std::u16string& path);

// The key "SOFTWARE\Classes\CLSID\{...}" under HKLM.
std::u16string classKeyPath(const CLSID& clsid);

}  // namespace kwcom
