// The equaliser file: tinyxml2 reads it, numbers are read here in the C locale.
#include <tinyxml2.h>

#include <cctype>
#include <charconv>
#include <cstring>

#include "sysconfig.h"

namespace {

// Reads a leading decimal number as "%f" would, but independent of the locale.
bool readNumber(const char* text, float& out) {
  // GetText() gives null for an element without text; returning false here leaves the caller's
  // value as it was.
  if (text == nullptr) return false;
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  // std::from_chars rejects a leading plus sign, which "%f" accepts, so "+3.5" is stepped past the
  // sign and read as 3.5.
  if (*text == '+') ++text;
  const char* end = text + std::strlen(text);
  float v = 0;
  // Parsing stops at the first character that cannot continue the number, so "150 Hz" gives 150. A
  // value too large for a float sets ec and counts as unreadable.
  const auto [ptr, ec] = std::from_chars(text, end, v);
  if (ec != std::errc() || ptr == text) return false;
  out = v;
  return true;
}

// The position in the table is the type number stored in FilterConfig, so the order of the names
// matters: "LowShelf" gives 3. The match is case-sensitive, and a missing or unknown type gives 0,
// AllPass.
int32_t typeOf(const tinyxml2::XMLElement* filter) {
  static const char* const names[] = {"AllPass",  "Peaking",  "Notch",         "LowShelf",
                                      "HighShelf", "LowPass", "HighPass",      "BandPass",
                                      "BandStop", "ButterworthLP", "ButterworthHP", "Delay"};
  const char* type = filter->Attribute("type");
  if (type == nullptr) return 0;
  for (int32_t i = 0; i < 12; ++i) {
    if (std::strcmp(type, names[i]) == 0) return i;
  }
  return 0;
}

void parseFilterList(std::vector<FilterConfig>& list, const tinyxml2::XMLElement* element) {
  // The caller's list may still hold the filters of the previous configuration; without this the
  // new ones would be appended to them.
  list.clear();
  for (const auto* f = element->FirstChildElement("Filter"); f != nullptr;
       f = f->NextSiblingElement("Filter")) {
    FilterConfig c;
    c.type = typeOf(f);
    const std::pair<const char*, float*> fields[] = {
        {"F0", &c.F0},         {"QFactor", &c.QFactor}, {"dBGain", &c.dBGain},
        {"dBBoost", &c.dBBoost}, {"Slope", &c.Slope},   {"DelaySecs", &c.DelaySecs}};
    // An absent or unreadable number keeps the default of a fresh FilterConfig, not the value of
    // the filter before it.
    for (const auto& [name, target] : fields) {
      if (const auto* e = f->FirstChildElement(name)) readNumber(e->GetText(), *target);
    }
    bool invert = false;
    if (const auto* e = f->FirstChildElement("InvPhase")) {
      if (e->QueryBoolText(&invert) != tinyxml2::XML_SUCCESS) invert = false;
    }
    c.InvPhase = invert ? 1 : 0;
    list.push_back(c);
  }
}

}  // namespace

// Fields go straight into `out` as they are read, so a required element found missing late leaves
// it half updated: with no LFChannel, the four driver lists are already replaced.
bool parseEqConfigText(const char* text, size_t size, EqConfigData& out, std::string& error) {
  tinyxml2::XMLDocument doc;
  if (size == 0 || doc.Parse(text, size) != tinyxml2::XML_SUCCESS) {
    error = size == 0 ? "empty file" : std::string("malformed XML: ") + doc.ErrorStr();
    return false;
  }
  // The root is the document's first node: a declaration or comment before it
  // is not accepted.
  const tinyxml2::XMLNode* first = doc.FirstChild();
  const tinyxml2::XMLElement* root = first == nullptr ? nullptr : first->ToElement();
  if (root == nullptr) {
    error = "the first node is not the root element";
    return false;
  }
  if (const char* device = root->Attribute("device")) out.device = device;
  const auto* version = root->FirstChildElement("version");
  if (version == nullptr) {
    error = "no version element";
    return false;
  }
  // An empty version element has null text, from which a std::string must not be built.
  out.version = version->GetText() == nullptr ? "" : version->GetText();
  const auto* xover = root->FirstChildElement("XOverFc");
  if (xover == nullptr) {
    error = "no XOverFc element";
    return false;
  }
  float fc = 0;
  // A crossover outside the audio band would leave both bands unfiltered.
  if (readNumber(xover->GetText(), fc) && fc > 0.0f && fc < 24000.0f) out.XOverFc = fc;
  const auto* itd = root->FirstChildElement("EnableITD");
  if (itd == nullptr) {
    error = "no EnableITD element";
    return false;
  }
  bool enable = false;
  // The element must exist, but text that is not a boolean keeps the old setting.
  if (itd->QueryBoolText(&enable) == tinyxml2::XML_SUCCESS) out.EnableITD = enable;
  const std::pair<const char*, std::vector<FilterConfig>*> lists[] = {
      {"LeftDriverPre", &out.LeftDriverPre},     {"LeftDriverPost", &out.LeftDriverPost},
      {"RightDriverPre", &out.RightDriverPre},   {"RightDriverPost", &out.RightDriverPost},
      {"LFChannel", &out.LFChannel},             {"LeftBypass", &out.LeftBypass},
      {"RightBypass", &out.RightBypass}};
  // Each list element is required even when it has no filters; an empty one gives an empty list.
  for (const auto& [name, list] : lists) {
    const auto* element = root->FirstChildElement(name);
    if (element == nullptr) {
      error = std::string("no ") + name + " element";
      return false;
    }
    parseFilterList(*list, element);
  }
  return true;
}
