/*
 * Tests MessageBodies on its own, with no real store behind it. Desk owns a temporary persistence
 * directory, a message table, list rows and scripted engines for accounts a and c, and gives
 * MessageBodies an outlet of lambdas that read and write that state. Each test seeds memory, disk
 * or engine answers, calls one entry point (load, ensure, put, setAll, prefetchNeighbours,
 * prefetchCandidates, storePrefetched, rawSource or fetchRawSource) and then checks what was
 * recorded: engine calls, held bodies, saved files, summary puts, toasts and change counts.
 * Coroutines are driven to their end with TestSupport::run. An engine set to hold keeps its
 * download pending until it is released.
 */
#include "MessageBodies.h"
#include "Persistence.h"
#include "RunTask.h"
#include "ScriptedEngine.h"
#include "StoreFixtures.h"
#include "Timestamp.h"

#include <QTemporaryDir>
#include <QtTest>

using OptionalText = std::optional<QString>;
// Registers std::optional<QString> as a metatype, so that the _data slots can use it as a QTest
// column type for the expected code.
Q_DECLARE_METATYPE(OptionalText)

// The bodies without a store: where a body comes from, what a download keeps and changes, revisions,
// fetching ahead, raw sources, and work that ends after the part is gone.
class tst_MessageBodies : public QObject {
    Q_OBJECT

private slots:
    // Each _data slot fills a table of rows. QtTest runs the slot of the same name once per row,
    // and that slot reads the row's columns with QFETCH.
    void whereABodyComesFrom_data();
    void whereABodyComesFrom();
    void aDownloadKeepsWhatItBrings_data();
    void aDownloadKeepsWhatItBrings();
    void ensureWaitsForADownloadUnderWay();
    void revisionsFollowEveryPut();
    void prefetchesTheShownRowsNeighbours_data();
    void prefetchesTheShownRowsNeighbours();
    void prefetchCandidates_data();
    void prefetchCandidates();
    void storesPrefetchedBodies_data();
    void storesPrefetchedBodies();
    void rawSources_data();
    void rawSources();
    void fetchingASource_data();
    void fetchingASource();
    void workEndingAfterThePartIsGoneChangesNothing_data();
    void workEndingAfterThePartIsGoneChangesNothing();
};

namespace {

// Account ids that have a scripted engine in Desk; the other tests use them as message accounts.
const QString work = u"a"_qs;
const QString club = u"c"_qs;
// An account without an engine: a sample account.
const QString sample = u"s"_qs;

// A toast as Desk's outlet records it; the duration argument is dropped.
struct Toasted {
    QString message;
    QString icon;
};

// A body with only its text set; every other field keeps its default.
MessageBody textBody(const QString &text)
{
    MessageBody body;
    body.text = text;
    return body;
}

// What the store would be: accounts a and c with engines, s without one; folders named after their role.
struct Desk {
    // Declared before persistence so that the directory exists when the persistence path is built
    // from it; members are initialised in declaration order.
    QTemporaryDir dir;
    std::unique_ptr<Persistence> persistence = std::make_unique<Persistence>(dir.path() + u"/Wrenfield"_qs);
    // The table the outlet exposes. Summaries stored through the outlet are written back here, so
    // tests read the updated summaries from it.
    MessageTable messages;
    // The list rows the outlet hands out; prefetchNeighbours picks its neighbours from these.
    QList<ListItem> rows;
    std::optional<QString> focused;
    // Only work and club get an engine. engines.value(sample) gives an empty pointer, and that is
    // how an account without an engine is modelled.
    QHash<QString, std::shared_ptr<ScriptedEngine>> engines{{work, std::make_shared<ScriptedEngine>()},
                                                           {club, std::make_shared<ScriptedEngine>()}};
    // Every summary MessageBodies stores through the outlet, in order; tests count these to learn
    // whether a summary was written.
    QList<MessageSummary> puts;
    QList<Toasted> toasts;
    int bodyChanges = 0;
    int loadingChanges = 0;
    // Ids that left the loading set, and whether a body was held for each at that moment.
    QList<std::pair<QString, bool>> leftLoading;
    // Built after the members its outlet's lambdas reach through this. The last test resets it so
    // that work can end after the part is gone.
    std::unique_ptr<MessageBodies> bodies = std::make_unique<MessageBodies>(outlet());

