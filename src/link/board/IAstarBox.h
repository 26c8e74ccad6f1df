#pragma once

namespace pebblix {

// Anything that occupies one cell of the link grid (the board's tiles).
class IAstarBox {
  public:
    virtual ~IAstarBox() = default;
    virtual int GridX() const = 0;
    virtual int GridY() const = 0;
};

}  // namespace pebblix
