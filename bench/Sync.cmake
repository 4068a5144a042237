# Runs against the tests' Dovecot fixture and account helpers, so only where the tests are built.
if(WRENFIELD_TESTS)
  find_package(QCoro6 REQUIRED COMPONENTS Core Network)
  qcoro_enable_coroutines()
  wrenfield_benchmark(bench_Sync wrenfield_sync test_support_sync test_support_transport test_support_store)
endif()
