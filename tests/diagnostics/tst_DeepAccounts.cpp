// The deep run's account group on the sample mailbox: which of its checks pass and which fail when
// the store is bent, and that it stops after its header with fewer than three sample accounts.
#include "ConsoleCapture.h"
#include "DeepTest.h"

#include "SampleMailbox.h"

#include <QtTest>

// One data-driven slot: checks_data gives each bend of the store with the expected count of
// captured lines and the failed titles, and checks builds the sample store, applies the bend, runs
// the group and compares.
class tst_DeepAccounts : public QObject {
    Q_OBJECT

private slots:
    void checks_data();
    void checks();
};

namespace {

// Check titles as failedTitles() reports them. The rows use only the sixth, which is the failure
// expected for the colour bend.
const QStringList titles{
    u"A removed account's mail leaves every list"_qs,
    u"A removed account is no longer picked on the rail"_qs,
    u"The list doesn't stay on a removed account's inbox"_qs,
    u"Nothing from it stays open in the reader"_qs,
    u"Every account's tile letters differ"_qs,
    u"Every account has its own colour"_qs,
};

} // namespace

void tst_DeepAccounts::checks_data()
{
    QTest::addColumn<QString>("bend");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QStringList>("failed");

    // An empty bend leaves the sample store as built. Seven lines are captured, with the header
    // counted among them.
    QTest::newRow("sample mailbox: all pass") << QString() << 7 << QStringList();
    QTest::newRow("its message open in the reader: closed") << u"open removed"_qs << 7 << QStringList();
    QTest::newRow("colour indexes nine apart share a colour") << u"colours"_qs << 7 << QStringList{titles[5]};
    // With only two sample accounts left, the group prints its header line and nothing more.
    QTest::newRow("two sample accounts: header only") << u"two"_qs << 1 << QStringList();
}

void tst_DeepAccounts::checks()
{
    QFETCH(QString, bend);
    QFETCH(int, lines);
    QFETCH(QStringList, failed);

    SampleMailbox sample;
    MailStore &store = sample.store;
    QList<Account> samples;
    for (const Account &account : store.accounts()) {
        if (account.isDemo)
            samples.append(account);
    }
    // At least three sample accounts are needed because the third one's id is held as removed, and
    // the open-removed bend opens that account's first message.
    QVERIFY(samples.size() >= 3);
    const QString removed = samples[2].id;
    // Returns the id of the first message in store order whose accountID matches, or an empty
    // optional when that account has no message; focus is then left unset.
    auto firstMessageOf = [&store](const QString &accountID) {
        for (const MessageSummary &message : store.messages()) {
            if (message.accountID == accountID)
                return std::optional(message.id);
        }
        return std::optional<QString>();
    };
    std::optional<QString> open;
    if (bend == u"open removed")
        open = firstMessageOf(removed);
    // Only a found message is focused. The row then expects the group to leave focusedID empty.
    if (open)
        store.setFocusedID(open);
    if (bend == u"colours") {
        QList<Account> accounts = store.accounts();
        // Puts the second account's index nine above the first's. The row expects only the
        // own-colour check to fail, so these two indexes share a colour.
        accounts[1].colorIndex = accounts[0].colorIndex + 9;
        store.setAccounts(accounts);
    } else if (bend == u"two") {
        QList<Account> accounts = store.accounts();
        // Keeps every non-sample account and only the first two sample accounts, so fewer than
        // three sample accounts remain.
        accounts.removeIf([&](const Account &account) { return account.isDemo && account.id != samples[0].id
                                                           && account.id != samples[1].id; });
        store.setAccounts(accounts);
    }

    // Capture starts after setup, so only the group's own lines are counted.
    ConsoleCapture output;
    DeepTest::accounts(store);

    QCOMPARE(output.lines.size(), lines);
    // value(0) gives an empty string when nothing was printed, so an empty capture fails this
    // compare instead of reading out of range.
    QCOMPARE(output.lines.value(0), u"\nAccounts"_qs);
    QCOMPARE(output.failedTitles(), failed);
    if (bend == u"open removed")
        QCOMPARE(store.focusedID(), std::optional<QString>());
}

QTEST_GUILESS_MAIN(tst_DeepAccounts)
#include "tst_DeepAccounts.moc"
