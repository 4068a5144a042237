/*
 * Sends the console checks' output into the lines list for as long as the object lives, and reads
 * the failed checks back out of those lines. The hook is one shared setting, so a nested capture's
 * destructor clears it for the outer capture too.
 */
#include "ConsoleCapture.h"

#include "ConsoleChecks.h"

ConsoleCapture::ConsoleCapture()
{
    ConsoleChecks::setOutputForTesting([this](const QString &line) { lines.append(line); });
}

ConsoleCapture::~ConsoleCapture()
{
    ConsoleChecks::setOutputForTesting({});
}

QStringList ConsoleCapture::failures() const
{
    QStringList failed;
    for (const QString &line : lines) {
        // mid(4) drops the two spaces, the mark and the space that follows it.
        if (line.startsWith(u"  ✗ "_qs))
            failed.append(line.mid(4));
    }
    return failed;
}

QStringList ConsoleCapture::failedTitles() const
{
    QStringList titles;
    for (const QString &failure : failures())
        titles.append(failure.section(u"  — "_qs, 0, 0));
    return titles;
}
