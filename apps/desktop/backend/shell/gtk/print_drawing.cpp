#include "gtk/print_drawing.h"

#include <fmt/format.h>
#include <malloc.h>

#include <cairo-ps.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <memory>
#include <thread>
#include <utility>

#include "core/print_raster.h"
#include "gtk/object_ref.h"
#include "gtk/shell_app.h"
#include "render/page_render.h"

namespace tavorin::shell {

namespace {

static_assert(std::endian::native == std::endian::little, "cairo's pixel words are read as bytes below");

// The document being printed, for the life of its print operation.
struct DrawnJob {
  RequestPtr request;
  ChosenPages chosen;

  // The document's page printed as the job's `page_nr`th, or nothing.
  const pdf::PageInfo* page_at(int page_nr) const {
    if (page_nr < 0 || static_cast<std::size_t>(page_nr) >= chosen.pages.size()) return nullptr;
    const std::uint32_t page = chosen.pages[static_cast<std::size_t>(page_nr)];
    return page < chosen.summary.pages.size() ? &chosen.summary.pages[page] : nullptr;
  }
};

// One page being drawn off the main thread; the operation waits for it.
struct PageDrawing {
  GtkPrintOperation* operation = nullptr;  // a reference of its own until the page is handed back
  GtkPrintContext* context = nullptr;
  const DrawnJob* job = nullptr;
  std::uint32_t page = 0;
  double width_pt = 0;
  double height_pt = 0;
  PrintRaster plan;
  cairo_surface_t* picture = nullptr;
};

// The page's picture, drawn band by band straight into a cairo picture (no
// copy of it is ever made); the engine's lock is let go between bands.
// Null when it cannot be had.
cairo_surface_t* draw_picture(const pdf::OwnedDocument& document, std::uint32_t page,
                              const PrintRaster& plan) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(plan.width),
                                                        static_cast<int>(plan.height));
  const std::size_t row_bytes = std::size_t{plan.width} * 4;
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) != row_bytes) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  for (std::uint32_t top = 0; top < plan.height; top += plan.band_rows) {
    const std::uint32_t rows = std::min(plan.band_rows, plan.height - top);
    unsigned char* band = pixels + top * row_bytes;
    const pdf::RegionRequest region{plan.width, 0, static_cast<std::int32_t>(top), plan.width, rows};
    const auto drawn =
        pdf::render_page_into(document, page, region, [&](std::uint32_t width, std::uint32_t height) {
          return width == plan.width && height == rows ? band : nullptr;
        });
    if (!drawn) {
      cairo_surface_destroy(surface);
      return nullptr;
    }
    // The engine writes red, green, blue, alpha; cairo keeps a pixel as the
    // word 0x00RRGGBB, blue first in memory.
    for (std::size_t i = 0; i < rows * row_bytes; i += 4) std::swap(band[i], band[i + 2]);
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

// Back on the main thread: the picture goes onto the paper, fitted to the
// printable area and centred, and the operation may go on.
void place_picture(PageDrawing& drawing) {
  if (drawing.picture) {
    cairo_t* cr = gtk_print_context_get_cairo_context(drawing.context);
    const double area_w = gtk_print_context_get_width(drawing.context);
    const double area_h = gtk_print_context_get_height(drawing.context);
    const double shown_w = drawing.width_pt * drawing.plan.scale;
    const double shown_h = drawing.height_pt * drawing.plan.scale;
    cairo_save(cr);
    cairo_translate(cr, (area_w - shown_w) / 2, (area_h - shown_h) / 2);
    cairo_scale(cr, shown_w / drawing.plan.width, shown_h / drawing.plan.height);
    cairo_set_source_surface(cr, drawing.picture, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(drawing.picture);  // the print surface keeps what it needs
  }
  gtk_print_operation_draw_page_finish(drawing.operation);
  g_object_unref(drawing.operation);
}

// The printer's resolution. Print surfaces for printers and files are
// vector surfaces, whose context always speaks of 72 dpi: the resolution
// comes from the print settings (GTK's default there is 300 dpi).
double printer_dpi(GtkPrintOperation* operation, GtkPrintContext* context) {
  GtkPrintSettings* settings = gtk_print_operation_get_print_settings(operation);
  const double chosen = settings ? gtk_print_settings_get_resolution(settings) : 300;
  return std::max(chosen, gtk_print_context_get_dpi_x(context));
}

void on_request_page_setup(GtkPrintOperation*, GtkPrintContext*, int page_nr, GtkPageSetup* setup,
                           gpointer data) {
  const pdf::PageInfo* page = static_cast<DrawnJob*>(data)->page_at(page_nr);
  if (!page) return;
  gtk_page_setup_set_orientation(setup, page->width_pt > page->height_pt ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                                                         : GTK_PAGE_ORIENTATION_PORTRAIT);
}

// Starts drawing one page on a thread of its own; the operation waits until
// the picture is on the paper. A page that cannot be drawn prints blank.
void on_draw_page(GtkPrintOperation* operation, GtkPrintContext* context, int page_nr, gpointer data) {
  const auto* job = static_cast<DrawnJob*>(data);
  const pdf::PageInfo* shown = job->page_at(page_nr);
  if (!shown) return;
  const pdf::PageInfo& page = *shown;
  const auto plan = plan_print_raster(page.width_pt, page.height_pt, gtk_print_context_get_width(context),
                                      gtk_print_context_get_height(context), printer_dpi(operation, context));
  if (!plan) return;
  gtk_print_operation_set_defer_drawing(operation);
  auto* drawing = new PageDrawing{GTK_PRINT_OPERATION(g_object_ref(operation)),
                                  context,
                                  job,
                                  page.index,
                                  page.width_pt,
                                  page.height_pt,
                                  *plan};
  std::thread([drawing] {
    drawing->picture = draw_picture(*drawing->job->chosen.document, drawing->page, drawing->plan);
    run_on_main_loop([drawing] {
      const std::unique_ptr<PageDrawing> owned(drawing);
      place_picture(*owned);
    });
  }).detach();
}

void on_operation_done(GtkPrintOperation* operation, GtkPrintOperationResult, gpointer data) {
  static_cast<DrawnJob*>(data)->request->finish();
  // The reference print_drawn handed over, dropped once GTK is done with the
  // operation (and with it the document and the pages' pictures); what they
  // took is then handed back to the system rather than kept for later.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer done) {
        g_object_unref(done);
        malloc_trim(0);
        return G_SOURCE_REMOVE;
      },
      operation, nullptr);
}

}  // namespace

