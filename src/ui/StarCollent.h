#pragma once
#include "engine/current.h"
#include "engine/scene.h"

namespace pebblix {

class SoundPlayer;

// The star-collect sound queue on "main": every collected star asks for the sound "星星收获"; the
// sounds play one after another on one shared player, never overlapping, and at most three wait.
class StarCollent final : public engine::Component, public engine::Current<StarCollent> {
  public:
    static constexpr const char* kSound = "星星收获";
    static constexpr int kMaxPending = 3;
    static StarCollent* inst() { return Get(); }

    ~StarCollent() override;
    void Awake() override;
    void Update() override;

    // One more star sound, unless three are already waiting.
    void Play();

    int count = 0;  // sounds waiting
    SoundPlayer* Source_ = nullptr;

  private:
    bool Busy() const;
    double startedAt_ = 0;
    float length_ = 0;
};

}  // namespace pebblix
