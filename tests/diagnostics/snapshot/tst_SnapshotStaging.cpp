// Staging a snapshot plan onto a store holding the sample mailbox: the order of the steps, one
// settings write per change, and the rules of the account switches.
#include "MailStore.h"
#include "SnapshotOptions.h"
#include "SnapshotStaging.h"
#include "TestModes.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Each slot builds on a fresh sample store from init, passes snapshot switches through stage(),
// and then reads back the store, the settings records written, the skipped lines and the window
// opening.
class tst_SnapshotStaging : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void settingsWritesInOrder();
    void nothingWithoutPath();
    void settingsPaneStagesNothingElse();
    void menuBarAndNotchSkipTheMainWindowSteps_data();
    void menuBarAndNotchSkipTheMainWindowSteps();
    void windowState_data();
    void windowState();
    void summaryAndSelect();
    void firstAccount();
    void workspace_data();
    void workspace();
    void onboardingAndAddAccount_data();
    void onboardingAndAddAccount();
    void twoGmail();
    void manyAccountsSlots_data();
    void manyAccountsSlots();
    void freeColorSlot_data();
    void freeColorSlot();
    void accountSwitchesSkippedWithTooFewAccounts_data();
    void accountSwitchesSkippedWithTooFewAccounts();

private:
    // Stages `switches` after "--snapshot out.png"; the settings records written, in order.
    QList<AppSettings> stage(const QStringList &switches);

    // One temporary directory serves every test; init wipes it before each store is built, so no
    // test sees files left by the one before.
    QTemporaryDir m_root;
    // Rebuilt by init and dropped by cleanup; summaryAndSelect also calls init between its parts,
    // which swaps this store for a new one on an emptied directory.
    std::unique_ptr<MailStore> m_store;
    // Gathers the text of every skipped signal from stage(); cleared in init, so a count here
    // covers the current test only, or the part since summaryAndSelect last called init.
    QStringList m_skipped;
    // What the last staging opens the main window on.
    WindowOpening m_opening;
};

void tst_SnapshotStaging::initTestCase()
{
    // Runs once, before any store exists, so every store built in init is made while TestModes
    // holds an argument list carrying "--snapshot out.png".
    TestModes::setArguments({u"tst_SnapshotStaging"_qs, u"--snapshot"_qs, u"out.png"_qs});
    QVERIFY(m_root.isValid());
}

void tst_SnapshotStaging::init()
{
    // removeRecursively deletes the directory itself as well as its contents; the new MailStore is
    // then built on that path and starts from the sample mailbox.
    QDir(m_root.path()).removeRecursively();
    m_store = std::make_unique<MailStore>(m_root.path());
    // Later tests lean on this starting point: twoGmail reads accounts 0 and 1, workspace names
    // the four demo account ids, and summaryAndSelect needs a focused message.
    QCOMPARE(m_store->accounts().size(), 4);
    QVERIFY(m_store->focusedID());
    m_skipped.clear();
    // Reset so a test reading m_opening sees only what its own stage() call returned.
    m_opening = {};
}

void tst_SnapshotStaging::cleanup()
{
    // Destroys the store at the end of each test, before the next init removes its files.
    m_store.reset();
}

QList<AppSettings> tst_SnapshotStaging::stage(const QStringList &switches)
{
    QList<AppSettings> writes;
    // A new staging object per call: the connections and the lambda that captures the local list
    // end when it is destroyed on return, before the list goes out of scope.
    SnapshotStaging staging(*m_store);
    connect(&staging, &SnapshotStaging::settingsWritten, this, [&](const AppSettings &s) { writes.append(s); });
    connect(&staging, &SnapshotStaging::skipped, this, [this](const QString &line) { m_skipped.append(line); });
    // The caller's switches go after "wrenfield --snapshot out.png", so every call stages with an
    // output path; nothingWithoutPath builds its own arguments because it needs the path left out.
    m_opening =
        staging.stage(SnapshotOptions::read(QStringList{u"wrenfield"_qs, u"--snapshot"_qs, u"out.png"_qs} + switches));
    return writes;
}

