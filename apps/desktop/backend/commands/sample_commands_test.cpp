/*
 * Tests the open_sample and open_blank commands through a test backend, comparing each answer's
 * text with the expected JSON and then looking in the registry at what was kept. The fixture
 * points TMPDIR at a folder the test owns, so the sample file lands there. Pointing TMPDIR at a
 * plain file instead makes the sample's folder impossible to create. Documents get ids counted
 * from 1 in the order they are registered, so every test starts with an empty registry.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sample/blank_document.h"
#include "testing/invoke.h"
#include "testing/scoped_env.h"
#include "testing/test_support.h"

namespace tavorin::backend {
namespace {

namespace fs = std::filesystem;

// Builds the tail of the expected info JSON for a single page with no rotation and no form. Width
// and height come in as text so the exact decimal form, such as "595.0", can be compared.
std::string first_page(std::string_view width, std::string_view height) {
  return fmt::format(
      R"("pages":[{{"index":0,"widthPt":{},"heightPt":{},"rotationDeg":null}}],"hasForm":false)", width,
      height);
}

// Keeps the sample's temporary folder inside a folder of the test's own.
class SampleCommands : public ::testing::Test {
 protected:
  // Members are built in declaration order, so this folder exists before TMPDIR is set from it,
  // and TMPDIR is set before the backend is built.
  tavorin::testing::TempDir temp_;
  testing::ScopedEnv tmpdir_{"TMPDIR", temp_.path().string()};
  testing::TestBackend backend;
};

TEST_F(SampleCommands, OpenBlankAnswersTheDocumentInfo) {
  struct Case {
    std::string_view args;
    float width, height;  // the page the blank document gets
    std::string_view width_json, height_json;
  };
  // Only a width and a height given together replace the 595×842 default; a lone width or a null
  // height falls back to it. The last row asks for 1×20000 and gets a 3×14400 page.
  const Case cases[] = {
      {R"({})", 595, 842, "595.0", "842.0"},
      {R"({"width":300})", 595, 842, "595.0", "842.0"},
      {R"({"width":300,"height":null})", 595, 842, "595.0", "842.0"},
      {R"({"width":300,"height":400})", 300, 400, "300.0", "400.0"},
      {R"({"width":1,"height":20000})", 3, 14400, "3.0", "14400.0"},
  };
  // Each successful open registers a new document, so the five cases get ids 1 to 5 in order.
  std::uint32_t id = 0;
  for (const auto& c : cases) {
    // The expected byte length comes from building the same blank document, using the page size
    // the answer reports.
    const std::size_t byte_len = pdf::blank_document(c.width, c.height).size();
    EXPECT_EQ(
        backend.run("open_blank", c.args),
        fmt::format(R"(ok: {{"docId":{},"info":{{"label":"Новый.pdf","byteLen":{},"pageCount":1,{}}}}})",
                    ++id, byte_len, first_page(c.width_json, c.height_json)))
        << c.args;
  }
  // Document 1 is the first case's blank page: it has no path, its source name is the fixed label,
  // and its loaded length equals the bytes held in memory.
  auto registry = backend.state.registry.lock();
  auto document = registry->get_document(1);
  ASSERT_TRUE(document.has_value());
  EXPECT_FALSE((*document)->path().has_value());
  EXPECT_EQ((*document)->source().name, "Новый.pdf");
  EXPECT_EQ((*document)->loaded().byte_len(), (*document)->source().data.size());
}

// A width that is not a number is refused while the arguments are decoded, before open_blank runs,
// so nothing is registered.
TEST_F(SampleCommands, OpenBlankRefusesAWrongArgumentType) {
  const std::string answer = backend.run("open_blank", R"({"width":"wide","height":400})");
  EXPECT_EQ(answer.rfind("rejected: invalid args `width` for command `open_blank`", 0), 0u) << answer;
  EXPECT_EQ(backend.state.registry.lock()->size(), 0u);
}

// Each call writes the sample again and registers a separate document, yet both share one path.
// That path sits one folder below TMPDIR, and its size on disk matches the loaded length.
TEST_F(SampleCommands, OpenSampleTwiceGivesTwoDocumentsOfOneFile) {
  const std::string first = backend.run("open_sample");
  const std::string second = backend.run("open_sample");
  ASSERT_EQ(first.rfind(R"(ok: {"docId":1,"info":{"label":"Tavorin-пример.pdf","byteLen":)", 0), 0u) << first;
  ASSERT_EQ(second.rfind(R"(ok: {"docId":2,"info":{"label":"Tavorin-пример.pdf","byteLen":)", 0), 0u)
      << second;
  EXPECT_NE(first.find(R"("pageCount":100,)"), std::string::npos);

  auto registry = backend.state.registry.lock();
  const auto one = registry->get_document(1).value();
  const auto two = registry->get_document(2).value();
  ASSERT_TRUE(one->path().has_value());
  EXPECT_EQ(one->path(), two->path());
  const fs::path path = *one->path();
  EXPECT_EQ(path.filename(), "Tavorin-пример.pdf");
  EXPECT_EQ(path.parent_path().parent_path(), temp_.path());
  EXPECT_EQ(one->loaded().byte_len(), fs::file_size(path));
}

// A regular file used as TMPDIR makes the folder step fail. The answer carries the io code, and no
// document is registered.
TEST_F(SampleCommands, OpenSampleReportsAnUnwritableFolder) {
  std::ofstream(temp_ / "file") << "x";
  testing::ScopedEnv file_as_folder("TMPDIR", (temp_ / "file").string());
  const std::string answer = backend.run("open_sample");
  EXPECT_EQ(answer.rfind(R"(error: {"code":"io","message":"не удалось открыть файл: )", 0), 0u) << answer;
  EXPECT_EQ(backend.state.registry.lock()->size(), 0u);
}

}  // namespace
}  // namespace tavorin::backend
