// The audio processing object (APO) interfaces, the records that cross between
// an audio engine and an APO, and the endpoint objects an APO is initialised
// with: one header shared by the plug-in `Brandle` and every host that loads it
// (tools/apohost), so that both agree on every slot and every byte.
//
// What maps to what on Linux: the records keep their Windows x64 sizes (the
// plug-in tells the two initialisation records apart by size: 56 and 88
// bytes); wide strings are char16_t; the interface and processing-mode ids
// are this suite's own (only the two sides built from this header compare
// them). The audio engine itself is our host.
//
// Threads: an audio engine calls APOProcess on its real-time thread and every
// other method on its configuration threads, never LockForProcess or
// UnlockForProcess while APOProcess runs.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/com.h"

namespace kwcom {

// ---- error numbers -------------------------------------------------------------

inline constexpr HRESULT APOERR_ALREADY_INITIALIZED = hr(0x887D0001);
inline constexpr HRESULT APOERR_NOT_INITIALIZED = hr(0x887D0002);
inline constexpr HRESULT APOERR_FORMAT_NOT_SUPPORTED = hr(0x887D0003);
inline constexpr HRESULT APOERR_INVALID_APO_CLSID = hr(0x887D0004);
inline constexpr HRESULT APOERR_BUFFERS_OVERLAP = hr(0x887D0005);
inline constexpr HRESULT APOERR_ALREADY_UNLOCKED = hr(0x887D0006);
inline constexpr HRESULT APOERR_NUM_CONNECTIONS_INVALID = hr(0x887D0007);
inline constexpr HRESULT APOERR_INVALID_OUTPUT_MAXFRAMECOUNT = hr(0x887D0008);
inline constexpr HRESULT APOERR_INVALID_CONNECTION_FORMAT = hr(0x887D0009);
inline constexpr HRESULT APOERR_APO_LOCKED = hr(0x887D000A);

// ---- property store ----------------------------------------------------------------

struct PROPERTYKEY {
  GUID fmtid;
  uint32_t pid;
};
static_assert(sizeof(PROPERTYKEY) == 20);
inline bool operator==(const PROPERTYKEY& a, const PROPERTYKEY& b) { return a.fmtid == b.fmtid && a.pid == b.pid; }

inline constexpr uint16_t VT_EMPTY = 0;
inline constexpr uint16_t VT_LPWSTR = 31;

// Only the text form is used: pwszVal from CoTaskMemAlloc, freed by PropVariantClear.
struct PROPVARIANT {
  uint16_t vt = VT_EMPTY;
  uint16_t reserved[3] = {0, 0, 0};
  char16_t* pwszVal = nullptr;
};
static_assert(sizeof(PROPVARIANT) == 16);
HRESULT PropVariantClear(PROPVARIANT* value);

inline constexpr PROPERTYKEY PKEY_AudioEndpoint_GUID{makeGuid("1DA5D803-D492-4EDD-8C23-E0C0FFEE7F0E"), 4};
inline constexpr PROPERTYKEY PKEY_Device_FriendlyName{makeGuid("A45C254E-DF1C-4EFD-8020-67D146A850E0"), 14};

class IPropertyStore : public IUnknown {
 public:
  // S_OK with a copy of the value the caller clears; a missing key gives
  // S_OK with VT_EMPTY, as the system's store does.
  virtual HRESULT GetValue(const PROPERTYKEY& key, PROPVARIANT* value) = 0;

 protected:
  ~IPropertyStore() = default;
};

// ---- endpoint topology (only success or failure of each step matters) --------------

class IConnector : public IUnknown {
 protected:
  ~IConnector() = default;
};
class IDeviceTopology : public IUnknown {
 public:
  virtual HRESULT GetConnector(uint32_t index, IConnector** out) = 0;

 protected:
  ~IDeviceTopology() = default;
};
class IMMDevice : public IUnknown {
 public:
  virtual HRESULT Activate(const IID& iid, uint32_t context, void* params, void** out) = 0;

 protected:
  ~IMMDevice() = default;
};
class IMMDeviceCollection : public IUnknown {
 public:
  virtual HRESULT GetCount(uint32_t* count) = 0;
  virtual HRESULT Item(uint32_t index, IMMDevice** out) = 0;

