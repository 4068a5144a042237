# The store's own benchmarks, those of its local state and contacts, the palette's rows, and a large mailbox as the user waits for it.
foreach(store_benchmark bench_Store bench_StoreMeta bench_LargeMailbox bench_Palette)
  wrenfield_benchmark(${store_benchmark} wrenfield_store)
  # The generated mailbox is the one the list tests compare with their reference: taken from the store
  # tests' support library when the tests are built, compiled here only when they are not.
  if(TARGET test_support_store)
    target_link_libraries(${store_benchmark} PRIVATE test_support_store)
  else()
    target_sources(${store_benchmark} PRIVATE ${CMAKE_SOURCE_DIR}/tests/store/GeneratedMailbox.cpp
      ${CMAKE_SOURCE_DIR}/tests/store/StoreFixtures.cpp)
    target_include_directories(${store_benchmark} PRIVATE ${CMAKE_SOURCE_DIR}/tests/store)
    find_package(Qt6 REQUIRED COMPONENTS Test)
    target_link_libraries(${store_benchmark} PRIVATE Qt6::Test)
  endif()
endforeach()
# Clicks with the window's models attached, and the program's first frame (built first, its path compiled in).
target_link_libraries(bench_LargeMailbox PRIVATE wrenfield_ui_list wrenfield_ui_sidebar)
target_compile_definitions(bench_LargeMailbox PRIVATE WRENFIELD_PROGRAM="$<TARGET_FILE:wrenfield>")
add_dependencies(bench_LargeMailbox wrenfield)
# The palette's rows on the generated mailbox.
target_link_libraries(bench_Palette PRIVATE wrenfield_ui_panels)
