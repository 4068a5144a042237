/*
 * Builds the Dovecot test fixture: a MailStore with one account pointed at the peer's IMAPS port,
 * whose engine factory gives every account a SyncEngine that answers with the fixture password of
 * that account's username. The fixture keeps the first account's engine for passes, and settle
 * waits until that engine and every engine in the roster is idle. The destructor stops all
 * engines, settles and waits for sign-outs before the store goes. kick and addUser let tests end
 * server sessions and bring in more users.
 */
#include "DovecotAccount.h"

#include "RunTask.h"

#include <QTest>
#include <QThread>

namespace {

// Hands the secret back as a coroutine that finishes at once.
QCoro::Task<QString> givenSecret(QString secret)
{
    co_return secret;
}

// Ids are acc- plus the user, and mail goes over TLS to the peer's IMAPS port on loopback.
Account accountOf(const DovecotPeer &peer, const QString &user)
{
    Account account;
    account.id = u"acc-"_qs + user;
    account.name = u"Test "_qs + user;
    account.email = user + u"@example.test"_qs;
    account.imap = ServerConfig{u"127.0.0.1"_qs, peer.imapsPort, Security::tls};
    account.username = user;
    return account;
}

} // namespace

const QHash<QString, QString> DovecotAccount::passwords{
    {u"alice"_qs, u"alice-pw-1"_qs}, {u"bob"_qs, u"bob-pw-2"_qs}, {u"carol"_qs, u"pässwörd-3"_qs}};

DovecotAccount::DovecotAccount(const DovecotPeer &peer, const QString &user, const QString &dataRoot)
    : store(dataRoot.isEmpty() ? root.path() : dataRoot)
{
    const Account account = accountOf(peer, user);
    store.setAccounts({account});
    // Looks the password up by the account's username when the engine is made, so users added
    // later get theirs too; an id with no account gets an empty password.
    store.setEngineFactory([](const QString &id, MailStore &s) -> std::shared_ptr<AccountEngine> {
        const Account *owner = s.account(id);
        const QString secret = owner ? passwords.value(owner->username) : QString();
        return std::make_shared<SyncEngine>(id, s, [secret](Account, bool) { return givenSecret(secret); });
    });
    // The roster's engines come from the factory above, which makes only SyncEngines, so the
    // static cast holds.
    engine = std::static_pointer_cast<SyncEngine>(store.engineRoster().engine(account.id));
    accountID = account.id;
}

DovecotAccount::~DovecotAccount()
{
    engine->stop();
    for (const std::shared_ptr<AccountEngine> &other : store.engineRoster().engines())
        if (other)
            other->stop();
    // Prefetch runs, backfills and queued actions outlive stop() by design; the store must outlive them.
    settle();
    // So do the sign-outs stop() started, each holding its connection's TLS session until the answer.
    if (!QTest::qWaitFor([] { return !SyncEngine::anyClosing(); }, 60000))
        qWarning("a sign-out did not end");
}

bool DovecotAccount::kick(const DovecotPeer &peer, const QString &user)
{
    if (peer.doveadm({u"kick"_qs, user}) != 0)
        return false;
    // Polls doveadm who up to 500 times, 20 ms apart, so about ten seconds at most.
    for (int i = 0; i < 500; ++i) {
        QByteArray who;
        peer.doveadm({u"who"_qs, user}, {}, &who);
        if (!who.contains(user.toUtf8()))
            return true;
        QThread::msleep(20);
    }
    return false;
}

QString DovecotAccount::addUser(const DovecotPeer &peer, const QString &user)
{
    QList<Account> accounts = store.accounts();
    accounts.append(accountOf(peer, user));
    store.setAccounts(accounts);
    // The new account is last, so its id is acc- plus the user.
    return accounts.last().id;
}

void DovecotAccount::connectTo(quint16 port)
{
    QList<Account> accounts = store.accounts();
    // Only the first account is moved to the plain port.
    accounts[0].imap = ServerConfig{u"127.0.0.1"_qs, port, Security::none};
    store.setAccounts(accounts);
}

void DovecotAccount::pass(bool inboxOnly)
{
    TestSupport::run(engine->syncOnce({}, inboxOnly));
    settle();
}

void DovecotAccount::settle()
{
    // Every account's engine: an action of one account can make work for another (a copy across).
    const bool quiet = QTest::qWaitFor(
        [this] {
            // A missing engine, or one that is not a SyncEngine, counts as idle.
            const auto idle = [](const std::shared_ptr<SyncEngine> &e) {
                return !e || (e->actionsIdle() && !e->syncing() && !e->prefetching() && !e->backfilling());
            };
            if (!idle(engine))
                return false;
            for (const std::shared_ptr<AccountEngine> &other : store.engineRoster().engines())
                if (!idle(std::dynamic_pointer_cast<SyncEngine>(other)))
                    return false;
            return true;
        },
        60000);
    if (!quiet)
        qWarning("an action, pass, prefetch or backfill did not end");
}

QString DovecotAccount::id(const QString &folder, quint32 uid) const
{
    // Joins account id, folder and uid with QChar(1) separators; for example, acc-alice, INBOX and
    // 7 give three parts.
    return accountID + QChar(1) + folder + QChar(1) + QString::number(uid);
}

void bothInstances()
{
    // Two rows, full and reduced, that a data-driven test runs over.
    QTest::addColumn<bool>("reducedInstance");
    QTest::newRow("full") << false;
    QTest::newRow("reduced") << true;
}
