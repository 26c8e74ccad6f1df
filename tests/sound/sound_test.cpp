/*
 * Checks how sounds are picked, started, repeated and muted, by counting one-shots on the silent
 * audio backend of a game driven by GameHarness. The fixture starts the game, and a test then
 * calls SoundManager directly or sends a Msg, steps game time and compares shots() with a reading
 * taken before. Looping and star players are checked through their own state, since they add
 * nothing to that count. Some tests swap in their own sound table or clip files; a table has to be
 * in place before its names are played, and an extra asset root before the game is built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/MainScript.h"
#include "core/Msg.h"
#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "data/SoundManager.h"
#include "data/TableBase.h"
#include "engine/app.h"
#include "engine/log.h"
#include "engine/sdl/audio_backends.h"
#include "engine/store.h"
#include "harness/GameHarness.h"

namespace pebblix {
namespace {

using test::GameHarness;

// Error lines logged while it lives.
class LogCapture {
  public:
    LogCapture() {
        // The callback holds `this`, so a capture must stay where it was built, uncopied, until
        // the destructor unsubscribes it.
        handle_ = engine::Log::Subscribe([this](const std::string& m, const std::string&, engine::LogType t) {
            // Lines of other kinds are dropped, so lines.size() is a count of errors alone.
            if (t == engine::LogType::Error) lines.push_back(m);
        });
    }
    ~LogCapture() { engine::Log::Unsubscribe(handle_); }
    int CountWith(const std::string& part) const {
        int n = 0;
        // The comparison adds 0 or 1, so a line that holds the text twice still counts once.
        for (const auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;

  private:
    int handle_ = 0;
};

// The started game and its silent audio backend.
class SoundTest : public ::testing::Test {
  protected:
    // The short run lets the start-up scripts do their work before a test looks at them. The cast
    // gives null for any other backend, which SetUp turns into a failure.
    explicit SoundTest(GameOptions options = {}) : h(std::move(options)) {
        h.Run(0.2);
        silent = dynamic_cast<engine::sdl::SilentAudio*>(&h.app().audio());
    }
    // These checks sit here and not in the constructor because a fatal ASSERT returns from its
    // function, which a constructor does not allow. When one fails, gtest skips the test body.
    void SetUp() override {
        ASSERT_TRUE(MainScript::inst() && MainScript::inst()->initialized());
        ASSERT_NE(silent, nullptr) << "headless runs use the silent backend";
    }

    // A running total, so tests take a reading first and compare the difference.
    uint64_t shots() { return h.app().audio().oneShotCount(); }
    double now() { return h.app().time().time(); }
    // Replaces the "Sound" table of the running game.
    void UseTable(const std::string& rows) {
        auto* asset = h.app().scene().Find("Sound")->GetComponent<TableAsset>();
        // Two header rows come before the data and tabs part the columns: "1\t双\talarm.ogg" is id
        // 1, name 双, clip alarm.ogg.
        asset->SetText("Id\tName\tClip\nID\tName\tURL\n" + rows);
        // Drops what was read from the old text, so that the next lookup goes to the new rows.
        SoundManager::instance().Unload();
    }
    // The percentage is written first and SetSound() then puts it in force: 50 makes a one-shot of
    // scale 1 play at 0.5.
    void SetSoundVolume(int percent) {
        MyData::Sound_ = percent;
        MyData::SetSound();
    }

    GameHarness h;
    // Points into the app owned by h and is looked up once, in the constructor. Tests that call
    // h.Restart() count through shots() instead, which asks h.app() afresh.
    engine::sdl::SilentAudio* silent = nullptr;
};

// Copy i is due i clip lengths after the call and starts on a frame, so it may be late by up to
// one frame but not early.
TEST_F(SoundTest, RepeatsFollowEachOtherOnGameTime) {
    const engine::ClipId clip = SoundManager::GetClipData("警报");
    ASSERT_NE(clip, 0u);
    const double len = h.app().audio().ClipLength(clip);
    // With a clip of hardly any length, the one-frame tolerance below would be as wide as the gap
    // it measures.
    ASSERT_GT(len, 0.05);
    const double frame = h.app().options().fixedStep;

    const uint64_t before = shots();
    const double start = now();
    SoundManager::PlayClip("警报", 4);
    // The first copy starts inside PlayClip, before any frame has run, so its time is noted here
    // and not in the loop.
    std::vector<double> at = {now()};
    EXPECT_EQ(shots(), before + 1) << "the first copy starts at once";

    uint64_t seen = shots();
    // The fourth copy is due at 3 lengths. Running on to 6 leaves room for a wrong fifth or sixth
    // to show up.
    while (now() < start + 6 * len) {
        h.Frames(1);
        // Notes one time per copy, even if two were to start within the same frame.
        for (; seen < shots(); ++seen) at.push_back(now());
    }
    ASSERT_EQ(at.size(), 4u) << "four copies in all, none after the last";
    for (size_t i = 0; i < at.size(); ++i) {
        SCOPED_TRACE(i);
        // For a 1 s clip and a frame of 0.02 s, copy 2 has to start between 2.0 and 2.02 s, give
        // or take a millisecond for rounding.
        EXPECT_GE(at[i] - start, i * len - 1e-3);
        EXPECT_LE(at[i] - start, i * len + frame + 1e-3);
    }
}

TEST_F(SoundTest, CountsBelowTwoPlayOnce) {
    const engine::ClipId clip = SoundManager::GetClipData("通用按钮");
    ASSERT_NE(clip, 0u);
    const double len = h.app().audio().ClipLength(clip);
    struct Case {
        int num;
        uint64_t plays;
    };
    for (const Case c : {Case{-3, 1}, Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 3}}) {
        SCOPED_TRACE(c.num);
        const uint64_t before = shots();
        SoundManager::PlayClip("通用按钮", c.num);
        // Waits past the last copy that is wanted: for 3 the copies start at 0, 1 and 2 lengths,
        // and the run of 5 lengths would also catch a fourth.
        h.Run(len * (c.num + 2) + 0.1);
        EXPECT_EQ(shots() - before, c.plays);
    }
}

TEST_F(SoundTest, RepeatsTakeTheVolumeInForceWhenTheyStart) {
    const engine::ClipId clip = SoundManager::GetClipData("警报");
    const double len = h.app().audio().ClipLength(clip);
    const uint64_t before = shots();
    SoundManager::PlayClip("警报", 4);
    // The first copy has already been counted by now. The other three are due at 1, 2 and 3
    // lengths, all inside the run below, and must each find the volume at 0.
    SetSoundVolume(0);
    h.Run(len * 5);
    EXPECT_EQ(shots() - before, 1u) << "the copies after the volume went to 0 must be silent";
}

TEST_F(SoundTest, OneShotsPlayAtTheEffectVolume) {
    struct Case {
        int percent;
        float scale;
        float expected;  // < 0: nothing plays
    };
    // The expected volume is percent / 100 x scale, held to at most 1: 80 x 0.5 gives 0.4, while
    // 100 x 2 would give 2 and is cut to 1. A zero volume, a zero scale and a NaN scale start
    // nothing at all.
    for (const Case c : {Case{50, 1, 0.5f}, Case{80, 1, 0.8f}, Case{80, 0.5f, 0.4f}, Case{100, 2, 1.0f},
                         Case{0, 1, -1}, Case{60, 0, -1}, Case{60, NAN, -1}}) {
        SCOPED_TRACE(std::to_string(c.percent) + " x " + std::to_string(c.scale));
        SetSoundVolume(c.percent);
        const uint64_t before = shots();
        SoundManager::PlayClip("获得金币", 1, c.scale);
        if (c.expected < 0) {
            EXPECT_EQ(shots(), before);
        } else {
            // Fatal on purpose: without a new shot, the volume read next would be that of an
            // earlier case.
            ASSERT_EQ(shots(), before + 1);
            EXPECT_FLOAT_EQ(silent->lastOneShotVolume(), c.expected);
        }
    }
}

TEST_F(SoundTest, FirstRowOfANameWins) {
    UseTable(
        "1\t双\talarm.ogg\n"
        "2\t双\tbutton.ogg\n"
        "3\t缺\tnot_there.ogg\n"
        "4\t缺\tbutton.ogg\n");
    const engine::ClipId clip = SoundManager::GetClipData("双");
    ASSERT_NE(clip, 0u);
    const auto& rows = *SoundManager::GetDatas();
    // Clips are loaded on demand, and the id is kept in the row that was asked for. Row 1 still
    // holding 0 shows that the search ended at the first match.
    EXPECT_EQ(rows[0].Clip_, clip);
    EXPECT_EQ(rows[1].Clip_, 0u) << "the second row must not even be loaded";
    EXPECT_EQ(SoundManager::GetClipData("双"), clip) << "kept after the first load";

    // The first row decides even when its clip is missing.
    const uint64_t before = shots();
    // The second row of this name points to a clip that exists, so falling through to it would be
    // heard as a shot.
    SoundManager::PlayClip("缺", 1);
    EXPECT_EQ(SoundManager::GetClipData("缺"), 0u);
    EXPECT_EQ(shots(), before);
}

TEST_F(SoundTest, UnknownNamesAndMissingClipsAreSaidOnceAndSilent) {
    // Three rows that cannot play, for different reasons: a file that is not there, an empty clip
    // name, and a path that climbs out of the sound folder. The fourth row is good and shows that
    // the failures do not spread.
    UseTable("1\t缺\tnot_there.ogg\n2\t空\t\n3\t外\t../config.json\n4\t按钮\tbutton.ogg\n");
    LogCapture log;
    const uint64_t before = shots();
    // Each round asks for the unknown name by three routes: a direct call, a message and a loop.
    // All of them share one error line, so three rounds over four bad names leave four lines.
    for (int i = 0; i < 3; ++i) {
        SoundManager::PlayClip("没有这个声音", 1);
        SoundManager::PlayClip("缺", 2);
        SoundManager::PlayClip("空", 1);
        SoundManager::PlayClip("外", 1);
        Msg::Send(MsgID::PlayClipSound, std::string_view("没有这个声音"));
        SoundManager::PlayClipLoop("没有这个声音");
    }
    // One of the calls asked for two copies, so time has to pass before a late repeat can be ruled
    // out.
    h.Run(1);
    EXPECT_EQ(shots(), before);
    EXPECT_EQ(log.CountWith("没有这个声音"), 1);
    EXPECT_EQ(log.CountWith("缺"), 1);
    EXPECT_EQ(log.CountWith("not_there.ogg"), 1) << "the line names the file";
    EXPECT_EQ(log.CountWith("空"), 1);
    EXPECT_EQ(log.CountWith("外"), 1);
    EXPECT_EQ(log.lines.size(), 4u);

    SoundManager::PlayClip("按钮", 1);
    EXPECT_EQ(shots(), before + 1) << "other sounds still play";
}

// A first asset root of its own, so a test can add and spoil clip files while the game runs.
GameOptions WithExtraRoot(const std::filesystem::path& root) {
    GameOptions o;
    o.assetRoots = {root.string()};
    // The default roots follow the extra one, so the game still finds its own assets.
    for (const auto& r : Game::DefaultAssetRoots()) o.assetRoots.push_back(r);
    return o;
}

// Made before the game, which reads its roots at start.
struct ExtraRoot {
    test::TempDir root_;
};

// The order of the bases matters: C++ builds them left to right, so root_ exists when its path is
// handed to SoundTest, and it is destroyed only after the game is gone.
class SoundFilesTest : public ExtraRoot, public SoundTest {
  protected:
    SoundFilesTest() : SoundTest(WithExtraRoot(root_.path())) {}
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // when this returns. An empty vector still leaves a file of zero bytes.
    void Write(const std::string& name, const std::vector<char>& bytes) {
        std::filesystem::create_directories(root_.path() / "Sound");
        std::ofstream(root_.path() / "Sound" / name, std::ios::binary).write(bytes.data(), bytes.size());
    }
    // A file that cannot be opened gives an empty vector and no error, so callers check the size
    // before they use the bytes.
    std::vector<char> Read(const std::string& relPath) {
        std::ifstream in(h.app().resources().FullPath(relPath), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(SoundFilesTest, AMissingClipIsLookedForAgainLater) {
    UseTable("1\t迟到\tlate.ogg\n");
    LogCapture log;
    const uint64_t before = shots();
    SoundManager::PlayClip("迟到", 1);
    EXPECT_EQ(shots(), before);

    const std::vector<char> clip = Read("Sound/button.ogg");
    ASSERT_FALSE(clip.empty());
    // The name has just failed to load. Had that failure been kept as the final answer, the next
    // call would stay silent.
    Write("late.ogg", clip);
    SoundManager::PlayClip("迟到", 1);
    EXPECT_EQ(shots(), before + 1);
    // The one line comes from the first try; the call that succeeds adds none.
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(SoundFilesTest, AClipThatIsNotAudioOrACorruptOggIsSaidOnceAndTheOthersPlay) {
    const std::vector<char> good = Read("Sound/button.ogg");
    ASSERT_GT(good.size(), 200u);
    ASSERT_EQ(std::string(good.begin(), good.begin() + 4), "OggS");
    // Cut after the first page: the codec's identification header and nothing else.
    const size_t firstPage = 27 + static_cast<unsigned char>(good[26]) + 30;
    std::vector<char> spoiled = good;
    // The codebooks (the third header) written over: the headers no longer decode.
    std::fill(spoiled.begin() + static_cast<std::ptrdiff_t>(firstPage) + 120, spoiled.begin() + 600, '\x5a');
    const struct {
        const char* file;
        std::vector<char> bytes;
    } cases[] = {
        {"text.ogg", {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'}},
        {"cut.ogg", std::vector<char>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(firstPage))},
        {"spoiled.ogg", spoiled},
        {"empty.ogg", {}},
    };
    std::string table;
    int id = 1;
    for (const auto& c : cases) {
        Write(c.file, c.bytes);
        // The file name doubles as the sound's name, giving rows like "1\ttext.ogg\ttext.ogg", so
        // one string serves to play the clip and to find it in the error line.
        table += std::to_string(id++) + "\t" + c.file + "\t" + c.file + "\n";
    }
    table += std::to_string(id) + "\t按钮\tbutton.ogg\n";
    UseTable(table);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A new capture for each file, so the single line expected below belongs to this file and
        // not to the one before.
        LogCapture log;
        const uint64_t before = shots();
        for (int i = 0; i < 3; ++i) SoundManager::PlayClip(c.file, 1);
        EXPECT_EQ(shots(), before);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(c.file), std::string::npos) << log.lines[0];
    }
    const uint64_t before = shots();
    SoundManager::PlayClip("按钮", 1);
    EXPECT_EQ(shots(), before + 1) << "the good clips still play";
}

TEST_F(SoundTest, LoopPlayersIgnoreTheEffectVolume) {
    SetSoundVolume(0);
    const uint64_t before = shots();
    SoundManager::PlayClip("通用按钮", 1);
    EXPECT_EQ(shots(), before) << "effects are silent at volume 0";

    SoundManager::PlayClipLoop("旋转");
    SoundPlayer* loop = SoundManager::FindClipLoop("旋转");
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(h.app().scene().Find("旋转"), &loop->gameObject()) << "the player's object bears the name";
    EXPECT_EQ(loop->clip(), SoundManager::GetClipData("旋转"));
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_TRUE(loop->loop());
    // The effect volume is 0 at this point and the loop is still at full volume. What does mute a
    // loop is the on/off switch, as MessagesPlayAndSwitchTheSound shows.
    EXPECT_FLOAT_EQ(loop->volume(), 1.0f);

    SetSoundVolume(30);
    EXPECT_FLOAT_EQ(loop->volume(), 1.0f);
    h.Run(0.5);
    // Asking again while the loop is running must reuse the player; a second one would lay the
    // same sound over itself.
    SoundManager::PlayClipLoop("旋转");
    EXPECT_EQ(SoundManager::FindClipLoop("旋转"), loop) << "one player per name";
    EXPECT_TRUE(loop->isPlaying());

    SoundManager::StopClipLoop("旋转");
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_EQ(shots(), before) << "a looping player is no one-shot";
}

TEST_F(SoundTest, StoppingBeforeAnyStartMakesAStoppedPlayer) {
    EXPECT_EQ(SoundManager::FindClipLoop("旋转"), nullptr);
    // Stopping creates the player complete with clip and loop flag but not running, so a later
    // PlayClipLoop only has to start it.
    SoundManager::StopClipLoop("旋转");
    SoundPlayer* loop = SoundManager::FindClipLoop("旋转");
    ASSERT_NE(loop, nullptr);
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_TRUE(loop->loop());
    EXPECT_NE(loop->clip(), 0u);
    SoundManager::PlayClipLoop("旋转");
    EXPECT_TRUE(loop->isPlaying());
}

TEST_F(SoundTest, OtherObjectsAreNotTakenForPlayers) {
    // The music's clip and volume are noted first, to prove afterwards that none of the calls
    // below took over its source.
    engine::AudioSource* music = MainScript::inst()->Source_;
    const engine::ClipId tune = music->clip();
    const float volume = music->volume();
    LogCapture log;
    for (const char* name : {"main", "Sound"}) {
        SoundManager::StopClipLoop(name);
        SoundManager::PlayClipLoop(name);
        EXPECT_EQ(SoundManager::FindClipLoop(name), nullptr);
    }
    EXPECT_EQ(SoundManager::PlayStarCollent("main"), nullptr);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(music->clip(), tune);
    EXPECT_FLOAT_EQ(music->volume(), volume);
    // Seven calls are made with the two names, yet each name is reported a single time.
    EXPECT_EQ(log.lines.size(), 2u) << "once per name";
}

TEST_F(SoundTest, StarCollectPlayerIsSharedAndFollowsTheEffectVolume) {
    SoundPlayer* star = SoundManager::PlayStarCollent("星星收获");
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->clip(), SoundManager::GetClipData("星星收获"));
    EXPECT_FALSE(star->isPlaying()) << "the caller plays it";
    EXPECT_FLOAT_EQ(star->volume(), 0.5f);
    EXPECT_EQ(SoundManager::PlayStarCollent("星星收获"), star);
    SetSoundVolume(20);
    EXPECT_FLOAT_EQ(star->volume(), 0.2f);
    // Off puts the player at 0 but keeps the chosen 20 percent, so switching on again brings back
    // 0.2 and not full volume.
    Msg::Send(MsgID::SwitchSoundStatus, 0);
    EXPECT_FLOAT_EQ(star->volume(), 0.0f);
    Msg::Send(MsgID::SwitchSoundStatus, 100);
    EXPECT_FLOAT_EQ(star->volume(), 0.2f);
}

TEST_F(SoundTest, MessagesPlayAndSwitchTheSound) {
    const uint64_t before = shots();
    IMsgRst* r = Msg::Send(MsgID::PlayClipSound, std::string_view("获得金币"));
    ASSERT_NE(r, nullptr);
    // The result says that the argument was a name, not that anything was heard: an unknown name
    // also gives 1, while a number gives 0.
    EXPECT_EQ(r->I(), 1);
    EXPECT_EQ(shots(), before + 1);
    r = Msg::Send(MsgID::PlayClipSound, std::string_view("没有这个声音"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->I(), 1);
    r = Msg::Send(MsgID::PlayClipSound, 5);  // not a name
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->I(), 0);

    r = Msg::Send(MsgID::GetSoundStatus);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->I(), 100) << "on by default";

    SoundManager::PlayClipLoop("旋转");
    SoundPlayer* loop = SoundManager::FindClipLoop("旋转");
    ASSERT_NE(loop, nullptr);
    struct Case {
        int sent, status;
    };
    // In these cases only 100 reads back as on; 50 and -1 read back as 0. Both are sent while the
    // sound is on, so each has to bring about the change itself.
    for (const Case c : {Case{0, 0}, Case{100, 100}, Case{50, 0}, Case{100, 100}, Case{-1, 0}}) {
        SCOPED_TRACE(c.sent);
        r = Msg::Send(MsgID::SwitchSoundStatus, c.sent);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->I(), 1);
        r = Msg::Send(MsgID::GetSoundStatus);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->I(), c.status);

        const uint64_t n = shots();
        Msg::Send(MsgID::PlayClipSound, std::string_view("获得金币"));
        EXPECT_EQ(shots() - n, c.status ? 1u : 0u);
        EXPECT_TRUE(loop->isPlaying()) << "switching keeps the loop's place";
        // The loop is muted through its volume and goes on running, so it is heard again without a
        // new start.
        EXPECT_FLOAT_EQ(loop->volume(), c.status ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(MainScript::inst()->Source_->volume(), 0.4f) << "music has its own volume";
    }
}

TEST_F(SoundTest, SwitchIsStoredAcrossRestarts) {
    Msg::Send(MsgID::SwitchSoundStatus, 0);
    // Leaves over a second of game time for the setting to reach the store before it is read.
    h.Run(1.2);
    // The fallback of -1 is neither on nor off, so a key that was not written fails the check
    // instead of passing as 0.
    EXPECT_EQ(h.app().store().GetInt("isSound", -1), 0);
    h.Restart();
    h.Run(0.2);
    IMsgRst* r = Msg::Send(MsgID::GetSoundStatus);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->I(), 0);
    const uint64_t before = shots();
    SoundManager::PlayClip("通用按钮", 1);
    SoundManager::PlayClipLoop("旋转");
    EXPECT_EQ(shots(), before);
    ASSERT_NE(SoundManager::FindClipLoop("旋转"), nullptr);
    EXPECT_FLOAT_EQ(SoundManager::FindClipLoop("旋转")->volume(), 0.0f);
}

TEST_F(SoundTest, PlayersAreMadeAfreshInTheNextRun) {
    SoundManager::PlayClipLoop("旋转");
    ASSERT_NE(SoundManager::PlayStarCollent("星星收获"), nullptr);
    h.Restart();
    h.Run(0.2);
    // Players belong to the scene of their run. One remembered across the restart would refer to
    // an object of the scene before.
    EXPECT_EQ(SoundManager::FindClipLoop("旋转"), nullptr);
    SoundManager::PlayClipLoop("旋转");
    SoundPlayer* loop = SoundManager::FindClipLoop("旋转");
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->loop());
    EXPECT_TRUE(loop->isPlaying());
    SoundPlayer* star = SoundManager::PlayStarCollent("星星收获");
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(h.app().scene().Find("星星收获"), &star->gameObject());
    EXPECT_NE(star->clip(), 0u);
}

TEST_F(SoundTest, DelayedOneShotWaitsForGameTime) {
    const engine::ClipId clip = SoundManager::GetClipData("通用按钮");
    const uint64_t before = shots();
    // Only the first of the four calls has a real delay. Zero, a negative number and NaN all count
    // as no delay, which makes the three shots expected at once.
    SoundManager::Play(0.3f, clip);
    SoundManager::Play(0, clip);
    SoundManager::Play(-1, clip);
    SoundManager::Play(NAN, clip);
    EXPECT_EQ(shots(), before + 3) << "no delay: at once";
    // At 0.25 s the 0.3 s delay is still running; the next 0.1 s takes the clock to 0.35 and lets
    // the fourth shot go.
    h.Run(0.25);
    EXPECT_EQ(shots(), before + 3);
    h.Run(0.1);
    EXPECT_EQ(shots(), before + 4);
}

}  // namespace
}  // namespace pebblix
