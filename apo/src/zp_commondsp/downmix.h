// The plain stereo downmix of the engine's bypass path, shared with the
// plug-in frame's fallbacks (a faulted engine, a block length no engine is
// prepared for yet), so that every path that plays without the binaural
// renderer places the channels alike: mono on both ears; 5.1 and 7.1 with
// centre and LFE on both ears and each surround on its side, no weights.
//
// Channels in the Windows order: 0 front left, 1 front right, 2 centre,
// 3 LFE, 4 back left, 5 back right, 6 side left, 7 side right.
// Allocates nothing; safe on the audio thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zpdownmix {

inline constexpr uint32_t kMaxChannels = 8;

// Whether input channel c of an n-channel stream joins the left (ear 0) or
// right (ear 1) side; false for channel counts the engine has no layout for.
bool joins(uint32_t n, uint32_t c, int ear);

// Interleaved n channels in, interleaved `outChannels` out (at least 2;
// further output channels are silent). `out` may be `in` (an in-place APO
// buffer): frames are walked in the order that never overwrites a sample
// before it is read.
void interleaved(const float* in, uint32_t n, float* out, uint32_t outChannels, uint32_t frames);

// Planar: channel buffers in, left and right out (which may be channels 0
// and 1). The sum runs in channel order, as the interleaved form does.
void planar(const float* const* channels, uint32_t n, float* left, float* right, uint32_t frames);

}  // namespace zpdownmix
