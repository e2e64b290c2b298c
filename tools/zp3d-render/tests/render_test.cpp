// The renderer end to end on the KEMAR data file the build makes, and its
// orientation track reader.
#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "apo/src/zp_commondsp/hrtf.h"
#include "apo/src/zp_commondsp/zp3d_magic.h"
#include "tools/zp3d-render/render.h"
#include "apo/src/zp_commondsp/filters.h"
#include "diffuse_field.h"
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

// Every way strtod reads a number reads the same here, whichever path the
// cell takes (a plain decimal number or one of the other forms).
TEST(OrientationCsv, CellsReadAsStrtodReadsThem) {
  for (const char* cell : {"0.7071", "1", "-0.25", "1e-3", "2.5E+2", "+0.5", " 0.5", "\t0.5 ", "0x1p-1",
                           "0.30000000000000004", "123456789012345678901234567890", "1.", ".5"}) {
    std::vector<OrientationSample> track;
    std::string error;
    ASSERT_TRUE(parseOrientationCsv("0," + std::string(cell) + ",0,0,0\n", track, error)) << cell << ": " << error;
    ASSERT_EQ(track.size(), 1u);
    EXPECT_EQ(track[0].w, std::strtod(cell, nullptr)) << cell;
  }
  std::vector<OrientationSample> track;
  std::string error;
  EXPECT_TRUE(parseOrientationCsv("0,1,0,0,0,\n2,1,0,0,0", track, error)) << "a final comma, a last line without newline";
  EXPECT_EQ(track.size(), 2u);
  for (const char* bad : {"0,1,0,0,0x\n", "0,1,,0,0\n", "0,1,0,0,1e\n", "0,inf,0,0,0\n", "0,1,0,0,0, \n"}) {
    EXPECT_FALSE(parseOrientationCsv(bad, track, error)) << bad;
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
  // Five channels per ear that stay below the bypass limiter's ceiling.
  std::uniform_real_distribution<float> d(-0.19f, 0.19f);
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

namespace {

// How far the centre channel's third-octave balance in 3D may lie from the
// downmix's, up to kTimbreToHz. Above it lies the pinna's notch of the frontal
// direction (about -6 dB at 6.3 kHz, -12 dB at 8 kHz), a cue of elevation that
// diffuse-field equalisation keeps by design: it is printed, not checked.
constexpr double kTimbreDb = 4.0;
constexpr double kTimbreToHz = 5000.0;

// Pink noise (Paul Kellet's filter on white noise), scaled to the given peak.
std::vector<float> pinkNoise(size_t n, uint32_t seed, float peak) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> white(-1.0f, 1.0f);
  std::vector<float> v(n);
  float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
  for (float& x : v) {
    const float w = white(rng);
    b0 = 0.99886f * b0 + w * 0.0555179f;
    b1 = 0.99332f * b1 + w * 0.0750759f;
    b2 = 0.96900f * b2 + w * 0.1538520f;
    b3 = 0.86650f * b3 + w * 0.3104856f;
    b4 = 0.55000f * b4 + w * 0.5329522f;
    b5 = -0.7616f * b5 - w * 0.0168980f;
    x = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362f;
    b6 = w * 0.115926f;
  }
  float top = 0;
  for (float x : v) top = std::max(top, std::fabs(x));
  for (float& x : v) x *= peak / top;
  return v;
}

double rmsDb(const std::vector<float>& v, size_t from = 0) {
  double e = 0;
  for (size_t i = from; i < v.size(); ++i) e += double(v[i]) * v[i];
  return 10.0 * std::log10(e / double(v.size() - from) + 1e-30);
}

float peakOf(const std::vector<float>& v) {
  float p = 0;
  for (float x : v) p = std::max(p, std::fabs(x));
  return p;
}

Wav interleave(const std::vector<std::vector<float>>& channels) {
  Wav w;
  w.channels = int(channels.size());
  const size_t n = channels[0].size();
  w.samples.assign(n * channels.size(), 0.0f);
  for (size_t c = 0; c < channels.size(); ++c) {
    for (size_t k = 0; k < n; ++k) w.samples[k * channels.size() + c] = channels[c][k];
  }
  return w;
}

std::vector<zp3ddata::Band> bandsOf(const std::vector<float>& v, size_t from) {
  zp3ddata::PowerAverage average;
  for (size_t at = from; at + zp3ddata::kDesignFft <= v.size(); at += zp3ddata::kDesignFft) {
    average.add(v.data() + at, zp3ddata::kDesignFft);
  }
  return zp3ddata::thirdOctaveBands(average.mean(), 200.0, 10000.0);
}

// The diffuse-field equalised set keeps the timbre: pink noise on the centre
// channel reaches each ear in 3D with the third-octave balance the bypass
// downmix gives it, within a few dB from 200 Hz to 5 kHz; before the set was
// equalised the mids lay about 10 dB below the bass and the ear-canal region
// about 10 dB above.
TEST_F(RendererTest, CentreChannelKeepsItsTimbreIn3d) {
  constexpr size_t kFrames = 48000 * 4;
  std::vector<std::vector<float>> ch(8, std::vector<float>(kFrames, 0.0f));
  ch[2] = pinkNoise(kFrames, 11, 0.25f);
  ASSERT_TRUE(writeWav(folder + "/centre.wav", interleave(ch)));
  ASSERT_EQ(render("", folder + "/centre.wav", folder + "/3d.wav"), 0) << errors();
  ASSERT_EQ(render("--bypass", folder + "/centre.wav", folder + "/bypass.wav"), 0) << errors();
  Wav three, bypass;
  ASSERT_TRUE(readWav(folder + "/3d.wav", three));
  ASSERT_TRUE(readWav(folder + "/bypass.wav", bypass));
  const auto ref = bandsOf(bypass.channel(0), 4800);
  for (int ear = 0; ear < 2; ++ear) {
    const auto got = bandsOf(three.channel(ear), 4800);
    ASSERT_EQ(got.size(), ref.size());
    // Timbre, not level: the 3D path's fixed trim is taken out.
    const double trimDb = 20.0 * std::log10(double(ZP3DMagic::k3dTrim));
    std::printf("ear %d, 3D minus bypass, trim taken out (dB):", ear);
    double worst = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      const double d = got[i].levelDb - ref[i].levelDb - trimDb;
      std::printf("%s%.0f Hz %+.1f", i % 6 == 0 ? "\n  " : ", ", got[i].centreHz, d);
      if (got[i].centreHz <= kTimbreToHz * 1.01) worst = std::max(worst, std::fabs(d));
    }
    std::printf("\n  largest up to %.0f Hz: %.1f dB\n", kTimbreToHz, worst);
    EXPECT_LT(worst, kTimbreDb) << "ear " << ear;
  }
}

// Gain staging: unity gain and an output limiter that changes nothing below
// its ceiling. Full-scale pink noise on all eight channels, and a loud mix of
// speech, music, drums and bass, stay within full scale in 3D; pink noise at
// -20 dBFS RMS per channel is as loud in 3D as in the bypass downmix, within
// 3 dB.
TEST_F(RendererTest, ThreeDStaysWithinFullScaleAndAsLoudAsTheDownmix) {
  constexpr size_t kFrames = 48000 * 3;
  std::vector<std::vector<float>> pink(8);
  for (uint32_t c = 0; c < 8; ++c) pink[c] = pinkNoise(kFrames, 100 + c, 1.0f);
  ASSERT_TRUE(writeWav(folder + "/pink.wav", interleave(pink)));
  ASSERT_EQ(render("", folder + "/pink.wav", folder + "/pink3d.wav"), 0) << errors();

  // The loud mix: a voice (a harmonic series on 140 Hz, four syllables a
  // second) in the centre, a chord in the fronts, drum hits in the fronts and
  // centre, 45 Hz bass on the LFE, ambience in the surrounds.
  std::vector<std::vector<float>> mix(8, std::vector<float>(kFrames, 0.0f));
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> white(-1.0f, 1.0f);
  const auto ambience = pinkNoise(kFrames, 8, 0.3f);
  for (size_t k = 0; k < kFrames; ++k) {
    const double t = double(k) / 48000.0;
    double voice = 0;
    for (int h = 1; h <= 20; ++h) voice += std::sin(2 * M_PI * 140.0 * h * t) / h;
    voice *= 0.35 * std::pow(std::sin(M_PI * 4.0 * t), 2.0);
    double chord = 0;
    for (double f : {220.0, 277.2, 329.6}) {
      for (int h = 1; h <= 6; ++h) chord += std::sin(2 * M_PI * f * h * t + h) / (h * 1.5);
    }
    chord *= 0.18;
    const double sinceHit = std::fmod(t, 0.5);
    const double drum = 0.9 * std::exp(-sinceHit * 30.0) * white(rng);
    mix[0][k] = float(chord + drum * 0.7);
    mix[1][k] = float(chord * 0.9 + drum * 0.7);
    mix[2][k] = float(voice + drum * 0.5);
    mix[3][k] = float(0.9 * std::sin(2 * M_PI * 45.0 * t) * (sinceHit < 0.3 ? 1.0 : 0.4));
    for (int c : {4, 5, 6, 7}) mix[c][k] = ambience[k] * (c % 2 == 0 ? 1.0f : -1.0f);
  }
  ASSERT_TRUE(writeWav(folder + "/mix.wav", interleave(mix)));
  ASSERT_EQ(render("", folder + "/mix.wav", folder + "/mix3d.wav"), 0) << errors();

  for (const char* name : {"pink3d", "mix3d"}) {
    Wav out;
    ASSERT_TRUE(readWav(folder + "/" + name + ".wav", out));
    for (int ear = 0; ear < 2; ++ear) {
      const auto v = out.channel(ear);
      const auto atFullScale = std::count_if(v.begin(), v.end(), [](float x) { return std::fabs(x) >= 1.0f; });
      std::printf("%s ear %d: peak %.3f, %ld samples at full scale\n", name, ear, peakOf(v), long(atFullScale));
      EXPECT_EQ(atFullScale, 0) << name << " ear " << ear;
    }
  }

  std::vector<std::vector<float>> quiet(8);
  for (uint32_t c = 0; c < 8; ++c) {
    quiet[c] = pinkNoise(kFrames, 200 + c, 1.0f);
    const double scale = std::pow(10.0, (-20.0 - rmsDb(quiet[c])) / 20.0);
    for (float& x : quiet[c]) x = float(x * scale);
  }
  ASSERT_TRUE(writeWav(folder + "/quiet.wav", interleave(quiet)));
  ASSERT_EQ(render("", folder + "/quiet.wav", folder + "/quiet3d.wav"), 0) << errors();
  ASSERT_EQ(render("--bypass", folder + "/quiet.wav", folder + "/quietBypass.wav"), 0) << errors();
  Wav three, bypass;
  ASSERT_TRUE(readWav(folder + "/quiet3d.wav", three));
  ASSERT_TRUE(readWav(folder + "/quietBypass.wav", bypass));
  for (int ear = 0; ear < 2; ++ear) {
    const double d = rmsDb(three.channel(ear), 4800) - rmsDb(bypass.channel(ear), 4800);
    std::printf("-20 dBFS pink noise, ear %d: 3D %.1f dBFS, bypass %.1f dBFS, peak 3D %.2f\n", ear,
                rmsDb(three.channel(ear), 4800), rmsDb(bypass.channel(ear), 4800), peakOf(three.channel(ear)));
    EXPECT_LT(std::fabs(d), 3.0) << "ear " << ear;
  }
}

// Click-free head turns: a 1 kHz tone from straight ahead while the head turns
// at 90 degrees a second, an orientation update per 10 ms block. Every block
// gets a new HRIR pair and a new interaural delay; without a crossfade each
// swap is a step in the waveform. What the ears get above 3 kHz (where a pure
// 1 kHz tone has nothing) stays 60 dB below the tone.
TEST_F(RendererTest, TurningHeadDoesNotClick) {
  constexpr size_t kFrames = 48000 * 2;
  std::vector<float> tone(kFrames);
  for (size_t k = 0; k < kFrames; ++k) tone[k] = float(0.5 * std::sin(2 * M_PI * 1000.0 * double(k) / 48000.0));
  // Mono: one loudspeaker, a new pair every block. 7.1 with the tone on front
  // left: seven loudspeakers share the refreshes, so each turns in larger
  // steps every few blocks.
  Wav mono;
  mono.channels = 1;
  mono.samples = tone;
  ASSERT_TRUE(writeWav(folder + "/tone.wav", mono));
  std::vector<std::vector<float>> ch(8, std::vector<float>(kFrames, 0.0f));
  ch[0] = tone;
  ASSERT_TRUE(writeWav(folder + "/tone71.wav", interleave(ch)));
  {
    std::ofstream track(folder + "/turn.csv");
    track << "time,w,x,y,z\n";
    for (int b = 0; b <= 200; ++b) {
      const double h = 0.9 * b * M_PI / 360.0;  // 0.9 degrees per 10 ms
      track << b * 0.01 << "," << std::cos(h) << ",0,0," << std::sin(h) << "\n";
    }
  }
  for (const char* name : {"tone", "tone71"}) {
  ASSERT_EQ(render("--orientation " + folder + "/turn.csv", folder + "/" + name + ".wav",
                   folder + "/turn.wav"),
            0)
      << errors();
  Wav out;
  ASSERT_TRUE(readWav(folder + "/turn.wav", out));
  for (int ear = 0; ear < 2; ++ear) {
    auto v = out.channel(ear);
    // Five cascaded second-order high-passes at 3 kHz: the tone itself is
    // about 95 dB down, anything a swap adds above 3 kHz stays.
    const auto high = v;
    std::vector<float> residual(v.size());
    for (int s = 0; s < 5; ++s) {
      ButterworthHPFilter hp(48000, v.size());
      FilterConfig c;
      c.F0 = 3000.0f;
      hp.setParameters(c);
      hp.process(s == 0 ? high.data() : residual.data(), residual.data());
    }
    const size_t from = 4800 * 2;  // the filters and the first pair settled
    float toneLevel = 0, worst = 0;
    size_t worstAt = 0;
    for (size_t k = from; k < v.size(); ++k) {
      toneLevel = std::max(toneLevel, std::fabs(v[k]));
      if (std::fabs(residual[k]) > worst) worst = std::fabs(residual[k]), worstAt = k;
    }
    const double db = 20.0 * std::log10(worst / toneLevel + 1e-30);
    std::printf("%s, ear %d: tone peak %.3f, largest residual above 3 kHz %.1f dB (at %zu, %zu into its block)\n",
                name, ear, toneLevel, db, worstAt, worstAt % 480);
    EXPECT_LT(db, -60.0) << name << " ear " << ear;
  }
  }
}

}  // namespace
