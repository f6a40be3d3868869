// Work done ahead on threads reaches the caller in order and as if done
// by the caller: each result, and each failure, at its own item.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "compose/ordered_work.h"

namespace tavorin::pdf {
namespace {

// Items finish out of order: later ones sooner.
std::size_t slowly_squared(std::size_t i) {
  std::this_thread::sleep_for(std::chrono::microseconds((97 - i % 97) * 20));
  return i * i;
}

TEST(OrderedWork, GivesEachResultInOrderWithAnyNumberOfThreads) {
  for (const unsigned threads : {0u, 1u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    OrderedWork<std::size_t> work(300, slowly_squared, threads, 16);
    for (std::size_t i = 0; i < 300; ++i) ASSERT_EQ(work.take(i), i * i);
  }
}

TEST(OrderedWork, ThrowsAFailureAtItsOwnItem) {
  OrderedWork<int> work(
      50,
      [](std::size_t i) {
        if (i == 20) throw std::runtime_error("item 20");
        return static_cast<int>(i);
      },
      4);
  for (std::size_t i = 0; i < 50; ++i) {
    if (i == 20) {
      EXPECT_THROW(work.take(i), std::runtime_error);
    } else {
      EXPECT_EQ(work.take(i), static_cast<int>(i));
    }
  }
}

// A caller that stops early leaves the items after its look-ahead undone,
// and waits for nothing more than the ones begun.
TEST(OrderedWork, LeftEarlyDoesNoMoreThanItsLookAhead) {
  std::atomic<int> done{0};
  {
    OrderedWork<int> work(
        10'000,
        [&](std::size_t i) {
          ++done;
          return static_cast<int>(i);
        },
        4, 8);
    EXPECT_EQ(work.take(0), 0);
    EXPECT_EQ(work.take(1), 1);
  }
  EXPECT_LE(done.load(), 1 + 8 + 4);
}

TEST(OrderedWork, StartsNoThreadsForAHandfulOfItems) {
  EXPECT_EQ(worker_threads_for(3), 0u);
  EXPECT_LE(worker_threads_for(2000, 6), 6u);
}

}  // namespace
}  // namespace tavorin::pdf
