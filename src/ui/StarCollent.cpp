#include "ui/StarCollent.h"

#include "data/SoundManager.h"
#include "engine/app.h"

namespace pebblix {

StarCollent::~StarCollent() {}

void StarCollent::Awake() {}

void StarCollent::Play() {
    if (count < kMaxPending) ++count;
}

bool StarCollent::Busy() const {
    if (!Source_ || !Source_->isPlaying()) return false;
    // A silent backend never ends a sound by itself; the clip's length does.
    if (length_ <= 0) return true;
    return engine::App::Current().time().realtimeSinceStartup() - startedAt_ < length_;
}

void StarCollent::Update() {
    if (count <= 0) return;
    // Asked afresh: the sound player may have made a new one since.
    Source_ = SoundManager::PlayStarCollent(kSound);
    if (Busy()) return;
    --count;
    if (!Source_) return;
    auto& app = engine::App::Current();
    Source_->Play();
    startedAt_ = app.time().realtimeSinceStartup();
    length_ = app.audio().ClipLength(Source_->clip());
}

}  // namespace pebblix
