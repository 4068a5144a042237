/*
 * Tests how accounts enter and leave a real MailStore rooted in a temporary directory. init()
 * wires the store to fakes: a connection tester that replays queued outcomes, an engine factory
 * that keeps each ScriptedEngine by account id, a token revoker that records tokens, and a browser
 * sign-in that returns m_signInToken or throws a cancellation when it is unset. Each test queues
 * outcomes and an optional `during` hook on m_tester, then runs a directory coroutine through
 * TestSupport::run. It checks the store's state, the keychain through stored() and storedToken(),
 * the engines, the activity list and the files on disk. cleanup() destroys the store before the
 * fakes its callbacks use.
 */
#include "Keychain.h"
#include "MailError.h"
#include "MailStore.h"
#include "MemoryKeychainBackend.h"
#include "OAuthError.h"
#include "OAuthTokens.h"
#include "Persistence.h"
#include "ProviderPresets.h"
#include "RunTask.h"
#include "ScriptedEngine.h"
#include "StoreFixtures.h"
#include "TestPicture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <variant>

// Accounts entering the store (password and OAuth roads, renewed sign-ins) and leaving it, with a
// scripted connection test, an in-memory keychain and recording engines.
class tst_Accounts : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addingAPasswordAccount();
    void refusedAdds_data();
    void refusedAdds();
    void iCloudRetry_data();
    void iCloudRetry();
    void colourSlot_data();
    void colourSlot();
    void refusedSignIns_data();
    void refusedSignIns();
    void newOAuthAccount_data();
    void newOAuthAccount();
    void signInConvertsAPasswordAccount();
    void signInRenewsAnOAuthAccount();
    void signInAgain_data();
    void signInAgain();
    void profilePicture_data();
    void profilePicture();
    void removingAnAccount();
    void removalKeepsSelectionOfOthers_data();
    void removalKeepsSelectionOfOthers();
    void removingTheLastRealAccount_data();
    void removingTheLastRealAccount();

public:
    // One answer of the scripted connection test: a notice (none: both sides answered) or an error.
    using Outcome = std::variant<std::optional<QString>, MailError>;
    // State shared between the test and the scripted tester, held by shared_ptr so the tester
    // lambda in the store can keep it.
    struct Tester {
        // Each test the store asked for: the account as tested and the secret or access token it
        // was given.
        QList<std::pair<Account, QString>> calls;
        // Consumed from the front, one per test. When the list is empty, a test passes with no
        // notice.
        QList<Outcome> outcomes;
        // Runs inside the test, while the store waits for it.
        std::function<void()> during;
    };

private:
    // Reads an item of the app's keychain service by key, such as "password:acct-new". Tests treat
    // nullopt as "nothing stored".
    std::optional<QString> stored(const QString &key) const;
    std::optional<OAuthToken> storedToken(const QString &accountID) const;
    OAuthToken token(OAuthProvider provider, const std::optional<QString> &email) const;
    Account realAccount(const QString &id, const QString &email) const;
    // The error text of a task that must fail; empty when it did not.
    template <typename T>
    QString failure(QCoro::Task<T> task);

    // Recreated in init() for every row, so each row's store starts from an empty root.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MailStore> m_store;
    std::shared_ptr<MemoryKeychainBackend> m_keychain;
    std::shared_ptr<Tester> m_tester;
    // The latest engine made for each account id. A re-made engine replaces the earlier one, which
    // lets a test tell a restarted engine from the first.
    QHash<QString, std::shared_ptr<ScriptedEngine>> m_engines;
    QList<OAuthToken> m_revoked;
    // Provider and address hint of every browser sign-in the store started.
    QList<std::pair<OAuthProvider, std::optional<QString>>> m_signIns;
    // Unset means the browser sign-in throws OAuthError::cancelled.
    std::optional<OAuthToken> m_signInToken;
};

namespace {

// The password used by the add tests. addingAPasswordAccount checks that it reaches the keychain
// but not state.json.
const QString secret = u"invented-pw-1"_qs;

// Records the call before running `during`, so a hook that changes the store acts while the test
// counts as in progress.
QCoro::Task<std::optional<QString>> scriptedTest(std::shared_ptr<tst_Accounts::Tester> tester, Account account,
                                                 QString given)
{
    tester->calls.append({account, given});
    if (tester->during)
        tester->during();
    // Empty outcomes give a pass without notice. Otherwise outcomes are taken in queue order:
    // iCloudRetry queues an auth error, then "second refusal", for its two tries.
    const tst_Accounts::Outcome outcome =
        tester->outcomes.isEmpty() ? tst_Accounts::Outcome(std::optional<QString>()) : tester->outcomes.takeFirst();
    // An error outcome is thrown, so the store sees the test fail exactly as a failing server test
    // would.
    if (const MailError *error = std::get_if<MailError>(&outcome))
        throw *error;
    co_return std::get<std::optional<QString>>(outcome);
}

// Stands in for the revocation request and finishes at once.
QCoro::Task<> noRevocation()
{
    co_return;
}

QCoro::Task<OAuthToken> givenToken(OAuthToken token)
{
    co_return token;
}

} // namespace

// Only MailError, OAuthError and Keychain::WriteError are caught and turned into text. Any other
// exception still fails the test, and a task that completes returns an empty string.
template <typename T>
QString tst_Accounts::failure(QCoro::Task<T> task)
{
    try {
        TestSupport::run(std::move(task));
    } catch (const MailError &e) {
        return e.errorDescription();
    } catch (const OAuthError &e) {
        return e.errorDescription();
    } catch (const Keychain::WriteError &e) {
        return e.errorDescription();
    }
    return {};
}

