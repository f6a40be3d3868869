#include "gtk/print_operations.h"

#include <fmt/format.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <memory>
#include <optional>
#include <string>

#include "core/bounded_text.h"
#include "core/print_files.h"
#include "gtk/object_ref.h"
#include "gtk/page_window.h"
#include "gtk/print_drawing.h"
#include "gtk/print_request.h"
#include "gtk/shell_app.h"
#include "json/json_writer.h"

namespace tavorin::shell {

namespace {

PrintFiles& print_files() {
  static PrintFiles files(g_get_tmp_dir());
  return files;
}

std::string string_member(const json::JsonValue& args, std::string_view key) {
  const json::JsonValue* value = args.find(key);
  return value && value->kind() == json::JsonKind::String ? value->as_string() : std::string();
}

}  // namespace

void PrintRequest::answer(IpcAnswer value) {
  if (answered) return;
  answered = true;
  reply->send(std::move(value));
}

void PrintRequest::finish() { print_files().remove(path); }

namespace {

// --- the file as it is --------------------------------------------------

// The job has been handed to the printer (or failed): the file goes, then the
// reference print_as_pdf handed over.
void on_job_sent(GtkPrintJob* job, gpointer data, const GError*) {
  (*static_cast<RequestPtr*>(data))->finish();
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer sent) {
        g_object_unref(sent);
        return G_SOURCE_REMOVE;
      },
      job, nullptr);
}

void print_as_pdf(const RequestPtr& request, GtkPrinter* printer, GtkPrintSettings* settings,
                  GtkPageSetup* page_setup) {
  auto job =
      ObjectRef<GtkPrintJob>::adopt(gtk_print_job_new(request->title.c_str(), printer, settings, page_setup));
  g_autoptr(GError) error = nullptr;
  if (!gtk_print_job_set_source_file(job.get(), request->path.c_str(), &error)) {
    request->finish();
    request->answer(rejection_answer(fmt::format("печать: {}", error ? error->message : "ошибка GTK")));
    return;
  }
  // Our reference to the job goes to on_job_sent, which drops it once the job has been sent.
  gtk_print_job_send(job.release(), on_job_sent, new RequestPtr(request),
                     [](gpointer data) { delete static_cast<RequestPtr*>(data); });
  request->answer(json_answer("true"));
}

void print_on(const RequestPtr& request, GtkPrinter* printer, GtkPrintSettings* settings,
              GtkPageSetup* page_setup) {
  if (gtk_printer_accepts_pdf(printer) && !request->drawn_only) {
    print_as_pdf(request, printer, settings, page_setup);
  } else if (gtk_printer_is_virtual(printer)) {
    // Printing to a file without the dialog: the drawn pages go straight into it.
    const char* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
    g_autofree gchar* file = uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
    if (file)
      print_drawn(request, settings, page_setup, std::string(file));
    else
      print_drawn(request, settings, page_setup);
  } else {
    gtk_print_settings_set_printer(settings, gtk_printer_get_name(printer));
    print_drawn(request, settings, page_setup);
  }
}

// --- the dialog, or the test's print-to-file printer --------------------

void on_dialog_response(GtkDialog* dialog, int response, gpointer data) {
  auto* request = static_cast<RequestPtr*>(data);
  if (response == GTK_RESPONSE_OK) {
    auto* unix_dialog = GTK_PRINT_UNIX_DIALOG(dialog);
    GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(unix_dialog);
    // A new reference.
    const auto settings = ObjectRef<GtkPrintSettings>::adopt(gtk_print_unix_dialog_get_settings(unix_dialog));
    GtkPageSetup* page_setup = gtk_print_unix_dialog_get_page_setup(unix_dialog);
    if (printer) {
      print_on(*request, printer, settings.get(), page_setup);
    } else {
      (*request)->finish();
      (*request)->answer(json_answer("false"));
    }
  } else {
    (*request)->finish();
    (*request)->answer(json_answer("false"));
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
  delete request;
}

void show_print_dialog(const RequestPtr& request) {
  GtkWidget* dialog = gtk_print_unix_dialog_new(request->title.c_str(), request->parent);
  gtk_print_unix_dialog_set_manual_capabilities(
      GTK_PRINT_UNIX_DIALOG(dialog),
      GtkPrintCapabilities(GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE));
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_response), new RequestPtr(request));
  gtk_widget_show(dialog);
}

struct PrinterSearch {
  RequestPtr request;
  std::string output;
  ObjectRef<GtkPrinter> printer;
};

gboolean on_printer_found(GtkPrinter* printer, gpointer data) {
  auto* search = static_cast<PrinterSearch*>(data);
  if (gtk_printer_is_virtual(printer) && gtk_printer_accepts_pdf(printer)) {
    search->printer = ObjectRef<GtkPrinter>::share(printer);
    return TRUE;
  }
  return FALSE;
}

// Under automation: the print-to-file printer, writing PDF to `output`.
void on_printers_listed(gpointer data) {
  std::unique_ptr<PrinterSearch> search(static_cast<PrinterSearch*>(data));
  if (!search->printer) {
    search->request->finish();
    search->request->answer(rejection_answer("печать: нет принтера печати в файл"));
    return;
  }
  const auto settings = ObjectRef<GtkPrintSettings>::adopt(gtk_print_settings_new());
  g_autofree gchar* uri = g_filename_to_uri(search->output.c_str(), nullptr, nullptr);
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  const auto page_setup = ObjectRef<GtkPageSetup>::adopt(gtk_page_setup_new());
  print_on(search->request, search->printer.get(), settings.get(), page_setup.get());
}

}  // namespace

bool is_print_operation(std::string_view operation) { return operation.starts_with("plugin:print|"); }

void run_print_operation(ShellApp& shell, PageWindow& window, std::string_view operation,
                         const json::JsonValue& args, IpcReply reply) {
  if (operation == "plugin:print|prepare") {
    auto path = print_files().prepare();
    return reply.send(
        path ? json_answer(json::json_string(*path))
             : rejection_answer(fmt::format("печать: не удалось создать временную папку: {}", path.error())));
  }
  const std::string path = string_member(args, "path");
  if (!print_files().owns(path)) {
    return reply.send(rejection_answer(fmt::format("{}: путь не выдан для печати", operation)));
  }
  if (operation == "plugin:print|discard") {
    print_files().remove(path);
    return reply.send(json_answer("null"));
  }
  if (operation != "plugin:print|print") {
    return reply.send(rejection_answer(fmt::format("{} is not available in this application", operation)));
  }
  auto request = std::make_shared<PrintRequest>();
  request->path = path;
  request->title = bounded_text(string_member(args, "title"));  // shown in the print dialog
  if (request->title.empty()) request->title = "TavorinPDF";
  request->reply = std::make_shared<IpcReply>(std::move(reply));
  request->parent = window.window();
  const AutomationSwitches& switches = shell.automation_switches();
  request->drawn_only = switches.print_drawn;
  if (switches.print_to) {
    auto* search = new PrinterSearch{request, *switches.print_to};
    gtk_enumerate_printers(on_printer_found, search, on_printers_listed, FALSE);
    return;
  }
  show_print_dialog(request);
}

}  // namespace tavorin::shell
