#include "apo/src/brandle_module.h"

#include <atomic>

#include "apo/src/brandle.h"
#include "platform/apo/apo.h"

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
  return S_OK;
}

HRESULT unregisterServer() {
  Velmora::DebugLog(u"Brandle") << "->DllUnregisterServer()";
  (void)unregisterInprocServer(CLSID_Brandle);
  return UnregisterAPO(CLSID_Brandle);
}

}  // namespace brandle
