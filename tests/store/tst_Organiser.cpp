/*
 * Tests the mail organiser against an in-memory store: toggles on mixed targets, blocking and
 * unblocking senders, diverting blocked mail on arrival, marking a list read, single flag changes
 * and their undo, and finding labels by name. FakeStore holds four inbox messages and supplies the
 * organiser's outlet, a list of callbacks that each change the store or append a readable line to
 * `calls`. Fixture builds the store first and then the organiser over it. Each test drives one
 * organiser method and compares the resulting message state and the recorded call lines with its
 * data rows.
 */
#include "Organiser.h"
#include "StoreFixtures.h"

#include <QtTest>

#include <algorithm>

// The organiser without a store: what the toggles decide from mixed targets, blocking an address or a
// domain, unblocking bringing back only what no other entry covers, what marking a list read takes, and
// the undo entries it hands on.
class tst_Organiser : public QObject
{
    Q_OBJECT

private slots:
    // Each `_data` slot fills a table that QtTest runs the slot of the same name over, once per
    // row.
    void togglesDecideOnTheirTargets_data();
    void togglesDecideOnTheirTargets();
    void blocking_data();
    void blocking();
    void unblockBringsBackWhatNoEntryCovers_data();
    void unblockBringsBackWhatNoEntryCovers();
    void arrivingMailOfBlockedSendersIsDiverted();
    void markAllRead_data();
    void markAllRead();
    void flagChangesAndTheirUndo_data();
    void flagChangesAndTheirUndo();
    void anUndoRunAfterThePartIsGoneChangesNothing();
    void labelsAreFoundInAnyCase();
};

namespace {

// A small mailbox and the store around it: messages a, b, c and d in the inbox, a and c one conversation;
// it records what the part asks of it.
struct FakeStore
{
    AppSettings settings;
    MessageTable messages;
    QList<MailLabel> labels;
    QList<QString> vips;
    QSet<QString> knownSenders;
    // Only a and c belong to a conversation; an id missing from this map stands for a conversation
    // of its own.
    QHash<QString, QList<QString>> conversations { { u"a"_qs, { u"a"_qs, u"c"_qs } },
        { u"c"_qs, { u"a"_qs, u"c"_qs } } };
    // Returned when a toggle gets no explicit targets.
    QList<QString> actionTargets;
    // Stands for the rows of the visible list that marking all read works on.
    QList<ListItem> rows;
    QList<UndoAction> undo;
    std::function<void()> toastAction;
    // One line per outlet call, in call order; most tests compare this list in full.
    QStringList calls;
    // Backing storage for the list the message-order callback returns by reference.
    QList<const MessageSummary *> order;

    // Every message starts read and from ada in the inbox; tests change single fields afterwards.
    FakeStore()
    {
        for (const QString &id : { u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs })
            add(id, u"ada@sender.example"_qs, u"INBOX"_qs);
    }

    void add(const QString &id, const QString &from, const QString &folder)
    {
        // Adding an id that already exists, such as b, replaces it; the blocking test relies on
        // this to give b another sender.
        MessageSummary message = StoreFixtures::message(u"acc"_qs, folder, 1, 0);
        message.id = id;
        message.from.email = from;
        message.seen = true;
        messages.insert(id, message);
    }

    // The ids, sorted, of the messages that pass `test`.
    QStringList where(const std::function<bool(const MessageSummary &)> &test) const
    {
        QStringList found;
        for (const MessageSummary &message : messages) {
            if (test(message))
                found.append(message.id);
        }
        // Sorting makes the result independent of the table's iteration order, so it can be
        // compared with a literal list.
        found.sort();
        return found;
    }

    static QString joined(const QList<QString> &ids) { return QStringList(ids).join(u","_qs); }
    static QString place(FolderRole role)
    {
        // Folder roles other than spam and inbox all print as "elsewhere".
        return role == FolderRole::spam ? u"Spam"_qs : role == FolderRole::inbox ? u"Inbox"_qs : u"elsewhere"_qs;
    }

