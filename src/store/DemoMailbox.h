#pragma once

#include "Account.h"
#include "Folder.h"
#include "MessageTable.h"
#include "Signature.h"
#include "Workspace.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The rules of the built-in sample mailbox: when it shows, what installing it adds to what the user has,
// what taking it away leaves, and when its signature becomes the user's. DemoData holds what it
// contains; the root carries the results out. It lives only in memory: saving leaves it out, so every
// start builds it again.
//
// Invariants:
// - the sample accounts are there at most once, ahead of the user's;
// - installing adds folders to the sample accounts only, and fills labels, smart folders, workspaces and
//   VIPs only where the user has none;
// - installing focuses the sample's first message only when nothing is focused;
// - taking it away leaves no sample account in a workspace, and no workspace without an account;
// - the sample signature becomes the first real account's only while it reads as it came.
class DemoMailbox {
public:
    static bool hasRealAccount(const QList<Account> &accounts);
    // Whether the sample shows when the store loads: asked for, or no real account to show instead.
    static bool showsAtLoad(const QList<Account> &accounts, bool demoMode);
    // Whether it comes back once an account has gone: no real account is left and it is not shown.
    static bool comesBack(const QList<Account> &accounts, bool demoMode);

    static QSet<QString> accountIDs();
    // The sample accounts ahead of `accounts`; none when one is there already.
    static std::optional<QList<Account>> withSampleAccounts(const QList<Account> &accounts);
    // The folder list of each account the sample adds folders to, the sample's appended to what it has.
    static QHash<QString, QList<Folder>> withSampleFolders(const QHash<QString, QList<Folder>> &folders);
    // The message the sample opens on, when the table holds it.
    static std::optional<QString> firstFocus(const MessageTable &messages);
    // The workspaces without the sample accounts; those left with no account go.
    static QList<Workspace> workspacesWithout(const QList<Workspace> &workspaces, const QSet<QString> &sampleIDs);
    // The signatures with the sample's, as it came, signed with the first real account's name; none when
    // nothing changes.
    static std::optional<QList<Signature>> signedByRealAccount(const QList<Account> &accounts,
                                                               QList<Signature> signatures);
};
