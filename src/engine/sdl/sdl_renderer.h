#pragma once
// The Renderer on SDL_Renderer, shared by the window (GPU or SDL's software fallback) and the
// headless backend (SDL's software renderer drawing into a memory surface).
//
// Every frame's calls are recorded. A frame whose record equals the last one's is not drawn at all:
// the screen already shows it (an idle game draws and presents nothing). A changed record is drawn
// into a back buffer that keeps its pixels (a target texture for a window, the memory surface
// headless), and only where it differs from what the buffer holds: the commands that were added,
// removed or changed give a dirty rectangle, and only the commands that meet it are drawn again,
// clipped to it. A large change, a resize or a lost target draws everything. A window then copies
// the buffer to the screen and presents. Headless, nobody looks at most frames: the record is
// rasterized only when the frame is read (ReadPixels, SavePng), which keeps scripted runs and tests
// fast. Textures destroyed while a recorded frame still needs them live on until it is replaced.
#include <SDL.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/render.h"

namespace pebblix::engine::sdl {

class SdlRenderer final : public Renderer {
  public:
    // Headless: draws into a new surface of w × h with SDL's software renderer. Null on failure.
    static std::unique_ptr<SdlRenderer> CreateForMemory(int w, int h);
    // Window: takes ownership of `renderer`, which draws into a window.
    static std::unique_ptr<SdlRenderer> CreateForWindow(SDL_Renderer* renderer);
    ~SdlRenderer() override;

    SDL_Renderer* sdl() const { return renderer_; }
    // Re-reads the output size (the window was resized or moved to another display).
    void RefreshSize();

    int width() const override { return w_; }
    int height() const override { return h_; }
    TextureId CreateTexture(int w, int h, std::span<const uint8_t> rgba) override;
    TextureId LoadTexture(std::span<const uint8_t> encoded, std::string_view nameForLog) override;
    TextureId CreateTextureFromImage(const DecodedImage& img, std::string_view nameForLog) override;
    void DestroyTexture(TextureId id) override;
    TextureSize SizeOf(TextureId id) const override;
    void Begin(Color clear) override;
    void SetClip(const Rect* clip) override;
    void FillRect(const Rect& r, Color c) override;
    void Draw(const Sprite& s) override;
    void End() override;
    bool lastFrameChanged() const override { return lastChanged_; }
    // What was drawn is lost: the next rasterization draws the whole frame.
    void Invalidate() override;
    Rect lastRedrawn() const override;
    // Lets go of the kept pictures and stretched copies (software renderer): they serve a picture
    // that keeps changing, and one that holds still needs neither.
    size_t Settle() override;
    bool SavePng(const std::string& path) override;
    bool ReadPixels(std::vector<uint8_t>& rgba) override;

    size_t liveTextures() const { return live_; }
    // Pixel bytes of the kept pictures and stretched copies.
    size_t scratchBytes() const;
    // How the last rasterization used the pictures it keeps of a repeating redraw: 0 drew as
    // usual, 1 copied a layer and drew what lies on it, 2 copied the whole picture.
    int lastReuse() const { return reuse_; }

  private:
    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface);

    // A grey copy of one region of a texture (an item of an atlas page, with a pixel of margin for
    // filtering), made on the region's first grey draw: a page is not copied whole for one button.
    struct GreyPiece {
        SDL_Rect region;
        SDL_Texture* tex = nullptr;
        uint64_t serial = 0;  // never reused, unlike pointers
    };
    struct Entry {
        SDL_Texture* tex = nullptr;
        std::vector<GreyPiece> greys;
        int w = 0, h = 0;
        bool greyFailed = false;
        uint64_t serial = 0;  // never reused, unlike ids and pointers
    };
    struct Command {
        enum Kind : uint8_t { Clip, NoClip, Fill, Draw } kind = Fill;
        Rect rect;
        Color color;
        Sprite sprite;
        SDL_Texture* tex = nullptr;  // the texture as it was when drawn (the id may be gone since)
        uint64_t serial = 0;         // of `tex`: compares safely after the texture is gone
        // Fill and Draw: the pixels the command may touch (within its clip and the screen) and the
        // clip it was recorded under.
        SDL_Rect bounds{};
        SDL_Rect clip{};
        bool clipped = false;
        // The whole pixels the backend draws at: a clip's rectangle; a fill or an upright sprite on
        // the software renderer, which truncates its destination (`snapped`). Records that differ
        // only below a pixel there draw the same picture.
        SDL_Rect at{};
        bool snapped = false;
        bool operator==(const Command& o) const;
    };
    // A sprite stretched once to its on-screen size (software renderer): drawing a part of it gives
    // the pixels of drawing it whole, which a clipped scaled blit does not.
    struct Stretched {
        uint64_t serial = 0;
        SDL_Rect src{};
        int w = 0, h = 0;
        SDL_Rect cut{};  // the part its clip leaves, in its own pixels
        SDL_Texture* tex = nullptr;
        uint64_t used = 0;
    };
    // A repeating partial redraw (a pulsing button) goes through few pictures: what the clear colour
    // and `cmds` (the commands meeting `rect`, in order) give there, kept so that the next time it
    // is copied instead of drawn (software renderer). The pixels are the whole frame's, so they do
    // not depend on what the back buffer holds. Kept before the first changed command, it is a
    // layer the rest is drawn on; kept at the end, the whole picture.
    struct Kept {
        SDL_Texture* tex = nullptr;
        SDL_Rect rect{};
        Color clear{};
        std::vector<Command> cmds;
        uint64_t used = 0;
    };
    struct Buried {
        SDL_Texture* tex;
        uint64_t frame;  // the frame during which it was destroyed
    };