std::optional<QString> tst_Accounts::stored(const QString &key) const
{
    // Resets the keychain's testing state before the read.
    Keychain::resetForTesting();
    return TestSupport::run(Keychain::read(key, Keychain::appService(), false));
}

// Reads the OAuth token saved for an account id; nullopt when none is stored.
std::optional<OAuthToken> tst_Accounts::storedToken(const QString &accountID) const
{
    Keychain::resetForTesting();
    return TestSupport::run(OAuthTokens::read(accountID, false));
}

// Every field is fixed except provider and address. "Token Name" is what newOAuthAccount expects
// as the sender name when no sender name is given.
OAuthToken tst_Accounts::token(OAuthProvider provider, const std::optional<QString> &email) const
{
    OAuthToken value;
    value.provider = provider;
    value.clientID = u"invented-client"_qs;
    value.accessToken = u"invented-access-token"_qs;
    value.refreshToken = u"invented-refresh-token"_qs;
    value.expiresAt = 1'900'000'000;
    value.email = email;
    value.name = u"Token Name"_qs;
    return value;
}

// A fixture account with colour slot 0. colourSlot replaces the slot per account.
Account tst_Accounts::realAccount(const QString &id, const QString &email) const
{
    Account account = StoreFixtures::account(id, email);
    account.colorIndex = 0;
    return account;
}

void tst_Accounts::init()
{
    // A new temporary directory per row holds the store's state.json, Mail, Bodies and
    // Attachments.
    m_dir = std::make_unique<QTemporaryDir>();
    m_keychain = std::make_shared<MemoryKeychainBackend>();
    Keychain::setBackend(m_keychain);
    Keychain::resetForTesting();
    // A fresh root starts in sample mode, as on a first launch.
    m_store = std::make_unique<MailStore>(m_dir->path());
    m_tester = std::make_shared<Tester>();
    // The tester captures the shared Tester by value and ignores the stop token, so cancellation
    // has to come from the store itself.
    m_store->accountDirectory().setTester([tester = m_tester](Account account, QString given, std::stop_token) {
        return scriptedTest(tester, std::move(account), std::move(given));
    });
    // Every engine the store asks for is a ScriptedEngine kept in m_engines, so tests can count
    // its starts and stops.
    m_store->setEngineFactory([this](const QString &id, MailStore &) -> std::shared_ptr<AccountEngine> {
        auto made = std::make_shared<ScriptedEngine>();
        m_engines.insert(id, made);
        return made;
    });
    m_store->accountDirectory().setTokenRevoker([this](OAuthToken revoked) {
        m_revoked.append(revoked);
        return noRevocation();
    });
    // With no token set, the lambda throws before any task exists, so the error comes out of the
    // call itself.
    m_store->accountDirectory().setBrowserSignIn(
        [this](OAuthProvider provider, std::optional<QString> hint, std::stop_token) {
            m_signIns.append({provider, hint});
            if (!m_signInToken)
                throw OAuthError::cancelled();
            return givenToken(*m_signInToken);
        });
}

void tst_Accounts::cleanup()
{
    // The store goes first because its callbacks capture `this` and use the members below. The
    // temporary directory goes last, after nothing can write to it.
    m_store.reset();
    m_engines.clear();
    m_revoked.clear();
    m_signIns.clear();
    m_signInToken.reset();
    m_tester.reset();
    m_dir.reset();
}

// The password road from sample mode: tested with the secret, the secret in the keychain only, the
// account installed and written at once, the sample mailbox gone, the engine running.
void tst_Accounts::addingAPasswordAccount()
{
    // The store starts in sample mode. A workspace is chosen so the add can be seen to clear that
    // scope.
    QVERIFY(m_store->settings().demoMode);
    m_store->setWorkspaceID(m_store->workspaces().value(0).id);
    // A pass that carries a notice. addAccount must return this notice unchanged.
    m_tester->outcomes = {std::optional<QString>(u"Incoming mail connected. Sending couldn’t be verified: no"_qs)};
    Account account = realAccount(u"acct-new"_qs, u"Noor@Work.example"_qs);
    account.provider = ProviderKind::fastmail;

    const std::optional<QString> notice = TestSupport::run(m_store->accountDirectory().addAccount(account, secret));

    QCOMPARE(notice, std::optional<QString>(u"Incoming mail connected. Sending couldn’t be verified: no"_qs));
    // Exactly one test ran, and it was given the secret itself.
    QCOMPARE(m_tester->calls.size(), 1);
    QCOMPARE(m_tester->calls[0].second, secret);
    QCOMPARE(m_store->accounts().size(), 1);
    QCOMPARE(m_store->accounts()[0].id, u"acct-new"_qs);
    // Adding a real account leaves sample mode, finishes onboarding, shows all inboxes and drops
    // the workspace scope.
    QVERIFY(!m_store->settings().demoMode);
    QVERIFY(m_store->settings().finishedOnboarding);
    QCOMPARE(m_store->selection(), MailboxSelection::allInboxes());
    QCOMPARE(m_store->listScope().workspaceID(), std::optional<QString>());
    // The password is stored under "password:" followed by the account id.
    QCOMPARE(stored(u"password:acct-new"_qs), std::optional<QString>(secret));
    QVERIFY(m_engines.contains(u"acct-new"_qs));
    // The engine was made and started once, and the outbox runs.
    QCOMPARE(m_engines[u"acct-new"_qs]->starts, 1);
    QVERIFY(m_store->outbox().running());
    // The newest activity item says "Added " plus the address, with the provider's display name as
    // detail.
    QCOMPARE(m_store->activity().value(0).kind, ActivityItem::Kind::sent);
    QCOMPARE(m_store->activity().value(0).title, u"Added Noor@Work.example"_qs);
    QCOMPARE(m_store->activity().value(0).detail, u"Fastmail"_qs);

    // Flushes so state.json on disk holds the account. The address must be there and the password
    // must not.
    m_store->persistence().flush();
    const QByteArray state = StoreFixtures::readFile(m_dir->path() + u"/state.json"_qs);
    QVERIFY(state.contains("Noor@Work.example"));
    QVERIFY(!state.contains(secret.toUtf8()));
}

