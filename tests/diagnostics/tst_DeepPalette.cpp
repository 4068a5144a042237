// The deep run's palette group on the sample mailbox: the lines it prints, which checks fail when the
// store is bent, and what it puts back (rail, assistant, summary, blocked senders).
#include "ConsoleCapture.h"
#include "DeepTest.h"

#include "SampleMailbox.h"

#include <QtTest>

// Runs each bend of the store through the palette group, then compares the captured lines, the
// failures and the store state the group leaves behind.
class tst_DeepPalette : public QObject {
    Q_OBJECT

private slots:
    void checks_data();
    void checks();
};

void tst_DeepPalette::checks_data()
{
    QTest::addColumn<QString>("bend");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QStringList>("failed");

    QTest::newRow("sample mailbox: the header and eleven checks") << QString() << 12 << QStringList();
    // Failure strings are the title, two spaces, an em dash, a space and the detail. Here the
    // detail is "duplicates".
    QTest::newRow("two labels with one id: duplicates")
        << u"shared label id"_qs << 12 << QStringList{u"No two commands share an id  — duplicates"_qs};
    QTest::newRow("blocked before: only the saved domain stays") << u"blocked"_qs << 12 << QStringList();
    // Without mail, check 1 fails with an empty detail and one more line follows, then the group
    // stops.
    QTest::newRow("no mail: the header, check 1 and the no-mail line")
        << u"no mail"_qs << 3 << QStringList{u"Palette has sample mail to act on  — "_qs};
}

void tst_DeepPalette::checks()
{
    QFETCH(QString, bend);
    QFETCH(int, lines);
    QFETCH(QStringList, failed);

    SampleMailbox sample(SampleMailbox::Use::deepRun);
    MailStore &store = sample.store;
    if (bend == u"shared label id") {
        QList<MailLabel> labels = store.labels();
        QVERIFY(!labels.isEmpty());
        // The copy keeps the first label's id and changes only its name, so two labels share one
        // id.
        MailLabel twin = labels.first();
        twin.name += u" again"_qs;
        labels.append(twin);
        store.setLabels(std::move(labels));
    } else if (bend == u"blocked") {
        store.changeSettings([](AppSettings &settings) {
            // One ordinary address plus the saved domain. After the run, only the saved domain may
            // remain.
            settings.blockedSenders = {u"someone@blocked.example"_qs, DeepTest::savedBlockedDomain()};
        });
    } else if (bend == u"no mail") {
        // editMessages keeps a message only when the callback returns true, so returning false
        // drops every message.
        sample.editMessages([](MessageSummary &) { return false; });
    }

    ConsoleCapture output;
    DeepTest::palette(store);

    QCOMPARE(output.lines.value(0), u"\nCommand palette"_qs);
    QCOMPARE(output.failures(), failed);
    QCOMPARE(output.lines.size(), lines);
    // With no mail the group ends early, so the state it restores is not compared.
    if (bend == u"no mail")
        return;
    QVERIFY(output.lines.contains(u"  \u2713 \u201cGo to All Inboxes\u201d opens it"_qs));
    QVERIFY(output.lines.contains(u"  \u2713 \u201cGo to Spam\u201d opens it"_qs));
    // After the run the rail must be back on mail, the assistant hidden and no summary shown,
    // while the selection is expected on All Spam.
    QCOMPARE(store.rail(), RailSection::mail);
    QVERIFY(!store.showAssistant());
    QCOMPARE(store.windowState().showSummaryFor(), std::nullopt);
    QCOMPARE(store.selection(), MailboxSelection::allSpam());
    // Blocked senders are expected to be empty unless the saved domain was there before the run,
    // in which case only it stays.
    const QList<QString> stillBlocked = bend == u"blocked" ? QList<QString>{DeepTest::savedBlockedDomain()} : QList<QString>();
    QCOMPARE(store.settings().blockedSenders, stillBlocked);
}

QTEST_MAIN(tst_DeepPalette)
#include "tst_DeepPalette.moc"
