// The thread the commands run on, off the window's thread: one job at a
// time, in the order they were submitted, except that a picture goes ahead
// of the readings waiting before it (never of a job that changes
// something), as a viewer's rendering queue lets what the user looks at go
// first. Each job's work runs on the worker; its finishing step, with the
// work's result, is handed to `post`, which the shell points at its main
// loop, so replies and everything else that belongs to the window happen
// there.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace tavorin::shell {

// What a job does, for the order jobs run in.
enum class JobLane {
  change,   // may change something: runs after every job submitted before it
  reading,  // only reads: a picture submitted later may go first
  picture,  // draws a picture: goes ahead of the readings waiting before it
};

class SerialWorker {
 public:
  using MainTask = std::move_only_function<void()>;
  // Called on the worker thread; runs the task later on the main loop.
  using Poster = std::function<void(MainTask)>;

  explicit SerialWorker(Poster post);
  // Waits for the job running now; jobs not yet started are dropped on the
  // calling thread, finishing steps and all.
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // Queues `work` behind every job submitted before; when it has run,
  // `finish` gets its result on the main loop. The worker only moves
  // `finish` along: it is never run or destroyed on the worker thread.
  template <typename Result, typename Work, typename Finish>
  void submit(Work work, Finish finish) {
    submit<Result>(JobLane::change, std::move(work), std::move(finish));
  }

  // As above, in `lane`.
  template <typename Result, typename Work, typename Finish>
  void submit(JobLane lane, Work work, Finish finish) {
    enqueue(lane, [work = std::move(work), finish = std::move(finish)]() mutable -> MainTask {
      return [finish = std::move(finish), result = Result(work())]() mutable { finish(std::move(result)); };
    });
  }

 private:
  using Job = std::move_only_function<MainTask()>;
  struct Queued {
    JobLane lane;
    Job job;
  };

  void enqueue(JobLane lane, Job job);
  // The job to run next; call with the mutex held and a job waiting.
  Job take_next();
  void loop();

  Poster post_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Queued> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tavorin::shell
