// Measuring a piece of work in a child process of its own, so that its peak
// memory is its own and a crash or an abort is a failed figure, not a lost run.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace tavorin::bench {

struct Measure {
  double seconds = -1;   // < 0: the work failed
  double peak_mib = -1;  // the child's maximum resident size
};

// Runs `work` in a child; it answers its own timing in seconds (or < 0 on failure).
template <typename Work>
Measure in_child(Work work) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    const double seconds = work();
    (void)!::write(pipe_fds[1], &seconds, sizeof seconds);
    ::_exit(seconds < 0 ? 1 : 0);
  }
  ::close(pipe_fds[1]);
  Measure measure;
  (void)!::read(pipe_fds[0], &measure.seconds, sizeof measure.seconds);
  ::close(pipe_fds[0]);
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  measure.peak_mib = double(usage.ru_maxrss) / 1024.0;
  return measure;
}

}  // namespace tavorin::bench
