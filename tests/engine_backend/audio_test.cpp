#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "build_paths.h"
#include "engine/audio.h"
#include "engine/sdl/audio_backends.h"
#include "engine_backend/backend_test_util.h"

namespace pebblix::engine {
namespace {

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutTag(std::vector<uint8_t>& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
}

// A PCM WAV of `frames` silent frames.
std::vector<uint8_t> Wav(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t frames) {
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    const uint32_t data = frames * align;
    std::vector<uint8_t> b;
    PutTag(b, "RIFF");
    Put32(b, 36 + data);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * align);
    Put16(b, align);
    Put16(b, bits);
    PutTag(b, "LIST");  // an extra chunk to skip
    Put32(b, 3);
    for (char c : {'a', 'b', 'c', '\0'}) b.push_back(static_cast<uint8_t>(c));  // odd size, padded
    PutTag(b, "data");
    Put32(b, data);
    for (uint32_t i = 0; i < data; ++i) b.push_back(0);
    return b;
}

// An Ogg page with one packet.
void OggPage(std::vector<uint8_t>& b, uint64_t granule, uint32_t serial, const std::vector<uint8_t>& packet) {
    PutTag(b, "OggS");
    b.push_back(0);
    b.push_back(0);
    Put32(b, static_cast<uint32_t>(granule));
    Put32(b, static_cast<uint32_t>(granule >> 32));
    Put32(b, serial);
    Put32(b, 0);
    Put32(b, 0);
    std::vector<uint8_t> lacing;
    size_t n = packet.size();
    while (n >= 255) {
        lacing.push_back(255);
        n -= 255;
    }
    lacing.push_back(static_cast<uint8_t>(n));
    b.push_back(static_cast<uint8_t>(lacing.size()));
    for (uint8_t v : lacing) b.push_back(v);
    for (uint8_t v : packet) b.push_back(v);
}

// A clip the build baked (Ogg Vorbis).
std::vector<uint8_t> Baked(const std::string& name) {
    std::ifstream in(std::filesystem::path(PEBBLIX_GEN_ASSETS) / "Sound" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An Ogg Opus stream's first page and a last page at `samples` (48 kHz granules, minus the pre-skip).
std::vector<uint8_t> OggOpus(uint16_t preSkip, uint64_t samples) {
    std::vector<uint8_t> head{'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 2};
    Put16(head, preSkip);
    Put32(head, 48000);
    Put16(head, 0);
    head.push_back(0);
    std::vector<uint8_t> b;
    OggPage(b, 0, 7, head);
    OggPage(b, samples / 2, 7, std::vector<uint8_t>(300, 0));
    OggPage(b, samples + preSkip, 7, std::vector<uint8_t>(10, 0));
    return b;
}

TEST(ClipLength, WavAndOggHeaders) {
    EXPECT_FLOAT_EQ(*sdl::EncodedClipLength(Wav(44100, 1, 16, 22050)), 0.5f);
    EXPECT_FLOAT_EQ(*sdl::EncodedClipLength(Wav(22050, 2, 8, 44100)), 2.0f);
    EXPECT_FLOAT_EQ(*sdl::EncodedClipLength(OggOpus(312, 96000)), 2.0f);
    // Vorbis lengths come from the decoder: exact for the baked clips, nothing for broken headers.
    const auto alarm = Baked("alarm.ogg");
    ASSERT_GT(alarm.size(), 1000u);
    EXPECT_NEAR(*sdl::EncodedClipLength(alarm), 0.5f, 1e-5);
    EXPECT_NEAR(*sdl::EncodedClipLength(Baked("bg_tune.ogg")), 756000.0f / 22050.0f, 1e-4);
    const std::vector<uint8_t> headerOnly(alarm.begin(), alarm.begin() + 58);  // the first page
    EXPECT_FALSE(sdl::EncodedClipLength(headerOnly).has_value());
    std::vector<uint8_t> spoiled = alarm;
    std::fill(spoiled.begin() + 180, spoiled.begin() + 700, uint8_t{0x5a});  // into the codebooks
    EXPECT_FALSE(sdl::EncodedClipLength(spoiled).has_value());
    // Cut off in the audio: as long as what is left.
    const auto tune = Baked("bg_tune.ogg");
    const std::vector<uint8_t> cutOgg(tune.begin(),
                                      tune.begin() + static_cast<std::ptrdiff_t>(tune.size() / 2));
    const auto cutLength = sdl::EncodedClipLength(cutOgg);
    ASSERT_TRUE(cutLength.has_value());
    EXPECT_NEAR(*cutLength, 756000.0f / 22050.0f / 2, 2.0f);
    const auto full = Wav(8000, 1, 16, 8000);
    const std::vector<uint8_t> cut(full.begin(),
                                   full.begin() + static_cast<std::ptrdiff_t>(full.size() / 2 + 30));
    // ... about half the data missing: about half the length
    EXPECT_NEAR(*sdl::EncodedClipLength(cut), 0.5f, 0.01f);
    EXPECT_FALSE(sdl::EncodedClipLength(std::vector<uint8_t>{1, 2, 3}).has_value());
    EXPECT_FALSE(sdl::EncodedClipLength(std::vector<uint8_t>(100, 0)).has_value());
}

TEST(SilentAudio, KeepsTheStateOfARealBackend) {
    auto platform = test::MakeHeadless(16, 16);
    ASSERT_NE(platform, nullptr);
    Audio& a = platform->audio();
    const ClipId click = a.LoadClip(Wav(44100, 1, 16, 4410), "click.wav");
    const ClipId music = a.LoadClip(Baked("bg_tune.ogg"), "bg_tune.ogg");
    ASSERT_NE(click, 0u);
    ASSERT_NE(music, 0u);
    EXPECT_NE(click, music);
    EXPECT_NEAR(a.ClipLength(click), 0.1f, 1e-4);
    EXPECT_NEAR(a.ClipLength(music), 756000.0f / 22050.0f, 1e-4);
    EXPECT_EQ(a.LoadClip(std::vector<uint8_t>{9, 9, 9}, "bad.wav"), 0u);
    EXPECT_EQ(a.ClipLength(0), 0.0f);
    EXPECT_EQ(a.ClipLength(999), 0.0f);

    EXPECT_EQ(a.oneShotCount(), 0u);
    a.PlayOneShot(click, 0.5f);
    a.PlayOneShot(click, 2.0f);
    a.PlayOneShot(0, 1.0f);  // no clip: not a sound
    a.PlayOneShot(999, 1.0f);
    EXPECT_EQ(a.oneShotCount(), 2u);

    const SourceId s = a.CreateSource();
    const SourceId other = a.CreateSource();
    ASSERT_NE(s, 0u);
    EXPECT_NE(s, other);
    EXPECT_FALSE(a.IsPlaying(s));
    a.Play(s);  // no clip yet: nothing plays
    EXPECT_FALSE(a.IsPlaying(s));
    a.SetClip(s, music);
    a.SetLoop(s, true);
    a.SetVolume(s, 0.25f);
    a.Play(s);
    EXPECT_TRUE(a.IsPlaying(s));
    EXPECT_FALSE(a.IsPlaying(other));
    EXPECT_EQ(a.Clip(s), music);
    EXPECT_FLOAT_EQ(a.Volume(s), 0.25f);
    a.SetVolume(s, 7.0f);
    EXPECT_FLOAT_EQ(a.Volume(s), 1.0f);
    a.SetVolume(s, -1.0f);
    EXPECT_FLOAT_EQ(a.Volume(s), 0.0f);
    a.SetClip(s, click);  // a new clip stops the old one
    EXPECT_FALSE(a.IsPlaying(s));
    a.Play(s);
    a.Stop(s);
    EXPECT_FALSE(a.IsPlaying(s));
    EXPECT_EQ(a.Clip(s), click);

    // Unknown sources are ignored.
    a.Play(0);
    a.SetVolume(12345, 1);
    EXPECT_FALSE(a.IsPlaying(12345));
    EXPECT_EQ(a.Clip(12345), 0u);
}

TEST(SilentAudio, ASourceThatDoesNotLoopEndsWithItsClip) {
    sdl::SilentAudio a;
    const ClipId tick = a.LoadClip(Wav(8000, 1, 16, 4000), "tick.wav");  // 0.5 s
    const SourceId once = a.CreateSource(), looped = a.CreateSource();
    for (SourceId s : {once, looped}) a.SetClip(s, tick);
    a.SetLoop(looped, true);
    a.Play(once);
    a.Play(looped);
    a.Advance(0.3);
    EXPECT_TRUE(a.IsPlaying(once));
    a.Advance(0.3);
    EXPECT_FALSE(a.IsPlaying(once)) << "ends when the clip has run out";
    EXPECT_TRUE(a.IsPlaying(looped)) << "a loop goes on";
    a.Play(once);  // played again from the start
    a.Advance(0.4);
    EXPECT_TRUE(a.IsPlaying(once));
}

TEST(SilentAudio, RemembersLoopFlag) {
    sdl::SilentAudio a;
    const SourceId s = a.CreateSource();
    EXPECT_FALSE(a.Loop(s));
    a.SetLoop(s, true);
    EXPECT_TRUE(a.Loop(s));
    a.PlayOneShot(a.LoadClip(Wav(8000, 1, 8, 800), "x"), 0.3f);
    EXPECT_FLOAT_EQ(a.lastOneShotVolume(), 0.3f);
}

#ifndef _WIN32
// SDL_mixer on SDL's dummy sound driver (no device needed): the same state as the silent backend,
// and a clip that is not looped stops by itself.
TEST(MixerAudio, PlaysOnTheDummyDriver) {
    Log::SetQuiet(true);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<Audio> a = sdl::CreateMixerAudio();
    ASSERT_NE(a, nullptr);
    // A source made while the device is still opening keeps what it was told.
    const SourceId early = a->CreateSource();
    a->SetVolume(early, 0.25f);
    a->SetLoop(early, true);
    const bool open = sdl::SoundDeviceOpen(*a);  // the device opens on a thread that reads the variable
    unsetenv("SDL_AUDIODRIVER");
    if (!open) GTEST_SKIP() << "SDL_mixer did not open the dummy driver";
    EXPECT_FLOAT_EQ(a->Volume(early), 0.25f);
    const ClipId shortClip = a->LoadClip(Wav(22050, 1, 16, 2205), "short.wav");  // 0.1 s at another rate
    const ClipId longClip = a->LoadClip(Wav(44100, 2, 16, 88200), "long.wav");   // 2 s
    ASSERT_NE(shortClip, 0u);
    ASSERT_NE(longClip, 0u);
    EXPECT_NEAR(a->ClipLength(shortClip), 0.1f, 0.002f);
    EXPECT_NEAR(a->ClipLength(longClip), 2.0f, 0.002f);
    const ClipId baked = a->LoadClip(Baked("alarm.ogg"), "alarm.ogg");  // 44.1 kHz mono Vorbis
    ASSERT_NE(baked, 0u);
    EXPECT_NEAR(a->ClipLength(baked), 0.5f, 0.002f);
    // Half a second is decoded aside, so its first play costs the frame nothing: the one-shot counts
    // at once and starts once the clip has been decoded.
    ASSERT_EQ(Mix_Playing(-1), 0);
    a->PlayOneShot(baked, 0.5f);
    EXPECT_EQ(a->oneShotCount(), 1u);
    for (int i = 0; i < 40 && Mix_Playing(-1) == 0; ++i) {
        SleepMs(5);
        a->Advance(0.005);
    }
    EXPECT_EQ(Mix_Playing(-1), 1) << "the one-shot started after its clip was decoded";
    Mix_HaltChannel(-1);
    EXPECT_EQ(a->LoadClip(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}, "bad"), 0u);
    for (int i = 0; i < 40; ++i) a->PlayOneShot(shortClip, 0.5f);  // more than there are channels
    EXPECT_EQ(a->oneShotCount(), 41u);

    std::vector<SourceId> sources;
    for (int i = 0; i < 12; ++i) {  // more sources than reserved channels
        const SourceId s = a->CreateSource();
        a->SetClip(s, longClip);
        a->SetLoop(s, true);
        a->SetVolume(s, 0.5f);
        a->Play(s);
        sources.push_back(s);
    }
    for (SourceId s : sources) EXPECT_TRUE(a->IsPlaying(s));
    EXPECT_FLOAT_EQ(a->Volume(sources[0]), 0.5f);
    a->Stop(sources[3]);
    EXPECT_FALSE(a->IsPlaying(sources[3]));
    EXPECT_TRUE(a->IsPlaying(sources[4]));
    a->SetClip(sources[4], shortClip);  // a new clip stops the old one
    EXPECT_FALSE(a->IsPlaying(sources[4]));
    a->SetLoop(sources[4], false);
    a->Play(sources[4]);
    EXPECT_TRUE(a->IsPlaying(sources[4]));
    SleepMs(600);
    EXPECT_FALSE(a->IsPlaying(sources[4]));  // 0.1 s, not looped: over
    EXPECT_TRUE(a->IsPlaying(sources[5]));
    EXPECT_EQ(a->Clip(sources[4]), shortClip);
    a->SetClip(early, shortClip);
    a->Play(early);
    SleepMs(300);
    EXPECT_TRUE(a->IsPlaying(early));  // looped, as it was told before the device was open

    // Told to loop just after it started, as the game starts its music: it loops.
    const SourceId music = a->CreateSource();
    a->SetClip(music, shortClip);
    a->Play(music);
    a->SetLoop(music, true);
    SleepMs(400);
    EXPECT_TRUE(a->IsPlaying(music)) << "a 0.1 s clip still playing: looped";

    // A long clip is decoded aside: it has its length at once, plays as soon as it is decoded and
    // counts as playing meanwhile.
    const ClipId longer = a->LoadClip(Wav(8000, 1, 16, 48000), "six_seconds.wav");
    ASSERT_NE(longer, 0u);
    EXPECT_NEAR(a->ClipLength(longer), 6.0f, 0.002f);
    const SourceId aside = a->CreateSource();
    a->SetClip(aside, longer);
    a->Play(aside);
    a->SetLoop(aside, true);
    EXPECT_TRUE(a->IsPlaying(aside));
    for (int i = 0; i < 100; ++i) {
        SleepMs(10);
        a->Advance(0.01);
    }
    EXPECT_TRUE(a->IsPlaying(aside));
    EXPECT_NEAR(a->ClipLength(longer), 6.0f, 0.002f) << "the decoded length";
    a->Stop(aside);
    EXPECT_FALSE(a->IsPlaying(aside));
    // One that turns out not to decode: silent, said once, the rest goes on.
    std::vector<uint8_t> broken = Wav(8000, 1, 16, 48000);
    broken[20] = 0x55;  // an unknown sample format
    broken[21] = 0x55;
    const ClipId bad = a->LoadClip(broken, "broken_long.wav");
    if (bad != 0) {
        a->SetClip(aside, bad);
        a->Play(aside);
        // Bounded generously: the decode thread runs several times slower under a sanitizer.
        for (int i = 0; i < 500 && a->IsPlaying(aside); ++i) {
            SleepMs(10);
            a->Advance(0.01);
        }
        EXPECT_FALSE(a->IsPlaying(aside));
        a->PlayOneShot(bad, 1.0f);
        // The same when the decode thread has already failed as Play looks: Play itself finds out.
        const ClipId bad2 = a->LoadClip(broken, "broken_again.wav");
        ASSERT_NE(bad2, 0u);
        SleepMs(500);  // a header that does not parse fails at once
        const SourceId late = a->CreateSource();
        a->SetClip(late, bad2);
        a->Play(late);
        a->Advance(0.01);
        EXPECT_FALSE(a->IsPlaying(late)) << "a clip that did not decode never plays";
    }
    a->PlayOneShot(shortClip, 1.0f);
    EXPECT_EQ(a->oneShotCount(), 42u);
}
#endif

}  // namespace
}  // namespace pebblix::engine
