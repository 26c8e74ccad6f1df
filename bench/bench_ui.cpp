// One UI frame: 300 animated objects and 40 running transitions, updated and turned into draw calls
// for a renderer that does nothing (the CPU side of a frame; the budget is 2 ms at 1080 × 1920).
#include <benchmark/benchmark.h>
#include "build_paths.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "engine/log.h"
#include "toolkit/GGraph.h"
#include "toolkit/GImage.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTextField.h"
#include "toolkit/GTween.h"
#include "toolkit/TextLayout.h"
#include "toolkit/Transition.h"
#include "toolkit/UIPackage.h"

namespace {

using namespace pebblix;
using namespace pebblix::toolkit;

// Accepts every draw call and produces no pixels, so the timings below hold only the toolkit's own
// work. Texture handles come from a counter, and FillRect and textured Draw calls are tallied in
// `calls`.
class NullRenderer final : public engine::Renderer {
  public:
    int width() const override { return 1080; }
    int height() const override { return 1920; }
    engine::TextureId CreateTexture(int, int, std::span<const uint8_t>) override { return ++next_; }
    engine::TextureId LoadTexture(std::span<const uint8_t>, std::string_view) override { return ++next_; }
    void DestroyTexture(engine::TextureId) override {}
    // The same 64 × 64 as the width and height in the PNG header that BM_UiFrame serves for the
    // panel image.
    engine::TextureSize SizeOf(engine::TextureId) const override { return {64, 64}; }
    void Begin(engine::Color) override {}
    void SetClip(const engine::Rect*) override {}
    void FillRect(const engine::Rect&, engine::Color) override { ++calls; }
    // The comparison adds 1 or 0, so a sprite with texture 0 is not counted.
    void Draw(const engine::Sprite& s) override { calls += s.texture != 0; }
    void End() override {}
    bool SavePng(const std::string&) override { return false; }
    bool ReadPixels(std::vector<uint8_t>&) override { return false; }
    long calls = 0;

  private:
    // Incremented before use: the first handle is 1, and 0 stays free to mean "no texture" in
    // Draw.
    engine::TextureId next_ = 0;
};

class NullText final : public engine::TextRenderer {
  public:
    explicit NullText(engine::Renderer& r) : r_(r) {}
    // Stands in for font measuring with plain arithmetic: half of sizePx for each codepoint.
    // "Level 1" at sizePx 26 gives 7 * 26 / 2 = 91 wide and 31 high. Multiplying before halving
    // rounds only once for odd sizes.
    engine::TextureSize Measure(std::string_view s, const engine::TextStyle& st) override {
        return {static_cast<int>(CodepointCount(s)) * st.sizePx / 2, st.sizePx + 5};
    }
    // Each call takes a fresh handle from the renderer, with an empty span as pixels because
    // CreateTexture ignores them.
    engine::TextImage Render(std::string_view s, const engine::TextStyle& st) override {
        const auto m = Measure(s, st);
        return {r_.CreateTexture(m.w, m.h, {}), m.w, m.h, st.sizePx};
    }
    int LineHeight(int sizePx, bool) override { return sizePx + 5; }
    bool IsRightToLeft(std::string_view) override { return false; }

  private:
    // Not owned, so the renderer must outlive this object; the benchmarks declare it first for
    // that reason.
    engine::Renderer& r_;
};

void BM_UiFrame(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    NullRenderer renderer;
    NullText text(renderer);
    // A package with one nine-slice image, in memory.
    static const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0,
                                             0,    13,  'I', 'H', 'D',  'R',  0,    0,    0, 64,
                                             0,    0,   0,   64,  8,    6,    0,    0,    0};
    UIServices services;
    services.renderer = &renderer;
    services.text = &text;
    // Serves the package from memory, so no disk access gets into the run. Any other path yields
    // nullopt.
    services.readFile = [](std::string_view p) -> std::optional<std::vector<uint8_t>> {
        if (p == "UI/Bench/package.xml") {
            const std::string x =
                "<package name='Bench'><image name='panel' file='p.png' nine='16,16,16,16'/></package>";
            return std::vector<uint8_t>(x.begin(), x.end());
        }
        // `png` is static, so the lambda can name it without a capture. The bytes end inside the
        // header chunk, which is enough here because LoadTexture ignores its input.
        if (p == "UI/Bench/p.png") return png;
        return std::nullopt;
    };
    // AddPackage is given only a name, and the root is the one object handed the services, so the
    // root is built first.
    auto root = std::make_shared<GRoot>(services);
    root->SetContentScaleFactor(640, 1136);
    UIPackage::AddPackage("Bench");
    auto panelItem = UIPackage::GetItemByURL("ui://Bench/panel");

