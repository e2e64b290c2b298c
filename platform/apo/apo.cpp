/*
 * Implements COM-style audio types in plain C++: media types, the format checks and locking of an
 * audio processing object's base class, an in-memory property store, a one-device endpoint chain
 * and the registry record of a processing object. Questions about formats go through checkFormat,
 * while LockForProcess checks the connections for itself and stores the formats that the getters
 * return. The endpoint chain runs from collection to device, topology and connector, and carries a
 * set of faults down to the topology so that a chosen call fails. Objects made here start with one
 * reference, owned by whoever receives them.
 */
#include "platform/apo/apo.h"

#include <cstring>

namespace kwcom {

namespace {

// Moved by the Counted base of the collection, device, topology and connector objects; a value
// above zero once a caller has released its pointers means some reference is still held. Media
// types are not counted.
std::atomic<int32_t> gLiveEndpointObjects{0};

// Reference counting and QueryInterface for the small objects below.
template <typename Interface>
class SimpleObject : public Interface {
 public:
  SimpleObject(const IID& iid) : iid_(iid) {}  // NOLINT
  // Virtual because Release deletes through this base: Counted's destructor has to run for the
  // live count to fall.
  virtual ~SimpleObject() = default;
  HRESULT QueryInterface(const IID& riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == iid_) {
      *ppv = static_cast<Interface*>(this);
      this->AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    // The result is kept in a local because the object, refs_ included, is gone after the delete.
    const uint32_t n = --refs_;
    if (n == 0) delete this;
    return n;
  }

 private:
  const IID iid_;
  std::atomic<uint32_t> refs_{1};
};

class MediaType final : public SimpleObject<IAudioMediaType> {
 public:
  explicit MediaType(const UNCOMPRESSEDAUDIOFORMAT& f) : SimpleObject(IID_IAudioMediaType), format_(f) {}
  HRESULT GetUncompressedAudioFormat(UNCOMPRESSEDAUDIOFORMAT* out) override {
    if (out == nullptr) return E_POINTER;
    *out = format_;
    return S_OK;
  }

 private:
  const UNCOMPRESSEDAUDIOFORMAT format_;
};

// Counts itself among the live endpoint objects.
struct Counted {
  Counted() { ++gLiveEndpointObjects; }
  ~Counted() { --gLiveEndpointObjects; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
};

class Connector final : public SimpleObject<IConnector>, Counted {
 public:
  Connector() : SimpleObject(makeGuid("E90BBEF6-1B8B-495A-97EF-C8FB7473564A")) {}
};

class Topology final : public SimpleObject<IDeviceTopology>, Counted {
 public:
  explicit Topology(DeviceCollectionFaults f) : SimpleObject(IID_IDeviceTopology), faults_(f) {}
  HRESULT GetConnector(uint32_t index, IConnector** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (failed(faults_.connector)) return faults_.connector;
    if (index != 0) return E_INVALIDARG;
    *out = new Connector;
    return S_OK;
  }

 private:
  const DeviceCollectionFaults faults_;
};

class Device final : public SimpleObject<IMMDevice>, Counted {
 public:
  explicit Device(DeviceCollectionFaults f) : SimpleObject(IID_IMMDevice), faults_(f) {}
  HRESULT Activate(const IID& iid, uint32_t, void*, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (failed(faults_.activate)) return faults_.activate;
    // The topology is the one interface a device hands out here. It is converted to its interface
    // pointer before it becomes a void*, since the caller casts back from void* to exactly that
    // type.
    if (!(iid == IID_IDeviceTopology)) return E_NOINTERFACE;
    *out = static_cast<IDeviceTopology*>(new Topology(faults_));
    return S_OK;
  }

