/*
 * Tests how DSP units are linked, run, reset and created. A probe unit with a known scale stands
 * in for real filters, so run counts and output levels show what the framework did with it. Units
 * reach their successors through raw pointers in children, while a context owns its units and
 * enters the chain at source and leaves it at sink. The mixer is driven directly, without a
 * context.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "apo/src/zp_commondsp/dsp_object.h"
#include "apo/src/zp_commondsp/filters.h"

namespace {

// Counts its runs and resets; passes its input on scaled.
class Probe : public DSPObject {
 public:
  Probe(uint32_t fs, uint64_t bs, float scale = 1.0f) : DSPObject(fs, bs), scale_(scale) {}
  float* process(const float* in, float* out) override {
    ++runs;
    // Taken before the loop, since in and out may be the same buffer and the loop would overwrite
    // the sample.
    lastInput = in[0];
    for (uint64_t i = 0; i < blockSize; ++i) out[i] = in[i] * scale_;
    return out;
  }
  void reset() override { ++resets; }
  int runs = 0;
  int resets = 0;
  float lastInput = 0;

 private:
  float scale_;
};

TEST(DspFramework, MixerRunsChildrenOncePerCompleteSum) {
  struct Case {
    uint64_t inputCount;
    int calls;
    int childRuns;
    float lastChildInput;  // what the child saw at its last run
  };
  // Each call brings a block of value (call number), 1-based.
  const Case cases[] = {
      {0, 1, 1, 0.0f}, {0, 3, 3, 0.0f},  // nothing summed, children run at every call
      {2, 1, 0, 0.0f}, {2, 2, 1, 3.0f},  // 1 + 2
      {2, 3, 1, 3.0f},                   // the third call starts a new sum
  };
  for (const Case& c : cases) {
    ZP_Mixer mixer(48000, 4);
    // With 2 inputs the child waits for the second call and sees 1 + 2 = 3; with 0 it runs at each
    // call but sees silence, whatever the block holds.
    mixer.inputCount = c.inputCount;
    Probe child(48000, 4);
    mixer.children.push_back(&child);
    std::vector<float> block(4);
    for (int call = 1; call <= c.calls; ++call) {
      std::fill(block.begin(), block.end(), static_cast<float>(call));
      mixer.run(block.data(), nullptr);
    }
    EXPECT_EQ(child.runs, c.childRuns) << "inputCount " << c.inputCount << " calls " << c.calls;
    // A child that never ran has no input to compare.
    if (c.childRuns > 0) {
      EXPECT_FLOAT_EQ(child.lastInput, c.lastChildInput);
    }
    if (c.inputCount == 2 && c.calls == 3) {
      // Had the third block been added to the finished sum, this would read 1 + 2 + 3 = 6.
      EXPECT_FLOAT_EQ(mixer.output[0], 3.0f);
    }
  }
}

TEST(DspFramework, ContextChainWritesIntoOutputAndSourceMayBeSink) {
  ZPAudioContext ctx(48000, 8);
  auto* first = ctx.createUnit(DSPUnitType::ZPDelay);
  ASSERT_NE(first, nullptr);
  // A chain of one unit: it takes the context's input and must also deliver the context's output.
  ctx.source = ctx.sink = first;
  std::vector<float> in(8, 2.0f), out(8, 0.0f);
  ctx.process(in.data(), out.data());
  EXPECT_EQ(out, in);  // a fresh delay unit is a unity gain stage (0 s)
  ctx.muted = true;
  ctx.process(in.data(), out.data());
  EXPECT_EQ(out, std::vector<float>(8, 0.0f));
}

TEST(DspFramework, ContextWithoutChainPassesThrough) {
  ZPAudioContext ctx(48000, 8);
  std::vector<float> in(8), out(8, -1.0f);
  std::iota(in.begin(), in.end(), 1.0f);
  ctx.process(in.data(), out.data());
  EXPECT_EQ(out, in);
}

TEST(DspFramework, ThreeUnitChainRunsInOrder) {
  ZPAudioContext ctx(48000, 4);
  auto a = std::make_unique<Probe>(48000, 4, 2.0f);
  auto b = std::make_unique<Probe>(48000, 4, 3.0f);
  auto c = std::make_unique<Probe>(48000, 4, 5.0f);
  // Link the units before their owners are moved into the context; moving a unique_ptr leaves the
  // object where it is, so these raw pointers stay valid.
  a->children.push_back(b.get());
  b->children.push_back(c.get());
  ctx.source = a.get();
  ctx.sink = c.get();
  ctx.units.push_back(std::move(a));
  ctx.units.push_back(std::move(b));
  ctx.units.push_back(std::move(c));
  std::vector<float> io(4, 1.0f);
  ctx.process(io.data(), io.data());
  // 1 * 2 * 3 * 5 = 30: a unit skipped or run twice would change the product.
  EXPECT_EQ(io, std::vector<float>(4, 30.0f));
}

TEST(DspFramework, DoubleResetResetsEachUnitOnce) {
  ZPAudioContext ctx(48000, 4);
  auto probe = std::make_unique<Probe>(48000, 4);
  Probe* p = probe.get();
  ctx.units.push_back(std::move(probe));
  ctx.reset();
  ctx.reset();
  // The second reset finds the unit already reset and leaves it alone.
  EXPECT_EQ(p->resets, 1);
  std::vector<float> io(4, 1.0f);
  p->run(io.data(), io.data());  // a run clears the mark
  ctx.reset();
  EXPECT_EQ(p->resets, 2);
}

TEST(DspFramework, FactoryMakesEveryKnownTypeAndRefusesOthers) {
  ZPAudioContext ctx(44100, 16);
  for (int32_t t = 0; t <= 14; ++t) {
    if (t == static_cast<int32_t>(DSPUnitType::ZP3DVirtualizer)) continue;  // engine registers it
    DSPObject* unit = ctx.createUnit(static_cast<DSPUnitType>(t));
    ASSERT_NE(unit, nullptr) << t;
    EXPECT_EQ(unit->sampleRate, 44100u);
    EXPECT_EQ(unit->blockSize, 16u);
  }
  // Units are looked up by order of creation, so a type numbered above the skipped one sits one
  // place below its number.
  EXPECT_NE(dynamic_cast<ButterworthHPFilter*>(ctx.units[10].get()), nullptr);
  EXPECT_EQ(dynamic_cast<ZP_Mixer*>(ctx.units[12].get())->inputCount, 0u);
  const size_t before = ctx.units.size();
  // 15 is the first number past the loop's range; a refused type must not leave an entry behind in
  // units.
  EXPECT_EQ(ctx.createUnit(static_cast<DSPUnitType>(15)), nullptr);
  EXPECT_EQ(ctx.units.size(), before);
}

}  // namespace
