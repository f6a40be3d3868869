/*
 * Tests extract_signature end to end on synthetic pictures. These are a seeded, noisy photo of
 * strokes on unevenly lit paper, whose stroke and neighbourhood masks let the result be checked
 * pixel by pixel, a grey-paper ring, plain strokes on white, and tiny transparent or faint
 * pictures. Together they pin down the choice of route, the alpha thresholds, the 2 % margin and
 * its clipping, speck removal, the ink colour, coverage, each error, and that bytes past the
 * picture are ignored.
 */
#include "signature/ink_extraction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <utility>

#include <gtest/gtest.h>

namespace tavorin::pdf {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a width × height picture with every pixel set to `pixel`; `set` then draws single pixels
// on it.
Bytes filled(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 4> pixel) {
  Bytes rgba(std::size_t(width) * height * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    std::copy(pixel.begin(), pixel.end(), rgba.begin() + std::ptrdiff_t(i));
  return rgba;
}

void set(Bytes& rgba, std::uint32_t width, std::uint32_t x, std::uint32_t y,
         std::array<std::uint8_t, 4> pixel) {
  std::copy(pixel.begin(), pixel.end(), rgba.begin() + std::ptrdiff_t((std::size_t(y) * width + x) * 4));
}

std::uint8_t alpha_at(const ExtractedSignature& s, std::uint32_t x, std::uint32_t y) {
  return s.rgba[(std::size_t(y) * s.width + x) * 4 + 3];
}

// A photographed signature: two dark blue-black strokes on paper lit
// unevenly (brighter at the top left), with sensor noise.
struct SignaturePhoto {
  static constexpr std::uint32_t kWidth = 640, kHeight = 320;
  Bytes rgba;
  std::vector<std::uint8_t> stroke;  // 1 on a stroke's core
  std::vector<std::uint8_t> near;    // 1 within 6 pixels of a stroke
  // Bounding box of the stroke cores, filled in by `mark`; it starts inverted so the first core
  // pixel sets every side.
  std::uint32_t left = kWidth, right = 0, top = kHeight, bottom = 0;

  SignaturePhoto()
      : rgba(std::size_t(kWidth) * kHeight * 4), stroke(kWidth * kHeight), near(kWidth * kHeight) {
    // Marks a 13 × 13 square around the rounded centre as near, and its middle 3 × 3 square as
    // stroke (dx² + dy² ≤ 2 takes the diagonal neighbours too), skipping points outside the
    // picture.
    auto mark = [&](double cx, double cy) {
      for (int dy = -6; dy <= 6; ++dy) {
        for (int dx = -6; dx <= 6; ++dx) {
          const int x = int(std::lround(cx)) + dx, y = int(std::lround(cy)) + dy;
          if (x < 0 || y < 0 || x >= int(kWidth) || y >= int(kHeight)) continue;
          const std::size_t i = std::size_t(y) * kWidth + std::size_t(x);
          near[i] = 1;
          if (dx * dx + dy * dy <= 2) {
            stroke[i] = 1;
            left = std::min(left, std::uint32_t(x)), right = std::max(right, std::uint32_t(x));
            top = std::min(top, std::uint32_t(y)), bottom = std::max(bottom, std::uint32_t(y));
          }
        }
      }
    };
    // Steps of 0.0005 put samples far closer together than the 3-pixel core is wide, so each curve
    // is drawn without gaps.
    for (double t = 0; t <= 1.0; t += 0.0005) {
      mark(120 + 400 * t, 160 + 70 * std::sin(t * 9.0) * (1 - t));  // the signature's wave
      mark(150 + 330 * t, 250 - 20 * t);                            // its underline
    }
    // A fixed linear congruential sequence makes the noise the same on every run; bits 16 and up
    // give a jitter from -10 to 10.
    std::uint32_t noise = 12345;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        noise = noise * 1103515245u + 12345u;
        const int jitter = int((noise >> 16) % 21) - 10;
        const double light = 245 - 70.0 * (double(x) / kWidth + double(y) / kHeight) / 2;  // 245 .. 175
        const std::size_t i = std::size_t(y) * kWidth + x;
        // Paper is slightly warm, with blue 14 below red; stroke pixels replace it with a dark
        // blue that carries half the jitter.
        std::array<int, 3> colour = {int(light) + jitter, int(light) - 4 + jitter, int(light) - 14 + jitter};
        if (stroke[i]) colour = {35 + jitter / 2, 40 + jitter / 2, 85 + jitter / 2};
        for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = std::uint8_t(std::clamp(colour[c], 0, 255));
        rgba[i * 4 + 3] = 255;
      }
    }
  }
};

