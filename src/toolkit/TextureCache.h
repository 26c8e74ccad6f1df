#pragma once
// Which atlas pages stay decoded. A page is decoded when first drawn or when a window about to open
// asks for it (Prefetch: the PNG decodes on a worker thread, the upload happens on the main thread at
// the next pump). A page whose last user (an object on stage showing it) goes joins a short list of
// unused pages, newest first; when the list holds more than its budget the oldest are dropped, so
// going back to a window just left does not decode again, and a long run of levels with ever new
// tile sets does not keep every set's page.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/render.h"

namespace pebblix::toolkit {

class TextureRef;

struct TextureStats {
    uint64_t decodedOnDraw = 0;  // decoded at the moment a draw needed it, nobody having asked before
    uint64_t waitedOnDraw = 0;   // needed while its prefetch was still decoding
    uint64_t prefetched = 0;     // decodes started ahead of need
    uint64_t uploads = 0;        // textures made
    uint64_t dropped = 0;        // unused pages dropped to keep the list within its budget
    uint64_t failed = 0;         // pages that did not load (missing or corrupt file)
};

class TextureCache {
  public:
    // Bytes of texture memory the unused pages may hold, and how many of them.
    static constexpr size_t kDefaultUnusedBytes = size_t{2} << 20;
    static constexpr size_t kDefaultUnusedPages = 8;
    // Pumps a prefetched page is kept for its first user before it counts as unused.
    static constexpr int64_t kPrefetchHold = 600;
    // Bytes of finished decodes a pump uploads (the first page is always taken).
    static constexpr size_t kUploadBytesPerPump = size_t{3} << 20;

    static void SetUnusedBudget(size_t bytes, size_t pages);
    static size_t unusedBytes();
    static size_t unusedPages();
    // Uploads the pages whose decode finished and ends the holds that ran out; once a frame.
    static void Pump();
    // Starts decoding the page of a package image ("ui://Game/board_bg") ahead of need. False when
    // there is no such image.
    static bool Prefetch(std::string_view url);
    // Prefetches every image a component names (its own and those of the components inside it), so
    // that a window about to open finds its pages decoded. Returns how many pages were asked for.
    static int PrefetchComponent(std::string_view url);
    // A small grey square drawn, stretched, where a page did not load, so that the missing picture
    // shows as a box rather than as a hole (a tile without a face cannot be played). 0 without a renderer.
    static engine::TextureId Placeholder();
    static const TextureStats& stats();
    static void ResetStats();

  private:
    friend class TextureRef;
    static void Unused(TextureRef& t);
    static void Used(TextureRef& t);
    static void Forget(TextureRef& t);
    static void Trim();
    static TextureStats& mutableStats();
    static int64_t pumps();
};

}  // namespace pebblix::toolkit