    // 40 panels, each with a looping transition over its children; 300 objects animated in all.
    int animated = 0;
    for (int p = 0; p < 40; ++p) {
        auto panel = std::make_shared<GComponent>();
        // Five columns by eight rows: p = 7 lands in column 2, row 1, at (240, 135). The last
        // panel ends at (590, 1070), inside the 640 × 1136 set above.
        panel->SetXY(static_cast<float>((p % 5) * 120), static_cast<float>((p / 5) * 135));
        panel->SetSize(110, 125);
        panel->SetClipping(p % 2 == 0);
        root->AddChild(panel);
        auto bg = std::make_shared<GImage>();
        // The child names must match the strings in `targets` below, which is how the transition
        // items refer to them.
        bg->SetName("bg");
        bg->SetItem(panelItem);
        bg->SetSize(110, 125);
        panel->AddChild(bg);
        auto label = std::make_shared<GTextField>();
        label->SetName("label");
        label->SetText("Level " + std::to_string(p + 1));
        label->SetXY(10, 90);
        panel->AddChild(label);
        auto dot = std::make_shared<GGraph>();
        dot->SetName("dot");
        dot->DrawRoundRect(30, 30, {255, 200, 0, 255}, 8);
        // Centred, so the rotation item turns the dot about its middle.
        dot->SetPivot(0.5f, 0.5f);
        panel->AddChild(dot);
        Transition& t = panel->AddTransition("idle");
        const char* targets[] = {"bg", "label", "dot"};
        for (int k = 0; k < 3; ++k) {
            TransitionItem it;
            it.target = targets[k];
            // 0.8, 0.9 and 1.0 s, so the three items end at different moments.
            it.duration = 0.8f + 0.1f * k;
            it.ease = EaseType::SineInOut;
            if (k == 0) {
                it.type = TransitionItemType::Alpha;
                it.from = {{1, 0, 0, 0}};
                it.to = {0.7f};
            } else if (k == 1) {
                it.type = TransitionItemType::XY;
                // Starts at the label's own position set above; change the two together.
                it.from = {{10, 90, 0, 0}};
                it.to = {20, 95};
            } else {
                it.type = TransitionItemType::Rotation;
                it.from = {{0, 0, 0, 0}};
                // A full turn ends in the pose it began with, so the loop shows no jump.
                it.to = {360};
            }
            t.AddItem(it);
            // Three per panel gives 120 here, leaving 180 for the loop below.
            ++animated;
        }
        t.Play({}, -1);
    }
    // The rest: free-floating images with tweens that never end.
    while (animated < 300) {
        auto img = std::make_shared<GImage>();
        img->SetItem(panelItem);
        img->SetSize(48, 48);
        // Scatters the images repeatably without a random generator: animated = 120 gives (4440 %
        // 600, 6360 % 1100) = (240, 860).
        img->SetXY(static_cast<float>((animated * 37) % 600), static_cast<float>((animated * 53) % 1100));
        root->AddChild(img);
        // Durations run from 1.0 to 1.6 s, which keeps the moves out of step. Each image carries
        // two tweens but counts as one animated object.
        img->TweenMove({img->x() + 20, img->y() + 30}, 1.f + (animated % 7) * 0.1f).SetRepeat(-1, true);
        img->TweenScale({1.2f, 1.2f}, 0.7f).SetRepeat(-1, true);
        ++animated;
    }
    for (int i = 0; i < 5; ++i) {  // warm the caches (textures, text images)
        root->Update(1.0 / 60);
        root->DrawTree(renderer);
    }
    for (auto _ : state) {
        // A fixed step, not the elapsed time, so the animation advances equally per iteration on
        // any machine.
        root->Update(1.0 / 60);
        root->DrawTree(renderer);
    }
    // Must be read before the root is released; it describes the last frame, not a total.
    state.counters["draw_calls"] = static_cast<double>(root->lastDrawCalls());
    state.counters["objects_animated"] = animated;
    // The tweens repeat without end, so they have to be killed explicitly. The tree goes next,
    // then the packages, all while the renderer and text objects still exist.
    GTween::KillAll();
    root.reset();
    UIPackage::RemoveAllPackages();
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

// Wrapping and ordering one tip text of the ten languages into a 280 px box, as a text field does
// when its text or size changes (measuring is free here: the layout rules alone).
void BM_WrapTipText(benchmark::State& state) {
    NullRenderer renderer;
    NullText text(renderer);
    const char* const tips[] = {
        "There is no mail app available on your phone",
        "你的手机上没有可用的邮件应用",
        "你的手機上沒有可用的郵件 App",
        "На телефоне нет почтового приложения",
        "Aucune application de messagerie n'est disponible sur ton téléphone",
        "No hay ninguna app de correo disponible en tu teléfono",
        "利用できるメールアプリがありません",
        "لا يوجد تطبيق بريد متاح على هاتفك [b]Pebblix[/b] (12)",
        "휴대폰에 사용할 수 있는 메일 앱이 없어요",
        "Não há nenhum app de e-mail disponível no seu celular",
    };
    TextFormat fmt;
    fmt.size = 26;
    std::vector<std::vector<TextRun>> runs;
    // Markup is parsed once, outside the timed loop.
    for (const char* t : tips) runs.push_back(ParseRichText(t, fmt));
    size_t lines = 0;
    // One iteration lays out all the tips. At sizePx 26 NullText charges 13 px per codepoint, so
    // 21 of them (273 px) fit into 280.
    for (auto _ : state)
        for (const auto& r : runs) lines += LayoutText(r, fmt, 280, 280, false, 1, &text).lines.size();
    // Keeps the line total observable, so the compiler can't drop the layout work.
    benchmark::DoNotOptimize(lines);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * std::size(tips)));
}
BENCHMARK(BM_WrapTipText)->Unit(benchmark::kMicrosecond);

