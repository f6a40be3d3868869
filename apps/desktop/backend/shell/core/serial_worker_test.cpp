#include "core/serial_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace tavorin::shell {
namespace {

// A stand-in for the main loop: tasks posted from the worker wait here
// until the test thread runs them.
class MainLoop {
 public:
  SerialWorker::Poster poster() {
    return [this](SerialWorker::MainTask task) {
      {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
      }
      posted_.notify_one();
    };
  }

  // Runs posted tasks on this thread until `count` have run.
  void run(std::size_t count) {
    for (std::size_t done = 0; done < count; ++done) {
      SerialWorker::MainTask task;
      {
        std::unique_lock lock(mutex_);
        ASSERT_TRUE(posted_.wait_for(lock, std::chrono::seconds(10), [this] { return !tasks_.empty(); }));
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<SerialWorker::MainTask> tasks_;
};

// Notes the thread it is destroyed on, unless it was moved from.
struct ThreadWitness {
  std::thread::id* destroyed_on;
  explicit ThreadWitness(std::thread::id* slot) : destroyed_on(slot) {}
  ThreadWitness(ThreadWitness&& other) noexcept : destroyed_on(std::exchange(other.destroyed_on, nullptr)) {}
  ~ThreadWitness() {
    if (destroyed_on) *destroyed_on = std::this_thread::get_id();
  }
};

TEST(SerialWorker, RunsJobsOneAtATimeInOrderOffTheCallingThreadAndFinishesOnTheMainLoop) {
  MainLoop main_loop;
  SerialWorker worker(main_loop.poster());
  const auto main_thread = std::this_thread::get_id();

  std::vector<std::string> worked;    // written on the worker only
  std::vector<std::string> finished;  // written on the main loop only
  std::vector<std::thread::id> work_threads;
  std::vector<std::thread::id> finish_threads(3);
  std::promise<void> release_first;
  auto first_released = release_first.get_future().share();
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};

  for (int i = 0; i < 3; ++i) {
    worker.submit<std::string>(
        [&, i] {
          if (++running > 1) overlapped = true;
          if (i == 0) first_released.wait();  // the later jobs wait behind it
          worked.push_back("work " + std::to_string(i));
          work_threads.push_back(std::this_thread::get_id());
          --running;
          return "answer " + std::to_string(i);
        },
        [&, i, witness = ThreadWitness(&finish_threads[i])](std::string answer) {
          finished.push_back(answer);
          (void)witness;
        });
  }
  release_first.set_value();
  main_loop.run(3);

  EXPECT_EQ(worked, (std::vector<std::string>{"work 0", "work 1", "work 2"}));
  EXPECT_EQ(finished, (std::vector<std::string>{"answer 0", "answer 1", "answer 2"}));
  EXPECT_FALSE(overlapped);
  ASSERT_EQ(work_threads.size(), 3u);
  EXPECT_NE(work_threads[0], main_thread);
  EXPECT_EQ(work_threads[1], work_threads[0]);
  EXPECT_EQ(work_threads[2], work_threads[0]);
  for (const auto& id : finish_threads) EXPECT_EQ(id, main_thread);
}

// While a long reading runs, a reading, a change, another reading and two
// pictures arrive: the picture asked before the change goes ahead of the
// reading waiting before it, never of the change; the later picture waits
// for the change, then goes ahead of the reading behind it.
TEST(SerialWorker, PicturesGoAheadOfWaitingReadingsButNeverOfAChange) {
  MainLoop main_loop;
  SerialWorker worker(main_loop.poster());
  std::promise<void> started;
  std::promise<void> release;
  auto released = release.get_future().share();
  std::vector<std::string> worked;  // written on the worker only
  const auto job = [&](JobLane lane, std::string name, bool hold = false) {
    worker.submit<int>(
        lane,
        [&worked, &started, released, name, hold] {
          if (hold) {
            started.set_value();
            released.wait();
          }
          worked.push_back(name);
          return 0;
        },
        [](int) {});
  };
  job(JobLane::reading, "long reading", true);
  started.get_future().wait();  // the others arrive while it runs
  job(JobLane::reading, "reading 1");
  job(JobLane::picture, "picture 1");
  job(JobLane::change, "change");
  job(JobLane::reading, "reading 2");
  job(JobLane::picture, "picture 2");
  release.set_value();
  main_loop.run(6);
  EXPECT_EQ(worked, (std::vector<std::string>{"long reading", "picture 1", "reading 1", "change", "picture 2",
                                              "reading 2"}));
}

TEST(SerialWorker, JobsNotStartedWhenItStopsAreDroppedOnTheStoppingThread) {
  MainLoop main_loop;
  std::thread::id dropped_on;
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<bool> second_ran{false};
  std::thread releaser;
  {
    SerialWorker worker(main_loop.poster());
    worker.submit<int>(
        [&] {
          released.wait();
          return 0;
        },
        [](int) {});
    worker.submit<int>(
        [&] {
          second_ran = true;
          return 0;
        },
        [witness = ThreadWitness(&dropped_on)](int) { (void)witness; });
    releaser = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      release.set_value();
    });
  }
  releaser.join();
  EXPECT_FALSE(second_ran);
  EXPECT_EQ(dropped_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace tavorin::shell
