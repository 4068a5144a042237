/*
 * Checks DemoMailbox's rules as pure functions over plain lists of accounts, folders, messages,
 * workspaces and signatures, with no MailStore. Table rows fix when the sample shows at load and
 * when it comes back. Other checks cover three steps. withSampleAccounts puts the sample accounts
 * ahead of the user's and refuses a second install. withSampleFolders returns lists for sample
 * accounts only. workspacesWithout strips sample account ids and drops a workspace left empty. The
 * last rows check that signedByRealAccount rewrites only the sample signature, and only while its
 * id and text are untouched.
 */
#include "DemoMailbox.h"

#include "DemoData.h"
#include "StoreFixtures.h"

#include <QtTest>

// These declarations let QList<Account> and QList<Signature> serve as QTest data columns.
Q_DECLARE_METATYPE(Account)
Q_DECLARE_METATYPE(Signature)

// The sample mailbox's rules without a store: when it shows, what installing it adds beside the user's
// own, what taking it away leaves of the workspaces, and when its signature becomes the user's.
class tst_DemoMailbox : public QObject {
    Q_OBJECT

private slots:
    void whenItShows_data();
    void whenItShows();
    void installingAddsBesideTheUsersOwn();
    void opensOnItsNewsletter();
    void workspacesWithoutTheSample_data();
    void workspacesWithoutTheSample();
    void signatureBecomesTheUsers_data();
    void signatureBecomesTheUsers();
};

namespace {

// The id that sampleAccount() looks for among DemoData's accounts, and the folder owner used
// below.
const QString sampleID = u"demo-personal"_qs;

Account sampleAccount()
{
    for (const Account &account : DemoData::accounts()) {
        if (account.id == sampleID)
            return account;
    }
    // A default Account comes back if DemoData has no account with that id.
    return {};
}

// A fixture account whose senderName, empty by default, is what the signature rows sign with.
Account real(const QString &id, const QString &senderName = {})
{
    Account account = StoreFixtures::account(id);
    account.senderName = senderName;
    return account;
}

Signature signature(const QString &id, const QString &text)
{
    Signature made;
    made.id = id;
    made.name = u"Default"_qs;
    made.text = text;
    return made;
}

} // namespace

void tst_DemoMailbox::whenItShows_data()
{
    QTest::addColumn<QList<Account>>("accounts");
    QTest::addColumn<bool>("demoMode");
    QTest::addColumn<bool>("showsAtLoad");
    QTest::addColumn<bool>("comesBack");
    const QList<Account> none;
    const QList<Account> sampleOnly{sampleAccount()};
    const QList<Account> realOnly{real(u"r"_qs)};
    const QList<Account> both{sampleAccount(), real(u"r"_qs)};
    // In these rows, showsAtLoad holds when demoMode is set or no real account exists; comesBack
    // holds only when demoMode is off and no real account exists.
    QTest::newRow("no account") << none << false << true << true;
    QTest::newRow("no account, shown") << none << true << true << false;
    QTest::newRow("sample accounts only") << sampleOnly << false << true << true;
    QTest::newRow("sample accounts only, shown") << sampleOnly << true << true << false;
    QTest::newRow("a real account") << realOnly << false << false << false;
    QTest::newRow("a real account, asked for") << realOnly << true << true << false;
    QTest::newRow("real beside sample, shown") << both << true << true << false;
}

void tst_DemoMailbox::whenItShows()
{
    QFETCH(QList<Account>, accounts);
    QFETCH(bool, demoMode);
    QFETCH(bool, showsAtLoad);
    QFETCH(bool, comesBack);
    QCOMPARE(DemoMailbox::showsAtLoad(accounts, demoMode), showsAtLoad);
    QCOMPARE(DemoMailbox::comesBack(accounts, demoMode), comesBack);
}

void tst_DemoMailbox::installingAddsBesideTheUsersOwn()
{
    const QSet<QString> sampleIDs = DemoMailbox::accountIDs();
    QCOMPARE(sampleIDs.size(), DemoData::accounts().size());
    QVERIFY(sampleIDs.contains(sampleID));

    // The sample's accounts come ahead of the user's, and only once.
    const std::optional<QList<Account>> accounts = DemoMailbox::withSampleAccounts({real(u"r"_qs)});
    QVERIFY(accounts);
    QCOMPARE(accounts->size(), sampleIDs.size() + 1);
    QCOMPARE(accounts->last().id, u"r"_qs);
    for (qsizetype i = 0; i < sampleIDs.size(); ++i)
        QVERIFY(sampleIDs.contains(accounts->at(i).id));
    // A list that already holds the sample accounts gives nullopt, so installing twice adds
    // nothing.
    QVERIFY(!DemoMailbox::withSampleAccounts(*accounts));

    // Folders go to the sample accounts only, after any they had; a real account's list is left alone.
    const Folder mine = StoreFixtures::folder(sampleID, u"Mine"_qs, FolderRole::other);
    const QHash<QString, QList<Folder>> before{
        {sampleID, {mine}}, {u"r"_qs, {StoreFixtures::folder(u"r"_qs, u"INBOX"_qs, FolderRole::inbox)}}};
    // The result holds lists only for sample accounts: each keeps the folders it had first,
    // followed by DemoData's folders for it. So the total is DemoData's folder count plus the one
    // existing folder.
    const QHash<QString, QList<Folder>> lists = DemoMailbox::withSampleFolders(before);
    QVERIFY(!lists.contains(u"r"_qs));
    qsizetype added = 0;
    for (auto list = lists.cbegin(); list != lists.cend(); ++list) {
        QVERIFY(sampleIDs.contains(list.key()));
        for (const Folder &folder : list.value())
            QCOMPARE(folder.accountID, list.key());
        added += list.value().size();
    }
    QCOMPARE(added, DemoData::folders().size() + 1);
    QCOMPARE(lists.value(sampleID).first(), mine);
}

