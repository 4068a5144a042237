/*
 * Checks the IMAP engine against ScriptedPeer scripts, which compare every line the client writes
 * and feed it canned answers. engine() takes one table row, builds a client that is either already
 * signed in with the row's capabilities or has to connect itself, and runs the named coroutine
 * from operations(). It then checks that the peer saw each scripted line, that the returned text
 * or the kind and text of the exception match, and whether the connection stayed open. The other
 * tests cover splitting UID sets, one connect attempt shared by two callers, sign-in going ahead
 * of other callers' commands, disconnect during IDLE, FIFO order of the operation lock, and
 * yielding to timers while a large buffered FETCH is parsed.
 */
#include "IMAPClient.h"
#include "MailError.h"
#include "ScriptedPeer.h"
#include "TestSupport.h"

#include <QTest>
#include <QTimer>
#include <qcoro/qcorotimer.h>

#include <functional>
#include <memory>
#include <optional>

using Op = std::function<QCoro::Task<QString>(IMAPClient &)>;

namespace {

// Reduces responses to their kinds joined by commas, so an EXISTS and a RECENT give
// "EXISTS,RECENT", and no responses give an empty string.
QString joined(const QList<IMAPResponse> &responses)
{
    QStringList kinds;
    for (const auto &r : responses)
        kinds.append(r.kind());
    return kinds.join(u',');
}

// Renders an APPENDUID result: the UID, or "none" when the server gave none, as with [APPENDUID
// 38505] that has no UID or an OK with no code at all.
QString optionalUID(const std::optional<quint32> &uid)
{
    return uid ? QString::number(*uid) : u"none"_qs;
}

// Each entry takes the client and returns the text compared with the expected column. Exceptions
// an entry does not catch reach engine(), which formats them with kindAndText. The map is a
// function-local static, built on first use.
const QHash<QString, Op> &operations()
{
    static const QHash<QString, Op> ops{
        {u"noop"_qs, [](IMAPClient &c) -> QCoro::Task<QString> { co_return joined(co_await c.noop()); }},
        {u"logout"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> { co_return joined((co_await c.run(u"LOGOUT"_qs)).untagged); }},
        {u"append"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             const QStringList none;
             // An empty flag list gives "()" in the APPEND line, as the scripts expect.
             co_return optionalUID(co_await c.append(u"INBOX"_qs, "hello", none));
         }},
        {u"appendFlags"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             const QStringList flags{u"\\Seen"_qs, u"\\Draft"_qs};
             // The name has a quote and a backslash, and both must be backslash-escaped inside the
             // quoted name.
             co_return optionalUID(co_await c.append(u"Dr\"af\\ts"_qs, "hello", flags));
         }},
        {u"continuation"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             // X is not a mechanism the client handles itself. The operation only shows how run
             // answers continuations, and lastChallenge keeps the text of the last "+" even when
             // the command fails.
             QList<CommandPart> parts{CommandPart::text(u"AUTHENTICATE X"_qs)};
             std::exception_ptr error;
             try {
                 co_await c.run(parts, u"abc"_qs);
             } catch (...) {
                 error = std::current_exception();
             }
             co_return kindAndText(error) + u" / "_qs + c.lastChallenge().value_or(u"-"_qs);
         }},
        {u"statusAllLiterals"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             // Both names are non-ASCII, so without UTF8=ACCEPT each goes as a literal. The output
             // is sorted because the map's order need not follow the order asked.
             const QStringList names{u"Ä"_qs, u"Ö"_qs};
             const auto found = co_await c.statusAll(names);
             QStringList out;
             for (auto it = found.begin(); it != found.end(); ++it)
                 out.append(it.key() + u':' + QString::number(it->exists));
             out.sort();
             co_return out.join(u' ');
         }},
        {u"lineBreakInText"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             // This and the next three entries each put CR, LF or NUL into some line. Their rows
             // have empty scripts, so any byte the client wrote would show up as a peer failure.
             co_return joined((co_await c.run(u"NOOP\r\nDELETE INBOX"_qs)).untagged);
         }},
        {u"lineBreakAfterLiteral"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             const QList<CommandPart> parts{CommandPart::text(u"LOGIN "_qs), CommandPart::literal("u"),
                                            CommandPart::text(u" \"p\nDELETE INBOX\""_qs)};
             co_return joined((co_await c.run(parts)).untagged);
         }},
        {u"lineBreakPipelined"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             // Only the second command holds a CR. The whole pipeline is refused, so not even the
             // first NOOP is written.
             const QStringList commands{u"NOOP"_qs, u"SELECT \"a\rb\""_qs};
             const auto results = co_await c.pipeline(commands);
             co_return QString::number(results.size());
         }},
        {u"nulInContinuation"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             const QList<CommandPart> parts{CommandPart::text(u"AUTHENTICATE PLAIN"_qs)};
             // The NUL is in the continuation response rather than in the command text, and that
             // must be refused too.
             co_return joined((co_await c.run(parts, u"abc"_qs + QChar(0) + u"def"_qs)).untagged);
         }},
        {u"fetchFull5"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             const auto body = co_await c.fetchFull(5);
             co_return body ? QString::fromUtf8(*body) : u"none"_qs;
         }},
        {u"fetchFull42"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             // The row's server answers with UID 41, so fetchFull for 42 returns nothing rather
             // than another message's body.
             const auto body = co_await c.fetchFull(42);
             co_return body ? QString::fromUtf8(*body) : u"none"_qs;
         }},
        {u"fetchFullIn"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             // Archive is not selected, so the client sends SELECT and the FETCH in one write and
             // is left with Archive selected.
             const auto body = co_await c.fetchFull(9, u"Archive"_qs);
             co_return (body ? QString::fromUtf8(*body) : u"none"_qs) + u" / "_qs + c.selected.value_or(u"-"_qs);
         }},
        {u"fetchFullInRefused"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             // INBOX is selected first. After Missing is refused, nothing may stay selected, not
             // even INBOX. The caller sees the folder error, not the BAD to the FETCH written with
             // it.
             co_await c.select(u"INBOX"_qs);
             std::exception_ptr error;
             try {
                 co_await c.fetchFull(9, u"Missing"_qs);
             } catch (...) {
                 error = std::current_exception();
             }
             co_return kindAndText(error) + u" / "_qs + c.selected.value_or(u"-"_qs);
         }},
        {u"fetchSince500"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             // In IMAP, UID 500:* always matches the highest UID even when it is below 500, so the
             // answer for UID 480 must be dropped and the count is 0.
             co_return QString::number((co_await c.fetchSince(500, 0)).size());
         }},
        {u"fetchLatest"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             co_await c.select(u"INBOX"_qs);
             // With 100 messages and 50 wanted, the sequence range is 51:*. The 2048 limits the
             // preview to BODY.PEEK[TEXT]<0.2048>.
             co_return QString::number((co_await c.fetchLatest(50, 2048)).size());
         }},
        {u"fetchLatestEmpty"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             // The row's empty script shows that no command is sent when the client knows of no
             // messages.
             co_return QString::number((co_await c.fetchLatest(50, 0)).size());
         }},
        {u"fetchUIDs"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             QStringList uids;
             // 7, 5, 6, 5 are sorted and deduplicated into the range 5:7. Answers whose UID was
             // not asked, or that carry no UID, are dropped, so UID 8 and the FLAGS-only item are
             // lost.
             const QList<quint32> asked{7, 5, 6, 5};
             const auto items = co_await c.fetchUIDs(asked, 0);
             for (const auto &item : items)
                 uids.append(QString::number(item.uid().value_or(0)));
             co_return uids.join(u',');
         }},
        {u"fetchFlags"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             QStringList out;
             // Asks for flags from UID 1 changed since modseq 9000. CHANGEDSINCE is only written
             // when CONDSTORE is among the capabilities.
             const auto flags = co_await c.fetchFlags(1, 9000);
             for (const auto &f : flags)
                 out.append(QString::number(f.uid) + u'=' + f.flags.join(u' '));
             co_return out.join(u';');
         }},
        {u"search"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             QStringList out;
             const auto uids = co_await c.searchUIDs(u"ALL"_qs);
             for (quint32 uid : uids)
                 out.append(QString::number(uid));
             co_return out.join(u',');
         }},
        {u"select"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             // The second SELECT of the INBOX that is already selected sends no command, so its
             // result must equal the first. A UIDNEXT that is not a number reads as 0.
             const auto s = co_await c.select(u"INBOX"_qs);
             const auto again = co_await c.select(u"INBOX"_qs);
             co_return u"%1 %2 %3 %4 %5"_qs.arg(s.exists).arg(s.uidValidity).arg(s.uidNext).arg(s.modSeq).arg(
                 again == s ? u"same"_qs : u"differs"_qs);
         }},
        {u"examine"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             // After EXAMINE, selected must be empty. The following SELECT is then really sent and
             // sets selected to INBOX.
             co_await c.select(u"INBOX"_qs, true);
             const bool none = !c.selected;
             co_await c.select(u"INBOX"_qs);
             co_return none && c.selected == u"INBOX"_qs ? u"ok"_qs : u"wrong"_qs;
         }},
        {u"selectRefused"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             std::exception_ptr error;
             try {
                 co_await c.select(u"Missing"_qs);
             } catch (...) {
                 error = std::current_exception();
             }
             // After a refused SELECT, the selected name, its UIDVALIDITY and its message count
             // must all be cleared.
             co_return kindAndText(error) + u" / "_qs + (c.selected ? *c.selected : u"-"_qs)
                 + u" %1 %2"_qs.arg(c.selectedUIDValidity()).arg(c.selectedExists());
         }},
        {u"selectOddNames"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             // The first name is quoted with escapes. The other two go as literals of 9 bytes
             // each: "Entwürfe" has 8 characters but its ü takes 2 UTF-8 bytes, and "bad\r\nname"
             // is 3+2+4 bytes. A CR LF may travel inside a literal, so this name is accepted and
             // becomes the selection.
             co_await c.select(u"a\"b\\c"_qs);
             co_await c.select(u"Entwürfe"_qs);
             co_await c.select(u"bad\r\nname"_qs);
             co_return c.selected.value_or(u"-"_qs) == u"bad\r\nname"_qs ? u"ok"_qs : u"wrong"_qs;
         }},
        {u"statusAll"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             // B is refused and is left out of the map. "Long (name)" comes back as a literal, so
             // the answer has to be matched by tokens rather than by splitting the line.
             const QStringList names{u"A"_qs, u"B"_qs, u"Long (name)"_qs};
             const auto map = co_await c.statusAll(names);
             QStringList out;
             for (const auto &name : names) {
                 if (map.contains(name))
                     out.append(name + u'=' + QString::number(map[name].exists) + u'/'
                                + QString::number(map[name].uidNext));
             }
             co_return out.join(u',');
         }},
        {u"statusAllEmpty"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             const QStringList none;
             // An empty list of names writes nothing and gives an empty map.
             co_return QString::number((co_await c.statusAll(none)).size());
         }},
        {u"pipeline"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             // BAD is not a command the client knows, and the server refuses it. Its result has ok
             // false, while the NOOPs keep their own untagged data.
             const QStringList commands{u"NOOP"_qs, u"BAD"_qs, u"NOOP"_qs};
             const auto results = co_await c.pipeline(commands);
             QStringList out;
             for (const auto &r : results)
                 out.append((r.ok ? u"ok:"_qs : u"no:"_qs) + joined(r.untagged));
             co_return out.join(u' ');
         }},
        {u"list"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             auto folders = co_await c.listFolders();
             // Sorted by raw name because the server's order is not fixed.
             std::sort(folders.begin(), folders.end(), [](auto &a, auto &b) { return a.raw < b.raw; });
             QStringList out;
             for (const auto &f : folders) {
                 QStringList flags(f.flags.begin(), f.flags.end());
                 flags.sort();
                 // One folder as raw name | decoded name | delimiter | flags sorted and
                 // lower-cased. A NIL delimiter gives an empty field.
                 out.append(f.raw + u'|' + f.name + u'|' + f.delimiter + u'|' + flags.join(u' '));
             }
             co_return out.join(u';');
         }},
        {u"move"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             const QList<quint32> uids{10, 11};
             // UIDs 10 and 11 collapse into the set 10:11.
             co_await c.move(uids, u"Archive"_qs);
             co_return u"moved"_qs;
         }},
        {u"delete"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             const QList<quint32> uids{3};
             co_await c.deleteForever(uids);
             co_return u"deleted"_qs;
         }},
        {u"store"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             const QList<quint32> uids{1, 2, 3, 5};
             const QStringList flags{u"\\Seen"_qs, u"\\Flagged"_qs};
             // false removes the flags, as -FLAGS.SILENT, and UIDs 1, 2, 3, 5 become the set
             // 1:3,5.
             co_await c.store(uids, flags, false);
             co_return u"stored"_qs;
         }},
        {u"idle"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             co_await c.select(u"INBOX"_qs);
             // Idles for at most 0.3 s. Afterwards nothing is selected, and selectedExists still
             // reports the count from the SELECT, not a later EXISTS.
             const bool woke = co_await c.idle(0.3);
             co_return u"%1 %2 %3"_qs.arg(woke ? u"woke"_qs : u"quiet"_qs).arg(c.selectedExists()).arg(
                 c.selected ? *c.selected : u"-"_qs);
         }},
        {u"connect"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             // Capability names come back upper-cased, so IMAP4rev1 reads IMAP4REV1, and they are
             // sorted for a stable comparison.
             co_await c.connect();
             QStringList caps(c.capabilities.begin(), c.capabilities.end());
             caps.sort();
             co_return caps.join(u' ');
         }},
        {u"keepAlive"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             // Only one NOOP is scripted. The call with a 90 s quiet time must send nothing, and
             // the call with 0.01 s, made 20 ms later, must send it.
             co_await c.keepAlive(90);
             co_await QCoro::sleepFor(std::chrono::milliseconds(20));
             co_await c.keepAlive(0.01);
             co_return u"kept"_qs;
         }},
        {u"probe"_qs,
         [](IMAPClient &c) -> QCoro::Task<QString> {
             // The first ensureConnected runs with the default timing and must send nothing. The
             // second runs 20 ms after probeAfter dropped to 0.01 s, and must probe with the
             // single scripted NOOP.
             co_await c.ensureConnected();
             IMAPClient::Timing timing = c.timing();
             timing.probeAfter = 0.01;
             c.setTiming(timing);
             co_await QCoro::sleepFor(std::chrono::milliseconds(20));
             co_await c.ensureConnected();
             co_return u"probed"_qs;
         }},
    };
    return ops;
}

} // namespace

