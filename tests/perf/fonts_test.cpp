// The game's own fonts (the system's Noto fonts cut down at build time to the game's texts) draw
// every text of every language exactly as the full fonts do, and the game draws its texts on a
// machine without any fonts of its own.
#include <gtest/gtest.h>
#include "build_paths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/text.h"
#include "harness/GameHarness.h"
#include "meta/MainWnd.h"

namespace pebblix {
namespace {

namespace fs = std::filesystem;
const fs::path kBundled = fs::path(PEBBLIX_GEN_ASSETS) / "fonts";

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

bool SystemHasNoto() {
    return fs::exists("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf") &&
           fs::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
}

std::unique_ptr<engine::Platform> Headless(const std::string& bundledDir) {
    engine::PlatformConfig cfg;
    cfg.width = 1400;
    cfg.height = 160;
    cfg.bundledFontDir = bundledDir;
    return engine::CreateHeadlessPlatform(cfg);
}

// The text drawn alone at the top-left of a frame, as RGBA rows (empty when nothing was made).
std::vector<uint8_t> Drawn(engine::Platform& p, const std::string& text, const engine::TextStyle& style,
                           engine::TextImage& img) {
    img = p.text().Render(text, style);
    std::vector<uint8_t> px;
    engine::Renderer& r = p.renderer();
    r.Begin(engine::Color{250, 246, 236, 255});
    engine::Sprite s;
    s.texture = img.texture;
    s.dst = engine::Rect{0, 0, static_cast<float>(img.w), static_cast<float>(img.h)};
    r.Draw(s);
    r.Invalidate();  // every text is a new picture, even when it matches the last one
    r.End();
    r.ReadPixels(px);
    if (img.texture) r.DestroyTexture(img.texture);
    return px;
}

// Every value of every locale file, as the game shows them, and the texts written in the code
// (string literals with letters beyond ASCII).
std::vector<std::pair<std::string, std::string>> LocaleTexts() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(PEBBLIX_SOURCE_DIR) / "src")) {
        if (e.path().extension() != ".cpp") continue;
        std::ifstream in(e.path());
        const std::string code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t at = code.find('"'); at != std::string::npos;) {
            const size_t end = code.find('"', at + 1);
            if (end == std::string::npos) break;
            const std::string lit = code.substr(at + 1, end - at - 1);
            if (lit.find('\n') == std::string::npos && std::any_of(lit.begin(), lit.end(), [](char c) {
                    return static_cast<unsigned char>(c) >= 0x80;
                }))
                out.emplace_back(e.path().filename().string(), lit);
            at = code.find('"', end + 1);
        }
    }
    for (const auto& e : fs::directory_iterator(fs::path(PEBBLIX_SOURCE_ASSETS) / "cfg" / "locales")) {
        std::ifstream in(e.path());
        std::string line;
        while (std::getline(in, line)) {
            const size_t eq = line.find('=');
            if (eq == std::string::npos || line.starts_with("#")) continue;
            std::string value = line.substr(eq + 1);
            if (!value.empty()) out.emplace_back(e.path().filename().string(), value);
        }
    }
    return out;
}

TEST(BundledFonts, DrawEveryLocaleTextLikeTheFullFonts) {
    if (!fs::is_directory(kBundled)) GTEST_SKIP() << "no bundled fonts (python3-fonttools missing)";
    if (!SystemHasNoto()) GTEST_SKIP() << "the system's Noto fonts are not installed to compare with";
    engine::Log::SetQuiet(true);
    auto full = Headless("");
    std::unique_ptr<engine::Platform> bundled;
    {
        const ScopedEnv none("PEBBLIX_FONT_PATH", "");  // nothing from the system
        bundled = Headless(kBundled.string());
    }
    ASSERT_TRUE(full && bundled);
    const auto texts = LocaleTexts();
    ASSERT_GT(texts.size(), 600u);
    int compared = 0;
    for (const auto& [lang, text] : texts) {
        // Han characters take the regional forms of the language.
        full->text().SetLanguageHint(lang);
        bundled->text().SetLanguageHint(lang);
        for (bool bold : {false, true}) {
            engine::TextStyle style;
            style.sizePx = 30;
            style.bold = bold;
            style.color = engine::Color{60, 40, 20, 255};
            engine::TextImage a, b;
            const auto pa = Drawn(*full, text, style, a);
            const auto pb = Drawn(*bundled, text, style, b);
            ASSERT_GT(a.w, 0) << lang << ": " << text;
            EXPECT_EQ(a.w, b.w) << lang << ": " << text;
            EXPECT_EQ(a.h, b.h) << lang << ": " << text;
            EXPECT_EQ(a.baseline, b.baseline) << lang << ": " << text;
            EXPECT_TRUE(pa == pb) << lang << (bold ? " (bold)" : "") << " looks different: " << text;
            ++compared;
        }
    }
    EXPECT_EQ(compared, static_cast<int>(texts.size()) * 2);
}

