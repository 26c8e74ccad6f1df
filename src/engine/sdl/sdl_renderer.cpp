/*
 * Records a frame's clips, fills and sprites as commands between Begin and End, and draws only
 * when the finished list differs from the last one. A window is then presented at once, while a
 * memory surface waits until somebody reads it. Rasterize compares the new list with the one
 * already on the target and redraws just the region that differs, helped by kept layers and
 * pre-stretched sprites. Commands hold raw texture pointers, so destroyed textures are buried
 * until no recorded frame can name them, and serials tell textures apart when commands are
 * compared.
 */
#include "engine/sdl/sdl_renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>

#include "engine/log.h"
#include "engine/sdl/sdl_util.h"

namespace pebblix::engine::sdl {

namespace {

// One format everywhere: SDL's software blitters have their fast paths for ARGB8888 (the GPU
// backends take it natively too), so textures, the memory surface and the target textures agree.
constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;
// A freed id waits behind this many others before it is handed out again.
constexpr size_t kFreeReserve = 64;

// Rounds the edges, not the size, so rectangles that share an edge still share it in whole pixels.
// With x = 10.4 and w = 5.2 the edges 10.4 and 15.6 become 10 and 16, a width of 6, where rounding
// w alone would give 5.
SDL_Rect ToSdl(const Rect& r) {
    const int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
    const int x1 = static_cast<int>(std::lround(r.x + r.w)), y1 = static_cast<int>(std::lround(r.y + r.h));
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

bool Empty(const SDL_Rect& r) {
    return r.w <= 0 || r.h <= 0;
}

// Rectangles that merely touch do not overlap: the result is then all zeros, which Empty accepts.
SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

// An empty side is ignored, so a box can start as {0, 0, 0, 0} and gather bounds without being
// dragged to the screen's origin.
SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

// Shared edges count as inside, so a rectangle contains itself.
bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

bool operator==(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Far outside any screen, and no float-to-int overflow for wild coordinates.
float Tame(float v) {
    // fmax and fmin return the other operand for a NaN, so NaN comes out as -1e6 and the later
    // cast to int stays defined.
    return std::fmin(std::fmax(v, -1e6f), 1e6f);
}

// A redraw of more than this share of the screen draws it all (the bookkeeping no longer pays).
constexpr double kPartialMaxShare = 0.5;
// Stretched sprites kept, in screens' worth of pixels (a full-screen background and a panel).
constexpr int kStretchedScreens = 2;
// A stretched sprite not drawn for this many rasterizations is let go.
constexpr uint64_t kStretchedIdle = 240;
// Pictures of a repeating redraw kept (a pulse goes through a dozen or so).
constexpr size_t kKeptMax = 48;
// The pixel budget Keep enforces over all kept pictures, in screens: on 800x600 it is 3 * 480000 =
// 1440000 pixels.
constexpr int64_t kKeptScreens = 3;
// A kept layer serves a change of at least this share of its area.
constexpr double kKeptNear = 4.0;
// A pulse outgrows its layer by a few pixels; a larger union is another motion.
constexpr double kKeptGrowth = 1.25;

// Marked done before the attempt, so a failure is not tried again by the next renderer; it only
// warns, and creating the renderer goes on.
void ImageInit() {
    static bool done = false;  // IMG_Init is idempotent and IMG_Quit is never called: others may share it
    if (done) return;
    done = true;
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
        WarnOnce("img-init", std::string("render: PNG support: ") + IMG_GetError());
}

}  // namespace

// The software renderer draws straight into the surface, and the new object owns both. If the
// renderer cannot be made, the surface is freed here because no object exists yet to do it.
std::unique_ptr<SdlRenderer> SdlRenderer::CreateForMemory(int w, int h) {
    if (w <= 0 || h <= 0) {
        Log::Error("render: bad surface size " + std::to_string(w) + "x" + std::to_string(h));
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kFormat);
    if (!surface) {
        LogSdlError("render: cannot create the frame surface");
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        LogSdlError("render: cannot create the software renderer");
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(r, surface));
}

// Takes over the renderer: the destructor destroys it. The null surface is what marks window mode
// in the other methods.
std::unique_ptr<SdlRenderer> SdlRenderer::CreateForWindow(SDL_Renderer* renderer) {
    if (!renderer) return nullptr;
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, nullptr));
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface)
    : renderer_(renderer), surface_(surface) {
    ImageInit();
    SDL_RendererInfo info{};
    // Decided once, by the backend's name. Snapping, stretched copies, kept layers, the way
    // rotated sprites are drawn and the way a window is presented all depend on it.
    software_ =
        SDL_GetRendererInfo(renderer_, &info) == 0 && info.name && std::string_view(info.name) == "software";
    RefreshSize();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// Textures go before the renderer, because SDL destroys a renderer's remaining textures along with
// it and the pointers held here would dangle. The surface goes last, since the software renderer
// draws into it.
SdlRenderer::~SdlRenderer() {
    for (Entry& e : table_) {
        if (e.tex) SDL_DestroyTexture(e.tex);
        for (const GreyPiece& g : e.greys) SDL_DestroyTexture(g.tex);
    }
    FreeBuried(true);
    DropStretched();
    DropBackBuffer();
    SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

// Does nothing when the size is unchanged or cannot be read. On a new size everything made for the
// old one is dropped, and the next rasterization draws the whole picture.
void SdlRenderer::RefreshSize() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && (w != w_ || h != h_)) {
        w_ = w;
        h_ = h;
        // The back buffer is of the old size.
        DropBackBuffer();
        DropStretched();
        // A back buffer that could not be made at the old size may be possible at the new one, so
        // it is tried again.
        backFailed_ = false;
        shownValid_ = false;
    }
}

// Sets a flag for each stage that could skip work: invalid_ makes End count the next frame as
// changed, shownValid_ makes Rasterize draw it whole, and rasterized_ makes a memory capture draw
// again.
void SdlRenderer::Invalidate() {
    invalid_ = true;
    shownValid_ = false;
    rasterized_ = false;
    // Target textures may have lost their pixels (a reset target or device): made again on need.
    if (!inFrame_) {
        DropBackBuffer();
        DropStretched();
    }
}

// Belongs to the latest rasterization, not the latest frame: an unchanged frame does not
// rasterize, and a memory frame does so only when read. It is empty when the changed list had no
// differing pixels to draw.
Rect SdlRenderer::lastRedrawn() const {
    const SDL_Rect& r = lastRedrawn_;
    return Rect{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
                static_cast<float>(r.h)};
}

// Counts stretched sprites and kept pictures, which can be rebuilt at need; the back buffer and
// the grey copies are left out.
size_t SdlRenderer::scratchBytes() const {
    size_t bytes = 0;
    for (const Stretched& s : stretched_) bytes += TextureBytes(s.w, s.h);
    for (const Kept& k : kept_) bytes += TextureBytes(k.rect.w, k.rect.h);
    return bytes;
}

// Returns the bytes let go, counted before the drop empties the lists. Inside a frame it does
// nothing and returns 0. The next partial redraws rebuild what they need.
size_t SdlRenderer::Settle() {
    if (inFrame_) return 0;
    const size_t bytes = scratchBytes();
    // Kept pictures wait for a pulse's next beat and stretched copies for the next partial redraw:
    // on a still screen that may be minutes away, and a level holds them at the size of the screen.
    DropStretched();
    return bytes;
}

bool SdlRenderer::EnsureBackBuffer() {
    if (back_) return true;
    // A failure is remembered, so that a backend without target textures is not asked again on
    // each changed frame; RefreshSize clears it when the size changes.
    if (backFailed_ || w_ <= 0 || h_ <= 0) return false;
    back_ = SDL_CreateTexture(renderer_, kFormat, SDL_TEXTUREACCESS_TARGET, w_, h_);
    if (!back_) {
        backFailed_ = true;
        WarnOnce("back-buffer", std::string("render: no back buffer (") + SDL_GetError() +
                                    "); every changed frame is drawn whole");
        return false;
    }
    // Copied to the window without blending, so its pixels replace what is there whatever their
    // alpha.
    SDL_SetTextureBlendMode(back_, SDL_BLENDMODE_NONE);
    // A new target's content is undefined, so no partial redraw may build on it.
    shownValid_ = false;
    return true;
}

void SdlRenderer::DropBackBuffer() {
    if (back_) SDL_DestroyTexture(back_);
    back_ = nullptr;
    // A memory frame's pixels live in the surface, not in back_, so there the record of what is
    // shown stays true.
    if (!surface_) shownValid_ = false;
}

// Also lets the kept pictures go. SIZE_MAX is an index no command has, so the next partial redraw
// cannot pass for a repeat of an earlier one.
void SdlRenderer::DropStretched() {
    for (Stretched& s : stretched_) SDL_DestroyTexture(s.tex);
    stretched_.clear();
    DropKept();
    lastFirstChanged_ = SIZE_MAX;
}

// Id 0 and ids past the table are unknown, and so is a destroyed one, whose entry has a null
// texture until the id is handed out again.
SdlRenderer::Entry* SdlRenderer::Find(TextureId id) {
    if (id == 0 || id >= table_.size() || !table_[id].tex) return nullptr;
    return &table_[id];
}

const SdlRenderer::Entry* SdlRenderer::Find(TextureId id) const {
    if (id == 0 || id >= table_.size() || !table_[id].tex) return nullptr;
    return &table_[id];
}

// Ids are reused oldest first and only while more than kFreeReserve wait: the 65th freed id makes
// the first one available. A stale id therefore tends to find nothing rather than another picture.
TextureId SdlRenderer::Add(SDL_Texture* tex, int w, int h) {
    TextureId id;
    if (free_.size() > kFreeReserve) {
        id = free_.front();
        free_.pop_front();
    } else {
        id = static_cast<TextureId>(table_.size());
        table_.emplace_back();
    }
    // Each entry gets a fresh serial, so commands recorded for an earlier owner of a reused id do
    // not compare equal to new ones.
    table_[id] = Entry{tex, {}, w, h, false, nextSerial_++};
    ++live_;
    return id;
}

// Expects rows of exactly w * 4 bytes, already in kFormat. Blend and scale modes are set here as
// defaults; the draw methods set the blend mode again for each use.
SDL_Texture* SdlRenderer::UploadNative(int w, int h, const uint8_t* pixels) {
    SDL_Texture* tex = SDL_CreateTexture(renderer_, kFormat, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!tex) {
        LogSdlError("render: cannot create a " + std::to_string(w) + "x" + std::to_string(h) + " texture");
        return nullptr;
    }
    SDL_UpdateTexture(tex, nullptr, pixels, w * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    return tex;
}

// Accepts rows with padding through `pitch` and packs them tightly, as UploadNative requires.
SDL_Texture* SdlRenderer::UploadRgba(int w, int h, const uint8_t* rgba, int pitch) {
    std::vector<uint8_t> converted(static_cast<size_t>(w) * h * 4);
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba, pitch, kFormat, converted.data(), w * 4);
    return UploadNative(w, h, converted.data());
}

TextureId SdlRenderer::CreateTexture(int w, int h, std::span<const uint8_t> rgba) {
    // The upload reads h full rows, so a short buffer must be refused first: 64x32 needs 64 * 32 *
    // 4 = 8192 bytes. Bytes beyond that are ignored.
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * h * 4) {
        Log::Error("render: CreateTexture with " + std::to_string(rgba.size()) + " bytes for " +
                   std::to_string(w) + "x" + std::to_string(h));
        return 0;
    }
    SDL_Texture* tex = UploadRgba(w, h, rgba.data(), w * 4);
    return tex ? Add(tex, w, h) : 0;
}

