// Commands about the application rather than a document: the files waiting
// for the page, the self-test switch and file, and the diagnostic log.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>

#include "args/command_args.h"
#include "files/write_all_fd.h"
#include "identity/private_temp_dir.h"
#include "json/json_writer.h"
#include "protocol/command_table.h"
#include "startup/diagnostic_log.h"
#include "startup/open_files.h"
#include "text/utf8.h"

namespace tavorin::backend {
namespace {

using json::json_string;

// The queued paths, oldest first; the queue is left empty.
Answer take_pending_files(PendingFileQueue& queue) {
  const std::vector<std::string> paths = take_queued_files(queue);
  json::JsonWriter out;
  out.begin_array();
  for (const std::string& path : paths) out.string(path);
  out.end_array();
  return JsonAnswer{out.take()};
}

// The self-test's files live inside the application's private temporary
// folder, so that no other user can plant or read them. The first keeps the
// fixed name; `name` gives a further document a file of its own, so it never
// replaces a document that is still open and read from its file.
constexpr std::string_view kSelftestFile = "tavorin-selftest.pdf";

// A plain name in that folder: letters, digits, "-", "_" and ".", not
// starting with a dot, ending in ".pdf", at most 64 characters.
bool plain_pdf_name(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '.' || !name.ends_with(".pdf")) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
  });
}

Answer write_temp_pdf(std::vector<std::uint8_t> bytes, std::optional<std::string> name) {
  const std::string file = name.value_or(std::string(kSelftestFile));
  if (!plain_pdf_name(file))
    return error_answer(pdf::CoreError::unsupported("недопустимое имя файла самодиагностики: " + file));
  auto folder = platform::private_temp_dir();
  if (!folder) return error_answer(pdf::CoreError::io_text(folder.error()));
  const std::filesystem::path path = *folder / file;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return error_answer(pdf::CoreError::io_errno(errno));
  (void)::fchmod(fd, 0600);
  auto written = pdf::write_all_fd(fd, bytes);
  if (::close(fd) != 0 && written) written = std::unexpected(std::error_code(errno, std::generic_category()));
  if (!written) return error_answer(pdf::CoreError::io(written.error()));
  return JsonAnswer{json_string(text::utf8_lossy(path.native()))};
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

const CommandRegistration kTakePendingFiles{"take_pending_files",
                                            make_command(take_pending_files, arg::queue)};
const CommandRegistration kWriteTempPdf{
    "write_temp_pdf", make_command(write_temp_pdf, arg::bytes("bytes"), arg::optional_string("name"))};
const CommandRegistration kSelftestEnabled{"selftest_enabled", make_command(selftest_enabled)};
const CommandRegistration kWriteDiagnostic{"write_diagnostic",
                                           make_command(write_diagnostic, arg::app, arg::string("line"))};

}  // namespace
}  // namespace tavorin::backend
