#pragma once
// A window-less UI: a renderer that records what it is asked to draw, a text measurer that gives
// every character half the font size in width (10 px at size 20), and package files in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/log.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTween.h"
#include "toolkit/TextLayout.h"
#include "toolkit/Ticker.h"
#include "toolkit/UIPackage.h"

namespace pebblix::test {

using namespace toolkit;

// Textures are just ids with a size. Each sprite or fill is stored with the clip in force when it
// was drawn, so tests can check clipping as well as drawing.
class RecordingRenderer final : public engine::Renderer {
  public:
    // The default size equals the design size set in UiTest, so one screen pixel is one design
    // unit until a test changes the screen.
    explicit RecordingRenderer(int w = 640, int h = 1136) : w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    void Resize(int w, int h) { w_ = w, h_ = h; }

    engine::TextureId CreateTexture(int w, int h, std::span<const uint8_t>) override { return Add(w, h); }
    engine::TextureId LoadTexture(std::span<const uint8_t> bytes, std::string_view) override {
        // Counted before the header is read, so a failed load counts too. CreateTexture is not
        // counted: it serves textures made from raw pixels, such as rendered text.
        ++loads;
        std::vector<uint8_t> v(bytes.begin(), bytes.end());
        int w = 0, h = 0;
        if (!ReadPngSize(v, w, h)) return 0;
        return Add(w, h);
    }
    // Test packages carry PNG headers only: the size is all this renderer keeps.
    engine::ImageDecodeFn imageDecoder() const override {
        // Captures nothing, so the function can be kept and called without this renderer.
        return [](std::span<const uint8_t> bytes, engine::DecodedImage& out, std::string& error) {
            if (!ReadPngSize(std::vector<uint8_t>(bytes.begin(), bytes.end()), out.w, out.h)) {
                error = "not a PNG";
                return false;
            }
            return true;
        };
    }
    engine::TextureId CreateTextureFromImage(const engine::DecodedImage& img, std::string_view) override {
        ++loads;
        return Add(img.w, img.h);
    }
    void DestroyTexture(engine::TextureId id) override {
        ++destroyed;
        sizes_.erase(id);
    }
    engine::TextureSize SizeOf(engine::TextureId id) const override {
        auto it = sizes_.find(id);
        return it == sizes_.end() ? engine::TextureSize{} : it->second;
    }
    // Each frame starts empty, so the lists describe the last frame only. Textures and the load
    // counters are kept.
    void Begin(engine::Color) override { Clear(); }
    void SetClip(const engine::Rect* clip) override {
        // The rectangle is copied because the caller's pointer need not outlive the call. Null
        // means no clipping, and that is logged in `clips` too.
        clip_ = clip ? std::optional<engine::Rect>(*clip) : std::nullopt;
        clips.push_back(clip_);
    }
    void FillRect(const engine::Rect& r, engine::Color c) override { fills.push_back({r, c, clip_}); }
    void Draw(const engine::Sprite& s) override {
        // Turning `record` off drops sprites only. Fills and clips are still logged.
        if (record) sprites.push_back({s, clip_});
    }
    void End() override {}
    bool SavePng(const std::string&) override { return false; }
    bool ReadPixels(std::vector<uint8_t>&) override { return false; }

    void Clear() {
        sprites.clear();
        fills.clear();
        clips.clear();
        clip_.reset();
    }
    // Textures created and not yet destroyed, which is how a test can spot a leak.
    size_t liveTextures() const { return sizes_.size(); }

    struct Fill {
        engine::Rect rect;
        engine::Color color;
        std::optional<engine::Rect> clip;
    };
    struct Drawn {
        engine::Sprite sprite;
        std::optional<engine::Rect> clip;
    };
    std::vector<Drawn> sprites;
    std::vector<Fill> fills;
    std::vector<std::optional<engine::Rect>> clips;
    bool record = true;
    int loads = 0, destroyed = 0;

