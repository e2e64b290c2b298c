// GUID text, task memory, the registry entries of an in-process server and
// activation through the class table and through the registry stand-in.
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/audio/tests/audio_test_support.h"
#include "platform/com/com.h"
#include "platform/registry/registry.h"
#include "platform/text.h"

using namespace kwcom;
namespace reg = kwplat::reg;

namespace {

// The library at TEST_SERVER_PATH serves kServed; kOther has no working library in these tests.
constexpr CLSID kServed = makeGuid("5C1E0D2A-7F33-4C8B-9E61-2B7D8F4A9C10");
constexpr CLSID kOther = makeGuid("D9CC7B25-DFB0-4945-8BB2-91C5F117146D");

TEST(Guid, TextAndParsingAgree) {
  EXPECT_EQ(kwplat::toUtf8(guidText(kOther)), "{D9CC7B25-DFB0-4945-8BB2-91C5F117146D}");
  EXPECT_EQ(kwplat::toUtf8(guidText(IID_IUnknown)), "{00000000-0000-0000-C000-000000000046}");
  // The bad rows cover a missing closing brace (37 characters), a missing digit (35), a wrong
  // separator, a letter beyond F and empty text.
  struct Row {
    const char16_t* text;
    bool ok;
  } rows[] = {
      {u"{D9CC7B25-DFB0-4945-8BB2-91C5F117146D}", true},
      {u"d9cc7b25-dfb0-4945-8bb2-91c5f117146d", true},
      {u"{D9CC7B25-DFB0-4945-8BB2-91C5F117146D", false},
      {u"D9CC7B25-DFB0-4945-8BB2-91C5F117146", false},
      {u"D9CC7B25+DFB0-4945-8BB2-91C5F117146D", false},
      {u"G9CC7B25-DFB0-4945-8BB2-91C5F117146D", false},
      {u"", false},
  };
  for (const auto& r : rows) {
    GUID g{};
    EXPECT_EQ(parseGuid(r.text, g), r.ok) << kwplat::toUtf8(r.text);
    if (r.ok) {
      // The lower-case row without braces must give the same value as the upper-case one.
      EXPECT_TRUE(g == kOther);
    }
  }
}

TEST(Guid, StringFromClsidHandsOverTaskMemory) {
  char16_t* text = nullptr;
  ASSERT_EQ(StringFromCLSID(kOther, &text), S_OK);
  EXPECT_EQ(std::u16string(text), u"{D9CC7B25-DFB0-4945-8BB2-91C5F117146D}");
  // The text belongs to the caller and has to go back through the matching free function.
  CoTaskMemFree(text);
  EXPECT_EQ(StringFromCLSID(kOther, nullptr), E_POINTER);
  // The error number goes into the low 16 bits under 0x80070000. Zero is special: treated the same
  // way, it would turn success into a failure code.
  EXPECT_EQ(hresultFromWin32(5), hr(0x80070005));
  EXPECT_EQ(hresultFromWin32(0), S_OK);
}

// gtest builds a new fixture object for each test, so registry_ is created and destroyed around
// each one.
class Activation : public ::testing::Test {
 protected:
  kwtest::PrivateRegistry registry_;
  std::u16string serverPath_ = kwplat::toUtf16(TEST_SERVER_PATH);
};

TEST_F(Activation, RegisteredServerIsLoadedAndUnloadedWhenUnused) {
  // The class is not registered yet either, so this also shows that the null check comes before
  // the lookup.
  EXPECT_EQ(CoCreateInstance(kServed, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);
  IUnknown* object = nullptr;
  EXPECT_EQ(CoCreateInstance(kServed, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);

  ASSERT_EQ(registerInprocServer(kServed, u"Served", serverPath_, u"Both"), 0u);
  std::u16string path;
  ASSERT_EQ(inprocServerPath(kServed, path), 0u);
  EXPECT_EQ(path, serverPath_);
  reg::Key key = reg::NullKey;
  ASSERT_EQ(reg::openKey(reg::LocalMachine, classKeyPath(kServed) + u"\\InprocServer32", reg::KeyRead, &key), 0u);
  // Zero-filled and longer than the expected text, so it can be read as a string whatever the
  // query writes.
  char16_t model[16] = {};
  uint32_t type = 0, size = sizeof model;
  ASSERT_EQ(reg::queryValue(key, u"ThreadingModel", &type, reinterpret_cast<uint8_t*>(model), &size), 0u);
  reg::closeKey(key);
  EXPECT_EQ(type, reg::RegSz);
  EXPECT_EQ(size, 10u);  // "Both" and its terminator
  EXPECT_EQ(std::u16string(model), u"Both");

  ASSERT_EQ(CoCreateInstance(kServed, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
  ASSERT_NE(object, nullptr);
  // Starts non-null so that the check below proves a failed activation clears the pointer.
  void* none = &path;
  EXPECT_EQ(CoCreateInstance(kServed, nullptr, CLSCTX_ALL, IID_IClassFactory, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  // Two activations used the library, yet it counts once because loaded servers are matched by
  // path.
  EXPECT_EQ(freeUnusedLibraries(), 1u) << "an object is alive: the server must stay";
  object->Release();
  // With the last object gone the server agrees to unload, and its entry is removed.
  EXPECT_EQ(freeUnusedLibraries(), 0u);

  EXPECT_EQ(unregisterInprocServer(kServed), 0u);
  EXPECT_EQ(inprocServerPath(kServed, path), 2u);
  EXPECT_EQ(unregisterInprocServer(kServed), 0u) << "removing what is gone is no error";
}

TEST_F(Activation, MissingLibraryAndClassTable) {
  // Registration does not check that the file exists; the bad path shows only at activation.
  ASSERT_EQ(registerInprocServer(kOther, u"Gone", u"/nonexistent/libGone.so", u"Both"), 0u);
  IUnknown* object = nullptr;
  EXPECT_EQ(CoCreateInstance(kOther, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            CO_E_DLLNOTFOUND);
  // The process's own table comes first.
  registerClass(kOther, [](const CLSID&, const IID&, void** ppv) {
    *ppv = nullptr;
    // This code differs from the missing library's error, so the result tells which of the two
    // routes answered.
    return CLASS_E_CLASSNOTAVAILABLE;
  });
  EXPECT_EQ(CoCreateInstance(kOther, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            CLASS_E_CLASSNOTAVAILABLE);
  registerClass(kOther, nullptr);
  // With the table entry removed, the lookup falls back to the registry and meets the missing
  // library again.
  EXPECT_EQ(CoCreateInstance(kOther, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            CO_E_DLLNOTFOUND);
}

TEST_F(Activation, FailedRegistryWriteLeavesNoHalfRegistration) {
  // Every set after the first fails: the class key gets its name, the server
  // key does not get its path.
  for (uint64_t n = 1; n <= 3; ++n) {
    {
      // Registration sets three values in turn: n = 1 hits the class name, 2 the library path and
      // 3 the threading model. The inner scope removes the hook before the check below.
      reg::ScopedFaultHook hook(reg::failNthCall(n, 5, reg::Call::SetValue));
      EXPECT_EQ(registerInprocServer(kServed, u"Served", serverPath_, u"Both"), 5u) << n;
    }
    reg::Key key = reg::NullKey;
    // 2 means not found: even the class key, created before the first failing write, has been
    // deleted.
    EXPECT_EQ(reg::openKey(reg::LocalMachine, classKeyPath(kServed), reg::KeyRead, &key), 2u) << n;
  }
}

}  // namespace
