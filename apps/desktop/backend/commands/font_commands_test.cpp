/*
 * Drives the font commands end to end through a TestBackend, sending JSON arguments and comparing
 * the answer text, which starts with "ok: ", "error: " or "rejected: ". Fixture PDFs are opened
 * through open_document, and their docId is read back from that answer. Font bytes go out as JSON
 * arrays of numbers built by bytes_json, either from an installed DejaVu Sans or from tiny_font,
 * whose covered range each case chooses. The system-font and load_font cases depend on fonts
 * installed under /usr/share/fonts on the machine that runs them.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "testing/invoke.h"
#include "testing/test_support.h"

namespace tavorin::backend {
namespace {

namespace fs = std::filesystem;

// The missing_glyphs, list_system_fonts and load_font cases all read this installed file, so they
// fail on a machine without it.
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The backend puts this prefix before every "malformed" message; each expectation appends the
// specific reason to it.
const std::string kMalformed = "файл повреждён или не является PDF: ";

// Fixture PDFs are looked up in the pdf subfolder of the fixtures directory that the build
// configures.
std::string fixture(std::string_view name) {
  return std::string(TAVORIN_FIXTURES_DIR) + "/pdf/" + std::string(name);
}

// Gives the bytes as a JSON array of decimal numbers, the form the font arguments take; e.g. {0,
// 1, 255} becomes "[0,1,255]", and an empty vector becomes "[]".
std::string bytes_json(const std::vector<std::uint8_t>& bytes) {
  std::string out = "[";
  for (std::size_t i = 0; i < bytes.size(); ++i) out += (i ? "," : "") + std::to_string(bytes[i]);
  return out + "]";
}

using tavorin::testing::read_bytes;

// Big-endian: the high byte goes first, and only the low 16 bits of v are kept.
void put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// A font of one 'cmap' table whose format 4 subtable covers first..last.
std::vector<std::uint8_t> tiny_font(unsigned first, unsigned last) {
  std::vector<std::uint8_t> out = {0, 1, 0, 0};
  put16(out, 1), put16(out, 0), put16(out, 0), put16(out, 0);
  out.insert(out.end(), {'c', 'm', 'a', 'p', 0, 0, 0, 0, 0, 0, 0, 28, 0, 0, 0, 0});
  // This is where the cmap table begins, so its length can be measured once it has been built.
  const std::size_t table = out.size();
  put16(out, 0), put16(out, 1), put16(out, 3), put16(out, 1), put16(out, 0), put16(out, 12);
  put16(out, 4), put16(out, 32), put16(out, 0), put16(out, 4), put16(out, 0), put16(out, 0), put16(out, 0);
  // put16 cuts first and last to 16 bits, so this font can only cover characters up to U+FFFF.
  put16(out, last), put16(out, 0xFFFF), put16(out, 0);
  put16(out, first), put16(out, 0xFFFF), put16(out, 1), put16(out, 1), put16(out, 0), put16(out, 0);
  // Only the last byte of the table length is written, and the field's other bytes stay zero; this
  // works because the table built here is shorter than 256 bytes.
  out[27] = static_cast<std::uint8_t>(out.size() - table);
  return out;
}

// Each test gets a fresh backend, and open() returns the docId of a newly opened fixture.
class FontCommands : public ::testing::Test {
 protected:
  std::uint32_t open(std::string_view name) {
    const std::string answer = backend.run("open_document", fmt::format(R"({{"path":"{}"}})", fixture(name)));
    EXPECT_TRUE(answer.starts_with("ok: {\"docId\":")) << answer;
    // find(':', 4) skips the "ok:" prefix and lands on the colon after "docId"; stoul then reads
    // digits until the comma or brace that follows.
    return static_cast<std::uint32_t>(std::stoul(answer.substr(answer.find(':', 4) + 1)));
  }
  testing::TestBackend backend;
};

TEST_F(FontCommands, DocumentFontsListsNamesWithTheirEmbeddedFlag) {
  const auto id = open("minimal-document.pdf");
  const std::string args = fmt::format(R"({{"docId":{},"maxPages":50}})", id);
  const std::string fonts = backend.run("document_fonts", args);
  EXPECT_TRUE(fonts.starts_with("ok: [{\"name\":\"")) << fonts;
  EXPECT_NE(fonts.find("\"embedded\":true"), std::string::npos) << fonts;
  // maxPages 0 reads no pages and answers an empty list rather than an error.
  EXPECT_EQ(backend.run("document_fonts", fmt::format(R"({{"docId":{},"maxPages":0}})", id)), "ok: []");
  backend.run("close_document", fmt::format(R"({{"docId":{}}})", id));
  // Once the document is closed, its id answers an "unsupported" error that names the id; the call
  // is not rejected as bad arguments.
  EXPECT_EQ(backend.run("document_fonts", args),
            fmt::format(R"(error: {{"code":"unsupported","message":"документ {} уже закрыт"}})", id));
  // Without maxPages, argument decoding fails, so the answer starts with "rejected:" and the
  // command never runs.
  EXPECT_TRUE(
      backend.run("document_fonts", R"({"docId":1})").starts_with("rejected: invalid args `maxPages`"));
}

TEST_F(FontCommands, FontRepertoireAnswersAnObjectOfCharactersPerFont) {
  const auto id = open("minimal-document.pdf");
  const std::string repertoire =
      backend.run("font_repertoire", fmt::format(R"({{"docId":{},"maxPages":50}})", id));
  EXPECT_TRUE(repertoire.starts_with("ok: {\"")) << repertoire;
  EXPECT_EQ(backend.run("font_repertoire", fmt::format(R"({{"docId":{},"maxPages":0}})", id)), "ok: {}");
  // An id that was never opened gets the same closed-document error as a closed one.
  EXPECT_EQ(backend.run("font_repertoire", R"({"docId":77,"maxPages":1})"),
            "error: {\"code\":\"unsupported\",\"message\":\"документ 77 уже закрыт\"}");
}

// The page reads the fonts of many pages in pieces: "firstPage" says where a
// piece begins (0 when absent or null), and a piece past the end is empty.
TEST_F(FontCommands, FontListsReadAPieceOfPagesFromFirstPage) {
  const auto id = open("gnuplot-manual-pages.pdf");
  // Both commands take the same page-range arguments, so one loop checks both.
  for (const char* command : {"font_repertoire", "document_fonts"}) {
    const std::string whole = backend.run(command, fmt::format(R"({{"docId":{},"maxPages":50}})", id));
    EXPECT_EQ(backend.run(command, fmt::format(R"({{"docId":{},"maxPages":50,"firstPage":0}})", id)), whole);
    EXPECT_EQ(backend.run(command, fmt::format(R"({{"docId":{},"maxPages":50,"firstPage":null}})", id)),
              whole);
    const std::string last =
        backend.run(command, fmt::format(R"({{"docId":{},"maxPages":1,"firstPage":8}})", id));
    EXPECT_TRUE(last.starts_with("ok: ")) << last;
    EXPECT_NE(last, whole);
    // Page 8 is the last page: five pages from it give the same answer as one page, and starting
    // at 9 reads nothing.
    EXPECT_EQ(backend.run(command, fmt::format(R"({{"docId":{},"maxPages":5,"firstPage":8}})", id)), last);
    EXPECT_EQ(backend.run(command, fmt::format(R"({{"docId":{},"maxPages":5,"firstPage":9}})", id)),
              std::string(command) == "document_fonts" ? "ok: []" : "ok: {}");
    // -1 does not fit a u32, so it is refused while the arguments are decoded.
    EXPECT_TRUE(backend.run(command, fmt::format(R"({{"docId":{},"maxPages":5,"firstPage":-1}})", id))
                    .starts_with("rejected: invalid args `firstPage`"));
  }
}

TEST_F(FontCommands, MissingGlyphsNamesEachUncoveredCharacterOnce) {
  const std::string dejavu = bytes_json(read_bytes(kDejaVuSans));
  // DejaVu Sans covers every letter of this Cyrillic text, so the missing string is empty.
  EXPECT_EQ(backend.run("missing_glyphs", R"({"text":"Привет, мир","font":)" + dejavu + "}"), "ok: \"\"");
  const std::string c_to_z = bytes_json(tiny_font('c', 'z'));
  // With a font covering 'c' to 'z', the text "aab cd" is missing 'a' and 'b', each given once in
  // the order first seen; the space lies outside the range but is not reported.
  EXPECT_EQ(backend.run("missing_glyphs", R"({"text":"aab cd","font":)" + c_to_z + "}"), "ok: \"ab\"");
  EXPECT_EQ(backend.run("missing_glyphs", R"({"text":"a","font":[1,2,3]})"),
            "error: {\"code\":\"malformed\",\"message\":\"" + kMalformed + "в шрифте нет таблицы знаков\"}");
  // 256 does not fit a byte, so the font argument is rejected before the command runs.
  EXPECT_TRUE(backend.run("missing_glyphs", R"({"text":"a","font":[256]})")
                  .starts_with("rejected: invalid args `font`"));
}

TEST_F(FontCommands, ListSystemFontsAnswersOneRegularEntryPerFamily) {
  const std::string fonts = backend.run("list_system_fonts");
  // The match is an exact substring, so the field order and the absence of "style" are checked
  // too.
  EXPECT_NE(
      fonts.find(
          R"({"name":"DejaVu Sans","path":"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf","cyrillic":true,"latin":true})"),
      std::string::npos)
      << fonts.substr(0, 400);
  // Debian ships the family in two packages (liberation2/ and the older
  // liberation/); either may be the one a machine answers, once.
  const std::size_t serif =
      fonts.find(R"({"name":"Liberation Serif","path":"/usr/share/fonts/truetype/liberation)");
  // An assertion here, because the searches below start from this position.
  ASSERT_NE(serif, std::string::npos);
  EXPECT_NE(fonts.find(R"(/LiberationSerif-Regular.ttf","cyrillic":true,"latin":true})", serif),
            std::string::npos);
  // A second search that starts past the first entry finds nothing, which proves the family is
  // listed once.
  EXPECT_EQ(fonts.find("\"name\":\"Liberation Serif\"", serif + 2), std::string::npos);
  // An Arabic face has neither alphabet: it must not pass for a Latin font that only lacks Cyrillic.
  EXPECT_NE(
      fonts.find(
          R"({"name":"Noto Kufi Arabic","path":"/usr/share/fonts/truetype/noto/NotoKufiArabic-Regular.ttf","cyrillic":false,"latin":false})"),
      std::string::npos);
  EXPECT_EQ(fonts.find("\"name\":\"DejaVu Sans\"", fonts.find("\"name\":\"DejaVu Sans\"") + 1),
            std::string::npos);
}

TEST_F(FontCommands, LoadFontAnswersTheFamilyNameAndTheBytes) {
  const auto bytes = read_bytes(kDejaVuSans);
  EXPECT_EQ(backend.run("load_font", fmt::format(R"({{"path":"{}"}})", kDejaVuSans)),
            "ok: {\"name\":\"DejaVu Sans\",\"bytes\":" + bytes_json(bytes) + "}");

  // The process id in the folder name keeps concurrent runs from sharing files.
  const fs::path dir = fs::temp_directory_path() / fmt::format("tavorin-font-cmd-{}", ::getpid());
  fs::create_directories(dir);
  std::ofstream(dir / "empty.ttf").close();
  std::ofstream(dir / "Foo.ttf") << "not a font";
  // An empty file and a file of plain text each give their own malformed message, which ends with
  // the path.
  EXPECT_EQ(backend.run("load_font", fmt::format(R"({{"path":"{}"}})", (dir / "empty.ttf").string())),
            fmt::format(R"(error: {{"code":"malformed","message":"{}файл шрифта пуст: {}"}})", kMalformed,
                        (dir / "empty.ttf").string()));
  EXPECT_EQ(
      backend.run("load_font", fmt::format(R"({{"path":"{}"}})", (dir / "Foo.ttf").string())),
      fmt::format(
          R"(error: {{"code":"malformed","message":"{}файл не является шрифтом TrueType или OpenType: {}"}})",
          kMalformed, (dir / "Foo.ttf").string()));
  // A file that does not exist is an "io" error, not a "malformed" one.
  EXPECT_EQ(backend.run("load_font", R"({"path":"/no/such/font.ttf"})"),
            R"(error: {"code":"io","message":"не удалось открыть файл: нет такого файла или папки"})");
  EXPECT_TRUE(
      backend.run("load_font", "{}").starts_with("rejected: invalid args `path` for command `load_font`"));
  // EXPECT failures do not end the test, so this cleanup runs even when one of the checks above
  // fails.
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tavorin::backend
