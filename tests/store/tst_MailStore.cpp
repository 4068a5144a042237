/*
 * Qt Test cases that open a MailStore on data roots inside a fresh temporary directory and check
 * what it loads, migrates, announces, saves, logs and prunes. Each test gets its root in one of
 * three ways: rootWith writes a SavedState and acct-1's files with Persistence before the store
 * opens them; generatedRoot has a seed store save a large generated mailbox; or the test opens the
 * bare directory, which gives the sample mailbox. Checks that read files first call saveNow and
 * then persistence().flush(), so the background writer has finished, and then read back through a
 * separate Persistence. init resets the TestModes arguments and makes the temporary directory, and
 * cleanup resets the arguments again.
 */
#include "DemoData.h"
#include "FileStamp.h"
#include "GeneratedMailbox.h"
#include "MailStore.h"
#include "Persistence.h"
#include "SavedState.h"
#include "ScriptedEngine.h"
#include "SenderPhotos.h"
#include "StoreFixtures.h"
#include "SyncStatus.h"
#include "TestModes.h"
#include "Timestamp.h"
#include "WhenDue.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QSemaphore>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

// The store's properties, loading, saving, activity log, toasts, sample mailbox and upkeep.
class tst_MailStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstStart();
    void observation();
    void settingsReaction();
    void focusRule();
    void loadRestoresAndMigrates();
    void loadAccountFiles();
    void sealedStoreIgnoresSavedAccountsAndSavesNothing();
    void saveNowWritesOnlyRealData();
    void heldUIDsFollowTheTable();
    void folderListWaitsForItsMessages_data();
    void folderListWaitsForItsMessages();
    void saveIsDebounced_data();
    void saveIsDebounced();
    void clickLeavesTheTableUnshared_data();
    void clickLeavesTheTableUnshared();
    void loadingWritesNothing();
    void startWritesMessagesOnlyForARealChange_data();
    void startWritesMessagesOnlyForARealChange();
    void saveAfterAChangeWritesWhatAWholeSaveWrites_data();
    void saveAfterAChangeWritesWhatAWholeSaveWrites();
    void writeFailuresReachTheActivityLogOnce();
    void activityLog();
    void toasts();
    void removeDemo();
    void installDemoKeepsUserLists();
    void replaceSampleSignature_data();
    void replaceSampleSignature();
    void codesList();
    void recheckCodes();
    void pruneOldDownloads_data();
    void pruneOldDownloads();
    void roleLookupAppliesOverrides();
    void openedBodyAfterAPrefetchEnds_data();
    void openedBodyAfterAPrefetchEnds();

private:
    // A data root holding `state` and, for acct-1, the given account files.
    QString rootWith(const SavedState &state, const QList<MessageSummary> &messages = {},
                     const QList<Folder> &folders = {});
    // A data root of the generated mailbox, large enough for the store to warm its caches up on the pool,
    // saved by the store itself.
    QString generatedRoot();

    // Replaced by init before each test, so no root or file from one test reaches the next; the
    // directory is removed when the previous QTemporaryDir is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Numbers the roots made within the current directory, so a test that builds several
    // (loadRestoresAndMigrates builds three) gets root1, root2 and root3 side by side.
    int m_roots = 0;
};

namespace {

// Fixture state with demo mode off and the code rules already at version 2, so loading it neither
// reruns the sign-in code rules (recheckCodes shows version 0 being raised to 2) nor installs the
// sample mailbox while the state still has its account.
SavedState realState()
{
    SavedState state = StoreFixtures::state();
    state.settings.demoMode = false;
    state.settings.codeRulesVersion = 2;
    return state;
}

// An acct-1 message in the given folder, dated `age` seconds before now; for example
// dated("INBOX", 1, 10) is ten seconds old. Tests call it again with the same folder and UID to
// get a record with the same id, for instance to look a loaded message up.
MessageSummary dated(const QString &rawPath, std::uint32_t uid, double age)
{
    return StoreFixtures::message(u"acct-1"_qs, rawPath, uid, Timestamp::now() - age);
}

// The toast shown when a timer due `delay` from now fires.
std::optional<Toast> toastWhenDue(const MailStore &store, std::chrono::milliseconds delay)
{
    // The store is captured by reference, so the toast is read when the delay has elapsed, not
    // when this helper is called.
    return whenDue(delay, [&store] { return store.toast(); });
}

} // namespace