void tst_Accounts::refusedAdds_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("during");
    QTest::addColumn<QString>("testError");
    QTest::addColumn<bool>("keychainFails");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("tests");

    // The tests column is how many connection tests the row expects. A duplicate found in another
    // letter case is refused before any test runs.
    QTest::newRow("address present in other letter case") << u"NOOR@one.example"_qs << QString() << QString()
                                                           << false << u"NOOR@one.example is already in Wrenfield."_qs
                                                           << 0;
    // The duplicate appears only while the test runs, so one test happens and the refusal follows
    // it.
    QTest::newRow("same address added during the test")
        << u"late@two.example"_qs << u"add"_qs << QString() << false << u"late@two.example is already in Wrenfield."_qs
        << 1;
    QTest::newRow("wrong password") << u"new@three.example"_qs << QString() << u"auth"_qs << false
                                    << u"The server didn't take the password."_qs << 1;
    QTest::newRow("server unreachable") << u"new@three.example"_qs << QString() << u"connect"_qs << false
                                        << u"Couldn't reach the server: refused"_qs << 1;
    QTest::newRow("cancelled during the test") << u"new@three.example"_qs << u"cancel"_qs << QString() << false
                                               << u"Cancelled."_qs << 1;
    // The expected text is empty because only a non-empty error is checked for this row.
    QTest::newRow("keychain refuses the write") << u"new@three.example"_qs << QString() << QString() << true
                                                << QString() << 1;
}

// Every refusal leaves the store and the keychain as they were; a sample account with the same
// address blocks nothing.
void tst_Accounts::refusedAdds()
{
    QFETCH(QString, email);
    QFETCH(QString, during);
    QFETCH(QString, testError);
    QFETCH(bool, keychainFails);
    QFETCH(QString, expected);
    QFETCH(int, tests);

    m_store->removeDemo();
    Account sample = realAccount(u"sample-x"_qs, u"new@three.example"_qs);
    sample.isDemo = true;
    m_store->setAccounts({realAccount(u"one"_qs, u"noor@one.example"_qs), sample});
    const QList<Account> before = m_store->accounts();
    std::stop_source stop;
    if (during == u"add") {
        // Adds a real account with the uppercased address while the test runs, so the store must
        // check again for duplicates after the test, ignoring case.
        m_tester->during = [this, email] {
            QList<Account> accounts = m_store->accounts();
            accounts.append(realAccount(u"other"_qs, email.toUpper()));
            m_store->setAccounts(accounts);
        };
    } else if (during == u"cancel") {
        // Requests a stop while the test runs. The row expects the add to end with "Cancelled.".
        m_tester->during = [&stop] { stop.request_stop(); };
    }
    if (testError == u"auth")
        m_tester->outcomes = {MailError::auth(QString())};
    else if (testError == u"connect")
        m_tester->outcomes = {MailError::connect(u"refused"_qs)};
    if (keychainFails)
        m_keychain->failWrites = -25299;
    const int activityBefore = int(m_store->activity().size());

    const QString error
        = failure(m_store->accountDirectory().addAccount(realAccount(u"acct-new"_qs, email), secret, stop.get_token()));

    // The text of a refused write comes from the keychain, so the row only checks that there is an
    // error.
    if (keychainFails)
        QVERIFY(!error.isEmpty());
    else
        QCOMPARE(error, expected);
    QCOMPARE(m_tester->calls.size(), tests);
    // In the "add" row the hook's extra account is still in the store, so the account list cannot
    // match the earlier one.
    if (during != u"add")
        QCOMPARE(m_store->accounts(), before);
    QVERIFY(!m_store->account(u"acct-new"_qs));
    m_keychain->failWrites = 0;
    // Writes work again here, so an absent password proves nothing was left stored.
    QCOMPARE(stored(u"password:acct-new"_qs), std::optional<QString>());
    QVERIFY(!m_engines.contains(u"acct-new"_qs));
    // A refusal adds no activity item.
    QCOMPARE(int(m_store->activity().size()), activityBefore);
}

void tst_Accounts::iCloudRetry_data()
{
    // Rows use the iCloud preset's IMAP host. The first row uppercases it, so the host check
    // ignores case.
    const QString icloudHost = ProviderPresets::preset(ProviderKind::icloud)->imap.host;
    QTest::addColumn<ProviderKind>("provider");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("firstError");
    QTest::addColumn<QString>("secondError");
    QTest::addColumn<QStringList>("usernames");
    QTest::addColumn<QString>("expected");

    // A retry happens only when the provider is iCloud, the host is iCloud's and the error is an
    // auth refusal. The second try uses the part of the username before "@".
    QTest::newRow("refused full address, local part taken")
        << ProviderKind::icloud << icloudHost.toUpper() << u"auth"_qs << QString()
        << QStringList{u"ann@icloud.example"_qs, u"ann"_qs} << QString();
    QTest::newRow("local part refused as well: its error")
        << ProviderKind::icloud << icloudHost << u"auth"_qs << u"second"_qs
        << QStringList{u"ann@icloud.example"_qs, u"ann"_qs} << u"second refusal"_qs;
    QTest::newRow("another error: no retry") << ProviderKind::icloud << icloudHost << u"connect"_qs << QString()
                                             << QStringList{u"ann@icloud.example"_qs}
                                             << u"Couldn't reach the server: down"_qs;
    QTest::newRow("another provider: no retry")
        << ProviderKind::fastmail << icloudHost << u"auth"_qs << QString() << QStringList{u"ann@icloud.example"_qs}
        << u"The server didn't take the password."_qs;
    QTest::newRow("another host: no retry") << ProviderKind::icloud << u"imap.other.example"_qs << u"auth"_qs
                                            << QString() << QStringList{u"ann@icloud.example"_qs}
                                            << u"The server didn't take the password."_qs;
}

