#pragma once

#include <QString>
#include <QStringView>

// Subjects as comparison keys.
namespace Subject {

// Strips reply and forward prefixes ("Re:", "AW:", "Odp:" …) from the start, repeatedly, and
// lower-cases the rest, so a reply's subject compares equal to the original's.
QString normalized(QStringView subject);

} // namespace Subject