void tst_SnapshotStaging::settingsWritesInOrder()
{
    // Read before staging so the check below can count the store's revisions against the writes.
    const std::int64_t before = m_store->dataRev();
    // Given in an order unlike the staging's own: the writes follow the staging.
    const QList<AppSettings> writes
        = stage({u"--onboarding"_qs, u"2"_qs, u"--text"_qs, u"large"_qs, u"--unread-bar"_qs, u"--rounded"_qs,
                 u"--reader-hidden"_qs, u"--no-rail"_qs, u"--nested-accounts"_qs, u"--expanded"_qs, u"--collapsed"_qs, u"--dark"_qs});
    // One predicate per expected write, in staging order: a first record with onboarding finished
    // and a light appearance, then dark, collapsed, expanded, nested accounts, no rail, reader
    // hidden, rounded, unread bar, large text and onboarding. Each predicate checks its own change
    // and that the next change has not been made yet. "--collapsed" and "--expanded" are both
    // given, and expanded is staged after collapsed, so write 3 is collapsed and write 4 is not.
    const QList<std::function<bool(const AppSettings &)>> expected{
        [](const AppSettings &s) { return s.finishedOnboarding && s.appearance == AppearanceMode::light; },
        [](const AppSettings &s) { return s.appearance == AppearanceMode::dark && !s.sidebarCollapsed; },
        [](const AppSettings &s) { return s.sidebarCollapsed; },
        [](const AppSettings &s) { return !s.sidebarCollapsed && s.sidebarAccounts == SidebarAccountsStyle::section; },
        [](const AppSettings &s) { return s.sidebarAccounts == SidebarAccountsStyle::underAllInboxes && s.showRail; },
        [](const AppSettings &s) { return !s.showRail && !s.readerHidden; },
        [](const AppSettings &s) { return s.readerHidden && !s.roundedFont; },
        [](const AppSettings &s) { return s.roundedFont && s.unreadStyle == UnreadStyle::dot; },
        [](const AppSettings &s) { return s.unreadStyle == UnreadStyle::highlightBar && s.textSize == TextSizeChoice::standard; },
        [](const AppSettings &s) { return s.textSize == TextSizeChoice::large && s.finishedOnboarding; },
        [](const AppSettings &s) { return !s.finishedOnboarding; },
    };
    // Eleven writes: the first record plus one for each of the ten switches that change a setting.
    QCOMPARE(writes.size(), expected.size());
    for (qsizetype i = 0; i < writes.size(); ++i)
        QVERIFY2(expected.at(i)(writes.at(i)), qPrintable(u"write %1"_qs.arg(i)));
    // Each write is an assignment of the whole record, which the store counts on its own.
    QVERIFY(m_store->dataRev() - before >= writes.size());
    // The last write is what the store is left with.
    QCOMPARE(m_store->settings(), writes.last());
}

// "--snapshot" comes last with nothing after it, so there is no output path. The test expects no
// settings write, unchanged settings and no palette, although "--dark" and "--palette" come before
// it.
void tst_SnapshotStaging::nothingWithoutPath()
{
    QList<AppSettings> writes;
    SnapshotStaging staging(*m_store);
    connect(&staging, &SnapshotStaging::settingsWritten, this, [&](const AppSettings &s) { writes.append(s); });
    const AppSettings before = m_store->settings();
    staging.stage(SnapshotOptions::read({u"wrenfield"_qs, u"--dark"_qs, u"--palette"_qs, u"--snapshot"_qs}));
    QVERIFY(writes.isEmpty());
    QCOMPARE(m_store->settings(), before);
    QVERIFY(!m_store->showPalette());
}

