// pellith-mkimage as the demonstration runs it: what it writes must be read
// back by the updater's own image reader, part for part with valid CRCs, and a
// bad command line must end with a clear message and no image.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fwupdater/pellith/firmware_parts.h"
#include "fwupdater/pellith/image.h"
#include "fwupdater/pellith/tests/image_builder.h"
#include "fwupdater/pellith/tests/temp_folder.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

// Runs the image tool as a child process through the shell and judges it by its exit status, its
// printed text and the file it leaves. runMkimage joins an argument list into one quoted command
// line and returns a RunResult; the Mkimage fixture supplies input files from the per-test
// temporary folder. One test passes the written image on to the updater's parser, region
// extraction and hash check, and the other walks a table of bad command lines.
struct RunResult {
  // Stays -1 when the command could not be started. A normal exit gives 0 to 255, so -1 matches no
  // status the tests expect.
  int status = -1;
  std::string output;
};

RunResult runMkimage(const std::vector<std::string>& args) {
  std::string cmd = "'" MKIMAGE_PATH "'";
  for (const auto& a : args) {
    std::string quoted = "'";
    // Between single quotes the shell takes everything literally except the quote itself, so a'b
    // is passed as 'a'\''b'. An empty argument still arrives, as '', which the empty product name
    // case below needs.
    for (char c : a) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    cmd += " " + quoted + "'";
  }
  // popen hands back standard output only; without this, messages on standard error would be
  // missing from the output the tests search.
  cmd += " 2>&1";
  RunResult r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  // Called only after reading to end of file. It waits for the command and returns a wait status,
  // which has to be decoded before it can be compared with 87 or 29.
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

class Mkimage : public imgtest::TempFolderTest {
 protected:
  std::string part(const std::string& name, const std::vector<uint8_t>& bytes) {
    imgtest::writeFile(path(name), bytes);
    return path(name);
  }
};

TEST_F(Mkimage, WrittenImageReadsBackPartForPartWithValidCrcs) {
  // Types in a mixed order, one part of a single byte and one whose CRC is the
  // 16-bit kind, so each descriptor has to describe its own region.
  const std::vector<std::pair<uint32_t, std::vector<uint8_t>>> parts = {
      {2, imgtest::partBytes(1, 8192)}, {0, imgtest::partBytes(2, 65536)}, {3, {0x5A}}, {1, imgtest::partBytes(4, 2500)}};
  std::vector<std::string> args = {path("out.img"), "VELMORA DASK"};
  // Files are named by position and not by type: the first argument is "2:" and the path of p0.
  for (size_t i = 0; i < parts.size(); ++i)
    args.push_back(std::to_string(parts[i].first) + ":" + part("p" + std::to_string(i), parts[i].second));
  const RunResult r = runMkimage(args);
  ASSERT_EQ(r.status, 0) << r.output;

  const std::u16string image = kwplat::toUtf16(path("out.img"));
  KW::FirmwareUpgradeImageInfo info;
  ASSERT_EQ(KW::parseFirmwareUpgradeImage(image, &info), 0u);
  EXPECT_EQ(KW::imageProductName(info.header), "VELMORA DASK");
  EXPECT_EQ(info.header.size, fs::file_size(path("out.img")));
  // Fatal, because the loop below indexes the descriptors by the positions of the parts.
  ASSERT_EQ(info.descriptors.size(), parts.size());
  std::shared_ptr<FirmwarePartFolder> folder;
  ASSERT_EQ(FirmwarePartFolder::create(folder), 0u);
  for (size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& d = info.descriptors[i];
    EXPECT_EQ(d.type, parts[i].first);
    ASSERT_EQ(d.size, parts[i].second.size());
    const std::u16string out = folder->makeFirmwarePartTempPath(u"p", u"bin");
    ASSERT_EQ(extractImageRegion(image, out, d.location, d.size), 0u);
    EXPECT_EQ(imgtest::readFile(kwplat::toUtf8(out)), parts[i].second);
    EXPECT_EQ(checkFirmwarePartHash(d.type, out, info.descriptors), 0u);
  }
}

TEST_F(Mkimage, BadInputIsRefusedWithAClearMessageAndNoImage) {
  const std::string good = part("good.bin", imgtest::partBytes(9, 300));
  // This file exists but holds no bytes; its row expects the same refusal as a missing file.
  part("empty.bin", {});
  fs::create_directory(path("folder"));
  const std::string out = path("out.img");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{out, "VELMORA EVRIN"}, 87, "usage: pellith-mkimage"},
      {{out, "VELMORA EVRIN", "4:" + good}, 87, "is not TYPE:FILE"},
      {{out, "VELMORA EVRIN", "x:" + good}, 87, "is not TYPE:FILE"},
      {{out, "VELMORA EVRIN", ":" + good}, 87, "is not TYPE:FILE"},
      {{out, "VELMORA EVRIN", good}, 87, "is not TYPE:FILE"},
      {{out, "VELMORA EVRIN", "0:" + path("missing.bin")}, 87, "cannot read"},
      {{out, "VELMORA EVRIN", "0:" + path("empty.bin")}, 87, "cannot read"},
      {{out, "VELMORA EVRIN", "0:" + good, "1:" + path("missing.bin")}, 87, "cannot read"},
      {{out, "A PRODUCT NAME LONGER", "0:" + good}, 87, "longer than 16"},
      {{out, "", "0:" + good}, 87, "product name"},
      {{path("folder"), "VELMORA EVRIN", "0:" + good}, 29, "cannot write"},
      {{path("nowhere/out.img"), "VELMORA EVRIN", "0:" + good}, 29, "cannot write"},
  };
  for (const auto& c : cases) {
    // The first row has no part argument, so only its output path is shown.
    SCOPED_TRACE(c.args.size() > 2 ? c.args[1] + " " + c.args.back() : c.args.front());
    const RunResult r = runMkimage(c.args);
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    // Checked after every row, also those that write elsewhere, so a stray image shows up at the
    // row that made it.
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
