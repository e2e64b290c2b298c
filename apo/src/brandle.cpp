/*
 * Turns a mono, stereo, 5.1 or 7.1 stream into sound for two ears, as an audio processing object.
 * Initialize() checks the host's data and builds the engine, LockForProcess() fixes formats and
 * buffer sizes, and APOProcess() renders each buffer by one of three routes: vendor APO, 3D engine
 * or plain downmix. Settings from the service land in one callbacks object shared by the process,
 * and the audio thread copies them out without waiting. Engines for other buffer lengths are built
 * by preparer_ and swapped in between buffers. A fault sets faulted_, and from then on
 * APOProcess() plays the downmix.
 */
#include "apo/src/brandle.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>

#include "apo/src/brandle_diagnostics.h"
#include "apo/src/zp_commondsp/downmix.h"
#include "common/log.h"
#include "platform/text.h"
#include "protocol/data_dispatcher.h"

using namespace kwcom;

namespace {

// Process-wide values shared by every object of the module.
std::atomic<int32_t> gInstances{0};
// Failures counted by countError() over all objects; errorCount() reads it and the constructor
// logs it.
std::atomic<int32_t> gErrors{0};
// Buffers per second at the current length, handed to the timing record: a rate of 48000 with 480
// frames gives 100. Whichever object was last built, locked or given another engine sets it for
// the whole process.
std::atomic<int32_t> gBuffersPerSecond{100};
// Serialises the start and stop of the shared services: a last release
// stopping them while a new first object starts them must not double-create
// or double-delete the callbacks object.
std::mutex gModuleLock;
// Lives from the first object's constructor to the last one's destructor, and is created and
// deleted under gModuleLock.
Brandle::VelmoraCallbacksImpl* gCallbacks = nullptr;
// When set, it replaces ZP3DMagic both in Initialize() and in the function given to the preparer,
// so it must be callable off the host's thread too.
Brandle::EngineFactory gEngineFactory;
KW::DataDispatcher* gDispatcher = nullptr;
std::function<void(const char*)> gFaultHook;

std::u16string address(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return kwplat::toUtf16(text);
}

Velmora::DebugLog debugLine() { return Velmora::DebugLog(u"Brandle"); }

// Checks the mode a host asks for against the six accepted ones. Another, such as the notification
// mode, makes Initialize() fail with E_INVALIDARG.
bool isAllowedMode(const GUID& mode) {
  for (const GUID& g : {AUDIO_SIGNALPROCESSINGMODE_DEFAULT, AUDIO_SIGNALPROCESSINGMODE_RAW,
                        AUDIO_SIGNALPROCESSINGMODE_COMMUNICATIONS, AUDIO_SIGNALPROCESSINGMODE_SPEECH,
                        AUDIO_SIGNALPROCESSINGMODE_MEDIA, AUDIO_SIGNALPROCESSINGMODE_MOVIE})
    if (g == mode) return true;
  return false;
}

APO_REG_PROPERTIES makeRegistration() {
  APO_REG_PROPERTIES r{};
  r.clsid = CLSID_Brandle;
  // Sample rate and bit depth must agree on both sides, but no flag here ties the channel counts
  // together, so 8 channels in and 2 out remain possible.
  r.Flags = APO_FLAG_INPLACE | APO_FLAG_FRAMESPERSECOND_MUST_MATCH | APO_FLAG_BITSPERSAMPLE_MUST_MATCH;
  copyText(r.szFriendlyName, u"Brandle");
  copyText(r.szCopyrightInfo, u"Copyright (c) KAV. Binaural 3D audio for KAV Velmora headsets.");
  r.u32MajorVersion = 0;
  r.u32MinorVersion = 1;
  // One stream in and one out: the processing code works on in[0] and out[0] alone.
  r.u32MinInputConnections = r.u32MaxInputConnections = 1;
  r.u32MinOutputConnections = r.u32MaxOutputConnections = 1;
  r.u32MaxInstances = 0xFFFFFFFF;
  r.u32NumAPOInterfaces = 1;
  r.iidAPOInterfaceList[0] = IID_IAudioProcessingObject;
  return r;
}

// Reads one text property; its result, the text in `out`.
HRESULT readText(IPropertyStore* store, const PROPERTYKEY& key, std::u16string& out) {
  // A host that passed no endpoint store ends here, which makes Initialize() fail with E_POINTER.
  if (store == nullptr) return E_POINTER;
  PROPVARIANT v;
  const HRESULT h = store->GetValue(key, &v);
  if (failed(h)) return h;
  // A value of another type may own memory as well, so it is cleared before the failure is
  // returned.
  if (v.vt != VT_LPWSTR || v.pwszVal == nullptr) {
    PropVariantClear(&v);
    return E_FAIL;
  }
  // Copied first, because PropVariantClear() frees the string that pwszVal points to.
  out = v.pwszVal;
  PropVariantClear(&v);
  return S_OK;
}

}  // namespace

const APO_REG_PROPERTIES& brandleRegistration() {
  // Built once, on first use, even if several threads call at the same time: C++ guarantees that
  // for a local static.
  static const APO_REG_PROPERTIES r = makeRegistration();
  return r;
}

// ---- process-wide ---------------------------------------------------------------------

int32_t Brandle::instanceCount() { return gInstances.load(); }
int32_t Brandle::errorCount() { return gErrors.load(); }
int32_t Brandle::buffersPerSecond() { return gBuffersPerSecond.load(); }
Brandle::VelmoraCallbacksImpl* Brandle::callbacks() { return gCallbacks; }
void Brandle::setEngineFactory(EngineFactory factory) { gEngineFactory = std::move(factory); }
void Brandle::setDispatcher(KW::DataDispatcher* dispatcher) { gDispatcher = dispatcher; }
// Falls back on the shared instance until setDispatcher() gives another. The first constructor
// registers with what this returns and the last destructor detaches from it, so the dispatcher
// must stay the same while objects exist.
KW::DataDispatcher& Brandle::dispatcher() { return gDispatcher ? *gDispatcher : KW::DataDispatcher::instance(); }
void Brandle::setFaultHook(std::function<void(const char*)> hook) { gFaultHook = std::move(hook); }

// False means that target was left as it was: either there is no callbacks object, or pull() found
// its lock taken. The caller then goes on with its previous values.
bool Brandle::pullParameters(ApoParameters& target) {
  VelmoraCallbacksImpl* c = gCallbacks;
  return c != nullptr && c->pull(target);
}

void Brandle::countError() { ++gErrors; }

// ---- construction ----------------------------------------------------------------------

