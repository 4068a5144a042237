# The parsers only, as for the transport targets: the receiver around them is coroutine code.
add_library(wrenfield_credentials_parsers STATIC ${CMAKE_SOURCE_DIR}/src/credentials/LoopbackRequest.cpp)
target_include_directories(wrenfield_credentials_parsers PUBLIC ${CMAKE_SOURCE_DIR}/src/credentials)
target_link_libraries(wrenfield_credentials_parsers PUBLIC Qt6::Core)
set_target_properties(wrenfield_credentials_parsers PROPERTIES AUTOMOC OFF)
wrenfield_fuzzer(fuzz_LoopbackRequest wrenfield_credentials_parsers)
