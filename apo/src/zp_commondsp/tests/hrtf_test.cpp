/*
 * Follows a direction through the stages that turn it into a pair of ear responses: finding the
 * mesh triangle and its three weights, blending the stored responses, then shifting and fading
 * them per ear. Small meshes with known taps make the results computable by hand. The last test
 * checks that summing stored spectra gives the same pair as that whole time-domain path. Tests
 * that need configuration share the process-wide ZPSysConfig, so the fixture points it at a
 * temporary folder, and data or settings files are written before the objects that read them are
 * made.
 */
#include <gtest/gtest.h>

#include <random>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <cstring>

#include "apo/src/zp_commondsp/hrir_spectra.h"
#include "apo/src/zp_commondsp/hrtf.h"
#include "mesh_util.h"

namespace {

// The weights come in the order of the triangle's corners, which depends on the face found.
// Looking them up by vertex number makes the tests independent of that order; a vertex outside the
// triangle counts as 0.
float gainFor(const VbapResult& r, int vertex) {
  for (int j = 0; j < 3; ++j) {
    if (r.vertices[j] == vertex) return r.gains[j];
  }
  return 0.0f;
}

TEST(Vbap, GainsOnTheOctahedron) {
  const SystemData mesh = octahedron();
  struct Case {
    float d[3];
    float expected[7];  // by pair number 1..6
  };
  const float third = 1.0f / 3.0f;
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0, 0, 0, 0, 0}},
      {{0, 0, -2}, {0, 0, 0, 0, 0, 0, 1}},
      {{1, 1, 0}, {0, 0.5f, 0, 0.5f, 0, 0, 0}},  // edge: the third vertex gets 0
      {{1, 1, 1}, {0, third, 0, third, 0, third, 0}},
      {{-1, -1, -1}, {0, 0, third, 0, third, 0, third}},
      {{-3, 1, 0.5f}, {0, 0, 3 / 4.5f, 1 / 4.5f, 0, 0.5f / 4.5f, 0}},
  };
  for (const Case& c : cases) {
    const VbapResult r = ZPVbap::findTriangle(mesh, c.d);
    ASSERT_TRUE(r.found);
    // Bounds the search by the number of faces, so a walk that circled around the mesh would fail
    // here.
    EXPECT_LE(r.steps, mesh.triangles.size() + 1);
    for (int v = 1; v <= 6; ++v) EXPECT_NEAR(gainFor(r, v), c.expected[v], 1e-5) << v;
  }
}

// The walk alone cannot reach a direction whose face is missing, whereas findTriangle still
// answers with usable weights, none negative and adding up to 1. With no triangles at all there is
// nothing to fall back on and found stays false.
TEST(Vbap, OpenMeshFallsBackAndEmptyMeshFindsNothing) {
  const SystemData open = octahedron(false);  // two lower faces missing
  const float below[3] = {-1, -1, -1};
  EXPECT_FALSE(ZPVbap::walk(open, below).found);
  const VbapResult r = ZPVbap::findTriangle(open, below);
  ASSERT_TRUE(r.found);
  float sum = 0;
  for (float g : r.gains) {
    EXPECT_GE(g, 0.0f);
    sum += g;
  }
  EXPECT_NEAR(sum, 1.0f, 1e-6);
  EXPECT_FALSE(ZPVbap::findTriangle(SystemData{}, below).found);
}

