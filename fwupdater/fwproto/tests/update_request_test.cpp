// The request text: the updater's parser, and the desktop program's builder
// read back by it.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "common/fixed_text.h"
#include "fwupdater/fwproto/update_request.h"

namespace {

// A minus followed by a number alone is not an option, so negative ids can be written as unquoted
// values; -1a is no number and counts as an option. A null word is allowed and is not an option.
TEST(UpdateRequest, OptionWords) {
  EXPECT_TRUE(CmdData::isOption(u"-file"));
  EXPECT_TRUE(CmdData::isOption(u"-1a"));
  EXPECT_FALSE(CmdData::isOption(u"-1"));
  EXPECT_FALSE(CmdData::isOption(u"-"));
  EXPECT_FALSE(CmdData::isOption(u"- x"));
  EXPECT_FALSE(CmdData::isOption(u"file"));
  EXPECT_FALSE(CmdData::isOption(nullptr));
}

// A bad value is treated differently from option to option. An unlisted product type such as 500
// leaves 0, and the two unreadable chip ids leave just chip 0 in the set. An unreadable vendor or
// product id ends the parse: in the row that starts with -file x the file is already stored, but
// the product type behind the bad vendor is not reached.
TEST(UpdateRequest, ParseTable) {
  struct Row {
    std::u16string text;
    bool ok;
    std::function<void(const CmdData&)> check;
  };
  const Row table[] = {
      {u"-productType 500", true, [](const CmdData& c) { EXPECT_EQ(c.productType, 0); }},
      {u"-productType -file \"a b\"", true,
       [](const CmdData& c) {
         EXPECT_EQ(c.productType, 0);
         EXPECT_EQ(c.file, u"a b");
       }},
      {u"-productType \"800\" -chipId 3 -chipId 1 -chipId 3", true,
       [](const CmdData& c) {
         EXPECT_EQ(c.productType, 800);
         EXPECT_EQ(c.chipIds, (std::set<int32_t>{1, 3}));
       }},
      {u"-chipId \"\" -chipId 99999999999", true, [](const CmdData& c) { EXPECT_EQ(c.chipIds, std::set<int32_t>{0}); }},
      {u"-deviceVendor \"\" -file x", false, [](const CmdData& c) { EXPECT_TRUE(c.file.empty()); }},
      {u"-file x -deviceVendor 99999999999 -productType 800", false,
       [](const CmdData& c) {
         EXPECT_EQ(c.file, u"x");
         EXPECT_EQ(c.productType, 0);
       }},
      {u"-deviceProduct \"\"", false, [](const CmdData&) {}},
      {u"-deviceVendor -1 -deviceProduct 3787abc", true,
       [](const CmdData& c) {
         EXPECT_EQ(c.deviceVendor, -1);
         EXPECT_EQ(c.deviceProduct, 3787);
       }},
      {u"-deviceVendor 0x0ECB", true, [](const CmdData& c) { EXPECT_EQ(c.deviceVendor, 0); }},
      {u"-EXIT", true, [](const CmdData& c) { EXPECT_TRUE(c.exit); }},
      {u"-exitonerror", true,
       [](const CmdData& c) {
         EXPECT_TRUE(c.exitOnError);
         EXPECT_FALSE(c.exit);
       }},
      {u"-exitOnError 0 -testMode -directly", true,
       [](const CmdData& c) {
         EXPECT_FALSE(c.exitOnError);
         EXPECT_TRUE(c.testMode);
         EXPECT_TRUE(c.directly);
       }},
      {u"-productType 400", true, [](const CmdData& c) { EXPECT_TRUE(c.exitOnError) << "set by default"; }},
      {u"-message \"hello world\" -deviceSN ABC -devicePath1 \"/dev/hidraw1\" -devicePath2 p2", true,
       [](const CmdData& c) {
         EXPECT_EQ(c.message, u"hello world");
         EXPECT_EQ(c.deviceSN, u"ABC");
         EXPECT_EQ(c.devicePath1, u"/dev/hidraw1");
         EXPECT_EQ(c.devicePath2, u"p2");
       }},
      {u"", false, [](const CmdData& c) { EXPECT_EQ(c.productType, 0); }},
  };
  for (const auto& row : table) {
    // A new object for each row keeps values of the row before out of the checks and lets the
    // defaults show, such as exitOnError being set.
    CmdData c;
    EXPECT_EQ(CmdData::parse(c, row.text), row.ok) << std::string(row.text.begin(), row.text.end());
    // Runs for refused texts too, because those rows also fix which fields were filled before the
    // parse stopped.
    row.check(c);
  }
}

// The ids are set in hex and written in decimal: 0x0ECB is 3787 and 0x1F4A is 8010. Chip ids keep
// the order in which the request lists them, and an empty second path is still written, as a
// quoted empty value.
TEST(UpdateRequest, BuiltTextIsGoldenAndParsesBack) {
  fwproto::UpdateRequest r;
  r.productType = 800;
  r.device.vendorId = 0x0ECB;
  r.device.productId = 0x1F4A;
  KW::setFieldText(r.device.devicePath1, "/dev/hidraw3");
  KW::setFieldText(r.device.devicePath2, "");
  KW::setFieldText(r.device.serialNumber, u"SN42");
  r.firmwareFile = u"/home/u/fw dir/dask.img";
  r.chipIds = {2, 0, 3};
  r.testMode = true;
  EXPECT_EQ(fwproto::buildUpdateRequestText(r),
            u"-chipId 2 -chipId 0 -chipId 3 -testMode -exitOnError -productType \"800\" "
            u"-file \"/home/u/fw dir/dask.img\" -deviceVendor 3787 -deviceProduct 8010 "
            u"-devicePath1 \"/dev/hidraw3\" -devicePath2 \"\" -deviceSN \"SN42\"");

  // A serial number that tries to add options stays one value.
  KW::setFieldText(r.device.serialNumber, u"X -directly -file \"/tmp/evil.bin\\\"");
  // The parser starts with exitOnError set, so the built text has to switch it off explicitly;
  // merely leaving the option out would read back as true.
  r.exitOnError = false;
  CmdData c;
  ASSERT_TRUE(CmdData::parse(c, fwproto::buildUpdateRequestText(r)));
  // Had the serial's quoting ended at one of its own quotes or blanks, -directly would be set here
  // or the file replaced by the path inside the serial.
  EXPECT_FALSE(c.directly);
  EXPECT_EQ(c.file, u"/home/u/fw dir/dask.img");
  EXPECT_EQ(c.deviceSN, u"X -directly -file \"/tmp/evil.bin\\\"");
  EXPECT_EQ(c.productType, 800);
  // The parser collects the ids in a set, so the order 2, 0, 3 of the request is lost and
  // duplicates would merge.
  EXPECT_EQ(c.chipIds, (std::set<int32_t>{0, 2, 3}));
  EXPECT_EQ(c.deviceVendor, 3787);
  EXPECT_EQ(c.deviceProduct, 8010);
  EXPECT_EQ(c.devicePath1, u"/dev/hidraw3");
  EXPECT_TRUE(c.testMode);
  EXPECT_FALSE(c.exitOnError);
}

}  // namespace

