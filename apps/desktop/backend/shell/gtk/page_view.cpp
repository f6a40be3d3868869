#include "gtk/page_view.h"

#include <cstdio>

#include "core/page_origin.h"
#include "core/pinch_zoom.h"
#include "system/external_address.h"

namespace tavorin::shell {

namespace {

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // A response the view cannot show would become a download: refused.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  const NavigationVerdict verdict = judge_navigation(uri ? uri : "");
  if (verdict == NavigationVerdict::Allow && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Web and mail links leave for the system's programs, only when the user
  // followed them, and only when the open_external rule accepts them: a
  // link opened in a new window (a middle click) is judged here too.
  if (verdict == NavigationVerdict::OpenExternally && webkit_navigation_action_is_user_gesture(action)) {
    open_external_address(gtk_widget_get_toplevel(GTK_WIDGET(view)), uri);
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// window.open and links that ask for a new window: never a new view.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

bool editing_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR: return true;
    default: return false;
  }
}

// The browser's own entries (reload, back, open link, inspect) make no sense
// in the application: only editing entries stay (with the separators), and
// no menu shows when no entry is left.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  g_autoptr(GList) items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* item = items; item; item = item->next) {
    auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
    if (webkit_context_menu_item_is_separator(entry)) continue;
    if (!editing_action(webkit_context_menu_item_get_stock_action(entry)))
      webkit_context_menu_remove(menu, entry);
  }
  bool only_separators = true;
  for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
    if (!webkit_context_menu_item_is_separator(WEBKIT_CONTEXT_MENU_ITEM(item->data))) only_separators = false;
  }
  return only_separators ? TRUE : FALSE;
}

// A touchpad pinch would make the web view magnify the whole page. It is
// taken before the view sees it and handed to the page as Ctrl+wheel
// notches, which the page turns into zoom steps of its documents.
gboolean on_view_event(GtkWidget* widget, GdkEvent* event, gpointer data) {
  if (event->type != GDK_TOUCHPAD_PINCH) return FALSE;
  auto* steps = static_cast<PinchSteps*>(data);
  const GdkEventTouchpadPinch& pinch = event->touchpad_pinch;
  if (pinch.phase == GDK_TOUCHPAD_GESTURE_PHASE_BEGIN) steps->begin();
  const int step = pinch.phase == GDK_TOUCHPAD_GESTURE_PHASE_UPDATE ? steps->update(pinch.scale) : 0;
  if (step == 0) return TRUE;
  g_autoptr(GdkEvent) wheel = gdk_event_new(GDK_SCROLL);
  // The event holds a reference to its window and drops it when freed.
  wheel->scroll.window = GDK_WINDOW(g_object_ref(pinch.window));
  wheel->scroll.send_event = TRUE;
  wheel->scroll.time = pinch.time;
  wheel->scroll.x = pinch.x;
  wheel->scroll.y = pinch.y;
  wheel->scroll.x_root = pinch.x_root;
  wheel->scroll.y_root = pinch.y_root;
  wheel->scroll.state = static_cast<GdkModifierType>(pinch.state | GDK_CONTROL_MASK);
  wheel->scroll.direction = GDK_SCROLL_SMOOTH;
  wheel->scroll.delta_y = step > 0 ? -1.0 : 1.0;  // one notch: away from the user zooms in
  gdk_event_set_device(wheel, gdk_event_get_device(event));
  gdk_event_set_source_device(wheel, gdk_event_get_source_device(event));
  gtk_widget_event(widget, wheel);
  return TRUE;
}

}  // namespace

void open_external_address(GtkWidget* parent, const char* uri) {
  const auto address = backend::openable_external_address(uri ? uri : "");
  if (!address) return;
  g_autoptr(GError) error = nullptr;
  GtkWindow* window = parent && GTK_IS_WINDOW(parent) ? GTK_WINDOW(parent) : nullptr;
  if (!gtk_show_uri_on_window(window, address->c_str(), GDK_CURRENT_TIME, &error)) {
    std::fprintf(stderr, "tavorin: the address could not be opened: %s\n", error->message);
  }
}

WebKitWebView* create_page_view(WebKitWebContext* context, bool controlled_by_automation) {
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "is-controlled-by-automation",
                                            controlled_by_automation ? TRUE : FALSE, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  // The page's console on the standard output: under automation, or when asked for.
  webkit_settings_set_enable_write_console_messages_to_stdout(
      settings, controlled_by_automation || g_getenv("TAVORIN_WEB_CONSOLE") != nullptr);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  g_signal_connect_data(
      view, "event", G_CALLBACK(on_view_event), new PinchSteps(),
      +[](gpointer data, GClosure*) { delete static_cast<PinchSteps*>(data); }, GConnectFlags{});
  return view;
}

}  // namespace tavorin::shell
