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
  # Every test links the whole program, about 100 MB under the sanitizers; compressed line tables spare
  # some 4 GB of disk across the tree.
  add_link_options(-fsanitize=address,undefined -Wl,--compress-debug-sections=zlib)
endif()

# The libraries of src/ as shared libraries, so that each test program holds only its own code: statically,
# each of some 250 test programs carries the whole program, up to 200 MB under the sanitizers (27 GB for
# the sanitizer tree, against under 2 GB shared). scripts/test turns it on for the sanitizer tree. Each
# library binds its own symbols (-Bsymbolic): libQt6WebEngineCore exports a copy of a template vtable
# that ours also define (std::make_shared<bool>'s control block) without type information, and UBSan's
# vptr check fails wherever the engine's copy wins. Static in the optimised and fuzz trees, whose few
# programs link once. Everything compiles as position-independent code either way, as Qt asks of its users.
option(WRENFIELD_SHARED_LAYERS "Build the program's libraries as shared libraries" OFF)
set(WRENFIELD_LIBRARY_TYPE STATIC)
if(WRENFIELD_SHARED_LAYERS)
  set(WRENFIELD_LIBRARY_TYPE SHARED)
endif()

# In the sanitizer tree a test source compiles without optimisation and under AddressSanitizer alone: it
# is mostly assertions, which then compile in about 40 % of the time (UBSan's checks at -O0 are a third
# of a test object's compile). The code under test, the folders' support libraries (fixtures and
# reference implementations that tests run at length) and the tests named HEAVY keep the tree's level
# and both sanitizers.
set(WRENFIELD_TEST_OPTIONS "")
if(WRENFIELD_SANITIZE)
  set(WRENFIELD_TEST_OPTIONS -O0 -fno-sanitize=undefined)
endif()
if(WRENFIELD_FUZZ)
  # Every library is instrumented for coverage; only the fuzz executables link libFuzzer's main. Undefined
  # behaviour stops the run as a crash does, so libFuzzer saves the input and the target fails.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Runs a test command and reports a QtTest skip to CTest as exit code 77.
set(WRENFIELD_REPORT_SKIPS ${CMAKE_CURRENT_LIST_DIR}/report-skips.sh)
# Runs a test command on a fresh data home of its own, never the user's.
set(WRENFIELD_PRIVATE_DATA_HOME ${CMAKE_CURRENT_LIST_DIR}/private-data-home.sh)
# Runs the functions and rows of a QtTest program that its other CTest entries leave (wrenfield_add_test_parts).
set(WRENFIELD_TEST_REST ${CMAKE_CURRENT_LIST_DIR}/test-rest.py)

# Precompiled Qt and standard headers: parsing them is most of the compile time of a small source file.
# Each tree compiles them once and every target of ours reuses them; the tests' set adds QtTest's
# headers. qtest.h itself stays out: its end reads QT_GUI_LIB, QT_WIDGETS_LIB and QT_NETWORK_LIB, which
# differ between test folders and would void the shared header for most of them.
# Off in the fuzz tree: clang refuses a precompiled header whose macros differ from the including
# target's, and its few parser sources gain little.
set(WRENFIELD_PCH_HEADERS
  <algorithm> <chrono> <functional> <memory> <optional> <utility> <vector>
  <QByteArray> <QDateTime> <QDebug> <QDir> <QFile> <QHash> <QList> <QMap> <QObject> <QSet> <QString>
  <QStringList> <QStringView> <QTimer> <QVariant>)
set(WRENFIELD_TEST_PCH_HEADERS
  <QtTest/qtestcase.h> <QtTest/qtestdata.h> <QtTest/qbenchmark.h> <QtTest/qsignalspy.h>
  <QAbstractItemModel> <QCborArray> <QCborMap> <QCborValue> <QCoreApplication> <QRect> <QUrl> <QUuid>)

