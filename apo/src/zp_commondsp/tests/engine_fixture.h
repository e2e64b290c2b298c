// A private data folder for each engine test: a small HRIR set whose pairs are
// all the same delayed impulse (so every interaural delay the engine renders is
// the model's own), and equaliser files whose lists are empty unless told.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apo/src/zp_commondsp/zp3d_magic.h"
#include "apo/src/zp_sysconfig/sysconfig.h"
#include "mesh_util.h"

inline constexpr int kDataOnset = 20;  // where the stored impulses sit

// Keeps the octahedron's geometry but replaces its six response pairs. Pair 2, for example, has
// its only non-zero tap at 2 * kHrirLength + 20 in both ears.
inline SystemData impulseSet() {
  SystemData d = octahedron();
  std::fill(d.left.begin(), d.left.end(), 0.0f);
  std::fill(d.right.begin(), d.right.end(), 0.0f);
  for (int i = 0; i < 6; ++i) {
    d.left[i * kHrirLength + kDataOnset] = 1.0f;
    d.right[i * kHrirLength + kDataOnset] = 1.0f;
  }
  return d;
}

// Lists are chosen by a substring of their name: both Post lists get postFilters, both Bypass
// lists get bypassFilters, and the Pre lists and LFChannel stay empty.
inline std::string eqFile(const std::string& postFilters = "", float xover = 150.0f,
                          const std::string& bypassFilters = "") {
  std::string doc = "<EqConfig device=\"Test\"><version>1.0</version><XOverFc>" +
                    std::to_string(xover) + "</XOverFc><EnableITD>1</EnableITD>";
  for (const char* list : {"LeftDriverPre", "LeftDriverPost", "RightDriverPre", "RightDriverPost",
                           "LFChannel", "LeftBypass", "RightBypass"}) {
    const std::string name = list;
    const std::string body = name.find("Post") != std::string::npos     ? postFilters
                             : name.find("Bypass") != std::string::npos ? bypassFilters
                                                                       : "";
    doc += "<" + name + ">" + body + "</" + name + ">";
  }
  return doc + "</EqConfig>";
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be a writable array, because mkdtemp replaces the X characters in place with the unique
    // folder name.
    char pattern[] = "/tmp/zpengineXXXXXX";
    folder = mkdtemp(pattern);
    ZPSysConfig::setLocalFolder(folder);
    // Answers every registry lookup with false, so settings of the machine running the tests
    // cannot leak in.
    ZPSysConfig::setRegistryReader(
        [](const std::string&, const std::string&, uint32_t&, std::vector<uint8_t>&) { return false; });
    // Only the neutral equaliser file is written here; a test that needs HRIR data has to put it
    // in the folder itself.
    writeEq("EqConfig.xml", eqFile());
  }
  void TearDown() override {
    ZPSysConfig::setRegistryReader({});
    // Deletes a symbolic link itself and not its target, so a data file linked into the folder
    // survives.
    std::filesystem::remove_all(folder);
  }
  void writeData(const SystemData& d) {
    const auto bytes = serializeSystemData(d);
    // The temporary stream closes at the end of the statement, so the file is complete when this
    // returns.
    std::ofstream(folder + "/" + kSystemDataFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void writeEq(const std::string& name, const std::string& text) {
    std::ofstream(folder + "/" + name, std::ios::binary) << text;
  }

  // Renders `blocks` blocks of an interleaved input; returns the interleaved output.
  static std::vector<float> render(ZP3DMagic& engine, const std::vector<float>& input,
                                   uint32_t inChannels, uint32_t outChannels, uint32_t frames) {
    // An incomplete last block is dropped. With 8 channels and 480 frames a block takes 3840 input
    // samples and, for stereo output, gives 960.
    const size_t blocks = input.size() / (size_t{inChannels} * frames);
    std::vector<float> out(blocks * frames * outChannels, 0.0f);
    for (size_t b = 0; b < blocks; ++b) {
      engine.process(&input[b * frames * inChannels], &out[b * frames * outChannels]);
    }
    return out;
  }
  static std::vector<float> channel(const std::vector<float>& interleaved, uint32_t channels,
                                    uint32_t c) {
    std::vector<float> v;
    // Channel 1 of 2 picks samples 1, 3, 5 and so on.
    for (size_t k = c; k < interleaved.size(); k += channels) v.push_back(interleaved[k]);
    return v;
  }
  static size_t peakIndex(const std::vector<float>& v) {
    size_t best = 0;
    for (size_t i = 1; i < v.size(); ++i) {
      // The strict comparison keeps the earliest of equal peaks; an empty signal gives 0.
      if (std::fabs(v[i]) > std::fabs(v[best])) best = i;
    }
    return best;
  }

  std::string folder;
};
