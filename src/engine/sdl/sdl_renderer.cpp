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

SDL_Rect ToSdl(const Rect& r) {
    const int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
    const int x1 = static_cast<int>(std::lround(r.x + r.w)), y1 = static_cast<int>(std::lround(r.y + r.h));
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

void ImageInit() {
    static bool done = false;  // IMG_Init is idempotent and IMG_Quit is never called: others may share it
    if (done) return;
    done = true;
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
        WarnOnce("img-init", std::string("render: PNG support: ") + IMG_GetError());
}

}  // namespace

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

std::unique_ptr<SdlRenderer> SdlRenderer::CreateForWindow(SDL_Renderer* renderer) {
    if (!renderer) return nullptr;
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, nullptr));
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface)
    : renderer_(renderer), surface_(surface) {
    ImageInit();
    SDL_RendererInfo info{};
    software_ =
        SDL_GetRendererInfo(renderer_, &info) == 0 && info.name && std::string_view(info.name) == "software";
    RefreshSize();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlRenderer::~SdlRenderer() {
    for (Entry& e : table_) {
        if (e.tex) SDL_DestroyTexture(e.tex);
        for (const GreyPiece& g : e.greys) SDL_DestroyTexture(g.tex);
    }
    FreeBuried(true);
    SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void SdlRenderer::RefreshSize() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0) {
        w_ = w;
        h_ = h;
    }
}

SdlRenderer::Entry* SdlRenderer::Find(TextureId id) {
    if (id == 0 || id >= table_.size() || !table_[id].tex) return nullptr;
    return &table_[id];
}

const SdlRenderer::Entry* SdlRenderer::Find(TextureId id) const {
    if (id == 0 || id >= table_.size() || !table_[id].tex) return nullptr;
    return &table_[id];
}

TextureId SdlRenderer::Add(SDL_Texture* tex, int w, int h) {
    TextureId id;
    if (free_.size() > kFreeReserve) {
        id = free_.front();
        free_.pop_front();
    } else {
        id = static_cast<TextureId>(table_.size());
        table_.emplace_back();
    }
    table_[id] = Entry{tex, {}, w, h, false};
    ++live_;
    return id;
}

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

SDL_Texture* SdlRenderer::UploadRgba(int w, int h, const uint8_t* rgba, int pitch) {
    std::vector<uint8_t> converted(static_cast<size_t>(w) * h * 4);
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba, pitch, kFormat, converted.data(), w * 4);
    return UploadNative(w, h, converted.data());
}

TextureId SdlRenderer::CreateTexture(int w, int h, std::span<const uint8_t> rgba) {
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
    if (DecodePng(encoded, png, why)) return CreateTextureFromImage(png, nameForLog);
    SDL_RWops* rw = SDL_RWFromConstMem(encoded.data(), static_cast<int>(encoded.size()));
    SDL_Surface* img = rw ? IMG_Load_RW(rw, 0) : nullptr;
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
    SDL_Texture* tex = UploadRgba(rgba->w, rgba->h, static_cast<const uint8_t*>(rgba->pixels), rgba->pitch);
    const int w = rgba->w, h = rgba->h;
    SDL_FreeSurface(rgba);
    return tex ? Add(tex, w, h) : 0;
}

TextureId SdlRenderer::CreateTextureFromImage(const DecodedImage& img, std::string_view nameForLog) {
    if (img.w <= 0 || img.h <= 0 || img.bgra.size() < TextureBytes(img.w, img.h)) {
        Log::Error("render: no pixels for " + std::string(nameForLog));
        return 0;
    }
    static_assert(SDL_BYTEORDER == SDL_LIL_ENDIAN, "DecodedImage's BGRA bytes are ARGB8888 little-endian");
    SDL_Texture* tex = UploadNative(img.w, img.h, img.bgra.data());
    return tex ? Add(tex, img.w, img.h) : 0;
}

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
    buried_.push_back(Buried{tex, frame_});
}

void SdlRenderer::FreeBuried(bool all) {
    // At the end of frame N the record is frame N's: what was destroyed before N began is unused.
    std::erase_if(buried_, [&](const Buried& b) {
        if (!all && b.frame >= frame_) return false;
        SDL_DestroyTexture(b.tex);
        return true;
    });
}

SDL_Texture* SdlRenderer::GreyOf(Entry& e, const Rect& src, Rect& local) {
    if (e.greyFailed) return nullptr;
    SDL_Rect region{0, 0, e.w, e.h};
    if (src.w > 0 && src.h > 0) {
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
            g.region.h == region.h)
            return g.tex;
    std::vector<uint8_t> px;
    if (!ReadTexture(e.tex, region, px)) {
        e.greyFailed = true;
        WarnOnce("grey",
                 std::string("render: cannot make grey copies (") + SDL_GetError() + "); drawing in colour");
        return nullptr;
    }
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        // Rec. 601 luma, in fixed point.
        const unsigned y = (299u * px[i] + 587u * px[i + 1] + 114u * px[i + 2] + 500u) / 1000u;
        px[i] = px[i + 1] = px[i + 2] = static_cast<uint8_t>(y);
    }
    SDL_Texture* grey = UploadRgba(region.w, region.h, px.data(), region.w * 4);
    if (!grey) {
        e.greyFailed = true;
        return nullptr;
    }
    e.greys.push_back(GreyPiece{region, grey});
    return grey;
}

