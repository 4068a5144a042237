#pragma once

#include "LoopbackPeers.h"
#include "MailStore.h"
#include "SyncEngine.h"

#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// One store on a private root with one account of a Dovecot instance's test user, and its engine;
// further users of the instance can join as accounts of their own.
struct DovecotAccount {
    // The invented passwords of the fixture's users.
    static const QHash<QString, QString> passwords;

    // `dataRoot`: a root another fixture's store saved into, for a store started anew.
    DovecotAccount(const DovecotPeer &peer, const QString &user, const QString &dataRoot = {});
    ~DovecotAccount();
    DovecotAccount(const DovecotAccount &) = delete;
    DovecotAccount &operator=(const DovecotAccount &) = delete;

    // Points the account at a plain-text port on 127.0.0.1 (the peer's own IMAP port, or a relay in
    // front of it); Dovecot lets a loopback client sign in without TLS.
    void connectTo(quint16 port);
    // A pass, then what it started, so the server is quiet when the test changes it.
    void pass(bool inboxOnly = false);
    // Waits until no server action, pass, prefetch or backfill of the store's engines is left.
    void settle();
    // The store's id of a fetched message.
    QString id(const QString &folder, quint32 uid) const;
    // Ends the user's sessions on the peer (the server's "* BYE") and waits, without running the
    // event loop, until Dovecot lists none: until then a session could still answer its next
    // command. False when one stayed.
    static bool kick(const DovecotPeer &peer, const QString &user);
    // Adds a second test user of the same peer as another account of the same store; gives its id.
    QString addUser(const DovecotPeer &peer, const QString &user);

    QTemporaryDir root;
    MailStore store;
    std::shared_ptr<SyncEngine> engine;
    QString accountID;
};

// The rows of a test run on the full instance and on the reduced one (column "reducedInstance").
void bothInstances();