TEST(ExtractSignature, PhotoGivesInkStrokesOnATransparentBackground) {
  const SignaturePhoto photo;
  auto result = extract_signature(photo.kWidth, photo.kHeight, photo.rgba);
  ASSERT_TRUE(result) << result.error().display();

  // Cut to the strokes with a 2 % margin on every side.
  const std::uint32_t bw = photo.right - photo.left + 1, bh = photo.bottom - photo.top + 1;
  // The expected margin rounds 2 % of each side of the core box. x0 and y0 assume the margin is
  // not clipped, which holds because the strokes start well in from the picture's edges.
  const auto mx = std::uint32_t(std::lround(0.02 * bw)), my = std::uint32_t(std::lround(0.02 * bh));
  EXPECT_EQ(result->width, bw + 2 * mx);
  EXPECT_EQ(result->height, bh + 2 * my);
  const std::uint32_t x0 = photo.left - mx, y0 = photo.top - my;

  std::size_t core = 0, strong_core = 0, background = 0, visible_background = 0;
  for (std::uint32_t y = 0; y < result->height; ++y) {
    for (std::uint32_t x = 0; x < result->width; ++x) {
      const std::uint8_t* p = result->rgba.data() + (std::size_t(y) * result->width + x) * 4;
      // Every pixel from the photo route, ink or paper, carries the same colour; only alpha
      // differs.
      EXPECT_EQ(p[0], 16);
      EXPECT_EQ(p[1], 24);
      EXPECT_EQ(p[2], 48);
      const std::size_t i = std::size_t(y + y0) * photo.kWidth + (x + x0);
      // Pixels near a stroke but not on it fall into neither count, so soft stroke edges are not
      // judged.
      if (photo.stroke[i]) {
        ++core;
        strong_core += p[3] >= 200;
      } else if (!photo.near[i]) {
        ++background;
        visible_background += p[3] > 0;
      }
    }
  }
  EXPECT_GT(core, 1000u);
  // At least 95 % of core pixels must reach alpha 200, and at most one in a thousand bare-paper
  // pixels may be visible at all.
  EXPECT_GE(strong_core * 100, core * 95) << strong_core << " of " << core;
  EXPECT_GT(background, 10000u);
  EXPECT_LE(visible_background * 1000, background) << visible_background << " of " << background;
  EXPECT_GT(result->ink_coverage, 0.01f);
  EXPECT_LT(result->ink_coverage, 0.5f);
}

// A phone photo of a signature on grey paper: a ring of ink with soft
// edges, paper lit unevenly, and the sensor's noise, Gaussian in brightness
// with a little colour noise on top.
Bytes grey_paper_photo(std::uint32_t width, std::uint32_t height, double cx, double cy, double radius) {
  Bytes rgba(std::size_t(width) * height * 4);
  std::mt19937 random(20261216);
  std::normal_distribution<double> grain(0.0, 7.0), tint(0.0, 2.0);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Paper brightness varies across the picture by the cosine and down it by the slope, around
      // a mid grey, before grain is added.
      const double paper = 158 + 18 * std::cos(3.0 * x / width) - 12.0 * y / height + grain(random);
      // Ink 2.5 pixels either side of the ring's line, fading over one more.
      const double off = std::abs(std::hypot(x - cx, y - cy) - radius);
      // Full ink up to 2.5 pixels from the ring's line, falling to none at 3.5: at off = 3, ink =
      // 0.5.
      const double ink = std::clamp(3.5 - off, 0.0, 1.0);
      const std::size_t i = (std::size_t(y) * width + x) * 4;
      const std::array<double, 3> pen = {38, 44, 92};
      const std::array<double, 3> sheet = {paper, paper - 3, paper - 9};
      for (int c = 0; c < 3; ++c) {
        const double value = sheet[std::size_t(c)] * (1 - ink) + pen[std::size_t(c)] * ink + tint(random);
        rgba[i + std::size_t(c)] = std::uint8_t(std::clamp(std::lround(value), 0L, 255L));
      }
      rgba[i + 3] = 255;
    }
  }
  return rgba;
}

