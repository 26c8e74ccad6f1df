#pragma once
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/current.h"
#include "engine/scene.h"
#include "link/catalogue/LevelData.h"

namespace pebblix {

// The board outlines, read from "levels/shapes.tsv". One instance lives on the scene; `inst` is the
// last one made.
class ShapeMgr : public engine::Component, public engine::Current<ShapeMgr> {
  public:
    static constexpr std::string_view kPath = "levels/shapes.tsv";
    // The board sizes (width, height) the game window has a layout for.
    static constexpr std::array<std::pair<int, int>, 21> kModels = {{
        {5, 5}, {5, 6},  {5, 8},  {5, 10}, {6, 8}, {6, 9},  {6, 10}, {6, 11}, {6, 12}, {7, 7},  {7, 8},
        {7, 9}, {7, 10}, {7, 11}, {7, 12}, {8, 9}, {8, 11}, {8, 12}, {9, 9},  {9, 12}, {9, 13},
    }};
    static bool IsModel(int width, int height);

    ShapeMgr();
    ~ShapeMgr() override;
    ShapeMgr(const ShapeMgr&) = delete;
    ShapeMgr& operator=(const ShapeMgr&) = delete;

    static ShapeMgr* inst() { return Get(); }

    // Loads the shapes from the resources unless some are loaded already.
    void Awake() override;
    bool LoadFromResources();
    // Replaces the shapes by those of `text`. A malformed record (wrong field count, a size the
    // window has no layout for, cells that do not match the size, an odd or empty tile count, an
    // id given twice) is logged and skipped. Returns the number of shapes kept.
    int Load(std::string_view text, std::string_view source = "shapes");

    // The first shape with this id, or null (and an error line) when there is none.
    const ShapeData* GetShape(int shapeid) const;

    std::vector<ShapeData> Data_;
};

}  // namespace pebblix
