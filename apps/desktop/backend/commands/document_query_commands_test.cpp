/*
 * Drives the query commands through TestBackend and compares whole answer lines, prefixed ok,
 * error or rejected. Each test opens one document first, so it gets docId 1, and every later
 * request relies on that id. The cases cover a real file's metadata, outline and text, a
 * hand-written signed file, closed documents and bad page indices, and rotations read only on
 * request.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "testing/invoke.h"

namespace tavorin::backend {
namespace {

using testing::TestBackend;

std::string fixture(std::string_view name) { return fmt::format("{}/pdf/{}", TAVORIN_FIXTURES_DIR, name); }

std::string open_args(const std::string& path) { return fmt::format(R"({{"path":"{}"}})", path); }

TEST(DocumentQueries, MetaOutlineAndSignaturesOfARealDocument) {
  TestBackend backend;
  // An assertion rather than an expectation, since every request below assumes docId 1 exists.
  ASSERT_TRUE(backend.run("open_document", open_args(fixture("pdflatex-outline.pdf"))).starts_with("ok: "));
  EXPECT_EQ(backend.run("document_meta", R"({"docId":1})"),
            R"(ok: {"title":"","author":"","subject":"","keywords":"","creator":"LaTeX with hyperref",)"
            R"("producer":"pdfTeX-1.40.23","created":"D:20220406201541+02'00'",)"
            R"("modified":"D:20220406201541+02'00'","version":"1.5"})");
  // Only the start of the outline and text answers is compared, as the full answers are long.
  const std::string outline = backend.run("document_outline", R"({"docId":1})");
  EXPECT_TRUE(
      outline.starts_with(R"(ok: [{"title":"Foo","page":1,"depth":0},{"title":"Bar","page":1,"depth":0},)"))
      << outline;
  EXPECT_EQ(backend.run("document_signatures", R"({"docId":1})"), "ok: []");
  // The null after the first glyph of the second piece is a glyph written without a span.
  EXPECT_TRUE(
      backend.run("page_text", R"({"docId":1,"page":0})")
          .starts_with(
              R"(ok: [{"x":125.69147,"y":705.9712,"width":61.5739,"height":10.171509,"text":"Contents",)"
              R"("glyphs":[[125.69147,135.5473],[136.89584,144.0546],[145.11623,153.1214],[153.3366,158.4008],)"
              R"([159.74934,166.20514],[167.26675,175.27194],[175.48712,180.55133],[182.0003,187.26537]]},)"
              R"({"x":125.64883,"y":684.16125,"width":342.28503,"height":6.824402,"text":"1 Foo 2",)"
              R"("glyphs":[[125.64883,129.72353],null,)"));
}

// A signed document written by hand; the engine rebuilds its cross-reference.
TEST(DocumentQueries, SignaturesWithoutAReasonAnswerNull) {
  // The pid in the name keeps concurrent runs from writing the same file.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / fmt::format("tavorin-signed-{}.pdf", ::getpid());
  {
    // The inner scope closes the stream, so the file is complete before it is opened.
    std::ofstream out(path, std::ios::binary);
    // Object 5 has no /Reason, so the first signature must answer reason null; the trailer has no
    // cross-reference table.
    out << "%PDF-1.7\n"
           "1 0 obj << /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 6 0 R] /SigFlags 3 >> >> "
           "endobj\n"
           "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
           "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >> endobj\n"
           "4 0 obj << /FT /Sig /T (a) /V 5 0 R >> endobj\n"
           "5 0 obj << /Type /Sig /M (D:20240101000000Z) >> endobj\n"
           "6 0 obj << /FT /Sig /T (b) /V 7 0 R >> endobj\n"
           "7 0 obj << /Type /Sig /Reason (Approved) /M (D:20240202000000+03'00') >> endobj\n"
           "trailer << /Root 1 0 R >>\n%%EOF\n";
  }
  TestBackend backend;
  ASSERT_TRUE(backend.run("open_document", open_args(path.string())).starts_with("ok: "));
  // The file is deleted once opened, and the queries below still answer from the open document.
  std::filesystem::remove(path);
  EXPECT_EQ(backend.run("document_signatures", R"({"docId":1})"),
            R"(ok: [{"reason":null,"signedAt":"D:20240101000000Z"},)"
            R"({"reason":"Approved","signedAt":"D:20240202000000+03'00'"}])");
  EXPECT_EQ(backend.run("document_meta", R"({"docId":1})"),
            R"(ok: {"title":"","author":"","subject":"","keywords":"","creator":"","producer":"",)"
            R"("created":"","modified":"","version":"1.7"})");
  // No outline and a page without content both answer empty arrays, not errors.
  EXPECT_EQ(backend.run("document_outline", R"({"docId":1})"), "ok: []");
  EXPECT_EQ(backend.run("page_text", R"({"docId":1,"page":0})"), "ok: []");
}

TEST(DocumentQueries, ClosedDocumentsAndMissingPages) {
  TestBackend backend;
  ASSERT_TRUE(backend.run("open_document", open_args(fixture("pdflatex-4-pages.pdf"))).starts_with("ok: "));
  // Indices are zero-based while the message counts from one: index 4 of a four-page file is
  // reported as page 5.
  EXPECT_EQ(backend.run("page_text", R"({"docId":1,"page":4})"),
            R"x(error: {"code":"no_such_page","message":"страница 5 не существует (в документе 4)"})x");
  // A negative page never reaches the handler; argument decoding refuses it, so the answer is
  // rejected rather than error.
  EXPECT_EQ(
      backend.run("page_text", R"({"docId":1,"page":-1})"),
      "rejected: invalid args `page` for command `page_text`: invalid value: integer `-1`, expected u32");
  EXPECT_EQ(backend.run("close_document", R"({"docId":1})"), "ok: true");
  // After closing, every query on that id answers this same unsupported error, and so does an id
  // never opened (7).
  const std::string closed = R"(error: {"code":"unsupported","message":"документ 1 уже закрыт"})";
  for (const char* command : {"document_meta", "document_outline", "document_signatures"}) {
    EXPECT_EQ(backend.run(command, R"({"docId":1})"), closed) << command;
  }
  EXPECT_EQ(backend.run("page_text", R"({"docId":1,"page":0})"), closed);
  EXPECT_EQ(backend.run("document_meta", R"({"docId":7})"),
            R"(error: {"code":"unsupported","message":"документ 7 уже закрыт"})");
}

TEST(DocumentQueries, RotationsAreNullAtOpeningAndReadWhenAsked) {
  TestBackend backend;
  const std::string turned = fixture("habibi-rotated.pdf");
  const std::string opened = backend.run("open_document", open_args(turned));
  ASSERT_TRUE(opened.starts_with("ok: ")) << opened;
  // Opening reads no rotation, so every page shows null and none shows 0.
  EXPECT_NE(opened.find(R"("rotationDeg":null)"), std::string::npos) << opened;
  EXPECT_EQ(opened.find(R"("rotationDeg":0)"), std::string::npos) << opened;
  // The fixture's pages carry /Rotate 90, 180, 270 and 360.
  EXPECT_EQ(backend.run("page_rotations", R"({"docId":1,"pages":[3,2,1,0,2]})"), "ok: [0,270,180,90,270]");
  // An empty list is valid and answers an empty array.
  EXPECT_EQ(backend.run("page_rotations", R"({"docId":1,"pages":[]})"), "ok: []");
  // One bad index fails the whole request even though page 0 exists.
  EXPECT_EQ(backend.run("page_rotations", R"({"docId":1,"pages":[0,9]})"),
            R"x(error: {"code":"no_such_page","message":"страница 10 не существует (в документе 4)"})x");
  // A scalar where a list is expected fails in decoding, before the handler runs.
  EXPECT_EQ(
      backend.run("page_rotations", R"({"docId":1,"pages":0})"),
      "rejected: invalid args `pages` for command `page_rotations`: invalid type: integer `0`, expected a "
      "sequence");
}

}  // namespace
}  // namespace tavorin::backend