void SdlRenderer::Begin(Color clear) {
    inFrame_ = true;
    ++frame_;
    clear_ = clear;
    commands_.clear();
    clipOn_ = false;
    clipEmpty_ = false;
}

void SdlRenderer::ApplyClip(const Rect* clip) {
    clipOn_ = clip != nullptr;
    if (clip) clipRect_ = *clip;
    if (!clip) {
        clipEmpty_ = false;
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const SDL_Rect r = ToSdl(*clip);
    clipEmpty_ = r.w <= 0 || r.h <= 0 || r.x >= w_ || r.y >= h_ || r.x + r.w <= 0 || r.y + r.h <= 0;
    if (!clipEmpty_) SDL_RenderSetClipRect(renderer_, &r);
}

void SdlRenderer::SetClip(const Rect* clip) {
    Command c;
    c.kind = clip ? Command::Clip : Command::NoClip;
    if (clip) c.rect = *clip;
    commands_.push_back(c);
}

void SdlRenderer::FillRect(const Rect& r, Color color) {
    if (color.a == 0 || r.w <= 0 || r.h <= 0) return;
    Command c;
    c.kind = Command::Fill;
    c.rect = r;
    c.color = color;
    commands_.push_back(c);
}

void SdlRenderer::Draw(const Sprite& s) {
    if (s.tint.a == 0 || s.dst.w <= 0 || s.dst.h <= 0) return;
    Entry* e = Find(s.texture);
    if (!e) return;  // unknown ids draw nothing
    Command c;
    c.kind = Command::Draw;
    c.sprite = s;
    c.tex = e->tex;
    if (s.grey) {
        Rect local;
        if (SDL_Texture* g = GreyOf(*e, s.src, local)) {
            c.tex = g;
            c.sprite.src = local;
        }
    }
    commands_.push_back(c);
}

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
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    const SDL_FRect fr{r.x, r.y, r.w, r.h};
    SDL_RenderFillRectF(renderer_, &fr);
}

void SdlRenderer::DoDraw(const Command& c) {
    if (clipEmpty_) return;
    const Sprite& s = c.sprite;
    SDL_Texture* tex = c.tex;
    SDL_SetTextureBlendMode(tex, s.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    SDL_Rect src{0, 0, tw, th};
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
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, tex, v, 4, kQuad, 6);
}

bool SdlRenderer::Command::operator==(const Command& o) const {
    // The texture pointers, not the ids: an id may have been reused for other pixels, while a
    // texture the last record uses cannot be freed before this comparison.
    if (kind != o.kind) return false;
    switch (kind) {
        case NoClip:
            return true;
        case Clip:
            return rect == o.rect;
        case Fill:
            return rect == o.rect && color == o.color;
        case Draw:
            break;
    }
    const Sprite &a = sprite, &b = o.sprite;
    return tex == o.tex && a.src == b.src && a.dst == b.dst && a.tint == b.tint && a.angleDeg == b.angleDeg &&
           a.pivot == b.pivot && a.flipX == b.flipX && a.flipY == b.flipY && a.blend == b.blend;
}

void SdlRenderer::End() {
    inFrame_ = false;
    lastChanged_ = invalid_ || !haveFrame_ || !(clear_ == lastClear_) || commands_ != lastCommands_;
    invalid_ = false;
    haveFrame_ = true;
    lastCommands_.swap(commands_);
    lastClear_ = clear_;
    if (lastChanged_) {
        if (!surface_) {
            Replay(lastCommands_, lastClear_);
            SDL_RenderPresent(renderer_);
        } else {
            rasterized_ = false;  // drawn into the surface when somebody reads it
        }
    }
    FreeBuried(false);
}

void SdlRenderer::Replay(const std::vector<Command>& commands, Color clear) {
    ApplyClip(nullptr);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
    for (const Command& c : commands) Execute(c);
    ApplyClip(nullptr);
}

bool SdlRenderer::CaptureLastFrame(std::vector<uint8_t>& rgba, int& w, int& h) {
    if (!haveFrame_) {
        Log::Error("render: no finished frame to read");
        return false;
    }
    if (surface_) {
        if (!rasterized_) {
            Replay(lastCommands_, lastClear_);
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
    SDL_Texture* target = SDL_CreateTexture(renderer_, kFormat, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target || SDL_SetRenderTarget(renderer_, target) != 0) {
        LogSdlError("render: cannot redraw the frame for a screenshot");
        if (target) SDL_DestroyTexture(target);
        return false;
    }
    Replay(lastCommands_, lastClear_);
    rgba.resize(static_cast<size_t>(w) * h * 4);
    const bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) == 0;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_DestroyTexture(target);
    if (!ok) LogSdlError("render: cannot read the frame");
    return ok;
}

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
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    const bool ok = s && IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) Log::Error("render: cannot write " + path + ": " + IMG_GetError());
    if (s) SDL_FreeSurface(s);
    return ok;
}

}  // namespace pebblix::engine::sdl
