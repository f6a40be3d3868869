#include "compose/output_assembly.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fmt/format.h>

#include "document/document_registry.h"

namespace tavorin::pdf {

std::optional<SingleSource> pages_from_one_source(std::span<const PlannedPage> pages) {
  if (pages.empty()) return std::nullopt;
  SingleSource result{pages.front().source, {pages.front().page_index}};
  for (const PlannedPage& page : pages.subspan(1)) {
    if (page.source != result.source || page.page_index <= result.page_indices.back()) return std::nullopt;
    result.page_indices.push_back(page.page_index);
  }
  return result;
}

std::vector<ImportBatch> group_import_batches(std::span<const PlannedPage> pages) {
  std::vector<ImportBatch> batches;
  std::vector<std::uint32_t> source_order;
  std::map<std::uint32_t, std::vector<std::size_t>> batches_of;  // source -> its batches, by use
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> uses;
  for (std::size_t position = 0; position < pages.size(); ++position) {
    const PlannedPage& page = pages[position];
    if (!batches_of.contains(page.source)) source_order.push_back(page.source);
    std::vector<std::size_t>& own = batches_of[page.source];
    const std::size_t use = uses[{page.source, page.page_index}]++;
    if (use == own.size()) {
      own.push_back(batches.size());
      batches.push_back({page.source, {}, {}});
    }
    ImportBatch& batch = batches[own[use]];
    batch.page_indices.push_back(page.page_index);
    batch.plan_positions.push_back(position);
  }
  // Sources in order of first appearance, each source's batches together.
  std::vector<ImportBatch> ordered;
  ordered.reserve(batches.size());
  for (std::uint32_t source : source_order) {
    for (std::size_t index : batches_of[source]) ordered.push_back(std::move(batches[index]));
  }
  return ordered;
}

std::expected<void, CoreError> import_pages(const PdfiumLock&, LoadedDocument& output, const LoadedDocument& source,
                                            std::span<const std::uint32_t> page_indices, int insert_at) {
  // An empty list would mean "every page" to the engine: never hand one over.
  if (page_indices.empty()) return std::unexpected(CoreError::pdfium("importing pages: no page to import"));
  const std::vector<int> indices(page_indices.begin(), page_indices.end());
  const PdfiumApi& api = output.api();
  if (!api.FPDF_ImportPagesByIndex(output.handle(), source.handle(), indices.data(),
                                   static_cast<unsigned long>(indices.size()), insert_at)) {
    return std::unexpected(CoreError::pdfium("importing pages"));
  }
  return {};
}

std::expected<void, CoreError> keep_only_pages(const PdfiumLock&, LoadedDocument& document,
                                               std::span<const std::uint32_t> keep) {
  const PdfiumApi& api = document.api();
  const int count = api.FPDF_GetPageCount(document.handle());
  std::vector<bool> kept(static_cast<std::size_t>(std::max(count, 0)), false);
  for (std::uint32_t index : keep) {
    if (index < kept.size()) kept[index] = true;
  }
  // Deleting needs no parsed page: the index is checked against the count
  // and the page's content is never loaded. The engine finds a page by
  // walking the tree up to it, so pages go front to back: each one then sits
  // behind only the kept pages before it, and the kept pages keep their order.
  int removed = 0;
  for (int page = 0; page < count; ++page) {
    if (kept[static_cast<std::size_t>(page)]) continue;
    api.FPDFPage_Delete(document.handle(), page - removed);
    ++removed;
  }
  if (api.FPDF_GetPageCount(document.handle()) != static_cast<int>(std::count(kept.begin(), kept.end(), true))) {
    return std::unexpected(CoreError::pdfium("deleting pages"));
  }
  return {};
}

std::expected<LoadedDocument, CoreError> reload_document(const PdfiumLock& lock, const OwnedDocument& source) {
  const LoadedDocument& open = source.loaded();
  const int open_fd = open.source_fd();
  if (open_fd < 0) return load_document_from_bytes(lock, source.source(), source.password());

  const int fd = ::fcntl(open_fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(CoreError::io_errno(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return std::unexpected(CoreError::io_errno(error));
  }
  if (static_cast<std::uint64_t>(info.st_size) != open.byte_len()) {
    ::close(fd);
    return std::unexpected(CoreError::io_text(
        fmt::format("файл «{}» изменился на диске после открытия; откройте его заново", open.label())));
  }
  return load_document_from_file(lock, fd, open.label(), open.byte_len(), source.password());
}

std::expected<void, CoreError> check_planned_pages(const PdfiumLock&, std::span<const PlannedPage> pages,
                                                   const SourceMap& sources) {
  for (const PlannedPage& page : pages) {
    const auto found = sources.find(page.source);
    if (found == sources.end() || found->second == nullptr) {
      return std::unexpected(CoreError::malformed(fmt::format("документ {} уже закрыт", page.source)));
    }
    const LoadedDocument& source = found->second->loaded();
    const int count = std::max(0, source.api().FPDF_GetPageCount(source.handle()));
    if (page.page_index >= static_cast<std::uint32_t>(count)) {
      return std::unexpected(CoreError::no_such_page(page.page_index, static_cast<std::uint32_t>(count)));
    }
  }
  return {};
}

bool takes_single_source_route(std::span<const PlannedPage> pages, const SourceMap& sources) {
  const auto single = pages_from_one_source(pages);
  return single && !sources.at(single->source)->edited();
}

std::expected<LoadedDocument, CoreError> assemble_output_document(const PdfiumLock& lock,
                                                                  std::span<const PlannedPage> pages,
                                                                  const SourceMap& sources,
                                                                  const ImportReplacements& replacements) {
  if (takes_single_source_route(pages, sources)) {
    const auto single = pages_from_one_source(pages);
    auto output = reload_document(lock, *sources.at(single->source));
    if (!output) return std::unexpected(output.error());
    if (auto kept = keep_only_pages(lock, *output, single->page_indices); !kept) {
      return std::unexpected(kept.error());
    }
    return output;
  }
  // Each source's pages come over in as few imports as possible, so the
  // objects they share (fonts, pictures) are copied once, not once a page.
  auto staged = create_empty_document(lock);
  if (!staged) return std::unexpected(staged.error());
  std::vector<std::uint32_t> staged_page(pages.size(), 0);  // plan position -> its page in `staged`
  int insert_at = 0;
  for (const ImportBatch& batch : group_import_batches(pages)) {
    const auto replaced = replacements.find(batch.source);
    const LoadedDocument& source =
        replaced != replacements.end() ? *replaced->second : sources.at(batch.source)->loaded();
    if (auto imported = import_pages(lock, *staged, source, batch.page_indices, insert_at); !imported) {
      return std::unexpected(imported.error());
    }
    for (std::size_t position : batch.plan_positions) staged_page[position] = static_cast<std::uint32_t>(insert_at++);
  }
  bool in_order = true;
  for (std::size_t i = 0; i < staged_page.size(); ++i) in_order = in_order && staged_page[i] == i;
  if (in_order) return staged;
  // One more import, from the staged document in plan order, shares objects
  // the same way and costs far less than moving pages about one by one.
  auto output = create_empty_document(lock);
  if (!output) return std::unexpected(output.error());
  if (auto imported = import_pages(lock, *output, *staged, staged_page, 0); !imported) {
    return std::unexpected(imported.error());
  }
  return output;
}

}  // namespace tavorin::pdf
