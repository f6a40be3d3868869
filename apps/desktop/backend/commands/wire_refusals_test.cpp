// The refusals of the page's wire fixture (tests/fixtures/wire/wire-fixture.json,
// written from src/engine/wireFixture.ts): each request, sent as the page
// sends it through the command handler the window and the headless runner
// share, is refused with its exact answer, and an open document is left
// as it was.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "json/json_reader.h"
#include "testing/invoke.h"
#include "testing/test_support.h"

namespace tavorin::backend {
namespace {

// Replaces every occurrence of `from`, resuming the search after the inserted text, so text
// brought in by `to` is never searched again; replacing "\"$doc\"" by 1 in {"docId": "$doc"} gives
// {"docId": 1}.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Each element of the fixture's refusals array carries a name, a cmd, args as a JSON text held
// inside a string, and refusal, the exact answer expected.
TEST(WireRefusals, EveryMalformedRequestIsRefusedWithItsExactAnswer) {
  std::ifstream in(std::string(TAVORIN_FIXTURES_DIR) + "/wire/wire-fixture.json");
  std::stringstream text;
  text << in.rdbuf();
  auto fixture = json::read_json(text.str());
  ASSERT_TRUE(fixture.has_value()) << fixture.error();
  const json::JsonValue* refusals = fixture->find("refusals");
  ASSERT_TRUE(refusals && refusals->kind() == json::JsonKind::Array);

  testing::TestBackend backend;
  const std::string path = std::string(TAVORIN_FIXTURES_DIR) + "/pdf/pdflatex-4-pages.pdf";
  // The fixture's "$doc" placeholders are replaced by the number 1, so this open must come first
  // and be answered with docId 1.
  ASSERT_TRUE(backend.run("open_document", R"({"path": ")" + path + R"("})").starts_with("ok: {\"docId\":1"));
  // Page 0's object list before any refusal is sent; it is compared again at the end to show that
  // no refusal changed the document.
  const std::string objects_before = backend.run("list_objects", R"({"docId": 1, "page": 0})");

  std::set<std::string> commands;
  for (const json::JsonValue& refusal : refusals->elements()) {
    const std::string name = refusal.find("name")->as_string();
    const std::string& command = refusal.find("cmd")->as_string();
    const std::string args = replace_all(refusal.find("args")->as_string(), R"("$doc")", "1");
    // The whole answer text is compared, so any change of code or wording fails, and the streamed
    // name tells which refusal it was.
    EXPECT_EQ(backend.run(command, args), refusal.find("refusal")->as_string()) << name;
    commands.insert(command);
  }
  // The fixture must refuse exactly these three commands; a refusal added for any other command
  // fails here until this set is updated with it.
  EXPECT_EQ(commands, (std::set<std::string>{"apply_plan", "edit_object", "edit_objects"}));
  EXPECT_EQ(backend.run("list_objects", R"({"docId": 1, "page": 0})"), objects_before);
}

// What a person asks that cannot be done is refused in the system's own
// words, as "unsupported" (or the page that is not there, counted from 1),
// never as a damaged file or the engine's failure; the document is left as
// it was and nothing is written.
TEST(WireRefusals, RefusalsOfWhatWasAskedAreWordedAsSuch) {
  testing::TestBackend backend;
  tavorin::testing::TempDir dir;
  const std::string path = std::string(TAVORIN_FIXTURES_DIR) + "/pdf/pdflatex-4-pages.pdf";
  ASSERT_TRUE(backend.run("open_document", R"({"path": ")" + path + R"("})").starts_with("ok: {\"docId\":1"));
  const std::string objects_before = backend.run("list_objects", R"({"docId": 1, "page": 0})");
  // Every apply_plan case below targets this path, which must still not exist when they are done.
  const std::string out = (dir / "out.pdf").string();
  // Builds apply_plan arguments with one output page, page 0 of document 1, followed by `members`
  // inside the plan; doubled braces are fmt's escape for literal ones, so plan(", \"fills\":
  // [...]") gives {"plan": {"pages": [...], "fills": [...]}, "path": "<out>"}.
  const auto plan = [&](std::string_view members) {
    return fmt::format(
        R"({{"plan": {{"pages": [{{"source": 1, "pageIndex": 0, "rotationDeg": 0}}]{}}}, "path": "{}"}})",
        members, out);
  };
  // The font travels as the page sends it: its name and the font file's bytes, each written as a
  // decimal number in a JSON array.
  std::string font = R"({"name":"DejaVu Sans","bytes":[)";
  const auto bytes = tavorin::testing::read_bytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  for (std::size_t i = 0; i < bytes.size(); ++i) font += (i ? "," : "") + std::to_string(bytes[i]);
  font += "]}";
  // The exact text of a refusal: "error: " followed by a JSON object of code and message.
  const auto refused = [](std::string_view code, std::string_view message) {
    return fmt::format(R"(error: {{"code":"{}","message":"{}"}})", code, message);
  };
  // One refusal: `what` names it when it fails, `command` and `args` are what is sent, and
  // `answer` is the exact text expected.
  const struct Case {
    const char* what;
    const char* command;
    std::string args;
    std::string answer;
  } cases[] = {
      {"a crop larger than the page", "apply_plan",
       plan(
           R"(, "crop": {"left": 0.6, "right": 0.6, "top": 0, "bottom": 0, "byContent": false, "from": 0, "to": 0})"),
       refused("unsupported", "поля обрезки больше самого листа: от страницы ничего не осталось бы")},
      {"page numbers of size 0", "apply_plan",
       plan(R"(, "numbering": {"place": "bottomCenter", "format": "{n}", "start": 1, "from": 0, "to": 0, )"
            R"("sizePt": 0, "marginPt": 24, "color": [0, 0, 0]})"),
       refused("unsupported", "кегль номера должен быть больше нуля")},
      {"a drawing on a page past the end", "apply_plan",
       plan(
           R"(, "inks": [{"page": 1, "strokes": [[[0.1, 0.1], [0.2, 0.2]]], "color": [0, 0, 0], "width": 1}])"),
       refused("no_such_page", "страница 2 не существует (в документе 1)")},
      {"a drawing of a negative width", "apply_plan",
       plan(
           R"(, "inks": [{"page": 0, "strokes": [[[0.1, 0.1], [0.2, 0.2]]], "color": [0, 0, 0], "width": -1}])"),
       refused("unsupported", "толщина линии должна быть конечным числом не меньше нуля")},
      {"a callout on a page past the end", "apply_plan",
       plan(R"(, "callouts": [{"page": 3, "x": 0.1, "y": 0.1, "width": 0.2, "height": 0.1, "tip": null, )"
            R"("color": [0, 0, 0], "contents": "см."}])"),
       refused("no_such_page", "страница 4 не существует (в документе 1)")},
      {"a field the document does not have", "apply_plan",
       plan(R"(, "fills": [{"name": "нет", "value": "x"}])"),
       refused("unsupported", "в документе нет поля «нет»")},
      {"a page of a closed document", "apply_plan",
       fmt::format(
           R"({{"plan": {{"pages": [{{"source": 9, "pageIndex": 0, "rotationDeg": 0}}]}}, "path": "{}"}})",
           out),
       refused("unsupported", "документ 9 уже закрыт")},
      {"a move of 1e30", "edit_object",
       R"({"docId": 1, "page": 0, "object": 0, "op": {"kind": "move", "dx": 1e30, "dy": 0}})",
       refused("unsupported", "недопустимое число: dx = 1e+30")},
      {"letters the font lacks", "add_text",
       fmt::format(
           R"({{"docId": 1, "pageIndex": 0, "text": "漢字", "font": {}, "sizePt": 12, "x": 72, "y": 72, )"
           R"("color": [0, 0, 0]}})",
           font),
       refused("unsupported", "в шрифте «DejaVu Sans» нет знаков: 漢字")},
      {"a type size of 0", "add_text",
       fmt::format(R"({{"docId": 1, "pageIndex": 0, "text": "a", "font": {}, "sizePt": 0, "x": 72, "y": 72, )"
                   R"("color": [0, 0, 0]}})",
                   font),
       refused("unsupported", "кегль должен быть больше нуля")},
      {"a page past the end of an open document", "list_objects", R"({"docId": 1, "page": 4})",
       refused("no_such_page", "страница 5 не существует (в документе 4)")},
      {"a closed document", "list_objects", R"({"docId": 7, "page": 0})",
       refused("unsupported", "документ 7 уже закрыт")},
  };
  // In the no_such_page answers the page index is counted from 1 and followed by the number of
  // pages: index 1 or 3 of a plan with one output page shows as 2 or 4 with 1, and list_objects
  // index 4 of the four-page file as 5 with 4. Documents 9 and 7 were never opened and are
  // answered as closed.
  for (const Case& c : cases) EXPECT_EQ(backend.run(c.command, c.args), c.answer) << c.what;
  // None of the refused plans may have written its output file.
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_EQ(backend.run("list_objects", R"({"docId": 1, "page": 0})"), objects_before);
}

}  // namespace
}  // namespace tavorin::backend
