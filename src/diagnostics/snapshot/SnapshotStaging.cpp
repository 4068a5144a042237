/*
 * Puts the state a snapshot plan names into the mail store. `stage` is the entry point. Without a
 * path it changes nothing. Otherwise it marks onboarding finished, writes and applies the
 * appearance, and then either requests a settings pane and stops, or stages window state and, for
 * the main-window scene only, what the main window opens on. Every settings change goes through
 * `writeSettings`, which emits `settingsWritten`. A switch that cannot apply emits `skipped`
 * instead. The helpers write sample accounts, notes, templates, activity and a failing folder
 * through the store's own setters.
 */
#include "SnapshotStaging.h"

#include "MailStore.h"
#include "SnapshotOptions.h"

#include <algorithm>
#include <array>

// The tints an account's colour index names.
static constexpr std::int64_t colorSlots = 9;

const QList<SnapshotStaging::ExtraAccount> &SnapshotStaging::extraAccounts()
{
    // Built once on first use; `addManyAccounts` numbers the extra ids by each row's position
    // here.
    static const QList<ExtraAccount> rows{
        {u"Gmail"_qs, u"maya.lindqvist@gmail.example"_qs, u"Maya Lindqvist"_qs, ProviderKind::gmail},
        {u"Gmail"_qs, u"theo.brandt@gmail.example"_qs, u"Theo Brandt"_qs, ProviderKind::gmail},
        {u"Work"_qs, u"maya@northwind.example"_qs, u"Maya"_qs, ProviderKind::outlook},
        {u"Outlook"_qs, u"maya.l@outlook.example"_qs, u"Maya"_qs, ProviderKind::outlook},
        {u"iCloud"_qs, u"maya.l@icloud.example"_qs, u"Maya"_qs, ProviderKind::icloud},
    };
    return rows;
}

SnapshotStaging::SnapshotStaging(MailStore &store, std::function<void(const AppSettings &)> applyAppearance,
                                 QObject *parent)
    : QObject(parent), m_store(store), m_applyAppearance(std::move(applyAppearance))
{
}

std::int64_t SnapshotStaging::freeColorSlot(const QList<Account> &accounts)
{
    std::array<bool, colorSlots> used{};
    for (const Account &account : accounts) {
        // `%` keeps the sign, so an index of -3 gives -3 and counts as slot 0; indices 0, 1 and 10
        // mark slots 0 and 1, so slot 2 is returned.
        const std::int64_t slot = account.colorIndex % colorSlots;
        used[size_t(slot < 0 ? 0 : slot)] = true;
    }
    for (std::int64_t slot = 0; slot < colorSlots; ++slot) {
        if (!used[size_t(slot)])
            return slot;
    }
    return 0;
}

void SnapshotStaging::writeSettings(const std::function<void(AppSettings &)> &change)
{
    m_store.changeSettings(change);
    // The record is read back after the change, so the signal carries the settings as the store
    // now holds them.
    emit settingsWritten(m_store.settings());
}

WindowOpening SnapshotStaging::stage(const SnapshotOptions &options)
{
    // With no output path the store is left untouched and the main window opens on its defaults.
    if (!options.path)
        return {};
    writeSettings([](AppSettings &s) { s.finishedOnboarding = true; });
    // A separate write from the one above, so `settingsWritten` fires once for each; the
    // appearance is applied only after both.
    writeSettings([&](AppSettings &s) { s.appearance = options.dark ? AppearanceMode::dark : AppearanceMode::light; });
    if (m_applyAppearance)
        m_applyAppearance(m_store.settings());
    // The settings scene returns before any window-state switch is staged, so those switches have
    // no effect there.
    if (options.settingsPane) {
        m_store.windowState().setRequestedSettingsPane(options.settingsPane);
        return {};
    }
    stageWindowState(options);
    // Menu-bar and notch scenes still get the window state above but no opening.
    if (options.scene() != SnapshotOptions::Scene::mainWindow)
        return {};
    return stageMainWindow(options);
}

// A log of every face a row can have: a detail or none, an error, days apart, newest first.
void SnapshotStaging::logSampleActivity()
{
    using K = ActivityItem::Kind;
    constexpr double minute = 60;
    constexpr double hour = 60 * minute;
    const double now = m_store.clock().now();
    // Each item is dated `ago` seconds before the store's clock; 26 * hour puts the code entry
    // 93,600 s, a day and two hours, back.
    auto entry = [now](K kind, const QString &title, const QString &detail, double ago) {
        ActivityItem item;
        item.kind = kind;
        item.title = title;
        item.detail = detail;
        item.date = now - ago;
        return item;
    };
    // Replaces the whole log, so any earlier activity is gone.
    m_store.activityLog().set({
        entry(K::sent, u"Sent \u201cQ4 roadmap\u201d"_qs, u"To Jonas Berg"_qs, 2 * minute),
        entry(K::error, u"Couldn't send \u201cLisbon trip\u201d"_qs, u"The server refused the connection."_qs, 3 * hour),
        entry(K::ai, u"Drafted with AI"_qs, u"Thank the team for the launch"_qs, 5 * hour),
        entry(K::code, u"Copied Cloudnote's code"_qs, u"482913"_qs, 26 * hour),
        entry(K::blocked, u"Blocked offers@deals.example"_qs, u"Their mail goes to Spam."_qs, 3 * 24 * hour),
        entry(K::scheduled, u"Scheduled for Monday 9:00"_qs, QString(), 4 * 24 * hour),
    });
}

