/*
 * Keeps message bodies available to the reader through three tiers: the in-memory table, the body
 * files read through Persistence, and a download from the account's engine. put and setAll give
 * each stored body a fresh revision and notify the Outlet. A loading set keeps one download per id
 * and lets waiters poll for one already running. Coroutines hold a weak Self handle and resolve it
 * again after each suspension, stopping once the object is gone. After a body arrives it is saved
 * to disk, the summary gains tracker count, attachment flag, preview and a detected code, and
 * nearby rows are fetched ahead, grouped by account.
 */
#include "MessageBodies.h"

#include "CodeDetector.h"
#include "HTMLText.h"
#include "MIMEBuilder.h"
#include "MailError.h"
#include "MailStoreView.h"
#include "OutgoingMessage.h"
#include "Persistence.h"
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
// Opening row 10 of 20 considers rows 11 to 16 first, then rows 8 and 9.
constexpr int neighboursBefore = 2;
// A download under way is waited for at most 300 × 0.1 s.
constexpr int loadingChecks = 300;

// These are the seconds the loading and failure toasts stay up in downloadSource.
constexpr double loadingToastSeconds = 2;
constexpr double failureToastSeconds = 4;

// The body is marked loadError so rawSource refuses to build a source from it. Its text carries
// the error description in place of the message.
MessageBody errorBody(const QString &description)
{
    MessageBody body;
    body.text = u"This message couldn't be loaded.\n\n"_qs + description;
    body.loadError = true;
    return body;
}

} // namespace

MessageBodies::MessageBodies(Outlet outlet)
    : m_outlet(std::move(outlet))
{
}

MessageBodies *MessageBodies::alive(const Self &self)
{
    // Self is a weak handle to a shared pointer that holds this; a failed lock means the object
    // was destroyed.
    const std::shared_ptr<MessageBodies *const> held = self.lock();
    return held ? *held : nullptr;
}

// ---- the bodies held ------------------------------------------------------------------------------

const MessageBody *MessageBodies::find(const QString &id) const
{
    const auto found = m_held.constFind(id);
    return found == m_held.cend() ? nullptr : &*found;
}

void MessageBodies::setAll(QHash<QString, MessageBody> bodies)
{
    // An equal table returns early, with no notification and the existing revisions kept.
    if (m_held == bodies)
        return;
    m_held = std::move(bodies);
    m_outlet.bodiesChanged();
    // Every held body gets a fresh revision, unchanged ones included, and ids absent from the new
    // table lose theirs.
    m_revisions.clear();
    for (auto entry = m_held.cbegin(); entry != m_held.cend(); ++entry)
        m_revisions.insert(entry.key(), MailStoreView::nextBodyRevision());
}

void MessageBodies::put(const QString &id, const MessageBody &body)
{
    // Overwrites any body held for the id; the new revision marks it as changed even when the body
    // is equal.
    m_held.insert(id, body);
    m_revisions.insert(id, MailStoreView::nextBodyRevision());
    m_outlet.bodiesChanged();
}

void MessageBodies::remove(const QString &id)
{
    m_held.remove(id);
    m_revisions.remove(id);
    m_outlet.bodiesChanged();
}

void MessageBodies::setLoading(QSet<QString> ids)
{
    const std::optional<QString> focused = m_outlet.focused();
    // Captured before the set is replaced, so the focused message's state can be compared before
    // and after.
    const bool focusedWasLoading = focused && m_loading.contains(*focused);
    const bool differs = m_loading != ids;
    m_loading = std::move(ids);
    if (differs)
        m_outlet.loadingChanged();
    // Opening a message that a prefetch was fetching waits for that prefetch; when it ends without
    // the body (a dropped connection, say), nobody else would load it, and the reader would wait on.
    if (focusedWasLoading && !m_loading.contains(*focused) && !m_held.contains(*focused))
        load(*focused, false);
}

void MessageBodies::markLoading(const QString &id, bool loading)
{
    // Works on a copy so setLoading still sees the old set and can notice the focused message
    // leaving it.
    QSet<QString> ids = m_loading;
    if (loading)
        ids.insert(id);
    else
        ids.remove(id);
    setLoading(std::move(ids));
}

// ---- memory, then the body file, then the account's engine -----------------------------------------

std::optional<MessageBody> MessageBodies::stored(const QString &id) const
{
    return m_outlet.persistence().loadBody(id);
}

