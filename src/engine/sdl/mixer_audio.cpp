#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/sdl/audio_backends.h"
#include "engine/sdl/sdl_util.h"

namespace pebblix::engine::sdl {

namespace {

constexpr int kOneShotChannels = 24;  // one-shots beyond these steal the oldest one
constexpr int kSourceChannels = 8;    // reserved for sources; grows when more play at once
constexpr int kOneShotGroup = 1;
// Clips longer than this are decoded on a thread of their own: decoding and resampling the 34 s of
// music takes a tenth of a second, which would hold up the first frames of the splash, and even a
// win's three seconds take 5 to 10 ms, too much for the frame of the window they come with. A clip
// this short decodes in well under a millisecond, so a tap's sound starts at once.
constexpr float kDecodeAsideSeconds = 0.25f;
// A loop switched on this soon after its source started is restarted looped; nobody hears that.
constexpr Uint64 kRestartLoopMs = 250;

// Decodes into the mixer's format; `error` says why not.
Mix_Chunk* Decode(std::span<const uint8_t> encoded, std::string& error) {
    SDL_RWops* rw =
        encoded.empty() ? nullptr : SDL_RWFromConstMem(encoded.data(), static_cast<int>(encoded.size()));
    // Closed here: SDL_mixer 2.6 leaks the stream on some failures when asked to close it.
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!chunk) error = rw ? Mix_GetError() : "no data";
    return chunk;
}

// One clip being decoded aside. The thread owns the bytes; the chunk is taken once it has finished.
struct DecodeJob {
    std::vector<uint8_t> bytes;
    std::string name, error;
    Mix_Chunk* chunk = nullptr;
    SDL_Thread* thread = nullptr;
    SDL_atomic_t done{0};

    // Waits for the thread; the chunk (or null, with `error`) stays here to be taken.
    void Join() {
        if (!thread) return;
        SDL_WaitThread(thread, nullptr);
        thread = nullptr;
    }
};

int MixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

class MixerAudio final : public Audio {
  public:
    MixerAudio() {
        Mix_QuerySpec(&freq_, &format_, &channels_);
        reserved_ = kSourceChannels;
        Mix_AllocateChannels(reserved_ + kOneShotChannels);
        Mix_ReserveChannels(reserved_);
        Mix_GroupChannels(reserved_, reserved_ + kOneShotChannels - 1, kOneShotGroup);
        owner_.assign(reserved_, 0);
    }