void tst_SnapshotStaging::settingsPaneStagesNothingElse()
{
    // With "--settings AI" only two writes happen. The pane is requested and the dark appearance
    // and finished onboarding are applied. The palette, collapsed sidebar, "focus" layout, extra
    // accounts and small text are all left out.
    const QList<AppSettings> writes = stage({u"--palette"_qs, u"--collapsed"_qs, u"--layout"_qs, u"focus"_qs, u"--settings"_qs,
                                             u"AI"_qs, u"--dark"_qs, u"--many-accounts"_qs, u"--text"_qs, u"small"_qs});
    QCOMPARE(writes.size(), 2);
    QCOMPARE(m_store->windowState().requestedSettingsPane(), std::optional(u"AI"_qs));
    QCOMPARE(m_store->settings().appearance, AppearanceMode::dark);
    QVERIFY(m_store->settings().finishedOnboarding);
    QVERIFY(!m_store->showPalette());
    QVERIFY(!m_store->settings().sidebarCollapsed);
    QCOMPARE(m_store->settings().textSize, TextSizeChoice::standard);
    QCOMPARE(m_store->accounts().size(), 4);
}

void tst_SnapshotStaging::menuBarAndNotchSkipTheMainWindowSteps_data()
{
    QTest::addColumn<QStringList>("scene");
    QTest::newRow("menu bar") << QStringList{u"--menubar"_qs};
    QTest::newRow("notch") << QStringList{u"--notch"_qs, u"copied"_qs};
}

// For the menu bar and notch scenes the rounded font is still applied. Text size, the add-account
// sheet and the onboarding reset are not, so those belong to the main-window steps.
void tst_SnapshotStaging::menuBarAndNotchSkipTheMainWindowSteps()
{
    QFETCH(QStringList, scene);
    stage(scene + QStringList{u"--rounded"_qs, u"--text"_qs, u"large"_qs, u"--add-account"_qs, u"gmail"_qs,
                              u"--onboarding"_qs, u"1"_qs});
    QVERIFY(m_store->settings().roundedFont);
    QCOMPARE(m_store->settings().textSize, TextSizeChoice::standard);
    QVERIFY(!m_store->windowState().showAddAccount());
    QVERIFY(m_store->settings().finishedOnboarding);
}

// Each row names one probe, a key of the hash in windowState(), and the value it should read after
// staging. Several rows fix the order of steps. "--layout" is staged after "--collapsed" or
// "--expanded" and overrides them, but an unknown layout changes nothing. "--wide-open" and
// "--reader-hidden" are staged after the layout. Rail names are matched case-sensitively.
void tst_SnapshotStaging::windowState_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<bool>("expected");
    QTest::newRow("palette: command mode") << QStringList{u"--palette"_qs} << u"commands"_qs << true;
    QTest::newRow("palette shown") << QStringList{u"--palette"_qs} << u"palette"_qs << true;
    QTest::newRow("query wins over command mode")
        << QStringList{u"--palette"_qs, u"--palette-query"_qs, u"arch"_qs} << u"commands"_qs << false;
    QTest::newRow("query shows the palette")
        << QStringList{u"--palette-query"_qs, u"arch"_qs} << u"palette"_qs << true;
    QTest::newRow("all tab") << QStringList{u"--all-tab"_qs} << u"allTabs"_qs << true;
    QTest::newRow("assistant") << QStringList{u"--assistant"_qs} << u"assistant"_qs << true;
    QTest::newRow("activity") << QStringList{u"--activity"_qs} << u"activity"_qs << true;
    QTest::newRow("wide open") << QStringList{u"--wide-open"_qs} << u"wideOpen"_qs << true;
    QTest::newRow("collapsed then layout columns: expanded")
        << QStringList{u"--collapsed"_qs, u"--layout"_qs, u"columns"_qs} << u"collapsed"_qs << false;
    QTest::newRow("layout focus beats expanded")
        << QStringList{u"--expanded"_qs, u"--layout"_qs, u"focus"_qs} << u"collapsed"_qs << true;
    QTest::newRow("layout unknown leaves collapsed")
        << QStringList{u"--collapsed"_qs, u"--layout"_qs, u"diagonal"_qs} << u"collapsed"_qs << true;
    QTest::newRow("layout closes the wide reader... before wide-open reopens it")
        << QStringList{u"--wide-open"_qs, u"--layout"_qs, u"wide"_qs} << u"wideOpen"_qs << true;
    QTest::newRow("reader hidden after the layout")
        << QStringList{u"--reader-hidden"_qs, u"--layout"_qs, u"compact"_qs} << u"readerHidden"_qs << true;
    QTest::newRow("rail contacts") << QStringList{u"--rail"_qs, u"contacts"_qs} << u"railContacts"_qs << true;
    QTest::newRow("rail unknown stays on mail") << QStringList{u"--rail"_qs, u"Contacts"_qs} << u"railContacts"_qs << false;
}

