#include "apo/src/brandle_module.h"

#include <atomic>
#include <filesystem>
#include <string>

#include "apo/src/brandle.h"
#include "apo/src/zp_sysconfig/sysconfig.h"
#include "apo/src/zp_sysconfig/system_data.h"
#include "platform/apo/apo.h"
#include "platform/registry/registry.h"
#include "platform/text.h"

using namespace kwcom;

namespace brandle {

namespace {

std::atomic<int32_t> gLocks{0};

class ClassFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(const IID& riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppv = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    const uint32_t n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  HRESULT CreateInstance(IUnknown* outer, const IID& riid, void** ppv) override {
    if (outer != nullptr && !(riid == IID_IUnknown)) return E_NOINTERFACE;
    if (ppv == nullptr) return E_POINTER;
    Brandle* object = Brandle::create(outer);
    if (object == nullptr) return E_OUTOFMEMORY;
    const HRESULT h = object->NonDelegatingQueryInterface(riid, ppv);
    object->NonDelegatingRelease();
    return h;
  }
  HRESULT LockServer(int32_t lock) override {
    gLocks += lock ? 1 : -1;
    return S_OK;
  }

 private:
  ~ClassFactory() = default;
  std::atomic<uint32_t> refs_{1};
};

}  // namespace

static std::string dataFolderBeside(const std::u16string& modulePath) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path library(kwplat::toUtf8(modulePath));
  // Installed as <prefix>/bin/libBrandle.so with <prefix>/data, or with the
  // data in a folder of the library's own.
  for (const fs::path& folder : {library.parent_path().parent_path() / "data", library.parent_path() / "data"}) {
    if (fs::is_regular_file(folder / kSystemDataFileName, ec)) {
      const fs::path canonical = fs::canonical(folder, ec);
      return ec ? folder.string() : canonical.string();
    }
  }
  return {};
}

static std::string settleDataFolder(const std::u16string& modulePath) {
  namespace reg = kwplat::reg;
  std::u16string keyPath = kwplat::toUtf16(kZp3dRegistryKey);
  while (!keyPath.empty() && keyPath.back() == u'\\') keyPath.pop_back();
  reg::UniqueKey key;
  std::string folder;
  const uint32_t access = reg::KeyQueryValue | reg::KeySetValue | reg::KeyCreateSubKey | reg::KeyWow64_64Key;
  if (reg::createKey(reg::LocalMachine, keyPath, access, key.put()) == 0) {
    uint32_t type = 0, size = 0;
    if (reg::queryValue(key.get(), u"SettingsDir", &type, nullptr, &size) == 0 && size > 0) {
      // An administrator's choice stays.
      folder = readRegistryString(
          [&](const std::string&, const std::string&, uint32_t& t, std::vector<uint8_t>& data) {
            data.resize(size);
            return reg::queryValue(key.get(), u"SettingsDir", &t, data.data(), &size) == 0;
          },
          kZp3dRegistryKey, "SettingsDir");
    } else if (const std::string beside = dataFolderBeside(modulePath); !beside.empty()) {
      const std::vector<uint8_t> bytes = reg::stringBytes(kwplat::toUtf16(beside));
      if (reg::setValue(key.get(), u"SettingsDir", reg::RegSz, bytes.data(), uint32_t(bytes.size())) == 0)
        folder = beside;
    }
  }
  return missingDataLine(folder);
}

HRESULT getClassObject(const CLSID& clsid, const IID& riid, void** ppv) {
  Velmora::DebugLog(u"Brandle") << "->DllGetClassObject()";
  if (!(clsid == CLSID_Brandle)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new ClassFactory;
  const HRESULT h = factory->QueryInterface(riid, ppv);
  factory->Release();
  return h;
}

HRESULT canUnloadNow() {
  Velmora::DebugLog(u"Brandle") << "->DllCanUnloadNow()";
  return Brandle::instanceCount() == 0 && gLocks.load() == 0 ? S_OK : S_FALSE;
}

int32_t lockCount() { return gLocks.load(); }

HRESULT registerServer(const std::u16string& modulePath) {
  Velmora::DebugLog(u"Brandle") << "->DllRegisterServer()";
  if (const HRESULT h = RegisterAPO(brandleRegistration()); failed(h)) {
    (void)UnregisterAPO(CLSID_Brandle);
    Velmora::DebugLog(u"Brandle") << "Registration Failed";
    return h;
  }
  // A class that the registry does not lead to is no registration: a failed
  // write is reported, not hidden behind S_OK.
  if (const uint32_t rc = registerInprocServer(CLSID_Brandle, u"Brandle", modulePath, u"Both")) {
    (void)UnregisterAPO(CLSID_Brandle);
    Velmora::DebugLog(u"Brandle") << "Registration Failed";
    return hresultFromWin32(rc);
  }
  // The engine finds its data through SettingsDir: unset, it is pointed at the
  // data installed beside the library. The class works without them (it
  // plays the downmix), so a missing folder is told, not a failure.
  if (const std::string line = settleDataFolder(modulePath); !line.empty())
    Velmora::DebugLog(u"Brandle") << line.c_str();
  return S_OK;
}

HRESULT unregisterServer() {
  Velmora::DebugLog(u"Brandle") << "->DllUnregisterServer()";
  (void)unregisterInprocServer(CLSID_Brandle);
  return UnregisterAPO(CLSID_Brandle);
}

}  // namespace brandle