TextureId SdlRenderer::LoadTexture(std::span<const uint8_t> encoded, std::string_view nameForLog) {
    if (encoded.empty()) {
        Log::Error("render: no image data for " + std::string(nameForLog));
        return 0;
    }
    // PNG (all the game's art) decodes straight into the texture's pixel order: one buffer, no
    // surface copies. Anything else goes through SDL_image.
    DecodedImage png;
    std::string why;
    // When this decoder declines, its reason is not logged: SDL_image gets a try, and only its
    // failure is an error.
    if (DecodePng(encoded, png, why)) return CreateTextureFromImage(png, nameForLog);
    SDL_RWops* rw = SDL_RWFromConstMem(encoded.data(), static_cast<int>(encoded.size()));
    SDL_Surface* img = rw ? IMG_Load_RW(rw, 0) : nullptr;
    // IMG_Load_RW was passed 0 and leaves the stream open, so it is closed here on success and
    // failure alike.
    if (rw) SDL_RWclose(rw);
    if (!img) {
        Log::Error("render: cannot decode image " + std::string(nameForLog) + ": " + IMG_GetError());
        return 0;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(img);
    if (!rgba) {
        LogSdlError("render: cannot convert image " + std::string(nameForLog));
        return 0;
    }
    // SDL may pad a surface's rows, hence its own pitch and not w * 4.
    SDL_Texture* tex = UploadRgba(rgba->w, rgba->h, static_cast<const uint8_t*>(rgba->pixels), rgba->pitch);
    const int w = rgba->w, h = rgba->h;
    SDL_FreeSurface(rgba);
    return tex ? Add(tex, w, h) : 0;
}

// Uploads without conversion. The bytes 10 20 30 FF (blue, green, red, alpha) read as the
// little-endian word FF302010, which is ARGB8888.
TextureId SdlRenderer::CreateTextureFromImage(const DecodedImage& img, std::string_view nameForLog) {
    if (img.w <= 0 || img.h <= 0 || img.bgra.size() < TextureBytes(img.w, img.h)) {
        Log::Error("render: no pixels for " + std::string(nameForLog));
        return 0;
    }
    static_assert(SDL_BYTEORDER == SDL_LIL_ENDIAN, "DecodedImage's BGRA bytes are ARGB8888 little-endian");
    SDL_Texture* tex = UploadNative(img.w, img.h, img.bgra.data());
    return tex ? Add(tex, img.w, img.h) : 0;
}

// Commands already recorded may hold the raw pointers of the texture and its grey copies, so both
// are buried rather than freed. Clearing the entry makes Find refuse the id from now on.
void SdlRenderer::DestroyTexture(TextureId id) {
    Entry* e = Find(id);
    if (!e) return;
    Bury(e->tex);
    for (const GreyPiece& g : e->greys) Bury(g.tex);
    *e = Entry{};
    free_.push_back(id);
    --live_;
}

TextureSize SdlRenderer::SizeOf(TextureId id) const {
    const Entry* e = Find(id);
    return e ? TextureSize{e->w, e->h} : TextureSize{};
}

// Copies `region` at its own size and returns tightly packed RGBA. Draw can reach this in the
// middle of a frame through GreyOf; that is harmless to the picture, because a frame is only
// recorded until End and the previous target is put back.
bool SdlRenderer::ReadTexture(SDL_Texture* tex, const SDL_Rect& region, std::vector<uint8_t>& rgba) {
    const int w = region.w, h = region.h;
    // Textures are write-only on the GPU: draw this one alone into a target texture and read that.
    SDL_Texture* target = SDL_CreateTexture(renderer_, kFormat, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    bool ok = SDL_SetRenderTarget(renderer_, target) == 0;
    if (ok) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        Uint8 r, g, b, a;
        SDL_BlendMode mode;
        // Tint, alpha and blend mode are state of the texture itself. They are neutralised so that
        // the raw pixels, alpha included, are copied, then put back for the other users of the
        // texture.
        SDL_GetTextureColorMod(tex, &r, &g, &b);
        SDL_GetTextureAlphaMod(tex, &a);
        SDL_GetTextureBlendMode(tex, &mode);
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        ok = SDL_RenderCopy(renderer_, tex, &region, nullptr) == 0;
        SDL_SetTextureColorMod(tex, r, g, b);
        SDL_SetTextureAlphaMod(tex, a);
        SDL_SetTextureBlendMode(tex, mode);
        rgba.resize(static_cast<size_t>(w) * h * 4);
        ok = ok && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) == 0;
    }
    SDL_SetRenderTarget(renderer_, previous);
    SDL_DestroyTexture(target);
    ApplyClip(clipOn_ ? &clipRect_ : nullptr);  // a change of target drops the clip
    return ok;
}

