/*
 * Tests the object commands through the test backend by sending JSON command strings and comparing
 * the text answers, which begin with "ok: ", "error: " or "rejected: ". Each test opens a
 * generated PDF as document 1 through the fixture's open. The fixture's edited reads the
 * document's edited flag under the registry lock, and its edit wraps one op in an edit_object
 * request for page 0. The tests cover detailed and brief records, single and group edits, the
 * decoding failures that leave the document unmarked, and redaction_blocked on a picture drawn
 * through a scaled form.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "testing/invoke.h"
#include "testing/test_support.h"

namespace tavorin::backend {
namespace {

using tavorin::testing::extra_object_id;
using tavorin::testing::make_pdf;
using tavorin::testing::make_stream;
using tavorin::testing::mixed_objects_pdf;
using tavorin::testing::TestPage;

const std::string kMalformed = "файл повреждён или не является PDF: ";

// A picture inside a form drawn three times larger at (100, 100): a cover
// leaves what of it reaches past the cover in the file.
std::string scaled_form_page() {
  // Worked through: the form maps the picture's unit square to (10..40, 10..20) with "30 0 0 10 10
  // 10 cm", and the page's "3 0 0 3 100 100 cm" then maps it to (130..220, 130..160). The
  // redaction test below relies on that box.
  TestPage page{.content = "q 3 0 0 3 100 100 cm /Fm0 Do Q\n",
                .resources = fmt::format("/XObject << /Fm0 {} 0 R >>", extra_object_id(1, 0))};
  // The page reaches the form through extra_object_id(1, 0), and the form reaches the picture
  // through extra_object_id(1, 1). The order of the two streams passed here must keep those
  // references pointing at the right objects.
  return make_pdf({page},
                  {make_stream(fmt::format("/Type /XObject /Subtype /Form /BBox [0 0 200 200] "
                                           "/Resources << /XObject << /Im0 {} 0 R >> >>",
                                           extra_object_id(1, 1)),
                               "q 30 0 0 10 10 10 cm /Im0 Do Q\n0 0 0 rg 150 150 5 5 re f"),
                   // Run-length coded: a picture the save cannot cut.
                   make_stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                               "/BitsPerComponent 8 /Filter /RunLengthDecode",
                               std::string("\x00\x00\x80", 3))});
}

class ObjectCommands : public ::testing::Test {
 protected:
  // Opens the bytes as document 1.
  void open(const std::string& pdf) {
    // Every open writes to the same page.pdf in the test's temporary folder, so a second open in
    // one test replaces the bytes on disk.
    const auto path = dir_ / "page.pdf";
    tavorin::testing::write_file(path, pdf);
    // A failed ASSERT inside this helper returns only from open, not from the test. The test body
    // still runs after it.
    ASSERT_TRUE(backend_.run("open_document", fmt::format(R"({{"path":"{}"}})", path.string()))
                    .starts_with("ok: {\"docId\":1"));
  }

  bool edited() {
    // The registry stays locked until edited returns. get_document(1) is dereferenced without a
    // check, so document 1 must be open when this is called.
    auto registry = backend_.state.registry.lock();
    return (*registry->get_document(1))->edited();
  }

  std::string edit(std::string_view op, int object = 1) {
    // The op text is spliced in unparsed, so callers can pass the object form, the array form or
    // deliberately bad JSON. object defaults to 1, the path object in mixed_objects_pdf.
    return backend_.run("edit_object",
                        fmt::format(R"({{"docId":1,"page":0,"object":{},"op":{}}})", object, op));
  }

  tavorin::testing::TempDir dir_;
  testing::TestBackend backend_;
};

TEST_F(ObjectCommands, ListObjectsWritesDetailedRecords) {
  // Detailed records carry the per-kind extras: text, font size and font for the text object, and
  // fill, stroke and stroke width for the path.
  open(mixed_objects_pdf());
  const std::string answer = backend_.run("list_objects", R"({"docId":1,"page":0})");
  EXPECT_TRUE(answer.starts_with(R"(ok: [{"index":0,"kind":"text","x":)")) << answer;
  EXPECT_NE(answer.find(R"("text":"Hello","fontSize":24.0,"font":"Helvetica")"), std::string::npos) << answer;
  EXPECT_NE(answer.find(R"({"index":1,"kind":"path","x":100.0,"y":100.0,"width":200.0,"height":50.0,)"
                        R"("fill":{"color":[0,0,255],"alpha":255},)"),
            std::string::npos)
      << answer;
  EXPECT_NE(answer.find(R"("stroke":{"color":[255,0,0],"alpha":255},"strokeWidth":4.0})"), std::string::npos)
      << answer;
  EXPECT_NE(answer.find(R"({"index":3,"kind":"image","x":300.0,"y":500.0,"width":40.0,"height":30.0)"),
            std::string::npos)
      << answer;
  // null asks for detailed records too.
  EXPECT_EQ(backend_.run("list_objects", R"({"docId":1,"page":0,"brief":null})"), answer);
}

TEST_F(ObjectCommands, BriefRecordsCarryOnlyKindAndBox) {
  open(mixed_objects_pdf());
  // Brief records stop after the box: the path record closes right after "height", with no text or
  // paint fields.
  const std::string answer = backend_.run("list_objects", R"({"docId":1,"page":0,"brief":true})");
  EXPECT_EQ(answer.find("\"text\":"), std::string::npos);
  EXPECT_EQ(answer.find("\"fill\""), std::string::npos);
  EXPECT_NE(answer.find(R"({"index":1,"kind":"path","x":100.0,"y":100.0,"width":200.0,"height":50.0})"),
            std::string::npos)
      << answer;
  // brief must be a real boolean. The integer 1 is refused by the decoder, not read as true.
  EXPECT_EQ(backend_.run("list_objects", R"({"docId":1,"page":0,"brief":1})"),
            "rejected: invalid args `brief` for command `list_objects`: invalid type: integer `1`, expected "
            "a boolean");
}

TEST_F(ObjectCommands, ObjectInfoAnswersARecordNullOrNoSuchPage) {
  open(mixed_objects_pdf());
  EXPECT_TRUE(backend_.run("object_info", R"({"docId":1,"page":0,"index":1})")
                  .starts_with(R"(ok: {"index":1,"kind":"path")"));
  // An index past the page's last object answers ok with null rather than an error. A missing page
  // is an error, and its message shows the page one-based: index 1 appears as page 2.
  EXPECT_EQ(backend_.run("object_info", R"({"docId":1,"page":0,"index":4})"), "ok: null");
  EXPECT_EQ(backend_.run("object_info", R"({"docId":1,"page":1,"index":0})"),
            R"j(error: {"code":"no_such_page","message":"страница 2 не существует (в документе 1)"})j");
  // A document id that was never opened gets the same closed-document error as one that was
  // closed.
  EXPECT_EQ(backend_.run("list_objects", R"({"docId":7,"page":0})"),
            R"(error: {"code":"unsupported","message":"документ 7 уже закрыт"})");
}

TEST_F(ObjectCommands, MoveIsSeenByTheNextRecord) {
  open(mixed_objects_pdf());
  // The unknown member "note" is ignored. Moving by (5, -2.5) takes the path from (100, 100) to
  // (105, 97.5), and the next record sees it.
  EXPECT_EQ(edit(R"({"kind":"move","dx":5,"dy":-2.5,"note":"ignored"})"), "ok: null");
  EXPECT_TRUE(edited());
  EXPECT_TRUE(backend_.run("object_info", R"({"docId":1,"page":0,"index":1})")
                  .starts_with(R"(ok: {"index":1,"kind":"path","x":105.0,"y":97.5,)"));
  // With "dx" given twice, the last value wins. dx = -5 and dy = 2.5 bring the path from (105,
  // 97.5) back to (100, 100).
  EXPECT_EQ(edit(R"({"kind":"move","dx":1,"dx":-5,"dy":2.5})"), "ok: null");
  EXPECT_TRUE(backend_.run("object_info", R"({"docId":1,"page":0,"index":1})")
                  .starts_with(R"(ok: {"index":1,"kind":"path","x":100.0,"y":100.0,)"));
}

TEST_F(ObjectCommands, OpsThatDoNotDecodeAreRejectedAndMarkNothing) {
  open(mixed_objects_pdf());
  // Each of these ops fails while decoding: a missing dy, a variant name in the wrong case, an
  // alpha above 255, and a two-component color. None of them reaches the document, which the final
  // check confirms.
  EXPECT_EQ(edit(R"({"kind":"move","dx":5})"),
            "rejected: invalid args `op` for command `edit_object`: missing field `dy`");
  EXPECT_EQ(edit(R"({"kind":"Move","dx":5,"dy":1})"),
            "rejected: invalid args `op` for command `edit_object`: unknown variant `Move`, expected one of "
            "`move`, `setFill`, `setStroke`, `resize`, `setText`, `setHidden`");
  EXPECT_TRUE(edit(R"({"kind":"setFill","color":[255,0,0],"alpha":300})").starts_with("rejected: "));
  EXPECT_TRUE(edit(R"({"kind":"setFill","color":[255,0],"alpha":3})").starts_with("rejected: "));
  EXPECT_FALSE(edited());
}

TEST_F(ObjectCommands, AGroupEditIsOneCommandThatFailsWhole) {
  open(mixed_objects_pdf());
  const auto group = [&](std::string_view edits) {
    return backend_.run("edit_objects", fmt::format(R"({{"docId":1,"page":0,"edits":{}}})", edits));
  };
  // An empty group answers ok and does not mark the document edited.
  EXPECT_EQ(group("[]"), "ok: null");
  EXPECT_FALSE(edited());
  // A group may mix both member forms: {"object", "op"} and [object, op], with the op itself in
  // array form. Both moves shift by (5, -2.5): the path goes from (100, 100) to (105, 97.5) and
  // the image from (300, 500) to (305, 497.5).
  EXPECT_EQ(group(R"([{"object":1,"op":{"kind":"move","dx":5,"dy":-2.5}},[3,["move",5,-2.5]]])"), "ok: null");
  EXPECT_TRUE(backend_.run("object_info", R"({"docId":1,"page":0,"index":1})")
                  .starts_with(R"(ok: {"index":1,"kind":"path","x":105.0,"y":97.5,)"));
  EXPECT_TRUE(backend_.run("object_info", R"({"docId":1,"page":0,"index":3})")
                  .starts_with(R"(ok: {"index":3,"kind":"image","x":305.0,"y":497.5,)"));

  // A member that fails takes the members before it back.
  EXPECT_EQ(
      group(R"([{"object":1,"op":{"kind":"move","dx":-5,"dy":2.5}},)"
            R"({"object":2,"op":{"kind":"setText","text":"x"}}])"),
      R"(error: {"code":"unsupported","message":"менять содержимое можно только у текстового объекта"})");
  EXPECT_TRUE(backend_.run("object_info", R"({"docId":1,"page":0,"index":1})")
                  .starts_with(R"(ok: {"index":1,"kind":"path","x":105.0,"y":97.5,)"));

  // Each malformed `edits` value is refused while decoding, and the reason names the first fault
  // found. A negative object index fails as a u32 before any edit runs.
  for (const auto& [edits, reason] : std::vector<std::pair<std::string, std::string>>{
           {R"({"object":1})", "invalid type: map, expected a sequence"},
           {R"([{"object":1}])", "missing field `op`"},
           {R"([{"op":{"kind":"move","dx":1,"dy":1}}])", "missing field `object`"},
           {R"([[1]])", "invalid length 1, expected struct LiveEdit with 2 elements"},
           {R"([{"object":-1,"op":{"kind":"move","dx":1,"dy":1}}])",
            "invalid value: integer `-1`, expected u32"},
       }) {
    EXPECT_EQ(group(edits), "rejected: invalid args `edits` for command `edit_objects`: " + reason) << edits;
  }
}

// Every kind of op is applied and then checked in one listing. The path is resized to 100 × 25
// without moving its corner from (100, 100).
TEST_F(ObjectCommands, EveryKindOfEdit) {
  open(mixed_objects_pdf());
  EXPECT_EQ(edit(R"({"kind":"setFill","color":[255,0,0],"alpha":128})"), "ok: null");
  EXPECT_EQ(edit(R"({"kind":"setStroke","color":[0,0,0],"alpha":255,"width":2})", 2), "ok: null");
  EXPECT_EQ(edit(R"({"kind":"resize","width":100,"height":25})"), "ok: null");
  EXPECT_EQ(edit(R"({"kind":"setText","text":"World"})", 0), "ok: null");
  const std::string records = backend_.run("list_objects", R"({"docId":1,"page":0})");
  EXPECT_NE(records.find(R"("text":"World")"), std::string::npos) << records;
  EXPECT_NE(records.find(R"({"index":1,"kind":"path","x":100.0,"y":100.0,"width":100.0,"height":25.0,)"
                         R"("fill":{"color":[255,0,0],"alpha":128})"),
            std::string::npos)
      << records;
  EXPECT_NE(records.find(R"("stroke":{"color":[0,0,0],"alpha":255},"strokeWidth":2.0})"), std::string::npos)
      << records;

  // The array form hides like the object form; showing returns it to its place.
  EXPECT_EQ(edit(R"(["setHidden",true])", 3), "ok: null");
  EXPECT_TRUE(backend_.run("object_info", R"({"docId":1,"page":0,"index":3})")
                  .starts_with(R"(ok: {"index":3,"kind":"image","x":300.0,"y":100500.0,)"));
  EXPECT_EQ(edit(R"({"kind":"setHidden","hidden":false})", 3), "ok: null");
  EXPECT_TRUE(backend_.run("object_info", R"({"docId":1,"page":0,"index":3})")
                  .starts_with(R"(ok: {"index":3,"kind":"image","x":300.0,"y":500.0,)"));
}

TEST_F(ObjectCommands, FailedEditsAnswerTheirErrorButMarkTheDocument) {
  open(mixed_objects_pdf());
  // Unlike decoding failures, these ops decode and then fail on the document, and the document is
  // marked edited all the same.
  EXPECT_EQ(edit(R"({"kind":"move","dx":1,"dy":1})", 4),
            R"(error: {"code":"unsupported","message":"на странице нет объекта 4"})");
  EXPECT_TRUE(edited());
  EXPECT_EQ(
      edit(R"({"kind":"setText","text":"x"})", 3),
      R"(error: {"code":"unsupported","message":"менять содержимое можно только у текстового объекта"})");
  // A wanted size is no fault of the file: its message alone.
  EXPECT_EQ(edit(R"({"kind":"resize","width":0,"height":10})"),
            R"(error: {"code":"unsupported","message":"размер должен быть больше нуля: width = 0"})");
  // 1e39 is beyond the f32 range, so dx reads as infinite and is refused as not finite.
  EXPECT_EQ(edit(R"({"kind":"move","dx":1e39,"dy":0})"),
            R"(error: {"code":"unsupported","message":"сдвиг должен быть конечным числом"})");
  // Neither the refused resize nor the refused move changed the path's box.
  EXPECT_TRUE(
      backend_.run("object_info", R"({"docId":1,"page":0,"index":1})")
          .starts_with(R"(ok: {"index":1,"kind":"path","x":100.0,"y":100.0,"width":200.0,"height":50.0,)"));
  EXPECT_EQ(backend_.run("close_document", R"({"docId":1})"), "ok: true");
  // Once document 1 is closed, edits answer the closed-document error instead of reaching it.
  EXPECT_EQ(edit(R"({"kind":"move","dx":1,"dy":1})"),
            R"(error: {"code":"unsupported","message":"документ 1 уже закрыт"})");
}

TEST_F(ObjectCommands, RedactionBlockedLooksInsideScaledForms) {
  open(scaled_form_page());
  // The picture is drawn at about (130..220, 130..160) of the 612 x 792 page.
  const auto area = [](float l, float b, float r, float t) {
    return fmt::format(R"({{"docId":1,"page":0,"x":{},"y":{},"width":{},"height":{}}})", l / 612, b / 792,
                       (r - l) / 612, (t - b) / 792);
  };
  // This area overlaps the picture's (130..220, 130..160) in the strip 130..140, so the run-length
  // coded picture blocks the redaction.
  EXPECT_EQ(backend_.run("redaction_blocked", area(150, 120, 250, 140)), "ok: true");
  // This area lies wholly below and left of the picture (its top is 120 < 130), so nothing blocks
  // it.
  EXPECT_EQ(backend_.run("redaction_blocked", area(105, 105, 150, 120)), "ok: false");
  EXPECT_EQ(backend_.run("redaction_blocked", R"({"docId":1,"page":1,"x":0,"y":0,"width":1,"height":1})"),
            R"j(error: {"code":"no_such_page","message":"страница 2 не существует (в документе 1)"})j");
  // Coordinates must be numbers: the string "0" is refused as not an f32.
  EXPECT_EQ(
      backend_.run("redaction_blocked", R"({"docId":1,"page":0,"x":"0","y":0,"width":1,"height":1})"),
      "rejected: invalid args `x` for command `redaction_blocked`: invalid type: string \"0\", expected f32");
}

}  // namespace
}  // namespace tavorin::backend