void tst_MailStore::init()
{
    // Leaves only the program name as the arguments TestModes reads, so every test starts from the
    // same modes.
    TestModes::setArguments({u"tst_MailStore"_qs});
    // A new directory per test: paths built on m_dir->path() are empty at the start of each test.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_MailStore::cleanup()
{
    TestModes::setArguments({u"tst_MailStore"_qs});
}

QString tst_MailStore::rootWith(const SavedState &state, const QList<MessageSummary> &messages,
                                const QList<Folder> &folders)
{
    // ++m_roots gives each call a new subdirectory, so the files written below never meet those of
    // an earlier root.
    const QString root = m_dir->path() + u"/root%1"_qs.arg(++m_roots);
    // Files are written through Persistence directly, without a MailStore, so the store under test
    // meets them only when it loads.
    Persistence persistence(root);
    persistence.saveState(state);
    // An empty list writes no file at all, so a root built without messages or folders has no
    // account files for acct-1.
    if (!messages.isEmpty())
        persistence.saveMessages(messages, u"acct-1"_qs);
    if (!folders.isEmpty())
        persistence.saveFolders(folders, u"acct-1"_qs);
    return root;
}

QString tst_MailStore::generatedRoot()
{
    const QString root = m_dir->path() + u"/root%1"_qs.arg(++m_roots);
    // The seed opens an empty root, so it starts with the sample mailbox; the fill then adds the
    // generated mail (loadingWritesNothing checks that at least 3000 messages come back).
    MailStore seed(root);
    GeneratedMailbox::fill(seed, 7, 3000);
    // With demo mode off, the save below keeps only real accounts; the long keep period means no
    // generated download counts as old to the upkeep of a later store.
    seed.changeSettings([](AppSettings &settings) {
        settings.demoMode = false;
        settings.keepMonths = 1000;
    });
    seed.saveNow();
    // Waits for the writer, so the root is complete on disk before the seed is destroyed and the
    // test opens the root with a store of its own.
    seed.persistence().flush();
    return root;
}

void tst_MailStore::firstStart()
{
    // An empty root has no saved state, so the store starts with the sample mailbox: two
    // templates, one default signature that is also the default in the settings, and demo mode on.
    MailStore store(m_dir->path());
    QCOMPARE(store.templates().size(), 2);
    QCOMPARE(store.templates()[0].name, u"Thanks, I'll get back to you"_qs);
    QCOMPARE(store.templates()[1].subject, u"Times for a call"_qs);
    QVERIFY(store.templates()[0].id != store.templates()[1].id);
    QCOMPARE(store.signatures().size(), 1);
    QCOMPARE(store.signatures()[0].id, u"sig-default"_qs);
    QCOMPARE(store.signatures()[0].text, u"Best,\n"_qs + DemoData::userName());
    QCOMPARE(store.settings().defaultSignatureID, std::optional<QString>(u"sig-default"_qs));
    QVERIFY(store.settings().demoMode);

    QStringList ids;
    for (const Account &account : store.accounts())
        ids.append(account.id);
    QCOMPARE(ids, (QStringList{u"demo-personal"_qs, u"demo-studio"_qs, u"demo-freelance"_qs, u"demo-side"_qs}));
    // Folders are held per account; the sum over all four sample accounts is compared.
    qsizetype folders = 0;
    for (const QList<Folder> &list : store.folders())
        folders += list.size();
    QCOMPARE(folders, 26);
    QCOMPARE(store.messages().size(), 49);
    QCOMPARE(store.bodies().size(), 49);
    // A first start focuses one message and selects exactly that message.
    QVERIFY(store.focusedID());
    QCOMPARE(store.messages()[*store.focusedID()].subject, u"Issue 114: Room to read"_qs);
    QCOMPARE(store.selectedIDs(), QSet<QString>{*store.focusedID()});
    // Sync progress has a last-updated time only for the inbox, while each of the four sample
    // accounts has a sync state, the side account's at its default.
    QCOMPARE(store.syncProgress().lastUpdated().keys(), QList<QString>{u"inbox"_qs});
    QCOMPARE(store.syncState().size(), 4);
    QCOMPARE(store.syncState()[u"demo-side"_qs], SyncStatus{});
    QCOMPARE(store.labels().size(), 3);
    QCOMPARE(store.workspaces().size(), 3);
    QCOMPARE(store.vips().size(), 3);
    // The sign-in code of the sample mail is listed.
    QCOMPARE(store.upkeep().signInCodes().size(), 1);
    QCOMPARE(store.upkeep().signInCodes()[0].sender, u"Cloudnote"_qs);
}

void tst_MailStore::observation()
{
    using P = MailStore::Property;
    // Announcements count the signals sent for one property, and dataRev counts every change to
    // the data; the checks below show where the two differ.
    MailStore store(m_dir->path());

    auto announced = store.announcements(P::messages);
    auto rev = store.dataRev();
    // Setting an equal table still raises dataRev by one but is not announced.
    store.setMessages(store.messages());
    QCOMPARE(store.announcements(P::messages), announced);
    QCOMPARE(store.dataRev(), rev + 1);
    MessageSummary same = store.messages().begin().value();
    // The single-record path announces even an unchanged record, and raises dataRev again.
    store.setMessage(same);
    QCOMPARE(store.announcements(P::messages), announced + 1);
    QCOMPARE(store.dataRev(), rev + 2);

    // An equal label list raises dataRev as well.
    store.setLabels(store.labels());
    QCOMPARE(store.dataRev(), rev + 3);

    const auto lookups = store.lookupsRev();
    rev = store.dataRev();
    // Switching the workspace raises both lookupsRev and dataRev, while focusing an account and
    // replacing the outbox raise only dataRev.
    store.setWorkspaceID(u"ws-studio"_qs);
    QCOMPARE(store.lookupsRev(), lookups + 1);
    QCOMPARE(store.dataRev(), rev + 1);
    store.listScope().setFocusedAccountID(u"demo-studio"_qs);
    QCOMPARE(store.lookupsRev(), lookups + 1);
    QCOMPARE(store.dataRev(), rev + 2);
    store.outbox().setOutgoing({});
    QCOMPARE(store.dataRev(), rev + 3);

    store.showToast(u"Archived"_qs);
    const Toast shown = *store.toast();
    announced = store.announcements(P::toast);
    // A toast with the same id but other text replaces the shown one without an announcement; a
    // second showToast, even with the same text, is announced.
    Toast sameID = shown;
    sameID.message = u"Something else"_qs;
    store.toastSlot().set(sameID);
    QCOMPARE(store.announcements(P::toast), announced);
    QCOMPARE(store.toast()->message, u"Something else"_qs);
    store.showToast(u"Archived"_qs);
    QCOMPARE(store.announcements(P::toast), announced + 1);

    announced = store.announcements(P::undoStack);
    // The undo history does no equality check: two sets of the same stack make two announcements.
    store.undoHistory().set(store.undoStack());
    store.undoHistory().set(store.undoStack());
    QCOMPARE(store.announcements(P::undoStack), announced + 2);

    store.setAllTabs(true);
    // Choosing a category, even the current one, turns the all-tabs view off.
    store.setCategory(store.listScope().category());
    QVERIFY(!store.listScope().allTabs());

    // Announcements are batched: one signal per property per event-loop turn.
    QCoreApplication::processEvents();
    // processEvents above delivers what earlier steps queued, so the spy only sees the two search
    // changes below, which fall in one turn and give a single signal.
    QSignalSpy changed(&store, &MailStore::changed);
    store.setSearchText(u"a"_qs);
    store.setSearchText(u"ab"_qs);
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].value<MailStore::Property>(), P::searchText);
}

void tst_MailStore::settingsReaction()
{
    MailStore store(m_dir->path());
    // After saveNow nothing is pending, so any later pending save comes from the calls below.
    store.saveNow();
    QVERIFY(!store.savePending());
    const auto rev = store.dataRev();
    // Equal settings raise dataRev but schedule no save.
    store.setSettings(store.settings());
    QCOMPARE(store.dataRev(), rev + 1);
    QVERIFY(!store.savePending());

    // A real change schedules a save and reaches the shared sender-photo switch at once, both when
    // turning it off and on again.
    store.changeSettings([](AppSettings &settings) { settings.showSenderPhotos = false; });
    QVERIFY(store.savePending());
    QVERIFY(!SenderPhotos::shared().enabled());
    store.changeSettings([](AppSettings &settings) { settings.showSenderPhotos = true; });
    QVERIFY(SenderPhotos::shared().enabled());
}

void tst_MailStore::focusRule()
{
    MailStore store(m_dir->path());
    // Focusing the already focused message keeps the inline reply; clearing the focus drops the
    // inline reply, the summary and the wide reader together.
    store.windowState().setInlineReply(InlineReplyRequest{false, u"Hi"_qs});
    store.windowState().setShowSummaryFor(store.focusedID());
    store.setFocusedID(store.focusedID());
    QVERIFY(store.inlineReply());
    store.windowState().setWideReaderOpen(true);
    store.setFocusedID(std::nullopt);
    QVERIFY(!store.inlineReply());
    QVERIFY(!store.windowState().showSummaryFor());
    QVERIFY(!store.windowState().wideReaderOpen());

    // Focusing a message while the reader is hidden shows the reader again.
    store.changeSettings([](AppSettings &settings) { settings.readerHidden = true; });
    store.setFocusedID(store.messages().begin().key());
    QVERIFY(!store.settings().readerHidden);

    // Moving to another mailbox selection resets the list filter to none and the inbox category to
    // primary.
    store.listScope().setFilter(ListFilter::unread);
    store.setCategory(InboxCategory::social);
    store.setSelection(MailboxSelection::starred());
    QCOMPARE(store.listScope().filter(), ListFilter::none);
    QCOMPARE(store.listScope().category(), InboxCategory::primary);
}