class tst_IMAPEngine : public QObject {
    Q_OBJECT
private slots:
    void engine_data();
    void engine();
    void uidSetsStayShort();
    void twoConnectsShareOneAttempt();
    void signInComesFirst_data();
    void signInComesFirst();
    void disconnectDuringIdleSkipsLogout();
    void operationLockIsFifo();
    void largeBufferedFetchLetsTimersRun();
};

// Columns: the script (C:/S:/R:/X rows), the capabilities of an already open connection ("-" for a
// client that must connect itself), the credentials ("user secret [google|microsoft]"), the
// operation, what it returns or throws (kind: text), and whether the connection is still open.
void tst_IMAPEngine::engine_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("caps");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("connected");

    const QString user = u"user secret"_qs;

    // The engine.
    QTest::newRow("first tag is P0001") << QStringList{u"C: P0001 NOOP"_qs, u"S: P0001 OK done"_qs} << u""_qs << user
                                        << u"noop"_qs << u""_qs << true;
    // Without LITERAL+, the client writes the line ending in {5}, waits for "+", then sends the 5
    // bytes. APPENDUID 38505 3955 gives UID 3955.
    QTest::newRow("literal waits for the continuation")
        << QStringList{u"C: P0001 APPEND \"INBOX\" () {5}"_qs, u"S: + go ahead"_qs, u"C: hello"_qs,
                       u"S: P0001 OK [APPENDUID 38505 3955] done"_qs}
        << u""_qs << user << u"append"_qs << u"3955"_qs << true;
    // With LITERAL+, {5+} lets the bytes follow in the same write without waiting.
    QTest::newRow("LITERAL+ does not wait")
        << QStringList{u"C: P0001 APPEND \"INBOX\" () {5+}\\r\\nhello"_qs, u"S: P0001 OK done"_qs} << u"LITERAL+"_qs
        << user << u"append"_qs << u"none"_qs << true;
    // The mailbox name is escaped and the flags appear in parentheses before the literal.
    QTest::newRow("append flags and escaped name")
        << QStringList{u"C: P0001 APPEND \"Dr\\\"af\\\\ts\" (\\Seen \\Draft) {5+}\\r\\nhello"_qs,
                       u"S: P0001 OK [APPENDUID 38505] done"_qs}
        << u"LITERAL+"_qs << user << u"appendFlags"_qs << u"none"_qs << true;
    // An untagged EXISTS ahead of the "+" must not be taken for the continuation.
    QTest::newRow("untagged data before the continuation")
        << QStringList{u"C: P0001 APPEND \"INBOX\" () {5}"_qs, u"S: * 3 EXISTS"_qs, u"S: + go"_qs, u"C: hello"_qs,
                       u"S: P0001 OK done"_qs}
        << u""_qs << user << u"append"_qs << u"none"_qs << true;
    // A tagged NO in place of "+" ends the command. The 5 bytes are never sent, which the peer
    // would otherwise record as unasked bytes.
    QTest::newRow("tagged NO refuses the literal, no bytes sent")
        << QStringList{u"C: P0001 APPEND \"INBOX\" () {5}"_qs, u"S: P0001 NO Message too large"_qs} << u""_qs << user
        << u"append"_qs << u"server: Message too large"_qs << true;
    // Any tag other than the command's own, while a literal waits, is a protocol error that drops
    // the connection.
    QTest::newRow("stray tag while a literal waits drops")
        << QStringList{u"C: P0001 APPEND \"INBOX\" () {5}"_qs, u"S: P0077 OK what"_qs} << u""_qs << user
        << u"append"_qs << u"protocolError: unexpected tag P0077 while a literal waited"_qs << false;
    // An unasked BYE fails the running command with the BYE's text and closes the connection.
    QTest::newRow("BYE in the middle of a command")
        << QStringList{u"C: P0001 NOOP"_qs, u"S: * BYE Idle timeout"_qs} << u""_qs << user << u"noop"_qs
        << u"server: Idle timeout"_qs << false;
    // With no text, the error text is BYE itself.
    QTest::newRow("BYE without text")
        << QStringList{u"C: P0001 NOOP"_qs, u"S: * BYE"_qs} << u""_qs << user << u"noop"_qs
        << u"server: BYE"_qs << false;
    // During LOGOUT, the BYE is expected and comes back as untagged data rather than an error.
    QTest::newRow("BYE during LOGOUT is data")
        << QStringList{u"C: P0001 LOGOUT"_qs, u"S: * BYE bye"_qs, u"S: P0001 OK bye"_qs} << u""_qs << user
        << u"logout"_qs << u"BYE"_qs << true;
    // A dropped connection gives the kind closed, with no text.
    QTest::newRow("connection drop") << QStringList{u"C: P0001 NOOP"_qs, u"X"_qs} << u""_qs << user << u"noop"_qs
                                     << u"closed"_qs << false;
    // The bracketed response code is left out of the error text, and a tagged NO keeps the
    // connection open.
    QTest::newRow("tagged NO keeps the connection")
        << QStringList{u"C: P0001 NOOP"_qs, u"S: P0001 NO [TRYCREATE] No such mailbox"_qs} << u""_qs << user
        << u"noop"_qs << u"server: No such mailbox"_qs << true;
    // The first "+" gets the given response and the second an empty line. lastChallenge is
    // "again", the text of the last continuation.
    QTest::newRow("second continuation gets an empty line")
        << QStringList{u"C: P0001 AUTHENTICATE X"_qs, u"S: + first"_qs, u"C: abc"_qs, u"S: + again"_qs, u"C: "_qs,
                       u"S: P0001 NO failed"_qs}
        << u""_qs << user << u"continuation"_qs << u"server: failed / again"_qs << true;
    // Must be rejected: CR, LF or NUL in any line, checked before the command's first byte.
    const QString refused = u"protocolError: a command may not hold a line break or NUL"_qs;
    // These rows must fail with the connection still open, because nothing was ever written.
    for (const char *op : {"lineBreakInText", "lineBreakAfterLiteral", "lineBreakPipelined", "nulInContinuation"})
        QTest::addRow("%s refused", op) << QStringList{} << u""_qs << user << QString::fromLatin1(op) << refused << true;
    // The drop rules read "too long" as a dropped connection; a tagged NO still refuses only its folder.
    QTest::newRow("STATUS refused for one folder, the next still asked")
        << QStringList{u"C: P0001 STATUS {2}"_qs, u"S: + go"_qs, u"C: Ä (MESSAGES UIDNEXT UIDVALIDITY)"_qs,
                       u"S: P0001 NO [CANNOT] name too long"_qs, u"C: P0002 STATUS {2}"_qs, u"S: + go"_qs,
                       u"C: Ö (MESSAGES UIDNEXT UIDVALIDITY)"_qs,
                       u"S: * STATUS \"x\" (MESSAGES 3 UIDNEXT 9 UIDVALIDITY 1)"_qs, u"S: P0002 OK"_qs}
        << u""_qs << user << u"statusAllLiterals"_qs << u"Ö:3"_qs << true;
    // {12} tells the reader to take the next 12 bytes raw, "hello world!", after which the
    // response goes on with ")".
    QTest::newRow("response with a literal")
        << QStringList{u"C: P0001 UID FETCH 5 (UID BODY.PEEK[])"_qs, u"S: * 1 FETCH (UID 5 BODY[] {12}"_qs,
                       u"R: hello world!"_qs, u"S: )"_qs, u"S: P0001 OK done"_qs}
        << u""_qs << user << u"fetchFull5"_qs << u"hello world!"_qs << true;
    // The answer is for UID 41, so the body is not returned for 42.
    QTest::newRow("message gone")
        << QStringList{u"C: P0001 UID FETCH 42 (UID BODY.PEEK[])"_qs, u"S: * 1 FETCH (UID 41 BODY[] {2}"_qs,
                       u"R: hi"_qs, u"S: )"_qs, u"S: P0001 OK done"_qs}
        << u""_qs << user << u"fetchFull42"_qs << u"none"_qs << true;
    // 150 nested parentheses go past the limit of 100 levels, so the line is refused and the
    // connection dropped.
    QTest::newRow("nesting beyond 100 drops")
        << QStringList{u"C: P0001 NOOP"_qs, u"S: * 1 FETCH "_qs + QString(150, u'(') + QString(150, u')')} << u""_qs
        << user << u"noop"_qs << u"protocolError: lists nested more than 100 deep"_qs << false;
    // 300000000 bytes is more than 256 MiB (268435456), so the literal is refused from its
    // announced size alone, and the connection is dropped.
    QTest::newRow("literal beyond 256 MiB drops")
        << QStringList{u"C: P0001 NOOP"_qs, u"S: * 1 FETCH (BODY[] {300000000}"_qs} << u""_qs << user << u"noop"_qs
        << u"protocolError: a literal of 300000000 bytes is too large"_qs << false;

    // Selection, status and pipelines.
    QTest::newRow("select once, then from memory")
        << QStringList{u"C: P0001 SELECT \"INBOX\" (CONDSTORE)"_qs, u"S: * 23 EXISTS"_qs,
                       u"S: * OK [UIDVALIDITY 1700000000] ok"_qs, u"S: * OK [UIDNEXT abc] ok"_qs,
                       u"S: * OK [HIGHESTMODSEQ 4412093] ok"_qs, u"S: P0001 OK [READ-WRITE] selected"_qs}
        << u"CONDSTORE"_qs << user << u"select"_qs << u"23 1700000000 0 4412093 same"_qs << true;
    // No CONDSTORE in the capabilities, so neither EXAMINE nor SELECT carries the (CONDSTORE)
    // modifier.
    QTest::newRow("EXAMINE then SELECT")
        << QStringList{u"C: P0001 EXAMINE \"INBOX\""_qs, u"S: P0001 OK"_qs, u"C: P0002 SELECT \"INBOX\""_qs,
                       u"S: P0002 OK"_qs}
        << u""_qs << user << u"examine"_qs << u"ok"_qs << true;
    // A refused SELECT keeps the connection but clears the selection.
    QTest::newRow("refused SELECT leaves nothing selected")
        << QStringList{u"C: P0001 SELECT \"Missing\""_qs, u"S: P0001 NO [NONEXISTENT] no such folder"_qs} << u""_qs
        << user << u"selectRefused"_qs << u"server: no such folder / - 0 0"_qs << true;
    // One quoted name with escapes, then two 9-byte literals, each of which waits for "+".
    QTest::newRow("names with quotes, 8-bit text and line breaks")
        << QStringList{u"C: P0001 SELECT \"a\\\"b\\\\c\""_qs, u"S: P0001 OK"_qs, u"C: P0002 SELECT {9}"_qs,
                       u"S: + ok"_qs, u"C: Entwürfe"_qs, u"S: P0002 OK"_qs, u"C: P0003 SELECT {9}"_qs, u"S: + ok"_qs,
                       u"C: bad\\r\\nname"_qs, u"S: P0003 OK"_qs}
        << u""_qs << user << u"selectOddNames"_qs << u"ok"_qs << true;
    // Three STATUS commands in one write. B's NO leaves it out, and "Long (name)" comes back as a
    // literal.
    QTest::newRow("STATUS in one write, read from tokens")
        << QStringList{u"C: P0001 STATUS \"A\" (MESSAGES UIDNEXT UIDVALIDITY)\\r\\n"
                       u"P0002 STATUS \"B\" (MESSAGES UIDNEXT UIDVALIDITY)\\r\\n"
                       u"P0003 STATUS \"Long (name)\" (MESSAGES UIDNEXT UIDVALIDITY)"_qs,
                       u"S: * STATUS \"A\" (MESSAGES 3 UIDNEXT 4 UIDVALIDITY 1)"_qs, u"S: P0001 OK"_qs,
                       u"S: P0002 NO no such mailbox"_qs, u"S: * STATUS {11}"_qs, u"R: Long (name)"_qs,
                       u"S:  (MESSAGES 7 UIDNEXT 8 UIDVALIDITY 1)"_qs, u"S: P0003 OK"_qs}
        << u""_qs << user << u"statusAll"_qs << u"A=3/4,Long (name)=7/8"_qs << true;
    // An empty script: any byte written would be a failure.
    QTest::newRow("STATUS of nothing writes nothing") << QStringList{} << u""_qs << user << u"statusAllEmpty"_qs
                                                      << u"0"_qs << true;
    // One write carries all three commands. Untagged data goes to the command whose tagged answer
    // follows it: EXISTS to P0001 and RECENT to P0003.
    QTest::newRow("pipeline with one refusal")
        << QStringList{u"C: P0001 NOOP\\r\\nP0002 BAD\\r\\nP0003 NOOP"_qs, u"S: * 2 EXISTS"_qs, u"S: P0001 OK"_qs,
                       u"S: P0002 BAD unknown"_qs, u"S: * 1 RECENT"_qs, u"S: P0003 OK"_qs}
        << u""_qs << user << u"pipeline"_qs << u"ok:EXISTS no: ok:RECENT"_qs << true;
    // A BYE in the middle fails the whole pipeline with its text and drops the connection, even
    // though P0001 was already answered.
    QTest::newRow("pipeline BYE")
        << QStringList{u"C: P0001 NOOP\\r\\nP0002 BAD\\r\\nP0003 NOOP"_qs, u"S: P0001 OK"_qs, u"S: * BYE going"_qs}
        << u""_qs << user << u"pipeline"_qs << u"server: going"_qs << false;
    // With CONDSTORE known, the SELECT written ahead of the fetch carries (CONDSTORE).
    QTest::newRow("select and fetch in one write")
        << QStringList{u"C: P0001 SELECT \"Archive\" (CONDSTORE)\\r\\nP0002 UID FETCH 9 (UID BODY.PEEK[])"_qs,
                       u"S: * 3 EXISTS"_qs, u"S: P0001 OK [READ-WRITE] selected"_qs,
                       u"S: * 1 FETCH (UID 9 BODY[] {2}"_qs, u"R: hi"_qs, u"S: )"_qs, u"S: P0002 OK"_qs}
        << u"CONDSTORE"_qs << user << u"fetchFullIn"_qs << u"hi / Archive"_qs << true;
    // The caller sees an error naming the folder, not the server's text or the BAD that followed
    // in the same write.
    QTest::newRow("select refused in the pipeline")
        << QStringList{u"C: P0001 SELECT \"INBOX\""_qs, u"S: P0001 OK"_qs,
                       u"C: P0002 SELECT \"Missing\"\\r\\nP0003 UID FETCH 9 (UID BODY.PEEK[])"_qs,
                       u"S: P0002 NO [NONEXISTENT] no"_qs, u"S: P0003 BAD no mailbox selected"_qs}
        << u""_qs << user << u"fetchFullInRefused"_qs << u"server: The folder Missing couldn't be opened. / -"_qs
        << true;

    // Fetching.
    QTest::newRow("fetchSince drops the last message below the range")
        << QStringList{u"C~ P0001 UID FETCH 500:* (UID FLAGS INTERNALDATE RFC822.SIZE BODYSTRUCTURE"_qs,
                       u"S: * 9 FETCH (UID 480 FLAGS ())"_qs, u"S: P0001 OK"_qs}
        << u""_qs << user << u"fetchSince500"_qs << u"0"_qs << true;
    // 100 EXISTS with 50 wanted gives 51:*. With X-GM-EXT-1, X-GM-LABELS and X-GM-THRID are asked
    // too. One answer gives a count of 1.
    QTest::newRow("fetchLatest range and preview")
        << QStringList{u"C: P0001 SELECT \"INBOX\""_qs, u"S: * 100 EXISTS"_qs, u"S: P0001 OK"_qs,
                       u"C: P0002 FETCH 51:* (UID FLAGS INTERNALDATE RFC822.SIZE BODYSTRUCTURE "
                       u"BODY.PEEK[HEADER.FIELDS (FROM TO CC REPLY-TO SUBJECT DATE MESSAGE-ID REFERENCES IN-REPLY-TO "
                       u"LIST-UNSUBSCRIBE LIST-UNSUBSCRIBE-POST LIST-ID PRECEDENCE CONTENT-TYPE "
                       u"CONTENT-TRANSFER-ENCODING X-CAMPAIGN X-MAILCHIMP-CAMPAIGN FEEDBACK-ID AUTO-SUBMITTED "
                       u"X-PRIORITY IMPORTANCE)] BODY.PEEK[TEXT]<0.2048> X-GM-LABELS X-GM-THRID)"_qs,
                       u"S: * 51 FETCH (UID 7 FLAGS (\\Seen))"_qs, u"S: P0002 OK"_qs}
        << u"X-GM-EXT-1"_qs << user << u"fetchLatest"_qs << u"1"_qs << true;
    // Nothing selected and an empty script.
    QTest::newRow("fetchLatest on an empty mailbox sends nothing")
        << QStringList{} << u""_qs << user << u"fetchLatestEmpty"_qs << u"0"_qs << true;
    // "C~" matches only the start of the line, so the rest of the item list is not fixed by this
    // row.
    QTest::newRow("fetchUIDs keeps only asked UIDs")
        << QStringList{u"C~ P0001 UID FETCH 5:7 (UID FLAGS"_qs, u"S: * 1 FETCH (UID 5)"_qs, u"S: * 2 FETCH (UID 8)"_qs,
                       u"S: * 3 FETCH (FLAGS ())"_qs, u"S: * 4 FETCH (UID 7)"_qs, u"S: P0001 OK"_qs}
        << u""_qs << user << u"fetchUIDs"_qs << u"5,7"_qs << true;
    // With CONDSTORE, the UID FETCH asks only for changes since 9000, and the MODSEQ in the answer
    // does not change the result.
    QTest::newRow("CHANGEDSINCE only with CONDSTORE")
        << QStringList{u"C: P0001 UID FETCH 1:* (UID FLAGS) (CHANGEDSINCE 9000)"_qs,
                       u"S: * 1 FETCH (UID 4 FLAGS (\\Seen $Forwarded) MODSEQ (9001))"_qs, u"S: P0001 OK"_qs}
        << u"CONDSTORE"_qs << user << u"fetchFlags"_qs << u"4=\\Seen $Forwarded"_qs << true;
    // Without CONDSTORE the same call fetches every flag, with no CHANGEDSINCE.
    QTest::newRow("no CHANGEDSINCE without CONDSTORE")
        << QStringList{u"C: P0001 UID FETCH 1:* (UID FLAGS)"_qs, u"S: P0001 OK"_qs} << u""_qs << user
        << u"fetchFlags"_qs << u""_qs << true;
    // A SEARCH line with no numbers gives an empty list.
    QTest::newRow("search on an empty mailbox")
        << QStringList{u"C: P0001 UID SEARCH ALL"_qs, u"S: * SEARCH"_qs, u"S: P0001 OK"_qs} << u""_qs << user
        << u"search"_qs << u""_qs << true;
    // "x" and 4294967296, one past the largest 32-bit value, are skipped. 3 and 9 remain.
    QTest::newRow("search skips non-numbers")
        << QStringList{u"C: P0001 UID SEARCH ALL"_qs, u"S: * SEARCH 3 x 4294967296 9"_qs, u"S: P0001 OK"_qs}
        << u""_qs << user << u"search"_qs << u"3,9"_qs << true;

    // Listing.
    QTest::newRow("LIST with SPECIAL-USE falls back after BAD")
        << QStringList{u"C: P0001 LIST \"\" \"*\" RETURN (SPECIAL-USE)"_qs, u"S: P0001 BAD no"_qs,
                       u"C: P0002 LIST \"\" \"*\""_qs, u"S: * LIST (\\HasChildren) \"/\" INBOX"_qs,
                       u"S: * LIST (\\Noselect) NIL Entw&APw-rfe"_qs, u"S: * LIST (\\Archive) \".\" INBOX"_qs,
                       u"S: * LIST () \"/\""_qs, u"S: * LIST () \"/\" NIL"_qs, u"S: * LIST () \"/\" {9}"_qs,
                       u"R: lit\"e ral"_qs, u"S: "_qs, u"S: P0002 OK"_qs}
        << u"SPECIAL-USE"_qs << user << u"list"_qs
        << u"Entw&APw-rfe|Entwürfe||\\noselect;INBOX|INBOX|/|\\archive \\haschildren;lit\"e ral|lit\"e ral|/|"_qs
        << true;
    // The LIST answer lacks \Sent for the folder, so with XLIST known the client asks again and
    // adds XLIST's flags to that same folder. One folder results.
    QTest::newRow("XLIST supplements a LIST without \\Sent")
        << QStringList{u"C: P0001 LIST \"\" \"*\""_qs, u"S: * LIST (\\HasNoChildren) \"/\" \"[Gmail]/Sent Mail\""_qs,
                       u"S: P0001 OK"_qs, u"C: P0002 XLIST \"\" \"*\""_qs,
                       u"S: * XLIST (\\HasNoChildren \\Sent) \"/\" \"[Gmail]/Sent Mail\""_qs, u"S: P0002 OK"_qs}
        << u"XLIST"_qs << user << u"list"_qs << u"[Gmail]/Sent Mail|[Gmail]/Sent Mail|/|\\hasnochildren \\sent"_qs
        << true;

    // Changes.
    QTest::newRow("MOVE") << QStringList{u"C: P0001 UID MOVE 10:11 \"Archive\""_qs, u"S: P0001 OK"_qs}
                          << u"MOVE"_qs << user << u"move"_qs << u"moved"_qs << true;
    // Without MOVE the client copies, marks \Deleted and searches DELETED. It sends EXPUNGE only
    // because the deleted set is exactly the moved UIDs 10 and 11.
    QTest::newRow("move fallback expunges when only ours are deleted")
        << QStringList{u"C: P0001 UID COPY 10:11 \"Archive\""_qs, u"S: P0001 OK"_qs,
                       u"C: P0002 UID STORE 10:11 +FLAGS.SILENT (\\Deleted)"_qs, u"S: P0002 OK"_qs,
                       u"C: P0003 UID SEARCH DELETED"_qs, u"S: * SEARCH 10 11"_qs, u"S: P0003 OK"_qs,
                       u"C: P0004 EXPUNGE"_qs, u"S: P0004 OK"_qs}
        << u""_qs << user << u"move"_qs << u"moved"_qs << true;
    // UID 4 is marked \Deleted by someone else, so no EXPUNGE follows and the move still succeeds.
    QTest::newRow("move fallback leaves others' \\Deleted alone")
        << QStringList{u"C: P0001 UID COPY 10:11 \"Archive\""_qs, u"S: P0001 OK"_qs,
                       u"C: P0002 UID STORE 10:11 +FLAGS.SILENT (\\Deleted)"_qs, u"S: P0002 OK"_qs,
                       u"C: P0003 UID SEARCH DELETED"_qs, u"S: * SEARCH 4 10 11"_qs, u"S: P0003 OK"_qs}
        << u""_qs << user << u"move"_qs << u"moved"_qs << true;
    // A NO to the COPY ends the move before anything is marked.
    QTest::newRow("refused COPY stops the move")
        << QStringList{u"C: P0001 UID COPY 10:11 \"Archive\""_qs, u"S: P0001 NO [TRYCREATE] no"_qs}
        << u""_qs << user << u"move"_qs << u"server: no"_qs << true;
    // With UIDPLUS, UID EXPUNGE removes only UID 3, with no SEARCH in between.
    QTest::newRow("delete with UIDPLUS")
        << QStringList{u"C: P0001 UID STORE 3 +FLAGS.SILENT (\\Deleted)"_qs, u"S: P0001 OK"_qs,
                       u"C: P0002 UID EXPUNGE 3"_qs, u"S: P0002 OK"_qs}
        << u"UIDPLUS"_qs << user << u"delete"_qs << u"deleted"_qs << true;
    // Removing flags uses -FLAGS.SILENT, so the server sends back no FETCH.
    QTest::newRow("store removes flags")
        << QStringList{u"C: P0001 UID STORE 1:3,5 -FLAGS.SILENT (\\Seen \\Flagged)"_qs, u"S: P0001 OK"_qs} << u""_qs
        << user << u"store"_qs << u"stored"_qs << true;

    // IDLE and keep-alive.
    QTest::newRow("IDLE wakes on EXISTS")
        << QStringList{u"C: P0001 SELECT \"INBOX\""_qs, u"S: * 3 EXISTS"_qs, u"S: P0001 OK"_qs, u"C: P0002 IDLE"_qs, u"S: + idling"_qs, u"S: * OK still here"_qs, u"S: * 12 EXISTS"_qs,
                       u"C: DONE"_qs, u"S: P0002 OK done"_qs}
        << u"IDLE"_qs << user << u"idle"_qs << u"woke 3 -"_qs << true;
    // No news within 0.3 s, so the client ends IDLE with DONE on its own.
    QTest::newRow("IDLE runs out quietly")
        << QStringList{u"C: P0001 SELECT \"INBOX\""_qs, u"S: * 3 EXISTS"_qs, u"S: P0001 OK"_qs, u"C: P0002 IDLE"_qs, u"S: + idling"_qs, u"C: DONE"_qs, u"S: P0002 OK done"_qs} << u"IDLE"_qs
        << user << u"idle"_qs << u"quiet 3 -"_qs << true;
    // An EXPUNGE that arrives between DONE and the tagged OK still counts as waking.
    QTest::newRow("news between DONE and its answer")
        << QStringList{u"C: P0001 SELECT \"INBOX\""_qs, u"S: * 3 EXISTS"_qs, u"S: P0001 OK"_qs, u"C: P0002 IDLE"_qs, u"S: + idling"_qs, u"C: DONE"_qs, u"S: * 2 EXPUNGE"_qs,
                       u"S: P0002 OK done"_qs}
        << u"IDLE"_qs << user << u"idle"_qs << u"woke 3 -"_qs << true;
    // A NO to IDLE is a quiet result, not an error, and the connection stays open.
    QTest::newRow("IDLE refused at once")
        << QStringList{u"C: P0001 SELECT \"INBOX\""_qs, u"S: * 3 EXISTS"_qs, u"S: P0001 OK"_qs, u"C: P0002 IDLE"_qs, u"S: P0002 NO not now"_qs} << u"IDLE"_qs << user << u"idle"_qs
        << u"quiet 3 -"_qs << true;
    // A BYE while idling gives closed rather than a server error, and drops the connection.
    QTest::newRow("BYE during IDLE")
        << QStringList{u"C: P0001 SELECT \"INBOX\""_qs, u"S: * 3 EXISTS"_qs, u"S: P0001 OK"_qs, u"C: P0002 IDLE"_qs, u"S: + idling"_qs, u"S: * BYE Server shutting down."_qs} << u"IDLE"_qs
        << user << u"idle"_qs << u"closed"_qs << false;
    // Without IDLE among the capabilities, SELECT still runs and idle then throws.
    QTest::newRow("IDLE unsupported") << QStringList{u"C: P0001 SELECT \"INBOX\""_qs, u"S: * 3 EXISTS"_qs, u"S: P0001 OK"_qs} << u""_qs << user << u"idle"_qs
                                      << u"server: IDLE isn't supported."_qs << true;
    // The test's second keepAlive sends the NOOP.
    QTest::newRow("keep-alive only after the quiet time")
        << QStringList{u"C: P0001 NOOP"_qs, u"S: P0001 OK"_qs} << u""_qs << user << u"keepAlive"_qs << u"kept"_qs
        << true;
    // A keep-alive NOOP answered BAD throws nothing but leaves the client disconnected.
    QTest::newRow("keep-alive NOOP refused drops quietly")
        << QStringList{u"C: P0001 NOOP"_qs, u"S: P0001 BAD no"_qs} << u""_qs << user << u"keepAlive"_qs << u"kept"_qs
        << false;
    // The probe is the one NOOP the script allows.
    QTest::newRow("probe after the quiet time")
        << QStringList{u"C: P0001 NOOP"_qs, u"S: P0001 OK"_qs} << u""_qs << user << u"probe"_qs << u"probed"_qs
        << true;

    // Connecting and signing in.
    QTest::newRow("greeting BYE") << QStringList{u"S: * BYE Too many connections"_qs} << u"-"_qs << user
                                  << u"connect"_qs << u"connect: Too many connections"_qs << false;
    // After PREAUTH there is no LOGIN, only CAPABILITY. The untagged CAPABILITY replaces what the
    // greeting listed.
    QTest::newRow("PREAUTH skips sign-in")
        << QStringList{u"S: * PREAUTH [CAPABILITY IMAP4rev1] hi"_qs, u"C: P0001 CAPABILITY"_qs,
                       u"S: * CAPABILITY IMAP4rev1 IDLE"_qs, u"S: P0001 OK"_qs}
        << u"-"_qs << user << u"connect"_qs << u"IDLE IMAP4REV1"_qs << true;
    // "pässwd" has 6 characters but 7 UTF-8 bytes, hence {7}. ID is sent because it is advertised,
    // and its NO does not stop sign-in. ENABLE UTF8=ACCEPT follows.
    QTest::newRow("UTF-8 password as a literal, ID, ENABLE")
        << QStringList{u"S: * OK [CAPABILITY IMAP4rev1 ID ENABLE UTF8=ACCEPT] hi"_qs, u"C: P0001 LOGIN \"user\" {7}"_qs,
                       u"S: + ok"_qs, u"C: pässwd"_qs, u"S: P0001 OK [CAPABILITY IMAP4rev1 ID] in"_qs,
                       u"C: P0002 CAPABILITY"_qs, u"S: * CAPABILITY IMAP4rev1 ID ENABLE UTF8=ACCEPT"_qs, u"S: P0002 OK"_qs,
                       u"C: P0003 ID (\"name\" \"Wrenfield\" \"version\" \"1.0\" \"vendor\" \"Wrenfield\")"_qs,
                       u"S: P0003 NO not today"_qs, u"C: P0004 ENABLE UTF8=ACCEPT"_qs, u"S: * ENABLED UTF8=ACCEPT"_qs,
                       u"S: P0004 OK"_qs}
        << u"-"_qs << u"user pässwd"_qs << u"connect"_qs << u"ENABLE ID IMAP4REV1 UTF8=ACCEPT"_qs << true;
    // An ASCII password is quoted, with its quote escaped, rather than sent as a literal.
    QTest::newRow("ASCII password with a quote is quoted")
        << QStringList{u"S: * OK [CAPABILITY IMAP4rev1] hi"_qs, u"C: P0001 LOGIN \"user\" \"a\\\"b\""_qs,
                       u"S: P0001 OK"_qs, u"C: P0002 CAPABILITY"_qs, u"S: P0002 OK"_qs}
        << u"-"_qs << u"user a\"b"_qs << u"connect"_qs << u"IMAP4REV1"_qs << true;
    // AUTH=PLAIN without SASL-IR: the response goes after the empty "+" continuation.
    QTest::newRow("PLAIN without SASL-IR answers the continuation")
        << QStringList{u"S: * OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] hi"_qs, u"C: P0001 AUTHENTICATE PLAIN"_qs,
                       u"S: +"_qs, u"C: AHVzZXIAc2VjcmV0"_qs, u"S: P0001 OK"_qs, u"C: P0002 CAPABILITY"_qs,
                       u"S: P0002 OK"_qs}
        << u"-"_qs << user << u"connect"_qs << u"AUTH=PLAIN IMAP4REV1"_qs << true;
    // With SASL-IR, the same response goes on the AUTHENTICATE line itself.
    QTest::newRow("PLAIN with SASL-IR")
        << QStringList{u"S: * OK [CAPABILITY IMAP4rev1 AUTH=PLAIN SASL-IR] hi"_qs,
                       u"C: P0001 AUTHENTICATE PLAIN AHVzZXIAc2VjcmV0"_qs, u"S: P0001 OK"_qs, u"C: P0002 CAPABILITY"_qs,
                       u"S: P0002 OK"_qs}
        << u"-"_qs << user << u"connect"_qs << u"AUTH=PLAIN IMAP4REV1 SASL-IR"_qs << true;
    // An empty NO text is replaced by a fixed message, and the client ends up disconnected.
    QTest::newRow("empty refusal text")
        << QStringList{u"S: * OK [CAPABILITY IMAP4rev1] hi"_qs, u"C: P0001 LOGIN \"user\" \"secret\""_qs,
                       u"S: P0001 NO "_qs}
        << u"-"_qs << user << u"connect"_qs << u"auth: The server didn't take the user name or password."_qs << false;
    // The greeting lists no capabilities, so the client asks for them first. For the google
    // provider it then sends XOAUTH2 on the command line, although neither SASL-IR nor
    // AUTH=XOAUTH2 was seen.
    QTest::newRow("Google XOAUTH2 inline when no capabilities are known")
        << QStringList{u"S: * OK hi"_qs, u"C: P0001 CAPABILITY"_qs, u"S: P0001 OK"_qs,
                       u"C: P0002 AUTHENTICATE XOAUTH2 "_qs + QString::fromLatin1(IMAPClient::xoauth2(u"user"_qs, u"tok"_qs)),
                       u"S: P0002 OK"_qs, u"C: P0003 CAPABILITY"_qs, u"S: P0003 OK"_qs}
        << u"-"_qs << u"user tok google"_qs << u"connect"_qs << u""_qs << true;
    // The challenge after the token carries an error report. The client answers it with an empty
    // line and turns the final NO into a tokenRefused error built from that report.
    QTest::newRow("Microsoft XOAUTH2 refused with a 401 report")
        << QStringList{u"S: * OK [CAPABILITY IMAP4rev1 SASL-IR AUTH=XOAUTH2] hi"_qs, u"C: P0001 CAPABILITY"_qs,
                       u"S: * CAPABILITY IMAP4rev1 SASL-IR AUTH=XOAUTH2"_qs, u"S: P0001 OK"_qs,
                       u"C: P0002 AUTHENTICATE XOAUTH2"_qs, u"S: + "_qs,
                       u"C: "_qs + QString::fromLatin1(IMAPClient::xoauth2(u"user"_qs, u"tok"_qs)),
                       u"S: + eyJzdGF0dXMiOiI0MDEiLCJzY2hlbWVzIjoiYmVhcmVyIn0="_qs, u"C: "_qs,
                       u"S: P0002 NO [AUTHENTICATIONFAILED] Authentication failed."_qs}
        << u"-"_qs << u"user tok microsoft"_qs << u"connect"_qs
        << u"tokenRefused: Microsoft said the sign-in has expired (401)."_qs << false;
    // Here too, the report in the challenge rather than the NO text decides the error.
    QTest::newRow("Google refusal with a 400 report")
        << QStringList{u"S: * OK [CAPABILITY IMAP4rev1 AUTH=XOAUTH2] hi"_qs, u"C: P0001 AUTHENTICATE XOAUTH2"_qs,
                       u"S: + "_qs, u"C: "_qs + QString::fromLatin1(IMAPClient::xoauth2(u"user"_qs, u"tok"_qs)),
                       u"S: + eyJzdGF0dXMiOiI0MDAifQ=="_qs, u"C: "_qs, u"S: P0001 NO Invalid credentials"_qs}
        << u"-"_qs << u"user tok google"_qs << u"connect"_qs
        << u"tokenRefused: Microsoft didn't accept the sign-in for user (400). If it keeps happening, sign in again."_qs
        << false;
}

