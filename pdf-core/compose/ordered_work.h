// Work on a list of items done ahead on a few worker threads and taken by
// one caller in the list's order: the caller sees each item's result as if
// it had done the work itself, whatever the threads' timing. Used where a
// save does the same pure work for every page (reading and writing its
// content again) and then writes the results in page order.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tavorin::pdf {

// Worker threads worth starting for `items` items on this machine: one
// fewer than its cores (the caller works too), at most `cap`, none for a
// handful of items.
inline unsigned worker_threads_for(std::size_t items, unsigned cap = 6) {
  if (items < 8) return 0;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return std::min({cores - 1, cap, static_cast<unsigned>(items / 4)});
}

template <class Result>
class OrderedWork {
 public:
  // Starts `threads` workers calling `work(i)` for each i in [0, count),
  // never more than `ahead` items past the one the caller waits for (the
  // results wait in memory until taken). `work` must be safe to call from
  // several threads at once.
  OrderedWork(std::size_t count, std::function<Result(std::size_t)> work, unsigned threads,
              std::size_t ahead = 256)
      : work_(std::move(work)), slots_(count), ahead_(std::max<std::size_t>(ahead, 1)) {
    workers_.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) workers_.emplace_back([this] { run(); });
  }

  // Items not begun are left undone; the workers finish the ones they hold.
  ~OrderedWork() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
  }

  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // The result of item `i`, each taken once and in order; done here when
  // no worker has begun it. What `work(i)` threw is thrown here.
  Result take(std::size_t i) {
    std::unique_lock lock(mutex_);
    taken_ = i;
    changed_.notify_all();  // a worker held back by the look-ahead may go on
    if (next_ == i) {
      ++next_;
      lock.unlock();
      return work_(i);
    }
    changed_.wait(lock, [&] { return slots_[i].done; });
    Slot slot = std::move(slots_[i]);
    if (slot.failure) std::rethrow_exception(slot.failure);
    return std::move(*slot.result);
  }

 private:
  struct Slot {
    bool done = false;
    std::optional<Result> result;
    std::exception_ptr failure;
  };

  void run() {
    for (;;) {
      std::size_t i = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || next_ >= slots_.size() || next_ < taken_ + ahead_; });
        if (stopping_ || next_ >= slots_.size()) return;
        i = next_++;
      }
      Slot slot;
      try {
        slot.result.emplace(work_(i));
      } catch (...) {
        slot.failure = std::current_exception();
      }
      slot.done = true;
      {
        std::lock_guard lock(mutex_);
        slots_[i] = std::move(slot);
      }
      changed_.notify_all();
    }
  }

  std::function<Result(std::size_t)> work_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  std::size_t next_ = 0;   // the first item nobody has begun
  std::size_t taken_ = 0;  // the item the caller takes now
  std::size_t ahead_;
  bool stopping_ = false;
  // Last: joined before the rest is destroyed.
  std::vector<std::jthread> workers_;
};

}  // namespace tavorin::pdf
