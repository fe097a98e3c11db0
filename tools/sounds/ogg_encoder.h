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

// The stream with its last page claiming `frames` sample frames, as a file that lies about its length
// would: that page's granule position is rewritten and its checksum set again, so a decoder still
// takes the page. Empty when the bytes hold no page.
std::vector<std::uint8_t> WithClaimedLength(std::vector<std::uint8_t> ogg, std::int64_t frames);

}  // namespace sounds
