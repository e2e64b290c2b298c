// The renderer end to end on the KEMAR data file the build makes, and its
// orientation track reader.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "apo/src/zp_commondsp/hrtf.h"
#include "tools/zp3d-render/render.h"
#include "wav_util.h"

namespace {

using zp3drender::OrientationSample;
using zp3drender::parseOrientationCsv;

TEST(OrientationCsv, GoodAndBadTracks) {
  std::vector<OrientationSample> track;
  std::string error;
  ASSERT_TRUE(parseOrientationCsv("time,w,x,y,z\n# still\n0,1,0,0,0\n\n1.5, 0.7071,0,0,0.7071\r\n",
                                  track, error))
      << error;
  ASSERT_EQ(track.size(), 2u);
  EXPECT_DOUBLE_EQ(track[1].time, 1.5);
  EXPECT_DOUBLE_EQ(track[1].z, 0.7071);

  struct Bad {
    const char* text;
    const char* reason;
  };
  for (const Bad& b : {Bad{"0,1,0,0,0\n1,1,0,0\n", "line 2"}, Bad{"1,1,0,0,0\n0.5,1,0,0,0\n", "back"},
                       Bad{"0,0,0,0,0\n", "zero"}, Bad{"0,1,0,0,0,9\n", "line 1"},
                       Bad{"0,1,0,0,x\n", "line 1"}, Bad{"h\nh\n", "line 2"},
                       Bad{"0,1,0,0,0\n1,nan,0,0,0\n", "line 2"}, Bad{"-1,1,0,0,0\n", "negative"}}) {
    error.clear();
    EXPECT_FALSE(parseOrientationCsv(b.text, track, error)) << b.text;
    EXPECT_NE(error.find(b.reason), std::string::npos) << b.text << " -> " << error;
  }
}

TEST(ModelNames, NamesAndNumbers) {
  EXPECT_EQ(zp3drender::modelNumber("Yarrin"), 0u);
  EXPECT_EQ(zp3drender::modelNumber("belk"), 2u);
  EXPECT_EQ(zp3drender::modelNumber("5"), 5u);
  EXPECT_FALSE(zp3drender::modelNumber("6").has_value());
  EXPECT_FALSE(zp3drender::modelNumber("Velmora").has_value());
}

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::string(KW_DATA_DIR) + "/ZP3DSystem.bin")) {
      GTEST_SKIP() << "no KEMAR data file was built";
    }
    char pattern[] = "/tmp/zprenderXXXXXX";
    folder = mkdtemp(pattern);
  }
  void TearDown() override {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  // Runs the renderer; returns its exit code.
  int render(const std::string& args, const std::string& in, const std::string& out) {
    const std::string cmd = std::string(KW_RENDER_BIN) + " --data " + KW_DATA_DIR + " " + args +
                            " " + in + " " + out + " 2>" + folder + "/stderr.txt";
    const int status = run(cmd);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string errors() {
    std::ifstream f(folder + "/stderr.txt");
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  std::string folder;
};

int32_t modelShift(int ear, float degrees, float headSize = 0.152f) {
  ITDModel itd(48000);
  itd.radius.store(ITDModel::clampRadius(headSize * 0.5f));
  const float a = degrees * static_cast<float>(M_PI) / 180.0f;
  return itd.shiftFor(ear, 1.2f * std::cos(a), 1.2f * std::sin(a), 0.0f);
}

TEST_F(RendererTest, ClickFromFrontLeftReachesTheLeftEarFirstByTheModelsDelay) {
  ASSERT_TRUE(writeWav(folder + "/in.wav", clickFile(2, 0, 1000, 4800)));
  ASSERT_EQ(render("--head-size 0.152", folder + "/in.wav", folder + "/out.wav"), 0) << errors();
  Wav out;
  ASSERT_TRUE(readWav(folder + "/out.wav", out));
  ASSERT_EQ(out.channels, 2);
  ASSERT_EQ(out.frames(), 4800u);
  const auto L = out.channel(0), R = out.channel(1);
  const int expected = modelShift(1, 30.0f) - modelShift(0, 30.0f);
  ASSERT_GT(expected, 0);
  const int measured = int(onset(R)) - int(onset(L));
  EXPECT_NEAR(measured, expected, 3) << "onsets " << onset(L) << " " << onset(R);
  EXPECT_GT(levelDb(L), levelDb(R) + 3.0);  // the head shades the far ear
}

TEST_F(RendererTest, HeadTurnedLeftMovesAFrontSourceToTheRightEar) {
  ASSERT_TRUE(writeWav(folder + "/in.wav", clickFile(1, 0, 1000, 4800)));  // mono: centre
  std::ofstream(folder + "/head.csv") << "time,w,x,y,z\n0,0.70710678,0,0,0.70710678\n";
  ASSERT_EQ(render("--orientation " + folder + "/head.csv", folder + "/in.wav",
                   folder + "/turned.wav"), 0) << errors();
  ASSERT_EQ(render("", folder + "/in.wav", folder + "/ahead.wav"), 0) << errors();
  Wav turned, ahead;
  ASSERT_TRUE(readWav(folder + "/turned.wav", turned));
  ASSERT_TRUE(readWav(folder + "/ahead.wav", ahead));
  EXPECT_GT(levelDb(turned.channel(1)), levelDb(turned.channel(0)) + 6.0);
  EXPECT_LT(onset(turned.channel(1)) + 10, onset(turned.channel(0)));
  EXPECT_NEAR(levelDb(ahead.channel(0)), levelDb(ahead.channel(1)), 3.0);
  EXPECT_NEAR(double(onset(ahead.channel(0))), double(onset(ahead.channel(1))), 2.0);
}

TEST_F(RendererTest, BypassWritesTheExactDownmix) {
  // Equaliser files whose bypass lists are empty: the downmix alone.
  const std::string data = folder + "/data";
  std::filesystem::create_directories(data);
  std::ofstream(data + "/EqConfig.xml")
      << "<EqConfig><version>1</version><XOverFc>150</XOverFc><EnableITD>1</EnableITD>"
         "<LeftDriverPre/><LeftDriverPost/><RightDriverPre/><RightDriverPost/><LFChannel/>"
         "<LeftBypass/><RightBypass/></EqConfig>";
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> d(-0.2f, 0.2f);
  Wav in;
  in.channels = 8;
  in.samples.resize(8 * 2000 + 8 * 77);  // not a whole number of blocks
  for (float& x : in.samples) x = d(rng);
  ASSERT_TRUE(writeWav(folder + "/in.wav", in));
  const std::string cmd = std::string(KW_RENDER_BIN) + " --data " + data + " --bypass " + folder +
                          "/in.wav " + folder + "/out.wav";
  ASSERT_EQ(run(cmd), 0);
  Wav out;
  ASSERT_TRUE(readWav(folder + "/out.wav", out));
  ASSERT_EQ(out.frames(), in.frames());
  for (size_t k = 0; k < in.frames(); ++k) {
    const float* x = &in.samples[8 * k];
    ASSERT_EQ(out.samples[2 * k], x[0] + x[2] + x[3] + x[4] + x[6]) << k;
    ASSERT_EQ(out.samples[2 * k + 1], x[1] + x[2] + x[3] + x[5] + x[7]) << k;
  }
}

// Measured plans from a wisdom file change the rounding at most: the render
// agrees with the estimated plans' one. The file is made by the first run and
// read by the next; a wisdom file that cannot be written is an error that
// leaves the output alone.
TEST_F(RendererTest, FftWisdomIsWrittenReadAndRendersTheSameSound) {
  Wav in;
  in.channels = 8;
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> d(-0.2f, 0.2f);
  in.samples.resize(8 * 1200);
  for (float& x : in.samples) x = d(rng);
  ASSERT_TRUE(writeWav(folder + "/in.wav", in));
  const std::string wisdom = folder + "/fft.wisdom";
  ASSERT_EQ(render("--block 64", folder + "/in.wav", folder + "/plain.wav"), 0) << errors();
  ASSERT_EQ(render("--block 64 --fft-wisdom " + wisdom, folder + "/in.wav", folder + "/first.wav"), 0)
      << errors();
  ASSERT_GT(std::filesystem::file_size(wisdom), 0u);
  ASSERT_EQ(render("--block 64 --fft-wisdom " + wisdom, folder + "/in.wav", folder + "/second.wav"), 0)
      << errors();
  Wav plain, first, second;
  ASSERT_TRUE(readWav(folder + "/plain.wav", plain));
  ASSERT_TRUE(readWav(folder + "/first.wav", first));
  ASSERT_TRUE(readWav(folder + "/second.wav", second));
  ASSERT_EQ(first.samples.size(), plain.samples.size());
  ASSERT_EQ(second.samples.size(), plain.samples.size());
  float peak = 0;
  for (float v : plain.samples) peak = std::max(peak, std::abs(v));
  ASSERT_GT(peak, 0.01f);
  for (size_t i = 0; i < plain.samples.size(); ++i) {
    ASSERT_NEAR(first.samples[i], plain.samples[i], 1e-5f * peak) << i;
    ASSERT_NEAR(second.samples[i], plain.samples[i], 1e-5f * peak) << i;
  }

  std::ofstream(folder + "/kept.wav") << "earlier output";
  EXPECT_NE(render("--block 64 --fft-wisdom " + folder + "/no/such/folder/fft.wisdom",
                   folder + "/in.wav", folder + "/kept.wav"), 0);
  EXPECT_NE(errors().find("FFT wisdom"), std::string::npos) << errors();
  std::ifstream kept(folder + "/kept.wav");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "earlier output");
}

TEST_F(RendererTest, BadInputIsRefusedAndLeavesTheOutputAlone) {
  std::ofstream(folder + "/out.wav") << "earlier output";
  Wav wrongRate = clickFile(2, 0, 10, 100);
  wrongRate.rate = 44100;
  ASSERT_TRUE(writeWav(folder + "/44k.wav", wrongRate));
  ASSERT_TRUE(writeWav(folder + "/3ch.wav", clickFile(3, 0, 10, 100)));
  ASSERT_TRUE(writeWav(folder + "/ok.wav", clickFile(2, 0, 10, 100)));
  std::ofstream(folder + "/bad.csv") << "0,1,0,0,0\n1,1,0\n";
  struct Case {
    std::string args, input, message;
  };
  const Case cases[] = {
      {"", folder + "/44k.wav", "48000 Hz"},
      {"", folder + "/3ch.wav", "3 channels"},
      {"", folder + "/missing.wav", "cannot read"},
      {"--orientation " + folder + "/bad.csv", folder + "/ok.wav", "line 2"},
      {"--orientation " + folder + "/none.csv", folder + "/ok.wav", "orientation"},
      {"--head-size 5", folder + "/ok.wav", "head size"},
      {"--model Velmora", folder + "/ok.wav", "unknown model"},
      {"--block 0", folder + "/ok.wav", "block size"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(render(c.args, c.input, folder + "/out.wav"), 0) << c.args << " " << c.input;
    EXPECT_NE(errors().find(c.message), std::string::npos) << errors();
    std::ifstream f(folder + "/out.wav");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "earlier output");
  }
  const std::string noData = std::string(KW_RENDER_BIN) + " --data " + folder + " " + folder +
                             "/ok.wav " + folder + "/x.wav 2>/dev/null";
  EXPECT_NE(run(noData), 0);
  EXPECT_FALSE(std::filesystem::exists(folder + "/x.wav"));
}

}  // namespace

