// The base-class behaviour the plug-in inherits and the endpoint objects a host
// hands to it.
#include <cstring>

#include <gtest/gtest.h>

#include "platform/apo/apo.h"

using namespace kwcom;

namespace {

// Runs tables of cases against the base class of an APO and against the endpoint objects a host
// passes to it. The record built here goes into a stack APO that adds only stub methods, so
// negotiation, locking and registration results come from the base class. Formats travel as media
// types, each held by a scope-bound owner that gives back its reference. A successful lock row
// depends on order: lock, a refused second lock, reads of the kept state, unlock, a refused second
// unlock. Endpoint objects are really counted, so each pointer obtained must be released before
// the final live count.
APO_REG_PROPERTIES makeRegistration(uint32_t flags) {
  APO_REG_PROPERTIES r{};
  r.clsid = makeGuid("D9CC7B25-DFB0-4945-8BB2-91C5F117146D");
  r.Flags = flags;
  copyText(r.szFriendlyName, u"Test");
  r.u32MinInputConnections = r.u32MaxInputConnections = 1;
  r.u32MinOutputConnections = r.u32MaxOutputConnections = 1;
  r.u32MaxInstances = 0xFFFFFFFF;
  r.u32NumAPOInterfaces = 1;
  r.iidAPOInterfaceList[0] = IID_IAudioProcessingObject;
  return r;
}

class TestApo final : public BaseAudioProcessingObject {
 public:
  explicit TestApo(uint32_t flags = APO_FLAG_INPLACE | APO_FLAG_FRAMESPERSECOND_MUST_MATCH)
      : BaseAudioProcessingObject(makeRegistration(flags)) {}
  ~TestApo() = default;
  // Nulls the out pointer before yielding E_NOINTERFACE, through the comma operator; ppv itself
  // must not be null.
  HRESULT QueryInterface(const IID&, void** ppv) override { return *ppv = nullptr, E_NOINTERFACE; }
  // The object lives on the stack, so the counts are constants and Release must never delete it.
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  void APOProcess(uint32_t, APO_CONNECTION_PROPERTY**, uint32_t, APO_CONNECTION_PROPERTY**) override {}
};

struct Type {
  IAudioMediaType* p = nullptr;
  // A constructor cannot use ASSERT_EQ, which returns from the function, so a failed creation is
  // only recorded and p is checked no further here.
  explicit Type(const UNCOMPRESSEDAUDIOFORMAT& f) { EXPECT_EQ(createAudioMediaType(f, &p), S_OK); }
  ~Type() { safeRelease(p); }
};

// The rate is the accepted 48000 and the tests pass 2 channels, so the sample type alone causes
// the rejection.
UNCOMPRESSEDAUDIOFORMAT pcm16(uint32_t channels) {
  return {KSDATAFORMAT_SUBTYPE_PCM, channels, 2, 16, 48000.0f, defaultChannelMask(channels)};
}

TEST(BaseApo, FormatNegotiationTable) {
  struct Row {
    const char* what;
    bool output;
    UNCOMPRESSEDAUDIOFORMAT requested;
    HRESULT result;
    uint32_t proposedChannels;  // for S_FALSE
  } rows[] = {
      {"mono", false, floatFormat(1), S_OK, 0},
      {"stereo", false, floatFormat(2), S_OK, 0},
      {"5.1", false, floatFormat(6), S_OK, 0},
      {"7.1", false, floatFormat(8), S_OK, 0},
      {"quad proposes 7.1", false, floatFormat(4), S_FALSE, 8},
      {"44.1 kHz proposes 48 kHz", false, floatFormat(6, 44100.0f), S_FALSE, 6},
      {"16-bit", false, pcm16(2), APOERR_FORMAT_NOT_SUPPORTED, 0},
      {"output stereo", true, floatFormat(2), S_OK, 0},
      {"output 7.1 proposes stereo", true, floatFormat(8), S_FALSE, 2},
      {"output 16-bit", true, pcm16(2), APOERR_FORMAT_NOT_SUPPORTED, 0},
  };
  TestApo apo;
  for (const Row& r : rows) {
    Type requested(r.requested);
    // Starting from null would let the 16-bit rows pass the null check below even if the method
    // never wrote its out parameter.
    IAudioMediaType* supported = reinterpret_cast<IAudioMediaType*>(&apo);  // must be overwritten
    const HRESULT h = r.output ? apo.IsOutputFormatSupported(nullptr, requested.p, &supported)
                               : apo.IsInputFormatSupported(nullptr, requested.p, &supported);
    EXPECT_EQ(h, r.result) << r.what;
    if (h == S_OK) {
      EXPECT_EQ(supported, requested.p) << r.what;
    }
    if (h == S_FALSE) {
      ASSERT_NE(supported, nullptr) << r.what;
      UNCOMPRESSEDAUDIOFORMAT f{};
      ASSERT_EQ(supported->GetUncompressedAudioFormat(&f), S_OK);
      EXPECT_EQ(f.dwSamplesPerFrame, r.proposedChannels) << r.what;
      EXPECT_EQ(f.fFramesPerSecond, 48000.0f) << r.what;
      EXPECT_TRUE(f.guidFormatType == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT) << r.what;
    }
    if (failed(h)) {
      EXPECT_EQ(supported, nullptr) << r.what;
    }
    // Balances the reference added to the requested type on S_OK, or the single one of a new type
    // on S_FALSE; the Type owner still releases its own.
    safeRelease(supported);
  }
  Type any(floatFormat(2));
  IAudioMediaType* out = nullptr;
  EXPECT_EQ(apo.IsInputFormatSupported(nullptr, nullptr, &out), E_POINTER);
  EXPECT_EQ(apo.IsInputFormatSupported(nullptr, any.p, nullptr), E_POINTER);
}

// Each failing row breaks one rule. With both rates at 44100 the rates match, so the fixed 48000
// rule is what refuses them. The last row has the formats of the first, 8 channels in and 2 out,
// and fails only through its flag.
TEST(BaseApo, LockTable) {
  struct Row {
    const char* what;
    uint32_t flags;
    uint32_t numIn, numOut;
    UNCOMPRESSEDAUDIOFORMAT in, out;
    uint32_t inFrames, outFrames;
    HRESULT result;
  } rows[] = {
      {"7.1 to stereo", APO_FLAG_FRAMESPERSECOND_MUST_MATCH, 1, 1, floatFormat(8), floatFormat(2), 480, 480, S_OK},
      {"no input", 0, 0, 1, floatFormat(2), floatFormat(2), 480, 480, APOERR_NUM_CONNECTIONS_INVALID},
      {"two outputs", 0, 1, 2, floatFormat(2), floatFormat(2), 480, 480, APOERR_NUM_CONNECTIONS_INVALID},
      {"16-bit in", 0, 1, 1, pcm16(2), floatFormat(2), 480, 480, APOERR_FORMAT_NOT_SUPPORTED},
      {"44.1 kHz both", 0, 1, 1, floatFormat(2, 44100), floatFormat(2, 44100), 441, 441, APOERR_FORMAT_NOT_SUPPORTED},
      {"short output", 0, 1, 1, floatFormat(2), floatFormat(2), 480, 240, APOERR_INVALID_OUTPUT_MAXFRAMECOUNT},
      {"counts must match", APO_FLAG_SAMPLESPERFRAME_MUST_MATCH, 1, 1, floatFormat(8), floatFormat(2), 480, 480,
       APOERR_FORMAT_NOT_SUPPORTED},
  };
  for (const Row& r : rows) {
    // A fresh object per row, because the channel count is expected to be 0 after a failed lock
    // and a format kept from an earlier row would show.
    TestApo apo(r.flags);
    Type tin(r.in), tout(r.out);
    APO_CONNECTION_DESCRIPTOR din{APO_CONNECTION_BUFFER_TYPE_EXTERNAL, 0, r.inFrames, tin.p, 0};
    APO_CONNECTION_DESCRIPTOR dout{APO_CONNECTION_BUFFER_TYPE_EXTERNAL, 0, r.outFrames, tout.p, 0};
    // Two valid entries each, so the row with numOut 2 meets the count check without a null
    // descriptor or a read past the array.
    APO_CONNECTION_DESCRIPTOR* ins[2] = {&din, &din};
    APO_CONNECTION_DESCRIPTOR* outs[2] = {&dout, &dout};
    EXPECT_EQ(apo.LockForProcess(r.numIn, ins, r.numOut, outs), r.result) << r.what;
    EXPECT_EQ(apo.isLocked(), r.result == S_OK) << r.what;
    // 99 matches no row's count, so a call that returned S_OK without writing would be noticed.
    uint32_t channels = 99;
    ASSERT_EQ(apo.GetInputChannelCount(&channels), S_OK);
    EXPECT_EQ(channels, r.result == S_OK ? r.in.dwSamplesPerFrame : 0u) << r.what;
    if (r.result == S_OK) {
      EXPECT_EQ(apo.LockForProcess(r.numIn, ins, r.numOut, outs), APOERR_APO_LOCKED);
      // Read after the refused second lock, so this also shows that the first lock's values
      // survived it.
      EXPECT_EQ(apo.lockedMaxFrames(), r.inFrames);
      EXPECT_EQ(apo.lockedOutputFormat().dwSamplesPerFrame, 2u);
      EXPECT_EQ(apo.UnlockForProcess(), S_OK);
    }
    // Holds for both kinds of row: a successful one was unlocked just above, a failed one never
    // became locked.
    EXPECT_EQ(apo.UnlockForProcess(), APOERR_ALREADY_UNLOCKED) << r.what;
  }
  TestApo apo;
  EXPECT_EQ(apo.LockForProcess(1, nullptr, 1, nullptr), E_POINTER);
  APO_CONNECTION_DESCRIPTOR* none[1] = {nullptr};
  // One connection each way is within the registered range, so E_POINTER here comes from the null
  // descriptor inside a valid array.
  EXPECT_EQ(apo.LockForProcess(1, none, 1, none), E_POINTER);
  EXPECT_EQ(apo.CalcInputFrames(441), 441u);
  EXPECT_EQ(apo.CalcOutputFrames(480), 480u);
}

TEST(BaseApo, RegistrationPropertiesAreACopyInTaskMemory) {
  TestApo apo;
  APO_REG_PROPERTIES* p = nullptr;
  ASSERT_EQ(apo.GetRegistrationProperties(&p), S_OK);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p, &apo.registration());
  // Comparing raw bytes works because the record has no padding: 16 + 4 + 512 + 512 + 32 + 16 =
  // 1092, its asserted size.
  EXPECT_EQ(std::memcmp(p, &apo.registration(), sizeof *p), 0);
  EXPECT_EQ(std::u16string(p->szFriendlyName), u"Test");
  CoTaskMemFree(p);
  EXPECT_EQ(apo.GetRegistrationProperties(nullptr), E_POINTER);
}

