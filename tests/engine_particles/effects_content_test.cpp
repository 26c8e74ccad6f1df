// The shipped effect files: they read cleanly, exist under the names the game plays, end in time for
// the pooled objects that release them, and stay within their particle budgets.
#include <gtest/gtest.h>
#include "build_paths.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/particles.h"

namespace pebblix::engine {
namespace {

namespace fs = std::filesystem;

// Climbs two levels from the fixtures folder, so root/tests/fixtures leads to root/assets. A
// trailing slash on the fixtures path would use up one of the two steps.
fs::path AssetRoot() {
    return fs::path(PEBBLIX_TEST_FIXTURES).parent_path().parent_path() / "assets";
}

struct Played {
    size_t peak = 0;
    double endedAt = -1;  // −1: still alive when the run stopped
};

// Steps the effect at 60 frames a second until it ends or the time is up, noting the highest
// particle count seen after an update. An unknown name returns the defaults, which look like an
// effect that never ended, so callers check the definition first. Clear() keeps one effect from
// running on into the next measurement.
Played PlayFor(ParticleSystem& ps, const std::string& name, double seconds) {
    const auto def = ps.Definition(name);
    Played out;
    if (!def) return out;
    const EffectHandle h = ps.Play(def, {320, 568}, def->referenceScale);
    double t = 0;
    while (t < seconds && ps.IsAlive(h)) {
        ps.Update(1.0 / 60);
        t += 1.0 / 60;
        out.peak = std::max(out.peak, ps.ParticleCount(h));
    }
    if (!ps.IsAlive(h)) out.endedAt = t;
    ps.Clear();
    return out;
}

// What each effect is for: the longest it may last (the owner releases it then) and its particle budget.
struct Expect {
    std::string name;
    double maxSeconds;  // 0 = loops until stopped
    size_t maxParticles;
};

// Both tests below depend on this list: one compares its length with the number of files, the
// other plays each name. It holds 8 single effects and 8 colours in two variants, 24 in all, so
// adding or removing an effect file means changing it here too.
std::vector<Expect> Shipped() {
    std::vector<Expect> list = {
        {"Effect/Bom", 1.05, 80},     {"Effect/BoxBom", 1.0, 40},    {"Effect/firework", 5, 500},
        {"effect/fire_work", 0, 400}, {"Effect/flareStar", 0, 320},  {"Effect/Min_flareStar", 0, 140},
        {"Box/star_tx", 1.0, 40},     {"Box/smallstar_tx", 1.0, 30},
    };
    // The block game's crash effects, one per colour, each with a light variant for older devices.
    for (const char* c : {"Huang", "Cheng", "ZiBao", "Lan", "Lv", "Fen", "Hong", "GuLan"}) {
        list.push_back({std::string("Effect/") + c, 1.0, 24});
        list.push_back({std::string("Effect/Min_") + c, 1.0, 12});
    }
    return list;
}

TEST(ShippedEffects, EveryFileReadsWithoutComplaintAndUsesKnownTextures) {
    const fs::path dir = AssetRoot() / "effects";
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    const std::set<std::string> textures = {"ui://UtilsPkg/soft_dot", "ui://UtilsPkg/spark",
                                            "ui://UtilsPkg/p_star", "ui://UtilsPkg/p_ring",
                                            "ui://UtilsPkg/p_square"};
    Resources res({AssetRoot().string()});
    Random rnd(1);
    ParticleSystem ps(&res, rnd);
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        // The path relative to the effects folder, with forward slashes on every platform, serves
        // as the effect's name. Here it keeps its .json ending, while the list above leaves it
        // out.
        const std::string rel = fs::relative(entry.path(), dir).generic_string();
        SCOPED_TRACE(rel);
        ASSERT_EQ(entry.path().extension(), ".json");
        ++files;
        std::vector<std::string> lines;
        Log::SetQuiet(true);
        // The callback holds a reference to `lines`, so it must be unsubscribed before the first
        // ASSERT that could leave the function and destroy the vector.
        const int sub =
            Log::Subscribe([&](const std::string& m, const std::string&, LogType) { lines.push_back(m); });
        const auto def = ps.Definition(rel);
        Log::Unsubscribe(sub);
        ASSERT_NE(def, nullptr);
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty vector.
        EXPECT_TRUE(lines.empty()) << lines.front();
        ASSERT_FALSE(def->emitters.empty());
        for (const EmitterDef& e : def->emitters) {
            EXPECT_FALSE(e.name.empty()) << "emitters are named for the people who tune them";
            EXPECT_TRUE(textures.count(e.texture)) << e.name << ": " << e.texture;
        }
    }
    // Comparing counts is enough because the next test looks up each listed name: an extra file
    // shows here, a missing one there.
    EXPECT_EQ(files, static_cast<int>(Shipped().size()))
        << "an effect nobody plays, or one missing from this list";
}

TEST(ShippedEffects, EndInTimeAndStayInBudget) {
    Resources res({AssetRoot().string()});
    Random rnd(2024);
    ParticleSystem ps(&res, rnd);
    std::map<std::string, size_t> peaks;
    for (const Expect& x : Shipped()) {
        SCOPED_TRACE(x.name);
        const auto def = ps.Definition(x.name);
        ASSERT_NE(def, nullptr);
        // A limit of 0 marks a looping effect, which is checked the other way round in the else
        // branch.
        if (x.maxSeconds > 0) {
            EXPECT_LE(def->Lifespan(), x.maxSeconds);
            const Played p = PlayFor(ps, x.name, 10);
            // Also fails for an effect still alive after 10 seconds, since endedAt is then −1.
            EXPECT_GT(p.endedAt, 0.1) << "ended by itself";
            // The end is only noticed at a frame boundary, up to 1/60 s (about 0.017) late, hence
            // the 0.02 of slack. Effect/Bom, limited to 1.05, may be seen to end by 1.07.
            EXPECT_LE(p.endedAt, x.maxSeconds + 0.02);
            EXPECT_LE(p.endedAt, def->Lifespan() + 0.02) << "Lifespan() is an upper bound";
            EXPECT_GT(p.peak, 3u);
            EXPECT_LE(p.peak, x.maxParticles);
            // Only effects that end are recorded, which covers the colour pairs compared after the
            // loop.
            peaks[x.name] = p.peak;
        } else {
            EXPECT_TRUE(std::isinf(def->Lifespan()));
            const Played p = PlayFor(ps, x.name, 8);
            EXPECT_LT(p.endedAt, 0) << "loops until its owner stops it";
            EXPECT_GT(p.peak, 3u);
            EXPECT_LE(p.peak, x.maxParticles);
        }
    }
    // The light variants for older devices really are lighter.
    for (const char* c : {"Huang", "Cheng", "ZiBao", "Lan", "Lv", "Fen", "Hong", "GuLan"})
        EXPECT_LT(peaks[std::string("Effect/Min_") + c], peaks[std::string("Effect/") + c]) << c;
}

TEST(ShippedEffects, FlyingStarLeavesARibbonAndStopsCleanly) {
    Resources res({AssetRoot().string()});
    Random rnd(9);
    ParticleSystem ps(&res, rnd);
    const EffectHandle h = ps.Play("Effect/flareStar", {100, 200}, 4.0f);
    ps.Update(1.0 / 60);
    // The baseline is taken after one update in place, before the flare has moved.
    const size_t still = ps.ParticleCount(h);
    // Half a second of flight, from (100, 200) to (550, 500), in steps of about 18 units.
    for (int i = 1; i <= 30; ++i) {
        ps.SetPosition(h, {100.0f + 15.0f * static_cast<float>(i), 200.0f + 10.0f * static_cast<float>(i)});
        ps.Update(1.0 / 60);
    }
    EXPECT_GT(ps.ParticleCount(h), still + 20) << "a flight leaves particles along its way";
    ps.Stop(h);
    // 120 updates make the two seconds allowed; the loop leaves early once the flare is gone.
    for (int i = 0; i < 120 && ps.IsAlive(h); ++i) ps.Update(1.0 / 60);
    EXPECT_FALSE(ps.IsAlive(h)) << "a stopped flare fades within two seconds";
}

}  // namespace
}  // namespace pebblix::engine
