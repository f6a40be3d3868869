// Files the system hands over while the application runs (a second launch
// with files, "Open with" in the file manager): queued for the page, which
// is told with the event "tavorin://open-files" and then takes them.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "state/app_handle.h"
#include "state/app_state.h"

namespace tavorin::backend {

inline constexpr std::string_view kOpenFilesEvent = "tavorin://open-files";

// Converts each URL to a path (url_to_path; URLs that do not convert are
// dropped). When a path remains: appends the paths to `queue` in order (when
// there is no queue yet, before the setup step, they are dropped) and then
// sends the event, payload null, after the queue's lock is released. No
// path, no event.
void hand_over_files(PendingFileQueue* queue, AppHandle& app, std::span<const std::string> urls);

// Takes every queued path, oldest first, and leaves the queue empty.
std::vector<std::string> take_queued_files(PendingFileQueue& queue);

}  // namespace tavorin::backend