 protected:
  ~IMMDeviceCollection() = default;
};

// ---- formats -------------------------------------------------------------------------

inline constexpr GUID KSDATAFORMAT_SUBTYPE_PCM = makeGuid("00000001-0000-0010-8000-00AA00389B71");
inline constexpr GUID KSDATAFORMAT_SUBTYPE_IEEE_FLOAT = makeGuid("00000003-0000-0010-8000-00AA00389B71");

struct UNCOMPRESSEDAUDIOFORMAT {
  GUID guidFormatType;
  uint32_t dwSamplesPerFrame;
  uint32_t dwBytesPerSampleContainer;
  uint32_t dwValidBitsPerSample;
  float fFramesPerSecond;
  uint32_t dwChannelMask;
};
static_assert(sizeof(UNCOMPRESSEDAUDIOFORMAT) == 36);

// Speaker masks by channel count: FL FR / + FC LFE BL BR / + SL SR.
inline constexpr uint32_t kMaskStereo = 0x3;
inline constexpr uint32_t kMask51 = 0x3F;
inline constexpr uint32_t kMask71 = 0x63F;
uint32_t defaultChannelMask(uint32_t channels);

// 32-bit float at the given rate and channel count.
UNCOMPRESSEDAUDIOFORMAT floatFormat(uint32_t channels, float framesPerSecond = 48000.0f);

class IAudioMediaType : public IUnknown {
 public:
  virtual HRESULT GetUncompressedAudioFormat(UNCOMPRESSEDAUDIOFORMAT* out) = 0;

