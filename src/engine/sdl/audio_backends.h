#pragma once
// Sound backends: SDL_mixer for the window and a silent one that keeps the same state headless (or
// when no sound device opens).
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/audio.h"

namespace pebblix::engine::sdl {

// Length in seconds of WAV (PCM or any format with a data chunk), Ogg Vorbis (through libvorbisfile,
// which also checks the codec headers) or Ogg Opus bytes; nullopt when the bytes are none of these.
std::optional<float> EncodedClipLength(std::span<const uint8_t> bytes);

class SilentAudio final : public Audio {
  public:
    ClipId LoadClip(std::span<const uint8_t> encoded, std::string_view name) override;
    float ClipLength(ClipId clip) const override;
    void PlayOneShot(ClipId clip, float volume) override;
    SourceId CreateSource() override;
    void SetClip(SourceId s, ClipId clip) override;
    void SetLoop(SourceId s, bool loop) override;
    void SetVolume(SourceId s, float volume) override;
    void Play(SourceId s) override;
    void Stop(SourceId s) override;
    bool IsPlaying(SourceId s) const override;
    float Volume(SourceId s) const override;
    ClipId Clip(SourceId s) const override;
    uint64_t oneShotCount() const override { return oneShots_; }
    void Advance(double seconds) override;

    bool Loop(SourceId s) const;
    float lastOneShotVolume() const { return lastOneShotVolume_; }
    // One-shots of one clip so far.
    uint64_t oneShotsOf(ClipId clip) const { return clip < clips_.size() ? clips_[clip].shots : 0; }

  private:
    struct ClipInfo {
        std::string name;
        float length = 0;
        uint64_t shots = 0;
    };
    struct Source {
        ClipId clip = 0;
        bool loop = false, playing = false;
        float volume = 1;
        double remaining = 0;  // seconds of the clip left to play; 0 = length unknown
    };
    Source* Find(SourceId s);
    const Source* Find(SourceId s) const;

    std::vector<ClipInfo> clips_{1};  // index = ClipId, 0 unused
    std::vector<Source> sources_{1};
    uint64_t oneShots_ = 0;
    float lastOneShotVolume_ = 0;
};

// SDL_mixer output; falls back to SilentAudio (one log line) when no device opens. The device opens
// on a thread of its own, so creating this costs nothing; the first call that needs it waits.
std::unique_ptr<Audio> CreateMixerAudio();
// For an Audio made by CreateMixerAudio: waits until its device has opened or failed; true when
// sound plays on a device, false when silent.
bool SoundDeviceOpen(Audio& audio);

}  // namespace pebblix::engine::sdl
