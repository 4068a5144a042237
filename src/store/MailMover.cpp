/*
 * Moves and deletes messages in the local table at once, then hands the server side to each
 * account's engine. relocate swaps a summary for its copy in the destination folder, handOffMoves
 * groups the moved originals that have a UID by account and folder and gives each account's engine
 * one shared receipt, and undoMove puts the originals back and asks the engines to move the server
 * copies back through that receipt. A move to another account goes through copyAcross, which shows
 * a pending placeholder and starts the transferAcross coroutine to download, append, delete at the
 * source and sync. Undo closures and transfers hold only a weak pointer to m_self, so they do
 * nothing once the mover is destroyed.
 */
#include "MailMover.h"

#include "ToastSlot.h"
#include "Uuid.h"

#include <QMap>
#include <QStringList>

namespace {

// Joined to a fresh Uuid by relocate and copyAcross to form the id of a placeholder waiting for
// its server copy.
const QString pendingPrefix = u"pending-"_qs;
const QString alertIcon = u"alert-circle"_qs;
// Joined with the exception's text in the toast transferAcross shows when a cross-account transfer
// fails.
const QString moveFailedPrefix = u"Couldn't move it: "_qs;
const QString copyFailed = u"The message couldn't be copied."_qs;

// The star and other flags stay behind: only the read state travels with the bytes.
QStringList appendFlags(const MessageSummary &message)
{
    // An unread message is appended with an empty flag list.
    QStringList flags;
    if (message.seen)
        flags.append(u"\\Seen"_qs);
    return flags;
}

} // namespace

MailMover::MailMover(Outlet outlet) : m_outlet(std::move(outlet)) {}

// Builds account id → folder path → UIDs; for example, ids a (account A, INBOX, UID 5), b (A,
// INBOX, UID 7) and c (UID 0) give groups[A][INBOX] = {5, 7}, and c is skipped. groups[...]
// creates an account's empty map the first time that account comes up.
MailMover::Grouping MailMover::grouped(const QList<QString> &ids) const
{
    const MessageTable &messages = m_outlet.messages();
    Grouping groups;
    for (const QString &id : ids) {
        const auto found = messages.constFind(id);
        // UID 0 is a local placeholder the server does not know yet.
        if (found == messages.cend() || found->uid == 0)
            continue;
        addServerUID(groups[found->accountID], *found);
    }
    return groups;
}

// transferAcross uses it to delete the original at its source once the copy has been appended.
AccountEngine::UIDMap MailMover::serverUID(const MessageSummary &message) const
{
    AccountEngine::UIDMap uids;
    addServerUID(uids, message);
    return uids;
}

void MailMover::addServerUID(AccountEngine::UIDMap &uids, const MessageSummary &message) const
{
    // Only the first message of a folder looks the folder up, so its UIDVALIDITY is read once per
    // map; when folderAt finds no folder, 0 is stored as the validity.
    const auto known = uids.find(message.folderRawPath);
    if (known != uids.end()) {
        known->uids.append(message.uid);
        return;
    }
    const std::optional<Folder> held = m_outlet.folderAt(message.accountID, message.folderRawPath);
    uids.insert(message.folderRawPath, {{message.uid}, held ? held->uidValidity : 0});
}

void MailMover::deleteForever(const QList<QString> &targets)
{
    if (targets.isEmpty())
        return;
    // Asked first, while the targets are still listed, so the store can choose the row that
    // follows them.
    const std::optional<QString> next = m_outlet.nextFocus(QSet<QString>(targets.cbegin(), targets.cend()));
    // Grouped before the removal, while the UIDs are still known.
    const Grouping groups = grouped(targets);
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        // An account without an engine is skipped on the server side, but its messages are still
        // removed locally below.
        if (const std::shared_ptr<AccountEngine> found = m_outlet.engine(group.key()))
            found->deleteForever(group.value());
    }
    for (const QString &id : targets)
        m_outlet.remove(id);
    if (next)
        m_outlet.open(*next);
    // Counts the ids passed in, unknown ones included: three targets give "Deleted 3 for good".
    const QString text = targets.size() == 1 ? u"Deleted for good"_qs
                                             : u"Deleted %1 for good"_qs.arg(targets.size());
    m_outlet.toast(text, u"delete-02"_qs, std::nullopt, ToastSlot::actionSeconds, {});
    m_outlet.save();
}