void tst_Accounts::iCloudRetry()
{
    QFETCH(ProviderKind, provider);
    QFETCH(QString, host);
    QFETCH(QString, firstError);
    QFETCH(QString, secondError);
    QFETCH(QStringList, usernames);
    QFETCH(QString, expected);

    // The first test fails with an auth or connect error. For one row a second auth error with its
    // own message is queued, and that message is expected as the result.
    m_tester->outcomes.append(firstError == u"auth" ? MailError::auth(QString()) : MailError::connect(u"down"_qs));
    if (!secondError.isEmpty())
        m_tester->outcomes.append(MailError::auth(u"second refusal"_qs));
    Account account = realAccount(u"acct-icloud"_qs, u"ann@icloud.example"_qs);
    account.provider = provider;
    account.imap.host = host;
    account.username = u"ANN@icloud.example"_qs;

    const QString error = failure(m_store->accountDirectory().addAccount(account, secret));

    QCOMPARE(error, expected);
    QStringList tried;
    // Usernames are lowercased only for this comparison. The stored username is checked below with
    // its case.
    for (const auto &[tested, given] : m_tester->calls)
        tried.append(tested.username.toLower());
    QCOMPARE(tried, usernames);
    const Account *added = m_store->account(u"acct-icloud"_qs);
    // The account exists only when no error came out.
    QCOMPARE(bool(added), expected.isEmpty());
    if (added)
        QCOMPARE(added->username, u"ANN"_qs);
}

void tst_Accounts::colourSlot_data()
{
    QTest::addColumn<QList<qint64>>("present");
    QTest::addColumn<qint64>("expected");

    // Row names show slots taken as colorIndex modulo nine, with negatives counting as slot 0. The
    // new account takes the lowest free slot: {0,1,3} gives 2, and {0,10} gives 2 since 10 holds
    // slot 1.
    QTest::newRow("gap at 2") << QList<qint64>{0, 1, 3} << qint64(2);
    QTest::newRow("10 holds slot 1") << QList<qint64>{0, 10} << qint64(2);
    QTest::newRow("negative and 9 hold slot 0") << QList<qint64>{-4, 9, 1} << qint64(2);
    // When all nine slots are taken, the rows expect the number of existing accounts modulo nine:
    // nine accounts give 0 and eleven give 2.
    QTest::newRow("all nine used, nine accounts") << QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8} << qint64(0);
    QTest::newRow("all nine used, eleven accounts") << QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << qint64(2);
}

void tst_Accounts::colourSlot()
{
    QFETCH(QList<qint64>, present);
    QFETCH(qint64, expected);

    m_store->removeDemo();
    QList<Account> accounts;
    // Ids and addresses are numbered a0, a1 and so on, so no address clashes with the one being
    // added.
    for (qsizetype i = 0; i < present.size(); ++i) {
        Account each = realAccount(u"a%1"_qs.arg(i), u"a%1@slots.example"_qs.arg(i));
        each.colorIndex = present[i];
        accounts.append(each);
    }
    m_store->setAccounts(accounts);

    TestSupport::run(
        m_store->accountDirectory().addAccount(realAccount(u"acct-new"_qs, u"new@slots.example"_qs), secret));

    QCOMPARE(m_store->account(u"acct-new"_qs)->colorIndex, expected);
}

void tst_Accounts::refusedSignIns_data()
{
    QTest::addColumn<OAuthProvider>("provider");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<ProviderKind>("kind");
    QTest::addColumn<QString>("expected");

    // An address is needed, taken from the token or from typed text. The provider must match the
    // chosen kind, and the kind must support OAuth.
    QTest::newRow("Google names no address, nothing typed")
        << OAuthProvider::google << QString() << QString() << ProviderKind::gmail
        << u"Google didn't say which address signed in. Type it in and try again."_qs;
    QTest::newRow("Microsoft names no address, typed text no address")
        << OAuthProvider::microsoft << QString() << u"not an address"_qs << ProviderKind::outlook
        << u"Microsoft didn't say which address signed in. Type it in and try again."_qs;
    QTest::newRow("Google sign-in for an Outlook account")
        << OAuthProvider::google << u"ann@gmail.com"_qs << QString() << ProviderKind::outlook
        << u"Choose a mail provider that matches this sign-in."_qs;
    QTest::newRow("kind without OAuth") << OAuthProvider::google << u"ann@gmail.com"_qs << QString()
                                        << ProviderKind::fastmail
                                        << u"Choose a mail provider that matches this sign-in."_qs;
    // This row passes every check and reaches the scripted test, whose tokenRefused error comes
    // out as is.
    QTest::newRow("test refused") << OAuthProvider::google << u"ann@gmail.com"_qs << QString() << ProviderKind::gmail
                                  << u"Token refused"_qs;
}

