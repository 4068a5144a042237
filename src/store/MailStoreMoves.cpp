// Moving mail: to a folder of a role, to a chosen folder (across accounts too), to the trash, and
// the undo of a move.

#include "MailStore.h"
#include "Uuid.h"

#include <QPointer>

namespace {

// Placeholder ids for moves awaiting the server begin with this prefix, followed by a fresh UUID.
const QString pendingPrefix = u"pending-"_qs;
const QString alertIcon = u"alert-circle"_qs;
const QString moveFailedPrefix = u"Couldn't move it: "_qs;
const QString copyFailed = u"The message couldn't be copied."_qs;

// The star and other flags stay behind: only the read state travels with the bytes.
QStringList appendFlags(const MessageSummary &message)
{
    QStringList flags;
    if (message.seen)
        flags.append(u"\\Seen"_qs);
    return flags;
}

} // namespace

// When ids is absent, the action targets are used; either way they are widened to their
// conversations.
void MailStore::move(const std::optional<QList<QString>> &ids, FolderRole role, const QString &verb)
{
    moveTargets(expand(ids ? *ids : actionTargets()), role, verb);
}

void MailStore::trash(const std::optional<QList<QString>> &ids)
{
    // Each message is judged by its own folder: what already lies in a Trash goes for good, the rest
    // goes to its account's Trash.
    QList<QString> inTrash;
    QList<QString> others;
    // Unknown ids are skipped. Permanent deletes run before the moves to the trash.
    for (const QString &id : expand(ids ? *ids : actionTargets())) {
        const auto found = m_messages.constFind(id);
        if (found == m_messages.cend())
            continue;
        (role(*found) == FolderRole::trash ? inTrash : others).append(id);
    }
    if (!inTrash.isEmpty())
        deleteTargets(inTrash);
    if (!others.isEmpty())
        moveTargets(others, FolderRole::trash, u"Deleted"_qs);
}

// Moves each target into the folder of the given role in its own account. An account without such
// a folder is recorded once in lacking, as "This account" when the account is unknown. A message
// already in the destination is left out of the result. Server work is then handed off, and the
// moved pairs are returned.
QList<MailStore::MovedPair> MailStore::relocateToRole(const QList<QString> &targets, FolderRole role,
                                                    QList<QString> &lacking)
{
    QList<MovedPair> moved;
    // Each pair holds two whole summaries: growing the list step by step would copy them all again and again.
    moved.reserve(targets.size());
    for (const QString &id : targets) {
        const auto found = m_messages.constFind(id);
        if (found == m_messages.cend())
            continue;
        const MessageSummary message = *found;
        const std::optional<Folder> destination = folder(message.accountID, role);
        if (!destination) {
            const Account *owner = account(message.accountID);
            const QString name = owner ? owner->name : u"This account"_qs;
            if (!lacking.contains(name))
                lacking.append(name);
            continue;
        }
        if (destination->rawPath == message.folderRawPath)
            continue;
        moved.append({message, relocate(message, *destination)});
    }
    // The destination is looked up again per account, since each account has its own folder of
    // that role.
    handOffMoves(moved, [this, role](const QString &accountID) -> std::optional<QString> {
        const std::optional<Folder> destination = folder(accountID, role);
        return destination ? std::optional<QString>(destination->rawPath) : std::nullopt;
    });
    return moved;
}

QString MailStore::movedText(const QString &verb, qsizetype count)
{
    // For example, verb "Archived" with count 3 gives "Archived 3 messages", and count 1 gives
    // "Archived 1 message".
    return verb + (count == 1 ? u" 1 message"_qs : u" %1 messages"_qs.arg(count));
}

// The next focus is computed before relocating, while the targets are still in the list.
void MailStore::moveTargets(const QList<QString> &targets, FolderRole role, const QString &verb)
{
    if (targets.isEmpty())
        return;
    const std::optional<QString> next = nextFocusAfterRemoving(QSet<QString>(targets.cbegin(), targets.cend()));
    QList<QString> lacking;
    const QList<MovedPair> moved = relocateToRole(targets, role, lacking);
    // The warning shows only when nothing moved at all. If one account lacks the folder but
    // another moved, the move goes ahead without mentioning the lacking account.
    if (!lacking.isEmpty() && moved.isEmpty()) {
        showToast(lacking.join(u", "_qs) + u" has no "_qs + title(role) +
                      u" folder. Choose one in Settings → Accounts."_qs,
                  alertIcon, std::nullopt, ToastSlot::warningSeconds);
        return;
    }
    pushUndo(moveUndo(moved, verb));
    focusAfterMove(next);
    QPointer<MailStore> store(this);
    // The undo button checks the QPointer, so it does nothing once the store is gone.
    showToast(movedText(verb, moved.size()), icon(role), u"Undo"_qs, ToastSlot::actionSeconds, [store] {
        if (store)
            store->undoLast();
    });
    updateDockBadge();
    scheduleSave();
}

