/*
 * Turns UTF-8 strings into textures with SDL_ttf, drawing on a chain of font slots so that one
 * line can mix scripts and emoji. Layout splits a text into runs, gives each a slot and a pen
 * position, and records the result as pieces; DrawPixels rasterises those pieces and blends them
 * onto an RGBA canvas, which Render uploads. Font handles, laid-out lines and finished pixels sit
 * in three separate caches, with least recently used entries dropped first. Cached lines hold raw
 * handles, so closing a handle to make room must also clear them. Handles also read from mapped
 * font files, which have to outlive them.
 */
#include "engine/sdl/sdl_text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/log.h"
#include "engine/sdl/sdl_util.h"
#include "engine/sdl/text_layout.h"

namespace pebblix::engine::sdl {

namespace {

constexpr size_t kMaxHandles = 48;  // open TTF_Font handles (a few sizes × styles × fonts)
// Size of the handle each slot keeps open for coverage checks; AddSlot compares it with one four
// times larger to recognise bitmap fonts.
constexpr int kProbeSize = 16;
// 4 MiB. It also keeps a mapped size well within the int that SDL_RWFromConstMem takes.
constexpr off_t kMaxMappedFont = off_t{4} << 20;
constexpr size_t kMaxLayouts = 1024;  // shaped lines kept (a few windows' worth of labels)

// Where distributions put the Noto fonts (Debian first).
const char* const kFontDirs[] = {
    "/usr/share/fonts/truetype/noto/",
    "/usr/share/fonts/opentype/noto/",
    "/usr/share/fonts/noto/",
    "/usr/share/fonts/noto-cjk/",
    "/usr/share/fonts/google-noto/",
    "/usr/share/fonts/google-noto-cjk/",
    "/usr/share/fonts/google-noto-emoji/",
    "/usr/local/share/fonts/",
};

// Directories to search, in order, each ending in a slash so that a file name can be appended
// directly. When PEBBLIX_FONT_PATH is set it replaces the built-in list rather than extending it,
// and setting it to an empty string therefore leaves no directories at all.
std::vector<std::string> SystemFontDirs() {
    std::vector<std::string> dirs;
    if (const char* path = std::getenv("PEBBLIX_FONT_PATH")) {
        std::string_view rest(path);
        while (!rest.empty()) {
            // With "/a::/b/" the pieces are "/a", "" and "/b/": the empty one is skipped and the
            // result is "/a/", "/b/". The last piece has no colon, so substr takes the whole rest
            // and the loop ends.
            const size_t colon = rest.find(':');
            std::string dir(rest.substr(0, colon));
            if (!dir.empty()) dirs.push_back(dir.back() == '/' ? dir : dir + "/");
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
        return dirs;
    }
    for (const char* dir : kFontDirs) dirs.emplace_back(dir);
    return dirs;
}

// The first directory that holds the file wins, so list order is priority. The error_code overload
// keeps an unreadable directory from throwing; it simply counts as not found. Returns an empty
// string when nothing matches.
std::string FindFont(const std::string& file) {
    std::error_code ec;
    for (const std::string& dir : SystemFontDirs()) {
        std::string p = dir + file;
        if (std::filesystem::exists(p, ec)) return p;
    }
    return {};
}

// Same file name with "Regular" replaced by "Bold", when that file exists.
std::string BoldSibling(const std::string& regular) {
    // rfind picks the last match, so a directory called "Regular" earlier in the path is left
    // alone when the file name has the word too. An empty result makes Font fall back to synthetic
    // bold.
    const size_t at = regular.rfind("Regular");
    if (at == std::string::npos) return {};
    std::string bold = regular;
    bold.replace(at, 7, "Bold");
    std::error_code ec;
    return std::filesystem::exists(bold, ec) ? bold : std::string();
}

// Contributions of source pixels to each destination pixel along one axis: a box filter when
// shrinking (every source pixel counts), a tent when growing.
struct Tap {
    int src;
    float weight;
};
// Both lengths must be positive. The weights for each destination pixel add up to 1, which keeps
// overall brightness and opacity unchanged by scaling.
std::vector<std::vector<Tap>> Taps(int srcLen, int dstLen) {
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(dstLen));
    const float scale = static_cast<float>(srcLen) / static_cast<float>(dstLen);
    for (int i = 0; i < dstLen; ++i) {
        auto& t = taps[static_cast<size_t>(i)];
        if (scale >= 1) {
            // Destination pixel i covers the source span [a, b), and each source pixel weighs in
            // by its overlap. Shrinking 5 to 2 gives scale 2.5: pixel 0 takes sources 0, 1, 2 with
            // weights 0.4, 0.4, 0.2, and pixel 1 takes 2, 3, 4 with 0.2, 0.4, 0.4.
            const float a = i * scale, b = (i + 1) * scale;
            for (int s = static_cast<int>(a); s < static_cast<int>(std::ceil(b)) && s < srcLen; ++s) {
                const float w = std::min<float>(b, s + 1) - std::max<float>(a, s);
                if (w > 0) t.push_back({s, w / scale});
            }
        } else {
            // Maps the destination pixel's centre into source coordinates. Growing 2 to 4, pixel 0
            // lands at -0.25: floor gives -1 (a plain cast would give 0) and f is 0.75, and both
            // taps clamp to source 0, still adding up to 1. Pixel 1 lands at 0.25 and mixes
            // sources 0 and 1 as 0.75 and 0.25.
            const float c = (i + 0.5f) * scale - 0.5f;
            const int s0 = static_cast<int>(std::floor(c));
            const float f = c - s0;
            t.push_back({std::clamp(s0, 0, srcLen - 1), 1 - f});
            t.push_back({std::clamp(s0 + 1, 0, srcLen - 1), f});
        }
    }
    return taps;
}

// Draws an ARGB8888 surface (straight alpha) over the RGBA canvas at (dx, dy), scaled to dw × dh,
// with its alpha multiplied by `alpha`.
void Composite(std::vector<uint8_t>& canvas, int cw, int ch, SDL_Surface* s, int dx, int dy, int dw, int dh,
               uint8_t alpha) {
    if (!s || dw <= 0 || dh <= 0 || alpha == 0) return;
    // The pixel loops read alpha from the top byte, then red, green and blue, so other formats are
    // converted first. The recursion goes one level deep, because the converted surface passes
    // this test.
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!conv) return;
        Composite(canvas, cw, ch, conv, dx, dy, dw, dh, alpha);
        SDL_FreeSurface(conv);
        return;
    }
    SDL_LockSurface(s);
    const int sw = s->w, sh = s->h;
    const auto* base = static_cast<const uint8_t*>(s->pixels);
    const float am = alpha / 255.0f;
    // Straight from the surface when unscaled (most text): no float copy of the whole run, and the
    // same arithmetic as below so the pixels match to the bit.
    if (dw == sw && dh == sh) {
        for (int y = 0; y < dh; ++y) {
            const int cy = dy + y;
            if (cy < 0 || cy >= ch) continue;
            // Rows are found through pitch, which is in bytes and may include padding beyond sw *
            // 4.
            const auto* row = reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * s->pitch);
            for (int x = 0; x < dw; ++x) {
                const int cx = dx + x;
                const uint32_t px = row[x];
                if (cx < 0 || cx >= cw || (px >> 24) == 0) continue;
                const float a = static_cast<float>(px >> 24) / 255.0f;
                const float sp[3] = {static_cast<float>((px >> 16) & 0xFF) / 255.0f * a,
                                     static_cast<float>((px >> 8) & 0xFF) / 255.0f * a,
                                     static_cast<float>(px & 0xFF) / 255.0f * a};
                const float sa = std::min(1.0f, a * am);
                // Skipping zero coverage also protects the division by oa below: oa is at least
                // sa, so it is positive from here on.
                if (sa <= 0) continue;
                uint8_t* d = &canvas[(static_cast<size_t>(cy) * cw + cx) * 4];
                const float da = d[3] / 255.0f;
                // Source-over with straight alpha stored in the canvas: colours are blended
                // premultiplied, then divided by the resulting alpha. Half-transparent red (alpha
                // 128) on an empty pixel gives sa = oa = 0.502 and a red of 0.502 / 0.502 = 1, so
                // 255 with alpha 128 is stored, not a darkened red.
                const float oa = sa + da * (1 - sa);
                for (int k = 0; k < 3; ++k) {
                    const float sc = sp[k] * am;
                    const float dc = d[k] / 255.0f * da;
                    const float oc = (sc + dc * (1 - sa)) / oa;
                    d[k] = static_cast<uint8_t>(std::clamp(oc * 255.0f + 0.5f, 0.0f, 255.0f));
                }
                d[3] = static_cast<uint8_t>(std::clamp(oa * 255.0f + 0.5f, 0.0f, 255.0f));
            }
        }
        SDL_UnlockSurface(s);
        return;
    }
    // Premultiplied source, resampled if needed.
    std::vector<float> src(static_cast<size_t>(sw) * sh * 4);
    // Colour is multiplied by alpha before filtering so that fully transparent pixels add no
    // colour of their own; averaging straight colours would bleed their hidden RGB into the glyph
    // edges.
    for (int y = 0; y < sh; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * s->pitch);
        for (int x = 0; x < sw; ++x) {
            const uint32_t p = row[x];
            const float a = static_cast<float>(p >> 24) / 255.0f;
            float* o = &src[(static_cast<size_t>(y) * sw + x) * 4];
            o[0] = static_cast<float>((p >> 16) & 0xFF) / 255.0f * a;
            o[1] = static_cast<float>((p >> 8) & 0xFF) / 255.0f * a;
            o[2] = static_cast<float>(p & 0xFF) / 255.0f * a;
            o[3] = a;
        }
    }
    SDL_UnlockSurface(s);
    std::vector<float> img;
    {
        // Two passes, first across and then down, so the cost per pixel is the sum of the taps of
        // both axes rather than their product. After the first pass the image is dw wide but still
        // sh high.
        const auto tx = Taps(sw, dw), ty = Taps(sh, dh);
        std::vector<float> mid(static_cast<size_t>(dw) * sh * 4, 0.0f);
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < dw; ++x)
                for (const Tap& t : tx[static_cast<size_t>(x)])
                    for (int k = 0; k < 4; ++k)
                        mid[(static_cast<size_t>(y) * dw + x) * 4 + k] +=
                            t.weight * src[(static_cast<size_t>(y) * sw + t.src) * 4 + k];
        img.assign(static_cast<size_t>(dw) * dh * 4, 0.0f);
        for (int y = 0; y < dh; ++y)
            for (const Tap& t : ty[static_cast<size_t>(y)])
                for (int x = 0; x < dw; ++x)
                    for (int k = 0; k < 4; ++k)
                        img[(static_cast<size_t>(y) * dw + x) * 4 + k] +=
                            t.weight * mid[(static_cast<size_t>(t.src) * dw + x) * 4 + k];
    }
    // The same blend as in the unscaled branch, except that the colour in p is already
    // premultiplied. A change to one has to be made in the other, or scaled and unscaled pieces
    // will differ.
    for (int y = 0; y < dh; ++y) {
        const int cy = dy + y;
        if (cy < 0 || cy >= ch) continue;
        for (int x = 0; x < dw; ++x) {
            const int cx = dx + x;
            if (cx < 0 || cx >= cw) continue;
            const float* p = &img[(static_cast<size_t>(y) * dw + x) * 4];
            const float sa = std::min(1.0f, p[3] * am);
            if (sa <= 0) continue;
            uint8_t* d = &canvas[(static_cast<size_t>(cy) * cw + cx) * 4];
            const float da = d[3] / 255.0f;
            const float oa = sa + da * (1 - sa);
            for (int k = 0; k < 3; ++k) {
                const float sc = p[k] * am;  // premultiplied
                const float dc = d[k] / 255.0f * da;
                const float oc = (sc + dc * (1 - sa)) / oa;
                d[k] = static_cast<uint8_t>(std::clamp(oc * 255.0f + 0.5f, 0.0f, 255.0f));
            }
            d[3] = static_cast<uint8_t>(std::clamp(oa * 255.0f + 0.5f, 0.0f, 255.0f));
        }
    }
}

