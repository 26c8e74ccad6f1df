#pragma once
#include <memory>

#include "engine/current.h"
#include "engine/scene.h"

namespace pebblix {

class LLLookCtrl;
class LLLookWnd;

// Keeps the link game's controller on the scene object "main" until a main window owns it: the
// game starts here after the splash, at level 1 (the tutorial on a first run) or at a chosen level.
class LLLookViewHost final : public engine::Component, public engine::Current<LLLookViewHost> {
  public:
    static LLLookViewHost* inst() { return Get(); }

    LLLookViewHost();
    ~LLLookViewHost() override;
    void Awake() override;

    // Builds the controller and the game window on first use, then shows level `level` (0: the
    // current level through the controller, with the tutorial on a first run).
    void Start(int level = 0);
    LLLookCtrl* Ctrl() const { return ctrl_.get(); }
    LLLookWnd* Wnd() const;

  private:
    std::unique_ptr<LLLookCtrl> ctrl_;
};

}  // namespace pebblix
