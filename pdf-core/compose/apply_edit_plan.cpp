#include "compose/apply_edit_plan.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "annotations/callouts.h"
#include "annotations/ink_drawings.h"
#include "annotations/plan_annotations.h"
#include "compose/content_edit_update.h"
#include "compose/cover_rewrites.h"
#include "compose/crop.h"
#include "compose/dangling_bookmarks.h"
#include "compose/encrypted_again.h"
#include "compose/image_stamps.h"
#include "compose/numbers_in_embedded_font.h"
#include "compose/object_edits.h"
#include "compose/page_numbering.h"
#include "compose/page_overlays.h"
#include "compose/plan_markups.h"
#include "compose/save_document.h"
#include "document/page_access.h"
#include "files/object_stream_packing.h"
#include "files/write_all_fd.h"
#include "forms/answer_appearances.h"
#include "forms/answer_fonts.h"
#include "forms/button_state_repair.h"
#include "forms/form_fills.h"
#include "live_edits/logged_edits.h"
#include "objects/regeneration_guard.h"

namespace tavorin::pdf {

std::expected<void, CoreError> apply_page_rotations(const PdfiumLock& lock, LoadedDocument& document,
                                                    const std::vector<PlannedPage>& pages) {
  const PdfiumApi& api = document.api();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (pages[i].rotation_deg == 0) continue;
    auto page = open_page(lock, document, static_cast<std::uint32_t>(i));
    if (!page) return std::unexpected(page.error());
    const int quarter_turns = api.FPDFPage_GetRotation(page->get());
    if (quarter_turns < 0 || quarter_turns > 3) {
      return std::unexpected(error_from_pdfium(EngineFailure::unknown("reading the page rotation")));
    }
    // 16-bit wrapping sum, as the planned turn is a u16.
    const auto sum = static_cast<std::uint16_t>(quarter_turns * 90 + pages[i].rotation_deg);
    const int degrees = sum % 360;
    const int turned = degrees == 270 ? 3 : degrees == 180 ? 2 : degrees == 90 ? 1 : 0;
    api.FPDFPage_SetRotation(page->get(), turned);
    document.note_rotation(static_cast<std::uint32_t>(i), page->get());
  }
  return {};
}

std::expected<void, CoreError> apply_stamps(const PdfiumLock& lock, LoadedDocument& document,
                                            const std::vector<Stamp>& stamps,
                                            const StampSignatureMap& signatures) {
  return apply_stamps(lock, document, stamps, signatures, nullptr);
}

std::expected<void, CoreError> apply_stamps(const PdfiumLock& lock, LoadedDocument& document,
                                            const std::vector<Stamp>& stamps,
                                            const StampSignatureMap& signatures, PageOverlays* overlays) {
  StampPictures pictures;
  for (const Stamp& stamp : stamps) {
    const auto found = signatures.find(stamp.signature);
    if (found == signatures.end() || found->second == nullptr) {
      return std::unexpected(CoreError::unsupported(fmt::format("в наборе нет подписи {}", stamp.signature)));
    }
    auto placed = overlays ? stamp_as_overlay(lock, document, stamp, *found->second, pictures, *overlays)
                           : add_image_stamp(lock, document, stamp, *found->second);
    if (!placed) return placed;
  }
  return {};
}

