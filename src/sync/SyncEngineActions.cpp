// The user's changes to mail on the server, and messages filed into folders, on the action
// connection: one action at a time in order of request, each retried once on a new connection.

#include "HeaderBlock.h"
#include "MailError.h"
#include "SyncEngine.h"

#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace {

// How long the failure toast of a background action stays.
constexpr double failureToastSeconds = 4;

QString bareMessageID(const QByteArray &message)
{
    QString id = HeaderBlock::parse(message).value(u"Message-ID").value_or(QString()).trimmed();
    if (id.startsWith(u'<'))
        id.remove(0, 1);
    if (id.endsWith(u'>'))
        id.chop(1);
    return id;
}

// Holds the engine weakly until the pass starts, so a dropped engine makes no pass.
QCoro::Task<void> passAfterAction(std::weak_ptr<SyncEngine> weak, QStringList folders)
{
    if (std::shared_ptr<SyncEngine> engine = weak.lock())
        co_await engine->syncOnce(folders, false);
}

} // namespace

// ---- the action connection ---------------------------------------------------------------------

QCoro::Task<std::shared_ptr<IMAPClient>> SyncEngine::action(bool forceRefresh)
{
    if (!forceRefresh && m_actionClient && m_actionClient->isConnected()) {
        const std::shared_ptr<IMAPClient> kept = m_actionClient;
        bool usable = true;
        try {
            co_await kept->ensureConnected();
        } catch (...) {
            usable = false;
        }
        if (usable)
            co_return kept;
        if (m_actionClient == kept)
            m_actionClient.reset();
    }
    const std::shared_ptr<IMAPClient> made = co_await makeClient(forceRefresh);
    std::exception_ptr failure;
    try {
        co_await made->connect();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        m_actionClient = made;
        co_return made;
    }
    const Account *account = m_store.account(m_accountID);
    if (!forceRefresh && account && account->auth == AuthKind::oauth2 && isTokenProblem(failure)) {
        std::shared_ptr<IMAPClient> renewed = co_await action(true);
        co_return renewed;
    }
    std::rethrow_exception(failure);
}

void SyncEngine::dropAction()
{
    if (m_actionClient)
        m_actionClient->drop();
    m_actionClient.reset();
}

// ---- the retry pattern -------------------------------------------------------------------------

void SyncEngine::perform(QString label, ActionWork work, std::function<void()> failed)
{
    // The task takes its place in the queue before this returns: actions keep the order asked.
    performRun(shared_from_this(), std::move(label), std::move(work), std::move(failed), std::nullopt);
}

void SyncEngine::act(PendingAction action, std::shared_ptr<MoveReceipt> receipt, std::function<void()> then)
{
    action.accountID = m_accountID;
    EngineRoster &roster = m_store.engineRoster();
    // Behind the changes still waiting for the server: the server sees them in the order they were made.
    if (roster.hasPending(m_accountID)) {
        roster.keep(std::move(action));
        sendKept(shared_from_this(), true);
        return;
    }
    const QString label = action.label();
    const auto moved = std::make_shared<QSet<QString>>();
    ActionWork work = workOf(action, std::move(receipt), std::move(then), false, moved);
    std::function<void()> failed = failedOf(action, moved);
    performRun(shared_from_this(), label, std::move(work), std::move(failed), std::move(action));
}

QCoro::Task<void> SyncEngine::attempt(ActionWork work, bool forceRefresh)
{
    const std::shared_ptr<IMAPClient> client = co_await action(forceRefresh);
    AsyncLock::Hold held = co_await client->holdOperation();
    co_await work(client);
}

void SyncEngine::actionEnded()
{
    if (--m_actionsOpen > 0 || !m_engineStop->stopped() || !m_actionClient)
        return;
    closeAll({std::exchange(m_actionClient, nullptr)}, m_closing);
}

MailError SyncEngine::staleFolder()
{
    return MailError::server(u"The folder was recreated on the server since this mail was shown."_qs);
}

bool SyncEngine::isStale(std::exception_ptr error)
{
    return is(error, staleFolder());
}

bool SyncEngine::is(std::exception_ptr error, const MailError &expected)
{
    try {
        std::rethrow_exception(error);
    } catch (const MailError &e) {
        return e == expected;
    } catch (...) {
        return false;
    }
}

