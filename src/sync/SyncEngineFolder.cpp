#include "SyncEngine.h"

#include "FetchSummary.h"
#include "FolderDiscovery.h"
#include "GmailCategories.h"
#include "Persistence.h"
#include "Timestamp.h"
#include "WaitedPool.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <limits>

namespace {

// Summary fetches take this much of each message's text for the preview.
constexpr int previewBytes = 2048;
// With CONDSTORE a folder's flags are still fetched whole this often (seconds): CHANGEDSINCE does
// not report expunges, and an expunge balanced by an arrival hides from the EXISTS arithmetic.
constexpr double fullFlagsEvery = 1800;
// Gmail's tabs of the mail already held are asked again this often (seconds): users move mail
// between tabs rarely, and the four searches cover the whole inbox.
constexpr double categoryRefreshEvery = 900;
// New inbox mail older than this is stored but not announced (seconds).
constexpr double announceWindow = 6 * 3600;

struct FlagChange {
    bool seen = false;
    bool flagged = false;
    bool answered = false;
    std::optional<QStringList> labels;
    bool important = false;
};

bool hasFlag(const QStringList &flags, QStringView flag)
{
    return std::any_of(flags.cbegin(), flags.cend(),
                       [&](const QString &f) { return f.compare(flag, Qt::CaseInsensitive) == 0; });
}

} // namespace