void tst_SnapshotStaging::windowState()
{
    QFETCH(QStringList, switches);
    QFETCH(QString, probe);
    QFETCH(bool, expected);
    stage(switches);
    // Every probe is read after staging; a misspelt probe name fails the QVERIFY below instead of
    // reading as false through value().
    const QHash<QString, bool> probes{
        {u"commands"_qs, m_store->windowState().paletteStartsWithCommands()},
        {u"palette"_qs, m_store->showPalette()},
        {u"allTabs"_qs, m_store->listScope().allTabs()},
        {u"assistant"_qs, m_store->showAssistant()},
        {u"activity"_qs, m_store->windowState().showActivity()},
        {u"wideOpen"_qs, m_store->windowState().wideReaderOpen()},
        {u"collapsed"_qs, m_store->settings().sidebarCollapsed},
        {u"readerHidden"_qs, m_store->settings().readerHidden},
        {u"railContacts"_qs, m_store->rail() == RailSection::contacts},
    };
    QVERIFY(probes.contains(probe));
    QCOMPARE(probes.value(probe), expected);
}

void tst_SnapshotStaging::summaryAndSelect()
{
    // "--summary" alone shows the summary for the message the sample store already focuses.
    const QString focused = *m_store->focusedID();
    stage({u"--summary"_qs});
    QCOMPARE(m_store->windowState().showSummaryFor(), std::optional(focused));

    init();
    QString other;
    // Takes the first message, in iteration order, that is not the focused one and has a subject;
    // its whole subject becomes the "--select" text below.
    for (const MessageSummary &message : m_store->messages()) {
        if (message.id != focused && !message.subject.isEmpty()) {
            other = message.subject;
            break;
        }
    }
    QVERIFY(!other.isEmpty());
    stage({u"--summary"_qs, u"--select"_qs, other});
    // The focus moves to a message whose subject starts with the selected text, and with a
    // selection staged the summary is not shown.
    QVERIFY(m_store->messages().value(*m_store->focusedID()).subject.startsWith(other));
    QVERIFY(*m_store->focusedID() != focused);
    QCOMPARE(m_store->windowState().showSummaryFor(), std::nullopt);

    init();
    // A subject prefix that matches no sample message leaves the focus where it was.
    stage({u"--select"_qs, u"No sample message begins like this"_qs});
    QCOMPARE(m_store->focusedID(), std::optional(focused));

    // Clearing the focus comes after the selection, whatever the order of the switches.
    init();
    stage({u"--no-focus"_qs, u"--summary"_qs, u"--select"_qs, other});
    QCOMPARE(m_store->focusedID(), std::nullopt);
    QVERIFY(m_store->selectedIDs().isEmpty());
    QCOMPARE(m_store->windowState().showSummaryFor(), std::nullopt);
    // With no focus and no selection, the message list is still filled.
    QVERIFY(!m_store->listItems().isEmpty());
}

void tst_SnapshotStaging::firstAccount()
{
    // A search set beforehand must be cleared by "--first-account".
    m_store->setSearchText(u"invoice"_qs);
    stage({u"--first-account"_qs});
    QCOMPARE(m_store->listScope().focusedAccountID(), std::optional(m_store->sidebarAccounts().first().id));
    QVERIFY(m_store->searchText().isEmpty());
}