Brandle* Brandle::create(IUnknown* outer) {
  // Running out of memory becomes a null result; other exceptions pass through to the caller.
  try {
    return new Brandle(outer);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

Brandle::Brandle(IUnknown* outer) : BaseAudioProcessingObject(brandleRegistration()) {
  debugLine() << "[" << address(this) << "]->Brandle()";
  {
    std::lock_guard l(gModuleLock);
    // The first object of the process starts the shared services. A second one raises the count to
    // 2 and skips this block, and ~Brandle() stops the services when the count is back at 0.
    if (++gInstances == 1) {
      // startEngine
      (void)brandle::prepareDumps();
      if (gCallbacks == nullptr) {
        gCallbacks = new VelmoraCallbacksImpl;
        debugLine() << "[" << address(this) << "->startEngine()";
        (void)dispatcher().addCallbacks(gCallbacks);
      }
      brandle::timing::reset();
      brandle::timing::start();
      brandle::startFileLog();
    }
  }
  // The public IUnknown methods forward to this pointer, so an aggregate shows one identity to its
  // clients. No reference is taken on outer: COM forbids it, since the two objects would then keep
  // each other alive.
  outerUnknown_ = outer != nullptr ? outer : &ownUnknown_;
  debugLine() << "[" << address(this) << "] Instance counter: " << gInstances.load()
              << " Error counter: " << gErrors.load();
  gBuffersPerSecond.store(static_cast<int32_t>(kSampleRate / framesPerBuffer_));
  KW::LogW() << "<-Brandle()";
}

Brandle::~Brandle() {
  debugLine() << "[" << address(this) << "]->~Brandle()";
  // Stopped before the engines are freed, since it builds new ones and takes over those left in
  // replaced_.
  preparer_.stop();
  replaced_.reset();
  if (initialized_) {
    engine_.reset();
    initialized_ = false;
  }
  {
    std::lock_guard l(gModuleLock);
    if (--gInstances == 0) {
      // stopEngine
      if (gCallbacks != nullptr) {
        debugLine() << "[" << address(this) << "]->stopEngine()";
        // Detached before the delete, or the dispatcher would be left with a pointer to a freed
        // object.
        dispatcher().detachCallbacks(gCallbacks);
        delete gCallbacks;
        gCallbacks = nullptr;
      }
      KW::LogW() << "<-~Brandle()";
      brandle::timing::stop();
      brandle::stopFileLog();
      brandle::unloadDumpLibraries();
    } else {
      KW::LogW() << "<-~Brandle()";
    }
  }
  // Gives back the references that Initialize() took on the host's property stores.
  safeRelease(endpointProperties_);
  safeRelease(systemEffectsProperties_);
}

// ---- IUnknown ---------------------------------------------------------------------------

HRESULT Brandle::QueryInterface(const IID& riid, void** ppv) { return outerUnknown_->QueryInterface(riid, ppv); }
uint32_t Brandle::AddRef() { return outerUnknown_->AddRef(); }
uint32_t Brandle::Release() { return outerUnknown_->Release(); }

// Answers for this object itself, whereas the public QueryInterface() asks the outer unknown. An
// interface not listed sets *ppv to null, as COM requires, and each success leaves the caller one
// reference to release.
HRESULT Brandle::NonDelegatingQueryInterface(const IID& riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IUnknown) *ppv = static_cast<INonDelegatingUnknown*>(this);
  else if (riid == IID_IAudioProcessingObject) *ppv = static_cast<IAudioProcessingObject*>(this);
  else if (riid == IID_IAudioProcessingObjectRT) *ppv = static_cast<IAudioProcessingObjectRT*>(this);
  else if (riid == IID_IAudioProcessingObjectConfiguration)
    *ppv = static_cast<IAudioProcessingObjectConfiguration*>(this);
  else if (riid == IID_IAudioSystemEffects) *ppv = static_cast<IAudioSystemEffects*>(this);
  else {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The IUnknown handed out is the non-delegating one: AddRef through it.
  if (riid == IID_IUnknown) NonDelegatingAddRef();
  else AddRef();
  return S_OK;
}

uint32_t Brandle::NonDelegatingAddRef() { return static_cast<uint32_t>(++refCount_); }

uint32_t Brandle::NonDelegatingRelease() {
  // The new count is kept in n and refCount_ is not read again, because another thread may release
  // in between. The call that brings it to 0 deletes the object, so no member may be touched after
  // that.
  const int32_t n = --refCount_;
  if (n > 0) return static_cast<uint32_t>(n);
  delete this;
  return 0;
}

// ---- guard ------------------------------------------------------------------------------

HRESULT Brandle::guarded(const char* method, const std::function<HRESULT()>& body) {
  // Without dump support the body runs bare, and whatever it throws reaches the caller.
  if (!brandle::dumpsSupported()) {
    if (gFaultHook) gFaultHook(method);
    return body();
  }
  HRESULT result = E_UNEXPECTED;
  // Two layers: the try block turns C++ exceptions into a dump and E_UNEXPECTED, and runGuarded()
  // around it catches signal faults, which a standard catch clause does not see. Both set
  // faulted_, so later buffers take passThrough() and a later lock leaves the engine alone. The
  // hook runs inside both, so a hook that throws is handled like a failing body.
  auto run = [&] {
    try {
      if (gFaultHook) gFaultHook(method);
      result = body();
    } catch (const std::exception& e) {
      faulted_.store(true);
      (void)brandle::writeDump(method, e.what());
      result = E_UNEXPECTED;
    } catch (...) {
      faulted_.store(true);
      (void)brandle::writeDump(method, "unknown exception");
      result = E_UNEXPECTED;
    }
  };
  brandle::SignalFault fault;
  if (!brandle::runGuarded(run, fault)) {
    // The method stopped where it faulted, its frames not unwound: whatever
    // they held stays held, so the engine is not called again.
    faulted_.store(true);
    brandle::logFault(method, fault);
    return E_UNEXPECTED;
  }
  return result;
}

// ---- configuration methods -------------------------------------------------------------

HRESULT Brandle::GetLatency(HNSTIME* latency) {
  KW::LogW() << "->GetLatency()";
  if (latency == nullptr) {
    KW::LogE() << "GetLatency(): input argument is null";
    countError();
    return E_POINTER;
  }
  // A latency is reported just between lock and unlock. At other times the call counts an error
  // and returns APOERR_ALREADY_UNLOCKED.
  if (isLocked()) {
    *latency = kLatency;
    KW::LogW() << "<-GetLatency()";
    return S_OK;
  }
  KW::LogE() << "GetLatency(): APO already unlocked";
  countError();
  return APOERR_ALREADY_UNLOCKED;
}

HRESULT Brandle::Initialize(uint32_t cbDataSize, uint8_t* pbyData) {
  return guarded("Initialize", [&] { return initializeUnguarded(cbDataSize, pbyData); });
}

HRESULT Brandle::initializeUnguarded(uint32_t cbDataSize, uint8_t* pbyData) {
  KW::LogW() << "->Initialize()";
  auto fail = [this](const char* text, HRESULT h) {
    KW::LogE() << text;
    countError();
    return h;
  };
  if (pbyData == nullptr && cbDataSize != 0) return fail("Initialize(): pbyData is nullptr", E_POINTER);
  // Null data with size 0 passes both of these tests and is refused further down, as 0 matches
  // neither structure's size.
  if (pbyData != nullptr && cbDataSize == 0) return fail("Initialize(): cbDataSize is zero", E_INVALIDARG);
  if (initialized_) return fail("Initialize(): APO is already initialized", APOERR_ALREADY_INITIALIZED);

  GUID mode{};
  CLSID apoClass{};
  // Takes references of its own, as the host's pointers need not outlive the call; either may be
  // null. They are kept even if Initialize() fails later on, until the next attempt or the
  // destructor.
  auto takeStores = [this](IPropertyStore* endpoint, IPropertyStore* effects) {
    // A retried Initialize must not leak the references of a failed one.
    safeRelease(endpointProperties_);
    safeRelease(systemEffectsProperties_);
    endpointProperties_ = endpoint;
    systemEffectsProperties_ = effects;
    if (endpointProperties_) endpointProperties_->AddRef();
    if (systemEffectsProperties_) systemEffectsProperties_->AddRef();
  };
  // The size is the one sign of which structure the host passed.
  if (cbDataSize == sizeof(APOInitSystemEffects2)) {
    APOInitSystemEffects2 init;
    // Copied out and not read in place, because a plain byte pointer promises no alignment for the
    // structure.
    std::memcpy(static_cast<void*>(&init), pbyData, sizeof init);
    KW::LogW() << "Info: APOInitSystemEffects2 received";
    takeStores(init.pAPOEndpointProperties, init.pAPOSystemEffectsProperties);
    if (init.pDeviceCollection == nullptr) return fail("Initialize(): pDeviceCollection is nullptr", E_INVALIDARG);
    IMMDevice* device = nullptr;
    IDeviceTopology* topology = nullptr;
    IConnector* connector = nullptr;
    // Walks from device to topology to connector just to prove that the chain can be opened;
    // nothing of it is kept. The text in why belongs to the step that ran last: if Activate()
    // fails, GetConnector() is skipped and the log speaks of the topology.
    HRESULT h = init.pDeviceCollection->Item(init.nSoftwareIoDeviceInCollection, &device);
    const char* why = "Initialize(): can't get audio device pointer";
    if (succeeded(h)) {
      h = device->Activate(IID_IDeviceTopology, CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&topology));
      why = "Initialize(): can't get Topology interface pointer";
    }
    if (succeeded(h)) {
      h = topology->GetConnector(init.nSoftwareIoConnectorIndex, &connector);
      why = "Initialize(): can't get Topology Connector pointer";
    }
    safeRelease(connector);
    safeRelease(topology);
    safeRelease(device);
    if (failed(h)) return fail(why, h);
    mode = init.AudioProcessingMode;
    apoClass = init.APOInit.clsid;
  } else if (cbDataSize == sizeof(APOInitSystemEffects)) {
    APOInitSystemEffects init;
    std::memcpy(static_cast<void*>(&init), pbyData, sizeof init);
    KW::LogW() << "Info: APOInitSystemEffects received";
    takeStores(init.pAPOEndpointProperties, init.pAPOSystemEffectsProperties);
    // This structure carries no mode, so the default one is assumed.
    mode = AUDIO_SIGNALPROCESSINGMODE_DEFAULT;
    apoClass = init.APOInit.clsid;
  } else {
    return fail("Initialize(): invalid APOInitSystemEffects structure", E_INVALIDARG);
  }
  if (!isAllowedMode(mode)) return fail("Initialize(): wrong processing mode", E_INVALIDARG);
  processingMode_ = mode;

  (void)proxy_.create();
  // The vendor APO gets the same bytes as this object. Its failure does not fail Initialize(): the
  // proxy is marked not ready, and processUnguarded() then leaves the proxy route out.
  if (proxy_.ready()) {
    const HRESULT h = proxy_.processing()->Initialize(cbDataSize, pbyData);
    if (failed(h)) {
      Velmora::DebugLog(u"[Brandle]") << "APO Proxy Initialization FAILED Error Code: " << h;
      proxy_.markNotReady();
    }
  } else {
    countError();
  }

  // Needed for the log alone, so a failed conversion is counted and Initialize() goes on.
  // StringFromCLSID() allocates the text, which is why it goes back through CoTaskMemFree().
  char16_t* clsidText = nullptr;
  if (failed(StringFromCLSID(apoClass, &clsidText))) {
    KW::LogE() << "Initialize(): can't convert APO GIUD to guid string";
    countError();
  } else {
    KW::LogW() << "Info: Velmora APO GUID: " << std::u16string_view(clsidText);
    CoTaskMemFree(clsidText);
  }

  // Both texts are required, though they serve different ends: the GUID is just logged, while the
  // friendly name picks the headphone type.
  std::u16string endpointGuid, friendlyName;
  if (const HRESULT h = readText(endpointProperties_, PKEY_AudioEndpoint_GUID, endpointGuid); failed(h))
    return fail("Initialize(): can't read endpoint guid", h);
  KW::LogW() << "Info: endpoint GUID: " << endpointGuid;
  if (const HRESULT h = readText(endpointProperties_, PKEY_Device_FriendlyName, friendlyName); failed(h))
    return fail("Initialize(): can't read endpoint friendly name", h);
  KW::LogW() << "Info: endpoint FriendlyName: " << friendlyName;

  static const struct {
    const char16_t* text;
    uint32_t type;
    const char* line;
  } models[] = {
      {u"KAV Velmora Arvo", kModelArvo, "Info: headphone type is Arvo"},
      {u"KAV Velmora Belk", kModelBelk, "Info: headphone type is Belk"},
      {u"KAV Velmora Cindra", kModelCindra, "Info: headphone type is Cindra"},
      {u"KAV Velmora Dask", kModelDask, "Info: headphone type is Dask"},
      {u"KAV Velmora Evrin", kModelEvrin, "Info: headphone type is Evrin"},
  };
  bool found = false;
  for (const auto& m : models) {
    // A substring is enough, so "Speakers (KAV Velmora Belk)" gives kModelBelk. The first match in
    // table order wins.
    if (friendlyName.find(m.text) == std::u16string::npos) continue;
    headphoneType_ = m.type;
    KW::LogW() << m.line;
    found = true;
    break;
  }
  // Not fatal: headphoneType_ keeps the value it already had.
  if (!found) {
    KW::LogE() << "Initialize(): headphone type is undefined, so keep on living and default to Belk";
    countError();
  }

  try {
    // Constructed but not yet usable: LockForProcess() calls init() once channel count, layout and
    // buffer length are known. Lack of memory leaves engine_ empty and becomes E_FAIL below.
    engine_ = gEngineFactory ? gEngineFactory() : std::make_unique<ZP3DMagic>();
  } catch (const std::bad_alloc&) {
    engine_.reset();
  }
  if (!engine_) return fail("Initialize(): can't create DSP object", E_FAIL);
  // Set last, so a failure above leaves the object open to another Initialize(), while a second
  // call after a success is refused.
  initialized_ = true;
  KW::LogW() << "<-Initialize()";
  return S_OK;
}

HRESULT Brandle::IsInputFormatSupported(IAudioMediaType* opposite, IAudioMediaType* requested,
                                        IAudioMediaType** supported) {
  return guarded("IsInputFormatSupported", [&]() -> HRESULT {
    KW::LogW() << "->IsInputFormatSupported()";
    if (supported == nullptr || requested == nullptr) {
      KW::LogE() << "IsInputFormatSupported(): invalid pointer argument";
      countError();
      return E_POINTER;
    }
    UNCOMPRESSEDAUDIOFORMAT f{};
    // The formats are read for the log alone, and a requested one that cannot be read just leaves
    // those lines out. What the host is told comes from the base class.
    if (succeeded(requested->GetUncompressedAudioFormat(&f))) {
      logFormat("pRequestedInputFormat: ", f);
      UNCOMPRESSEDAUDIOFORMAT preferred{f.guidFormatType, 8, 4, 32, 48000.0f, kMask71};
      UNCOMPRESSEDAUDIOFORMAT o{};
      if (opposite != nullptr && succeeded(opposite->GetUncompressedAudioFormat(&o))) logFormat("pOutputFormat: ", o);
      logFormat("ppSupportedInputFormat: ", preferred);
    }
    const HRESULT h = BaseAudioProcessingObject::IsInputFormatSupported(opposite, requested, supported);
    KW::LogW() << "<-IsInputFormatSupported(), return value: " << h;
    return h;
  });
}

void Brandle::logFormat(const char* name, const UNCOMPRESSEDAUDIOFORMAT& f) const {
  debugLine() << "[" << address(this) << "]" << name << ": Config [" << f.guidFormatType.Data1 << ", "
              << f.dwSamplesPerFrame << ", " << f.dwBytesPerSampleContainer << ", " << f.dwValidBitsPerSample << ", "
              << f.fFramesPerSecond << ", " << f.dwChannelMask << "] ";
}

HRESULT Brandle::LockForProcess(uint32_t numIn, APO_CONNECTION_DESCRIPTOR** in, uint32_t numOut,
                                APO_CONNECTION_DESCRIPTOR** out) {
  return guarded("LockForProcess", [&] { return lockUnguarded(numIn, in, numOut, out); });
}

HRESULT Brandle::lockUnguarded(uint32_t numIn, APO_CONNECTION_DESCRIPTOR** in, uint32_t numOut,
                               APO_CONNECTION_DESCRIPTOR** out) {
  KW::LogW() << "->LockForProcess()";
  auto fail = [this](const char* text, HRESULT h) {
    KW::LogE() << text;
    countError();
    return h;
  };
  if (numIn < 1 || numOut < 1 || in == nullptr || out == nullptr || in[0] == nullptr || out[0] == nullptr ||
      in[0]->pFormat == nullptr || out[0]->pFormat == nullptr)
    return fail("LockForProcess(): GetUncompressedAudioFormat()", E_POINTER);
  // Both formats are read before the base class locks, so a failure here needs no unlock. Once the
  // base lock has succeeded, a failing exit must first call the base UnlockForProcess(), or the
  // object would stay locked after reporting an error.
  if (const HRESULT h = in[0]->pFormat->GetUncompressedAudioFormat(&inputFormat_); failed(h))
    return fail("LockForProcess(): GetUncompressedAudioFormat()", h);
  if (const HRESULT h = out[0]->pFormat->GetUncompressedAudioFormat(&outputFormat_); failed(h))
    return fail("LockForProcess(): second GetUncompressedAudioFormat()", h);
  const HRESULT base = BaseAudioProcessingObject::LockForProcess(numIn, in, numOut, out);
  if (failed(base)) return fail("LockForProcess(): CBaseAudioProcessingObject::LockForProcess()", base);
  KW::LogW() << "CBaseAudioProcessingObject::LockForProcess() successful!";
  inputChannels_ = inputFormat_.dwSamplesPerFrame;
  outputChannels_ = outputFormat_.dwSamplesPerFrame;
  maxFrames_ = in[0]->u32MaxFrameCount;
  // Chooses the engine's layout and the gain for the input samples: 6 channels get kLayout51 and
  // 0.9, so a sample of 0.5 becomes 0.45. Mono takes the stereo layout because it is spread to two
  // channels before a route sees it.
  switch (inputChannels_) {
    case 1: layout_ = kLayoutStereo, inputGain_ = 1.0f, KW::LogW() << "Info: channel configuration is Mono"; break;
    case 2: layout_ = kLayoutStereo, inputGain_ = 1.0f, KW::LogW() << "Info: channel configuration is Stereo"; break;
    case 6: layout_ = kLayout51, inputGain_ = 0.9f, KW::LogW() << "Info: channel configuration is 5.1"; break;
    case 8: layout_ = kLayout71, inputGain_ = 0.9f, KW::LogW() << "Info: channel configuration is 7.1"; break;
    default:
      // Not left locked with a layout the engine cannot render.
      (void)BaseAudioProcessingObject::UnlockForProcess();
      return fail("LockForProcess(): invalid channel configuration", E_FAIL);
  }
  // Every path writes a left and a right ear, and mono is spread to stereo in
  // place in the output buffer: it must hold two channels.
  if (outputChannels_ < 2) {
    (void)BaseAudioProcessingObject::UnlockForProcess();
    return fail("LockForProcess(): invalid channel configuration", E_FAIL);
  }
  KW::LogW() << "InputConnections : " << numIn;
  KW::LogW() << "OutputConnections: " << numOut;
  logFormat("inputFormat: ", inputFormat_);
  logFormat("outputFormat: ", outputFormat_);
  {
    // Room for the crossfade, allocated here so that the audio thread need not. Mono counts as two
    // channels, since it is copied after the spread: 480 frames need 960 floats. Above kSampleRate
    // frames both vectors stay empty, and processUnguarded() then changes route without a
    // crossfade.
    const size_t frames = maxFrames_ <= kSampleRate ? maxFrames_ : 0;
    sourceCopy_.assign(frames * std::max<uint32_t>(inputChannels_, 2), 0.0f);
    previousRoute_.assign(frames * outputChannels_, 0.0f);
    fallbackLimiter_.prepare(kSampleRate);
    // Nothing has played on this connection yet, so its first buffer starts without a crossfade.
    lastRoute_ = Route::None;
  }
  if (engine_ && !faulted_.load()) {
    // Prepared up front for the connection's own period, the length the host
    // delivers; another length is prepared by preparer_, off the audio thread.
    if (maxFrames_ > 0 && maxFrames_ <= kSampleRate) framesPerBuffer_ = maxFrames_;
    gBuffersPerSecond.store(static_cast<int32_t>(kSampleRate / framesPerBuffer_));
    engine_->init(kSampleRate, framesPerBuffer_, outputChannels_, layout_);
    // An engine from the factory that is not a ZP3DMagic fails the cast and skips this notice.
    if (const auto* magic = dynamic_cast<const ZP3DMagic*>(engine_.get()); magic != nullptr && !magic->hasData()) {
      // Without its data the engine plays the downmix whatever the user
      // chose: say so once, plainly, where a user looks.
      ZPSysConfig* config = ZPSysConfig::acquire();
      const std::string line = missingDataLine(config->settingsDir());
      ZPSysConfig::release();
      KW::LogE() << (line.empty() ? "3D sound unavailable: the HRIR data file was refused; playing the stereo downmix"
                                  : line.c_str());
    }
    engine_->setHeadphoneType(headphoneType_);
    // Sent by hand because pull() flags just what differs from parameters_: an orientation taken
    // over before this lock would not be reported again.
    const float* q = parameters_.orientation;
    engine_->setHeadOrientation(q[0], q[1], q[2], q[3]);
    engine_->setBypass(parameters_.bypass3d != 0);
    // Copied into the lambda by value, as it runs on another thread and must not read members that
    // a later lock may change. Bypass and orientation are not set there: renderRoute() sets the
    // first before each engine block, and applyAllParameters() sends the second at the swap.
    const uint32_t channels = outputChannels_, layout = layout_, type = headphoneType_;
    const bool started = preparer_.start([channels, layout, type](uint32_t frames) -> std::unique_ptr<IVelmora3D> {
      std::unique_ptr<IVelmora3D> e = gEngineFactory ? gEngineFactory() : std::make_unique<ZP3DMagic>();
      if (!e || !e->init(kSampleRate, frames, channels, layout)) return nullptr;
      e->setHeadphoneType(type);
      return e;
    });
    // Not fatal: buffers of the prepared length still reach the engine, and other lengths keep
    // playing the downmix.
    if (!started) KW::LogE() << "LockForProcess(): no thread to prepare other buffer lengths";
  }
  if (proxy_.ready()) {
    // Mono reaches the vendor APO spread to stereo in the output buffer (see
    // APOProcess), so it is locked for a stereo input, not for what it would
    // otherwise misread as mono.
    IAudioMediaType* stereo = nullptr;
    APO_CONNECTION_DESCRIPTOR spread{};
    APO_CONNECTION_DESCRIPTOR* spreadList[1] = {&spread};
    APO_CONNECTION_DESCRIPTOR** proxyIn = in;
    if (inputChannels_ == 1 && succeeded(createAudioMediaType(floatFormat(2, inputFormat_.fFramesPerSecond), &stereo))) {
      // Starts from the output descriptor because the spread samples lie in the output buffer;
      // then the format alone is replaced.
      spread = *out[0];
      spread.pFormat = stereo;
      proxyIn = spreadList;
    }
    const HRESULT h = proxy_.configuration()->LockForProcess(numIn, proxyIn, numOut, out);
    safeRelease(stereo);
    // A refusal by the vendor APO does not fail the lock. Nothing makes the proxy ready again,
    // because create() returns early once the vendor object exists, so this object does without it
    // from here on.
    if (failed(h)) {
      proxy_.markNotReady();
      Velmora::DebugLog(u"[Brandle]") << "APO Proxy LockForProcess FAILED Error Code: " << h;
    }
  }
  KW::LogW() << "<-LockForProcess(), return value: " << base;
  return base;
}

HRESULT Brandle::UnlockForProcess() {
  return guarded("UnlockForProcess", [&] { return unlockUnguarded(); });
}

HRESULT Brandle::unlockUnguarded() {
  KW::LogW() << "->UnlockForProcess()";
  (void)BaseAudioProcessingObject::UnlockForProcess();
  // engine_ stays for the next LockForProcess(); just the preparer and the engine waiting to be
  // freed go. The result is S_OK whatever the base class or the vendor APO answers.
  preparer_.stop();
  replaced_.reset();
  if (proxy_.ready()) {
    const HRESULT h = proxy_.configuration()->UnlockForProcess();
    if (failed(h)) {
      proxy_.markNotReady();
      Velmora::DebugLog(u"[Brandle]") << "APO Proxy  UnlockForProcess FAILED Error Code: " << h;
    }
  }
  KW::LogW() << "<-UnlockForProcess()";
  return S_OK;
}

// ---- real-time ----------------------------------------------------------------------------

void Brandle::APOProcess(uint32_t numIn, APO_CONNECTION_PROPERTY** in, uint32_t numOut,
                         APO_CONNECTION_PROPERTY** out) {
  if (numIn < 1 || numOut < 1 || in == nullptr || out == nullptr || in[0] == nullptr || out[0] == nullptr) return;
  // Once a fault is recorded, neither the engine nor the vendor APO is called from here again.
  if (faulted_.load(std::memory_order_relaxed)) return passThrough(in[0], out[0]);
  if (!brandle::dumpsSupported()) {
    if (gFaultHook) gFaultHook("APOProcess");
    return processUnguarded(numIn, in, numOut, out);
  }
  // The dump is written on the audio thread: this is the crash path, and
  // the buffer is lost anyway.
  auto run = [&] {
    try {
      if (gFaultHook) gFaultHook("APOProcess");
      processUnguarded(numIn, in, numOut, out);
    } catch (...) {
      faulted_.store(true);
      (void)brandle::writeDump("APOProcess", "exception");
    }
  };
  brandle::SignalFault fault;
  if (!brandle::runGuarded(run, fault)) {
    faulted_.store(true);
    brandle::logFault("APOProcess", fault);
  }
}

// Clears the maxFrames_ frames the connection was locked for and not the larger count that came
// in, which would run past the buffer. Locked for 480 stereo frames and handed 1000, it zeroes 480
// * 2 = 960 floats.
void Brandle::silenceOverlong(APO_CONNECTION_PROPERTY* out) {
  if (out->pBuffer != 0 && maxFrames_ <= kSampleRate)
    std::fill_n(reinterpret_cast<float*>(out->pBuffer), size_t{maxFrames_} * outputChannels_, 0.0f);
  out->u32BufferFlags = BUFFER_SILENT;
}

void Brandle::passThrough(APO_CONNECTION_PROPERTY* in, APO_CONNECTION_PROPERTY* out) {
  out->u32ValidFrameCount = in->u32ValidFrameCount;
  const uint32_t frames = in->u32ValidFrameCount;
  if (frames > maxFrames_) return silenceOverlong(out);
  if (frames == 0 || in->pBuffer == 0 || out->pBuffer == 0 || outputChannels_ < 2) {
    out->u32BufferFlags = BUFFER_SILENT;
    return;
  }
  if (in->u32BufferFlags == BUFFER_VALID) {
    // Scaled and spread as the engine would get it, then every channel into
    // the two ears: a 5.1 or 7.1 stream keeps its centre, LFE and surrounds.
    auto* x = reinterpret_cast<float*>(in->pBuffer);
    // For mono this folds two steps of processUnguarded() into one factor, 1.0 * 0.707, since here
    // the downmix itself does the spread to two ears.
    const float gain = inputChannels_ == 1 ? inputGain_ * 0.707f : inputGain_;
    for (size_t i = 0; i < size_t{frames} * inputChannels_; ++i) x[i] *= gain;
    playDownmix(x, inputChannels_, reinterpret_cast<float*>(out->pBuffer), frames);
  }
  out->u32BufferFlags = in->u32BufferFlags;
}

void Brandle::playDownmix(const float* source, uint32_t width, float* target, uint32_t frames) {
  zpdownmix::interleaved(source, width, target, outputChannels_, frames);
  // Left and right are the first two interleaved channels, and outputChannels_ is the step from
  // one frame to the next. With 8 channels, frame 3 has its left sample at target[24] and its
  // right one at target[25].
  fallbackLimiter_.process(target, target + 1, frames, outputChannels_);
}

void Brandle::renderRoute(Route route, const float* source, uint32_t width, float* target, uint32_t frames,
                          const APO_CONNECTION_PROPERTY& in, bool threeD) {
  switch (route) {
    case Route::Proxy: {
      // The vendor APO reads `source` (for mono the stereo spread) as an
      // input connection that carries this buffer's count and flags.
      APO_CONNECTION_PROPERTY input{reinterpret_cast<uintptr_t>(source), frames, in.u32BufferFlags, in.u32Signature};
      APO_CONNECTION_PROPERTY output{reinterpret_cast<uintptr_t>(target), frames, in.u32BufferFlags, in.u32Signature};
      APO_CONNECTION_PROPERTY* ins[1] = {&input};
      APO_CONNECTION_PROPERTY* outs[1] = {&output};
      proxy_.realtime()->APOProcess(1, ins, 1, outs);
      break;
    }
    case Route::Engine:
      // Bypass also for a routing value this plug-in does not know: an output
      // left untouched would play whatever the buffer held before.
      engine_->setBypass(!threeD);
      // No frame count is passed: the engine works on the length given to init(), so engineFits()
      // must have accepted this buffer first.
      engine_->process(source, target);
      break;
    case Route::Fallback:
    case Route::None:
      playDownmix(source, width, target, frames);
      break;
  }
}

void Brandle::processUnguarded(uint32_t /*numIn*/, APO_CONNECTION_PROPERTY** in, uint32_t /*numOut*/,
                               APO_CONNECTION_PROPERTY** out) {
  const auto start = std::chrono::steady_clock::now();
  APO_CONNECTION_PROPERTY* const pin = in[0];
  APO_CONNECTION_PROPERTY* const pout = out[0];
  const uint32_t frames = pin->u32ValidFrameCount;
  // A buffer of no frames, or of more than the connection was locked for,
  // carries nothing that can be processed safely: only its count and flags go on.
  const bool usable = frames != 0 && frames <= maxFrames_ && engine_ != nullptr && pin->pBuffer != 0 &&
                      pout->pBuffer != 0;
  // A new length never re-initialises the engine here: that allocates and
  // plans. Until an engine of the new length is ready, its buffers play
  // around the engine.
  bool swapped = false;
  // Asked before the buffer flags are looked at, so even a silent buffer of a new length gets an
  // engine ordered. An unusable buffer orders nothing.
  const bool fits = usable && engineFits(frames, swapped);
  if (usable && pin->u32BufferFlags == BUFFER_VALID) {
    auto* x = reinterpret_cast<float*>(pin->pBuffer);
    auto* y = reinterpret_cast<float*>(pout->pBuffer);
    const size_t samples = size_t{frames} * inputChannels_;
    // Fades the input and not the output, so it covers whichever route plays. With 480 frames the
    // gain climbs from 0 by 1/480 a frame to 479/480, and the next buffer goes on at full level.
    if (fadePending_) {
      fadePending_ = false;
      // i / F rather than a running sum, which drifts over a long buffer.
      const auto F = static_cast<float>(frames);
      for (uint32_t i = 0; i < frames; ++i) {
        const float factor = static_cast<float>(i) / F;
        for (uint32_t j = 0; j < inputChannels_; ++j) x[size_t{i} * inputChannels_ + j] *= factor;
      }
    }
    for (size_t i = 0; i < samples; ++i) x[i] *= inputGain_;
    const float* source = x;
    uint32_t width = inputChannels_;
    if (inputChannels_ == 1) {
      // Backwards, so that an output buffer that is the input buffer (the APO
      // works in place) never overwrites a sample not yet read.
      for (uint32_t i = frames; i-- > 0;) {
        // 0.707 squared is about 0.5, so the two ears together carry as much power as the single
        // channel did.
        const float v = 0.707f * x[i];
        y[2 * size_t{i}] = v;
        y[2 * size_t{i} + 1] = v;
      }
      source = y;
      width = 2;
    }
    // Pulled before the route is chosen, so a new type or bypass value already decides this
    // buffer.
    applyParameters();
    // Type 1 without bypass goes to the vendor APO if that is ready. Otherwise the engine plays if
    // it fits, with 3D on for type 2 without bypass and in bypass for the rest. So type 1 with a
    // proxy that is not ready gives the engine in bypass, or the downmix if the length is new.
    const uint8_t type = parameters_.apoType;
    const bool threeD = type == 2 && parameters_.bypass3d == 0;
    // A block length no engine is prepared for yet plays the plain downmix
    // (no engine, no allocation) until the preparer has one.
    const Route route = type == 1 && parameters_.bypass3d == 0 && proxy_.ready() ? Route::Proxy
                        : fits                                                   ? Route::Engine
                                                                                 : Route::Fallback;
    // A fresh engine has no history: it fades in from the downmix that played
    // while it was prepared, not from an engine of another length.
    const Route from = swapped && lastRoute_ == Route::Engine ? Route::Fallback : lastRoute_;
    // The old route can be faded out only if it can still render this buffer. When a 480-frame
    // engine meets 441 frames, fits is false: the route becomes Fallback and the engine cannot
    // play its last block, so the downmix starts at once.
    const bool fromPlays = from == Route::Fallback || (from == Route::Engine && fits) ||
                           (from == Route::Proxy && proxy_.ready());
    if (from == Route::None || from == route || !fromPlays || sourceCopy_.size() < size_t{frames} * width ||
        previousRoute_.size() < size_t{frames} * outputChannels_) {
      renderRoute(route, source, width, y, frames, *pin, threeD);
    } else {
      // A change of route: one block from the old route into the new one
      // under a raised-cosine pair that sums to one, so no step at either
      // border. Both read a copy: the output may be the input buffer.
      std::copy(source, source + size_t{frames} * width, sourceCopy_.begin());
      renderRoute(from, sourceCopy_.data(), width, previousRoute_.data(), frames, *pin, threeD);
      renderRoute(route, sourceCopy_.data(), width, y, frames, *pin, threeD);
      const double step = M_PI / frames;
      // The half-sample offset keeps the curve symmetric. With 4 frames, out is about 0.96, 0.69,
      // 0.31 and 0.04, and the new route gets the rest, 0.04 to 0.96.
      for (uint32_t i = 0; i < frames; ++i) {
        const auto out = static_cast<float>(0.5 * (1.0 + std::cos(step * (i + 0.5))));
        for (uint32_t c = 0; c < outputChannels_; ++c) {
          const size_t k = size_t{i} * outputChannels_ + c;
          y[k] = previousRoute_[k] * out + y[k] * (1.0f - out);
        }
      }
    }
    // Silent and unusable buffers leave this alone, so the next valid one is compared with the
    // last route that was rendered.
    lastRoute_ = route;
  }
  // A silent buffer goes on as silent with no sample written. One longer than the lock allows has
  // not been rendered, so its output is marked silent whatever the input flags say.
  if (frames > maxFrames_) {
    pout->u32ValidFrameCount = pin->u32ValidFrameCount;
    silenceOverlong(pout);
  } else {
    pout->u32ValidFrameCount = pin->u32ValidFrameCount;
    pout->u32BufferFlags = pin->u32BufferFlags;
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  brandle::timing::record(this, elapsed, gBuffersPerSecond.load(std::memory_order_relaxed));
}

// Tells whether engine_ can take a buffer of this length, and swaps in a prepared one if it can.
// With an engine for 480 frames and a buffer of 441, the first call asks for 441 and returns
// false. Once that engine is ready, a later call swaps it in and sets swapped. Going back to 480
// then needs a swap of its own.
bool Brandle::engineFits(uint32_t frames, bool& swapped) {
  (void)preparer_.retire(replaced_);
  if (frames == framesPerBuffer_) return true;
  // The engine taken out of use last time is still here: no room for another.
  std::unique_ptr<IVelmora3D> next = replaced_ ? nullptr : preparer_.takeReady(frames);
  if (!next) {
    // Asked again for each such buffer until the engine is there, so an order replaced by another
    // length is renewed.
    preparer_.ask(frames);
    return false;
  }
  // The old engine is moved aside and not destroyed, because freeing it would cost time on the
  // audio thread. replaced_ is empty at this point, since next is only fetched when it is;
  // otherwise this assignment would delete an engine right here.
  replaced_ = std::move(engine_);
  engine_ = std::move(next);
  (void)preparer_.retire(replaced_);
  framesPerBuffer_ = frames;
  gBuffersPerSecond.store(static_cast<int32_t>(kSampleRate / framesPerBuffer_));
  // Must follow the swap, as it writes to engine_. The new engine has seen none of the changes
  // that earlier buffers delivered to the old one.
  applyAllParameters();
  swapped = true;
  return true;
}

void Brandle::applyAllParameters() {
  // Orientation is sent in any case, head size just if one was applied before; otherwise the new
  // engine keeps its own default, as the first one did.
  parameters_.changes = APOSD_POS_CHANGED | (headSizeApplied_ ? APOSD_ADVDATA_CHANGED : 0);
  applyChanges();
}

void Brandle::applyParameters() {
  if (!pullParameters(parameters_)) return;
  applyChanges();
}

void Brandle::applyChanges() {
  ApoParameters& p = parameters_;
  auto metres = [](float v) {
    // Clamped: a head size far outside a human's would shift the interaural
    // delay past the end of the HRIR.
    const float m = v * 0.001f;
    // Written as a negated comparison so that NaN, which fails every comparison, also ends at the
    // minimum. A plain m < kMinHeadSizeMetres would let it through to the engine. An input of 150
    // is 0.15 here before the limits apply.
    if (!(m >= kMinHeadSizeMetres)) return kMinHeadSizeMetres;
    return m > kMaxHeadSizeMetres ? kMaxHeadSizeMetres : m;
  };
  if (p.changes & APOSD_ADVDATA_CHANGED) {
    headSizeApplied_ = true;
    // With advMode set, the given head size counts. Without it the group picks a preset: group 1
    // calls setHeadSizePreset(1). A group outside 0 to 2, such as 5 or -1, has no preset and falls
    // back on the head size.
    if (p.advMode != 0) engine_->setHeadSize(metres(p.headSize));
    else if (p.headSizeGroup >= 0 && p.headSizeGroup <= 2) engine_->setHeadSizePreset(static_cast<uint32_t>(p.headSizeGroup));
    else engine_->setHeadSize(metres(p.headSize));
  }
  if (p.changes & APOSD_POS_CHANGED)
    engine_->setHeadOrientation(p.orientation[0], p.orientation[1], p.orientation[2], p.orientation[3]);
  p.changes = 0;
}

// ---- the service's values ------------------------------------------------------------------

void Brandle::VelmoraCallbacksImpl::onDeviceConnected(const KW::DeviceInfo&) {
  Velmora::DebugLog(u"[Brandle]") << "onDeviceConnected()";
}

void Brandle::VelmoraCallbacksImpl::onServiceConnected() {
  Velmora::DebugLog(u"[Brandle]") << "onServiceConnected()";
  KW::DataDispatcher& d = dispatcher();
  constexpr uint8_t kGet = 1, kSubscribe = 100;
  // Subscribes before it reads, so a change that falls between the two requests is still
  // announced. Type 113 is subscribed to but not read. Failed requests are ignored.
  for (uint8_t type : {29, 113, 34, 9}) (void)d.sendRequest(type, kSubscribe);
  for (uint8_t type : {34, 9, 29}) (void)d.sendRequest(type, kGet);
}

void Brandle::VelmoraCallbacksImpl::onHeadTrackingDataReceived(const KW::HeadTrackingSample& s) {
  // Turns the axes along with the order: w and x stay, z moves to third place and y to fourth with
  // its sign changed. A sample of w 0.5, x 0.1, y 0.2, z 0.3 becomes {0.5, 0.1, 0.3, -0.2}.
  const float next[4] = {s.w, s.x, s.z, -s.y};
  // A sample that is not a number in every component (a zero quaternion
  // normalised) would turn the scene into NaN: dropped like noise.
  for (float v : next)
    if (!std::isfinite(v)) return;
  std::lock_guard l(lock_);
  bool moved = false;
  // Compared with the last stored orientation and not with the last sample, so slow movement adds
  // up: at 0.004 a sample, the third one reaches 0.012 and is taken. All four components are then
  // replaced together, so the stored quaternion comes from one sample.
  for (int i = 0; i < 4; ++i)
    moved = moved || std::fabs(static_cast<double>(orientation_[i]) - static_cast<double>(next[i])) > 0.01;
  if (moved) std::memcpy(orientation_, next, sizeof next);
}

void Brandle::VelmoraCallbacksImpl::onAdv3dDataReceived(const KW::Adv3dData& data) {
  KW::LogW() << "->onAdv3dDataReceived()";
  // Held over all four fields, so that pull() cannot see a new mode with an old head size.
  std::lock_guard l(lock_);
  advMode_ = data.AdvBodyMode;
  bodyHeight_ = data.BodyHeight;
  headSize_ = data.HeadSize;
  headSizeGroup_ = data.HeadSizeGroup;
}

void Brandle::VelmoraCallbacksImpl::onApoInstalledStateReceived(const KW::ApoTypeInfo& state) {
  Velmora::DebugLog(u"[Brandle]") << "->onApoInstalledStateReceived()";
  const auto value = static_cast<uint8_t>(state);
  if (value == 0) KW::LogW() << "onApoInstalledStateReceived(): No APO";
  else if (value == 1) KW::LogW() << "onApoInstalledStateReceived(): DTS APO";
  else if (value == 2) KW::LogW() << "onApoInstalledStateReceived(): Velmora APO";
  std::lock_guard l(lock_);
  // Any value is stored, even one without a log line above; processUnguarded() treats those other
  // than 1 and 2 as bypass.
  apoType_ = value;
}

void Brandle::VelmoraCallbacksImpl::onBypass3dSoundReceived(bool bypass) {
  KW::LogW() << "->onBypass3dSoundReceived(), bypass value: " << bypass;
  // Atomic, so it needs no lock. It raises no change bit either: processUnguarded() reads bypass3d
  // afresh for each valid buffer.
  bypass3d_.exchange(bypass ? 1 : 0);
}

// Copies the service's values into t and marks in changes what differs from the last copy. If a
// callback holds the lock it gives up rather than let the audio thread wait. Nothing is lost by
// that: the values stay here, and the next pull still finds them different from t.
bool Brandle::VelmoraCallbacksImpl::pull(ApoParameters& t) {
  std::unique_lock l(lock_, std::try_to_lock);
  if (!l.owns_lock()) return false;
  // No trace lines here: this runs on the audio thread, where a log line
  // would allocate on every head movement.
  t.changes = 0;
  if (apoType_ != t.apoType) t.changes |= APOSD_APOTYPE_CHANGED;
  t.apoType = apoType_;
  t.bypass3d = bypass3d_.load() != 0 ? 1 : 0;
  // Decides whether the head data is worth sending to the engine again; the fields are copied
  // below in either case.
  if (advMode_ != t.advMode || bodyHeight_ != t.bodyHeight || headSize_ != t.headSize ||
      headSizeGroup_ != t.headSizeGroup) {
    // NaN never counts as a change (it compares unequal to itself).
    const bool nanOnly = (std::isnan(bodyHeight_) || std::isnan(headSize_)) && advMode_ == t.advMode &&
                         headSizeGroup_ == t.headSizeGroup &&
                         (bodyHeight_ == t.bodyHeight || std::isnan(bodyHeight_)) &&
                         (headSize_ == t.headSize || std::isnan(headSize_));
    // A NaN head size differs from t at each pull and would be sent again for every buffer.
    // nanOnly holds when NaN is the sole difference. If a real number follows, say 150 after NaN,
    // no field is NaN any more and the change is flagged.
    if (!nanOnly) t.changes |= APOSD_ADVDATA_CHANGED;
  }
  t.advMode = advMode_;
  t.bodyHeight = bodyHeight_;
  t.headSize = headSize_;
  t.headSizeGroup = headSizeGroup_;
  bool moved = false;
  // An exact comparison is enough, because onHeadTrackingDataReceived() has already dropped
  // movements of 0.01 or less.
  for (int i = 0; i < 4; ++i) moved = moved || orientation_[i] != t.orientation[i];
  if (moved) t.changes |= APOSD_POS_CHANGED;
  std::memcpy(t.orientation, orientation_, sizeof orientation_);
  return true;
}
