/*
 * Drives search_text end to end through a TestBackend whose SetUp opens a four-page fixture as
 * document 1. The tests check the exact JSON of a single hit, that the object and array forms of
 * the options agree, and that a limit of zero or a blank query gives an empty list. They also
 * follow the shared page-text cache as documents are searched and closed, check that bad options
 * or limits are rejected with the decoder's message, and check that a closed document answers the
 * registry error whatever the query.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/invoke.h"

namespace tavorin::backend {
namespace {

using testing::TestBackend;

class SearchCommand : public ::testing::Test {
 protected:
  // search() hard-codes docId 1, which holds only because this is the first document a fresh
  // backend opens; the second open in a later test gets 2.
  void SetUp() override {
    const std::string path = fmt::format("{}/pdf/pdflatex-4-pages.pdf", TAVORIN_FIXTURES_DIR);
    ASSERT_TRUE(backend.run("open_document", fmt::format(R"({{"path":"{}"}})", path)).starts_with("ok: "));
  }
  // The values are pasted raw into the JSON, so options and limit must already be JSON text and
  // query must need no escaping.
  std::string search(std::string_view query, std::string_view options, std::string_view limit) {
    return backend.run("search_text", fmt::format(R"({{"docId":1,"query":"{}","options":{},"limit":{}}})",
                                                  query, options, limit));
  }
  TestBackend backend;
};

TEST_F(SearchCommand, HitsInPageOrderWithRectanglesAndContext) {
  // With whole words on, a limit of 1 keeps only the first hit in page order; context is an
  // excerpt around the match, cut with an ellipsis at each end.
  EXPECT_EQ(
      search("the", R"([false,true])", "1"),
      R"(ok: [{"page":0,"x":122.411026,"y":692.4359,"width":14.607285,"height":7.6799927,)"
      R"("context":"… like this gives you information about the selected font, how the letters are writ…"}])");
  // Both forms of the options, and the limit cutting the list.
  EXPECT_EQ(search("the", R"({"wholeWord":true,"matchCase":false,"other":1})", "1"),
            search("the", R"([false,true])", "1"));
  // A limit of zero answers an empty list rather than an error.
  EXPECT_EQ(search("text", R"([false,false])", "0"), "ok: []");
  // A query of spaces only finds nothing.
  EXPECT_EQ(search("  ", R"([false,false])", "5"), "ok: []");
}

TEST_F(SearchCommand, PagesReadAreKeptForTheNextSearchUntilTheDocumentCloses) {
  const std::string first = search("the", R"([false,false])", "1000");
  // One cached entry for each of the fixture's four pages after a search that read them all.
  const std::size_t kept = backend.state.page_texts.lock()->pages();
  EXPECT_EQ(kept, 4u);
  // A repeat search gives the same answer from the cache and adds no entries.
  EXPECT_EQ(search("the", R"([false,false])", "1000"), first);
  EXPECT_EQ(backend.state.page_texts.lock()->pages(), kept);
  // A search cut short by its limit keeps what it read.
  ASSERT_TRUE(backend
                  .run("open_document",
                       fmt::format(R"({{"path":"{}/pdf/pdflatex-4-pages.pdf"}})", TAVORIN_FIXTURES_DIR))
                  .starts_with("ok: "));
  ASSERT_TRUE(backend.run("search_text", R"({"docId":2,"query":"the","options":[false,false],"limit":1})")
                  .starts_with("ok: "));
  // Document 2 stops after its first hit, having read one page, so the cache holds 4 + 1 = 5
  // entries.
  EXPECT_EQ(backend.state.page_texts.lock()->pages(), 5u);
  EXPECT_EQ(backend.run("close_document", R"({"docId":1})"), "ok: true");
  // Closing document 1 drops its four entries and leaves document 2's one.
  EXPECT_EQ(backend.state.page_texts.lock()->pages(), 1u);
}

TEST_F(SearchCommand, MalformedArgumentsAreRejected) {
  // The {} is filled with the rejected key; fmt::runtime is needed because the format string is
  // not a compile-time constant.
  const std::string prefix = "rejected: invalid args `{}` for command `search_text`: ";
  struct Case {
    std::string options, limit, key, reason;
  };
  const Case cases[] = {
      {R"({"matchCase":true})", "5", "options", "missing field `wholeWord`"},
      {R"({"matchCase":1,"wholeWord":true})", "5", "options",
       "invalid type: integer `1`, expected a boolean"},
      {R"([true])", "5", "options", "invalid length 1, expected struct SearchOptions with 2 elements"},
      {R"([true,false,true])", "5", "options", "invalid length 3, expected fewer elements in array"},
      {R"("yes")", "5", "options", "invalid type: string \"yes\", expected struct SearchOptions"},
      {R"([true,false])", "-1", "limit", "invalid value: integer `-1`, expected u64"},
      {R"([true,false])", "1.5", "limit", "invalid type: floating point `1.5`, expected u64"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(search("text", c.options, c.limit), fmt::format(fmt::runtime(prefix), c.key) + c.reason)
        << c.options << " " << c.limit;
  }
}

TEST_F(SearchCommand, ClosedDocumentsAnswerTheRegistryErrorEvenForBlankQueries) {
  EXPECT_EQ(backend.run("close_document", R"({"docId":1})"), "ok: true");
  const std::string closed = R"(error: {"code":"unsupported","message":"документ 1 уже закрыт"})";
  // Even an empty query, which would otherwise give an empty list, gets the closed-document error.
  EXPECT_EQ(search("", R"([false,false])", "5"), closed);
  EXPECT_EQ(search("text", R"([false,false])", "5"), closed);
}

}  // namespace
}  // namespace tavorin::backend
