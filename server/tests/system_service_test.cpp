#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/system_service.h"

namespace {

// Records which operation each control reached.
class RecordingService : public KW::SystemService<RecordingService, 455> {
 public:
  std::vector<std::string> calls;
  uint32_t onStop() override { return record("stop"); }
  uint32_t onPause() override { return record("pause"); }
  uint32_t onContinue() override { return record("continue"); }
  uint32_t onInterrogate() override { return record("interrogate"); }
  uint32_t onPreShutdown() override { return record("preshutdown"); }
  uint32_t onShutdown() override { return record("shutdown"); }
  uint32_t onParamChange() override { return record("paramchange"); }
  uint32_t onNetBindAdd() override { return record("netbindadd"); }
  uint32_t onNetBindRemove() override { return record("netbindremove"); }
  uint32_t onNetBindEnable() override { return record("netbindenable"); }
  uint32_t onNetBindDisable() override { return record("netbinddisable"); }
  uint32_t onDeviceEvent(uint32_t t, void*) override { return record("device", t); }
  uint32_t onHardwareProfileChange(uint32_t t, void*) override { return record("hwprofile", t); }
  uint32_t onPowerEvent(uint32_t t, void*) override { return record("power", t); }
  uint32_t onSessionChange(uint32_t t, void*) override { return record("session", t); }
  uint32_t onTimeChange(uint32_t t, void*) override { return record("time", t); }
  uint32_t onTriggerEvent() override { return record("trigger"); }
  std::u16string serviceName() const override { return u"test"; }

 private:
  uint32_t record(const std::string& name, uint32_t eventType = 0) {
    calls.push_back(eventType ? name + "/" + std::to_string(eventType) : name);
    return 0;
  }
};

// Only the name: every control falls to the defaults.
class DefaultService : public KW::SystemService<DefaultService, 455> {
 public:
  std::u16string serviceName() const override { return u"defaults"; }
};

TEST(SystemService, EachControlReachesItsOperation) {
  const struct {
    uint32_t control;
    const char* call;  // null: no operation
    uint32_t result;
  } table[] = {
      {1, "stop", 0},           {2, "pause", 0},          {3, "continue", 0},      {4, "interrogate", 0},
      {5, "shutdown", 0},       {6, "paramchange", 0},    {7, "netbindadd", 0},    {8, "netbindremove", 0},
      {9, "netbindenable", 0},  {10, "netbinddisable", 0}, {11, "device/9", 0},     {12, "hwprofile/9", 0},
      {13, "power/9", 0},       {14, "session/9", 0},     {15, "preshutdown", 0},  {16, "time/9", 0},
      {32, "trigger", 0},       {17, nullptr, 120},       {20, nullptr, 120},      {127, nullptr, 120},
      {256, nullptr, 120},
  };
  for (const auto& row : table) {
    RecordingService s;
    EXPECT_EQ(s.handleControl(row.control, 9, nullptr), row.result) << row.control;
    if (row.call)
      EXPECT_EQ(s.calls, std::vector<std::string>{row.call}) << row.control;
    else
      EXPECT_TRUE(s.calls.empty()) << row.control;
  }
}

TEST(SystemService, DefaultsAnswerZeroAndUserControlsOneHundredTwenty) {
  DefaultService s;
  for (uint32_t control : {1u, 2u, 3u, 5u, 14u, 15u}) EXPECT_EQ(s.handleControl(control, 0, nullptr), 0u);
  for (uint32_t control : {128u, 200u, 255u}) EXPECT_EQ(s.handleControl(control, 0, nullptr), 120u);
  EXPECT_EQ(s.status().controlsAccepted, 455u);
  EXPECT_EQ(s.status().currentState, kwplat::service::StateStartPending);
  EXPECT_EQ(s.status().serviceType, 16u);
}

TEST(SystemService, NotStartedByAServiceManager) {
  DefaultService s;
  char name[] = "Maroven";
  char* argv[] = {name, nullptr};
  ::unsetenv("NOTIFY_SOCKET");
  ::unsetenv("INVOCATION_ID");
  EXPECT_EQ(s.runDispatcher(1, argv, nullptr), kwplat::service::NotAService);
}

}  // namespace
