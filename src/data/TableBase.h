#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene.h"

namespace pebblix {

// One row of a data table.
class TableBase {
  public:
    virtual ~TableBase() = default;
    virtual int Key() const = 0;
};

// The text of one table, held on the scene object named after the table. The text is read from the
// resources at `path` on first use, unless it was given directly.
class TableAsset : public engine::Component {
  public:
    explicit TableAsset(std::string path = {}, std::optional<std::string> text = std::nullopt);

    std::string path;  // below the asset roots, "tables/<Name>.txt"

    // The table's text, null when it cannot be read.
    const std::string* Txt_();
    void SetText(std::string text);
    // The asset's name: the file name without folder and extension.
    std::string name() const;

    // Puts a holder for "tables/<tableName>.txt" on a new scene object named `tableName`.
    static TableAsset& AddTo(engine::Scene& scene, std::string_view tableName);

  private:
    std::optional<std::string> text_;
    bool tried_ = false;
};

// How a row class takes a table's columns: header name → converter into the member. A row class
// lists its columns in a static `Columns()`; names that are not listed are skipped by the loader.
template <class Row>
struct TableColumn {
    std::string name;
    std::string typeName;  // named in the error line of a cell that does not convert
    std::function<bool(Row&, std::string_view cell)> set;
};

template <class Row>
using TableColumns = std::vector<TableColumn<Row>>;

namespace table_cell {
// Decimal text with optional surrounding spaces and sign; false when it is not a number in [lo, hi].
bool ParseInteger(std::string_view cell, int64_t lo, int64_t hi, int64_t& out);
bool ParseReal(std::string_view cell, double& out);
// Spreadsheet text: the outer quotes of a quoted text are dropped, then doubled quotes become one.
std::string Unquote(std::string_view cell);

template <class T>
struct Cell;
template <>
struct Cell<int> {
    static constexpr const char* name = "int";
};
template <>
struct Cell<uint16_t> {
    static constexpr const char* name = "uint16";
};
template <>
struct Cell<uint8_t> {
    static constexpr const char* name = "uint8";
};
template <>
struct Cell<float> {
    static constexpr const char* name = "float";
};
template <>
struct Cell<double> {
    static constexpr const char* name = "double";
};
template <>
struct Cell<std::string> {
    static constexpr const char* name = "string";
};

template <class T>
bool Convert(std::string_view cell, T& out) {
    if constexpr (std::is_same_v<T, std::string>) {
        out = Unquote(cell);
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        double d = 0;
        if (!ParseReal(cell, d)) return false;
        out = static_cast<T>(d);
        return true;
    } else {
        int64_t v = 0;
        if (!ParseInteger(cell, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v))
            return false;
        out = static_cast<T>(v);
        return true;
    }
}
}  // namespace table_cell

// A column of a number or text member.
template <class Row, class T>
TableColumn<Row> Column(std::string name, T Row::*member) {
    return {std::move(name), table_cell::Cell<T>::name,
            [member](Row& row, std::string_view cell) { return table_cell::Convert(cell, row.*member); }};
}

// A column of an enumeration member, by enumerator name (or its number).
template <class Row, class E>
TableColumn<Row> EnumColumn(std::string name, E Row::*member, std::string typeName,
                            std::vector<std::pair<std::string, E>> names) {
    return {std::move(name), std::move(typeName),
            [member, names = std::move(names)](Row& row, std::string_view cell) {
                while (!cell.empty() && (cell.front() == ' ')) cell.remove_prefix(1);
                while (!cell.empty() && (cell.back() == ' ')) cell.remove_suffix(1);
                for (const auto& [n, v] : names)
                    if (n == cell) return row.*member = v, true;
                int64_t i = 0;
                using U = std::underlying_type_t<E>;
                if (!table_cell::ParseInteger(cell, std::numeric_limits<U>::min(),
                                              std::numeric_limits<U>::max(), i))
                    return false;
                row.*member = static_cast<E>(i);
                return true;
            }};
}

// What the loader saw of one data line, for readers that check whole records.
struct TableRowInfo {
    size_t line = 0;        // counting non-empty lines from 1, as the error lines do
    size_t cells = 0;       // cells on the line
    size_t names = 0;       // names on line 2, so cells == names for a whole record
    bool converted = true;  // every cell of a known column converted
};

// Tab-separated tables: line 1 titles (ignored), line 2 member names, then one row per line.
class LoadLocalTable {
  public:
    // Lines split at every '\r' and '\n', empty ones dropped.
    static std::vector<std::string_view> SplitLines(std::string_view text);
    // Cells split at every tab, empty ones kept.
    static std::vector<std::string_view> SplitCells(std::string_view line);

