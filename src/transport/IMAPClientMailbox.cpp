/*
 * Lists folders, selects a mailbox and gathers STATUS counters for many folders over the client's
 * one IMAP connection. listFolders merges plain LIST, special-use and XLIST answers into one entry
 * per raw name. select and forgetSelection keep the cached counters of the selected mailbox
 * (exists, UIDVALIDITY, UIDNEXT, HIGHESTMODSEQ) in step with the server's last report, and
 * absorbSelect reads them from the untagged replies. statusAll writes its STATUS commands in one
 * batch through pipeline, which holds the command lock and sorts replies back by tag. Names that
 * need literals then go one by one through run.
 */
#include "IMAPClient.h"

#include "EventLoopYield.h"
#include "IMAPName.h"
#include "MailError.h"
#include "Timestamp.h"

#include <QElapsedTimer>
#include <cstdio>

namespace {

// Searches each response's kept first line, so a \Sent flag anywhere in that text counts. When any
// row already marks a sent folder, the XLIST round trip below is skipped.
bool containsSent(const QList<IMAPResponse> &responses)
{
    for (const auto &r : responses) {
        if (r.line.contains(u"\\Sent"_qs))
            return true;
    }
    return false;
}

// Timing lines for the sync pass, on standard error only when WRENFIELD_SYNC_TIMING is exactly "1".
void noteTiming(const char *label, const QElapsedTimer &since)
{
    // Read once per process, so a later change to the environment has no effect.
    static const bool on = qgetenv("WRENFIELD_SYNC_TIMING") == "1";
    if (on)
        std::fprintf(stderr, "sync %7.0f ms  %s\n", double(since.nsecsElapsed()) / 1e6, label);
}

} // namespace

QCoro::Task<QList<IMAPClient::ListedFolder>> IMAPClient::listFolders()
{
    // The copy outlives the client, so ensureAlive can tell after a suspension whether the client
    // was ended meanwhile.
    const auto life = alive;
    QList<IMAPResponse> responses;
    bool listed = false;
    if (capabilities_.contains(u"SPECIAL-USE"_qs)) {
        try {
            auto result = co_await run(u"LIST \"\" \"*\" RETURN (SPECIAL-USE)"_qs);
            responses = std::move(result.untagged);
            listed = true;
        } catch (...) {
            ensureAlive(life);
        }
    }
    if (!listed) {
        auto result = co_await run(u"LIST \"\" \"*\""_qs);
        responses = std::move(result.untagged);
    }

    if (capabilities_.contains(u"XLIST"_qs) && !containsSent(responses)) {
        try {
            auto xlist = co_await run(u"XLIST \"\" \"*\""_qs);
            for (auto &r : xlist.untagged) {
                if (r.tokens.isEmpty())
                    continue;
                // Renamed to LIST so XLIST rows share the parsing below. A name already listed
                // only gains these flags through the index merge.
                r.tokens[0] = IMAPValue::atom(u"LIST"_qs);
                responses.append(std::move(r));
            }
        } catch (...) {
            ensureAlive(life);
        }
    }

    QList<ListedFolder> folders;
    QHash<QString, qsizetype> index;
    for (const auto &r : std::as_const(responses)) {
        const QString kind = r.kind();
        // A usable row is LIST, flag list, delimiter, name: "* LIST (\HasNoChildren) "/" INBOX"
        // gives those 4 tokens after the tag, and shorter rows are skipped.
        if ((kind != u"LIST"_qs && kind != u"XLIST"_qs) || r.tokens.size() < 4)
            continue;
        QSet<QString> flags;
        for (const auto &e : r.tokens[1].elements()) {
            if (const auto t = e.text())
                flags.insert(t->toLower());
        }
        // A delimiter token with no text becomes an empty string.
        const QString delimiter = r.tokens[2].text().value_or(QString());
        const auto raw = r.tokens[3].text();
        if (!raw)
            continue;
        // index maps a raw name to its position in folders. A second row for the same name adds
        // its lower-cased flags to the first entry instead of creating a folder.
        if (const auto it = index.constFind(*raw); it != index.constEnd()) {
            folders[*it].flags.unite(flags);
            continue;
        }
        index.insert(*raw, folders.size());
        // With UTF8=ACCEPT enabled, names arrive as UTF-8 and are shown as they are. Otherwise the
        // display name is decoded from modified UTF-7, while the raw form is kept for commands.
        folders.append({*raw, utf8Enabled_ ? *raw : IMAPName::decode(*raw), delimiter, flags});
    }
    co_return folders;
}

