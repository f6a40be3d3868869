// How far a save is, told to its caller at a bounded rate: each step as it
// begins, then how far the step's loop is, so a long save can say so.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>

namespace tavorin::pdf {

// The steps of a save, in their order (filling only when the plan fills
// form fields).
enum class SaveStep { Filling, Assembling, Writing, Finishing };

// A step as it begins (done 0) and as its loop goes: `done` of `total`
// answers filled, or pages put together or written. A step without a loop
// that knows its length has total 0.
struct SaveCount {
  SaveStep step = SaveStep::Writing;
  std::uint32_t done = 0;
  std::uint32_t total = 0;
  bool operator==(const SaveCount&) const = default;
};

// Whom a save tells its counts, and how seldom: within a step at most once
// per `every` and once per hundredth of the step, and always its last item,
// so even a loop of millions of items costs a hundred clock readings.
struct SaveProgress {
  std::function<void(const SaveCount&)> tell;
  std::chrono::steady_clock::duration every = std::chrono::milliseconds(100);
};

// The counts of one save, told into a SaveProgress (none: counts nothing).
class SaveCounter {
 public:
  SaveCounter() = default;
  explicit SaveCounter(const SaveProgress* progress)
      : progress_(progress && progress->tell ? progress : nullptr) {}

  // A step begins: told at once, with the length of its loop (0: none).
  void begin(SaveStep step, std::uint32_t total = 0);
  // `done` items of the current step's loop are through (counts only grow):
  // told when due, a comparison otherwise.
  void reach(std::uint32_t done) {
    if (done >= next_) tell_due(done);
  }
  std::uint32_t total() const { return current_.total; }

 private:
  static constexpr std::uint32_t kNever = std::numeric_limits<std::uint32_t>::max();
  void tell_due(std::uint32_t done);

  const SaveProgress* progress_ = nullptr;
  SaveCount current_;
  std::uint32_t next_ = kNever;  // the least count worth a look at the clock
  std::uint32_t stride_ = 1;     // a hundredth of the step, at least one
  std::chrono::steady_clock::time_point told_at_;
};

}  // namespace tavorin::pdf
