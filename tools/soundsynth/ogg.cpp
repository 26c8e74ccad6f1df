/*
 * Encodes interleaved float samples as an Ogg Vorbis file in memory. Samples pass in chunks
 * through the libvorbis analysis buffer and come out as blocks, then packets, then Ogg pages,
 * whose bytes are appended to one vector. The three header packets must enter the stream before
 * any audio, and a write of zero samples must follow the last chunk to end it.
 */
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "synth.h"

namespace pebblix::tools {

std::vector<std::uint8_t> EncodeOggVorbis(const Rendered& sound, float quality, std::uint32_t serial) {
    // Checked before any libvorbis state exists, so this throw has nothing to release.
    if (sound.channels < 1 || sound.channels > 2 || sound.rate <= 0)
        throw std::runtime_error("cannot encode " + std::to_string(sound.channels) + " channel(s) at " +
                                 std::to_string(sound.rate) + " Hz");
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, sound.channels, sound.rate, quality) != 0) {
        // A failed set-up still leaves the info struct to be cleared, and the throw would skip the
        // clean-up at the end.
        vorbis_info_clear(&vi);
        throw std::runtime_error("the Vorbis encoder refuses this rate or quality");
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "pebblix soundsynth");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    // A fixed serial keeps the bytes identical from build to build, so unchanged sounds stay untouched.
    ogg_stream_state os;
    // Ogg takes the serial as an int; dropping the top bit keeps it from going negative, so
    // 0x80000001 becomes 1.
    ogg_stream_init(&os, static_cast<int>(serial & 0x7fffffff));

    std::vector<std::uint8_t> out;
    ogg_page page;
    auto append = [&](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // The headers on pages of their own, as decoders expect audio to start on a fresh page.
    while (ogg_stream_flush(&os, &page) != 0) append(page);

    // Moves out whatever the encoder has ready. It holds back input that does not yet fill a
    // block, so this runs after each chunk and once more after the end mark.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) append(page);
            }
        }
    };
    const std::size_t channels = static_cast<std::size_t>(sound.channels);
    const std::size_t frames = sound.Frames();
    constexpr std::size_t kChunk = 4096;
    for (std::size_t at = 0; at < frames; at += kChunk) {
        const std::size_t n = std::min(kChunk, frames - at);
        // The encoder wants one array per channel. In stereo, frame 1 of the chunk at 4096 reads
        // its right sample from index 4097 * 2 + 1 = 8195.
        float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        for (std::size_t f = 0; f < n; ++f)
            for (std::size_t c = 0; c < channels; ++c)
                buffer[c][f] = std::clamp(sound.samples[(at + f) * channels + c], -1.0f, 1.0f);
        // Must give the count really filled in: 10000 frames go in as 4096, 4096 and 1808.
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
    }
    vorbis_analysis_wrote(&vd, 0);  // the end: the last page's granule trims the padding off
    drain();
    while (ogg_stream_flush(&os, &page) != 0) append(page);

    // Cleared from the users down to what they use: the block and the analysis state depend on the
    // info, so that goes last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace pebblix::tools
