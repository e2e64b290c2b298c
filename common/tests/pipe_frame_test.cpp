// Frame building and walking, handshake texts and pipe names.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/pipe_frame.h"
#include "common/pipe_names.h"
#include "platform/pipe.h"
#include "platform/win32_error.h"

namespace {
namespace err = kwplat::err;

// Runs the parser once over bytes and returns a copy of each payload it hands out; consumed and
// result pass back what the parser reported. The callback's return value decides whether parsing
// goes on: with stopAfter 1 the first payload makes 1 < 1 false, so the walk ends there. A
// negative stopAfter sets no limit.
std::vector<std::string> walk(const std::string& bytes, size_t& consumed, uint32_t& result, int stopAfter = -1) {
  std::vector<std::string> out;
  result = KW::parseIpcFrames(consumed, bytes.data(), bytes.size(), [&](const char* p, size_t n) {
    out.emplace_back(p, n);
    return stopAfter < 0 || static_cast<int>(out.size()) < stopAfter;
  });
  return out;
}

// Builds a valid frame in a string of exactly 12 header bytes plus the payload, which the tests
// then cut or patch byte by byte. A build failure is recorded by EXPECT because ASSERT cannot be
// used in a function that returns a value.
std::string frame(uint32_t sender, const std::string& payload) {
  std::string out(12 + payload.size(), '\0');
  EXPECT_EQ(KW::buildIpcFrame(out.data(), out.size(), sender, payload.data(), payload.size()), 0u);
  return out;
}

TEST(PipeFrame, HeaderBytesAreLittleEndianAndPacked) {
  const std::string f = frame(0x04030201u, "xy");
  // The length 14 is given because the literal holds NUL bytes and would otherwise end at the
  // second one. In order: two bytes of version (1), four of sender, four of payload size (2), two
  // zero bytes, then the payload.
  const std::string expected("\x01\x00\x01\x02\x03\x04\x02\x00\x00\x00\x00\x00xy", 14);
  EXPECT_EQ(f, expected);
}

TEST(PipeFrame, BuildResults) {
  std::vector<char> big(70000, 'q');
  std::vector<char> payload(65536, 'p');
  struct Case {
    const char* what;
    char* buffer;
    size_t bufferSize;
    size_t payloadSize;
    uint32_t result;
    // Stays at the 777 preset when the buffer arguments are refused; otherwise it is the full
    // frame size, even on failure: 65536 + 12 = 65548. The rows with that size also fix which
    // error wins: a buffer that is too small is reported ahead of a payload over 65535.
    size_t needed;
  } cases[] = {
      {"null buffer", nullptr, 100, 1, err::InvalidParameter, 777},
      {"zero size", big.data(), 0, 1, err::InvalidParameter, 777},
      {"exactly the largest frame", big.data(), 65547, 65535, 0, 65547},
      {"one more into 65547 bytes", big.data(), 65547, 65536, err::NotEnoughMemory, 65548},
      {"one more into a larger buffer", big.data(), 70000, 65536, err::AppDataLimitExceeded, 65548},
      {"too small", big.data(), 11, 0, err::NotEnoughMemory, 12},
  };
  for (const Case& c : cases) {
    size_t needed = 777;
    EXPECT_EQ(KW::buildIpcFrame(needed, c.buffer, c.bufferSize, 1, payload.data(), c.payloadSize), c.result)
        << c.what;
    EXPECT_EQ(needed, c.needed) << c.what;
  }
}

TEST(PipeFrame, TwoPartsAreConcatenatedAndEmptyPartsSkipped) {
  char buf[64];
  size_t needed = 0;
  ASSERT_EQ(KW::buildIpcFrame(needed, buf, sizeof buf, 9, "ab", 2, "cde", 3), 0u);
  EXPECT_EQ(std::string(buf + 12, needed - 12), "abcde");
  ASSERT_EQ(KW::buildIpcFrame(needed, buf, sizeof buf, 9, nullptr, 0, "cd", 2), 0u);
  EXPECT_EQ(std::string(buf + 12, needed - 12), "cd");
  // A null part counts as empty whatever length comes with it, so the 5 adds nothing: 12 + 2 = 14.
  ASSERT_EQ(KW::buildIpcFrame(needed, buf, sizeof buf, 9, "ab", 2, nullptr, 5), 0u);
  EXPECT_EQ(needed, 14u);
}

TEST(PipeFrame, WalkEdgeCases) {
  size_t consumed;
  uint32_t r;
  // A frame without payload is still a frame: the callback runs once with zero bytes, and the 12
  // header bytes are consumed.
  auto got = walk(frame(1, ""), consumed, r);
  EXPECT_EQ(r, 0u);
  EXPECT_EQ(consumed, 12u);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].empty());

  const std::string one = frame(1, "first"), two = frame(1, "second");
  // Nine bytes are less than a header, so the second frame is left unconsumed without an error,
  // for the caller to complete later.
  got = walk(one + two.substr(0, 9), consumed, r);
  EXPECT_EQ(consumed, one.size());
  EXPECT_EQ(got, std::vector<std::string>{"first"});

  std::string v0 = frame(1, "zero");
  v0[0] = 0;
  std::string v2 = frame(1, "two");
  v2[0] = 2;
  // Version 0 is accepted and version 2 refused. Frames ahead of the bad one are still delivered
  // and counted, 17 + 16 = 33 bytes, while the good frame behind it is not reached.
  got = walk(one + v0 + v2 + two, consumed, r);
  EXPECT_EQ(r, err::InvalidLdtDescriptor);
  EXPECT_EQ(got, (std::vector<std::string>{"first", "zero"}));
  EXPECT_EQ(consumed, one.size() + v0.size());

  // Stopping from the callback is no error, and the frame that was being delivered counts as
  // consumed, so a later walk would begin at the next one.
  got = walk(one + two + one, consumed, r, 1);
  EXPECT_EQ(r, 0u);
  EXPECT_EQ(consumed, one.size());
  EXPECT_EQ(got.size(), 1u);

  // 65536..65547 announced passes the header check; more is refused.
  std::string announce = frame(1, "");
  // The payload size is little-endian from offset 6, so a 1 in byte 8 means 65536. Only the header
  // is present, so the walk waits for more: result 0, nothing consumed.
  announce[6] = 0x00, announce[7] = 0x00, announce[8] = 0x01;  // 65536
  got = walk(announce, consumed, r);
  EXPECT_EQ(r, 0u);
  EXPECT_EQ(consumed, 0u);
  announce[6] = 0x0C;  // 65548
  got = walk(announce, consumed, r);
  EXPECT_EQ(r, err::IncorrectSize);
}

