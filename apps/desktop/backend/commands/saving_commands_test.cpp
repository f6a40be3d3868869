/*
 * Tests apply_plan and form_fields through the test backend against PDF fixtures. Each
 * SavingCommands test begins with a four-page fixture open as document 1 and a fresh output
 * folder. Plans are written as compact JSON, where each page entry starts with a source document
 * id and a zero-based page index. Failed saves must leave an existing output file untouched and
 * leave no file ending in ".tavorin-tmp" behind.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/invoke.h"
#include "testing/test_support.h"

namespace tavorin::backend {
namespace {

namespace fs = std::filesystem;
using testing::TestBackend;

// TAVORIN_FIXTURES_DIR comes from the build and names the fixtures root.
const std::string kFixtures = std::string(TAVORIN_FIXTURES_DIR) + "/pdf/";

using tavorin::testing::read_file;
using tavorin::testing::write_file;

// A null password opens the file as having no password.
std::string open_args(const std::string& name) {
  return fmt::format(R"({{"path": "{}{}", "password": null}})", kFixtures, name);
}

std::string plan_args(std::string_view plan, const fs::path& path) {
  return fmt::format(R"({{"plan": {}, "path": "{}"}})", plan, path.string());
}

class SavingCommands : public ::testing::Test {
 protected:
  // The plans below name document 1, so this open must get that id.
  void SetUp() override {
    ASSERT_TRUE(
        backend_.run("open_document", open_args("pdflatex-4-pages.pdf")).starts_with("ok: {\"docId\":1"));
  }
  TestBackend backend_;
  tavorin::testing::TempDir dir_;
};

// The answer gives the path, the size actually on disk and the plan's page count. Reopening the
// output confirms its three pages.
TEST_F(SavingCommands, ApplyPlanAnswersPathSizeAndPageCount) {
  const fs::path out = dir_ / "out.pdf";
  const std::string answer =
      backend_.run("apply_plan", plan_args(R"({"pages": [[1, 0, 0], [1, 1, 90], [1, 3, 0]]})", out));
  EXPECT_EQ(answer, fmt::format(R"(ok: {{"path":"{}","byteLen":{},"pageCount":3}})", out.string(),
                                fs::file_size(out)));
  EXPECT_TRUE(backend_.run("open_document", fmt::format(R"({{"path": "{}"}})", out.string()))
                  .find("\"pageCount\":3") != std::string::npos);
}

// Placing the form page twice makes the second copy's field names collide with the first. The
// answer then lists each rename as a from/to pair; the exact names are not checked.
TEST_F(SavingCommands, ApplyPlanTellsTheFieldsItRenamed) {
  // The same form twice: the second copy's fields get names of their own.
  ASSERT_TRUE(backend_.run("open_document", open_args("pdflatex-forms.pdf")).starts_with("ok: {\"docId\":2"));
  const fs::path out = dir_ / "twice.pdf";
  const std::string answer =
      backend_.run("apply_plan", plan_args(R"({"pages": [[2, 0, 0], [2, 0, 0]]})", out));
  const std::string told =
      fmt::format(R"(ok: {{"path":"{}","byteLen":{},"pageCount":2,"renamedFields":[{{"from":")", out.string(),
                  fs::file_size(out));
  EXPECT_TRUE(answer.starts_with(told)) << answer;
  EXPECT_NE(answer.find(R"(","to":")"), std::string::npos) << answer;
}

// Covers decoding errors, a closed document 7, an unknown signature 7, a markup aimed at a second
// output page when the plan has one, page index 4 of a four-page document reported as page 5, and
// an empty page list. After each, the old file still reads "old".
TEST_F(SavingCommands, ApplyPlanFaults) {
  const fs::path out = dir_ / "out.pdf";
  write_file(out, "old");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {plan_args(R"({"stamps": []})", out),
       "rejected: invalid args `plan` for command `apply_plan`: missing field `pages`"},
      {plan_args(R"({"pages": [[1, 0, 0]], "stamps": null})", out),
       "rejected: invalid args `plan` for command `apply_plan`: invalid type: null, expected a sequence"},
      {R"({"plan": {"pages": [[1, 0, 0]]}})",
       "rejected: invalid args `path` for command `apply_plan`: command apply_plan missing required key "
       "path"},
      {plan_args(R"({"pages": [[7, 0, 0]]})", out),
       R"(error: {"code":"unsupported","message":"документ 7 уже закрыт"})"},
      {plan_args(R"({"pages": [[1, 0, 0]], "stamps": [[7, 0, 0, 0, 0.2, 0, 1]]})", out),
       R"(error: {"code":"unsupported","message":"подпись 7 не найдена в библиотеке"})"},
      {plan_args(R"({"pages": [[1, 0, 0]], "markups": [["cover", 1, 0, 0, 1, 1, [0, 0, 0], 1]]})", out),
       R"x(error: {"code":"no_such_page","message":"страница 2 не существует (в документе 1)"})x"},
      {plan_args(R"({"pages": [[1, 4, 0]]})", out),
       R"x(error: {"code":"no_such_page","message":"страница 5 не существует (в документе 4)"})x"},
      {plan_args(R"({"pages": []})", out),
       R"(error: {"code":"unsupported","message":"план пустой: в документе не осталось ни одной страницы"})"},
  };
  for (const auto& [args, answer] : cases) {
    EXPECT_EQ(backend_.run("apply_plan", args), answer) << args;
    EXPECT_EQ(read_file(out), "old");
  }
  // A path in a missing folder and a path that is a folder both fail with io. The loop after them
  // checks that no temporary file is left.
  EXPECT_TRUE(backend_.run("apply_plan", plan_args(R"({"pages": [[1, 0, 0]]})", dir_ / "no" / "out.pdf"))
                  .starts_with(R"(error: {"code":"io")"));
  EXPECT_TRUE(backend_.run("apply_plan", plan_args(R"({"pages": [[1, 0, 0]]})", dir_.path()))
                  .starts_with(R"(error: {"code":"io")"));
  for (const auto& entry : fs::directory_iterator(dir_.path())) {
    EXPECT_FALSE(entry.path().string().ends_with(".tavorin-tmp")) << entry.path();
  }
}

// Fields come in widget order with their rectangles. A push button has a null value, and only the
// checkbox has an export value.
TEST(FormFieldsCommand, ListsEveryWidget) {
  TestBackend backend;
  ASSERT_TRUE(backend.run("open_document", open_args("pdflatex-forms.pdf")).starts_with("ok: "));
  EXPECT_EQ(
      backend.run("form_fields", R"({"docId": 1})"),
      R"(ok: [{"name":"Name","required":false,"kind":"text","page":0,"x":182.198,"y":650.66,"width":87.03201,)"
      R"("height":17.533997,"value":"","options":[],"readOnly":false,"multiline":false,"exportValue":null},)"
      R"({"name":"Check","required":false,"kind":"checkbox","page":0,"x":183.582,"y":623.163,"width":11.955002,)"
      R"("height":17.533997,"value":"","options":[],"readOnly":false,"multiline":false,)"
      R"("exportValue":"Yes"},)"
      R"({"name":"Submit","required":false,"kind":"pushButton","page":0,"x":153.694,"y":598.703,"width":35.541,)"
      R"("height":14.497009,"value":null,"options":[],"readOnly":false,"multiline":false,)"
      R"("exportValue":null}])");
  // A document without a form lists no fields, an id that was never opened is reported as closed,
  // and a missing docId is rejected before the command runs.
  ASSERT_TRUE(backend.run("open_document", open_args("minimal-document.pdf")).starts_with("ok: "));
  EXPECT_EQ(backend.run("form_fields", R"({"docId": 2})"), "ok: []");
  EXPECT_EQ(backend.run("form_fields", R"({"docId": 3})"),
            R"(error: {"code":"unsupported","message":"документ 3 уже закрыт"})");
  EXPECT_EQ(backend.run("form_fields", "{}"),
            "rejected: invalid args `docId` for command `form_fields`: command form_fields missing required "
            "key docId");
}

}  // namespace
}  // namespace tavorin::backend