option(WRENFIELD_PCH "Precompile the Qt and standard headers" ON)
# wrenfield_use_pch(TARGET [TEST]): TEST for a test or a test folder's support library, which also gets the
# tests' compile options.
function(wrenfield_use_pch target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "TEST" "" "")
  if(arg_TEST)
    target_compile_options(${target} PRIVATE ${WRENFIELD_TEST_OPTIONS})
  endif()
  if(WRENFIELD_FUZZ OR NOT WRENFIELD_PCH)
    return()
  endif()
  set(host wrenfield_pch)
  set(headers ${WRENFIELD_PCH_HEADERS})
  set(links Qt6::Core)
  if(arg_TEST)
    set(host wrenfield_test_pch)
    list(APPEND headers ${WRENFIELD_TEST_PCH_HEADERS})
    list(APPEND links Qt6::Test)
  endif()
  if(NOT TARGET ${host})
    set(source ${CMAKE_BINARY_DIR}/${host}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Carries the precompiled headers that other targets reuse.\n")
    add_library(${host} OBJECT ${source})
    set_target_properties(${host} PROPERTIES AUTOMOC OFF)
    target_compile_options(${host} PRIVATE ${WRENFIELD_WARNINGS})
    if(arg_TEST)
      target_compile_options(${host} PRIVATE ${WRENFIELD_TEST_OPTIONS})
    endif()
    target_link_libraries(${host} PRIVATE ${links})
    target_precompile_headers(${host} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()

# Each library compiles its sources in batches, one translation unit per batch: a source file then no
# longer pays for loading the precompiled headers (about 3 s of a sanitizer compile) and for generating
# the Qt templates it shares with its neighbours. The batches include their sources by their path from
# the checkout, found through -I on the checkout, so the generated files are the same in every clone and
# the compiler cache serves them (CMake's own unity build writes absolute paths). File-local names must
# therefore be unique within a library; a source that cannot share a batch sets
# SKIP_UNITY_BUILD_INCLUSION before wrenfield_library is called.
option(WRENFIELD_UNITY "Compile each library's sources in batches" ON)
set(WRENFIELD_UNITY_BATCH 8 CACHE STRING "Sources per batch of a library")

# wrenfield_needs_moc(FILE OUT_VAR) sets OUT_VAR when FILE declares a Q_OBJECT, Q_GADGET or Q_NAMESPACE.
function(wrenfield_needs_moc file out)
  file(STRINGS ${file} declarations REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
  if(declarations)
    set(${out} ON PARENT_SCOPE)
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()

# wrenfield_unity_sources(TARGET OUT_VAR SOURCES...) sets OUT_VAR to SOURCES with the .cpp files replaced
# by TARGET's batch files.
function(wrenfield_unity_sources target out)
  set(kept "")
  set(batched "")
  foreach(source ${ARGN})
    get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
    set(moc OFF)
    if(source MATCHES "\\.cpp$")
      # moc output a source includes must stay next to it, where AUTOMOC looks for the include.
      wrenfield_needs_moc(${source} moc)
    endif()
    if(source MATCHES "\\.cpp$" AND NOT skip AND NOT moc AND WRENFIELD_UNITY)
      list(APPEND batched ${source})
    else()
      list(APPEND kept ${source})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(content "")
  set(in_batch 0)
  set(batch_files "")
  foreach(source ${batched})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    math(EXPR count "${count} - 1")
    if(in_batch EQUAL WRENFIELD_UNITY_BATCH OR count EQUAL 0)
      list(LENGTH batch_files number)
      set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity/batch_${number}.cpp)
      file(CONFIGURE OUTPUT ${file} CONTENT "${content}")
      list(APPEND batch_files ${file})
      set(content "")
      set(in_batch 0)
    endif()
  endforeach()
  set_source_files_properties(${batch_files} PROPERTIES INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR} SKIP_AUTOMOC ON)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # g++ takes an included source for a header and warns when a coroutine frame (a type with linkage)
    # holds a file-local type, which in a header would break the one-definition rule; a batch is one
    # translation unit, so nothing is shared.
    set_source_files_properties(${batch_files} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  endif()
  set(${out} ${kept} ${batch_files} PARENT_SCOPE)
endfunction()

# wrenfield_automoc(TARGET) runs moc only where it has work: a target whose sources declare no Q_OBJECT,
# Q_GADGET or Q_NAMESPACE gets no moc step and no moc translation unit, and one whose only such
# declarations sit in .cpp files (a test including its own .moc) runs moc on those files directly. AUTOMOC
# would spend seconds per target on it (a preprocessor run for the predefined macros, then moc following
# every include of the source); moc on the file alone takes a fraction of a second and writes the same
# output, since a class declared in a .cpp needs nothing from its includes to be described.
function(wrenfield_automoc target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  set(in_headers OFF)
  set(moc_sources "")
  foreach(source ${sources})
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${folder})
    if(NOT source MATCHES "\\.(h|cpp)$" OR source MATCHES "_unity/batch_[0-9]+\\.cpp$")
      continue()
    endif()
    wrenfield_needs_moc(${source} moc)
    if(moc AND source MATCHES "\\.h$")
      set(in_headers ON)
    elseif(moc)
      list(APPEND moc_sources ${source})
    endif()
  endforeach()
  if(in_headers)
    return()
  endif()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  get_target_property(binary ${target} BINARY_DIR)
  set(generated ${binary}/${target}_moc)
  foreach(source ${moc_sources})
    get_filename_component(base ${source} NAME_WE)
    add_custom_command(OUTPUT ${generated}/${base}.moc
      COMMAND Qt6::moc ${source} -o ${generated}/${base}.moc
      DEPENDS ${source} Qt6::moc
      COMMENT "moc ${base}.cpp" VERBATIM)
    target_sources(${target} PRIVATE ${generated}/${base}.moc)
  endforeach()
  if(moc_sources)
    target_include_directories(${target} PRIVATE ${generated})
  endif()
endfunction()

# wrenfield_library_properties(TARGET): a shared library compiles its sources with the command line a
# static one gets, so that objects compiled for either layout serve both from the compiler cache: no
# NAME_EXPORTS macro (nothing here exports by hand), and no second -fPIC from CMake, as Qt6::Core already
# gives its users one.
function(wrenfield_library_properties target)
  set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "" POSITION_INDEPENDENT_CODE OFF)
endfunction()

# wrenfield_link(TARGET DEPS...) links DEPS publicly. A QML plugin is a static library that registers its
# own globals: linked into a shared library it would be a second copy beside an executable's, so with
# shared layers only the executables that use TARGET link it, directly or through static libraries.
function(wrenfield_link target)
  foreach(dep ${ARGN})
    set(plugin "")
    if(WRENFIELD_SHARED_LAYERS AND TARGET ${dep})
      get_target_property(plugin ${dep} QT_PLUGIN_CLASS_NAME)
    endif()
    if(plugin)
      target_link_libraries(${target} INTERFACE "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${dep}>")
    else()
      target_link_libraries(${target} PUBLIC ${dep})
    endif()
  endforeach()
endfunction()

# wrenfield_library(NAME DEPS...) builds every .cpp of the calling folder (not its subfolders) into NAME, a
# static or shared library (WRENFIELD_SHARED_LAYERS).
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
  wrenfield_unity_sources(${name} sources ${sources})
  add_library(${name} ${WRENFIELD_LIBRARY_TYPE} ${sources})
  if(WRENFIELD_SHARED_LAYERS)
    target_link_options(${name} PRIVATE -Wl,-Bsymbolic)
  endif()
  wrenfield_library_properties(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${WRENFIELD_WARNINGS})
  wrenfield_link(${name} ${ARGN})
  wrenfield_use_pch(${name})
  wrenfield_automoc(${name})
endfunction()

# wrenfield_add_test(NAME COMMAND...) registers a test with CTest; skips show as skipped. The test finds its
# folder's data/ (or WRENFIELD_TEST_DATA_DIR when the folder sets it), the corpora, tests/, src/ and the
# build tree through the environment (tests/common/TestPaths.h): a path compiled in would make every test
# object differ between two checkouts, so a new clone could reuse none of them from the compiler cache.
# ENVIRONMENT_MODIFICATION survives a registration that sets its own ENVIRONMENT. CTest's TIMEOUT is the
# only limit: QtTest's own watchdog can miss the end of a row when its thread does not run in between, and
# on a busy machine then times the whole test as one row.
function(wrenfield_add_test name)
  add_test(NAME ${name} COMMAND ${WRENFIELD_PRIVATE_DATA_HOME} ${WRENFIELD_REPORT_SKIPS} ${ARGN})
  set(data ${CMAKE_CURRENT_SOURCE_DIR}/data)
  if(WRENFIELD_TEST_DATA_DIR)
    set(data ${WRENFIELD_TEST_DATA_DIR})
  endif()
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300
    ENVIRONMENT_MODIFICATION "QTEST_FUNCTION_TIMEOUT=set:86400000;WRENFIELD_TEST_DATA=set:${data};WRENFIELD_CORPUS_DIR=set:${WRENFIELD_CORPUS_DIR};WRENFIELD_TESTS_DIR=set:${CMAKE_SOURCE_DIR}/tests;WRENFIELD_SOURCES_DIR=set:${CMAKE_SOURCE_DIR}/src;WRENFIELD_BUILD_DIR=set:${CMAKE_BINARY_DIR}")
