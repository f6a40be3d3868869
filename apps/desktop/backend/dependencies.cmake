# Libraries the command bodies link besides the PDF layer.
# GIO (not GTK): the user's default program for external links.
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
target_link_libraries(tavorin_backend PUBLIC PkgConfig::GIO)