QCoro::Task<bool> SyncEngine::selectSame(std::shared_ptr<IMAPClient> client, QString folder, quint32 uidValidity)
{
    // Afresh: a selection kept from before may predate the folder's recreation.
    co_await client->select(folder, false, true);
    co_return uidValidity == 0 || client->selectedUIDValidity() == uidValidity;
}

quint32 SyncEngine::heldUIDValidity(const QString &folder) const
{
    const std::optional<Folder> held = m_store.folder(m_accountID, folder);
    return held ? held->uidValidity : 0;
}

QCoro::Task<void> SyncEngine::performRun(std::shared_ptr<SyncEngine> engine, QString label, ActionWork work,
                                         std::function<void()> failed, std::optional<PendingAction> keepable)
{
    engine->actionBegan();
    const auto ended = qScopeGuard([engine] { engine->actionEnded(); });
    AsyncLock::Hold turn = co_await engine->m_actionQueue->acquire();
    EngineRoster &roster = engine->m_store.engineRoster();
    // An action queued before an earlier one was kept goes after it.
    if (keepable && roster.hasPending(engine->m_accountID)) {
        roster.keep(std::move(*keepable));
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await engine->attempt(work, false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;

    // A recreated folder stays recreated: no second try; the next pass reads it again.
    if (!isStale(failure)) {
        engine->dropAction();
        const Account *account = engine->m_store.account(engine->m_accountID);
        const bool renew = account && account->auth == AuthKind::oauth2 && isTokenProblem(failure);
        failure = nullptr;
        try {
            co_await engine->attempt(work, renew);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            co_return;
        engine->dropAction();
    }

    engine->reportFailure(label, failure);
    // Out of reach, not refused: the change stays as the user made it and waits for the connection.
    if (keepable && IMAPClient::isUnreachable(failure) && engine->m_store.account(engine->m_accountID)) {
        roster.keep(std::move(*keepable));
        co_return;
    }
    if (failed)
        failed();
}

void SyncEngine::reportFailure(const QString &label, std::exception_ptr failure)
{
    const QString description = MailError::describe(failure);
    m_store.showToast(u"Couldn't "_qs + label + u": "_qs + description, u"alert-circle"_qs, std::nullopt,
                      failureToastSeconds);
    m_store.activityLog().log(ActivityItem::Kind::error, u"Couldn't "_qs + label, description);
}

MailError SyncEngine::goneMail()
{
    return MailError::server(u"The mail is no longer on the server."_qs);
}

// ---- actions kept while the server could not be reached ----------------------------------------

QCoro::Task<AccountEngine::UIDMap> SyncEngine::stillThere(std::shared_ptr<IMAPClient> client, UIDMap uids)
{
    UIDMap present;
    for (auto it = uids.cbegin(); it != uids.cend(); ++it) {
        if (it->uids.isEmpty())
            continue;
        const bool same = co_await selectSame(client, it.key(), it->uidValidity);
        if (!same)
            continue;
        const QList<quint32> found = co_await client->searchUIDs(u"UID "_qs + IMAPClient::uidSet(it->uids));
        QList<quint32> kept = it->uids;
        kept.removeIf([&](quint32 uid) { return !found.contains(uid); });
        if (!kept.isEmpty())
            present.insert(it.key(), {kept, it->uidValidity});
    }
    co_return present;
}

QCoro::Task<void> SyncEngine::sendKept(std::shared_ptr<SyncEngine> engine, bool tell)
{
    engine->actionBegan();
    const auto ended = qScopeGuard([engine] { engine->actionEnded(); });
    AsyncLock::Hold turn = co_await engine->m_actionQueue->acquire();
    EngineRoster &roster = engine->m_store.engineRoster();
    while (!engine->m_engineStop->stopped()) {
        const std::optional<PendingAction> next = roster.nextPending(engine->m_accountID);
        if (!next)
            co_return;
        const auto moved = std::make_shared<QSet<QString>>();
        const ActionWork work = engine->workOf(*next, nullptr, {}, true, moved);
        std::exception_ptr failure;
        try {
            co_await engine->attempt(work, false);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && IMAPClient::isUnreachable(failure)) {
            engine->dropAction();
            // A change made while the server is out of reach says so once; it stays as made.
            if (tell) {
                const std::optional<PendingAction> newest = roster.newestPending(engine->m_accountID);
                engine->reportFailure(newest ? newest->label() : next->label(), failure);
            }
            co_return;
        }
        roster.settle(next->id);
        if (!failure)
            continue;
        // A change of mail that is gone meets nothing: only the log tells.
        if (is(failure, goneMail())) {
            engine->m_store.activityLog().log(ActivityItem::Kind::error, u"Couldn't "_qs + next->label(),
                                              MailError::describe(failure));
            continue;
        }
        engine->reportFailure(next->label(), failure);
        if (const std::function<void()> failed = engine->failedOf(*next, moved))
            failed();
    }
}

std::function<void()> SyncEngine::failedOf(const PendingAction &action, std::shared_ptr<const QSet<QString>> moved)
{
    if (action.kind != PendingAction::Kind::move)
        return {};
    MailStore *store = &m_store;
    return [store, action, moved] {
        // The folders the server did move from keep their move; the others get their mail back.
        LocalMove back;
        for (qsizetype i = 0; i < action.originals.size() && i < action.placeholderIDs.size(); ++i) {
            if (moved->contains(action.originals[i].folderRawPath))
                continue;
            back.originals.append(action.originals[i]);
            back.placeholderIDs.append(action.placeholderIDs[i]);
        }
        store->moveFailed(back);
    };
}

// ---- the actions -------------------------------------------------------------------------------

QCoro::Task<void> SyncEngine::eachFolder(std::shared_ptr<IMAPClient> client, UIDMap uids, FolderWork work)
{
    bool stale = false;
    // In name order: a server sees one action's folders in the same order each time.
    QStringList folders = uids.keys();
    folders.sort();
    for (const QString &folder : std::as_const(folders)) {
        const FolderUIDs held = uids.value(folder);
        if (held.uids.isEmpty())
            continue;
        const bool same = co_await selectSame(client, folder, held.uidValidity);
        if (same)
            co_await work(folder, held.uids);
        else
            stale = true;
    }
    if (stale)
        throw staleFolder();
}

void SyncEngine::moveBack(std::shared_ptr<const MoveReceipt> receipt, QStringList messageIDs, QString from, QString to)
{
    const std::weak_ptr<SyncEngine> weak = weak_from_this();
    perform(u"undo"_qs, [receipt, messageIDs, from, to, weak](std::shared_ptr<IMAPClient> client) -> QCoro::Task<void> {
        // Read when the undo's turn comes: the move it undoes has run by then.
        if (!receipt)
            co_return;
        QList<quint32> found = receipt->created.value(to);
        const std::optional<quint32> newerThan
            = receipt->unnamedFrom.contains(to) ? std::optional(receipt->unnamedFrom.value(to)) : std::nullopt;
        if (found.isEmpty() && !newerThan)
            co_return;
        const bool same = co_await selectSame(client, from, receipt->uidValidity);
        if (!same)
            throw staleFolder();
        // The server named the copies of all of these; the others only where a search finds them.
        QStringList returning = found.isEmpty() ? QStringList() : messageIDs;
        for (const QString &id : messageIDs) {
            if (id.isEmpty() || !newerThan)
                continue;
            std::shared_ptr<SyncEngine> engine = weak.lock();
            if (!engine)
                co_return;
            try {
                QList<quint32> uids = co_await engine->searchMessageID(client, id);
                // Copies that were there before the move stay.
                uids.removeIf([floor = *newerThan](quint32 uid) { return uid < floor; });
                found += uids;
                if (!uids.isEmpty() && !returning.contains(id))
                    returning.append(id);
            } catch (...) {
                // A search the server refuses only leaves that message where it is; a dropped
                // connection fails the move that follows.
            }
        }
        if (!found.isEmpty())
            co_await client->move(found, to);
        // The store has put back its old records in `to`, whose UIDs the move took away. Counts
        // alone cannot tell: the copies found here make up for them exactly. Only a full look at
        // the folder's UIDs drops those records.
        if (std::shared_ptr<SyncEngine> engine = weak.lock()) {
            engine->m_lastFullFlags.remove(to);
            for (const QString &id : std::as_const(returning))
                if (!id.isEmpty())
                    engine->m_comingBack.insert(id);
        }
        passAfterAction(weak, {to, from});
    });
}

void SyncEngine::setFlags(UIDMap uids, QString flag, bool on)
{
    PendingAction action;
    action.kind = PendingAction::Kind::flag;
    action.setUIDMap(uids);
    action.flag = flag;
    action.on = on;
    act(std::move(action), nullptr, {});
}

void SyncEngine::move(UIDMap uids, QString to, LocalMove local, std::function<void()> then)
{
    // Messages already in the destination stay where they are.
    uids.remove(to);
    PendingAction action;
    action.kind = PendingAction::Kind::move;
    action.setUIDMap(uids);
    action.to = to;
    action.originals = local.originals;
    action.placeholderIDs = local.placeholderIDs;
    act(std::move(action), local.receipt, std::move(then));
}

void SyncEngine::deleteForever(UIDMap uids)
{
    PendingAction action;
    action.kind = PendingAction::Kind::remove;
    action.setUIDMap(uids);
    act(std::move(action), nullptr, {});
}

SyncEngine::ActionWork SyncEngine::workOf(const PendingAction &action, std::shared_ptr<MoveReceipt> receipt,
                                          std::function<void()> then, bool kept, std::shared_ptr<QSet<QString>> moved)
{
    const std::weak_ptr<SyncEngine> weak = weak_from_this();
    MailStore *store = &m_store;
    return [action, receipt, then, kept, moved, weak, store](std::shared_ptr<IMAPClient> client) -> QCoro::Task<void> {
        UIDMap uids = action.uidMap();
        if (kept) {
            // Sent late: only what is still there, in the incarnation it was seen in.
            uids = co_await stillThere(client, uids);
            if (action.kind == PendingAction::Kind::move) {
                // The local copies of messages gone meanwhile wait for nothing.
                LocalMove gone;
                for (qsizetype i = 0; i < action.originals.size() && i < action.placeholderIDs.size(); ++i) {
                    const MessageSummary &original = action.originals[i];
                    if (!uids.value(original.folderRawPath).uids.contains(original.uid))
                        gone.placeholderIDs.append(action.placeholderIDs[i]);
                }
                store->moveFailed(gone);
            }
            if (uids.isEmpty())
                throw goneMail();
        }
        switch (action.kind) {
        case PendingAction::Kind::flag: {
            const QString flag = action.flag;
            const bool on = action.on;
            // Made before the await: g++ 12 mishandles temporaries in an awaited call's arguments.
            const FolderWork mark = [client, flag, on](QString, QList<quint32> held) -> QCoro::Task<void> {
                QStringList flags;
                flags.append(flag);
                co_await client->store(held, flags, on);
            };
            co_await eachFolder(client, uids, mark);
            break;
        }
        case PendingAction::Kind::move: {
            const QString to = action.to;
            const FolderWork moveOut = [client, to, receipt, moved](QString from, QList<quint32> held) -> QCoro::Task<void> {
                // Without UIDPLUS the server names no new UIDs: the undo looks among those from here on.
                std::optional<IMAPClient::FolderStatus> before;
                if (!client->capabilities.contains(u"UIDPLUS"_qs)) {
                    const QStringList destination{to};
                    const QHash<QString, IMAPClient::FolderStatus> status = co_await client->statusAll(destination);
                    before = status.value(to);
                }
                const std::optional<IMAPClient::CopiedUIDs> copied = co_await client->move(held, to);
                moved->insert(from);
                if (!receipt)
                    co_return;
                if (copied) {
                    receipt->uidValidity = copied->uidValidity;
                    receipt->created[from] += copied->uids;
                } else if (before && before->uidNext != 0) {
                    receipt->uidValidity = before->uidValidity;
                    if (!receipt->unnamedFrom.contains(from))
                        receipt->unnamedFrom.insert(from, before->uidNext);
                }
            };
            std::exception_ptr stale;
            try {
                co_await eachFolder(client, uids, moveOut);
            } catch (...) {
                stale = std::current_exception();
            }
            // What did move shows in the destination with the next look at it.
            if (!moved->isEmpty())
                passAfterAction(weak, {to});
            if (stale)
                std::rethrow_exception(stale);
            if (then)
                then();
            break;
        }
        case PendingAction::Kind::remove: {
            const FolderWork expunge = [client](QString, QList<quint32> held) -> QCoro::Task<void> {
                co_await client->deleteForever(held);
            };
            co_await eachFolder(client, uids, expunge);
            break;
        }
        }
    };
}

QCoro::Task<std::optional<quint32>> SyncEngine::append(QString folder, QByteArray data, QStringList flags)
{
    const std::shared_ptr<SyncEngine> keep = shared_from_this();
    actionBegan();
    const auto ended = qScopeGuard([keep] { keep->actionEnded(); });
    AsyncLock::Hold turn = co_await m_actionQueue->acquire();
    std::optional<quint32> uid = co_await appendOnce(folder, data, flags);
    co_return uid;
}

QCoro::Task<std::optional<quint32>> SyncEngine::appendOnce(QString folder, QByteArray data, QStringList flags)
{
    const std::shared_ptr<IMAPClient> client = co_await action(false);
    AsyncLock::Hold held = co_await client->holdOperation();
    const QString messageID = bareMessageID(data);
    std::optional<quint32> uid = co_await client->append(folder, std::move(data), flags);
    // The message is stored from here on: what follows only learns its UID, and failing it would
    // make the caller store a second copy.
    try {
        // The folder's UIDVALIDITY names the incarnation the UID belongs to; a later deletion by
        // this UID checks it. A selection kept from before the APPEND names the same incarnation.
        co_await client->select(folder, false, false);
        if (!uid && !messageID.isEmpty()) {
            // No APPENDUID (no RFC 4315 on the server): the newest copy with this Message-ID is
            // ours. A selection made before the APPEND may not show it yet.
            co_await client->select(folder, false, true);
            const QList<quint32> found = co_await searchMessageID(client, messageID);
            if (!found.isEmpty())
                uid = *std::max_element(found.cbegin(), found.cend());
        }
        if (uid && client->selectedUIDValidity() != 0)
            m_appendedIn.insert({folder, *uid}, client->selectedUIDValidity());
    } catch (...) {
        dropAction();
    }
    co_return uid;
}

// ---- searching by Message-ID -------------------------------------------------------------------

QList<CommandPart> SyncEngine::messageIDSearch(const QString &messageID)
{
    if (messageID.isEmpty())
        return {};
    const QString value = u'<' + messageID + u'>';
    const bool printable = std::all_of(value.cbegin(), value.cend(),
                                       [](QChar ch) { return ch.unicode() >= 0x20 && ch.unicode() < 0x7f; });
    if (printable) {
        QString escaped = value;
        escaped.replace(u'\\', u"\\\\"_qs);
        escaped.replace(u'"', u"\\\""_qs);
        return {CommandPart::text(u"HEADER Message-ID \""_qs + escaped + u'"')};
    }
    // RFC 3501 section 6.4.4: a string outside US-ASCII needs its charset named, and only a literal
    // carries CR, LF or 8-bit bytes without ending the command line.
    return {CommandPart::text(u"CHARSET UTF-8 HEADER Message-ID "_qs), CommandPart::literal(value.toUtf8())};
}

QCoro::Task<QList<quint32>> SyncEngine::searchMessageID(std::shared_ptr<IMAPClient> client, QString messageID)
{
    QList<CommandPart> parts = messageIDSearch(messageID);
    if (parts.isEmpty())
        co_return QList<quint32>{};
    parts.first().textValue.prepend(u"UID SEARCH "_qs);
    const IMAPClient::RunResult result = co_await client->run(parts);
    QList<quint32> uids;
    for (const IMAPResponse &r : result.untagged) {
        if (r.kind() != u"SEARCH"_qs)
            continue;
        for (qsizetype i = 1; i < r.tokens.size(); ++i) {
            const auto n = r.tokens[i].toInt();
            if (n && *n > 0 && *n <= 0xffffffffLL)
                uids.append(quint32(*n));
        }
    }
    co_return uids;
}

// ---- the replaced draft of a sent message ------------------------------------------------------

void SyncEngine::deleteReplacedDraft(quint32 uid, std::optional<quint32> queuedIn)
{
    const std::optional<Folder> drafts = m_store.folder(m_accountID, FolderRole::drafts);
    if (!drafts)
        return;
    const QString raw = drafts->rawPath;
    // The UIDVALIDITY seen when this engine stored the draft, else the one the outbox recorded when
    // the message was queued (an engine made since knows nothing of the draft), else the store's.
    const quint32 recorded = m_appendedIn.value({raw, uid}, queuedIn.value_or(drafts->uidValidity));
    m_appendedIn.remove({raw, uid});
    perform(u"delete the mail"_qs, [raw, uid, recorded](std::shared_ptr<IMAPClient> client) -> QCoro::Task<void> {
        // Selected afresh: a selection kept from before may predate the folder's recreation.
        co_await client->select(raw, false, true);
        // A recreated Drafts folder gives the UID to another message: leave that one alone.
        if (recorded != 0 && client->selectedUIDValidity() != recorded)
            co_return;
        QList<quint32> uids;
        uids.append(uid);
        co_await client->deleteForever(uids);
    });
}
