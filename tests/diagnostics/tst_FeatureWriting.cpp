// The feature run's "Writing" group on the sample mailbox: replies, forwards, Send Later and the
// sample draft saved twice, and the lines it prints when its target or the sample draft is missing.
#include "ConsoleCapture.h"
#include "FeatureTest.h"

#include "SampleMailbox.h"

#include <QtTest>

#include <algorithm>

// Runs the writing group on the first Primary message, then the drafts group only when writing
// reports it may go on. It checks the printed lines, that nothing is left to send, and that the
// draft count is unchanged.
class tst_FeatureWriting : public QObject {
    Q_OBJECT

private slots:
    void checks_data();
    void checks();
};

namespace {

// Counts the messages the store's drafter treats as drafts. It is compared before and after the
// run, so the groups must leave the draft count as they found it.
int drafts(const MailStore &store)
{
    return int(std::count_if(store.messages().cbegin(), store.messages().cend(),
                             [&](const MessageSummary &message) { return store.drafter().isDraft(message); }));
}

} // namespace

void tst_FeatureWriting::checks_data()
{
    QTest::addColumn<QString>("bend");
    QTest::addColumn<QStringList>("failed");
    QTest::addColumn<int>("lines");

    QTest::newRow("sample mailbox: 9 and 4 checks") << QString() << QStringList() << 14;
    QTest::newRow("a Reply-To address is answered") << u"reply-to"_qs << QStringList() << 14;
    // Without its target, the group prints the header and one failed line and returns false, so
    // drafts never runs.
    QTest::newRow("target gone: the run ends") << u"gone"_qs << QStringList{u"The message is still there  — "_qs} << 2;
    // Without a sample draft, the drafts part prints one failed line in place of its checks,
    // giving 11 lines instead of 14.
    QTest::newRow("no sample draft") << u"no draft"_qs << QStringList{u"A sample draft  — none"_qs} << 11;
}

void tst_FeatureWriting::checks()
{
    QFETCH(QString, bend);
    QFETCH(QStringList, failed);
    QFETCH(int, lines);

    SampleMailbox sample;
    MailStore &store = sample.store;
    // prepare returns the ids that the drafts group is given as the sample messages.
    const QSet<QString> sampleIDs = FeatureTest::prepare(store);
    // The category is set before taking the first list item, so the target is the top message of
    // the Primary view.
    store.setCategory(InboxCategory::primary);
    MessageSummary target = store.listItems().first().message;
    if (bend == u"reply-to") {
        target.replyTo = {MailAddress{u"Desk"_qs, u"Desk@Example.com"_qs}};
        // target is a copy, so the edit only counts once it is written back with setMessage.
        store.setMessage(target);
    } else if (bend == u"gone") {
        store.removeMessage(target.id);
    } else if (bend == u"no draft") {
        MessageTable messages = store.messages();
        // Removes every draft by filtering a copy of the table and setting it back.
        messages.removeIf([&](const auto &entry) { return store.drafter().isDraft(entry.value()); });
        store.setMessages(std::move(messages));
    }
    // Taken after the bend, so the no-draft row expects the count to stay at zero.
    const int draftsBefore = drafts(store);

    ConsoleCapture output;
    if (FeatureTest::writing(store, target))
        FeatureTest::drafts(store, sampleIDs);

    QCOMPARE(output.lines.value(0), u"Writing"_qs);
    QCOMPARE(output.failures(), failed);
    QCOMPARE(output.lines.size(), lines);
    // Nothing may be left queued in Outgoing once the groups finish.
    QVERIFY(store.outgoing().isEmpty());
    QCOMPARE(drafts(store), draftsBefore);
}

QTEST_MAIN(tst_FeatureWriting)
#include "tst_FeatureWriting.moc"
