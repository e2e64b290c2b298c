// libBrandle.so as a host loads it: the exports, the class factory, the
// registration keys, and an unload that leaves no thread behind.
#include <dlfcn.h>
#include <signal.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/apo/apo.h"
#include "platform/audio/tests/audio_test_support.h"
#include "platform/registry/registry.h"
#include "platform/testing/thread_count.h"
#include "platform/text.h"
#include "platform/thread.h"

namespace {

using namespace kwcom;
namespace reg = kwplat::reg;
namespace fs = std::filesystem;

constexpr CLSID kBrandle = makeGuid("D9CC7B25-DFB0-4945-8BB2-91C5F117146D");

std::u16string readText(const std::u16string& key, const std::u16string& name) {
  reg::Key k = reg::NullKey;
  if (reg::openKey(reg::LocalMachine, key, reg::KeyQueryValue | reg::KeyWow64_64Key, &k)) return u"<no key>";
  char16_t text[1024] = {};
  uint32_t type = 0, size = sizeof text - 2;
  const uint32_t rc = reg::queryValue(k, name, &type, reinterpret_cast<uint8_t*>(text), &size);
  reg::closeKey(k);
  return rc || type != reg::RegSz ? u"<no value>" : std::u16string(text);
}

class Library : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "kwbrandle-XXXXXX").string();
    root_ = ::mkdtemp(templ.data());
    fs::create_directory(root_ + "/ipc");
    fs::permissions(root_ + "/ipc", fs::perms(0700));
    ::setenv("KW_TEMP_DIR", root_.c_str(), 1);
    ::setenv("KW_SERVICE_DIR", root_.c_str(), 1);
    ::setenv("KW_IPC_DIR", (root_ + "/ipc").c_str(), 1);
    // A sanitizer runtime starts a helper thread of its own with the first
    // thread of the process: started here, it is not counted as the library's.
    kwplat::startThread([] {}).join();
    threadsBefore_ = kwtest::threadCount();
    handle_ = ::dlopen(BRANDLE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << ::dlerror();
    getClassObject_ = reinterpret_cast<DllGetClassObjectFn>(::dlsym(handle_, "DllGetClassObject"));
    canUnloadNow_ = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(handle_, "DllCanUnloadNow"));
    registerServer_ = reinterpret_cast<DllRegisterServerFn>(::dlsym(handle_, "DllRegisterServer"));
    unregisterServer_ = reinterpret_cast<DllRegisterServerFn>(::dlsym(handle_, "DllUnregisterServer"));
    ASSERT_TRUE(getClassObject_ && canUnloadNow_ && registerServer_ && unregisterServer_);
  }
  void TearDown() override {
    if (handle_) {
      EXPECT_EQ(canUnloadNow_(), S_OK) << "a host unloads only after this";
      ::dlclose(handle_);
    }
    EXPECT_LE(kwtest::threadCountSettlingAt(threadsBefore_), threadsBefore_) << "the library left a thread running";
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  IClassFactory* factory() {
    IClassFactory* f = nullptr;
    EXPECT_EQ(getClassObject_(kBrandle, IID_IClassFactory, reinterpret_cast<void**>(&f)), S_OK);
    return f;
  }

  kwtest::PrivateRegistry registry_;
  std::string root_;
  size_t threadsBefore_ = 0;
  void* handle_ = nullptr;
  DllGetClassObjectFn getClassObject_ = nullptr;
  DllCanUnloadNowFn canUnloadNow_ = nullptr;
  DllRegisterServerFn registerServer_ = nullptr, unregisterServer_ = nullptr;
};

