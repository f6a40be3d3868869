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

// A handed-over path as the page gets it. A name that is not UTF-8 cannot
// travel to the page: it is recorded in the diagnostic log (its bad bytes
// written as "\xFF") and handed on with U+FFFD in their place, so that the
// page's message about the file it could not open names it.
std::string path_for_page(AppHandle& app, std::string path);

// Converts each URL to a path (url_to_path_bytes, then path_for_page; URLs
// that do not convert are dropped). When a path remains: appends the paths
// to `queue` in order (when there is no queue yet, before the setup step,
// they are dropped) and then sends the event, payload null, after the
// queue's lock is released. No path, no event.
void hand_over_files(PendingFileQueue* queue, AppHandle& app, std::span<const std::string> urls);

// The files named on the command line (startup_file_args), queued at start
// through path_for_page.
void queue_startup_files(PendingFileQueue& queue, AppHandle& app, std::span<const std::string> files);

// Takes every queued path, oldest first, and leaves the queue empty.
std::vector<std::string> take_queued_files(PendingFileQueue& queue);

}  // namespace tavorin::backend