void MessageBodies::load(const QString &id, bool force)
{
    // Ids without a summary are ignored.
    const MessageTable &messages = m_outlet.messages();
    const auto found = messages.constFind(id);
    if (found == messages.cend())
        return;
    // force skips memory and disk and goes straight to a download, which is still subject to the
    // checks below.
    if (!force) {
        if (m_held.contains(id))
            return;
        QElapsedTimer started;
        started.start();
        if (std::optional<MessageBody> stored = m_outlet.persistence().loadBody(id)) {
            put(id, *stored);
            SyncTiming::note(u"open: body from disk"_qs, started);
            // Neighbours are fetched ahead after a disk hit too, as after a download.
            prefetchNeighbours(id);
            return;
        }
    }
    // A uid of 0, a download already running or no engine for the account ends the call silently.
    // setLoading retries the running case for the focused message.
    if (found->uid == 0 || m_loading.contains(id) || !m_outlet.engine(found->accountID))
        return;
    // The returned task is not awaited here; it holds only the weak handle, so it ends quietly if
    // this object goes away.
    openInBackground(m_self, id);
}

QCoro::Task<void> MessageBodies::openInBackground(Self self, QString id)
{
    co_await download(self, id);
    // Neighbours are fetched even after a failed download, as long as the object still lives.
    if (MessageBodies *bodies = alive(self))
        bodies->prefetchNeighbours(id);
}

QCoro::Task<std::optional<MessageBody>> MessageBodies::ensure(QString id)
{
    // Passes the weak handle rather than this, so the coroutine can detect destruction across its
    // awaits.
    return awaitBody(m_self, std::move(id));
}

QCoro::Task<std::optional<MessageBody>> MessageBodies::awaitBody(Self self, QString id)
{
    MessageBodies *bodies = alive(self);
    // The order is memory first, then the body file (copied into memory), then waiting on a
    // running download, then a fresh download.
    if (const auto held = bodies->m_held.constFind(id); held != bodies->m_held.cend()) {
        MessageBody body = *held;
        co_return body;
    }
    if (std::optional<MessageBody> stored = bodies->stored(id)) {
        bodies->put(id, *stored);
        co_return stored;
    }
    // Polls every 100 ms while another download holds the id, about 30 s at most. The object is
    // resolved again after each sleep.
    for (int check = 0; check < loadingChecks && bodies->m_loading.contains(id); ++check) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        bodies = alive(self);
        if (!bodies)
            co_return std::nullopt;
    }
    // A finished download, or the error body it stored, is picked up here. A timeout or a download
    // that left nothing falls through to a new download.
    if (const auto held = bodies->m_held.constFind(id); held != bodies->m_held.cend()) {
        MessageBody body = *held;
        co_return body;
    }
    // download declines an id still in the loading set, so after a timeout this gives nullopt.
    std::optional<MessageBody> downloaded = co_await download(self, id);
    co_return downloaded;
}

QCoro::Task<std::optional<MessageBody>> MessageBodies::download(Self self, QString id)
{
    MessageBodies *bodies = alive(self);
    const MessageTable &messages = bodies->m_outlet.messages();
    const auto found = messages.constFind(id);
    if (found == messages.cend())
        co_return std::nullopt;
    // Copied because the table may change while the fetch is suspended.
    const MessageSummary message = *found;
    std::shared_ptr<AccountEngine> engine = bodies->m_outlet.engine(message.accountID);
    if (!engine || message.uid == 0 || bodies->m_loading.contains(id))
        co_return std::nullopt;

    // Entering the loading set before the await lets load, awaitBody and prefetching see the
    // download in progress.
    bodies->markLoading(id, true);
    std::optional<AccountEngine::Download> download;
    std::exception_ptr failure;
    try {
        download = co_await engine->fetchBody(message);
    } catch (...) {
        failure = std::current_exception();
    }
    // Resolved again after the await; if the object is gone the result is dropped.
    bodies = alive(self);
    if (!bodies)
        co_return std::nullopt;
    // The body, or the error shown in its place, is in before the id leaves the loading set: a
    // download that ends without one is started again for the focused message.
    if (failure)
        bodies->put(id, errorBody(MailError::describe(failure)));
    else
        bodies->put(id, download->body);
    bodies->markLoading(id, false);
    // On failure only the error body is kept in memory; nothing is written to disk.
    if (failure)
        co_return std::nullopt;
    const MessageBody &body = download->body;
    Persistence &persistence = bodies->m_outlet.persistence();
    // A message removed while its body was on its way leaves no files behind.
    if (!bodies->m_outlet.messages().contains(id)) {
        persistence.removeDownloads({id});
        co_return std::nullopt;
    }
    persistence.saveBody(body, id);
    persistence.saveRaw(download->raw, id);

    // Looked up again because the table may have changed during the fetch and the writes.
    const MessageTable &now = bodies->m_outlet.messages();
    const auto again = now.constFind(id);
    if (again != now.cend()) {
        MessageSummary updated = *again;
        updated.trackersBlocked = body.trackerCount;
        // Only non-inline attachments set the flag, and the flag is never cleared here.
        if (std::any_of(body.attachments.cbegin(), body.attachments.cend(), [](const Attachment &a) { return !a.isInline; }))
            updated.hasAttachments = true;
        // A preview already present is kept over the downloaded one.
        if (updated.preview.isEmpty())
            updated.preview = download->preview;
        // Detection runs only when no code is set. A code is looked for only in inbox mail, and a
        // magic link only when no code was found and none is set yet.
        if (!updated.code) {
            const QString text = body.text.value_or(QString());
            if (bodies->m_outlet.role(updated) == FolderRole::inbox)
                updated.code = CodeDetector::code(updated.subject, text, false);
            if (!updated.code && !updated.magicLink)
                updated.magicLink = CodeDetector::magicLink(updated.subject, body.html, text);
        }
        // The summary is written back only on a real change.
        if (updated != *again)
            bodies->m_outlet.put(updated);
    }
    MessageBody result = body;
    co_return result;
}

