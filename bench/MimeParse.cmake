wrenfield_benchmark(bench_MimeParse wrenfield_analysis)
# GMime is the yardstick of this benchmark only; nothing else links it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GMIME REQUIRED IMPORTED_TARGET gmime-3.0)
target_link_libraries(bench_MimeParse PRIVATE PkgConfig::GMIME)
# GMime's flags define _LARGEFILE64_SOURCE, which voids the shared precompiled header, and GLib must be
# read before Qt defines its signals macro.
set_target_properties(bench_MimeParse PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