void SdlRenderer::Bury(SDL_Texture* tex) {
    if (!inFrame_ && !haveFrame_) {
        SDL_DestroyTexture(tex);  // no recorded frame can refer to it
        return;
    }
    // Tagged with the current frame number. A texture destroyed in frame 7, or after it and before
    // 8, gets tag 7: it outlives the end of 7, whose record may be drawn again for a capture, and
    // is freed at the end of 8.
    buried_.push_back(Buried{tex, frame_});
}

// With `all` set, as in the destructor, nothing is held back, since no frame will be drawn again.
void SdlRenderer::FreeBuried(bool all) {
    // At the end of frame N the record is frame N's: what was destroyed before N began is unused.
    std::erase_if(buried_, [&](const Buried& b) {
        if (!all && b.frame >= frame_) return false;
        SDL_DestroyTexture(b.tex);
        return true;
    });
}

// Returns a grey copy of just the part of the texture that is drawn, made on first use and cached
// in the entry. `local` is `src` expressed within that copy, and `serial` is written only on
// success, so the caller's colour serial survives a failure.
SDL_Texture* SdlRenderer::GreyOf(Entry& e, const Rect& src, Rect& local, uint64_t& serial) {
    if (e.greyFailed) return nullptr;
    SDL_Rect region{0, 0, e.w, e.h};
    if (src.w > 0 && src.h > 0) {
        // One pixel of border is taken so that filtering at the edge finds real neighbours, as far
        // as the texture reaches. For src 10,20 16x16 in a 64x64 texture the region is 9,19 18x18,
        // and `local` becomes 1,1 16x16.
        const int x0 = std::max(0, static_cast<int>(std::floor(src.x)) - 1);
        const int y0 = std::max(0, static_cast<int>(std::floor(src.y)) - 1);
        const int x1 = std::min(e.w, static_cast<int>(std::ceil(src.x + src.w)) + 1);
        const int y1 = std::min(e.h, static_cast<int>(std::ceil(src.y + src.h)) + 1);
        if (x1 > x0 && y1 > y0) region = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    }
    local = src.w > 0 && src.h > 0 ? Rect{src.x - region.x, src.y - region.y, src.w, src.h}
                                   : Rect{0, 0, static_cast<float>(e.w), static_cast<float>(e.h)};
    for (const GreyPiece& g : e.greys)
        if (g.region.x == region.x && g.region.y == region.y && g.region.w == region.w &&
            g.region.h == region.h) {
            serial = g.serial;
            return g.tex;
        }
    std::vector<uint8_t> px;
    if (!ReadTexture(e.tex, region, px)) {
        // Remembered for the entry, so the costly read-back is not attempted for each draw; Draw
        // then uses the coloured texture.
        e.greyFailed = true;
        WarnOnce("grey",
                 std::string("render: cannot make grey copies (") + SDL_GetError() + "); drawing in colour");
        return nullptr;
    }
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        // Rec. 601 luma, in fixed point.
        const unsigned y = (299u * px[i] + 587u * px[i + 1] + 114u * px[i + 2] + 500u) / 1000u;
        // The weights add up to 1000, so white stays 255; pure red gives (76245 + 500) / 1000 =
        // 76. Alpha, the fourth byte, is left alone.
        px[i] = px[i + 1] = px[i + 2] = static_cast<uint8_t>(y);
    }
    SDL_Texture* grey = UploadRgba(region.w, region.h, px.data(), region.w * 4);
    if (!grey) {
        e.greyFailed = true;
        return nullptr;
    }
    // The serial comes from the same counter as those of whole textures, so a grey command cannot
    // equal its coloured twin.
    e.greys.push_back(GreyPiece{region, grey, nextSerial_++});
    serial = e.greys.back().serial;
    return grey;
}

// Starts a recording and draws nothing. The frame number goes up first, so textures destroyed from
// here on are tagged with this frame.
void SdlRenderer::Begin(Color clear) {
    inFrame_ = true;
    ++frame_;
    clear_ = clear;
    commands_.clear();
    clipOn_ = false;
    clipEmpty_ = false;
    recClipOn_ = false;
}

