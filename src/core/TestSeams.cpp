#include "core/TestSeams.h"

#include "engine/run_scope.h"

namespace pebblix {

namespace {
TestSeams seams;
engine::RunScope* clearedBy = nullptr;  // the run whose end clears the seams
}  // namespace

TestSeams& TestSeams::Get() {
    // Registered on first use in each run: a seam set before the run began is cleared at its end too.
    engine::RunScope* run = engine::RunScope::Get();
    if (run && run != clearedBy) {
        clearedBy = run;
        engine::RunScope::AtEnd([] {
            Reset();
            clearedBy = nullptr;
        });
    }
    return seams;
}

void TestSeams::Reset() {
    seams = TestSeams{};
}

}  // namespace pebblix
