#pragma once
#include <memory>

#include "engine/scene.h"

namespace pebblix {

namespace toolkit {
class GComponent;
}

// A strip at the top of the screen, above every window, while the player's progress cannot reach
// the disk (the data directory is full, read-only or out of reach). It takes no touches, so the game
// goes on; it goes away by itself once a save works again. A component of the object "main".
class SaveNotice : public engine::Component {
  public:
    static constexpr int kSorting = 950;  // over windows and coin flights, under a full-screen advert

    ~SaveNotice() override;
    void Update() override;

    bool shown() const;
    toolkit::GComponent* strip() const { return strip_.get(); }

  private:
    void Build();

    std::shared_ptr<toolkit::GComponent> strip_;
    bool shown_ = false;
};

}  // namespace pebblix