// ---- fetching ahead -------------------------------------------------------------------------------

void MessageBodies::prefetchNeighbours(const QString &id)
{
    const QList<ListItem> &rows = m_outlet.rows();
    qsizetype at = -1;
    // A linear search for the opened row; an id not among the rows fetches nothing.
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

    const MessageTable &messages = m_outlet.messages();
    const Persistence &persistence = m_outlet.persistence();
    QStringList accountOrder;
    QHash<QString, QStringList> byAccount;
    // Skipped are unknown ids, uid 0, bodies already in memory, downloads running and bodies
    // already on disk.
    for (qsizetype i : near) {
        const QString &neighbour = rows[i].id();
        const auto found = messages.constFind(neighbour);
        if (found == messages.cend() || found->uid == 0 || m_held.contains(neighbour) ||
            m_loading.contains(neighbour) || persistence.hasBody(neighbour))
            continue;
        // accountOrder records the order in which accounts first appear among the neighbours,
        // since the hash has no order; engines are asked in that order.
        if (!byAccount.contains(found->accountID))
            accountOrder.append(found->accountID);
        byAccount[found->accountID].append(neighbour);
    }
    for (const QString &accountID : std::as_const(accountOrder))
        if (std::shared_ptr<AccountEngine> made = m_outlet.engine(accountID))
            made->prefetch(byAccount.value(accountID));
}

QStringList MessageBodies::prefetchCandidates(const QString &accountID, int limit) const
{
    // A message dated exactly at the cutoff is left out.
    const double cutoff = Timestamp::now() - prefetchAge;
    QList<const MessageSummary *> inbox;
    QList<const MessageSummary *> kept;
    for (const MessageSummary &m : m_outlet.messages()) {
        if (m.accountID != accountID || m.uid == 0 || m.date <= cutoff || m_held.contains(m.id))
            continue;
        // Inbox mail forms the first group, and sent, drafts and archive the second. Other roles
        // are never candidates.
        const FolderRole r = m_outlet.role(m);
        if (r == FolderRole::inbox)
            inbox.append(&m);
        else if (r == FolderRole::sent || r == FolderRole::drafts || r == FolderRole::archive)
            kept.append(&m);
    }
    // Unread mail comes before read, then newest first: an unread mail from last week precedes a
    // read one from today.
    std::sort(inbox.begin(), inbox.end(), [](const MessageSummary *a, const MessageSummary *b) {
        if (a->seen != b->seen)
            return !a->seen;
        return a->date > b->date;
    });
    std::sort(kept.begin(), kept.end(), [](const MessageSummary *a, const MessageSummary *b) { return a->date > b->date; });
    QStringList ids;
    // The inbox group is taken in full before kept mail. limit caps the total, and a limit of 0 or
    // less gives an empty list.
    for (const auto *group : {&inbox, &kept})
        for (const MessageSummary *m : *group) {
            if (ids.size() >= limit)
                return ids;
            ids.append(m->id);
        }
    return ids;
}