namespace {

// The same clicks through ffmpeg's sofalizer on the KEMAR set the data file is
// built from: per loudspeaker, the level at each ear, the interaural level
// difference and the interaural delay of both renderers. Their absolute levels
// differ (sofalizer normalises its set); which side a loudspeaker lies on must not.
TEST_F(RendererTest, LateralisationAgreesWithFfmpegsSofalizer) {
  if (run("ffmpeg -hide_banner -filters 2>/dev/null | grep -q sofalizer") != 0) {
    GTEST_SKIP() << "no ffmpeg with sofalizer";
  }
  const char* names[] = {"FL", "FR", "FC", "LFE", "BL", "BR", "SL", "SR"};
  const int azimuth[] = {30, 330, 0, -1, 150, 210, 90, 270};
  std::printf("%-3s %4s | %8s %8s %6s %5s | %8s %8s %6s %5s\n", "ch", "az", "ours L", "ours R",
              "ILD", "ITD", "sofa L", "sofa R", "ILD", "ITD");
  // One file, one click per loudspeaker, each in its own stretch of time.
  constexpr size_t kStretch = 12000;
  Wav clicks;
  clicks.channels = 8;
  clicks.samples.assign(8 * 8 * kStretch, 0.0f);
  for (int c = 0; c < 8; ++c) clicks.samples[(c * kStretch + 2000) * 8 + size_t(c)] = 1.0f;
  const std::string in = folder + "/clicks.wav";
  ASSERT_TRUE(writeWav(in, clicks));
  ASSERT_EQ(render("", in, folder + "/ours.wav"), 0) << errors();
  const std::string sofa =
      "ffmpeg -v error -threads 1 -filter_threads 1 -y -i " + in +
      " -af channelmap=channel_layout=7.1,sofalizer=sofa=" KW_SOFA_FILE
      ":type=freq,aresample=48000 -c:a pcm_f32le " + folder + "/sofa.wav";
  ASSERT_EQ(run(sofa), 0);
  Wav oursAll, theirsAll;
  ASSERT_TRUE(readWav(folder + "/ours.wav", oursAll));
  ASSERT_TRUE(readWav(folder + "/sofa.wav", theirsAll));
  ASSERT_EQ(theirsAll.channels, 2);
  ASSERT_GE(theirsAll.frames(), 8 * kStretch);
  const auto stretch = [&](const Wav& w, int c) {
    Wav part;
    part.channels = 2;
    part.samples.assign(w.samples.begin() + std::ptrdiff_t(2 * c * kStretch),
                        w.samples.begin() + std::ptrdiff_t(2 * (c + 1) * kStretch));
    return part;
  };
  for (int c = 0; c < 8; ++c) {
    if (c == 3) continue;
    const Wav ours = stretch(oursAll, c), theirs = stretch(theirsAll, c);
    const double oL = levelDb(ours.channel(0)), oR = levelDb(ours.channel(1));
    const double sL = levelDb(theirs.channel(0)), sR = levelDb(theirs.channel(1));
    const int oItd = lagOf(ours.channel(0), ours.channel(1), 48);
    const int sItd = lagOf(theirs.channel(0), theirs.channel(1), 48);
    std::printf("%-3s %4d | %8.2f %8.2f %6.2f %5d | %8.2f %8.2f %6.2f %5d\n", names[c], azimuth[c],
                oL, oR, oL - oR, oItd, sL, sR, sL - sR, sItd);
    if (azimuth[c] == 0) continue;  // straight ahead: no side to agree on
    EXPECT_EQ(oL - oR > 0, sL - sR > 0) << names[c];
    EXPECT_GT(std::fabs(oL - oR), 3.0) << names[c];
    // A positive lag: the right ear hears it later, so the source is on the left.
    EXPECT_EQ(oItd > 0, sItd > 0) << names[c] << " " << oItd << " " << sItd;
  }
}

}  // namespace
