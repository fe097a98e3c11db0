/*
 * Turns float samples into an Ogg Vorbis stream in memory, and can change the length that a
 * finished stream claims. Samples go in blocks through the Vorbis analysis, the packets it yields
 * go into an Ogg stream, and each completed page is copied to the end of the result. The codec
 * states build on one another, so they are set up in order and cleared in reverse. Changing the
 * length needs no codec state, as it edits the bytes of the last page in place.
 */
#include "tools/sounds/ogg_encoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstring>

namespace sounds {

namespace {

constexpr int kSerial = 0x4b455331;
// Size of the portions handed to the encoder; Vorbis cuts its own analysis blocks from them.
constexpr std::size_t kBlockFrames = 1024;

// The page only points into memory of the stream state, so its bytes must be copied before the
// next call on that stream.
void AppendPage(std::vector<std::uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<std::uint8_t> EncodeOggVorbis(const float* interleaved, std::size_t frames, int channels,
                                          long rate, float quality) {
    std::vector<std::uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // On refusal only info has been set up, so it alone is cleared.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kSerial);

    ogg_packet header, commentHeader, codeHeader;
    // Vorbis wants its three headers first and in this order. The flush after them closes their
    // page, so that audio starts on a page of its own.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

    std::size_t done = 0;
    bool ended = false;
    // One more pass follows the last samples to mark the end and drain what the encoder still
    // holds. 2500 frames go in as 1024, 1024, 452 and then 0; with no frames the end mark comes at
    // once.
    while (!ended) {
        if (done < frames) {
            const std::size_t count = std::min(kBlockFrames, frames - done);
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            // Vorbis takes one array per channel. In stereo, channel 1 of frame 1024 is read from
            // float 2049.
            for (std::size_t i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c) buffer[c][i] = interleaved[(done + i) * channels + c];
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        } else {
            vorbis_analysis_wrote(&dsp, 0);  // end of stream
            ended = true;
        }
        // Blocks overlap and need samples ahead, so one write may yield no block or several.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) AppendPage(out, page);
            }
        }
    }

    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

    // Reverse order of the setup: block refers to dsp, and dsp to info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace sounds

namespace sounds {

std::vector<std::uint8_t> WithClaimedLength(std::vector<std::uint8_t> ogg, std::int64_t frames) {
    std::size_t last = ogg.size();
    // An Ogg page header has 27 fixed bytes, so a match too near the end to hold them is not
    // considered. The last match wins.
    for (std::size_t at = 0; at + 27 <= ogg.size(); ++at)
        if (std::memcmp(ogg.data() + at, "OggS", 4) == 0) last = at;
    if (last == ogg.size()) return {};
    std::uint8_t* header = ogg.data() + last;
    // The granule position fills bytes 6 to 13, lowest byte first: 44100 is 0xAC44 and is stored
    // as 44 AC followed by six zeros.
    for (int i = 0; i < 8; ++i)
        header[6 + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(frames) >> (8 * i));
    // Byte 26 counts the segments, each with one length byte after the fixed part: 3 segments make
    // a header of 30 bytes. The rest of the stream is taken as the body.
    const long headerLength = 27 + header[26];
    ogg_page page{header, headerLength, header + headerLength,
                  static_cast<long>(ogg.size() - last) - headerLength};
    // Writes through the page's pointers into ogg itself. It must come after the new position,
    // which the checksum covers.
    ogg_page_checksum_set(&page);
    return ogg;
}

}  // namespace sounds
