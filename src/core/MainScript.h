#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/MgrCtrl.h"
#include "engine/audio_source.h"
#include "engine/current.h"
#include "engine/scene.h"

namespace pebblix {

// The start-up component on the scene object "main": builds the game once the screen geometry is
// known, plays the music and ticks the windows that animate by frame time.
class MainScript : public engine::Component, public engine::Current<MainScript> {
  public:
    static MainScript* inst() { return Get(); }

    std::unique_ptr<Moonpail::MainRoot> Root_;
    engine::AudioSource* Source_ = nullptr;

    // A window that animates by frame time, ticked every frame while its singleton exists.
    struct TimedWindow {
        const char* name;
        std::function<bool()> exist;
        std::function<void(int, float)> update;
    };
    // MainWnd, LevelWnd, DepositWnd, FreeCoinsWnd and ZhuanPanWnd, in this order; each window's own
    // code fills its slot when it is built.
    std::vector<TimedWindow>& TimedWindows() { return timedWindows_; }
    // Fills the slot of the current run's start-up component; logged and ignored without one.
    static void SetTimedWindow(const char* name, std::function<bool()> exist,
                               std::function<void(int, float)> update);

    // The steps of Init that belong to later layers (player data, catalogue, UI scaling, splash) run
    // through these, in this order, so the core knows nothing of them; `app/` gives them, with the
    // fourteen managers in their order.
    struct InitSteps {
        std::function<void()> loadPlayerData;      // MyData
        std::function<void()> openCatalogue;       // ImgMgr.Open
        std::function<void()> scaleUi;             // content scale 640 x 1136, sets AppParam::ContentScale
        std::function<void()> showSplash;          // splash, its "show" transition, then the main window
        std::function<void()> showMainWindow;      // MainWnd: built if needed, then shown
        std::function<unsigned()> backgroundClip;  // the clip of the music, 0 when none
    };
    InitSteps& Steps() { return steps_; }

    MainScript(InitSteps steps, std::vector<MgrCtrl::Factory> managers);
    ~MainScript() override;
    void Awake() override;
    void Update() override;

    void Init();
    void PlayBg();
    bool initialized() const { return initialized_; }

    // The five windows' tick for one frame of `frameSeconds`.
    void TickTimedWindows(double frameSeconds);

  private:
    bool initialized_ = false;
    InitSteps steps_;
    std::vector<MgrCtrl::Factory> managers_;
    std::vector<TimedWindow> timedWindows_;
};

}  // namespace pebblix