    // Dereferences whatever engines.value returns, so it is called only with work or club.
    ScriptedEngine &engine(const QString &account = work) { return *engines.value(account); }

    // A fixture message added to the table. Passing uid 0 gives a message without a UID.
    MessageSummary add(const QString &account, const QString &folder, std::uint32_t uid, double date = 1000)
    {
        const MessageSummary message = StoreFixtures::message(account, folder, uid, date);
        messages.insert(message.id, message);
        return message;
    }
    // Work's message 1 in `folder`, whose subject speaks of a code.
    MessageSummary addCodeMail(const QString &folder, const QString &preview)
    {
        // Uses UID 1, like add(work, folder, 1), so the id matches the fixture's.
        MessageSummary message = StoreFixtures::message(work, folder, 1, 1000);
        message.subject = u"Your verification code"_qs;
        message.preview = preview;
        messages.insert(message.id, message);
        return message;
    }
    // Gives an empty string when no body is held or the body has no text. This is why rows that
    // expect nothing compare against QString().
    QString text(const QString &id) const
    {
        const MessageBody *body = bodies->find(id);
        return body ? body->text.value_or(QString()) : QString();
    }

    MessageBodies::Outlet outlet()
    {
        // The lambdas follow Outlet's member order: the table, persistence, the engine lookup
        // (empty for sample), the folder role, rows, focus, the summary store, toasts, body
        // changes and loading changes.
        return {
            [this]() -> const MessageTable & { return messages; },
            [this]() -> Persistence & { return *persistence; },
            [this](const QString &accountID) -> std::shared_ptr<AccountEngine> { return engines.value(accountID); },
            [](const MessageSummary &message) {
                // Maps a raw folder path to its role. Any other path, such as Projects, counts as
                // FolderRole::other.
                static const QHash<QString, FolderRole> roles{{u"INBOX"_qs, FolderRole::inbox},
                                                              {u"Sent"_qs, FolderRole::sent},
                                                              {u"Drafts"_qs, FolderRole::drafts},
                                                              {u"Archive"_qs, FolderRole::archive}};
                return roles.value(message.folderRawPath, FolderRole::other);
            },
            [this]() -> const QList<ListItem> & { return rows; },
            [this] { return focused; },
            [this](const MessageSummary &message) {
                // Records the put first, then writes the summary into the table, so later reads
                // see the stored version.
                puts.append(message);
                messages.insert(message.id, message);
            },
            [this](const QString &message, const QString &icon, double) { toasts.append({message, icon}); },
            [this] { ++bodyChanges; },
            [this] {
                // Compares the previous loading snapshot with the current set. Each id that
                // dropped out is logged together with whether a body was held for it at that
                // moment. This lets a test prove the body was stored before its id left loading.
                ++loadingChanges;
                for (const QString &id : m_wasLoading)
                    if (!bodies->loading().contains(id))
                        leftLoading.append({id, bodies->held().contains(id)});
                // The snapshot is taken only after the comparison, so the next change is measured
                // against this one.
                m_wasLoading = bodies->loading();
            }};
    }

private:
    // The loading set as it was at the last loading change; it starts empty.
    QSet<QString> m_wasLoading;
};

} // namespace

