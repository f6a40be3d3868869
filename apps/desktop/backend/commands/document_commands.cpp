// Opening and closing documents.
#include "args/command_args.h"
#include "commands/document_info_json.h"
#include "document/open_file.h"
#include "protocol/command_table.h"

namespace tavorin::backend {
namespace {

// Checks and loads under the PDFium lock, summarises, and only then takes
// the registry to register the document. A document of the command line
// opened early is taken as it is (asked with a password, it is opened anew).
Answer open_document(AppState& state, std::string path, std::optional<std::string> password) {
  std::optional<OpenResult> early = state.early.take(path);
  auto opened = early && !password ? std::move(*early) : pdf::open_document_file(path, password);
  if (!opened) return error_answer(opened.error());
  const std::uint32_t id = state.registry.lock()->register_document(std::move(opened->document));
  return JsonAnswer{document_info_json(id, opened->summary)};
}

// True when a document with that id was open and is now closed; the page
// texts searches kept of it go with it.
Answer close_document(AppState& state, std::uint32_t doc_id) {
  auto registry = state.registry.lock();
  const bool removed = registry->remove_document(doc_id);
  state.page_texts.lock()->drop_document(doc_id);
  return JsonAnswer{removed ? "true" : "false"};
}

const CommandRegistration kOpenDocument{
    "open_document",
    make_command(open_document, arg::state, arg::string("path"), arg::optional_string("password"))};

const CommandRegistration kCloseDocument{"close_document",
                                         make_command(close_document, arg::state, arg::u32("docId"))};

}  // namespace
}  // namespace tavorin::backend