void IMAPClient::absorbSelect(const QList<IMAPResponse> &responses)
{
    for (const auto &r : responses) {
        if (r.kind() == u"EXISTS"_qs && !r.tokens.isEmpty()) {
            // "* 0 EXISTS" still parses and stores 0; only a first token that is not a number is
            // ignored.
            if (const auto n = r.tokens.first().toInt())
                selectedExists_ = *n;
        }
        const auto code = r.code();
        if (!code)
            continue;
        // Only the first word of the code's argument is read. A value that does not parse stores
        // 0, as do counters the server never reports, since forgetSelection zeroed them first.
        const QString word = code->second.section(u' ', 0, 0, QString::SectionSkipEmpty);
        if (code->first == u"UIDVALIDITY"_qs)
            selectedUIDValidity_ = parseUInt32(word).value_or(0);
        else if (code->first == u"UIDNEXT"_qs)
            selectedUIDNext = parseUInt32(word).value_or(0);
        else if (code->first == u"HIGHESTMODSEQ"_qs)
            selectedModSeq = parseUInt64(word).value_or(0);
    }
}

// Zeroes every counter and clears the name, so the next select always goes to the server.
void IMAPClient::forgetSelection()
{
    selectedExists_ = 0;
    selectedUIDValidity_ = 0;
    selectedUIDNext = 0;
    selectedModSeq = 0;
    selected_.reset();
}

QCoro::Task<IMAPClient::Selection> IMAPClient::select(QString name, bool readOnly, bool fresh)
{
    // The cache is reused only for a read-write selection of the same name with fresh unset.
    // EXAMINE never sets selected_, so read-only calls always send a command.
    if (selected_ == name && !readOnly && !fresh)
        co_return Selection{selectedExists_, selectedUIDValidity_, selectedUIDNext, selectedModSeq};
    // Cleared before sending, so a failed SELECT leaves neither stale counters nor a selected
    // name.
    forgetSelection();
    QList<CommandPart> parts{CommandPart::text(readOnly ? u"EXAMINE "_qs : u"SELECT "_qs)};
    parts += mailboxArgument(name);
    // Asking for CONDSTORE makes the server report HIGHESTMODSEQ in the untagged replies.
    if (capabilities_.contains(u"CONDSTORE"_qs))
        parts.append(CommandPart::text(u" (CONDSTORE)"_qs));
    const auto result = co_await run(parts);
    absorbSelect(result.untagged);
    if (!readOnly)
        selected_ = name;
    co_return Selection{selectedExists_, selectedUIDValidity_, selectedUIDNext, selectedModSeq};
}

QCoro::Task<QList<IMAPClient::PipelineResult>> IMAPClient::pipeline(QStringList commands)
{
    const auto life = alive;
    // Pipelined commands cannot wait for a continuation; callers send values that need literals
    // through run() instead.
    QList<QByteArray> lines;
    for (const QString &command : std::as_const(commands))
        lines.append(wireText(command));
    // The lock is held for the whole batch, so no other command's tag can interleave with these
    // replies.
    auto hold = co_await commandLock.acquire();
    ensureAlive(life);
    // With no connection this throws even for an empty command list; with a connection an empty
    // list returns at once.
    if (!conn)
        throw MailError::closed();
    if (commands.isEmpty())
        co_return {};
    // Kept locally, so reads stay on this connection even if conn is replaced while waiting.
    const auto c = conn;
    QStringList tags;
    QByteArray batch;
    for (const QByteArray &line : std::as_const(lines)) {
        tags.append(nextTag());
        // tags[i] pairs with commands[i]. All lines go out in a single write without waiting for
        // any answer.
        batch += tags.last().toUtf8() + ' ' + line + "\r\n";
    }
    co_await writeOrDrop(c, std::move(batch));

    QList<PipelineResult> results(commands.size());
    qsizetype current = 0;
    QElapsedTimer slice;
    slice.start();
    // The loop leaves only when the last command's tag is answered, or when a read throws.
    while (true) {
        IMAPResponse r = co_await readOrDrop(c);
        // Untagged "*" replies match no tag, so index is -1 for them.
        const qsizetype i = tags.indexOf(r.tag);
        if (i >= 0) {
            const auto status = r.tokens.isEmpty() ? std::nullopt : r.tokens.first().text();
            results[i].ok = status && status->toUpper() == u"OK"_qs;
            // Untagged data after command i's tagged reply is filed under command i+1. With three
            // commands, lines between the first and second tagged replies go to results[1].
            current = i + 1;
            if (current >= commands.size()) {
                lastUsed = Timestamp::now();
                co_return results;
            }
            continue;
        }
        noteUntagged(r, c);
        results[std::min(current, results.size() - 1)].untagged.append(std::move(r));
        // Long reply streams yield to the event loop every parseSliceMilliseconds. ensureAlive
        // then checks that the client was not ended during the yield.
        if (slice.elapsed() > parseSliceMilliseconds) {
            co_await EventLoopYield();
            ensureAlive(life);
            slice.restart();
        }
    }
}

