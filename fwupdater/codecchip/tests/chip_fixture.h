// Simulated memory-access codec chips on an in-process bus, found through
// discovery, and a folder for the files a test writes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fwupdater/codecchip/cx_discovery.h"
#include "tools/devsim/inprocess_backend.h"
#include "tools/devsim/sim_bus.h"

namespace cxtest {

class CodecChips : public ::testing::Test {
 protected:
  void SetUp() override {
    // On a loaded machine an answer can take longer than a chip's 100 ms; a
    // late one would then be taken for the next request's.
    saved_ = cxhid::defaultTransferSettings();
    cxhid::defaultTransferSettings().readWait = std::chrono::milliseconds(2000);
    backend_ = std::make_unique<kwsim::InProcessBackend>(bus_);
    cxhid::setDiscoveryBackend(backend_->backend());
    char t[] = "/tmp/cxchip-test-XXXXXX";
    dir_ = ::mkdtemp(t);
  }
  void TearDown() override {
    releaseTaken();
    cxhid::DisconnectAllDevices();
    cxhid::setDiscoveryBackend(nullptr);
    backend_.reset();
    std::filesystem::remove_all(dir_);
    cxhid::defaultTransferSettings() = saved_;
  }
  std::string plug(const std::string& model, const std::string& key = "") {
    auto spec = kwsim::modelSpec(model);
    EXPECT_TRUE(spec) << model;
    std::string out;
    EXPECT_EQ(bus_.plug(*spec, "", key, out), 0u);
    return out;
  }
  kwsim::CodecChip& chip(const std::string& key) {
    kwsim::CodecChip* c = nullptr;
    EXPECT_EQ(bus_.withCodecChip(key, [&](kwsim::CodecChip& x) { c = &x; }), 0u);
    return *c;
  }
  // GetDevice hands over the reference Connect made for the caller: take
  // each device once and give it back.
  cxhid::CxAudioHidDevice* take(int i) {
    cxhid::CxAudioHidDevice* d = cxhid::GetDevice(i);
    if (d) taken_.push_back(d);
    return d;
  }
  void releaseTaken() {
    for (auto* d : taken_) d->Release();
    taken_.clear();
  }
  // The single chip on the bus.
  cxhid::CxAudioHidDevice* only() {
    unsigned n = 0;
    EXPECT_EQ(cxhid::EnumerateDevices(&n), cxhid::rc::Ok);
    EXPECT_EQ(n, 1u);
    return take(0);
  }
  std::vector<cxhid::CxAudioHidDevice*> taken_;

  cxhid::TransferSettings saved_;
  kwsim::SimBus bus_;
  std::unique_ptr<kwsim::InProcessBackend> backend_;
  std::string dir_;
};

}  // namespace cxtest
