#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image_decode.h"
#include "engine/types.h"

namespace pebblix::engine {

using TextureId = uint32_t;  // 0 = no texture

struct TextureSize {
    int w = 0, h = 0;
};

enum class BlendMode : uint8_t { Alpha, Additive };

// One textured quad. `src` in texture pixels (w == 0 means the whole texture), `dst` in screen pixels.
struct Sprite {
    TextureId texture = 0;
    Rect src;
    Rect dst;
    Color tint;          // multiplies the texture colour; tint.a is the alpha
    float angleDeg = 0;  // clockwise, about `pivot` (relative to dst's top-left, in pixels)
    Vec2 pivot;
    bool flipX = false, flipY = false;
    bool grey = false;  // drawn through the texture's greyscale copy
    BlendMode blend = BlendMode::Alpha;
};

// The drawing surface of one frame: a window renderer or, headless, software rendering into memory.
class Renderer {
  public:
    virtual ~Renderer() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;

    // Pixels are RGBA, 8 bits each, row by row.
    virtual TextureId CreateTexture(int w, int h, std::span<const uint8_t> rgba) = 0;
    // PNG (or any format the image library reads); 0 and a log line when it does not decode.
    virtual TextureId LoadTexture(std::span<const uint8_t> encoded, std::string_view nameForLog) = 0;
    virtual void DestroyTexture(TextureId id) = 0;
    // Decoding apart from uploading: the decoder may run on any thread; the upload is the main
    // thread's. The default upload goes through CreateTexture.
    virtual ImageDecodeFn imageDecoder() const { return &DecodePng; }
    virtual TextureId CreateTextureFromImage(const DecodedImage& img, std::string_view nameForLog);
    // Bytes of pixel memory a texture of w x h takes.
    static size_t TextureBytes(int w, int h) { return static_cast<size_t>(w) * static_cast<size_t>(h) * 4; }
    virtual TextureSize SizeOf(TextureId id) const = 0;

    virtual void Begin(Color clear) = 0;
    virtual void SetClip(const Rect* clip) = 0;  // nullptr = none
    virtual void FillRect(const Rect& r, Color c) = 0;
    virtual void Draw(const Sprite& s) = 0;
    virtual void End() = 0;  // presents (window) or finishes the frame (memory)
    // False when the frame just ended drew exactly what the one before it drew: then nothing was
    // drawn or presented, and the screen still shows the same picture.
    virtual bool lastFrameChanged() const { return true; }
    // What was drawn is lost (the window was exposed or resized): the next frame is drawn whole and
    // presented even when it matches.
    virtual void Invalidate() {}
    // Nothing on screen moves and the loop is about to sleep: what the backend keeps only to redraw
    // a moving picture faster may go, to be made again when something moves. The picture on screen
    // stays. Returns the bytes let go.
    virtual size_t Settle() { return 0; }
    // The part of the screen the last drawing of a frame covered: changed frames are drawn only
    // where they differ from the picture before. Empty when nothing needed drawing.
    virtual Rect lastRedrawn() const {
        return Rect{0, 0, static_cast<float>(width()), static_cast<float>(height())};
    }

    // Writes the last finished frame as PNG; false and a log line on failure.
    virtual bool SavePng(const std::string& path) = 0;
    // The last finished frame's RGBA pixels (for tests that probe a pixel).
    virtual bool ReadPixels(std::vector<uint8_t>& rgba) = 0;
};

}  // namespace pebblix::engine
