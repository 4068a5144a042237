# Shared build rules: every library and test of our own gets the same warnings (as errors) and sanitizer flags.

# A compiler cache when one is installed: a CI run then reuses the objects of earlier builds on the same
# machine. Paths relative to the checkout and no working directory in the hash let another checkout
# hit; the sloppiness is ccache's condition for caching with precompiled headers. A launcher given to
# CMake wins.
find_program(WRENFIELD_CCACHE ccache)
if(WRENFIELD_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${WRENFIELD_CCACHE})
endif()

# lld links the large test and program executables several times faster than the default bfd linker.
find_program(WRENFIELD_LLD ld.lld)
if(WRENFIELD_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld WRENFIELD_HAS_LLD)
  if(WRENFIELD_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

set(WRENFIELD_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND WRENFIELD_WARNINGS -Wshadow=local)
endif()

if(WRENFIELD_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(WRENFIELD_FUZZ)
  # Every library is instrumented for coverage; only the fuzz executables link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Runs a test command and reports a QtTest skip to CTest as exit code 77.
set(WRENFIELD_REPORT_SKIPS ${CMAKE_CURRENT_LIST_DIR}/report-skips.sh)

# Precompiled Qt and standard headers: parsing them is most of the compile time of a small source file.
# Each tree compiles them once and every target of ours reuses them. QtTest stays out: its header reads
# QT_TESTCASE_BUILDDIR, which differs per test folder and would void the shared header for all but one.
# Off in the fuzz tree: clang refuses a precompiled header whose macros differ from the including
# target's, and its few parser sources gain little.
set(WRENFIELD_PCH_HEADERS
  <algorithm> <chrono> <functional> <memory> <optional> <utility> <vector>
  <QByteArray> <QDateTime> <QDebug> <QDir> <QFile> <QHash> <QList> <QMap> <QObject> <QSet> <QString>
  <QStringList> <QStringView> <QTimer> <QVariant>)

option(WRENFIELD_PCH "Precompile the Qt and standard headers" ON)
function(wrenfield_use_pch target)
  if(WRENFIELD_FUZZ OR NOT WRENFIELD_PCH)
    return()
  endif()
  if(NOT TARGET wrenfield_pch)
    set(source ${CMAKE_BINARY_DIR}/wrenfield_pch.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Carries the precompiled headers that other targets reuse.\n")
    add_library(wrenfield_pch OBJECT ${source})
    set_target_properties(wrenfield_pch PROPERTIES AUTOMOC OFF)
    target_compile_options(wrenfield_pch PRIVATE ${WRENFIELD_WARNINGS})
    target_link_libraries(wrenfield_pch PRIVATE Qt6::Core)
    target_precompile_headers(wrenfield_pch PRIVATE ${WRENFIELD_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM wrenfield_pch)
endfunction()

# wrenfield_library(NAME DEPS...) builds every .cpp of the calling folder (not its subfolders) into NAME.
function(wrenfield_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT sources)
    # A folder whose first source has not landed yet; dependants still configure.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${WRENFIELD_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARGN})
  wrenfield_use_pch(${name})
endfunction()

# wrenfield_add_test(NAME COMMAND...) registers a test with CTest; skips show as skipped.
function(wrenfield_add_test name)
  add_test(NAME ${name} COMMAND ${WRENFIELD_REPORT_SKIPS} ${ARGN})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# wrenfield_tests(DEPS... [REGISTERED_ELSEWHERE tests...] [OPTIMISED tests...]) makes one QtTest executable
# per tst_*.cpp of the calling folder and registers it with CTest, except the tests named after
# REGISTERED_ELSEWHERE, which only run the way the folder's CMakeLists.txt registers them. Each test joins
# the unit_tests target, which the sanitizer tree builds, except those named after OPTIMISED: they join
# optimised_tests and carry the CTest label "optimised", so only the optimised tree builds and runs them.
# The other .cpp files of the folder (fixtures, shared helpers) are compiled once into the folder's
# support library test_support_<folder>, which every test of the folder links.
function(wrenfield_tests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "REGISTERED_ELSEWHERE;OPTIMISED")
  set(deps Qt6::Test ${arg_UNPARSED_ARGUMENTS})
  set(definitions WRENFIELD_CORPUS_DIR="${WRENFIELD_CORPUS_DIR}" WRENFIELD_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER helpers EXCLUDE REGEX "/tst_[^/]*\\.cpp$")
  set(helper_sources ${helpers})
  list(FILTER helper_sources INCLUDE REGEX "\\.cpp$")
  if(helper_sources)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" folder ${folder})
    set(support test_support_${folder})
    add_library(${support} STATIC ${helpers})
    target_compile_options(${support} PRIVATE ${WRENFIELD_WARNINGS})
    target_compile_definitions(${support} PRIVATE ${definitions})
    target_include_directories(${support} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/common)
    target_link_libraries(${support} PUBLIC ${deps})
    wrenfield_use_pch(${support})
    set(helpers "")
    list(APPEND deps ${support})
  endif()
  foreach(test ${tests})
    get_filename_component(name ${test} NAME_WE)
    add_executable(${name} ${test} ${helpers})
    target_compile_options(${name} PRIVATE ${WRENFIELD_WARNINGS})
    target_compile_definitions(${name} PRIVATE ${definitions})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
    target_link_libraries(${name} PRIVATE ${deps})
    wrenfield_use_pch(${name})
    if(name IN_LIST arg_OPTIMISED)
      add_dependencies(optimised_tests ${name})
    else()
      add_dependencies(unit_tests ${name})
    endif()
    if(NOT name IN_LIST arg_REGISTERED_ELSEWHERE)
      wrenfield_add_test(${name} $<TARGET_FILE:${name}>)
      if(name IN_LIST arg_OPTIMISED)
        set_tests_properties(${name} PROPERTIES LABELS optimised)
      endif()
    endif()
  endforeach()
endfunction()