// Ids missing from the table are dropped. The two calls that follow each work out their own next
// focus, and deleteForever runs first.
void MailMover::trash(const QList<QString> &targets)
{
    // Each message is judged by its own folder: what already lies in a Trash goes for good, the rest
    // goes to its account's Trash.
    const MessageTable &messages = m_outlet.messages();
    QList<QString> inTrash;
    QList<QString> others;
    for (const QString &id : targets) {
        const auto found = messages.constFind(id);
        if (found == messages.cend())
            continue;
        (m_outlet.role(*found) == FolderRole::trash ? inTrash : others).append(id);
    }
    if (!inTrash.isEmpty())
        deleteForever(inTrash);
    if (!others.isEmpty())
        moveToRole(others, FolderRole::trash, u"Deleted"_qs);
}

// Every target with a destination is relocated at once, and the engines are told afterwards in one
// batch per account. An account without a folder of the role is added to lacking only once; when
// the account itself is unknown, it is added as "This account". A message already in its
// destination folder is skipped.
QList<MailMover::MovedPair> MailMover::relocateToRole(const QList<QString> &targets, FolderRole role,
                                                    QList<QString> &lacking)
{
    QList<MovedPair> moved;
    // Each pair holds two whole summaries: growing the list step by step would copy them all again and again.
    moved.reserve(targets.size());
    for (const QString &id : targets) {
        const MessageTable &messages = m_outlet.messages();
        const auto found = messages.constFind(id);
        if (found == messages.cend())
            continue;
        // Copied out of the table because relocate removes the message that found points into.
        const MessageSummary message = *found;
        const std::optional<Folder> destination = m_outlet.folder(message.accountID, role);
        if (!destination) {
            const Account *owner = m_outlet.account(message.accountID);
            const QString name = owner ? owner->name : u"This account"_qs;
            if (!lacking.contains(name))
                lacking.append(name);
            continue;
        }
        if (destination->rawPath == message.folderRawPath)
            continue;
        moved.append({message, relocate(message, *destination)});
    }
    // Looks the role folder up again for each account; any account that reaches this point had
    // one.
    handOffMoves(moved, [this, role](const QString &accountID) -> std::optional<QString> {
        const std::optional<Folder> destination = m_outlet.folder(accountID, role);
        return destination ? std::optional<QString>(destination->rawPath) : std::nullopt;
    });
    return moved;
}

QString MailMover::movedText(const QString &verb, qsizetype count)
{
    // For example, verb "Archived" and count 3 give "Archived 3 messages".
    return verb + (count == 1 ? u" 1 message"_qs : u" %1 messages"_qs.arg(count));
}

void MailMover::moveToRole(const QList<QString> &targets, FolderRole role, const QString &verb)
{
    if (targets.isEmpty())
        return;
    const std::optional<QString> next = m_outlet.nextFocus(QSet<QString>(targets.cbegin(), targets.cend()));
    QList<QString> lacking;
    const QList<MovedPair> moved = relocateToRole(targets, role, lacking);
    // The warning shows only when nothing moved at all; when some accounts lack the folder and
    // others moved, the move goes ahead and the lacking accounts are not mentioned.
    if (!lacking.isEmpty() && moved.isEmpty()) {
        m_outlet.toast(lacking.join(u", "_qs) + u" has no "_qs + title(role) +
                           u" folder. Choose one in Settings → Accounts."_qs,
                       alertIcon, std::nullopt, ToastSlot::warningSeconds, {});
        return;
    }
    // Pushed before the toast, so undoLast, the toast's Undo, runs this entry.
    m_outlet.pushUndo(moveUndo(moved, verb));
    m_outlet.focusAfterMove(next);
    m_outlet.toast(movedText(verb, moved.size()), icon(role), u"Undo"_qs, ToastSlot::actionSeconds,
                   m_outlet.undoLast);
    m_outlet.inboxesChanged();
    m_outlet.save();
}

// Unlike moveToRole, it asks for no next focus and leaves no undo entry, and accounts that lack
// the folder are passed over silently.
void MailMover::systemMove(const QList<QString> &ids, FolderRole role, const QString &verb)
{
    QList<QString> lacking;
    const QList<MovedPair> moved = relocateToRole(ids, role, lacking);
    if (moved.isEmpty())
        return;
    m_outlet.toast(movedText(verb, moved.size()), icon(role), std::nullopt, ToastSlot::actionSeconds, {});
    m_outlet.inboxesChanged();
    m_outlet.save();
}