void tst_IMAPEngine::engine()
{
    QFETCH(QStringList, script);
    QFETCH(QString, caps);
    QFETCH(QString, login);
    QFETCH(QString, op);
    QFETCH(QString, expected);
    QFETCH(bool, connected);

    ScriptedPeer peer(script);
    // The login column holds user and secret, plus an optional provider name that enumFromRawValue
    // turns into an OAuthProvider.
    const QStringList credentials = login.split(u' ');
    std::optional<OAuthProvider> provider;
    if (credentials.size() > 2)
        provider = enumFromRawValue<OAuthProvider>(credentials[2]);
    // "-": the client signs in itself; otherwise it starts signed in with these capabilities.
    IMAPClient::Session session;
    // When caps is not "-", the connection is opened directly and handed over as a signed-in
    // session, so the script begins at the first command instead of a greeting. Its timeout is
    // shortened.
    if (caps != u"-"_qs) {
        session.connection = MailConnection::open(u"127.0.0.1"_qs, peer.port());
        session.connection->timeout = 3;
        for (const QString &cap : caps.split(u' ', Qt::SkipEmptyParts))
            session.capabilities.insert(cap);
    }
    IMAPClient client({u"127.0.0.1"_qs, peer.port(), Security::none}, credentials[0], credentials[1], provider,
                      session);
    IMAPClient::Timing timing;
    timing.idleRefusalPause = 0.05;
    client.setTiming(timing);

    QString outcome;
    std::exception_ptr error;
    try {
        // A name missing from the map gives an empty std::function, whose call throws; kindAndText
        // reports that as "other".
        outcome = TestSupport::run(operations().value(op)(client));
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        outcome = kindAndText(error);
    // The peer may still be checking lines after the task ends, such as a DONE or a drop, so the
    // loop waits up to 30 s for every row. One more event pass lets late failures be recorded.
    spinUntil([&] { return peer.done(); }, 30'000);
    QCoreApplication::processEvents();
    QCOMPARE(peer.failures.join(u"\n"_qs), QString());
    QVERIFY2(peer.done(), "the client stopped before the script ended");
    QCOMPARE(outcome, expected);
    QCOMPARE(client.isConnected(), connected);
    // The command lock must be free again whether the operation returned or threw.
    QVERIFY(!client.commandBusy());
}

// 5000 even UIDs from 1000000 cannot form ranges, so each costs 7 digits and a comma, and the sets
// must be split. Each set must fit in maxCommandOctets less 200. 7, 8, 9 are appended last but
// must come first as 7:9, so the UIDs are sorted before grouping.
void tst_IMAPEngine::uidSetsStayShort()
{
    QList<quint32> uids;
    for (quint32 i = 0; i < 5000; ++i)
        uids.append(1000000 + i * 2);
    uids.append({7, 8, 9});
    const QStringList sets = IMAPClient::uidSets(uids);
    QVERIFY(sets.size() > 1);
    QSet<quint32> seen;
    for (const QString &set : sets) {
        QVERIFY(set.size() <= IMAPClient::maxCommandOctets - 200);
        // Each comma piece is either one UID or a:b. For one UID, first() and last() are the same,
        // so the loop inserts it once.
        for (const QString &piece : set.split(u',')) {
            const QStringList ends = piece.split(u':');
            for (quint32 u = ends.first().toUInt(); u <= ends.last().toUInt(); ++u)
                seen.insert(u);
        }
    }
    QCOMPARE(seen, QSet<quint32>(uids.begin(), uids.end()));
    // "7:9,10" is the start of "7:9,1000000", showing that the small range leads the first set.
    QCOMPARE(sets.first().left(6), u"7:9,10"_qs);
}

// The second caller arrives while LOGIN waits for its answer, with the greeting long read: it must
// wait for the same attempt (one connection, no second sign-in), not find a half-ready one.
void tst_IMAPEngine::twoConnectsShareOneAttempt()
{
    // The H row holds the server after LOGIN arrives, so the second caller starts while the
    // attempt is still waiting for LOGIN's answer.
    ScriptedPeer peer({u"S: * OK [CAPABILITY IMAP4rev1] hi"_qs, u"C: P0001 LOGIN \"u\" \"p\""_qs, u"H"_qs,
                       u"S: P0001 OK"_qs, u"C: P0002 CAPABILITY"_qs, u"S: P0002 OK"_qs});
    IMAPClient client({u"127.0.0.1"_qs, peer.port(), Security::none}, u"u"_qs, u"p"_qs, std::nullopt);
    auto first = client.ensureConnected();
    QVERIFY(spinUntil([&] { return !peer.received.isEmpty(); }));
    // What the server had been sent when the second caller went on: one that waited for the attempt
    // goes on after the sign-in's closing CAPABILITY, however late it got to run.
    std::optional<QStringList> sentWhenDone;
    // sent records peer.received at the moment the second ensureConnected returned.
    auto second = [](IMAPClient &c, const ScriptedPeer &p, std::optional<QStringList> &sent) -> QCoro::Task<void> {
        co_await c.ensureConnected();
        sent = p.received;
    }(client, peer, sentWhenDone);
    // Lets the peer answer LOGIN and carry on with the closing CAPABILITY.
    peer.release();
    QVERIFY(!failureOf(std::move(first)));
    QVERIFY(!failureOf(std::move(second)));
    QVERIFY(sentWhenDone);
    QVERIFY2(sentWhenDone->contains(u"P0002 CAPABILITY"_qs), qPrintable(sentWhenDone->join(u" | "_qs)));
    QVERIFY(client.isConnected());
    QCOMPARE(peer.failures.join(u"\n"_qs), QString());
    // Two tags, LOGIN and CAPABILITY, show that neither caller began a second sign-in.
    QCOMPARE(client.tagsIssued(), 2);
}

// A second caller that arrives during sign-in sends its command only once sign-in has finished:
// never before LOGIN (here while the first CAPABILITY is unanswered), never in the clear before the
// TLS handshake.
void tst_IMAPEngine::signInComesFirst_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<int>("security");
    QTest::addColumn<QString>("arriveAfter");
    QTest::addColumn<QString>("outcome");
    // The held CAPABILITY keeps sign-in in progress. The second caller's NOOP must come only after
    // LOGIN and the closing CAPABILITY, with the tag P0004.
    QTest::newRow("LOGIN before the second caller's NOOP")
        << QStringList{u"S: * OK hi"_qs, u"C: P0001 CAPABILITY"_qs, u"H"_qs, u"S: * CAPABILITY IMAP4rev1"_qs,
                       u"S: P0001 OK"_qs, u"C: P0002 LOGIN \"u\" \"p\""_qs, u"S: P0002 OK"_qs,
                       u"C: P0003 CAPABILITY"_qs, u"S: * CAPABILITY IMAP4rev1"_qs, u"S: P0003 OK"_qs,
                       u"C: P0004 NOOP"_qs, u"S: P0004 OK"_qs}
        << int(Security::none) << u"P0001 CAPABILITY"_qs << u""_qs;
    // The second caller arrives while the first CAPABILITY is unanswered, so a client that lets it in
    // before sign-in sends its NOOP ahead of STARTTLS, in the clear. The peer cannot speak TLS: the
    // handshake fails, and no NOOP may have gone out at all.
    QTest::newRow("no command in the clear after STARTTLS")
        << QStringList{u"S: * OK hi"_qs, u"C: P0001 CAPABILITY"_qs, u"H"_qs,
                       u"S: * CAPABILITY IMAP4rev1 STARTTLS"_qs, u"S: P0001 OK"_qs, u"C: P0002 STARTTLS"_qs,
                       u"S: P0002 OK"_qs, u"X"_qs}
        << int(Security::starttls) << u"P0001 CAPABILITY"_qs << u"failed"_qs;
}

void tst_IMAPEngine::signInComesFirst()
{
    QFETCH(QStringList, script);
    QFETCH(int, security);
    QFETCH(QString, arriveAfter);
    QFETCH(QString, outcome);
    ScriptedPeer peer(script);
    IMAPClient client({u"127.0.0.1"_qs, peer.port(), Security(security)}, u"u"_qs, u"p"_qs, std::nullopt);
    auto first = client.ensureConnected();
    // The second caller starts only once the first CAPABILITY has reached the peer, which holds
    // its answer.
    QVERIFY(spinUntil([&] { return peer.received.contains(arriveAfter); }));
    auto second = [](IMAPClient &c) -> QCoro::Task<void> {
        co_await c.ensureConnected();
        co_await c.run(u"NOOP"_qs);
    }(client);
    peer.release();
    const auto firstError = failureOf(std::move(first));
    const auto secondError = failureOf(std::move(second));
    // A failure of either caller counts as "failed". The first row expects both to succeed.
    QCOMPARE(firstError || secondError ? u"failed"_qs : QString(), outcome);
    // P0002 is the tag a NOOP would get if it were let in ahead of the rest of sign-in.
    QVERIFY2(!peer.received.contains(u"P0002 NOOP"_qs), qPrintable(peer.received.join(u" | "_qs)));
    // A failed sign-in leaves nothing for the second caller to send.
    if (!outcome.isEmpty())
        QVERIFY2(peer.received.filter(u" NOOP"_qs).isEmpty(), qPrintable(peer.received.join(u" | "_qs)));
    if (outcome.isEmpty()) {
        QCOMPARE(peer.failures.join(u"\n"_qs), QString());
        QVERIFY(peer.done());
    }
}

// Starts from an open session that advertises IDLE, so the script begins at IDLE. After "+" the
// peer has no rows left, so a LOGOUT written by disconnect would be recorded as a failure.
void tst_IMAPEngine::disconnectDuringIdleSkipsLogout()
{
    ScriptedPeer peer({u"C: P0001 IDLE"_qs, u"S: + idling"_qs});
    IMAPClient client({u"127.0.0.1"_qs, peer.port(), Security::none}, u"u"_qs, u"p"_qs, std::nullopt,
                      {MailConnection::open(u"127.0.0.1"_qs, peer.port()), {u"IDLE"_qs}});
    auto idling = client.idle(30);
    QVERIFY(spinUntil([&] { return peer.done(); }));
    // The IDLE still holds the command lock when disconnect is called.
    QVERIFY(client.commandBusy());
    TestSupport::run(client.disconnect());
    QVERIFY(!client.isConnected());
    const auto error = failureOf(std::move(idling));
    // Ending the connection wakes the idling task with closed.
    QCOMPARE(kindAndText(error), u"closed"_qs);
    QCOMPARE(peer.failures.join(u"\n"_qs), QString());
    QVERIFY(!peer.received.contains(u"P0002 LOGOUT"_qs));
}

void tst_IMAPEngine::operationLockIsFifo()
{
    // Nothing connects to port 1 here; only the operation lock is used.
    auto client = std::make_unique<IMAPClient>(ServerConfig{u"127.0.0.1"_qs, 1, Security::none}, u"u"_qs, u"p"_qs,
                                               std::nullopt);
    QStringList order;
    auto holder = [&](QString name) -> QCoro::Task<void> {
        co_await client->beginOperation();
        order.append(name);
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        client->endOperation();
    };
    auto a = holder(u"a"_qs);
    auto b = holder(u"b"_qs);
    auto c = holder(u"c"_qs);
    auto d = holder(u"d"_qs);
    // a holds the lock, and b, c and d are queued before any hand-over.
    QVERIFY(spinUntil([&] { return order.size() == 1; }));
    // A newcomer arriving while the lock is handed over waits its turn behind the queue.
    auto e = holder(u"e"_qs);
    QVERIFY(spinUntil([&] { return order.size() == 5; }));
    QCOMPARE(order, (QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs}));
    // After e has finished, the lock must become free.
    QVERIFY(spinUntil([&] { return !client->operationBusy(); }));

    // Waiters queued behind a hold when the client goes end as cancelled instead of waiting forever
    // on a lock that no longer exists.
    auto holding = [](IMAPClient &owner) -> QCoro::Task<void> { co_await owner.beginOperation(); }(*client);
    QVERIFY(client->operationBusy());
    auto waiter = [](IMAPClient &owner) -> QCoro::Task<void> { co_await owner.beginOperation(); };
    auto f = waiter(*client);
    auto g = waiter(*client);
    // holding returns with the lock still held because it never calls endOperation. f and g stay
    // queued.
    QVERIFY(!failureOf(std::move(holding)));
    // Destroying the client wakes every queued waiter with a cancelled MailError.
    client.reset();
    QCOMPARE(kindAndText(failureOf(std::move(f))), u"cancelled"_qs);
    QCOMPARE(kindAndText(failureOf(std::move(g))), u"cancelled"_qs);
}