TEST(PipeFrame, HeaderParse) {
  // Starts at a nonzero value so that the 0 expected for an incomplete frame must have been
  // written by the parser. Both 11 bytes (no full header) and 14 of 15 bytes (payload one short)
  // return success with length 0.
  size_t length = 5;
  KW::IpcFrameHeader h;
  const std::string f = frame(7, "abc");
  EXPECT_EQ(KW::parseIpcFrameHeader(length, h, f.data(), 11), 0u);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(KW::parseIpcFrameHeader(length, h, f.data(), f.size() - 1), 0u);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(KW::parseIpcFrameHeader(length, h, f.data(), f.size()), 0u);
  EXPECT_EQ(length, 15u);
  const uint32_t sender = h.senderId, size = h.payloadSize;  // packed: copy before comparing
  EXPECT_EQ(sender, 7u);
  EXPECT_EQ(size, 3u);
}

// Frames cut at every point and at random points come out whole and in order.
TEST(PipeFrame, IncrementalWalkOverAnyCuts) {
  // A fixed seed gives the same payloads and cuts on each run, so a failure can be repeated.
  std::mt19937 rng(1234);
  std::vector<std::string> sent;
  std::string stream;
  for (int i = 0; i < 200; ++i) {
    // Every tenth payload may reach 2999 bytes, the others 39; a length of 0 is possible too.
    std::string p(rng() % (i % 10 == 0 ? 3000 : 40), '\0');
    for (char& c : p) c = static_cast<char>(rng());
    sent.push_back(p);
    stream += frame(static_cast<uint32_t>(i), p);
  }
  for (int round = 0; round < 50; ++round) {
    std::vector<std::string> got;
    std::string buffer;
    size_t at = 0;
    while (at < stream.size()) {
      // At least one byte is taken, so the loop ends. The first five rounds take 1 to 3 bytes at a
      // time, which cuts inside headers as well; later ones take up to 5000, which can bring many
      // frames at once.
      const size_t take = std::min<size_t>(stream.size() - at, 1 + rng() % (round < 5 ? 3 : 5000));
      buffer.append(stream, at, take);
      at += take;
      size_t consumed = 0;
      ASSERT_EQ(KW::parseIpcFrames(consumed, buffer.data(), buffer.size(),
                                   [&](const char* p, size_t n) {
                                     got.emplace_back(p, n);
                                     return true;
                                   }),
                0u);
      // Only whole frames are dropped; the start of a cut frame moves to the front, where the next
      // piece is appended to it.
      buffer.erase(0, consumed);
    }
    EXPECT_TRUE(buffer.empty());
    ASSERT_EQ(got, sent);
  }
}