// Order decides conflicts: with both palette switches the query wins and the palette opens without
// commands; with both sidebar switches "expanded" wins; a layout is applied after them.
void SnapshotStaging::stageWindowState(const SnapshotOptions &options)
{
    if (options.palette) {
        m_store.windowState().setShowPalette(true);
        m_store.windowState().setPaletteStartsWithCommands(true);
    }
    if (options.paletteQuery) {
        m_store.windowState().setShowPalette(true);
        m_store.windowState().setPaletteStartsWithCommands(false);
    }
    if (options.allTab)
        m_store.setAllTabs(true);
    if (options.assistant)
        m_store.windowState().setShowAssistant(true);
    if (options.activity) {
        logSampleActivity();
        m_store.windowState().setShowActivity(true);
    }
    // Takes the focus the store has at this point, before `selectPrefix` or `noFocus` below change
    // it.
    if (options.summary)
        m_store.windowState().setShowSummaryFor(m_store.focusedID());
    if (options.selectPrefix) {
        // Opens the first message, in the store's order, whose subject starts with the prefix;
        // with no match nothing is opened.
        for (const MessageSummary &message : m_store.messages()) {
            if (message.subject.startsWith(*options.selectPrefix)) {
                m_store.open(message.id);
                break;
            }
        }
    }
    // Runs after the prefix selection, so it also clears a message opened just above.
    if (options.noFocus) {
        m_store.setSelectedIDs({});
        m_store.setFocusedID(std::nullopt);
    }
    if (options.unloadedFolder)
        showUnloadedFolder();
    if (options.collapsed)
        writeSettings([](AppSettings &s) { s.sidebarCollapsed = true; });
    if (options.expanded)
        writeSettings([](AppSettings &s) { s.sidebarCollapsed = false; });
    if (options.nestedAccounts)
        writeSettings([](AppSettings &s) { s.sidebarAccounts = SidebarAccountsStyle::underAllInboxes; });
    if (options.noRail)
        writeSettings([](AppSettings &s) { s.showRail = false; });
    // Runs before `addManyAccounts`, so the extras are appended to the two renamed accounts.
    if (options.twoGmail)
        keepTwoGmail();
    if (options.manyAccounts)
        addManyAccounts();
    if (options.layout)
        m_store.windowColumns().applyLayout(*options.layout);
    if (options.wideOpen)
        m_store.windowState().setWideReaderOpen(true);
    if (options.workspace)
        chooseWorkspace(*options.workspace);
    // Runs after the workspace is chosen, so the first sidebar account is taken from that
    // workspace's view.
    if (options.firstAccount)
        focusFirstAccount(m_store);
    if (options.readerHidden)
        writeSettings([](AppSettings &s) { s.readerHidden = true; });
    if (options.rounded)
        writeSettings([](AppSettings &s) { s.roundedFont = true; });
    if (options.unreadBar)
        writeSettings([](AppSettings &s) { s.unreadStyle = UnreadStyle::highlightBar; });
}

void SnapshotStaging::showUnloadedFolder()
{
    if (m_store.accounts().isEmpty())
        return;
    // Adds a "Quotes" folder to the first account, marks that account's sync as failed, and
    // selects the folder with no message selected or focused.
    const QString accountID = m_store.accounts().first().id;
    Folder folder;
    folder.accountID = accountID;
    folder.rawPath = u"Quotes"_qs;
    folder.path = folder.rawPath;
    folder.delimiter = u"/"_qs;
    QHash<QString, QList<Folder>> folders = m_store.folders();
    // `operator[]` creates the account's folder list when it has none yet.
    folders[accountID].append(folder);
    m_store.setFolders(std::move(folders));
    m_store.syncProgress().setStatus(accountID, {SyncStatus::Phase::error, u"Couldn't reach the server: Connection refused"_qs});
    m_store.setSelection(MailboxSelection::folder(accountID, folder.rawPath));
    m_store.setSelectedIDs({});
    m_store.setFocusedID(std::nullopt);
}

WindowOpening SnapshotStaging::stageMainWindow(const SnapshotOptions &options)
{
    WindowOpening opening;
    if (options.textSize)
        writeSettings([&](AppSettings &s) { s.textSize = *options.textSize; });
    if (options.rail) {
        // Sample notes and templates are written before the rail is chosen, so a rail that shows
        // them has content.
        addNotesAndTemplates();
        m_store.setRail(*options.rail);
    }
    if (options.onboardingPage) {
        // The welcome page's scene moves for as long as it shows, and a picture waits for stillness: the
        // tour is pictured as with reduced motion, read when the main window is made after this.
        qputenv("WRENFIELD_REDUCE_MOTION", "1");
        opening.tourPage = *options.onboardingPage;
        // Overrides the `finishedOnboarding = true` written by `stage`, so the main window opens
        // on the tour.
        writeSettings([](AppSettings &s) { s.finishedOnboarding = false; });
    }
    if (options.addAccount) {
        opening.addAccountOn = options.addAccountOn;
        // With `keyFocus` the sheet is not flagged as shown here; the opening still carries
        // `addAccountOn`.
        if (!options.keyFocus)
            m_store.windowState().setShowAddAccount(true);
    }
    return opening;
}

