// One window showing the page: the GTK window and its web view, the saved
// size and position, and closing, which the page may stop to ask about
// unsaved work.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/answer_files.h"
#include "core/request_bytes.h"
#include "core/window_state.h"
#include "gtk/object_ref.h"

namespace tavorin::shell {

class ShellApp;
class FileDrop;

class PageWindow {
 public:
  // Builds the window and its web view (restoring the saved size, position
  // and maximized state) without showing it or loading the page.
  PageWindow(ShellApp& shell, GtkApplication* application, bool controlled_by_automation);
  ~PageWindow();
  PageWindow(const PageWindow&) = delete;
  PageWindow& operator=(const PageWindow&) = delete;

  std::string_view label() const;
  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }

  void load_page();
  void present();
  void set_title(std::string_view title);
  // Closes at once, without asking the page; the state is saved first.
  void close_now();
  // Records the window's state in the window-state file.
  void save_state() const;
  // Runs a script in the page; the outcome is ignored.
  void evaluate(const std::string& script) const;
  // Runs a script in the page once the page has finished loading: now when
  // it has, else when it does.
  void evaluate_when_loaded(std::string script);
  // Byte regions the page handed over beside its requests (request_bytes.h).
  PendingBytes& request_bytes() { return request_bytes_; }
  // The memory files the page's large answers go out in (answer_files.h).
  const std::shared_ptr<AnswerFilePool>& answer_files() const { return answer_files_; }

 private:
  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, PageWindow* self);
  static void on_destroy(GtkWidget* widget, PageWindow* self);
  static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, PageWindow* self);
  static gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, PageWindow* self);
  static void on_close_answer(GObject* source, GAsyncResult* result, gpointer data);
  static gboolean on_close_timeout(gpointer data);
  static void on_view_close(WebKitWebView* view, PageWindow* self);
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                        PageWindow* self);
  static gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, PageWindow* self);

  // Enough for the pictures a page asks at once, and their thumbnails.
  static std::shared_ptr<AnswerFilePool> new_answer_files() {
    return std::make_shared<AnswerFilePool>(8, 48 * 1024 * 1024);
  }
  void restore_state();
  void ask_page_before_closing();
  void finish_close_question(bool may_close);

  ShellApp& shell_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<FileDrop> file_drop_;
  PendingBytes request_bytes_;
  std::shared_ptr<AnswerFilePool> answer_files_ = new_answer_files();
  WindowState state_;                       // the last normal (not maximized) geometry and the maximized flag
  bool page_alive_ = false;                 // the page has loaded and its process runs
  bool page_loaded_ = false;                // the page's load has finished
  std::vector<std::string> after_load_;     // scripts waiting for the load to finish
  bool closing_ = false;                    // the window goes away without further questions
  ObjectRef<GCancellable> close_question_;  // the page is being asked
  guint close_timeout_ = 0;
};

}  // namespace tavorin::shell
