#pragma once
#include <optional>
#include <string>
#include <vector>

#include "data/TableBaseManager.h"

namespace pebblix {

// A row of the "BlocksData" table: a staged block board and the pieces offered on it.
//   size     "<columns>x<rows>", e.g. "10x10"
//   mapdata  the rows from top to bottom separated by '/', one character per cell from the left:
//            '.' free, '#' disabled, '0'..'7' filled with that colour page
//   order    the piece kinds offered in slots 0, 1, 2, separated by ','
class BlocksData : public TableBase {
  public:
    int id = 0;
    std::string size;
    std::string mapdata;
    std::string order;

    int Key() const override { return id; }
    static const TableColumns<BlocksData>& Columns();

    // Board size from `size`; nothing (logged) when malformed.
    std::optional<std::pair<int, int>> Size() const;
    // The cells as the board stores them (colour × 256 + state + 1, state 0 free, 1 filled,
    // 4 disabled), column-major: index X × rows + Y. Nothing (logged) when the map does not match
    // `size` or holds an unknown character.
    std::optional<std::vector<int>> CellCodes() const;
    // The piece kinds of `order`; nothing (logged) when an entry is not a number.
    std::optional<std::vector<int>> Pieces() const;
};

class BlocksDataManager : public TableManager<BlocksData> {
  public:
    static BlocksDataManager& instance();

    std::string tableName = "BlocksData";

    bool Open() const override { return true; }
    std::string GetTableName() const override { return tableName; }

    static std::vector<BlocksData>* GetDatas() { return instance().GetData_(); }
    static BlocksData* GetSingleData(int key) { return instance().GetSingleData_(key); }
    // Drops the loaded rows and loads the table `str` into this manager instead (level editing).
    static std::vector<BlocksData>* GetDatasEditor(std::string str);
};

}  // namespace pebblix