// Memory first, then the body file, then the account's engine; a forced load goes to the server.
// Nothing reaches a server for a message without a UID, an account without an engine, or an id already
// being downloaded.
void tst_MessageBodies::whereABodyComesFrom_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("onDisk");
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("uid");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("downloads");
    QTest::addColumn<QString>("shown");
    // In the forced row a body sits both in memory and on disk, yet the server is still asked. The
    // last row pre-marks the id as loading, so no download starts.
    QTest::newRow("held: memory") << true << true << work << 1 << false << false << 0 << u"memory"_qs;
    QTest::newRow("on disk: the file") << false << true << work << 1 << false << false << 0 << u"disk"_qs;
    QTest::newRow("nowhere: the server") << false << false << work << 1 << false << false << 1 << u"server"_qs;
    QTest::newRow("forced: the server") << true << true << work << 1 << false << true << 1 << u"server"_qs;
    QTest::newRow("no UID: nothing") << false << false << work << 0 << false << false << 0 << QString();
    QTest::newRow("no engine: nothing") << false << false << sample << 1 << false << false << 0 << QString();
    QTest::newRow("being downloaded: not again") << false << false << work << 1 << true << false << 0 << QString();
}

void tst_MessageBodies::whereABodyComesFrom()
{
    QFETCH(bool, held);
    QFETCH(bool, onDisk);
    QFETCH(QString, account);
    QFETCH(int, uid);
    QFETCH(bool, loading);
    QFETCH(bool, force);
    QFETCH(int, downloads);
    QFETCH(QString, shown);
    Desk desk;
    // Only work's engine is scripted. In the sample row this engine's call count must stay 0,
    // because sample has no engine of its own.
    desk.engine().body = textBody(u"server"_qs);
    // The UID column's 0 turns into a message without a UID.
    const MessageSummary message = desk.add(account, u"INBOX"_qs, std::uint32_t(uid));
    if (held)
        desk.bodies->put(message.id, textBody(u"memory"_qs));
    if (onDisk) {
        desk.persistence->saveBody(textBody(u"disk"_qs), message.id);
        // Flushed before load so the saved body is written when load looks for it.
        desk.persistence->flush();
    }
    if (loading)
        desk.bodies->setLoading({message.id});

    // The results are checked right after load returns, with no event loop run. With a non-holding
    // engine, the download's body is therefore already in place.
    desk.bodies->load(message.id, force);

    QCOMPARE(desk.engine().fetchCalls.size(), downloads);
    QCOMPARE(desk.text(message.id), shown);
    // Only the pre-marked id is still loading; a download that has finished has left the set.
    QCOMPARE(desk.bodies->loading().contains(message.id), loading);
}

// A download keeps its body, or the error shown in its place, before its id leaves the loading set; a
// body is saved with its source, and its summary takes the trackers, attachments, preview and code it
// brings. A failed download saves nothing and leaves the summary alone.
void tst_MessageBodies::aDownloadKeepsWhatItBrings_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("works");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<OptionalText>("code");
    const QString codeText = u"Your verification code is 482913. It expires in 10 minutes."_qs;
    // The code is looked for only in the inbox, so the Sent row expects none. In the failing row
    // the text shown is the error body, and there is no code.
    QTest::newRow("inbox: the code found") << u"INBOX"_qs << true << codeText << true
                                           << std::optional<QString>(u"482913"_qs);
    QTest::newRow("sent: no code looked for") << u"Sent"_qs << true << codeText << true << std::optional<QString>();
    QTest::newRow("fails: its error, nothing saved")
        << u"INBOX"_qs << false << u"This message couldn't be loaded.\n\nThe message is no longer on the server."_qs
        << false << std::optional<QString>();
}

