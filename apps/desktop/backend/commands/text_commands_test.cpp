/*
 * Exercises add_text and retype_text on a blank document opened before each test, passing fonts as
 * JSON objects holding a name and the font file's bytes. The tests separate two failure layers.
 * Arguments that do not decode are rejected, naming the key and the decoder's message, before the
 * command body runs. Failures inside the body, such as empty text, an empty font file, a missing
 * page or an unknown document, come back as error objects with a code.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "testing/invoke.h"
#include "testing/test_support.h"

namespace tavorin::backend {
namespace {

const std::string kMalformed = "файл повреждён или не является PDF: ";

std::string font_json(const std::string& name, const std::string& path) {
  const std::vector<std::uint8_t> bytes = tavorin::testing::read_bytes(path);
  std::string out = fmt::format(R"({{"name":"{}","bytes":[)", name);
  // Every byte of the font file becomes a decimal number in a JSON array, so the argument text is
  // several times the file's size.
  for (std::size_t i = 0; i < bytes.size(); ++i) out += (i ? "," : "") + std::to_string(bytes[i]);
  return out + "]}";
}

class TextCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string opened = backend.run("open_blank");
    ASSERT_TRUE(opened.starts_with("ok: {\"docId\":")) << opened;
    // find(':', 4) skips the "ok:" colon and finds the one after "docId"; for ok: {"docId":1} it
    // returns 12, and stoul reads "1" and stops at the first non-digit.
    doc_id = std::stoul(opened.substr(opened.find(':', 4) + 1));
  }
  // The size is pasted as raw JSON, so passing "\"12\"" sends a string to test the decoder.
  std::string add_text(const std::string& text, const std::string& font, const std::string& color = "[0,0,0]",
                       std::uint32_t page = 0, const std::string& size = "12") {
    return backend.run(
        "add_text",
        fmt::format(
            R"({{"docId":{},"pageIndex":{},"text":"{}","font":{},"sizePt":{},"x":72,"y":700,"color":{}}})",
            doc_id, page, text, font, size, color));
  }
  testing::TestBackend backend;
  std::uint32_t doc_id = 0;
  // Read from the system font path when the fixture is built, so every test needs that file
  // installed.
  const std::string dejavu = font_json("DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
};

TEST_F(TextCommands, AddTextAnswersTheIndexOfEachNewObject) {
  EXPECT_EQ(add_text("Привет", dejavu), "ok: 0");
  EXPECT_EQ(add_text("мир", dejavu, "[255,0,0]"), "ok: 1");
  // retype answers 2: the reset line becomes a new object after the two that were added.
  EXPECT_EQ(backend.run("retype_text",
                        fmt::format(R"({{"docId":{},"pageIndex":0,"object":0,"text":"Пока","font":{}}})",
                                    doc_id, dejavu)),
            "ok: 2");
}

TEST_F(TextCommands, ArgumentsThatDoNotDecodeAreRejectedBeforeTheBody) {
  // A colour must have exactly three components.
  EXPECT_EQ(add_text("a", dejavu, "[255,0]"),
            "rejected: invalid args `color` for command `add_text`: invalid length 2, expected an array of "
            "length 3");
  EXPECT_TRUE(add_text("a", dejavu, "[256,0,0]")
                  .starts_with("rejected: invalid args `color` for command `add_text`: invalid value"));
  // The font object needs both name and bytes; a bare string is refused, and the array form must
  // have two elements.
  EXPECT_EQ(add_text("a", R"({"name":"F"})"),
            "rejected: invalid args `font` for command `add_text`: missing field `bytes`");
  EXPECT_EQ(add_text("a", R"("F")"),
            "rejected: invalid args `font` for command `add_text`: invalid type: string \"F\", expected "
            "struct FontInput");
  EXPECT_EQ(add_text("a", R"(["F"])"),
            "rejected: invalid args `font` for command `add_text`: invalid length 1, expected struct "
            "FontInput with 2 elements");
  EXPECT_EQ(
      add_text("a", dejavu, "[0,0,0]", 0, "\"12\""),
      "rejected: invalid args `sizePt` for command `add_text`: invalid type: string \"12\", expected f32");
  EXPECT_TRUE(backend
                  .run("retype_text",
                       fmt::format(R"({{"docId":{},"pageIndex":0,"text":"a","font":{}}})", doc_id, dejavu))
                  .starts_with("rejected: invalid args `object` for command `retype_text`"));
}

TEST_F(TextCommands, BodyFailuresAnswerTheErrorObject) {
  // Text, font bytes and size are all empty or zero here, and the answer names the empty text, so
  // that check comes first.
  EXPECT_EQ(add_text("", R"({"name":"F","bytes":[]})", "[0,0,0]", 0, "0"),
            R"(error: {"code":"unsupported","message":"пустая надпись"})");
  EXPECT_EQ(add_text("a", R"({"name":"Пустой","bytes":[]})"),
            R"(error: {"code":"unsupported","message":"файл шрифта «Пустой» пуст"})");
  // pageIndex counts from zero but the message counts from one, so index 5 is reported as page 6.
  EXPECT_EQ(add_text("a", dejavu, "[0,0,0]", 5),
            R"x(error: {"code":"no_such_page","message":"страница 6 не существует (в документе 1)"})x");
  // A document id that was never opened gets the same "closed" error as one that was closed.
  EXPECT_EQ(
      backend.run(
          "add_text",
          R"({"docId":99,"pageIndex":0,"text":"a","font":{"name":"F","bytes":[1]},"sizePt":1,"x":0,"y":0,"color":[0,0,0]})"),
      R"(error: {"code":"unsupported","message":"документ 99 уже закрыт"})");
}

}  // namespace
}  // namespace tavorin::backend
