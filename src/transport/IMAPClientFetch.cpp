/*
 * Builds and runs the read-side IMAP commands: summary fetches by sequence range or by UID, flag
 * refreshes, whole-message downloads and UID searches. Each one sends its command through run()
 * and keeps only the untagged FETCH or SEARCH answers that matter to it. The list of summary items
 * comes from summaryItems(), which adds a text preview and Gmail's label and thread items when
 * they apply. UID lists are split with uidSets(), so no command line grows past the server's
 * limit. fetchFull with a folder relies on the selection state that select() and absorbSelect()
 * keep, and selects in the same round trip as the fetch when it can.
 */
#include "IMAPClient.h"

#include "MailError.h"

#include <QSet>

namespace {

// The header names asked for in every summary, joined with spaces into one HEADER.FIELDS list.
const QStringList summaryHeaderFields{
    u"FROM"_qs, u"TO"_qs, u"CC"_qs, u"REPLY-TO"_qs, u"SUBJECT"_qs, u"DATE"_qs, u"MESSAGE-ID"_qs,
    u"REFERENCES"_qs, u"IN-REPLY-TO"_qs, u"LIST-UNSUBSCRIBE"_qs, u"LIST-UNSUBSCRIBE-POST"_qs, u"LIST-ID"_qs,
    u"PRECEDENCE"_qs, u"CONTENT-TYPE"_qs, u"CONTENT-TRANSFER-ENCODING"_qs, u"X-CAMPAIGN"_qs,
    u"X-MAILCHIMP-CAMPAIGN"_qs, u"FEEDBACK-ID"_qs, u"AUTO-SUBMITTED"_qs, u"X-PRIORITY"_qs, u"IMPORTANCE"_qs,
};

// Keeps only the untagged FETCH answers, in the order they arrived; EXISTS, FLAGS and other
// untagged replies are skipped.
QList<FetchItem> fetchItems(const QList<IMAPResponse> &untagged)
{
    QList<FetchItem> items;
    for (const auto &r : untagged) {
        if (r.kind() == u"FETCH"_qs)
            items.append(FetchItem(r));
    }
    return items;
}

} // namespace

QString IMAPClient::summaryItems(int previewBytes) const
{
    // The PEEK forms fetch headers and text without the server setting \Seen on the message.
    QString items = u"(UID FLAGS INTERNALDATE RFC822.SIZE BODYSTRUCTURE BODY.PEEK[HEADER.FIELDS ("_qs
        + summaryHeaderFields.join(u' ') + u")]"_qs;
    // <0.n> asks for only the first n octets of the body text; with previewBytes at 0 or below, no
    // text is fetched at all.
    if (previewBytes > 0)
        items += u" BODY.PEEK[TEXT]<0.%1>"_qs.arg(previewBytes);
    if (isGmail())
        items += u" X-GM-LABELS X-GM-THRID"_qs;
    items += u')';
    return items;
}

QCoro::Task<QList<FetchItem>> IMAPClient::fetchLatest(qint64 count, int previewBytes)
{
    // With nothing selected, or an empty mailbox, no command is sent.
    if (selectedExists_ < 1)
        co_return {};
    // With 120 messages and count 50, first is 71, so "FETCH 71:*" covers the last 50; a count
    // larger than the mailbox clamps first to 1.
    const qint64 first = std::max<qint64>(1, selectedExists_ - count + 1);
    const auto result = co_await run(u"FETCH %1:* "_qs.arg(first) + summaryItems(previewBytes));
    co_return fetchItems(result.untagged);
}

QCoro::Task<QList<FetchItem>> IMAPClient::fetchSince(quint32 uid, int previewBytes)
{
    const auto result = co_await run(u"UID FETCH %1:* "_qs.arg(uid) + summaryItems(previewBytes));
    QList<FetchItem> items;
    // An answer without a UID reads as 0, so it is kept only when uid is 0.
    for (auto &item : fetchItems(result.untagged)) {
        // "n:*" always names the last message, even when every UID is below n (RFC 3501, 6.4.8).
        if (item.uid().value_or(0) >= uid)
            items.append(std::move(item));
    }
    co_return items;
}

QCoro::Task<QList<FetchItem>> IMAPClient::fetchUIDs(QList<quint32> uids, int previewBytes)
{
    QList<FetchItem> items;
    // The lambda captures items by reference; this holds because the streaming overload is awaited
    // here before items is returned.
    std::function<void(FetchItem)> gather = [&items](FetchItem item) { items.append(std::move(item)); };
    co_await fetchUIDs(std::move(uids), previewBytes, gather);
    co_return items;
}

QCoro::Task<void> IMAPClient::fetchUIDs(QList<quint32> uids, int previewBytes, std::function<void(FetchItem)> onItem)
{
    if (uids.isEmpty())
        co_return;
    const QSet<quint32> asked(uids.begin(), uids.end());
    // handOn refers to asked and onItem, which live in this coroutine frame across every run()
    // below. FETCH answers for UIDs that were not asked for, such as unsolicited flag updates, are
    // not passed on.
    std::function<void(const IMAPResponse &)> handOn = [&asked, &onItem](const IMAPResponse &response) {
        if (response.kind() != u"FETCH"_qs)
            return;
        FetchItem item(response);
        const auto uid = item.uid();
        if (uid && asked.contains(*uid))
            onItem(std::move(item));
    };
    // Each set is a command of its own, so items arrive set by set, in the server's order within
    // each set.
    for (const QString &set : uidSets(uids)) {
        QList<CommandPart> parts{CommandPart::text(u"UID FETCH "_qs + set + u' ' + summaryItems(previewBytes))};
        co_await run(std::move(parts), std::nullopt, handOn);
    }
}

