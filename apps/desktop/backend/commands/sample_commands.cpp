// Documents that need no file of the user's: the built-in sample and blank pages.
#include "args/command_args.h"
#include "commands/document_info_json.h"
#include "document/open_file.h"
#include "identity/private_temp_dir.h"
#include "protocol/command_table.h"
#include "sample/blank_document.h"
#include "sample/sample_file.h"

namespace tavorin::backend {
namespace {

inline constexpr const char* kBlankDocumentName = "Новый.pdf";

// Writes the sample into the private temporary folder (no lock held) and
// opens that file like any other.
Answer open_sample(AppState& state) {
  auto folder = platform::private_temp_dir();
  if (!folder) return error_answer(pdf::CoreError::io_text(folder.error()));
  auto path = pdf::write_sample_file(*folder);
  if (!path) return error_answer(path.error());
  auto opened = pdf::open_document_file(*path, std::nullopt);
  if (!opened) return error_answer(opened.error());
  const std::uint32_t id = state.registry.lock()->register_document(std::move(opened->document));
  return JsonAnswer{document_info_json(id, opened->summary)};
}

// A one-page document built in memory; the size is used only when both
// sides are given. Answered like the other open commands, so the page can
// build its document handle from it.
Answer open_blank(AppState& state, std::optional<float> width, std::optional<float> height) {
  const bool sized = width && height;
  auto bytes = pdf::blank_document(sized ? *width : pdf::kBlankDefaultWidth,
                                   sized ? *height : pdf::kBlankDefaultHeight);
  auto document = pdf::open_owned_document(pdf::ByteSource{std::move(bytes), kBlankDocumentName});
  if (!document) return error_answer(document.error());
  auto summary = pdf::document_summary(**document);
  if (!summary) return error_answer(summary.error());  // the document closes here, outside every lock
  const std::uint32_t id = state.registry.lock()->register_document(std::move(*document));
  return JsonAnswer{document_info_json(id, *summary)};
}

const CommandRegistration kOpenSample{"open_sample", make_command(open_sample, arg::state)};

const CommandRegistration kOpenBlank{
    "open_blank",
    make_command(open_blank, arg::state, arg::optional_f32("width"), arg::optional_f32("height"))};

}  // namespace
}  // namespace tavorin::backend
