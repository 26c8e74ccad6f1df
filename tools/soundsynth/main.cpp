// soundsynth: renders every recipe assets/sounds/<name>.json into <out>/Sound/<name>.ogg (Vorbis).
//
//   soundsynth --recipes DIR --out DIR [--stamp FILE] [--quiet]
//
// A broken recipe is reported and skipped; the others are still written.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "synth.h"

namespace fs = std::filesystem;
using pebblix::tools::EncodeOggVorbis;
using pebblix::tools::Measure;
using pebblix::tools::Render;

namespace {

std::vector<std::uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Leaves an unchanged file alone so that its time stamp does not trigger downstream work.
bool WriteIfChanged(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    if (fs::exists(p, ec) && fs::file_size(p, ec) == bytes.size() && ReadAll(p) == bytes) return true;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// oggenc's -q 4: no audible difference from the rendered sound, a seventh of the WAV's size. Higher
// settings are not better at the music's loop point: what decides it is the codec noise at the start.
constexpr float kQuality = 0.4f;

std::uint32_t Serial(const std::string& name) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}

int Usage() {
    std::cerr << "usage: soundsynth --recipes DIR --out DIR [--stamp FILE] [--quiet]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path recipes, out, stamp;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--quiet") {
            quiet = true;
        } else if (i + 1 < argc && a == "--recipes") {
            recipes = argv[++i];
        } else if (i + 1 < argc && a == "--out") {
            out = argv[++i];
        } else if (i + 1 < argc && a == "--stamp") {
            stamp = argv[++i];
        } else {
            return Usage();
        }
    }
    if (recipes.empty() || out.empty()) return Usage();

    const fs::path sound_dir = out / "Sound";
    fs::create_directories(sound_dir);
    std::vector<fs::path> files;
    if (fs::is_directory(recipes)) {
        for (const auto& e : fs::directory_iterator(recipes))
            if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    } else {
        std::cerr << "soundsynth: no recipe folder " << recipes << "\n";
    }
    std::sort(files.begin(), files.end());

    int skipped = 0;
    std::set<fs::path> written_files;
    for (const fs::path& file : files) {
        const fs::path clip = sound_dir / (file.stem().string() + ".ogg");
        try {
            std::ifstream in(file);
            const auto recipe = nlohmann::json::parse(in);
            const auto sound = Render(recipe);
            if (!WriteIfChanged(clip, EncodeOggVorbis(sound, kQuality, Serial(file.stem().string())))) {
                std::cerr << "soundsynth: cannot write " << clip << "\n";
                return 1;
            }
            written_files.insert(clip.filename());
            if (!quiet) {
                const auto levels = Measure(sound);
                std::printf("soundsynth: %-22s %6.2f s %5d Hz %s peak %6.1f dBFS rms %6.1f dBFS\n",
                            clip.filename().string().c_str(), sound.Seconds(), sound.rate,
                            sound.channels == 1 ? "mono  " : "stereo", levels.peak_db, levels.rms_db);
            }
        } catch (const std::exception& e) {
            std::cerr << "soundsynth: skipping " << file.string() << ": " << e.what() << "\n";
            ++skipped;
        }
    }
    // A sound whose recipe is gone or broken must not live on from an earlier build (nor the WAV
    // files earlier builds wrote).
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(sound_dir, ec))
        if ((e.path().extension() == ".wav" || e.path().extension() == ".ogg") &&
            !written_files.contains(e.path().filename()))
            fs::remove(e.path(), ec);
    const std::size_t written = files.size() - static_cast<std::size_t>(skipped);
    if (quiet) std::printf("soundsynth: %zu sound(s) in %s\n", written, sound_dir.string().c_str());
    if (skipped > 0) std::cerr << "soundsynth: warning: " << skipped << " recipe(s) skipped\n";
    if (!stamp.empty()) std::ofstream(stamp) << written << " sounds\n";
    return 0;
}
