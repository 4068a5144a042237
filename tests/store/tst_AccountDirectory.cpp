/*
 * Tests AccountDirectory in isolation. The Directory fixture builds one whose outlet callbacks
 * append to plain lists, so each test reads back what the directory reported, installed,
 * reconnected and told. Data rows give folders as "path:role" strings and overrides as "role:path"
 * strings. Two helpers turn these into Folder lists and override maps, and hold() loads them into
 * account "a". init() gives every row a fresh in-memory keychain, and goneDuringTheTest installs
 * its own so it can inspect the items left behind. Connection tests and browser sign-ins are
 * coroutines that finish at once, one of them destroying the directory while it waits.
 */
#include "AccountDirectory.h"

#include "Keychain.h"
#include "MailError.h"
#include "MemoryKeychainBackend.h"
#include "RunTask.h"
#include "StoreClock.h"
#include "StoreFixtures.h"

#include <QtTest>

#include <memory>

// Registers FolderRole as a metatype so it can be a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(FolderRole)

// The accounts and their folders without a store: which folder a role or an override finds, the role
// table the lists read, the user's own addresses, what each change reports, and an add or a renewed
// sign-in whose directory goes away while the connection test runs.
class tst_AccountDirectory : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init() before each row of each test function, and each _data slot feeds the
    // test of the same name one row at a time.
    void init();
    void folderByRole_data();
    void folderByRole();
    void roleTable_data();
    void roleTable();
    void ownAddresses_data();
    void ownAddresses();
    void changesReported_data();
    void changesReported();
    void goneDuringTheTest_data();
    void goneDuringTheTest();
};

namespace {

using Change = AccountDirectory::Change;

// "path:role" entries, in the order the server listed them.
QList<Folder> foldersOf(const QString &accountID, const QStringList &entries)
{
    // The text before the first colon is the path and everything after it is the role name, so
    // "Later:archive" gives path "Later" with role archive. The role name must be one that
    // enumFromRawValue knows, because its result is dereferenced unchecked. List order is kept,
    // which the "first folder listed" rows rely on.
    QList<Folder> list;
    for (const QString &entry : entries)
        list.append(StoreFixtures::folder(accountID, entry.section(u':', 0, 0),
                                          *enumFromRawValue<FolderRole>(entry.section(u':', 1))));
    return list;
}

// "role:path" entries.
QMap<QString, QString> overridesOf(const QStringList &entries)
{
    // Keyed by role name, so a second entry for the same role replaces the first. Names are not
    // checked here, which lets a row pass a non-role such as "bin".
    QMap<QString, QString> overrides;
    for (const QString &entry : entries)
        overrides.insert(entry.section(u':', 0, 0), entry.section(u':', 1));
    return overrides;
}

// Stands in for a connection test. It runs `during` while the test is in progress, then passes
// with no notice.
QCoro::Task<std::optional<QString>> passingTest(std::function<void()> during)
{
    during();
    co_return std::nullopt;
}

// Stands in for a browser sign-in by finishing at once with the given token.
QCoro::Task<OAuthToken> givenToken(OAuthToken token)
{
    co_return token;
}

// A directory with an outlet that records what it is asked; `directory` may be dropped mid-operation.
struct Directory {
    // Every outlet report in the order made, each paired with its "differs" flag.
    QList<std::pair<Change, bool>> changes;
    // Accounts the directory asked to install. The installer also adds each one back into the same
    // directory.
    QList<Account> installed;
    QStringList reconnected;
    QStringList told;
    // The outlet lambdas capture `this`, so a Directory must stay where it was built. The clock
    // callback hands back the system clock and the last callback does nothing.
    std::unique_ptr<AccountDirectory> directory = std::make_unique<AccountDirectory>(AccountDirectory::Outlet{
        [this](Change change, bool differs) { changes.append({change, differs}); },
        [] { return StoreClock::system(); },
        [this](Account account) {
            installed.append(account);
            directory->add(std::move(account));
        },
        [this](const QString &accountID) { reconnected.append(accountID); },
        [this](const QString &message) { told.append(message); },
        [] {}});

