// The four exports of libBrandle.so and its load and unload lines.
#include <dlfcn.h>
#include <fftw3.h>

#include "apo/src/brandle.h"
#include "apo/src/brandle_module.h"
#include "platform/registry/registry.h"
#include "platform/text.h"

using namespace kwcom;

namespace {

// FFTW keeps its planner and the wisdom gathered for the process in globals
// of its own library. Unloaded with the plug-in, that state would be lost, and
// its memory with it, at every unload (the audio engine unloads an unused
// plug-in and loads it again later), and each load would plan from nothing.
// Pinned, FFTW stays loaded for the process's life, as it would in a program
// that links it.
void pinFftw() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&fftw_execute), &info) == 0 || info.dli_fname == nullptr) return;
  if (void* self = ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) ::dlclose(self);
}

__attribute__((constructor)) void moduleAttach() {
  pinFftw();
  Velmora::DebugLog(u"Brandle") << "->DllMain(DLL_PROCESS_ATTACH)";
}
__attribute__((destructor)) void moduleDetach() {
  Velmora::DebugLog(u"Brandle") << "->DllMain(DLL_PROCESS_DETACH)";
  kwplat::reg::closeForUnload();
}

std::u16string modulePath() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&moduleAttach), &info) == 0 || info.dli_fname == nullptr) return {};
  char resolved[4096];
  if (::realpath(info.dli_fname, resolved) == nullptr) return kwplat::toUtf16(info.dli_fname);
  return kwplat::toUtf16(resolved);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID& clsid, const IID& riid, void** ppv) {
  return brandle::getClassObject(clsid, riid, ppv);
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return brandle::canUnloadNow(); }

__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  const std::u16string path = modulePath();
  if (path.empty()) return E_UNEXPECTED;
  return brandle::registerServer(path);
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer() { return brandle::unregisterServer(); }

}  // extern "C"
