wrenfield_benchmark(bench_Store wrenfield_store)
# The generated mailbox is the one the list tests compare with their reference: taken from the store
# tests' support library when the tests are built, compiled here only when they are not.
if(TARGET test_support_store)
  target_link_libraries(bench_Store PRIVATE test_support_store)
else()
  target_sources(bench_Store PRIVATE ${CMAKE_SOURCE_DIR}/tests/store/GeneratedMailbox.cpp
    ${CMAKE_SOURCE_DIR}/tests/store/StoreFixtures.cpp)
  target_include_directories(bench_Store PRIVATE ${CMAKE_SOURCE_DIR}/tests/store)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  target_link_libraries(bench_Store PRIVATE Qt6::Test)
endif()