    // The lambdas are matched to the outlet's members by position, so their order here must follow
    // Organiser::Outlet.
    Organiser::Outlet outlet()
    {
        return { [this]() -> const QList<const MessageSummary *> & {
                    // The list is rebuilt on every call, so it reflects messages added or replaced
                    // since the previous call.
                    order.clear();
                    for (const MessageSummary &message : messages)
                        order.append(&message);
                    return order;
                },
            [this](const QString &lowered) {
                QSet<QString> sent;
                for (const MessageSummary &message : messages) {
                    if (message.from.email.toLower() == lowered)
                        sent.insert(message.id);
                }
                return sent;
            },
            [](const MessageSummary &message) {
                // Folder role comes from the raw path alone: "Spam", "INBOX", and everything else
                // counts as archive.
                return message.folderRawPath == u"Spam"_qs ? FolderRole::spam
                    : message.folderRawPath == u"INBOX"_qs ? FolderRole::inbox
                                                           : FolderRole::archive;
            },
            [this] { return actionTargets; },
            [this](const QList<QString> &ids) {
                // Widens ids to whole conversations, keeping first-seen order without duplicates;
                // for example {a, b} becomes a, c, b.
                QList<QString> widened;
                for (const QString &id : ids) {
                    for (const QString &member : conversations.value(id, { id })) {
                        if (!widened.contains(member))
                            widened.append(member);
                    }
                }
                return widened;
            },
            [this]() -> const QList<ListItem> & { return rows; },
            [this](const MessageSummary &message) { messages.insert(message.id, message); },
            [this](const QList<QString> &ids, const Organiser::MetaChange &change) {
                // Unknown ids are skipped, but the call line still lists every id that was asked
                // for.
                for (const QString &id : ids) {
                    if (messages.constFind(id) == messages.cend())
                        continue;
                    MessageSummary message = messages.value(id);
                    // Only labels and pinned are carried into the meta the change sees; the change
                    // then edits it and the message together.
                    LocalMeta meta;
                    meta.labels = message.labelIDs;
                    meta.pinned = message.pinned;
                    change(meta, message);
                    messages.insert(id, message);
                }
                calls.append(u"meta "_qs + joined(ids));
            },
            [this](const std::function<void(AppSettings &)> &change) { change(settings); },
            [this](QList<MailLabel> value) { labels = std::move(value); },
            [this](QList<QString> value) { vips = std::move(value); },
            [this](QSet<QString> value) { knownSenders = std::move(value); },
            [this](const QList<QString> &ids, const QString &flag, bool value) {
                // Example line: "server \Seen on c,b".
                calls.append(u"server %1 %2 %3"_qs.arg(flag, value ? u"on"_qs : u"off"_qs, joined(ids)));
            },
            [this](const QList<QString> &ids, FolderRole role, const QString &verb) {
                // User moves and system moves are logged with different prefixes, so a test can
                // tell which one the organiser chose.
                calls.append(u"move %1 to %2: %3"_qs.arg(joined(ids), place(role), verb));
            },
            [this](const QList<QString> &ids, FolderRole role, const QString &verb) {
                calls.append(u"system move %1 to %2: %3"_qs.arg(joined(ids), place(role), verb));
            },
            [this](UndoAction action) {
                calls.append(u"undo entry "_qs + action.title);
                // Entries are kept so a test can run one later, with or without the organiser
                // still alive.
                undo.append(std::move(action));
            },
            [this] {
                // Running undo pops the newest entry, so undoing through the outlet leaves no
                // entry behind.
                if (!undo.isEmpty())
                    undo.takeLast().undo();
            },
            [this](const QString &message, const QString &, const std::optional<QString> &actionTitle, double,
                std::function<void()> action) {
                // The action title is shown in brackets when present, and the action is kept for
                // the test to run as if the user tapped it.
                calls.append(u"toast "_qs + message + (actionTitle ? u" ["_qs + *actionTitle + u"]"_qs : QString()));
                toastAction = std::move(action);
            },
            [this](ActivityItem::Kind, const QString &title, const QString &) { calls.append(u"log "_qs + title); },
            [this] { calls.append(u"badge"_qs); }, [this] { calls.append(u"save"_qs); } };
    }
};

// The part over the fake store; the store outlives it.
struct Fixture
{
    FakeStore store;
    // Declared after the store, so the store is built first and destroyed last; the unique_ptr
    // lets a test destroy the organiser early.
    std::unique_ptr<Organiser> organiser = std::make_unique<Organiser>(
        Organiser::Source { store.settings, store.messages, store.labels, store.vips, store.knownSenders },
        store.outlet());
};

// Wraps a list so data rows can write braces where an optional list is expected.
std::optional<QStringList> given(const QStringList &ids)
{
    return ids;
}

} // namespace