void tst_MessageBodies::aDownloadKeepsWhatItBrings()
{
    QFETCH(QString, folder);
    QFETCH(bool, works);
    QFETCH(QString, shown);
    QFETCH(bool, saved);
    QFETCH(OptionalText, code);
    Desk desk;
    // An empty preview, so that a successful download's preview can be seen taking its place.
    const MessageSummary message = desk.addCodeMail(folder, QString());
    // When works is false nothing is scripted, and the engine's fetch then fails with the reason
    // shown in the error row's text.
    if (works) {
        MessageBody body = textBody(u"Your verification code is 482913. It expires in 10 minutes."_qs);
        // Two trackers should become the summary's trackersBlocked of 2.
        body.trackerCount = 2;
        Attachment inlinePicture;
        inlinePicture.isInline = true;
        Attachment file;
        // One inline attachment and one plain file; the summary is then expected to have
        // hasAttachments set.
        body.attachments = {inlinePicture, file};
        desk.engine().body = body;
        desk.engine().raw = "Subject: Your verification code\r\n\r\n482913\r\n";
        desk.engine().preview = u"Your verification code is 482913."_qs;
    }
    const int changesBefore = desk.bodyChanges;

    // run drives ensure's coroutine to its end and returns its result.
    const std::optional<MessageBody> got = TestSupport::run(desk.bodies->ensure(message.id));

    QCOMPARE(got.has_value(), works);
    QCOMPARE(desk.text(message.id), shown);
    // find is dereferenced because a body is held either way: the downloaded one, or on failure
    // the error body with loadError set.
    QCOMPARE(desk.bodies->find(message.id)->loadError.value_or(false), !works);
    QVERIFY(desk.bodyChanges > changesBefore);
    // Exactly one id left the loading set, and its body was already held when it did.
    QCOMPARE(desk.leftLoading, (QList<std::pair<QString, bool>>{{message.id, true}}));
    // Flushed before asking persistence whether the body and source were saved.
    desk.persistence->flush();
    QCOMPARE(desk.persistence->hasBody(message.id), saved);
    QCOMPARE(desk.persistence->loadRaw(message.id).has_value(), saved);
    QCOMPARE(desk.puts.size(), works ? 1 : 0);
    const MessageSummary after = desk.messages.value(message.id);
    QCOMPARE(after.trackersBlocked, std::int64_t(works ? 2 : 0));
    QCOMPARE(after.hasAttachments, works);
    // On success the preview comes from the engine; a failure leaves the empty preview alone.
    QCOMPARE(after.preview, works ? desk.engine().preview : QString());
    QCOMPARE(after.code, code);
}

// A body asked for while its download runs waits for that download instead of starting another.
void tst_MessageBodies::ensureWaitsForADownloadUnderWay()
{
    Desk desk;
    desk.engine().body = textBody(u"server"_qs);
    // A holding engine keeps its fetch pending until release is called.
    desk.engine().holding = true;
    const MessageSummary message = desk.add(work, u"INBOX"_qs, 1);
    // Starts the download and leaves the id in the loading set while the engine holds.
    desk.bodies->load(message.id, false);
    QVERIFY(desk.bodies->loading().contains(message.id));

    QCoro::Task<std::optional<MessageBody>> waiting = desk.bodies->ensure(message.id);
    // Releases the engine after 150 ms while run spins the event loop. This lets ensure be seen
    // waiting on the download already under way.
    QTimer::singleShot(150, [&] { desk.engine().release(); });
    const std::optional<MessageBody> got = TestSupport::run(std::move(waiting));

    QVERIFY(got);
    QCOMPARE(got->text, u"server"_qs);
    // One fetch in total, so ensure joined load's download instead of starting its own.
    QCOMPARE(desk.engine().fetchCalls.size(), 1);
}

// Every put gives the body a fresh revision; a removed body has none; taking a whole set changes the
// revisions and tells only when the set differs.
void tst_MessageBodies::revisionsFollowEveryPut()
{
    Desk desk;
    desk.bodies->put(u"x"_qs, textBody(u"one"_qs));
    const quint64 first = desk.bodies->revision(u"x"_qs);
    // Putting an identical body still gives a new revision and counts as a second change.
    desk.bodies->put(u"x"_qs, textBody(u"one"_qs));
    const quint64 second = desk.bodies->revision(u"x"_qs);
    QVERIFY(first != 0);
    QVERIFY(second != first);
    QCOMPARE(desk.bodyChanges, 2);

    // Taking back exactly the held set tells nothing and keeps x's revision.
    const QHash<QString, MessageBody> same = desk.bodies->held();
    desk.bodies->setAll(same);
    QCOMPARE(desk.bodyChanges, 2);
    QCOMPARE(desk.bodies->revision(u"x"_qs), second);

    // The set differs because y is added. That is one change, and x gets a new revision even
    // though its body is the same.
    desk.bodies->setAll({{u"x"_qs, textBody(u"one"_qs)}, {u"y"_qs, textBody(u"two"_qs)}});
    QCOMPARE(desk.bodyChanges, 3);
    QVERIFY(desk.bodies->revision(u"x"_qs) != second);
    QVERIFY(desk.bodies->revision(u"y"_qs) != 0);

    desk.bodies->remove(u"x"_qs);
    // Revision 0 means that no body is held.
    QCOMPARE(desk.bodies->revision(u"x"_qs), quint64(0));
    QCOMPARE(desk.bodies->find(u"x"_qs), nullptr);
    QCOMPARE(desk.bodyChanges, 4);
}

