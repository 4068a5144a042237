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