// Rows of `s` that hold ink, relative to the surface top (-1, -1 when blank).
std::pair<int, int> InkRows(SDL_Surface* s) {
    // Both rows are inclusive, so a caller needs bottom + 1 for the row just below the ink.
    // Four-byte pixels are taken to have alpha in the top byte; other depths are reported as
    // blank.
    int top = -1, bottom = -1;
    if (s->format->BytesPerPixel != 4) return {top, bottom};
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            static_cast<size_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if (row[x] >> 24) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    }
    SDL_UnlockSurface(s);
    return {top, bottom};
}

}  // namespace

// Font handles opened from this memory read it in place, so they must be closed before the mapping
// goes.
SdlTextRenderer::Mapping::~Mapping() {
    if (data) ::munmap(data, size);
}

// Opens a new handle that the caller must close or hand to a cache. The file is mapped once per
// path and the mapping is shared by its sizes and faces. A file that could not be mapped, or is
// too large, is remembered with null data, so later calls go straight to opening by path.
TTF_Font* SdlTextRenderer::OpenFont(const std::string& file, int size, long face) {
    auto it = files_.find(file);
    if (it == files_.end()) {
        auto m = std::make_unique<Mapping>();
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        // The game's own fonts are small; a system's full CJK collection is read through a stream,
        // which keeps only what FreeType copies out of it.
        if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size <= kMaxMappedFont) {
            void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                m->data = p;
                m->size = static_cast<size_t>(st.st_size);
            }
        }
        // The mapping stays valid after its descriptor is closed.
        if (fd >= 0) ::close(fd);
        it = files_.emplace(file, std::move(m)).first;
    }
    const Mapping& m = *it->second;
    if (!m.data) return TTF_OpenFontIndex(file.c_str(), size, face);  // says why in TTF_GetError
    // This wraps the mapped bytes without copying them. The 1 passed to SDL_ttf hands over the
    // stream object, which is freed along with the font; the mapped memory itself still belongs to
    // files_.
    SDL_RWops* rw = SDL_RWFromConstMem(m.data, static_cast<int>(m.size));
    return rw ? TTF_OpenFontIndexRW(rw, 1, size, face) : nullptr;
}