// Rows r0..r11, newest first, on Work but r1 on Club and r9 on the sample account; r2's body is held, r3's
// on disk, r4's being downloaded, r6 has no UID. The shown row's six after and two before go to their
// accounts' engines, without those already at hand or out of reach.
void tst_MessageBodies::prefetchesTheShownRowsNeighbours_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<QStringList>("workGets");
    QTest::addColumn<QStringList>("clubGets");
    // The top row's six after are r1 to r6. r1 goes to Club; r2 is held, r3 on disk, r4 loading
    // and r6 without a UID, so Work gets only r5. From r5, r7, r8, r10 and r11 follow (r9 has no
    // engine), and the rows before, r4 and r3, are skipped.
    QTest::newRow("top: the six after") << 0 << QStringList{u"r5"_qs} << QStringList{u"r1"_qs};
    QTest::newRow("middle: six after, two before")
        << 5 << QStringList{u"r7"_qs, u"r8"_qs, u"r10"_qs, u"r11"_qs} << QStringList();
    QTest::newRow("bottom: the two before") << 11 << QStringList{u"r10"_qs} << QStringList();
    QTest::newRow("not listed: nothing") << -1 << QStringList() << QStringList();
}

void tst_MessageBodies::prefetchesTheShownRowsNeighbours()
{
    QFETCH(int, shown);
    QFETCH(QStringList, workGets);
    QFETCH(QStringList, clubGets);
    Desk desk;
    QHash<QString, QString> names;
    for (int i = 0; i < 12; ++i) {
        // r1 is on Club, r9 on the sample account and every other row on Work.
        const QString account = i == 1 ? club : i == 9 ? sample : work;
        // UIDs 100 + i, with r6 given 0. Dates 2000 - i make the rows run newest first.
        const MessageSummary message = desk.add(account, u"INBOX"_qs, i == 6 ? 0 : std::uint32_t(100 + i), 2000 - i);
        desk.rows.append(ListItem{message});
        names.insert(message.id, u"r%1"_qs.arg(i));
    }
    desk.bodies->put(desk.rows[2].id(), textBody(u"held"_qs));
    desk.persistence->saveBody(textBody(u"stored"_qs), desk.rows[3].id());
    desk.persistence->flush();
    desk.bodies->setLoading({desk.rows[4].id()});

    // An id that no row holds, for the "not listed" case.
    desk.bodies->prefetchNeighbours(shown < 0 ? u"unlisted"_qs : desk.rows[shown].id());

    // Flattens every prefetch call an account's engine got and maps its ids back to row names, in
    // call order.
    const auto handed = [&](const QString &account) {
        QStringList got;
        for (const QStringList &call : std::as_const(desk.engine(account).prefetchCalls))
            for (const QString &id : call)
                got.append(names.value(id));
        return got;
    };
    QCOMPARE(handed(work), workGets);
    QCOMPARE(handed(club), clubGets);
    // Work's ids arrive in at most one batched call.
    QVERIFY(desk.engine(work).prefetchCalls.size() <= 1);
}

// Recent mail of the account: the inbox, unread first and then newest, then sent, drafts and archive,
// newest first; never old mail, mail without a UID, mail whose body is held, other folders or accounts.
void tst_MessageBodies::prefetchCandidates_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("expected");
    const QStringList all{u"inbox unread new"_qs, u"inbox unread older"_qs, u"inbox read newest"_qs,
                          u"drafts newer"_qs, u"sent"_qs, u"archive"_qs};
    // Unread inbox mail comes first, newest first (2 days before 5), then the read inbox mail.
    // Drafts (2 days), sent (3 days) and archive (4 days) follow, newest first across those
    // folders.
    QTest::newRow("all") << 50 << all;
    QTest::newRow("cut at the limit") << 3 << all.mid(0, 3);
    // A limit of 0 asks for nothing.
    QTest::newRow("none asked") << 0 << QStringList();
}