// Unlike moveTargets, there is no undo, no focus change and no warning for lacking folders. There
// is also no toast when nothing moved.
void MailStore::systemMove(const QList<QString> &ids, FolderRole role, const QString &verb)
{
    QList<QString> lacking;
    const QList<MovedPair> moved = relocateToRole(ids, role, lacking);
    if (moved.isEmpty())
        return;
    showToast(movedText(verb, moved.size()), icon(role), std::nullopt, ToastSlot::actionSeconds);
    updateDockBadge();
    scheduleSave();
}

void MailStore::move(const QList<QString> &ids, const Folder &folder)
{
    // A placeholder has nothing on its server to download yet, so it cannot cross to another account.
    QList<QString> targets;
    bool heldBack = false;
    for (const QString &id : expand(ids)) {
        const auto found = m_messages.constFind(id);
        // A uid of 0 marks a placeholder that is not yet on its server. Only real accounts hold
        // such messages back from crossing; a demo account's messages pass through.
        if (found != m_messages.cend() && found->accountID != folder.accountID && found->uid == 0) {
            const Account *owner = account(found->accountID);
            if (owner && !owner->isDemo) {
                heldBack = true;
                continue;
            }
        }
        targets.append(id);
    }
    const auto showHeldBack = [this] {
        showToast(u"This message is still syncing. Move it again once it has synced."_qs, alertIcon,
                  std::nullopt, ToastSlot::actionSeconds);
    };

    // Held-back messages are not counted as removed, so the focus may stay among them.
    const std::optional<QString> next = nextFocusAfterRemoving(QSet<QString>(targets.cbegin(), targets.cend()));
    QList<MovedPair> moved;
    int across = 0;
    for (const QString &id : std::as_const(targets)) {
        const auto found = m_messages.constFind(id);
        if (found == m_messages.cend())
            continue;
        const MessageSummary message = *found;
        // A message in another account is copied across asynchronously. One in the same account
        // but another folder is relocated, and one already in the folder is skipped.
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
    // Every pair here stayed in the folder's account, so every account's destination is the same
    // raw path.
    handOffMoves(moved, [&folder](const QString &) { return std::optional<QString>(folder.rawPath); });
    focusAfterMove(next);
    const QString text = u"Moved to "_qs + folder.name();
    if (across > 0) {
        // The copies across accounts cannot be taken back by a move.
        showToast(text, u"folder-transfer"_qs, std::nullopt, ToastSlot::actionSeconds);
    } else {
        pushUndo(moveUndo(moved, u"Move"_qs));
        QPointer<MailStore> store(this);
        showToast(text, u"folder-transfer"_qs, u"Undo"_qs, ToastSlot::actionSeconds, [store] {
            if (store)
                store->undoLast();
        });
    }
    // The held-back toast can follow the move toast.
    if (heldBack)
        showHeldBack();
    updateDockBadge();
    scheduleSave();
}

// Groups the moved pairs by account. Placeholders with uid 0 are skipped, since there is nothing
// on the server to move. One receipt is shared by all pairs of an account and stored in each pair
// so the undo can find the new server UIDs. An account without a destination or an engine gets no
// server call, but its local move stays.
void MailStore::handOffMoves(QList<MovedPair> &moved,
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
        entry.local.placeholderIDs.append(pair.after.id);
    }
    for (auto entry = byAccount.cbegin(); entry != byAccount.cend(); ++entry) {
        const std::optional<QString> to = destination(entry.key());
        if (!to)
            continue;
        if (const std::shared_ptr<AccountEngine> found = engine(entry.key()))
            found->move(entry->uids, *to, entry->local);
    }
}

// Replaces the summary with a copy in the folder. A real account's copy gets uid 0, a pending id,
// and an entry in the pending set. Demo or unknown accounts keep their uid inside the id instead.
// A move into the inbox clears the snooze.
MessageSummary MailStore::relocate(const MessageSummary &message, const Folder &folder)
{
    MessageSummary copy = message;
    copy.folderRawPath = folder.rawPath;
    const Account *owner = account(message.accountID);
    if (owner && !owner->isDemo) {
        copy.uid = 0;
        copy.id = pendingPrefix + Uuid::make();
        m_pendingLocalIDs.insert(copy.id);
        announce(Property::pendingLocalIDs);
    } else {
        // Account ID, raw path and uid are joined with the control character 1 as a separator, for
        // example account, then path, then "42".
        copy.id = message.accountID + QChar(1) + folder.rawPath + QChar(1) + QString::number(message.uid);
    }
    // The body is copied under the new id while the old message still exists, before
    // removeMessage.
    if (const auto body = m_bodies.constFind(message.id); body != m_bodies.cend())
        setBody(copy.id, MessageBody(*body));
    if (folder.role == FolderRole::inbox)
        copy.snoozedUntil.reset();
    removeMessage(message.id);
    setMessage(copy);
    return copy;
}

// With a next id, that message is opened; otherwise both focus and selection are cleared.
void MailStore::focusAfterMove(const std::optional<QString> &next)
{
    if (next) {
        open(*next);
        return;
    }
    setFocusedID(std::nullopt);
    setSelectedIDs({});
}

