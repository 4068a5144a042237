#include "IMAPClient.h"

#include "MailError.h"

#include <algorithm>

QString IMAPClient::uidSet(QList<quint32> uids)
{
    const QStringList sets = uidSets(std::move(uids), std::numeric_limits<qsizetype>::max());
    return sets.isEmpty() ? QString() : sets.first();
}

QStringList IMAPClient::uidSets(QList<quint32> uids, qsizetype maxOctets)
{
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    QStringList sets;
    QString current;
    qsizetype i = 0;
    while (i < uids.size()) {
        qsizetype j = i;
        while (j + 1 < uids.size() && uids[j + 1] == uids[j] + 1)
            ++j;
        const QString piece = j == i ? QString::number(uids[i]) : QString::number(uids[i]) + u':' + QString::number(uids[j]);
        if (!current.isEmpty() && current.size() + 1 + piece.size() > maxOctets) {
            sets.append(current);
            current.clear();
        }
        if (!current.isEmpty())
            current += u',';
        current += piece;
        i = j + 1;
    }
    if (!current.isEmpty())
        sets.append(current);
    return sets;
}

// Without UIDPLUS only a plain EXPUNGE exists, which also removes messages flagged \Deleted by
// someone else. When any other message carries \Deleted, ours stay flagged instead (the sync
// hides them); otherwise the EXPUNGE removes exactly what we flagged.
namespace {

// RFC 4315 uid-set: "a:b" ranges (either order) and single UIDs, comma-separated; at most `limit`
// UIDs, so a hostile range cannot make us count to four billion.
std::optional<QList<quint32>> expandUIDSet(QStringView text, qsizetype limit)
{
    QList<quint32> out;
    for (const QStringView piece : text.split(u',')) {
        const qsizetype colon = piece.indexOf(u':');
        const std::optional<quint32> first = parseUInt32(colon < 0 ? piece : piece.left(colon));
        const std::optional<quint32> last = colon < 0 ? first : parseUInt32(piece.mid(colon + 1));
        if (!first || !last || *first == 0 || *last == 0)
            return std::nullopt;
        const quint32 low = std::min(*first, *last);
        const quint32 high = std::max(*first, *last);
        if (qint64(high - low) + 1 > limit - out.size())
            return std::nullopt;
        for (quint64 uid = low; uid <= high; ++uid)
            out.append(quint32(uid));
    }
    return out;
}

} // namespace

std::optional<IMAPClient::CopiedUIDs> IMAPClient::copiedUIDs(const QString &codeText, qsizetype sent)
{
    const QStringList pieces = codeText.split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() != 3)
        return std::nullopt;
    const std::optional<quint32> validity = parseUInt32(pieces[0]);
    const std::optional<QList<quint32>> from = expandUIDSet(pieces[1], sent);
    const std::optional<QList<quint32>> to = expandUIDSet(pieces[2], sent);
    if (!validity || *validity == 0 || !from || !to || from->size() != to->size())
        return std::nullopt;
    return CopiedUIDs{*validity, *to};
}

QCoro::Task<std::optional<IMAPClient::CopiedUIDs>> IMAPClient::move(QList<quint32> uids, QString destination)
{
    if (uids.isEmpty())
        co_return std::nullopt;
    const QList<CommandPart> target = mailboxArgument(destination);
    const QStringList sets = uidSets(uids);
    const bool moving = capabilities_.contains(u"MOVE"_qs);
    // MOVE names the new UIDs in an untagged OK before its expunges (RFC 6851 section 4.3), COPY in
    // its tagged OK; every set must name its own.
    std::optional<CopiedUIDs> copied = CopiedUIDs{};
    for (const QString &set : sets) {
        QList<CommandPart> parts{CommandPart::text((moving ? u"UID MOVE "_qs : u"UID COPY "_qs) + set + u' ')};
        parts += target;
        const RunResult result = co_await run(parts);
        QList<IMAPResponse> answers = result.untagged;
        answers.append(result.tagged);
        std::optional<CopiedUIDs> named;
        for (const IMAPResponse &r : std::as_const(answers)) {
            const auto code = r.code();
            if (r.kind() == u"OK"_qs && code && code->first == u"COPYUID"_qs)
                named = copiedUIDs(code->second, uids.size());
        }
        if (!copied || !named || (copied->uidValidity != 0 && copied->uidValidity != named->uidValidity))
            copied.reset();
        else
            *copied = CopiedUIDs{named->uidValidity, copied->uids + named->uids};
    }
    if (!moving)
        co_await flagAndExpunge(uids, sets);
    co_return copied;
}

