// Pictures for tests: RGBA patterns made in memory, written in any format
// by ImageMagick's `convert`, and ImageMagick's own decoding of a file as
// the reference a decoder is compared with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures/decoded_picture.h"

namespace tavorin::testing {

enum class PatternAlpha { Opaque, OnOff, Graded };

// A picture of at most 216 colours (so GIF and palette files hold it
// exactly), with the given kind of alpha.
pictures::DecodedPicture make_pattern(std::uint32_t width, std::uint32_t height, PatternAlpha alpha);

// Writes `picture` with `convert` to `output`; `options` go before the
// output name; the format follows the extension unless `format` (such as
// "png32" or "bmp3") names it. Throws when convert fails.
void write_with_imagemagick(const pictures::DecodedPicture& picture, const std::string& options,
                            const std::filesystem::path& output, const std::string& format = "");

// Runs `convert` with the given argument text; throws when it fails.
void run_imagemagick(const std::string& arguments);

// ImageMagick's decoding of the first frame of `file` as 8-bit RGBA;
// `options` go before the file name (read settings such as
// "-define jpeg:dct-method=islow").
pictures::DecodedPicture read_with_imagemagick(const std::filesystem::path& file,
                                               const std::string& options = "");

// The largest difference of any two samples, colours of pixels transparent
// in both pictures left out; -1 when the sizes differ.
int largest_difference(const pictures::DecodedPicture& a, const pictures::DecodedPicture& b);

}  // namespace tavorin::testing