 protected:
  ~IAudioMediaType() = default;
};
// A new media type of one reference.
HRESULT createAudioMediaType(const UNCOMPRESSEDAUDIOFORMAT& format, IAudioMediaType** out);

// ---- connections -------------------------------------------------------------------------

enum APO_CONNECTION_BUFFER_TYPE : uint32_t {
  APO_CONNECTION_BUFFER_TYPE_ALLOCATED = 0,
  APO_CONNECTION_BUFFER_TYPE_EXTERNAL = 1,
  APO_CONNECTION_BUFFER_TYPE_DEPENDANT = 2,
};

enum APO_BUFFER_FLAGS : uint32_t {
  BUFFER_INVALID = 0,
  BUFFER_VALID = 1,
  BUFFER_SILENT = 2,
};

struct APO_CONNECTION_DESCRIPTOR {
  APO_CONNECTION_BUFFER_TYPE Type;
  uintptr_t pBuffer;
  uint32_t u32MaxFrameCount;
  IAudioMediaType* pFormat;
  uint32_t u32Signature;
};
static_assert(sizeof(APO_CONNECTION_DESCRIPTOR) == 40);

struct APO_CONNECTION_PROPERTY {
  uintptr_t pBuffer;
  uint32_t u32ValidFrameCount;
  APO_BUFFER_FLAGS u32BufferFlags;
  uint32_t u32Signature;
};
static_assert(sizeof(APO_CONNECTION_PROPERTY) == 24);

// ---- registration and initialisation ----------------------------------------------------------

inline constexpr uint32_t APO_FLAG_NONE = 0x0;
inline constexpr uint32_t APO_FLAG_INPLACE = 0x1;
inline constexpr uint32_t APO_FLAG_SAMPLESPERFRAME_MUST_MATCH = 0x2;
inline constexpr uint32_t APO_FLAG_FRAMESPERSECOND_MUST_MATCH = 0x4;
inline constexpr uint32_t APO_FLAG_BITSPERSAMPLE_MUST_MATCH = 0x8;

struct APO_REG_PROPERTIES {
  CLSID clsid;
  uint32_t Flags;
  char16_t szFriendlyName[256];
  char16_t szCopyrightInfo[256];
  uint32_t u32MajorVersion;
  uint32_t u32MinorVersion;
  uint32_t u32MinInputConnections;
  uint32_t u32MaxInputConnections;
  uint32_t u32MinOutputConnections;
  uint32_t u32MaxOutputConnections;
  uint32_t u32MaxInstances;
  uint32_t u32NumAPOInterfaces;
  IID iidAPOInterfaceList[1];
};
static_assert(sizeof(APO_REG_PROPERTIES) == 1092);

struct APOInitBaseStruct {
  uint32_t cbSize;
  CLSID clsid;
};
static_assert(sizeof(APOInitBaseStruct) == 20);

struct APOInitSystemEffects {
  APOInitBaseStruct APOInit;
  IPropertyStore* pAPOEndpointProperties;
  IPropertyStore* pAPOSystemEffectsProperties;
  void* pReserved;
  IMMDeviceCollection* pDeviceCollection;
};
static_assert(sizeof(APOInitSystemEffects) == 56);

struct APOInitSystemEffects2 {
  APOInitBaseStruct APOInit;
  IPropertyStore* pAPOEndpointProperties;
  IPropertyStore* pAPOSystemEffectsProperties;
  void* pReserved;
  IMMDeviceCollection* pDeviceCollection;
  uint32_t nSoftwareIoDeviceInCollection;
  uint32_t nSoftwareIoConnectorIndex;
  GUID AudioProcessingMode;
  int32_t InitializeForDiscoveryOnly;
};
static_assert(sizeof(APOInitSystemEffects2) == 88);
static_assert(offsetof(APOInitSystemEffects2, AudioProcessingMode) == 64);

// Audio signal processing modes.
inline constexpr GUID AUDIO_SIGNALPROCESSINGMODE_DEFAULT = makeGuid("03CEF9DA-4A80-423E-8287-DB6AEE85A4D1");
inline constexpr GUID AUDIO_SIGNALPROCESSINGMODE_RAW = makeGuid("00CE26A3-5F6E-4283-B978-97DDFC46D92A");
inline constexpr GUID AUDIO_SIGNALPROCESSINGMODE_COMMUNICATIONS = makeGuid("8EF009A3-90AD-4006-985F-D5EC845C371D");
inline constexpr GUID AUDIO_SIGNALPROCESSINGMODE_SPEECH = makeGuid("8558E5D8-73E7-4C4D-B2A3-92916441879D");
inline constexpr GUID AUDIO_SIGNALPROCESSINGMODE_MEDIA = makeGuid("7A69E84A-C7A7-4F9B-8E58-55C823ECBE22");
inline constexpr GUID AUDIO_SIGNALPROCESSINGMODE_MOVIE = makeGuid("CC921389-5A0E-4F72-82EE-878F2AF4AD18");
inline constexpr GUID AUDIO_SIGNALPROCESSINGMODE_NOTIFICATION = makeGuid("3FF108DB-4729-4932-B6B3-8806A596E90E");

// ---- the APO interfaces ---------------------------------------------------------------------

using HNSTIME = int64_t;  // 100-nanosecond units

inline constexpr IID IID_IAudioProcessingObject = makeGuid("0221191F-305D-4B34-B670-4CD0664A92DF");
inline constexpr IID IID_IAudioProcessingObjectRT = makeGuid("34E31223-036C-438E-B288-FAC9BE21ADD1");
inline constexpr IID IID_IAudioProcessingObjectConfiguration = makeGuid("440177BD-B41D-4227-83DB-58BAACAA34D4");
inline constexpr IID IID_IAudioSystemEffects = makeGuid("68E32689-6903-42DB-BBAF-C8BBF398EB89");
inline constexpr IID IID_IPropertyStore = makeGuid("C6E2F057-516C-4AF8-9ED3-BE83250488F0");
inline constexpr IID IID_IAudioMediaType = makeGuid("E724F455-02B7-4C6C-82AF-990ED87B1B4D");
inline constexpr IID IID_IDeviceTopology = makeGuid("2AED6855-8602-4ABE-8BB5-B88D9DFA8C4F");
inline constexpr IID IID_IMMDevice = makeGuid("486F966A-2A88-4F3F-B0FC-639DE062351C");

class IAudioProcessingObject : public IUnknown {
 public:
  virtual HRESULT Reset() = 0;
  virtual HRESULT GetLatency(HNSTIME* latency) = 0;
  virtual HRESULT GetRegistrationProperties(APO_REG_PROPERTIES** out) = 0;
  virtual HRESULT Initialize(uint32_t cbDataSize, uint8_t* pbyData) = 0;
  virtual HRESULT IsInputFormatSupported(IAudioMediaType* opposite, IAudioMediaType* requested,
                                         IAudioMediaType** supported) = 0;
  virtual HRESULT IsOutputFormatSupported(IAudioMediaType* opposite, IAudioMediaType* requested,
                                          IAudioMediaType** supported) = 0;
  virtual HRESULT GetInputChannelCount(uint32_t* count) = 0;

