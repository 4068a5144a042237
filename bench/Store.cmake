# The store's own benchmarks, and those of its local state and contacts.
foreach(store_benchmark bench_Store bench_StoreMeta)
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