    // Account "a" with its folders ("path:role") and role overrides ("role:path"); unless `listed`, only
    // its folders are there.
    void hold(const QStringList &folders, const QStringList &overrides, bool listed = true)
    {
        // With `listed` false, setAccounts is never called, so the overrides set on the account
        // never reach the directory and only the folders are known.
        Account account = StoreFixtures::account(u"a"_qs);
        account.roleOverrides = overridesOf(overrides);
        if (listed)
            directory->setAccounts({account});
        // Folders are keyed by the account id "a", matching the account above.
        directory->setFolders({{u"a"_qs, foldersOf(u"a"_qs, folders)}});
    }
};

// Every field is fixed except the address, so the address alone decides whether a sign-in renews
// an existing account or adds a new one.
OAuthToken googleToken(const QString &email)
{
    OAuthToken token;
    token.provider = OAuthProvider::google;
    token.clientID = u"invented-client"_qs;
    token.accessToken = u"invented-access-token"_qs;
    token.refreshToken = u"invented-refresh-token"_qs;
    token.expiresAt = 1'900'000'000;
    token.email = email;
    return token;
}

} // namespace

void tst_AccountDirectory::init()
{
    // Each row starts with an empty in-memory keychain, so secrets written by one row are not seen
    // by the next.
    Keychain::setBackend(std::make_shared<MemoryKeychainBackend>());
    Keychain::resetForTesting();
}

void tst_AccountDirectory::folderByRole_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("overrides");
    QTest::addColumn<FolderRole>("role");
    QTest::addColumn<QString>("found");

    // There are two archive folders, "Archive" listed before "Later", plus "Old" with role other.
    // The own-role row therefore proves the first folder listed wins. Overrides name "Old", or
    // "Gone", which is not listed.
    const QStringList usual{u"INBOX:inbox"_qs, u"Archive:archive"_qs, u"Old:other"_qs, u"Later:archive"_qs};
    QTest::newRow("own role") << usual << QStringList() << FolderRole::archive << u"Archive"_qs;
    QTest::newRow("override outranks the own role")
        << usual << QStringList{u"archive:Old"_qs} << FolderRole::archive << u"Old"_qs;
    QTest::newRow("override naming a folder no longer listed")
        << usual << QStringList{u"archive:Gone"_qs} << FolderRole::archive << u"Archive"_qs;
    QTest::newRow("override of another role") << usual << QStringList{u"trash:Old"_qs} << FolderRole::archive
                                              << u"Archive"_qs;
    QTest::newRow("no folder of the role") << usual << QStringList() << FolderRole::trash << QString();
    QTest::newRow("only an override gives the role")
        << usual << QStringList{u"trash:Old"_qs} << FolderRole::trash << u"Old"_qs;
    // An override cannot produce a folder when the account has no folders at all.
    QTest::newRow("no folders") << QStringList() << QStringList{u"trash:Old"_qs} << FolderRole::trash << QString();
}

void tst_AccountDirectory::folderByRole()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, overrides);
    QFETCH(FolderRole, role);
    QFETCH(QString, found);

    Directory fixture;
    fixture.hold(folders, overrides);

    const std::optional<Folder> folder = fixture.directory->folder(u"a"_qs, role);
    // A missing folder maps to an empty string, so rows that expect nothing compare against
    // QString().
    QCOMPARE(folder ? folder->rawPath : QString(), found);
    // An account id the directory does not hold yields nothing for every role, whatever the row.
    QVERIFY(!fixture.directory->folder(u"unknown"_qs, role));
}

void tst_AccountDirectory::roleTable_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("overrides");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("path");
    QTest::addColumn<FolderRole>("role");

    // Each row asks for one path's role in the table that roles() builds for account "a".
    const QStringList usual{u"INBOX:inbox"_qs, u"Archive:archive"_qs, u"Old:other"_qs};
    QTest::newRow("own role") << usual << QStringList() << true << u"Archive"_qs << FolderRole::archive;
    QTest::newRow("overridden") << usual << QStringList{u"archive:Old"_qs} << true << u"Old"_qs
                                << FolderRole::archive;
    QTest::newRow("an override leaves the folder that had the role its own")
        << usual << QStringList{u"archive:Old"_qs} << true << u"Archive"_qs << FolderRole::archive;
    // An override under a name that is not a role changes nothing, so "Old" keeps role other.
    QTest::newRow("override under a name that is no role")
        << usual << QStringList{u"bin:Old"_qs} << true << u"Old"_qs << FolderRole::other;
    // Two folders share the path "Stuff". The table keeps archive, the role of the first one
    // listed, not trash.
    QTest::newRow("the first folder listed under a path decides")
        << QStringList{u"Stuff:archive"_qs, u"Stuff:trash"_qs} << QStringList() << true << u"Stuff"_qs
        << FolderRole::archive;
    // Unlisted: the "archive:Old" override is ignored because the directory never saw the
    // account's overrides.
    QTest::newRow("folders of an account not listed keep their roles")
        << usual << QStringList{u"archive:Old"_qs} << false << u"Old"_qs << FolderRole::other;
}

