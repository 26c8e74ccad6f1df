/*
 * Builds the windowless platform the backend tests draw on, and supplies test pictures and ways to
 * check pixels. Solid and At share one layout, four bytes a pixel in rows from the top, so either
 * can serve the other.
 */
#pragma once
// Shared helpers of the backend tests: a headless platform and pixel probes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/platform.h"

namespace pebblix::engine::test {

inline std::unique_ptr<Platform> MakeHeadless(int w = 64, int h = 64) {
    Log::SetQuiet(true);
    PlatformConfig cfg;
    cfg.width = w;
    cfg.height = h;
    return CreateHeadlessPlatform(cfg);
}

struct Pixel {
    int r, g, b, a;
};

inline Pixel At(const std::vector<uint8_t>& px, int w, int x, int y) {
    // Pixel (4, 4) of a 64 wide picture starts at byte (4 * 64 + 4) * 4 = 1040. Nothing is
    // checked: x and y must lie inside the picture.
    const size_t i = (static_cast<size_t>(y) * w + x) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

// An RGBA image of one colour.
inline std::vector<uint8_t> Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    return px;
}

// The process id keeps test programs running side by side apart. Nothing is created here; whoever
// writes to the path also removes it.
inline std::filesystem::path TempPath(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("pebblix_backend_" + std::to_string(::getpid()) + "_" + name);
}

}  // namespace pebblix::engine::test

// Alpha is not compared, and p is evaluated three times.
#define EXPECT_PIXEL_NEAR(p, R, G, B, tol)         \
    do {                                           \
        EXPECT_NEAR((p).r, (R), (tol)) << "red";   \
        EXPECT_NEAR((p).g, (G), (tol)) << "green"; \
        EXPECT_NEAR((p).b, (B), (tol)) << "blue";  \
    } while (0)