// "workspace" is the expected workspace id in scope and "accounts" the expected sidebar account
// ids in order. "skipped" says whether one skipped line is expected.
void tst_SnapshotStaging::workspace_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QString>("workspace"); // empty: none in scope
    QTest::addColumn<QStringList>("accounts");
    QTest::addColumn<bool>("skipped");
    QTest::newRow("by name") << QStringList{u"--workspace"_qs, u"Freelance"_qs} << u"ws-freelance"_qs
                             << QStringList{u"demo-freelance"_qs, u"demo-side"_qs} << false;
    // Although "--first-account" comes first, the workspace is chosen before it, so the focused
    // account is demo-studio, the first account of the Studio workspace.
    QTest::newRow("chosen before the first account is focused")
        << QStringList{u"--first-account"_qs, u"--workspace"_qs, u"Studio"_qs} << u"ws-studio"_qs
        << QStringList{u"demo-studio"_qs} << false;
    QTest::newRow("names match whole and case-sensitively")
        << QStringList{u"--workspace"_qs, u"freelance"_qs} << QString()
        << QStringList{u"demo-personal"_qs, u"demo-studio"_qs, u"demo-freelance"_qs, u"demo-side"_qs} << true;
    // A trailing "--workspace" with no name is not reported as skipped.
    QTest::newRow("without a name the switch is absent")
        << QStringList{u"--workspace"_qs} << QString()
        << QStringList{u"demo-personal"_qs, u"demo-studio"_qs, u"demo-freelance"_qs, u"demo-side"_qs} << false;
}

void tst_SnapshotStaging::workspace()
{
    QFETCH(QStringList, switches);
    QFETCH(QString, workspace);
    QFETCH(QStringList, accounts);
    QFETCH(bool, skipped);
    // An account inbox is chosen before staging so the test can see whether a change of workspace
    // resets it to all inboxes.
    m_store->setSelection(MailboxSelection::accountInbox(u"demo-personal"_qs));
    stage(switches);
    QCOMPARE(m_store->listScope().workspaceID().value_or(QString()), workspace);
    QStringList shown;
    for (const Account &account : m_store->sidebarAccounts())
        shown.append(account.id);
    QCOMPARE(shown, accounts);
    QCOMPARE(m_skipped.size(), skipped ? 1 : 0);
    // Only the "--first-account" row expects a focused account, and it is the first id in the
    // expected sidebar list.
    if (switches.contains(u"--first-account"_qs)) {
        QCOMPARE(m_store->listScope().focusedAccountID(), std::optional(accounts.first()));
    } else if (!workspace.isEmpty()) {
        // The account inbox chosen before does not outlive the change of scope.
        QCOMPARE(m_store->selection(), MailboxSelection::allInboxes());
    }
}

// "page" is the tour page of the window opening, "tour" means onboarding is not finished, "sheet"
// means the add-account sheet is already shown, and "provider" is the title of the provider that
// the opening carries, or empty for none.
void tst_SnapshotStaging::onboardingAndAddAccount_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<qint64>("page");
    QTest::addColumn<bool>("tour");
    QTest::addColumn<bool>("sheet");
    QTest::addColumn<QString>("provider");
    QTest::newRow("neither") << QStringList{} << qint64(0) << false << false << QString();
    QTest::newRow("onboarding 3") << QStringList{u"--onboarding"_qs, u"3"_qs} << qint64(3) << true << false << QString();
    // A non-numeric page still starts the tour, at page 0.
    QTest::newRow("onboarding word: page 0")
        << QStringList{u"--onboarding"_qs, u"intro"_qs} << qint64(0) << true << false << QString();
    QTest::newRow("add-account yahoo")
        << QStringList{u"--add-account"_qs, u"yahoo"_qs} << qint64(0) << false << true << u"Yahoo"_qs;
    // Provider names are matched case-sensitively: "Yahoo" opens the sheet but names no provider.
    QTest::newRow("add-account unknown: sheet on no provider")
        << QStringList{u"--add-account"_qs, u"Yahoo"_qs} << qint64(0) << false << true << QString();
    // With "--key-focus" the sheet is not shown in the store yet; the provider rides on the window
    // opening instead.
    QTest::newRow("add-account for the keyboard: opens once the window shows")
        << QStringList{u"--add-account"_qs, u"yahoo"_qs, u"--key-focus"_qs} << qint64(0) << false << false << u"Yahoo"_qs;
}