    // The holder of table `tableName` in the running scene, or null (logged unless `quiet`).
    static TableAsset* LoadTable(std::string_view tableName, bool quiet = false);

    // The rows of a table text; nothing when it has no data lines. `assetName` names it in errors.
    // `info`, when given, gets one entry per row.
    template <class Row>
    static std::optional<std::vector<Row>> ProcessText(std::string_view text, std::string_view assetName,
                                                       bool quiet = false,
                                                       std::vector<TableRowInfo>* info = nullptr);
    // The names of line 2 that `Row` has no column for: the loader skips them without a word (a
    // sheet may carry notes for people), so content tests ask for them.
    template <class Row>
    static std::vector<std::string> UnknownColumns(std::string_view text);
    // For readers whose records need every column: logs "<where>: no column "x"" for each of `Row`'s
    // columns that line 2 lacks; true when none is missing.
    template <class Row>
    static bool HasEveryColumn(std::string_view text, std::string_view where);
    // The rows of the table `tableName` of the running scene.
    template <class Row>
    static std::optional<std::vector<Row>> ProcessTable(std::string_view tableName, bool quiet = false);

    static void LogBadName();
    static void LogMissingColumn(std::string_view where, std::string_view name);
    static void LogLineCount(std::string_view assetName);
    static void LogCell(size_t row, size_t column, std::string_view name, std::string_view want,
                        std::string_view got);
};

template <class Row>
std::vector<std::string> LoadLocalTable::UnknownColumns(std::string_view text) {
    const std::vector<std::string_view> lines = SplitLines(text);
    std::vector<std::string> out;
    if (lines.size() < 2) return out;
    for (std::string_view name : SplitCells(lines[1])) {
        bool known = name.empty();
        for (const auto& c : Row::Columns()) known = known || c.name == name;
        if (!known) out.emplace_back(name);
    }
    return out;
}

template <class Row>
bool LoadLocalTable::HasEveryColumn(std::string_view text, std::string_view where) {
    const std::vector<std::string_view> lines = SplitLines(text);
    const std::vector<std::string_view> names =
        lines.size() < 2 ? std::vector<std::string_view>{} : SplitCells(lines[1]);
    bool all = true;
    for (const auto& c : Row::Columns()) {
        if (std::find(names.begin(), names.end(), c.name) != names.end()) continue;
        LogMissingColumn(where, c.name);
        all = false;
    }
    return all;
}

template <class Row>
std::optional<std::vector<Row>> LoadLocalTable::ProcessText(std::string_view text, std::string_view assetName,
                                                            bool quiet, std::vector<TableRowInfo>* info) {
    const std::vector<std::string_view> lines = SplitLines(text);
    if (lines.size() <= 2) {
        if (!quiet) LogLineCount(assetName);
        return std::nullopt;
    }
    // Column k is the k-th non-empty name of line 2.
    const TableColumns<Row>& known = Row::Columns();
    std::vector<const TableColumn<Row>*> columns;
    for (std::string_view name : SplitCells(lines[1])) {
        if (name.empty()) continue;
        const TableColumn<Row>* found = nullptr;
        for (const auto& c : known)
            if (c.name == name) found = &c;
        columns.push_back(found);
    }
    std::vector<Row> rows(lines.size() - 2);
    if (info) info->assign(rows.size(), {});
    for (size_t i = 2; i < lines.size(); ++i) {
        const std::vector<std::string_view> cells = SplitCells(lines[i]);
        Row& row = rows[i - 2];
        bool converted = true;
        for (size_t k = 0; k < columns.size() && k < cells.size(); ++k) {
            if (!columns[k] || cells[k].empty()) continue;
            if (!columns[k]->set(row, cells[k])) {
                converted = false;
                LogCell(i + 1, k + 1, columns[k]->name, columns[k]->typeName, cells[k]);
            }
        }
        if (info) (*info)[i - 2] = {i + 1, cells.size(), columns.size(), converted};
    }
    return rows;
}

template <class Row>
std::optional<std::vector<Row>> LoadLocalTable::ProcessTable(std::string_view tableName, bool quiet) {
    if (tableName.empty()) {
        if (!quiet) LogBadName();
        return std::nullopt;
    }
    TableAsset* asset = LoadTable(tableName, quiet);
    if (!asset) return std::nullopt;
    const std::string* text = asset->Txt_();
    if (!text) return std::nullopt;
    return ProcessText<Row>(*text, asset->name(), quiet);
}

}  // namespace pebblix
