#pragma once
#include <functional>
#include <vector>

#include "engine/current.h"

namespace pebblix::engine {

// One run of the game. State that outlives its objects (a loaded table, the catalogue, the pools)
// says how to drop itself when it is first made for a run; the owner of the run holds the scope, and
// its end drops everything, newest first. Without a scope (a unit test of one class) nothing is
// registered and such state lives until the process ends.
class RunScope : public Current<RunScope> {
  public:
    RunScope() = default;
    ~RunScope();

    static void AtEnd(std::function<void()> drop);

  private:
    std::vector<std::function<void()>> drops_;
};

}  // namespace pebblix::engine
