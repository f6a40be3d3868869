#include "compose/save_plan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include "compose/apply_edit_plan.h"
#include "compose/replacing_file.h"
#include "compose/save_document.h"
#include "forms/form_fills.h"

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

// Copies of the sources with the plan's fills applied, for the import route:
// a document created empty has no form of its own, so the fills go into
// copies of the sources and the filled pages are imported from there.
struct FilledSources {
  std::vector<std::unique_ptr<ByteSource>> bytes;  // parsed in place by the copies: outlives them
  std::vector<std::unique_ptr<LoadedDocument>> copies;
  ImportReplacements replacements;
  FormFillOutcome outcome;
};

// A document of its own with the content of `source` as it is open now.
std::expected<LoadedDocument, CoreError> working_copy(const PdfiumLock& lock, const OwnedDocument& source,
                                                      FilledSources& keep) {
  if (!source.edited()) return reload_document(lock, source);
  BufferWriter buffer;
  if (auto saved = save_document_to_writer(lock, source.loaded(), buffer); !saved) {
    return std::unexpected(saved.error());
  }
  keep.bytes.push_back(std::make_unique<ByteSource>(ByteSource{std::move(buffer.bytes()), source.loaded().label()}));
  return load_document_from_bytes(lock, *keep.bytes.back(), source.password());
}

std::expected<void, CoreError> fill_source_copies(const PdfiumLock& lock, const EditPlan& plan,
                                                  const SourceMap& sources, FilledSources& filled) {
  FormFiller filler(plan.fills);
  for (const auto& [id, source] : sources) {
    if (!source->loaded().form()) continue;  // no field to fill there
    std::vector<std::uint32_t> used;
    for (const PlannedPage& page : plan.pages) {
      if (page.source == id) used.push_back(page.page_index);
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    auto copy = working_copy(lock, *source, filled);
    if (!copy) return std::unexpected(copy.error());
    filled.copies.push_back(std::make_unique<LoadedDocument>(std::move(*copy)));
    if (auto done = filler.fill_pages(lock, *filled.copies.back(), used); !done) return done;
    filled.replacements[id] = filled.copies.back().get();
  }
  auto outcome = filler.finish();
  if (!outcome) return std::unexpected(outcome.error());
  filled.outcome = *outcome;
  return {};
}

// Builds the output document and writes the applied plan into `fd`. The
// output document and the copies are closed before the lock goes.
std::expected<void, CoreError> write_plan(const EditPlan& plan, const SourceMap& sources,
                                          const StampSignatureMap& signatures, int fd) {
  PdfiumLock lock;
  if (auto engine = get_pdfium(); !engine) return std::unexpected(engine.error());
  if (auto checked = check_planned_pages(lock, plan.pages, sources); !checked) return checked;
  FilledSources filled;
  const bool prefill = !plan.fills.empty() && !takes_single_source_route(plan.pages, sources);
  if (prefill) {
    if (auto done = fill_source_copies(lock, plan, sources, filled); !done) return done;
  }
  auto output = assemble_output_document(lock, plan.pages, sources, filled.replacements);
  if (!output) return std::unexpected(output.error());
  return apply_edit_plan(lock, plan, *output, signatures, fd, prefill ? &filled.outcome : nullptr);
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
