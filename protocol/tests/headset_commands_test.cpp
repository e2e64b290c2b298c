// The exact report of every headset command a client sends, the operation that
// travels with it, and the subscription switches.
#include "protocol/headset_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/win32_error.h"
#include "protocol/tests/test_bytes.h"

namespace KW {
namespace {

namespace HC = HeadsetCommands;
using test::hex;
using test::toHex;

// One row holds a factory and what its command must contain. The factory is a std::function so
// that argument-free functions can be listed by name, while commands with arguments are wrapped in
// a lambda that fixes them.
struct CommandCase {
  const char* name;
  std::function<HeadsetCommand()> make;
  uint8_t dataType;
  // Compared with the command's operation, while wireOp below is compared with wireOperation(). In
  // the table a query goes with 200 and a setting with 201.
  uint8_t callerOp;  // 1 query, 2 setting
  uint8_t wireOp;    // 200 read, 201 write
  // The whole report, command byte first. Its size is also the length that write() has to
  // announce.
  std::vector<uint8_t> bytes;
};

// Each row is checked twice, first through the command's own fields and then through write() into
// a caller's buffer. Some rows show values being narrowed on the way: sidetone 258 is 0x102 and
// goes out as its low byte 02, zone 3 goes out as 00, and effect 7 goes out as 00 while effect 5
// is kept.
TEST(HeadsetCommands, EveryCommandsReport) {
  const CommandCase cases[] = {
      {"requestGameChatBalance", HC::requestGameChatBalance, 104, 1, 200, hex("62 00")},
      {"requestNoiseCancellationState", HC::requestNoiseCancellationState, 105, 1, 200, hex("45 00")},
      {"requestBluetoothState", HC::requestBluetoothState, 106, 1, 200, hex("47 00")},
      {"requestBatteryLevel", HC::requestBatteryLevel, 107, 1, 200, hex("49 00")},
      {"requestLightingState", HC::requestLightingState, 108, 1, 200, hex("4A 00")},
      {"setLightingState true", [] { return HC::setLightingState(true); }, 108, 2, 201, hex("4B 01")},
      {"setLightingState false", [] { return HC::setLightingState(false); }, 108, 2, 201, hex("4B 00")},
      {"setDeviceLightingGroup 2 50 4", [] { return HC::setDeviceLightingGroup(2, 50, 4); }, 109, 2, 201,
       hex("4C 02 32 04")},
      {"setDeviceLightingGroup zone 3", [] { return HC::setDeviceLightingGroup(3, 50, 4); }, 109, 2, 201,
       hex("4C 00 32 04")},
      {"setDeviceLightingFrame effect 7", [] { return HC::setDeviceLightingFrame(1, 2, 3, 4, 5, 7, 9); }, 110,
       2, 201, hex("4D 01 02 03 04 05 00 09")},
      {"setDeviceLightingFrame", [] { return HC::setDeviceLightingFrame(2, 9, 255, 128, 0, 5, 200); }, 110, 2,
       201, hex("4D 02 09 FF 80 00 05 C8")},
      {"requestHeadTrackingState", HC::requestHeadTrackingState, 111, 1, 200, hex("4E 00")},
      {"setHeadTrackingState", [] { return HC::setHeadTrackingState(true); }, 111, 2, 201, hex("4F 01")},
      {"recenterHeadTracker", HC::recenterHeadTracker, 112, 2, 201, hex("5E 00")},
      {"requestDeviceValues", HC::requestDeviceValues, 114, 1, 200, hex("50 00 00")},
      {"requestFirmwareVersion", HC::requestFirmwareVersion, 115, 1, 200, hex("51", 13)},
      {"rebootDevice", HC::rebootDevice, 116, 2, 201, hex("59 00")},
      {"requestBluetoothPairedDevName", HC::requestBluetoothPairedDevName, 117, 1, 200, hex("5B", 64)},
      {"requestSidetoneLevel", HC::requestSidetoneLevel, 118, 1, 200, hex("5C 00")},
      {"setSidetoneLevel 258", [] { return HC::setSidetoneLevel(258); }, 118, 2, 201, hex("5D 02")},
      {"setSidetoneLevel 30", [] { return HC::setSidetoneLevel(30); }, 118, 2, 201, hex("5D 1E")},
      {"requestNoiseReductionState", HC::requestNoiseReductionState, 119, 1, 200, hex("63 00")},
      {"setNoiseReductionState", [] { return HC::setNoiseReductionState(true); }, 119, 2, 201, hex("64 01")},
      {"requestVolumeLevelerState", HC::requestVolumeLevelerState, 120, 1, 200, hex("65 00")},
      {"setVolumeLevelerState", [] { return HC::setVolumeLevelerState(false); }, 120, 2, 201, hex("66 00")},
      {"requestMicState", HC::requestMicState, 121, 1, 200, hex("67 00")},
      {"resetDeviceToFactorySettings", HC::resetDeviceToFactorySettings, 122, 2, 201, hex("60 00")},
      {"requestWirelessConnectionState", HC::requestWirelessConnectionState, 123, 1, 200, hex("68 00")},
      {"requestSpeechAudioCueState", HC::requestSpeechAudioCueState, 31, 1, 200, hex("6D 00")},
      {"setSpeechAudioCueState", [] { return HC::setSpeechAudioCueState(true); }, 31, 2, 201, hex("6E 01")},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HeadsetCommand cmd = c.make();
    EXPECT_EQ(toByte(cmd.dataType), c.dataType);
    EXPECT_EQ(toByte(cmd.operation), c.callerOp);
    EXPECT_EQ(toByte(cmd.wireOperation()), c.wireOp);
    // This has to hold before the bytes are compared, since cmd.length decides how much of the
    // report is read below. A failure ends the whole test, so later rows are not reached.
    ASSERT_EQ(cmd.length, c.bytes.size());
    EXPECT_EQ(toHex(cmd.report.data(), cmd.length), toHex(c.bytes));
    // The command byte belongs to the request's own data type in the table.
    EXPECT_EQ(DeviceCommandTable::dataTypeOf(cmd.commandByte()), cmd.dataType);

    // As a report writer: the exact bytes into a 64-byte buffer, 87 when short.
    char buffer[64];
    // No expected report contains 0x77, so any byte that still holds it was not written.
    std::fill(std::begin(buffer), std::end(buffer), '\x77');
    size_t needed = 0;
    ASSERT_EQ(cmd.write(needed, buffer, sizeof buffer), kwplat::err::Success);
    EXPECT_EQ(needed, c.bytes.size());
    EXPECT_EQ(toHex(reinterpret_cast<uint8_t*>(buffer), needed), toHex(c.bytes));
    // The paired-name request fills all 64 bytes, and then buffer[needed] would lie outside the
    // array. For the shorter reports this byte shows that write() stopped at the length it
    // announced.
    if (needed < sizeof buffer) {
      EXPECT_EQ(buffer[needed], '\x77');
    }
    // One byte less than the report is the closest size that must fail. After this and the null
    // buffer, needed must still hold the full length.
    EXPECT_EQ(cmd.write(needed, buffer, c.bytes.size() - 1), kwplat::err::InvalidParameter);
    EXPECT_EQ(cmd.write(needed, nullptr, 64), kwplat::err::InvalidParameter);
    EXPECT_EQ(needed, c.bytes.size());
  }
}

TEST(HeadsetCommands, SubscriptionSwitches) {
  EXPECT_EQ(subscriptionOperation(true), OperationType::Subscribe);
  EXPECT_EQ(subscriptionOperation(false), OperationType::Unsubscribe);
  // The order counts as well as the contents, because entries are compared index by index. Some
  // data types with commands in the table above, such as 109, 110 and 114 to 118, have no switch
  // here, while 113 has a switch but no command row.
  const uint8_t expected[28] = {8,  9,  10,  12,  13,  16,  17,  20,  21,  24,  27,  29,  31,  34,
                                35, 36, 104, 105, 106, 107, 108, 111, 112, 113, 119, 120, 121, 123};
  // The loop runs to the size of kSubscriptionSwitches but also indexes expected, so a longer
  // table would read past its 28 values if this did not stop the test first.
  ASSERT_EQ(kSubscriptionSwitches.size(), std::size(expected));
  for (size_t i = 0; i < kSubscriptionSwitches.size(); ++i) {
    SCOPED_TRACE(std::string(kSubscriptionSwitches[i].name));
    EXPECT_EQ(toByte(kSubscriptionSwitches[i].dataType), expected[i]);
    EXPECT_TRUE(kSubscriptionSwitches[i].name.starts_with("subscribe"));
  }
}

}  // namespace
}  // namespace KW
