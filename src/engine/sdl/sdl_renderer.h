#pragma once
// The Renderer on SDL_Renderer, shared by the window (GPU or SDL's software fallback) and the
// headless backend (SDL's software renderer drawing into a memory surface).
//
// Every frame's calls are recorded. A frame whose record equals the last one's is not drawn at all:
// the screen already shows it (an idle game draws and presents nothing). A window draws a changed
// record at the end of the frame and keeps it, so that a screenshot can draw the last frame again
// into a target texture (a back buffer cannot be read after present). Headless, nobody looks at most frames:
// the record is rasterized into the memory surface only when the frame is read (ReadPixels, SavePng), which
// keeps scripted runs and tests fast. Textures destroyed while a recorded frame still needs them live on
// until it is replaced.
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
    void Invalidate() override { invalid_ = true; }
    bool SavePng(const std::string& path) override;
    bool ReadPixels(std::vector<uint8_t>& rgba) override;

    size_t liveTextures() const { return live_; }

  private:
    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface);

    // A grey copy of one region of a texture (an item of an atlas page, with a pixel of margin for
    // filtering), made on the region's first grey draw: a page is not copied whole for one button.
    struct GreyPiece {
        SDL_Rect region;
        SDL_Texture* tex = nullptr;
    };
    struct Entry {
        SDL_Texture* tex = nullptr;
        std::vector<GreyPiece> greys;
        int w = 0, h = 0;
        bool greyFailed = false;
    };
    struct Command {
        enum Kind : uint8_t { Clip, NoClip, Fill, Draw } kind = Fill;
        Rect rect;
        Color color;
        Sprite sprite;
        SDL_Texture* tex = nullptr;  // the texture as it was when drawn (the id may be gone since)
        SDL_Texture* grey = nullptr;
        bool operator==(const Command& o) const;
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
    SDL_Texture* GreyOf(Entry& e, const Rect& src, Rect& local);
    bool ReadTexture(SDL_Texture* tex, const SDL_Rect& region, std::vector<uint8_t>& rgba);
    void Bury(SDL_Texture* tex);
    void FreeBuried(bool all);
    void ApplyClip(const Rect* clip);
    void Execute(const Command& c);
    void DoFill(const Rect& r, Color c);
    void DoDraw(const Command& c);
    void Replay(const std::vector<Command>& commands, Color clear);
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
    bool inFrame_ = false, haveFrame_ = false, rasterized_ = false;
    uint64_t frame_ = 0;  // frames begun
    std::vector<Command> commands_, lastCommands_;
    std::vector<Buried> buried_;
    Color clear_{}, lastClear_{};
    bool lastChanged_ = true, invalid_ = true;
};

}  // namespace pebblix::engine::sdl