void tst_DemoMailbox::opensOnItsNewsletter()
{
    MessageTable messages;
    // An empty table has no first focus; once filled with the sample messages, the focus is the
    // newsletter.
    QVERIFY(!DemoMailbox::firstFocus(messages));
    for (const auto &[summary, body] : DemoData::messages(1'800'000'000))
        messages.insert(summary.id, summary);
    const std::optional<QString> first = DemoMailbox::firstFocus(messages);
    QVERIFY(first);
    QCOMPARE(messages.value(*first).subject, u"Issue 114: Room to read"_qs);
}

void tst_DemoMailbox::workspacesWithoutTheSample_data()
{
    QTest::addColumn<QList<QString>>("accountIDs");
    QTest::addColumn<QList<QString>>("kept");
    QTest::addColumn<bool>("stays");
    QTest::newRow("real and sample") << QList<QString>{sampleID, u"r"_qs} << QList<QString>{u"r"_qs} << true;
    QTest::newRow("real only") << QList<QString>{u"r"_qs, u"s"_qs} << QList<QString>{u"r"_qs, u"s"_qs} << true;
    QTest::newRow("sample only") << QList<QString>{sampleID} << QList<QString>{} << false;
    QTest::newRow("no account") << QList<QString>{} << QList<QString>{} << false;
}

void tst_DemoMailbox::workspacesWithoutTheSample()
{
    QFETCH(QList<QString>, accountIDs);
    QFETCH(QList<QString>, kept);
    QFETCH(bool, stays);
    const Workspace other{u"ws-other"_qs, u"Other"_qs, WorkspaceTint::teal, {u"r"_qs}};
    const Workspace tested{u"ws"_qs, u"Tested"_qs, WorkspaceTint::red, accountIDs};
    // The tested workspace sits between two copies of other, which names only a real account, so
    // both ends must stay in place whatever happens to the middle.
    const QList<Workspace> left =
        DemoMailbox::workspacesWithout({other, tested, other}, DemoMailbox::accountIDs());
    QCOMPARE(left.size(), stays ? 3 : 2);
    QCOMPARE(left.first(), other);
    QCOMPARE(left.last(), other);
    // A workspace left with real accounts keeps its id and only those ids. A workspace that ends
    // with none is dropped, even one that had no accounts to begin with.
    if (stays) {
        QCOMPARE(left[1].id, tested.id);
        QCOMPARE(left[1].accountIDs, kept);
    }
}

void tst_DemoMailbox::signatureBecomesTheUsers_data()
{
    const Signature sample = DemoData::sampleSignature();
    QTest::addColumn<QList<Account>>("accounts");
    QTest::addColumn<QList<Signature>>("signatures");
    QTest::addColumn<QString>("expected");
    const QList<Signature> asItCame{signature(u"sig-work"_qs, u"Work"_qs), sample};
    // The first real account's sender name is used, with sample accounts skipped and spaces and
    // tabs trimmed, giving "Best," a newline and the name. Without a name the text is just
    // "Best,". An empty expected string marks a row that must return nullopt.
    QTest::newRow("first real account's name, trimmed")
        << QList<Account>{sampleAccount(), real(u"a"_qs, u" \tAda Lovelace  "_qs), real(u"b"_qs, u"Bea"_qs)}
        << asItCame << u"Best,\nAda Lovelace"_qs;
    QTest::newRow("no sender name") << QList<Account>{real(u"a"_qs)} << asItCame << u"Best,"_qs;
    QTest::newRow("sample accounts only: unchanged") << QList<Account>{sampleAccount()} << asItCame << QString();
    QTest::newRow("edited by the user: unchanged")
        << QList<Account>{real(u"a"_qs, u"Ada"_qs)}
        << QList<Signature>{signature(sample.id, u"Cheers"_qs)} << QString();
    QTest::newRow("same text under another id: unchanged")
        << QList<Account>{real(u"a"_qs, u"Ada"_qs)}
        << QList<Signature>{signature(u"sig-other"_qs, sample.text)} << QString();
}

void tst_DemoMailbox::signatureBecomesTheUsers()
{
    QFETCH(QList<Account>, accounts);
    QFETCH(QList<Signature>, signatures);
    QFETCH(QString, expected);
    const std::optional<QList<Signature>> signed_ = DemoMailbox::signedByRealAccount(accounts, signatures);
    // An empty expected text stands for "no change", which signedByRealAccount reports as nullopt.
    QCOMPARE(bool(signed_), !expected.isEmpty());
    if (!signed_)
        return;
    QCOMPARE(signed_->size(), signatures.size());
    // Only the sample's text changes; the rest of every signature stays.
    for (qsizetype i = 0; i < signatures.size(); ++i) {
        // Only the signature with the sample's id gets the new text; every other field and
        // signature must compare equal to its input.
        Signature was = signatures[i];
        if (was.id == DemoData::sampleSignature().id)
            was.text = expected;
        QCOMPARE(signed_->at(i), was);
    }
}

QTEST_GUILESS_MAIN(tst_DemoMailbox)

#include "tst_DemoMailbox.moc"