void tst_Organiser::togglesDecideOnTheirTargets_data()
{
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<QStringList>("marked");
    // None: the action targets, which are b.
    QTest::addColumn<std::optional<QStringList>>("targets");
    QTest::addColumn<QStringList>("markedAfter");

    // Stands for "no message marked" in rows that start or end with nothing set.
    const QStringList none;
    // Pin and needs-reply change exactly the targets; an unknown target is never "already marked".
    QTest::newRow("pin, mixed: all pinned")
        << u"pin"_qs << QStringList { u"a"_qs } << given({ u"a"_qs, u"b"_qs }) << QStringList { u"a"_qs, u"b"_qs };
    // All given targets are pinned, so both are unpinned and only d, which was not targeted, stays
    // pinned.
    QTest::newRow("pin, all pinned: unpinned") << u"pin"_qs << QStringList { u"a"_qs, u"b"_qs, u"d"_qs }
                                               << given({ u"a"_qs, u"b"_qs }) << QStringList { u"d"_qs };
    // "gone" counts as unmarked, so the targets are mixed and pinning wins: a stays pinned and
    // nothing exists to pin for "gone".
    QTest::newRow("pin, an unknown target keeps it pinning")
        << u"pin"_qs << QStringList { u"a"_qs } << given({ u"a"_qs, u"gone"_qs }) << QStringList { u"a"_qs };
    QTest::newRow("pin, no targets given: the action targets")
        << u"pin"_qs << none << std::optional<QStringList>() << QStringList { u"b"_qs };
    QTest::newRow("needs reply, mixed: set on all") << u"needsReply"_qs << QStringList { u"b"_qs }
                                                    << given({ u"a"_qs, u"b"_qs }) << QStringList { u"a"_qs, u"b"_qs };
    // Target a is marked, so it is cleared; c shares a's conversation but keeps its mark, as
    // needs-reply is not widened.
    QTest::newRow("needs reply, all: cleared, not its conversation")
        << u"needsReply"_qs << QStringList { u"a"_qs, u"c"_qs } << given({ u"a"_qs }) << QStringList { u"c"_qs };
    // A label is decided on the targets before they are widened, then set on the conversations.
    QTest::newRow("label, mixed: on with the conversation")
        << u"label"_qs << QStringList { u"b"_qs } << given({ u"a"_qs, u"b"_qs })
        << QStringList { u"a"_qs, u"b"_qs, u"c"_qs };
    // Only a is targeted and it carries the label, so the label is removed from a and c; c had
    // none, so nothing is left.
    QTest::newRow("label on the target alone: off its conversation too")
        << u"label"_qs << QStringList { u"a"_qs } << given({ u"a"_qs }) << none;
    // a lacks the label, so it is set on the widened targets a and c.
    QTest::newRow("label on the rest of the conversation only: on")
        << u"label"_qs << QStringList { u"c"_qs } << given({ u"a"_qs }) << QStringList { u"a"_qs, u"c"_qs };
    // Read state is decided on the widened targets: read when any of them is unread.
    QTest::newRow("seen, unread in the conversation: read")
        << u"seen"_qs << QStringList { u"a"_qs, u"b"_qs } << given({ u"a"_qs })
        << QStringList { u"a"_qs, u"b"_qs, u"c"_qs };
    // a and c are both read, so both become unread and only b stays read.
    QTest::newRow("seen, the conversation read: unread")
        << u"seen"_qs << QStringList { u"a"_qs, u"b"_qs, u"c"_qs } << given({ u"a"_qs }) << QStringList { u"b"_qs };
    // The action targets are b, which is unread, so b is marked read beside a.
    QTest::newRow("seen, no targets given: the action targets")
        << u"seen"_qs << QStringList { u"a"_qs } << std::optional<QStringList>() << QStringList { u"a"_qs, u"b"_qs };
}

