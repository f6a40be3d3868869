# Libraries the PDF layer links besides the engine (which it loads at run time).
find_package(PkgConfig REQUIRED)
# Unicode character properties: case folding, word characters, white space.
pkg_check_modules(ICU_UC REQUIRED IMPORTED_TARGET icu-uc)
target_link_libraries(tavorin_pdf_core PUBLIC PkgConfig::ICU_UC)

# Picture decoding: PNG, JPEG, GIF, WebP (with the container demuxer), TIFF.
pkg_check_modules(TAVORIN_PICTURE_LIBS REQUIRED IMPORTED_TARGET
  libpng libjpeg libwebp libwebpdemux libtiff-4)
find_package(GIF REQUIRED)
target_link_libraries(tavorin_pdf_core PUBLIC PkgConfig::TAVORIN_PICTURE_LIBS GIF::GIF)

# Glyph outlines for text drawn as paths (callout boxes).
pkg_check_modules(TAVORIN_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(tavorin_pdf_core PUBLIC PkgConfig::TAVORIN_FREETYPE)

# Font subsetting: placed text embeds only the glyphs it shows.
pkg_check_modules(TAVORIN_HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz harfbuzz-subset)
target_link_libraries(tavorin_pdf_core PUBLIC PkgConfig::TAVORIN_HARFBUZZ)

# Compressing the pictures written into saved files.
pkg_check_modules(TAVORIN_ZLIB REQUIRED IMPORTED_TARGET zlib)
target_link_libraries(tavorin_pdf_core PUBLIC PkgConfig::TAVORIN_ZLIB)

# Putting output pages together with the document around them: forms,
# outlines and page labels following the pages, shared resources, only what
# is reached written.
pkg_check_modules(TAVORIN_QPDF REQUIRED IMPORTED_TARGET libqpdf)
target_link_libraries(tavorin_pdf_core PUBLIC PkgConfig::TAVORIN_QPDF)
target_compile_definitions(tavorin_pdf_core PUBLIC POINTERHOLDER_TRANSITION=4)