    ~MixerAudio() override {
        Mix_HaltChannel(-1);
        for (ClipData& c : clips_) {
            if (c.decoding) {
                c.decoding->Join();
                if (c.decoding->chunk) Mix_FreeChunk(c.decoding->chunk);
            }
            if (c.chunk) Mix_FreeChunk(c.chunk);
        }
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    ClipId LoadClip(std::span<const uint8_t> encoded, std::string_view name) override {
        const std::optional<float> known = EncodedClipLength(encoded);
        if (known && *known > kDecodeAsideSeconds) {
            auto job = std::make_unique<DecodeJob>();
            job->bytes.assign(encoded.begin(), encoded.end());
            job->name = name;
            job->thread = SDL_CreateThread(
                [](void* p) {
                    auto* j = static_cast<DecodeJob*>(p);
                    j->chunk = Decode(j->bytes, j->error);
                    SDL_AtomicSet(&j->done, 1);
                    return 0;
                },
                "audio-decode", job.get());
            if (job->thread) {
                clips_.push_back(ClipData{nullptr, *known, std::move(job)});
                return static_cast<ClipId>(clips_.size() - 1);
            }
        }
        std::string error;
        Mix_Chunk* chunk = Decode(encoded, error);
        if (!chunk) {
            Log::Error("audio: cannot decode clip " + std::string(name) + ": " + error);
            return 0;
        }
        clips_.push_back(ClipData{chunk, ChunkSeconds(chunk), nullptr});
        return static_cast<ClipId>(clips_.size() - 1);
    }

    float ClipLength(ClipId clip) const override { return Known(clip) ? clips_[clip].length : 0.0f; }

    void PlayOneShot(ClipId clip, float volume) override {
        Mix_Chunk* chunk = Ready(clip);
        if (!chunk) {
            // Still decoding: it starts from Advance once decoded, a frame or two late.
            if (Known(clip) && clips_[clip].decoding) {
                ++oneShots_;
                waitingShots_.push_back({clip, volume});
            }
            return;
        }
        ++oneShots_;
        StartOneShot(chunk, volume);
    }

    SourceId CreateSource() override {
        sources_.emplace_back();
        return static_cast<SourceId>(sources_.size() - 1);
    }

    void SetClip(SourceId s, ClipId clip) override {
        Source* src = Find(s);
        if (!src) return;
        if (!Known(clip)) clip = 0;
        if (clip != src->clip) Stop(s);
        src->clip = clip;
    }

    // A source told to loop just after it started (play, then loop) is restarted looped; later, the
    // change takes effect at the next Play.
    void SetLoop(SourceId s, bool loop) override {
        Source* src = Find(s);
        if (!src || src->loop == loop) return;
        src->loop = loop;
        if (OwnsChannel(s) && Mix_Playing(src->channel) && SDL_GetTicks64() - src->startedAt < kRestartLoopMs)
            Play(s);
    }

    void SetVolume(SourceId s, float volume) override {
        Source* src = Find(s);
        if (!src) return;
        src->volume = std::clamp(volume, 0.0f, 1.0f);
        if (OwnsChannel(s)) Mix_Volume(src->channel, MixVolume(src->volume));
    }

    void Play(SourceId s) override {
        Source* src = Find(s);
        if (!src || !Known(src->clip)) return;
        if (!Ready(src->clip)) {
            // Starts from Advance once its clip has been decoded. Ready may just have found that the
            // decoding failed: then the source stays silent rather than wait for ever.
            src->waiting = clips_[src->clip].decoding != nullptr;
            return;
        }
        src->waiting = false;
        int ch = OwnsChannel(s) ? src->channel : FreeSourceChannel();
        if (ch < 0) return;
        Mix_HaltChannel(ch);
        owner_[ch] = s;
        src->channel = ch;
        Mix_Volume(ch, MixVolume(src->volume));
        src->startedAt = SDL_GetTicks64();
        if (Mix_PlayChannel(ch, clips_[src->clip].chunk, src->loop ? -1 : 0) < 0) {
            Log::Warn(std::string("audio: cannot play: ") + Mix_GetError());
            owner_[ch] = 0;
            src->channel = -1;
        }
    }

    void Stop(SourceId s) override {
        Source* src = Find(s);
        if (!src) return;
        src->waiting = false;
        if (OwnsChannel(s)) {
            Mix_HaltChannel(src->channel);
            owner_[src->channel] = 0;
        }
        src->channel = -1;
    }

    bool IsPlaying(SourceId s) const override {
        const Source* src = Find(s);
        return src && (src->waiting || (OwnsChannel(s) && Mix_Playing(src->channel) != 0));
    }

    float Volume(SourceId s) const override {
        const Source* src = Find(s);
        return src ? src->volume : 0.0f;
    }

    ClipId Clip(SourceId s) const override {
        const Source* src = Find(s);
        return src ? src->clip : 0;
    }

    uint64_t oneShotCount() const override { return oneShots_; }

    // Starts the sources and one-shots that were waiting for a clip decoded aside.
    void Advance(double) override {
        for (SourceId s = 1; s < sources_.size(); ++s)
            if (sources_[s].waiting && Ready(sources_[s].clip)) Play(s);
        if (waitingShots_.empty()) return;
        size_t kept = 0;
        for (const WaitingShot& w : waitingShots_) {
            if (Mix_Chunk* chunk = Ready(w.clip))
                StartOneShot(chunk, w.volume);
            else if (clips_[w.clip].decoding)
                waitingShots_[kept++] = w;  // a clip that failed to decode is dropped, said once
        }
        waitingShots_.resize(kept);
    }

  private:
    // A one-shot on a free channel of its group, else on the oldest one.
    void StartOneShot(Mix_Chunk* chunk, float volume) {
        int ch = Mix_GroupAvailable(kOneShotGroup);
        if (ch < 0) {
            ch = Mix_GroupOldest(kOneShotGroup);
            if (ch >= 0) Mix_HaltChannel(ch);
        }
        if (ch < 0) return;
        Mix_Volume(ch, MixVolume(volume));  // before starting, so no sample plays at the old volume
        Mix_PlayChannel(ch, chunk, 0);
    }

    struct ClipData {
        Mix_Chunk* chunk = nullptr;
        float length = 0;
        std::unique_ptr<DecodeJob> decoding;  // until the chunk has been taken from it
    };
    struct WaitingShot {
        ClipId clip = 0;
        float volume = 1;
    };
    struct Source {
        ClipId clip = 0;
        bool loop = false;
        bool waiting = false;  // asked to play while its clip was still being decoded
        float volume = 1;
        int channel = -1;  // reserved channel while it plays
        Uint64 startedAt = 0;
    };

    float ChunkSeconds(const Mix_Chunk* chunk) const {
        const int bytesPerFrame = std::max(1, channels_ * static_cast<int>(SDL_AUDIO_BITSIZE(format_) / 8));
        return freq_ > 0 ? static_cast<float>(chunk->alen / bytesPerFrame) / static_cast<float>(freq_) : 0;
    }
    // A clip that decoded or is being decoded.
    bool Known(ClipId c) const { return c && c < clips_.size() && (clips_[c].chunk || clips_[c].decoding); }
    // The clip's samples; null while it is still being decoded aside. A clip whose decoding failed
    // says so once and is silent from then on.
    Mix_Chunk* Ready(ClipId c) {
        if (!c || c >= clips_.size()) return nullptr;
        ClipData& clip = clips_[c];
        if (clip.decoding) {
            if (SDL_AtomicGet(&clip.decoding->done) == 0) return nullptr;
            clip.decoding->Join();
            clip.chunk = clip.decoding->chunk;
            if (clip.chunk) {
                clip.length = ChunkSeconds(clip.chunk);
            } else {
                Log::Error("audio: cannot decode clip " + clip.decoding->name + ": " + clip.decoding->error);
                for (Source& src : sources_)
                    if (src.clip == c) src.waiting = false;
            }
            clip.decoding.reset();
        }
        return clip.chunk;
    }
    Source* Find(SourceId s) { return s && s < sources_.size() ? &sources_[s] : nullptr; }
    const Source* Find(SourceId s) const { return s && s < sources_.size() ? &sources_[s] : nullptr; }
    bool OwnsChannel(SourceId s) const {
        const Source* src = Find(s);
        return src && src->channel >= 0 && owner_[src->channel] == s;
    }

    // A reserved channel nobody plays on (a source whose clip ended gives its channel back).
    int FreeSourceChannel() {
        for (int ch = 0; ch < reserved_; ++ch)
            if (owner_[ch] == 0 || !Mix_Playing(ch)) {
                if (owner_[ch]) sources_[owner_[ch]].channel = -1;
                owner_[ch] = 0;
                return ch;
            }
        // All busy: reserve more. The channels added at the end become one-shot channels, so the
        // number of one-shot channels stays the same.
        const int grown = reserved_ + kSourceChannels;
        Mix_AllocateChannels(grown + kOneShotChannels);
        for (int ch = reserved_; ch < grown; ++ch) Mix_HaltChannel(ch);
        Mix_ReserveChannels(grown);
        Mix_GroupChannels(reserved_, grown - 1, -1);
        Mix_GroupChannels(grown, grown + kOneShotChannels - 1, kOneShotGroup);
        const int first = reserved_;
        reserved_ = grown;
        owner_.resize(reserved_, 0);
        return first;
    }

    int freq_ = 44100, channels_ = 2;
    Uint16 format_ = AUDIO_S16SYS;
    int reserved_ = 0;
    std::vector<SourceId> owner_;  // per reserved channel
    std::vector<ClipData> clips_{1};
    std::vector<Source> sources_{1};
    uint64_t oneShots_ = 0;
    std::vector<WaitingShot> waitingShots_;  // asked for while their clip was still being decoded
};

}  // namespace

namespace {

// Opens the device; the reason in `error` when it does not open. Runs off the main thread, so it
// only talks to SDL's audio and SDL_mixer and logs nothing itself.
bool OpenMixer(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("audio: no sound device (") + SDL_GetError() + "); playing silently";
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = std::string("audio: cannot open the sound device (") + Mix_GetError() + "); playing silently";
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// Opening a sound device takes a tenth of a second or more (the sound server, the decoders'
// libraries): it happens on a thread of its own while the first frames are drawn, and the first
// call that needs sound waits for it. Nothing plays before then, so a frame's Advance does not wait.
class DeferredAudio final : public Audio {
  public:
    // An SDL thread rather than a std::thread: SDL frees what it keeps per thread (its error text)
    // when its own threads end.
    DeferredAudio() {
        opener_ = SDL_CreateThread(
            [](void* self) {
                auto* d = static_cast<DeferredAudio*>(self);
                return OpenMixer(d->error_) ? 1 : 0;
            },
            "audio-open", this);
        if (!opener_) {
            error_ =
                std::string("audio: cannot start the sound thread (") + SDL_GetError() + "); opening here";
            openedHere_ = true;
        }
    }
    ~DeferredAudio() override {
        Join();
        if (!inner_ && opened_) {
            Mix_CloseAudio();
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    ClipId LoadClip(std::span<const uint8_t> encoded, std::string_view name) override {
        return Get().LoadClip(encoded, name);
    }
    float ClipLength(ClipId clip) const override { return Get().ClipLength(clip); }
    void PlayOneShot(ClipId clip, float volume) override { Get().PlayOneShot(clip, volume); }
    // Both backends number sources 1, 2, … in creation order, so sources made and set up before
    // the device is open are made again in the same order once it is.
    SourceId CreateSource() override {
        if (inner_) return inner_->CreateSource();
        early_.emplace_back();
        return static_cast<SourceId>(early_.size());
    }
    void SetClip(SourceId s, ClipId clip) override { Get().SetClip(s, clip); }
    void SetLoop(SourceId s, bool loop) override {
        if (!inner_ && s >= 1 && s <= early_.size())
            early_[s - 1].loop = loop;
        else
            Get().SetLoop(s, loop);
    }
    void SetVolume(SourceId s, float volume) override {
        if (!inner_ && s >= 1 && s <= early_.size())
            early_[s - 1].volume = volume;
        else
            Get().SetVolume(s, volume);
    }
    void Play(SourceId s) override { Get().Play(s); }
    void Stop(SourceId s) override { Get().Stop(s); }
    bool IsPlaying(SourceId s) const override { return inner_ && inner_->IsPlaying(s); }
    float Volume(SourceId s) const override {
        if (!inner_ && s >= 1 && s <= early_.size()) return early_[s - 1].volume.value_or(1.0f);
        return Get().Volume(s);
    }
    ClipId Clip(SourceId s) const override { return inner_ ? inner_->Clip(s) : 0; }
    uint64_t oneShotCount() const override { return inner_ ? inner_->oneShotCount() : 0; }
    void Advance(double seconds) override {
        if (inner_) inner_->Advance(seconds);
    }

    bool deviceOpen() const {
        Get();
        return opened_;
    }

  private:
    void Join() const {
        if (opener_) {
            int status = 0;
            SDL_WaitThread(opener_, &status);
            opener_ = nullptr;
            opened_ = status == 1;
        } else if (openedHere_) {
            openedHere_ = false;
            Log::Warn(error_);
            opened_ = OpenMixer(error_);
        }
    }

    Audio& Get() const {
        if (!inner_) {
            Join();
            if (opened_) {
                inner_ = std::make_unique<MixerAudio>();
            } else {
                Log::Warn(error_);
                inner_ = std::make_unique<SilentAudio>();
            }
            for (const Early& e : early_) {
                const SourceId id = inner_->CreateSource();
                if (e.loop) inner_->SetLoop(id, *e.loop);
                if (e.volume) inner_->SetVolume(id, *e.volume);
            }
            early_.clear();
        }
        return *inner_;
    }

    struct Early {
        std::optional<bool> loop;
        std::optional<float> volume;
    };

    mutable std::string error_;  // written by the opening thread, read after it has finished
    mutable SDL_Thread* opener_ = nullptr;
    mutable bool opened_ = false, openedHere_ = false;
    mutable std::unique_ptr<Audio> inner_;
    mutable std::vector<Early> early_;
};

}  // namespace

std::unique_ptr<Audio> CreateMixerAudio() {
    return std::make_unique<DeferredAudio>();
}

bool SoundDeviceOpen(Audio& audio) {
    auto* d = dynamic_cast<DeferredAudio*>(&audio);
    return d && d->deviceOpen();
}

}  // namespace pebblix::engine::sdl