QCoro::Task<void> SyncEngine::syncFolder(std::shared_ptr<IMAPClient> client, Folder folder, int initialCount,
                                         std::optional<IMAPClient::FolderStatus> status)
{
    const QString raw = folder.rawPath;
    std::optional<Seen> remembered;
    if (m_lastSeen.contains(raw))
        remembered = m_lastSeen.value(raw);
    else if (folder.modSeq != 0)
        remembered = Seen{folder.modSeq, folder.uidNext, folder.total};

    auto heldNow = [this, &raw] { return m_store.heldUIDs(m_accountID, raw); };

    // An unchanged CONDSTORE folder costs nothing beyond the pass's STATUS, unless the store lost what it
    // held of a folder that is not empty.
    if (status && status->modSeq != 0 && (folder.uidValidity == 0 || folder.uidValidity == status->uidValidity)
        && remembered && *remembered == Seen{status->modSeq, status->uidNext, status->exists}
        && (status->exists == 0 || !heldNow().isEmpty())) {
        m_lastSeen.insert(raw, *remembered);
        co_return;
    }

    const IMAPClient::Selection selected = co_await client->select(raw, false, true);
    checkStopped();
    const Seen atSelect{selected.modSeq, selected.uidNext, selected.exists};
    QHash<quint32, QString> held = heldNow();
    bool reset = false;

    if (folder.uidValidity != 0 && selected.uidValidity != 0 && folder.uidValidity != selected.uidValidity) {
        // The old UIDs name other messages now: forget them with their downloads, so a reused UID
        // never shows an old message's content.
        QHash<QString, MessageBody> bodies = m_store.bodies();
        const QList<QString> purged = held.values();
        for (const QString &id : purged)
            bodies.remove(id);
        m_store.changeMessages({}, purged);
        m_store.messageBodies().setAll(std::move(bodies));
        m_store.persistence().removeDownloads(purged);
        m_lastSeen.remove(raw);
        m_hidden.remove(raw);
        reset = true;
        remembered.reset();
        held.clear();
        // The folder starts over as on a first sync, older mail included; a backfill still on the
        // old UIDs sees the new UIDVALIDITY in the record and stops.
        m_backfilled.remove(raw);
        recordSelection(raw, Seen{}, selected.uidValidity);
    }

    // Mail from UIDNEXT on arrived after SELECT: its count leaves it out, while the fetches below
    // may bring it.
    const auto arrivedAfterSelect = [&selected](const FetchItem &item) {
        return selected.uidNext != 0 && item.uid().value_or(0) >= selected.uidNext;
    };
    QList<FetchItem> newItems;
    const bool initial = held.isEmpty();
    if (initial) {
        newItems = co_await client->fetchLatest(initialCount, previewBytes);
        checkStopped();
    } else {
        if (remembered && selected.modSeq != 0 && *remembered == atSelect)
            co_return;
        const Seen memory = remembered.value_or(Seen{});
        // Hidden messages count as held: one marked \Deleted elsewhere and unmarked comes back as it
        // was, wherever its UID lies, never as new mail.
        const QSet<quint32> hidden = m_hidden.value(raw);
        quint32 highest = *std::max_element(held.keyBegin(), held.keyEnd());
        quint32 lowest = *std::min_element(held.keyBegin(), held.keyEnd());
        for (quint32 uid : hidden) {
            highest = std::max(highest, uid);
            lowest = std::min(lowest, uid);
        }
        // No UID can follow 4294967295: such a folder has no new mail.
        if (highest < std::numeric_limits<quint32>::max() && (selected.uidNext == 0 || highest + 1 < selected.uidNext)) {
            newItems = co_await client->fetchSince(highest + 1, previewBytes);
            checkStopped();
            // Some servers answer a range above their highest UID with their highest message.
            newItems.removeIf([&](const FetchItem &item) { return item.uid().value_or(0) <= highest; });
        }

        const double started = monotonic();
        const bool full = !remembered || !m_lastFullFlags.contains(raw)
                          || started - m_lastFullFlags.value(raw) > fullFlagsEvery || memory.modSeq == 0
                          || selected.modSeq == 0;
        if (full)
            m_lastFullFlags.insert(raw, started);
        const quint64 changedSince = full ? 0 : memory.modSeq;
        const QList<IMAPClient::MessageFlags> answers = co_await client->fetchFlags(lowest, changedSince);
        checkStopped();

        QSet<quint32> serverHas;
        QSet<quint32> deleted;
        QList<quint32> returning;
        QHash<QString, FlagChange> changes;
        for (const IMAPClient::MessageFlags &answer : answers) {
            serverHas.insert(answer.uid);
            // A response read past a fault may have lost flags, \Deleted among them.
            if (answer.doubtful)
                continue;
            // Hidden while another client (or a move without UIDPLUS) has it marked for deletion.
            if (hasFlag(answer.flags, u"\\Deleted")) {
                serverHas.remove(answer.uid);
                deleted.insert(answer.uid);
                continue;
            }
            const QString id = FetchSummary::messageID(m_accountID, raw, answer.uid);
            const auto found = m_store.messages().constFind(id);
            if (found == m_store.messages().cend()) {
                // Not ours up to the newest held or hidden: hidden for \Deleted before, or dropped on a
                // doubtful answer. Newer UIDs are the new-mail fetch's.
                if (answer.uid >= lowest && answer.uid <= highest)
                    returning.append(answer.uid);
                continue;
            }
            FlagChange change{hasFlag(answer.flags, u"\\Seen"), hasFlag(answer.flags, u"\\Flagged"),
                              hasFlag(answer.flags, u"\\Answered"), std::nullopt, false};
            const bool sameFlags = change.seen == found->seen && change.flagged == found->flagged
                                   && change.answered == found->answered;
            if (!answer.gmailLabels.isEmpty()) {
                change.labels = FolderDiscovery::visibleGmailLabels(answer.gmailLabels);
                change.important = answer.gmailLabels.contains(u"\\Important"_qs);
            }
            if (sameFlags && (!change.labels || *change.labels == found->gmailLabels))
                continue;
            changes.insert(id, change);
        }

        // A held message missing from a whole answer is gone only when a search agrees: an answer
        // cut short or read past a fault is never the whole truth.
        const auto missing = [&] {
            return std::any_of(held.keyBegin(), held.keyEnd(),
                               [&](quint32 uid) { return !serverHas.contains(uid) && !deleted.contains(uid); });
        };
        bool compare = false;
        const qsizetype countedNew
            = newItems.size() - std::count_if(newItems.cbegin(), newItems.cend(), arrivedAfterSelect);
        if ((full && missing()) || (!full && memory.exists + countedNew != selected.exists)) {
            QList<quint32> uids;
            bool whole = true;
            try {
                uids = co_await client->searchUIDs(u"UID "_qs + QString::number(lowest) + u":*"_qs);
            } catch (const MailError &e) {
                // A damaged answer confirms nothing: the next pass asks again.
                if (!(e == IMAPClient::damagedSearch()))
                    throw;
                whole = false;
            }
            checkStopped();
            if (whole) {
                serverHas = QSet<quint32>(uids.cbegin(), uids.cend()) - deleted;
                compare = true;
            }
        }
        QList<QString> vanished;
        for (auto it = held.cbegin(); it != held.cend(); ++it) {
            const bool gone = deleted.contains(it.key()) || (compare && !serverHas.contains(it.key()));
            if (gone && !m_store.localState().pendingIDs().contains(it.value()))
                vanished.append(it.value());
        }

        if (!changes.isEmpty() || !vanished.isEmpty()) {
            QList<MessageSummary> changed;
            const QSet<QString> gone(vanished.cbegin(), vanished.cend());
            for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
                // A message the user removed meanwhile stays removed.
                const auto found = m_store.messages().constFind(it.key());
                if (found == m_store.messages().cend())
                    continue;
                MessageSummary target = *found;
                target.seen = it->seen;
                target.flagged = it->flagged;
                target.answered = it->answered;
                if (it->labels) {
                    target.gmailLabels = *it->labels;
                    target.important = it->important;
                }
                if (it->answered)
                    target.needsReply = false;
                if (target != *found && !gone.contains(target.id))
                    changed.append(std::move(target));
            }
            m_store.changeMessages(changed, vanished);
        }

        // What stays hidden: the marked ones, and those hidden before that this answer did not show
        // again (a partial answer leaves them out; a whole one without them means they are gone).
        QSet<quint32> stillHidden = deleted;
        for (quint32 uid : hidden)
            if (!returning.contains(uid) && (!(full || compare) || deleted.contains(uid) || serverHas.contains(uid)))
                stillHidden.insert(uid);
        // Mail that shows again comes back as it was, not as new mail. Not while a server action
        // runs: the store lets go of a moved message before the server does.
        bool back = false;
        if (!returning.isEmpty() && actionsIdle()) {
            const std::optional<QHash<quint32, InboxCategory>> categories
                = co_await categoriesFor(client, folder, IMAPClient::uidSet(returning));
            checkStopped();
            const QList<FetchItem> items = co_await client->fetchUIDs(returning, previewBytes);
            checkStopped();
            back = actionsIdle();
            if (back)
                ingest(items, folder, false, categories);
        }
        if (!back)
            for (quint32 uid : std::as_const(returning))
                if (hidden.contains(uid))
                    stillHidden.insert(uid);
        if (stillHidden.isEmpty())
            m_hidden.remove(raw);
        else
            m_hidden.insert(raw, stillHidden);
    }

    // What the next pass compares with counts the mail fetched after SELECT too: left out, an
    // expunge before the next pass would balance it and hide from the EXISTS arithmetic until the
    // next whole flag fetch.
    Seen now = atSelect;
    for (const FetchItem &item : std::as_const(newItems)) {
        if (!arrivedAfterSelect(item))
            continue;
        const quint32 uid = *item.uid();
        ++now.exists;
        now.uidNext = std::max(now.uidNext, uid == std::numeric_limits<quint32>::max() ? uid : uid + 1);
    }

    // New mail is announced only where the store already held the folder's messages: not on an
    // account's first pass, but also after a wake, when a new engine finds mail that came meanwhile.
    // A first fetch keeps the tabs computed from each message until the refresh below.
    if (!newItems.isEmpty()) {
        std::optional<QHash<quint32, InboxCategory>> categories;
        if (!initial) {
            QList<quint32> uids;
            for (const FetchItem &item : std::as_const(newItems))
                if (const std::optional<quint32> uid = item.uid())
                    uids.append(*uid);
            categories = co_await categoriesFor(client, folder, IMAPClient::uidSet(uids));
            checkStopped();
        }
        // Below the UIDNEXT of the last look the server held a message already: one hidden then (by
        // an engine before this one) comes back, not as new mail.
        const quint32 knownNext = remembered ? remembered->uidNext : reset ? 0 : folder.uidNext;
        const auto fresh = std::stable_partition(newItems.begin(), newItems.end(), [knownNext](const FetchItem &item) {
            return item.uid().value_or(0) >= knownNext;
        });
        const QList<FetchItem> before(fresh, newItems.end());
        newItems.erase(fresh, newItems.end());
        ingest(newItems, folder, !initial, categories);
        if (!before.isEmpty())
            ingest(before, folder, false, categories);
    }
    if (client->isGmail() && folder.role == FolderRole::inbox) {
        co_await refreshCategories(client, folder);
        checkStopped();
    }

    m_lastSeen.insert(raw, now);
    recordSelection(raw, now, selected.uidValidity);
    m_store.syncProgress().setUpdated(m_accountID, Timestamp::now());
}

