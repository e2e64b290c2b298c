// A small in-process server for the activation tests: one class whose objects
// count themselves, and the two exports a host looks up.
#include <atomic>

#include "platform/com/com.h"

using namespace kwcom;

namespace {

constexpr CLSID kClass = makeGuid("5C1E0D2A-7F33-4C8B-9E61-2B7D8F4A9C10");
// Counts live Object instances: the constructor adds one and the destructor takes one away.
std::atomic<int> gObjects{0};
std::atomic<int> gLocks{0};

class Object final : public IUnknown {
 public:
  Object() { ++gObjects; }
  HRESULT QueryInterface(const IID& riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    // The out pointer is set to null before the error is returned, so a refused caller is not left
    // with an old pointer.
    if (!(riid == IID_IUnknown)) return *ppv = nullptr, E_NOINTERFACE;
    AddRef();
    *ppv = static_cast<IUnknown*>(this);
    return S_OK;
  }
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    // The new count is kept in a local because the object may be deleted before the value is
    // returned.
    const uint32_t n = --refs_;
    if (n == 0) delete this;
    return n;
  }

 private:
  // Private, so an Object must live on the heap and end through Release.
  ~Object() { --gObjects; }
  std::atomic<uint32_t> refs_{1};
};

class Factory final : public IClassFactory {
 public:
  HRESULT QueryInterface(const IID& riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (!(riid == IID_IUnknown || riid == IID_IClassFactory)) return *ppv = nullptr, E_NOINTERFACE;
    AddRef();
    *ppv = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    const uint32_t n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  HRESULT CreateInstance(IUnknown* outer, const IID& riid, void** ppv) override {
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* o = new Object;
    // The new object starts with one reference, held here. On success the count goes 1, 2, 1 and
    // the caller keeps the last one; on a refused interface it goes 1, 0 and Release deletes the
    // object.
    const HRESULT h = o->QueryInterface(riid, ppv);
    o->Release();
    return h;
  }
  HRESULT LockServer(int32_t lock) override {
    // Any nonzero value adds a lock and zero takes one away, so calls must be paired.
    gLocks += lock ? 1 : -1;
    return S_OK;
  }

 private:
  ~Factory() = default;
  std::atomic<uint32_t> refs_{1};
};

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID& clsid, const IID& riid,
                                                                            void** ppv) {
  if (!(clsid == kClass)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* f = new Factory;
  const HRESULT h = f->QueryInterface(riid, ppv);
  f->Release();
  return h;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
  return gObjects == 0 && gLocks == 0 ? S_OK : S_FALSE;
}
