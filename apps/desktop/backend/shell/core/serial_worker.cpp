/*
 * Runs queued jobs one at a time on its own thread and hands each job's finishing task to the
 * poster. take_next chooses the job under the mutex; the destructor stops the loop and drops the
 * jobs not yet started.
 */
#include "core/serial_worker.h"

namespace tavorin::shell {

// thread_ is the last member, so the loop starts only once the poster, mutex and queue exist.
SerialWorker::SerialWorker(Poster post) : post_(std::move(post)), thread_([this] { loop(); }) {}

SerialWorker::~SerialWorker() {
  std::deque<Queued> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Swapped out under the lock, the unstarted jobs are destroyed at the end of the destructor,
    // after the join, on the calling thread.
    dropped.swap(jobs_);
  }
  wake_.notify_all();
  thread_.join();
}

void SerialWorker::enqueue(JobLane lane, Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({lane, std::move(job)});
  }
  wake_.notify_one();
}

SerialWorker::Job SerialWorker::take_next() {
  auto next = jobs_.begin();
  // Scans from the front and stops at the first change. With reading, reading, picture the picture
  // goes first; with reading, change, picture the front reading does.
  for (auto it = jobs_.begin(); it != jobs_.end() && it->lane != JobLane::change; ++it) {
    if (it->lane == JobLane::picture) {
      next = it;
      break;
    }
  }
  Job job = std::move(next->job);
  jobs_.erase(next);
  return job;
}

void SerialWorker::loop() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Stopping wins over waiting jobs, so nothing more starts once destruction begins.
      if (stopping_) return;
      job = take_next();
    }
    // The work runs outside the lock, so enqueue never waits for a running job.
    post_(job());
  }
}

}  // namespace tavorin::shell