// Gives each test an empty configuration folder of its own and a registry reader that finds
// nothing, so settings of the machine cannot affect the results.
class HrtfConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zphrtfXXXXXX";
    // mkdtemp replaces the X characters in place, which is why the pattern is a writable array and
    // not a pointer to a literal.
    folder = mkdtemp(pattern);
    ZPSysConfig::setLocalFolder(folder);
    ZPSysConfig::setRegistryReader([](const std::string&, const std::string&, uint32_t&,
                                      std::vector<uint8_t>&) { return false; });
  }
  void TearDown() override {
    // The reader is a process-wide setting and would otherwise carry over into tests that follow.
    ZPSysConfig::setRegistryReader({});
    std::filesystem::remove_all(folder);
  }
  void writeData(const SystemData& d) {
    const auto bytes = serializeSystemData(d);
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read as soon as the function returns.
    std::ofstream(folder + "/" + kSystemDataFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string folder;
};

// The first tap on the left is the pair's number, which makes blends easy to check: thirds of
// pairs 1, 3 and 5 give (1 + 3 + 5) / 3 = 3. The second tap on the right does the same with a
// minus sign.
TEST_F(HrtfConfigTest, InterpolatesTheVertexPairs) {
  writeData(octahedron());
  HRTFInterpolator hrtf;
  ASSERT_TRUE(hrtf.interpolate(0, 1, 0));  // pair 3 alone
  EXPECT_FLOAT_EQ(hrtf.left[0], 3.0f);
  EXPECT_FLOAT_EQ(hrtf.right[1], -3.0f);
  ASSERT_TRUE(hrtf.interpolate(1, 1, 1));  // pairs 1, 3, 5 by thirds
  EXPECT_NEAR(hrtf.left[0], 3.0f, 1e-5);
  EXPECT_NEAR(hrtf.right[1], -3.0f, 1e-5);
}

// A failed interpolation returns false and leaves the pair as it was, here the zeros it starts
// with.
TEST_F(HrtfConfigTest, WithoutDataTheInterpolatorKeepsItsPair) {
  HRTFInterpolator hrtf;  // no data file in the folder
  EXPECT_FALSE(hrtf.interpolate(1, 0, 0));
  EXPECT_EQ(hrtf.left, std::vector<float>(4096, 0.0f));
}

// Ear 0 is the left one and +y points left. A source on the left reaches the far ear 55 - 28 = 27
// samples later, about 0.56 ms at 48 kHz; a source on the right mirrors this, and one in front
// gives equal shifts. A larger radius lengthens the far path, from 55 to 60 samples.
TEST_F(HrtfConfigTest, ItdShiftsMatchTheSphericalHead) {
  ZPSysConfig* config = ZPSysConfig::acquire();
  ITDModel itd(48000);
  EXPECT_FLOAT_EQ(itd.radius.load(), 0.076f);  // from the configuration's 0.152 m
  itd.radius.store(0.076f);
  const float left90[3] = {0, 1.2f, 0};
  EXPECT_EQ(itd.shiftFor(0, left90[0], left90[1], left90[2]), 28);
  EXPECT_EQ(itd.shiftFor(1, left90[0], left90[1], left90[2]), 55);
  const float right270[3] = {0, -1.2f, 0};
  EXPECT_EQ(itd.shiftFor(1, right270[0], right270[1], right270[2]), 28);
  EXPECT_EQ(itd.shiftFor(0, right270[0], right270[1], right270[2]), 55);
  const float front[3] = {1.2f, 0, 0};
  EXPECT_EQ(itd.shiftFor(0, front[0], front[1], front[2]), itd.shiftFor(1, front[0], front[1], front[2]));
  itd.radius.store(0.0889f);
  EXPECT_EQ(itd.shiftFor(1, left90[0], left90[1], left90[2]), 60);
  ZPSysConfig::release();
  (void)config;
}

// With a shift of n the fade-in factor is (j - (n - 1)) / 10, running from 0 at n - 1 to 1 at n +
// 9. The fade-out covers the end of the buffer with (4095 - j) / 100, so sample 4094 gets 0.01 and
// sample 3995 is the last one left at full level.
TEST_F(HrtfConfigTest, ShiftAndFadeTable) {
  std::vector<float> h(4096, 1.0f);
  ITDModel::shiftAndFade(28, h.data(), h.size());
  for (int j = 0; j <= 26; ++j) EXPECT_EQ(h[j], 0.0f) << j;
  EXPECT_EQ(h[27], 0.0f);           // fade factor 0 at n - 1
  EXPECT_NEAR(h[28], 0.1f, 1e-6);   // then 0.1 .. 0.9
  EXPECT_NEAR(h[36], 0.9f, 1e-6);
  EXPECT_EQ(h[37], 1.0f);
  EXPECT_EQ(h[4095], 0.0f);
  EXPECT_NEAR(h[4094], 0.01f, 1e-6);
  EXPECT_NEAR(h[3996], 0.99f, 1e-5);
  EXPECT_EQ(h[3995], 1.0f);

  // The fade-in for a shift of 40 ends at sample 49, so an impulse that lands on 60 keeps its full
  // value.
  std::vector<float> impulse(4096, 0.0f);
  impulse[20] = 1.0f;  // onset after the fade-in, as the data file stores it
  ITDModel::shiftAndFade(40, impulse.data(), impulse.size());
  EXPECT_EQ(impulse[60], 1.0f);
  EXPECT_EQ(impulse[20], 0.0f);
}

// A response known to be zeros past `used` is shifted and faded in a shorter
// window, with exactly the whole buffer's result.
TEST_F(HrtfConfigTest, ShiftAndFadeOfAShortResponseEqualsTheWholeBuffers) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  for (uint64_t used : {uint64_t{0}, uint64_t{880}, uint64_t{3900}, uint64_t{4096}}) {
    // The shifts run from one that keeps a short response clear of the final fade, through 3986,
    // which pushes it into that fade, to 5000, which moves it out of the buffer.
    for (int n : {1, 28, 75, 400, 3986, 5000}) {
      std::vector<float> h(4096, 0.0f);
      for (uint64_t i = 0; i < used; ++i) h[i] = d(rng);
      std::vector<float> whole = h;
      ITDModel::shiftAndFade(n, whole.data(), whole.size());
      // The returned value marks where the content ends: from that index on each sample must be
      // zero, so a caller can leave the rest out.
      const uint64_t reach = ITDModel::shiftAndFade(n, h.data(), h.size(), used);
      EXPECT_EQ(h, whole) << used << " " << n;
      for (uint64_t i = reach; i < h.size(); ++i) ASSERT_EQ(h[i], 0.0f) << used << " " << n << " " << i;
    }
  }
}

