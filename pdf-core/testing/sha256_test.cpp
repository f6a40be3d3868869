/*
 * Checks sha256_hex against fixed digests for an empty input and for "abc". A third input of 1280
 * bytes, every byte value 0 to 255 five times, spans several 64-byte blocks and contains zero
 * bytes.
 */
#include "testing/sha256.h"

#include <gtest/gtest.h>

namespace tavorin::testing {
namespace {

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  std::string many;
  for (int round = 0; round < 5; ++round) {
    for (int b = 0; b < 256; ++b) many += static_cast<char>(b);
  }
  EXPECT_EQ(sha256_hex(many), "d414b085826eb06778483ba35564dc849e643359f69ed9747878ba6e54985bed");
}

}  // namespace
}  // namespace tavorin::testing
