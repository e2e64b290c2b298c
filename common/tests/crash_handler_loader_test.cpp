// The crash-handler loader against stand-in libraries built beside this test.
#include "common/crash_handler_loader.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/paths.h"
#include "platform/win32_error.h"

extern "C" struct FakeCrashState {
  int createCalls;
  int closeCalls;
  int closedLive;
  int32_t handlerFlags;
  int32_t dumpType;
  char16_t dumpFolder[300];
  char16_t filePrefix[300];
  char16_t fileSuffix[300];
};

namespace {

// The builds share one file name, so each kind sits in a folder of its own: "full" gives
// KW_FAKE_CRASH_DIR/full, and the loader is handed that folder rather than the file.
std::string fakeFolder(const std::string& kind) { return std::string(KW_FAKE_CRASH_DIR) + "/" + kind; }

std::string fakePath(const std::string& kind) { return fakeFolder(kind) + "/" + kwcrash::kLibraryFileName; }

// A view of a loaded stand-in's call record; holding it keeps the library mapped.
class LoadedFake {
 public:
  // RTLD_NOLOAD yields a handle only when the library is already mapped, so looking never loads
  // it. A successful look still adds a reference, which the destructor must drop, or the library
  // would outlive the loader's close.
  explicit LoadedFake(const std::string& path) : handle_(::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {}
  ~LoadedFake() {
    if (handle_) ::dlclose(handle_);
  }
  bool loaded() const { return handle_ != nullptr; }
  // The pointer leads into the library's own data, so it must not be used after this object is
  // gone unless something else keeps the library mapped.
  const FakeCrashState* state() const {
    return handle_ ? static_cast<const FakeCrashState*>(::dlsym(handle_, "fakeCrashState")) : nullptr;
  }

 private:
  void* handle_;
};

bool isMapped(const std::string& path) { return LoadedFake(path).loaded(); }

// Gives 0 both for a library that is not mapped and for one whose create was never called. The
// count lives in the library's data, so it starts again from 0 after a real unload and reload.
int createCalls(const std::string& path) {
  LoadedFake fake(path);
  return fake.state() ? fake.state()->createCalls : 0;
}

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kw-crash-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the writable buffer of `pattern`. On failure
    // the path is left empty, which the test checks before using it.
    path_ = ::mkdtemp(pattern.data()) ? pattern : "";
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

bool loadAsProgramsDo(CrashHandlerLoader& loader) {
  return loader.load(u"/var/dumps", u"Prefix_", u"_Suffix", kwcrash::kProgramHandlerFlags, kwcrash::kProgramDumpType);
}

TEST(CrashHandlerLoaderTest, LibraryWithEveryExport) {
  const std::string path = fakePath("full");
  {
    CrashHandlerLoader loader(fakeFolder("full"));
    ASSERT_TRUE(loadAsProgramsDo(loader));
    EXPECT_TRUE(loader.hasHandler());
    EXPECT_EQ(loader.lastError(), 0u);

    // This extra reference keeps the counters readable after loader.close(). It ends with the
    // inner block, so only after that can the test check that the library is unmapped.
    LoadedFake fake(path);
    ASSERT_NE(fake.state(), nullptr);
    EXPECT_EQ(fake.state()->createCalls, 1);
    EXPECT_EQ(fake.state()->handlerFlags, 15);
    EXPECT_EQ(fake.state()->dumpType, 0x4FFFFF);
    EXPECT_EQ(std::u16string(fake.state()->dumpFolder), u"/var/dumps");
    EXPECT_EQ(std::u16string(fake.state()->filePrefix), u"Prefix_");
    EXPECT_EQ(std::u16string(fake.state()->fileSuffix), u"_Suffix");

    // A second load keeps the one handler.
    EXPECT_TRUE(loadAsProgramsDo(loader));
    EXPECT_EQ(fake.state()->createCalls, 1);

    loader.close();
    EXPECT_EQ(fake.state()->closeCalls, 1);
    EXPECT_EQ(fake.state()->closedLive, 1) << "closed with the handle it was given";
    EXPECT_FALSE(loader.hasHandler());
    EXPECT_FALSE(loader.libraryLoaded());
    loader.close();  // a second close does nothing
    EXPECT_EQ(fake.state()->closeCalls, 1);
  }
  EXPECT_FALSE(isMapped(path)) << "the library is freed at close";
}

TEST(CrashHandlerLoaderTest, LibraryWithoutCreateRunsWithoutHandler) {
  CrashHandlerLoader loader(fakeFolder("no_create"));
  EXPECT_TRUE(loadAsProgramsDo(loader));
  EXPECT_FALSE(loader.hasHandler());
  // A missing create export still counts as a successful load: the library stays loaded with no
  // handler until close.
  EXPECT_TRUE(loader.libraryLoaded());
  loader.close();
  EXPECT_FALSE(loader.libraryLoaded());
  EXPECT_FALSE(isMapped(fakePath("no_create")));
}

TEST(CrashHandlerLoaderTest, RefusedParametersLeaveTheLibraryLoadedUntilClose) {
  const std::string path = fakePath("create_fails");
  CrashHandlerLoader loader(fakeFolder("create_fails"));
  EXPECT_FALSE(loadAsProgramsDo(loader));
  EXPECT_EQ(loader.lastError(), kwplat::err::InvalidParameter);
  EXPECT_EQ(kwplat::getLastError(), kwplat::err::InvalidParameter);
  EXPECT_FALSE(loader.hasHandler());
  EXPECT_TRUE(loader.libraryLoaded());
  EXPECT_EQ(createCalls(path), 1);
  // Without a handler a later load tries again.
  EXPECT_FALSE(loadAsProgramsDo(loader));
  EXPECT_EQ(createCalls(path), 2);
  loader.close();
  EXPECT_FALSE(isMapped(path));
}

// Closing cannot remove the hooks of a library without CloseCrashHandler, so its
// code must stay mapped: the next crash would otherwise jump into nothing.
TEST(CrashHandlerLoaderTest, LibraryWithoutCloseStaysMappedWhileItsHandlerLives) {
  const std::string path = fakePath("no_close");
  // Counts are compared with this starting value: if the test is repeated in one process and the
  // pinned library already shows 1, the load must bring it to 2.
  const int before = createCalls(path);  // the library may be pinned by an earlier run
  CrashHandlerLoader loader(fakeFolder("no_close"));
  EXPECT_TRUE(loadAsProgramsDo(loader));
  EXPECT_EQ(createCalls(path), before + 1);
  loader.close();
  // The two queries part ways here: the loader no longer reports a library, yet still reports the
  // handler, and that is what stops the next load from calling create again.
  EXPECT_FALSE(loader.libraryLoaded());
  EXPECT_TRUE(loader.hasHandler()) << "the handler is still installed";
  EXPECT_TRUE(isMapped(path));
  // Loading again does not stack a second handler on the first.
  EXPECT_TRUE(loadAsProgramsDo(loader));
  EXPECT_EQ(createCalls(path), before + 1);
  loader.close();
}

TEST(CrashHandlerLoaderTest, MissingLibraryLetsTheProgramRunOn) {
  TempFolder empty;
  ASSERT_FALSE(empty.path().empty());
  {
    CrashHandlerLoader loader(empty.path());
    EXPECT_FALSE(loadAsProgramsDo(loader));
    EXPECT_EQ(loader.lastError(), kwplat::err::ModNotFound);
    EXPECT_FALSE(loader.libraryLoaded());
    EXPECT_FALSE(loader.hasHandler());
    loader.close();
    EXPECT_FALSE(loader.libraryLoaded());
  }  // and the destructor's close does nothing either
}

TEST(CrashHandlerLoaderTest, LooksBesideTheProgramByDefault) {
  std::string program;
  // programPath returns an error code and fills `program`, so 0 means success.
  ASSERT_EQ(kwplat::programPath(program), 0u);
  EXPECT_EQ(std::filesystem::path(program).filename(), "crash_handler_loader_tests");
  const std::string beside = kwplat::parentFolder(program) + "/" + kwcrash::kLibraryFileName;
  // Checked first so that a library not built beside the test shows up as such, and not as a
  // loader failure.
  ASSERT_TRUE(std::filesystem::exists(beside)) << beside;

  CrashHandlerLoader loader;
  EXPECT_TRUE(loadAsProgramsDo(loader));
  EXPECT_TRUE(loader.hasHandler());
  EXPECT_EQ(createCalls(beside), 1);
  loader.close();
  EXPECT_FALSE(isMapped(beside));
}

}  // namespace
