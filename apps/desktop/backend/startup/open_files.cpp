#include "startup/open_files.h"

#include "startup/file_url.h"

namespace tavorin::backend {

void hand_over_files(PendingFileQueue* queue, AppHandle& app, std::span<const std::string> urls) {
  std::vector<std::string> paths;
  for (const std::string& url : urls) {
    if (auto path = url_to_path(url)) paths.push_back(std::move(*path));
  }
  if (paths.empty()) return;
  if (queue) {
    auto queued = queue->paths.lock();
    queued->insert(queued->end(), std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
  }
  app.emit(kOpenFilesEvent, "null");
}

std::vector<std::string> take_queued_files(PendingFileQueue& queue) {
  std::vector<std::string> taken;
  taken.swap(*queue.paths.lock());
  return taken;
}

}  // namespace tavorin::backend