void tst_MailStore::loadRestoresAndMigrates()
{
    // Each setting below is one a load rewrites: smart inbox comes back on, "zh" becomes
    // "zh-Hans", and the OpenAI fields move to the custom fields, the URL losing its trailing
    // slash and the provider becoming custom.
    SavedState state = realState();
    state.settings.smartInbox = false;
    state.settings.translateTo = u"zh"_qs;
    state.settings.openAIBaseURL = u"https://llm.fixture.example/v1/"_qs;
    state.settings.aiProvider = AIProvider::openAI;
    state.settings.openAIModel = u"some/model"_qs;
    // Duplicate known senders collapse to one on load.
    state.knownSenders = {u"a@x.example"_qs, u"a@x.example"_qs};
    MailStore store(rootWith(state));
    QVERIFY(store.settings().smartInbox);
    QCOMPARE(store.settings().translateTo, u"zh-Hans"_qs);
    QCOMPARE(store.settings().customBaseURL, u"https://llm.fixture.example/v1"_qs);
    QCOMPARE(store.settings().customModel, u"some/model"_qs);
    QCOMPARE(store.settings().aiProvider, AIProvider::custom);
    QCOMPARE(store.userCollections().knownSenders().size(), 1);
    // The local metadata of the saved state is restored unchanged.
    QCOMPARE(store.localState().entries(), *state.localMeta);
    // A real account and demo mode off: no sample mailbox.
    QCOMPARE(store.accounts().size(), 1);
    QVERIFY(!store.settings().demoMode);

    // Only the exact lower-case "zh" is rewritten; "ZH" is left as it is.
    state.settings.translateTo = u"ZH"_qs;
    // Demo mode on beside a real account puts the four sample accounts first and acct-1 last, five
    // in all.
    state.settings.demoMode = true;
    MailStore second(rootWith(state));
    QCOMPARE(second.settings().translateTo, u"ZH"_qs);
    QCOMPARE(second.accounts().size(), 5);
    QCOMPARE(second.accounts().last().id, u"acct-1"_qs);

    state.settings.demoMode = false;
    // No saved accounts and demo mode off: the store installs the sample and turns demo mode on.
    state.accounts.clear();
    MailStore third(rootWith(state));
    QCOMPARE(third.accounts().size(), 4);
    QVERIFY(third.settings().demoMode);
}

void tst_MailStore::loadAccountFiles()
{
    MessageSummary first = dated(u"INBOX"_qs, 1, 10);
    // Same id as `first` and saved after it, so the later record in the file wins.
    MessageSummary later = first;
    later.subject = u"Later copy"_qs;
    MessageSummary foreign = dated(u"INBOX"_qs, 2, 10);
    // Saved in acct-1's file but naming another account: the load still keeps it.
    foreign.accountID = u"acct-other"_qs;
    const QString root = rootWith(realState(), {first, later, foreign});
    // An unreadable folder list still gives acct-1 an entry, an empty one, rather than none.
    StoreFixtures::writeFile(root + u"/Mail/acct-1/folders.json"_qs, "not json");
    MailStore store(root);
    QCOMPARE(store.messages().size(), 2);
    QCOMPARE(store.messages()[first.id].subject, u"Later copy"_qs);
    QVERIFY(store.messages().contains(foreign.id));
    QVERIFY(store.folders().contains(u"acct-1"_qs));
    QVERIFY(store.folders()[u"acct-1"_qs].isEmpty());
}

void tst_MailStore::sealedStoreIgnoresSavedAccountsAndSavesNothing()
{
    const QString root = rootWith(realState(), {dated(u"INBOX"_qs, 1, 10)});
    const QByteArray before = StoreFixtures::readFile(root + u"/state.json"_qs);
    // A sealed store shows only the sample mailbox, whatever the root holds, and a save after a
    // settings change leaves state.json byte for byte as it was.
    MailStore store(root, StoreReach::sealed);
    QCOMPARE(store.accounts().size(), 4);
    QVERIFY(std::all_of(store.accounts().cbegin(), store.accounts().cend(), [](const Account &a) { return a.isDemo; }));
    QCOMPARE(store.messages().size(), 49);
    store.changeSettings([](AppSettings &settings) { settings.keepMonths = 9; });
    store.saveNow();
    store.persistence().flush();
    QCOMPARE(StoreFixtures::readFile(root + u"/state.json"_qs), before);
}

