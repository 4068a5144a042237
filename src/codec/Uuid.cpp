/*
 * Wraps QUuid's random generator, dropping braces and upper-casing the text.
 */
#include "Uuid.h"

#include <QUuid>

namespace Uuid {

QString make()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace Uuid