void tst_MessageBodies::prefetchCandidates()
{
    QFETCH(int, limit);
    QFETCH(QStringList, expected);
    Desk desk;
    const double now = Timestamp::now();
    const double day = 86'400;
    QHash<QString, QString> names;
    std::uint32_t uid = 1;
    const auto add = [&](const QString &name, const QString &account, const QString &folder, double age, bool seen,
                         bool withUID = true) {
        MessageSummary message = StoreFixtures::message(account, folder, withUID ? uid : 0, now - age);
        // The name is appended to the id so that names can be mapped back from the ids the
        // candidates give.
        message.id += name;
        message.seen = seen;
        ++uid;
        desk.messages.insert(message.id, message);
        names.insert(message.id, name);
        return message.id;
    };
    // The excluded rows below each break exactly one rule: another folder, 28 days old, no UID,
    // another account, or a held body.
    add(u"inbox read newest"_qs, work, u"INBOX"_qs, 1 * day, true);
    add(u"inbox unread older"_qs, work, u"INBOX"_qs, 5 * day, false);
    add(u"inbox unread new"_qs, work, u"INBOX"_qs, 2 * day, false);
    add(u"sent"_qs, work, u"Sent"_qs, 3 * day, true);
    add(u"drafts newer"_qs, work, u"Drafts"_qs, 2 * day, true);
    add(u"archive"_qs, work, u"Archive"_qs, 4 * day, true);
    add(u"other folder"_qs, work, u"Projects"_qs, 1 * day, false);
    add(u"four weeks old"_qs, work, u"INBOX"_qs, 28 * day, false);
    add(u"no UID"_qs, work, u"INBOX"_qs, 1 * day, false, false);
    add(u"other account"_qs, club, u"INBOX"_qs, 1 * day, false);
    // This inbox message qualifies on every other count but is excluded because its body is held.
    desk.bodies->put(add(u"held"_qs, work, u"INBOX"_qs, 1 * day, false), textBody(u"held"_qs));

    QStringList got;
    for (const QString &id : desk.bodies->prefetchCandidates(work, limit))
        got.append(names.value(id));
    QCOMPARE(got, expected);
}

// A body fetched ahead is saved with its source; it never replaces one held. Its summary takes an empty
// preview's place and, in the inbox, the code; an unchanged summary is not stored again.
void tst_MessageBodies::storesPrefetchedBodies_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("preview");
    QTest::addColumn<int>("trackers");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("previewAfter");
    QTest::addColumn<OptionalText>("code");
    QTest::addColumn<int>("puts");
    const std::optional<QString> none;
    const std::optional<QString> found(u"482913"_qs);
    // When a body is held, the held text stays in memory, and a new code alone still stores the
    // summary once. In Sent with no trackers, nothing in the summary changes, so it is not stored.
    // Three trackers change trackersBlocked, so it is stored.
    QTest::newRow("inbox, empty preview: both filled")
        << false << u"INBOX"_qs << QString() << 0 << u"fetched"_qs << u"ahead"_qs << found << 1;
    QTest::newRow("held body stays") << true << u"INBOX"_qs << u"kept"_qs << 0 << u"held"_qs << u"kept"_qs
                                     << found << 1;
    QTest::newRow("sent: no code") << false << u"Sent"_qs << u"kept"_qs << 0 << u"fetched"_qs << u"kept"_qs
                                   << none << 0;
    QTest::newRow("sent, trackers: stored") << false << u"Sent"_qs << u"kept"_qs << 3 << u"fetched"_qs
                                            << u"kept"_qs << none << 1;
}