namespace {

// Leaves the clearing of covered `pages` to the engine, as if the saved
// file had never been meant to take them: each page is read anew, checked
// as the engine's clearing checks it (a page whose writing would lose
// inline pictures or "sh" shadings is refused), cleared as recorded and
// written.
std::expected<void, CoreError> clear_by_engine(const PdfiumLock& lock, LoadedDocument& document,
                                               const std::set<std::uint32_t>& pages, CoverRewrites& covers) {
  const PdfiumApi& api = document.api();
  for (const std::uint32_t index : pages) {
    // The engine would leave the text inside forms in the file while the
    // save reported it covered.
    if (covers.covers_forms(index)) {
      return std::unexpected(CoreError::unsupported(fmt::format(
          "не удалось убрать из файла текст под замазкой на странице {}: он лежит во вложенном объекте, "
          "который не удалось прочитать",
          index + 1)));
    }
    // Edits held only in memory would be lost with the page read anew: the
    // engine writes them first, and the page is read back with them.
    if (auto written = write_logged_page_by_engine(lock, document, index); !written) return written;
    document.close_session_page(index);
    auto page = open_page(lock, document, index);
    if (!page) return std::unexpected(page.error());
    const std::vector<std::uint32_t> covered = covers.covered_objects(index);
    if (auto safe = check_regeneration_keeps_objects(lock, document, page->get(), index, covered); !safe) {
      return safe;
    }
    if (auto applied = covers.apply_to(api, page->get(), index); !applied) return applied;
    if (!api.FPDFPage_GenerateContent(page->get())) {
      return std::unexpected(error_from_pdfium_text(EngineFailure::unknown("regenerating the page")));
    }
    covers.forget(index);
  }
  return {};
}

// Form answers whose appearances are written into the saved file.
struct AnswersToDraw {
  std::span<const DrawnAnswer> answers;
  const AnswerFonts* fonts = nullptr;
  bool empty() const { return answers.empty() || !fonts; }
};

// Writes the finished file `bytes` into `output` with its objects packed
// into object streams (as they are when packing cannot read them).
std::expected<void, CoreError> write_packed(std::span<const std::uint8_t> bytes, ByteWriter& output) {
  const auto packed = packed_in_object_streams(bytes);
  if (auto written = output.write(packed ? std::span<const std::uint8_t>(*packed) : bytes); !written) {
    return std::unexpected(CoreError::io(written.error()));
  }
  if (auto flushed = output.flush(); !flushed) {
    return std::unexpected(CoreError::pdfium("saving the document: " + flushed.error().message()));
  }
  return {};
}

// Writes the document, through memory when the saved bytes need mending
// before the file gets any of them: button states the engine wrote as
// strings rewritten as names, bookmarks of pages the document no longer has
// taken out, overlays, covered pages and form answers written into the
// saved file. An encrypted document is mended plain and encrypted again.
std::expected<void, CoreError> save_mended(const PdfiumLock& lock, LoadedDocument& document,
                                           bool repair_buttons, const PageOverlays& overlays,
                                           CoverRewrites& covers, const AnswersToDraw& answers,
                                           std::uint64_t page_count, ByteWriter& output, SaveCounter* counter,
                                           const std::optional<std::string>& password) {
  const bool encrypted = is_encrypted(document);
  const BookmarkWalk bookmarks = walk_bookmarks(lock, document);
  if (!repair_buttons && !bookmarks.has_dangling() && overlays.empty() && covers.empty() && answers.empty() &&
      document.content_edits().empty()) {
    BufferWriter whole;
    if (auto saved = save_document_to_writer(lock, document, whole); !saved) return saved;
    return write_packed(whole.bytes(), output);
  }
  BufferWriter buffer;
  if (auto saved = save_engine_document(lock, document, buffer,
                                        encrypted ? SavedSecurity::Removed : SavedSecurity::Kept);
      !saved) {
    return saved;
  }
  // Edited objects are written into the pages' own content before anything
  // is laid over it; a page whose content cannot be written so is left to
  // the engine, and the document saved again.
  auto unwritten = append_content_edits(lock, document, buffer.bytes());
  if (!unwritten) return std::unexpected(unwritten.error());
  if (!unwritten->empty()) {
    for (const std::uint32_t page : *unwritten) {
      if (auto written = write_logged_page_by_engine(lock, document, page); !written) return written;
    }
    return save_mended(lock, document, repair_buttons, overlays, covers, answers, page_count, output, counter,
                       password);
  }
  const PageOverlays::Appended appended = overlays.append_to(buffer.bytes(), page_count, &covers, counter);
  if (!appended.unwritten_covers.empty()) {
    if (auto cleared = clear_by_engine(lock, document, appended.unwritten_covers, covers); !cleared) {
      return cleared;
    }
    return save_mended(lock, document, repair_buttons, overlays, covers, answers, page_count, output, counter,
                       password);
  }
  if (!appended.written) {
    // A file laid out otherwise than this writer reads: the engine writes
    // the covered pages and draws the overlays. They lie over everything on
    // their pages either way.
    const std::vector<std::uint32_t> covered = covers.pages();
    if (auto cleared = clear_by_engine(lock, document, {covered.begin(), covered.end()}, covers); !cleared) {
      return cleared;
    }
    if (auto drawn = overlays.draw(lock, document); !drawn) return drawn;
    CoverRewrites none;
    return save_mended(lock, document, repair_buttons, PageOverlays{}, none, answers, page_count, output,
                       counter, password);
  }
  // A file this writer cannot read keeps the engine's own appearances; the
  // values only the writer holds must reach the file.
  if (!answers.empty() && !append_answer_appearances(buffer.bytes(), answers.answers, *answers.fonts) &&
      std::any_of(answers.answers.begin(), answers.answers.end(),
                  [](const DrawnAnswer& answer) { return answer.value.has_value(); })) {
    return std::unexpected(CoreError::malformed("не удалось записать ответы в поля формы"));
  }
  if (repair_buttons) {
    read_field_appearance_states(buffer.bytes());
    if (range_has_state_key(buffer.bytes())) {
      return std::unexpected(
          CoreError::malformed("не удалось записать значение галочки так, чтобы его показывали другие "
                               "программы: в поле не хватило "
                               "места"));
    }
  }
  if (bookmarks.has_dangling()) drop_dangling_bookmarks(buffer.bytes(), bookmarks);
  if (encrypted) {
    auto sealed = encrypted_again(lock, document, buffer.bytes(), password);
    if (!sealed) return std::unexpected(sealed.error());
    buffer.bytes() = std::move(*sealed);
  }
  // An encrypted file is written as it is (its strings are encrypted object by object).
  return write_packed(buffer.bytes(), output);
}

// Keeps the document's pages open for the duration of the steps and the
// save: a page a cover cleared in memory is still there to be written by the
// engine should the saved file not take its content.
class PageSession {
 public:
  explicit PageSession(LoadedDocument& document) : document_(document) { document_.begin_page_session(); }
  ~PageSession() { document_.end_page_session(); }
  PageSession(const PageSession&) = delete;
  PageSession& operator=(const PageSession&) = delete;

