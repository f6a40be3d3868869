// Building the output document of an edit plan so that its page i is the
// plan's page i, before any edit is applied: a copy of the first planned
// page's source, with the other planned pages imported into it, every page
// moved to its place in the plan and the pages not planned dropped.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "document/owned_document.h"
#include "errors/core_error.h"
#include "plan/edit_plan.h"

namespace tavorin::pdf {

// The open documents a plan's pages come from, by document id (borrowed;
// the caller keeps them alive, normally by holding the registry lock).
using SourceMap = std::map<std::uint32_t, OwnedDocument*>;

// One engine import: pages of one source, none of them twice, so that the
// objects they share (fonts, pictures) are copied once per import.
struct ImportBatch {
  std::uint32_t source = 0;
  std::vector<std::uint32_t> page_indices;  // in plan order
  std::vector<std::size_t> plan_positions;  // where each page goes in the output
  bool operator==(const ImportBatch&) const = default;
};

// The imports that build a plan's pages: per source (in order of first
// appearance), the first use of each page in one batch, a second use in a
// second batch, and so on (a repeated page must be a copy of its own).
std::vector<ImportBatch> group_import_batches(std::span<const PlannedPage> pages);

// How an output document is put together in a copy of the first planned
// page's source (the base): the first use of each of that source's pages is
// the base's own page; every other planned page is imported, grouped as by
// group_import_batches (plan positions are positions in the whole plan).
struct OutputLayout {
  std::vector<std::size_t> from_base;  // plan positions the base's own pages fill
  std::vector<ImportBatch> imports;
  bool operator==(const OutputLayout&) const = default;
};
OutputLayout plan_output_layout(std::span<const PlannedPage> pages);

// Imports `page_indices` of `source` into `output` at `insert_at`, in that
// order. Never called with an empty list (the engine would take every page).
// A refused import is a Pdfium error. Call with the PDFium lock held.
std::expected<void, CoreError> import_pages(const PdfiumLock& lock, LoadedDocument& output,
                                            const LoadedDocument& source,
                                            std::span<const std::uint32_t> page_indices, int insert_at);

// Deletes every page whose index is not in `keep`; the kept pages keep
// their order. Indices past the end keep nothing.
// Call with the PDFium lock held.
std::expected<void, CoreError> keep_only_pages(const PdfiumLock& lock, LoadedDocument& document,
                                               std::span<const std::uint32_t> keep);

// A second engine document over exactly the content `source` was opened
// from: the same open file (so a later replacement of the file on disk does
// not matter) or the same bytes in memory. Io when the open file changed
// size since it was opened. Call with the PDFium lock held.
std::expected<LoadedDocument, CoreError> reload_document(const PdfiumLock& lock, const OwnedDocument& source);

// Every planned page must exist in its source: NoSuchPage (index, page count)
// for the first that does not. Every source must be in `sources`.
// Call with the PDFium lock held.
std::expected<void, CoreError> check_planned_pages(const PdfiumLock& lock, std::span<const PlannedPage> pages,
                                                   const SourceMap& sources);

// A document of its own with the content `source` holds now: a fresh load
// of what it was opened from, or once edited, a load of its saved bytes
// with the live edits noted for its pages written into their content (kept
// in `bytes`, which must outlive the copy); a page whose content cannot
// take them is written by the engine in `source` first. Call with the
// PDFium lock held.
std::expected<LoadedDocument, CoreError> working_copy(const PdfiumLock& lock, OwnedDocument& source,
                                                      std::vector<std::unique_ptr<ByteSource>>& bytes);

// Documents imported from in place of open sources (their filled copies), by id.
using ImportReplacements = std::map<std::uint32_t, const LoadedDocument*>;

// The output document of `pages` (not empty; sources checked), built in
// `base`, a working copy of the first planned page's source, so that what
// that document holds beyond its pages (outline, named destinations, form,
// page labels, security) stays: the first use of each of its pages is its
// own page, every other planned page is imported (a repeat from `base`
// itself, another source from its replacement or its open document), the
// pages are put in plan order and the pages not planned are dropped.
// Call with the PDFium lock held.
std::expected<LoadedDocument, CoreError> assemble_output_document(
    const PdfiumLock& lock, std::span<const PlannedPage> pages, const SourceMap& sources, LoadedDocument base,
    const ImportReplacements& replacements = {});

// Whether the engine can read every page of `document` (its page
// dictionaries; none is parsed): the engine crashes when it moves or
// removes pages beside one it cannot read. The first it cannot read, else none.
std::optional<std::uint32_t> first_unreadable_page(const PdfiumLock& lock, const LoadedDocument& document);

// The output document of `pages` (not empty; sources checked, every
// planned page readable) made of imported pages only, in a new document:
// for a first source whose pages cannot all be moved or removed, so that
// no page of it is touched but those planned. The first source's pages
// come from `first` (its working copy), the others as in
// assemble_output_document. Its document-wide parts (outline, form, labels)
// stay behind. Call with the PDFium lock held.
std::expected<LoadedDocument, CoreError> import_output_document(const PdfiumLock& lock,
                                                                std::span<const PlannedPage> pages,
                                                                const SourceMap& sources,
                                                                const LoadedDocument& first,
                                                                const ImportReplacements& replacements = {});

}  // namespace tavorin::pdf