endfunction()

# wrenfield_add_test_parts(NAME COMMAND... PART ITEM... [PART ITEM...]...) registers one long QtTest program as
# several CTest entries, so that on many cores it no longer ends the run alone: NAME.1, NAME.2, ... run the
# ITEMs of their PART (functions, or FUNCTION:ROW for single rows), NAME.rest everything no PART names. Each
# entry carries the label NAME, and -R '^NAME' still selects them all. Sets NAME_TESTS in the caller to the
# entries, for their properties.
function(wrenfield_add_test_parts name)
  set(command "")
  set(parts 0)
  set(named "")
  foreach(arg ${ARGN})
    if(arg STREQUAL "PART")
      math(EXPR parts "${parts} + 1")
      set(part_${parts} "")
    elseif(parts EQUAL 0)
      list(APPEND command ${arg})
    else()
      list(APPEND part_${parts} ${arg})
      list(APPEND named ${arg})
    endif()
  endforeach()
  set(tests "")
  foreach(part RANGE 1 ${parts})
    wrenfield_add_test(${name}.${part} ${command} ${part_${part}})
    list(APPEND tests ${name}.${part})
  endforeach()
  wrenfield_add_test(${name}.rest ${WRENFIELD_TEST_REST} ${named} -- ${command})
  list(APPEND tests ${name}.rest)
  set_tests_properties(${tests} PROPERTIES LABELS ${name})
  set(${name}_TESTS ${tests} PARENT_SCOPE)