void SyncEngine::recordSelection(const QString &rawPath, const Seen &seen, quint32 uidValidity)
{
    const std::optional<Folder> stored = m_store.folder(m_accountID, rawPath);
    if (!stored
        || (stored->uidValidity == uidValidity && stored->uidNext == seen.uidNext && stored->total == seen.exists
            && stored->modSeq == seen.modSeq))
        return;
    QList<Folder> list = m_store.folders().value(m_accountID);
    for (Folder &entry : list) {
        if (entry.rawPath != rawPath)
            continue;
        entry.uidValidity = uidValidity;
        entry.uidNext = seen.uidNext;
        entry.total = seen.exists;
        entry.modSeq = seen.modSeq;
        break;
    }
    m_store.accountDirectory().setFolderList(m_accountID, list);
}

QCoro::Task<void> SyncEngine::refreshCategories(std::shared_ptr<IMAPClient> client, Folder folder)
{
    const QString raw = folder.rawPath;
    if (m_lastCategoryRefresh.contains(raw) && monotonic() - m_lastCategoryRefresh.value(raw) <= categoryRefreshEvery)
        co_return;
    // UID 0 marks a local copy still waiting for the server's; "0:*" is no valid UID set.
    const QHash<quint32, QString> held = m_store.heldUIDs(m_accountID, raw);
    if (held.isEmpty())
        co_return;
    const std::optional<quint32> lowest = *std::min_element(held.keyBegin(), held.keyEnd());
    const std::optional<QHash<quint32, InboxCategory>> table
        = co_await GmailCategories::of(client, QString::number(*lowest) + u":*"_qs);
    checkStopped();
    // No answer is not "everything Primary": the tabs stay and the next pass asks again.
    if (!table)
        co_return;
    QList<MessageSummary> changed;
    for (const MessageSummary &m : m_store.messages()) {
        if (m.accountID != m_accountID || m.folderRawPath != raw || m.uid == 0)
            continue;
        const InboxCategory category = table->value(m.uid, InboxCategory::primary);
        if (category == m.category)
            continue;
        const auto meta = m_store.localState().entries().constFind(LocalState::key(m));
        if (meta != m_store.localState().entries().cend() && meta->category)
            continue;
        changed.append(m);
        changed.last().category = category;
    }
    if (!changed.isEmpty())
        m_store.changeMessages(changed);
    m_lastCategoryRefresh.insert(raw, monotonic());
}

