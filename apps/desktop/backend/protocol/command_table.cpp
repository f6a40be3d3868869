/*
 * Holds the fixed list of command names the page may call, and the single table that maps those
 * names to their functions. Registration through add stops the program on a name outside the list
 * or on a name registered twice. find looks a name up for each request, and names returns the
 * registered names sorted.
 */
#include "protocol/command_table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tavorin::backend {

std::span<const std::string_view> known_command_names() {
  // The list is alphabetical, and its length of 39 is checked by a test.
  static constexpr std::string_view kNames[] = {
      "add_image",
      "add_signature",
      "add_text",
      "apply_plan",
      "close_document",
      "delete_signature_file",
      "document_fonts",
      "document_meta",
      "document_outline",
      "document_signatures",
      "edit_object",
      "edit_objects",
      "font_repertoire",
      "form_fields",
      "image_to_pdf",
      "list_objects",
      "list_saved_signatures",
      "list_system_fonts",
      "load_font",
      "missing_glyphs",
      "object_info",
      "open_blank",
      "open_document",
      "open_external",
      "open_sample",
      "page_links",
      "page_rotations",
      "page_text",
      "redaction_blocked",
      "remove_signature",
      "render_page",
      "render_region",
      "retype_text",
      "save_signature_file",
      "search_text",
      "selftest_enabled",
      "take_pending_files",
      "write_diagnostic",
      "write_temp_pdf",
  };
  return kNames;
}

CommandTable& CommandTable::instance() {
  // A function-local static is created on its first call, whatever order other files' static
  // registrations run in. Because the table is never destroyed, it stays usable during static
  // destruction.
  static CommandTable* table = new CommandTable();
  return *table;
}

void CommandTable::add(std::string_view name, CommandFn run) {
  const auto known = known_command_names();
  // A linear scan over the 39 names; it runs once per registration.
  if (std::find(known.begin(), known.end(), name) == known.end()) {
    std::fprintf(stderr, "unknown command registered: %.*s\n", static_cast<int>(name.size()), name.data());
    std::abort();
  }
  // emplace refuses a name already present. The map keys are string_views, so a registered name's
  // characters must outlive the table.
  if (!commands_.emplace(name, std::move(run)).second) {
    std::fprintf(stderr, "command registered twice: %.*s\n", static_cast<int>(name.size()), name.data());
    std::abort();
  }
}

const CommandFn* CommandTable::find(std::string_view name) const {
  const auto found = commands_.find(name);
  return found == commands_.end() ? nullptr : &found->second;
}

std::vector<std::string_view> CommandTable::names() const {
  std::vector<std::string_view> names;
  for (const auto& entry : commands_) names.push_back(entry.first);
  // The unordered map has no order of its own, so the names are sorted to make the result stable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tavorin::backend