QCoro::Task<QList<IMAPClient::MessageFlags>> IMAPClient::fetchFlags(quint32 from, quint64 changedSince)
{
    // With CONDSTORE and a nonzero changedSince, the CHANGEDSINCE modifier limits the answer to
    // messages whose mod-sequence is above that value (RFC 7162).
    QString command = u"UID FETCH %1:* "_qs.arg(from) + (isGmail() ? u"(UID FLAGS X-GM-LABELS)"_qs : u"(UID FLAGS)"_qs);
    if (changedSince != 0 && capabilities_.contains(u"CONDSTORE"_qs))
        command += u" (CHANGEDSINCE %1)"_qs.arg(changedSince);
    const auto result = co_await run(command);
    QList<MessageFlags> out;
    for (const auto &response : result.untagged) {
        if (response.kind() != u"FETCH"_qs)
            continue;
        const FetchItem item(response);
        // A FETCH without a UID cannot be matched to a message and is left out.
        if (const auto uid = item.uid())
            out.append({*uid, item.flags(), item.gmailLabels(), response.malformed || !item.values.contains(u"FLAGS")});
    }
    co_return out;
}

std::optional<QByteArray> IMAPClient::pickMessage(const QList<IMAPResponse> &untagged, quint32 uid)
{
    for (const auto &item : fetchItems(untagged)) {
        const auto body = item.section(u"BODY[]"_qs);
        if (!body)
            continue;
        const auto itemUID = item.uid();
        // An item with no UID is still accepted, since the command named a single UID; the first
        // item that carries a body wins.
        if (!itemUID || *itemUID == uid)
            return body;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> IMAPClient::fetchFull(quint32 uid)
{
    const auto result = co_await run(u"UID FETCH %1 (UID BODY.PEEK[])"_qs.arg(uid));
    co_return pickMessage(result.untagged, uid);
}

QCoro::Task<std::optional<QByteArray>> IMAPClient::fetchFull(quint32 uid, QString folder)
{
    if (selected_ == folder)
        co_return co_await fetchFull(uid);
    if (needsLiteral(folder)) {
        // A literal cannot be pipelined; select and fetch one after the other.
        bool opened = false;
        try {
            co_await select(folder);
            opened = true;
        } catch (const MailError &e) {
            // Only a plain server refusal becomes the general "couldn't be opened" error below; a
            // drop or any other error keeps its own kind.
            if (e.kind != MailError::Kind::server || isDropped(e))
                throw;
        }
        if (!opened)
            throw MailError::server(u"The folder "_qs + folder + u" couldn't be opened."_qs);
        co_return co_await fetchFull(uid);
    }
    // A failed SELECT leaves no mailbox selected on the server, so the old selection is forgotten
    // before the pipeline, whatever its outcome.
    forgetSelection();
    QString selectCommand = u"SELECT "_qs + quoted(folder);
    if (capabilities_.contains(u"CONDSTORE"_qs))
        selectCommand += u" (CONDSTORE)"_qs;
    // Both commands go out in one round trip; the FETCH acts on the new folder only when the
    // SELECT before it succeeded.
    QStringList commands{selectCommand, u"UID FETCH %1 (UID BODY.PEEK[])"_qs.arg(uid)};
    const auto results = co_await pipeline(std::move(commands));
    // The FETCH result is read only once the SELECT is known to have succeeded.
    if (results.size() == 2 && results[0].ok) {
        absorbSelect(results[0].untagged);
        selected_ = folder;
        if (!results[1].ok)
            throw MailError::server(u"The message couldn't be downloaded."_qs);
        co_return pickMessage(results[1].untagged, uid);
    }
    throw MailError::server(u"The folder "_qs + folder + u" couldn't be opened."_qs);
}

QCoro::Task<QHash<quint32, QByteArray>> IMAPClient::fetchFull(QList<quint32> uids)
{
    QHash<quint32, QByteArray> out;
    if (uids.isEmpty())
        co_return out;
    for (const QString &set : uidSets(uids)) {
        // Items without a UID or a body are dropped; a repeated UID keeps the last body it was
        // given.
        const auto result = co_await run(u"UID FETCH "_qs + set + u" (UID BODY.PEEK[])"_qs);
        for (const auto &item : fetchItems(result.untagged)) {
            const auto uid = item.uid();
            const auto body = item.section(u"BODY[]"_qs);
            if (uid && body)
                out.insert(*uid, *body);
        }
    }
    co_return out;
}

MailError IMAPClient::damagedSearch()
{
    return MailError::protocolError(u"a search answer was damaged"_qs);
}

QCoro::Task<QList<quint32>> IMAPClient::searchUIDs(QString criteria)
{
    // Search keys are written by the caller; a line break would start a second command.
    if (criteria.contains(u'\r') || criteria.contains(u'\n') || criteria.contains(QChar(0)))
        throw MailError::server(u"The search contains a line break."_qs);
    const auto result = co_await run(u"UID SEARCH "_qs + criteria);
    QList<quint32> uids;
    for (const auto &r : result.untagged) {
        if (r.kind() != u"SEARCH"_qs)
            continue;
        // Read past a fault, the list may have lost UIDs: callers take it as the whole truth.
        if (r.malformed)
            throw damagedSearch();
        // The loop starts after the first token, the SEARCH keyword; tokens that are not numbers,
        // or fall outside 0 to 2^32-1, are skipped.
        for (qsizetype i = 1; i < r.tokens.size(); ++i) {
            const auto n = r.tokens[i].toInt();
            if (n && *n >= 0 && *n <= 0xffffffffLL)
                uids.append(quint32(*n));
        }
    }
    co_return uids;
}