void tst_MailStore::saveNowWritesOnlyRealData()
{
    SavedState state = realState();
    // Demo mode on with a workspace mixing a sample account and acct-1, so the save has sample
    // data to leave out.
    state.settings.demoMode = true;
    Workspace mixed{u"ws-mixed"_qs, u"Mixed"_qs, WorkspaceTint::teal, {u"demo-studio"_qs, u"acct-1"_qs}};
    state.workspaces = {mixed};
    MailStore store(rootWith(state, {dated(u"INBOX"_qs, 1, 10)}));
    QList<ActivityItem> activity;
    // 150 entries against a limit of 100 in the saved state; the list's front, "0", is kept.
    for (int i = 0; i < 150; ++i) {
        ActivityItem item;
        item.title = QString::number(i);
        activity.append(item);
    }
    store.activityLog().set(activity);
    QSet<QString> senders;
    // 6000 known senders; the saved state holds 5000.
    for (int i = 0; i < 6000; ++i)
        senders.insert(u"s%1@x.example"_qs.arg(i));
    store.userCollections().setKnownSenders(senders);
    QList<Workspace> workspaces = store.workspaces();
    // A workspace naming only a sample account; it and the sample's own workspaces are left out of
    // the save.
    workspaces.append(Workspace{u"ws-sample"_qs, u"Sample"_qs, WorkspaceTint::blue, {u"demo-side"_qs}});
    store.setWorkspaces(workspaces);
    store.saveNow();
    store.persistence().flush();

    Persistence reader(store.persistence().root());
    const std::optional<SavedState> saved = reader.loadState();
    QVERIFY(saved);
    QCOMPARE(saved->accounts.size(), 1);
    QCOMPARE(saved->workspaces.size(), 1);
    // The mixed workspace is saved with its sample account removed.
    QCOMPARE(saved->workspaces[0].accountIDs, QList<QString>{u"acct-1"_qs});
    QCOMPARE(saved->activity.size(), 100);
    QCOMPARE(saved->activity.first().title, u"0"_qs);
    QCOMPARE(saved->knownSenders.size(), 5000);
    QCOMPARE(reader.loadMessages(u"acct-1"_qs).size(), 1);
    // Only acct-1 gets an account directory on disk; the sample accounts get none.
    const QStringList accountDirs = QDir(store.persistence().root() + u"/Mail"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(accountDirs, QStringList{u"acct-1"_qs});
}

// The UIDs held per folder, as the synchroniser reads them: single changes, a move to another folder, a
// placeholder, a batch and a whole new table each show at once.
void tst_MailStore::heldUIDsFollowTheTable()
{
    MailStore store(rootWith(realState(), {dated(u"INBOX"_qs, 1, 10), dated(u"INBOX"_qs, 2, 20)}));
    // The UIDs are sorted so the comparisons do not depend on the order the held map yields its
    // keys.
    const auto held = [&store](const QString &folder) {
        QList<quint32> uids = store.heldUIDs(u"acct-1"_qs, folder).keys();
        std::sort(uids.begin(), uids.end());
        return uids;
    };
    QCOMPARE(held(u"INBOX"_qs), (QList<quint32>{1, 2}));
    MessageSummary moved = store.messages().value(dated(u"INBOX"_qs, 2, 20).id);
    moved.folderRawPath = u"Archive"_qs;
    // Moving a record to another folder takes its UID out of the old folder and into the new one
    // at once.
    store.setMessage(moved);
    QCOMPARE(held(u"INBOX"_qs), QList<quint32>{1});
    QCOMPARE(held(u"Archive"_qs), QList<quint32>{2});
    // A record with UID 0 and a pending id is not counted among the held UIDs.
    MessageSummary placeholder = dated(u"Archive"_qs, 0, 5);
    placeholder.id = u"pending-1"_qs;
    store.setMessage(placeholder);
    QCOMPARE(held(u"Archive"_qs), QList<quint32>{2});
    store.removeMessage(moved.id);
    QCOMPARE(held(u"Archive"_qs), QList<quint32>());
    QList<MessageSummary> batch;
    for (std::uint32_t uid = 10; uid < 30; ++uid)
        batch.append(dated(u"Sent"_qs, uid, uid));
    // One call adds the batch to Sent and removes the listed INBOX message.
    store.changeMessages(batch, {dated(u"INBOX"_qs, 1, 10).id});
    QCOMPARE(held(u"Sent"_qs).size(), 20);
    QCOMPARE(held(u"INBOX"_qs), QList<quint32>());
    MessageTable table;
    table.insert(dated(u"Junk"_qs, 7, 1).id, dated(u"Junk"_qs, 7, 1));
    // A whole new table replaces every folder's held UIDs, so Sent, filled above, is empty again.
    store.setMessages(table);
    QCOMPARE(held(u"Junk"_qs), QList<quint32>{7});
    QCOMPARE(held(u"Sent"_qs), QList<quint32>());
}

void tst_MailStore::folderListWaitsForItsMessages_data()
{
    QTest::addColumn<bool>("messagesFail");
    // Each row says whether the records file can be written; the folder list must follow it either
    // way.
    QTest::newRow("both written: the new pair") << false;
    QTest::newRow("the records cannot be written: the old pair stays") << true;
}

// A UIDVALIDITY change saved with the records of the new incarnation: the folder list on disk never
// names the new UIDVALIDITY beside the old records, not even when the records cannot be written.
void tst_MailStore::folderListWaitsForItsMessages()
{
    QFETCH(bool, messagesFail);
    Folder inbox = StoreFixtures::folder(u"acct-1"_qs, u"INBOX"_qs, FolderRole::inbox);
    // The saved pair: UIDVALIDITY 7 with the record of UID 1.
    inbox.uidValidity = 7;
    const MessageSummary old = dated(u"INBOX"_qs, 1, 10);
    MailStore store(rootWith(realState(), {old}, {inbox}));
    // The writer's scratch file taken by a folder: the next messages.json write fails.
    const QString scratch = store.persistence().root() + u"/Mail/acct-1/messages.json.writing"_qs;
    if (messagesFail)
        QVERIFY(QDir().mkpath(scratch + u"/x"_qs));

    inbox.uidValidity = 8;
    // The folder's new UIDVALIDITY and the record replacing the old one reach the store together
    // and are saved by one save.
    store.accountDirectory().setFolderList(u"acct-1"_qs, {inbox});
    const MessageSummary renewed = dated(u"INBOX"_qs, 2, 20);
    store.changeMessages({renewed}, {old.id});
    store.saveNow();
    store.persistence().flush();
    Persistence reader(store.persistence().root());
    // When the records fail, both files keep the old pair (7 and UID 1); otherwise both hold the
    // new one (8 and UID 2).
    QCOMPARE(reader.loadFolders(u"acct-1"_qs).value(0).uidValidity, messagesFail ? 7u : 8u);
    QCOMPARE(reader.loadMessages(u"acct-1"_qs).value(0).uid, messagesFail ? 1u : 2u);

    // Once the records can be written, the next save writes both.
    if (messagesFail) {
        QVERIFY(QDir(scratch).removeRecursively());
        store.saveNow();
        store.persistence().flush();
        Persistence later(store.persistence().root());
        QCOMPARE(later.loadFolders(u"acct-1"_qs).value(0).uidValidity, 8u);
        QCOMPARE(later.loadMessages(u"acct-1"_qs).value(0).uid, 2u);
    }
}

// One save 0.6 s after the last call of a burst, and at least one every 3 s while the burst goes on.
void tst_MailStore::saveIsDebounced_data()
{
    QTest::addColumn<QList<qint64>>("calls");
    QTest::addColumn<int>("wait");
    // The wait left when the last call was made: 600 ms after a single call, and again 600 ms
    // after a later call at 300.
    QTest::newRow("one call") << QList<qint64>{0} << 600;
    QTest::newRow("a later call starts the wait again") << QList<qint64>{0, 300} << 600;
    // Calls at 0 to 2700 ms: the 3 s limit from the burst's start leaves 300 ms; a call at 3500 ms
    // is past it, so the wait is 0.
    QTest::newRow("a long burst saves 3 s after its start") << QList<qint64>{0, 1000, 2000, 2700} << 300;
    QTest::newRow("past 3 s the burst saves at once") << QList<qint64>{0, 1000, 2000, 2900, 3500} << 0;
}

void tst_MailStore::saveIsDebounced()
{
    QFETCH(QList<qint64>, calls);
    QFETCH(int, wait);
    MailStore store(rootWith(realState()));
    // A burst the load began ends first: the calls below make one of their own.
    store.saveNow();
    store.persistence().flush();
    const QString path = store.persistence().root() + u"/state.json"_qs;
    // Removing the file makes any later save visible as the file appearing again.
    QFile::remove(path);
    qint64 now = 0;
    // The scheduler reads this clock instead of the real one, so `now` alone sets the time of each
    // call; the save itself still runs from a real timer.
    store.saveScheduler().setClock([&now] { return now; });
    for (qint64 at : std::as_const(calls)) {
        now = at;
        // Each call has something new to write: an unchanged state is not written again.
        store.userCollections().setVips({u"vip"_qs + QString::number(at) + u"@example.org"_qs});
        store.scheduleSave();
    }
    QVERIFY(store.savePending());
    QCOMPARE(store.saveScheduler().wait(), wait);
    // Even with a wait of 0 the file is not there yet: scheduleSave does not write by itself, the
    // pending save does.
    QVERIFY(!QFileInfo::exists(path));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 10000);
    QVERIFY(!store.savePending());
    // The next call begins a burst of its own.
    now += 10000;
    store.scheduleSave();
    QCOMPARE(store.saveScheduler().wait(), 600);
}

// A click marks a message read while a background job may still hold the table: a save waiting in the
// writer's queue, the save of the launch, a warm-up just taken over. The store must write to a table nobody
// else holds; a copy would move every record (and cost a large mailbox a frame or more).
void tst_MailStore::clickLeavesTheTableUnshared_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("after a save") << u"save"_qs;
    QTest::newRow("after the launch's save") << u"launch"_qs;
    QTest::newRow("after a warm-up") << u"warm-up"_qs;
}

void tst_MailStore::clickLeavesTheTableUnshared()
{
    QFETCH(QString, before);
    MailStore store(generatedRoot());
    // Opening a message marks it read right away, so the click below changes the table.
    QCOMPARE(store.settings().markRead, MarkReadPolicy::immediately);
    QList<QString> unread;
    for (const MessageSummary &message : store.messages()) {
        if (!message.seen)
            unread.append(message.id);
    }
    QVERIFY(unread.size() >= 3);
    // Replacing the table with one unread message fewer is a real change, so the click below
    // follows the table a warm-up was handed.
    if (before == u"warm-up") {
        MessageTable messages = store.messages();
        messages.remove(unread.takeLast());
        store.setMessages(std::move(messages));
    }
    // The writer waits, so whatever the save handed it is still held at the click.
    QSemaphore writerGo;
    // The writer's queue is blocked until writerGo is released, so a save handed over below is
    // still held when the message is opened.
    store.persistence().queue().submit([&] { writerGo.acquire(); });
    if (before == u"save") {
        // Marks another unread message read first, so saveNow has a change to give the blocked
        // writer.
        store.setSeen({unread.takeLast()}, true, false);
        store.saveNow();
    } else if (before == u"launch" && store.savePending()) {
        store.saveNow();
    }
    const QString clicked = unread.takeFirst();
    // The clicked record's bucket may be copied with it; a record of any other bucket that moves was copied
    // with the whole table.
    const auto apart = [&clicked](const QString &id) { return MessageTable::bucketOf(id) != MessageTable::bucketOf(clicked); };
    const auto otherID = std::find_if(unread.cbegin(), unread.cend(), apart);
    QVERIFY(otherID != unread.cend());
    const MessageSummary *other = &*store.messages().constFind(*otherID);
    // The address of every record before the click, to find afterwards which records moved.
    QHash<QString, const MessageSummary *> where;
    for (auto entry = store.messages().cbegin(); entry != store.messages().cend(); ++entry)
        where.insert(entry.key(), &entry.value());
    store.open(clicked);
    // The click did mark the message read, so the table was written to.
    QVERIFY(store.messages().value(clicked).seen);
    const MessageSummary *otherAfter = &*store.messages().constFind(*otherID);
    QList<QString> moved;
    for (auto entry = store.messages().cbegin(); entry != store.messages().cend(); ++entry) {
        if (apart(entry.key()) && where.value(entry.key()) != &entry.value())
            moved.append(entry.key());
    }
    // Released only after the addresses are taken, so the writer held whatever the save gave it
    // for the whole click.
    writerGo.release();
    store.persistence().flush();
    // Same address for the record in another bucket and an empty list of moved records: the table
    // was not copied.
    QCOMPARE(otherAfter, other);
    QCOMPARE(moved, QList<QString>());
}

