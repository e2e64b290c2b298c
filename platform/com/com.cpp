/*
 * Turns class ids into objects and keeps the registry entries that make this possible. Activation
 * asks the process's class table first, then reads a library path from the registry, loads that
 * library once and gets a factory from its export. The table and the loaded libraries share one
 * lock, which is released before a class getter or factory runs. Registration writes the same keys
 * that the path lookup reads, and sweeping unused libraries drops those that say they can go.
 */
#include "platform/com/com.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/library.h"
#include "platform/registry/registry.h"
#include "platform/text.h"

namespace kwcom {

namespace reg = kwplat::reg;

namespace {

constexpr uint32_t kNotFound = 2;

// Compares raw bytes, so the order is not the numeric one on a little-endian machine. The map
// needs only a consistent order, and GUID's 16 bytes have no padding to disturb it.
struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof a) < 0; }
};

// Both function pointers lead into library, so they may be used only while this entry stays in the
// server list.
struct LoadedServer {
  std::string path;
  kwplat::SharedLibrary library;
  DllGetClassObjectFn getClassObject = nullptr;
  DllCanUnloadNowFn canUnloadNow = nullptr;
};

// lock guards both containers. It is not recursive, so code called with it held must not come back
// into activation.
struct Activation {
  std::mutex lock;
  std::map<GUID, DllGetClassObjectFn, GuidLess> classes;
  std::vector<std::unique_ptr<LoadedServer>> servers;
};

// A function-local static is built on first use, so classes can be registered even while other
// statics are being initialized.
Activation& activation() {
  static Activation a;
  return a;
}

// Stores the text as little-endian UTF-16 with its terminator counted in the size: "Both" becomes
// 10 bytes.
uint32_t writeString(reg::Key key, std::u16string_view name, std::u16string_view text) {
  std::u16string z(text);
  z.push_back(u'\0');
  std::vector<uint8_t> bytes(z.size() * 2);
  for (size_t i = 0; i < z.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(z[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(z[i] >> 8);
  }
  return reg::setValue(key, name, reg::RegSz, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

}  // namespace

std::u16string guidText(const GUID& g) {
  // The text is 38 characters plus the terminator, so 39 of the 40 bytes are used.
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return kwplat::toUtf16(text);
}

bool parseGuid(std::u16string_view text, GUID& out) {
  if (text.size() == 38) {
    if (text.front() != u'{' || text.back() != u'}') return false;
    text = text.substr(1, 36);
  }
  if (text.size() != 36) return false;
  // 36 characters less 4 dashes leave exactly 32 hex digits. out is written only after all have
  // been checked, so a failed parse leaves it unchanged.
  uint8_t nibbles[32];
  size_t n = 0;
  for (size_t i = 0; i < 36; ++i) {
    const char16_t c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != u'-') return false;
      continue;
    }
    if (c >= u'0' && c <= u'9') nibbles[n++] = static_cast<uint8_t>(c - u'0');
    else if (c >= u'a' && c <= u'f') nibbles[n++] = static_cast<uint8_t>(c - u'a' + 10);
    else if (c >= u'A' && c <= u'F') nibbles[n++] = static_cast<uint8_t>(c - u'A' + 10);
    else return false;
  }
  // Joins digits with the highest first: the eight digits D9CC7B25 become 0xD9CC7B25.
  auto field = [&](size_t at, size_t count) {
    uint32_t v = 0;
    for (size_t i = 0; i < count; ++i) v = v << 4 | nibbles[at + i];
    return v;
  };
  out.Data1 = field(0, 8);
  out.Data2 = static_cast<uint16_t>(field(8, 4));
  out.Data3 = static_cast<uint16_t>(field(12, 4));
  for (size_t i = 0; i < 8; ++i) out.Data4[i] = static_cast<uint8_t>(field(16 + 2 * i, 2));
  return true;
}

// malloc(0) may return null; asking for one byte keeps null as a sign of failure only.
void* CoTaskMemAlloc(size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }
void CoTaskMemFree(void* p) { std::free(p); }

HRESULT StringFromCLSID(const CLSID& clsid, char16_t** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  const std::u16string text = guidText(clsid);
  auto* p = static_cast<char16_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(char16_t)));
  if (p == nullptr) return E_OUTOFMEMORY;
  std::memcpy(p, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  *out = p;
  return S_OK;
}

std::u16string classKeyPath(const CLSID& clsid) { return u"SOFTWARE\\Classes\\CLSID\\" + guidText(clsid); }

void registerClass(const CLSID& clsid, DllGetClassObjectFn getter) {
  Activation& a = activation();
  std::lock_guard l(a.lock);
  if (getter == nullptr) a.classes.erase(clsid);
  else a.classes[clsid] = getter;
}

