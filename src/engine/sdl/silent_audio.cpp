/*
 * Stands in for an audio device without making a sound: it works out how long an encoded clip
 * lasts and keeps the state a caller can ask about. Loading reads the length from the WAV chunks
 * or the Ogg pages, and libvorbisfile does it for Vorbis. Playing a source copies that length into
 * a countdown, which moves only when Advance is called. Clips and sources are named by their
 * index, and 0 stands for none in both.
 */
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/log.h"
#include "engine/sdl/audio_backends.h"

namespace pebblix::engine::sdl {

namespace {

uint32_t U32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint64_t U64(const uint8_t* p) {
    return U32(p) | (static_cast<uint64_t>(U32(p + 4)) << 32);
}

// Walks the RIFF chunks in whatever order they come and needs both "fmt " and "data". For example,
// 176400 data bytes with a block of 4 at 44100 Hz are 44100 frames, so 1.0 second.
std::optional<float> WavLength(std::span<const uint8_t> b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    uint16_t format = 0, blockAlign = 0;
    uint32_t rate = 0, byteRate = 0, factSamples = 0, dataSize = 0;
    bool haveFmt = false, haveData = false, haveFact = false;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const uint8_t* h = b.data() + pos;
        const uint32_t size = U32(h + 4);
        const size_t body = pos + 8;
        const size_t avail = b.size() - body;
        if (std::memcmp(h, "fmt ", 4) == 0 && size >= 16 && avail >= 16) {
            format = U16(h + 8);
            rate = U32(h + 12);
            byteRate = U32(h + 16);
            blockAlign = U16(h + 20);
            haveFmt = true;
        } else if (std::memcmp(h, "fact", 4) == 0 && avail >= 4) {
            factSamples = U32(h + 8);
            haveFact = true;
        } else if (std::memcmp(h, "data", 4) == 0) {
            dataSize =
                static_cast<uint32_t>(std::min<size_t>(size, avail));  // a cut-off file plays what it has
            haveData = true;
        }
        // Chunks are padded to an even length and the pad byte is not in the size: a body of 5
        // bytes puts the next header 6 bytes on. A size beyond the end of the file simply ends the
        // loop.
        pos = body + size + (size & 1);
    }
    if (!haveFmt || !haveData || rate == 0) return std::nullopt;
    const bool pcm = format == 1 || format == 3 || format == 0xFFFE;
    // Dividing by the block first drops a partial last frame. For other formats bytes do not map
    // to frames this way, so the sample count of "fact" is preferred and the average byte rate is
    // the fallback.
    if (pcm && blockAlign) return static_cast<float>(dataSize / blockAlign) / static_cast<float>(rate);
    if (haveFact) return static_cast<float>(factSamples) / static_cast<float>(rate);
    if (byteRate) return static_cast<float>(dataSize) / static_cast<float>(byteRate);
    return std::nullopt;
}

// Ogg Vorbis bytes in memory for libvorbisfile.
struct MemoryFile {
    std::span<const uint8_t> bytes;
    size_t pos = 0;
};

size_t MemRead(void* out, size_t size, size_t count, void* src) {
    auto* f = static_cast<MemoryFile*>(src);
    if (size == 0) return 0;
    // Hands out whole items only. MemSeek keeps pos within the span, so this subtraction cannot
    // wrap.
    const size_t n = std::min(count, (f->bytes.size() - f->pos) / size);
    std::memcpy(out, f->bytes.data() + f->pos, n * size);
    f->pos += n * size;
    return n;
}

int MemSeek(void* src, ogg_int64_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(src);
    const auto size = static_cast<ogg_int64_t>(f->bytes.size());
    ogg_int64_t to = offset;
    if (whence == SEEK_CUR) to += static_cast<ogg_int64_t>(f->pos);
    if (whence == SEEK_END) to += size;
    // A refused seek leaves the position as it was; the end itself is a valid target, since
    // libvorbisfile seeks there to learn the size.
    if (to < 0 || to > size) return -1;
    f->pos = static_cast<size_t>(to);
    return 0;
}

long MemTell(void* src) {
    return static_cast<long>(static_cast<MemoryFile*>(src)->pos);
}

// The decoder checks all three headers (a clip the mixer cannot play is not given a length) and takes
// the exact sample count from the last page, as SDL_mixer's decoder does.
std::optional<float> VorbisLength(std::span<const uint8_t> b) {
    MemoryFile file{b};
    OggVorbis_File vf;
    // With no close callback, ov_clear leaves the bytes alone; they belong to the caller.
    const ov_callbacks callbacks{MemRead, MemSeek, nullptr, MemTell};
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0) return std::nullopt;
    const vorbis_info* info = ov_info(&vf, -1);
    const ogg_int64_t samples = ov_pcm_total(&vf, -1);
    std::optional<float> length;
    // ov_pcm_total reports errors as negative numbers, which must not become a length. The info
    // belongs to vf, so it is read before ov_clear.
    if (info && info->rate > 0 && samples > 0)
        length = static_cast<float>(static_cast<double>(samples) / static_cast<double>(info->rate));
    ov_clear(&vf);
    return length;
}

