#include "SyncEngine.h"

#include "MailError.h"
#include "FetchSummary.h"
#include "GmailCategories.h"
#include "SyncTiming.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace {

// Backfill stops adding to a folder once the store holds this many of its messages: older mail
// beyond it is left to the load-older control, so a huge archive never floods the store.
constexpr qsizetype backfillCap = 25'000;
// UIDs per summary fetch of the backfill: one answer stays within a megabyte or two with the short
// preview, round trips stay few, and the loop checks for a stop between batches.
constexpr qsizetype backfillBatch = 1000;
// Backfilled mail is old and rarely opened: a shorter preview keeps the fetch light.
constexpr int backfillPreviewBytes = 1024;
constexpr int olderPreviewBytes = 2048;
// The store is asked to save about once per this many backfilled messages.
constexpr int saveEvery = 1000;
// Fetched items handed to the pool together while the rest of the answer arrives: enough to be
// worth a task, few enough that the last run after the answer ends is short.
constexpr qsizetype summaryRun = 64;

const QList<FolderRole> backfillOrder{FolderRole::inbox,  FolderRole::sent, FolderRole::archive,
                                      FolderRole::drafts, FolderRole::spam, FolderRole::trash};

void newestFirst(QList<quint32> &uids)
{
    std::stable_sort(uids.begin(), uids.end(), std::greater<>());
}

// Whether the store's record of the folder belongs to another UIDVALIDITY than the server's now:
// its UIDs name other messages, and the next pass starts the folder over.
bool storedForOtherUIDs(const MailStore &store, const QString &accountID, const QString &rawPath, quint32 uidValidity)
{
    const std::optional<Folder> stored = store.folder(accountID, rawPath);
    return stored && stored->uidValidity != 0 && uidValidity != 0 && stored->uidValidity != uidValidity;
}

// A folder by its name and UIDVALIDITY: after a reset it is another folder to backfill.
using FolderGeneration = std::pair<QString, quint32>;

// The first role folder, in backfill order, not yet backfilled and not tried in this state.
std::optional<Folder> nextToBackfill(const MailStore &store, const QString &accountID, const QSet<QString> &backfilled,
                                     const QSet<FolderGeneration> &tried)
{
    for (FolderRole role : backfillOrder) {
        const std::optional<Folder> folder = store.folder(accountID, role);
        if (folder && !backfilled.contains(folder->rawPath) && !tried.contains({folder->rawPath, folder->uidValidity}))
            return folder;
    }
    return std::nullopt;
}

} // namespace

void SyncEngine::startBackfill()
{
    if (m_backfillStop || m_store.reach() == StoreReach::sealed)
        return;
    const Account *account = m_store.account(m_accountID);
    if (!account || account->isDemo)
        return;
    QElapsedTimer started;
    started.start();
    if (!nextToBackfill(m_store, m_accountID, m_backfilled, {}))
        return;
    SyncTiming::note(u"older mail: starting"_qs, started);
    m_backfillStop = std::make_shared<StopToken>();
    backfillRun(shared_from_this(), m_backfillStop);
}

