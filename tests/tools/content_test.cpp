// Checks the baked content (atlases, sounds, the "Sound" table) and the behaviour of the two content
// tools on small inputs of their own.
#include <gtest/gtest.h>
#include "build_paths.h"

#include "link/catalogue/ImgMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <vorbis/vorbisfile.h>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/sdl/audio_backends.h"
#include "synth.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// kSource holds the inputs of the content tools and kGen what they baked. The tests only read
// these two folders; runs of the tools themselves write to a scratch folder.
const fs::path kSource = PEBBLIX_SOURCE_ASSETS;
const fs::path kGen = PEBBLIX_GEN_ASSETS;

// A file that cannot be opened gives an empty vector and no error, so callers have to notice the
// missing content themselves, as PngSize does by its size check.
std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode keeps the line ends as they are in the file. A missing file gives an empty string,
// which json::parse rejects with an exception.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The table format: lines split at CR and LF, blank lines dropped, titles, then member names, then rows.
struct Table {
    std::vector<std::string> names;
    // Cells as they were split, empty ones included, so a row may be longer or shorter than names.
    std::vector<std::vector<std::string>> rows;
};

// Empty cells are kept so that columns hold their places: two tabs in a row give an empty cell
// between them, and a tab at the end gives one more. The result has at least one cell, even for an
// empty line.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        // On the last cell tab is npos, and substr cuts the oversized length down to the end of
        // the line.
        cells.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return cells;
        start = tab + 1;
    }
}

Table ReadTable(const fs::path& p) {
    std::vector<std::string> lines;
    std::string current;
    for (char c : ReadText(p)) {
        // CR and LF each end a line. In a CR LF pair the second one finds current empty and adds
        // nothing, so both styles of line end give the same table.
        if (c == '\n' || c == '\r') {
            if (!current.empty()) lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last line need not end in a line break.
    if (!current.empty()) lines.push_back(current);
    Table t;
    // Without both heading lines the table stays empty, and the comparison of its names in the
    // test then fails.
    if (lines.size() < 2) return t;
    // Empty names are dropped here while rows keep their empty cells. A stray tab at the end of a
    // row therefore shows up as a fourth cell.
    for (auto& name : SplitTabs(lines[1]))
        if (!name.empty()) t.names.push_back(name);
    for (std::size_t i = 2; i < lines.size(); ++i) t.rows.push_back(SplitTabs(lines[i]));
    return t;
}

// Every sound the game asks for by name.
const std::vector<std::string> kSoundNames = {"背景",         "通用按钮",
                                              "界面弹出",     "获得金币",
                                              "星星收获",     "跳出LEVEL",
                                              "刷新",         "提示",
                                              "炸弹",         "终结",
                                              "连错线",       "连线星星声音",
                                              "警报",         "结算星星",
                                              "失败倒计时",   "胜利",
                                              "失败",         "点击",
                                              "方块落下",     "方块消除",
                                              "松手方块滑下", "游戏开始（切换后广告消失）",
                                              "方块无处可放", "新奖杯1010",
                                              "数字跳动",     "烟花",
                                              "砸下来",       "旋转",
                                              "旋转停止"};
// These names, spelled as in the table, are exempt from the one-shot limits on length and silent
// ends, and are tested for a smooth seam instead.
const std::set<std::string> kLoops = {"背景", "旋转"};

// Maps the Name column to the URL column. For a repeated name the first row wins, and rows with
// fewer than three cells are passed over; the table test is the one that reports both.
std::map<std::string, std::string> SoundFiles() {
    std::map<std::string, std::string> files;
    const Table t = ReadTable(kSource / "tables" / "Sound.txt");
    for (const auto& row : t.rows)
        if (row.size() >= 3 && !files.contains(row[1])) files[row[1]] = row[2];
    return files;
}

// A baked clip decoded the way the game's mixer decodes it (libvorbisfile), as 16-bit samples.
struct Clip {
    int channels = 0, rate = 0;
    std::vector<std::int16_t> samples;  // interleaved
    // Empty means the whole clip was decoded; otherwise samples may be missing or cut short.
    std::string error;

    // One frame is one sample for each channel. A clip that failed to open has no channels, and
    // the check avoids dividing by zero.
    std::size_t Frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    double Seconds() const { return rate > 0 ? static_cast<double>(Frames()) / rate : 0.0; }
};

Clip ReadOgg(const fs::path& p) {
    Clip c;
    OggVorbis_File vf;
    if (ov_fopen(p.string().c_str(), &vf) != 0) {
        c.error = "not an Ogg Vorbis file";
        return c;
    }
    // The info belongs to vf, so what is needed is copied out before ov_clear releases it.
    const vorbis_info* info = ov_info(&vf, -1);
    c.channels = info->channels;
    c.rate = static_cast<int>(info->rate);
    char buffer[8192];
    int section = 0;
    for (;;) {
        // The arguments 0, 2, 1 ask for little-endian, two-byte, signed samples. Zero means the
        // end of the stream and a negative number an error; one call may return less than a full
        // buffer.
        const long n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section);
        if (n == 0) break;
        if (n < 0) {
            c.error = "decoding error " + std::to_string(n);
            break;
        }
        // Joins the low byte and then the high byte. Without the casts to unsigned a low byte of
        // 0x80 or more would be sign-extended and overwrite the high one; as it stands, 0xFF 0xFF
        // becomes 0xFFFF, which is -1.
        for (long i = 0; i + 1 < n; i += 2)
            c.samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(buffer[i]) |
                                                          static_cast<std::uint8_t>(buffer[i + 1]) << 8));
    }
    ov_clear(&vf);
    return c;
}