void tst_SnapshotStaging::onboardingAndAddAccount()
{
    QFETCH(QStringList, switches);
    QFETCH(qint64, page);
    QFETCH(bool, tour);
    QFETCH(bool, sheet);
    QFETCH(QString, provider);
    stage(switches);
    QCOMPARE(m_opening.tourPage, page);
    QCOMPARE(!m_store->settings().finishedOnboarding, tour);
    QCOMPARE(m_store->windowState().showAddAccount(), sheet);
    QCOMPARE(m_opening.addAccountOn ? title(*m_opening.addAccountOn) : QString(), provider);
}

// "--two-gmail" cuts the list to the first two accounts and keeps their ids. Both are named
// "Gmail"; the first keeps its address, and the second becomes a Gmail account whose username is
// its gmail.example address.
void tst_SnapshotStaging::twoGmail()
{
    const QList<Account> before = m_store->accounts();
    stage({u"--two-gmail"_qs});
    const QList<Account> &after = m_store->accounts();
    QCOMPARE(after.size(), 2);
    QCOMPARE(after.at(0).id, before.at(0).id);
    QCOMPARE(after.at(0).name, u"Gmail"_qs);
    QCOMPARE(after.at(0).email, before.at(0).email);
    QCOMPARE(after.at(1).id, before.at(1).id);
    QCOMPARE(after.at(1).name, u"Gmail"_qs);
    QCOMPARE(after.at(1).provider, ProviderKind::gmail);
    QVERIFY(after.at(1).email.endsWith(u"@gmail.example"));
    QCOMPARE(after.at(1).username, after.at(1).email);
    QVERIFY(m_skipped.isEmpty());
}

// "used" holds the color indices of the existing accounts and "expected" holds those of the five
// extras. Each extra takes the lowest free slot of nine, counting extras already placed, and takes
// slot 0 once all nine are used. For example, with {0..5} used the extras get 6, 7, 8 and then 0,
// 0. With {9, 10, 20, 3} the first three wrap to 0, 1, 2, so the extras get 4..8.
void tst_SnapshotStaging::manyAccountsSlots_data()
{
    QTest::addColumn<QList<qint64>>("used");
    QTest::addColumn<QList<qint64>>("expected");
    QTest::newRow("slots 0 to 3 used") << QList<qint64>{0, 1, 2, 3} << QList<qint64>{4, 5, 6, 7, 8};
    QTest::newRow("slots 0 to 5 used") << QList<qint64>{0, 1, 2, 3, 4, 5} << QList<qint64>{6, 7, 8, 0, 0};
    QTest::newRow("indices beyond nine wrap") << QList<qint64>{9, 10, 20, 3} << QList<qint64>{4, 5, 6, 7, 8};
    QTest::newRow("a negative index uses slot 0") << QList<qint64>{-4, 1} << QList<qint64>{2, 3, 4, 5, 6};
}

