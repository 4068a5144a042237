# The message list pane: a store rebuild followed by the row model's diff.
wrenfield_benchmark(bench_ListPane wrenfield_ui_list)
