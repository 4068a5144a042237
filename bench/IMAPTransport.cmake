find_package(QCoro6 REQUIRED COMPONENTS Core Network)
qcoro_enable_coroutines()
wrenfield_benchmark(bench_IMAPTransport wrenfield_transport)
# The bare-socket session beside the client is the sync tests' helper; it needs only Qt Network.
target_sources(bench_IMAPTransport PRIVATE ${CMAKE_SOURCE_DIR}/tests/sync/RawSession.cpp)
target_compile_definitions(bench_IMAPTransport PRIVATE
  WRENFIELD_DOVECOT_SCRIPT="${CMAKE_SOURCE_DIR}/tests/transport/peers/dovecot.sh")
# Shares the tests' way of running a task to its end.
target_include_directories(bench_IMAPTransport PRIVATE ${CMAKE_SOURCE_DIR}/tests/transport ${CMAKE_SOURCE_DIR}/tests/common
  ${CMAKE_SOURCE_DIR}/tests/sync)
