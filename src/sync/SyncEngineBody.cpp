// Body download for the reader and body prefetch ahead of the user.

#include "HTMLText.h"
#include "LanguageGuess.h"
#include "MailError.h"
#include "MessagePreview.h"
#include "ParsedMessage.h"
#include "Persistence.h"
#include "PrivateFiles.h"
#include "SyncEngine.h"
#include "SyncTiming.h"
#include "TrackerCounter.h"

#include <QFile>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <utility>

namespace {

// Bodies of this size or more are fetched only when opened.
constexpr qint64 prefetchSizeLimit = 8'000'000;
// UIDs per UID FETCH of a prefetch: keeps one answer's literals to a few megabytes.
constexpr qsizetype prefetchSlice = 10;
// Enough text for a reliable guess; more only costs time.
constexpr qsizetype languageSample = 1200;
// Inline pictures are written into the page as data URLs while the page stays within this many
// characters per byte of the message: a page may name one picture a thousand times, and each copy
// costs the picture's whole size again. References past it stay "cid:", served from the part's file.
constexpr qsizetype maxPageCharactersPerByte = 2;

using InlineParts = QHash<QString, ParsedMessage::InlinePart>;

// What may follow "cid:" as part of the address: an attribute value or a CSS url() ends it.
bool endsReference(QChar c)
{
    return c == u'"' || c == u'\'' || c == u'>' || c == u'<' || c == u')' || c.isSpace();
}

// The page with each "cid:" reference to a part of the message made a data URL while the page stays
// within `budget` characters; a reference past it names the part's content id as the part has it,
// URL-encoded (ParsedMessage::reference()), and the part lands in `served`. Content ids match in any case
// and percent-encoded.
QString embedPictures(const QString &html, const InlineParts &parts, qsizetype budget, QSet<QString> &served)
{
    QHash<QString, QString> byLowered;
    for (auto part = parts.cbegin(); part != parts.cend(); ++part)
        byLowered.insert(part.key().toLower(), part.key());
    QHash<QString, QString> dataURLs;
    QString out;
    qsizetype copied = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = html.indexOf(u"cid:", from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        qsizetype end = at + 4;
        while (end < html.size() && !endsReference(html.at(end)))
            ++end;
        from = end;
        const QString written = html.sliced(at + 4, end - at - 4);
        QString id = byLowered.value(written.toLower());
        if (id.isEmpty() && written.contains(u'%'))
            id = byLowered.value(QString::fromUtf8(QByteArray::fromPercentEncoding(written.toUtf8())).toLower());
        if (id.isEmpty())
            continue;
        out += QStringView(html).sliced(copied, at - copied);
        copied = end;
        auto data = dataURLs.constFind(id);
        if (data == dataURLs.cend()) {
            const ParsedMessage::InlinePart part = parts.value(id);
            data = dataURLs.insert(id, u"data:"_qs + part.mime + u";base64,"_qs + QString::fromLatin1(part.data.toBase64()));
        }
        if (!served.contains(id) && out.size() + data->size() + (html.size() - copied) <= budget) {
            out += *data;
        } else {
            out += ParsedMessage::reference(id);
            served.insert(id);
        }
    }
    if (copied == 0)
        return html;
    out += QStringView(html).sliced(copied);
    return out;
}

} // namespace

