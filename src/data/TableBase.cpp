/*
 * Supplies and takes apart the text of tab-separated tables for the row templates in the header.
 * LoadTable finds a table's holder in the scene, the holder reads its text once, the splitters cut
 * that text into lines and cells, and the table_cell parsers convert single cells. Lines and cells
 * are views into the holder's text, so that text must stay unchanged while they are in use.
 * Problems are logged and returned as null or false, not thrown.
 */
#include "data/TableBase.h"

#include <charconv>
#include <cmath>

#include "engine/app.h"
#include "engine/log.h"

namespace pebblix {

TableAsset::TableAsset(std::string path_, std::optional<std::string> text) : path(std::move(path_)) {
    // Text given here counts as already read, so `path` then serves only for the name.
    if (text) SetText(std::move(*text));
}

const std::string* TableAsset::Txt_() {
    if (!text_ && !tried_) {
        // Set before the read, so a failure is final for this holder and logged once; only SetText
        // can supply text afterwards.
        tried_ = true;
        if (!path.empty() && engine::App::HasCurrent())
            text_ = engine::App::Current().resources().TryLoadText(path);
        if (!text_)
            engine::Log::Error("table file missing: " + (path.empty() ? std::string("(no path)") : path));
    }
    // Points into the member, so a later SetText changes or invalidates what the caller holds.
    return text_ ? &*text_ : nullptr;
}

void TableAsset::SetText(std::string text) {
    text_ = std::move(text);
    tried_ = true;
}

std::string TableAsset::name() const {
    std::string_view n = path;
    // The folder goes first, so a dot in a folder name is not taken for the extension.
    // "tables/Sound.txt" gives "Sound", and a name that starts with its only dot is kept whole.
    if (auto slash = n.find_last_of("/\\"); slash != std::string_view::npos) n.remove_prefix(slash + 1);
    if (auto dot = n.rfind('.'); dot != std::string_view::npos && dot > 0) n = n.substr(0, dot);
    return std::string(n);
}

TableAsset& TableAsset::AddTo(engine::Scene& scene, std::string_view tableName) {
    // The object must bear the table's name, since LoadTable searches the scene by it.
    engine::GameObject& obj = scene.CreateObject(std::string(tableName));
    obj.SetDontDestroyOnLoad(true);
    return obj.AddComponent<TableAsset>("tables/" + std::string(tableName) + ".txt");
}

namespace table_cell {

namespace {
std::string_view Trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}
}  // namespace

bool ParseInteger(std::string_view cell, int64_t lo, int64_t hi, int64_t& out) {
    std::string_view s = Trim(cell);
    // from_chars takes a minus but no plus, so the plus is removed by hand. Without the second
    // test "+-5" would then be read as -5.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return false;
    }
    if (s.empty()) return false;
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The end test rejects trailing text such as "12a" or "3.5", and `ec` reports overflow of 64
    // bits. With the limits of uint8, "300" parses but fails against 255. `out` is untouched on
    // failure.
    if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool ParseReal(std::string_view cell, double& out) {
    std::string_view s = Trim(cell);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return false;
    }
    if (s.empty()) return false;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also accepts "inf" and "nan", which the finite test turns away.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

std::string Unquote(std::string_view cell) {
    // Outer quotes first: collapsing first would read the exported empty text "" as a quote, and """"
    // (an exported quote) as two.
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') cell = cell.substr(1, cell.size() - 2);
    std::string s;
    s.reserve(cell.size());
    for (size_t i = 0; i < cell.size(); ++i) {
        s.push_back(cell[i]);
        // Skips the second quote of a pair: "a ""b""" loses its outer quotes, then becomes a "b".
        // A lone quote inside stays.
        if (cell[i] == '"' && i + 1 < cell.size() && cell[i + 1] == '"') ++i;
    }
    return s;
}

}  // namespace table_cell

std::vector<std::string_view> LoadLocalTable::SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    // Runs one step past the last character so that a final line without a break is still closed.
    // Between '\r' and '\n' lies an empty piece, which is dropped, so both kinds of line ending
    // work.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
            if (i > start) lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

std::vector<std::string_view> LoadLocalTable::SplitCells(std::string_view line) {
    std::vector<std::string_view> cells;
    size_t start = 0;
    for (size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == '\t') {
            // Empty cells keep their place, or later cells would shift: two tabs in a row yield an
            // empty cell, as does a tab at the end.
            cells.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    return cells;
}

TableAsset* LoadLocalTable::LoadTable(std::string_view tableName, bool quiet) {
    if (tableName.empty()) {
        if (!quiet) LogBadName();
        return nullptr;
    }
    engine::GameObject* obj =
        engine::App::HasCurrent() ? engine::App::Current().scene().Find(tableName) : nullptr;
    // No running app, no such object and an object without a TableAsset all end as null with the
    // same message.
    TableAsset* asset = obj ? obj->GetComponent<TableAsset>() : nullptr;
    if (!asset && !quiet)
        engine::Log::Error("table \"" + std::string(tableName) + "\" has no holder in the scene");
    return asset;
}

void LoadLocalTable::LogBadName() {
    engine::Log::Error("表名有问题");
}

void LoadLocalTable::LogMissingColumn(std::string_view where, std::string_view name) {
    engine::Log::Error(std::string(where) + ": no column \"" + std::string(name) + "\"");
}

void LoadLocalTable::LogLineCount(std::string_view assetName) {
    engine::Log::Error("表格文件行数错误，【1】属性名称【2】变量名称【3-...】值：" + std::string(assetName));
}

void LoadLocalTable::LogCell(size_t row, size_t column, std::string_view name, std::string_view want,
                             std::string_view got) {
    // Row and Column count from 1 with the two heading lines included, so the first data line is
    // reported as Row=3.
    engine::Log::Error("表数据错误: Row=" + std::to_string(row) + " Column=" + std::to_string(column) +
                       " Name=" + std::string(name) + " Want=" + std::string(want) +
                       " Get=" + std::string(got));
}

}  // namespace pebblix
