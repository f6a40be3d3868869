/*
 * Builds the document a save writes from a plan of pages drawn from several open sources.
 * plan_output_layout takes the first planned page's source as the base and keeps the first use of
 * each of its pages in place; every other page, repeats included, is grouped by
 * group_import_batches into imports. assemble_output_document appends those imports behind the
 * base's pages, moves all planned pages to the front in plan order with move_to_front, and deletes
 * the rest with keep_only_pages. import_output_document builds the same order in an empty document
 * by importing every page. reload_document, working_copy and check_planned_pages prepare and check
 * the sources.
 */
#include "compose/output_assembly.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fmt/format.h>
#include <numeric>
#include <set>

#include "compose/content_edit_update.h"
#include "compose/save_document.h"
#include "document/document_registry.h"
#include "document/page_access.h"

namespace tavorin::pdf {

// The k-th use of a given page of a source goes into that source's k-th batch, so no batch lists a
// page twice. Example: A0, A1, A0, B2, A1 gives A [0, 1] at positions 0 and 1, then A [0, 1] at
// positions 2 and 4, then B [2] at position 3.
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
    // This page has been used as often as its source has batches, so a new batch is opened for it.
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

OutputLayout plan_output_layout(std::span<const PlannedPage> pages) {
  OutputLayout layout;
  if (pages.empty()) return layout;
  const std::uint32_t base = pages.front().source;
  std::set<std::uint32_t> used;  // pages of the base taken as they are
  std::vector<PlannedPage> imported;
  std::vector<std::size_t> imported_at;  // plan position of each imported page
  for (std::size_t position = 0; position < pages.size(); ++position) {
    const PlannedPage& page = pages[position];
    // The insert fails for a repeated base page, which then goes to the imports; only a base
    // page's first use is taken in place.
    if (page.source == base && used.insert(page.page_index).second) {
      layout.from_base.push_back(position);
    } else {
      imported.push_back(page);
      imported_at.push_back(position);
    }
  }
  layout.imports = group_import_batches(imported);
  for (ImportBatch& batch : layout.imports) {
    // Batch positions index into `imported`; they are mapped back to plan positions. Example: plan
    // A0, B0, A0 keeps position 0 from the base and imports B0 for position 1 and A0 for position
    // 2.
    for (std::size_t& position : batch.plan_positions) position = imported_at[position];
  }
  return layout;
}

std::expected<void, CoreError> import_pages(const PdfiumLock&, LoadedDocument& output,
                                            const LoadedDocument& source,
                                            std::span<const std::uint32_t> page_indices, int insert_at) {
  // An empty list would mean "every page" to the engine: never hand one over.
  if (page_indices.empty()) return std::unexpected(CoreError::pdfium("importing pages: no page to import"));
  // The engine takes int indices, so the unsigned ones are copied.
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
    // Indices past the page count are ignored, and a repeated index keeps just one page.
    if (index < kept.size()) kept[index] = true;
  }
  // Deleting needs no parsed page: the index is checked against the count
  // and the page's content is never loaded. The engine finds a page by
  // walking the tree up to it, so pages go front to back: each one then sits
  // behind only the kept pages before it, and the kept pages keep their order.
  int removed = 0;
  for (int page = 0; page < count; ++page) {
    if (kept[static_cast<std::size_t>(page)]) continue;
    // Each deletion shifts the later pages down by one, hence the subtraction. Example: five pages
    // keeping 0 and 2 delete at 1, then at 2, then at 2 again.
    api.FPDFPage_Delete(document.handle(), page - removed);
    ++removed;
  }
  // A page count other than the number of kept pages means some deletion did not take.
  if (api.FPDF_GetPageCount(document.handle()) !=
      static_cast<int>(std::count(kept.begin(), kept.end(), true))) {
    return std::unexpected(CoreError::pdfium("deleting pages"));
  }
  return {};
}