TEST_F(Library, ClassFactoryTable) {
  void* p = &p;
  EXPECT_EQ(getClassObject_(IID_IDispatch, IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
  p = &p;
  EXPECT_EQ(getClassObject_(kBrandle, IID_IDispatch, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  IClassFactory* f = factory();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->AddRef(), 2u) << "handed out with one reference";
  EXPECT_EQ(f->Release(), 1u);

  // Aggregation only through IID_IUnknown: no object is made otherwise.
  struct Outer : IUnknown {
    HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
  } outer;
  p = &p;
  EXPECT_EQ(f->CreateInstance(&outer, IID_IAudioProcessingObject, &p), E_NOINTERFACE);
  EXPECT_EQ(canUnloadNow_(), S_OK) << "no object was created";

  // An object, its interfaces, and the lock of the server.
  IAudioProcessingObject* apo = nullptr;
  ASSERT_EQ(f->CreateInstance(nullptr, IID_IAudioProcessingObject, reinterpret_cast<void**>(&apo)), S_OK);
  EXPECT_EQ(canUnloadNow_(), S_FALSE);
  IAudioProcessingObjectRT* rt = nullptr;
  IAudioSystemEffects* fx = nullptr;
  EXPECT_EQ(apo->QueryInterface(IID_IAudioProcessingObjectRT, reinterpret_cast<void**>(&rt)), S_OK);
  EXPECT_EQ(apo->QueryInterface(IID_IAudioSystemEffects, reinterpret_cast<void**>(&fx)), S_OK);
  p = &p;
  EXPECT_EQ(apo->QueryInterface(IID_IDispatch, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  APO_REG_PROPERTIES* props = nullptr;
  ASSERT_EQ(apo->GetRegistrationProperties(&props), S_OK);
  EXPECT_EQ(std::u16string(props->szFriendlyName), u"Brandle");
  EXPECT_EQ(props->Flags, 0xDu);
  EXPECT_EQ(props->u32MaxInstances, 0xFFFFFFFFu);
  EXPECT_TRUE(props->iidAPOInterfaceList[0] == IID_IAudioProcessingObject);
  CoTaskMemFree(props);
  rt->Release();
  fx->Release();
  EXPECT_EQ(apo->Release(), 0u);
  EXPECT_EQ(canUnloadNow_(), S_OK);

  EXPECT_EQ(f->LockServer(1), S_OK);
  EXPECT_EQ(canUnloadNow_(), S_FALSE);
  EXPECT_EQ(f->LockServer(0), S_OK);
  EXPECT_EQ(canUnloadNow_(), S_OK);
  f->Release();
}

// The methods' fault guard holds the fault signals only while an object of the
// library lives: after the last one, the host's own actions are back, so
// nothing points into the library once it is unloaded.
TEST_F(Library, FaultSignalsAreTakenWhileAnObjectLivesAndGivenBack) {
  const int sigs[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
  struct sigaction before[4], now {};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(::sigaction(sigs[i], nullptr, &before[i]), 0);
  IClassFactory* f = factory();
  ASSERT_NE(f, nullptr);
  IAudioProcessingObject* apo = nullptr;
  ASSERT_EQ(f->CreateInstance(nullptr, IID_IAudioProcessingObject, reinterpret_cast<void**>(&apo)), S_OK);
  for (int sig : sigs) {
    ASSERT_EQ(::sigaction(sig, nullptr, &now), 0);
    Dl_info info{};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(now.sa_sigaction), &info), 0) << sig;
    EXPECT_EQ(fs::canonical(info.dli_fname), fs::canonical(BRANDLE_PATH)) << "the guard's handler for " << sig;
  }
  EXPECT_EQ(apo->Release(), 0u);
  f->Release();
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(::sigaction(sigs[i], nullptr, &now), 0);
    EXPECT_EQ(reinterpret_cast<void*>(now.sa_sigaction), reinterpret_cast<void*>(before[i].sa_sigaction)) << sigs[i];
    EXPECT_EQ(now.sa_flags, before[i].sa_flags) << sigs[i];
  }
}

TEST_F(Library, RegistrationKeys) {
  ASSERT_EQ(registerServer_(), S_OK);
  const std::u16string k = u"SOFTWARE\\Classes\\CLSID\\{D9CC7B25-DFB0-4945-8BB2-91C5F117146D}";
  EXPECT_EQ(readText(k, u""), u"Brandle");
  EXPECT_EQ(readText(k + u"\\InprocServer32", u""), kwplat::toUtf16(fs::canonical(BRANDLE_PATH).string()));
  EXPECT_EQ(readText(k + u"\\InprocServer32", u"ThreadingModel"), u"Both");
  EXPECT_EQ(readText(apoRegistrationKeyPath(kBrandle), u"FriendlyName"), u"Brandle");

  // Activation through the registry finds the same file.
  IAudioProcessingObject* apo = nullptr;
  ASSERT_EQ(CoCreateInstance(kBrandle, nullptr, CLSCTX_ALL, IID_IAudioProcessingObject, reinterpret_cast<void**>(&apo)),
            S_OK);
  apo->Release();
  EXPECT_EQ(freeUnusedLibraries(), 0u);

  ASSERT_EQ(unregisterServer_(), S_OK);
  EXPECT_EQ(readText(k, u""), u"<no key>");
  EXPECT_EQ(readText(apoRegistrationKeyPath(kBrandle), u"FriendlyName"), u"<no key>");
}

}  // namespace