void SdlRenderer::ApplyClip(const Rect* clip) {
    clipOn_ = clip != nullptr;
    // Remembered so that ReadTexture can set the clip again after switching targets.
    if (clip) clipRect_ = *clip;
    if (!clip) {
        clipEmpty_ = false;
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const SDL_Rect r = ToSdl(*clip);
    // A clip that holds no screen pixel is not handed to SDL, which keeps its earlier clip; DoFill
    // and DoDraw look at clipEmpty_ and skip instead. On a screen 800 wide, a clip starting at x =
    // 800 is empty.
    clipEmpty_ = r.w <= 0 || r.h <= 0 || r.x >= w_ || r.y >= h_ || r.x + r.w <= 0 || r.y + r.h <= 0;
    if (!clipEmpty_) SDL_RenderSetClipRect(renderer_, &r);
}

// The clip is recorded twice over: as a command, which Replay executes, and in recClip_, which is
// stamped on the fills and sprites that follow. ReplayRegion skips clip commands and relies on the
// stamps.
void SdlRenderer::SetClip(const Rect* clip) {
    Command c;
    c.kind = clip ? Command::Clip : Command::NoClip;
    if (clip) c.rect = *clip;
    if (clip) c.at = ToSdl(*clip);
    commands_.push_back(c);
    recClipOn_ = clip != nullptr;
    if (clip) recClip_ = ToSdl(*clip);
}

// The software renderer truncates an upright destination to whole pixels, so 10.2 and 10.7 both
// draw at 10. Storing those pixels lets slow sub-pixel motion compare as unchanged and cost no
// redraw. The kind and the sprite must be set before the call.
void SdlRenderer::Snap(Command& c, const Rect& r) const {
    const bool upright =
        c.kind == Command::Fill || (c.sprite.angleDeg == 0 && !c.sprite.flipX && !c.sprite.flipY);
    const auto tame = [](float v) { return v > -1e6f && v < 1e6f; };  // also false for NaN
    // Values outside the range, NaN among them, leave the command unsnapped, since converting them
    // to int could be undefined.
    if (!software_ || !upright || !tame(r.x) || !tame(r.y) || !tame(r.w) || !tame(r.h)) return;
    c.snapped = true;
    c.at =
        SDL_Rect{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w), static_cast<int>(r.h)};
}

// Gives the pixels a command may touch, cut to the screen and its clip; an empty result means it
// draws nothing visible. The partial redraw depends on this not being too small.
SDL_Rect SdlRenderer::BoundsOf(const Command& c) const {
    float x0, y0, x1, y1;
    const Sprite& s = c.sprite;
    if (c.kind == Command::Fill) {
        x0 = c.rect.x, y0 = c.rect.y, x1 = c.rect.x + c.rect.w, y1 = c.rect.y + c.rect.h;
    } else if (s.angleDeg == 0) {
        x0 = s.dst.x, y0 = s.dst.y, x1 = s.dst.x + s.dst.w, y1 = s.dst.y + s.dst.h;
    } else {
        // The four corners are turned about the pivot and boxed. A 40x20 sprite at 100,100 with
        // pivot 20,10 turned by 90 degrees covers x 110 to 130 and y 90 to 130, and with the
        // margin 109 to 131 and 89 to 131.
        const double rad = s.angleDeg * (std::numbers::pi / 180.0);
        const float cs = static_cast<float>(std::cos(rad)), sn = static_cast<float>(std::sin(rad));
        const float cx = s.dst.x + s.pivot.x, cy = s.dst.y + s.pivot.y;
        const float xs[4] = {s.dst.x, s.dst.x + s.dst.w, s.dst.x + s.dst.w, s.dst.x};
        const float ys[4] = {s.dst.y, s.dst.y, s.dst.y + s.dst.h, s.dst.y + s.dst.h};
        x0 = y0 = 1e9f;
        x1 = y1 = -1e9f;
        for (int k = 0; k < 4; ++k) {
            const float dx = xs[k] - cx, dy = ys[k] - cy;
            const float px = cx + dx * cs - dy * sn, py = cy + dx * sn + dy * cs;
            x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
        }
    }
    // A pixel of margin: filtering and the backends' rounding may touch the pixel beside an edge.
    const int ix0 = static_cast<int>(std::floor(Tame(x0))) - 1,
              iy0 = static_cast<int>(std::floor(Tame(y0))) - 1;
    const int ix1 = static_cast<int>(std::ceil(Tame(x1))) + 1,
              iy1 = static_cast<int>(std::ceil(Tame(y1))) + 1;
    SDL_Rect b = Intersect(SDL_Rect{ix0, iy0, ix1 - ix0, iy1 - iy0}, SDL_Rect{0, 0, w_, h_});
    if (c.clipped) b = Intersect(b, c.clip);
    return b;
}

// An invisible fill is not recorded, so it cannot make a frame count as changed.
void SdlRenderer::FillRect(const Rect& r, Color color) {
    if (color.a == 0 || r.w <= 0 || r.h <= 0) return;
    Command c;
    c.kind = Command::Fill;
    c.rect = r;
    c.color = color;
    // The clip must be stamped before BoundsOf, which cuts the bounds with it.
    c.clipped = recClipOn_;
    c.clip = recClip_;
    c.bounds = BoundsOf(c);
    Snap(c, r);
    commands_.push_back(c);
}

void SdlRenderer::Draw(const Sprite& s) {
    if (s.tint.a == 0 || s.dst.w <= 0 || s.dst.h <= 0) return;
    Entry* e = Find(s.texture);
    if (!e) return;  // unknown ids draw nothing
    Command c;
    c.kind = Command::Draw;
    c.sprite = s;
    // The pointer is resolved while recording, so the id may be destroyed before End; Bury keeps
    // the texture alive for as long as this record can be drawn.
    c.tex = e->tex;
    c.serial = e->serial;
    if (s.grey) {
        Rect local;
        // The grey copy is made now, not when the command is drawn, so the command already carries
        // the pointer, serial and source rectangle it will be compared and drawn with.
        if (SDL_Texture* g = GreyOf(*e, s.src, local, c.serial)) {
            c.tex = g;
            c.sprite.src = local;
        }
    }
    c.clipped = recClipOn_;
    c.clip = recClip_;
    c.bounds = BoundsOf(c);
    Snap(c, s.dst);
    commands_.push_back(c);
}

// Serves Replay, which walks the whole list in order; a partial redraw sets its own clips and
// calls the draw methods directly.
void SdlRenderer::Execute(const Command& c) {
    switch (c.kind) {
        case Command::Clip:
            ApplyClip(&c.rect);
            break;
        case Command::NoClip:
            ApplyClip(nullptr);
            break;
        case Command::Fill:
            DoFill(c.rect, c.color);
            break;
        case Command::Draw:
            DoDraw(c);
            break;
    }
}

void SdlRenderer::DoFill(const Rect& r, Color c) {
    if (clipEmpty_) return;
    // An opaque fill gives the same pixels without blending, which spares reading the target.
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    const SDL_FRect fr{r.x, r.y, r.w, r.h};
    SDL_RenderFillRectF(renderer_, &fr);
}

