#pragma once

#include <QHash>
#include <QString>

// The icons drawn for this application (names begin with "fc-"), in the same line format.
namespace CustomIconData {

const QHash<QString, QString> &source();

} // namespace CustomIconData
