/*
 * Writes the update request as one command-line text and reads such a text back into CmdData.
 * buildUpdateRequestText puts the options in a fixed order and quotes the texts; parse splits the
 * words again, matches each unquoted one against kOptions and stores the value that follows it.
 * The quoting carries meaning across: a quoted word can be a value but never an option. Unknown
 * words are skipped, while an unreadable vendor or product id ends the parse with false.
 */
#include "fwupdater/fwproto/update_request.h"

#include "common/fixed_text.h"
#include "common/log.h"
#include "fwupdater/fwproto/command_line.h"
#include "platform/text.h"

namespace {

enum class Opt { Directly, TestMode, ProductType, ChipId, File, Vendor, Product, Path1, Path2, Serial, Message, ExitOnError, Exit };

struct OptionName {
  const char16_t* name;
  Opt opt;
  bool takesValue;
};

constexpr OptionName kOptions[] = {
    {u"-directly", Opt::Directly, false},     {u"-testMode", Opt::TestMode, false},
    {u"-productType", Opt::ProductType, true}, {u"-chipId", Opt::ChipId, true},
    {u"-file", Opt::File, true},               {u"-deviceVendor", Opt::Vendor, true},
    {u"-deviceProduct", Opt::Product, true},   {u"-devicePath1", Opt::Path1, true},
    {u"-devicePath2", Opt::Path2, true},       {u"-deviceSN", Opt::Serial, true},
    {u"-message", Opt::Message, true},         {u"-exitOnError", Opt::ExitOnError, false},
    {u"-exit", Opt::Exit, false},
};

bool knownProductType(int32_t v) {
  return v == 0 || v == kProductArvo || v == kProductBelk || v == kProductCindra || v == kProductDask ||
         v == kProductEvrin;
}

}  // namespace

// A leading slash does not make an option here, so an absolute path can stand as a value even
// without quotes. Null, "-" and "-5" are not options; "-5a" is.
bool CmdData::isOption(const char16_t* word) {
  if (!word || word[0] != u'-' || word[1] == 0 || word[1] == u' ') return false;
  for (const char16_t* p = word + 1; *p; ++p)
    if (*p < u'0' || *p > u'9') return true;
  return false;
}

// out is not cleared first: options absent from the text leave its fields as they were, and chip
// ids are added to the set already there.
bool CmdData::parse(CmdData& out, const std::u16string& text) {
  std::vector<std::u16string> words;
  // A quoted word is a value the desktop program wrote (a path, a serial number
  // read from the device): it never acts as an option, whatever it holds.
  std::vector<bool> quoted;
  if (!fwproto::splitWindowsCommandLine(text, words, &quoted)) return false;
  for (size_t i = 0; i < words.size(); ++i) {
    if (quoted[i]) continue;
    const OptionName* found = nullptr;
    for (const auto& o : kOptions)
      if (fwproto::sameOption(words[i], o.name)) {
        found = &o;
        break;
      }
    if (!found) continue;
    // A quoted next word is a value even when it looks like an option, so -deviceSN "-directly"
    // sets the serial number and nothing else.
    const bool hasValue = i + 1 < words.size() && (quoted[i + 1] || !isOption(words[i + 1].c_str()));
    switch (found->opt) {
      case Opt::Directly: out.directly = true; continue;
      case Opt::TestMode: out.testMode = true; continue;
      case Opt::Exit: out.exit = true; continue;
      case Opt::ExitOnError:
        // An optional "0" or "1" after it: a desktop program that clears the
        // choice says "-exitOnError 0".
        out.exitOnError = true;
        // The next word is consumed only when it is "0" or "1"; any other stays in place for the
        // next pass of the loop.
        if (hasValue && (words[i + 1] == u"0" || words[i + 1] == u"1")) out.exitOnError = words[++i] == u"1";
        continue;
      default: break;
    }
    if (!hasValue) continue;  // the next word is looked at as an option
    const std::u16string& value = words[++i];
    int32_t n = 0;
    switch (found->opt) {
      // An unreadable or unlisted type falls back to 0 and the parse goes on, unlike the vendor
      // and product ids below.
      case Opt::ProductType: out.productType = fwproto::readDecimal(value, n) && knownProductType(n) ? n : 0; break;
      // Each "-chipId" adds one id and duplicates collapse in the set; an unreadable id is added
      // as 0.
      case Opt::ChipId: out.chipIds.insert(fwproto::readDecimal(value, n) ? n : 0); break;
      case Opt::File: out.file = value; break;
      case Opt::Vendor:
        if (!fwproto::readDecimal(value, n)) {
          KW::LogE() << "Invalid vendor ID value!";
          return false;
        }
        out.deviceVendor = n;
        break;
      case Opt::Product:
        if (!fwproto::readDecimal(value, n)) {
          KW::LogE() << "Invalid product ID value!";
          return false;
        }
        out.deviceProduct = n;
        break;
      case Opt::Path1: out.devicePath1 = value; break;
      case Opt::Path2: out.devicePath2 = value; break;
      case Opt::Serial: out.deviceSN = value; break;
      case Opt::Message: out.message = value; break;
      default: break;
    }
  }
  return true;
}

namespace fwproto {

std::u16string buildUpdateRequestText(const UpdateRequest& r) {
  std::u16string t;
  auto item = [&t](const std::u16string& s) {
    if (!t.empty()) t += u' ';
    t += s;
  };
  auto num = [](int64_t v) { return kwplat::toUtf16(std::to_string(v)); };
  if (r.directly) item(u"-directly");
  for (int32_t id : r.chipIds) item(u"-chipId " + num(id));
  if (r.testMode) item(u"-testMode");
  // parse leaves exitOnError at its default of true when the option is absent, so false has to be
  // spelled out as 0.
  item(r.exitOnError ? u"-exitOnError" : u"-exitOnError 0");
  item(u"-productType " + quoteCommandLineValue(num(r.productType)));
  item(u"-file " + quoteCommandLineValue(r.firmwareFile));
  item(u"-deviceVendor " + num(r.device.vendorId));
  item(u"-deviceProduct " + num(r.device.productId));
  item(u"-devicePath1 " + quoteCommandLineValue(kwplat::toUtf16(std::string(KW::fieldText(r.device.devicePath1)))));
  item(u"-devicePath2 " + quoteCommandLineValue(kwplat::toUtf16(std::string(KW::fieldText(r.device.devicePath2)))));
  item(u"-deviceSN " + quoteCommandLineValue(std::u16string(KW::fieldText(r.device.serialNumber))));
  return t;
}

}  // namespace fwproto