TEST(ExtractSignature, GreyPaperOfAPhotoBecomesFullyTransparent) {
  const std::uint32_t w = 800, h = 420;
  const double radius = 150;
  auto result = extract_signature(w, h, grey_paper_photo(w, h, 400, 210, radius));
  ASSERT_TRUE(result) << result.error().display();
  // The cut-out is the ring's box and a margin; each corner square of a tenth
  // of its side lies well away from the ring (over 25 pixels), on bare paper.
  ASSERT_GT(result->width, 2 * radius);
  // Corner squares are a tenth of the shorter side; the four mirrored positions of each (x, y) are
  // checked together.
  const std::uint32_t side = std::min(result->width, result->height) / 10;
  std::size_t hazy = 0;
  std::uint8_t strongest = 0;
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) {
      for (auto [cx, cy] :
           {std::pair{x, y}, std::pair{result->width - 1 - x, y}, std::pair{x, result->height - 1 - y},
            std::pair{result->width - 1 - x, result->height - 1 - y}}) {
        const std::uint8_t a = alpha_at(*result, cx, cy);
        hazy += a > 0;
        strongest = std::max(strongest, a);
      }
    }
  }
  EXPECT_EQ(hazy, 0u) << "of " << 4 * side * side << " paper pixels, the strongest alpha " << int(strongest);
  // The ring itself is kept solid: along its line, in the cut-out's middle row.
  const std::uint32_t middle = result->height / 2;
  std::size_t solid = 0;
  for (std::uint32_t x = 0; x < result->width; ++x) solid += alpha_at(*result, x, middle) >= 200;
  EXPECT_GE(solid, 6u) << "both sides of the ring cross the middle row with ink";
}

TEST(ExtractSignature, BlueInkOnWhitePaperKeepsAMarginOfTwoPercent) {
  const std::uint32_t w = 300, h = 200;
  Bytes rgba = filled(w, h, {255, 255, 255, 255});
  for (std::uint32_t x = 50; x < 250; ++x) {  // a 200 × 3 stroke
    for (std::uint32_t y = 99; y < 102; ++y) set(rgba, w, x, y, {20, 40, 160, 255});
  }
  auto result = extract_signature(w, h, rgba);
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(result->width, 200u + 2 * 4);  // round(0.02 × 200) = 4 on each side
  EXPECT_EQ(result->height, 3u);           // round(0.02 × 3) = 0
  // Column 0 is margin, so it is transparent; column 4 is the stroke's first column, drawn at full
  // alpha.
  EXPECT_EQ(alpha_at(*result, 0, 1), 0);
  EXPECT_EQ(alpha_at(*result, 4, 1), 255);
  EXPECT_EQ(result->rgba[0], 16);
  EXPECT_EQ(result->rgba[1], 24);
  EXPECT_EQ(result->rgba[2], 48);
  // Only the 600 stroke pixels have alpha above 0.5, out of 208 × 3 pixels in the cut-out.
  EXPECT_FLOAT_EQ(result->ink_coverage, 600.0f / (208.0f * 3.0f));
}

TEST(ExtractSignature, TransparentPictureIsCutExactlyToItsStrokes) {
  const std::uint32_t w = 40, h = 30;
  Bytes rgba = filled(w, h, {0, 0, 0, 0});
  set(rgba, w, 5, 5, {200, 10, 10, 38});  // too faint to count
  set(rgba, w, 10, 8, {1, 2, 3, 39});
  set(rgba, w, 20, 12, {4, 5, 6, 255});
  set(rgba, w, 12, 20, {7, 8, 9, 129});
  auto result = extract_signature(w, h, rgba);
  ASSERT_TRUE(result) << result.error().display();
  // The box runs from x 10 to 20 and y 8 to 20, since the alpha-38 pixel at (5, 5) is below the 39
  // a stroke needs.
  EXPECT_EQ(result->width, 11u);
  EXPECT_EQ(result->height, 13u);
  const std::uint8_t* first = result->rgba.data();
  // The top-left of the cut-out is the pixel at (10, 8), copied unchanged: the transparent route
  // does not redraw colours.
  EXPECT_EQ(std::vector<std::uint8_t>(first, first + 4), (std::vector<std::uint8_t>{1, 2, 3, 39}));
  // Alphas 255 and 129 are above 128 and count as solid; 39 does not.
  EXPECT_FLOAT_EQ(result->ink_coverage, 2.0f / (11.0f * 13.0f));
}

TEST(ExtractSignature, NinetyNinePercentOpaqueIsAPhoto) {
  // 100 transparent pixels of 10,000: the photo route, which finds no ink
  // on plain white paper.
  Bytes mostly = filled(100, 100, {255, 255, 255, 255});
  for (std::uint32_t x = 0; x < 100; ++x) set(mostly, 100, x, 0, {255, 255, 255, 0});
  // With 9,900 opaque pixels of 10,000, 9,900 × 100 equals 10,000 × 99, so the 99 % test sends the
  // picture to the photo route.
  auto photo = extract_signature(100, 100, mostly);
  ASSERT_FALSE(photo);
  EXPECT_EQ(photo.error().message(), "на снимке не найдено чернил: слишком светлый, пустой или не в фокусе");
  // One more transparent pixel: the cut-out route.
  set(mostly, 100, 0, 1, {255, 255, 255, 0});
  // Now 9,899 × 100 is below 990,000, so the transparent route takes it and crops to rows 1 to 99.
  auto cut = extract_signature(100, 100, mostly);
  ASSERT_TRUE(cut) << cut.error().display();
  EXPECT_EQ(cut->width, 100u);
  EXPECT_EQ(cut->height, 99u);  // the transparent top row is cut off
}

