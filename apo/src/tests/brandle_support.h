// A private world for one plug-in test: temporary folder, registry root, a
// service client of its own and the recording engine; and the host's side of
// Initialize, LockForProcess and APOProcess in a few calls.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apo/src/brandle.h"
#include "apo/src/tests/fake_engine.h"
#include "common/msg_ipc.h"
#include "platform/audio/tests/audio_test_support.h"
#include "protocol/data_dispatcher.h"

namespace brandletest {

using namespace kwcom;

class PluginWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "kwapo-XXXXXX").string();
    root_ = ::mkdtemp(templ.data());
    std::filesystem::create_directory(root_ + "/tmp");
    std::filesystem::create_directory(root_ + "/ipc", ec_);
    std::filesystem::permissions(root_ + "/ipc", std::filesystem::perms(0700));
    ::setenv("KW_TEMP_DIR", (root_ + "/tmp").c_str(), 1);
    ::setenv("KW_SERVICE_DIR", (root_ + "/tmp").c_str(), 1);  // where a root process keeps them
    ::setenv("KW_IPC_DIR", (root_ + "/ipc").c_str(), 1);
    registry_ = std::make_unique<kwtest::PrivateRegistry>();
    Brandle::setDispatcher(dispatcher());
    Brandle::setEngineFactory([this] { return std::make_unique<FakeEngine>(engineLog_); });
    ApoProxy::setWindowsVersion(3);
  }
  void TearDown() override {
    pipeClient_.reset();
    EXPECT_EQ(Brandle::instanceCount(), 0) << "a test left an object alive";
    Brandle::setEngineFactory(nullptr);
    Brandle::setDispatcher(nullptr);
    Brandle::setFaultHook(nullptr);
    registry_.reset();
    std::filesystem::remove_all(root_, ec_);
  }
  // The service client the plug-in registers with; one without a pipe client
  // unless a test needs a service.
  virtual KW::DataDispatcher* dispatcher() { return &noService_; }
  // A service client on the pipe transport that reconnects within moments,
  // for tests with a service; made on first use.
  KW::DataDispatcher* pipeClient() {
    if (!pipeClient_) {
      KW::DataDispatcherOptions o;
      o.reconnectPeriod = std::chrono::milliseconds(50);
      pipeClient_ = std::make_unique<KW::DataDispatcher>(std::make_unique<KW::MsgIpcClient>(), o);
    }
    return pipeClient_.get();
  }

  static Brandle* newApo() { return Brandle::create(nullptr); }
  static void release(Brandle*& apo) {
    if (apo) apo->NonDelegatingRelease();
    apo = nullptr;
  }

  // Initialize with the 88-byte record and a headset's endpoint.
  static HRESULT initialize(Brandle* apo, const std::u16string& name = u"KAV Velmora Belk Headset",
                            DeviceCollectionFaults faults = {}, GUID mode = AUDIO_SIGNALPROCESSINGMODE_DEFAULT,
                            uint32_t size = sizeof(APOInitSystemEffects2), MemoryPropertyStore* store = nullptr) {
    MemoryPropertyStore* own = store ? store : MemoryPropertyStore::create();
    if (!store) {
      own->set(PKEY_Device_FriendlyName, name);
      own->set(PKEY_AudioEndpoint_GUID, u"{0.0.0.00000000}.{6d1c3a5e-2b44-4b1f-9d0e-5a1c2b3d4e5f}");
    }
    IMMDeviceCollection* devices = createDeviceCollection(faults);
    APOInitSystemEffects2 init{};
    init.APOInit.cbSize = size;
    init.APOInit.clsid = CLSID_Brandle;
    init.pAPOEndpointProperties = own;
    init.pAPOSystemEffectsProperties = own;
    init.pDeviceCollection = devices;
    init.AudioProcessingMode = mode;
    std::vector<uint8_t> bytes(std::max<size_t>(size, sizeof init));
    std::memcpy(bytes.data(), &init, sizeof init);
    const HRESULT h = apo->Initialize(size, bytes.data());
    devices->Release();
    if (!store) own->Release();
    return h;
  }

  static HRESULT lock(Brandle* apo, uint32_t inChannels, uint32_t outChannels = 2, uint32_t frames = 480,
                      float rate = 48000.0f) {
    IAudioMediaType *tin = nullptr, *tout = nullptr;
    (void)createAudioMediaType(floatFormat(inChannels, rate), &tin);
    (void)createAudioMediaType(floatFormat(outChannels, rate), &tout);
    APO_CONNECTION_DESCRIPTOR din{APO_CONNECTION_BUFFER_TYPE_EXTERNAL, 0, frames, tin, 0};
    APO_CONNECTION_DESCRIPTOR dout{APO_CONNECTION_BUFFER_TYPE_EXTERNAL, 0, frames, tout, 0};
    APO_CONNECTION_DESCRIPTOR* ins[] = {&din};
    APO_CONNECTION_DESCRIPTOR* outs[] = {&dout};
    const HRESULT h = apo->LockForProcess(1, ins, 1, outs);
    tin->Release();
    tout->Release();
    return h;
  }

  static void process(Brandle* apo, float* in, float* out, uint32_t frames, uint32_t flags = BUFFER_VALID,
                      APO_CONNECTION_PROPERTY* outProperty = nullptr) {
    APO_CONNECTION_PROPERTY pin{reinterpret_cast<uintptr_t>(in), frames, static_cast<APO_BUFFER_FLAGS>(flags), 0};
    APO_CONNECTION_PROPERTY local{reinterpret_cast<uintptr_t>(out), 0, BUFFER_INVALID, 0};
    APO_CONNECTION_PROPERTY* pout = outProperty ? outProperty : &local;
    pout->pBuffer = reinterpret_cast<uintptr_t>(out);
    APO_CONNECTION_PROPERTY* ins[] = {&pin};
    APO_CONNECTION_PROPERTY* outs[] = {pout};
    apo->APOProcess(1, ins, 1, outs);
  }

  std::string root_;
  std::error_code ec_;
  std::unique_ptr<kwtest::PrivateRegistry> registry_;
  KW::DataDispatcher noService_{nullptr};
  std::unique_ptr<KW::DataDispatcher> pipeClient_;
  EngineLog engineLog_;
};

}  // namespace brandletest
