#pragma once

#include <QTest>

// The column "dark" with a light and a dark row, for the tests that picture both looks.
inline void addLooks()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}