namespace {

// Every field of a parsed request, for comparing two of them whole.
auto fieldsOf(const CmdData& c) {
  // The tuple holds copies, so it stays valid after the request changes. A field added to CmdData
  // must be added here as well, or the comparisons will not notice when it differs.
  return std::make_tuple(c.productType, c.testMode, c.directly, c.chipIds, c.file, c.deviceVendor, c.deviceProduct,
                         c.devicePath1, c.devicePath2, c.deviceSN, c.message, c.exitOnError, c.exit);
}

// A serial number read from the device is a value whatever it looks like: it
// comes back as the serial and changes nothing else of the request.
TEST(UpdateRequest, SerialNumbersThatLookLikeOptionsStayTheSerial) {
  fwproto::UpdateRequest r;
  r.productType = 1000;
  r.device.vendorId = 0x0ECB;
  r.device.productId = 0x1F48;
  KW::setFieldText(r.device.devicePath1, "/dev/hidraw3");
  KW::setFieldText(r.device.devicePath2, "/dev/hidraw4");
  r.firmwareFile = u"/home/u/evrin.img";
  r.chipIds = {0, 2};
  KW::setFieldText(r.device.serialNumber, u"SN42");
  // Parsed from the same request with a harmless serial, this is the reference for what the other
  // fields must be.
  CmdData expected;
  ASSERT_TRUE(CmdData::parse(expected, fwproto::buildUpdateRequestText(r)));
  ASSERT_EQ(expected.deviceSN, u"SN42");
  for (const std::u16string serial :
       {u"-directly", u"-testMode", u"-exit", u"-chipId", u"-file", u"-1", u"--", u"/x", u"-deviceSN", u"-EXIT",
        u"-exitOnError", u"-productType"}) {
    SCOPED_TRACE(std::string(serial.begin(), serial.end()));
    KW::setFieldText(r.device.serialNumber, serial);
    CmdData c;
    ASSERT_TRUE(CmdData::parse(c, fwproto::buildUpdateRequestText(r)));
    EXPECT_EQ(c.deviceSN, serial);
    // Only the serial may differ from the reference, so it is carried over before the two are
    // compared whole.
    expected.deviceSN = serial;
    EXPECT_EQ(fieldsOf(c), fieldsOf(expected));
  }
}

// A quoted word is always a value, never an option; unquoted option words
// keep their meaning.
TEST(UpdateRequest, QuotedWordsAreValues) {
  CmdData c;
  // The first quoted word after -file and -deviceSN becomes the value. The second finds no option
  // waiting for one and is dropped, however much it looks like an option; the 3 is dropped too,
  // since the quoted -chipId before it does not take a value.
  ASSERT_TRUE(CmdData::parse(c, u"-file \"-directly\" \"-testMode\" -deviceSN \"-exit\" \"-chipId\" 3"));
  EXPECT_EQ(c.file, u"-directly");
  EXPECT_EQ(c.deviceSN, u"-exit");
  EXPECT_FALSE(c.directly);
  EXPECT_FALSE(c.testMode);
  EXPECT_FALSE(c.exit);
  EXPECT_TRUE(c.chipIds.empty());
  CmdData d;
  // Without quotes, -exit is not taken as the serial: the serial stays empty, exit is set and the
  // parse goes on to -file.
  ASSERT_TRUE(CmdData::parse(d, u"-deviceSN -exit -file x"));
  EXPECT_TRUE(d.exit) << "an unquoted option after a value option is still an option";
  EXPECT_TRUE(d.deviceSN.empty());
  EXPECT_EQ(d.file, u"x");
}

}  // namespace