// The undo holds the moved pairs by value and the store only weakly. It swaps each placeholder
// back for its original and drops the placeholder from the pending set. Server copies are then
// moved back per account and per pair of folders, listed by message ID, using the account's
// receipt. Finally the first restored message is focused and all restored messages are selected.
UndoAction MailStore::moveUndo(const QList<MovedPair> &moved, const QString &verb)
{
    QPointer<MailStore> weak(this);
    return UndoAction{verb, [weak, moved] {
                          if (!weak)
                              return;
                          MailStore &store = *weak;
                          for (const MovedPair &pair : moved) {
                              store.removeMessage(pair.after.id);
                              if (store.m_pendingLocalIDs.remove(pair.after.id))
                                  store.announce(Property::pendingLocalIDs);
                              store.setMessage(pair.before);
                          }
                          // The server copies have new UIDs the store does not know: the engine noted
                          // them in the move's receipt. Per account and per pair of folders.
                          QHash<QString, QMap<std::pair<QString, QString>, QStringList>> back;
                          QHash<QString, std::shared_ptr<const AccountEngine::MoveReceipt>> receipts;
                          for (const MovedPair &pair : moved) {
                              // Placeholders never reached the server, so there is nothing there
                              // to move back.
                              if (pair.before.uid == 0)
                                  continue;
                              back[pair.before.accountID][{pair.after.folderRawPath, pair.before.folderRawPath}]
                                  .append(pair.before.messageID);
                              // Each account's pairs share one receipt from handOffMoves, so
                              // overwriting it here loses nothing.
                              receipts.insert(pair.before.accountID, pair.receipt);
                          }
                          for (auto account = back.cbegin(); account != back.cend(); ++account) {
                              const std::shared_ptr<AccountEngine> found = store.engine(account.key());
                              if (!found)
                                  continue;
                              for (auto folders = account->cbegin(); folders != account->cend(); ++folders)
                                  found->moveBack(receipts.value(account.key()), folders.value(), folders.key().first,
                                                  folders.key().second);
                          }
                          if (moved.isEmpty()) {
                              store.setFocusedID(std::nullopt);
                              store.setSelectedIDs({});
                          } else {
                              QSet<QString> restored;
                              for (const MovedPair &pair : moved)
                                  restored.insert(pair.before.id);
                              store.setFocusedID(moved.first().before.id);
                              store.setSelectedIDs(std::move(restored));
                          }
                          store.updateDockBadge();
                          store.scheduleSave();
                      }};
}

// The message switches to a pending placeholder in the destination account at once. The transfer
// runs only when both accounts have engines.
void MailStore::copyAcross(const MessageSummary &message, const Folder &folder)
{
    const std::shared_ptr<AccountEngine> source = engine(message.accountID);
    const std::shared_ptr<AccountEngine> destination = engine(folder.accountID);
    MessageSummary copy = message;
    copy.accountID = folder.accountID;
    copy.folderRawPath = folder.rawPath;
    copy.uid = 0;
    copy.id = pendingPrefix + Uuid::make();
    removeMessage(message.id);
    setMessage(copy);
    m_pendingLocalIDs.insert(copy.id);
    announce(Property::pendingLocalIDs);
    if (source && destination)
        transferAcross(QPointer<MailStore>(this), source, destination, message, folder, copy.id);
}

// Downloads the raw message from the source and appends it to the destination folder with only the
// seen flag. An exception's text, or a fixed text for other throws, becomes the failure. On
// failure, the placeholder is swapped back for the original and a toast explains why. On success,
// the source copy is deleted permanently and the destination folder is synced once.
QCoro::Task<void> MailStore::transferAcross(QPointer<MailStore> store, std::shared_ptr<AccountEngine> source,
                                            std::shared_ptr<AccountEngine> destination, MessageSummary message,
                                            Folder folder, QString copyID)
{
    // Built before any await: g++ 12 miscompiles braced initialisers inside a coroutine.
    const QStringList flags = appendFlags(message);
    // The source UID map is read from the original summary up front.
    const AccountEngine::UIDMap atSource = store->serverUID(message);
    std::optional<QString> failure;
    try {
        const AccountEngine::Download download = co_await source->fetchBody(message);
        // The append is skipped when the store went away during the download.
        if (store)
            co_await destination->append(folder.rawPath, download.raw, flags);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = copyFailed;
    }
    // The engines act on the store: nothing more once it is gone.
    if (!store)
        co_return;
    if (failure) {
        store->removeMessage(copyID);
        store->setMessage(message);
        store->showToast(moveFailedPrefix + *failure, alertIcon, std::nullopt, ToastSlot::actionSeconds);
        co_return;
    }
    // For good, not to the source's Trash: the message now lives in the other account.
    source->deleteForever(atSource);
    const QStringList folders(folder.rawPath);
    co_await destination->syncOnce(folders, false);
}