TEST(EndpointObjects, PropertyStoreAndFailingDeviceSteps) {
  MemoryPropertyStore* store = MemoryPropertyStore::create();
  store->set(PKEY_Device_FriendlyName, u"KAV Velmora Belk Headset");
  PROPVARIANT v;
  ASSERT_EQ(store->GetValue(PKEY_Device_FriendlyName, &v), S_OK);
  ASSERT_EQ(v.vt, VT_LPWSTR);
  EXPECT_EQ(std::u16string(v.pwszVal), u"KAV Velmora Belk Headset");
  // Frees the text v owns before v is reused for the next key.
  EXPECT_EQ(PropVariantClear(&v), S_OK);
  EXPECT_EQ(v.pwszVal, nullptr);
  ASSERT_EQ(store->GetValue(PKEY_AudioEndpoint_GUID, &v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
  store->failWith(E_FAIL);
  // This key has a value, so the error can only come from failWith.
  EXPECT_EQ(store->GetValue(PKEY_Device_FriendlyName, &v), E_FAIL);
  store->Release();

  const HRESULT boom = hr(0x80070490);
  // Result columns after a failing step are never compared: when Item fails, d stays null and the
  // Activate and GetConnector checks are skipped.
  struct Row {
    DeviceCollectionFaults faults;
    HRESULT item, activate, connector;
  } rows[] = {
      {{}, S_OK, S_OK, S_OK},
      {{boom, S_OK, S_OK}, boom, S_OK, S_OK},
      {{S_OK, boom, S_OK}, S_OK, boom, S_OK},
      {{S_OK, S_OK, boom}, S_OK, S_OK, boom},
  };
  for (const Row& r : rows) {
    IMMDeviceCollection* c = createDeviceCollection(r.faults);
    IMMDevice* d = nullptr;
    EXPECT_EQ(c->Item(0, &d), r.item);
    if (d != nullptr) {
      IDeviceTopology* t = nullptr;
      EXPECT_EQ(d->Activate(IID_IDeviceTopology, CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&t)), r.activate);
      if (t != nullptr) {
        IConnector* k = nullptr;
        EXPECT_EQ(t->GetConnector(0, &k), r.connector);
        safeRelease(k);
      }
      safeRelease(t);
    }
    safeRelease(d);
    c->Release();
  }
  // The count covers the whole process, so a reference leaked in any of the four rows, on a
  // success or a failure path, shows up here.
  EXPECT_EQ(liveEndpointObjects(), 0);
}

}  // namespace
