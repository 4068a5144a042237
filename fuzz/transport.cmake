find_package(QCoro6 REQUIRED COMPONENTS Core Network)
qcoro_enable_coroutines()
# The parsers only: clang 14 cannot compile the client's coroutines under the fuzzer's
# instrumentation ("Cannot represent a difference across sections").
add_library(wrenfield_transport_parsers STATIC
  ${CMAKE_SOURCE_DIR}/src/transport/Tokenizer.cpp ${CMAKE_SOURCE_DIR}/src/transport/IMAPValue.cpp
  ${CMAKE_SOURCE_DIR}/src/transport/IMAPResponse.cpp ${CMAKE_SOURCE_DIR}/src/transport/FetchItem.cpp
  ${CMAKE_SOURCE_DIR}/src/transport/FetchValues.cpp
  ${CMAKE_SOURCE_DIR}/src/transport/IMAPName.cpp ${CMAKE_SOURCE_DIR}/src/transport/BodyStructure.cpp
  ${CMAKE_SOURCE_DIR}/src/transport/IMAPClientWire.cpp ${CMAKE_SOURCE_DIR}/src/transport/IMAPResponseAssembler.cpp
  ${CMAKE_SOURCE_DIR}/src/transport/MailError.cpp
  ${CMAKE_SOURCE_DIR}/src/transport/SMTPReply.cpp ${CMAKE_SOURCE_DIR}/src/transport/AutoconfigParser.cpp)
target_include_directories(wrenfield_transport_parsers PUBLIC ${CMAKE_SOURCE_DIR}/src/transport)
target_link_libraries(wrenfield_transport_parsers PUBLIC wrenfield_model Qt6::Network QCoro6::Core)
set_target_properties(wrenfield_transport_parsers PROPERTIES AUTOMOC OFF)
wrenfield_fuzzer(fuzz_IMAPTokenizer wrenfield_transport_parsers)
wrenfield_fuzzer(fuzz_IMAPResponse wrenfield_transport_parsers)
wrenfield_fuzzer(fuzz_BodyStructure wrenfield_transport_parsers)
wrenfield_fuzzer(fuzz_IMAPName wrenfield_transport_parsers)
wrenfield_fuzzer(fuzz_SMTPReply wrenfield_transport_parsers)
wrenfield_fuzzer(fuzz_Autoconfig wrenfield_transport_parsers SEEDS autoconfig)
