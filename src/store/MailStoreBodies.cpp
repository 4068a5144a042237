// Message bodies: memory, then the body file, then the account's engine; and bodies fetched ahead.

#include "CodeDetector.h"
#include "MailStore.h"
#include "SyncTiming.h"
#include "Timestamp.h"

#include <QElapsedTimer>

#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace {

// Bodies of mail older than three weeks are rarely opened; not worth fetching ahead.
constexpr double prefetchAge = 1'814'400;
// Rows fetched ahead around the shown one: reading goes down the list far more than up.
constexpr int neighboursAfter = 6;
constexpr int neighboursBefore = 2;
// A download under way is waited for at most 300 × 0.1 s.
constexpr int loadingChecks = 300;

MessageBody errorBody(const QString &description)
{
    MessageBody body;
    body.text = u"This message couldn't be loaded.\n\n"_qs + description;
    body.loadError = true;
    return body;
}

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"The message couldn't be downloaded."_qs;
    }
}

} // namespace

void MailStore::loadBody(const QString &id, bool force)
{
    const auto found = m_messages.constFind(id);
    if (found == m_messages.cend())
        return;
    if (!force) {
        if (m_bodies.contains(id))
            return;
        QElapsedTimer started;
        started.start();
        if (std::optional<MessageBody> stored = m_persistence->loadBody(id)) {
            setBody(id, *stored);
            SyncTiming::note(u"open: body from disk"_qs, started);
            prefetchNeighbours(id);
            return;
        }
    }
    if (found->uid == 0 || m_loadingBodies.contains(id) || !engine(found->accountID))
        return;
    openInBackground(QPointer<MailStore>(this), id);
}

QCoro::Task<void> MailStore::openInBackground(QPointer<MailStore> store, QString id)
{
    co_await store->downloadBody(id);
    if (store)
        store->prefetchNeighbours(id);
}

QCoro::Task<std::optional<MessageBody>> MailStore::ensureBody(QString id)
{
    if (const auto held = m_bodies.constFind(id); held != m_bodies.cend()) {
        MessageBody body = *held;
        co_return body;
    }
    if (std::optional<MessageBody> stored = m_persistence->loadBody(id)) {
        setBody(id, *stored);
        co_return stored;
    }
    for (int check = 0; check < loadingChecks && m_loadingBodies.contains(id); ++check)
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    if (const auto held = m_bodies.constFind(id); held != m_bodies.cend()) {
        MessageBody body = *held;
        co_return body;
    }
    std::optional<MessageBody> downloaded = co_await downloadBody(id);
    co_return downloaded;
}

QCoro::Task<std::optional<MessageBody>> MailStore::downloadBody(QString id)
{
    const auto found = m_messages.constFind(id);
    if (found == m_messages.cend())
        co_return std::nullopt;
    const MessageSummary message = *found;
    std::shared_ptr<AccountEngine> engine = this->engine(message.accountID);
    if (!engine || message.uid == 0 || m_loadingBodies.contains(id))
        co_return std::nullopt;

    QSet<QString> loading = m_loadingBodies;
    loading.insert(id);
    setLoadingBodies(std::move(loading));
    std::optional<AccountEngine::Download> download;
    std::exception_ptr failure;
    try {
        download = co_await engine->fetchBody(message);
    } catch (...) {
        failure = std::current_exception();
    }
    // The body, or the error shown in its place, is in before the id leaves the loading set: a
    // download that ends without one is started again for the focused message.
    if (failure)
        setBody(id, errorBody(describe(failure)));
    else
        setBody(id, download->body);
    loading = m_loadingBodies;
    loading.remove(id);
    setLoadingBodies(std::move(loading));
    if (failure)
        co_return std::nullopt;
    const MessageBody &body = download->body;
    m_persistence->saveBody(body, id);
    m_persistence->saveRaw(download->raw, id);

    const auto again = m_messages.constFind(id);
    if (again != m_messages.cend()) {
        MessageSummary updated = *again;
        updated.trackersBlocked = body.trackerCount;
        if (std::any_of(body.attachments.cbegin(), body.attachments.cend(), [](const Attachment &a) { return !a.isInline; }))
            updated.hasAttachments = true;
        if (updated.preview.isEmpty())
            updated.preview = download->preview;
        if (!updated.code) {
            const QString text = body.text.value_or(QString());
            if (role(updated) == FolderRole::inbox)
                updated.code = CodeDetector::code(updated.subject, text, false);
            if (!updated.code && !updated.magicLink)
                updated.magicLink = CodeDetector::magicLink(updated.subject, body.html, text);
        }
        if (updated != *again)
            setMessage(updated);
    }
    MessageBody result = body;
    co_return result;
}

