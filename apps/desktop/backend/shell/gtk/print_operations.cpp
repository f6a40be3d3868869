#include "gtk/print_operations.h"

#include <fmt/format.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "core/bounded_text.h"
#include "core/print_files.h"
#include "document/open_file.h"
#include "gtk/object_ref.h"
#include "gtk/page_window.h"
#include "gtk/shell_app.h"
#include "json/json_writer.h"
#include "render/page_render.h"

namespace tavorin::shell {

namespace {

// Drawn pages never take more than this resolution: a 600 dpi A4 page is
// already a 140 MB picture.
constexpr double kMaxDrawnDpi = 600;

PrintFiles& print_files() {
  static PrintFiles files(g_get_tmp_dir());
  return files;
}

std::string string_member(const json::JsonValue& args, std::string_view key) {
  const json::JsonValue* value = args.find(key);
  return value && value->kind() == json::JsonKind::String ? value->as_string() : std::string();
}

// One print request from the page until its job has ended.
struct PrintRequest {
  std::string path;
  std::string title;
  std::shared_ptr<IpcReply> reply;
  GtkWindow* parent = nullptr;
  bool drawn_only = false;
  bool answered = false;

  void answer(IpcAnswer value) {
    if (answered) return;
    answered = true;
    reply->send(std::move(value));
  }
  // The job is over (or never started): the file goes.
  void finish() { print_files().remove(path); }
};

using RequestPtr = std::shared_ptr<PrintRequest>;

// --- pages drawn by the engine ------------------------------------------

struct DrawnJob {
  RequestPtr request;
  std::unique_ptr<pdf::OwnedDocument> document;
  pdf::DocumentSummary summary;
};

void on_request_page_setup(GtkPrintOperation*, GtkPrintContext*, int page_nr, GtkPageSetup* setup,
                           gpointer data) {
  const auto* job = static_cast<DrawnJob*>(data);
  if (page_nr < 0 || static_cast<std::size_t>(page_nr) >= job->summary.pages.size()) return;
  const auto& page = job->summary.pages[page_nr];
  gtk_page_setup_set_orientation(
      setup, page.width_pt > page.height_pt ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
}

// Draws one page: rendered at the printer's resolution (at most
// kMaxDrawnDpi), scaled down to the printable area when larger, centred.
void on_draw_page(GtkPrintOperation*, GtkPrintContext* context, int page_nr, gpointer data) {
  auto* job = static_cast<DrawnJob*>(data);
  if (page_nr < 0 || static_cast<std::size_t>(page_nr) >= job->summary.pages.size()) return;
  const auto& page = job->summary.pages[page_nr];
  const double dpi = std::clamp(gtk_print_context_get_dpi_x(context), 72.0, kMaxDrawnDpi);
  const auto width_px = static_cast<std::uint32_t>(
      std::clamp(std::lround(page.width_pt * dpi / 72.0), 1L, long(pdf::kMaxBitmapSide)));
  auto bitmap = pdf::render_page_bitmap(*job->document, static_cast<std::uint32_t>(page_nr),
                                        pdf::WidthRequest{width_px});
  if (!bitmap) return;

  const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> owned(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(bitmap->width), int(bitmap->height)),
      cairo_surface_destroy);
  cairo_surface_t* surface = owned.get();
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return;
  cairo_surface_flush(surface);
  unsigned char* out = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (std::uint32_t y = 0; y < bitmap->height; ++y) {
    const std::uint8_t* in = bitmap->pixels.data() + std::size_t(y) * bitmap->width * 4;
    auto* row = reinterpret_cast<std::uint32_t*>(out + std::size_t(y) * stride);
    for (std::uint32_t x = 0; x < bitmap->width; ++x, in += 4) {
      row[x] = (std::uint32_t(in[0]) << 16) | (std::uint32_t(in[1]) << 8) | in[2];
    }
  }
  cairo_surface_mark_dirty(surface);

  const double area_w = gtk_print_context_get_width(context);
  const double area_h = gtk_print_context_get_height(context);
  const double scale = std::min({1.0, area_w / page.width_pt, area_h / page.height_pt});
  cairo_t* cr = gtk_print_context_get_cairo_context(context);
  cairo_save(cr);
  cairo_translate(cr, (area_w - page.width_pt * scale) / 2, (area_h - page.height_pt * scale) / 2);
  cairo_scale(cr, page.width_pt * scale / bitmap->width, page.height_pt * scale / bitmap->height);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

void on_operation_done(GtkPrintOperation* operation, GtkPrintOperationResult, gpointer data) {
  static_cast<DrawnJob*>(data)->request->finish();
  // The reference print_drawn handed over, dropped once GTK is done with the
  // operation (and with it the document).
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer done) {
        g_object_unref(done);
        return G_SOURCE_REMOVE;
      },
      operation, nullptr);
}

// Prints the file's pages drawn by the engine on `settings`' printer, or,
// with `export_to`, writes them as a PDF there (GTK offers no print-to-file
// printer without its dialog).
void print_drawn(const RequestPtr& request, GtkPrintSettings* settings, GtkPageSetup* page_setup,
                 const std::optional<std::string>& export_to = std::nullopt) {
  auto opened = pdf::open_document_file(request->path, std::nullopt);
  if (!opened) {
    request->finish();
    request->answer(rejection_answer(fmt::format("печать: {}", opened.error().display())));
    return;
  }
  auto* job = new DrawnJob{request, std::move(opened->document), std::move(opened->summary)};
  // Our reference goes to the "done" handler, which drops it.
  GtkPrintOperation* operation = gtk_print_operation_new();
  gtk_print_operation_set_job_name(operation, request->title.c_str());
  gtk_print_operation_set_n_pages(operation, int(job->summary.pages.size()));
  gtk_print_operation_set_unit(operation, GTK_UNIT_POINTS);
  gtk_print_operation_set_print_settings(operation, settings);
  if (page_setup) gtk_print_operation_set_default_page_setup(operation, page_setup);
  gtk_print_operation_set_allow_async(operation, TRUE);
  g_signal_connect(operation, "request-page-setup", G_CALLBACK(on_request_page_setup), job);
  g_signal_connect(operation, "draw-page", G_CALLBACK(on_draw_page), job);
  g_signal_connect_data(
      operation, "done", G_CALLBACK(on_operation_done), job,
      [](gpointer data, GClosure*) { delete static_cast<DrawnJob*>(data); }, GConnectFlags(0));
  if (export_to) gtk_print_operation_set_export_filename(operation, export_to->c_str());
  g_autoptr(GError) error = nullptr;
  const GtkPrintOperationResult result = gtk_print_operation_run(
      operation, export_to ? GTK_PRINT_OPERATION_ACTION_EXPORT : GTK_PRINT_OPERATION_ACTION_PRINT,
      request->parent, &error);
  if (result == GTK_PRINT_OPERATION_RESULT_ERROR) {
    request->answer(rejection_answer(fmt::format("печать: {}", error ? error->message : "ошибка GTK")));
    return;  // "done" follows and removes the file
  }
  request->answer(json_answer("true"));
}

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