 private:
  const DeviceCollectionFaults faults_;
};

class Collection final : public SimpleObject<IMMDeviceCollection>, Counted {
 public:
  explicit Collection(DeviceCollectionFaults f)
      : SimpleObject(makeGuid("0BD7A1BE-7A1A-44DB-8397-CC5392387B5E")), faults_(f) {}
  HRESULT GetCount(uint32_t* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  HRESULT Item(uint32_t index, IMMDevice** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (failed(faults_.item)) return faults_.item;
    if (index != 0) return E_INVALIDARG;
    *out = new Device(faults_);
    return S_OK;
  }

 private:
  const DeviceCollectionFaults faults_;
};

bool isFloat32(const UNCOMPRESSEDAUDIOFORMAT& f) {
  return f.guidFormatType == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT && f.dwBytesPerSampleContainer == 4 &&
         f.dwValidBitsPerSample == 32;
}

}  // namespace

HRESULT PropVariantClear(PROPVARIANT* value) {
  if (value == nullptr) return E_POINTER;
  // A string is the one kind of value freed here; it must come from CoTaskMemAlloc, as GetValue's
  // copies do. The reset that follows drops the pointer, so clearing twice frees once.
  if (value->vt == VT_LPWSTR) CoTaskMemFree(value->pwszVal);
  *value = PROPVARIANT{};
  return S_OK;
}

uint32_t defaultChannelMask(uint32_t channels) {
  switch (channels) {
    case 1: return 0x4;
    case 2: return kMaskStereo;
    case 6: return kMask51;
    case 8: return kMask71;
    default: return 0;
  }
}

UNCOMPRESSEDAUDIOFORMAT floatFormat(uint32_t channels, float framesPerSecond) {
  return {KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, channels, 4, 32, framesPerSecond, defaultChannelMask(channels)};
}

HRESULT createAudioMediaType(const UNCOMPRESSEDAUDIOFORMAT& format, IAudioMediaType** out) {
  if (out == nullptr) return E_POINTER;
  *out = new MediaType(format);
  return S_OK;
}

// ---- BaseAudioProcessingObject -------------------------------------------------------

BaseAudioProcessingObject::BaseAudioProcessingObject(const APO_REG_PROPERTIES& registration)
    : registration_(registration) {}

HRESULT BaseAudioProcessingObject::GetLatency(HNSTIME* latency) {
  if (latency == nullptr) return E_POINTER;
  *latency = 0;
  return S_OK;
}

HRESULT BaseAudioProcessingObject::GetRegistrationProperties(APO_REG_PROPERTIES** out) {
  if (out == nullptr) return E_POINTER;
  // The caller owns the copy and frees it with CoTaskMemFree; a byte copy is enough only while the
  // record holds no owning members.
  auto* copy = static_cast<APO_REG_PROPERTIES*>(CoTaskMemAlloc(sizeof(APO_REG_PROPERTIES)));
  if (copy == nullptr) return E_OUTOFMEMORY;
  std::memcpy(static_cast<void*>(copy), &registration_, sizeof registration_);
  *out = copy;
  return S_OK;
}

// Answers in three ways: S_OK with the requested type itself, S_FALSE with a newly made
// alternative, or an error with no type. counts must hold at least one entry, and its last entry
// is the fallback. With {1, 2, 6, 8}, a request for 3 channels is answered with 8, while 6
// channels at another rate keep 6 and get kFramesPerSecond.
HRESULT BaseAudioProcessingObject::checkFormat(IAudioMediaType* requested, uint32_t const* counts, size_t countN,
                                               IAudioMediaType** supported) {
  if (requested == nullptr || supported == nullptr) return E_POINTER;
  *supported = nullptr;
  UNCOMPRESSEDAUDIOFORMAT f{};
  if (const HRESULT h = requested->GetUncompressedAudioFormat(&f); failed(h)) return h;
  if (!isFloat32(f)) return APOERR_FORMAT_NOT_SUPPORTED;
  bool countOk = false;
  for (size_t i = 0; i < countN; ++i) countOk = countOk || f.dwSamplesPerFrame == counts[i];
  if (countOk && f.fFramesPerSecond == kFramesPerSecond) {
    // The same object goes back through a second pointer, so it needs a reference of its own for
    // the caller to release.
    requested->AddRef();
    *supported = requested;
    return S_OK;
  }
  const uint32_t channels = countOk ? f.dwSamplesPerFrame : counts[countN - 1];
  if (const HRESULT h = createAudioMediaType(floatFormat(channels, kFramesPerSecond), supported); failed(h)) return h;
  return S_FALSE;
}

HRESULT BaseAudioProcessingObject::IsInputFormatSupported(IAudioMediaType*, IAudioMediaType* requested,
                                                          IAudioMediaType** supported) {
  static constexpr uint32_t counts[] = {1, 2, 6, 8};
  return checkFormat(requested, counts, 4, supported);
}

HRESULT BaseAudioProcessingObject::IsOutputFormatSupported(IAudioMediaType*, IAudioMediaType* requested,
                                                           IAudioMediaType** supported) {
  static constexpr uint32_t counts[] = {2};
  return checkFormat(requested, counts, 1, supported);
}

HRESULT BaseAudioProcessingObject::GetInputChannelCount(uint32_t* count) {
  if (count == nullptr) return E_POINTER;
  std::lock_guard l(baseLock_);
  *count = inputFormat_.dwSamplesPerFrame;
  return S_OK;
}

// Every check comes before the first assignment to a member, so a refused call leaves the formats,
// frame limit and lock state as they were. baseLock_ is held throughout, including the calls into
// each connection's pFormat, so those must not call back into a method here that takes it.
HRESULT BaseAudioProcessingObject::LockForProcess(uint32_t numIn, APO_CONNECTION_DESCRIPTOR** in, uint32_t numOut,
                                                  APO_CONNECTION_DESCRIPTOR** out) {
  std::lock_guard l(baseLock_);
  if (locked_) return APOERR_APO_LOCKED;
  if (in == nullptr || out == nullptr) return E_POINTER;
  if (numIn < registration_.u32MinInputConnections || numIn > registration_.u32MaxInputConnections ||
      numOut < registration_.u32MinOutputConnections || numOut > registration_.u32MaxOutputConnections)
    return APOERR_NUM_CONNECTIONS_INVALID;
  UNCOMPRESSEDAUDIOFORMAT first[2]{};
  for (uint32_t side = 0; side < 2; ++side) {
    APO_CONNECTION_DESCRIPTOR** list = side == 0 ? in : out;
    const uint32_t n = side == 0 ? numIn : numOut;
    for (uint32_t i = 0; i < n; ++i) {
      if (list[i] == nullptr || list[i]->pFormat == nullptr) return E_POINTER;
      UNCOMPRESSEDAUDIOFORMAT f{};
      if (const HRESULT h = list[i]->pFormat->GetUncompressedAudioFormat(&f); failed(h)) return h;
      if (!isFloat32(f) || f.fFramesPerSecond != kFramesPerSecond || f.dwSamplesPerFrame == 0)
        return APOERR_FORMAT_NOT_SUPPORTED;
      // Each connection is validated, but the first one alone represents its side in the
      // comparisons below and in the stored format.
      if (i == 0) first[side] = f;
    }
  }
  if ((registration_.Flags & APO_FLAG_FRAMESPERSECOND_MUST_MATCH) &&
      first[0].fFramesPerSecond != first[1].fFramesPerSecond)
    return APOERR_FORMAT_NOT_SUPPORTED;
  // With the flag set, 6 channels in and 2 out are refused; without it that pair gets past this
  // check.
  if ((registration_.Flags & APO_FLAG_SAMPLESPERFRAME_MUST_MATCH) &&
      first[0].dwSamplesPerFrame != first[1].dwSamplesPerFrame)
    return APOERR_FORMAT_NOT_SUPPORTED;
  // An output buffer may be larger than the input's but not smaller: 480 frames in and 512 out
  // pass, 512 in and 480 out do not.
  if (out[0]->u32MaxFrameCount < in[0]->u32MaxFrameCount) return APOERR_INVALID_OUTPUT_MAXFRAMECOUNT;
  inputFormat_ = first[0];
  outputFormat_ = first[1];
  maxFrames_ = in[0]->u32MaxFrameCount;
  locked_ = true;
  return S_OK;
}

HRESULT BaseAudioProcessingObject::UnlockForProcess() {
  std::lock_guard l(baseLock_);
  if (!locked_) return APOERR_ALREADY_UNLOCKED;
  locked_ = false;
  return S_OK;
}

UNCOMPRESSEDAUDIOFORMAT BaseAudioProcessingObject::lockedInputFormat() const {
  std::lock_guard l(const_cast<std::mutex&>(baseLock_));
  return inputFormat_;
}

UNCOMPRESSEDAUDIOFORMAT BaseAudioProcessingObject::lockedOutputFormat() const {
  std::lock_guard l(const_cast<std::mutex&>(baseLock_));
  return outputFormat_;
}

// ---- endpoint objects -----------------------------------------------------------------

MemoryPropertyStore* MemoryPropertyStore::create() { return new MemoryPropertyStore; }

void MemoryPropertyStore::set(const PROPERTYKEY& key, std::u16string value) {
  std::lock_guard l(lock_);
  // A key is replaced in place, so it occurs once and GetValue's first match is its current value.
  for (auto& kv : values_)
    if (kv.first == key) {
      kv.second = std::move(value);
      return;
    }
  values_.emplace_back(key, std::move(value));
}

HRESULT MemoryPropertyStore::QueryInterface(const IID& riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IPropertyStore) {
    *ppv = static_cast<IPropertyStore*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

uint32_t MemoryPropertyStore::Release() {
  const uint32_t n = --refs_;
  if (n == 0) delete this;
  return n;
}

HRESULT MemoryPropertyStore::GetValue(const PROPERTYKEY& key, PROPVARIANT* value) {
  if (value == nullptr) return E_POINTER;
  *value = PROPVARIANT{};
  if (failed(failure_.load())) return failure_.load();
  std::lock_guard l(lock_);
  for (const auto& kv : values_) {
    if (!(kv.first == key)) continue;
    // The text is copied with its terminator, so the caller's value outlives later set calls; the
    // caller frees it through PropVariantClear. A text of two characters takes (2 + 1) * 2 = 6
    // bytes.
    auto* p = static_cast<char16_t*>(CoTaskMemAlloc((kv.second.size() + 1) * sizeof(char16_t)));
    if (p == nullptr) return E_OUTOFMEMORY;
    std::memcpy(p, kv.second.c_str(), (kv.second.size() + 1) * sizeof(char16_t));
    value->vt = VT_LPWSTR;
    value->pwszVal = p;
    return S_OK;
  }
  // An unknown key is not an error: the caller gets S_OK and an empty value, so it must look at vt
  // before using pwszVal.
  return S_OK;
}

IMMDeviceCollection* createDeviceCollection(DeviceCollectionFaults faults) { return new Collection(faults); }

int32_t liveEndpointObjects() { return gLiveEndpointObjects.load(); }

}  // namespace kwcom

#include "platform/registry/registry.h"

namespace kwcom {

namespace {

// Bytes go low first whatever the host's own order: 0x01020304 is stored as 04 03 02 01.
uint32_t setDword(kwplat::reg::Key key, std::u16string_view name, uint32_t v) {
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                  static_cast<uint8_t>(v >> 24)};
  return kwplat::reg::setValue(key, name, kwplat::reg::RegDword, b, 4);
}

// Stores UTF-16 low byte first with a two-byte terminator counted in the size: "AB" becomes 41 00
// 42 00 00 00, six bytes.
uint32_t setText(kwplat::reg::Key key, std::u16string_view name, std::u16string_view text) {
  std::vector<uint8_t> b;
  for (char16_t c : text) {
    b.push_back(static_cast<uint8_t>(c & 0xFF));
    b.push_back(static_cast<uint8_t>(c >> 8));
  }
  b.push_back(0);
  b.push_back(0);
  return kwplat::reg::setValue(key, name, kwplat::reg::RegSz, b.data(), static_cast<uint32_t>(b.size()));
}

}  // namespace

std::u16string apoRegistrationKeyPath(const CLSID& clsid) {
  return u"SOFTWARE\\Classes\\AudioEngine\\AudioProcessingObjects\\" + guidText(clsid);
}

HRESULT RegisterAPO(const APO_REG_PROPERTIES& p) {
  namespace reg = kwplat::reg;
  reg::Key key = reg::NullKey;
  uint32_t rc = reg::createKey(reg::LocalMachine, apoRegistrationKeyPath(p.clsid),
                               reg::KeySetValue | reg::KeyCreateSubKey | reg::KeyWow64_64Key, &key);
  // From here the first failing write sticks in rc and the later ones are skipped, while the key
  // is still closed.
  if (rc == 0) {
    rc = setText(key, u"FriendlyName", p.szFriendlyName);
    if (rc == 0) rc = setText(key, u"Copyright", p.szCopyrightInfo);
    const std::pair<const char16_t*, uint32_t> numbers[] = {
        {u"MajorVersion", p.u32MajorVersion},
        {u"MinorVersion", p.u32MinorVersion},
        {u"Flags", p.Flags},
        {u"MinInputConnections", p.u32MinInputConnections},
        {u"MaxInputConnections", p.u32MaxInputConnections},
        {u"MinOutputConnections", p.u32MinOutputConnections},
        {u"MaxOutputConnections", p.u32MaxOutputConnections},
        {u"MaxInstances", p.u32MaxInstances},
        {u"NumAPOInterfaces", p.u32NumAPOInterfaces},
    };
    for (const auto& [name, value] : numbers)
      if (rc == 0) rc = setDword(key, name, value);
    // The record holds one interface id; a larger count would read past it.
    if (rc == 0 && p.u32NumAPOInterfaces >= 1) rc = setText(key, u"APOInterface0", guidText(p.iidAPOInterfaceList[0]));
    reg::closeKey(key);
  }
  // A half-written record is removed whole. The removal's own result is dropped so the caller sees
  // the error that caused it.
  if (rc) {
    (void)UnregisterAPO(p.clsid);
    return hresultFromWin32(rc);
  }
  return S_OK;
}

HRESULT UnregisterAPO(const CLSID& clsid) {
  const uint32_t rc = kwplat::reg::deleteTree(kwplat::reg::LocalMachine, apoRegistrationKeyPath(clsid));
  if (rc == 0) (void)kwplat::reg::deleteKey(kwplat::reg::LocalMachine, apoRegistrationKeyPath(clsid));
  // Code 2 is the Windows error for a file or key not found: a key already absent counts as
  // removed, so removal can be repeated.
  return rc == 0 || rc == 2 ? S_OK : hresultFromWin32(rc);
}

}  // namespace kwcom
