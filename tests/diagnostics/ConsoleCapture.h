#pragma once

#include <QStringList>

// Collects the lines the console checks print while it lives, instead of standard output.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    QStringList lines;

    // The lines of the failed checks without their mark: the title, "  — " and the detail.
    QStringList failures() const;
    // The titles of the failed checks.
    QStringList failedTitles() const;
};
