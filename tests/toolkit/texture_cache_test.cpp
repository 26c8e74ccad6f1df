// Which atlas pages stay decoded: users on stage, the short list of unused pages, decoding ahead of
// need, and pages that cannot load.
#include <chrono>
#include <thread>

#include "ToolkitTestEnv.h"
#include "toolkit/GImage.h"
#include "toolkit/TextureCache.h"

namespace pebblix::test {
namespace {

constexpr size_t kPage = 100 * 100 * 4;  // bytes of one test page

class TextureCacheTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        TextureCache::ResetStats();
        // Three single-image packages, one 100 x 100 page each.
        for (const char* p : {"P0", "P1", "P2"}) {
            const std::string dir = std::string("UI/") + p;
            files.Put(dir + "/atlas.json",
                      R"({"pages":["atlas0.png"],"items":{"img":{"page":0,"x":0,"y":0,"w":50,"h":50}}})");
            files.PutBytes(dir + "/atlas0.png", FakePng(100, 100));
            UIPackage::AddPackage(dir);
        }
    }
    void TearDown() override {
        TextureCache::SetUnusedBudget(TextureCache::kDefaultUnusedBytes, TextureCache::kDefaultUnusedPages);
        UiTest::TearDown();
    }
    GObjectPtr Show(const char* pkg) {
        GObjectPtr o = UIPackage::CreateObject(pkg, "img");
        root->AddChild(o);
        return o;
    }
    TextureRef& Page(const char* pkg) { return *UIPackage::GetByName(pkg)->GetItem("img")->texture; }
    void Draw() {
        renderer.Clear();
        root->DrawTree(renderer);
    }
    // Pumps until no prefetch is on its way (the worker runs on real time).
    // Returns the pumps made.
    int PumpUntilUploaded(TextureRef& t) {
        int n = 0;
        for (; n < 2000 && t.decoding(); ++n) {
            TextureCache::Pump();
            if (t.decoding()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return n;
    }
};

TEST_F(TextureCacheTest, APageGoesWhenItsLastUserLeavesAndTheUnusedListIsFull) {
    TextureCache::SetUnusedBudget(10 * kPage, 1);
    GObjectPtr a = Show("P0"), a2 = Show("P0"), b = Show("P1"), c = Show("P2");
    Draw();
    EXPECT_EQ(renderer.loads, 3);
    EXPECT_EQ(Page("P0").users(), 2);

    a->RemoveFromParent();
    EXPECT_EQ(TextureCache::unusedPages(), 0u) << "a second image still shows the page";
    a2->RemoveFromParent();
    EXPECT_TRUE(Page("P0").loaded()) << "an unused page waits on the list";
    EXPECT_EQ(TextureCache::unusedPages(), 1u);
    EXPECT_EQ(TextureCache::unusedBytes(), kPage);

    b->RemoveFromParent();  // the list holds one page: the oldest goes
    EXPECT_FALSE(Page("P0").loaded());
    EXPECT_TRUE(Page("P1").loaded());
    EXPECT_EQ(renderer.destroyed, 1);
    EXPECT_EQ(TextureCache::stats().dropped, 1u);

    root->AddChild(b);  // back from the list: nothing to decode
    EXPECT_EQ(TextureCache::unusedPages(), 0u);
    root->AddChild(a);  // dropped: decoded again on its next draw
    Draw();
    EXPECT_EQ(renderer.loads, 4);
    EXPECT_TRUE(Page("P0").loaded());
    ASSERT_EQ(renderer.sprites.size(), 3u) << "every image draws, whichever page it was on";
    EXPECT_TRUE(Page("P2").loaded()) << "a page in use is never dropped";
}

TEST_F(TextureCacheTest, TheUnusedListIsBoundedByBytesToo) {
    TextureCache::SetUnusedBudget(kPage + kPage / 2, 8);  // room for one page and a half
    GObjectPtr a = Show("P0"), b = Show("P1"), c = Show("P2");
    Draw();
    a->RemoveFromParent();
    b->RemoveFromParent();
    c->RemoveFromParent();
    EXPECT_EQ(TextureCache::unusedPages(), 1u);
    EXPECT_LE(TextureCache::unusedBytes(), kPage + kPage / 2);
    EXPECT_TRUE(Page("P2").loaded()) << "the newest unused page stays";
    EXPECT_FALSE(Page("P0").loaded());
    EXPECT_FALSE(Page("P1").loaded());
    TextureCache::SetUnusedBudget(0, 0);  // a smaller budget applies at once
    EXPECT_FALSE(Page("P2").loaded());
    EXPECT_EQ(renderer.liveTextures(), 0u);
}

TEST_F(TextureCacheTest, APrefetchedPageIsReadyForItsFirstDrawAndHeldForAWhile) {
    TextureCache::SetUnusedBudget(0, 0);  // an unused page goes at once
    ASSERT_TRUE(TextureCache::Prefetch("ui://P1/img"));
    EXPECT_FALSE(TextureCache::Prefetch("ui://P1/nothing"));
    EXPECT_TRUE(Page("P1").decoding());
    PumpUntilUploaded(Page("P1"));
    ASSERT_TRUE(Page("P1").loaded()) << "the pump uploads what the worker decoded";
    EXPECT_EQ(renderer.loads, 1);
    EXPECT_EQ(TextureCache::stats().prefetched, 1u);

    GObjectPtr b = Show("P1");
    Draw();
    EXPECT_EQ(renderer.loads, 1) << "the draw finds the page made";
    EXPECT_EQ(TextureCache::stats().decodedOnDraw, 0u);
    ASSERT_EQ(renderer.sprites.size(), 1u);

    // A page asked for and never shown is kept for its first user only so long.
    TextureCache::Prefetch("ui://P2/img");
    const int pumped = PumpUntilUploaded(Page("P2"));
    ASSERT_TRUE(Page("P2").loaded());
    for (int i = pumped; i < TextureCache::kPrefetchHold - 2; ++i) TextureCache::Pump();
    EXPECT_TRUE(Page("P2").loaded());
    for (int i = 0; i < 4; ++i) TextureCache::Pump();
    EXPECT_FALSE(Page("P2").loaded());
    EXPECT_TRUE(Page("P1").loaded()) << "the page on screen stays";

    // Drawn without a prefetch: counted as decoded on the draw.
    GObjectPtr a = Show("P0");
    Draw();
    EXPECT_EQ(TextureCache::stats().decodedOnDraw, 1u);
}

TEST_F(TextureCacheTest, PagesThatCannotLoadAreLoggedOnceAndDrawThePlaceholder) {
    files.Put("UI/Bad/atlas.json", R"({"pages":["atlas0.png","atlas1.png"],"items":{
        "corrupt":{"page":0,"x":0,"y":0,"w":20,"h":20},"missing":{"page":1,"x":0,"y":0,"w":20,"h":20}}})");
    files.Put("UI/Bad/atlas0.png", "this is no PNG at all");
    UIPackage::AddPackage("UI/Bad");
    LogCapture log;
    auto& corrupt = *UIPackage::GetByName("Bad")->GetItem("corrupt")->texture;
    TextureCache::Prefetch("ui://Bad/corrupt");  // fails on the worker
    PumpUntilUploaded(corrupt);
    EXPECT_TRUE(corrupt.failed());
    EXPECT_EQ(log.Count("cannot decode UI/Bad/atlas0.png"), 1);
    TextureCache::Prefetch("ui://Bad/missing");
    EXPECT_EQ(log.Count("missing image file UI/Bad/atlas1.png"), 1);

    GObjectPtr c = UIPackage::CreateObject("Bad", "corrupt"), m = UIPackage::CreateObject("Bad", "missing");
    c->SetXY(10, 10);
    m->SetXY(100, 10);
    root->AddChild(c);
    root->AddChild(m);
    Draw();
    Draw();
    ASSERT_EQ(renderer.sprites.size(), 2u) << "each missing picture shows as a box";
    for (const auto& d : renderer.sprites) {
        EXPECT_EQ(d.sprite.texture, TextureCache::Placeholder());
        EXPECT_GT(d.sprite.dst.w, 0.f);
    }
    EXPECT_LT(renderer.sprites[0].sprite.dst.x, renderer.sprites[1].sprite.dst.x)
        << "in the images' own places";
    EXPECT_EQ(log.Count("UI/Bad/atlas"), 2) << "said once each, not every frame";
    EXPECT_EQ(TextureCache::stats().failed, 2u);
}

}  // namespace
}  // namespace pebblix::test