    Entry* Find(TextureId id);
    const Entry* Find(TextureId id) const;
    TextureId Add(SDL_Texture* tex, int w, int h);
    SDL_Texture* UploadRgba(int w, int h, const uint8_t* rgba, int pitch);
    SDL_Texture* UploadNative(int w, int h, const uint8_t* pixels);
    // The grey copy of the part of `e` that `src` shows, and `src` in that copy's pixels.
    // `serial` is the grey piece's own: it draws other pixels than the page.
    SDL_Texture* GreyOf(Entry& e, const Rect& src, Rect& local, uint64_t& serial);
    bool ReadTexture(SDL_Texture* tex, const SDL_Rect& region, std::vector<uint8_t>& rgba);
    void Bury(SDL_Texture* tex);
    void FreeBuried(bool all);
    void ApplyClip(const Rect* clip);
    void Execute(const Command& c);
    void DoFill(const Rect& r, Color c);
    void DoDraw(const Command& c);
    void Replay(const std::vector<Command>& commands, Color clear);
    // Draws the recorded frame into the back buffer: only the dirty part when the buffer holds an
    // earlier frame of this size.
    void Rasterize();
    void PresentWindow();
    // False when the whole screen must be drawn; else `out` is what differs (maybe empty) and
    // `firstChanged` the index in `after` of its first drawing command not shared with `before`.
    bool DirtyRegion(const std::vector<Command>& before, const std::vector<Command>& after, SDL_Rect& out,
                     size_t& firstChanged) const;
    // Draws `region` again; returns what it drew, which may be more (to keep an under-layer whole).
    SDL_Rect ReplayRegion(const std::vector<Command>& commands, Color clear, const SDL_Rect& region,
                          size_t firstChanged);
    // Where `k` stands for the start of `commands` (its commands are exactly those of that start
    // meeting its rectangle): the index after them, else 0. `whole`: no later command meets it.
    size_t Match(const Kept& k, const std::vector<Command>& commands, bool& whole) const;
    // Keeps what the back buffer shows in `rect` as the picture of the commands before `end`.
    void Keep(const std::vector<Command>& commands, size_t end, Color clear, const SDL_Rect& rect);
    void DropKept();
    // The stretched copy a partly redrawn scaled sprite is drawn from (software renderer); null when
    // the sprite draws as it is. `made` says the render target was switched on the way.
    SDL_Texture* StretchedFor(const Command& c, bool& made);
    void DropStretched();
    SDL_Rect BoundsOf(const Command& c) const;
    void Snap(Command& c, const Rect& r) const;
    bool EnsureBackBuffer();
    void DropBackBuffer();
    // The last finished frame as RGBA rows.
    bool CaptureLastFrame(std::vector<uint8_t>& rgba, int& w, int& h);

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // memory target (headless); null for a window
    bool software_ = false;           // SDL's software renderer (memory, or a window without GPU)
    int w_ = 0, h_ = 0;
    std::vector<Entry> table_{1};  // index = TextureId; slot 0 is "no texture"
    std::deque<TextureId> free_;   // reused oldest first, so a stale id is not handed out at once
    size_t live_ = 0;
    bool clipEmpty_ = false;  // a clip of no area: nothing draws
    bool clipOn_ = false;
    Rect clipRect_;
    bool recClipOn_ = false;  // the clip while recording
    SDL_Rect recClip_{};
    bool inFrame_ = false, haveFrame_ = false, rasterized_ = false;
    uint64_t frame_ = 0;  // frames begun
    std::vector<Command> commands_, lastCommands_;
    std::vector<Buried> buried_;
    Color clear_{}, lastClear_{};
    bool lastChanged_ = true, invalid_ = true;
    uint64_t nextSerial_ = 1;
    // What the back buffer holds.
    std::vector<Command> shown_;
    Color shownClear_{};
    bool shownValid_ = false;
    SDL_Rect lastRedrawn_{};
    SDL_Texture* back_ = nullptr;  // a window's back buffer
    bool backFailed_ = false;
    std::vector<Stretched> stretched_;
    std::vector<Kept> kept_;
    // Where the last partial redraw's changes began: two redraws in a row changing at the same
    // command over the same start begin keeping pictures.
    size_t lastFirstChanged_ = SIZE_MAX;
    int reuse_ = 0;
    uint64_t rasterCount_ = 0;
};

}  // namespace pebblix::engine::sdl