TEST(BundledFonts, PlayersTextFallsBackToTheSystemThenToTheReplacementBox) {
    if (!fs::is_directory(kBundled)) GTEST_SKIP() << "no bundled fonts (python3-fonttools missing)";
    engine::Log::SetQuiet(true);
    // Hebrew letters are in no text of the game, so not in its fonts.
    const std::string name = "שלום";
    engine::TextStyle style;
    style.sizePx = 30;
    style.color = engine::Color{0, 0, 0, 255};
    engine::TextImage boxImg, sysImg;
    std::vector<uint8_t> box;
    {
        const ScopedEnv none("PEBBLIX_FONT_PATH", "");
        auto p = Headless(kBundled.string());
        ASSERT_TRUE(p);
        box = Drawn(*p, name, style, boxImg);
        engine::TextImage blank;
        const auto nothing = Drawn(*p, " ", style, blank);
        EXPECT_GT(boxImg.w, 20) << "no replacement boxes were drawn";
        EXPECT_NE(box, nothing);
    }
    if (!fs::exists("/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf"))
        GTEST_SKIP() << "no system Hebrew font to fall back to";
    auto p = Headless(kBundled.string());
    const auto sys = Drawn(*p, name, style, sysImg);
    EXPECT_NE(sys, box) << "the system's Hebrew font was not used";
}

// The whole game on a machine with no fonts but its own looks exactly as it did with the system's
// fonts alone (the baked content without the bundled fonts).
TEST(BundledFonts, GameWithoutSystemFontsLooksAsWithTheSystemFonts) {
    if (!fs::is_directory(kBundled)) GTEST_SKIP() << "no bundled fonts (python3-fonttools missing)";
    if (!SystemHasNoto()) GTEST_SKIP() << "the system's Noto fonts are not installed to compare with";
    test::TempDir noFonts;  // the baked content, but no fonts
    for (const auto& e : fs::directory_iterator(PEBBLIX_GEN_ASSETS))
        if (e.path().filename() != "fonts")
            fs::create_directory_symlink(e.path(), noFonts.path() / e.path().filename());
    for (const char* lang : {"Russian", "Arabic", "Japanese", "ChineseTraditional"}) {
        auto shot = [&](bool own) {
            std::optional<ScopedEnv> none;
            if (own) none.emplace("PEBBLIX_FONT_PATH", "");
            GameOptions o;
            o.width = 640;
            o.height = 1136;
            o.settings.push_back("ads.demoEnabled=false");
            o.lang = lang;
            o.assetRoots = {own ? std::string(PEBBLIX_GEN_ASSETS) : noFonts.str(), PEBBLIX_SOURCE_ASSETS};
            test::GameHarness h(o);
            h.Run(4.0);
            EXPECT_TRUE(MainWnd::Exist() && MainWnd::Instance()->Wnd());
            std::vector<uint8_t> px;
            EXPECT_TRUE(h.app().renderer().ReadPixels(px));
            return px;
        };
        const auto own = shot(true);
        const auto system = shot(false);
        ASSERT_FALSE(own.empty());
        EXPECT_TRUE(own == system) << lang << ": the main window looks different with the game's own fonts";
    }
}

}  // namespace
}  // namespace pebblix