TEST(ExtractSignature, FaintAlphaEverywhereReadsOnlyTheColours) {
  const std::uint32_t w = 60, h = 40;
  Bytes rgba = filled(w, h, {250, 250, 250, 20});
  for (std::uint32_t x = 10; x < 50; ++x) set(rgba, w, x, 20, {10, 10, 10, 30});
  // No alpha reaches 39, so the transparent route declines; alpha 20 is above 8, so the picture
  // counts as visible and goes to the photo route.
  auto result = extract_signature(w, h, rgba);
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(result->rgba[0], 16);  // redrawn in the ink colour: the photo route
  // Only the dark row survives, and 2 % of a height of 1 rounds to no margin.
  EXPECT_EQ(result->height, 1u);
}

TEST(ExtractSignature, SpecksBelowTheMinimumGroupSizeGo) {
  // A pair of dark pixels and a lone one far away, on a single row; the
  // minimum group is round(0.0002 × n) pixels: 2 for 7,500, 1 for 7,499.
  for (const std::uint32_t w : {7500u, 7499u}) {
    Bytes rgba = filled(w, 1, {255, 255, 255, 255});
    set(rgba, w, 100, 0, {0, 0, 0, 255});
    set(rgba, w, 101, 0, {0, 0, 0, 255});
    set(rgba, w, 7000, 0, {0, 0, 0, 255});
    auto result = extract_signature(w, 1, rgba);
    ASSERT_TRUE(result) << result.error().display();
    // At 7,500 the lone pixel is a group of 1, below the minimum of 2, so it goes, leaving the
    // pair with no margin.
    if (w == 7500) {
      EXPECT_EQ(result->width, 2u);
    } else {
      // At 7,499 the minimum is 1, so no group is removed. The box spans 100 to 7,000, which is
      // 6,901 pixels; 2 % of that rounds to 138, and the left side is clipped at 0.
      EXPECT_EQ(result->width, 7000u + 138 + 1);  // both kept; the left margin is clipped
    }
  }
}

TEST(ExtractSignature, RefusesPicturesWithoutASignature) {
  struct Case {
    const char* what;
    std::uint32_t width, height;
    Bytes rgba;
    CoreErrorKind kind;
    const char* message;
  };
  // Zero height fails on its side before its buffer is looked at. The white pixel is fully opaque,
  // so it takes the photo route and finds no ink. The last case has alphas 8, 0 and 3, none of
  // them over 8.
  const Case cases[] = {
      {"zero width", 0, 5, {}, CoreErrorKind::Malformed, "пустое изображение подписи"},
      {"zero height", 5, 0, Bytes(100), CoreErrorKind::Malformed, "пустое изображение подписи"},
      {"one byte short", 2, 2, Bytes(15, 255), CoreErrorKind::Malformed,
       "буфер изображения короче заявленного размера"},
      {"white pixel",
       1,
       1,
       {255, 255, 255, 255},
       CoreErrorKind::Malformed,
       "на снимке не найдено чернил: слишком светлый, пустой или не в фокусе"},
      {"alpha 8 at most",
       3,
       1,
       {0, 0, 0, 8, 9, 9, 9, 0, 200, 0, 0, 3},
       CoreErrorKind::NoTransparency,
       "изображение полностью прозрачное: подписи в нём нет"},
  };
  for (const Case& c : cases) {
    auto result = extract_signature(c.width, c.height, c.rgba);
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error().kind(), c.kind) << c.what;
    EXPECT_EQ(result.error().message(), c.message) << c.what;
  }
}

TEST(ExtractSignature, BytesBeyondThePictureChangeNothing) {
  const SignaturePhoto photo;
  Bytes longer = photo.rgba;
  // The 4,000 zero bytes past the picture must be ignored, since only width × height pixels are
  // read.
  longer.insert(longer.end(), 4000, 0);
  auto plain = extract_signature(photo.kWidth, photo.kHeight, photo.rgba);
  auto padded = extract_signature(photo.kWidth, photo.kHeight, longer);
  ASSERT_TRUE(plain && padded);
  EXPECT_EQ(plain->rgba, padded->rgba);
  EXPECT_EQ(plain->ink_coverage, padded->ink_coverage);
}

}  // namespace
}  // namespace tavorin::pdf
