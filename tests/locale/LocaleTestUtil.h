#pragma once
#include <gtest/gtest.h>
#include "build_paths.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/Localization.h"
#include "data/MutilLge.h"
#include "engine/log.h"

namespace pebblix::test {

// Every log line of one type while it lives.
class LocaleLog {
  public:
    explicit LocaleLog(engine::LogType type = engine::LogType::Error) {
        handle_ =
            engine::Log::Subscribe([this, type](const std::string& m, const std::string&, engine::LogType t) {
                if (t == type) lines.push_back(m);
            });
    }
    ~LocaleLog() { engine::Log::Unsubscribe(handle_); }
    LocaleLog(const LocaleLog&) = delete;
    LocaleLog& operator=(const LocaleLog&) = delete;

    size_t Count(std::string_view needle) const {
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(needle) != std::string::npos;
        }));
    }
    std::vector<std::string> lines;

  private:
    int handle_ = 0;
};

// The placeholder numbers of a text, sorted: "{1} of {0}" gives {0, 1}.
inline std::vector<int> Placeholders(std::string_view text) {
    std::vector<int> out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') continue;
        size_t j = i + 1;
        int n = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') n = n * 10 + (text[j++] - '0');
        if (j > i + 1 && j < text.size() && text[j] == '}') out.push_back(n);
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline size_t LineBreaks(std::string_view text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A file of the game's source assets, read straight from disk.
inline std::optional<std::string> ReadSourceAsset(const std::string& path) {
    std::ifstream in(std::string(PEBBLIX_SOURCE_ASSETS) + "/" + path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Stands in for a toolkit text field.
struct FakeText : ILocalizedText {
    std::string text = "unset";
    int sets = 0;
    void SetText(const std::string& t) override {
        text = t;
        ++sets;
    }
};

// Runs each test on an in-memory language choice and in-memory locale files, and puts the game's own
// sources back afterwards.
class LocaleFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        LanguageState::Instance().SetBackend({
            [this] { return saved; },
            [this](const std::string& v) {
                saved = v;
                ++saves;
            },
            [this] { return system; },
        });
        MutilLge::SetLoader([this](const std::string& path) -> std::optional<std::string> {
            ++reads[path];
            auto it = files.find(path);
            if (it == files.end()) return std::nullopt;
            return it->second;
        });
    }
    void TearDown() override {
        LanguageState::Instance().SetBackend({});
        MutilLge::SetLoader(nullptr);
    }

    std::string saved;
    int saves = 0;
    std::string system = "English";
    std::map<std::string, std::string> files;  // path → text
    std::map<std::string, int> reads;          // path → how often it was read
};

}  // namespace pebblix::test
