// The in-process server around Brandle: its class factory, the module's lock
// counter and the work of the four exports (exports.cpp), kept here so that
// tests can drive them without loading the library.
#pragma once

#include <string>

#include "platform/com/com.h"

namespace brandle {

kwcom::HRESULT getClassObject(const kwcom::CLSID& clsid, const kwcom::IID& riid, void** ppv);
kwcom::HRESULT canUnloadNow();
// Registers the APO and its class with `modulePath` as the server's file.
kwcom::HRESULT registerServer(const std::u16string& modulePath);
kwcom::HRESULT unregisterServer();
int32_t lockCount();

}  // namespace brandle