void MailStore::prefetchNeighbours(const QString &id)
{
    const QList<ListItem> &rows = listItems();
    qsizetype at = -1;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].id() == id) {
            at = i;
            break;
        }
    if (at < 0)
        return;
    QList<qsizetype> near;
    for (qsizetype i = at + 1; i < rows.size() && i <= at + neighboursAfter; ++i)
        near.append(i);
    for (qsizetype i = std::max<qsizetype>(at - neighboursBefore, 0); i < at; ++i)
        near.append(i);

    QStringList accountOrder;
    QHash<QString, QStringList> byAccount;
    for (qsizetype i : near) {
        const QString &neighbour = rows[i].id();
        const auto found = m_messages.constFind(neighbour);
        if (found == m_messages.cend() || found->uid == 0 || m_bodies.contains(neighbour) ||
            m_loadingBodies.contains(neighbour) || m_persistence->hasBody(neighbour))
            continue;
        if (!byAccount.contains(found->accountID))
            accountOrder.append(found->accountID);
        byAccount[found->accountID].append(neighbour);
    }
    for (const QString &accountID : std::as_const(accountOrder))
        if (std::shared_ptr<AccountEngine> made = engine(accountID))
            made->prefetch(byAccount.value(accountID));
}

QStringList MailStore::prefetchCandidates(const QString &accountID, int limit) const
{
    const double cutoff = Timestamp::now() - prefetchAge;
    QList<const MessageSummary *> inbox;
    QList<const MessageSummary *> kept;
    for (const MessageSummary &m : m_messages) {
        if (m.accountID != accountID || m.uid == 0 || m.date <= cutoff || m_bodies.contains(m.id))
            continue;
        const FolderRole r = role(m);
        if (r == FolderRole::inbox)
            inbox.append(&m);
        else if (r == FolderRole::sent || r == FolderRole::drafts || r == FolderRole::archive)
            kept.append(&m);
    }
    std::sort(inbox.begin(), inbox.end(), [](const MessageSummary *a, const MessageSummary *b) {
        if (a->seen != b->seen)
            return !a->seen;
        return a->date > b->date;
    });
    std::sort(kept.begin(), kept.end(), [](const MessageSummary *a, const MessageSummary *b) { return a->date > b->date; });
    QStringList ids;
    for (const auto *group : {&inbox, &kept})
        for (const MessageSummary *m : *group) {
            if (ids.size() >= limit)
                return ids;
            ids.append(m->id);
        }
    return ids;
}

void MailStore::storePrefetched(const MessageBody &body, const QByteArray &raw, const QString &id,
                                const QString &preview)
{
    if (!m_bodies.contains(id))
        setBody(id, body);
    m_persistence->saveBody(body, id);
    m_persistence->saveRaw(raw, id);

    const auto found = m_messages.constFind(id);
    if (found == m_messages.cend())
        return;
    MessageSummary updated = *found;
    bool changed = false;
    if (updated.trackersBlocked != body.trackerCount) {
        updated.trackersBlocked = body.trackerCount;
        changed = true;
    }
    if (updated.preview.isEmpty()) {
        updated.preview = preview;
        changed = true;
    }
    if (!updated.code && role(updated) == FolderRole::inbox) {
        if (std::optional<QString> code = CodeDetector::code(updated.subject, body.text.value_or(QString()), false)) {
            updated.code = std::move(code);
            changed = true;
        }
    }
    if (changed)
        setMessage(updated);
}
