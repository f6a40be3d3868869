#include "compose/save_progress.h"

#include <algorithm>

namespace tavorin::pdf {

void SaveCounter::begin(SaveStep step, std::uint32_t total) {
  current_ = SaveCount{step, 0, total};
  if (!progress_) return;
  stride_ = std::max<std::uint32_t>(1, total / 100 + (total % 100 != 0));
  next_ = total > 0 ? stride_ : kNever;
  told_at_ = std::chrono::steady_clock::now();
  progress_->tell(current_);
}

void SaveCounter::tell_due(std::uint32_t done) {
  if (!progress_) {
    next_ = kNever;
    return;
  }
  if (done >= current_.total) {
    // The last item is always told, once.
    next_ = kNever;
    current_.done = current_.total;
    progress_->tell(current_);
    return;
  }
  // Never past the last item, which is always told.
  next_ = std::min(done + stride_, current_.total);
  const auto now = std::chrono::steady_clock::now();
  if (now - told_at_ < progress_->every) return;
  told_at_ = now;
  current_.done = done;
  progress_->tell(current_);
}

}  // namespace tavorin::pdf
