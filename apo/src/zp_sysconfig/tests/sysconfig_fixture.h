// A private folder pair (the program's local folder and the registry's
// SettingsDir) and a captured DSP log for each configuration test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "apo/src/zp_sysconfig/dsp_log.h"
#include "apo/src/zp_sysconfig/sysconfig.h"
#include "platform/debug_output.h"
#include "platform/text.h"

// SetUp gives a test fresh folders under /tmp, a fake registry and a log hook, and TearDown undoes
// them in order, because both hooks capture this and use its members. The configuration itself is
// not acquired here: a test that wants files present at startup writes them first and acquires
// afterwards.
class SysConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/zpcfgXXXXXX";
    root = mkdtemp(pattern);
    local = root + "/local";
    settings = root + "/settings";
    calibration = root + "/cal";
    std::filesystem::create_directories(local);
    std::filesystem::create_directories(settings);
    std::filesystem::create_directories(calibration);
    ZPSysConfig::setLocalFolder(local);
    ZPSysConfig::setRegistryReader([this](const std::string& key, const std::string& name,
                                          uint32_t& type, std::vector<uint8_t>& data) {
      // The folder members and registryType are read at each call, so a test can change them
      // midway and the next registry read sees the change.
      const std::string* value = name == "SettingsDir" ? &settings
                                 : name == "CalFileDir" ? &calibration
                                                        : nullptr;
      if (key != kZp3dRegistryKey || value == nullptr) return false;
      type = registryType;
      const std::u16string w = kwplat::toUtf16(*value);
      data.clear();
      for (char16_t c : w) {
        // Registry strings are UTF-16 with the low byte first: the letter A, 0x0041, becomes 41
        // 00. The two zero bytes after the loop end the string.
        data.push_back(static_cast<uint8_t>(c & 0xff));
        data.push_back(static_cast<uint8_t>(c >> 8));
      }
      data.push_back(0);
      data.push_back(0);
      return true;
    });
    kwplat::setDebugOutputHook([this](std::u16string_view line) {
      // Lines may come from threads other than the test's, so the hook and logged() share this
      // lock.
      std::lock_guard lock(logMutex);
      log.push_back(kwplat::toUtf8(line));
    });
    DspLog::acquire();
  }
  void TearDown() override {
    // The log is released while its hook is still in place; the hooks go next, before the members
    // they use are destroyed.
    DspLog::release();
    kwplat::setDebugOutputHook({});
    ZPSysConfig::setRegistryReader({});
    std::filesystem::remove_all(root);
  }

  static void write(const std::string& path, const std::string& text) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when the call returns.
    std::ofstream(path, std::ios::binary) << text;
  }
  static void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  bool logged(const std::string& text) {
    std::lock_guard lock(logMutex);
    for (const auto& l : log) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::string root, local, settings, calibration;
  uint32_t registryType = kRegSz;
  std::mutex logMutex;
  std::vector<std::string> log;
};

// A complete equaliser document with one filter per list unless told otherwise.
inline std::string eqDocument(const std::string& extraInRoot = "", const std::string& drop = "",
                              const std::string& leftBypassFilters =
                                  "<Filter type=\"Peaking\"><F0>1000</F0><QFactor>0.707</QFactor>"
                                  "<dBGain>0</dBGain><dBBoost>0</dBBoost></Filter>") {
  std::string doc = "<EqConfig device=\"Test\">\n<version>1.0</version>\n<XOverFc>150</XOverFc>\n"
                    "<EnableITD>1</EnableITD>\n" + extraInRoot;
  for (const char* list : {"LeftDriverPre", "LeftDriverPost", "RightDriverPre", "RightDriverPost",
                           "LFChannel", "LeftBypass", "RightBypass"}) {
    // Leaving out one list gives a document that is well formed but lacks a required element.
    if (drop == list) continue;
    const std::string filters = std::string(list) == "LeftBypass"
                                    ? leftBypassFilters
                                    : "<Filter type=\"LowShelf\"><F0>100</F0><Slope>1</Slope>"
                                      "<dBBoost>3</dBBoost></Filter>";
    doc += std::string("<") + list + ">" + filters + "</" + list + ">\n";
  }
  return doc + "</EqConfig>\n";
}
