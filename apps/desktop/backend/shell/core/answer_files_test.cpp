/*
 * Checks four things. A made file keeps its size and seals and gives out a read-only descriptor.
 * The pool reuses files only at the same size. The pool keeps within its count and bytes by
 * dropping the oldest. A lender hands over only the file an answer was written into.
 */
#include "core/answer_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace tavorin::shell {
namespace {

TEST(AnswerFile, HoldsItsSizeAndGivesOutAReaderThatCannotWrite) {
  auto file = AnswerFile::make(10000);
  ASSERT_TRUE(file) << file.error();
  std::memset(file->data(), 7, file->size());
  auto reader = file->open_for_reading();
  ASSERT_TRUE(reader) << reader.error();
  struct stat info {};
  ASSERT_EQ(::fstat(*reader, &info), 0);
  EXPECT_EQ(info.st_size, 10000);
  EXPECT_EQ(::fcntl(*reader, F_GETFL) & O_ACCMODE, O_RDONLY);
  // Sealed against growing and shrinking: the receiver can rely on its size.
  const int seals = ::fcntl(*reader, F_GET_SEALS);
  EXPECT_TRUE((seals & F_SEAL_SHRINK) && (seals & F_SEAL_GROW) && (seals & F_SEAL_SEAL));
  // Resizing and writing through the reader both fail, while reading sees the 7s written through
  // the mapping.
  EXPECT_NE(::ftruncate(*reader, 10), 0);
  unsigned char byte = 0;
  ASSERT_EQ(::pread(*reader, &byte, 1, 9999), 1);
  EXPECT_EQ(byte, 7);
  EXPECT_EQ(::pwrite(*reader, &byte, 1, 0), -1);
  ::close(*reader);
  EXPECT_FALSE(AnswerFile::make(0));
}

TEST(AnswerFilePool, UsesAFileAgainOnlyForTheSameSize) {
  AnswerFilePool pool(8, 1 << 20);
  auto first = pool.take(4096);
  ASSERT_TRUE(first);
  const std::uint8_t* memory = first->data();
  pool.give_back(std::move(*first));
  EXPECT_EQ(pool.kept(), 1u);
  auto other = pool.take(8192);
  ASSERT_TRUE(other);
  EXPECT_EQ(pool.kept(), 1u) << "a file of another size is not taken";
  auto again = pool.take(4096);
  ASSERT_TRUE(again);
  // The same mapping address shows the kept file came back rather than a new one.
  EXPECT_EQ(again->data(), memory);
  EXPECT_EQ(pool.kept(), 0u);
}

TEST(AnswerFilePool, KeepsWithinItsCountAndBytesDroppingTheOldest) {
  AnswerFilePool pool(2, 3 * 4096);
  for (std::size_t size : {4096, 4097, 4098}) pool.give_back(*AnswerFile::make(size));
  EXPECT_EQ(pool.kept(), 2u);
  // Of 4096, 4097 and 4098, the third made 12291 bytes with two files kept, so 4096 went; taking
  // 4096 makes a new file and leaves 4097 and 4098 kept.
  EXPECT_EQ(pool.take(4096)->size(), 4096u) << "the oldest went: a new one was made";
  EXPECT_EQ(pool.kept(), 2u);
  pool.give_back(*AnswerFile::make(4 * 4096));  // larger than all the pool keeps
  EXPECT_EQ(pool.kept(), 2u);
  // 8192 plus 4097 and 4098 exceeds 12288, and dropping 4097 still leaves 12290, so both go and
  // only the new file stays.
  pool.give_back(*AnswerFile::make(2 * 4096));  // fits only with the others gone
  EXPECT_EQ(pool.kept(), 1u);
}

TEST(AnswerFileLender, LendsLargeAnswersAFileAndTakesBackWhatWasNotUsed) {
  auto pool = std::make_shared<AnswerFilePool>(8, 1 << 20);
  {
    AnswerFileLender lender(pool, 1000);
    EXPECT_EQ(lender.lend(999), nullptr) << "small answers travel in the body";
    std::uint8_t* memory = lender.lend(5000);
    ASSERT_NE(memory, nullptr);
    backend::RawAnswer own;
    own.data = std::make_unique<std::uint8_t[]>(5000);
    own.size = 5000;
    EXPECT_FALSE(lender.take(own)) << "an answer in its own memory has no file";
    backend::RawAnswer lent;
    lent.lent = memory;
    lent.size = 5000;
    auto file = lender.take(lent);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->data(), memory);
    EXPECT_FALSE(lender.take(lent)) << "a file is taken once";
  }
  // The taken file was destroyed with `file` at the scope's end rather than given back to the
  // pool.
  EXPECT_EQ(pool->kept(), 0u) << "the file taken went out with the answer";
  {
    AnswerFileLender lender(pool, 1000);
    ASSERT_NE(lender.lend(5000), nullptr);  // the command failed after asking
  }
  EXPECT_EQ(pool->kept(), 1u);
}

}  // namespace
}  // namespace tavorin::shell