void print_drawn(const RequestPtr& request, ChosenPages chosen, GtkPrintSettings* settings,
                 GtkPageSetup* page_setup, const std::optional<std::string>& export_to) {
  auto* job = new DrawnJob{request, std::move(chosen)};
  // Our reference goes to the "done" handler, which drops it.
  GtkPrintOperation* operation = gtk_print_operation_new();
  gtk_print_operation_set_job_name(operation, request->title.c_str());
  gtk_print_operation_set_n_pages(operation, static_cast<int>(job->chosen.pages.size()));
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

namespace {

// The paper a PostScript page is set on, in points: the page setup's, upright.
struct Paper {
  double width = 0;
  double height = 0;
  double left = 0;  // margins
  double right = 0;
  double top = 0;
  double bottom = 0;
};

// One page's sheet: its size and where its printable area lies on it.
struct Sheet {
  double width = 0;
  double height = 0;
  double area_left = 0;
  double area_top = 0;
  double area_width = 0;
  double area_height = 0;
};

// The paper, turned for a page wider than tall.
Sheet sheet_for(const Paper& paper, const pdf::PageInfo& page) {
  if (page.width_pt > page.height_pt) {
    return {paper.height,
            paper.width,
            paper.top,
            paper.left,
            paper.height - paper.top - paper.bottom,
            paper.width - paper.left - paper.right};
  }
  return {paper.width,
          paper.height,
          paper.left,
          paper.top,
          paper.width - paper.left - paper.right,
          paper.height - paper.top - paper.bottom};
}

struct PostScriptJob {
  RequestPtr request;
  ChosenPages chosen;
  Paper paper;
  double dpi = 300;
  std::string output;
  std::string partial;  // written first, beside the output
};

// Draws every chosen page onto its own sheet of `job.partial`; a page that
// cannot be drawn prints blank. False when the file could not be written.
bool write_postscript(const PostScriptJob& job) {
  cairo_surface_t* surface = cairo_ps_surface_create(job.partial.c_str(), job.paper.width, job.paper.height);
  cairo_t* cr = cairo_create(surface);
  for (const std::uint32_t index : job.chosen.pages) {
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) break;
    const pdf::PageInfo& page = job.chosen.summary.pages[index];
    const Sheet sheet = sheet_for(job.paper, page);
    cairo_ps_surface_set_size(surface, sheet.width, sheet.height);
    const auto plan =
        plan_print_raster(page.width_pt, page.height_pt, sheet.area_width, sheet.area_height, job.dpi);
    cairo_surface_t* picture = plan ? draw_picture(*job.chosen.document, index, *plan) : nullptr;
    if (picture) {
      const double shown_w = page.width_pt * plan->scale;
      const double shown_h = page.height_pt * plan->scale;
      cairo_save(cr);
      cairo_translate(cr, sheet.area_left + (sheet.area_width - shown_w) / 2,
                      sheet.area_top + (sheet.area_height - shown_h) / 2);
      cairo_scale(cr, shown_w / plan->width, shown_h / plan->height);
      cairo_set_source_surface(cr, picture, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
      cairo_surface_destroy(picture);
    }
    cairo_show_page(cr);
  }
  const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool written = drawn && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}

}  // namespace

void print_postscript(const RequestPtr& request, ChosenPages chosen, GtkPrintSettings* settings,
                      GtkPageSetup* page_setup, const std::string& output) {
  auto job = std::make_unique<PostScriptJob>();
  job->request = request;
  job->chosen = std::move(chosen);
  const auto fallback = ObjectRef<GtkPageSetup>::adopt(gtk_page_setup_new());
  GtkPageSetup* setup = page_setup ? page_setup : fallback.get();
  // Read upright, whatever orientation the dialog was left in: each page turns its own sheet.
  const auto upright = ObjectRef<GtkPageSetup>::adopt(gtk_page_setup_copy(setup));
  gtk_page_setup_set_orientation(upright.get(), GTK_PAGE_ORIENTATION_PORTRAIT);
  job->paper = {gtk_page_setup_get_paper_width(upright.get(), GTK_UNIT_POINTS),
                gtk_page_setup_get_paper_height(upright.get(), GTK_UNIT_POINTS),
                gtk_page_setup_get_left_margin(upright.get(), GTK_UNIT_POINTS),
                gtk_page_setup_get_right_margin(upright.get(), GTK_UNIT_POINTS),
                gtk_page_setup_get_top_margin(upright.get(), GTK_UNIT_POINTS),
                gtk_page_setup_get_bottom_margin(upright.get(), GTK_UNIT_POINTS)};
  job->dpi = settings ? gtk_print_settings_get_resolution(settings) : 300;
  const std::filesystem::path target(output);
  job->output = output;
  job->partial = (target.parent_path() / ("." + target.filename().string() + ".tavorin-tmp")).string();
  std::thread([job = job.release()] {
    const bool written = write_postscript(*job);
    run_on_main_loop([job, written] {
      const std::unique_ptr<PostScriptJob> owned(job);
      if (!written || g_rename(owned->partial.c_str(), owned->output.c_str()) != 0) {
        g_remove(owned->partial.c_str());
      }
      owned->request->finish();
      owned->chosen = {};
      malloc_trim(0);
    });
  }).detach();
  request->answer(json_answer("true"));
}

}  // namespace tavorin::shell