// Decibels relative to full scale, where 1.0 gives 0 and 0.5 about -6. The floor of 1e-9 turns
// silence into -180 instead of minus infinity.
double Db(double amplitude) {
    return 20.0 * std::log10(std::max(amplitude, 1e-9));
}

// Gives each test a temporary folder of its own and removes it afterwards. The usual order in a
// test is to Write the inputs, run a Tool on them, then look at err_ and at the files under dir_.
// The random number in the folder's name keeps runs at the same time apart.
class ScratchDir : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("pebblix_tools_" + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    void Write(const fs::path& rel, const std::string& text) {
        fs::create_directories((dir_ / rel).parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a tool starts.
        std::ofstream(dir_ / rel, std::ios::binary) << text;
    }
    // Runs a tool with paths relative to the scratch folder; keeps what it wrote to stderr in err_.
    int Tool(const char* tool, const std::vector<std::pair<std::string, std::string>>& options) {
        std::string command = std::string("\"") + tool + "\"";
        for (const auto& [flag, rel] : options) command += " " + flag + " \"" + (dir_ / rel).string() + "\"";
        const fs::path err = dir_ / "stderr.txt";
        // Returns what std::system returns, which the tests only compare with 0. The stderr file
        // is overwritten by each run, so err_ describes the latest one only.
        const int rc = std::system((command + " > /dev/null 2> \"" + err.string() + "\"").c_str());
        err_ = ReadText(err);
        return rc;
    }
    fs::path dir_;
    std::string err_;
};

struct Rect {
    int x, y, w, h;
    bool Overlaps(const Rect& o) const {
        // The comparisons are strict, so rectangles that merely touch do not overlap: one from 0
        // with width 10 and one starting at 10 are apart.
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

// Reads only the head of the file: the signature, the first chunk's name at byte 12, then width at
// 16 and height at 20, which is why 24 bytes are enough. On failure w and h keep the caller's
// values.
bool PngSize(const fs::path& p, int& w, int& h) {
    const auto b = ReadBytes(p);
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() < 24 || !std::equal(sig, sig + 8, b.begin()) ||
        std::string(b.begin() + 12, b.begin() + 16) != "IHDR")
        return false;
    // PNG stores numbers with the highest byte first: 00 00 08 00 is 2048.
    auto be = [&](std::size_t at) { return b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]; };
    w = be(16);
    h = be(20);
    return true;
}

// Checks one package index against its pages; returns the item names.
std::set<std::string> CheckAtlas(const fs::path& dir) {
    // The function returns a value, so it cannot use ASSERT. It records failures and carries on,
    // or returns what it has so far.
    std::set<std::string> names;
    json index;
    try {
        index = json::parse(ReadText(dir / "atlas.json"));
    } catch (const std::exception& e) {
        ADD_FAILURE() << dir << ": atlas.json does not parse: " << e.what();
        return names;
    }
    std::vector<std::pair<int, int>> sizes;
    for (const auto& page : index.at("pages")) {
        int w = 0, h = 0;
        EXPECT_TRUE(PngSize(dir / page.get<std::string>(), w, h)) << dir / page.get<std::string>();
        EXPECT_LE(w, 2048);
        EXPECT_LE(h, 2048);
        // An unreadable page is added too, as 0 x 0, so that page numbers still match positions in
        // this list. The items on it then fail the bounds checks.
        sizes.emplace_back(w, h);
    }
    std::vector<std::vector<std::pair<std::string, Rect>>> placed(sizes.size());
    for (const auto& [name, item] : index.at("items").items()) {
        names.insert(name);
        const int page = item.at("page"), x = item.at("x"), y = item.at("y"), w = item.at("w"),
                  h = item.at("h");
        // Checked before the number is used as an index into sizes and placed.
        if (page < 0 || page >= static_cast<int>(sizes.size())) {
            ADD_FAILURE() << name << " is on a page that does not exist";
            continue;
        }
        // The item and its one-pixel extruded border lie inside the page.
        EXPECT_GE(x, 1) << name;
        EXPECT_GE(y, 1) << name;
        // Allows for the border on the far side: an item 40 wide at x = 1 needs a page at least 42
        // wide.
        EXPECT_LE(x + w + 1, sizes[static_cast<std::size_t>(page)].first) << name;
        EXPECT_LE(y + h + 1, sizes[static_cast<std::size_t>(page)].second) << name;
        if (item.contains("nine")) {
            const auto& n = item["nine"];
            EXPECT_EQ(n.size(), 4u) << name;
            if (n.size() != 4) continue;
            // The borders are in the order left, top, right, bottom. The strict comparison leaves
            // at least one pixel in the middle to stretch.
            EXPECT_LT(n[0].get<int>() + n[2].get<int>(), w) << name;
            EXPECT_LT(n[1].get<int>() + n[3].get<int>(), h) << name;
        }
        // Stored with its border, one pixel more on each side, so the check below also catches
        // borders that run into a neighbour.
        placed[static_cast<std::size_t>(page)].push_back({name, Rect{x - 1, y - 1, w + 2, h + 2}});
    }
    // Compares each pair once, and only within a page, since items on different pages may have the
    // same coordinates.
    for (const auto& list : placed)
        for (std::size_t i = 0; i < list.size(); ++i)
            for (std::size_t j = i + 1; j < list.size(); ++j)
                EXPECT_FALSE(list[i].second.Overlaps(list[j].second))
                    << list[i].first << " overlaps " << list[j].first;
    return names;
}

// The tests rely on its size of 40 x 30, both as the default size of an item and as the limit for
// its borders.
const std::string kSquareSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"><rect width="40" height="30" fill="#f80"/></svg>)";

}  // namespace