void tst_Accounts::refusedSignIns()
{
    QFETCH(OAuthProvider, provider);
    QFETCH(QString, email);
    QFETCH(QString, typed);
    QFETCH(ProviderKind, kind);
    QFETCH(QString, expected);

    // Queued for every row. Only the last row expects its text.
    m_tester->outcomes = {MailError::tokenRefused(u"Token refused"_qs)};
    const QList<Account> before = m_store->accounts();

    const QString error = failure(m_store->accountDirectory().addSignedInAccount(
        token(provider, email.isEmpty() ? std::nullopt : std::optional(email)), kind,
        typed.isEmpty() ? std::nullopt : std::optional(typed), std::nullopt));

    QCOMPARE(error, expected);
    // Nothing changed, and the store is still in sample mode.
    QCOMPARE(m_store->accounts(), before);
    QVERIFY(m_store->settings().demoMode);
}

void tst_Accounts::newOAuthAccount_data()
{
    QTest::addColumn<OAuthProvider>("provider");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<ProviderKind>("kind");
    QTest::addColumn<QString>("senderName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("detail");

    // The address keeps the case the token gave it. The name is the provider's display name for a
    // well-known domain.
    QTest::newRow("Gmail address") << OAuthProvider::google << u"ann@GMAIL.com"_qs << QString() << ProviderKind::gmail
                                   << u"Ann Given"_qs << u"Gmail"_qs << u"ann@GMAIL.com"_qs << u"Ann Given"_qs
                                   << u"Signed in with Google"_qs;
    // Typed text is trimmed of surrounding spaces and the newline. A company domain names the
    // account "Acme-Corp" from the domain.
    QTest::newRow("company domain, typed address") << OAuthProvider::google << QString() << u"  bo@acme-corp.example\n"_qs
                                                   << ProviderKind::gmail << QString() << u"Acme-Corp"_qs
                                                   << u"bo@acme-corp.example"_qs << u"Token Name"_qs
                                                   << u"Signed in with Google"_qs;
    // A Hotmail address added under the Microsoft 365 kind is named after the kind, not the
    // domain.
    QTest::newRow("Hotmail in Microsoft 365") << OAuthProvider::microsoft << u"cy@hotmail.com"_qs << QString()
                                              << ProviderKind::microsoft365 << QString() << u"Microsoft 365"_qs
                                              << u"cy@hotmail.com"_qs << u"Token Name"_qs
                                              << u"Signed in with Microsoft"_qs;
    // "<empty>" marks a row that passes an explicitly empty sender name. It is kept empty instead
    // of falling back to the token's name.
    QTest::newRow("Outlook, empty sender name kept") << OAuthProvider::microsoft << u"di@outlook.com"_qs << QString()
                                                     << ProviderKind::outlook << u"<empty>"_qs << u"Outlook"_qs
                                                     << u"di@outlook.com"_qs << QString()
                                                     << u"Signed in with Microsoft"_qs;
}

void tst_Accounts::newOAuthAccount()
{
    QFETCH(OAuthProvider, provider);
    QFETCH(QString, email);
    QFETCH(QString, typed);
    QFETCH(ProviderKind, kind);
    QFETCH(QString, senderName);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, sender);
    QFETCH(QString, detail);

    const OAuthToken given = token(provider, email.isEmpty() ? std::nullopt : std::optional(email));
    // No sender name (nullopt) falls back to the token's "Token Name"; an empty string is kept.
    std::optional<QString> sent;
    if (senderName == u"<empty>")
        sent = QString();
    else if (!senderName.isEmpty())
        sent = senderName;

    TestSupport::run(m_store->accountDirectory().addSignedInAccount(
        given, kind, typed.isEmpty() ? std::nullopt : std::optional(typed), sent));

    QCOMPARE(m_store->accounts().size(), 1);
    const Account added = m_store->accounts()[0];
    QCOMPARE(added.name, name);
    QCOMPARE(added.email, address);
    // The username is the address itself, and IMAP settings come from the kind's preset.
    QCOMPARE(added.username, address);
    QCOMPARE(added.senderName, sender);
    QCOMPARE(added.auth, AuthKind::oauth2);
    QCOMPARE(added.provider, kind);
    QCOMPARE(added.imap, ProviderPresets::preset(kind)->imap);
    // The access token is what the connection test receives as its secret.
    QCOMPARE(m_tester->calls.value(0).second, given.accessToken);
    // The token is stored under the new account's id, and no password item is made.
    QCOMPARE(storedToken(added.id), std::optional<OAuthToken>(given));
    QCOMPARE(stored(u"password:"_qs + added.id), std::optional<QString>());
    QCOMPARE(m_store->activity().value(0).detail, detail);
}

// A password account signed in with OAuth becomes an OAuth account in place and keeps no password.
void tst_Accounts::signInConvertsAPasswordAccount()
{
    m_store->removeDemo();
    m_store->setAccounts({realAccount(u"acct-1"_qs, u"ann@gmail.com"_qs)});
    TestSupport::run(Keychain::setPassword(secret, u"acct-1"_qs));
    m_store->startEngines();
    const std::shared_ptr<ScriptedEngine> first = m_engines.value(u"acct-1"_qs);
    const OAuthToken given = token(OAuthProvider::google, u"Ann@gmail.com"_qs);

    TestSupport::run(
        m_store->accountDirectory().addSignedInAccount(given, ProviderKind::gmail, std::nullopt, std::nullopt));

    QCOMPARE(m_store->accounts().size(), 1);
    const Account converted = m_store->accounts()[0];
    QCOMPARE(converted.id, u"acct-1"_qs);
    QCOMPARE(converted.auth, AuthKind::oauth2);
    QCOMPARE(converted.provider, ProviderKind::gmail);
    QCOMPARE(converted.imap, ProviderPresets::preset(ProviderKind::gmail)->imap);
    QCOMPARE(converted.smtp, ProviderPresets::preset(ProviderKind::gmail)->smtp);
    // The username takes the token's case while the address keeps the stored one.
    QCOMPARE(converted.username, u"Ann@gmail.com"_qs);
    QCOMPARE(converted.email, u"ann@gmail.com"_qs);
    QCOMPARE(stored(u"password:acct-1"_qs), std::optional<QString>());
    QCOMPARE(storedToken(u"acct-1"_qs), std::optional<OAuthToken>(given));
    // The first engine was stopped and replaced by a new engine started once. The password is gone
    // and the token is stored.
    QCOMPARE(first->stops, 1);
    QVERIFY(m_engines.value(u"acct-1"_qs) != first);
    QCOMPARE(m_engines.value(u"acct-1"_qs)->starts, 1);
    // The toast shows the address as the token gave it, and the change is left pending a save.
    QCOMPARE(m_store->toast()->message, u"Signed in to Ann@gmail.com"_qs);
    QVERIFY(m_store->savePending());
}

