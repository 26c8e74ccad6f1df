#include "engine/run_scope.h"

namespace pebblix::engine {

RunScope::~RunScope() {
    // A drop may make state that registers again; those go in the same pass.
    while (!drops_.empty()) {
        auto drop = std::move(drops_.back());
        drops_.pop_back();
        if (drop) drop();
    }
}

void RunScope::AtEnd(std::function<void()> drop) {
    if (RunScope* scope = Get()) scope->drops_.push_back(std::move(drop));
}

}  // namespace pebblix::engine