TEST(SoundTable, NamesEverySoundOnceWithAClipThatWasSynthesized) {
    const Table t = ReadTable(kSource / "tables" / "Sound.txt");
    ASSERT_EQ(t.names, (std::vector<std::string>{"ID", "Name", "URL"}));
    std::set<int> ids;
    std::set<std::string> names;
    for (const auto& row : t.rows) {
        // ASSERT, because the lines below read the second and third cells. Reading the first in
        // the message is fine, as SplitTabs returns at least one.
        ASSERT_EQ(row.size(), 3u) << "row " << row[0];
        const int id = std::stoi(row[0]);
        EXPECT_GT(id, 0);
        EXPECT_TRUE(ids.insert(id).second) << "duplicate ID " << id;
        EXPECT_TRUE(names.insert(row[1]).second) << "duplicate name " << row[1];
        EXPECT_TRUE(fs::is_regular_file(kGen / "Sound" / row[2])) << row[1] << " -> Sound/" << row[2];
    }
    for (const auto& name : kSoundNames) EXPECT_TRUE(names.contains(name)) << "no row for " << name;
}

// The reverse of the test above: a recipe whose clip no row names would be baked for nothing.
// Recipe and clip share their stem, so x.json has to appear in the table as x.ogg.
TEST(SoundTable, EveryRecipeIsPlayedByARow) {
    std::set<std::string> urls;
    for (const auto& [name, url] : SoundFiles()) urls.insert(url);
    for (const auto& e : fs::directory_iterator(kSource / "sounds")) {
        if (e.path().extension() == ".json") {
            EXPECT_TRUE(urls.contains(e.path().stem().string() + ".ogg")) << e.path() << " is never played";
        }
    }
}

