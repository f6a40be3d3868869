// The saving road of an edit plan below the command layer: output document
// assembled from the open sources, the plan applied, the result written
// through a temporary file that replaces the target only when complete.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "compose/output_assembly.h"
#include "compose/save_progress.h"
#include "errors/core_error.h"
#include "plan/edit_plan.h"

namespace tavorin::pdf {

struct SavedPlan {
  std::uint64_t byte_len = 0;    // size of the file now at the target
  std::uint32_t page_count = 0;  // planned pages
  // Fields of a later source renamed where the output already had a field
  // of their name: (old full name, new full name).
  std::vector<std::pair<std::string, std::string>> renamed_fields;
};

// Writes `plan` to `path`, telling `progress` (when given) each step as it begins and how far the answers
// filled, the pages put together and the pages written are (see SaveProgress). `sources` holds every
// document the planned pages name and `signatures` every signature the stamps name (both borrowed: the caller
// holds the registry and signature-set locks). Takes the PDFium lock itself. The open documents are only
// read. On any failure the target is untouched and no temporary file remains. Errors: Io (target folder,
// temporary file, sync, rename), NoSuchPage for a stamp, markup, object edit or annotation past the planned
// pages and for a planned page past the end of its source, Unsupported "план пустой: в документе не осталось
// ни одной страницы", and every error of the plan's steps.
std::expected<SavedPlan, CoreError> save_edit_plan(const EditPlan& plan, const SourceMap& sources,
                                                   const StampSignatureMap& signatures,
                                                   const std::string& path,
                                                   const SaveProgress* progress = nullptr);

}  // namespace tavorin::pdf
