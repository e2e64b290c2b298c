// pellith-mkimage: writes a firmware upgrade image from raw chip parts, with
// correct CRCs, for demonstrations on the device simulator.
//
//   pellith-mkimage OUT "PRODUCT NAME" TYPE:FILE [TYPE:FILE]...
//
// TYPE is the descriptor's part type (0 to 3); each FILE's bytes become that
// part. Exit status 0; 87 for a bad command line, a product name that is empty
// or longer than the header's 16 bytes, or an unreadable part; 29
// when OUT cannot be written.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fwupdater/pellith/tests/image_builder.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: pellith-mkimage OUT \"PRODUCT NAME\" TYPE:FILE [TYPE:FILE]...\n");
    return 87;
  }
  // The header holds 16 bytes of name and the updater matches it exactly: a
  // longer name would be cut short into an image no product accepts.
  const std::string productName = argv[2];
  if (productName.empty() || productName.size() > 16) {
    std::fprintf(stderr, "pellith-mkimage: the product name '%s' is empty or longer than 16 bytes\n",
                 productName.c_str());
    return 87;
  }
  std::vector<imgtest::Part> parts;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t colon = arg.find(':');
    char* end = nullptr;
    const unsigned long type = colon == std::string::npos ? 99 : std::strtoul(arg.c_str(), &end, 10);
    if (colon == std::string::npos || end != arg.c_str() + colon || colon == 0 || type > 3) {
      std::fprintf(stderr, "pellith-mkimage: '%s' is not TYPE:FILE with a type of 0 to 3\n", arg.c_str());
      return 87;
    }
    imgtest::Part p;
    p.type = uint32_t(type);
    p.bytes = imgtest::readFile(arg.substr(colon + 1));
    if (p.bytes.empty()) {
      std::fprintf(stderr, "pellith-mkimage: cannot read '%s' (or it is empty)\n", arg.substr(colon + 1).c_str());
      return 87;
    }
    parts.push_back(std::move(p));
  }
  const std::vector<uint8_t> image = imgtest::buildImage(productName, parts);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "pellith-mkimage: cannot write '%s'\n", argv[1]);
    return 29;
  }
  return 0;
}