// Renewing an account that is already OAuth of that kind keeps the record but stores the new token.
void tst_Accounts::signInRenewsAnOAuthAccount()
{
    m_store->removeDemo();
    Account account = realAccount(u"acct-1"_qs, u"ann@gmail.com"_qs);
    account.auth = AuthKind::oauth2;
    account.provider = ProviderKind::gmail;
    m_store->setAccounts({account});
    // Flushes and records the announcement count, so any later accounts announcement would show as
    // a changed count.
    m_store->persistence().flush();
    const OAuthToken given = token(OAuthProvider::google, u"ann@gmail.com"_qs);
    const std::int64_t accountChanges = m_store->announcements(MailStore::Property::accounts);

    TestSupport::run(
        m_store->accountDirectory().addSignedInAccount(given, ProviderKind::gmail, std::nullopt, std::nullopt));

    // The record is unchanged and no accounts change was announced; only the stored token is new.
    QCOMPARE(m_store->accounts(), QList<Account>{account});
    QCOMPARE(m_store->announcements(MailStore::Property::accounts), accountChanges);
    QCOMPARE(storedToken(u"acct-1"_qs), std::optional<OAuthToken>(given));
    // No engine existed before, so this one was made and started by the renewal.
    QCOMPARE(m_engines.value(u"acct-1"_qs)->starts, 1);
    QCOMPARE(m_store->toast()->message, u"Signed in to ann@gmail.com"_qs);
}

void tst_Accounts::signInAgain_data()
{
    QTest::addColumn<AuthKind>("auth");
    QTest::addColumn<QString>("signedInAs");
    QTest::addColumn<bool>("editDuring");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("browser");

    // The browser column is how many browser sign-ins the row expects. A password account gets
    // neither a sign-in nor an error.
    QTest::newRow("renewed") << AuthKind::oauth2 << u"ANN@gmail.com"_qs << false << QString() << 1;
    QTest::newRow("password account: nothing, no browser") << AuthKind::password << u"ann@gmail.com"_qs << false
                                                          << QString() << 0;
    // A different address signed in is refused, naming both addresses.
    QTest::newRow("someone else signed in") << AuthKind::oauth2 << u"bo@gmail.com"_qs << false
                                            << u"You signed in as bo@gmail.com, not ann@gmail.com. Sign in with "
                                               "ann@gmail.com."_qs
                                            << 1;
    // The account changing while its test runs is refused, even though the right address signed
    // in.
    QTest::newRow("edited during the sign-in") << AuthKind::oauth2 << u"ann@gmail.com"_qs << true
                                               << u"This account changed during sign-in. Try again."_qs << 1;
}

void tst_Accounts::signInAgain()
{
    QFETCH(AuthKind, auth);
    QFETCH(QString, signedInAs);
    QFETCH(bool, editDuring);
    QFETCH(QString, expected);
    QFETCH(int, browser);

    m_store->removeDemo();
    Account account = realAccount(u"acct-1"_qs, u"ann@gmail.com"_qs);
    account.auth = auth;
    account.provider = ProviderKind::gmail;
    m_store->setAccounts({account});
    // Marks the account as needing sign-in. Only a successful renewal clears the mark.
    m_store->syncProgress().setAccountsNeedingSignIn({u"acct-1"_qs});
    m_signInToken = token(OAuthProvider::google, signedInAs);
    if (editDuring) {
        m_tester->during = [this] {
            QList<Account> accounts = m_store->accounts();
            accounts[0].name = u"Renamed"_qs;
            m_store->setAccounts(accounts);
        };
    }

    const QString error = failure(m_store->accountDirectory().signInAgain(u"acct-1"_qs));

    QCOMPARE(error, expected);
    QCOMPARE(m_signIns.size(), browser);
    if (browser)
        QCOMPARE(m_signIns[0].second, std::optional<QString>(u"ann@gmail.com"_qs));
    // Renewal means the browser ran and nothing was refused. Only then are the token stored, the
    // mark cleared and an engine made.
    const bool renewed = browser && expected.isEmpty();
    QCOMPARE(storedToken(u"acct-1"_qs).has_value(), renewed);
    QCOMPARE(m_store->syncProgress().accountsNeedingSignIn().isEmpty(), renewed);
    QCOMPARE(m_engines.contains(u"acct-1"_qs), renewed);
    if (renewed)
        QCOMPARE(m_store->toast()->message, u"Signed in to ann@gmail.com again"_qs);
}

void tst_Accounts::profilePicture_data()
{
    QTest::addColumn<QString>("accountID");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QSize>("stored");

    // A 600 by 300 picture is expected to be kept as 256 by 128: the long side is cut to 256 and
    // the shape kept.
    const QByteArray picture = TestSupport::pngOf(QSize(600, 300));
    QTest::newRow("picture: thumbnail kept") << u"acct-1"_qs << picture << QSize(256, 128);
    QTest::newRow("not a picture: nothing") << u"acct-1"_qs << QByteArray("plain text, not a picture") << QSize();
    QTest::newRow("unknown account: nothing") << u"acct-x"_qs << picture << QSize();
}

