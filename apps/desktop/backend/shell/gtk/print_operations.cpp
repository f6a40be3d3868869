#include "gtk/print_operations.h"

#include <fmt/format.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "compose/save_plan.h"
#include "core/bounded_text.h"
#include "core/print_files.h"
#include "core/print_pages.h"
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

// Sends `file` (the prepared file, or a copy of its chosen pages beside it) as it is.
void send_as_pdf(const RequestPtr& request, GtkPrinter* printer, GtkPrintSettings* settings,
                 GtkPageSetup* page_setup, const std::string& file) {
  auto job =
      ObjectRef<GtkPrintJob>::adopt(gtk_print_job_new(request->title.c_str(), printer, settings, page_setup));
  g_autoptr(GError) error = nullptr;
  if (!gtk_print_job_set_source_file(job.get(), file.c_str(), &error)) {
    request->finish();
    request->answer(rejection_answer(fmt::format("печать: {}", error ? error->message : "ошибка GTK")));
    return;
  }
  // Our reference to the job goes to on_job_sent, which drops it once the job has been sent.
  gtk_print_job_send(job.release(), on_job_sent, new RequestPtr(request),
                     [](gpointer data) { delete static_cast<RequestPtr*>(data); });
  request->answer(json_answer("true"));
}

void refuse(const RequestPtr& request, const std::string& why) {
  request->finish();
  request->answer(rejection_answer(fmt::format("печать: {}", why)));
}

// The pages the dialog chose: ranges, even or odd sheets, reverse order.
PrintPageChoice page_choice(GtkPrintSettings* settings) {
  PrintPageChoice choice;
  if (gtk_print_settings_get_print_pages(settings) == GTK_PRINT_PAGES_RANGES) {
    int count = 0;
    GtkPageRange* ranges = gtk_print_settings_get_page_ranges(settings, &count);
    for (int i = 0; i < count; ++i) choice.ranges.push_back({ranges[i].start, ranges[i].end});
    g_free(ranges);
  }
  const GtkPageSet set = gtk_print_settings_get_page_set(settings);
  choice.set = set == GTK_PAGE_SET_EVEN  ? PrintPageSet::Even
               : set == GTK_PAGE_SET_ODD ? PrintPageSet::Odd
                                         : PrintPageSet::All;
  choice.reverse = gtk_print_settings_get_reverse(settings);
  return choice;
}

// The settings for a job that is given the chosen pages alone: it prints
// every page it gets, as they come (copies, paper and the rest as chosen).
ObjectRef<GtkPrintSettings> settings_for_chosen(GtkPrintSettings* settings) {
  auto given = ObjectRef<GtkPrintSettings>::adopt(gtk_print_settings_copy(settings));
  gtk_print_settings_set_print_pages(given.get(), GTK_PRINT_PAGES_ALL);
  gtk_print_settings_set_page_set(given.get(), GTK_PAGE_SET_ALL);
  gtk_print_settings_set_reverse(given.get(), FALSE);
  return given;
}

// A printer that takes PDF gets the prepared file when every page is
// chosen in order, else a copy of the chosen pages written beside it (off
// the window's thread), so it never prints a page that was not chosen.
void print_as_pdf(const RequestPtr& request, ChosenPages chosen, GtkPrinter* printer,
                  GtkPrintSettings* settings, GtkPageSetup* page_setup) {
  if (is_whole_document(chosen.pages, chosen.summary.page_count)) {
    chosen = {};
    return send_as_pdf(request, printer, settings, page_setup, request->path);
  }
  struct Copy {
    RequestPtr request;
    ChosenPages chosen;
    ObjectRef<GtkPrinter> printer;
    ObjectRef<GtkPrintSettings> settings;
    ObjectRef<GtkPageSetup> page_setup;
    std::string file;
    std::optional<pdf::CoreError> failure;
  };
  auto* copy = new Copy{request,
                        std::move(chosen),
                        ObjectRef<GtkPrinter>::share(printer),
                        ObjectRef<GtkPrintSettings>::share(settings),
                        ObjectRef<GtkPageSetup>::share(page_setup),
                        (std::filesystem::path(request->path).parent_path() / "chosen-pages.pdf").string(),
                        std::nullopt};
  std::thread([copy] {
    pdf::EditPlan plan;
    for (const std::uint32_t page : copy->chosen.pages) plan.pages.push_back({1, page, 0});
    auto written = pdf::save_edit_plan(plan, {{1, copy->chosen.document.get()}}, {}, copy->file);
    if (!written) copy->failure = written.error();
    run_on_main_loop([copy] {
      const std::unique_ptr<Copy> owned(copy);
      owned->chosen = {};
      if (owned->failure) return refuse(owned->request, owned->failure->display());
      send_as_pdf(owned->request, owned->printer.get(), owned->settings.get(), owned->page_setup.get(),
                  owned->file);
    });
  }).detach();
}

