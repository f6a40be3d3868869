/*
 * Tests the grant table from both sides. Operations the page needs are granted to the main window
 * only. Operations that would change the window, end the process or touch its state are refused.
 * The table has no repeats and a fixed size.
 */
#include "core/permissions.h"

#include <gtest/gtest.h>

#include <set>

namespace tavorin::shell {
namespace {

TEST(Permissions, GrantsWhatThePageNeedsToTheMainWindow) {
  for (std::string_view operation :
       {"plugin:window|set_title", "plugin:window|destroy", "plugin:event|listen", "plugin:event|unlisten",
        "plugin:app|version", "plugin:dialog|open", "plugin:dialog|save", "plugin:dialog|message",
        "plugin:updater|check", "plugin:updater|download", "plugin:updater|install",
        "plugin:updater|download_and_install", "plugin:process|restart", "plugin:window|is_maximized",
        "plugin:print|prepare", "plugin:print|print", "plugin:print|discard", "plugin:fs|exists"}) {
    EXPECT_TRUE(operation_granted(operation, "main")) << operation;
    // Each grant is tied to the window label, so the same operation asked from any other window is
    // refused.
    EXPECT_FALSE(operation_granted(operation, "other")) << operation;
  }
}

TEST(Permissions, RefusesWhatChangesTheWindowEndsTheProcessOrTouchesItsState) {
  // The list mixes refused operations of granted areas, such as window and menu, with areas that
  // have no grants at all, such as window-state, so neither the area nor a shared prefix earns a
  // grant.
  for (std::string_view operation : {"plugin:window|set_size",
                                     "plugin:window|center",
                                     "plugin:window|close",
                                     "plugin:window|hide",
                                     "plugin:window|set_position",
                                     "plugin:window|maximize",
                                     "plugin:window|internal_toggle_maximize",
                                     "plugin:window|set_fullscreen",
                                     "plugin:window|create",
                                     "plugin:webview|create_webview_window",
                                     "plugin:webview|print",
                                     "plugin:webview|internal_toggle_devtools",
                                     "plugin:process|exit",
                                     "plugin:dialog|confirm",
                                     "plugin:window-state|save_window_state",
                                     "plugin:window-state|restore_state",
                                     "plugin:window-state|filename",
                                     "plugin:menu|set_as_window_menu",
                                     "plugin:app|default_window_icon",
                                     "plugin:app|app_hide",
                                     "plugin:app|app_show",
                                     "plugin:app|set_app_theme",
                                     "render_page",
                                     "plugin:window|set_title ",
                                     "PLUGIN:WINDOW|SET_TITLE",
                                     ""}) {
    // The last three names show that the match is exact: a trailing space, a different case and an
    // empty name are all refused.
    EXPECT_FALSE(operation_granted(operation, "main")) << operation;
  }
}

TEST(Permissions, TheTableHasNoRepeats) {
  const auto granted = granted_operations();
  const std::set<std::string_view> unique(granted.begin(), granted.end());
  EXPECT_EQ(unique.size(), granted.size());
  // The count pins the table's size, so adding or dropping a grant means changing this number on
  // purpose as well.
  EXPECT_EQ(granted.size(), 103u);
}

}  // namespace
}  // namespace tavorin::shell