TEST(PipeFrame, ConnectReplyRoundTrip) {
  const std::string uuid = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
  const std::string reply = KW::makeConnectReply(uuid, 3);
  EXPECT_EQ(reply, "--pipename " + uuid + " --id 3");
  // 11 for "--pipename ", 36 for the id text, 6 for " --id " and 1 digit make 54, which is the
  // 0x36 in the header below.
  EXPECT_EQ(reply.size(), 54u);
  // The documented example: server 1, client 3, 66 bytes in all.
  const std::string f = frame(1, reply);
  EXPECT_EQ(f.substr(0, 12), std::string("\x01\x00\x01\x00\x00\x00\x36\x00\x00\x00\x00\x00", 12));
  std::u16string got;
  int id = 0;
  ASSERT_EQ(KW::parseConnectReply(got, id, reply.data(), reply.size()), 0u);
  EXPECT_EQ(got, u"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
  EXPECT_EQ(id, 3);
}

TEST(PipeFrame, ConnectReplyParseTable) {
  const std::string u = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
  struct Case {
    std::string text;
    uint32_t result;
    // Compared only in rows that expect success. Accepted rows show that the switches may come in
    // either order, that a space, tab or "=" may separate the value, and that digits are read up
    // to the first other character, so "9x" gives 9.
    int id;
  } cases[] = {
      {"--id 7 --pipename " + u, 0, 7},
      {"--pipename=" + u + " --id=12", 0, 12},
      {"--pipename\t" + u + "\t--id\t5", 0, 5},
      {"--pipename " + u + " --id 2147483647", 0, 2147483647},
      {"--pipename " + u + " --id 9x", 0, 9},
      {"--pipename " + u, err::InvalidData, 0},
      {"--id 4", err::InvalidData, 0},
      {"--pipename " + u + " --id ", err::InvalidData, 0},
      {"--pipename " + u + " --id", err::InvalidData, 0},
      {"--pipename  --id 4", err::InvalidData, 0},
      {"--pipename " + u + " --id 2147483648", err::InvalidData, 0},
      {"--pipename " + u + " --id abc", err::InvalidData, 0},  // not a silent 0
      {"--pipename " + u + " --id -", err::InvalidData, 0},
      {"--pipename ../../etc/x --id 1", err::InvalidData, 0},  // never a path
      {"--pipename 0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9 --id 1", err::InvalidData, 0},
      {"--pipename 0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F --id 1", err::InvalidData, 0},
      {"--pipename 0A1B2C3D+4E5F-6071-8293-A4B5C6D7E8F9 --id 1", err::InvalidData, 0},
  };
  for (const Case& c : cases) {
    std::u16string got = u"untouched";
    // No row expects -1, so a success that left the id unwritten would show.
    int id = -1;
    EXPECT_EQ(KW::parseConnectReply(got, id, c.text.data(), c.text.size()), c.result) << c.text;
    if (c.result == 0) {
      EXPECT_EQ(id, c.id) << c.text;
    }
  }
  std::u16string got;
  int id;
  EXPECT_EQ(KW::parseConnectReply(got, id, "", 0), err::InvalidParameter);
  EXPECT_EQ(KW::parseConnectReply(got, id, nullptr, 4), err::InvalidParameter);
  std::string huge(65548, ' ');
  EXPECT_EQ(KW::parseConnectReply(got, id, huge.data(), huge.size()), err::InvalidData);
}

TEST(PipeNames, FormsAndSocketPaths) {
  EXPECT_EQ(KW::makeServerPipeName(1), u"\\\\.\\Global\\pipe\\IPC_A29E63DC-3E4E-4422-A302-41943DD9339F_1");
  EXPECT_EQ(KW::makeClientPipeName(4294967295u), u"\\\\.\\pipe\\IPC_A29E63DC-3E4E-4422-A302-41943DD9339F_4294967295");
  EXPECT_EQ(KW::makeServerSessionPipeName(u"U", true), u"\\\\.\\Global\\pipe\\R_U");
  EXPECT_EQ(KW::makeClientSessionPipeName(u"U", false), u"\\\\.\\pipe\\W_U");

  const std::string folder = "/tmp/kwnames";
  std::string a, b;
  ASSERT_EQ(kwplat::pipeSocketPath(folder, KW::makeServerPipeName(20), a), 0u);
  ASSERT_EQ(kwplat::pipeSocketPath(folder, KW::makeClientPipeName(20), b), 0u);
  // Server and client names differ in the "Global\" part, yet both must lead to the same socket
  // file or the two ends could not meet.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, "/tmp/kwnames/IPC_A29E63DC-3E4E-4422-A302-41943DD9339F_20");
  for (const char16_t* bad : {u"\\\\.\\pipe\\", u"\\\\.\\pipe\\a/b", u"\\\\.\\pipe\\..", u"\\\\.\\pipe\\R_..x",
                              u"\\\\.\\other\\x", u"\\\\.\\pipe\\a\\b"}) {
    // A refused name must leave the output as it was.
    std::string p = "kept";
    EXPECT_EQ(kwplat::pipeSocketPath(folder, bad, p), err::InvalidName);
    EXPECT_EQ(p, "kept");
  }
  // The folder has 85 characters and the name 51, so with the slash the path needs 137, more than
  // the 108 bytes Linux has for a socket address path. It must be refused, not shortened.
  EXPECT_EQ(kwplat::pipeSocketPath("/tmp/" + std::string(80, 'd'), KW::makeServerPipeName(4294967295u), a),
            err::FilenameExcedRange);
}

}  // namespace