// Opening a data root and living through the launch's reactions (the window's wake of ended snoozes, the
// warm-up, the writer and the debounced save) changes no file: each keeps its inode (each write replaces the
// file by a new one), its modification time and its content.
void tst_MailStore::loadingWritesNothing()
{
    const QString root = generatedRoot();
    // A first start brings what the generator left out up to date (stale codes, snoozes that ended), as any
    // start after time passed may: that is a change, and saved. The second start finds nothing to change.
    const auto launch = [](MailStore &store) {
        store.wakeSchedule().wakeSnoozedOnLaunch();
        // The launch's last reaction is the warm-up's: taken over, it announces the messages, and a save it
        // asks for is pending from then on; the flush waits for the writer.
        const std::int64_t told = store.announcements(MailStore::Property::messages);
        QVERIFY(store.mailLists().warmUpsStarted() > 0);
        QTRY_VERIFY(!store.mailLists().warmingUp() && store.announcements(MailStore::Property::messages) > told);
        if (store.savePending())
            store.saveNow();
        store.persistence().flush();
    };
    {
        MailStore first(root);
        launch(first);
        first.saveNow();
        first.persistence().flush();
    }
    const auto files = [&root] {
        QHash<QString, std::pair<FileStamp, QByteArray>> found;
        // Hidden files are included, and each file is stamped by FileStamp and a SHA-256 of its
        // content.
        for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            found.insert(path, {FileStamp::of(path), QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)});
        }
        return found;
    };
    const auto written = files();
    QVERIFY(!written.isEmpty());
    {
        MailStore store(root);
        // The second store runs on the files the first one left.
        QVERIFY(store.messages().size() >= 3000);
        launch(store);
        // Compared while the second store is still alive, and again after it is destroyed, so
        // neither the launch nor the store's end writes anything.
        QCOMPARE(files(), written);
    }
    QCOMPARE(files(), written);
}

// A start whose reactions change no message (snoozes that ended while nothing ran are cleared by every start,
// on each copy of a mail and again when the copy itself is met) leaves the account's summaries file alone, and
// the labels of mail the entry of which is not made yet stay on every copy; a start that does change a message
// (codes found afresh under new rules) still writes it.
void tst_MailStore::startWritesMessagesOnlyForARealChange_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("written");
    QTest::newRow("ended snoozes of a mail in two folders, with its entry") << u"entry"_qs << false;
    QTest::newRow("ended snoozes of a labelled mail in two folders, no entry yet (the sample's)") << u"labels"_qs << false;
    QTest::newRow("codes found afresh beside ended snoozes") << u"codes"_qs << true;
}

void tst_MailStore::startWritesMessagesOnlyForARealChange()
{
    QFETCH(QString, start);
    QFETCH(bool, written);
    SavedState state = realState();
    // One mail in two folders, INBOX with UID 5 and Archive with UID 6, whose snooze ended a
    // minute ago.
    MessageSummary inbox = dated(u"INBOX"_qs, 5, 3600);
    inbox.snoozedUntil = Timestamp::now() - 60;
    MessageSummary archived = inbox;
    archived.id += u"-archived"_qs;
    archived.folderRawPath = u"Archive"_qs;
    archived.uid = 6;
    QList<MessageSummary> messages{inbox, archived};
    // The labels row gives both copies a label and no local entry; the other rows add a local
    // entry holding the ended snooze, keyed from the INBOX copy.
    if (start == u"labels") {
        for (MessageSummary &message : messages)
            message.labelIDs = {u"label-1"_qs};
    } else {
        LocalMeta snoozed;
        snoozed.snoozedUntil = inbox.snoozedUntil;
        state.localMeta->insert(LocalState::key(inbox), snoozed);
    }
    // An order number held as a code; with the rules set back to version 0 the start runs them
    // again and clears it, as recheckCodes shows, which is a real change.
    MessageSummary stale = dated(u"INBOX"_qs, 7, 60);
    stale.subject = u"Order 12345 shipped"_qs;
    stale.preview = u"Your order is on its way."_qs;
    stale.code = u"12345"_qs;
    if (start == u"codes") {
        state.settings.codeRulesVersion = 0;
        messages.append(stale);
    }
    const QString root = rootWith(state, messages);
    const QString file = root + u"/Mail/acct-1/messages.json"_qs;
    // A write replaces the file by a new one.
    const FileStamp before = FileStamp::of(file);
    {
        MailStore store(root);
        store.wakeSchedule().wakeSnoozedOnLaunch();
        // The start did clear the ended snooze, even on the Archive copy.
        QVERIFY(!store.messages().value(archived.id).snoozedUntil);
        if (store.savePending())
            store.saveNow();
        store.persistence().flush();
    }
    // The file was replaced exactly when the row expects a write.
    QCOMPARE(FileStamp::of(file) != before, written);
    QHash<QString, MessageSummary> read;
    for (const MessageSummary &each : Persistence(root).loadMessages(u"acct-1"_qs))
        read.insert(each.id, each);
    // No record is lost, and every copy except the stale one keeps its labels.
    QCOMPARE(read.size(), messages.size());
    for (const MessageSummary &message : std::as_const(messages)) {
        if (message.id != stale.id)
            QCOMPARE(read.value(message.id).labelIDs, message.labelIDs);
    }
    // The written file holds the stale message without its code.
    if (written)
        QVERIFY(!read.value(stale.id).code);
}

// A save after a change writes again the file of each account the change touched, as a save of the whole
// table writes it, and no other file of summaries; every account's file then reads as the store's table.
void tst_MailStore::saveAfterAChangeWritesWhatAWholeSaveWrites_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<int>>("rewritten");
    QTest::newRow("a flag") << u"flag"_qs << QList<int>{0};
    QTest::newRow("a message removed") << u"remove"_qs << QList<int>{0};
    QTest::newRow("a message added") << u"add"_qs << QList<int>{0};
    QTest::newRow("a message moved to another account") << u"move"_qs << QList<int>{0, 1};
}

