/*
 * Stores the fill colour and turns the current shape into one painter call over the object's full
 * size, with an empty shape drawing nothing.
 */
#include "toolkit/GGraph.h"

#include "toolkit/Gear.h"
#include "toolkit/Painter.h"

namespace pebblix::toolkit {

void GGraph::SetColor(Color c) {
    if (c == fill_) return;
    fill_ = c;
    UpdateGear(GearType::Color);
}

void GGraph::Draw(Painter& painter, const Affine& world, float alpha, bool grey) {
    if (shape_ == GraphShape::Empty) return;
    Color c = fill_;
    // Adding 0.5 rounds to the nearest step instead of cutting off: 255 at alpha 0.5 gives 127.5,
    // then 128.
    c.a = static_cast<uint8_t>(c.a * alpha + 0.5f);
    const Rect r{0, 0, width(), height()};
    switch (shape_) {
        case GraphShape::Rect:
            painter.FillRect(r, world, c, grey);
            break;
        case GraphShape::RoundRect:
            painter.FillRoundRect(r, radius_, world, c, grey);
            break;
        case GraphShape::Ellipse:
            painter.FillEllipse(r, world, c, grey);
            break;
        case GraphShape::Empty:
            break;
    }
}

}  // namespace pebblix::toolkit
