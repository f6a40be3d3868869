/*
 * Moves handed-over file paths into the shared pending queue. Each path first goes through
 * path_for_page, which logs a name that is not UTF-8 and repairs it. take_queued_files then
 * empties the queue for the page under a single lock.
 */
#include "startup/open_files.h"

#include <fmt/format.h>

#include "startup/diagnostic_log.h"
#include "startup/file_url.h"
#include "text/code_points.h"
#include "text/utf8.h"

namespace tavorin::backend {

namespace {

// The bytes as text, every byte of an invalid sequence written as "\xFF".
std::string with_bad_bytes_shown(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    // A valid sequence is copied whole; only bytes that start no valid sequence are escaped.
    if (const auto decoded = text::decode_utf8_at(bytes, i)) {
      out.append(bytes.substr(i, decoded->length));
      i += decoded->length;
    } else {
      // Each bad byte becomes two upper-case hex digits and is consumed on its own, so "\xFF\xFE"
      // shows as two escapes.
      out += fmt::format("\\x{:02X}", static_cast<unsigned char>(bytes[i]));
      ++i;
    }
  }
  return out;
}

}  // namespace

std::string path_for_page(AppHandle& app, std::string path) {
  if (text::is_valid_utf8(path)) return path;
  // With no data folder, nothing is logged, and a failed log write is ignored; the repaired path
  // goes on either way.
  if (auto folder = app.app_data_dir()) {
    (void)append_diagnostic_line(
        *folder, "файл не открыт: в имени есть байты не в кодировке UTF-8: " + with_bad_bytes_shown(path));
  }
  return text::utf8_lossy(path);
}

void hand_over_files(PendingFileQueue* queue, AppHandle& app, std::span<const std::string> urls) {
  std::vector<std::string> paths;
  for (const std::string& url : urls) {
    // Taking the raw bytes lets path_for_page log the name exactly as it is on disk.
    if (auto path = url_to_path_bytes(url)) paths.push_back(path_for_page(app, std::move(*path)));
  }
  if (paths.empty()) return;
  if (queue) {
    // The lock lives only inside this block, so it is released before emit runs.
    auto queued = queue->paths.lock();
    queued->insert(queued->end(), std::make_move_iterator(paths.begin()),
                   std::make_move_iterator(paths.end()));
  }
  app.emit(kOpenFilesEvent, "null");
}

void queue_startup_files(PendingFileQueue& queue, AppHandle& app, std::span<const std::string> files) {
  std::vector<std::string> paths;
  for (const std::string& file : files) paths.push_back(path_for_page(app, file));
  auto queued = queue.paths.lock();
  queued->insert(queued->end(), std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
}

std::vector<std::string> take_queued_files(PendingFileQueue& queue) {
  std::vector<std::string> taken;
  // The swap takes every path under one lock and leaves an empty vector behind.
  taken.swap(*queue.paths.lock());
  return taken;
}

}  // namespace tavorin::backend
