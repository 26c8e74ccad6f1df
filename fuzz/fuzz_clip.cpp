// Sound clip bytes as the silent backend reads them: WAV chunks, Ogg pages, Vorbis headers.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/log.h"
#include "engine/sdl/audio_backends.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pebblix::engine::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    pebblix::engine::sdl::SilentAudio audio;
    const auto clip = audio.LoadClip(bytes, "fuzz");
    const auto length = pebblix::engine::sdl::EncodedClipLength(bytes);
    // The two must agree: a clip gets an id exactly when its length could be read.
    if ((clip != 0) != length.has_value()) __builtin_trap();
    return 0;
}
