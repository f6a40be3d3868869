// The refusals of the page's wire fixture (tests/fixtures/wire/wire-fixture.json,
// written from src/engine/wireFixture.ts): each request, sent as the page
// sends it through the command handler the window and the headless runner
// share, is refused with its exact answer, and an open document is left
// as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "json/json_reader.h"
#include "testing/invoke.h"

namespace tavorin::backend {
namespace {

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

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
  ASSERT_TRUE(backend.run("open_document", R"({"path": ")" + path + R"("})").starts_with("ok: {\"docId\":1"));
  const std::string objects_before = backend.run("list_objects", R"({"docId": 1, "page": 0})");

  std::set<std::string> commands;
  for (const json::JsonValue& refusal : refusals->elements()) {
    const std::string name = refusal.find("name")->as_string();
    const std::string& command = refusal.find("cmd")->as_string();
    const std::string args = replace_all(refusal.find("args")->as_string(), R"("$doc")", "1");
    EXPECT_EQ(backend.run(command, args), refusal.find("refusal")->as_string()) << name;
    commands.insert(command);
  }
  EXPECT_EQ(commands, (std::set<std::string>{"apply_plan", "edit_object", "edit_objects"}));
  EXPECT_EQ(backend.run("list_objects", R"({"docId": 1, "page": 0})"), objects_before);
}

}  // namespace
}  // namespace tavorin::backend
