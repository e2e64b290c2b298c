// Second-order sections, the delay-and-gain unit and the fourth-order
// Linkwitz-Riley crossover.
#pragma once

#include <cstdint>
#include <vector>

#include "dsp_object.h"

// Direct form I biquad; state and coefficients in double, samples in float.
class ZPDSPBiquad : public DSPObject {
 public:
  ZPDSPBiquad(uint32_t sampleRate, uint64_t blockSize);
  float* process(const float* input, float* out) override;
  void reset() override;

  double b0 = 0, b1 = 0, b2 = 0, a0 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// A parametric section of the Audio EQ Cookbook shapes.
class IIRFilterSecondOrder : public ZPDSPBiquad {
 public:
  using ZPDSPBiquad::ZPDSPBiquad;

  // Takes F0, QFactor, dBGain, dBBoost and Slope. Parameters the shape cannot
  // use (F0 outside (0, fs/2), QFactor or Slope not above 0, not a number) would
  // make NaN coefficients and silence the chain for good; such a section passes
  // its input through unchanged instead and says so once in the DSP log. So does
  // a section whose computed coefficients are not finite or not stable.
  void setParameters(const FilterConfig& c);

  float F0 = 0, QFactor = 0, dBGain = 0, dBBoost = 0, Slope = 0;
  float w0 = 0, gain = 1, alpha = 0;
  bool configured = false;
  bool passThrough = false;  // set when the last parameters were refused

 protected:
  virtual void computeCoefficients() = 0;
  // Finite coefficients whose poles lie strictly inside the unit circle.
  bool usableCoefficients() const;
  virtual bool usesQFactor() const { return true; }
  virtual bool usesSlope() const { return false; }
  // Helpers shared by the shapes, in single precision as the coefficients are.
  float cosW0() const;
  float sinW0() const;
  float boostA() const;
  float boostInvA() const;
  void setCoefficients(float nb0, float nb1, float nb2, float na0, float na1, float na2);
};

#define KW_IIR_SHAPE(Name, Extra)                                     \
  class Name : public IIRFilterSecondOrder {                          \
   public:                                                            \
    using IIRFilterSecondOrder::IIRFilterSecondOrder;                 \
                                                                      \
   protected:                                                         \
    void computeCoefficients() override;                              \
    Extra                                                             \
  };

KW_IIR_SHAPE(AllPassFilter, )
KW_IIR_SHAPE(PeakingFilter, )
KW_IIR_SHAPE(NotchFilter, )
KW_IIR_SHAPE(LowShelfFilter, bool usesQFactor() const override { return false; }
             bool usesSlope() const override { return true; })
KW_IIR_SHAPE(HighShelfFilter, bool usesQFactor() const override { return false; }
             bool usesSlope() const override { return true; })
KW_IIR_SHAPE(LowpassFilter, )
KW_IIR_SHAPE(HighpassFilter, )
KW_IIR_SHAPE(BandpassFilter, )
KW_IIR_SHAPE(BandStopFilter, )
KW_IIR_SHAPE(ButterworthLPFilter, bool usesQFactor() const override { return false; })
KW_IIR_SHAPE(ButterworthHPFilter, bool usesQFactor() const override { return false; })
#undef KW_IIR_SHAPE

// A delay line with gain and phase inversion; exactly 0 s makes it a gain stage.
class ZPDelay : public DSPObject {
 public:
  static constexpr float kMaxDelaySecs = 2.0f;

  ZPDelay(uint32_t sampleRate, uint64_t blockSize);
  // Recomputes the line from delaySecs, gain and invertPhase. Allocates: call it
  // while configuring, never from the audio thread.
  void configure();
  float* process(const float* input, float* out) override;
  void reset() override;

  std::vector<float> ring;
  int32_t readIndex = 0;
  int32_t writeIndex = 0;
  uint64_t ringSize = 10;
  bool noDelay = false;
  float gain = 1.0f;
  float delaySecs = 0.0f;
  uint64_t delaySamples = 0;
  bool invertPhase = false;
};

// Two cascaded Butterworth sections per band: the bands sum to an all-pass.
class LinkwitzReileyLR4 : public DSPObject {
 public:
  LinkwitzReileyLR4(uint32_t sampleRate, uint64_t blockSize);
  // Fills lowBand and highBand; the output buffer offered is not written.
  float* process(const float* input, float* out) override;
  void reset() override;
  void setCrossoverFrequency(float hz);
  // Runs two crossovers of the same block size on their own inputs, as run()
  // on each would, with the same bands to the bit. On a processor with AVX
  // both go through one pass, four sections to a vector: a bank of
  // loudspeakers spends a large part of its block in these sections.
  static void runPair(LinkwitzReileyLR4& a, const float* inputA, LinkwitzReileyLR4& b,
                      const float* inputB);

  DSPObject* highOutput = nullptr;
  DSPObject* lowOutput = nullptr;
  std::vector<float> lowBand;
  std::vector<float> highBand;
  float crossover = 200.0f;
  ButterworthLPFilter low1, low2;
  ButterworthHPFilter high1, high2;
};
