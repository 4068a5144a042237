#include "DovecotAccount.h"

#include "RunTask.h"

#include <QTest>

namespace {

QCoro::Task<QString> givenSecret(QString secret)
{
    co_return secret;
}

} // namespace

const QHash<QString, QString> DovecotAccount::passwords{
    {u"alice"_qs, u"alice-pw-1"_qs}, {u"bob"_qs, u"bob-pw-2"_qs}, {u"carol"_qs, u"pässwörd-3"_qs}};

DovecotAccount::DovecotAccount(const DovecotPeer &peer, const QString &user) : store(root.path())
{
    Account account;
    account.id = u"acc-"_qs + user;
    account.name = u"Test "_qs + user;
    account.email = user + u"@example.test"_qs;
    account.imap = ServerConfig{u"127.0.0.1"_qs, peer.imapsPort, Security::tls};
    account.username = user;
    store.setAccounts({account});
    const QString secret = passwords.value(user);
    store.setEngineFactory([secret](const QString &id, MailStore &s) -> std::shared_ptr<AccountEngine> {
        return std::make_shared<SyncEngine>(id, s, [secret](Account, bool) { return givenSecret(secret); });
    });
    engine = std::static_pointer_cast<SyncEngine>(store.engine(account.id));
    accountID = account.id;
}

DovecotAccount::~DovecotAccount()
{
    engine->stop();
    // Prefetch runs, backfills and queued actions outlive stop() by design; the store must outlive them.
    settle();
}

void DovecotAccount::connectTo(quint16 port)
{
    QList<Account> accounts = store.accounts();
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
    const bool quiet = QTest::qWaitFor(
        [this] { return engine->actionsIdle() && !engine->syncing() && !engine->prefetching() && !engine->backfilling(); },
        60000);
    if (!quiet)
        qWarning("an action, pass, prefetch or backfill did not end");
}

QString DovecotAccount::id(const QString &folder, quint32 uid) const
{
    return accountID + QChar(1) + folder + QChar(1) + QString::number(uid);
}