void MailMover::moveToFolder(const QList<QString> &ids, const Folder &folder)
{
    // A placeholder has nothing on its server to download yet, so it cannot cross to another account.
    QList<QString> targets;
    bool heldBack = false;
    for (const QString &id : ids) {
        const MessageTable &messages = m_outlet.messages();
        const auto found = messages.constFind(id);
        // Only a real account's placeholder is held back; a demo account's placeholder may still
        // cross to another account.
        if (found != messages.cend() && found->accountID != folder.accountID && found->uid == 0) {
            const Account *owner = m_outlet.account(found->accountID);
            if (owner && !owner->isDemo) {
                heldBack = true;
                continue;
            }
        }
        targets.append(id);
    }
    const auto showHeldBack = [this] {
        m_outlet.toast(u"This message is still syncing. Move it again once it has synced."_qs, alertIcon,
                       std::nullopt, ToastSlot::actionSeconds, {});
    };

    // Worked out from the remaining targets only, so held-back messages stay in the list.
    const std::optional<QString> next = m_outlet.nextFocus(QSet<QString>(targets.cbegin(), targets.cend()));
    QList<MovedPair> moved;
    int across = 0;
    for (const QString &id : std::as_const(targets)) {
        const MessageTable &messages = m_outlet.messages();
        const auto found = messages.constFind(id);
        if (found == messages.cend())
            continue;
        const MessageSummary message = *found;
        // Another account's message is copied across; a same-account message is relocated unless
        // it is already in folder.
        if (message.accountID != folder.accountID) {
            copyAcross(message, folder);
            ++across;
        } else if (message.folderRawPath != folder.rawPath) {
            moved.append({message, relocate(message, folder)});
        }
    }
    if (moved.isEmpty() && across == 0) {
        if (heldBack)
            showHeldBack();
        return;
    }
    // Every pair here belongs to folder.accountID, so each account gets the same target path.
    handOffMoves(moved, [&folder](const QString &) { return std::optional<QString>(folder.rawPath); });
    m_outlet.focusAfterMove(next);
    const QString text = u"Moved to "_qs + folder.name();
    // When any message crossed accounts, no undo entry is pushed, not even for the same-account
    // moves made in the same call.
    if (across > 0) {
        // The copies across accounts cannot be taken back by a move.
        m_outlet.toast(text, u"folder-transfer"_qs, std::nullopt, ToastSlot::actionSeconds, {});
    } else {
        m_outlet.pushUndo(moveUndo(moved, u"Move"_qs));
        m_outlet.toast(text, u"folder-transfer"_qs, u"Undo"_qs, ToastSlot::actionSeconds, m_outlet.undoLast);
    }
    if (heldBack)
        showHeldBack();
    m_outlet.inboxesChanged();
    m_outlet.save();
}

// One MoveReceipt per account is shared by all its pairs and written into each pair, so moved is
// taken by non-const reference, and every caller runs this before moveUndo captures the list.
// Placeholders get no receipt and never reach an engine.
void MailMover::handOffMoves(QList<MovedPair> &moved,
                             const std::function<std::optional<QString>(const QString &)> &destination)
{
    struct AccountMove {
        AccountEngine::UIDMap uids;
        AccountEngine::LocalMove local;
    };
    QHash<QString, AccountMove> byAccount;
    for (MovedPair &pair : moved) {
        if (pair.before.uid == 0)
            continue;
        AccountMove &entry = byAccount[pair.before.accountID];
        if (!entry.local.receipt)
            entry.local.receipt = std::make_shared<AccountEngine::MoveReceipt>();
        pair.receipt = entry.local.receipt;
        addServerUID(entry.uids, pair.before);
        entry.local.originals.append(pair.before);
        // Appended in step with originals, so the two lists stay index-aligned.
        entry.local.placeholderIDs.append(pair.after.id);
    }
    for (auto entry = byAccount.cbegin(); entry != byAccount.cend(); ++entry) {
        const std::optional<QString> to = destination(entry.key());
        // The local change stays, but the engine is not told about this account.
        if (!to)
            continue;
        if (const std::shared_ptr<AccountEngine> found = m_outlet.engine(entry.key()))
            found->move(entry->uids, *to, entry->local);
    }
}

// For a real account, the copy becomes a pending placeholder with UID 0. For a demo account, it
// keeps its UID and takes an id made of the account id, folder path and UID, separated by the
// character with code 1. A copy moved into an inbox loses its snooze.
MessageSummary MailMover::relocate(const MessageSummary &message, const Folder &folder)
{
    MessageSummary copy = message;
    copy.folderRawPath = folder.rawPath;
    const Account *owner = m_outlet.account(message.accountID);
    if (owner && !owner->isDemo) {
        copy.uid = 0;
        copy.id = pendingPrefix + Uuid::make();
        m_outlet.setPending(copy.id, true);
    } else {
        copy.id = message.accountID + QChar(1) + folder.rawPath + QChar(1) + QString::number(message.uid);
    }
    m_outlet.copyBody(message.id, copy.id);
    if (folder.role == FolderRole::inbox)
        copy.snoozedUntil.reset();
    m_outlet.remove(message.id);
    m_outlet.put(copy);
    return copy;
}