TEST(SoundFiles, AreCleanBalancedVorbis) {
    for (const auto& [name, url] : SoundFiles()) {
        SCOPED_TRACE(name + " (" + url + ")");
        const Clip w = ReadOgg(kGen / "Sound" / url);
        // Stops here on a bad file, before the divisions by its channels and rate.
        ASSERT_TRUE(w.error.empty()) << w.error;
        EXPECT_TRUE(w.channels == 1 || w.channels == 2);
        EXPECT_TRUE(w.rate == 22050 || w.rate == 44100);
        ASSERT_EQ(w.samples.size() % static_cast<std::size_t>(w.channels), 0u);
        const double seconds = static_cast<double>(w.samples.size()) / w.channels / w.rate;
        EXPECT_GT(seconds, 0.03);
        EXPECT_LT(seconds, kLoops.contains(name) ? 60.0 : 4.0);

        double peak = 0, sum = 0, sum_sq = 0;
        // first starts past the end and keeps that value if no sample is audible, which the check
        // for silence below relies on.
        std::size_t first = w.samples.size(), last = 0;
        for (std::size_t i = 0; i < w.samples.size(); ++i) {
            const double s = w.samples[i] / 32768.0;
            peak = std::max(peak, std::abs(s));
            sum += s;
            // About 33 steps of a 16-bit sample, or -60 dB; anything quieter counts as silence.
            if (std::abs(s) > 1e-3) {
                first = std::min(first, i);
                last = i;
            }
        }
        ASSERT_LT(first, w.samples.size()) << "silent";
        // Only the span from the first to the last audible sample is averaged, so silence at the
        // ends does not make a sound seem quieter than it is.
        for (std::size_t i = first; i <= last; ++i) sum_sq += std::pow(w.samples[i] / 32768.0, 2);
        // The factor is 10 and not 20 because the mean of squares is a power, not an amplitude.
        const double rms_db = 10 * std::log10(sum_sq / static_cast<double>(last - first + 1));
        EXPECT_LT(Db(peak), -0.5) << "clips";
        EXPECT_GT(Db(peak), -14.0) << "far too quiet";
        EXPECT_LT(std::abs(sum / static_cast<double>(w.samples.size())), 1e-3) << "DC offset";
        // Loudness over the audible part, so that no effect drowns the others.
        EXPECT_GT(rms_db, -30.0);
        EXPECT_LT(rms_db, -12.0);
        if (!kLoops.contains(name)) {
            // One-shots start and stop on silence: no click at either end. The codec's noise may
            // lift the very first sample of a sound that starts at once, but never above the steps
            // of its own attack.
            int attack_step = 0;
            // The largest step between neighbouring samples near the start; rate / 200 stands for
            // 5 ms, which is 220 samples at 44100 Hz.
            for (std::size_t i = 1; i < std::min<std::size_t>(w.samples.size(), w.rate / 200); ++i)
                attack_step = std::max(attack_step, std::abs(w.samples[i] - w.samples[i - 1]));
            // 330 is about one percent of full scale. A sharp attack raises the limit for the
            // first sample: with a step of 2000 it may reach just under 1000. The last sample gets
            // no such allowance.
            EXPECT_LT(std::abs(w.samples.front()), std::max(330, attack_step / 2));
            EXPECT_LT(std::abs(w.samples.back()), 330);
        }
    }
}

TEST(SoundFiles, LoopsJoinTheirStartWithoutAJump) {
    const auto files = SoundFiles();
    for (const auto& name : kLoops) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(files.contains(name));
        const Clip w = ReadOgg(kGen / "Sound" / files.at(name));
        ASSERT_TRUE(w.error.empty()) << w.error;
        // Samples are interleaved, so channel c of frame f is at f * ch + c. Each channel is
        // judged by itself, since a jump in one of them is enough to be heard.
        const std::size_t ch = static_cast<std::size_t>(w.channels), frames = w.samples.size() / ch;
        for (std::size_t c = 0; c < ch; ++c) {
            double mean_step = 0;
            for (std::size_t f = 1; f < frames; ++f)
                mean_step += std::abs(w.samples[f * ch + c] - w.samples[(f - 1) * ch + c]);
            mean_step /= static_cast<double>(frames - 1);
            // The steps the sound itself takes within 10 ms either side of the loop point.
            int local_step = 0;
            // The number of frames in 10 ms, 441 at 44100 Hz.
            const std::size_t near = static_cast<std::size_t>(w.rate / 100);
            for (std::size_t f = 1; f < near; ++f)
                local_step = std::max(
                    {local_step, std::abs(w.samples[f * ch + c] - w.samples[(f - 1) * ch + c]),
                     std::abs(w.samples[(frames - f) * ch + c] - w.samples[(frames - f - 1) * ch + c])});
            // The step a listener hears when playback goes from the last frame back to the first.
            const int seam = std::abs(w.samples[c] - w.samples[(frames - 1) * ch + c]);
            // Both limits must hold, so the smaller one decides. With a mean step of 50 and a
            // largest local step of 2000 they are 150 and 200, and the seam may be 150. The floor
            // of 64, about 0.2 percent of full scale, keeps very smooth sounds from failing on
            // codec noise.
            EXPECT_LE(seam, std::max(3.0 * mean_step, 64.0)) << "the end does not lead into the start";
            EXPECT_LE(seam, std::max(local_step / 10, 64)) << "a click where the loop joins";
        }
    }
    const Clip tune = ReadOgg(kGen / "Sound" / files.at("背景"));
    const double seconds = static_cast<double>(tune.samples.size()) / tune.channels / tune.rate;
    EXPECT_GE(seconds, 30.0);
    EXPECT_LE(seconds, 60.0);
}

