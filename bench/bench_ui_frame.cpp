// A busy game frame at 1080 × 1920: 300 animated UI objects (40 panels with looping transitions and
// free tweens, skins and texts of the game's own packages) and about 1000 particles on nodes under UI
// objects (ribbons behind flying stars, bursts on panels, looping fireworks), through the game's
// effect layer. BM_UiFrameWithEffects: update and the draw list into a renderer that does nothing (the
// 2 ms budget). BM_UiFrameWithEffectsRasterized: the same frame drawn by the headless software
// renderer, forced with ReadPixels. Needs the baked art: build `pebblix_assets` first.
#include <benchmark/benchmark.h>
#include "build_paths.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/log.h"
#include "toolkit/GComponent.h"
#include "toolkit/GImage.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTextField.h"
#include "toolkit/GTween.h"
#include "toolkit/Transition.h"
#include "toolkit/UIPackage.h"
#include "ui/EffectLayer.h"

namespace {

using namespace pebblix;
using namespace pebblix::toolkit;

// Animation time advances by a fixed step and not by the clock, so frame n shows the same state
// however long the frames before it took.
constexpr double kDt = 1.0 / 60;

// Draw and FillRect only count their calls, so the time measured with this renderer is that of
// updating and walking the UI and the particles, not of filling pixels.
class NullRenderer final : public engine::Renderer {
  public:
    int width() const override { return 1080; }
    int height() const override { return 1920; }
    // The counter is raised before it is returned, so the first id is 1000001 and 0 is not handed
    // out.
    engine::TextureId CreateTexture(int, int, std::span<const uint8_t>) override { return ++next_; }
    engine::TextureId LoadTexture(std::span<const uint8_t>, std::string_view) override { return ++next_; }
    void DestroyTexture(engine::TextureId) override {}
    // A fixed size for any id: this class keeps no textures, and the UI is given the app's
    // renderer as its service, not this one.
    engine::TextureSize SizeOf(engine::TextureId) const override { return {64, 64}; }
    void Begin(engine::Color) override {}
    void SetClip(const engine::Rect*) override {}
    void FillRect(const engine::Rect&, engine::Color) override { ++calls; }
    void Draw(const engine::Sprite&) override { ++calls; }
    void End() override {}
    bool SavePng(const std::string&) override { return false; }
    bool ReadPixels(std::vector<uint8_t>&) override { return false; }
    long calls = 0;