// Hops from page to page by header and segment table, without decoding. The first page decides the
// codec: Vorbis is handed over whole, Opus is measured here, anything else gives no length. The
// last position seen in the first page's stream is the end of the clip.
std::optional<float> OggLength(std::span<const uint8_t> b) {
    if (b.size() < 28 || std::memcmp(b.data(), "OggS", 4) != 0) return std::nullopt;
    uint32_t serial = 0, rate = 0, preSkip = 0;
    uint64_t granule = 0;
    bool first = true;
    size_t pos = 0;
    while (pos + 27 <= b.size() && std::memcmp(b.data() + pos, "OggS", 4) == 0) {
        const uint8_t* p = b.data() + pos;
        const uint8_t segments = p[26];
        if (pos + 27 + segments > b.size()) break;
        size_t bodySize = 0;
        // The segment table holds the sizes of the pieces of the body, so their sum leads to the
        // next page.
        for (int i = 0; i < segments; ++i) bodySize += p[27 + i];
        const uint8_t* body = p + 27 + segments;
        const size_t avail = b.size() - (pos + 27 + segments);
        if (first) {
            serial = U32(p + 14);
            if (avail >= 7 && body[0] == 1 && std::memcmp(body + 1, "vorbis", 6) == 0) {
                return VorbisLength(b);
            } else if (avail >= 16 && std::memcmp(body, "OpusHead", 8) == 0) {
                preSkip = U16(body + 10);
                rate = 48000;  // Opus granule positions always count 48 kHz samples
            } else {
                return std::nullopt;
            }
            first = false;
        } else if (U32(p + 14) == serial) {
            const uint64_t g = U64(p + 6);
            // All bits set means that no packet ends on this page, so the earlier position stands.
            if (g != ~0ull) granule = g;
        }
        pos += 27 + segments + bodySize;
    }
    if (rate == 0) return std::nullopt;
    // The decoder throws away the pre-skip samples at the start, yet positions count them: 48312
    // with a pre-skip of 312 leaves 48000, or 1.0 second. The comparison keeps a short stream from
    // wrapping below zero.
    const uint64_t samples = granule > preSkip ? granule - preSkip : 0;
    return static_cast<float>(static_cast<double>(samples) / rate);
}

}  // namespace

std::optional<float> EncodedClipLength(std::span<const uint8_t> bytes) {
    if (auto w = WavLength(bytes)) return w;
    return OggLength(bytes);
}

// The id is the position in clips_, so removing an entry would shift ids already handed out.
// Loading the same bytes twice gives two clips.
ClipId SilentAudio::LoadClip(std::span<const uint8_t> encoded, std::string_view name) {
    const std::optional<float> len = EncodedClipLength(encoded);
    if (!len) {
        Log::Error("audio: cannot decode clip " + std::string(name) + " (not a WAV or a readable Ogg file)");
        return 0;
    }
    clips_.push_back(ClipInfo{std::string(name), *len});
    return static_cast<ClipId>(clips_.size() - 1);
}

float SilentAudio::ClipLength(ClipId clip) const {
    return clip && clip < clips_.size() ? clips_[clip].length : 0.0f;
}

void SilentAudio::PlayOneShot(ClipId clip, float volume) {
    if (clip == 0 || clip >= clips_.size()) return;
    ++oneShots_;
    ++clips_[clip].shots;
    lastOneShotVolume_ = std::clamp(volume, 0.0f, 1.0f);
}

SourceId SilentAudio::CreateSource() {
    sources_.emplace_back();
    return static_cast<SourceId>(sources_.size() - 1);
}

// Null for 0 and for ids out of range; through it the setters ignore such a source and the getters
// answer with zero or false.
SilentAudio::Source* SilentAudio::Find(SourceId s) {
    return s && s < sources_.size() ? &sources_[s] : nullptr;
}
const SilentAudio::Source* SilentAudio::Find(SourceId s) const {
    return s && s < sources_.size() ? &sources_[s] : nullptr;
}

void SilentAudio::SetClip(SourceId s, ClipId clip) {
    Source* src = Find(s);
    if (!src) return;
    if (clip >= clips_.size()) clip = 0;
    // Setting the clip it already has lets the source play on. An unknown clip has become 0 by
    // now, so it stops the source too.
    if (clip != src->clip) src->playing = false;  // a new clip stops the old one, as the mixer does
    src->clip = clip;
}

void SilentAudio::SetLoop(SourceId s, bool loop) {
    if (Source* src = Find(s)) src->loop = loop;
}

void SilentAudio::SetVolume(SourceId s, float volume) {
    if (Source* src = Find(s)) src->volume = std::clamp(volume, 0.0f, 1.0f);
}

// Restarts from the beginning even when already playing, as the countdown is set to the full
// length again.
void SilentAudio::Play(SourceId s) {
    Source* src = Find(s);
    if (!src) return;
    src->playing = src->clip != 0;
    src->remaining = src->playing ? ClipLength(src->clip) : 0;
}

// A clip of 1.5 seconds has 0.5 left after one step of 1.0 and stops on the next. Looping sources
// are skipped with their countdown untouched, so when the loop is switched off they still run for
// what was left before.
void SilentAudio::Advance(double seconds) {
    for (Source& src : sources_) {
        // A clip of unknown length plays until it is stopped.
        if (!src.playing || src.loop || src.remaining <= 0) continue;
        src.remaining -= seconds;
        if (src.remaining <= 0) src.playing = false;
    }
}

void SilentAudio::Stop(SourceId s) {
    if (Source* src = Find(s)) src->playing = false;
}

bool SilentAudio::IsPlaying(SourceId s) const {
    const Source* src = Find(s);
    return src && src->playing;
}

float SilentAudio::Volume(SourceId s) const {
    const Source* src = Find(s);
    return src ? src->volume : 0.0f;
}

ClipId SilentAudio::Clip(SourceId s) const {
    const Source* src = Find(s);
    return src ? src->clip : 0;
}

bool SilentAudio::Loop(SourceId s) const {
    const Source* src = Find(s);
    return src && src->loop;
}

}  // namespace pebblix::engine::sdl