// Building a shipped window from its component file (parse done once per package; this is the tree, the
// attribute reading and its unknown-key ledger), as the game does every time the window opens.
void BM_BuildWindow(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    NullRenderer renderer;
    NullText text(renderer);
    UIServices services;
    services.renderer = &renderer;
    services.text = &text;
    services.readFile = [](std::string_view p) -> std::optional<std::vector<uint8_t>> {
        // The generated assets are tried first, and the first file that opens wins. An empty file
        // returns an empty vector, not nullopt.
        for (const char* root : {PEBBLIX_GEN_ASSETS, PEBBLIX_SOURCE_ASSETS}) {
            std::ifstream in(std::string(root) + "/" + std::string(p), std::ios::binary);
            if (in) return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
        }
        return std::nullopt;
    };
    auto root = std::make_shared<GRoot>(services);
    for (const char* pkg : {"UtilsPkg", "Game"}) UIPackage::AddPackage(pkg);
    const char* window = state.range(0) == 0 ? "ShopWnd" : "MainWnd";
    // The result is a temporary that ends with the statement, so letting it go is timed along with
    // building it.
    for (auto _ : state) benchmark::DoNotOptimize(UIPackage::CreateObject("Game", window));
    state.SetLabel(window);
    root.reset();
    UIPackage::RemoveAllPackages();
}
BENCHMARK(BM_BuildWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