void tst_Organiser::togglesDecideOnTheirTargets()
{
    QFETCH(QString, toggle);
    QFETCH(QStringList, marked);
    QFETCH(std::optional<QStringList>, targets);
    QFETCH(QStringList, markedAfter);

    const QString label = u"work"_qs;
    const QHash<QString, std::function<bool(const MessageSummary &)>> has {
        { u"pin"_qs, [](const MessageSummary &message) { return message.pinned; } },
        { u"needsReply"_qs, [](const MessageSummary &message) { return message.needsReply; } },
        { u"label"_qs, [&label](const MessageSummary &message) { return message.labelIDs.contains(label); } },
        { u"seen"_qs, [](const MessageSummary &message) { return message.seen; } },
    };
    Fixture fixture;
    FakeStore &store = fixture.store;
    store.actionTargets = { u"b"_qs };
    // Each message gets pinned, needs-reply, read and the label together, so one `marked` list
    // serves all four toggles.
    for (const QString &id : { u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs }) {
        MessageSummary message = store.messages.value(id);
        message.pinned = message.needsReply = message.seen = marked.contains(id);
        message.labelIDs = marked.contains(id) ? QList<QString> { label } : QList<QString> {};
        store.messages.insert(id, message);
    }
    // Unwraps the row's optional into the optional id list the organiser's toggles take, keeping
    // "none given" as nullopt.
    const std::optional<QList<QString>> ids = targets ? std::optional<QList<QString>>(*targets) : std::nullopt;
    if (toggle == u"pin"_qs)
        fixture.organiser->togglePin(ids);
    else if (toggle == u"needsReply"_qs)
        fixture.organiser->toggleNeedsReply(ids);
    else if (toggle == u"label"_qs)
        fixture.organiser->toggleLabel(label, ids);
    else
        fixture.organiser->toggleSeen(ids);

    // The row's toggle name picks the predicate, so the check reads the same field the toggle
    // changed.
    QCOMPARE(store.where(has.value(toggle)), markedAfter);
}

void tst_Organiser::blocking_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("wholeDomain");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("calls");

    // The entry is stored lowered, while the log keeps the case as typed; b now belongs to bob and
    // "old" is archived, so a, c and d move.
    QTest::newRow("an address, in any case")
        << u"Ada@Sender.example"_qs << false << QStringList { u"ada@sender.example"_qs }
        << QStringList { u"move a,c,d to Spam: Blocked and moved to Spam"_qs, u"log Blocked Ada@Sender.example"_qs };
    // Every inbox message at sender.example moves, bob's included; the subdomain sender s and the
    // archived "old" stay.
    QTest::newRow("a domain, not its subdomains")
        << u"bob@sender.example"_qs << true << QStringList { u"@sender.example"_qs }
        << QStringList { u"move a,b,c,d to Spam: Blocked and moved to Spam"_qs,
               u"log Blocked everyone at sender.example"_qs };
    // Without an @, the whole text is taken as the domain and gives the same entry as an address
    // would.
    QTest::newRow("a bare domain") << u"sender.example"_qs << true << QStringList { u"@sender.example"_qs }
                                   << QStringList { u"move a,b,c,d to Spam: Blocked and moved to Spam"_qs,
                                          u"log Blocked everyone at sender.example"_qs };
    // The entry is still stored and logged, but no move call is made when nothing matches in the
    // inbox.
    QTest::newRow("a sender with no inbox mail: nothing moves")
        << u"nobody@else.example"_qs << false << QStringList { u"nobody@else.example"_qs }
        << QStringList { u"log Blocked nobody@else.example"_qs };
    // Empty input adds no entry and makes no call at all.
    QTest::newRow("nothing that names a sender") << u""_qs << true << QStringList {} << QStringList {};
}