void tst_MessageBodies::storesPrefetchedBodies()
{
    QFETCH(bool, held);
    QFETCH(QString, folder);
    QFETCH(QString, preview);
    QFETCH(int, trackers);
    QFETCH(QString, shown);
    QFETCH(QString, previewAfter);
    QFETCH(OptionalText, code);
    QFETCH(int, puts);
    Desk desk;
    const MessageSummary message = desk.addCodeMail(folder, preview);
    if (held)
        desk.bodies->put(message.id, textBody(u"held"_qs));
    MessageBody fetched = textBody(u"fetched: your verification code is 482913."_qs);
    fetched.trackerCount = trackers;

    // The arguments are the body, its raw source, the message id and the preview that came with
    // it.
    desk.bodies->storePrefetched(fetched, "raw", message.id, u"ahead"_qs);

    // Compared by prefix, because the fetched text goes on past "fetched".
    QVERIFY(desk.text(message.id).startsWith(shown));
    desk.persistence->flush();
    // The fetched body is saved in every row, even when a held one keeps its place in memory.
    QCOMPARE(desk.persistence->loadBody(message.id), std::optional<MessageBody>(fetched));
    QCOMPARE(desk.persistence->loadRaw(message.id), std::optional<QByteArray>("raw"));
    QCOMPARE(desk.puts.size(), puts);
    QCOMPARE(desk.messages.value(message.id).preview, previewAfter);
    QCOMPARE(desk.messages.value(message.id).code, code);
    QCOMPARE(desk.messages.value(message.id).trackersBlocked, std::int64_t(trackers));
}

// The kept source byte for byte; none while the server can give it; else one rebuilt from the summary
// and the held body, never from the error body of a failed download.
void tst_MessageBodies::rawSources_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("onServer");
    QTest::addColumn<QString>("expected");
    // Work has an engine, so without a kept source nothing is rebuilt while the server can still
    // give it. Sample has no engine, so it rebuilds from a held body, but not from an error body
    // or when nothing is held.
    QTest::newRow("kept: byte for byte") << work << true << u"text"_qs << false << u"kept"_qs;
    QTest::newRow("on the server: none yet") << work << false << u"text"_qs << true << u"none"_qs;
    QTest::newRow("sample: rebuilt") << sample << false << u"text"_qs << false << u"rebuilt"_qs;
    QTest::newRow("sample, failed download: none") << sample << false << u"error"_qs << false << u"none"_qs;
    QTest::newRow("sample, no body: none") << sample << false << QString() << false << u"none"_qs;
}

void tst_MessageBodies::rawSources()
{
    QFETCH(QString, account);
    QFETCH(bool, kept);
    QFETCH(QString, body);
    QFETCH(bool, onServer);
    QFETCH(QString, expected);
    Desk desk;
    const MessageSummary message = desk.add(account, u"INBOX"_qs, 1);
    const QByteArray source = "Subject: as received\r\n\r\nthe bytes\r\n";
    // Saved with no flush before rawSource reads it.
    if (kept)
        desk.persistence->saveRaw(source, message.id);
    if (body == u"text"_qs)
        desk.bodies->put(message.id, textBody(u"The held text"_qs));
    if (body == u"error"_qs) {
        MessageBody failed = textBody(u"This message couldn't be loaded."_qs);
        failed.loadError = true;
        desk.bodies->put(message.id, failed);
    }

    const std::optional<QByteArray> got = desk.bodies->rawSource(message.id);

    QCOMPARE(desk.bodies->rawSourceOnServer(message.id), onServer);
    if (expected == u"none"_qs)
        QVERIFY(!got);
    else if (expected == u"kept"_qs)
        QCOMPARE(got, std::optional<QByteArray>(source));
    else {
        QVERIFY(got);
        // The rebuilt source carries the fixture summary's subject and the held body's text.
        QVERIFY(got->contains("Subject: Subject 1"));
        QVERIFY(got->contains("The held text"));
        // A second call gives the same bytes.
        QCOMPARE(desk.bodies->rawSource(message.id), got);
    }
}

