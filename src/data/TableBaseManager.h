#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "data/TableBase.h"
#include "engine/run_scope.h"

namespace pebblix {

// One data table: loaded on its first request and kept; rows are found by their integer key.
class TableBaseManager {
  public:
    virtual ~TableBaseManager() = default;

    // Whether the table may be loaded at all.
    virtual bool Open() const { return false; }
    virtual std::string GetTableName() const = 0;
    // Key → row index; with duplicate keys the last row wins.
    virtual void SetDataMap();
    // True while nothing is loaded.
    bool IsFilter() const { return !loaded(); }
    // Drops the loaded rows; the next request loads again.
    virtual void Unload();

  protected:
    virtual bool loaded() const = 0;
    virtual size_t RowCount() const = 0;
    virtual const TableBase& RowAt(size_t i) const = 0;

    std::map<int, size_t> mKeyItemMap;
    // A table that did not load is tried again at the next request, but said only once.
    bool failedOnce_ = false;
};

template <class Row>
class TableManager : public TableBaseManager {
    static_assert(std::is_base_of_v<TableBase, Row>, "a table row derives from TableBase");

  public:
    // The rows in file order, or null when the table is closed or did not load.
    std::vector<Row>* GetData_() {
        if (!Open()) return nullptr;
        if (!array) {
            array = LoadLocalTable::ProcessTable<Row>(GetTableName(), failedOnce_);
            failedOnce_ = !array;
            // The rows belong to this run; the next run loads its own.
            if (array) engine::RunScope::AtEnd([this] { Unload(); });
            SetDataMap();
        }
        return array ? &*array : nullptr;
    }

    // The row of `key`, or null.
    Row* GetSingleData_(int key) {
        if (!GetData_()) return nullptr;
        auto it = mKeyItemMap.find(key);
        return it == mKeyItemMap.end() ? nullptr : &(*array)[it->second];
    }

    void Unload() override {
        array.reset();
        TableBaseManager::Unload();
    }

  protected:
    bool loaded() const override { return array.has_value(); }
    size_t RowCount() const override { return array ? array->size() : 0; }
    const TableBase& RowAt(size_t i) const override { return (*array)[i]; }

    std::optional<std::vector<Row>> array;
};

}  // namespace pebblix