void SdlRenderer::DoDraw(const Command& c) {
    if (clipEmpty_) return;
    const Sprite& s = c.sprite;
    SDL_Texture* tex = c.tex;
    // Blend mode, tint and alpha belong to the texture, which several commands may share, so each
    // draw sets them afresh.
    SDL_SetTextureBlendMode(tex, s.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    SDL_Rect src{0, 0, tw, th};
    // A source without a size means the whole texture.
    if (s.src.w > 0 && s.src.h > 0) src = ToSdl(s.src);
    const SDL_FRect dst{s.dst.x, s.dst.y, s.dst.w, s.dst.h};
    if (s.angleDeg == 0 && !s.flipX && !s.flipY) {
        SDL_SetTextureColorMod(tex, s.tint.r, s.tint.g, s.tint.b);
        SDL_SetTextureAlphaMod(tex, s.tint.a);
        SDL_RenderCopyF(renderer_, tex, &src, &dst);
        return;
    }
    if (!software_) {
        SDL_SetTextureColorMod(tex, s.tint.r, s.tint.g, s.tint.b);
        SDL_SetTextureAlphaMod(tex, s.tint.a);
        // Both SDL and Sprite measure the pivot from the destination's top-left corner, so it
        // passes through unchanged.
        const SDL_FPoint centre{s.pivot.x, s.pivot.y};
        const int flip = (s.flipX ? SDL_FLIP_HORIZONTAL : 0) | (s.flipY ? SDL_FLIP_VERTICAL : 0);
        SDL_RenderCopyExF(renderer_, tex, &src, &dst, s.angleDeg, &centre,
                          static_cast<SDL_RendererFlip>(flip));
        return;
    }
    // SDL's software renderer rotates by building a rotated copy of the texture for every draw; two
    // textured triangles are drawn in place instead (a third faster on a busy frame).
    const double rad = s.angleDeg * (std::numbers::pi / 180.0);
    const float cs = static_cast<float>(std::cos(rad)), sn = static_cast<float>(std::sin(rad));
    const float cx = s.dst.x + s.pivot.x, cy = s.dst.y + s.pivot.y;
    // Texture coordinates are fractions of the texture: a source at x = 32 and 16 wide in a
    // texture of 128 runs from 0.25 to 0.375. A flip swaps the two ends and leaves the corners
    // where they are.
    float u0 = static_cast<float>(src.x) / tw, v0 = static_cast<float>(src.y) / th;
    float u1 = static_cast<float>(src.x + src.w) / tw, v1 = static_cast<float>(src.y + src.h) / th;
    if (s.flipX) std::swap(u0, u1);
    if (s.flipY) std::swap(v0, v1);
    const float xs[4] = {s.dst.x, s.dst.x + s.dst.w, s.dst.x + s.dst.w, s.dst.x};
    const float ys[4] = {s.dst.y, s.dst.y, s.dst.y + s.dst.h, s.dst.y + s.dst.h};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    SDL_Vertex v[4];
    for (int k = 0; k < 4; ++k) {
        const float dx = xs[k] - cx, dy = ys[k] - cy;  // clockwise on a y-down screen
        v[k].position = SDL_FPoint{cx + dx * cs - dy * sn, cy + dx * sn + dy * cs};
        v[k].color = SDL_Color{s.tint.r, s.tint.g, s.tint.b, s.tint.a};
        v[k].tex_coord = SDL_FPoint{us[k], vs[k]};
    }
    SDL_SetTextureColorMod(tex, 255, 255, 255);  // the vertex colours carry the tint
    SDL_SetTextureAlphaMod(tex, 255);
    // The corners run top left, top right, bottom right, bottom left; the two triangles share the
    // diagonal from 0 to 2.
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, tex, v, 4, kQuad, 6);
}

bool SdlRenderer::Command::operator==(const Command& o) const {
    // The textures' serials, not the ids or pointers: an id may have been reused for other pixels,
    // and a record kept for what the back buffer holds may name textures freed since.
    if (kind != o.kind) return false;
    switch (kind) {
        case NoClip:
            return true;
        case Clip:
            return at == o.at;  // the backends clip to whole pixels
        case Fill:
        case Draw:
            break;
    }
    // Without a clip the stored rectangle is only left over from an earlier one, so it must not
    // count.
    if (clipped != o.clipped || (clipped && !(clip == o.clip))) return false;
    // Snapped, the bounds follow from the same whole pixels.
    const bool same = snapped && o.snapped ? at == o.at : bounds == o.bounds;
    if (!same) return false;
    // Once the whole pixels agree, a fractional difference in the rectangle cannot show.
    if (kind == Fill) return color == o.color && (snapped || rect == o.rect);
    const Sprite &a = sprite, &b = o.sprite;
    // A snapped sprite is neither turned nor flipped, so its pivot has no effect and is left out
    // along with the fractional destination.
    return serial == o.serial && a.src == b.src && (snapped || (a.dst == b.dst && a.pivot == b.pivot)) &&
           a.tint == b.tint && a.angleDeg == b.angleDeg && a.flipX == b.flipX && a.flipY == b.flipY &&
           a.blend == b.blend;
}

// Closes the recording and decides whether there is anything to do. An identical frame costs only
// the comparison: the window is not presented again and the surface is not touched.
void SdlRenderer::End() {
    inFrame_ = false;
    lastChanged_ = invalid_ || !haveFrame_ || !(clear_ == lastClear_) || commands_ != lastCommands_;
    invalid_ = false;
    haveFrame_ = true;
    // The new list becomes the record; the old one lands in commands_, where the next Begin clears
    // it.
    lastCommands_.swap(commands_);
    lastClear_ = clear_;
    if (lastChanged_) {
        if (!surface_) {
            PresentWindow();
        } else {
            // Several changed frames may pass before a read; the rasterization then compares the
            // newest with what the surface still holds and skips those between.
            rasterized_ = false;  // drawn into the surface when somebody reads it
        }
    }
    // Must follow the swap and the presentation: only then is the previous frame's list, which may
    // name buried textures, out of use.
    FreeBuried(false);
}

// Draws a complete frame on the current target. The clip is lifted at both ends, so one left on at
// the end of a frame does not reach whatever is drawn next.
void SdlRenderer::Replay(const std::vector<Command>& commands, Color clear) {
    ApplyClip(nullptr);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
    for (const Command& c : commands) Execute(c);
    ApplyClip(nullptr);
}

void SdlRenderer::PresentWindow() {
    if (software_) {
        // A software window's surface keeps its pixels between presents: the frame is drawn there
        // and only what changed is sent to the screen.
        Rasterize();
        // SDL queues draw calls; they must have reached the window's surface before its pixels are
        // sent to the screen.
        SDL_RenderFlush(renderer_);
        SDL_Window* window = SDL_RenderGetWindow(renderer_);
        // The command list changed but no pixel did, for instance when only clips differ, so there
        // is nothing to send.
        if (Empty(lastRedrawn_)) return;
        if (!window || SDL_UpdateWindowSurfaceRects(window, &lastRedrawn_, 1) != 0)
            SDL_RenderPresent(renderer_);
        return;
    }
    // A GPU window's pixels cannot be counted on after a present, so the picture is maintained in
    // the back buffer, where a partial redraw can build on it, and copied out whole.
    if (EnsureBackBuffer() && SDL_SetRenderTarget(renderer_, back_) == 0) {
        Rasterize();
        SDL_SetRenderTarget(renderer_, nullptr);
        ApplyClip(nullptr);
        SDL_RenderCopy(renderer_, back_, nullptr, nullptr);
    } else {
        Replay(lastCommands_, lastClear_);
        // Drawn straight to the window, this picture will not be there next time, so the next
        // changed frame must be drawn whole too.
        shownValid_ = false;
        lastRedrawn_ = SDL_Rect{0, 0, w_, h_};
    }
    SDL_RenderPresent(renderer_);
}

