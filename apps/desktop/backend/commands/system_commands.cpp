// Commands about the application rather than a document: the files waiting
// for the page, the self-test switch and file, and the diagnostic log.
#include "json/json_writer.h"
#include "protocol/command_table.h"
#include "startup/diagnostic_log.h"
#include "startup/open_files.h"
#include "text/utf8.h"

namespace tavorin::backend {
namespace {

std::string json_string(std::string_view utf8) {
  json::JsonWriter out;
  out.string(utf8);
  return out.take();
}

// The queued paths, oldest first; the queue is left empty.
Answer take_pending_files(PendingFileQueue& queue) {
  const std::vector<std::string> paths = take_queued_files(queue);
  json::JsonWriter out;
  out.begin_array();
  for (const std::string& path : paths) out.string(path);
  out.end_array();
  return JsonAnswer{out.take()};
}

Answer selftest_enabled() { return JsonAnswer{selftest_mode() ? "true" : "false"}; }

// Appends one line to the diagnostic log in every mode; answers the log's path.
Answer write_diagnostic(AppHandle& app, std::string line) {
  auto folder = app.app_data_dir();
  if (!folder) return error_answer(pdf::CoreError::malformed("не найден каталог данных: unknown path"));
  auto written = append_diagnostic_line(*folder, line);
  if (!written) return error_answer(written.error());
  return JsonAnswer{json_string(text::utf8_lossy(written->native()))};
}

const CommandRegistration kTakePendingFiles{"take_pending_files", make_command(take_pending_files, arg::queue)};
const CommandRegistration kSelftestEnabled{"selftest_enabled", make_command(selftest_enabled)};
const CommandRegistration kWriteDiagnostic{"write_diagnostic",
                                           make_command(write_diagnostic, arg::app, arg::string("line"))};

}  // namespace
}  // namespace tavorin::backend
