#pragma once

namespace pebblix::ELS {

// The block game's tutorial: three staged boards, the storage lesson, then a normal game. It runs once
// per installation ("ElsGuide" is stored as soon as it starts, straight to the store).
class Guide {
  public:
    static constexpr const char* Key_ = "ElsGuide";
    // Developer starts (--blocks) go straight into a normal game.
    static inline bool Skip = false;

    Guide();
    // Whether a game started now would begin with the tutorial.
    static bool Due();
    // Sends the message of the next step while the tutorial runs.
    void Update();
    // The step just sent could not be shown (the window had closed): the next start shows it.
    void Back() {
        if (Step_ > 0) --Step_;
    }

    int Step() const { return Step_; }
    bool OnGuide() const { return OnGuide_; }

  private:
    int Step_ = 0;
    bool OnGuide_ = false;
};

}  // namespace pebblix::ELS