// Head sizes that are negative, zero, huge or not a number must still give a radius within the
// model's limits. A NaN radius would fail both comparisons, since comparing with NaN is false.
TEST_F(HrtfConfigTest, WildHeadSizesStayInsideTheBuffer) {
  ZPSysConfig* config = ZPSysConfig::acquire();
  for (float headMetres : {-1000.0f, 0.0f, 32.767f, NAN, 0.1778f}) {
    config->setHeadSize(headMetres);
    // Built after setHeadSize, because a model takes its radius from the configuration when it is
    // constructed; half of 0.1778 m gives the 0.0889 checked at the end.
    ITDModel itd(48000);
    EXPECT_GE(itd.radius.load(), ITDModel::kMinRadius);
    EXPECT_LE(itd.radius.load(), ITDModel::kMaxRadius);
    std::vector<float> l(4096, 1.0f), r(4096, 1.0f);
    itd.apply(l.data(), r.data(), 4096, 0, 1.2f, 0);  // ASan checks the bounds
    for (int n : {-5000, 0, 1, 4000, 6000}) ITDModel::shiftAndFade(n, l.data(), l.size());
  }
  config->setHeadSize(0.1778f);
  ITDModel itd(48000);
  EXPECT_FLOAT_EQ(itd.radius.load(), 0.0889f);
  ZPSysConfig::release();
}

TEST_F(HrtfConfigTest, DisabledModelLeavesThePairAlone) {
  // Written before acquire, so that the setting is in place when the configuration is loaded.
  std::ofstream(folder + "/EqConfig.xml")
      << "<E><version/><XOverFc>150</XOverFc><EnableITD>false</EnableITD><LeftDriverPre/>"
         "<LeftDriverPost/><RightDriverPre/><RightDriverPost/><LFChannel/><LeftBypass/>"
         "<RightBypass/></E>";
  ZPSysConfig::acquire();
  ITDModel itd(48000);
  EXPECT_FALSE(itd.enabled.load());
  std::vector<float> l(4096, 1.0f), r(4096, 1.0f);
  itd.apply(l.data(), r.data(), 4096, 0, 1.2f, 0);
  EXPECT_EQ(l, std::vector<float>(4096, 1.0f));
  ZPSysConfig::release();
}