void tst_Organiser::blocking()
{
    QFETCH(QString, address);
    QFETCH(bool, wholeDomain);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, calls);

    Fixture fixture;
    FakeStore &store = fixture.store;
    // Beside ada's inbox mail a-d: a colleague at the same domain, one at a subdomain, ada's archived mail.
    store.add(u"b"_qs, u"bob@sender.example"_qs, u"INBOX"_qs);
    store.add(u"s"_qs, u"sub@mail.sender.example"_qs, u"INBOX"_qs);
    store.add(u"old"_qs, u"ada@sender.example"_qs, u"Archive"_qs);

    fixture.organiser->blockSender(address, wholeDomain);
    QStringList sortedCalls = store.calls;
    // The move lists ids in the store's order; compare them sorted.
    for (QString &call : sortedCalls) {
        if (!call.startsWith(u"move "_qs))
            continue;
        // "move " is five characters, so the ids run from index 5 to the next space; for example
        // "move c,a,d to Spam: …" gives "c,a,d", rewritten as "a,c,d".
        const qsizetype end = call.indexOf(u' ', 5);
        QStringList ids = call.mid(5, end - 5).split(u',');
        ids.sort();
        call = u"move "_qs + ids.join(u","_qs) + call.mid(end);
    }
    QCOMPARE(sortedCalls, calls);
    QCOMPARE(store.settings.blockedSenders, entries);

    // Blocking again stores no second entry.
    fixture.organiser->blockSender(address, wholeDomain);
    QCOMPARE(store.settings.blockedSenders, entries);
}

void tst_Organiser::unblockBringsBackWhatNoEntryCovers_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("entriesAfter");
    QTest::addColumn<QStringList>("calls");

    const QString domain = u"@sender.example"_qs;
    const QString bob = u"bob@sender.example"_qs;
    // Only a comes back: b is still covered by bob's entry, "inbox" is already in the inbox, and
    // carol's mail never matched.
    QTest::newRow("the domain: its mail back, bob's still covered")
        << domain << QStringList { bob }
        << QStringList { u"move a to Inbox: Unblocked and moved to Inbox"_qs, u"save"_qs };
    // ada's and bob's spam both stay covered by the domain, so only the save is recorded.
    QTest::newRow("bob while the domain stays: nothing back")
        << bob << QStringList { domain } << QStringList { u"save"_qs };
    // Removal matches the stored text exactly, so a differently cased entry removes nothing, yet
    // the save is still made.
    QTest::newRow("not the stored text: nothing removed, nothing back")
        << u"@SENDER.example"_qs << QStringList { domain, bob } << QStringList { u"save"_qs };
}

void tst_Organiser::unblockBringsBackWhatNoEntryCovers()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, entriesAfter);
    QFETCH(QStringList, calls);

    Fixture fixture;
    FakeStore &store = fixture.store;
    // Starts empty so only the four messages below exist.
    store.messages = {};
    store.settings.blockedSenders = { u"@sender.example"_qs, u"bob@sender.example"_qs };
    store.add(u"a"_qs, u"ada@sender.example"_qs, u"Spam"_qs);
    store.add(u"b"_qs, u"bob@sender.example"_qs, u"Spam"_qs);
    store.add(u"inbox"_qs, u"ada@sender.example"_qs, u"INBOX"_qs);
    store.add(u"other"_qs, u"carol@other.example"_qs, u"Spam"_qs);

    fixture.organiser->unblock(entry);
    QCOMPARE(store.settings.blockedSenders, entriesAfter);
    QCOMPARE(store.calls, calls);
}

