// Renders a sound recipe (JSON) into PCM samples. Recipes are described in docs/content.md.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pebblix::tools {

struct RecipeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Rendered {
    int rate = 44100;
    int channels = 1;
    bool loop = false;
    std::vector<float> samples;  // interleaved, nominally within [-1, 1]

    std::size_t Frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    double Seconds() const { return rate > 0 ? static_cast<double>(Frames()) / rate : 0.0; }
};

// Note names such as "C4", "F#5", "Bb3" (A4 = 440 Hz). Throws RecipeError on anything else.
double NoteFrequency(const std::string& note);

// Throws RecipeError when the recipe is malformed.
Rendered Render(const nlohmann::json& recipe);

// Peak and RMS in dBFS over all samples; RMS ignores leading and trailing near-silence.
struct Levels {
    double peak_db = -120.0;
    double rms_db = -120.0;
};
Levels Measure(const Rendered& sound);

// Ogg Vorbis at a VBR quality (-0.1 .. 1.0, as oggenc's -q divided by ten). The decoded stream has
// exactly the rendered number of frames: the end is trimmed by the last page's granule position.
std::vector<std::uint8_t> EncodeOggVorbis(const Rendered& sound, float quality, std::uint32_t serial);

}  // namespace pebblix::tools
