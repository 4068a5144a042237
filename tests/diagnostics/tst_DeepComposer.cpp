// The deep run's composer group on the sample mailbox: which checks it records for the mailbox it
// finds, that Reply-To and an existing reply prefix are judged as a reply must treat them, and that the
// store, the Outgoing folder and the temporary folder end as they began.
#include "ConsoleCapture.h"
#include "DeepTest.h"
#include "Persistence.h"

#include "SampleMailbox.h"
#include "StagedCopies.h"

#include <QDir>
#include <QtTest>

class tst_DeepComposer : public QObject {
    Q_OBJECT

private slots:
    void checks_data();
    void checks();
};

namespace {

QStringList leftInTemp()
{
    return QDir::temp().entryList({u"wrenfield-deeptest-*"_qs}, QDir::Files);
}

} // namespace

void tst_DeepComposer::checks_data()
{
    QTest::addColumn<QString>("bend");
    QTest::addColumn<int>("lines");

    // The header and 33 checks; without a second account the five account checks are left out.
    QTest::newRow("sample mailbox") << QString() << 34;
    QTest::newRow("replies go to Reply-To, not the sender") << u"reply-to"_qs << 34;
    QTest::newRow("a subject beginning “re:” is kept") << u"re"_qs << 34;
    QTest::newRow("one account: its account checks left out") << u"one account"_qs << 29;
    QTest::newRow("no inbox mail: header only") << u"no inbox"_qs << 1;
}

void tst_DeepComposer::checks()
{
    QFETCH(QString, bend);
    QFETCH(int, lines);

    SampleMailbox sample(SampleMailbox::Use::deepRun);
    MailStore &store = sample.store;
    if (bend == u"reply-to") {
        sample.editMessages([&](MessageSummary &message) {
            if (store.role(message) == FolderRole::inbox)
                message.replyTo = {MailAddress{u"Desk"_qs, u"Desk@Example.com"_qs}};
            return true;
        });
    } else if (bend == u"re") {
        sample.editMessages([&](MessageSummary &message) {
            if (store.role(message) == FolderRole::inbox)
                message.subject = u"re: Plans"_qs;
            return true;
        });
    } else if (bend == u"one account") {
        const Account kept = store.accounts().first();
        sample.editMessages([&](const MessageSummary &message) { return message.accountID == kept.id; });
        store.setAccounts({kept});
    } else if (bend == u"no inbox") {
        sample.editMessages([&](const MessageSummary &message) { return store.role(message) != FolderRole::inbox; });
    }
    const MessageTable messages = store.messages();
    const QHash<QString, MessageBody> bodies = store.bodies();
    const QList<Template> templates = store.templates();
    const QStringList temporary = leftInTemp();

    ConsoleCapture output;
    DeepTest::composer(store);

    QCOMPARE(output.lines.value(0), u"\nWriting"_qs);
    QCOMPARE(output.failures().join(u'\n'), QString());
    QCOMPARE(output.lines.size(), lines);
    QCOMPARE(store.messages(), messages);
    QCOMPARE(store.bodies(), bodies);
    QCOMPARE(store.templates(), templates);
    QCOMPARE(store.listScope().focusedAccountID(), std::optional<QString>());
    QCOMPARE(QDir(StagedCopies::folder(store.persistence().root())).entryList(QDir::Files), QStringList());
    QCOMPARE(leftInTemp(), temporary);
}

QTEST_MAIN(tst_DeepComposer)
#include "tst_DeepComposer.moc"
