#!/usr/bin/env bash
# Builds the picture decoder's fuzz target with clang, libFuzzer and the
# address and undefined-behaviour sanitizers into build-fuzz/ (see README.md).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
core="$(cd "$here/../.." && pwd)"
out="${1:-$core/../build-fuzz}"
mkdir -p "$out"
sources=("$here/decode_picture_fuzz.cpp" "$core/pictures/decode_picture.cpp" "$core/pictures/decoded_picture.cpp"
         "$core/pictures/picture_format.cpp" "$core"/pictures/formats/*.cpp)
# shellcheck disable=SC2046
clang++ -std=c++2b -O1 -g -I"$here/compat" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$core" $(pkg-config --cflags libpng libjpeg libwebp libwebpdemux libtiff-4 fmt) \
  "${sources[@]}" \
  $(pkg-config --libs libpng libjpeg libwebp libwebpdemux libtiff-4 fmt) -lgif \
  -o "$out/decode_picture_fuzz"
echo "$out/decode_picture_fuzz"
