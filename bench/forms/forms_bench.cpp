// Times a large form as a reader meets it, on generated forms of 3,000,
// 10,000 and 30,000 fields (each field its own widget, names at the top of
// the field tree, the shape that makes a name search per widget quadratic).
// First a form of text fields without appearances that asks readers to
// draw them (as TeX and office programs write large forms): its first page,
// every field listed, and one answer saved, with the file's growth, beside
// qpdf rewriting the file. Then, on forms whose widgets carry appearances:
// - open_document, then render_page of the first page at width 1240 (what
//   the window draws first), beside pdftoppm and mutool draw drawing that
//   page from the file (the time to a first page in other readers);
// - the same first page in the PDF layer on a fresh document, beside its
//   floor: the engine drawing that page without any form layer (a large
//   form's pages are drawn from their appearance streams, the engine's
//   form is not built for them);
// - form_fields as the page calls it (the listing as far as its cap), read
//   from the file's field tree, beside the engine's listing of the same
//   widgets (which builds the engine's whole form, in time growing with the
//   square of the fields);
// - the whole form listed, every widget, and the time per widget, which
//   must stay flat from 3,000 to 30,000 fields;
// - apply_plan saving the form with one field filled (the engine builds its
//   form on the copy it saves), beside the engine alone typing the same
//   answer into its form and saving (its form build, growing with the
//   square of the fields, is the floor of any fill through it).
// Each size runs on two shapes: every field at the top of the tree, and
// fields in sections under parent fields with radio groups and choices whose
// type and options sit on the field above their widgets (full names
// "s3.f31").
// The nested shape is also written as pdflatex and Acrobat write forms, its
// objects packed in object streams and its cross-references in a stream:
// the whole listing read from the file beside the engine's listing.
// --quick runs small forms once, so the benchmark keeps working (the packed
// shape at its smallest size only); --packed runs only the packed shape,
// --bare only the form without appearances.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../common/bench_backend.h"
#include "../common/bench_tools.h"
#include "compose/save_document.h"
#include "document/open_file.h"
#include "engine/handles.h"
#include "forms/form_field_listing.h"
#include "render/page_render.h"
#include "testing/form_pdf.h"
#include "testing/packed_pdf.h"
#include "testing/test_support.h"