// What the player hears is what the recipe made: the same length to the sample (Vorbis pads to its
// block size; the last page's granule must cut that off again, or loops would gap and the alarm
// drift), the same channels and rate, and the same loudness over time. The game's loaders, the
// silent one and SDL_mixer's, give each clip that length.
TEST(SoundFiles, DecodeToWhatTheRecipeRenders) {
    pebblix::engine::Log::SetQuiet(true);
    // The dummy driver lets SDL_mixer open without sound hardware. The variable is needed only
    // while the device opens and is removed again right after.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<pebblix::engine::Audio> mixer = pebblix::engine::sdl::CreateMixerAudio();
    const bool mixer_open = pebblix::engine::sdl::SoundDeviceOpen(*mixer);
    unsetenv("SDL_AUDIODRIVER");
    pebblix::engine::sdl::SilentAudio silent;
    int checked = 0;
    for (const auto& [name, url] : SoundFiles()) {
        SCOPED_TRACE(name + " (" + url + ")");
        // The recipe is found through the clip's stem, so clip and recipe must keep the same base
        // name.
        std::ifstream in(kSource / "sounds" / (fs::path(url).stem().string() + ".json"));
        const auto rendered = pebblix::tools::Render(json::parse(in));
        const Clip w = ReadOgg(kGen / "Sound" / url);
        ASSERT_TRUE(w.error.empty()) << w.error;
        EXPECT_EQ(w.Frames(), rendered.Frames());
        EXPECT_EQ(w.channels, rendered.channels);
        EXPECT_EQ(w.rate, rendered.rate);

        // Loudness in 20 ms windows wherever the sound is clearly audible.
        const std::size_t ch = static_cast<std::size_t>(w.channels);
        // Counted in samples, not frames: 20 ms at 44100 Hz in stereo is 882 * 2 = 1764.
        const std::size_t window = static_cast<std::size_t>(w.rate / 50) * ch;
        // The shorter length bounds both arrays, because a mismatch of the frame counts above is
        // recorded without ending the test.
        const std::size_t n = std::min(w.samples.size(), rendered.samples.size());
        double worst_db = 0;
        for (std::size_t at = 0; at + window <= n; at += window) {
            double a = 0, b = 0;
            for (std::size_t i = at; i < at + window; ++i) {
                a += std::pow(rendered.samples[i], 2);
                b += std::pow(w.samples[i] / 32768.0, 2);
            }
            // In quiet windows the codec's own noise would dominate the ratio. Skipping them also
            // keeps a above zero for the division below.
            if (10 * std::log10(a / static_cast<double>(window)) < -40) continue;
            // The ratio of the two energies in decibels, its sign dropped so that too loud and too
            // quiet count alike. The limit of 2 dB is a factor of about 1.6 in energy.
            worst_db = std::max(worst_db, std::abs(10 * std::log10(b / a)));
        }
        // Vorbis keeps the energy of noise rather than its wave: crackles may move a little.
        EXPECT_LT(worst_db, 2.0) << "loudness differs from the rendered sound";

        const auto bytes = ReadBytes(kGen / "Sound" / url);
        const pebblix::engine::ClipId clip = silent.LoadClip(bytes, name);
        // A clip id of 0 means that loading failed.
        ASSERT_NE(clip, 0u);
        EXPECT_NEAR(silent.ClipLength(clip), rendered.Seconds(), 0.001);
        if (mixer_open) {
            const pebblix::engine::ClipId played = mixer->LoadClip(bytes, name);
            ASSERT_NE(played, 0u);
            EXPECT_NEAR(mixer->ClipLength(played), rendered.Seconds(), 0.003);
        }
        ++checked;
    }
    // Each table row was checked once, so with the test that finds a row for each known name, this
    // also rules out rows for unknown ones.
    EXPECT_EQ(checked, static_cast<int>(kSoundNames.size()));
    // Skips only at the end, after the checks that need no mixer have run. A failure recorded by
    // then still fails the test.
    if (!mixer_open) GTEST_SKIP() << "SDL_mixer did not open the dummy driver; the silent loader was checked";
}

TEST(SoundFiles, AlarmLastsHalfASecondBecauseItIsRepeatedByItsLength) {
    const Clip w = ReadOgg(kGen / "Sound" / SoundFiles().at("警报"));
    ASSERT_TRUE(w.error.empty());
    // The tolerance of 1 ms is about 22 frames at 22050 Hz.
    EXPECT_NEAR(static_cast<double>(w.samples.size()) / w.channels / w.rate, 0.5, 0.001);
}