endfunction()

# wrenfield_tests(DEPS... [REGISTERED_ELSEWHERE tests...] [OPTIMISED tests...] [HEAVY tests...]) makes one QtTest executable
# per tst_*.cpp of the calling folder and registers it with CTest, except the tests named after
# REGISTERED_ELSEWHERE, which only run the way the folder's CMakeLists.txt registers them. Each test joins
# the unit_tests target, which the sanitizer tree builds, except those named after OPTIMISED: they join
# optimised_tests and carry the CTest label "optimised", so only the optimised tree builds and runs them.
# HEAVY tests do long work in their own code and keep the tree's optimisation (see WRENFIELD_TEST_OPTIONS).
# The other .cpp files of the folder (fixtures, shared helpers) are compiled once into the folder's
# support library test_support_<folder>, which every test of the folder links.
function(wrenfield_tests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "REGISTERED_ELSEWHERE;OPTIMISED;HEAVY")
  set(deps Qt6::Test test_common ${arg_UNPARSED_ARGUMENTS})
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
    target_include_directories(${support} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/common)
    target_link_libraries(${support} PUBLIC ${deps})
    wrenfield_use_pch(${support})
    wrenfield_automoc(${support})
    set(helpers "")
    list(APPEND deps ${support})
  endif()
  foreach(test ${tests})
    get_filename_component(name ${test} NAME_WE)
    add_executable(${name} ${test} ${helpers})
    target_compile_options(${name} PRIVATE ${WRENFIELD_WARNINGS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
    target_link_libraries(${name} PRIVATE ${deps})
    if(name IN_LIST arg_HEAVY)
      wrenfield_use_pch(${name})
    else()
      wrenfield_use_pch(${name} TEST)
    endif()
    wrenfield_automoc(${name})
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