void tst_AccountDirectory::roleTable()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, overrides);
    QFETCH(bool, listed);
    QFETCH(QString, path);
    QFETCH(FolderRole, role);

    Directory fixture;
    fixture.hold(folders, overrides, listed);

    const AccountDirectory::RoleTable table = fixture.directory->roles();
    // Looks up account "a", then the path, with inbox as the fallback for a path absent from the
    // table. No row expects inbox, so a missing entry fails the row.
    QCOMPARE(table.value(u"a"_qs).value(path, FolderRole::inbox), role);
}

void tst_AccountDirectory::ownAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("mine");
    // Matching ignores letter case, covers aliases and sample accounts, and needs a whole address,
    // so a bare domain is not a match.
    QTest::newRow("an account's address") << u"noor@one.example"_qs << true;
    QTest::newRow("in other letter case") << u"NOOR@One.Example"_qs << true;
    QTest::newRow("an alias") << u"Desk@One.example"_qs << true;
    QTest::newRow("a sample account's address") << u"sample@demo.example"_qs << true;
    QTest::newRow("someone else") << u"noor@two.example"_qs << false;
    QTest::newRow("an alias's domain alone") << u"one.example"_qs << false;
}

// The composer and the written-to rule ask the same question two ways; both give the same answer.
void tst_AccountDirectory::ownAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, mine);

    Directory fixture;
    // The stored address and alias differ in case from some row inputs. The lowercase lookup below
    // can only pass if ownAddresses() holds lowercased addresses.
    Account real = StoreFixtures::account(u"real"_qs, u"Noor@One.example"_qs);
    real.aliases = {MailAddress{u"Desk"_qs, u"desk@one.example"_qs}};
    Account sample = StoreFixtures::account(u"sample"_qs, u"sample@demo.example"_qs);
    sample.isDemo = true;
    fixture.directory->setAccounts({real, sample});

    // The name part is left empty so only the address decides.
    QCOMPARE(fixture.directory->isMine(MailAddress{QString(), address}), mine);
    QCOMPARE(fixture.directory->ownAddresses().contains(address.toLower()), mine);
}

void tst_AccountDirectory::changesReported_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("expected");
    // Each expected string is the change kind, plus " differ" when the report says something
    // changed. Removal reports accounts first, then folders.
    QTest::newRow("same accounts again") << u"same accounts"_qs << QStringList{u"accounts"_qs};
    QTest::newRow("other accounts") << u"other accounts"_qs << QStringList{u"accounts differ"_qs};
    QTest::newRow("same folders again") << u"same folders"_qs << QStringList{u"folders"_qs};
    QTest::newRow("one account's folders, unchanged")
        << u"same folder list"_qs << QStringList{u"folders differ"_qs};
    QTest::newRow("removing an account") << u"remove"_qs
                                         << QStringList{u"accounts differ"_qs, u"folders differ"_qs};
    QTest::newRow("adding an account") << u"add"_qs << QStringList{u"accounts differ"_qs};
}