QCoro::Task<void> SyncEngine::backfillRun(std::shared_ptr<SyncEngine> engine, std::shared_ptr<StopToken> stop)
{
    QElapsedTimer run;
    run.start();
    int total = 0;
    bool stopped = false;
    std::shared_ptr<IMAPClient> client;
    QString current;
    std::exception_ptr failure;
    // Chosen afresh after each folder: a pass that reset a folder meanwhile puts it back in line.
    QSet<FolderGeneration> tried;
    try {
        while (true) {
            if (stop->stopped() || engine->m_signInEnded) {
                stopped = true;
                break;
            }
            const std::optional<Folder> folder
                = nextToBackfill(engine->m_store, engine->m_accountID, engine->m_backfilled, tried);
            if (!folder)
                break;
            tried.insert({folder->rawPath, folder->uidValidity});
            current = folder->rawPath;
            if (!client)
                client = co_await engine->makeClient(false);
            co_await client->ensureConnected();
            QElapsedTimer each;
            each.start();
            const std::optional<int> added = co_await engine->backfill(client, *folder, stop);
            if (!added)
                continue;
            total += *added;
            SyncTiming::note(u"older mail in "_qs + folder->rawPath + u": "_qs + QString::number(*added), each);
            engine->m_backfilled.insert(folder->rawPath);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (client)
            co_await client->disconnect();
        SyncTiming::note(u"older mail stopped in "_qs + current + u": "_qs + MailError::describe(failure), run);
    } else {
        // A stopped engine's store may be on its way out: a stopped run leaves it alone.
        if (!stopped && !stop->stopped() && total > 0) {
            SyncTiming::note(u"older mail: "_qs + QString::number(total) + u" messages"_qs, run);
            engine->m_store.scheduleSave();
        }
        if (client)
            closeAll({client}, engine->m_closing);
    }
    if (engine->m_backfillStop == stop)
        engine->m_backfillStop.reset();
}

QCoro::Task<std::optional<int>> SyncEngine::backfill(std::shared_ptr<IMAPClient> client, Folder folder,
                                                     std::shared_ptr<StopToken> stop)
{
    const IMAPClient::Selection selected = co_await client->select(folder.rawPath, true, false);
    if (stop->stopped())
        co_return 0;
    // The pass that starts such a folder over puts it back in line.
    const auto reset = [&] { return storedForOtherUIDs(m_store, m_accountID, folder.rawPath, selected.uidValidity); };
    if (reset())
        co_return std::nullopt;
    if (selected.exists < 1)
        co_return 0;
    const QList<quint32> onServer = co_await client->searchUIDs(u"ALL"_qs);
    if (stop->stopped())
        co_return 0;

    const QHash<quint32, QString> held = m_store.heldUIDs(m_accountID, folder.rawPath);
    const QSet<quint32> known(held.keyBegin(), held.keyEnd());
    // Mail that arrived after the last pass belongs to the next one, which announces it; taken in
    // here it would be stored silently.
    const std::optional<Folder> current = m_store.folder(m_accountID, folder.rawPath);
    const quint32 passedUidNext = current ? current->uidNext : folder.uidNext;
    QList<quint32> missing;
    for (quint32 uid : onServer)
        if (!known.contains(uid) && (passedUidNext == 0 || uid < passedUidNext))
            missing.append(uid);
    newestFirst(missing);
    const qsizetype limit = std::max<qsizetype>(0, backfillCap - known.size());
    if (missing.size() > limit)
        missing.resize(limit);

    // Each batch's FETCH goes out before the batch before it is ingested, so the server prepares
    // one answer while the store takes in the other, and the pool makes each batch's summaries while
    // its answer still arrives. Only one FETCH is ever in flight, and it is always awaited before the
    // run ends: a dropped connection then fails that await and loses only the batch not yet
    // ingested, which the next run fetches again.
    int total = 0;
    qsizetype asked = 0;
    std::shared_ptr<Arriving> arriving;
    std::optional<QCoro::Task<void>> next;
    const auto ask = [&] {
        std::optional<Made> made = making();
        if (asked >= missing.size() || !made)
            return;
        const QList<quint32> uids = missing.mid(asked, backfillBatch);
        asked += uids.size();
        arriving = std::make_shared<Arriving>(Arriving{uids, std::move(*made), {}, 0, {}});
        next.emplace(fetchArriving(client, uids, folder, arriving));
    };
    ask();
    while (next) {
        co_await *next;
        next.reset();
        const std::shared_ptr<Arriving> batch = std::move(arriving);
        if (stop->stopped() || m_signInEnded)
            co_return total;
        const std::optional<QHash<quint32, InboxCategory>> categories
            = co_await categoriesFor(client, folder, IMAPClient::uidSet(batch->uids));
        if (stop->stopped())
            co_return total;
        if (reset())
            co_return std::nullopt;
        ask();
        QList<std::optional<MessageSummary>> summaries;
        for (QFuture<QList<std::optional<MessageSummary>>> &part : batch->summaries) {
            QList<std::optional<MessageSummary>> made = co_await part;
            summaries.append(std::move(made));
        }
        const bool ended = stop->stopped() || m_signInEnded;
        const bool wasReset = !ended && reset();
        if (ended || wasReset) {
            if (next)
                co_await *next;
            if (wasReset)
                co_return std::nullopt;
            co_return total;
        }
        // The sync may have fetched some of these meanwhile: those are not handed on again.
        const QList<FetchItem> &items = batch->items;
        QList<FetchItem> fresh;
        QList<std::optional<MessageSummary>> freshSummaries;
        for (qsizetype at = 0; at < items.size(); ++at) {
            if (!m_store.messages().contains(FetchSummary::messageID(m_accountID, folder.rawPath, *items[at].uid()))) {
                fresh.append(items[at]);
                freshSummaries.append(std::move(summaries[at]));
            }
        }
        batch->made.summaries = std::move(freshSummaries);
        ingest(fresh, std::move(batch->made), folder, false, categories);
        total += int(fresh.size());
        if (total % saveEvery < fresh.size())
            m_store.scheduleSave();
    }
    co_return total;
}

QCoro::Task<void> SyncEngine::fetchArriving(std::shared_ptr<IMAPClient> client, QList<quint32> uids, Folder folder,
                                            std::shared_ptr<Arriving> batch)
{
    std::function<void(FetchItem)> onItem = [this, &folder, batch](FetchItem item) {
        if (m_store.messages().contains(FetchSummary::messageID(m_accountID, folder.rawPath, *item.uid())))
            return;
        batch->items.append(std::move(item));
        if (batch->items.size() - batch->handedOn >= summaryRun)
            batch->handOn(folder);
    };
    co_await client->fetchUIDs(std::move(uids), backfillPreviewBytes, onItem);
    batch->handOn(folder);
}

void SyncEngine::Arriving::handOn(const Folder &folder)
{
    if (handedOn == items.size())
        return;
    QList<FetchItem> run = items.mid(handedOn);
    handedOn = items.size();
    summaries.append(QtConcurrent::run([run, folder, made = made] {
        QList<std::optional<MessageSummary>> out;
        out.reserve(run.size());
        for (const FetchItem &item : run)
            out.append(summaryOf(item, folder, made, made.knownBefore));
        return out;
    }));
}

QCoro::Task<std::optional<QHash<quint32, InboxCategory>>> SyncEngine::categoriesFor(std::shared_ptr<IMAPClient> client,
                                                                                     Folder folder, QString range)
{
    if (!client->isGmail() || folder.role != FolderRole::inbox)
        co_return std::nullopt;
    std::optional<QHash<quint32, InboxCategory>> table = co_await GmailCategories::of(client, range);
    co_return table;
}

QCoro::Task<void> SyncEngine::loadOlder(QString folder, int count)
{
    const std::optional<Folder> found = m_store.folder(m_accountID, folder);
    if (!found)
        co_return;
    std::shared_ptr<IMAPClient> client = m_client;
    if (!client) {
        bool made = true;
        try {
            client = co_await makeClient(false);
        } catch (...) {
            made = false;
        }
        if (!made)
            co_return;
        m_client = client;
    }
    bool failed = false;
    {
        AsyncLock::Hold held = co_await client->holdOperation();
        try {
            co_await olderMail(client, *found, count);
        } catch (...) {
            // The list learns nothing but that the load ended; the next pass connects afresh.
            failed = true;
        }
    }
    if (failed && m_client == client)
        m_client.reset();
}

QCoro::Task<void> SyncEngine::olderMail(std::shared_ptr<IMAPClient> client, Folder folder, int count)
{
    co_await client->ensureConnected();
    checkStopped();
    const IMAPClient::Selection selected = co_await client->select(folder.rawPath, false, false);
    checkStopped();
    if (storedForOtherUIDs(m_store, m_accountID, folder.rawPath, selected.uidValidity))
        co_return;
    std::optional<quint32> lowest;
    const QHash<quint32, QString> held = m_store.heldUIDs(m_accountID, folder.rawPath);
    if (!held.isEmpty())
        lowest = *std::min_element(held.keyBegin(), held.keyEnd());
    if (lowest && *lowest <= 1)
        co_return;
    const QString criteria = lowest ? u"UID 1:"_qs + QString::number(*lowest - 1) : u"ALL"_qs;
    QList<quint32> candidates = co_await client->searchUIDs(criteria);
    checkStopped();
    // Servers answer UID ranges loosely (some add their highest message): only UIDs below the
    // oldest one held are older mail.
    if (lowest)
        candidates.removeIf([&](quint32 uid) { return uid >= *lowest; });
    newestFirst(candidates);
    if (candidates.size() > count)
        candidates.resize(std::max(0, count));
    if (candidates.isEmpty())
        co_return;
    const std::optional<QHash<quint32, InboxCategory>> categories
        = co_await categoriesFor(client, folder, IMAPClient::uidSet(candidates));
    checkStopped();
    const QList<FetchItem> answers = co_await client->fetchUIDs(candidates, olderPreviewBytes);
    checkStopped();
    ingest(answers, folder, false, categories);
}
