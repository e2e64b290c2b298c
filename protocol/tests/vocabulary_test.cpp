/*
 * Pins the byte values and layouts of the protocol vocabulary, so that a changed name table,
 * answer rule or record codec shows up as a failed test. The two codec tests read a hand-written
 * byte array, check the fields, write the record back and compare the bytes, which holds reader
 * and writer to one fixed layout and not merely to each other.
 */
#include "protocol/vocabulary.h"

#include <gtest/gtest.h>

#include <cstring>

namespace KW {
namespace {

TEST(Vocabulary, NamedValues) {
  int named = 0;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int v = 0; v < 256; ++v) named += isNamedDataType(static_cast<uint8_t>(v)) ? 1 : 0;
  EXPECT_EQ(named, 61);
  for (uint8_t unnamed : {0, 32, 33, 39, 101, 103, 124, 255}) {
    EXPECT_FALSE(isNamedDataType(unnamed)) << int(unnamed);
    EXPECT_TRUE(dataTypeName(unnamed).empty());
  }
  EXPECT_EQ(dataTypeName(117), "BluetoothPairedDevName");
  EXPECT_EQ(operationName(201), "WriteFeatureReport");
  EXPECT_FALSE(isNamedOperation(0));
  EXPECT_FALSE(isNamedOperation(7));
}

TEST(Vocabulary, HeadsetDataTypes) {
  EXPECT_TRUE(isHeadsetDataType(DataType::SpeechAudioCueState));
  EXPECT_TRUE(isHeadsetDataType(DataType::UpgradeStatus));
  EXPECT_TRUE(isHeadsetDataType(DataType::WirelessConnectionState));
  EXPECT_FALSE(isHeadsetDataType(DataType::ExternalCmd));
  EXPECT_FALSE(isHeadsetDataType(DataType::HeadTrackingOn));
}

TEST(Vocabulary, GetAnswerOperation) {
  for (uint8_t t : {3, 4, 6, 9, 29, 34, 38}) {
    EXPECT_EQ(getAnswerOperation(DataType{t}), OperationType::Set) << int(t);
  }
  for (uint8_t t : {11, 13, 14, 18, 22, 24, 27, 28, 37, 40, 41}) {
    EXPECT_EQ(getAnswerOperation(DataType{t}), OperationType::Get) << int(t);
  }
  for (uint8_t t : {1, 5, 7, 8, 26, 30, 50, 105}) {
    EXPECT_EQ(toByte(getAnswerOperation(DataType{t})), 0) << int(t);
  }
}

TEST(Vocabulary, RequestErrorBytesBothWays) {
  // The low byte comes first: 0x2E, 0x01 reads as 46 + 256 = 302.
  const unsigned char golden[12] = {0x57, 0, 0, 0, 0x2E, 0x01, 0, 0, 27, 1, 0, 0};
  RequestError e{};
  ASSERT_TRUE(readRequestError(e, reinterpret_cast<const char*>(golden), sizeof golden));
  EXPECT_EQ(e.code, 87u);
  EXPECT_EQ(e.detail, 302u);
  EXPECT_EQ(e.dataType, 27);
  EXPECT_EQ(e.operation, 1);

  char out[12];
  // The non-zero fill makes reserved bytes that the writer left alone show up in the comparison
  // below.
  std::memset(out, 0x5A, sizeof out);
  writeRequestError(e, out);
  EXPECT_EQ(std::memcmp(out, golden, 12), 0);

  EXPECT_FALSE(readRequestError(e, reinterpret_cast<const char*>(golden), 11));
  EXPECT_FALSE(readRequestError(e, nullptr, 12));
}

TEST(Vocabulary, EqualizerDataBytesBothWays) {
  const unsigned char golden[20] = {0xF4, 0xFF, 0x0C, 0x00, 0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF,
                                    0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x05, 0x00, 0xFA, 0xFF};
  EqualizerData d;
  ASSERT_TRUE(readEqualizerData(d, reinterpret_cast<const char*>(golden), 20));
  // The bytes 0xF4, 0xFF form 0xFFF4, which is -12 as an int16_t, so sign handling is covered too.
  const int16_t expected[10] = {-12, 12, 0, 1, -1, 2, 3, 4, 5, -6};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(d.bands[i], expected[i]) << i;
  char out[20];
  writeEqualizerData(d, out);
  EXPECT_EQ(std::memcmp(out, golden, 20), 0);
  EXPECT_FALSE(readEqualizerData(d, reinterpret_cast<const char*>(golden), 19));
}

}  // namespace
}  // namespace KW
