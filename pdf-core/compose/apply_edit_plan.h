// Turns an assembled output document (page i is the plan's page i) into the
// saved result of an edit plan: applies the plan's lists in a fixed order and
// writes the finished PDF into the open output file.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "compose/page_overlays.h"
#include "compose/save_document.h"
#include "compose/save_progress.h"
#include "document/owned_document.h"
#include "errors/core_error.h"
#include "forms/form_fills.h"
#include "plan/edit_plan.h"

namespace tavorin::pdf {

// Applies, in this order: page rotations, form fills, object edits, markups,
// annotations, inks, callouts, page numbers, stamps, crop; then saves the
// document into `output` (a file descriptor stays open and unsynced). The first failing step ends the call
// with its error and nothing is saved; the document is then left partly edited and must be discarded.
//
// The caller holds the PDFium lock (and the registry and signature-set locks)
// and has checked that `plan.pages` is not empty and matches the document's
// pages, and that every stamp, markup, object edit and annotation names a page
// below the page count. `signatures` maps the stamps' signature ids.
//
// `prefilled`, when given, says the fills were already applied (to the
// sources the pages were imported from) with that outcome; the fill step is
// then skipped.
//
// Markups, page numbers and stamps are written into the saved file as one
// update (see PageOverlays), which keeps saving linear in the pages; `route`
// Engine draws them all through the engine instead (the same picture,
// written page by page). An encrypted file is written plain for the update
// and encrypted again as it was.
//
// `counter`, when given, is told the pages as the overlays are written into them.
// `password`: the one an encrypted document was opened with.
enum class OverlayRoute { SavedFile, Engine };
std::expected<void, CoreError> apply_edit_plan(const PdfiumLock& lock, const EditPlan& plan,
                                               LoadedDocument& document, const StampSignatureMap& signatures,
                                               ByteWriter& output, const FormFillOutcome* prefilled = nullptr,
                                               OverlayRoute route = OverlayRoute::SavedFile,
                                               SaveCounter* counter = nullptr,
                                               const std::optional<std::string>& password = std::nullopt);
// The same, written into a borrowed file descriptor.
std::expected<void, CoreError> apply_edit_plan(const PdfiumLock& lock, const EditPlan& plan,
                                               LoadedDocument& document, const StampSignatureMap& signatures,
                                               int output_fd, const FormFillOutcome* prefilled = nullptr,
                                               OverlayRoute route = OverlayRoute::SavedFile,
                                               const std::optional<std::string>& password = std::nullopt);

// The plan's page turns: each page whose rotation_deg is not 0 gets
// (own quarter turns x 90 + rotation_deg) mod 360 (16-bit wrapping sum);
// 90, 180, 270 become that rotation, anything else upright.
std::expected<void, CoreError> apply_page_rotations(const PdfiumLock& lock, LoadedDocument& document,
                                                    const std::vector<PlannedPage>& pages);

// Every stamp in plan order, each with its signature picture;
// Unsupported "в наборе нет подписи {id}" for an id missing from `signatures`.
std::expected<void, CoreError> apply_stamps(const PdfiumLock& lock, LoadedDocument& document,
                                            const std::vector<Stamp>& stamps,
                                            const StampSignatureMap& signatures);

// As above, but with `overlays` (not null) every stamp is added to them
// (pictures shared between stamps) instead of being drawn.
std::expected<void, CoreError> apply_stamps(const PdfiumLock& lock, LoadedDocument& document,
                                            const std::vector<Stamp>& stamps,
                                            const StampSignatureMap& signatures, PageOverlays* overlays);

}  // namespace tavorin::pdf
