#include "core/command_lanes.h"

#include <algorithm>
#include <array>

namespace tavorin::shell {

namespace {

// Commands that only read an open document or the installed fonts. A
// command missing here keeps its place, which is always safe.
constexpr std::array<std::string_view, 14> kReadings{
    "document_fonts", "document_meta", "document_outline",  "document_signatures", "font_repertoire",
    "form_fields",    "list_objects",  "object_info",       "page_links",          "page_rotations",
    "page_text",      "search_text",   "redaction_blocked", "list_system_fonts",
};

}  // namespace

JobLane command_lane(std::string_view command) {
  if (command == "render_page" || command == "render_region") return JobLane::picture;
  if (std::ranges::find(kReadings, command) != kReadings.end()) return JobLane::reading;
  return JobLane::change;
}

}  // namespace tavorin::shell
