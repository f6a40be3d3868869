#include "compose/apply_edit_plan.h"

#include <fmt/format.h>

#include "annotations/plan_annotations.h"
#include "compose/plan_markups.h"
#include "annotations/callouts.h"
#include "compose/dangling_bookmarks.h"
#include "compose/crop.h"
#include "compose/image_stamps.h"
#include "annotations/ink_drawings.h"
#include "compose/object_edits.h"
#include "compose/page_numbering.h"
#include "compose/page_overlays.h"
#include "compose/save_document.h"
#include "files/write_all_fd.h"
#include "document/page_access.h"
#include "forms/answer_appearances.h"
#include "forms/answer_fonts.h"
#include "forms/button_state_repair.h"
#include "forms/form_fills.h"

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
  PageOverlays none;
  return apply_stamps(lock, document, stamps, signatures, {}, none);
}

std::expected<void, CoreError> apply_stamps(const PdfiumLock& lock, LoadedDocument& document,
                                            const std::vector<Stamp>& stamps,
                                            const StampSignatureMap& signatures,
                                            const std::vector<bool>& deferred_pages, PageOverlays& deferred) {
  StampPictures pictures;
  for (const Stamp& stamp : stamps) {
    const auto found = signatures.find(stamp.signature);
    if (found == signatures.end() || found->second == nullptr) {
      return std::unexpected(CoreError::malformed(fmt::format("в наборе нет подписи {}", stamp.signature)));
    }
    const bool later = stamp.page < deferred_pages.size() && deferred_pages[stamp.page];
    auto placed = later ? stamp_as_overlay(lock, document, stamp, *found->second, pictures, deferred)
                        : add_image_stamp(lock, document, stamp, *found->second);
    if (!placed) return placed;
  }
  return {};
}

namespace {

// Form answers whose appearances are written into the saved file.
struct AnswersToDraw {
  std::span<const DrawnAnswer> answers;
  const AnswerFonts* fonts = nullptr;
  bool empty() const { return answers.empty() || !fonts; }
};

// Writes the document, through memory when the saved bytes need mending
// before the file gets any of them: button states the engine wrote as
// strings rewritten as names, bookmarks of pages the document no longer has
// taken out, overlays and form answers written into the saved file.
std::expected<void, CoreError> save_mended(const PdfiumLock& lock, LoadedDocument& document,
                                           bool repair_buttons, const PageOverlays& overlays,
                                           const AnswersToDraw& answers, std::uint64_t page_count,
                                           int output_fd) {
  const BookmarkWalk bookmarks = walk_bookmarks(lock, document);
  if (!repair_buttons && !bookmarks.has_dangling() && overlays.empty() && answers.empty()) {
    FileWriter file(output_fd);
    return save_document_to_writer(lock, document, file);
  }
  BufferWriter buffer;
  if (auto saved = save_document_to_writer(lock, document, buffer); !saved) return saved;
  if (!overlays.append_to(buffer.bytes(), page_count)) {
    // A file laid out otherwise than this writer reads: the engine draws
    // them. They lie over everything on their pages either way.
    if (auto drawn = overlays.draw(lock, document); !drawn) return drawn;
    return save_mended(lock, document, repair_buttons, PageOverlays{}, answers, page_count, output_fd);
  }
  // A file this writer cannot read keeps the engine's own appearances.
  if (!answers.empty()) (void)append_answer_appearances(buffer.bytes(), answers.answers, *answers.fonts);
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
  if (auto written = write_all_fd(output_fd, buffer.bytes()); !written) {
    return std::unexpected(CoreError::io(written.error()));
  }
  return {};
}

// Keeps the document's pages open for the duration of the steps.
class PageSession {
 public:
  explicit PageSession(LoadedDocument& document) : document_(document) { document_.begin_page_session(); }
  ~PageSession() { document_.end_page_session(); }
  PageSession(const PageSession&) = delete;
  PageSession& operator=(const PageSession&) = delete;

