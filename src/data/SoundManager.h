#pragma once
#include <string>
#include <vector>

#include "data/TableBaseManager.h"
#include "engine/audio.h"

namespace pebblix {

// A row of the "Sound" table: the name code asks for and the clip's path below "Sound/".
class Sound : public TableBase {
  public:
    int ID = 0;
    std::string Name;
    std::string URL;
    engine::ClipId Clip_ = 0;  // loaded on first use; not a column

    int Key() const override { return ID; }
    static const TableColumns<Sound>& Columns();
};

// The "Sound" table. The sound operations are added beside the table side.
class SoundManager : public TableManager<Sound> {
  public:
    static SoundManager& instance();

    bool Open() const override { return true; }
    std::string GetTableName() const override { return "Sound"; }

    static std::vector<Sound>* GetDatas() { return instance().GetData_(); }
    static Sound* GetSingleData(int key) { return instance().GetSingleData_(key); }
};

}  // namespace pebblix
