/*
 * Tests add_signature and remove_signature through a TestBackend, feeding a synthetic picture
 * built as JSON text. They check that the answer carries only the cropped ink, that ids count up
 * and are not handed out again after removal, and that removal reports whether the id was present.
 * They also check that every failure, from extraction or from argument decoding, leaves the
 * signature set empty.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/invoke.h"

namespace tavorin::backend {
namespace {

// A 30 × 20 white picture with a dark stroke across its middle, as JSON bytes.
std::string stroke_picture_json() {
  std::string bytes;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) {
      // Row 10, columns 5 to 24, gives a 20-pixel dark stroke with a value of 20; every other
      // pixel is 250, and all are opaque.
      const int v = (y == 10 && x >= 5 && x < 25) ? 20 : 250;
      // A comma goes before every pixel except the first, giving 30 × 20 × 4 = 2400 numbers in
      // all.
      bytes += fmt::format("{}{},{},{},255", bytes.empty() ? "" : ",", v, v, v);
    }
  }
  return R"({"width":30,"height":20,"rgba":[)" + bytes + "]}";
}

TEST(SignatureCommands, AddSignatureAnswersTheCutOutInk) {
  testing::TestBackend backend;
  const std::string answer = backend.run("add_signature", stroke_picture_json());
  // The one-row, 20-pixel stroke is cut to 20 × 1 with full coverage, and the pixels answered
  // differ from the source grey, so the answer carries the extracted ink rather than the input.
  ASSERT_TRUE(
      answer.starts_with(R"(ok: {"id":0,"width":20,"height":1,"inkCoverage":1.0,"rgba":[16,24,48,255,)"))
      << answer.substr(0, 200);
  EXPECT_TRUE(answer.ends_with("16,24,48,255]}"));
  EXPECT_TRUE(backend.run("add_signature", stroke_picture_json()).starts_with(R"(ok: {"id":1,)"));
  // Both adds are stored, even though they carry the same picture.
  EXPECT_EQ(backend.state.signatures.lock()->size(), 2u);
}

TEST(SignatureCommands, RemoveSignatureAnswersWhetherItWasThere) {
  testing::TestBackend backend;
  backend.run("add_signature", stroke_picture_json());
  backend.run("add_signature", stroke_picture_json());
  // An id that was never given answers false rather than an error.
  EXPECT_EQ(backend.run("remove_signature", R"({"id":7})"), "ok: false");
  EXPECT_EQ(backend.run("remove_signature", R"({"id":0})"), "ok: true");
  EXPECT_EQ(backend.run("remove_signature", R"({"id":0})"), "ok: false");
  // Ids are not handed out again.
  EXPECT_TRUE(backend.run("add_signature", stroke_picture_json()).starts_with(R"(ok: {"id":2,)"));
}

TEST(SignatureCommands, FailuresLeaveTheSetAlone) {
  testing::TestBackend backend;
  // Zero width; three bytes for a pixel that needs four; every pixel with zero alpha; and one
  // white pixel with no ink.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"width":0,"height":1,"rgba":[]})",
       R"(error: {"code":"malformed","message":"файл повреждён или не является PDF: пустое изображение подписи"})"},
      {R"({"width":1,"height":1,"rgba":[1,2,3]})",
       R"(error: {"code":"malformed","message":"файл повреждён или не является PDF: буфер изображения короче заявленного размера"})"},
      {R"({"width":2,"height":1,"rgba":[0,0,0,0,9,9,9,8]})",
       R"(error: {"code":"no_transparency","message":"изображение полностью прозрачное: подписи в нём нет"})"},
      {R"({"width":1,"height":1,"rgba":[255,255,255,255]})",
       R"(error: {"code":"malformed","message":"файл повреждён или не является PDF: на снимке не найдено чернил: слишком светлый, пустой или не в фокусе"})"},
  };
  for (const auto& [args, expected] : cases) EXPECT_EQ(backend.run("add_signature", args), expected) << args;
  // 256 does not fit a byte, so decoding rejects it before extraction runs.
  EXPECT_TRUE(backend.run("add_signature", R"({"width":1,"height":1,"rgba":[256,0,0,0]})")
                  .starts_with("rejected: invalid args `rgba` for command `add_signature`"));
  EXPECT_TRUE(backend.run("add_signature", R"({"height":1,"rgba":[]})")
                  .starts_with("rejected: invalid args `width` for command `add_signature`"));
  // None of the failed calls above stored anything.
  EXPECT_EQ(backend.state.signatures.lock()->size(), 0u);
}

}  // namespace
}  // namespace tavorin::backend
