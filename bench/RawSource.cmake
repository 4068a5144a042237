# The source window: making the text of the largest source shown, and laying out one of its pieces.
wrenfield_benchmark(bench_RawSource wrenfield_ui_menus)