void SnapshotStaging::focusFirstAccount(MailStore &store)
{
    // Uses the sidebar's order, which can differ from `accounts()`.
    const QList<Account> accounts = store.sidebarAccounts();
    if (!accounts.isEmpty())
        store.focusAccount(accounts.first().id);
}

void SnapshotStaging::chooseWorkspace(const QString &name)
{
    const QList<Workspace> &workspaces = m_store.workspaces();
    // Names are matched exactly; when several workspaces share a name, the first one wins.
    const auto found = std::find_if(workspaces.cbegin(), workspaces.cend(),
                                    [&](const Workspace &workspace) { return workspace.name == name; });
    if (found == workspaces.cend()) {
        emit skipped(u"snapshot: --workspace names no workspace, skipped"_qs);
        return;
    }
    m_store.setWorkspaceID(found->id);
    // An account's inbox outside the workspace would show nothing; the menu leaves it the same way.
    if (m_store.selection().kind() == MailboxSelection::Case::accountInbox)
        m_store.setSelection(MailboxSelection::allInboxes());
}

void SnapshotStaging::keepTwoGmail()
{
    const QList<Account> &accounts = m_store.accounts();
    if (accounts.size() < 2) {
        emit skipped(u"snapshot: --two-gmail needs two accounts, skipped"_qs);
        return;
    }
    // Copies of the first two accounts; `setAccounts` then keeps only these two, dropping any
    // third or later account.
    Account first = accounts.at(0);
    Account second = accounts.at(1);
    first.name = u"Gmail"_qs;
    second.name = u"Gmail"_qs;
    second.provider = ProviderKind::gmail;
    second.email = u"sam.okafor@gmail.example"_qs;
    // The username follows the new address, as the submission login reads `username`.
    second.username = second.email;
    m_store.setAccounts({first, second});
}

void SnapshotStaging::addManyAccounts()
{
    if (m_store.accounts().isEmpty()) {
        emit skipped(u"snapshot: --many-accounts needs an account, skipped"_qs);
        return;
    }
    // Each extra copies every field of the first account (servers, auth, flags) and then overrides
    // only its identity and provider.
    const Account model = m_store.accounts().first();
    for (qsizetype n = 0; n < extraAccounts().size(); ++n) {
        const ExtraAccount &row = extraAccounts().at(n);
        Account extra = model;
        extra.id = u"demo-extra-"_qs + QString::number(n);
        extra.name = row.name;
        extra.email = row.email;
        extra.senderName = row.senderName;
        extra.provider = row.provider;
        extra.username = row.email;
        // The store is read again on each pass, so every extra sees the ones added before it: with
        // slots 0 and 1 in use, the five extras get 2 to 6.
        extra.colorIndex = freeColorSlot(m_store.accounts());
        QList<Account> accounts = m_store.accounts();
        accounts.append(extra);
        m_store.setAccounts(std::move(accounts));
    }
}

void SnapshotStaging::addNotesAndTemplates()
{
    const double now = m_store.clock().now();
    // `age` is in seconds before the store's clock: 600 is ten minutes, 90,000 is 25 hours,
    // 400,000 about four and a half days.
    const auto note = [&](const QString &title, const QString &body, double age, bool pinned) {
        Note made;
        made.title = title;
        made.body = body;
        made.updated = now - age;
        made.pinned = pinned;
        return made;
    };
    // Each collection is filled only when empty, so notes or templates the store already holds are
    // kept as they are.
    if (m_store.notes().isEmpty()) {
        m_store.userCollections().setNotes(
            {note(u"Flight to Lisbon"_qs, u"TP 1351, seat 14A. Check in opens the day before."_qs, 600, false),
             note(u"Questions for Maya"_qs, u"Budget for the second round?\nWho signs off the type sizes?"_qs, 90'000,
                  true),
             note(QString(), QString(), 400'000, false)});
    }
    // The third note has no title or body, and the third template has no subject or body.
    const auto model = [](const QString &name, const QString &subject, const QString &body) {
        Template made;
        made.name = name;
        made.subject = subject;
        made.body = body;
        return made;
    };
    if (m_store.templates().isEmpty()) {
        m_store.userCollections().setTemplates(
            {model(u"Weekly update"_qs, u"This week"_qs, u"Done:\nNext:\nBlocked:"_qs),
             model(u"Invoice reminder"_qs, u"A gentle reminder"_qs,
                   u"Hello, the invoice from last month is still open."_qs),
             model(u"Out of office"_qs, QString(), QString())});
    }
}