namespace {

using namespace tavorin;
using bench::median_ms;

bool check(bool ok, const std::string& what) {
  if (!ok) std::fprintf(stderr, "forms_bench: %s\n", what.c_str());
  return ok;
}

// The widgets whose listing is compared with the engine's.
constexpr std::size_t kCompared = 2000;

std::size_t count_records(const std::string& json) {
  std::size_t count = 0;
  for (std::size_t at = json.find("{\"name\":"); at != std::string::npos;
       at = json.find("{\"name\":", at + 1)) {
    ++count;
  }
  return count;
}

// Widgets in a form of `fields` fields as make_large_form_pdf writes it.
std::size_t widgets_of(int fields, bool nested) {
  if (nested) return static_cast<std::size_t>(testing::nested_form_widgets(fields));
  return static_cast<std::size_t>(fields) + static_cast<std::size_t>(fields / 10 + (fields % 10 > 8 ? 1 : 0));
}

// The engine filling the first widget of the first page with "filled"
// through its form, as a user typing would, and saving the document;
// answers the saved size (0 when something failed).
std::size_t engine_fill(const pdf::PdfiumLock& lock, pdf::LoadedDocument& document) {
  const pdf::PdfiumApi& api = document.api();
  FPDF_FORMHANDLE form = document.form();
  if (!form) return 0;
  const pdf::PagePtr page(api.FPDF_LoadPage(document.handle(), 0), pdf::PageCloser{&api});
  if (!page) return 0;
  api.FORM_OnAfterLoadPage(page.get(), form);
  bool typed = false;
  {
    const pdf::AnnotationPtr widget(api.FPDFPage_GetAnnot(page.get(), 0), pdf::AnnotationCloser{&api});
    if (widget && api.FORM_SetFocusedAnnot(form, widget.get())) {
      const std::u16string text = u"filled";
      api.FORM_SelectAllText(form, page.get());
      api.FORM_ReplaceSelection(form, page.get(), reinterpret_cast<FPDF_WIDESTRING>(text.c_str()));
      typed = api.FORM_ForceToKillFocus(form);
    }
  }
  api.FORM_OnBeforeClosePage(page.get(), form);
  pdf::BufferWriter buffer;
  if (!typed || !pdf::save_document_to_writer(lock, document, buffer)) return 0;
  return buffer.bytes().size();
}

bool measure(int fields, int runs, const testing::TempDir& dir, bool nested) {
  const auto path = dir / fmt::format("form-{}{}.pdf", nested ? "nested-" : "", fields);
  testing::write_file(path,
                      nested ? testing::make_nested_form_pdf(fields) : testing::make_large_form_pdf(fields));
  const std::string args = fmt::format(R"({{"path":"{}"}})", path.string());
  const std::size_t widgets = widgets_of(fields, nested);
  const int pages = (fields + 59) / 60;
  const std::string first_name = nested ? "s0.f0" : "f0";
  const auto saved = dir / "filled.pdf";
  std::string plan_pages;
  for (int p = 0; p < pages; ++p) plan_pages += fmt::format("{}[1,{},0]", p ? "," : "", p);
  const std::string fill_args =
      fmt::format(R"({{"plan":{{"pages":[{}],"fills":[{{"name":"{}","value":"filled"}}]}},"path":"{}"}})",
                  plan_pages, first_name, saved.string());

  double open_ms = 0, first_ms = 0, listing_ms = 0, fill_ms = 0;
  std::string listing, filled;
  bool drawn = true;
  for (int run = 0; run < runs; ++run) {
    bench::BenchBackend backend;
    std::string opened;
    open_ms += median_ms(1, [&] { opened = backend.call("open_document", args); });
    if (!check(opened.starts_with("{\"docId\":1"), "the form did not open: " + opened.substr(0, 200)))
      return false;
    // The page learns there is a form from the opening's answer, without the form being listed.
    if (!check(opened.ends_with(R"(,"hasForm":true}})"), "the opening does not say there is a form"))
      return false;
    first_ms += median_ms(1, [&] {
      drawn = backend.call("render_page", R"({"docId":1,"index":0,"width":1240})") == "raw" && drawn;
    });
    listing_ms += median_ms(1, [&] { listing = backend.call("form_fields", R"({"docId":1})"); });
    fill_ms += median_ms(1, [&] { filled = backend.call("apply_plan", fill_args); });
  }
  open_ms /= runs;
  first_ms /= runs;
  listing_ms /= runs;
  fill_ms /= runs;
  if (!check(filled.starts_with("{\"path\":"), "the filled form was not saved: " + filled.substr(0, 200)))
    return false;
  const std::size_t listed = count_records(listing);
  if (!check(drawn, "the first page was not drawn") ||
      !check(listed == widgets, fmt::format("form_fields listed {} of {} widgets", listed, widgets)) ||
      !check(listing.starts_with(fmt::format(R"([{{"name":"{}","required":{},"kind":"text")", first_name,
                                             nested ? "true" : "false")),
             "the listing does not start with the form's fields")) {
    return false;
  }

  // The first page in the PDF layer on a fresh document, beside its floor:
  // the same page drawn by the engine without any form layer. The form is
  // not built to draw it.
  bool built_for_page = false;
  const double own_ms = median_ms(runs, [&] {
    auto fresh = pdf::open_document_file(path.string(), std::nullopt);
    drawn =
        fresh && pdf::render_page_bitmap(*fresh->document, 0, pdf::WidthRequest{1240}).has_value() && drawn;
    built_for_page = fresh && fresh->document->loaded().form_built();
  });
  const double floor_ms = median_ms(runs, [&] {
    auto fresh = pdf::open_document_file(path.string(), std::nullopt);
    if (!fresh) return;
    pdf::PdfiumLock lock;
    const pdf::LoadedDocument& document = fresh->document->loaded();
    const pdf::PdfiumApi& api = document.api();
    const pdf::PagePtr page(api.FPDF_LoadPage(document.handle(), 0), pdf::PageCloser{&api});
    const int height =
        static_cast<int>(1240 * api.FPDF_GetPageHeightF(page.get()) / api.FPDF_GetPageWidthF(page.get()));
    const pdf::BitmapPtr bitmap = pdf::adopt_bitmap(
        api, api.FPDFBitmap_CreateEx(1240, height, pdf::engine_const::kBitmapBGRA, nullptr, 0));
    api.FPDFBitmap_FillRect(bitmap.get(), 0, 0, 1240, height, 0xFFFFFFFF);
    api.FPDF_RenderPageBitmap(bitmap.get(), page.get(), 0, 0, 1240, height, 0,
                              pdf::engine_const::kRenderAnnot);
  });
  if (!check(drawn, "the first page was not drawn in the PDF layer")) return false;

  // The engine's listing of the widgets form_fields lists, on a fresh
  // document each time (the form is built once per document), and the same
  // answer from the file.
  std::vector<pdf::FormFieldInfo> by_engine, from_file;
  const double engine_ms = median_ms(runs, [&] {
    auto fresh = pdf::open_document_file(path.string(), std::nullopt);
    if (!fresh) return;
    pdf::PdfiumLock lock;
    by_engine = pdf::list_form_fields_by_engine(lock, fresh->document->loaded(), kCompared);
  });
  {
    auto fresh = pdf::open_document_file(path.string(), std::nullopt);
    if (fresh) from_file = pdf::list_form_fields(*fresh->document, kCompared);
  }
  bool same = by_engine.size() == from_file.size();
  for (std::size_t i = 0; same && i < by_engine.size(); ++i) {
    const pdf::FormFieldInfo &a = by_engine[i], &b = from_file[i];
    same = a.name == b.name && a.kind == b.kind && a.page == b.page && a.x == b.x && a.y == b.y &&
           a.value == b.value && a.options == b.options && a.export_value == b.export_value &&
           a.required == b.required && a.read_only == b.read_only;
  }
  if (!check(same, "the listing from the file differs from the engine's")) return false;

  {
    auto reread = pdf::open_document_file(saved.string(), std::nullopt);
    const auto first =
        reread ? pdf::list_form_fields(*reread->document, 1) : std::vector<pdf::FormFieldInfo>{};
    if (!check(first.size() == 1 && first[0].name == first_name && first[0].value == "filled",
               "the saved form does not hold the answer"))
      return false;
  }

  // The same fill by the engine alone, as a program built on it fills a
  // field: the form, the first widget typed into, the document saved.
  std::size_t engine_saved = 0;
  const double engine_fill_ms = median_ms(runs, [&] {
    auto fresh = pdf::open_document_file(path.string(), std::nullopt);
    if (!fresh) return;
    pdf::PdfiumLock lock;
    pdf::LoadedDocument& document = fresh->document->loaded_mut();
    engine_saved = engine_fill(lock, document);
  });
  if (!check(engine_saved > 0, "the engine did not save the filled form")) return false;

  // The whole form, every widget, straight from the PDF layer.
  auto opened = pdf::open_document_file(path.string(), std::nullopt);
  if (!check(opened.has_value(), "the form did not open in the PDF layer")) return false;
  std::size_t all = 0;
  const double all_ms =
      median_ms(runs, [&] { all = pdf::list_form_fields(*opened->document, widgets).size(); });
  if (!check(all == widgets, fmt::format("the whole listing holds {} of {} widgets", all, widgets)))
    return false;

  const double poppler_ms = median_ms(runs, [&] {
    bench::run_tool(fmt::format("pdftoppm -f 1 -l 1 -scale-to-x 1240 -scale-to-y -1 '{}'", path.string()));
  });
  const double mupdf_ms = median_ms(runs, [&] {
    bench::run_tool(fmt::format("mutool draw -q -w 1240 -F pam -o /dev/null '{}' 1", path.string()));
  });

  std::printf("%s form of %d fields (%zu widgets, %d pages)\n", nested ? "nested" : "flat", fields, widgets,
              pages);
  std::printf("  open_document                     %9.1f ms\n", open_ms);
  std::printf("  first page drawn after opening    %9.1f ms   (open + render_page %.1f ms)\n",
              open_ms + first_ms, first_ms);
  std::printf("  pdftoppm, first page from file    %9.1f ms   ratio ours/peer %.2f\n", poppler_ms,
              (open_ms + first_ms) / poppler_ms);
  std::printf("  mutool draw, first page from file %9.1f ms   ratio ours/peer %.2f\n", mupdf_ms,
              (open_ms + first_ms) / mupdf_ms);
  std::printf("  first page, PDF layer, fresh open  %9.1f ms   form built for it: %s\n", own_ms,
              built_for_page ? "yes" : "no");
  std::printf(
      "  floor: engine, no form layer       %9.1f ms   ratio ours/floor %.2f (target: first page under 1 "
      "s)\n",
      floor_ms, own_ms / floor_ms);
  std::printf(
      "  form_fields (all %zu widgets)    %9.1f ms   (read from the file's field tree; target 1.5 s)\n",
      listed, listing_ms);
  std::printf("  engine listing, first %zu widgets %9.1f ms   (builds the engine's form)\n", kCompared,
              engine_ms);
  std::printf(
      "  apply_plan, one field filled      %9.1f ms   (the engine builds its form on the saved copy)\n",
      fill_ms);
  std::printf("  engine alone, same fill and save  %9.1f ms   ratio ours/engine %.2f\n", engine_fill_ms,
              fill_ms / engine_fill_ms);
  std::printf("  every widget listed               %9.1f ms   %.2f us per widget\n", all_ms,
              all_ms * 1000 / static_cast<double>(widgets));
  return true;
}

// A form of text fields without appearances that asks readers to draw
// them, as TeX and office programs write large forms: the first page drawn
// after opening, form_fields listing every field, and one answer saved
// (its time and how much the file grows), beside qpdf rewriting the same
// file (the floor of writing the form out) and drawing nothing.
bool measure_bare(int fields, int runs, const testing::TempDir& dir) {
  const auto path = dir / fmt::format("form-bare-{}.pdf", fields);
  testing::write_file(path, testing::make_bare_form_pdf(fields));
  const auto source_size = std::filesystem::file_size(path);
  const auto saved = dir / "bare-filled.pdf";
  const int pages = (fields + 59) / 60;
  std::string plan_pages;
  for (int p = 0; p < pages; ++p) plan_pages += fmt::format("{}[1,{},0]", p ? "," : "", p);
  const std::string answer = "Иван Петров";
  const std::string fill_args =
      fmt::format(R"({{"plan":{{"pages":[{}],"fills":[{{"name":"f1","value":"{}"}}]}},"path":"{}"}})",
                  plan_pages, answer, saved.string());
  double first_ms = 0, listing_ms = 0, fill_ms = 0;
  std::string listing, filled;
  bool drawn = true;
  for (int run = 0; run < runs; ++run) {
    bench::BenchBackend backend;
    const std::string opened =
        backend.call("open_document", fmt::format(R"({{"path":"{}"}})", path.string()));
    if (!check(opened.starts_with("{\"docId\":1"), "the bare form did not open")) return false;
    first_ms += median_ms(1, [&] {
      drawn = backend.call("render_page", R"({"docId":1,"index":0,"width":1240})") == "raw" && drawn;
    });
    listing_ms += median_ms(1, [&] { listing = backend.call("form_fields", R"({"docId":1})"); });
    fill_ms += median_ms(1, [&] { filled = backend.call("apply_plan", fill_args); });
  }
  first_ms /= runs;
  listing_ms /= runs;
  fill_ms /= runs;
  const std::size_t listed = count_records(listing);
  if (!check(drawn, "the bare form's first page was not drawn") ||
      !check(listed == static_cast<std::size_t>(fields),
             fmt::format("form_fields listed {} of {} fields", listed, fields)) ||
      !check(filled.starts_with("{\"path\":"), "the answer was not saved: " + filled.substr(0, 200))) {
    return false;
  }
  const auto saved_size = std::filesystem::file_size(saved);
  {
    auto reread = pdf::open_document_file(saved.string(), std::nullopt);
    const auto all = reread ? pdf::list_form_fields(*reread->document) : std::vector<pdf::FormFieldInfo>{};
    if (!check(
            all.size() == static_cast<std::size_t>(fields) && all[1].name == "f1" && all[1].value == answer,
            "the saved form does not hold the answer among all its fields"))
      return false;
  }
  const auto rewritten = dir / "bare-qpdf.pdf";
  const double qpdf_ms = median_ms(
      runs, [&] { bench::run_tool(fmt::format("qpdf '{}' '{}'", path.string(), rewritten.string())); });
  const double growth_mb =
      (static_cast<double>(saved_size) - static_cast<double>(source_size)) / (1024.0 * 1024.0);
  std::printf("form of %d text fields without appearances (%d pages, %.1f MB)\n", fields, pages,
              static_cast<double>(source_size) / (1024.0 * 1024.0));
  std::printf("  first page drawn after opening    %9.1f ms\n", first_ms);
  std::printf("  form_fields, every field          %9.1f ms   %zu listed (target: 1.5 s at 30,000)\n",
              listing_ms, listed);
  std::printf("  apply_plan, one answer saved      %9.1f ms   file grows %.2f MB (targets: 3 s, 1 MB)\n",
              fill_ms, growth_mb);
  std::printf("  qpdf rewriting the form           %9.1f ms   ratio ours/qpdf %.2f\n", qpdf_ms,
              fill_ms / qpdf_ms);
  return true;
}

// The nested form packed in object streams: every widget listed from the
// file on a fresh document, beside the engine's listing of them.
bool measure_packed(int fields, int runs, const testing::TempDir& dir) {
  const auto path = dir / fmt::format("form-packed-{}.pdf", fields);
  const std::string packed = testing::packed_in_object_streams(testing::make_nested_form_pdf(fields));
  if (!check(!packed.empty(), "the form could not be packed")) return false;
  testing::write_file(path, packed);
  const std::size_t widgets = widgets_of(fields, true);
  std::vector<pdf::FormFieldInfo> by_engine, from_file;
  const double ours_ms = median_ms(runs, [&] {
    auto fresh = pdf::open_document_file(path.string(), std::nullopt);
    if (fresh) from_file = pdf::list_form_fields(*fresh->document, widgets);
    if (fresh && fresh->document->loaded().form_built()) from_file.clear();  // the engine's form was built
  });
  const double engine_ms = median_ms(runs, [&] {
    auto fresh = pdf::open_document_file(path.string(), std::nullopt);
    if (!fresh) return;
    pdf::PdfiumLock lock;
    by_engine = pdf::list_form_fields_by_engine(lock, fresh->document->loaded(), widgets);
  });
  bool same = by_engine.size() == widgets && from_file.size() == widgets;
  for (std::size_t i = 0; same && i < widgets; ++i) {
    const pdf::FormFieldInfo &a = by_engine[i], &b = from_file[i];
    same = a.name == b.name && a.kind == b.kind && a.page == b.page && a.x == b.x && a.y == b.y &&
           a.value == b.value && a.options == b.options && a.export_value == b.export_value &&
           a.required == b.required && a.read_only == b.read_only;
  }
  if (!check(same, fmt::format(
                       "the packed form's listing from the file ({} widgets) differs from the engine's ({})",
                       from_file.size(), by_engine.size())))
    return false;
  std::printf("nested form of %d fields packed in object streams (%zu widgets, %zu bytes)\n", fields, widgets,
              packed.size());
  std::printf("  every widget listed, fresh open   %9.1f ms   (read from the file)\n", ours_ms);
  std::printf("  engine listing, same widgets      %9.1f ms   ratio engine/ours %.1f\n", engine_ms,
              engine_ms / ours_ms);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const bool packed_only = argc > 1 && std::strcmp(argv[1], "--packed") == 0;
  const bool bare_only = argc > 1 && std::strcmp(argv[1], "--bare") == 0;
  const int options = quick || packed_only || bare_only ? 2 : 1;
  std::vector<int> sizes = quick ? std::vector<int>{300, 6000} : std::vector<int>{3000, 10000, 30000};
  // Field counts given after the options replace the usual ones.
  if (argc > options) sizes.clear();
  for (int i = options; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  const int runs = quick ? 1 : 3;
  testing::TempDir dir;
  for (const int fields : sizes) {
    if (!packed_only && !measure_bare(fields, runs, dir)) return 1;
  }
  if (bare_only) return 0;
  for (const bool nested : {false, true}) {
    for (const int fields : sizes) {
      if (!packed_only && !measure(fields, runs, dir, nested)) return 1;
    }
  }
  for (const int fields : sizes) {
    if (!measure_packed(fields, runs, dir)) return 1;
    if (quick) break;
  }
  return 0;
}