std::expected<LoadedDocument, CoreError> reload_document(const PdfiumLock& lock,
                                                         const OwnedDocument& source) {
  const LoadedDocument& open = source.loaded();
  const int open_fd = open.source_fd();
  // A document opened from bytes rather than a descriptor is loaded again from those bytes.
  if (open_fd < 0) return load_document_from_bytes(lock, source.source(), source.password());

  if (auto unchanged = open.check_source_unchanged(); !unchanged) return std::unexpected(unchanged.error());
  // A close-on-exec duplicate is handed to the new load, so it does not use `open_fd` itself,
  // which the open document still holds.
  const int fd = ::fcntl(open_fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(CoreError::io_errno(errno));
  return load_document_from_file(lock, fd, open.label(), open.byte_len(), source.password());
}

std::expected<void, CoreError> check_planned_pages(const PdfiumLock&, std::span<const PlannedPage> pages,
                                                   const SourceMap& sources) {
  for (const PlannedPage& page : pages) {
    const auto found = sources.find(page.source);
    // A source missing from the map, or mapped to null, has been closed.
    if (found == sources.end() || found->second == nullptr) {
      return std::unexpected(CoreError::unsupported(fmt::format("документ {} уже закрыт", page.source)));
    }
    const LoadedDocument& source = found->second->loaded();
    const int count = std::max(0, source.api().FPDF_GetPageCount(source.handle()));
    // A negative count was clamped to 0 above, so every index of such a document fails here.
    if (page.page_index >= static_cast<std::uint32_t>(count)) {
      return std::unexpected(CoreError::no_such_page(page.page_index, static_cast<std::uint32_t>(count)));
    }
  }
  return {};
}

std::expected<LoadedDocument, CoreError> working_copy(const PdfiumLock& lock, OwnedDocument& source,
                                                      std::vector<std::unique_ptr<ByteSource>>& bytes) {
  if (!source.edited()) return reload_document(lock, source);
  // An edited source is saved with its content edits first. The bytes go into the caller's `bytes`
  // so they stay alive for the document loaded from them.
  auto saved = saved_with_content_edits(lock, source.loaded_mut());
  if (!saved) return std::unexpected(saved.error());
  bytes.push_back(std::make_unique<ByteSource>(ByteSource{std::move(*saved), source.loaded().label()}));
  return load_document_from_bytes(lock, *bytes.back(), source.password());
}

namespace {

// Puts the pages at `order` (distinct indices) at the front, in that order.
std::expected<void, CoreError> move_to_front(const PdfiumLock&, LoadedDocument& document,
                                             const std::vector<int>& order) {
  bool in_place = true;
  // When order is already 0, 1, 2, ..., there is nothing to move.
  for (std::size_t i = 0; i < order.size(); ++i) in_place = in_place && order[i] == static_cast<int>(i);
  if (in_place) return {};
  const PdfiumApi& api = document.api();
  // Moving to index 0 puts the listed pages at the front in the listed order, with the unlisted
  // pages after them.
  if (!api.FPDF_MovePages(document.handle(), order.data(), static_cast<unsigned long>(order.size()), 0)) {
    return std::unexpected(CoreError::pdfium("putting the pages in order"));
  }
  return {};
}

}  // namespace

std::expected<LoadedDocument, CoreError> assemble_output_document(const PdfiumLock& lock,
                                                                  std::span<const PlannedPage> pages,
                                                                  const SourceMap& sources,
                                                                  LoadedDocument base,
                                                                  const ImportReplacements& replacements) {
  const OutputLayout layout = plan_output_layout(pages);
  std::vector<int> order(pages.size(), 0);  // plan position -> its page in `base`
  for (std::size_t position : layout.from_base)
    order[position] = static_cast<int>(pages[position].page_index);

  // Imports go behind the base's own pages, whose indices stay as they are.
  // Each source's pages come over in as few imports as possible, so the
  // objects they share (fonts, pictures) are copied once, not once a page.
  int insert_at = static_cast<int>(page_count(lock, base));
  const std::uint32_t base_source = pages.front().source;
  for (const ImportBatch& batch : layout.imports) {
    const auto replaced = replacements.find(batch.source);
    // A repeated base page is imported from base itself; a replacement document, when one is
    // given, stands in for a source's loaded one.
    const LoadedDocument& source = batch.source == base_source      ? base
                                   : replaced != replacements.end() ? *replaced->second
                                                                    : sources.at(batch.source)->loaded();
    if (auto imported = import_pages(lock, base, source, batch.page_indices, insert_at); !imported) {
      return std::unexpected(imported.error());
    }
    // The batch's pages arrive at insert_at one after another, in the batch's list order.
    for (std::size_t position : batch.plan_positions) order[position] = insert_at++;
  }

  // Example: for a base A of three pages and the plan A2, B0, A2, B0 is imported as page 3 and A2
  // again as page 4. Order is then 2, 3, 4, and the moved document starts A2, B0, A2, followed by
  // A0 and A1.
  if (auto moved = move_to_front(lock, base, order); !moved) return std::unexpected(moved.error());
  std::vector<std::uint32_t> planned(pages.size());
  std::iota(planned.begin(), planned.end(), 0u);
  // The planned pages now lead in plan order; every page after them is deleted.
  if (auto kept = keep_only_pages(lock, base, planned); !kept) return std::unexpected(kept.error());
  return base;
}

std::optional<std::uint32_t> first_unreadable_page(const PdfiumLock& lock, const LoadedDocument& document) {
  const std::uint32_t count = page_count(lock, document);
  for (std::uint32_t index = 0; index < count; ++index) {
    FS_SIZEF size{};
    // The first page whose size the engine cannot give is reported; nullopt when every page's size
    // can be read.
    if (!document.api().FPDF_GetPageSizeByIndexF(document.handle(), static_cast<int>(index), &size))
      return index;
  }
  return std::nullopt;
}

std::expected<LoadedDocument, CoreError> import_output_document(const PdfiumLock& lock,
                                                                std::span<const PlannedPage> pages,
                                                                const SourceMap& sources,
                                                                const LoadedDocument& first,
                                                                const ImportReplacements& replacements) {
  auto output = create_empty_document(lock);
  if (!output) return std::unexpected(output.error());
  std::vector<int> order(pages.size(), 0);  // plan position -> its page in the output
  // In an empty document the base source is imported like any other, from `first`.
  int insert_at = 0;
  for (const ImportBatch& batch : group_import_batches(pages)) {
    const auto replaced = replacements.find(batch.source);
    const LoadedDocument& source = batch.source == pages.front().source ? first
                                   : replaced != replacements.end()     ? *replaced->second
                                                                        : sources.at(batch.source)->loaded();
    if (auto imported = import_pages(lock, *output, source, batch.page_indices, insert_at); !imported) {
      return std::unexpected(imported.error());
    }
    for (std::size_t position : batch.plan_positions) order[position] = insert_at++;
  }
  // Example: plan A0, B0, A1 imports A0 and A1 at 0 and 1, then B0 at 2; order 0, 2, 1 moves B0
  // between them. The output holds only planned pages, so nothing is deleted.
  if (auto moved = move_to_front(lock, *output, order); !moved) return std::unexpected(moved.error());
  return output;
}

}  // namespace tavorin::pdf