  private:
    engine::TextureId next_ = 1000000;
};

// The app (headless, for its text renderer, resources and software renderer), the UI tree and the
// effect layer, driven by hand so that nothing else of a frame is measured.
class Frame {
  public:
    // Order matters here: the app comes first because the UI services point into it, the package
    // before Build because Build looks its skins up by URL, and the warm-up last because it steps
    // what Build made.
    Frame() {
        engine::Log::SetQuiet(true);
        dir_ = std::filesystem::temp_directory_path() / "pebblix_bench_ui_frame";
        engine::AppOptions o;
        o.headless = true;
        o.width = 1080;
        o.height = 1920;
        o.seed = 5;
        o.dataDir = dir_.string();
        o.assetRoots = {PEBBLIX_GEN_ASSETS, PEBBLIX_SOURCE_ASSETS};
        app_ = std::make_unique<engine::App>(o);
        UIServices s;
        s.renderer = &app_->renderer();
        s.text = &app_->text();
        engine::Resources* res = &app_->resources();
        // The lambda holds a bare pointer to the app's resources, so app_ has to outlive root_. A
        // missing file is answered with nullopt before LoadBytes is tried.
        s.readFile = [res](std::string_view p) -> std::optional<std::vector<uint8_t>> {
            if (!res->Exists(p)) return std::nullopt;
            return res->LoadBytes(p);
        };
        root_ = std::make_shared<GRoot>(std::move(s));
        root_->SetContentScaleFactor(640, 1136);
        fx_ = &app_->scene().CreateObject("main").AddComponent<EffectLayer>();
        fx_->particles().SetTextureResolver(&EffectLayer::ResolveUiImage);
        UIPackage::AddPackage("UI/UtilsPkg");
        Build();
        // 150 steps of 1/60 s are 2.5 s of animation time.
        for (int i = 0; i < 150; ++i) Step();  // to the steady state of every effect
        // One draw outside the timed loops, so that work done only at a first draw does not fall
        // into the first measured frame.
        Draw(null_);
    }
    // Takes things down in the reverse order of their use: the particle nodes were given raw
    // pointers to UI objects, the tweens act on those objects, and the tree reads through the
    // app's services. The data directory goes last, once the app is gone, and the error code keeps
    // a failed removal from throwing out of the destructor.
    ~Frame() {
        nodes_.clear();
        GTween::KillAll();
        root_.reset();
        UIPackage::RemoveAllPackages();
        app_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Objects are moved first, then the UI tree is updated, then the effects, so particles that
    // follow a UI object see its position of this frame and not of the last one.
    void Step() {
        t_ += kDt;
        // The flying stars circle the screen; a burst that has ended starts again.
        for (size_t i = 0; i < flyers_.size(); ++i) {
            // The stars run one radian apart on the same path. With these factors x stays within
            // 70 to 530 and y within 140 to 980, inside the 640 × 1136 content area.
            const double a = t_ * 1.7 + static_cast<double>(i);
            flyers_[i]->SetXY(300 + 230 * static_cast<float>(std::cos(a)),
                              560 + 420 * static_cast<float>(std::sin(a * 0.8)));
        }
        for (ParticleNode* b : bursts_)
            if (!b->playing()) b->Play();
        root_->Update(kDt);
        fx_->Update(kDt);
    }
    // The effects go to the renderer after the whole UI tree. Leaving them out skips only their
    // drawing, since Step has already simulated them.
    void Draw(engine::Renderer& r, bool particles = true) {
        root_->DrawTree(r);
        if (particles) fx_->Draw(r);
    }
    NullRenderer& null() { return null_; }
    engine::Renderer& software() { return app_->renderer(); }
    size_t particles() const { return fx_->particles().ParticleCount(); }
    int uiCalls() const { return root_->lastDrawCalls(); }
    int animated() const { return animated_; }

  private:
    // The nodes are held by unique_ptr, so the returned reference and the pointers in bursts_ stay
    // valid when nodes_ grows. The local position has y pointing up, unlike the UI: {58, -64} is
    // the middle of a 116 × 128 panel.
    ParticleNode& AddNode(const char* effect, GObject* parent, engine::Vec2 local, float scale) {
        nodes_.push_back(std::make_unique<ParticleNode>(effect, parent));
        ParticleNode& n = *nodes_.back();
        n.SetLocalPosition(local);
        n.SetScale({scale, scale});
        n.Play();
        return n;
    }

    // Counts what it animates: 40 panels with 3 transition items each make 120, and the loop after
    // them adds 180 loose images to reach 300. Of these the first 10 are flying stars moved by
    // Step and the other 170 are tweened coins.
    void Build() {
        auto panelSkin = UIPackage::GetItemByURL("ui://UtilsPkg/panel_small");
        auto starSkin = UIPackage::GetItemByURL("ui://UtilsPkg/star");
        auto coinSkin = UIPackage::GetItemByURL("ui://UtilsPkg/coin");
        for (int p = 0; p < 40; ++p) {
            auto panel = std::make_shared<GComponent>();
            // Five columns and eight rows. Panel 7 is in column 2 of row 1, at x = 258 and y =
            // 156; the last one, 39, ends at 622 × 1100, still inside the content area.
            panel->SetXY(static_cast<float>((p % 5) * 124 + 10), static_cast<float>((p / 5) * 136 + 20));
            panel->SetSize(116, 128);
            // Half of the panels clip, so the draw list holds clip changes as well as plain
            // images. The burst panels, being multiples of four, are among the clipped ones.
            panel->SetClipping(p % 2 == 0);
            root_->AddChild(panel);
            auto bg = std::make_shared<GImage>();
            bg->SetName("bg");
            bg->SetItem(panelSkin);
            bg->SetSize(116, 128);
            panel->AddChild(bg);
            auto label = std::make_shared<GTextField>();
            label->SetName("label");
            label->SetFontSize(24);
            label->SetText("Level " + std::to_string(p + 1));
            label->SetXY(12, 88);
            panel->AddChild(label);
            auto star = std::make_shared<GImage>();
            star->SetName("star");
            star->SetItem(starSkin);
            star->SetSize(48, 48);
            star->SetXY(34, 24);
            star->SetPivot(0.5f, 0.5f);
            panel->AddChild(star);
            Transition& t = panel->AddTransition("idle");
            // These must match the names given to the three children above, as an item refers to
            // its object by name only.
            const char* targets[] = {"bg", "label", "star"};
            for (int k = 0; k < 3; ++k) {
                TransitionItem it;
                it.target = targets[k];
                // Gives 0.8, 0.9 and 1.0 s for the three items.
                it.duration = 0.8f + 0.1f * static_cast<float>(k);
                it.ease = EaseType::SineInOut;
                if (k == 0) {
                    it.type = TransitionItemType::Alpha;
                    it.from = {{1, 0, 0, 0}};
                    it.to = {0.8f};
                } else if (k == 1) {
                    it.type = TransitionItemType::XY;
                    // Starts at the label's own position set above, so the first run does not make
                    // it jump.
                    it.from = {{12, 88, 0, 0}};
                    it.to = {18, 92};
                } else {
                    it.type = TransitionItemType::Rotation;
                    it.from = {{0, 0, 0, 0}};
                    it.to = {360};
                }
                t.AddItem(it);
                ++animated_;
            }
            // A play count of -1 loops without end, which the benchmark needs because the number
            // of frames is not known beforehand.
            t.Play({}, -1);
            // A pair pop on every fourth panel.
            if (p % 4 == 0) bursts_.push_back(&AddNode("Effect/BoxBom", panel.get(), {58, -64}, 60));
        }
        while (animated_ < 300) {
            auto img = std::make_shared<GImage>();
            const bool flyer = flyers_.size() < 10;
            img->SetItem(flyer ? starSkin : coinSkin);
            img->SetSize(44, 44);
            img->SetPivot(0.5f, 0.5f, true);
            // Scatters the images without a random generator, so the layout is the same in each
            // run. For animated_ = 120, 4440 % 600 + 20 gives x = 260 and 6360 % 1080 + 30 gives y
            // = 990.
            img->SetXY(static_cast<float>((animated_ * 37) % 600 + 20),
                       static_cast<float>((animated_ * 53) % 1080 + 30));
            root_->AddChild(img);
            if (flyer) {
                // A bare pointer is enough because the root keeps the image alive after img goes
                // out of scope.
                flyers_.push_back(img.get());
                AddNode("Effect/flareStar", img.get(), {22, -22}, 4);
            } else {
                // The duration runs from 1.0 to 1.6 s with the index, so the coins do not turn in
                // step. The two tweens of a coin count as one animated object.
                img->TweenMove({img->x() + 20, img->y() + 30}, 1.f + static_cast<float>(animated_ % 7) * 0.1f)
                    .SetRepeat(-1, true);
                img->TweenScale({1.2f, 1.2f}, 0.7f).SetRepeat(-1, true);
            }
            ++animated_;
        }
        // Has no parent object; its position is the middle of the 640 × 1136 area, again with y
        // up.
        AddNode("effect/fire_work", nullptr, {320, -568}, 1);
    }

    std::filesystem::path dir_;
    std::unique_ptr<engine::App> app_;
    std::shared_ptr<GRoot> root_;
    // Owned by the app's scene, so it must not be used once app_ is reset.
    EffectLayer* fx_ = nullptr;
    std::vector<std::unique_ptr<ParticleNode>> nodes_;
    std::vector<ParticleNode*> bursts_;
    std::vector<GObject*> flyers_;
    NullRenderer null_;
    double t_ = 0;
    int animated_ = 0;
};

// The frame is built and warmed up before the loop and so is not timed. The particle counter is a
// mean over the measured frames, while ui_calls is the value of the last one.
void BM_UiFrameWithEffects(benchmark::State& state) {
    Frame f;
    int64_t particles = 0, frames = 0;
    for (auto _ : state) {
        f.Step();
        f.Draw(f.null());
        particles += static_cast<int64_t>(f.particles());
        ++frames;
    }
    state.counters["particles"] = static_cast<double>(particles) / static_cast<double>(frames);
    state.counters["ui_calls"] = f.uiCalls();
    state.counters["objects_animated"] = f.animated();
}
BENCHMARK(BM_UiFrameWithEffects)->Unit(benchmark::kMicrosecond);

// Argument 0 rasterizes the UI alone (the particles are still simulated), 1 the whole frame.
void BM_UiFrameWithEffectsRasterized(benchmark::State& state) {
    Frame f;
    // Both arguments simulate the same particles, so the difference between their times is the
    // cost of drawing them.
    const bool withParticles = state.range(0) != 0;
    engine::Renderer& r = f.software();
    // Kept outside the loop so that its memory can be reused from frame to frame.
    std::vector<uint8_t> px;
    int64_t particles = 0, frames = 0;
    for (auto _ : state) {
        f.Step();
        r.Begin({24, 28, 48, 255});
        f.Draw(r, withParticles);
        r.End();
        r.ReadPixels(px);
        // Keeps the compiler from treating the pixels as unused.
        benchmark::DoNotOptimize(px.data());
        particles += static_cast<int64_t>(f.particles());
        ++frames;
    }
    state.counters["particles"] = static_cast<double>(particles) / static_cast<double>(frames);
}
BENCHMARK(BM_UiFrameWithEffectsRasterized)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
