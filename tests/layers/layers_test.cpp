// Every #include under src/ follows the layer table: a folder includes itself and the layers below.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "build_paths.h"

namespace fs = std::filesystem;

namespace {

// Each row lists everything its folder may include, written out in full, because the lookup does
// not follow rows onward. That is how sdk stays open to platform and app but closed to meta,
// although meta may include platform.
const std::map<std::string, std::set<std::string>>& Table() {
    static const std::map<std::string, std::set<std::string>> table = {
        {"engine", {}},
        {"toolkit", {"engine"}},
        {"sdk", {"engine"}},
        {"core", {"toolkit", "engine"}},
        {"data", {"core", "toolkit", "engine"}},
        {"ui", {"data", "core", "toolkit", "engine"}},
        {"platform", {"sdk", "ui", "data", "core", "toolkit", "engine"}},
        {"link", {"platform", "ui", "data", "core", "toolkit", "engine"}},
        {"blocks", {"platform", "ui", "data", "core", "toolkit", "engine"}},
        {"meta", {"link", "blocks", "platform", "ui", "data", "core", "toolkit", "engine"}},
        {"app", {"meta", "link", "blocks", "platform", "sdk", "ui", "data", "core", "toolkit", "engine"}},
    };
    return table;
}

// "src/link/x.cpp:12: link includes meta/ThemeWnd.h" for each include against the table.
std::vector<std::string> Violations(const fs::path& src) {
    // Group 1 is the first folder of a quoted include. A name without a slash, such as
    // "build_paths.h", does not match and is not checked.
    static const std::regex include(R"re(^\s*#\s*include\s*"([A-Za-z_]+)/)re");
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        const fs::path rel = fs::relative(entry.path(), src);
        if (rel.begin() == rel.end() || std::next(rel.begin()) == rel.end()) continue;  // main.cpp
        const std::string layer = rel.begin()->string();
        // A folder without a row gives end() here, and then its includes of other table folders
        // are all reported.
        const auto row = Table().find(layer);
        std::ifstream in(entry.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = m[1];
            // Targets outside the table are passed over, since they may be library headers.
            if (!Table().count(target) || target == layer) continue;
            if (row == Table().end() || !row->second.count(target))
                out.push_back("src/" + rel.generic_string() + ":" + std::to_string(n) + ": " + layer +
                              " includes " + line.substr(line.find('"')));
        }
    }
    return out;
}

}  // namespace

// Violations ignores includes of a folder it does not know, so a new folder under src must get a
// row before its use is checked.
TEST(Layers, EveryFolderIsInTheTable) {
    for (const auto& entry : fs::directory_iterator(fs::path(PEBBLIX_SOURCE_DIR) / "src")) {
        if (!entry.is_directory()) continue;
        EXPECT_TRUE(Table().count(entry.path().filename().string()))
            << "src/" << entry.path().filename().string() << " has no row in the layer table";
    }
}

TEST(Layers, IncludesPointDown) {
    const auto bad = Violations(fs::path(PEBBLIX_SOURCE_DIR) / "src");
    std::string all;
    for (const auto& b : bad) all += b + "\n";
    EXPECT_TRUE(bad.empty()) << all;
}

// Tries the checker on a small tree with one known fault. The include of its own folder and the
// two downward ones in Good.cpp must pass; the indented include on the second line must be found,
// with the right line number.
TEST(Layers, CheckerSeesAWrongWayInclude) {
    const fs::path dir = fs::temp_directory_path() / "pebblix_layers_probe";
    fs::remove_all(dir);
    fs::create_directories(dir / "core");
    fs::create_directories(dir / "meta");
    // The unnamed stream closes at the end of the statement, so the text is on disk before
    // Violations reads it.
    std::ofstream(dir / "core" / "Bad.cpp") << "#include \"core/Fine.h\"\n  #include \"meta/ShopWnd.h\"\n";
    std::ofstream(dir / "meta" / "Good.cpp") << "#include \"link/ImgMgr.h\"\n#include \"core/Msg.h\"\n";
    const auto bad = Violations(dir);
    // Removed before the assertions, because a failed ASSERT leaves the test at once.
    fs::remove_all(dir);
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(bad[0], "src/core/Bad.cpp:2: core includes \"meta/ShopWnd.h\"");
}