// A pair summed from stored partition spectra is the pair interpolated,
// shifted and faded in the time domain and then transformed, up to rounding:
// over block lengths, with and without interaural shifts, at vertices, on
// edges and inside triangles, and with a store so small that its entries are
// evicted and transformed again.
TEST_F(HrtfConfigTest, StoredSpectraSumToTheTimeDomainPair) {
  constexpr uint64_t kUsed = 300;
  SystemData set = octahedron();
  std::mt19937 rng(7);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  // Replaces the octahedron's simple taps with decaying noise, so that an error at a single tap or
  // frequency bin cannot stay hidden.
  for (HrirStore* side : {&set.left, &set.right}) {
    for (int i = 0; i < 6; ++i) {
      float* h = side->data() + i * kHrirLength;
      for (uint64_t k = 0; k < kUsed; ++k) h[k] = noise(rng) * std::exp(-float(k) / 80.0f);
      h[kUsed - 1] = 0.01f * float(i + 1);  // every response reaches the used length
    }
  }
  writeData(set);
  ZPSysConfig* config = ZPSysConfig::acquire();
  // Refers to data held by the configuration, so the release comes after its last use.
  const SystemData& data = config->systemData();
  ASSERT_EQ(data.usedLength, kUsed);
  const float directions[][3] = {{1, 0, 0},  {0, 1, 0},    {1, 1, 0},     {1, 1, 1},
                                 {-1, 0.3f, -0.2f}, {0.2f, -0.7f, 0.4f}, {-0.5f, -0.5f, 0.1f}};
  const int32_t shifts[][2] = {{0, 0}, {1, 1}, {28, 55}, {60, 33}, {int32_t(HrirSpectra::kShiftRoom), 7}};
  // The spectra depend on the block length, so the store and the convolvers are built anew for
  // each one.
  for (const uint64_t block : {480u, 128u, 64u}) {
    SCOPED_TRACE("block " + std::to_string(block));
    HrirSpectra store(block, data.usedLength, 8);  // one set of slots
    HRTFInterpolator hrtf;
    std::vector<std::unique_ptr<PartitionedConvolver>> summed, transformed;
    const std::vector<float> silence(kHrirLength, 0.0f);
    for (int ear = 0; ear < 2; ++ear) {
      summed.push_back(std::make_unique<PartitionedConvolver>(block));
      transformed.push_back(std::make_unique<PartitionedConvolver>(block));
      // Both kinds of convolver start from the same silent response, so the first real pair also
      // has something to fade from.
      summed.back()->setImpulseResponse(silence);
      transformed.back()->setImpulseResponse(silence);
    }
    for (const auto& d : directions) {
      const VbapResult r = ZPVbap::findTriangle(data, d);
      ASSERT_TRUE(r.found);
      for (const auto& shift : shifts) {
        SCOPED_TRACE(std::to_string(d[0]) + "," + std::to_string(d[1]) + "," + std::to_string(d[2]) +
                     " shifted " + std::to_string(shift[0]) + "/" + std::to_string(shift[1]));
        // A block fills at most kFillsPerBlock entries; a pair that needs
        // more is declined, leaving the convolvers as they were, and taken
        // once later blocks have stored the rest.
        bool taken = false;
        // A pair needs up to six entries, three corners for each of two ears, and that may take
        // several blocks. beginBlock starts the fill allowance afresh, and the limit of eight
        // attempts turns a store that never accepts into a failure.
        for (int attempt = 0; attempt < 8 && !taken; ++attempt) {
          store.beginBlock();
          const uint64_t before = store.fills();
          taken = store.setPair(*summed[0], *summed[1], data, r, shift);
          EXPECT_LE(store.fills() - before, HrirSpectra::kFillsPerBlock);
        }
        ASSERT_TRUE(taken) << "the store never took the pair";
        ASSERT_TRUE(hrtf.interpolate(d[0], d[1], d[2]));
        for (int ear = 0; ear < 2; ++ear) {
          std::vector<float> h = ear == 0 ? hrtf.left : hrtf.right;
          // A shift of 0 means neither shift nor fade, and the reference has to treat it just as
          // the store does.
          if (shift[ear] > 0) ITDModel::shiftAndFade(shift[ear], h.data(), kHrirLength);
          transformed[ear]->setImpulseResponse(h);
          const PartitionedConvolver& a = *summed[ear];
          const PartitionedConvolver& b = *transformed[ear];
          EXPECT_TRUE(a.fading());  // the pair before fades out as with taps
          double peak = 0, error = 0;
          for (uint64_t i = 0; i < uint64_t{b.P} * b.bins; ++i) {
            for (int c = 0; c < 2; ++c) {
              // The largest real or imaginary part sets the scale, so the allowed error is
              // relative to the response and not an absolute number.
              peak = std::max(peak, std::fabs(b.responseSpectra[i][c]));
              error = std::max(error, std::fabs(a.responseSpectra[i][c] - b.responseSpectra[i][c]));
            }
          }
          EXPECT_GT(peak, 0.0);
          EXPECT_LE(error, 1e-6 * peak) << "ear " << ear << ": " << error << " of " << peak;
        }
      }
    }
    // More fills than there are slots means that at least one slot was used twice, so the
    // comparison above also covered entries that had been evicted.
    EXPECT_GT(store.fills(), uint64_t{store.capacity()}) << "no entry was evicted";
    EXPECT_GT(store.hits(), 0u);
    // A shift past the store's room, or one whose fade would leave the
    // buffer: the store declines and leaves both responses alone.
    const VbapResult r = ZPVbap::findTriangle(data, directions[3]);
    // Views the complex bins as plain doubles, two per bin, so that the copy taken before and the
    // spectra afterwards can be compared byte for byte.
    const auto* spectra = reinterpret_cast<const double*>(summed[0]->responseSpectra);
    const std::vector<double> before(spectra, spectra + 2 * uint64_t{summed[0]->P} * summed[0]->bins);
    // The second value moves the last used tap onto the buffer's final sample, where the fade-out
    // would change it; the stored spectra hold no such fade.
    for (const int32_t far : {int32_t(HrirSpectra::kShiftRoom + block), int32_t(kHrirLength - kUsed)}) {
      store.beginBlock();
      const int32_t farShifts[2] = {far, 10};
      EXPECT_FALSE(store.setPair(*summed[0], *summed[1], data, r, farShifts)) << far;
    }
    EXPECT_EQ(std::memcmp(before.data(), spectra, sizeof(double) * before.size()), 0);
  }
  ZPSysConfig::release();
}

}  // namespace