void tst_MailStore::saveAfterAChangeWritesWhatAWholeSaveWrites()
{
    QFETCH(QString, change);
    QFETCH(QList<int>, rewritten);
    MailStore store(generatedRoot());
    // A save pending from the load is written first, so the inodes taken below belong to settled
    // files.
    if (store.savePending())
        store.saveNow();
    store.persistence().flush();
    const auto summariesFile = [&store](int account) {
        return *store.persistence().accountDir(GeneratedMailbox::accountID(account)) + u"/messages.json"_qs;
    };
    // A write replaces the file by a new one. Each file seen first is held open, so that its inode number is
    // not given to a later file while the test runs (a file written in between would free it).
    QList<quint64> inodes;
    std::vector<std::unique_ptr<QFile>> held;
    for (int account = 0; account < GeneratedMailbox::accountCount; ++account) {
        inodes.append(FileStamp::of(summariesFile(account)).inode);
        held.push_back(std::make_unique<QFile>(summariesFile(account)));
        QVERIFY(held.back()->open(QIODevice::ReadOnly));
    }

    const QString changedAccount = GeneratedMailbox::accountID(0);
    const auto found = std::find_if(store.messages().cbegin(), store.messages().cend(),
                                    [&](const MessageSummary &message) { return message.accountID == changedAccount; });
    QVERIFY(found != store.messages().cend());
    MessageSummary message = *found;
    if (change == u"flag") {
        message.flagged = !message.flagged;
        store.setMessage(message);
    } else if (change == u"remove") {
        store.removeMessage(message.id);
    } else if (change == u"add") {
        message.id += u"-copy"_qs;
        store.setMessage(message);
    } else {
        // Moving a message to the second account changes both accounts' files, as the row's list
        // of two says.
        message.accountID = GeneratedMailbox::accountID(1);
        store.setMessage(message);
    }
    store.saveNow();
    store.persistence().flush();
    QList<QByteArray> afterChange;
    for (int account = 0; account < GeneratedMailbox::accountCount; ++account) {
        // A new inode marks a file the save replaced; it must change for exactly the accounts in
        // the row.
        QCOMPARE(FileStamp::of(summariesFile(account)).inode != inodes[account], rewritten.contains(account));
        afterChange.append(StoreFixtures::readFile(summariesFile(account)));
    }

    Persistence reader(store.persistence().root());
    for (int account = 0; account < GeneratedMailbox::accountCount; ++account) {
        const QString accountID = GeneratedMailbox::accountID(account);
        QHash<QString, MessageSummary> expected;
        for (const MessageSummary &each : store.messages()) {
            if (each.accountID == accountID)
                expected.insert(each.id, each);
        }
        QHash<QString, MessageSummary> read;
        for (const MessageSummary &each : reader.loadMessages(accountID))
            read.insert(each.id, each);
        // Each account's file reads as exactly the store's records of that account.
        QCOMPARE(read, expected);
    }

    // Setting the whole table and saving again gives the rewritten files the same bytes as the
    // save after the single change.
    store.setMessages(store.messages());
    store.saveNow();
    store.persistence().flush();
    for (int account : std::as_const(rewritten))
        QCOMPARE(StoreFixtures::readFile(summariesFile(account)), afterChange[account]);
}

void tst_MailStore::writeFailuresReachTheActivityLogOnce()
{
    MailStore store(rootWith(realState()));
    const QString blocked = store.persistence().root() + u"/state.json"_qs;
    // A folder in the file's place makes every write of it fail.
    QFile::remove(blocked);
    // A directory now stands where the state file is written.
    QDir().mkpath(blocked);
    const auto errors = [&] {
        return std::count_if(store.activity().cbegin(), store.activity().cend(),
                             [](const ActivityItem &item) { return item.kind == ActivityItem::Kind::error; });
    };
    // Each save has something new to write: an unchanged state is not written again.
    const auto changeAndSave = [&store](int round) {
        store.userCollections().setVips({u"vip%1@example.org"_qs.arg(round)});
        store.saveNow();
    };
    // Three failing saves in a row.
    for (int i = 0; i < 3; ++i)
        changeAndSave(i);
    store.persistence().flush();
    // The failures give one error entry, and it is the newest one.
    QTRY_COMPARE(errors(), 1);
    QCOMPARE(store.activity().first().title, u"Couldn't save your mail"_qs);
    changeAndSave(3);
    store.persistence().flush();
    // The writer has queued its report to the store by the time flush returns: deliver it.
    QCoreApplication::sendPostedEvents(&store, QEvent::MetaCall);
    // A later failure still adds no second entry.
    QCOMPARE(errors(), 1);
}

void tst_MailStore::activityLog()
{
    MailStore store(m_dir->path());
    ActivityItem old;
    old.title = u"old"_qs;
    // Older than 30 days (2,592,000 s) by one second, while `recent` is one minute old.
    old.date = Timestamp::now() - 2'592'000 - 1;
    ActivityItem recent;
    recent.title = u"recent"_qs;
    recent.date = Timestamp::now() - 60;
    store.activityLog().set({recent, old});
    // Logging puts the new entry first and drops the one older than 30 days, leaving two, and
    // schedules a save.
    store.activityLog().log(ActivityItem::Kind::sent, u"Sent"_qs, u"To Ada"_qs, u"msg-1"_qs);
    QCOMPARE(store.activity().size(), 2);
    QCOMPARE(store.activity()[0].title, u"Sent"_qs);
    QCOMPARE(store.activity()[0].messageID, std::optional<QString>(u"msg-1"_qs));
    QCOMPARE(store.activity()[1].title, u"recent"_qs);
    QVERIFY(store.savePending());

    QList<ActivityItem> hundred;
    for (int i = 0; i < 100; ++i) {
        ActivityItem item;
        item.title = QString::number(i);
        hundred.append(item);
    }
    store.activityLog().set(hundred);
    // At 100 entries a new one goes first and the oldest, "99", is dropped, so "98" ends the list.
    store.activityLog().log(ActivityItem::Kind::error, u"New"_qs, QString());
    QCOMPARE(store.activity().size(), 100);
    QCOMPARE(store.activity().first().title, u"New"_qs);
    QCOMPARE(store.activity().last().title, u"98"_qs);
}

