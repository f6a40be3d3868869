#include "compose/save_plan.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "compose/apply_edit_plan.h"
#include "compose/replacing_file.h"

namespace tavorin::pdf {

namespace {

template <typename Item>
std::expected<void, CoreError> check_pages_of(const std::vector<Item>& items, std::uint64_t page_count) {
  for (const Item& item : items) {
    if (item.page >= page_count) {
      return std::unexpected(
          CoreError::no_such_page(static_cast<std::uint32_t>(item.page), static_cast<std::uint32_t>(page_count)));
    }
  }
  return {};
}

std::expected<void, CoreError> check_page_references(const EditPlan& plan) {
  const std::uint64_t count = plan.pages.size();
  if (auto ok = check_pages_of(plan.stamps, count); !ok) return ok;
  if (auto ok = check_pages_of(plan.markups, count); !ok) return ok;
  if (auto ok = check_pages_of(plan.objects, count); !ok) return ok;
  return check_pages_of(plan.annotations, count);
}

// Builds the output document and writes the applied plan into `fd`. The
// output document is closed before the lock goes.
std::expected<void, CoreError> write_plan(const EditPlan& plan, const SourceMap& sources,
                                          const StampSignatureMap& signatures, int fd) {
  PdfiumLock lock;
  if (auto engine = get_pdfium(); !engine) return std::unexpected(engine.error());
  if (auto checked = check_planned_pages(lock, plan.pages, sources); !checked) return checked;
  auto output = assemble_output_document(lock, plan.pages, sources);
  if (!output) return std::unexpected(output.error());
  return apply_edit_plan(lock, plan, *output, signatures, fd);
}

}  // namespace

std::expected<SavedPlan, CoreError> save_edit_plan(const EditPlan& plan, const SourceMap& sources,
                                                   const StampSignatureMap& signatures,
                                                   const std::string& path) {
  auto file = ReplacingFile::create(path);
  if (!file) return std::unexpected(file.error());
  if (auto checked = check_page_references(plan); !checked) return std::unexpected(checked.error());
  if (plan.pages.empty()) {
    return std::unexpected(CoreError::malformed("план пустой: в документе не осталось ни одной страницы"));
  }
  if (auto written = write_plan(plan, sources, signatures, file->fd()); !written) {
    return std::unexpected(written.error());
  }
  if (auto committed = file->commit(); !committed) return std::unexpected(committed.error());

  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::unexpected(CoreError::io_errno(errno));
  return SavedPlan{static_cast<std::uint64_t>(info.st_size), static_cast<std::uint32_t>(plan.pages.size())};
}

}  // namespace tavorin::pdf
