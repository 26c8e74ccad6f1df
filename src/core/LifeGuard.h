#pragma once
#include <memory>

namespace pebblix {

// Owned by an object whose callbacks may come back after it is gone (ad and store answers, tweens,
// delayed calls, network replies): a callback captures Token() and does nothing once it has expired.
// A copy or a move starts a guard of its own, so a token never outlives the object it was taken from.
class LifeGuard {
  public:
    using Token = std::weak_ptr<const void>;

    LifeGuard() = default;
    LifeGuard(const LifeGuard&) {}
    LifeGuard& operator=(const LifeGuard&) { return *this; }
    ~LifeGuard() = default;

    Token token() const { return life_; }
    // Expires every token now, for an owner whose teardown may still run callbacks.
    void End() { life_.reset(); }

  private:
    std::shared_ptr<const void> life_ = std::make_shared<char>(0);
};

}  // namespace pebblix
