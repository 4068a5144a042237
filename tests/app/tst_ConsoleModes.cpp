#include "ConsoleModes.h"

#include <QtTest>

// Which console mode a launch starts: at most one, the first in dispatch order.
class tst_ConsoleModes : public QObject {
    Q_OBJECT

private slots:
    void requested_data();
    void requested();
    void startsOnlyBuiltModes();
};

void tst_ConsoleModes::requested_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("mode");
    QTest::newRow("none") << QStringList{u"wrenfield"_qs} << QString();
    QTest::newRow("deep") << QStringList{u"wrenfield"_qs, u"--selftest-deep"_qs} << u"--selftest-deep"_qs;
    QTest::newRow("ai wins over deep") << QStringList{u"wrenfield"_qs, u"--selftest-deep"_qs, u"--selftest-ai"_qs}
                                       << u"--selftest-ai"_qs;
    QTest::newRow("perf wins over the rest")
        << QStringList{u"wrenfield"_qs, u"--selftest-features"_qs, u"--make-iconset"_qs, u"/tmp/x"_qs, u"--perf"_qs}
        << u"--perf"_qs;
    QTest::newRow("iconset before a deferred harness")
        << QStringList{u"wrenfield"_qs, u"--make-iconset"_qs, u"/tmp/x"_qs} << u"--make-iconset"_qs;
    QTest::newRow("iconset as the last argument") << QStringList{u"wrenfield"_qs, u"--make-iconset"_qs} << QString();
    QTest::newRow("switches compare whole") << QStringList{u"wrenfield"_qs, u"--selftest-deeper"_qs} << QString();
}

void tst_ConsoleModes::requested()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, mode);
    QCOMPARE(ConsoleModes::requested(arguments), mode);
}

void tst_ConsoleModes::startsOnlyBuiltModes()
{
    int started = 0;
    const QList<ConsoleMode> built{{u"--selftest-deep"_qs, [&](WindowOpening &opening) {
                                        ++started;
                                        opening.tourPage = 4;
                                    }}};
    WindowOpening opening;
    QVERIFY(ConsoleModes::start(u"--selftest-deep"_qs, built, opening));
    QVERIFY(!ConsoleModes::start(u"--selftest-ai"_qs, built, opening));
    QCOMPARE(started, 1);
    QCOMPARE(opening.tourPage, 4);
}

QTEST_GUILESS_MAIN(tst_ConsoleModes)
#include "tst_ConsoleModes.moc"
