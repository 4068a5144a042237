# The composer window's helpers as its views hear them, and the window itself.
wrenfield_benchmark(bench_Composer wrenfield_ui_compose wrenfield_app wrenfield_ui_composeplugin wrenfield_ui_kitplugin
  wrenfield_ui_menusplugin)
