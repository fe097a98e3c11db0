#pragma once
// Ogg Vorbis encoding of float samples in memory, for the sound tool and the audio tests.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sounds {

// Encodes interleaved float frames (-1..1) of `channels` channels at `rate` Hz with Vorbis VBR at
// `quality` (-0.1..1). The stream serial number is fixed, so the same samples give the same bytes.
// Empty when the encoder refuses the settings.
std::vector<std::uint8_t> EncodeOggVorbis(const float* interleaved, std::size_t frames, int channels,
                                          long rate, float quality);

}  // namespace sounds