QCoro::Task<void> IMAPClient::deleteForever(QList<quint32> uids)
{
    if (uids.isEmpty())
        co_return;
    co_await flagAndExpunge(uids, uidSets(uids));
}

QCoro::Task<bool> IMAPClient::otherMessagesDeleted(QList<quint32> ours)
{
    const QSet<quint32> mine(ours.begin(), ours.end());
    const QList<quint32> deleted = co_await searchUIDs(u"DELETED"_qs);
    for (const quint32 uid : deleted) {
        if (!mine.contains(uid))
            co_return true;
    }
    co_return false;
}

// The search runs after our STORE: its answer then reflects what other sessions flagged up to
// that point (a server may defer showing their changes until a command completes).
QCoro::Task<void> IMAPClient::flagAndExpunge(QList<quint32> uids, QStringList sets)
{
    for (const QString &set : sets)
        co_await run(u"UID STORE "_qs + set + u" +FLAGS.SILENT (\\Deleted)"_qs);
    if (capabilities_.contains(u"UIDPLUS"_qs)) {
        for (const QString &set : sets)
            co_await run(u"UID EXPUNGE "_qs + set);
    } else {
        const bool othersFlagged = co_await otherMessagesDeleted(uids);
        if (!othersFlagged)
            co_await run(u"EXPUNGE"_qs);
    }
}

QCoro::Task<void> IMAPClient::store(QList<quint32> uids, QStringList flags, bool add)
{
    if (uids.isEmpty())
        co_return;
    for (const QString &flag : std::as_const(flags)) {
        // Flags are atoms (RFC 3501 flag-keyword); anything that could end the list or the line is refused.
        for (const QChar ch : flag) {
            if (ch.unicode() <= 0x20 || ch.unicode() >= 0x7f || ch == u'(' || ch == u')' || ch == u'"')
                throw MailError::server(u"The flag “%1” can't be sent to the server."_qs.arg(flag));
        }
    }
    const QString change = (add ? u"+FLAGS.SILENT ("_qs : u"-FLAGS.SILENT ("_qs) + flags.join(u' ') + u')';
    for (const QString &set : uidSets(uids))
        co_await run(u"UID STORE "_qs + set + u' ' + change);
}

QCoro::Task<std::optional<quint32>> IMAPClient::append(QString mailbox, QByteArray message, QStringList flags)
{
    for (const QString &flag : std::as_const(flags)) {
        for (const QChar ch : flag) {
            if (ch.unicode() <= 0x20 || ch.unicode() >= 0x7f || ch == u'(' || ch == u')' || ch == u'"')
                throw MailError::server(u"The flag “%1” can't be sent to the server."_qs.arg(flag));
        }
    }
    QList<CommandPart> parts{CommandPart::text(u"APPEND "_qs)};
    parts += mailboxArgument(mailbox);
    const QString flagText = u" ("_qs + flags.join(u' ') + u") "_qs;
    if (parts.last().kind == CommandPart::Kind::text)
        parts.last().textValue += flagText;
    else
        parts.append(CommandPart::text(flagText));
    parts.append(CommandPart::literal(std::move(message)));
    const auto result = co_await run(parts);
    const auto code = result.tagged.code();
    if (!code || code->first != u"APPENDUID"_qs)
        co_return std::nullopt;
    const QStringList pieces = code->second.split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        co_return std::nullopt;
    co_return parseUInt32(pieces[1]);
}