 private:
  LoadedDocument& document_;
};

// The pages whose markups, numbers and stamps may be written into the saved
// file after the engine has saved it, in their order on top of everything
// else: pages without a cover (which must lie above what it hides), whose
// content a crop does not measure, and whose numbers need no embedded font.
// An encrypted file leaves every page to the engine.
std::vector<bool> pages_for_saved_file_overlays(const EditPlan& plan, bool encrypted, OverlayRoute route) {
  const std::uint64_t count = plan.pages.size();
  if (encrypted || route == OverlayRoute::Engine) return {};
  std::vector<bool> pages(count, true);
  auto keep_from = [&](std::uint64_t page) {
    if (page < count) pages[page] = false;
  };
  for (const Markup& markup : plan.markups) {
    if (markup.kind == MarkupKind::Cover) keep_from(markup.page);
  }
  if (plan.crop && plan.crop->by_content) {
    for (std::uint64_t page = plan.crop->from; page <= plan.crop->to && page < count; ++page) keep_from(page);
  }
  if (plan.numbering && !numbers_fit_helvetica(*plan.numbering, count)) {
    for (const auto& [page, label] : number_labels(*plan.numbering, count)) keep_from(page);
  }
  return pages;
}

// Page numbers: in Helvetica as overlays (the deferred pages' kept for the
// saved file, the others drawn now, each page written once), or through
// the engine page by page when a label needs an embedded font.
std::expected<void, CoreError> apply_numbering(const PdfiumLock& lock, LoadedDocument& document,
                                               const Numbering& numbering, std::uint64_t page_count,
                                               const std::vector<bool>& deferred_pages,
                                               PageOverlays& deferred) {
  if (!numbers_fit_helvetica(numbering, page_count))
    return number_pages(lock, document, numbering, page_count);
  PageOverlays numbers;
  if (auto placed = numbers_as_overlays(lock, document, numbering, page_count, numbers); !placed)
    return placed;
  for (std::uint32_t page = 0; page < deferred_pages.size(); ++page) {
    if (deferred_pages[page]) numbers.move_page_to(page, deferred);
  }
  return numbers.draw(lock, document);
}

// The steps that write page content, in their order. They share one page
// session: a page written by several steps stays open between them, so the
// engine keeps the resources of what the earlier steps wrote.
std::expected<void, CoreError> apply_page_content_steps(const PdfiumLock& lock, const EditPlan& plan,
                                                        LoadedDocument& document,
                                                        const StampSignatureMap& signatures,
                                                        const std::vector<bool>& deferred_pages,
                                                        PageOverlays& deferred) {
  const std::uint64_t page_count = plan.pages.size();
  PageSession session(document);
  if (!plan.objects.empty()) {
    if (auto done = apply_object_edits(lock, document, plan.objects); !done) return done;
  }
  if (auto done = apply_markups(lock, document, plan.markups, deferred_pages, deferred); !done) return done;
  if (auto done = apply_annotations(lock, document, plan.annotations); !done) return done;
  if (!plan.inks.empty()) {
    if (auto done = add_ink(lock, document, plan.inks); !done) return done;
  }
  if (!plan.callouts.empty()) {
    if (auto done = add_callout(lock, document, plan.callouts); !done) return done;
  }
  if (plan.numbering) {
    if (auto done = apply_numbering(lock, document, *plan.numbering, page_count, deferred_pages, deferred);
        !done) {
      return done;
    }
  }
  // Stamps before the crop: the page places them on the whole page, and
  // measured from a cropped box they would move; a crop by content then
  // keeps them in view.
  if (auto done = apply_stamps(lock, document, plan.stamps, signatures, deferred_pages, deferred); !done) {
    return done;
  }
  if (plan.crop) {
    if (auto done = crop_pages(lock, document, *plan.crop, page_count); !done) return done;
  }
  return {};
}

}  // namespace

std::expected<void, CoreError> apply_edit_plan(const PdfiumLock& lock, const EditPlan& plan,
                                               LoadedDocument& document, const StampSignatureMap& signatures,
                                               int output_fd, const FormFillOutcome* prefilled,
                                               OverlayRoute route) {
  if (auto done = apply_page_rotations(lock, document, plan.pages); !done) return done;

  FormFillOutcome fills = prefilled ? *prefilled : FormFillOutcome{};
  if (!plan.fills.empty() && !prefilled) {
    auto filled = apply_form_fills(lock, document, plan.fills);
    if (!filled) return std::unexpected(filled.error());
    fills = *filled;
  }
  // The repair and the overlays read the saved bytes as plain text, which an encrypted file is not.
  const bool encrypted = document.api().FPDF_GetSecurityHandlerRevision(document.handle()) != -1;
  const std::vector<bool> deferred_pages = pages_for_saved_file_overlays(plan, encrypted, route);
  PageOverlays deferred;
  if (auto done = apply_page_content_steps(lock, plan, document, signatures, deferred_pages, deferred);
      !done) {
    return done;
  }
  std::optional<AnswerFonts> answer_fonts;
  if (!fills.answers.empty()) {
    answer_fonts.emplace(embed_answer_fonts(lock, document, fills.answers, installed_answer_fonts()));
  }
  const AnswersToDraw answers{fills.answers, answer_fonts ? &*answer_fonts : nullptr};
  return save_mended(lock, document, fills.needs_state_repair && !encrypted, deferred, answers,
                     plan.pages.size(), output_fd);
}

}  // namespace tavorin::pdf
