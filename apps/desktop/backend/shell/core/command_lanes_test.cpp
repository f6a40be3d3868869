#include "core/command_lanes.h"

#include <gtest/gtest.h>

namespace tavorin::shell {
namespace {

// Checks which lane command_lane gives: the two render commands go to pictures, listed readings go
// to reading, and everything else goes to change.
TEST(CommandLanes, PicturesAndReadingsAreToldFromCommandsThatChangeSomething) {
  for (const char* picture : {"render_page", "render_region"})
    EXPECT_EQ(command_lane(picture), JobLane::picture);
  for (const char* reading :
       {"font_repertoire", "document_fonts", "list_objects", "page_text", "search_text"}) {
    EXPECT_EQ(command_lane(reading), JobLane::reading) << reading;
  }
  // render_pages and Render_page show that matching is exact and case-sensitive, and unknown names
  // fall to change.
  for (const char* change :
       {"edit_object", "edit_objects", "add_text", "retype_text", "add_image", "close_document", "apply_plan",
        "open_document", "render_pages", "Render_page", "unknown"}) {
    EXPECT_EQ(command_lane(change), JobLane::change) << change;
  }
}

}  // namespace
}  // namespace tavorin::shell
