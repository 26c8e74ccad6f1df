#include "link/LinkRandom.h"

#include "engine/app.h"
#include "engine/log.h"
#include "engine/random.h"

namespace pebblix {

namespace {
engine::Random* chosen = nullptr;
}

engine::Random& LinkRandom::Get() {
    if (chosen) return *chosen;
    if (engine::App::HasCurrent()) return engine::App::Current().random();
    // A tool without an app still gets a working generator; said once because it is a set-up slip.
    static engine::Random fallback(1);
    static bool warned = false;
    if (!warned) {
        warned = true;
        engine::Log::Warn("LinkRandom: no app and no generator set; using a private one");
    }
    return fallback;
}

void LinkRandom::Set(engine::Random* random) {
    chosen = random;
}

}  // namespace pebblix