void tst_MailStore::toasts()
{
    MailStore store(m_dir->path());
    // A's timer runs out while B is shown and leaves B alone.
    store.showToast(u"A"_qs, u"archive"_qs, u"Undo"_qs, 0.2);
    store.showToast(u"B"_qs, std::nullopt, std::nullopt, 1.5);
    const QString b = store.toast()->id;
    // Read 300 ms from now, after A's 0.2 s have run out: B is still shown.
    const std::optional<Toast> afterA = toastWhenDue(store, std::chrono::milliseconds(300));
    QVERIFY(afterA);
    QCOMPARE(afterA->id, b);
    QTRY_VERIFY_WITH_TIMEOUT(!store.toast(), 30'000);

    // A zero duration still shows the toast at once, and it is cleared later.
    store.showToast(u"Now"_qs, std::nullopt, std::nullopt, 0);
    QVERIFY(store.toast());
    QTRY_VERIFY_WITH_TIMEOUT(!store.toast(), 30'000);

    store.showToast(u"Dismissed"_qs, std::nullopt, std::nullopt, 0.1);
    // The toast is cleared before its timer fires; when the timer does fire, nothing appears.
    store.toastSlot().set(std::nullopt);
    QVERIFY(!toastWhenDue(store, std::chrono::milliseconds(200)));
}

void tst_MailStore::removeDemo()
{
    MailStore store(m_dir->path());
    // Removing the sample clears its accounts, folders, messages, bodies, workspaces, focus and
    // selection, and turns demo mode off; the labels, smart folders and VIPs stay.
    store.removeDemo();
    QVERIFY(store.accounts().isEmpty());
    QVERIFY(store.folders().isEmpty());
    QVERIFY(store.messages().isEmpty());
    QVERIFY(store.bodies().isEmpty());
    QVERIFY(store.workspaces().isEmpty());
    QCOMPARE(store.labels().size(), 3);
    QCOMPARE(store.smartFolders().size(), 2);
    QCOMPARE(store.vips().size(), 3);
    QVERIFY(!store.focusedID());
    QVERIFY(store.selectedIDs().isEmpty());
    QVERIFY(!store.settings().demoMode);
    QVERIFY(store.savePending());

    // A user workspace keeps its real accounts; focus on a real message stays.
    SavedState state = realState();
    state.settings.demoMode = true;
    state.workspaces = {Workspace{u"ws-mixed"_qs, u"Mixed"_qs, WorkspaceTint::teal, {u"demo-studio"_qs, u"acct-1"_qs}},
                        Workspace{u"ws-empty"_qs, u"Empty"_qs, WorkspaceTint::red, {}}};
    const MessageSummary real = dated(u"INBOX"_qs, 1, 10);
    MailStore mixed(rootWith(state, {real}));
    mixed.setFocusedID(real.id);
    mixed.setSelectedIDs({real.id});
    // A body whose id names no message; removing the sample discards it.
    mixed.setBody(u"orphan"_qs, MessageBody());
    mixed.removeDemo();
    QCOMPARE(mixed.workspaces().size(), 1);
    QCOMPARE(mixed.workspaces()[0].accountIDs, QList<QString>{u"acct-1"_qs});
    QCOMPARE(mixed.focusedID(), std::optional<QString>(real.id));
    QCOMPARE(mixed.messages().size(), 1);
    QVERIFY(!mixed.bodies().contains(u"orphan"_qs));
}

void tst_MailStore::installDemoKeepsUserLists()
{
    SavedState state = realState();
    MailLabel mine;
    mine.id = u"mine"_qs;
    state.labels = {mine};
    state.vips = {u"me@fixture.example"_qs};
    const MessageSummary real = dated(u"INBOX"_qs, 1, 10);
    MailStore store(rootWith(state, {real}));
    store.setFocusedID(real.id);
    store.setSelectedIDs({real.id});
    // The sample goes in front of acct-1 while the user's single label and VIP and the focus on
    // the real message stay.
    store.installDemo();
    QCOMPARE(store.accounts().size(), 5);
    QCOMPARE(store.accounts().first().id, u"demo-personal"_qs);
    QCOMPARE(store.labels().size(), 1);
    QCOMPARE(store.vips().size(), 1);
    QCOMPARE(store.smartFolders().size(), 2);
    QCOMPARE(store.focusedID(), std::optional<QString>(real.id));
    QVERIFY(store.settings().demoMode);
}

void tst_MailStore::replaceSampleSignature_data()
{
    QTest::addColumn<QString>("senderName");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("expected");
    // The name is trimmed; an empty name leaves only "Best,"; a signature the user edited keeps
    // its text.
    QTest::newRow("trimmed name") << u" \tAda Lovelace  "_qs << false << u"Best,\nAda Lovelace"_qs;
    QTest::newRow("empty name") << QString() << false << u"Best,"_qs;
    QTest::newRow("edited by the user") << u"Ada"_qs << true << u"Cheers"_qs;
}

void tst_MailStore::replaceSampleSignature()
{
    QFETCH(QString, senderName);
    QFETCH(bool, edited);
    QFETCH(QString, expected);
    MailStore store(m_dir->path());
    // Saving first means a pending save afterwards comes only from the calls below.
    store.saveNow();
    // Only sample accounts: nothing changes.
    store.replaceSampleSignature();
    QCOMPARE(store.signatures()[0].text, DemoData::sampleSignature().text);
    QVERIFY(!store.savePending());

    if (edited) {
        QList<Signature> signatures = store.signatures();
        signatures[0].text = u"Cheers"_qs;
        store.userCollections().setSignatures(signatures);
    }
    Account real = StoreFixtures::account(u"acct-1"_qs);
    real.senderName = senderName;
    // Adding a real account gives the replacement its sender name.
    store.setAccounts(store.accounts() + QList<Account>{real});
    store.replaceSampleSignature();
    QCOMPARE(store.signatures()[0].text, expected);
    // The signature is named Default even when its text was kept, and a save is scheduled only if
    // the text changed.
    QCOMPARE(store.signatures()[0].name, u"Default"_qs);
    QCOMPARE(store.savePending(), !edited);
}

void tst_MailStore::codesList()
{
    QList<MessageSummary> messages;
    // Twelve inbox codes from 60 s to 720 s old, 100000 being the newest.
    for (std::uint32_t i = 0; i < 12; ++i) {
        MessageSummary message = dated(u"INBOX"_qs, i + 1, 60.0 * (i + 1));
        message.code = QString::number(100000 + i);
        messages.append(message);
    }
    // More than a day old, and a message in Trash, whose codes are left out of the list.
    MessageSummary stale = dated(u"INBOX"_qs, 50, 25 * 3600.0);
    stale.code = u"999999"_qs;
    MessageSummary trashed = dated(u"Trash"_qs, 51, 30);
    trashed.code = u"888888"_qs;
    // A sign-in link with no code, from an address without a display name.
    MessageSummary linkOnly = dated(u"INBOX"_qs, 52, 5);
    linkOnly.magicLink = u"https://login.fixture.example/magic"_qs;
    linkOnly.from = MailAddress{QString(), u"login@fixture.example"_qs};
    messages += {stale, trashed, linkOnly};
    const QList<Folder> folders{StoreFixtures::folder(u"acct-1"_qs, u"INBOX"_qs, FolderRole::inbox),
                                StoreFixtures::folder(u"acct-1"_qs, u"Trash"_qs, FolderRole::trash)};
    MailStore store(rootWith(realState(), messages, folders));
    const QList<SignInCode> &codes = store.upkeep().signInCodes();
    // The list holds at most ten, newest first: the 5 s link, then 100000 to 100008; 100009 to
    // 100011 fall past the limit.
    QCOMPARE(codes.size(), 10);
    QCOMPARE(codes[0].messageID, linkOnly.id);
    // Without a display name, the sender is the part of the address before the @.
    QCOMPARE(codes[0].sender, u"login"_qs);
    QVERIFY(!codes[0].code);
    QCOMPARE(codes[1].code, std::optional<QString>(u"100000"_qs));
    QCOMPARE(codes[9].code, std::optional<QString>(u"100008"_qs));
    for (const SignInCode &code : codes)
        QVERIFY(code.code != u"999999" && code.code != u"888888");
}

void tst_MailStore::recheckCodes()
{
    SavedState state = realState();
    // Version 0 makes the load run the code rules again and store version 2.
    state.settings.codeRulesVersion = 0;
    MessageSummary kept = dated(u"INBOX"_qs, 1, 60);
    kept.subject = u"Your verification code is 482913"_qs;
    kept.preview = u"Use 482913 to sign in."_qs;
    kept.code = u"482913"_qs;
    MessageSummary cleared = dated(u"INBOX"_qs, 2, 60);
    cleared.subject = u"Order 12345 shipped"_qs;
    cleared.preview = u"Your order is on its way."_qs;
    cleared.code = u"12345"_qs;
    cleared.magicLink = u"https://fixture.example/x"_qs;
    MailStore store(rootWith(state, {kept, cleared}));
    // The code in a verification message stays, the order number's code is cleared, and its
    // sign-in link is kept.
    QCOMPARE(store.settings().codeRulesVersion, 2);
    QCOMPARE(store.messages()[kept.id].code, kept.code);
    QVERIFY(!store.messages()[cleared.id].code);
    QCOMPARE(store.messages()[cleared.id].magicLink, cleared.magicLink);
}

void tst_MailStore::pruneOldDownloads_data()
{
    QTest::addColumn<int>("keepMonths");
    QTest::addColumn<bool>("oldKept");
    // One month and zero both remove a download 62 days old, while twelve months keeps it.
    QTest::newRow("one month") << 1 << false;
    QTest::newRow("zero works as one") << 0 << false;
    QTest::newRow("twelve months") << 12 << true;
}

void tst_MailStore::pruneOldDownloads()
{
    QFETCH(int, keepMonths);
    QFETCH(bool, oldKept);
    const double twoMonths = 62 * 86400.0;
    const MessageSummary old = dated(u"INBOX"_qs, 1, twoMonths);
    MessageSummary starred = dated(u"INBOX"_qs, 2, twoMonths);
    starred.flagged = true;
    MessageSummary draft = dated(u"Drafts"_qs, 3, twoMonths);
    const MessageSummary recent = dated(u"INBOX"_qs, 4, 3600);
    SavedState state = realState();
    state.settings.keepMonths = keepMonths;
    const QString root = rootWith(state, {old, starred, draft, recent},
                                  {StoreFixtures::folder(u"acct-1"_qs, u"INBOX"_qs, FolderRole::inbox),
                                   StoreFixtures::folder(u"acct-1"_qs, u"Drafts"_qs, FolderRole::drafts)});
    {
        Persistence persistence(root);
        MessageBody body;
        body.text = u"Body"_qs;
        for (const MessageSummary &message : {old, starred, draft, recent})
            persistence.saveBody(body, message.id);
    }
    MailStore store(root);
    store.persistence().flush();
    // The start leaves downloads alone: upkeep waits for the window's first frame.
    QVERIFY(store.persistence().hasBody(old.id));

    // A body held in memory, which the pruning also drops when the file goes.
    store.setBody(old.id, MessageBody());
    store.upkeep().pruneOldDownloads();
    // Pruning finishes later, hence the wait; the starred, draft and recent downloads stay, and
    // the message itself is never removed.
    QTRY_COMPARE(store.bodies().contains(old.id), oldKept);
    store.persistence().flush();
    QCOMPARE(store.persistence().hasBody(old.id), oldKept);
    QVERIFY(store.persistence().hasBody(starred.id));
    QVERIFY(store.persistence().hasBody(draft.id));
    QVERIFY(store.persistence().hasBody(recent.id));
    QVERIFY(store.messages().contains(old.id));
}

void tst_MailStore::roleLookupAppliesOverrides()
{
    SavedState state = realState();
    // An override maps the archive role to "Old Mail"; the one under an unknown role name has no
    // effect, and INBOX stays the inbox.
    state.accounts[0].roleOverrides = {{u"archive"_qs, u"Old Mail"_qs}, {u"bogus"_qs, u"INBOX"_qs}};
    MailStore store(rootWith(state, {}, {StoreFixtures::folder(u"acct-1"_qs, u"INBOX"_qs, FolderRole::inbox),
                                         StoreFixtures::folder(u"acct-1"_qs, u"Old Mail"_qs, FolderRole::other)}));
    QCOMPARE(store.role(dated(u"Old Mail"_qs, 1, 0)), FolderRole::archive);
    QCOMPARE(store.role(dated(u"INBOX"_qs, 2, 0)), FolderRole::inbox);
    // A folder the account does not list, or an account the store does not know, gives the other
    // role.
    QCOMPARE(store.role(dated(u"Unknown"_qs, 3, 0)), FolderRole::other);
    MessageSummary elsewhere = dated(u"INBOX"_qs, 4, 0);
    elsewhere.accountID = u"nobody"_qs;
    QCOMPARE(store.role(elsewhere), FolderRole::other);
    // The key joins the account id and the Message-ID with a bar, and uses the record's id when
    // the Message-ID is empty.
    QCOMPARE(LocalState::key(elsewhere), u"nobody|m4@fixture.example"_qs);
    elsewhere.messageID.clear();
    QCOMPARE(LocalState::key(elsewhere), u"nobody|"_qs + elsewhere.id);
}

// A message opened while a prefetch fetches its body waits for that prefetch. When the prefetch ends
// without the body, the reader's own download starts if the message is still open; a download
// that fails shows its error and is not started again.
void tst_MailStore::openedBodyAfterAPrefetchEnds_data()
{
    QTest::addColumn<bool>("stillOpen");
    QTest::addColumn<bool>("downloadWorks");
    QTest::addColumn<int>("downloads");
    QTest::addColumn<QString>("shown");
    QTest::newRow("opened: downloaded") << true << true << 1 << u"Hello"_qs;
    QTest::newRow("opened, the download fails: its error, once")
        << true << false << 1 << u"This message couldn't be loaded.\n\nThe message is no longer on the server."_qs;
    QTest::newRow("another message opened meanwhile: nothing") << false << true << 0 << QString();
}

void tst_MailStore::openedBodyAfterAPrefetchEnds()
{
    QFETCH(bool, stillOpen);
    QFETCH(bool, downloadWorks);
    QFETCH(int, downloads);
    QFETCH(QString, shown);
    MailStore store(m_dir->path());
    // An empty store with one real account and its inbox, so only the scripted engine fetches.
    store.removeDemo();
    store.setAccounts({StoreFixtures::account(u"acct-1"_qs)});
    store.setFolders({{u"acct-1"_qs, {StoreFixtures::folder(u"acct-1"_qs, u"INBOX"_qs, FolderRole::inbox)}}});
    auto engine = std::make_shared<ScriptedEngine>();
    if (downloadWorks) {
        MessageBody body;
        body.text = u"Hello"_qs;
        engine->body = body;
    }
    // Every account gets the same scripted engine, which counts the fetches and, when the row
    // allows, returns the body.
    store.setEngineFactory([engine](const QString &, MailStore &) { return engine; });
    const MessageSummary opened = dated(u"INBOX"_qs, 1, 60);
    const MessageSummary other = dated(u"INBOX"_qs, 2, 120);
    store.setMessage(opened);
    store.setMessage(other);

    // The message is marked as loading, as if a prefetch held it, so this load starts no fetch of
    // its own.
    store.messageBodies().setLoading({opened.id});
    store.setFocusedID(opened.id);
    store.messageBodies().load(opened.id, false);
    QCOMPARE(engine->fetchCalls.size(), 0);
    // In the third row another message is focused before the prefetch ends, so no download
    // follows.
    if (!stillOpen)
        store.setFocusedID(other.id);
    // The prefetch ends without having stored a body.
    store.messageBodies().setLoading({});

    // Waits until no body is loading, so the download, if one started, has ended.
    QVERIFY(QTest::qWaitFor([&] { return store.messageBodies().loading().isEmpty(); }));
    QCOMPARE(engine->fetchCalls.size(), downloads);
    QCOMPARE(store.bodies().contains(opened.id), downloads > 0);
    if (downloads > 0)
        QCOMPARE(store.bodies().value(opened.id).text.value_or(QString()), shown);
}

// Runs the tests with a QCoreApplication and no GUI; the event loop serves the timers, queued
// calls and QTRY waits above.
QTEST_GUILESS_MAIN(tst_MailStore)
#include "tst_MailStore.moc"