TEST(Atlas, EveryPackageIndexMatchesItsPages) {
    ASSERT_TRUE(fs::is_directory(kGen / "UI"));
    int packages = 0;
    for (const auto& e : fs::directory_iterator(kGen / "UI")) {
        // A folder without an index is passed over and not counted.
        if (!fs::exists(e.path() / "atlas.json")) continue;
        SCOPED_TRACE(e.path().filename().string());
        CheckAtlas(e.path());
        ++packages;
    }
    // Without a minimum the test would pass on an empty folder, having checked nothing.
    EXPECT_GE(packages, 2);
}

TEST(Atlas, UtilsPkgHasTheCommonSkinsWithNineSlicesWhereTheyStretch) {
    const json index = json::parse(ReadText(kGen / "UI" / "UtilsPkg" / "atlas.json"));
    const auto& items = index.at("items");
    for (const char* name : {"panel_big", "panel_small", "panel_inner", "title_ribbon", "btn_green",
                             "btn_yellow", "btn_blue", "btn_red", "btn_grey", "btn_coin", "bar_bg",
                             "bar_fill", "slider_track", "slider_fill", "shadow", "white_round"}) {
        // ASSERT, since the next line indexes a const json object, which is not allowed for a
        // missing key.
        ASSERT_TRUE(items.contains(name)) << name;
        EXPECT_TRUE(items[name].contains("nine")) << name;
    }
    for (const char* name : {"btn_close", "coin", "star", "star_empty", "slider_grip", "light", "ring",
                             "finger", "red_dot", "icon_plus", "spark", "soft_dot"})
        EXPECT_TRUE(items.contains(name)) << name;
    // Tap targets stay generous.
    EXPECT_GE(items["btn_close"]["w"].get<int>(), 88);
    EXPECT_GE(items["btn_green"]["h"].get<int>(), 88);
}

TEST(Atlas, EveryTileSetBakesTwentyOneCardsAndAnIconIntoGame) {
    const auto names = CheckAtlas(kGen / "UI" / "Game");
    EXPECT_TRUE(names.contains("splash_bg"));
    EXPECT_TRUE(names.contains("logo"));
    int sets = 0;
    for (const auto& e : fs::directory_iterator(kSource / "tiles")) {
        if (e.path().extension() != ".json") continue;
        const std::string id = e.path().stem().string();
        const json set = json::parse(ReadText(e.path()));
        ASSERT_EQ(set.at("emoji").size(), 21u) << e.path();
        for (int n = 0; n < 21; ++n)
            EXPECT_TRUE(names.contains(id + "_" + std::to_string(n))) << id << "_" << n;
        // Cards are numbered from 0, so 20 is the last and a card 21 would mean one too many.
        EXPECT_FALSE(names.contains(id + "_21"));
        EXPECT_TRUE(names.contains("t_" + id));
        ++sets;
    }
    // Every set the catalogue can hand to a board has its pictures.
    for (int id : pebblix::ImgMgr::kSort) {
        EXPECT_TRUE(fs::exists(kSource / "tiles" / (std::to_string(id) + ".json"))) << "set " << id;
        // Looking for the last card is enough here, as the loop above has checked the others of
        // each set.
        EXPECT_TRUE(names.contains(std::to_string(id) + "_20")) << "set " << id;
    }
    // As the loop above finds a file for each id in kSort, equal counts mean there is no further
    // set, provided kSort lists no id twice.
    EXPECT_EQ(sets, static_cast<int>(pebblix::ImgMgr::kSort.size()));
}

using ArtBaker = ScratchDir;

TEST_F(ArtBaker, SkipsABrokenSvgReportsItAndBakesTheRest) {
    Write("art/Pkg/good.svg", kSquareSvg);
    Write("art/Pkg/broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\"><rect");
    // The size of 80 x 60 replaces the SVG's own 40 x 30. No picture called ghost exists, so its
    // entry has nothing to apply to.
    Write("art/Pkg/art.json",
          R"({"good": {"size": [80, 60], "nine": [10, 10, 10, 10]}, "ghost": {"nine": [1, 1, 1, 1]}})");
    // A broken picture is a warning and not an error: the tool still ends with 0 and the rest of
    // the package is baked.
    EXPECT_EQ(Tool(PEBBLIX_ARTBAKER, {{"--art", "art"}, {"--out", "out"}, {"--tiles", "no_tiles"}}), 0)
        << err_;
    EXPECT_NE(err_.find("broken.svg"), std::string::npos) << err_;
    EXPECT_NE(err_.find("ghost"), std::string::npos) << "an art.json entry without a picture is reported";
    EXPECT_NE(err_.find("warning"), std::string::npos) << err_;
    const json index = json::parse(ReadText(dir_ / "out/UI/Pkg/atlas.json"));
    EXPECT_EQ(index["pages"], json::array({"atlas0.png"}));
    ASSERT_TRUE(index["items"].contains("good"));
    EXPECT_FALSE(index["items"].contains("broken"));
    EXPECT_EQ(index["items"]["good"]["w"], 80);
    EXPECT_EQ(index["items"]["good"]["h"], 60);
    // The borders count pixels of the baked picture, so doubling its size does not change them.
    EXPECT_EQ(index["items"]["good"]["nine"], json::array({10, 10, 10, 10}));
}