// Every change tells the root, which bumps the revisions the caches read even when nothing differs;
// only a real difference is announced.
void tst_AccountDirectory::changesReported()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, expected);

    Directory fixture;
    const QList<Account> accounts{StoreFixtures::account(u"a"_qs, u"ann@one.example"_qs)};
    const QHash<QString, QList<Folder>> folders{{u"a"_qs, foldersOf(u"a"_qs, {u"INBOX:inbox"_qs})}};
    // The starting state is loaded and its reports cleared, so only the row's operation is
    // compared.
    fixture.directory->setAccounts(accounts);
    fixture.directory->setFolders(folders);
    fixture.changes.clear();

    if (operation == u"same accounts")
        fixture.directory->setAccounts(accounts);
    else if (operation == u"other accounts")
        fixture.directory->setAccounts({});
    else if (operation == u"same folders")
        fixture.directory->setFolders(folders);
    else if (operation == u"same folder list")
        fixture.directory->setFolderList(u"a"_qs, folders[u"a"_qs]);
    else if (operation == u"remove")
        fixture.directory->remove(u"a"_qs);
    else
        fixture.directory->add(StoreFixtures::account(u"b"_qs, u"bo@two.example"_qs));

    // Builds strings such as "folders differ" from the recorded pairs, keeping their order.
    QStringList reported;
    for (const auto &[change, differs] : std::as_const(fixture.changes))
        reported.append((change == Change::accounts ? u"accounts"_qs : u"folders"_qs)
                        + (differs ? u" differ"_qs : QString()));
    QCOMPARE(reported, expected);
    // Removing the only account must also drop its folder list.
    if (operation == u"remove") {
        QVERIFY(fixture.directory->accounts().isEmpty());
        QVERIFY(fixture.directory->folders().isEmpty());
    }
}

void tst_AccountDirectory::goneDuringTheTest_data()
{
    // The road selects which of the directory's four entry points the row starts.
    QTest::addColumn<QString>("road");
    QTest::newRow("password") << u"password"_qs;
    QTest::newRow("new OAuth account") << u"oauth"_qs;
    QTest::newRow("renewing an OAuth account") << u"renew"_qs;
    QTest::newRow("signing in again") << u"again"_qs;
}

// The window closed and the store went while the servers were asked: the operation ends as cancelled
// and leaves neither an account nor a secret behind.
void tst_AccountDirectory::goneDuringTheTest()
{
    QFETCH(QString, road);

    // This backend replaces the one from init() and is kept, so its items can be checked at the
    // end.
    auto keychain = std::make_shared<MemoryKeychainBackend>();
    Keychain::setBackend(keychain);
    Directory fixture;
    Account oauth = StoreFixtures::account(u"g"_qs, u"ann@gmail.com"_qs);
    oauth.provider = ProviderKind::gmail;
    oauth.auth = AuthKind::oauth2;
    fixture.directory->setAccounts({oauth});
    int tests = 0;
    // Counts tests, and resets the unique_ptr from inside the test, so the directory is destroyed
    // while its operation is suspended.
    fixture.directory->setTester([&](Account, QString, std::stop_token) {
        ++tests;
        return passingTest([&] { fixture.directory.reset(); });
    });
    fixture.directory->setBrowserSignIn([](OAuthProvider, std::optional<QString>, std::stop_token) {
        return givenToken(googleToken(u"ann@gmail.com"_qs));
    });

    // Taken before the run because fixture.directory is null once the tester resets it. start()
    // uses this reference only to begin the operation.
    AccountDirectory &directory = *fixture.directory;
    // Returns the chosen road's task. Empty braces pass a default stop token, so no cancellation
    // is ever requested from outside.
    const auto start = [&]() -> QCoro::Task<std::optional<QString>> {
        if (road == u"password")
            return directory.addAccount(StoreFixtures::account(u"new"_qs, u"bo@two.example"_qs), u"invented-pw-1"_qs,
                                        {});
        if (road == u"again")
            return directory.signInAgain(u"g"_qs, {});
        const QString address = road == u"renew" ? u"ann@gmail.com"_qs : u"cy@gmail.com"_qs;
        return directory.addSignedInAccount(googleToken(address), ProviderKind::gmail, std::nullopt, std::nullopt, {});
    };
    // A MailError thrown out of the run is kept as its description. Any other exception fails the
    // test.
    QString error;
    try {
        TestSupport::run(start());
    } catch (const MailError &e) {
        error = e.errorDescription();
    }

    // Exactly one test ran. After the directory went, nothing reached the outlet and no secret
    // stayed in the keychain.
    QCOMPARE(tests, 1);
    QCOMPARE(error, MailError::cancelled().errorDescription());
    QVERIFY(fixture.installed.isEmpty());
    QVERIFY(fixture.reconnected.isEmpty());
    QVERIFY(fixture.told.isEmpty());
    QVERIFY(keychain->items.isEmpty());
}

QTEST_GUILESS_MAIN(tst_AccountDirectory)
#include "tst_AccountDirectory.moc"
