// Every shipped UI package, read as the game reads it: no attribute that nothing reads, no value that
// does not parse, no missing image.
#include <gtest/gtest.h>
#include "build_paths.h"

#include <filesystem>

#include "engine/log.h"
#include "toolkit/PackageItem.h"
#include "toolkit/UIPackage.h"
#include "ui/UiTestUtil.h"

namespace pebblix::test {
namespace {

namespace fs = std::filesystem;
using toolkit::UIPackage;

// The buttons of `com` (not those of list items) that are shown and take taps as the file builds them.
void ShownButtons(toolkit::GComponent& com, std::vector<toolkit::GObject*>& out) {
    // Walks the tree in draw order and recurses into nested components, appending to the caller's
    // vector, so `out` must start empty for a fresh result.
    for (toolkit::GObject* c : com.drawOrder()) {
        // A hidden or untouchable object is dropped with all it contains, so a button inside a
        // hidden panel is not collected.
        if (!c->internalVisible() || !c->touchable()) continue;
        // The two checks are independent: a button that is also a component is recorded and then
        // searched for further buttons.
        if (c->asButton()) out.push_back(c);
        if (c->asCom() && !c->asList()) ShownButtons(*c->asCom(), out);
    }
}

// Builds the components without adding them to the root and hit-tests the middle of each collected
// button in the component's own space.
TEST(ShippedPackages, NothingDrawnLaterCoversTheMiddleOfAButton) {
    GameHarness h;
    StartUp(h);
    int buttons = 0;
    for (const auto& dir : fs::directory_iterator(fs::path(PEBBLIX_SOURCE_ASSETS) / "ui")) {
        const std::string name = dir.path().filename().string();
        UIPackage* pkg = UIPackage::AddPackage("UI/" + name);
        ASSERT_NE(pkg, nullptr) << name;
        for (const std::string& item : pkg->itemNames()) {
            auto it = pkg->GetItem(item);
            if (!it || it->type != toolkit::PackageItemType::Component) continue;
            toolkit::GObjectPtr obj = UIPackage::CreateObject(name, item);
            if (!obj || !obj->asCom()) continue;
            std::vector<toolkit::GObject*> shown;
            ShownButtons(*obj->asCom(), shown);
            for (toolkit::GObject* b : shown) {
                ++buttons;
                // HitTest is called on the component, so the point must be in its coordinates: a
                // 100 x 40 button gives (50, 20) before the transform.
                const engine::Vec2 mid = b->TransformPoint({b->width() / 2, b->height() / 2}, obj.get());
                toolkit::GObject* const top = obj->HitTest(mid);
                // The hit may be a picture or label inside the button, so the climb through the
                // parents accepts those. Reaching null means something outside the button took the
                // point.
                toolkit::GObject* hit = top;
                while (hit && hit != b) hit = hit->parent();
                EXPECT_EQ(hit, b) << name << "/" << item << ": " << b->name() << " under "
                                  << (top ? top->name() : "nothing");
            }
        }
    }
    // Without a lower bound the test would also pass if no package yielded a button.
    EXPECT_GT(buttons, 50);
}

TEST(ShippedPackages, EveryComponentBuildsWithoutAWarning) {
    GameHarness h;
    StartUp(h);
    std::vector<std::string> lines;
    // Subscribed after StartUp, so messages logged during start-up do not count against the
    // packages.
    const int sub = engine::Log::Subscribe([&](const std::string& m, const std::string&, engine::LogType t) {
        if (t != engine::LogType::Log) lines.push_back(m);
    });
    int components = 0;
    for (const auto& dir : fs::directory_iterator(fs::path(PEBBLIX_SOURCE_ASSETS) / "ui")) {
        const std::string name = dir.path().filename().string();
        UIPackage* pkg = UIPackage::AddPackage("UI/" + name);
        ASSERT_NE(pkg, nullptr) << name;
        for (const std::string& item : pkg->itemNames()) {
            auto it = pkg->GetItem(item);
            if (!it || it->type != toolkit::PackageItemType::Component) continue;
            ++components;
            EXPECT_TRUE(UIPackage::CreateObject(name, item)) << name << "/" << item;
        }
    }
    // The callback writes into the local `lines`, so it has to be gone before that vector is, and
    // before the failures below are reported.
    engine::Log::Unsubscribe(sub);
    EXPECT_GT(components, 40);
    for (const std::string& l : lines) ADD_FAILURE() << l;
}

}  // namespace
}  // namespace pebblix::test
