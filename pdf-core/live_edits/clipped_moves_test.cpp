// A picture its page crops to a frame of its own (a drawing of an online
// word processor, a web page's rounded picture, as Chromium prints them)
// takes its frame along when it is moved: the saved file, read by the
// engine, poppler and MuPDF, shows it cropped as before at its new place,
// and nothing of it at the old one.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>

#include "compose/save_plan.h"
#include "document/page_access.h"
#include "live_edits/live_edit.h"
#include "objects/describe_objects.h"
#include "render/page_render.h"
#include "testing/document_probe.h"
#include "testing/open_documents.h"
#include "testing/peer_readers.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFile = "chromium-clipped-picture.pdf";

struct Place {
  float x = 0, y = 0, width = 0, height = 0;  // points, from the lower left
};

std::optional<Place> picture_of(OwnedDocument& document, std::uint32_t& index) {
  auto records = list_page_objects(document, 0, DescriptionDetail::Full);
  if (!records) return std::nullopt;
  for (const PageObjectInfo& record : *records) {
    if (record.kind != PageObjectKind::Image) continue;
    index = record.index;
    return Place{record.x, record.y, record.width, record.height};
  }
  return std::nullopt;
}

bool is_paper(const std::array<std::uint8_t, 3>& pixel) {
  return pixel[0] > 235 && pixel[1] > 235 && pixel[2] > 235;
}

TEST(ClippedMoves, APictureTakesItsFrameAlong) {
  // The frame crops the picture 40 points in from the left, 30 from the top
  // (CSS pixels are 3/4 of a point): what it shows of the picture, and what
  // lies beyond its rounded corners, are looked at where the picture goes.
  struct Case {
    const char* name;
    LiveOp op;
    float dx, dy;  // where the frame's middle goes
  };
  const Case cases[] = {
      {"moved", MoveOp{220, -260}, 220, -260},
      {"moved a little", MoveOp{-20, 25}, -20, 25},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = testing::open_fixture(kFile);
    ASSERT_TRUE(document);
    std::uint32_t index = 0;
    const auto before = picture_of(*document, index);
    ASSERT_TRUE(before);
    // The frame: 160 x 100 CSS pixels inside the 240 x 160 picture, 40 and 30 in.
    const float scale = before->width / 240.0f;
    const Place frame{before->x + 40 * scale, before->y + before->height - (30 + 100) * scale, 160 * scale,
                      100 * scale};
    const float middle_x = frame.x + frame.width / 2, middle_y = frame.y + frame.height / 2;
    // A point of the picture outside the frame (cropped away), and a corner the rounding cuts.
    const float outside_x = before->x + 10 * scale, outside_y = before->y + before->height - 10 * scale;
    const float corner_x = frame.x + 2 * scale, corner_y = frame.y + 2 * scale;

    ASSERT_TRUE(edit_page_object(*document, 0, index, c.op));
    const float page_width = [&] {
      PdfiumLock lock;
      auto page = open_page(lock, document->loaded(), 0);
      return page ? document->loaded().api().FPDF_GetPageWidthF(page->get()) : 0.0f;
    }();

    const fs::path own = dir / "own.pdf";
    {
      const auto bytes = testing::saved_bytes(*document);
      std::ofstream(own, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    EditPlan plan;
    plan.pages.push_back({1, 0, 0});
    const fs::path saved = dir / "saved.pdf";
    ASSERT_TRUE(save_edit_plan(plan, SourceMap{{1, document.get()}}, {}, saved.string()).has_value());

    struct Shown {
      const char* by;
      std::optional<testing::RgbImage> image;
    };
    std::vector<Shown> shown;
    // The window's picture: the open document, as edited, drawn by the engine.
    {
      auto live = render_page_bitmap(*document, 0, WidthRequest{static_cast<std::uint32_t>(page_width)});
      ASSERT_TRUE(live.has_value());
      testing::RgbImage image{static_cast<int>(live->width), static_cast<int>(live->height), {}};
      for (std::size_t i = 0; i < live->pixels.size(); i += 4) {
        image.rgb.insert(image.rgb.end(), {live->pixels[i], live->pixels[i + 1], live->pixels[i + 2]});
      }
      shown.push_back({"the window", std::move(image)});
    }
    for (const fs::path& file : {own, saved}) {
      EXPECT_EQ(testing::qpdf_problems(file), "");
      shown.push_back({"the engine", testing::render_with_engine(file, 0, 72)});
      shown.push_back({"poppler", testing::render_with_poppler(file, 0, 72)});
      shown.push_back({"MuPDF", testing::render_with_mupdf(file, 0, 72)});
    }
    for (const Shown& s : shown) {
      SCOPED_TRACE(s.by);
      ASSERT_TRUE(s.image.has_value());
      const float height = static_cast<float>(s.image->height);
      // The pixel at the point (x, y), from the page's lower left, drawn at 72 dpi.
      const auto pixel = [&](float x, float y) {
        return s.image->at_fraction(x / static_cast<float>(s.image->width), y / height);
      };
      // The frame's middle shows the picture at the new place, and paper at the old one.
      EXPECT_FALSE(is_paper(pixel(middle_x + c.dx, middle_y + c.dy)));
      if (std::abs(c.dx) > frame.width || std::abs(c.dy) > frame.height) {
        EXPECT_TRUE(is_paper(pixel(middle_x, middle_y)));
      }
      // What the frame crops away stays away, the rounded corner too.
      EXPECT_TRUE(is_paper(pixel(outside_x + c.dx, outside_y + c.dy)));
      EXPECT_TRUE(is_paper(pixel(corner_x + c.dx, corner_y + c.dy)));
    }
  }
}

}  // namespace
}  // namespace tavorin::pdf