  private:
    engine::TextureId Add(int w, int h) {
        sizes_[next_] = {w, h};
        return next_++;
    }
    int w_, h_;
    // Starts at 1 because 0 is what a failed load returns. Ids are not used again after a texture
    // is destroyed.
    engine::TextureId next_ = 1;
    std::map<engine::TextureId, engine::TextureSize> sizes_;
    std::optional<engine::Rect> clip_;
};

class FakeText final : public engine::TextRenderer {
  public:
    static int CharWidth(int sizePx) { return sizePx / 2; }
    // Counts code points, not bytes, so a Chinese character of three UTF-8 bytes is as wide as a
    // Latin letter. Three characters at size 20 measure 30 by 25.
    engine::TextureSize Measure(std::string_view s, const engine::TextStyle& st) override {
        ++measures;
        sizes.insert(st.sizePx);
        return {static_cast<int>(CodepointCount(s)) * CharWidth(st.sizePx), LineHeight(st.sizePx, st.bold)};
    }
    engine::TextImage Render(std::string_view s, const engine::TextStyle& st) override {
        rendered.emplace_back(s);
        // Goes through Measure, so each render also raises `measures` and adds its size to
        // `sizes`.
        const engine::TextureSize m = Measure(s, st);
        return {renderer ? renderer->CreateTexture(m.w, m.h, {}) : 0, m.w, m.h, st.sizePx};
    }
    int LineHeight(int sizePx, bool) override { return sizePx + 5; }
    void Prepare(std::string_view s, const engine::TextStyle& st) override {
        prepared.emplace_back(std::string(s) + "@" + std::to_string(st.sizePx));
    }
    // The first character with a clear direction decides. Digits, spaces and punctuation are
    // skipped, so "12" before an Arabic letter still gives true, while a Latin letter or anything
    // from U+3000 up gives false. Text with no such character gives false. NextCodepoint moves `i`
    // on, which is why the loop has no step.
    bool IsRightToLeft(std::string_view s) override {
        for (size_t i = 0; i < s.size();) {
            const char32_t c = NextCodepoint(s, i);
            if (c >= 0x0590 && c <= 0x08ff) return true;
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x3000) return false;
        }
        return false;
    }
    // Not owned. While it is null, Render still reports a size but gives texture 0.
    engine::Renderer* renderer = nullptr;
    std::vector<std::string> rendered;
    std::vector<std::string> prepared;  // "text@pixel size"
    int measures = 0;
    std::set<int> sizes;  // pixel sizes measured at
};

// Files by path, as the UI services read them.
class MemoryFiles {
  public:
    void Put(const std::string& path, const std::string& text) {
        files_[path] = std::vector<uint8_t>(text.begin(), text.end());
    }
    void PutBytes(const std::string& path, std::vector<uint8_t> bytes) { files_[path] = std::move(bytes); }
    // Returns a copy, and no value for an unknown path, so a missing file differs from an empty
    // one.
    std::optional<std::vector<uint8_t>> Read(std::string_view path) const {
        auto it = files_.find(std::string(path));
        if (it == files_.end()) return std::nullopt;
        return it->second;
    }

  private:
    std::map<std::string, std::vector<uint8_t>> files_;
};

// A PNG header that names a size (enough for package loading and for the recording renderer).
inline std::vector<uint8_t> FakePng(int w, int h) {
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Width and height are written high byte first, as PNG stores them: 640 becomes 00 00 02 80.
    for (int v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>((v >> s) & 0xff));
    // 33 bytes are the 8 of the signature plus a whole IHDR chunk of 4 + 4 + 13 + 4. The rest,
    // checksum included, stays zero, so this suits a size reader and not a real decoder.
    b.resize(33, 0);
    return b;
}

// Log lines of one test.
class LogCapture {
  public:
    LogCapture() {
        // The callback holds `this`, so the capture must stay where it was built until its
        // destructor unsubscribes.
        handle_ = engine::Log::Subscribe([this](const std::string& m, const std::string&, engine::LogType t) {
            lines.push_back({t, m});
        });
    }
    ~LogCapture() { engine::Log::Unsubscribe(handle_); }
    // Counts lines, not matches: a line holding the text twice adds one.
    int Count(std::string_view needle) const {
        int n = 0;
        for (const auto& l : lines) n += l.second.find(needle) != std::string::npos;
        return n;
    }
    std::vector<std::pair<engine::LogType, std::string>> lines;

  private:
    int handle_ = 0;
};

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        // Rendered text gets its textures from the same renderer, so liveTextures() includes them.
        text.renderer = &renderer;
        UIServices s;
        s.renderer = &renderer;
        s.text = &text;
        s.readFile = [this](std::string_view p) { return files.Read(p); };
        root = std::make_shared<GRoot>(s);
        root->SetContentScaleFactor(640, 1136);
    }
    void TearDown() override {
        // Tweens go first, while the objects they move still exist. The packages follow the root
        // whose objects were using them.
        GTween::KillAll();
        root.reset();
        UIPackage::RemoveAllPackages();
        Ticker::Tick(0);
    }
    // `dt` is the length of each frame, not the total: Tick(0.5, 2) advances one second.
    void Tick(double dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) root->Update(dt);
    }
    // Points are in screen pixels, which differ from design units once a test resizes the screen.
    void Press(Vec2 p) { root->HandlePointer({engine::PointerPhase::Began, p}); }
    void Move(Vec2 p) { root->HandlePointer({engine::PointerPhase::Moved, p}); }
    void Release(Vec2 p) { root->HandlePointer({engine::PointerPhase::Ended, p}); }
    void Tap(Vec2 p) {
        Press(p);
        Release(p);
    }
    // Position and size are set before the object joins the tree. The tree shares ownership, so
    // destroying an object takes both removing it from its parent and dropping the returned
    // pointer.
    template <class T = GComponent>
    std::shared_ptr<T> Add(float x, float y, float w, float h, GComponent* parent = nullptr) {
        auto o = std::make_shared<T>();
        o->SetXY(x, y);
        o->SetSize(w, h);
        (parent ? parent : root.get())->AddChild(o);
        return o;
    }

    RecordingRenderer renderer;
    FakeText text;
    MemoryFiles files;
    std::shared_ptr<GRoot> root;
};

}  // namespace pebblix::test
