wrenfield_benchmark(bench_MimeParse wrenfield_analysis)
# GMime is the yardstick of this benchmark only; nothing else links it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GMIME REQUIRED IMPORTED_TARGET gmime-3.0)
target_link_libraries(bench_MimeParse PRIVATE PkgConfig::GMIME)
