/*
 * Checks ReaderLinkPolicy's three-way choice for an address the reader is asked to follow: web and
 * mail links open, some other application and phone schemes ask first, and file, script, inline
 * data, blob, about, file-sharing, ftp, the reader's own pages, mail parts and scheme-less or
 * empty addresses never open. For each row the test also checks that opensOutside is true exactly
 * when the decision is not never.
 */
#include "ReaderLinkPolicy.h"

#include <QTest>

using Decision = ReaderLinkPolicy::Decision;
// Lets QTest hold the enum in a data column and compare it.
Q_DECLARE_METATYPE(Decision)

class tst_ReaderLinkPolicy : public QObject
{
    Q_OBJECT

private slots:
    void decide_data();
    void decide();
};

void tst_ReaderLinkPolicy::decide_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<Decision>("decision");
    QTest::newRow("web link") << u"https://example.com/x"_qs << Decision::open;
    QTest::newRow("plain web link") << u"http://example.com/x"_qs << Decision::open;
    // The scheme is matched regardless of case.
    QTest::newRow("upper-case scheme") << u"HTTPS://example.com/x"_qs << Decision::open;
    QTest::newRow("mail link") << u"mailto:sam@example.com?subject=hi"_qs << Decision::open;
    QTest::newRow("meeting application") << u"zoommtg://zoom.us/join?confno=1"_qs << Decision::ask;
    QTest::newRow("phone") << u"tel:+15550100"_qs << Decision::ask;
    QTest::newRow("file") << u"file:///System/Applications/Calculator.app"_qs << Decision::never;
    QTest::newRow("script") << u"javascript:alert(1)"_qs << Decision::never;
    QTest::newRow("inline document") << u"data:text/html,hi"_qs << Decision::never;
    QTest::newRow("vbscript") << u"vbscript:msgbox(1)"_qs << Decision::never;
    QTest::newRow("blob") << u"blob:https://example.com/1"_qs << Decision::never;
    QTest::newRow("about") << u"about:blank"_qs << Decision::never;
    QTest::newRow("system settings") << u"x-apple.systempreferences:com.apple.preference"_qs << Decision::never;
    QTest::newRow("file sharing") << u"smb://server/share"_qs << Decision::never;
    QTest::newRow("ftp") << u"ftp://files.example.com/a"_qs << Decision::never;
    // The reader's own page scheme is never handed to another application.
    QTest::newRow("reader page") << u"wrmail://reader/page/1.html"_qs << Decision::never;
    QTest::newRow("mail part") << u"cid:logo@example.com"_qs << Decision::never;
    // An address without a scheme is never opened, rather than guessed to be a web link.
    QTest::newRow("no scheme") << u"example.com/x"_qs << Decision::never;
    QTest::newRow("empty") << QString() << Decision::never;
}

void tst_ReaderLinkPolicy::decide()
{
    QFETCH(QString, url);
    QFETCH(Decision, decision);
    QCOMPARE(ReaderLinkPolicy::decide(QUrl(url)), decision);
    // opensOutside must agree with decide(): both open and ask count as opening outside.
    QCOMPARE(ReaderLinkPolicy::opensOutside(QUrl(url)), decision != Decision::never);
}

QTEST_GUILESS_MAIN(tst_ReaderLinkPolicy)
#include "tst_ReaderLinkPolicy.moc"
