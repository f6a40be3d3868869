#include "compose/save_plan.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <cerrno>
#include <memory>
#include <optional>

#include "compose/apply_edit_plan.h"
#include "plan/plan_values_check.h"
#include "files/replacing_file.h"
#include "compose/save_document.h"
#include "forms/form_field_listing.h"
#include "forms/form_fills.h"
#include "objects/regeneration_guard.h"

namespace tavorin::pdf {

namespace {

template <typename Item>
std::expected<void, CoreError> check_pages_of(const std::vector<Item>& items, std::uint64_t page_count) {
  for (const Item& item : items) {
    if (item.page >= page_count) {
      return std::unexpected(CoreError::no_such_page(static_cast<std::uint32_t>(item.page),
                                                     static_cast<std::uint32_t>(page_count)));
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

// The documents the output is built from: a working copy of the first
// source (the base) and, when the plan fills form fields, filled copies of
// the other sources with a form, whose pages are imported in place of the
// open ones. The fills go into copies before any page moves, so a field
// keeps the form it belongs to.
struct OutputSources {
  std::vector<std::unique_ptr<ByteSource>> bytes;  // parsed in place by the copies: outlives them
  std::vector<std::unique_ptr<LoadedDocument>> copies;
  std::optional<LoadedDocument> base;
  ImportReplacements replacements;
  std::optional<FormFillOutcome> fills;
  std::map<std::uint32_t, const ByteSource*> saved_of;  // an edited source's saved bytes, by id

  // A working copy of `source` (document `id`), kept with the bytes it parses.
  std::expected<LoadedDocument, CoreError> copy_of(const PdfiumLock& lock, std::uint32_t id,
                                                   OwnedDocument& source) {
    const std::size_t before = bytes.size();
    auto copy = working_copy(lock, source, bytes);
    if (copy && bytes.size() > before) saved_of[id] = bytes.back().get();
    return copy;
  }
};

const ByteSource* find_saved(const OutputSources& prepared, std::uint32_t id) {
  const auto found = prepared.saved_of.find(id);
  return found != prepared.saved_of.end() ? found->second : nullptr;
}

// The distinct pages of `id` the plan uses, ascending.
std::vector<std::uint32_t> pages_used_of(const EditPlan& plan, std::uint32_t id) {
  std::vector<std::uint32_t> used;
  for (const PlannedPage& page : plan.pages) {
    if (page.source == id) used.push_back(page.page_index);
  }
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  return used;
}

// The bytes a fresh working copy of `source` was loaded from, for the fills
// to read its form in: the copy's own file read whole, the edits saved for
// it (`saved`), or the bytes the source was opened from; empty when they
// cannot be read. `read` keeps a file read.
std::span<const std::uint8_t> bytes_of_copy(const OwnedDocument& source, const LoadedDocument& copy,
                                            const ByteSource* saved,
                                            std::optional<std::vector<std::uint8_t>>& read) {
  if (copy.source_fd() >= 0) {
    read = read_document_file(copy);
    return read ? std::span<const std::uint8_t>(*read) : std::span<const std::uint8_t>();
  }
  if (source.edited())
    return saved ? std::span<const std::uint8_t>(saved->data) : std::span<const std::uint8_t>();
  return source.source().data;
}

std::expected<void, CoreError> prepare_sources(const PdfiumLock& lock, const EditPlan& plan,
                                               const SourceMap& sources, OutputSources& prepared) {
  const std::uint32_t first = plan.pages.front().source;
  auto base = prepared.copy_of(lock, first, *sources.at(first));
  if (!base) return std::unexpected(base.error());
  prepared.base.emplace(std::move(*base));
  // Other sources whose live edits are only noted: their pages come from a
  // copy with the edits written into its content.
  for (const auto& [id, source] : sources) {
    if (id == first || source->loaded().content_edits().empty()) continue;
    auto copy = prepared.copy_of(lock, id, *source);
    if (!copy) return std::unexpected(copy.error());
    prepared.copies.push_back(std::make_unique<LoadedDocument>(std::move(*copy)));
    prepared.replacements[id] = prepared.copies.back().get();
  }
  if (plan.fills.empty()) return {};
  std::optional<std::vector<std::uint8_t>> base_read;
  const std::span<const std::uint8_t> base_bytes =
      bytes_of_copy(*sources.at(first), *prepared.base, find_saved(prepared, first), base_read);

  FormFiller filler(plan.fills);
  for (const auto& [id, source] : sources) {
    LoadedDocument* target = &*prepared.base;
    std::optional<std::vector<std::uint8_t>> read;
    std::span<const std::uint8_t> bytes = base_bytes;
    if (id != first) {
      if (!source->loaded().has_form()) continue;  // no field to fill there
      if (const auto made = prepared.replacements.find(id); made != prepared.replacements.end()) {
        target = const_cast<LoadedDocument*>(made->second);  // one of prepared.copies
      } else {
        auto copy = prepared.copy_of(lock, id, *source);
        if (!copy) return std::unexpected(copy.error());
        prepared.copies.push_back(std::make_unique<LoadedDocument>(std::move(*copy)));
        target = prepared.copies.back().get();
        prepared.replacements[id] = target;
      }
      bytes = bytes_of_copy(*source, *target, find_saved(prepared, id), read);
    } else if (!target->has_form()) {
      continue;
    }
    if (auto done = filler.fill_pages(lock, *target, pages_used_of(plan, id), bytes); !done) return done;
  }
  auto outcome = filler.finish();
  if (!outcome) return std::unexpected(outcome.error());
  prepared.fills = *outcome;
  return {};
}

// The plan's object edits with the indices the output pages give their
// objects. The page numbered the objects of a page kept loaded by live edits
// as the open document holds them; a saved copy reads the page's content,
// which may lack objects that show nothing (an edit of one of those changes
// nothing that is saved and is left out).
std::vector<ObjectEdit> objects_as_saved(const PdfiumLock& lock, const EditPlan& plan,
                                         const SourceMap& sources) {
  std::vector<ObjectEdit> edits;
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::optional<std::vector<int>>> numbering;
  for (ObjectEdit edit : plan.objects) {
    const PlannedPage& planned =
        plan.pages[static_cast<std::size_t>(edit.page)];  // checked against the pages
    const auto key = std::pair{planned.source, planned.page_index};
    auto found = numbering.find(key);
    if (found == numbering.end()) {
      found = numbering
                  .emplace(key, stored_object_indices(lock, sources.at(planned.source)->loaded(),
                                                      planned.page_index))
                  .first;
    }
    if (const auto& stored = found->second; stored && edit.object < stored->size()) {
      if ((*stored)[edit.object] < 0) continue;
      edit.object = static_cast<std::uint32_t>((*stored)[edit.object]);
    }
    edits.push_back(std::move(edit));
  }
  return edits;
}

// Builds the output document and writes the applied plan into `fd`. The
// output document and the copies are closed before the lock goes.
std::expected<void, CoreError> write_plan(const EditPlan& plan, const SourceMap& sources,
                                          const StampSignatureMap& signatures, int fd) {
  PdfiumLock lock;
  if (auto engine = get_pdfium(); !engine) return std::unexpected(engine.error());
  if (auto checked = check_planned_pages(lock, plan.pages, sources); !checked) return checked;
  OutputSources prepared;
  if (auto done = prepare_sources(lock, plan, sources, prepared); !done) return done;
  auto output =
      assemble_output_document(lock, plan.pages, sources, std::move(*prepared.base), prepared.replacements);
  prepared.base.reset();
  if (!output) return std::unexpected(output.error());
  const FormFillOutcome* filled = prepared.fills ? &*prepared.fills : nullptr;
  if (plan.objects.empty()) return apply_edit_plan(lock, plan, *output, signatures, fd, filled);
  EditPlan renumbered = plan;
  renumbered.objects = objects_as_saved(lock, plan, sources);
  return apply_edit_plan(lock, renumbered, *output, signatures, fd, filled);
}

}  // namespace

std::expected<SavedPlan, CoreError> save_edit_plan(const EditPlan& plan, const SourceMap& sources,
                                                   const StampSignatureMap& signatures,
                                                   const std::string& path) {
  auto file = ReplacingFile::create(path);
  if (!file) return std::unexpected(file.error());
  if (auto checked = check_page_references(plan); !checked) return std::unexpected(checked.error());
  if (auto checked = check_plan_values(plan); !checked) return std::unexpected(checked.error());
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