uint32_t inprocServerPath(const CLSID& clsid, std::u16string& path) {
  // Cleared first and filled only after the reads succeed, so path is empty whenever an error is
  // returned.
  path.clear();
  reg::Key key = reg::NullKey;
  if (const uint32_t rc = reg::openKey(reg::LocalMachine, classKeyPath(clsid) + u"\\InprocServer32",
                                       reg::KeyQueryValue | reg::KeyWow64_64Key, &key))
    return rc;
  uint32_t type = 0, size = 0;
  // The first query, without a buffer, gets the size; the second fills a buffer of that size.
  uint32_t rc = reg::queryValue(key, u"", &type, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  if (rc == 0) rc = reg::queryValue(key, u"", &type, bytes.data(), &size);
  reg::closeKey(key);
  if (rc) return rc;
  if (type != reg::RegSz && type != reg::RegExpandSz) return kNotFound;
  // Reads whole 16-bit units up to the first zero, so a value stored without a terminator works
  // too and an odd last byte is ignored.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    if (c == u'\0') break;
    path.push_back(c);
  }
  return path.empty() ? kNotFound : 0;
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, uint32_t /*context*/, const IID& riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  DllGetClassObjectFn getter = nullptr;
  Activation& a = activation();
  {
    // Held only for the lookup, as inprocServerPath does not need it.
    std::lock_guard l(a.lock);
    if (auto it = a.classes.find(clsid); it != a.classes.end()) getter = it->second;
  }
  if (getter == nullptr) {
    std::u16string path16;
    if (inprocServerPath(clsid, path16)) return REGDB_E_CLASSNOTREG;
    const std::string path = kwplat::toUtf8(path16);
    std::lock_guard l(a.lock);
    // Servers are matched by path, not class id, so two classes in one library share one load. The
    // lock is held through the load, so two threads cannot both add the same path.
    for (const auto& s : a.servers)
      if (s->path == path) getter = s->getClassObject;
    if (getter == nullptr) {
      auto server = std::make_unique<LoadedServer>();
      server->path = path;
      if (server->library.open(path) || !server->library.bind("DllGetClassObject", server->getClassObject))
        return CO_E_DLLNOTFOUND;
      (void)server->library.bind("DllCanUnloadNow", server->canUnloadNow);
      getter = server->getClassObject;
      a.servers.push_back(std::move(server));
    }
  }
  IClassFactory* factory = nullptr;
  HRESULT h = getter(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (failed(h)) return h;
  if (factory == nullptr) return E_UNEXPECTED;
  h = factory->CreateInstance(outer, riid, ppv);
  // The factory is needed only for this call, so its reference is dropped whether or not the
  // object was created.
  factory->Release();
  return h;
}

size_t freeUnusedLibraries() {
  Activation& a = activation();
  std::lock_guard l(a.lock);
  for (auto it = a.servers.begin(); it != a.servers.end();) {
    // A server with no DllCanUnloadNow pointer is never dropped. The export is called with the
    // lock held, so it must not activate or register classes.
    if ((*it)->canUnloadNow != nullptr && (*it)->canUnloadNow() == S_OK) it = a.servers.erase(it);
    else ++it;
  }
  return a.servers.size();
}

uint32_t registerInprocServer(const CLSID& clsid, std::u16string_view friendlyName, std::u16string_view modulePath,
                              std::u16string_view threadingModel) {
  const uint32_t access = reg::KeySetValue | reg::KeyCreateSubKey | reg::KeyWow64_64Key;
  reg::Key key = reg::NullKey;
  uint32_t rc = reg::createKey(reg::LocalMachine, classKeyPath(clsid), access, &key);
  if (rc == 0) {
    rc = writeString(key, u"", friendlyName);
    // Closed even when the write failed; rc keeps the write's error.
    reg::closeKey(key);
  }
  if (rc == 0) rc = reg::createKey(reg::LocalMachine, classKeyPath(clsid) + u"\\InprocServer32", access, &key);
  if (rc == 0) {
    rc = writeString(key, u"", modulePath);
    if (rc == 0) rc = writeString(key, u"ThreadingModel", threadingModel);
    reg::closeKey(key);
  }
  // No half registration: a class key without a usable server path would
  // make activation fail later with a misleading error.
  if (rc) (void)unregisterInprocServer(clsid);
  // Returns the error that stopped the registration, not the result of the cleanup.
  return rc;
}

uint32_t unregisterInprocServer(const CLSID& clsid) {
  uint32_t first = 0;
  // The subkey goes before its parent. Both deletions are tried even if the first fails, and a
  // missing key is no error, so this also clears a partial registration.
  for (const std::u16string& k : {classKeyPath(clsid) + u"\\InprocServer32", classKeyPath(clsid)}) {
    const uint32_t rc = reg::deleteKey(reg::LocalMachine, k, reg::KeyWow64_64Key);
    if (rc && rc != kNotFound && first == 0) first = rc;
  }
  return first;
}

}  // namespace kwcom
