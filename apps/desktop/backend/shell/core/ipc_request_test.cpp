/*
 * Checks how request addresses become transport options: which names set what, that unknown names
 * like "later" are passed over, and which malformed queries refuse the whole address.
 */
#include "core/ipc_request.h"

#include <gtest/gtest.h>

namespace tavorin::shell {
namespace {

TEST(IpcRequestOptions, TheQueryNamesHowBytesTravel) {
  const auto plain = ipc_request_options("ipc://localhost/render_page");
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->handoff || plain->framed_answers || plain->head_size || plain->beside_id);

  const auto all = ipc_request_options("ipc://localhost/add_signature?handoff=1&bytes=1&head=120&later=x");
  ASSERT_TRUE(all);
  EXPECT_TRUE(all->handoff);
  EXPECT_TRUE(all->framed_answers);
  EXPECT_EQ(all->head_size, 120u);
  EXPECT_FALSE(all->beside_id);

  const auto beside = ipc_request_options("ipc://localhost/add_image?beside=7&handoff=0");
  ASSERT_TRUE(beside);
  EXPECT_EQ(beside->beside_id, 7u);
  EXPECT_FALSE(beside->handoff);
}

TEST(IpcRequestOptions, AMalformedQueryIsRefused) {
  // Each address fails for one reason: an empty, signed, trailing-text or overflowing number, a
  // repeated name, or head together with beside.
  for (const char* uri :
       {"ipc://localhost/c?head=", "ipc://localhost/c?head=-1", "ipc://localhost/c?head=1x",
        "ipc://localhost/c?beside=1&beside=2", "ipc://localhost/c?head=1&beside=2",
        "ipc://localhost/c?bytes=1&bytes=1", "ipc://localhost/c?head=99999999999999999999"}) {
    EXPECT_FALSE(ipc_request_options(uri)) << uri;
  }
}

}  // namespace
}  // namespace tavorin::shell