// Brings the current target from the frame in shown_ to the one in lastCommands_. The caller must
// have set the target that shown_ describes. rasterCount_ serves as the clock for the ages of kept
// pictures and stretched sprites.
void SdlRenderer::Rasterize() {
    ++rasterCount_;
    SDL_Rect region{};
    size_t firstChanged = 0;
    reuse_ = 0;
    if (shownValid_ && shownClear_ == lastClear_ &&
        DirtyRegion(shown_, lastCommands_, region, firstChanged)) {
        // ReplayRegion may redraw more than was asked, up to a kept layer's rectangle, so the
        // region it returns is the one to report.
        if (!Empty(region)) region = ReplayRegion(lastCommands_, lastClear_, region, firstChanged);
        lastRedrawn_ = region;
    } else {
        Replay(lastCommands_, lastClear_);
        lastRedrawn_ = SDL_Rect{0, 0, w_, h_};
        // What was kept for partial redraws belongs to the picture just replaced.
        DropStretched();
    }
    // Something last used at count 10 survives up to count 250 and is freed at 251.
    std::erase_if(kept_, [&](const Kept& k) {
        if (k.used + kStretchedIdle >= rasterCount_) return false;
        SDL_DestroyTexture(k.tex);
        return true;
    });
    // Copied, not swapped: End and CaptureLastFrame still need lastCommands_. The copy may outlive
    // its textures, which is fine because it is compared and not drawn.
    shown_ = lastCommands_;
    shownClear_ = lastClear_;
    shownValid_ = true;
    std::erase_if(stretched_, [&](const Stretched& s) {
        if (s.used + kStretchedIdle >= rasterCount_) return false;
        SDL_DestroyTexture(s.tex);
        return true;
    });
}

// Finds the box that holds all differences between two lists by trimming their common start and
// end. Returns false when that box is more than half the screen; an empty box counts as a success
// with nothing to draw.
bool SdlRenderer::DirtyRegion(const std::vector<Command>& before, const std::vector<Command>& after,
                              SDL_Rect& out, size_t& firstChanged) const {
    // Clips are folded into the commands they hold, so only what draws is compared.
    std::vector<const Command*> a, b;
    a.reserve(before.size());
    b.reserve(after.size());
    for (const Command& c : before)
        if (c.kind == Command::Fill || c.kind == Command::Draw) a.push_back(&c);
    for (const Command& c : after)
        if (c.kind == Command::Fill || c.kind == Command::Draw) b.push_back(&c);
    size_t p = 0;
    while (p < a.size() && p < b.size() && *a[p] == *b[p]) ++p;
    // An index into the full `after` list, clips included, because ReplayRegion walks that list
    // and not the filtered one.
    firstChanged = p < b.size() ? static_cast<size_t>(b[p] - after.data()) : after.size();
    // The tail may not reach back into the matched start. Going from A to A A, one command matches
    // in front and none is left in `before`, so s stays 0 and the second A counts as new.
    size_t s = 0;
    while (s < a.size() - p && s < b.size() - p && *a[a.size() - 1 - s] == *b[b.size() - 1 - s]) ++s;
    // Whatever touches a pixel outside the region is the same in both, in the same order, so the
    // pixel is too: matched commands keep their order and every unmatched one lies inside.
    SDL_Rect box{};
    const size_t na = a.size() - p - s, nb = b.size() - p - s;
    // With equal counts the commands are paired by position, and pairs that match in between add
    // nothing. Both old and new bounds go in, because the place an object left must be redrawn
    // too.
    if (na == nb) {
        for (size_t i = p; i < p + na; ++i)
            if (!(*a[i] == *b[i])) box = Union(Union(box, a[i]->bounds), b[i]->bounds);
    } else {
        // With different counts the pairing is lost, so all commands between start and tail go in.
        // Removing B from A B C leaves just B's old bounds, with firstChanged at C.
        for (size_t i = p; i < p + na; ++i) box = Union(box, a[i]->bounds);
        for (size_t i = p; i < p + nb; ++i) box = Union(box, b[i]->bounds);
    }
    out = Intersect(box, SDL_Rect{0, 0, w_, h_});
    return static_cast<double>(out.w) * out.h <= kPartialMaxShare * w_ * h_;
}

