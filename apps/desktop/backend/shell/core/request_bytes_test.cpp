/*
 * Exercises map_sealed_bytes with memfd files written and sealed in-process, and PendingBytes with
 * capacity 2. Each test closes its own descriptor after mapping, since the mapping keeps a copy.
 */
#include "core/request_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string_view>

namespace tavorin::shell {
namespace {

// A memory file holding `text`, with `seals` added.
int memory_file(std::string_view text, int seals) {
  // Without MFD_ALLOW_SEALING the F_ADD_SEALS call below would fail.
  const int fd = ::memfd_create("test-bytes", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  if (seals) {
    EXPECT_EQ(::fcntl(fd, F_ADD_SEALS, seals), 0);
  }
  return fd;
}

// Adds F_SEAL_SEAL on top of the three seals the mapper requires, so the seals can no longer
// change.
constexpr int kSealed = F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL;

TEST(RequestBytes, ASealedFileIsReadInPlace) {
  const int fd = memory_file("pixels", kSealed);
  auto mapped = map_sealed_bytes(fd, 6);
  ::close(fd);  // the mapping keeps its own descriptor
  ASSERT_TRUE(mapped) << mapped.error();
  const auto bytes = mapped->bytes();
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), "pixels");
}

TEST(RequestBytes, AFileTheSenderCouldStillChangeOrOfAnotherSizeIsRefused) {
  // Each set lacks a required seal: none at all, write only, and grow with shrink but no write.
  for (int seals : {0, F_SEAL_WRITE, F_SEAL_GROW | F_SEAL_SHRINK}) {
    const int fd = memory_file("pixels", seals);
    EXPECT_FALSE(map_sealed_bytes(fd, 6)) << seals;
    ::close(fd);
  }
  const int fd = memory_file("pixels", kSealed);
  // "pixels" is 6 bytes against a claimed 7, so it is refused even though fully sealed.
  const auto wrong = map_sealed_bytes(fd, 7);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "размер файла с байтами запроса не совпадает с заявленным");
  ::close(fd);
}

TEST(RequestBytes, RegionsWaitByNumberAndTheOldestGoesWhenTooManyWait) {
  PendingBytes pending(2);
  for (std::uint64_t id : {1, 2, 3}) {
    // Region N holds N bytes, so a region's size shows which one was taken.
    const int fd = memory_file(std::string(id, 'x'), kSealed);
    auto mapped = map_sealed_bytes(fd, id);
    ::close(fd);
    ASSERT_TRUE(mapped);
    pending.put(id, std::move(*mapped));
  }
  EXPECT_EQ(pending.size(), 2u);
  // Putting region 3 pushed out region 1.
  EXPECT_FALSE(pending.take(1));
  auto third = pending.take(3);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->bytes().size(), 3u);
  EXPECT_FALSE(pending.take(3));
  EXPECT_EQ(pending.size(), 1u);
}

}  // namespace
}  // namespace tavorin::shell