 private:
  LoadedDocument& document_;
};

// Deletions on pages the covers write: each becomes one more object the
// covers take out (a page the covers never recorded has its deletions noted
// as the page's content edits instead).
std::expected<void, CoreError> delete_beside_covers(const PdfiumLock& lock, LoadedDocument& document,
                                                    const std::vector<ObjectEdit>& deletions,
                                                    CoverRewrites& covers) {
  std::vector<ObjectEdit> unrecorded;
  for (const ObjectEdit& edit : deletions) {
    if (edit.page <= UINT32_MAX && covers.has(static_cast<std::uint32_t>(edit.page)) &&
        edit.object <= UINT32_MAX) {
      covers.remove(static_cast<std::uint32_t>(edit.page), static_cast<std::uint32_t>(edit.object));
    } else {
      unrecorded.push_back(edit);
    }
  }
  if (unrecorded.empty()) return {};
  return apply_object_edits(lock, document, unrecorded);
}

// Page numbers as overlays: into `overlays`, in Helvetica or, for labels
// it cannot show, in a cut of an installed font embedded once; without
// `overlays`, Helvetica numbers drawn now (each page written once) or the
// engine's own numbering in an embedded font, page by page.
std::expected<void, CoreError> apply_numbering(const PdfiumLock& lock, LoadedDocument& document,
                                               const Numbering& numbering, std::uint64_t page_count,
                                               PageOverlays* overlays) {
  const bool helvetica = numbers_fit_helvetica(numbering, page_count);
  if (!helvetica && overlays)
    return numbers_in_embedded_font(lock, document, numbering, page_count, *overlays);
  if (!helvetica) return number_pages(lock, document, numbering, page_count);
  PageOverlays drawn_now;
  PageOverlays& numbers = overlays ? *overlays : drawn_now;
  if (auto placed = numbers_as_overlays(lock, document, numbering, page_count, numbers); !placed)
    return placed;
  return drawn_now.draw(lock, document);
}

// The steps that write page content, in their order. They share one page
// session: a page written by several steps stays open between them, so the
// engine keeps the resources of what the earlier steps wrote.
std::expected<void, CoreError> apply_page_content_steps(const PdfiumLock& lock, const EditPlan& plan,
                                                        LoadedDocument& document,
                                                        const StampSignatureMap& signatures,
                                                        PageOverlays* overlays, CoverRewrites* covers) {
  const std::uint64_t page_count = plan.pages.size();
  // A deletion on a covered page is left to the covers, which write the
  // page's content once with every object they recorded: taken out of the
  // engine's page first, the object would leave the content and the
  // engine's objects no longer one for one.
  std::set<std::uint64_t> covered;
  for (const Markup& markup : plan.markups) {
    if (markup.kind == MarkupKind::Cover) covered.insert(markup.page);
  }
  std::vector<ObjectEdit> edits;
  std::vector<ObjectEdit> deletions_under_covers;
  std::set<std::uint64_t> by_engine;
  for (const ObjectEdit& edit : plan.objects) {
    const bool deletion = std::holds_alternative<DeleteOp>(edit.op) && covered.contains(edit.page);
    if (deletion && covers) {
      deletions_under_covers.push_back(edit);
    } else {
      // Without covers written into the saved file the engine clears the
      // page anyway, and takes the deletion with it.
      if (deletion) by_engine.insert(edit.page);
      edits.push_back(edit);
    }
  }
  if (!edits.empty()) {
    if (auto done = apply_object_edits(lock, document, edits, by_engine); !done) return done;
  }
  if (auto done = apply_markups(lock, document, plan.markups, overlays, covers); !done) return done;
  if (!deletions_under_covers.empty()) {
    if (auto done = delete_beside_covers(lock, document, deletions_under_covers, *covers); !done) return done;
  }
  if (auto done = apply_annotations(lock, document, plan.annotations); !done) return done;
  if (!plan.inks.empty()) {
    if (auto done = add_ink(lock, document, plan.inks); !done) return done;
  }
  if (!plan.callouts.empty()) {
    if (auto done = add_callout(lock, document, plan.callouts); !done) return done;
  }
  if (plan.numbering) {
    if (auto done = apply_numbering(lock, document, *plan.numbering, page_count, overlays); !done) {
      return done;
    }
  }
  // Stamps before the crop: the page places them on the whole page, and
  // measured from a cropped box they would move; a crop by content then
  // keeps them in view, and the other overlays too.
  if (auto done = apply_stamps(lock, document, plan.stamps, signatures, overlays); !done) return done;
  if (plan.crop) {
    if (auto done = crop_pages(lock, document, *plan.crop, page_count, overlays, covers); !done) return done;
  }
  return {};
}

}  // namespace