UndoAction MailMover::moveUndo(const QList<MovedPair> &moved, const QString &verb)
{
    // Captures a copy of moved together with the weak self, so the entry stays valid after the
    // caller's list is gone and does nothing once the mover is gone.
    return UndoAction{verb, [self = Self(m_self), moved] {
                          if (const std::shared_ptr<MailMover *const> mover = self.lock())
                              (*mover)->undoMove(moved);
                      }};
}

void MailMover::undoMove(const QList<MovedPair> &moved)
{
    // Drops each copy and its pending mark, then stores the original summary again.
    for (const MovedPair &pair : moved) {
        m_outlet.remove(pair.after.id);
        m_outlet.setPending(pair.after.id, false);
        m_outlet.put(pair.before);
    }
    // The server copies have new UIDs the store does not know: the engine noted them in the move's
    // receipt. Per account and per pair of folders.
    QHash<QString, QMap<std::pair<QString, QString>, QStringList>> back;
    QHash<QString, std::shared_ptr<const AccountEngine::MoveReceipt>> receipts;
    for (const MovedPair &pair : moved) {
        if (pair.before.uid == 0)
            continue;
        // Groups by account and then by (folder moved to, folder moved from); for example, m1 and
        // m2 moved from INBOX to Archive in account A give back[A][{Archive, INBOX}] = [m1, m2].
        // moveBack receives the messages' messageID values rather than UIDs.
        back[pair.before.accountID][{pair.after.folderRawPath, pair.before.folderRawPath}].append(
            pair.before.messageID);
        // Each account's pairs share one receipt, so keeping the last one inserted loses nothing.
        receipts.insert(pair.before.accountID, pair.receipt);
    }
    for (auto account = back.cbegin(); account != back.cend(); ++account) {
        const std::shared_ptr<AccountEngine> found = m_outlet.engine(account.key());
        if (!found)
            continue;
        for (auto folders = account->cbegin(); folders != account->cend(); ++folders)
            found->moveBack(receipts.value(account.key()), folders.value(), folders.key().first,
                            folders.key().second);
    }
    // The first restored message is focused and all restored messages are selected; an empty list
    // clears both focus and selection.
    if (moved.isEmpty()) {
        m_outlet.select(std::nullopt, {});
    } else {
        QSet<QString> restored;
        for (const MovedPair &pair : moved)
            restored.insert(pair.before.id);
        m_outlet.select(moved.first().before.id, std::move(restored));
    }
    m_outlet.inboxesChanged();
    m_outlet.save();
}

// The placeholder replaces the original at once. When either engine is missing, no transfer starts
// and the placeholder stays.
void MailMover::copyAcross(const MessageSummary &message, const Folder &folder)
{
    const std::shared_ptr<AccountEngine> source = m_outlet.engine(message.accountID);
    const std::shared_ptr<AccountEngine> destination = m_outlet.engine(folder.accountID);
    MessageSummary copy = message;
    copy.accountID = folder.accountID;
    copy.folderRawPath = folder.rawPath;
    copy.uid = 0;
    copy.id = pendingPrefix + Uuid::make();
    m_outlet.remove(message.id);
    m_outlet.put(copy);
    m_outlet.setPending(copy.id, true);
    if (source && destination)
        transferAcross(m_self, source, destination, message, folder, copy.id);
}

QCoro::Task<void> MailMover::transferAcross(Self self, std::shared_ptr<AccountEngine> source,
                                            std::shared_ptr<AccountEngine> destination, MessageSummary message,
                                            Folder folder, QString copyID)
{
    // Built before any await: g++ 12 miscompiles braced initialisers inside a coroutine. The mover is
    // there until the first await: copyAcross starts the transfer.
    const QStringList flags = appendFlags(message);
    const AccountEngine::UIDMap atSource = (*self.lock())->serverUID(message);
    std::optional<QString> failure;
    try {
        const AccountEngine::Download download = co_await source->fetchBody(message);
        // When the mover is gone after the download, nothing is appended.
        if (!self.expired())
            co_await destination->append(folder.rawPath, download.raw, flags);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = copyFailed;
    }
    // The engines act on the store: nothing more once the mover is gone.
    if (self.expired())
        co_return;
    // On failure, the placeholder is replaced by the original summary as it was before the move.
    if (failure) {
        const Outlet &outlet = (*self.lock())->m_outlet;
        outlet.remove(copyID);
        outlet.put(message);
        outlet.toast(moveFailedPrefix + *failure, alertIcon, std::nullopt, ToastSlot::actionSeconds, {});
        co_return;
    }
    // For good, not to the source's Trash: the message now lives in the other account.
    source->deleteForever(atSource);
    const QStringList folders(folder.rawPath);
    // Only the destination folder is synced, which lets the appended copy come in from the server.
    co_await destination->syncOnce(folders, false);
}
