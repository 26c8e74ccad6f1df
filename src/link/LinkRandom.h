#pragma once

namespace pebblix {

namespace engine {
class Random;
}

// The generator the link game draws from: one set by a test or a tool, else the running app's.
class LinkRandom {
  public:
    static engine::Random& Get();
    // nullptr goes back to the app's generator.
    static void Set(engine::Random* random);
};

}  // namespace pebblix
