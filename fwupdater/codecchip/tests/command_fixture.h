// A command chip on an in-process bus with its simulated chip, connected
// through discovery, and a folder for the files a test writes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fwupdater/codecchip/cx_command.h"
#include "fwupdater/codecchip/cx_discovery.h"
#include "tools/devsim/inprocess_backend.h"
#include "tools/devsim/sim_bus.h"

namespace cxtest {

class CommandChips : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = cxhid::defaultTransferSettings();
    cxhid::defaultTransferSettings().commandPoll = std::chrono::milliseconds(0);
    cxhid::defaultTransferSettings().imageSettle = std::chrono::milliseconds(0);
    backend_ = std::make_unique<kwsim::InProcessBackend>(bus_);
    cxhid::setDiscoveryBackend(backend_->backend());
    char t[] = "/tmp/cxcmd-test-XXXXXX";
    dir_ = ::mkdtemp(t);
  }
  void TearDown() override {
    drop();
    cxhid::DisconnectAllDevices();
    cxhid::setDiscoveryBackend(nullptr);
    backend_.reset();
    std::filesystem::remove_all(dir_);
    cxhid::defaultTransferSettings() = saved_;
  }
  // Plugs a command chip (changed by `edit` first) and connects to it.
  cxhid::CxAudioHidDev20805* connect(const std::function<void(kwsim::DeviceSpec&)>& edit = {}) {
    auto spec = *kwsim::modelSpec("codec-20805");
    if (edit) edit(spec);
    EXPECT_EQ(bus_.plug(spec, "", "cape", key_), 0u);
    int e = -1;
    device_ = cxhid::Connect(cxhid::kAnyChip, 0, 0, &e);
    EXPECT_EQ(e, cxhid::rc::Ok);
    return dynamic_cast<cxhid::CxAudioHidDev20805*>(device_);
  }
  // Connect hands back its own reference and the caller's.
  void drop() {
    if (!device_) return;
    device_->Release();
    device_->Release();
    device_ = nullptr;
  }
  kwsim::CommandChip& chip() {
    kwsim::CommandChip* c = nullptr;
    EXPECT_EQ(bus_.withCommandChip(key_, [&](kwsim::CommandChip& x) { c = &x; }), 0u);
    return *c;
  }
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  cxhid::TransferSettings saved_;
  kwsim::SimBus bus_;
  std::unique_ptr<kwsim::InProcessBackend> backend_;
  std::string dir_;
  std::string key_;
  cxhid::CxAudioHidDevice* device_ = nullptr;
};

}  // namespace cxtest
