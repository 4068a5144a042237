#pragma once

#include <QGuiApplication>

#include <benchmark/benchmark.h>

// Runs the registered benchmarks inside a GUI application, which text layout and the views' models need.
// The offscreen platform needs no display; a platform named in the environment wins. `prepare` runs once
// the application exists.
inline int runGuiBenchmarks(int argc, char **argv, void (*prepare)() = nullptr)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (prepare)
        prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