TEST_F(ArtBaker, MissingFoldersAreFineAndBadNineSlicesAreDropped) {
    // The art folder does not exist in this run, and that alone must not fail the bake.
    EXPECT_EQ(Tool(PEBBLIX_ARTBAKER, {{"--art", "none"}, {"--out", "out"}}), 0) << err_;
    Write("art/Pkg/wide.svg", kSquareSvg);
    // Left 20 and right 20 use up the whole width of 40. This is the same limit that CheckAtlas
    // applies to the baked index.
    Write("art/Pkg/art.json", R"({"wide": {"nine": [20, 0, 20, 0]}})");
    EXPECT_EQ(Tool(PEBBLIX_ARTBAKER, {{"--art", "art"}, {"--out", "out"}}), 0) << err_;
    const json index = json::parse(ReadText(dir_ / "out/UI/Pkg/atlas.json"));
    EXPECT_EQ(index["items"]["wide"]["w"], 40) << "the SVG's own size";
    EXPECT_FALSE(index["items"]["wide"].contains("nine")) << "20 + 20 borders leave no middle in 40 px";
}

TEST_F(ArtBaker, SplitsPagesWhenFullAndBakesTheSameBytesTwice) {
    // Twelve 600 x 600 items cannot share one 2048 page (nine fit at most).
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="600" height="600"><circle cx="300" cy="300" r="290" fill="#3af"/></svg>)";
    for (int i = 0; i < 12; ++i) Write("art/Big/item" + std::to_string(i) + ".svg", svg);
    // Both runs bake the same input to different folders, so any difference between the files
    // comes from the tool, such as an unstable order of items.
    ASSERT_EQ(Tool(PEBBLIX_ARTBAKER, {{"--art", "art"}, {"--out", "a"}}), 0) << err_;
    ASSERT_EQ(Tool(PEBBLIX_ARTBAKER, {{"--art", "art"}, {"--out", "b"}}), 0) << err_;
    EXPECT_EQ(CheckAtlas(dir_ / "a/UI/Big").size(), 12u);
    const json index = json::parse(ReadText(dir_ / "a/UI/Big/atlas.json"));
    // Twelve items at nine to a page at most need a second page, and two must be enough.
    EXPECT_EQ(index["pages"].size(), 2u);
    for (const char* file : {"atlas.json", "atlas0.png", "atlas1.png"})
        EXPECT_EQ(ReadBytes(dir_ / "a/UI/Big" / file), ReadBytes(dir_ / "b/UI/Big" / file)) << file;

    // A smaller bake removes the page it no longer needs.
    for (int i = 4; i < 12; ++i) fs::remove(dir_ / "art/Big" / ("item" + std::to_string(i) + ".svg"));
    // Bakes into the folder that still holds two pages from the first run; the four items left fit
    // on one.
    ASSERT_EQ(Tool(PEBBLIX_ARTBAKER, {{"--art", "art"}, {"--out", "a"}}), 0) << err_;
    EXPECT_FALSE(fs::exists(dir_ / "a/UI/Big/atlas1.png"));
    EXPECT_EQ(CheckAtlas(dir_ / "a/UI/Big").size(), 4u);
}

TEST_F(ArtBaker, PacksAFamilyIntoThePageOfFewestPixels) {
    // Twenty-one cards of a set in one row of twenty and a second of one would leave half the page
    // empty, and a page is decoded whole: seven by three holds them with nothing to spare.
    const std::string card =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96"><rect width="96" height="96" fill="#4a8"/></svg>)";
    for (int i = 0; i < 21; ++i) Write("art/Set/s_" + std::to_string(i) + ".svg", card);
    ASSERT_EQ(Tool(PEBBLIX_ARTBAKER, {{"--art", "art"}, {"--out", "out"}, {"--tiles", "no_tiles"}}), 0)
        << err_;
    EXPECT_EQ(CheckAtlas(dir_ / "out/UI/Set").size(), 21u);
    const json index = json::parse(ReadText(dir_ / "out/UI/Set/atlas.json"));
    ASSERT_EQ(index["pages"].size(), 1u);
    int w = 0, h = 0;
    ASSERT_TRUE(PngSize(dir_ / "out/UI/Set/atlas0.png", w, h));
    const int cell = 96 + 2 * 1 + 2;  // the extruded edge on both sides and the gap
    // A cell is 100 pixels wide, so the limit is 21 * 10000 plus ten percent, 231000. Seven by
    // three takes about 210000, while rows of twenty and one would take about 400000. Multiplying
    // by 11 before dividing by 10 keeps the integer division from losing the ten percent.
    EXPECT_LE(w * h, 21 * cell * cell * 11 / 10) << w << " x " << h;
}