// Dropping pages this way loses nothing because the mappings are read-only and backed by the file:
// the next access loads the same bytes again.
void SdlTextRenderer::ReleaseFontPages() {
    // FreeType copies what it keeps (tables, glyph images) out of the file, so the pages it read
    // need not stay resident; they come back from the page cache when a new size or glyph needs them.
    for (const auto& [file, m] : files_)
        if (m->data) ::madvise(m->data, m->size, MADV_DONTNEED);
}

// Only sets state on the handle; the shaping happens in the SDL_ttf call that follows. Layout and
// DrawPixels both go through here with the same piece, so the width measured and the glyphs drawn
// come from the same direction and script.
void SdlTextRenderer::Shape(TTF_Font* font, const Piece& p) {
    TTF_SetFontDirection(font, p.rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(font, p.script);
}

// Builds the font chain in priority order: bundled text fonts, bundled emoji, then system fonts,
// with the system emoji font last and only when none is bundled. The first file that opens becomes
// slot 0, which sets the line box in Layout. With only NotoSans bundled and nothing installed, the
// result is that path plus three bare names for Arabic, CJK and emoji.
std::vector<std::string> DefaultFontFiles(const std::string& bundledDir) {
    static const char* const kMain[] = {"NotoSans-Regular.ttf", "NotoSansArabic-Regular.ttf",
                                        "NotoSansCJK-Regular.ttc"};
    constexpr const char* kEmoji = "NotoColorEmoji.ttf";
    std::vector<std::string> bundled, system;
    std::error_code ec;
    const auto inBundle = [&](const char* f) {
        if (bundledDir.empty()) return std::string();
        std::string p = (std::filesystem::path(bundledDir) / f).string();
        return std::filesystem::exists(p, ec) ? p : std::string();
    };
    for (const char* f : kMain)
        if (std::string p = inBundle(f); !p.empty()) bundled.push_back(p);
    const std::string bundledEmoji = inBundle(kEmoji);
    // The game's ten languages and emoji; a missing one is logged unless the game brings its own.
    for (const char* f : kMain) {
        std::string p = FindFont(f);
        if (!p.empty())
            system.push_back(p);
        else if (inBundle(f).empty())
            system.push_back(f);  // a bare name is logged as missing later
    }
    // Scripts players' names on leaderboards often use, where installed (no log when absent).
    for (const char* f :
         {"NotoSansHebrew-Regular.ttf", "NotoSansThai-Regular.ttf", "NotoSansDevanagari-Regular.ttf"}) {
        std::string p = FindFont(f);
        if (!p.empty()) system.push_back(p);
    }
    std::vector<std::string> out = bundled;
    // One bitmap emoji font serves the chain; it goes after the text fonts of the game.
    if (!bundledEmoji.empty()) {
        out.push_back(bundledEmoji);
    } else {
        const std::string p = FindFont(kEmoji);
        system.push_back(p.empty() ? std::string(kEmoji) : p);
    }
    out.insert(out.end(), system.begin(), system.end());
    return out;
}

// When SDL_ttf cannot be acquired, slots_ stays empty, and the other methods test for that instead
// of for ttf_. The emoji flag and the separate search for a CJK bold file apply only to the
// default list; a list given by the caller is judged by the font files themselves.
SdlTextRenderer::SdlTextRenderer(Renderer& renderer, std::vector<std::string> fonts,
                                 const std::string& bundledDir)
    : renderer_(renderer) {
    ttf_ = AcquireTtf();
    if (!ttf_) return;
    const bool defaults = fonts.empty();
    if (defaults) fonts = DefaultFontFiles(bundledDir);
    for (const std::string& f : fonts) {
        std::string bold = BoldSibling(f);
        if (defaults && bold.empty() && f.ends_with("NotoSansCJK-Regular.ttc"))
            bold = FindFont("NotoSansCJK-Bold.ttc");
        AddSlot(f, bold, defaults && f.ends_with("NotoColorEmoji.ttf"));
    }
    if (slots_.empty()) Log::Error("text: no font could be opened; text will not be drawn");
    ReleaseFontPages();
}

// Order matters: handles are closed while SDL_ttf is still up, and the mappings in files_ are
// released only after this body, when the members are destroyed.
SdlTextRenderer::~SdlTextRenderer() {
    for (auto& [key, h] : cache_) TTF_CloseFont(h.font);
    for (Slot& s : slots_)
        if (s.probe) TTF_CloseFont(s.probe);
    if (ttf_) ReleaseTtf();
}

// Opens the font once at the probe size, works out its kind and appends a slot. A font that is
// missing, cannot be opened or is a second bitmap font is logged and left out, so slot indices
// count only the fonts accepted.
void SdlTextRenderer::AddSlot(const std::string& regular, const std::string& bold, bool knownEmoji) {
    std::error_code ec;
    if (!std::filesystem::exists(regular, ec)) {
        Log::Warn("text: font file missing: " + regular);
        return;
    }
    TTF_Font* probe = OpenFont(regular, kProbeSize, 0);
    if (!probe) {
        Log::Warn("text: cannot open font " + regular + ": " + TTF_GetError());
        return;
    }
    Slot slot;
    slot.regular = regular;
    slot.bold = bold;
    slot.probe = probe;
    // A bitmap font (the colour emoji font) has one strike: its height does not follow the size asked.
    TTF_Font* big = OpenFont(regular, kProbeSize * 4, 0);
    // An outline font asked for 64 px is taller than at 16 px; equal heights mean the size request
    // had no effect. If the larger open fails, only the caller's flag can mark the font as emoji.
    const bool fixed = big && TTF_FontHeight(big) == TTF_FontHeight(probe);
    if (big) TTF_CloseFont(big);
    if (fixed || knownEmoji) {
        slot.kind = Kind::Emoji;
        // Noto Color Emoji: a 109 ppem strike 128 px high; other bitmap fonts are guessed alike.
        slot.fixedPpem = std::max(1, static_cast<int>(std::lround(TTF_FontHeight(probe) * 109.0 / 128.0)));
        if (emojiSlot_ >= 0) {
            Log::Warn("text: a second bitmap font is ignored: " + regular);
            TTF_CloseFont(probe);
            return;
        }
        // The index the slot will get from the push_back at the end; nothing between here and
        // there returns early.
        emojiSlot_ = static_cast<int>(slots_.size());
    } else if (TTF_FontFaces(probe) >= 4) {
        const char* family = TTF_FontFaceFamilyName(probe);
        if (family && std::string_view(family).find("CJK") != std::string_view::npos) {
            slot.kind = Kind::Cjk;
            TTF_CloseFont(probe);  // probe the Simplified Chinese face: all faces share the coverage
            slot.probe = OpenFont(regular, kProbeSize, 2);
            if (!slot.probe) {
                Log::Warn("text: cannot open font " + regular + ": " + TTF_GetError());
                return;
            }
        }
    }
    slots_.push_back(std::move(slot));
}

// Size 24, regular, outline 2, direction value 0 and face 2 with the text "Hi" give "24r202|Hi".
// The letter ends the size, and the last two characters before the bar are always direction and
// face, so the digits cannot be misread. Colour is left out so that texts differing only in colour
// share one layout.
std::string SdlTextRenderer::LayoutKey(std::string_view utf8, const TextStyle& style) const {
    // The language hint picks the Han face, so it is part of what a text looks like.
    std::string key;
    key.reserve(utf8.size() + 24);
    key += std::to_string(style.sizePx);
    key += style.bold ? 'b' : 'r';
    key += std::to_string(style.outlinePx);
    key += static_cast<char>('0' + static_cast<int>(style.direction));
    key += static_cast<char>('0' + cjkFace_);
    key += '|';
    key.append(utf8);
    return key;
}

// The key must be LayoutKey of the same text and style. The reference points into the cache, so it
// should not be held across a later call that may evict entries or clear the layouts.
const SdlTextRenderer::LaidOut& SdlTextRenderer::CachedLayout(std::string_view utf8, const TextStyle& style,
                                                              const std::string& key) {
    auto it = layouts_.find(key);
    if (it == layouts_.end()) {
        if (layouts_.size() >= kMaxLayouts) {
            // Drop the older half at once rather than searching for the oldest on every miss.
            std::vector<uint64_t> uses;
            uses.reserve(layouts_.size());
            for (const auto& [k, l] : layouts_) uses.push_back(l.lastUse);
            std::nth_element(uses.begin(), uses.begin() + uses.size() / 2, uses.end());
            // Ticks are distinct because the clock advances on every use. With 1024 entries the
            // cut is the 513th smallest tick, so the 512 entries below it go.
            const uint64_t cut = uses[uses.size() / 2];
            std::erase_if(layouts_, [cut](const auto& kv) { return kv.second.lastUse < cut; });
        }
        LaidOut l;
        ++shapeCount_;
        // Layout can reach ForgetLayouts through Font, so no iterator into layouts_ is kept across
        // this call; the entry is added afterwards. Failures are stored too, with ok false, which
        // saves shaping the same undrawable text again.
        l.ok = Layout(utf8, style, l.line);
        it = layouts_.emplace(key, std::move(l)).first;
    }
    it->second.lastUse = ++textClock_;
    return it->second;
}

// Finished images need no clearing here: they hold plain pixels and no font handles.
void SdlTextRenderer::ForgetLayouts() {
    layouts_.clear();
}

// Sets the face for Han text that carries no kana or Hangul; unrecognised names get face 2,
// Simplified Chinese. No cache is cleared because the face is part of LayoutKey, so old entries
// just stop matching and are found again if the language is switched back.
void SdlTextRenderer::SetLanguageHint(std::string_view lang) {
    if (lang == "ChineseTraditional")
        cjkFace_ = 3;
    else if (lang == "Japanese")
        cjkFace_ = 0;
    else if (lang == "Korean")
        cjkFace_ = 1;
    else
        cjkFace_ = 2;
}

int SdlTextRenderer::FaceFor(int slot) const {
    if (slots_[static_cast<size_t>(slot)].kind != Kind::Cjk) return 0;
    // Layout sets textCjkFace_ from the characters of the text it is working on; -1 means they
    // gave no hint and the language setting decides.
    return textCjkFace_ >= 0 ? textCjkFace_ : cjkFace_;
}

// Returns a handle owned by cache_, which the caller must not close, or null when the file cannot
// be opened. Slot, face, size, weight and outline together identify it.
TTF_Font* SdlTextRenderer::Font(int slot, int size, bool bold, int outline) {
    const Slot& s = slots_[static_cast<size_t>(slot)];
    if (s.kind == Kind::Emoji) {
        // Overriding the request before the key is built makes every emoji size share one handle
        // instead of filling the cache with identical ones.
        size = s.fixedPpem;  // one strike, scaled afterwards
        bold = false;
        outline = 0;
    }
    const int face = FaceFor(slot);
    const Key key{slot, face, size, bold, outline};
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        it->second.lastUse = ++useClock_;
        return it->second.font;
    }
    if (cache_.size() >= kMaxHandles) {
        auto oldest = std::min_element(cache_.begin(), cache_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        TTF_CloseFont(oldest->second.font);
        cache_.erase(oldest);
        ForgetLayouts();  // they may point at the closed handle
    }
    const bool boldFile = bold && !s.bold.empty();
    const std::string& file = boldFile ? s.bold : s.regular;
    TTF_Font* f = OpenFont(file, size, face);
    // Nothing is cached for a failed open, so the next request tries the file again.
    if (!f) {
        WarnOnce("font:" + file, "text: cannot open " + file + ": " + TTF_GetError());
        return nullptr;
    }
    // Weight and outline are set once because they are part of the key. Direction and script are
    // not, which is why Shape has to run before each use.
    if (bold && !boldFile) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    if (outline > 0) TTF_SetFontOutline(f, outline);
    cache_.emplace(key, Handle{f, ++useClock_});
    return f;
}

// Fills line with positioned pieces, left to right in the order LayoutRuns gives. Returns false
// when there is nothing to draw: no fonts, no characters, no usable first font, or every run
// failed. A single run that fails is skipped without moving the pen.
bool SdlTextRenderer::Layout(std::string_view utf8, const TextStyle& style, Line& line) {
    line = Line{};
    if (slots_.empty()) {
        WarnOnce("text-nofont", "text: no fonts; text images are empty");
        return false;
    }
    const std::u32string text = text::DecodeUtf8(utf8);
    if (text.empty()) return false;
    const int size = std::clamp(style.sizePx, 1, 1000);
    const int outline = std::clamp(style.outlinePx, 0, size);

    // Kana mean Japanese and Hangul Korean, whatever the language setting says.
    textCjkFace_ = -1;
    // Must run before the first Font call, since FaceFor reads the result. Kana ends the search at
    // once, while Hangul keeps looking, so a text with both gets the Japanese face wherever the
    // kana stand. Han alone leaves -1.
    for (char32_t c : text) {
        if ((c >= 0x3040 && c < 0x3100) || (c >= 0x31F0 && c < 0x3200) || (c >= 0xFF66 && c < 0xFF9E)) {
            textCjkFace_ = 0;
            break;
        }
        if (text::ScriptOf(c) == text::Script::Hangul) textCjkFace_ = 1;
    }

    const text::FontChainInfo chain{static_cast<int>(slots_.size()), emojiSlot_};
    // Coverage is asked of the small probe handles, so choosing fonts neither opens sized handles
    // nor evicts them.
    const auto has = [this](int f, char32_t c) {
        return TTF_GlyphIsProvided32(slots_[static_cast<size_t>(f)].probe, c) != 0;
    };
    const std::vector<int> fonts = text::AssignFonts(text, chain, has);
    const std::vector<text::Run> runs = text::LayoutRuns(text, fonts, style.direction);

    TTF_Font* primary = Font(0, size, style.bold, 0);
    if (!primary) return false;
    line.ascent = TTF_FontAscent(primary);
    // SDL_ttf gives the descent as a negative number; here it is kept as a positive distance below
    // the baseline, so the line height is ascent + descent.
    line.descent = -TTF_FontDescent(primary);
    line.margin = outline;

    int pen = 0;
    for (const text::Run& run : runs) {
        Piece p;
        const std::u32string_view runText(text.data() + run.begin, run.end - run.begin);
        for (char32_t c : runText) text::AppendUtf8(p.utf8, c);
        p.font = Font(run.font, size, style.bold, 0);
        if (!p.font) continue;
        const Slot& slot = slots_[static_cast<size_t>(run.font)];
        p.emoji = slot.kind == Kind::Emoji;
        p.rtl = run.rtl();
        p.script = text::ScriptTag(run.script, runText);
        // Emoji get no outline. A null here, also when the outlined handle cannot be opened, makes
        // DrawPixels draw the fill alone.
        if (outline > 0 && !p.emoji) p.outline = Font(run.font, size, style.bold, outline);
        int w = 0, h = 0;
        Shape(p.font, p);
        if (TTF_SizeUTF8(p.font, p.utf8.c_str(), &w, &h) != 0) continue;
        // At size 32 with a ppem of 109 the scale is about 0.294, so a run measured at 136 px
        // takes up 40 px on the line.
        p.scale = p.emoji ? static_cast<float>(size) / static_cast<float>(slot.fixedPpem) : 1.0f;
        p.w = static_cast<int>(std::lround(w * p.scale));
        p.ascent = static_cast<int>(std::lround(TTF_FontAscent(p.font) * p.scale));
        p.x = pen;
        pen += p.w;
        // The line box is the first font's, grown to the glyphs of the others that reach beyond it.
        if (p.emoji) {
            line.ascent = std::max(line.ascent, p.ascent);
            line.descent =
                std::max(line.descent, static_cast<int>(std::lround(-TTF_FontDescent(p.font) * p.scale)));
        } else if (run.font != 0) {
            // Measures glyph by glyph instead of taking the fallback font's own ascent and
            // descent, so a font with generous line metrics does not make the line taller unless
            // its glyphs reach that far. A miny of -9 means 9 px below the baseline.
            for (char32_t c : runText) {
                int minx, maxx, miny, maxy, adv;
                if (TTF_GlyphMetrics32(p.font, c, &minx, &maxx, &miny, &maxy, &adv) != 0) continue;
                line.ascent = std::max(line.ascent, maxy);
                line.descent = std::max(line.descent, -miny);
            }
        }
        line.pieces.push_back(std::move(p));
    }
    line.width = pen;
    return !line.pieces.empty();
}

// The size includes the outline margin on every side: width 100, ascent 26, descent 7 and margin 2
// give 104 × 37. Render returns the same width but can return a taller image, because it also
// grows the box to the ink.
TextureSize SdlTextRenderer::Measure(std::string_view utf8, const TextStyle& style) {
    if (slots_.empty() || utf8.empty()) return {};
    const LaidOut& l = CachedLayout(utf8, style, LayoutKey(utf8, style));
    if (!l.ok) return {};
    const Line& line = l.line;
    return TextureSize{line.width + 2 * line.margin, line.ascent + line.descent + 2 * line.margin};
}

// Eight raw colour bytes followed by the layout key. The prefix has a fixed length, so no
// separator is needed even when a byte happens to look like a digit or a bar.
std::string SdlTextRenderer::ImageKey(const TextStyle& style, const std::string& layoutKey) const {
    std::string imageKey;
    imageKey.reserve(layoutKey.size() + 8);
    for (const Color& c : {style.color, style.outlineColor}) {
        imageKey += static_cast<char>(c.r);
        imageKey += static_cast<char>(c.g);
        imageKey += static_cast<char>(c.b);
        imageKey += static_cast<char>(c.a);
    }
    imageKey += layoutKey;
    return imageKey;
}

// The cache holds pixels rather than textures, so each successful call creates a new texture, even
// on a hit. An empty TextImage comes back when there is nothing to draw or the texture cannot be
// created.
TextImage SdlTextRenderer::Render(std::string_view utf8, const TextStyle& style) {
    if (slots_.empty() || utf8.empty()) {
        Line none;
        Layout(utf8, style, none);  // says why there is nothing to draw
        return {};
    }
    const std::string layoutKey = LayoutKey(utf8, style);
    const std::string imageKey = ImageKey(style, layoutKey);
    auto hit = images_.find(imageKey);
    Drawn fresh;
    const Drawn* d = nullptr;
    if (hit != images_.end()) {
        hit->second.lastUse = ++textClock_;
        d = &hit->second;
    } else {
        if (!DrawPixels(utf8, style, layoutKey, fresh)) return {};
        d = &fresh;
    }
    TextImage img;
    img.texture = renderer_.CreateTexture(d->w, d->h, d->pixels);
    if (!img.texture) return {};
    img.w = d->w;
    img.h = d->h;
    img.baseline = d->baseline;
    // Moving the pixels into the cache has to wait until the upload and the size copies above are
    // done, since d points at fresh.
    if (d == &fresh) KeepImage(imageKey, std::move(fresh));
    return img;
}

// Does the layout and drawing ahead of time without creating a texture, so a later Render with the
// same text and style only has to upload. A hit still renews the entry's tick, which keeps it from
// being evicted before it is used.
void SdlTextRenderer::Prepare(std::string_view utf8, const TextStyle& style) {
    if (slots_.empty() || utf8.empty()) return;
    const std::string layoutKey = LayoutKey(utf8, style);
    const std::string imageKey = ImageKey(style, layoutKey);
    if (auto hit = images_.find(imageKey); hit != images_.end()) {
        hit->second.lastUse = ++textClock_;
        return;
    }
    Drawn d;
    if (DrawPixels(utf8, style, layoutKey, d)) KeepImage(imageKey, std::move(d));
}

// imageBytes_ must stay equal to the sum of the cached pixel sizes. Both callers come here only
// after a miss; storing under an existing key would count the replaced image's bytes twice.
void SdlTextRenderer::KeepImage(const std::string& imageKey, Drawn d) {
    // An image above a quarter of the budget is not kept, so one huge text cannot push out most of
    // the cache. It also means the loop below can always make enough room.
    if (d.pixels.size() > SdlTextRenderer::kMaxImageBytes / 4) return;
    while (imageBytes_ + d.pixels.size() > SdlTextRenderer::kMaxImageBytes && !images_.empty()) {
        auto oldest = std::min_element(images_.begin(), images_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        imageBytes_ -= oldest->second.pixels.size();
        images_.erase(oldest);
    }
    imageBytes_ += d.pixels.size();
    d.lastUse = ++textClock_;
    images_[imageKey] = std::move(d);
}

// Rasterises each piece, grows the line box to the ink, then blends outlines and fills onto one
// canvas. Returns false, leaving out untouched, when the layout failed or has no width.
bool SdlTextRenderer::DrawPixels(std::string_view utf8, const TextStyle& style, const std::string& layoutKey,
                                 Drawn& out) {
    const LaidOut& laid = CachedLayout(utf8, style, layoutKey);
    if (!laid.ok || laid.line.width <= 0) return false;
    // Counts actual drawing only; the callers have already answered cached images.
    ++drawCount_;
    Line line = laid.line;  // Render grows the line box to the ink; the measured one stays
    // Drawn fully opaque so that a surface's alpha is pure glyph coverage; the style's own alpha
    // is applied once, in Composite.
    const SDL_Color fill{style.color.r, style.color.g, style.color.b, 255};
    const SDL_Color edge{style.outlineColor.r, style.outlineColor.g, style.outlineColor.b, 255};

    struct Surfaces {
        SDL_Surface* fill = nullptr;
        SDL_Surface* outline = nullptr;
    };
    std::vector<Surfaces> drawn(line.pieces.size());
    for (size_t i = 0; i < line.pieces.size(); ++i) {
        const Piece& p = line.pieces[i];
        // Font handles are shared by runs: direction and script are set right before each use.
        Shape(p.font, p);
        drawn[i].fill = TTF_RenderUTF8_Blended(p.font, p.utf8.c_str(), fill);
        if (p.outline) {
            Shape(p.outline, p);
            drawn[i].outline = TTF_RenderUTF8_Blended(p.outline, p.utf8.c_str(), edge);
        }
        // Marks stacked by the shaper can reach past the glyph boxes Measure uses: grow to the ink.
        if (drawn[i].fill && !p.emoji) {
            // With an ascent of 26 and ink in rows 3 to 32, the ink reaches 23 px above the
            // baseline and 33 - 26 = 7 px below it. Emoji are left out because their surfaces are
            // still at the unscaled strike size.
            const auto [top, bottom] = InkRows(drawn[i].fill);
            if (top >= 0) {
                line.ascent = std::max(line.ascent, p.ascent - top);
                line.descent = std::max(line.descent, bottom + 1 - p.ascent);
            }
        }
    }
    const int m = line.margin;
    const int w = line.width + 2 * m, h = line.ascent + line.descent + 2 * m;
    // Rows from the top of the image to the baseline. It is computed after the ink pass, because
    // any growth in ascent pushes the baseline down.
    const int baseline = m + line.ascent;
    std::vector<uint8_t> canvas(static_cast<size_t>(w) * h * 4);
    // Transparent pixels carry the text colour, so filtering at the edges does not darken it.
    const Color bg = m > 0 ? style.outlineColor : style.color;
    for (size_t i = 0; i < canvas.size(); i += 4) {
        canvas[i] = bg.r;
        canvas[i + 1] = bg.g;
        canvas[i + 2] = bg.b;
        canvas[i + 3] = 0;
    }
    // Outlines first, so that no run's outline covers a neighbour's fill.
    for (size_t i = 0; i < line.pieces.size(); ++i) {
        const Piece& p = line.pieces[i];
        // The outlined surface extends m pixels beyond the fill on each side, so it starts m
        // further left and up. With m = 2 and p.x = 10 the outline starts at column 10 and the
        // fill at 12, which centres one on the other.
        if (SDL_Surface* s = drawn[i].outline)
            Composite(canvas, w, h, s, m + p.x - m, baseline - p.ascent - m, s->w, s->h,
                      style.outlineColor.a);
    }
    for (size_t i = 0; i < line.pieces.size(); ++i) {
        const Piece& p = line.pieces[i];
        SDL_Surface* s = drawn[i].fill;
        if (!s) continue;
        // The lower bound of 1 keeps a tiny emoji visible: a size rounded to 0 would make
        // Composite draw nothing.
        const int dw = p.emoji ? std::max(1, static_cast<int>(std::lround(s->w * p.scale))) : s->w;
        const int dh = p.emoji ? std::max(1, static_cast<int>(std::lround(s->h * p.scale))) : s->h;
        Composite(canvas, w, h, s, m + p.x, baseline - p.ascent, dw, dh, style.color.a);
    }
    // The surfaces are plain pointers released only here, so a return added between the drawing
    // loop and this point would have to free them as well.
    for (Surfaces& d : drawn) {
        if (d.fill) SDL_FreeSurface(d.fill);
        if (d.outline) SDL_FreeSurface(d.outline);
    }
    out.pixels = std::move(canvas);
    out.w = w;
    out.h = h;
    out.baseline = baseline;
    ReleaseFontPages();
    return true;
}

// Line spacing of slot 0, the font that also sets the line box in Layout. Without a usable font it
// estimates 1.36 times the size, so 20 px gives 27 and callers still get a workable spacing.
int SdlTextRenderer::LineHeight(int sizePx, bool bold) {
    const int size = std::clamp(sizePx, 1, 1000);
    TTF_Font* f = slots_.empty() ? nullptr : Font(0, size, bold, 0);
    return f ? TTF_FontLineSkip(f) : static_cast<int>(std::lround(size * 1.36));
}

bool SdlTextRenderer::IsRightToLeft(std::string_view utf8) {
    return text::IsRightToLeft(text::DecodeUtf8(utf8));
}

}  // namespace pebblix::engine::sdl
