#pragma once
#include <cstdint>
#include <vector>

namespace pebblix {

// One level record. The board reads the shape, the time, the bombs and the hammers; the four
// directions are carried with the record but the slide comes from the level number.
struct LevelData {
    int ID_ = 0;
    int Shapeid_ = 0;
    int Time_ = 0;  // seconds
    int Boom_ = 0;  // bombs placed on a new board
    int Up_ = 0;
    int Down_ = 0;
    int Left_ = 0;
    int Right_ = 0;
    int Props_ = 0;  // hammers placed on a new board
};

// One board outline: Row_ cells per row (the width) by Col_ rows (the height), in row order from
// the top; 0 marks a cell that gets a tile, any other value a cell left empty.
struct ShapeData {
    int ID_ = 0;
    uint8_t Row_ = 0;
    uint8_t Col_ = 0;
    std::vector<uint8_t> Datas_;

    int TileCount() const {
        int n = 0;
        for (uint8_t b : Datas_) n += b == 0;
        return n;
    }
};

}  // namespace pebblix
