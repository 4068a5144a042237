/*
 * Loads the XSS vector table, keeping each non-empty line that does not start with "#".
 */
#include "TestPaths.h"
#include "XssVectors.h"

#include <QFile>

QStringList xssVectors()
{
    QFile file(TestSupport::testDataFolder() + u"/xss-vectors.txt"_qs);
    // A missing or unreadable file gives an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList vectors;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n'))
        if (!line.isEmpty() && !line.startsWith(u'#'))
            vectors.append(line);
    return vectors;
}