// The whole answer, tagged line included, is sent before the command and left to arrive, so every
// response is already buffered when reading starts and no read ever waits for the socket: only the
// engine's own yielding lets a timer run before the last response is handled.
void tst_IMAPEngine::largeBufferedFetchLetsTimersRun()
{
    // 20000 one-line FETCH answers, numbered 1 to 20000 with UIDs 101 to 20100.
    constexpr int count = 20000;
    QString stream;
    for (int i = 1; i <= count; ++i)
        stream += u"* %1 FETCH (UID %2 FLAGS (\\Seen))\\r\\n"_qs.arg(i).arg(i + 100);
    stream += u"P0001 OK Fetch completed.\\r\\n"_qs;
    // The R row comes before the C row, so the peer writes the whole answer as soon as the client
    // connects.
    ScriptedPeer peer({u"R: "_qs + stream, u"C: P0001 FETCH 1:* (UID FLAGS)"_qs});
    const auto connection = MailConnection::open(u"127.0.0.1"_qs, peer.port());
    IMAPClient client({u"127.0.0.1"_qs, peer.port(), Security::none}, u"u"_qs, u"p"_qs, std::nullopt, {connection, {}});
    // The whole answer is in the socket before the command goes out, so the client parses it from one
    // full buffer: the case in which a loop that never yields would starve the timers.
    const QSslSocket *socket = connection->findChild<QSslSocket *>();
    QVERIFY(socket);
    // The peer writes each \r\n as CR LF, so the byte count being waited for uses the same
    // replacement.
    const qint64 answerBytes = QString(stream).replace(u"\\r\\n"_qs, u"\r\n"_qs).toUtf8().size();
    QVERIFY(spinUntil([&] { return socket->bytesAvailable() >= answerBytes; }, 30'000));

    int handled = 0;
    quint32 lastUID = 0;
    std::optional<int> handledWhenTimerFired;
    QTimer timer;
    timer.setSingleShot(true);
    // The timer only records how many responses had been handled when it fired.
    connect(&timer, &QTimer::timeout, [&] { handledWhenTimerFired = handled; });
    // The zero-delay timer is started at the first response. It can fire before the last one only
    // if the engine goes back to the event loop while responses are still buffered.
    auto onUntagged = [&](const IMAPResponse &r) {
        if (handled == 0)
            timer.start(0);
        ++handled;
        // FetchItem reads the UID. The last one must be 20000 + 100 = 20100.
        lastUID = FetchItem(r).uid().value_or(0);
    };
    const QList<CommandPart> fetch{CommandPart::text(u"FETCH 1:* (UID FLAGS)"_qs)};
    TestSupport::run(client.run(fetch, std::nullopt, onUntagged));
    QCOMPARE(peer.failures.join(u"\n"_qs), QString());
    QCOMPARE(handled, count);
    QCOMPARE(lastUID, quint32(count + 100));
    QVERIFY2(handledWhenTimerFired, "the timer did not fire during the FETCH");
    // A count below 20000 shows the timer ran while responses were still being handled.
    QVERIFY2(*handledWhenTimerFired < count, "the timer waited for the whole FETCH");
}

QTEST_GUILESS_MAIN(tst_IMAPEngine)
#include "tst_IMAPEngine.moc"