void tst_Organiser::arrivingMailOfBlockedSendersIsDiverted()
{
    Fixture fixture;
    FakeStore &store = fixture.store;
    store.settings.blockedSenders = { u"@sender.example"_qs };
    // Fresh messages with only id and sender set, as arriving mail before it is stored.
    QList<MessageSummary> arrived;
    for (const auto &[id, from] : { std::pair { u"n1"_qs, u"Ada@Sender.example"_qs },
             std::pair { u"n2"_qs, u"carol@other.example"_qs }, std::pair { u"n3"_qs, u"bob@sender.example"_qs } }) {
        MessageSummary message;
        message.id = id;
        message.from.email = from;
        arrived.append(message);
    }

    // n1 matches despite its case and n3 through the domain; only carol's n2 is kept.
    const QList<MessageSummary> kept = fixture.organiser->divertBlocked(arrived);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().id, u"n2"_qs);
    // Not undoable: the user did not ask for it.
    QCOMPARE(store.calls, QStringList { u"system move n1,n3 to Spam: Blocked"_qs });
}

void tst_Organiser::markAllRead_data()
{
    QTest::addColumn<QStringList>("unread");
    QTest::addColumn<QStringList>("calls");

    // The rows are a (standing for its conversation a, c) and b; d is not shown.
    QTest::newRow("unread in a row's conversation and a row")
        << QStringList { u"c"_qs, u"b"_qs, u"d"_qs }
        << QStringList { u"server \\Seen on c,b"_qs, u"undo entry Mark as Read"_qs, u"badge"_qs, u"save"_qs,
               u"toast Marked 2 as read [Undo]"_qs };
    // Only d is unread and not shown: nothing is sent, no entry is made, and the toast has no
    // Undo.
    QTest::newRow("everything shown is read")
        << QStringList { u"d"_qs } << QStringList { u"toast Everything here is read"_qs };
}

void tst_Organiser::markAllRead()
{
    QFETCH(QStringList, unread);
    QFETCH(QStringList, calls);

    Fixture fixture;
    FakeStore &store = fixture.store;
    for (const QString &id : unread) {
        MessageSummary message = store.messages.value(id);
        message.seen = false;
        store.messages.insert(id, message);
    }
    for (const QString &id : { u"a"_qs, u"b"_qs })
        store.rows.append(ListItem { store.messages.value(id) });
    const auto isUnread = [](const MessageSummary &message) { return !message.seen; };

    fixture.organiser->markAllRead();
    QCOMPARE(store.calls, calls);
    // In both rows d is the only message left unread.
    QCOMPARE(store.where(isUnread), QStringList { u"d"_qs });
    // The one-unread row is the "everything here is read" case, whose toast carries no action.
    if (unread.size() == 1) {
        QVERIFY(!store.toastAction);
        return;
    }
    // The toast's Undo brings back exactly what it marked.
    store.toastAction();
    unread.sort();
    QCOMPARE(store.where(isUnread), unread);
    // The first line after the recorded ones must reverse exactly the ids sent before, in the same
    // order.
    QCOMPARE(store.calls.mid(calls.size(), 1), QStringList { u"server \\Seen off c,b"_qs });
    QVERIFY(store.undo.isEmpty());
}

void tst_Organiser::flagChangesAndTheirUndo_data()
{
    QTest::addColumn<bool>("star");
    QTest::addColumn<bool>("value");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("undoCalls");

    // b already is in the wanted state, "gone" is unknown and a comes twice: only a changes.
    QTest::newRow("star") << true << true
                          << QStringList { u"server \\Flagged on a"_qs, u"undo entry Star"_qs, u"save"_qs }
                          << QStringList { u"server \\Flagged off a"_qs, u"save"_qs };
    QTest::newRow("unstar") << true << false
                            << QStringList { u"server \\Flagged off a"_qs, u"undo entry Unstar"_qs, u"save"_qs }
                            << QStringList { u"server \\Flagged on a"_qs, u"save"_qs };
    QTest::newRow("read") << false << true
                          << QStringList { u"server \\Seen on a"_qs, u"undo entry Mark as Read"_qs, u"badge"_qs,
                                 u"save"_qs }
                          << QStringList { u"server \\Seen off a"_qs, u"badge"_qs, u"save"_qs };
    QTest::newRow("unread") << false << false
                            << QStringList { u"server \\Seen off a"_qs, u"undo entry Mark as Unread"_qs, u"badge"_qs,
                                   u"save"_qs }
                            << QStringList { u"server \\Seen on a"_qs, u"badge"_qs, u"save"_qs };
}

