# Libraries the PDF layer links besides the engine (which it loads at run time).
find_package(PkgConfig REQUIRED)
# Unicode character properties: case folding, word characters, white space.
pkg_check_modules(ICU_UC REQUIRED IMPORTED_TARGET icu-uc)
target_link_libraries(tavorin_pdf_core PUBLIC PkgConfig::ICU_UC)