// The format a file printer writes ("pdf" unless another is chosen).
std::string_view file_format(GtkPrintSettings* settings) {
  const char* format = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT);
  return format ? format : "pdf";
}

// Whether the job takes the PDF itself rather than pages drawn.
bool takes_pdf(const RequestPtr& request, GtkPrinter* printer, GtkPrintSettings* settings) {
  if (request->drawn_only) return false;
  return gtk_printer_is_virtual(printer) ? file_format(settings) == "pdf" : gtk_printer_accepts_pdf(printer);
}

void print_on(const RequestPtr& request, GtkPrinter* printer, GtkPrintSettings* settings,
              GtkPageSetup* page_setup) {
  const PrintPageChoice choice = page_choice(settings);
  auto opened = pdf::open_document_file(request->path, std::nullopt);
  if (!opened) {
    // A file that cannot be read again here (one locked with a password)
    // still goes whole, as it is, to a printer that takes PDF.
    const bool whole = choice.ranges.empty() && choice.set == PrintPageSet::All && !choice.reverse;
    if (whole && takes_pdf(request, printer, settings)) {
      return send_as_pdf(request, printer, settings, page_setup, request->path);
    }
    return refuse(request, opened.error().display());
  }
  ChosenPages chosen{std::move(opened->document), std::move(opened->summary), {}};
  chosen.pages = chosen_print_pages(choice, chosen.summary.page_count);
  if (chosen.pages.empty()) return refuse(request, "среди выбранных страниц нет ни одной страницы документа");
  const auto given = settings_for_chosen(settings);

  if (gtk_printer_is_virtual(printer)) {
    // Printing to a file: the pages go into it in the format chosen for it.
    const char* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
    g_autofree gchar* file = uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
    const std::string_view kind = file_format(settings);
    if (kind == "ps") {
      if (!file) return refuse(request, "не выбран файл, в который печатать");
      return print_postscript(request, std::move(chosen), given.get(), page_setup, file);
    }
    if (kind != "pdf")
      return refuse(request, fmt::format("в файл {} печатать нельзя: выберите PDF или PostScript", kind));
    if (!request->drawn_only)
      return print_as_pdf(request, std::move(chosen), printer, given.get(), page_setup);
    if (file) return print_drawn(request, std::move(chosen), given.get(), page_setup, std::string(file));
    return print_drawn(request, std::move(chosen), given.get(), page_setup);
  }
  if (takes_pdf(request, printer, settings)) {
    return print_as_pdf(request, std::move(chosen), printer, given.get(), page_setup);
  }
  gtk_print_settings_set_printer(given.get(), gtk_printer_get_name(printer));
  print_drawn(request, std::move(chosen), given.get(), page_setup);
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
  // Even or odd sheets and reverse order are applied here to the pages given to any printer.
  gtk_print_unix_dialog_set_manual_capabilities(
      GTK_PRINT_UNIX_DIALOG(dialog),
      GtkPrintCapabilities(GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
                           GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_REVERSE));
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_response), new RequestPtr(request));
  gtk_widget_show(dialog);
}

struct PrinterSearch {
  RequestPtr request;
  std::string output;
  std::optional<std::string> pages;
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

// Under automation: the print-to-file printer, writing `output` (PostScript
// for a ".ps" name, else PDF) with the pages the switches chose.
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
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT,
                         std::string_view(search->output).ends_with(".ps") ? "ps" : "pdf");
  if (search->pages) {
    auto ranges = read_page_ranges(*search->pages);
    if (!ranges) return refuse(search->request, fmt::format("страницы «{}» не прочитать", *search->pages));
    std::vector<GtkPageRange> given;
    for (const PrintPageRange& range : *ranges) given.push_back({range.first, range.last});
    gtk_print_settings_set_print_pages(settings.get(), GTK_PRINT_PAGES_RANGES);
    gtk_print_settings_set_page_ranges(settings.get(), given.data(), static_cast<int>(given.size()));
  }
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
    auto* search = new PrinterSearch{request, *switches.print_to, switches.print_pages, {}};
    gtk_enumerate_printers(on_printer_found, search, on_printers_listed, FALSE);
    return;
  }
  show_print_dialog(request);
}

}  // namespace tavorin::shell