void tst_Organiser::flagChangesAndTheirUndo()
{
    QFETCH(bool, star);
    QFETCH(bool, value);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, undoCalls);

    Fixture fixture;
    FakeStore &store = fixture.store;
    // A pointer to member lets one test body drive either the flagged or the read field.
    bool MessageSummary::*field = star ? &MessageSummary::flagged : &MessageSummary::seen;
    for (const QString &id : { u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs }) {
        MessageSummary message = store.messages.value(id);
        // Only a starts opposite to the wanted value; b, c and d already hold it.
        message.*field = id == u"a"_qs ? !value : value;
        store.messages.insert(id, message);
    }
    const auto change = [&fixture, star, value](const QList<QString> &ids, bool undoable) {
        if (star)
            fixture.organiser->setFlagged(ids, value, undoable);
        else
            fixture.organiser->setSeen(ids, value, undoable);
    };
    const auto inState = [field, value](const MessageSummary &message) { return message.*field == value; };
    const QStringList all { u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs };

    // Duplicate a and unknown "gone" must give a single server call for a alone.
    change({ u"a"_qs, u"b"_qs, u"gone"_qs, u"a"_qs }, true);
    QCOMPARE(store.where(inState), all);
    QCOMPARE(store.calls, calls);

    // The undo takes back a alone, leaving b as it was before, and leaves no entry of its own.
    store.calls.clear();
    // Runs the entry directly, not through the outlet, so the check below shows the undo itself
    // adds no new entry.
    store.undo.takeLast().undo();
    QCOMPARE(store.where(inState), (QStringList { u"b"_qs, u"c"_qs, u"d"_qs }));
    QCOMPARE(store.calls, undoCalls);
    QVERIFY(store.undo.isEmpty());

    // Nothing to change: no server call, no entry, no save.
    store.calls.clear();
    // b is already in state and "gone" is unknown, so nothing is recorded.
    change({ u"b"_qs, u"gone"_qs }, true);
    QCOMPARE(store.calls, QStringList {});

    // Not undoable: the change without an entry.
    change({ u"a"_qs }, false);
    QVERIFY(!store.calls.join(u"|"_qs).contains(u"undo entry"_qs));
    QCOMPARE(store.where(inState), all);
}

void tst_Organiser::anUndoRunAfterThePartIsGoneChangesNothing()
{
    Fixture fixture;
    FakeStore &store = fixture.store;
    // Pushes one undoable entry that stays in the store after the organiser is destroyed.
    fixture.organiser->setFlagged({ u"a"_qs }, true, true);
    QCOMPARE(store.undo.size(), 1);

    // Destroys the organiser; the entry's undo must then do nothing, neither reverting a nor
    // calling the outlet.
    fixture.organiser.reset();
    store.calls.clear();
    store.undo.takeLast().undo();
    QVERIFY(store.messages.value(u"a"_qs).flagged);
    QCOMPARE(store.calls, QStringList {});
}

void tst_Organiser::labelsAreFoundInAnyCase()
{
    Fixture fixture;
    FakeStore &store = fixture.store;
    const MailLabel work = fixture.organiser->createLabel(u"Work"_qs, std::nullopt);
    // Names are matched regardless of case, so "WORK" returns the existing label with its first
    // spelling and id.
    const MailLabel again = fixture.organiser->createLabel(u"WORK"_qs, 0x112233);
    const MailLabel home = fixture.organiser->createLabel(u"Home"_qs, 0x112233);

    QCOMPARE(again.id, work.id);
    QCOMPARE(again.name, u"Work"_qs);
    // The literal is unsigned so QCOMPARE gets like types.
    QCOMPARE(home.colorHex, 0x112233u);
    QCOMPARE(store.labels.size(), 2);
    // One save per new label; finding an existing label saves nothing.
    QCOMPARE(store.calls, (QStringList { u"save"_qs, u"save"_qs }));
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(tst_Organiser)
#include "tst_Organiser.moc"
