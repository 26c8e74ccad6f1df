#pragma once

namespace pebblix::engine {

// "The one instance of T in this run": an object of a class deriving from Current<T> is the current
// one from its construction until its destruction (a newer one takes over, unless it is made with
// takeOver false while another is current; an older one going away leaves the newer in place).
// Nothing else sets or clears it, so a run's teardown follows from who owns the objects.
template <class T>
class Current {
  public:
    static T* Get() { return current_ ? static_cast<T*>(current_) : nullptr; }

    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;

  protected:
    explicit Current(bool takeOver = true) {
        if (takeOver || !current_) current_ = this;
    }
    bool IsCurrent() const { return current_ == this; }
    ~Current() {
        if (current_ == this) current_ = nullptr;
    }

  private:
    static inline Current* current_ = nullptr;
};

}  // namespace pebblix::engine
