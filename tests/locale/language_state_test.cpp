/*
 * Checks how the game picks, saves and applies its language. A known saved choice wins, then a
 * known system language, then English, and only an explicit pick is written. The fixture tests
 * feed these values from memory, while the later ones start a real headless app on a temporary
 * data directory. The language state and the text tables outlive a single test, so the app tests
 * reset them before they start.
 */
#include <gtest/gtest.h>
#include "build_paths.h"

#include <filesystem>
#include <random>

#include "LocaleTestUtil.h"
#include "data/LgeLib.h"
#include "data/Localization.h"
#include "data/MutilLge.h"
#include "data/PrefsCacheMgr.h"
#include "engine/app.h"

namespace pebblix::test {
namespace {

TEST(LanguageCodes, TheTenCodesAndTheirIndices) {
    // The order matters: a code's position in this list is the index that the lookups must return.
    const char* expected[] = {"English", "ChineseSimplified", "ChineseTraditional", "Russian",
                              "French",  "Spanish",           "Japanese",           "Arabic",
                              "Korean",  "Portuguese"};
    for (int i = 0; i < kLanguageCount; ++i) {
        EXPECT_EQ(kLanguageCodes[i], expected[i]);
        EXPECT_EQ(LanguageIndexOf(expected[i]), i);
        EXPECT_EQ(LgeLib::LgeIndex[expected[i]], i);
        EXPECT_EQ(MutilLge::LocalePath(expected[i]), std::string("cfg/locales/") + expected[i]);
    }
    // Codes match exactly, so another case or a trailing space makes them unknown. LanguageIndexOf
    // reports that as -1, while LgeIndex falls back to 0, the index of English.
    for (std::string_view other : {"", "german", "German", "english", "Chinese", "Unknown", "English "}) {
        EXPECT_EQ(LanguageIndexOf(other), -1) << other;
        EXPECT_EQ(LgeLib::LgeIndex[other], 0) << other;  // still a valid flag
    }
}

class LanguageStateTest : public LocaleFixture {};

TEST_F(LanguageStateTest, ChosenFromTheSystemUntilThePlayerPicks) {
    struct Case {
        std::string savedValue, systemLanguage, expected;
    } cases[] = {
        {"", "Korean", "Korean"},  // first start on a Korean phone
        {"", "ChineseTraditional", "ChineseTraditional"},
        {"", "German", "English"},  // outside the ten
        {"", "Unknown", "English"},
        {"", "", "English"},
        {"French", "Korean", "French"},  // the player's pick wins over the system
        {"Arabic", "German", "Arabic"},
    };
    for (const Case& c : cases) {
        // The backend set up by the fixture reads these members on each call, so new values take
        // effect without setting it again.
        saved = c.savedValue;
        system = c.systemLanguage;
        saves = 0;
        EXPECT_EQ(LanguageState::Instance().GetLanguage(), c.expected)
            << c.savedValue << "/" << c.systemLanguage;
        EXPECT_EQ(CurrentLanguage(), c.expected);
        EXPECT_EQ(saved, c.savedValue);  // a fallback is never written
        EXPECT_EQ(saves, 0);
    }
}

TEST_F(LanguageStateTest, SetLanguageSavesAndRefusesUnknownCodes) {
    // Differs from the pick below, so a result of Russian can only come from the saved choice.
    system = "Korean";
    LanguageState::Instance().SetLanguage("Russian");
    EXPECT_EQ(saved, "Russian");
    EXPECT_EQ(LanguageState::Instance().GetLanguage(), "Russian");

    LocaleLog errors;
    LanguageState::Instance().SetLanguage("German");
    LanguageState::Instance().SetLanguage("");
    EXPECT_EQ(saved, "Russian");
    // The one save is the Russian pick; a refused code must not reach the backend at all.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(LanguageState::Instance().GetLanguage(), "Russian");
    EXPECT_EQ(errors.Count("unknown language"), 2u);
}

TEST_F(LanguageStateTest, ADamagedSavedValueFallsBackToTheSystemAndIsLoggedOnce) {
    saved = "Klingon";
    system = "Japanese";
    LocaleLog errors;
    // Asks three times to show that the answer stays the same while the error is logged only once.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(LanguageState::Instance().GetLanguage(), "Japanese");
    EXPECT_EQ(errors.Count("Klingon"), 1u);
    EXPECT_EQ(saved, "Klingon");  // left for the player's next pick to replace
}

// A fresh data directory, removed at the end.
class TempDataDir {
  public:
    TempDataDir() {
        // The random part keeps test runs at the same time from sharing a directory.
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("pebblix-locale-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDataDir() {
        // With an error code remove_all reports a failure instead of throwing, which must not
        // happen in a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string str() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

engine::AppOptions HeadlessOptions(const std::string& dataDir) {
    engine::AppOptions o;
    o.headless = true;
    o.assetRoots = {PEBBLIX_SOURCE_ASSETS};
    o.dataDir = dataDir;
    return o;
}

// The built-in texts come through the app's resources on first use; without the file the names stand in.
TEST(BuiltInTextsInTheApp, ReadFromTheAssetsOnFirstUseOrTheirNamesWhenTheFileIsMissing) {
    engine::Log::SetQuiet(true);
    LanguageState::Instance().SetBackend({});
    // Texts loaded by an earlier test would otherwise answer, and the file would never be read
    // here.
    LgeLib::Reset();
    {
        // Declared before the app, so the app is destroyed first and its directory is removed
        // after it.
        TempDataDir dir;
        engine::App app(HeadlessOptions(dir.str()));
        EXPECT_EQ(LgeLib::Best["Korean"], "최고 점수");
    }
    LgeLib::Reset();
    {
        TempDataDir dir, empty;
        engine::AppOptions o = HeadlessOptions(dir.str());
        // An empty directory as the only asset root makes the text file impossible to find.
        o.assetRoots = {empty.str()};
        engine::App app(o);
        std::vector<std::string> errors;
        const int sub =
            engine::Log::Subscribe([&](const std::string& m, const std::string&, engine::LogType t) {
                if (t == engine::LogType::Error) errors.push_back(m);
            });
        EXPECT_EQ(LgeLib::Best["Korean"], "Best");
        EXPECT_EQ(LgeLib::Next.Current(), "Next");
        engine::Log::Unsubscribe(sub);
        // Compares the whole list: two lookups in a missing table may log just this one error.
        EXPECT_EQ(errors,
                  (std::vector<std::string>{"LgeLib: cfg/LgeLib.json is missing; texts show their names"}));
    }
    // Drops the failed load, so later tests do not get names in place of texts.
    LgeLib::Reset();
}

// The game's own path: the preference "lge" in the store, the device's language and the locale files of
// the asset root.
TEST(LanguageInTheApp, FirstStartFollowsTheDeviceAndAPickSurvivesARestart) {
    engine::Log::SetQuiet(true);
    LanguageState::Instance().SetBackend({});
    MutilLge::SetLoader(nullptr);
    // Outlives both apps below, which is what lets the second one find the language picked in the
    // first.
    TempDataDir dir;
    {
        engine::App app(HeadlessOptions(dir.str()));
        app.mutableDevice().systemLanguage = "Korean";
        EXPECT_EQ(CurrentLanguage(), "Korean");
        // Following the device must not store anything, or a later change of its language would be
        // ignored.
        EXPECT_FALSE(app.store().HasKey("lge"));
        EXPECT_EQ(MutilLge::GetValue("LABEL_CLAIM"), "받기");
        EXPECT_EQ(LgeLib::Best.Current(), "최고 점수");

        LanguageState::Instance().SetLanguage("French");
        EXPECT_EQ(PrefsCacheMgr::GetString("lge"), "French");
        // The texts follow the new language without a reload by the caller.
        EXPECT_EQ(MutilLge::GetValue("LABEL_CLAIM"), "Récupérer");
        EXPECT_EQ(MutilLge::KEY(), "French");
    }
    {
        engine::App app(HeadlessOptions(dir.str()));
        // German is not supported and would lead to English, so French here can only come from the
        // store.
        app.mutableDevice().systemLanguage = "German";
        EXPECT_EQ(CurrentLanguage(), "French");
    }
    {
        TempDataDir other;
        engine::App app(HeadlessOptions(other.str()));
        app.mutableDevice().systemLanguage = "German";
        EXPECT_EQ(CurrentLanguage(), "English");  // nothing left over from the other data directory
        EXPECT_EQ(MutilLge::GetValue("LABEL_CLAIM"), "Claim");
        EXPECT_FALSE(app.store().HasKey("lge"));
    }
    MutilLge::Reload();
}

}  // namespace
}  // namespace pebblix::test
