/*
 * Tests the per-message local state of MailStore: the entry kept for each account and Message-ID,
 * its mirror in the message summaries, and how it survives a save and reopen or a fresh download.
 * Each test builds a MetaStore, which writes accounts, folders and messages to a new temporary
 * folder through Persistence and then opens a MailStore on it. The tests change state through
 * localState().update and setEntries, or through the organiser's needs-reply and read toggles.
 * They then check the store's summaries, its entries, dataRev, savePending and the undo stack.
 */
#include "MailStore.h"
#include "Persistence.h"
#include "SavedState.h"
#include "StoreFixtures.h"
#include "TestModes.h"
#include "Timestamp.h"

#include <QTemporaryDir>
#include <QtTest>

// Local message state: the entry per meta key, its mirror in the summaries, the copies that share it,
// and what survives a save and a fresh download; the read-state and needs-reply toggles.
class tst_MailStoreMeta : public QObject {
    Q_OBJECT

private slots:
    void init();
    void copiesShareOneEntry();
    void applyingAnEntry_data();
    void applyingAnEntry();
    void clearedStateIsKeptAndSaved();
    void nothingToChangeStillSaves();
    void pinnedRowRisesInTheCachedList();
    void needsReplyToggle_data();
    void needsReplyToggle();
    void seenToggle();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

const QString inbox = u"INBOX"_qs;
const QString archive = u"Archive"_qs;

// acct-1 holds one mail in two folders (uids 1 and 2), two mails without a Message-ID that look
// alike (uids 3 and 4) and an older one (uid 5); acct-2 holds the first mail's Message-ID too.
struct MetaStore {
    QString root;
    std::unique_ptr<MailStore> store;
    MessageSummary inInbox, inArchive, bareA, bareB, older, otherAccount;

    explicit MetaStore(const QString &path) : root(path)
    {
        const double now = Timestamp::now();
        inInbox = StoreFixtures::message(u"acct-1"_qs, inbox, 1, now - 100);
        inArchive = StoreFixtures::message(u"acct-1"_qs, archive, 2, now - 100);
        inArchive.messageID = inInbox.messageID;
        bareA = StoreFixtures::message(u"acct-1"_qs, inbox, 3, now - 200);
        bareB = StoreFixtures::message(u"acct-1"_qs, inbox, 4, now - 200);
        bareA.messageID.clear();
        bareB.messageID.clear();
        older = StoreFixtures::message(u"acct-1"_qs, inbox, 5, now - 5000);
        otherAccount = StoreFixtures::message(u"acct-2"_qs, inbox, 1, now - 100);
        otherAccount.messageID = inInbox.messageID;

        SavedState state = StoreFixtures::realState();
        state.settings.groupConversations = false;
        // Dropping any saved local state lets the store start with no entries, which
        // copiesShareOneEntry checks first.
        state.localMeta.reset();
        state.accounts.append(StoreFixtures::account(u"acct-2"_qs, u"noor@second.example"_qs));
        {
            // Written and drained before the store reads the folder.
            Persistence persistence(root);
            persistence.saveState(state);
            persistence.saveMessages({inInbox, inArchive, bareA, bareB, older}, u"acct-1"_qs);
            persistence.saveMessages({otherAccount}, u"acct-2"_qs);
            for (const QString &account : {u"acct-1"_qs, u"acct-2"_qs})
                persistence.saveFolders({StoreFixtures::folder(account, inbox, FolderRole::inbox),
                                         StoreFixtures::folder(account, archive, FolderRole::archive)},
                                        account);
        }
        reopen();
    }
    void reopen()
    {
        // Destroys the previous store before the new one opens the same folder, so the new one
        // reads only what was saved to disk.
        store.reset();
        store = std::make_unique<MailStore>(root);
    }
    // Reads the store's current copy by id, not the fixture's own snapshot, so checks see what
    // updates and reloads did.
    const MessageSummary &get(const MessageSummary &which) const { return *store->messages().constFind(which.id); }
    void pin(const MessageSummary &which, bool on)
    {
        // Sets both the entry and the summary, because the update callback leaves the mirroring to
        // its caller.
        store->localState().update({which.id}, [on](LocalMeta &meta, MessageSummary &message) {
            meta.pinned = on;
            message.pinned = on;
        });
    }
};

} // namespace

