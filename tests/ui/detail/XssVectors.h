#pragma once

#include <QStringList>

// The project's own table of hostile mail HTML (data/xss-vectors.txt), one vector per line; lines
// beginning with "#" are comments. Every vector that runs calls canary().
QStringList xssVectors();