 protected:
  ~IAudioProcessingObject() = default;
};

class IAudioProcessingObjectRT : public IUnknown {
 public:
  virtual void APOProcess(uint32_t numIn, APO_CONNECTION_PROPERTY** in, uint32_t numOut,
                          APO_CONNECTION_PROPERTY** out) = 0;
  virtual uint32_t CalcInputFrames(uint32_t outputFrames) = 0;
  virtual uint32_t CalcOutputFrames(uint32_t inputFrames) = 0;

 protected:
  ~IAudioProcessingObjectRT() = default;
};

class IAudioProcessingObjectConfiguration : public IUnknown {
 public:
  virtual HRESULT LockForProcess(uint32_t numIn, APO_CONNECTION_DESCRIPTOR** in, uint32_t numOut,
                                 APO_CONNECTION_DESCRIPTOR** out) = 0;
  virtual HRESULT UnlockForProcess() = 0;

 protected:
  ~IAudioProcessingObjectConfiguration() = default;
};

// A marker: the object is a system-effects APO.
class IAudioSystemEffects : public IUnknown {
 protected:
  ~IAudioSystemEffects() = default;
};

// ---- the base class of an APO ---------------------------------------------------------------
//
// The behaviour an APO inherits from its base, written down here because the
// plug-in and its hosts rely on it:
// - GetRegistrationProperties: a CoTaskMemAlloc copy of the record given at
//   construction; E_POINTER for a null out.
// - IsInputFormatSupported (opposite, requested, supported): E_POINTER for a
//   null requested or supported. A requested format that is not 32-bit float
//   in 4-byte containers: APOERR_FORMAT_NOT_SUPPORTED, *supported null. 32-bit
//   float with 1, 2, 6 or 8 channels at 48000 frames per second: S_OK and
//   *supported is the requested type with a reference added. Other float
//   formats: S_FALSE and *supported is a new type proposing 48000 frames per
//   second and the requested channels (8 when their count is not one of the
//   four). The rate is fixed because every filter and delay of the engine is
//   designed for it.
// - IsOutputFormatSupported: the same rules with 2 channels as the only count.
// - GetInputChannelCount: samples per frame of the locked input format, 0
//   before the first lock.
// - CalcInputFrames, CalcOutputFrames: frames out equal frames in.
// - LockForProcess: APOERR_APO_LOCKED when locked; E_POINTER for null arrays
//   or descriptors; APOERR_NUM_CONNECTIONS_INVALID for connection counts outside
//   the registered minimum and maximum; the format of each connection read
//   with GetUncompressedAudioFormat (its failure returned); a format that is
//   not 32-bit float, not 48000 frames per second, or (with
//   APO_FLAG_FRAMESPERSECOND_MUST_MATCH) whose rate differs between input and
//   output: APOERR_FORMAT_NOT_SUPPORTED; an output max frame count below the
//   input's: APOERR_INVALID_OUTPUT_MAXFRAMECOUNT. Else the first input and
//   output formats and max frame counts are kept and the object is locked.
// - UnlockForProcess: APOERR_ALREADY_UNLOCKED when not locked, else unlocked.
// - Reset, GetLatency: S_OK, latency 0. Initialize: S_OK without reading the
//   data (an APO that needs its endpoint overrides it).
class BaseAudioProcessingObject : public IAudioProcessingObject,
                                  public IAudioProcessingObjectRT,
                                  public IAudioProcessingObjectConfiguration {
 public:
  static constexpr float kFramesPerSecond = 48000.0f;

  explicit BaseAudioProcessingObject(const APO_REG_PROPERTIES& registration);

  HRESULT Reset() override { return S_OK; }
  HRESULT GetLatency(HNSTIME* latency) override;
  HRESULT Initialize(uint32_t, uint8_t*) override { return S_OK; }
  HRESULT GetRegistrationProperties(APO_REG_PROPERTIES** out) override;
  HRESULT IsInputFormatSupported(IAudioMediaType* opposite, IAudioMediaType* requested,
                                 IAudioMediaType** supported) override;
  HRESULT IsOutputFormatSupported(IAudioMediaType* opposite, IAudioMediaType* requested,
                                  IAudioMediaType** supported) override;
  HRESULT GetInputChannelCount(uint32_t* count) override;
  uint32_t CalcInputFrames(uint32_t outputFrames) override { return outputFrames; }
  uint32_t CalcOutputFrames(uint32_t inputFrames) override { return inputFrames; }
  HRESULT LockForProcess(uint32_t numIn, APO_CONNECTION_DESCRIPTOR** in, uint32_t numOut,
                         APO_CONNECTION_DESCRIPTOR** out) override;
  HRESULT UnlockForProcess() override;

  bool isLocked() const { return locked_.load(); }
  const APO_REG_PROPERTIES& registration() const { return registration_; }
  UNCOMPRESSEDAUDIOFORMAT lockedInputFormat() const;
  UNCOMPRESSEDAUDIOFORMAT lockedOutputFormat() const;
  uint32_t lockedMaxFrames() const { return maxFrames_.load(); }

 protected:
  ~BaseAudioProcessingObject() = default;

  // Guards the lock state and the formats (not taken by APOProcess).
  std::mutex baseLock_;

 private:
  HRESULT checkFormat(IAudioMediaType* requested, uint32_t const* counts, size_t countN,
                      IAudioMediaType** supported);

  const APO_REG_PROPERTIES registration_;
  std::atomic<bool> locked_{false};
  std::atomic<uint32_t> maxFrames_{0};
  UNCOMPRESSEDAUDIOFORMAT inputFormat_{};
  UNCOMPRESSEDAUDIOFORMAT outputFormat_{};
};

// Copies UTF-16 text into a fixed field, cut to fit with its terminator.
template <size_t N>
void copyText(char16_t (&field)[N], std::u16string_view text) {
  const size_t n = text.size() < N - 1 ? text.size() : N - 1;
  for (size_t i = 0; i < n; ++i) field[i] = text[i];
  for (size_t i = n; i < N; ++i) field[i] = u'\0';
}

// ---- endpoint objects for hosts and tests -----------------------------------------------------
//
// Reference-counted objects a host hands to Initialize: a property store of
// text values and a device collection whose steps (Item, Activate,
// GetConnector) can each be made to fail with a given result.

class MemoryPropertyStore final : public IPropertyStore {
 public:
  static MemoryPropertyStore* create();  // one reference
  void set(const PROPERTYKEY& key, std::u16string value);
  // Makes every GetValue fail with `result` (S_OK: works again).
  void failWith(HRESULT result) { failure_ = result; }

