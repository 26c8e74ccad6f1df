/*
 * Holds the shape, fill colour and corner radius that Draw reads on each call, so a change made by
 * a setter shows at the next draw.
 */
#pragma once
#include "toolkit/GObject.h"

namespace pebblix::toolkit {

enum class GraphShape { Empty, Rect, RoundRect, Ellipse };

// A filled shape. An empty graph draws nothing but still takes touches (a hit area).
class GGraph : public GObject {
  public:
    GGraph* asGraph() override { return this; }

    GraphShape shape() const { return shape_; }
    void SetShape(GraphShape s) { shape_ = s; }
    // Writes fill_ directly, so unlike SetColor it does not go through UpdateGear.
    void DrawRect(float w, float h, Color fill) {
        SetSize(w, h);
        shape_ = GraphShape::Rect;
        fill_ = fill;
    }
    void DrawRoundRect(float w, float h, Color fill, float radius) {
        DrawRect(w, h, fill);
        // DrawRect has just set the plain rectangle, so the shape must be set after it.
        shape_ = GraphShape::RoundRect;
        radius_ = radius;
    }
    float cornerRadius() const { return radius_; }
    void SetCornerRadius(float r) { radius_ = r; }

    Color color() const override { return fill_; }
    void SetColor(Color c) override;

    void Draw(Painter& painter, const Affine& world, float alpha, bool grey) override;

  private:
    GraphShape shape_ = GraphShape::Empty;
    Color fill_{255, 255, 255, 255};
    float radius_ = 0;
};

}  // namespace pebblix::toolkit