void tst_SnapshotStaging::manyAccountsSlots()
{
    QFETCH(QList<qint64>, used);
    QFETCH(QList<qint64>, expected);
    QList<Account> accounts;
    for (qsizetype i = 0; i < used.size(); ++i) {
        // Cycles through the sample accounts (i modulo their count) for every other field, giving
        // each copy a fresh id "slot-i" and the row's color index.
        Account account = m_store->accounts().at(i % m_store->accounts().size());
        account.id = u"slot-"_qs + QString::number(i);
        account.colorIndex = used.at(i);
        accounts.append(account);
    }
    m_store->setAccounts(accounts);
    const Account first = accounts.first();
    stage({u"--many-accounts"_qs});

    const QList<Account> &after = m_store->accounts();
    // Five extras are appended after the existing accounts, with ids demo-extra-0 to demo-extra-4.
    // Their names, addresses, sender names and providers come from row n of extraAccounts(), and
    // each username equals its address.
    QCOMPARE(after.size(), used.size() + 5);
    for (qsizetype n = 0; n < 5; ++n) {
        const Account &extra = after.at(used.size() + n);
        const SnapshotStaging::ExtraAccount &row = SnapshotStaging::extraAccounts().at(n);
        QCOMPARE(extra.id, u"demo-extra-"_qs + QString::number(n));
        QCOMPARE(extra.colorIndex, expected.at(n));
        QCOMPARE(extra.name, row.name);
        QCOMPARE(extra.email, row.email);
        QCOMPARE(extra.username, row.email);
        QCOMPARE(extra.senderName, row.senderName);
        QCOMPARE(extra.provider, row.provider);
        QVERIFY(extra.email.endsWith(u".example"));
        // Everything else is the first account's.
        QCOMPARE(extra.isDemo, first.isDemo);
        QCOMPARE(extra.imap, first.imap);
    }
}

// Indices are taken modulo nine, and a negative remainder counts as slot 0. So {-1} uses slot 0
// and the answer is 1. The largest qint64 leaves remainder 7, so slot 0 is free. An empty list and
// a full list both give 0.
void tst_SnapshotStaging::freeColorSlot_data()
{
    QTest::addColumn<QList<qint64>>("indices");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("no accounts") << QList<qint64>{} << qint64(0);
    QTest::newRow("gap in the middle") << QList<qint64>{0, 1, 3} << qint64(2);
    QTest::newRow("all nine used") << QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8} << qint64(0);
    QTest::newRow("negative remainder counts as slot 0") << QList<qint64>{-1} << qint64(1);
    QTest::newRow("large index") << QList<qint64>{std::numeric_limits<qint64>::max()} << qint64(0);
}

void tst_SnapshotStaging::freeColorSlot()
{
    QFETCH(QList<qint64>, indices);
    QFETCH(qint64, expected);
    QList<Account> accounts;
    for (qint64 index : indices) {
        // Only colorIndex is set; the expected slots depend on no other field.
        Account account;
        account.colorIndex = index;
        accounts.append(account);
    }
    QCOMPARE(SnapshotStaging::freeColorSlot(accounts), expected);
}

// "keep" is how many sample accounts stay. "--two-gmail" needs two, and "--many-accounts" needs
// one to copy from.
void tst_SnapshotStaging::accountSwitchesSkippedWithTooFewAccounts_data()
{
    QTest::addColumn<int>("keep");
    QTest::addColumn<QString>("switchName");
    QTest::newRow("two-gmail with one account") << 1 << u"--two-gmail"_qs;
    QTest::newRow("two-gmail with none") << 0 << u"--two-gmail"_qs;
    QTest::newRow("many-accounts with none") << 0 << u"--many-accounts"_qs;
}

void tst_SnapshotStaging::accountSwitchesSkippedWithTooFewAccounts()
{
    QFETCH(int, keep);
    QFETCH(QString, switchName);
    const QList<Account> kept = m_store->accounts().mid(0, keep);
    m_store->setAccounts(kept);
    stage({switchName, u"--rounded"_qs});
    // The accounts are left as they were, and one skipped line names the switch.
    QCOMPARE(m_store->accounts(), kept);
    QCOMPARE(m_skipped.size(), 1);
    QVERIFY(m_skipped.first().contains(switchName));
    // The rest of the staging goes on.
    QVERIFY(m_store->settings().roundedFont);
}

QTEST_GUILESS_MAIN(tst_SnapshotStaging)
#include "tst_SnapshotStaging.moc"