  HRESULT QueryInterface(const IID& riid, void** ppv) override;
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override;
  HRESULT GetValue(const PROPERTYKEY& key, PROPVARIANT* value) override;
  uint32_t references() const { return refs_.load(); }

 private:
  MemoryPropertyStore() = default;
  ~MemoryPropertyStore() = default;
  std::atomic<uint32_t> refs_{1};
  std::mutex lock_;
  std::vector<std::pair<PROPERTYKEY, std::u16string>> values_;
  std::atomic<HRESULT> failure_{S_OK};
};

struct DeviceCollectionFaults {
  HRESULT item = S_OK;
  HRESULT activate = S_OK;
  HRESULT connector = S_OK;
};
// A collection of one device; `faults` picks which step fails. One reference.
IMMDeviceCollection* createDeviceCollection(DeviceCollectionFaults faults = {});
// Objects made by createDeviceCollection (collection, device, topology,
// connector) still alive in the process: a host checks it is 0 at the end.
int32_t liveEndpointObjects();

}  // namespace kwcom

namespace kwcom {

// The audio engine's registration of an APO class, in the registry stand-in:
// HKLM\SOFTWARE\Classes\AudioEngine\AudioProcessingObjects\{clsid} with the
// record's fields as values ("FriendlyName", "Copyright" as REG_SZ;
// "MajorVersion", "MinorVersion", "Flags", "MinInputConnections",
// "MaxInputConnections", "MinOutputConnections", "MaxOutputConnections",
// "MaxInstances", "NumAPOInterfaces" as REG_DWORD; "APOInterface0".. as REG_SZ
// class-id texts). An HRESULT: S_OK, or the first failed write as
// hresultFromWin32, after which nothing of it is left.
HRESULT RegisterAPO(const APO_REG_PROPERTIES& properties);
HRESULT UnregisterAPO(const CLSID& clsid);
std::u16string apoRegistrationKeyPath(const CLSID& clsid);

}  // namespace kwcom