void tst_Accounts::profilePicture()
{
    QFETCH(QString, accountID);
    QFETCH(QByteArray, file);
    QFETCH(QSize, stored);

    m_store->removeDemo();
    m_store->setAccounts({realAccount(u"acct-1"_qs, u"ann@one.example"_qs)});
    // Saves now so savePending starts false and can show whether the photo change asked for a
    // save.
    m_store->saveNow();
    QVERIFY(!m_store->savePending());
    const QString path = m_dir->path() + u"/chosen"_qs;
    StoreFixtures::writeFile(path, file);

    m_store->accountDirectory().setProfilePhoto(accountID, path);

    // Reads the only account, acct-1, so the unknown-account row checks that acct-1 got no photo.
    const std::optional<QByteArray> photo = m_store->accounts()[0].profilePhoto;
    QCOMPARE(photo.has_value(), stored.isValid());
    // Only a stored photo leaves a save pending.
    QCOMPARE(m_store->savePending(), stored.isValid());
    if (photo)
        QCOMPARE(QImage::fromData(*photo).size(), stored);
}

// Everything of the account goes, on screen, in the keychain and on disk; the other account keeps
// its mail, downloads and queued messages.
void tst_Accounts::removingAnAccount()
{
    m_store->removeDemo();
    m_store->setAccounts({realAccount(u"gone"_qs, u"ann@one.example"_qs), realAccount(u"kept"_qs, u"bo@two.example"_qs)});
    m_store->setFolders({{u"gone"_qs, {StoreFixtures::folder(u"gone"_qs, u"INBOX"_qs, FolderRole::inbox)}},
                         {u"kept"_qs, {StoreFixtures::folder(u"kept"_qs, u"INBOX"_qs, FolderRole::inbox)}}});
    const MessageSummary goneMail = StoreFixtures::message(u"gone"_qs, u"INBOX"_qs, 1, 1'700'000'000);
    const MessageSummary keptMail = StoreFixtures::message(u"kept"_qs, u"INBOX"_qs, 1, 1'700'000'000);
    m_store->setMessage(goneMail);
    m_store->setMessage(keptMail);
    // Each message gets a body in memory and on disk, a raw copy and an attachment under its
    // Persistence key, so removal can be seen to take only the removed account's files.
    for (const QString &id : {goneMail.id, keptMail.id}) {
        MessageBody body;
        body.text = u"text of "_qs + id;
        m_store->setBody(id, body);
        m_store->persistence().saveBody(body, id);
        m_store->persistence().saveRaw("raw", id);
        const QString attachments = m_dir->path() + u"/Attachments/"_qs + Persistence::key(id);
        QDir().mkpath(attachments);
        StoreFixtures::writeFile(attachments + u"/file.pdf"_qs, "pdf");
    }
    m_store->saveNow();
    m_store->persistence().flush();
    // Confirms the removed account's folder exists on disk before removal.
    QVERIFY(QFile::exists(m_dir->path() + u"/Mail/gone/messages.json"_qs));

    // The removed account holds a password, a "microsoft:" item and an OAuth token, while the kept
    // account holds only a password.
    TestSupport::run(Keychain::setPassword(secret, u"gone"_qs));
    TestSupport::run(Keychain::store(u"old"_qs, u"microsoft:gone"_qs, Keychain::appService(), false));
    const OAuthToken held = token(OAuthProvider::google, u"ann@one.example"_qs);
    TestSupport::run(OAuthTokens::save(held, u"gone"_qs));
    TestSupport::run(Keychain::setPassword(secret, u"kept"_qs));

    m_store->startEngines();
    const std::shared_ptr<ScriptedEngine> engine = m_engines.value(u"gone"_qs);
    Workspace workspace;
    workspace.id = u"w"_qs;
    // The removed id is listed twice. Afterwards only "kept" may remain, so every occurrence goes.
    workspace.accountIDs = {u"gone"_qs, u"kept"_qs, u"gone"_qs};
    m_store->setWorkspaces({workspace});
    m_store->listScope().setFocusedAccountID(u"gone"_qs);
    m_store->setSelection(MailboxSelection::accountInbox(u"gone"_qs));
    m_store->setFocusedID(goneMail.id);
    // The unknown id stays selected afterwards; only the removed account's message leaves the
    // selection.
    m_store->setSelectedIDs({goneMail.id, keptMail.id, u"unknown"_qs});
    // An undo action is queued. Removal must leave the undo stack empty.
    m_store->undoHistory().set({UndoAction{}});
    OutgoingMessage queued;
    queued.accountID = u"gone"_qs;
    queued.subject = u"Plans"_qs;
    // Queued for a far later send. Removal drops it and records an error activity naming its
    // subject.
    queued.sendAt = 4'000'000'000;
    // A copy with its own id that belongs to the kept account, so it stays in the outbox.
    OutgoingMessage other = queued;
    other.id = u"other"_qs;
    other.accountID = u"kept"_qs;
    m_store->outbox().setOutgoing({queued, other});

    m_store->removeAccount(u"gone"_qs);

    QCOMPARE(engine->stops, 1);
    QVERIFY(!m_store->engineRoster().engines().contains(u"gone"_qs));
    QVERIFY(!m_store->account(u"gone"_qs));
    QVERIFY(!m_store->folders().contains(u"gone"_qs));
    QVERIFY(!m_store->messages().contains(goneMail.id));
    QVERIFY(m_store->messages().contains(keptMail.id));
    QVERIFY(!m_store->bodies().contains(goneMail.id));
    QVERIFY(m_store->bodies().contains(keptMail.id));
    QCOMPARE(m_store->listScope().focusedAccountID(), std::optional<QString>());
    QCOMPARE(m_store->selection(), MailboxSelection::allInboxes());
    QCOMPARE(m_store->focusedID(), std::optional<QString>());
    QCOMPARE(m_store->selectedIDs(), (QSet<QString>{keptMail.id, u"unknown"_qs}));
    QCOMPARE(m_store->undoStack().size(), 0);
    QCOMPARE(m_store->workspaces()[0].accountIDs, QList<QString>{u"kept"_qs});
    QCOMPARE(m_store->outgoing().size(), 1);
    QCOMPARE(m_store->outgoing()[0].id, u"other"_qs);
    QCOMPARE(m_store->activity().value(0).kind, ActivityItem::Kind::error);
    QCOMPARE(m_store->activity().value(0).title, u"Couldn't send “Plans”"_qs);
    // A real account remains, so the store does not go back to sample mode.
    QVERIFY(!m_store->settings().demoMode);

    // QTRY_COMPARE keeps running the event loop until the revocation is recorded and the token is
    // deleted, which may finish after removeAccount returns.
    QTRY_COMPARE(m_revoked.size(), 1);
    QCOMPARE(m_revoked[0], held);
    QTRY_COMPARE(storedToken(u"gone"_qs), std::optional<OAuthToken>());
    QCOMPARE(stored(u"password:gone"_qs), std::optional<QString>());
    QCOMPARE(stored(u"microsoft:gone"_qs), std::optional<QString>());
    QCOMPARE(stored(u"password:kept"_qs), std::optional<QString>(secret));

    // Flushes pending writes before checking what is left on disk.
    m_store->persistence().flush();
    QVERIFY(!QDir(m_dir->path() + u"/Mail/gone"_qs).exists());
    QVERIFY(QFile::exists(m_dir->path() + u"/Mail/kept/messages.json"_qs));
    const QString goneKey = Persistence::key(goneMail.id);
    const QString keptKey = Persistence::key(keptMail.id);
    QVERIFY(!QFile::exists(m_dir->path() + u"/Bodies/"_qs + goneKey + u".json"_qs));
    QVERIFY(!QFile::exists(m_dir->path() + u"/Bodies/"_qs + goneKey + u".eml"_qs));
    QVERIFY(!QDir(m_dir->path() + u"/Attachments/"_qs + goneKey).exists());
    QVERIFY(QFile::exists(m_dir->path() + u"/Bodies/"_qs + keptKey + u".json"_qs));
    QVERIFY(QFile::exists(m_dir->path() + u"/Bodies/"_qs + keptKey + u".eml"_qs));
    QVERIFY(QFile::exists(m_dir->path() + u"/Attachments/"_qs + keptKey + u"/file.pdf"_qs));
}

void tst_Accounts::removalKeepsSelectionOfOthers_data()
{
    QTest::addColumn<MailboxSelection>("selection");
    QTest::addColumn<MailboxSelection>("after");

    // A selection inside the removed account falls back to all inboxes. Selections of the other
    // account, and starred, stay.
    QTest::newRow("its folder") << MailboxSelection::folder(u"gone"_qs, u"Work"_qs) << MailboxSelection::allInboxes();
    QTest::newRow("its inbox") << MailboxSelection::accountInbox(u"gone"_qs) << MailboxSelection::allInboxes();
    QTest::newRow("the other account's inbox") << MailboxSelection::accountInbox(u"kept"_qs)
                                               << MailboxSelection::accountInbox(u"kept"_qs);
    QTest::newRow("the other account's folder") << MailboxSelection::folder(u"kept"_qs, u"Work"_qs)
                                                << MailboxSelection::folder(u"kept"_qs, u"Work"_qs);
    QTest::newRow("starred") << MailboxSelection::starred() << MailboxSelection::starred();
}

void tst_Accounts::removalKeepsSelectionOfOthers()
{
    QFETCH(MailboxSelection, selection);
    QFETCH(MailboxSelection, after);

    m_store->removeDemo();
    m_store->setAccounts({realAccount(u"gone"_qs, u"ann@one.example"_qs), realAccount(u"kept"_qs, u"bo@two.example"_qs)});
    m_store->setSelection(selection);

    m_store->removeAccount(u"gone"_qs);

    QCOMPARE(m_store->selection(), after);
}

void tst_Accounts::removingTheLastRealAccount_data()
{
    QTest::addColumn<bool>("secondReal");
    QTest::addColumn<bool>("sampleBack");

    // Removing the only real account brings sample mode and a sample account back; with another
    // real account left, neither comes back.
    QTest::newRow("only real account") << false << true;
    QTest::newRow("another real account left") << true << false;
}

void tst_Accounts::removingTheLastRealAccount()
{
    QFETCH(bool, secondReal);
    QFETCH(bool, sampleBack);

    m_store->removeDemo();
    QList<Account> accounts{realAccount(u"gone"_qs, u"ann@one.example"_qs)};
    if (secondReal)
        accounts.append(realAccount(u"kept"_qs, u"bo@two.example"_qs));
    m_store->setAccounts(accounts);

    m_store->removeAccount(u"gone"_qs);

    QCOMPARE(m_store->settings().demoMode, sampleBack);
    const bool hasSample = std::any_of(m_store->accounts().cbegin(), m_store->accounts().cend(),
                                       [](const Account &each) { return each.isDemo; });
    QCOMPARE(hasSample, sampleBack);
    // A save is left pending in both rows.
    QVERIFY(m_store->savePending());
}

QTEST_GUILESS_MAIN(tst_Accounts)
#include "tst_Accounts.moc"
