/*
 * Checks has_gpu_render_node on a temporary folder: a missing folder, an empty one and a lone
 * display card all answer false, and only a renderD entry answers true.
 */
#include "core/page_painting.h"

#include <gtest/gtest.h>

#include "testing/test_support.h"

namespace tavorin::shell {
namespace {

TEST(PagePainting, SeesARenderNodeOnly) {
  const tavorin::testing::TempDir temp;
  EXPECT_FALSE(has_gpu_render_node(temp / "missing"));
  EXPECT_FALSE(has_gpu_render_node(temp.path()));
  tavorin::testing::write_file(temp / "card0", "");
  EXPECT_FALSE(has_gpu_render_node(temp.path())) << "a display card without a render node";
  tavorin::testing::write_file(temp / "renderD128", "");
  EXPECT_TRUE(has_gpu_render_node(temp.path()));
}

}  // namespace
}  // namespace tavorin::shell
