// A stand-in for the other vendor's headphone-effects APO, which does not
// exist here: it halves the first two channels into the output, counts the
// calls it gets and fails whichever of them a test asks for. Loaded by the
// plug-in through activation, like the real one.
#include <atomic>
#include <cstring>

#include "platform/apo/apo.h"

using namespace kwcom;

namespace {

// Bits that may be combined: 6 makes both Initialize and LockForProcess fail.
constexpr uint32_t kNoRealtime = 1, kFailInitialize = 2, kFailLock = 4, kFailUnlock = 8;
std::atomic<uint32_t> gFaults{0};
// Live VendorApo objects, raised in the constructor and lowered in the destructor; DllCanUnloadNow
// reads it.
std::atomic<int32_t> gObjects{0};
std::atomic<uint32_t> gCalls[4];  // Initialize, LockForProcess, UnlockForProcess, APOProcess

APO_REG_PROPERTIES reg() {
  APO_REG_PROPERTIES r{};
  r.clsid = makeGuid("8B778F49-83A0-4EE9-896A-ED52903EDF1F");
  r.Flags = APO_FLAG_INPLACE;
  copyText(r.szFriendlyName, u"Vendor stand-in");
  r.u32MinInputConnections = r.u32MaxInputConnections = r.u32MinOutputConnections = r.u32MaxOutputConnections = 1;
  r.u32NumAPOInterfaces = 1;
  r.iidAPOInterfaceList[0] = IID_IAudioProcessingObject;
  return r;
}

class VendorApo final : public BaseAudioProcessingObject {
 public:
  VendorApo() : BaseAudioProcessingObject(reg()) { ++gObjects; }
  HRESULT QueryInterface(const IID& riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    // Each cast selects the base subobject that belongs to the interface; a plain this could point
    // at the wrong vtable.
    if (riid == IID_IUnknown || riid == IID_IAudioProcessingObject) *ppv = static_cast<IAudioProcessingObject*>(this);
    else if (riid == IID_IAudioProcessingObjectConfiguration)
      *ppv = static_cast<IAudioProcessingObjectConfiguration*>(this);
    else if (riid == IID_IAudioProcessingObjectRT && !(gFaults & kNoRealtime))
      *ppv = static_cast<IAudioProcessingObjectRT*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    // The count is kept in a local because no member may be read after delete.
    const uint32_t n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  HRESULT Initialize(uint32_t, uint8_t*) override {
    // Counted before the fault is tested, so failed calls show in the counts too, as in the other
    // methods.
    ++gCalls[0];
    return gFaults & kFailInitialize ? E_FAIL : S_OK;
  }
  HRESULT LockForProcess(uint32_t numIn, APO_CONNECTION_DESCRIPTOR** in, uint32_t numOut,
                         APO_CONNECTION_DESCRIPTOR** out) override {
    ++gCalls[1];
    // Fails before the base class sees the call, so its state stays as it was.
    if (gFaults & kFailLock) return E_FAIL;
    const HRESULT h = BaseAudioProcessingObject::LockForProcess(numIn, in, numOut, out);
    // Read after the base has locked, and kept as the stride with which APOProcess steps through
    // the input.
    channels_ = lockedInputFormat().dwSamplesPerFrame;
    return h;
  }
  HRESULT UnlockForProcess() override {
    ++gCalls[2];
    if (gFaults & kFailUnlock) return E_FAIL;
    return BaseAudioProcessingObject::UnlockForProcess();
  }
  void APOProcess(uint32_t, APO_CONNECTION_PROPERTY** in, uint32_t, APO_CONNECTION_PROPERTY** out) override {
    ++gCalls[3];
    const auto* x = reinterpret_cast<const float*>(in[0]->pBuffer);
    auto* y = reinterpret_cast<float*>(out[0]->pBuffer);
    for (uint32_t i = 0; i < in[0]->u32ValidFrameCount; ++i) {
      // Both samples are read before either is written, so with two or more channels input and
      // output may share a buffer. With 6 channels, frame 1 reads floats 6 and 7 and writes 2 and
      // 3. Mono feeds its one channel to both sides.
      const float l = x[size_t{i} * channels_], r = x[size_t{i} * channels_ + (channels_ > 1 ? 1 : 0)];
      y[2 * size_t{i}] = 0.5f * l;
      y[2 * size_t{i} + 1] = 0.5f * r;
    }
  }

 private:
  // Private, so an object can only live on the heap and end through Release().
  ~VendorApo() { --gObjects; }
  std::atomic<uint32_t> refs_{1};
  uint32_t channels_ = 2;
};

class Factory final : public IClassFactory {
 public:
  HRESULT QueryInterface(const IID& riid, void** ppv) override {
    // The comma expression clears the caller's pointer, then returns E_NOINTERFACE.
    if (!(riid == IID_IUnknown || riid == IID_IClassFactory)) return *ppv = nullptr, E_NOINTERFACE;
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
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
    auto* o = new VendorApo;
    const HRESULT h = o->QueryInterface(riid, ppv);
    // Drops the creation reference. After a successful query the count goes from 2 to 1 and the
    // caller owns the object; after a failed one it goes from 1 to 0 and the object is deleted.
    o->Release();
    return h;
  }
  HRESULT LockServer(int32_t) override { return S_OK; }

 private:
  ~Factory() = default;
  std::atomic<uint32_t> refs_{1};
};

}  // namespace

extern "C" {

// The class id is ignored: any CLSID gets this factory, and the same reference hand-over as in
// CreateInstance applies.
__attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID&, const IID& riid, void** ppv) {
  auto* f = new Factory;
  const HRESULT h = f->QueryInterface(riid, ppv);
  f->Release();
  return h;
}
__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return gObjects == 0 ? S_OK : S_FALSE; }

// Test controls: the faults of the next calls, and the call counts.
__attribute__((visibility("default"))) void vendorStandInSetFaults(uint32_t faults) {
  // Replaces the earlier faults rather than adding to them, so 0 clears them all; the counts
  // restart with each change.
  gFaults = faults;
  for (auto& c : gCalls) c = 0;
}
// The index follows the order of gCalls and must be 0 to 3; 1 gives the LockForProcess calls.
__attribute__((visibility("default"))) uint32_t vendorStandInCalls(int which) { return gCalls[which].load(); }

}  // extern "C"
