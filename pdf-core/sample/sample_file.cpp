/*
 * Writes the sample's bytes through a replacing file and answers the path only once both the write
 * and the commit succeed. The first failure is returned, and nothing after it runs.
 */
#include "sample/sample_file.h"

#include "files/replacing_file.h"
#include "files/write_all_fd.h"
#include "sample/sample_document.h"

namespace tavorin::pdf {

std::expected<std::string, CoreError> write_sample_file(const std::filesystem::path& folder) {
  const std::vector<std::uint8_t> bytes = sample_document();
  const std::string path = (folder / kSampleFileName).string();
  auto file = ReplacingFile::create(path);
  if (!file) return std::unexpected(file.error());
  if (auto written = write_all_fd(file->fd(), bytes); !written)
    return std::unexpected(CoreError::io_saving(file->shown_name(), written.error().value()));
  if (auto committed = file->commit(); !committed) return std::unexpected(committed.error());
  return path;
}

}  // namespace tavorin::pdf