// Redraws `dirty`, or a somewhat larger rectangle, and returns what it drew. It looks first for a
// kept picture of the finished region, then for a kept layer to start from, then for a layer the
// motion has just outgrown; failing these it clears the region and draws all that meets it.
SDL_Rect SdlRenderer::ReplayRegion(const std::vector<Command>& commands, Color clear, const SDL_Rect& dirty,
                                   size_t firstChanged) {
    SDL_Rect region = dirty;
    size_t start = 0;
    Kept* layer = nullptr;
    bool keep = false;
    // A layer much larger than the change (kept of a bigger motion) costs more than it saves.
    const auto near = [&](const SDL_Rect& r) {
        // The limit is four times the change: a change of 100x50 pixels may use a layer of up to
        // 20000 pixels.
        return static_cast<double>(r.w) * r.h <= kKeptNear * static_cast<double>(dirty.w) * dirty.h;
    };
    for (Kept& k : kept_) {
        bool whole = false;
        const size_t end = k.clear == clear && Contains(k.rect, region) ? Match(k, commands, whole) : 0;
        if (end == 0) continue;
        if (whole) {
            k.used = rasterCount_;
            // The source is relative to the kept picture: a region at 120,80 within a picture at
            // 100,50 is read from 20,30.
            const SDL_Rect src{region.x - k.rect.x, region.y - k.rect.y, region.w, region.h};
            SDL_RenderSetClipRect(renderer_, &region);
            SDL_RenderCopy(renderer_, k.tex, &src, &region);
            ApplyClip(nullptr);
            lastFirstChanged_ = firstChanged;
            reuse_ = 2;
            return region;
        }
        // Among the layers that fit, the one reaching furthest into the list leaves the fewest
        // commands to draw.
        if (near(k.rect) && (!layer || end > start)) {
            start = end;
            layer = &k;
        }
    }
    if (layer) {
        // The whole layer is drawn, so that what is kept of it next is whole too.
        layer->used = rasterCount_;
        region = layer->rect;
        keep = true;
    } else {
        SDL_Rect from{};
        for (const Kept& k : kept_) {
            bool whole = false;
            if (!(k.clear == clear) || Match(k, commands, whole) == 0 || whole) continue;
            // A pulse grows past its layer: the union is drawn and kept instead.
            const SDL_Rect grown = Union(k.rect, region);
            const double area = static_cast<double>(grown.w) * grown.h;
            // A 100x100 layer whose motion now needs 110x100 grows, as 11000 is within 1.25 *
            // 10000; at 130x100 it is taken for another motion.
            if (!near(grown) || area > kKeptGrowth * k.rect.w * k.rect.h || area > kPartialMaxShare * w_ * h_)
                continue;
            from = k.rect;
            region = grown;
            keep = true;
            break;
        }
        if (keep) {
            // Pictures of the outgrown rectangle are freed, since the larger ones kept below
            // replace them. The rectangle was copied to `from` because its owner is erased here.
            std::erase_if(kept_, [&](const Kept& k) {
                if (!(k.rect == from)) return false;
                SDL_DestroyTexture(k.tex);
                return true;
            });
        } else {
            // Without a layer, pictures are kept only when the change begins at the same command
            // as last time, a sign of a repeating animation; a one-off change is not worth the
            // copying.
            keep = firstChanged == lastFirstChanged_;
        }
    }
    keep = keep && software_;
    lastFirstChanged_ = firstChanged;
    SDL_RenderSetClipRect(renderer_, &region);
    if (layer) {
        SDL_RenderCopy(renderer_, layer->tex, nullptr, &region);
        reuse_ = 1;
    } else {
        // Does for the region what a clear does for the whole target: without blending, the clear
        // colour replaces the old pixels whatever its alpha. A layer already has the clear colour
        // in it.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderFillRect(renderer_, &region);
    }
    SDL_Rect current = region;
    // The draw methods skip on this flag, and here the clips are set without ApplyClip, so a value
    // left from before must not count.
    clipEmpty_ = false;
    for (size_t i = start; i < commands.size(); ++i) {
        const Command& c = commands[i];
        // Just before the first changed command is drawn, the region holds exactly the unchanged
        // part below it. That is the layer the next beat can start from.
        if (keep && !layer && i == firstChanged) Keep(commands, i, clear, region);
        if (c.kind != Command::Fill && c.kind != Command::Draw) continue;
        if (Empty(Intersect(c.bounds, region))) continue;
        SDL_Texture* stretched = nullptr;
        if (c.kind == Command::Draw && software_ && !Contains(region, c.bounds)) {
            // A scaled blit that the region cuts would sample the texture a little differently.
            bool made = false;
            stretched = StretchedFor(c, made);
            // No clip that gets this far has a negative size, so the comparison below fails and
            // the clip is set again.
            if (made) current = SDL_Rect{0, 0, -1, -1};  // the target changed: the clip is gone
        }
        // The command's own clip is cut with the region, so a command reaching outside repaints
        // only pixels that were cleared or restored.
        const SDL_Rect clip = c.clipped ? Intersect(c.clip, region) : region;
        if (Empty(clip)) continue;
        if (!(clip == current)) {
            SDL_RenderSetClipRect(renderer_, &clip);
            current = clip;
        }
        if (c.kind == Command::Fill) {
            DoFill(c.rect, c.color);
        } else if (stretched) {
            const Sprite& s = c.sprite;
            SDL_SetTextureBlendMode(stretched,
                                    s.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(stretched, s.tint.r, s.tint.g, s.tint.b);
            SDL_SetTextureAlphaMod(stretched, s.tint.a);
            int tw = 0, th = 0;
            SDL_QueryTexture(stretched, nullptr, nullptr, &tw, &th);
            // Drawn at the copy's own size, so this blit is not scaled and a clip cuts it without
            // changing its pixels.
            const SDL_FRect dst{s.dst.x, s.dst.y, static_cast<float>(tw), static_cast<float>(th)};
            SDL_RenderCopyF(renderer_, stretched, nullptr, &dst);
        } else {
            DoDraw(c);
        }
    }
    // Now the region is finished, and the picture kept here can later be shown by a copy alone.
    // `layer` points into kept_, which Keep may erase from and add to, so this must come after its
    // last use.
    if (keep) Keep(commands, commands.size(), clear, region);
    ApplyClip(nullptr);
    return region;
}

// Compares the commands that meet the picture's rectangle with those it was made from, skipping
// the others. For a picture of A and B, the list A, X, B, C with X elsewhere and C meeting it
// returns 3: drawing can go on at C. Without C it is also `whole`. A mismatch or a missing command
// returns 0.
size_t SdlRenderer::Match(const Kept& k, const std::vector<Command>& commands, bool& whole) const {
    whole = false;
    size_t j = 0, end = 0;
    for (size_t i = 0; i < commands.size(); ++i) {
        const Command& c = commands[i];
        if (c.kind != Command::Fill && c.kind != Command::Draw) continue;
        if (Empty(Intersect(c.bounds, k.rect))) continue;
        if (j == k.cmds.size()) return end;  // more meets it: a layer
        if (!(c == k.cmds[j])) return 0;
        ++j;
        end = i + 1;
    }
    whole = j == k.cmds.size();
    return whole ? end : 0;
}

// Saves the target's pixels in `rect` with the commands that made them. The target must hold
// exactly the clear colour and the commands before `end`, or Match would later vouch for a wrong
// picture.
void SdlRenderer::Keep(const std::vector<Command>& commands, size_t end, Color clear, const SDL_Rect& rect) {
    std::vector<Command> cmds;
    for (size_t i = 0; i < end; ++i) {
        const Command& c = commands[i];
        if ((c.kind == Command::Fill || c.kind == Command::Draw) && !Empty(Intersect(c.bounds, rect)))
            cmds.push_back(c);
    }
    // A picture without commands would make Match return 0, which means no match, so it could not
    // serve.
    if (cmds.empty()) return;
    for (const Kept& k : kept_)
        if (k.rect == rect && k.clear == clear && k.cmds == cmds) return;
    // The target's own format, so that copying back is a plain copy of the same pixels.
    SDL_Surface* target = surface_;
    if (!target) {
        SDL_Window* window = SDL_RenderGetWindow(renderer_);
        target = window ? SDL_GetWindowSurface(window) : nullptr;
    }
    // The pixel buffer and the row length below assume four bytes a pixel.
    if (!target || target->format->BytesPerPixel != 4) return;
    const Uint32 format = target->format->format;
    std::vector<uint32_t> pixels(static_cast<size_t>(rect.w) * rect.h);
    if (SDL_RenderReadPixels(renderer_, &rect, format, pixels.data(), rect.w * 4) != 0) return;
    SDL_Texture* tex = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, rect.w, rect.h);
    if (!tex) return;
    if (SDL_UpdateTexture(tex, nullptr, pixels.data(), rect.w * 4) != 0) {
        SDL_DestroyTexture(tex);
        return;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    // At most a few screens of pixels, the least recently used let go first.
    int64_t total = static_cast<int64_t>(rect.w) * rect.h;
    for (const Kept& k : kept_) total += static_cast<int64_t>(k.rect.w) * k.rect.h;
    // The new picture is already in `total` but not yet in the list, so stopping below kKeptMax
    // leaves room for it. The loop also ends once nothing is left to let go.
    while (!kept_.empty() &&
           (total > kKeptScreens * static_cast<int64_t>(w_) * h_ || kept_.size() >= kKeptMax)) {
        auto oldest = std::min_element(kept_.begin(), kept_.end(),
                                       [](const Kept& x, const Kept& y) { return x.used < y.used; });
        total -= static_cast<int64_t>(oldest->rect.w) * oldest->rect.h;
        SDL_DestroyTexture(oldest->tex);
        kept_.erase(oldest);
    }
    kept_.push_back(Kept{tex, rect, clear, std::move(cmds), rasterCount_});
}

void SdlRenderer::DropKept() {
    for (Kept& k : kept_) SDL_DestroyTexture(k.tex);
    kept_.clear();
}

// Returns the sprite stretched to its final size in a texture of its own, or null when the caller
// should draw it directly. `made` reports that the render target was switched, which costs the
// caller its clip.
SDL_Texture* SdlRenderer::StretchedFor(const Command& c, bool& made) {
    const Sprite& s = c.sprite;
    if (s.angleDeg != 0 || s.flipX || s.flipY) return nullptr;
    int tw = 0, th = 0;
    SDL_QueryTexture(c.tex, nullptr, nullptr, &tw, &th);
    SDL_Rect src{0, 0, tw, th};
    if (s.src.w > 0 && s.src.h > 0) src = ToSdl(s.src);
    // The software renderer's own sizes: it truncates the destination.
    const int w = static_cast<int>(Tame(s.dst.w)), h = static_cast<int>(Tame(s.dst.h));
    if ((w == src.w && h == src.h) || w <= 0 || h <= 0) return nullptr;  // unscaled blits clip exactly
    // A sprite wholly on screen is stretched as its own clip cuts it (the stretch depends on the
    // cut); one that leaves the screen is stretched whole first, and the clip cuts the copy.
    const SDL_Rect at{static_cast<int>(Tame(s.dst.x)), static_cast<int>(Tame(s.dst.y)), w, h};
    // The part of the copy to fill, relative to the sprite: a sprite at x = 100 under a clip
    // starting at 120 has a cut starting at 20.
    SDL_Rect cut{0, 0, w, h};
    if (c.clipped && Contains(SDL_Rect{0, 0, w_, h_}, at)) {
        const SDL_Rect visible = Intersect(Intersect(c.clip, SDL_Rect{0, 0, w_, h_}), at);
        if (Empty(visible)) return nullptr;
        cut = SDL_Rect{visible.x - at.x, visible.y - at.y, visible.w, visible.h};
    }
    // Tint and blend are not part of the key, so a sprite that only fades keeps using the same
    // copy.
    for (Stretched& e : stretched_)
        if (e.serial == c.serial && e.src == src && e.w == w && e.h == h && e.cut == cut) {
            e.used = rasterCount_;
            return e.tex;
        }
    const int64_t budget = static_cast<int64_t>(kStretchedScreens) * w_ * h_;
    // A copy larger than the whole budget could not fit even with all others gone.
    if (static_cast<int64_t>(w) * h > budget) return nullptr;
    SDL_Texture* tex = SDL_CreateTexture(renderer_, kFormat, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!tex) return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    // Set before the switch is tried, so that the caller restores its clip after a failure too.
    made = true;
    if (SDL_SetRenderTarget(renderer_, tex) != 0) {
        SDL_DestroyTexture(tex);
        SDL_SetRenderTarget(renderer_, previous);
        return nullptr;
    }
    // Starts transparent, so what lies outside the cut adds nothing when the copy is drawn.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    if (cut.w != w || cut.h != h) SDL_RenderSetClipRect(renderer_, &cut);
    // The same stretch the renderer does for a whole scaled blit; tint and blend come at the copy.
    SDL_SetTextureBlendMode(c.tex, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(c.tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(c.tex, 255);
    const bool ok = SDL_RenderCopy(renderer_, c.tex, &src, nullptr) == 0;
    SDL_SetTextureBlendMode(c.tex, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(renderer_, previous);
    if (!ok) {
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    int64_t total = static_cast<int64_t>(w) * h;
    for (const Stretched& e : stretched_) total += static_cast<int64_t>(e.w) * e.h;
    // The new copy is counted in `total` and fits the budget alone, so the least recently used go
    // until all fit together.
    while (total > budget && !stretched_.empty()) {
        auto oldest =
            std::min_element(stretched_.begin(), stretched_.end(),
                             [](const Stretched& x, const Stretched& y) { return x.used < y.used; });
        total -= static_cast<int64_t>(oldest->w) * oldest->h;
        SDL_DestroyTexture(oldest->tex);
        stretched_.erase(oldest);
    }
    stretched_.push_back(Stretched{c.serial, src, w, h, cut, tex, rasterCount_});
    return tex;
}

// Returns the last finished frame as tightly packed RGBA. A memory frame can be read while the
// next is being recorded, because the finished list is separate from the one being built.
bool SdlRenderer::CaptureLastFrame(std::vector<uint8_t>& rgba, int& w, int& h) {
    if (!haveFrame_) {
        Log::Error("render: no finished frame to read");
        return false;
    }
    if (surface_) {
        if (!rasterized_) {
            Rasterize();
            // The pixels are read from the surface directly, past the renderer, so its queued
            // draws must be carried out first.
            SDL_RenderFlush(renderer_);
            rasterized_ = true;
        }
        w = surface_->w;
        h = surface_->h;
        rgba.resize(static_cast<size_t>(w) * h * 4);
        return SDL_ConvertPixels(w, h, surface_->format->format, surface_->pixels, surface_->pitch,
                                 SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) == 0;
    }
    // A window's back buffer is gone after present: draw the recorded frame again into a target.
    if (inFrame_) {
        Log::Error("render: a window frame can be read only between frames");
        return false;
    }
    w = w_;
    h = h_;
    if ((back_ || software_) && shownValid_) {
        // The back buffer (or a software window's surface) holds the last frame.
        rgba.resize(static_cast<size_t>(w) * h * 4);
        const bool ok =
            SDL_SetRenderTarget(renderer_, back_) == 0 &&
            SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) == 0;
        SDL_SetRenderTarget(renderer_, nullptr);
        if (ok) return true;
    }
    SDL_Texture* target = SDL_CreateTexture(renderer_, kFormat, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target || SDL_SetRenderTarget(renderer_, target) != 0) {
        LogSdlError("render: cannot redraw the frame for a screenshot");
        if (target) SDL_DestroyTexture(target);
        return false;
    }
    // The fallback draws the complete record into a temporary target. It needs the textures the
    // record names, which is why Bury holds them past End.
    Replay(lastCommands_, lastClear_);
    rgba.resize(static_cast<size_t>(w) * h * 4);
    const bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) == 0;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_DestroyTexture(target);
    if (!ok) LogSdlError("render: cannot read the frame");
    return ok;
}

// Drops the size, so the caller must know the dimensions to find its way in the tightly packed
// rows.
bool SdlRenderer::ReadPixels(std::vector<uint8_t>& rgba) {
    int w = 0, h = 0;
    return CaptureLastFrame(rgba, w, h);
}

bool SdlRenderer::SavePng(const std::string& path) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!CaptureLastFrame(px, w, h)) {
        Log::Error("render: no screenshot written to " + path);
        return false;
    }
    // The surface borrows the pixels of `px` without copying, so the vector must live until the
    // file is written; freeing the surface leaves them alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    const bool ok = s && IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) Log::Error("render: cannot write " + path + ": " + IMG_GetError());
    if (s) SDL_FreeSurface(s);
    return ok;
}

}  // namespace pebblix::engine::sdl