QCoro::Task<QHash<QString, IMAPClient::FolderStatus>> IMAPClient::statusAll(QStringList names, bool unselectFirst)
{
    QElapsedTimer start;
    start.start();
    const QString items = capabilities_.contains(u"CONDSTORE"_qs)
        ? u" (MESSAGES UIDNEXT UIDVALIDITY HIGHESTMODSEQ)"_qs
        : u" (MESSAGES UIDNEXT UIDVALIDITY)"_qs;
    QHash<QString, FolderStatus> out;
    QStringList commands;
    // The selected mailbox's STATUS comes from the session's own view, which Dovecot does not
    // refresh (RFC 3501 6.3.10); UNSELECT (RFC 3691) leaves it without the expunge of CLOSE, in the
    // same round trip, so every answer is current and no folder has to be selected to check it.
    const bool unselect = unselectFirst && selected_ && capabilities_.contains(u"UNSELECT"_qs);
    if (unselect)
        commands.append(u"UNSELECT"_qs);
    // firstStatus is 1 when UNSELECT leads the batch, else 0, so results[i] answers piped[i -
    // firstStatus]. With UNSELECT and names a, b, results[2] is b's STATUS.
    const qsizetype firstStatus = commands.size();
    QStringList piped;
    QStringList single;
    for (const QString &name : std::as_const(names)) {
        // These names go to single and are sent one at a time after the batch.
        if (needsLiteral(name)) {
            single.append(name);
        } else {
            piped.append(name);
            commands.append(u"STATUS "_qs + quoted(name) + items);
        }
    }
    try {
        const auto results = co_await pipeline(commands);
        // The cached selection is forgotten only when the server accepted UNSELECT.
        if (unselect && !results.isEmpty() && results.first().ok)
            forgetSelection();
        for (qsizetype i = firstStatus; i < results.size(); ++i) {
            // A refused folder is simply left out of the map; the other folders still count.
            if (!results[i].ok)
                continue;
            for (const auto &r : results[i].untagged) {
                if (r.kind() != u"STATUS"_qs)
                    continue;
                if (const auto status = statusFromTokens(r.tokens))
                    out.insert(piped[i - firstStatus], *status);
                // Only the first STATUS line of each command is read, even if it fails to parse.
                break;
            }
        }
        // Names that must travel as literals cannot be pipelined behind a synchronising literal.
        for (const QString &name : std::as_const(single)) {
            QList<CommandPart> parts{CommandPart::text(u"STATUS "_qs)};
            parts += mailboxArgument(name);
            parts.append(CommandPart::text(items));
            try {
                const auto result = co_await run(parts);
                for (const auto &r : result.untagged) {
                    if (r.kind() != u"STATUS"_qs)
                        continue;
                    if (const auto status = statusFromTokens(r.tokens))
                        out.insert(name, *status);
                    break;
                }
            } catch (const MailError &e) {
                // A tagged NO refuses this folder only (its words may still read like a drop, "name
                // too long"); a BYE or a lost connection ends the call.
                if (e.kind != MailError::Kind::server || e.endedSession)
                    throw;
            }
        }
    } catch (...) {
        // The timing line is written on the failure path too, before rethrowing.
        noteTiming("  STATUS round trip (on the connection)", start);
        throw;
    }
    noteTiming("  STATUS round trip (on the connection)", start);
    co_return out;
}
