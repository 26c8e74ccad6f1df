// Every shipped UI package, read as the game reads it: no attribute that nothing reads, no value that
// does not parse, no missing image.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/log.h"
#include "toolkit/PackageItem.h"
#include "toolkit/UIPackage.h"
#include "ui/UiTestUtil.h"

namespace pebblix::test {
namespace {

namespace fs = std::filesystem;
using toolkit::UIPackage;

TEST(ShippedPackages, EveryComponentBuildsWithoutAWarning) {
    GameHarness h;
    StartUp(h);
    std::vector<std::string> lines;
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
    engine::Log::Unsubscribe(sub);
    EXPECT_GT(components, 40);
    for (const std::string& l : lines) ADD_FAILURE() << l;
}

}  // namespace
}  // namespace pebblix::test