TEST_F(ArtBaker, DrawsTileCardsAndLeavesOutAnIncompleteSet) {
    // Builds the inside of a JSON array: each picture in quotes, with a comma before all but the
    // first. There must be exactly 21 for the set to be complete.
    std::string emoji;
    for (const char* p : {"🍎",    "🍐", "🍊",    "🍋",    "🍌",    "🍉", "🍇",    "🍓", "🫐", "🍒", "🍑",
                          "🥭", "🍍", "🥥", "🥝", "🥑", "🍈", "🫒", "🌰", "🥜", "🇫🇷"})
        emoji += std::string(emoji.empty() ? "" : ",") + "\"" + p + "\"";
    Write(
        "tiles/7.json",
        R"({"card": {"top": "#ffffff", "bottom": "#ddeeff", "edge": "#5588cc"}, "emoji": [)" + emoji + "]}");
    Write("tiles/8.json", R"({"emoji": ["🍎", "🍐"]})");
    // The incomplete set is reported and left out, but the tool still ends with 0.
    ASSERT_EQ(Tool(PEBBLIX_ARTBAKER, {{"--art", "none"}, {"--tiles", "tiles"}, {"--out", "out"}}), 0) << err_;
    EXPECT_NE(err_.find("8.json"), std::string::npos) << err_;
    // Set 7 only; the flag, a sequence of two code points, shapes into one picture.
    const auto names = CheckAtlas(dir_ / "out/UI/Game");
    // Twenty-one cards and the icon. The art folder does not exist here, so nothing else can be in
    // the package.
    EXPECT_EQ(names.size(), 22u);
    EXPECT_TRUE(names.contains("7_20"));
    EXPECT_TRUE(names.contains("t_7"));
    EXPECT_FALSE(names.contains("8_0"));
    // The complete set, flag included, must bake without being mentioned in a warning.
    EXPECT_EQ(err_.find("7.json"), std::string::npos) << err_;
}

using SoundSynth = ScratchDir;

TEST_F(SoundSynth, SkipsABrokenRecipeAndWrapsALoopsTailToItsStart) {
    Write("sounds/bad.json", R"({"voices": [{"wave": "kazoo"}]})");
    // Stands for an old clip; the tool has to delete it when the recipe fails, not merely write
    // nothing.
    Write("out/Sound/bad.ogg", "left over from a build when the recipe still worked");
    // One long note starting near the end of a one-second loop: its tail must sound at the start.
    Write(
        "sounds/loop.json",
        R"({"loop": true, "length": 1.0, "rate": 22050, "voices": [{"at": 0.8, "dur": 0.5, "wave": "sine", "freq": 440, "env": {"a": 0.01, "d": 0, "s": 1, "r": 0.05}}]})");
    ASSERT_EQ(Tool(PEBBLIX_SOUNDSYNTH, {{"--recipes", "sounds"}, {"--out", "out"}}), 0) << err_;
    EXPECT_NE(err_.find("bad.json"), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(dir_ / "out/Sound/bad.ogg")) << "a stale clip would hide the broken recipe";
    const Clip w = ReadOgg(dir_ / "out/Sound/loop.ogg");
    ASSERT_TRUE(w.error.empty()) << w.error;
    // Exactly one second in mono: the tail is folded back and does not lengthen the clip. The
    // fixed length also keeps the indexes in peak_between within the samples.
    ASSERT_EQ(w.samples.size(), 22050u);
    // Takes two times in seconds and returns the largest absolute sample between them. Time *
    // 22050 is an index only because the clip has one channel.
    auto peak_between = [&](double a, double b) {
        int peak = 0;
        for (auto i = static_cast<std::size_t>(a * 22050); i < static_cast<std::size_t>(b * 22050); ++i)
            peak = std::max(peak, std::abs(static_cast<int>(w.samples[i])));
        return peak;
    };
    // The note starts at 0.8 s and lasts 0.5 s, so it runs to 1.3 s and wraps round to 0.3 s, with
    // at most 0.05 s of release after that. It must be loud up to 0.25 s and gone by 0.4 s.
    EXPECT_GT(peak_between(0.0, 0.25), 10000) << "the wrapped tail";
    EXPECT_LT(peak_between(0.4, 0.75), 100) << "silence between the tail and the next start";
    // Begins a little after 0.8 s, when the attack of 0.01 s is over and the note has its full
    // level.
    EXPECT_GT(peak_between(0.85, 1.0), 10000);
}
