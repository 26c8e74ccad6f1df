#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pebblix::engine {

using ClipId = uint32_t;    // 0 = no clip
using SourceId = uint32_t;  // 0 = no source

// Sound output: one-shots at a given volume and named looping sources (music). The headless backend
// is silent but keeps the same state (what plays, clip lengths) so the game's rules can be tested.
class Audio {
  public:
    virtual ~Audio() = default;
    // WAV or Ogg (Vorbis) bytes; 0 and a log line when they do not decode.
    virtual ClipId LoadClip(std::span<const uint8_t> encoded, std::string_view name) = 0;
    virtual float ClipLength(ClipId clip) const = 0;  // seconds
    virtual void PlayOneShot(ClipId clip, float volume) = 0;

    virtual SourceId CreateSource() = 0;
    virtual void SetClip(SourceId s, ClipId clip) = 0;
    virtual void SetLoop(SourceId s, bool loop) = 0;
    virtual void SetVolume(SourceId s, float volume) = 0;  // 0..1
    virtual void Play(SourceId s) = 0;
    virtual void Stop(SourceId s) = 0;
    virtual bool IsPlaying(SourceId s) const = 0;
    virtual float Volume(SourceId s) const = 0;
    virtual ClipId Clip(SourceId s) const = 0;

    // Number of one-shots started since creation (headless tests count sounds with it).
    virtual uint64_t oneShotCount() const = 0;

    // Advanced once a frame with the real frame time. A device plays on its own clock; the silent
    // backend uses this to end a source that does not loop when its clip has run out.
    virtual void Advance(double /*seconds*/) {}
};

}  // namespace pebblix::engine
