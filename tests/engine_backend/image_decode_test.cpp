// Decoding apart from uploading: libpng straight into the renderer's order, the worker queue, and
// grey copies made of the drawn region only.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/image_decode.h"
#include "engine/render.h"
#include "engine_backend/backend_test_util.h"

namespace pebblix::engine {
namespace {

using test::At;

std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ImageDecode : public ::testing::Test {
  protected:
    void SetUp() override {
        platform = test::MakeHeadless(64, 64);
        ASSERT_NE(platform, nullptr);
    }
    Renderer& r() { return platform->renderer(); }
    // A frame of known colours written as PNG by the renderer.
    std::vector<uint8_t> KnownPng() {
        r().Begin(Color{10, 20, 30, 255});
        r().FillRect(Rect{0, 0, 16, 8}, Color{250, 200, 100, 255});
        r().End();
        const auto path = test::TempPath("decode.png");
        EXPECT_TRUE(r().SavePng(path.string()));
        auto bytes = ReadAll(path);
        std::filesystem::remove(path);
        return bytes;
    }
    std::unique_ptr<Platform> platform;
};

TEST_F(ImageDecode, PngDecodesToStraightBgraAndBadBytesSayWhy) {
    const std::vector<uint8_t> png = KnownPng();
    DecodedImage img;
    std::string why;
    ASSERT_TRUE(DecodePng(png, img, why)) << why;
    EXPECT_EQ(img.w, 64);
    EXPECT_EQ(img.h, 64);
    ASSERT_EQ(img.bgra.size(), 64u * 64u * 4u);
    const uint8_t* p = &img.bgra[(2 * 64 + 2) * 4];
    EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{100, 200, 250, 255}));
    p = &img.bgra[(40 * 64 + 40) * 4];
    EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{30, 20, 10, 255}));

    // Uploaded as it is, it draws the same picture again.
    const TextureId t = r().CreateTextureFromImage(img, "decode.png");
    ASSERT_NE(t, 0u);
    r().Begin(Color{0, 0, 0, 255});
    Sprite s;
    s.texture = t;
    s.dst = Rect{0, 0, 64, 64};
    r().Draw(s);
    r().End();
    std::vector<uint8_t> px;
    ASSERT_TRUE(r().ReadPixels(px));
    EXPECT_PIXEL_NEAR(At(px, 64, 4, 4), 250, 200, 100, 0);
    EXPECT_PIXEL_NEAR(At(px, 64, 40, 40), 10, 20, 30, 0);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    std::vector<uint8_t> flipped = png;
    for (size_t i = 60; i < flipped.size() - 20; i += 7) flipped[i] ^= 0x5a;
    for (const Case& c : {Case{"empty", {}}, Case{"not a PNG", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                          Case{"truncated", truncated}, Case{"corrupt data", flipped}}) {
        DecodedImage bad;
        bad.w = 7;
        std::string error;
        EXPECT_FALSE(DecodePng(c.bytes, bad, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(bad.w, 0) << c.what;
        EXPECT_TRUE(bad.bgra.empty()) << c.what;
    }
    EXPECT_EQ(r().CreateTextureFromImage(DecodedImage{}, "nothing"), 0u);
}

TEST_F(ImageDecode, TheQueueDecodesInOrderAndAWaiterTakesAQueuedJob) {
    const std::vector<uint8_t> png = KnownPng();
    auto& q = ImageDecodeQueue::Shared();
    std::vector<ImageDecodeQueue::JobPtr> jobs;
    for (int i = 0; i < 6; ++i)
        jobs.push_back(
            q.Submit("page" + std::to_string(i), i == 3 ? std::vector<uint8_t>{9, 9} : png, &DecodePng));
    // The last one is most likely still queued: waiting for it decodes it here.
    q.Wait(*jobs.back());
    EXPECT_TRUE(ImageDecodeQueue::Done(*jobs.back()));
    for (auto& j : jobs) q.Wait(*j);
    for (int i = 0; i < 6; ++i) {
        const auto& j = *jobs[static_cast<size_t>(i)];
        EXPECT_TRUE(ImageDecodeQueue::Done(j));
        EXPECT_EQ(j.ok, i != 3) << j.name;
        EXPECT_TRUE(j.encoded.empty()) << "the file's bytes go once decoded";
        if (i == 3)
            EXPECT_FALSE(j.error.empty());
        else
            EXPECT_EQ(j.image.w, 64);
    }
    EXPECT_EQ(q.pending(), 0u);
}

// A page asked for ahead is read from its file by the worker too; a file that went says so.
TEST_F(ImageDecode, AJobReadsItsFileOffTheCallersThread) {
    const auto path = test::TempPath("page_on_disk.png");
    {
        const std::vector<uint8_t> png = KnownPng();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    auto& q = ImageDecodeQueue::Shared();
    auto read = q.SubmitFile("disk", path.string(), &DecodePng);
    auto gone = q.SubmitFile("gone", (path.parent_path() / "no_such_page.png").string(), &DecodePng);
    q.Wait(*read);
    q.Wait(*gone);
    EXPECT_TRUE(read->ok) << read->error;
    EXPECT_EQ(read->image.w, 64);
    ASSERT_EQ(read->image.bgra.size(), 64u * 64u * 4u);
    EXPECT_EQ(read->image.bgra[(3 * 64 + 3) * 4 + 2], 250);  // red of the known corner
    EXPECT_TRUE(read->encoded.empty());
    EXPECT_FALSE(gone->ok);
    EXPECT_NE(gone->error.find("no_such_page.png"), std::string::npos);
    std::filesystem::remove(path);
}

// Holds the workers until the gate opens, so that a job stays queued behind them.
std::atomic<bool> g_gateOpen{false};
bool GatedDecode(std::span<const uint8_t>, DecodedImage& out, std::string&) {
    while (!g_gateOpen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    out.w = out.h = 1;
    return true;
}
bool SlowDecode(std::span<const uint8_t>, DecodedImage& out, std::string&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the other waiter comes meanwhile
    out.w = out.h = 2;
    return true;
}

// Two threads need the same queued page: one decodes it itself, the other must be woken when that
// is done rather than sleep until some worker finishes another page.
TEST_F(ImageDecode, ASecondWaiterIsWokenWhenTheFirstDecodedTheJobItself) {
    auto& q = ImageDecodeQueue::Shared();
    g_gateOpen = false;
    std::vector<ImageDecodeQueue::JobPtr> gated;
    for (int i = 0; i < 8; ++i) gated.push_back(q.Submit("gated" + std::to_string(i), {1}, &GatedDecode));
    auto job = q.Submit("needed", {1}, &SlowDecode);
    std::atomic<int> done{0};
    std::thread a([&] {
        q.Wait(*job);
        ++done;
    });
    std::thread b([&] {
        q.Wait(*job);
        ++done;
    });
    for (int i = 0; i < 2000 && done < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(done.load(), 2) << "a waiter slept through the end of the job";
    g_gateOpen = true;
    a.join();
    b.join();
    EXPECT_TRUE(ImageDecodeQueue::Done(*job));
    EXPECT_EQ(job->image.w, 2);
    for (auto& g : gated) q.Wait(*g);
    EXPECT_EQ(q.pending(), 0u);
}

TEST_F(ImageDecode, GreyCopiesCoverTheDrawnRegionOnly) {
    // Left half red, right half blue; the blue half drawn grey, then the red half.
    std::vector<uint8_t> px = test::Solid(16, 16, 255, 0, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * 16 + x) * 4];
            p[0] = 0;
            p[2] = 255;
        }
    const TextureId t = r().CreateTexture(16, 16, px);
    r().Begin(Color{0, 0, 0, 255});
    Sprite s;
    s.texture = t;
    s.grey = true;
    s.src = Rect{8, 0, 8, 16};
    s.dst = Rect{0, 0, 32, 32};
    r().Draw(s);
    s.src = Rect{0, 0, 8, 16};
    s.dst = Rect{32, 0, 32, 32};
    r().Draw(s);
    s.src = Rect{8, 0, 8, 16};  // the same region again, now from its copy
    s.dst = Rect{0, 32, 32, 32};
    r().Draw(s);
    r().End();
    std::vector<uint8_t> out;
    ASSERT_TRUE(r().ReadPixels(out));
    for (auto [x, y] : {std::pair{2, 2}, std::pair{29, 29}, std::pair{16, 48}}) {
        const auto c = At(out, 64, x, y);
        EXPECT_EQ(c.r, c.b);
        EXPECT_NEAR(c.r, 29, 2) << "blue's luma at " << x << "," << y;
    }
    for (auto [x, y] : {std::pair{34, 2}, std::pair{61, 29}}) {
        const auto c = At(out, 64, x, y);
        EXPECT_EQ(c.r, c.g);
        EXPECT_NEAR(c.r, 76, 2) << "red's luma at " << x << "," << y;
    }
}

}  // namespace
}  // namespace pebblix::engine