// A source downloaded whole is kept and given; a failure gives none and a toast saying why. The body held
// stays as it was either way.
void tst_MessageBodies::fetchingASource_data()
{
    QTest::addColumn<bool>("works");
    QTest::addColumn<QStringList>("toasts");
    // A toast announces the load either way; a failure adds a second toast giving the reason.
    QTest::newRow("works") << true << QStringList{u"Loading the message…"_qs};
    QTest::newRow("fails") << false
                           << QStringList{u"Loading the message…"_qs, u"The message is no longer on the server."_qs};
}

void tst_MessageBodies::fetchingASource()
{
    QFETCH(bool, works);
    QFETCH(QStringList, toasts);
    Desk desk;
    const MessageSummary message = desk.add(work, u"INBOX"_qs, 1);
    desk.bodies->put(message.id, textBody(u"held"_qs));
    if (works) {
        desk.engine().body = textBody(u"downloaded"_qs);
        desk.engine().raw = "Subject: whole\r\n\r\ndownloaded\r\n";
    }

    // When works is false nothing is scripted, so the engine's fetch fails.
    const std::optional<QByteArray> got = TestSupport::run(desk.bodies->fetchRawSource(message.id));

    QCOMPARE(got, works ? std::optional<QByteArray>(desk.engine().raw) : std::optional<QByteArray>());
    QStringList shown;
    for (const Toasted &toast : std::as_const(desk.toasts))
        shown.append(toast.message);
    QCOMPARE(shown, toasts);
    // The downloaded body never replaces the held one.
    QCOMPARE(desk.text(message.id), u"held"_qs);
    // Once fetched, the source is kept and rawSource gives it back. After a failure it still gives
    // none, because Work's server can supply it.
    QCOMPARE(desk.bodies->rawSource(message.id), got);
}

// A download, a wait for one, or a source fetch that ends once the part is gone touches nothing of it:
// no body, summary, file or toast.
void tst_MessageBodies::workEndingAfterThePartIsGoneChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("download") << u"download"_qs;
    QTest::newRow("wait for a download") << u"wait"_qs;
    QTest::newRow("source") << u"source"_qs;
}

void tst_MessageBodies::workEndingAfterThePartIsGoneChangesNothing()
{
    QFETCH(QString, kind);
    Desk desk;
    // Taken before bodies is reset; the engines live in Desk, not in MessageBodies.
    ScriptedEngine &engine = desk.engine();
    engine.body = textBody(u"late"_qs);
    engine.raw = "Subject: late\r\n\r\nlate\r\n";
    // Holding keeps each piece of work pending until after the part is destroyed.
    engine.holding = true;
    const MessageSummary message = desk.add(work, u"INBOX"_qs, 1);
    desk.rows.append(ListItem{message});

    std::optional<QCoro::Task<std::optional<MessageBody>>> body;
    std::optional<QCoro::Task<std::optional<QByteArray>>> source;
    if (kind == u"download"_qs)
        body.emplace(desk.bodies->ensure(message.id));
    if (kind == u"wait"_qs) {
        // With the id already loading, ensure waits for that download instead of starting one.
        desk.bodies->setLoading({message.id});
        body.emplace(desk.bodies->ensure(message.id));
    }
    if (kind == u"source"_qs)
        source.emplace(desk.bodies->fetchRawSource(message.id));
    // Counted after the work starts, so an opening toast is not mistaken for one sent late.
    const int toasts = int(desk.toasts.size());
    // Destroys MessageBodies while its work is still pending; release then lets that work finish.
    desk.bodies.reset();
    engine.release();

    if (body)
        QVERIFY(!TestSupport::run(std::move(*body)));
    if (source)
        QVERIFY(TestSupport::run(std::move(*source)));
    QCOMPARE(desk.toasts.size(), toasts);
    QVERIFY(desk.puts.isEmpty());
    desk.persistence->flush();
    QVERIFY(!desk.persistence->hasBody(message.id));
    QVERIFY(!desk.persistence->hasRaw(message.id));
}

QTEST_GUILESS_MAIN(tst_MessageBodies)
#include "tst_MessageBodies.moc"
