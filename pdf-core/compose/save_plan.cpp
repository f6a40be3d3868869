#include "compose/save_plan.h"

#include "compose/content_edit_update.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "compose/apply_edit_plan.h"
#include "compose/page_assembly.h"
#include "compose/save_document.h"
#include "document/page_access.h"
#include "files/replacing_file.h"
#include "files/write_all_fd.h"
#include "forms/form_field_listing.h"
#include "forms/form_fills.h"
#include "objects/regeneration_guard.h"
#include "plan/plan_values_check.h"

namespace tavorin::pdf {

namespace {

template <typename Item>
std::expected<void, CoreError> check_pages_of(const std::vector<Item>& items, std::uint64_t page_count) {
  for (const Item& item : items) {
    if (item.page >= page_count) {
      return std::unexpected(CoreError::no_such_page(item.page, static_cast<std::uint32_t>(page_count)));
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
                                               const SourceMap& sources, OutputSources& prepared,
                                               SaveCounter& counter) {
  FormFiller filler(plan.fills);
  counter.begin(SaveStep::Filling, filler.answer_count());
  filler.tell_filled([&counter](std::uint32_t filled) { counter.reach(filled); });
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
    if (auto done = filler.fill_pages(lock, *target, pages_used_of(plan, id), bytes, id); !done) return done;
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

// Writes into the temporary file of a replacing write, which is created
// when the first bytes are ready: a save that fails or is killed while the
// document is being built leaves nothing beside the target. Keeps its first
// failure worded with the target's name.
class ReplacingFileWriter final : public ByteWriter {
 public:
  explicit ReplacingFileWriter(ReplacingFile& file) : file_(file) {}

  std::expected<void, std::error_code> write(std::span<const std::uint8_t> bytes) override {
    if (auto opened = file_.open(); !opened) {
      failure_ = opened.error();
      return std::unexpected(std::make_error_code(std::errc::io_error));
    }
    auto written = write_all_fd(file_.fd(), bytes);
    if (!written && !failure_) failure_ = CoreError::io_saving(file_.shown_name(), written.error().value());
    return written;
  }
  std::expected<void, std::error_code> flush() override { return {}; }

  const std::optional<CoreError>& failure() const { return failure_; }

 private:
  ReplacingFile& file_;
  std::optional<CoreError> failure_;
};

// Every planned page must have a page dictionary the engine reads: a save
// that holds a damaged page is refused, naming it, before any page moves.
// Pages left out may be damaged: no route touches them.
std::expected<void, CoreError> check_planned_pages_readable(const PdfiumLock&, const EditPlan& plan,
                                                            const SourceMap& sources) {
  std::set<std::pair<std::uint32_t, std::uint32_t>> checked;
  for (const PlannedPage& page : plan.pages) {
    if (!checked.insert({page.source, page.page_index}).second) continue;
    const LoadedDocument& document = sources.at(page.source)->loaded();
    FS_SIZEF size{};
    if (!document.api().FPDF_GetPageSizeByIndexF(document.handle(), static_cast<int>(page.page_index),
                                                 &size)) {
      return std::unexpected(unreadable_page_error(page.page_index));
    }
  }
  return {};
}

// The saved file of every source the plan takes pages from, for the
// assembly: a filled or edited copy saved now, else the file or bytes it
// was opened from. `held` keeps what was saved.
std::expected<std::map<std::uint32_t, AssemblySource>, CoreError> assembly_sources(
    const PdfiumLock& lock, const EditPlan& plan, const SourceMap& sources, OutputSources& prepared,
    std::vector<std::vector<std::uint8_t>>& held) {
  std::map<std::uint32_t, AssemblySource> inputs;
  const std::uint32_t first = plan.pages.front().source;
  for (const PlannedPage& page : plan.pages) {
    if (inputs.contains(page.source)) continue;
    OwnedDocument& source = *sources.at(page.source);
    LoadedDocument* changed = nullptr;
    if (page.source == first && prepared.base) changed = &*prepared.base;
    if (const auto replaced = prepared.replacements.find(page.source);
        replaced != prepared.replacements.end())
      changed = const_cast<LoadedDocument*>(replaced->second);  // one of prepared.copies
    if (!changed && source.edited()) changed = &source.loaded_mut();
    AssemblySource input{{}, source.password(), source.loaded().label()};
    input.page_count = page_count(lock, changed ? *changed : source.loaded());
    if (changed) {
      // Live edits are written into the pages' own content.
      auto saved = saved_with_content_edits(lock, *changed);
      if (!saved) return std::unexpected(saved.error());
      input.bytes = held.emplace_back(std::move(*saved));
    } else if (const int fd = source.loaded().source_fd(); fd >= 0) {
      // Read where it lies: the parts the output uses, not a copy of it all.
      if (auto unchanged = source.loaded().check_source_unchanged(); !unchanged)
        return std::unexpected(unchanged.error());
      input.file = fd;
      input.file_size = source.loaded().byte_len();
    } else {
      input.bytes = source.source().data;
    }
    inputs.emplace(page.source, std::move(input));
  }
  return inputs;
}

// Whether the output is the working copy of the first source as it stands:
// the plan keeps every page of that source in its order, and nothing but
// it. The copy (filled) is then written as it is, instead of being saved
// and put together again page by page. An encrypted copy is left to the
// assembly, which keeps its security as it reads it.
bool is_whole_base(const PdfiumLock& lock, const EditPlan& plan, const OutputSources& prepared) {
  if (!prepared.base || !prepared.replacements.empty()) return false;
  const LoadedDocument& base = *prepared.base;
  if (base.api().FPDF_GetSecurityHandlerRevision(base.handle()) != -1) return false;
  if (page_count(lock, base) != plan.pages.size()) return false;
  const std::uint32_t first = plan.pages.front().source;
  for (std::size_t i = 0; i < plan.pages.size(); ++i) {
    if (plan.pages[i].source != first || plan.pages[i].page_index != i) return false;
  }
  return true;
}

// The output document: the pages put together from the sources' saved
// files with the forms, outlines and labels following them; where a source
// cannot be read so (a damaged file the engine mends as it reads, a page
// tree the two readings do not agree on), the engine's own page import on
// the working copies.
std::expected<LoadedDocument, CoreError> output_document(const PdfiumLock& lock, const EditPlan& plan,
                                                         const SourceMap& sources, OutputSources& prepared,
                                                         AssemblyReport& report, SaveCounter& counter) {
  if (is_whole_base(lock, plan, prepared)) {
    LoadedDocument whole = std::move(*prepared.base);
    prepared.base.reset();
    return whole;
  }
  std::vector<std::vector<std::uint8_t>> held;
  auto inputs = assembly_sources(lock, plan, sources, prepared, held);
  if (!inputs) return std::unexpected(inputs.error());
  if (auto assembled = assemble_pages(plan.pages, *inputs, &report, &counter)) {
    prepared.bytes.push_back(std::make_unique<ByteSource>(
        ByteSource{std::move(*assembled), sources.at(plan.pages.front().source)->loaded().label()}));
    auto loaded = load_document_from_bytes(lock, *prepared.bytes.back(),
                                           sources.at(plan.pages.front().source)->password());
    if (loaded && page_count(lock, *loaded) == plan.pages.size()) return loaded;
  }
  report = {};
  if (!prepared.base) {
    auto base = working_copy(lock, *sources.at(plan.pages.front().source), prepared.bytes);
    if (!base) return std::unexpected(base.error());
    prepared.base.emplace(std::move(*base));
  }
  // The engine moves and removes pages of the first source's copy only when
  // it reads every one of them; else the planned pages are imported alone.
  if (first_unreadable_page(lock, *prepared.base)) {
    // Kept open with the copies while the output is written.
    prepared.copies.push_back(std::make_unique<LoadedDocument>(std::move(*prepared.base)));
    prepared.base.reset();
    return import_output_document(lock, plan.pages, sources, *prepared.copies.back(), prepared.replacements);
  }
  auto output =
      assemble_output_document(lock, plan.pages, sources, std::move(*prepared.base), prepared.replacements);
  prepared.base.reset();
  return output;
}

// Whether the plan only keeps, drops or orders pages: no page turned, no
// step writing into a page, no field filled.
bool only_places_pages(const EditPlan& plan) {
  for (const PlannedPage& page : plan.pages) {
    if (page.rotation_deg != 0) return false;
  }
  return plan.stamps.empty() && plan.markups.empty() && plan.objects.empty() && plan.annotations.empty() &&
         plan.fills.empty() && plan.inks.empty() && plan.callouts.empty() && !plan.numbering && !plan.crop;
}

// A plan that only places pages is the assembled file itself, its objects
// packed into object streams: the engine neither reads nor writes it, so
// its numbers and names stay as the sources wrote them. False when the
// assembly cannot read a source, which the engine's import then takes.
std::expected<bool, CoreError> write_placed_pages(const PdfiumLock& lock, const EditPlan& plan,
                                                  const SourceMap& sources, ByteWriter& output_file,
                                                  SaveCounter& counter, AssemblyReport& report) {
  OutputSources none;
  std::vector<std::vector<std::uint8_t>> held;
  auto inputs = assembly_sources(lock, plan, sources, none, held);
  if (!inputs) return std::unexpected(inputs.error());
  auto assembled = assemble_pages(plan.pages, *inputs, &report, &counter, true);
  // The engine must read the file with the planned pages, as it reads the
  // output of every other plan.
  const OwnedDocument& first = *sources.at(plan.pages.front().source);
  std::optional<ByteSource> checked;
  if (assembled) checked.emplace(ByteSource{std::move(*assembled), first.loaded().label()});
  auto loaded = checked ? load_document_from_bytes(lock, *checked, first.password())
                        : std::expected<LoadedDocument, CoreError>(std::unexpected(CoreError::malformed("")));
  if (!loaded || page_count(lock, *loaded) != plan.pages.size()) {
    report = {};
    return false;
  }
  const auto page_count = static_cast<std::uint32_t>(plan.pages.size());
  counter.reach(page_count);
  counter.begin(SaveStep::Writing, page_count);
  if (auto written = output_file.write(checked->data); !written)
    return std::unexpected(CoreError::io(written.error()));
  counter.reach(page_count);
  return true;
}

// Builds the output document and writes the applied plan into `output_file`. The
// output document and the copies are closed before the lock goes.
std::expected<void, CoreError> write_plan(const EditPlan& plan, const SourceMap& sources,
                                          const StampSignatureMap& signatures, ByteWriter& output_file,
                                          SaveCounter& counter, AssemblyReport& report) {
  PdfiumLock lock;
  if (auto engine = get_pdfium(); !engine) return std::unexpected(engine.error());
  if (auto checked = check_planned_pages(lock, plan.pages, sources); !checked) return checked;
  if (auto checked = check_planned_pages_readable(lock, plan, sources); !checked) return checked;
  const auto page_count = static_cast<std::uint32_t>(plan.pages.size());
  if (only_places_pages(plan)) {
    counter.begin(SaveStep::Assembling, page_count);
    auto placed = write_placed_pages(lock, plan, sources, output_file, counter, report);
    if (!placed || *placed)
      return placed ? std::expected<void, CoreError>{} : std::unexpected(placed.error());
  }
  OutputSources prepared;
  if (!plan.fills.empty()) {
    if (auto done = prepare_sources(lock, plan, sources, prepared, counter); !done) return done;
  }
  counter.begin(SaveStep::Assembling, page_count);
  auto output = output_document(lock, plan, sources, prepared, report, counter);
  prepared.base.reset();
  if (!output) return std::unexpected(output.error());
  counter.reach(page_count);
  const FormFillOutcome* filled = prepared.fills ? &*prepared.fills : nullptr;
  counter.begin(SaveStep::Writing, page_count);
  const auto told_done = [&](std::expected<void, CoreError> written) {
    if (written) counter.reach(page_count);
    return written;
  };
  const OverlayRoute route = OverlayRoute::SavedFile;
  // The output is opened as the first source is, and encrypted as it is.
  const std::optional<std::string>& password = sources.at(plan.pages.front().source)->password();
  if (plan.objects.empty()) {
    return told_done(
        apply_edit_plan(lock, plan, *output, signatures, output_file, filled, route, &counter, password));
  }
  EditPlan renumbered = plan;
  renumbered.objects = objects_as_saved(lock, plan, sources);
  return told_done(
      apply_edit_plan(lock, renumbered, *output, signatures, output_file, filled, route, &counter, password));
}

}  // namespace

std::expected<SavedPlan, CoreError> save_edit_plan(const EditPlan& plan, const SourceMap& sources,
                                                   const StampSignatureMap& signatures,
                                                   const std::string& path, const SaveProgress* progress) {
  auto file = ReplacingFile::prepare(path);
  if (!file) return std::unexpected(file.error());
  if (auto checked = check_page_references(plan); !checked) return std::unexpected(checked.error());
  if (auto checked = check_plan_values(plan); !checked) return std::unexpected(checked.error());
  if (plan.pages.empty()) {
    return std::unexpected(CoreError::unsupported("план пустой: в документе не осталось ни одной страницы"));
  }
  ReplacingFileWriter writer(*file);
  AssemblyReport report;
  SaveCounter counter(progress);
  if (auto written = write_plan(plan, sources, signatures, writer, counter, report); !written) {
    return std::unexpected(writer.failure() ? *writer.failure() : written.error());
  }
  // The sources were read while the output was written: a file changed on
  // disk meanwhile (cut short, written over) may have given it other bytes.
  for (const PlannedPage& page : plan.pages) {
    if (auto unchanged = sources.at(page.source)->loaded().check_source_unchanged(); !unchanged)
      return std::unexpected(unchanged.error());
  }
  counter.begin(SaveStep::Finishing);
  if (auto committed = file->commit(); !committed) return std::unexpected(committed.error());

  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::unexpected(CoreError::io_errno(errno));
  return SavedPlan{static_cast<std::uint64_t>(info.st_size), static_cast<std::uint32_t>(plan.pages.size()),
                   std::move(report.renamed_fields)};
}

}  // namespace tavorin::pdf
