# The composer window's helpers as its views hear them.
wrenfield_benchmark(bench_Composer wrenfield_ui_compose)