std::expected<void, CoreError> apply_edit_plan(const PdfiumLock& lock, const EditPlan& plan,
                                               LoadedDocument& document, const StampSignatureMap& signatures,
                                               ByteWriter& output, const FormFillOutcome* prefilled,
                                               OverlayRoute route, SaveCounter* counter,
                                               const std::optional<std::string>& password) {
  if (auto done = apply_page_rotations(lock, document, plan.pages); !done) return done;

  FormFillOutcome fills = prefilled ? *prefilled : FormFillOutcome{};
  if (!plan.fills.empty() && !prefilled) {
    auto filled = apply_form_fills(lock, document, plan.fills);
    if (!filled) return std::unexpected(filled.error());
    fills = *filled;
  }
  // The overlays and covers of an encrypted document are written on its
  // saved bytes written plain, which are then encrypted again; the repair
  // of button states is left to the engine there (the fills counted on it).
  const bool encrypted = is_encrypted(document);
  const bool in_saved_file = route == OverlayRoute::SavedFile;
  PageOverlays deferred;
  CoverRewrites covers;
  PageSession session(document);
  if (auto done =
          apply_page_content_steps(lock, plan, document, signatures, in_saved_file ? &deferred : nullptr,
                                   in_saved_file ? &covers : nullptr);
      !done) {
    return done;
  }
  std::optional<AnswerFonts> answer_fonts;
  if (!fills.answers.empty()) {
    answer_fonts.emplace(embed_answer_fonts(lock, document, fills.answers, installed_answer_fonts()));
  }
  const AnswersToDraw answers{fills.answers, answer_fonts ? &*answer_fonts : nullptr};
  return save_mended(lock, document, fills.needs_state_repair && !encrypted, deferred, covers, answers,
                     plan.pages.size(), output, counter, password);
}

std::expected<void, CoreError> apply_edit_plan(const PdfiumLock& lock, const EditPlan& plan,
                                               LoadedDocument& document, const StampSignatureMap& signatures,
                                               int output_fd, const FormFillOutcome* prefilled,
                                               OverlayRoute route,
                                               const std::optional<std::string>& password) {
  FileWriter file(output_fd);
  return apply_edit_plan(lock, plan, document, signatures, file, prefilled, route, nullptr, password);
}

}  // namespace tavorin::pdf
