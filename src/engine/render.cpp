/*
 * Uploads a decoded image through CreateTexture, which takes RGBA, by swapping blue and red in a
 * copy. An image without a size or with too few bytes gives a log line and id 0.
 */
#include "engine/render.h"

#include "engine/log.h"

namespace pebblix::engine {

TextureId Renderer::CreateTextureFromImage(const DecodedImage& img, std::string_view nameForLog) {
    if (img.w <= 0 || img.h <= 0 || img.bgra.size() < TextureBytes(img.w, img.h)) {
        Log::Error("render: no pixels for " + std::string(nameForLog));
        return 0;
    }
    std::vector<uint8_t> rgba(img.bgra.size());
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        rgba[i] = img.bgra[i + 2];
        rgba[i + 1] = img.bgra[i + 1];
        rgba[i + 2] = img.bgra[i];
        rgba[i + 3] = img.bgra[i + 3];
    }
    return CreateTexture(img.w, img.h, rgba);
}

}  // namespace pebblix::engine
