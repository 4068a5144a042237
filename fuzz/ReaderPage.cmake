wrenfield_fuzzer(fuzz_ReaderPage wrenfield_reader SEEDS reader)
# The reader tests' HTML5 element walk checks the built page.
target_sources(fuzz_ReaderPage PRIVATE ${CMAKE_SOURCE_DIR}/tests/ui/detail/ReaderPageFixture.cpp)
target_include_directories(fuzz_ReaderPage PRIVATE ${CMAKE_SOURCE_DIR}/tests/ui/detail)