MessageBody SyncEngine::body(const QByteArray &raw, const QString &messageID, const QString &dataRoot)
{
    const ParsedMessage parsed = ParsedMessage::from(raw);
    MessageBody result;

    QSet<QString> served;
    if (parsed.html) {
        QString html = embedPictures(*parsed.html, parsed.inlineParts, maxPageCharactersPerByte * raw.size(), served);
        const TrackerCounter::Count counts = TrackerCounter::count(html);
        result.remoteImageCount = counts.remote;
        result.trackerCount = counts.trackers;
        result.html = std::move(html);
    }

    // Pictures the page still names by content id are kept as hidden inline files, which the reader serves.
    QList<std::pair<Attachment, QByteArray>> files = parsed.attachments;
    for (const auto &[attachment, bytes] : parsed.attachments)
        if (attachment.contentID)
            served.remove(*attachment.contentID);
    for (const QString &id : std::as_const(served)) {
        const ParsedMessage::InlinePart part = parsed.inlineParts.value(id);
        Attachment picture;
        picture.filename = id;
        picture.mimeType = part.mime;
        picture.size = part.data.size();
        picture.contentID = id;
        picture.isInline = true;
        files.append({std::move(picture), part.data});
    }
    const QString folder = dataRoot + u"/Attachments/"_qs + Persistence::key(messageID);
    if (!files.isEmpty())
        PrivateFiles::makeFolder(folder);
    QSet<QString> taken;
    for (const auto &[attachment, bytes] : files) {
        const QString name = Persistence::fileName(attachment.filename, taken);
        taken.insert(name.toLower());
        const QString path = folder + u'/' + name;
        // Owner-only, also over a file left by an earlier download under a wider mode.
        QFile file(path);
        if (PrivateFiles::open(file, QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
        Attachment kept = attachment;
        kept.localPath = path;
        result.attachments.append(std::move(kept));
    }

    if (parsed.text)
        result.text = parsed.text;
    else if (result.html)
        result.text = HTMLText::toText(*result.html);

    result.headers = parsed.headers.fields;
    result.rawSize = raw.size();
    const QString text = result.text.value_or(QString());
    result.language = LanguageGuess::detect(QStringView(text).left(languageSample));
    return result;
}

QCoro::Task<MessageBody> SyncEngine::parse(QByteArray raw, QString messageID)
{
    // The worker holds nothing of the store's: a store torn down mid-parse leaves it a valid root.
    QFuture<MessageBody> parsing = QtConcurrent::run(
        [raw, messageID, root = m_store.persistence().root()] { return body(raw, messageID, root); });
    MessageBody result = co_await parsing;
    co_return result;
}

// ---- download for the reader -------------------------------------------------------------------

QCoro::Task<QByteArray> SyncEngine::fetchOnce(MessageSummary message, quint32 uidValidity, bool forceRefresh)
{
    QElapsedTimer began;
    began.start();
    std::shared_ptr<IMAPClient> client = co_await action(forceRefresh);
    SyncTiming::note(u"  open: connection ready"_qs, began);

    QElapsedTimer locking;
    locking.start();
    std::optional<QByteArray> raw;
    {
        AsyncLock::Hold held = co_await client->holdOperation();
        raw = co_await client->fetchFull(message.uid, message.folderRawPath);
        // The UID names another message in a recreated folder.
        if (uidValidity != 0 && client->selectedUIDValidity() != uidValidity)
            raw.reset();
    }
    if (!raw)
        throw MailError::server(u"The message is no longer on the server."_qs);
    SyncTiming::note(u"  open: downloaded %1 KB"_qs.arg(raw->size() / 1024), locking);
    QByteArray bytes = std::move(*raw);
    co_return bytes;
}

QCoro::Task<AccountEngine::Download> SyncEngine::fetchBody(MessageSummary message)
{
    const std::shared_ptr<SyncEngine> keep = shared_from_this();
    // The incarnation of the folder the summary was read from, before anything can replace it.
    const quint32 uidValidity = heldUIDValidity(message.folderRawPath);
    actionBegan();
    const auto ended = qScopeGuard([keep] { keep->actionEnded(); });
    // Behind the server actions asked before, so the reader sees what they left on the server.
    AsyncLock::Hold turn = co_await m_actionQueue->acquire();
    QByteArray raw;
    std::exception_ptr failure;
    try {
        raw = co_await fetchOnce(message, uidValidity, false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const Account *account = m_store.account(m_accountID);
        const bool renew = account && account->auth == AuthKind::oauth2 && isTokenProblem(failure);
        if (!renew && !IMAPClient::isDropped(failure))
            std::rethrow_exception(failure);
        dropAction();
        raw = co_await fetchOnce(message, uidValidity, renew);
    }

    QElapsedTimer parsing;
    parsing.start();
    Download download;
    download.body = co_await parse(raw, message.id);
    // The account may have gone while the body was on its way, and a pass that found the folder
    // recreated meanwhile may hold another message under this id now: the files the parse wrote go,
    // behind the removal queued when they went. A message only gone from the table is the caller's to
    // judge: a move to another account took it out before asking for its bytes.
    if (!m_store.account(m_accountID) || heldUIDValidity(message.folderRawPath) != uidValidity) {
        m_store.persistence().removeDownloads({message.id});
        throw MailError::server(u"The message is no longer on the server."_qs);
    }
    SyncTiming::note(u"  open: parsed"_qs, parsing);
    download.preview = MessagePreview::of(download.body.text.value_or(QString()));
    download.raw = std::move(raw);
    co_return download;
}

// ---- prefetch ----------------------------------------------------------------------------------

void SyncEngine::prefetch(QStringList ids)
{
    if (ids.isEmpty() || m_engineStop->stopped())
        return;
    if (m_prefetching) {
        // The newest request is served first; an id asked for again moves forward.
        QStringList next = ids;
        for (const QString &id : std::as_const(m_prefetchNext))
            if (!ids.contains(id))
                next.append(id);
        m_prefetchNext = std::move(next);
        return;
    }
    m_prefetching = true;
    prefetchRun(shared_from_this(), std::move(ids));
}

QCoro::Task<void> SyncEngine::prefetchRun(std::shared_ptr<SyncEngine> engine, QStringList ids)
{
    QElapsedTimer started;
    started.start();
    auto count = std::make_shared<int>(0);
    try {
        co_await engine->prefetchBodies(ids, count);
    } catch (...) {
        // Background work: the bodies are offered again by a later pass or open.
    }
    SyncTiming::note(u"prefetched %1 bodies"_qs.arg(*count), started);

    engine->m_prefetching = false;
    QStringList next = std::exchange(engine->m_prefetchNext, {});
    if (!next.isEmpty() && !engine->m_engineStop->stopped()) {
        engine->prefetch(std::move(next));
        co_return;
    }
    if (std::shared_ptr<IMAPClient> client = std::exchange(engine->m_prefetchClient, nullptr))
        closeAll({client}, engine->m_closing);
}

QCoro::Task<void> SyncEngine::prefetchBodies(QStringList ids, std::shared_ptr<int> count)
{
    QStringList folderOrder;
    QHash<QString, QList<MessageSummary>> groups;
    // Each folder's incarnation as the summaries were read.
    QHash<QString, quint32> validity;
    for (const QString &id : std::as_const(ids)) {
        const auto found = m_store.messages().constFind(id);
        if (found == m_store.messages().cend() || found->uid == 0 || m_store.bodies().contains(id) ||
            m_store.messageBodies().loading().contains(id) || m_store.persistence().hasBody(id) ||
            found->size >= prefetchSizeLimit)
            continue;
        if (!groups.contains(found->folderRawPath)) {
            folderOrder.append(found->folderRawPath);
            validity.insert(found->folderRawPath, heldUIDValidity(found->folderRawPath));
        }
        groups[found->folderRawPath].append(*found);
    }

    for (const QString &folder : std::as_const(folderOrder)) {
        const QList<MessageSummary> candidates = groups.value(folder);
        for (qsizetype at = 0; at < candidates.size(); at += prefetchSlice) {
            // The user and the sync may have fetched some of these meanwhile.
            QList<MessageSummary> slice;
            for (const MessageSummary &m : candidates.mid(at, prefetchSlice))
                if (!m_store.bodies().contains(m.id) && !m_store.messageBodies().loading().contains(m.id))
                    slice.append(m);
            if (slice.isEmpty())
                continue;
            checkStopped();
            for (const MessageSummary &m : std::as_const(slice)) {
                QSet<QString> loading = m_store.messageBodies().loading();
                loading.insert(m.id);
                m_store.messageBodies().setLoading(std::move(loading));
            }
            std::exception_ptr failure;
            try {
                co_await prefetchSliceOf(folder, validity.value(folder), slice, count);
            } catch (...) {
                failure = std::current_exception();
            }
            QSet<QString> loading = m_store.messageBodies().loading();
            for (const MessageSummary &m : std::as_const(slice))
                loading.remove(m.id);
            m_store.messageBodies().setLoading(std::move(loading));
            if (failure)
                std::rethrow_exception(failure);
        }
    }
}

QCoro::Task<void> SyncEngine::prefetchSliceOf(QString folder, quint32 uidValidity, QList<MessageSummary> slice,
                                             std::shared_ptr<int> count)
{
    if (!m_prefetchClient) {
        std::shared_ptr<IMAPClient> made = co_await makeClient(false);
        m_prefetchClient = made;
        checkStopped();
    }
    std::shared_ptr<IMAPClient> client = m_prefetchClient;
    co_await client->ensureConnected();
    checkStopped();
    co_await client->select(folder, false, false);
    checkStopped();
    // A recreated folder: these UIDs name other messages now; the next pass reads it again.
    if (uidValidity != 0 && client->selectedUIDValidity() != uidValidity)
        co_return;
    QList<quint32> uids;
    for (const MessageSummary &m : std::as_const(slice))
        uids.append(m.uid);
    const QHash<quint32, QByteArray> answer = co_await client->fetchFull(uids);
    checkStopped();

    for (const MessageSummary &m : std::as_const(slice)) {
        const auto bytes = answer.constFind(m.uid);
        if (bytes == answer.cend())
            continue;
        MessageBody parsed = co_await parse(*bytes, m.id);
        // The account or the message may have gone while the body was on its way: the files the parse
        // wrote go too, behind the removal their end queued.
        const bool accountGone = !m_store.account(m_accountID);
        if (accountGone || !m_store.messages().contains(m.id)) {
            m_store.persistence().removeDownloads({m.id});
            if (accountGone)
                throw MailError::cancelled();
            continue;
        }
        // A UID reused after a UIDVALIDITY change must not inherit the old message's content.
        if (heldUIDValidity(folder) != uidValidity)
            continue;
        m_store.messageBodies().storePrefetched(parsed, *bytes, m.id,
                                                MessagePreview::of(parsed.text.value_or(QString())));
        ++*count;
        checkStopped();
    }
}