void MessageBodies::storePrefetched(const MessageBody &body, const QByteArray &raw, const QString &id,
                                    const QString &preview)
{
    // A body already held stays in memory, but the files are still written.
    if (!m_held.contains(id))
        put(id, body);
    Persistence &persistence = m_outlet.persistence();
    persistence.saveBody(body, id);
    persistence.saveRaw(raw, id);

    const MessageTable &messages = m_outlet.messages();
    const auto found = messages.constFind(id);
    if (found == messages.cend())
        return;
    MessageSummary updated = *found;
    // Changes are tracked per field so the summary is written back only when something differs.
    bool changed = false;
    if (updated.trackersBlocked != body.trackerCount) {
        updated.trackersBlocked = body.trackerCount;
        changed = true;
    }
    if (updated.preview.isEmpty()) {
        updated.preview = preview;
        changed = true;
    }
    // Code detection runs only for inbox mail that has no code yet.
    if (!updated.code && m_outlet.role(updated) == FolderRole::inbox) {
        if (std::optional<QString> code = CodeDetector::code(updated.subject, body.text.value_or(QString()), false)) {
            updated.code = std::move(code);
            changed = true;
        }
    }
    if (changed)
        m_outlet.put(updated);
}

// ---- raw sources ----------------------------------------------------------------------------------

std::optional<QByteArray> MessageBodies::rawSource(const QString &id)
{
    Persistence &persistence = m_outlet.persistence();
    // A download just finished may still sit in the writer's queue.
    persistence.flush();
    // A stored raw file is returned as is.
    if (std::optional<QByteArray> stored = persistence.loadRaw(id))
        return stored;
    // A copy on the server is preferred over an approximation, so nullopt is returned while one
    // can be fetched.
    if (rawSourceOnServer(id))
        return std::nullopt;

    // Without the file, the summary and the loaded body make an approximate source: the headers the
    // builder writes, both alternatives, no attachments. The stand-in body of a failed download holds
    // our own error text, not the message's, so it makes no source.
    const MessageTable &messages = m_outlet.messages();
    const auto message = messages.constFind(id);
    const auto body = m_held.constFind(id);
    if (message == messages.cend() || body == m_held.cend() || body->loadError.value_or(false))
        return std::nullopt;
    OutgoingMessage rebuilt;
    rebuilt.accountID = message->accountID;
    rebuilt.from = message->from;
    rebuilt.to = message->to;
    rebuilt.cc = message->cc;
    rebuilt.subject = message->subject;
    const QString text = body->text.value_or(QString());
    // Without HTML in the body, HTML is made from the text so both alternatives exist.
    rebuilt.html = body->html ? *body->html : HTMLText::fromText(text);
    rebuilt.text = text;
    rebuilt.inReplyTo = message->inReplyTo;
    rebuilt.references = message->references;
    rebuilt.sendAt = message->date;
    return MIMEBuilder::build(rebuilt, message->messageID, {}, false, message->date);
}

bool MessageBodies::rawSourceOnServer(const QString &id)
{
    const MessageTable &messages = m_outlet.messages();
    const auto message = messages.constFind(id);
    // Messages without a summary or with uid 0 have no copy on the server.
    if (message == messages.cend() || message->uid == 0)
        return false;
    Persistence &persistence = m_outlet.persistence();
    // Flushed first so a raw file still queued counts as present.
    persistence.flush();
    return !persistence.hasRaw(id) && m_outlet.engine(message->accountID);
}

QCoro::Task<std::optional<QByteArray>> MessageBodies::fetchRawSource(QString id)
{
    // Passes the weak handle so the coroutine can detect destruction across its await.
    return downloadSource(m_self, std::move(id));
}

QCoro::Task<std::optional<QByteArray>> MessageBodies::downloadSource(Self self, QString id)
{
    MessageBodies *bodies = alive(self);
    const MessageTable &messages = bodies->m_outlet.messages();
    const auto found = messages.constFind(id);
    if (found == messages.cend() || found->uid == 0)
        co_return std::nullopt;
    const MessageSummary message = *found;
    std::shared_ptr<AccountEngine> engine = bodies->m_outlet.engine(message.accountID);
    if (!engine)
        co_return std::nullopt;
    // The toast shows before the fetch starts; a failure shows the error toast afterwards.
    bodies->m_outlet.toast(u"Loading the message…"_qs, u"mail-receive-01"_qs, loadingToastSeconds);
    std::exception_ptr failure;
    try {
        const AccountEngine::Download download = co_await engine->fetchBody(message);
        // The raw bytes are returned even if the object is gone; only saving or removing the files
        // needs it.
        if (MessageBodies *kept = alive(self)) {
            // Only for a message still there: a removed one leaves no files behind.
            if (kept->m_outlet.messages().contains(id))
                kept->m_outlet.persistence().saveRaw(download.raw, id);
            else
                kept->m_outlet.persistence().removeDownloads({id});
        }
        QByteArray raw = download.raw;
        co_return raw;
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure toast needs the object; if it is gone, only nullopt is returned.
    if (MessageBodies *still = alive(self))
        still->m_outlet.toast(MailError::describe(failure), u"alert-circle"_qs, failureToastSeconds);
    co_return std::nullopt;
}
