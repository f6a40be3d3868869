/*
 * Tests render_page and render_region, whose answers are RawAnswer buffers: an 8-byte header
 * holding width and height as little-endian u32, followed by width × height × 4 RGBA bytes. The
 * fixture opens a four-page PDF as document 1. picture invokes a command, keeps the Answer in a
 * member and decodes the header. Separate tests cover the time limit on a slow page and drawing
 * into memory a lender supplies.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "testing/invoke.h"

namespace tavorin::backend {
namespace {

using testing::TestBackend;

std::string fixture(std::string_view name) { return fmt::format("{}/pdf/{}", TAVORIN_FIXTURES_DIR, name); }

struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t size = 0;
  const std::uint8_t* pixels = nullptr;
};

class RenderCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        backend.run("open_document", fmt::format(R"({{"path":"{}"}})", fixture("pdflatex-4-pages.pdf")))
            .starts_with("ok: "));
  }

  // The answer's header read back, checked against its length.
  Picture picture(std::string_view command, std::string_view args) {
    // The Answer is kept in a member so that Picture::pixels points into memory that stays valid
    // until the next call.
    answer = backend.invoke(command, args);
    const auto* raw = std::get_if<RawAnswer>(&answer);
    EXPECT_TRUE(raw) << command << " " << args;
    if (!raw) return {};
    Picture p;
    const std::uint8_t* data = raw->bytes();
    // data[3] is cast to u32 before the shift by 24, because it would otherwise be promoted to int
    // and a top bit set would overflow into the sign.
    p.width = data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    p.height = data[4] | data[5] << 8 | data[6] << 16 | static_cast<std::uint32_t>(data[7]) << 24;
    p.size = raw->size;
    p.pixels = data + 8;
    // For example, 1000 × 1414 needs 8 + 4 × 1000 × 1414 = 5,656,008 bytes.
    EXPECT_EQ(p.size, 8 + std::size_t{4} * p.width * p.height) << args;
    return p;
  }

  TestBackend backend;
  Answer answer;
};

TEST_F(RenderCommands, WholePagesAtClampedWidths) {
  struct Case {
    std::string_view args;
    std::uint32_t width, height;
  };
  // Width 1000 gives 1414 rows from the page's proportions. A requested width of 0 comes back as a
  // 1 × 1 picture.
  const Case cases[] = {
      {R"({"docId":1,"index":0,"width":1000})", 1000, 1414},
      {R"({"docId":1,"index":3,"width":0})", 1, 1},
  };
  for (const Case& c : cases) {
    const Picture p = picture("render_page", c.args);
    EXPECT_EQ(p.width, c.width) << c.args;
    EXPECT_EQ(p.height, c.height) << c.args;
  }
}

TEST_F(RenderCommands, RegionsKeepTheirSizeWhereverTheyLie) {
  struct Case {
    std::string_view args;
    std::uint32_t width, height;
  };
  // A region keeps its requested size whatever its position: zero sizes come back as 1 × 1,
  // extreme x and y still give 64 × 32, and a width of 100000 is cut to 16384.
  const Case cases[] = {
      {R"({"docId":1,"index":0,"fullWidth":2000,"x":100,"y":50,"width":300,"height":200})", 300, 200},
      {R"({"docId":1,"index":0,"fullWidth":2000,"x":-10,"y":-10,"width":0,"height":0})", 1, 1},
      {R"({"docId":1,"index":0,"fullWidth":0,"x":-2147483648,"y":2147483647,"width":64,"height":32})", 64,
       32},
      {R"({"docId":1,"index":0,"fullWidth":4294967295,"x":0,"y":0,"width":100000,"height":8})", 16384, 8},
  };
  for (const Case& c : cases) {
    const Picture p = picture("render_region", c.args);
    EXPECT_EQ(p.width, c.width) << c.args;
    EXPECT_EQ(p.height, c.height) << c.args;
  }
  // Far outside the page image nothing is drawn, and nothing old shows.
  const Picture outside = picture(
      "render_region", R"({"docId":1,"index":0,"fullWidth":0,"x":-2147483648,"y":0,"width":64,"height":32})");
  ASSERT_TRUE(outside.pixels);
  EXPECT_TRUE(
      std::all_of(outside.pixels, outside.pixels + 64 * 32 * 4, [](std::uint8_t b) { return b == 0; }));
}

TEST_F(RenderCommands, FaultsAreAnsweredNeverRendered) {
  struct Case {
    std::string command;
    std::string args;
    std::string answer;
  };
  // Index 4294967295 is shown as page 4294967296, so the one-based page number is computed without
  // 32-bit wraparound.
  const Case cases[] = {
      {"render_page", R"({"docId":1,"index":4,"width":100})",
       R"x(error: {"code":"no_such_page","message":"страница 5 не существует (в документе 4)"})x"},
      {"render_region", R"({"docId":1,"index":4294967295,"fullWidth":1,"x":0,"y":0,"width":1,"height":1})",
       R"x(error: {"code":"no_such_page","message":"страница 4294967296 не существует (в документе 4)"})x"},
      {"render_page", R"({"docId":2,"index":0,"width":100})",
       R"(error: {"code":"unsupported","message":"документ 2 уже закрыт"})"},
      {"render_page", R"({"docId":1,"index":1.5,"width":100})",
       "rejected: invalid args `index` for command `render_page`: invalid type: floating point `1.5`, "
       "expected u32"},
      {"render_region", R"({"docId":1,"index":0,"fullWidth":10,"x":"3","y":0,"width":1,"height":1})",
       "rejected: invalid args `x` for command `render_region`: invalid type: string \"3\", expected i32"},
      {"render_region", R"({"docId":1,"index":0,"fullWidth":10,"x":10.5,"y":0,"width":1,"height":1})",
       "rejected: invalid args `x` for command `render_region`: invalid type: floating point `10.5`, "
       "expected i32"},
      {"render_region", R"({"docId":1,"index":0,"fullWidth":10,"x":0,"y":-2147483649,"width":1,"height":1})",
       "rejected: invalid args `y` for command `render_region`: invalid value: integer `-2147483649`, "
       "expected i32"},
      {"render_region", R"({"docId":1,"index":0,"fullWidth":10,"x":0,"y":0,"width":-5,"height":1})",
       "rejected: invalid args `width` for command `render_region`: invalid value: integer `-5`, expected "
       "u32"},
      {"render_region", R"({"docId":1,"index":0,"fullWidth":10,"x":0,"y":0,"width":5})",
       "rejected: invalid args `height` for command `render_region`: command render_region missing required "
       "key "
       "height"},
  };
  for (const Case& c : cases) EXPECT_EQ(backend.run(c.command, c.args), c.answer) << c.args;

  EXPECT_EQ(backend.run("close_document", R"({"docId":1})"), "ok: true");
  EXPECT_EQ(backend.run("render_page", R"({"docId":1,"index":0,"width":100})"),
            R"(error: {"code":"unsupported","message":"документ 1 уже закрыт"})");
}

// A page the engine takes over a minute to draw is stopped at the time
// limit: the answer says so, and the engine is free for the next picture.
TEST(RenderCommandsTimeLimit, APagePastTheLimitSaysSoAndTheNextPageDraws) {
  // Uses its own backend, because the slow fixture must be document 1.
  TestBackend backend;
  ASSERT_TRUE(backend.run("open_document", fmt::format(R"({{"path":"{}"}})", fixture("slow-dashes.pdf")))
                  .starts_with("ok: "));
  // Both commands stop at the limit and answer a pdfium error. The render of page 1 that follows
  // shows the engine is free again.
  EXPECT_EQ(backend.run("render_page", R"({"docId":1,"index":0,"width":1000})"),
            R"(error: {"code":"pdfium","message":"ошибка PDFium: страница 1 рисуется дольше 10 с"})");
  EXPECT_EQ(backend.run("render_region",
                        R"({"docId":1,"index":0,"fullWidth":3000,"x":100,"y":100,"width":400,"height":300})"),
            R"(error: {"code":"pdfium","message":"ошибка PDFium: страница 1 рисуется дольше 10 с"})");
  EXPECT_TRUE(std::holds_alternative<RawAnswer>(
      backend.invoke("render_page", R"({"docId":1,"index":1,"width":200})")));
}

// Lends memory full of a marker byte, from `minimum` bytes on.
class MarkedLender final : public RawAnswerLender {
 public:
  explicit MarkedLender(std::size_t minimum) : minimum_(minimum) {}
  // Sizes below minimum get nullptr, which makes render fall back to its own memory. The 0xA5 fill
  // exposes any byte the render leaves unwritten.
  std::uint8_t* lend(std::size_t size) override {
    if (size < minimum_) return nullptr;
    // Each lend reassigns memory, so a pointer from an earlier lend no longer points into it.
    memory.assign(size, 0xA5);
    return memory.data();
  }
  std::vector<std::uint8_t> memory;

 private:
  std::size_t minimum_;
};

// Pictures drawn into lent memory are the pictures drawn into the answer's
// own: text, vector art, annotations and form fields, and regions with
// pixels outside the page.
TEST(RenderIntoLentMemory, DrawsTheSamePixels) {
  struct Case {
    std::string_view file;
    std::string_view command;
    std::string_view args;
  };
  const Case cases[] = {
      {"pdflatex-4-pages.pdf", "render_page", R"({"docId":1,"index":0,"width":700})"},
      {"annotated_pdf.pdf", "render_page", R"({"docId":1,"index":0,"width":900})"},
      {"libreoffice-form.pdf", "render_page", R"({"docId":1,"index":0,"width":800})"},
      {"pdflatex-forms.pdf", "render_region",
       R"({"docId":1,"index":0,"fullWidth":1200,"x":-40,"y":300,"width":700,"height":500})"},
  };
  for (const Case& c : cases) {
    TestBackend plain;
    TestBackend lending;
    // A minimum of 1 lends for every size.
    MarkedLender lender(1);
    lending.context.lender = &lender;
    const std::string open = fmt::format(R"({{"path":"{}"}})", fixture(c.file));
    ASSERT_TRUE(plain.run("open_document", open).starts_with("ok: ")) << c.file;
    ASSERT_TRUE(lending.run("open_document", open).starts_with("ok: ")) << c.file;
    const Answer own = plain.invoke(c.command, c.args);
    const Answer lent = lending.invoke(c.command, c.args);
    const auto* own_raw = std::get_if<RawAnswer>(&own);
    const auto* lent_raw = std::get_if<RawAnswer>(&lent);
    ASSERT_TRUE(own_raw && lent_raw) << c.file;
    // The plain answer owns its bytes. The lending answer holds none of its own and points at the
    // lender's memory.
    EXPECT_TRUE(own_raw->data && !own_raw->lent);
    EXPECT_FALSE(lent_raw->data) << c.file;
    EXPECT_EQ(lent_raw->lent, lender.memory.data()) << c.file;
    ASSERT_EQ(lent_raw->size, own_raw->size) << c.file;
    // The comparison covers header and pixels. Because of the 0xA5 fill, it also shows that the
    // lent render writes every byte, including pixels outside the page.
    EXPECT_EQ(std::memcmp(lent_raw->bytes(), own_raw->bytes(), own_raw->size), 0) << c.file;
    // Something was drawn: not only the white ground.
    EXPECT_TRUE(std::any_of(own_raw->bytes() + 8, own_raw->bytes() + own_raw->size, [](std::uint8_t b) {
      return b != 0xFF;
    })) << c.file;
  }
}

TEST_F(RenderCommands, AnswersInItsOwnMemoryWhenNoneIsLent) {
  // At width 100 the page needs roughly 8 + 100 × 141 × 4 ≈ 56 KB, below the 1,000,000 minimum, so
  // it is answered in its own memory. At width 1000 it needs 5,656,008 bytes and is lent.
  MarkedLender lender(1'000'000);
  backend.context.lender = &lender;
  const Picture small = picture("render_page", R"({"docId":1,"index":0,"width":100})");
  ASSERT_TRUE(small.pixels);
  EXPECT_TRUE(std::get<RawAnswer>(answer).data);
  EXPECT_TRUE(lender.memory.empty());
  const Picture large = picture("render_page", R"({"docId":1,"index":0,"width":1000})");
  // The pixels start 8 bytes into the lent memory, after the header.
  EXPECT_EQ(large.pixels, lender.memory.data() + 8);
  EXPECT_EQ(large.width, 1000u);
}

}  // namespace
}  // namespace tavorin::backend