void tst_MailStoreMeta::init()
{
    TestModes::setArguments({u"tst_MailStoreMeta"_qs});
    // Qt Test runs init before each test function and each data row, so every fixture writes into
    // an empty folder.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// One entry per mail and account: both folders' copies change together, the other account's copy and
// look-alike mail without a Message-ID do not.
void tst_MailStoreMeta::copiesShareOneEntry()
{
    MetaStore fixture(m_dir->path());
    MailStore &store = *fixture.store;
    // A mail with no entry yet reads back as a default LocalMeta.
    QCOMPARE(store.localState().entry(fixture.inInbox), LocalMeta());
    QVERIFY(store.localState().entries().isEmpty());

    const std::int64_t rev = store.dataRev();
    fixture.pin(fixture.inArchive, true);
    QVERIFY(fixture.get(fixture.inInbox).pinned);
    QVERIFY(fixture.get(fixture.inArchive).pinned);
    QVERIFY(!fixture.get(fixture.otherAccount).pinned);
    QCOMPARE(store.dataRev(), rev + 2);
    // The key joins account and Message-ID with a bar, so the acct-2 copy with the same Message-ID
    // gets no entry here.
    QCOMPARE(store.localState().entries().keys(), QList<QString>{u"acct-1|m1@fixture.example"_qs});
    QVERIFY(store.localState().entry(fixture.inInbox).pinned);
    QVERIFY(!store.localState().entry(fixture.otherAccount).pinned);

    fixture.pin(fixture.bareA, true);
    QVERIFY(fixture.get(fixture.bareA).pinned);
    QVERIFY(!fixture.get(fixture.bareB).pinned);
    // The two look-alike mails without a Message-ID still get separate entries: pinning bareA adds
    // a second key and leaves bareB unpinned.
    QCOMPARE(store.localState().entries().size(), 2);
    QVERIFY(!store.localState().entry(fixture.bareB).pinned);

    // A label added twice is held once; turning it off removes it from every copy.
    const auto label = [&store](const QString &id, bool on) {
        // The id is listed twice. Because removeAll runs before append, label-1 stays in the list
        // at most once however often the callback runs.
        store.localState().update({id, id}, [on](LocalMeta &meta, MessageSummary &message) {
            meta.labels.removeAll(u"label-1"_qs);
            if (on)
                meta.labels.append(u"label-1"_qs);
            message.labelIDs = meta.labels;
        });
    };
    label(fixture.inInbox.id, true);
    QCOMPARE(fixture.get(fixture.inArchive).labelIDs, QList<QString>{u"label-1"_qs});
    QCOMPARE(store.localState().entry(fixture.inArchive).labels, QList<QString>{u"label-1"_qs});
    label(fixture.inArchive.id, false);
    QCOMPARE(fixture.get(fixture.inInbox).labelIDs, QList<QString>());
}

// The mirror rule, as synchronisation applies it to a summary fresh from the server.
void tst_MailStoreMeta::applyingAnEntry_data()
{
    QTest::addColumn<std::optional<LocalMeta>>("entry");
    QTest::addColumn<MessageSummary>("fetched");
    QTest::addColumn<MessageSummary>("shown");

    MessageSummary fresh = StoreFixtures::message(u"acct-1"_qs, inbox, 1, 1'700'000'000);
    fresh.needsReply = true;
    fresh.category = InboxCategory::updates;
    fresh.snoozedUntil = 1'800'000'000;
    fresh.labelIDs = {u"from-server"_qs};

    QTest::newRow("no entry leaves the summary") << std::optional<LocalMeta>() << fresh << fresh;

    LocalMeta chosen;
    chosen.labels = {u"label-1"_qs, u"label-2"_qs};
    chosen.pinned = true;
    chosen.needsReply = false;
    chosen.snoozedUntil = 1'900'000'000;
    chosen.category = InboxCategory::social;
    MessageSummary redownloaded = fresh;
    redownloaded.uid = 77;
    // Summary ids join account, folder and uid with QChar(1). The new UID 77 gives a new id while
    // the entry key, built from account and Message-ID, stays the same.
    redownloaded.id = u"acct-1"_qs + QChar(1) + inbox + QChar(1) + u"77"_qs;
    MessageSummary everything = redownloaded;
    everything.labelIDs = chosen.labels;
    everything.pinned = true;
    everything.needsReply = false;
    everything.snoozedUntil = 1'900'000'000;
    everything.category = InboxCategory::social;
    QTest::newRow("new UID gets every choice back") << std::optional<LocalMeta>(chosen) << redownloaded << everything;

    LocalMeta cleared;
    MessageSummary unsnoozed = fresh;
    unsnoozed.labelIDs.clear();
    unsnoozed.snoozedUntil.reset();
    // A default entry clears the server's labels and snooze, yet needsReply stays true and the
    // category stays updates. The entry's needsReply is an optional that is unset, so the server's
    // value is kept.
    QTest::newRow("absent fields: snooze cleared, verdict and tab kept")
        << std::optional<LocalMeta>(cleared) << fresh << unsnoozed;
}

void tst_MailStoreMeta::applyingAnEntry()
{
    QFETCH(std::optional<LocalMeta>, entry);
    QFETCH(MessageSummary, fetched);
    QFETCH(MessageSummary, shown);
    MetaStore fixture(m_dir->path());
    MailStore &store = *fixture.store;
    if (entry)
        store.localState().setEntries({{LocalState::key(fetched), *entry}});
    MessageSummary applied = fetched;
    store.localState().apply(applied);
    QCOMPARE(applied, shown);
    // Applying an entry only reads it and never creates one, so the count stays 0 for the no-entry
    // row.
    QCOMPARE(store.localState().entries().size(), entry ? 1 : 0);
}

// Unpinning leaves an entry with the absent-entry values; entry and mirrored summaries both come back
// from disk before any synchronisation.
void tst_MailStoreMeta::clearedStateIsKeptAndSaved()
{
    MetaStore fixture(m_dir->path());
    fixture.pin(fixture.inInbox, true);
    fixture.store->localState().update({fixture.older.id}, [](LocalMeta &meta, MessageSummary &message) {
        meta.snoozedUntil = 2'000'000'000;
        meta.needsReply = true;
        message.snoozedUntil = meta.snoozedUntil;
        message.needsReply = true;
    });
    // The update marked a save as pending. Saving and then flushing persistence puts the data on
    // disk before reopen reads it.
    QVERIFY(fixture.store->savePending());
    fixture.store->saveNow();
    fixture.store->persistence().flush();
    fixture.reopen();
    QVERIFY(fixture.get(fixture.inArchive).pinned);
    QCOMPARE(fixture.get(fixture.older).snoozedUntil, std::optional<double>(2'000'000'000));
    // After reopen the snooze is visible on the summary and needsReply is visible on the entry,
    // with no synchronisation in between.
    QCOMPARE(fixture.store->localState().entry(fixture.older).needsReply, std::optional<bool>(true));

    fixture.pin(fixture.inArchive, false);
    fixture.store->saveNow();
    fixture.store->persistence().flush();
    fixture.reopen();
    QVERIFY(!fixture.get(fixture.inInbox).pinned);
    // The fallback holds a label, so a missing key would fail the comparison. Equality with
    // LocalMeta() proves the unpinned entry is still kept.
    QCOMPARE(fixture.store->localState().entries().value(u"acct-1|m1@fixture.example"_qs, LocalMeta{{u"x"_qs}}),
             LocalMeta());
    // Two entries remain: one shared by the first mail's two copies and one for older.
    QCOMPARE(fixture.store->localState().entries().size(), 2);
}

void tst_MailStoreMeta::nothingToChangeStillSaves()
{
    MetaStore fixture(m_dir->path());
    MailStore &store = *fixture.store;
    const std::int64_t rev = store.dataRev();
    // Covers both an empty id list and an id the store does not hold. Neither runs the callback,
    // adds an entry or moves dataRev, yet each still leaves a save pending.
    for (const QList<QString> &ids : {QList<QString>(), QList<QString>{u"unknown"_qs}}) {
        // Saving first clears the pending flag, so the check after update shows that the update
        // set it again.
        store.saveNow();
        QVERIFY(!store.savePending());
        int calls = 0;
        store.localState().update(ids, [&calls](LocalMeta &, MessageSummary &) { ++calls; });
        QCOMPARE(calls, 0);
        QVERIFY(store.savePending());
        QVERIFY(store.localState().entries().isEmpty());
        QCOMPARE(store.dataRev(), rev);
    }
}

// The list cached before the change follows a pin in place: the pinned row heads it.
void tst_MailStoreMeta::pinnedRowRisesInTheCachedList()
{
    MetaStore fixture(m_dir->path());
    MailStore &store = *fixture.store;
    store.setSelection(MailboxSelection::accountInbox(u"acct-1"_qs));
    // At least two rows are needed for a move of older to the head to show.
    QVERIFY(store.listItems().size() >= 2);
    // older is the oldest mail (now - 5000), so before the pin it does not head the list.
    QVERIFY(store.listItems().first().message.id != fixture.older.id);
    fixture.pin(fixture.older, true);
    QCOMPARE(store.listItems().first().message.id, fixture.older.id);
    QVERIFY(store.listItems().first().message.pinned);
    fixture.pin(fixture.older, false);
    QVERIFY(store.listItems().first().message.id != fixture.older.id);
}

void tst_MailStoreMeta::needsReplyToggle_data()
{
    QTest::addColumn<QList<bool>>("detected");
    QTest::addColumn<bool>("withUnknown");
    QTest::addColumn<bool>("verdict");
    QTest::newRow("some need a reply: all set") << QList<bool>{true, false} << false << true;
    QTest::newRow("all need one: all cleared") << QList<bool>{true, true} << false << false;
    QTest::newRow("an unknown id counts as not needing one") << QList<bool>{true, true} << true << true;
}

// The verdict goes to exactly the targets and their copies, in entry and summary.
void tst_MailStoreMeta::needsReplyToggle()
{
    QFETCH(QList<bool>, detected);
    QFETCH(bool, withUnknown);
    QFETCH(bool, verdict);
    MetaStore fixture(m_dir->path());
    MailStore &store = *fixture.store;
    QList<QString> targets;
    for (const MessageSummary *message : {&fixture.inInbox, &fixture.older}) {
        MessageSummary detectedNow = fixture.get(*message);
        // targets grows by one per pass, so its size indexes the row's detected value for this
        // message.
        detectedNow.needsReply = detected[targets.size()];
        store.setMessage(detectedNow);
        targets.append(message->id);
    }
    if (withUnknown)
        targets.append(u"unknown"_qs);
    // With detected {true, false} not every target needs a reply, so all are set. With {true,
    // true} all are cleared. An unknown id counts as not needing one, which turns {true, true}
    // back into set.
    store.organiser().toggleNeedsReply(targets);
    for (const MessageSummary *message : {&fixture.inInbox, &fixture.inArchive, &fixture.older}) {
        // inArchive was not a target but shares inInbox's entry, so it gets the same verdict.
        QCOMPARE(fixture.get(*message).needsReply, verdict);
        QCOMPARE(store.localState().entry(*message).needsReply, std::optional<bool>(verdict));
    }
    QVERIFY(!fixture.get(fixture.bareA).needsReply);
    QCOMPARE(store.localState().entry(fixture.bareA).needsReply, std::optional<bool>());
    // The needs-reply toggle records no undo entry.
    QVERIFY(store.undoStack().isEmpty());

    // Nothing focused or selected: nothing set, yet a save.
    store.saveNow();
    store.organiser().toggleNeedsReply(std::nullopt);
    // Still two entries, inInbox's shared one and older's, so the empty call added none.
    QCOMPARE(store.localState().entries().size(), 2);
    QVERIFY(store.savePending());
}

// Any unread target makes all read, else all unread; each toggle is one undo entry.
void tst_MailStoreMeta::seenToggle()
{
    MetaStore fixture(m_dir->path());
    MailStore &store = *fixture.store;
    // Marking older read beforehand leaves one of the two selected targets unread, so the toggle
    // takes the mark-as-read branch.
    MessageSummary read = fixture.older;
    read.seen = true;
    store.setMessage(read);
    store.setSelectedIDs({fixture.inInbox.id, fixture.older.id});
    // With nullopt the toggle acts on the selected ids.
    store.organiser().toggleSeen(std::nullopt);
    QVERIFY(fixture.get(fixture.inInbox).seen && fixture.get(fixture.older).seen);
    QCOMPARE(store.undoStack().last().title, u"Mark as Read"_qs);
    // older alone is now read, so this toggle marks it unread and leaves inInbox untouched.
    store.organiser().toggleSeen(QList<QString>{fixture.older.id});
    QVERIFY(!fixture.get(fixture.older).seen && fixture.get(fixture.inInbox).seen);
    QCOMPARE(store.undoStack().last().title, u"Mark as Unread"_qs);
    // Undoing the last entry restores older's read state.
    store.undoStack().last().undo();
    QVERIFY(fixture.get(fixture.older).seen);

    store.setSelectedIDs({});
    store.setFocusedID(std::nullopt);
    const qsizetype entries = store.undoStack().size();
    // With no selection and no focus there is nothing to toggle, and no undo entry is added.
    store.organiser().toggleSeen(std::nullopt);
    QCOMPARE(store.undoStack().size(), entries);
}

QTEST_GUILESS_MAIN(tst_MailStoreMeta)
#include "tst_MailStoreMeta.moc"
