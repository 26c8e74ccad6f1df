#pragma once
// Text on SDL_ttf 2.20 (FreeType + HarfBuzz) through a chain of fonts.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/text.h"

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace pebblix::engine::sdl {

// The chain when none is given: the game's own fonts in `bundledDir` (Noto cut down to the game's
// texts at build time), then the Noto fonts of the system where they are installed (Sans, Sans
// Arabic, Sans CJK, a few scripts of players' names, Color Emoji) for text the bundled ones cannot
// draw. The system's font folders are the usual ones, or the colon-separated PEBBLIX_FONT_PATH
// (empty: none).
std::vector<std::string> DefaultFontFiles(const std::string& bundledDir = {});

class SdlTextRenderer final : public TextRenderer {
  public:
    // `fonts`: the chain, first match wins; empty = DefaultFontFiles(bundledDir). Missing files are
    // logged and skipped. A character no font has is drawn as the first font's replacement box.
    // Textures are made on `renderer`.
    SdlTextRenderer(Renderer& renderer, std::vector<std::string> fonts, const std::string& bundledDir = {});
    ~SdlTextRenderer() override;
    SdlTextRenderer(const SdlTextRenderer&) = delete;
    SdlTextRenderer& operator=(const SdlTextRenderer&) = delete;

    TextureSize Measure(std::string_view utf8, const TextStyle& style) override;
    TextImage Render(std::string_view utf8, const TextStyle& style) override;
    int LineHeight(int sizePx, bool bold) override;
    bool IsRightToLeft(std::string_view utf8) override;
    void SetLanguageHint(std::string_view languageName) override;
    void Prepare(std::string_view utf8, const TextStyle& style) override;

    // Fonts of the chain that opened (tests).
    int fontCount() const { return static_cast<int>(slots_.size()); }
    size_t openFontHandles() const { return cache_.size(); }
    // Times a text was laid out and shaped; a text met before comes from the caches (tests).
    uint64_t shapeCount() const { return shapeCount_; }
    // Times text pixels were drawn; a text prepared or drawn before comes from the cache (tests).
    uint64_t drawCount() const { return drawCount_; }
    // Pixels of finished text images kept for the next Render of the same text and style.
    // Finished text pixels kept for reuse: enough for the labels of a few windows, small beside the
    // memory budget.
    static constexpr size_t kMaxImageBytes = 2u << 20;
    size_t imageCacheBytes() const { return imageBytes_; }

  private:
    enum class Kind : uint8_t { Text, Cjk, Emoji };
    struct Slot {
        std::string regular, bold;  // bold = "" when there is no bold file (synthetic bold)
        Kind kind = Kind::Text;
        TTF_Font* probe = nullptr;  // for coverage queries (size-independent)
        int fixedPpem = 0;          // bitmap fonts: the pixel size of their only strike
    };
    struct Handle {
        TTF_Font* font = nullptr;
        uint64_t lastUse = 0;
    };
    using Key = std::tuple<int, int, int, bool, int>;  // slot, face, size, bold, outline

    // One shaped run placed on the line.
    struct Piece {
        std::string utf8;
        TTF_Font* font = nullptr;
        TTF_Font* outline = nullptr;
        float scale = 1;  // bitmap (emoji) runs are drawn at their strike and scaled
        int x = 0, w = 0;
        int ascent = 0;  // of the run's font, in line pixels
        bool emoji = false;
        bool rtl = false;
        const char* script = "Zyyy";  // ISO 15924 tag for HarfBuzz
    };
    struct Line {
        std::vector<Piece> pieces;
        int width = 0, ascent = 0, descent = 0, margin = 0;
    };

    // A window that opens again draws the same texts: the shaped line and the finished pixels are kept
    // by (text, style), so neither the shaper nor the hinter runs twice for them.
    struct LaidOut {
        Line line;
        bool ok = false;
        uint64_t lastUse = 0;
    };
    struct Drawn {
        std::vector<uint8_t> pixels;
        int w = 0, h = 0, baseline = 0;
        uint64_t lastUse = 0;
    };
    std::string LayoutKey(std::string_view utf8, const TextStyle& style) const;
    std::string ImageKey(const TextStyle& style, const std::string& layoutKey) const;
    // Draws the text's pixels (false when there is nothing to draw).
    bool DrawPixels(std::string_view utf8, const TextStyle& style, const std::string& layoutKey, Drawn& out);
    void KeepImage(const std::string& imageKey, Drawn d);
    const LaidOut& CachedLayout(std::string_view utf8, const TextStyle& style, const std::string& key);
    void ForgetLayouts();

    static void Shape(TTF_Font* font, const Piece& p);
    void AddSlot(const std::string& regular, const std::string& bold, bool knownEmoji);
    TTF_Font* Font(int slot, int size, bool bold, int outline);
    TTF_Font* OpenFont(const std::string& file, int size, long face);
    void ReleaseFontPages();
    int FaceFor(int slot) const;
    bool Layout(std::string_view utf8, const TextStyle& style, Line& line);

    // Font files mapped once: a handle per size would otherwise read the file through seeks and
    // reads of its own, a good part of a window's first frame.
    struct Mapping {
        void* data = nullptr;
        size_t size = 0;
        ~Mapping();
    };

    Renderer& renderer_;
    bool ttf_ = false;
    std::map<std::string, std::unique_ptr<Mapping>> files_;  // outlives every handle: closed first
    std::vector<Slot> slots_;
    int emojiSlot_ = -1;
    int cjkFace_ = 2;       // Noto Sans CJK: 0 JP, 1 KR, 2 SC, 3 TC
    int textCjkFace_ = -1;  // face chosen for the text being laid out (kana, Hangul), -1 = cjkFace_
    std::map<Key, Handle> cache_;
    uint64_t useClock_ = 0;
    std::unordered_map<std::string, LaidOut> layouts_;  // pieces point into cache_'s handles
    std::unordered_map<std::string, Drawn> images_;
    size_t imageBytes_ = 0;
    uint64_t textClock_ = 0;
    uint64_t shapeCount_ = 0;
    uint64_t drawCount_ = 0;
};

}  // namespace pebblix::engine::sdl
