#pragma once

#include "WindowOpening.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// One console mode of the executable: the launch switch that asks for it and how it starts, choosing
// what the main window, made after it, opens on. A started harness ends the process itself
// (ConsoleModes::finish).
struct ConsoleMode {
    QString launchSwitch;
    std::function<void(WindowOpening &)> start;
};

namespace ConsoleModes {

// The harnesses built into this executable. Defined by the diagnostics library, which the product's
// code never includes.
QList<ConsoleMode> harnesses();

// The launch switches of the console modes in dispatch order; the first one present wins and the
// others are ignored (the AI and deep switches also turn the feature test's flag on).
const QStringList &dispatchOrder();

// The switch of the one mode the arguments ask for, or nothing. "--make-iconset" counts only with a
// folder after it.
QString requested(const QStringList &arguments);

// Starts the mode `launchSwitch` from `available`; false when it is not built.
bool start(const QString &launchSwitch, const QList<ConsoleMode> &available, WindowOpening &opening);

// Flushes standard output and error and ends the process at once with `status`, from any thread;
// nothing is saved on the way out.
[[noreturn]] void finish(int status);

} // namespace ConsoleModes
