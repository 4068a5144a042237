#pragma once

#include <QHash>
#include <QString>

// The general line icons: name to drawing lines on the 24-unit grid (kind|fill|stroke|width|opacity|data).
namespace HugeIconData {

const QHash<QString, QString> &source();

} // namespace HugeIconData