std::optional<SyncEngine::Made> SyncEngine::making() const
{
    const Account *account = m_store.account(m_accountID);
    if (!account)
        return std::nullopt;
    return Made{*account, Timestamp::now(), m_store.userCollections().knownSenders(), {}};
}

std::optional<MessageSummary> SyncEngine::summaryOf(const FetchItem &item, const Folder &folder, const Made &made,
                                                    const QSet<QString> &known)
{
    if (hasFlag(item.flags(), u"\\Deleted"))
        return std::nullopt;
    return FetchSummary::summary(item, folder, made.account, known, made.now);
}

void SyncEngine::ingest(const QList<FetchItem> &items, const Folder &folder, bool notify,
                        const std::optional<QHash<quint32, InboxCategory>> &categories)
{
    std::optional<Made> made = making();
    if (!made)
        return;
    // On the store's pool: the main thread waits here, and the global pool may be busy with a warm-up.
    made->summaries = QtConcurrent::blockingMapped<QList<std::optional<MessageSummary>>>(
        &waitedPool(), items, [&](const FetchItem &item) { return summaryOf(item, folder, *made, made->knownBefore); });
    ingest(items, std::move(*made), folder, notify, categories);
}

void SyncEngine::ingest(const QList<FetchItem> &items, Made made, const Folder &folder, bool notify,
                        const std::optional<QHash<quint32, InboxCategory>> &categories)
{
    const double now = made.now;
    // Read only: the store changes the messages of the batch in place, not a copy of its whole table.
    const MessageTable &messages = m_store.messages();
    QList<MessageSummary> batch;
    batch.reserve(items.size());
    QList<QString> removed;
    QSet<QString> batched;
    QList<MessageSummary> arrived;
    // The folder's placeholders (UID 0) by Message-ID, gathered once: looking through the whole store
    // for each fetched message made a large batch quadratic.
    QHash<QString, QList<QString>> placeholders;
    for (const MessageSummary &m : std::as_const(messages))
        if (m.uid == 0 && m.accountID == m_accountID && m.folderRawPath == folder.rawPath && !m.messageID.isEmpty())
            placeholders[m.messageID].append(m.id);

    UserCollections &collections = m_store.userCollections();
    for (qsizetype at = 0; at < items.size(); ++at) {
        // Sent mail earlier in the batch may have made its recipients known, which a summary reads.
        std::optional<MessageSummary> fetched = collections.knownSenders().size() == made.knownBefore.size()
            ? std::move(made.summaries[at])
            : summaryOf(items[at], folder, made, collections.knownSenders());
        if (!fetched)
            continue;
        MessageSummary summary = std::move(*fetched);

        // Mail our own moves brought here (a placeholder's server copy, an undo's return) is not new.
        bool ours = false;
        if (!summary.messageID.isEmpty()) {
            const QList<QString> replaced = placeholders.take(summary.messageID);
            ours = !replaced.isEmpty() || m_comingBack.remove(summary.messageID);
            for (const QString &id : replaced) {
                removed.append(id);
                QSet<QString> pending = m_store.localState().pendingIDs();
                if (pending.remove(id))
                    m_store.localState().setPendingIDs(std::move(pending));
            }
        }
        if (categories)
            summary.category = categories->value(summary.uid, InboxCategory::primary);
        const QString key = LocalState::key(summary);
        const QMap<QString, LocalMeta> &entries = m_store.localState().entries();
        if (const auto meta = entries.constFind(key); meta != entries.cend()) {
            summary.labelIDs = meta->labels;
            summary.pinned = meta->pinned;
            if (meta->needsReply)
                summary.needsReply = *meta->needsReply;
            summary.snoozedUntil = meta->snoozedUntil;
            if (meta->category)
                summary.category = *meta->category;
        }
        const QString id = summary.id;
        if (messages.contains(id) || batched.contains(id)) {
            batch.append(std::move(summary));
            continue;
        }
        batched.insert(id);
        if (notify && !ours && folder.role == FolderRole::inbox && !summary.seen
            && summary.date > now - announceWindow)
            arrived.append(summary);
        if (folder.role == FolderRole::sent && !collections.knownSenders().contains(summary.from.email.toLower())) {
            for (const MailAddress &to : summary.to) {
                QSet<QString> known = collections.knownSenders();
                if (known.contains(to.email.toLower()))
                    continue;
                known.insert(to.email.toLower());
                collections.setKnownSenders(std::move(known));
            }
        }
        batch.append(std::move(summary));
    }
    m_store.changeMessages(batch, removed);
    if (arrived.isEmpty())
        return;
    std::stable_sort(arrived.begin(), arrived.end(),
                     [](const MessageSummary &a, const MessageSummary &b) { return a.date > b.date; });
    m_store.arrivals().arrived(arrived);
}
