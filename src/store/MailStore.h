#pragma once

#include "AccountDirectory.h"
#include "AccountEngine.h"
#include "ActivityLog.h"
#include "Arrivals.h"
#include "AssistantResults.h"
#include "ChangeNotices.h"
#include "ComposeRequest.h"
#include "ContactBook.h"
#include "Drafter.h"
#include "EngineRoster.h"
#include "ListScope.h"
#include "LocalState.h"
#include "MailLists.h"
#include "MailMover.h"
#include "MailStoreView.h"
#include "MailboxTitles.h"
#include "Membership.h"
#include "MessageBodies.h"
#include "Navigation.h"
#include "Organiser.h"
#include "Outbox.h"
#include "SaveScheduler.h"
#include "SentFiling.h"
#include "StoreClock.h"
#include "StoreReach.h"
#include "SyncProgress.h"
#include "SyncStatus.h"
#include "ToastSlot.h"
#include "UndoHistory.h"
#include "Unsubscriber.h"
#include "Upkeep.h"
#include "UserCollections.h"
#include "WakeSchedule.h"
#include "WindowColumns.h"
#include "WindowState.h"

#include "ActivityItem.h"
#include "AppSettings.h"
#include "InboxCategory.h"
#include "ListFilter.h"
#include "MailLabel.h"
#include "MessageSummary.h"
#include "MessageTable.h"
#include "OutgoingMessage.h"
#include "RailSection.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

struct Account;
class ComposerWindows;
struct Folder;
struct MessageBody;
class Persistence;
struct SavedState;

// The parts the store owns, each a class with its own state; its job and the invariants it keeps head its own
// header. The root makes each with a Source (what it reads, often references to the root's own fields) and an
// Outlet (what it asks the root to do). No part includes this header or reaches another part's fields.
// - mail data: AccountDirectory, MessageBodies, LocalState, EngineRoster, SyncProgress, AssistantResults,
//   UserCollections
// - lists and counts: Membership, TabRules, MailLists, MailboxTitles
// - the window: ListScope, Navigation, WindowColumns, WindowState
// - actions and undo: Organiser, BlockList, MailMover, UndoHistory
// - composing and sending: Drafter, Outbox, SentFiling
// - on the clock and on arrival: WakeSchedule, Arrivals, Upkeep, Unsubscriber
// - the rest: ContactBook, ActivityLog, ToastSlot, ChangeNotices, SaveScheduler, DemoMailbox
// The few uses between parts go one way: MailLists -> TabRules -> Membership -> BlockList <- Organiser, Arrivals;
// Organiser, MailMover, UndoHistory -> ToastSlot.

// The one store of the application: all mail data, the main window's state, the runtime state of
// synchronisation and sending, and the caches of derived results. Main thread only.
//
// Every property has a setter that stores the value and then runs the property's after-step
// (revision bumps, reactions) on every assignment; observers are told only when the value really
// changed. In-place changes (one message, one folder list) always tell. Announcements are batched:
// `changed` is emitted once per property per event-loop turn.
class MailStore : public QObject, public MailStoreView {
    Q_OBJECT

public:
    // In the order of one turn's announcements.
    enum class Property {
        // stored: the settings, accounts and mail, and the user's own collections
        settings, accounts, folders, messages, bodies, labels, smartFolders, workspaces, vips, templates,
        signatures, notes, activity, outgoing, signInCodes, knownSenders,
        // local state and what is under way
        localMetaStore, pendingLocalIDs, sendingIDs, accountsNeedingSignIn,
        // what the window shows and how
        rail, selection, workspaceID, focusedAccountID, category, allTabs, filter, selectedIDs, focusedID,
        wideReaderOpen, inlineReply, searchText, showPalette, paletteStartsWithCommands, showAssistant,
        requestedSettingsPane, showActivity, showAddAccount, liveSidebarWidth, liveListWidth, windowWidth,
        sidebarFloating, vipFilter, toast,
        // synchronisation, the assistant's results, the folded parts of the window, undo and engines
        syncState, lastUpdated, loadingBodies, translations, summaries, showSummaryFor, collapsedSections,
        expandedAccounts, undoStack, engines,
        count
    };
    Q_ENUM(Property)

    // The store of the application, created and loaded on first use on Persistence::defaultRoot().
    static MailStore &shared();

    // A store on its own data root, loaded at once. The application uses shared(); tests and the
    // harnesses' fixtures make their own.
    explicit MailStore(const QString &root, StoreReach reach = StoreReach::full, QObject *parent = nullptr);
    ~MailStore() override;
    StoreReach reach() const { return m_reach; }

    // ---- observed properties ----
    // A property a part owns with few callers is read and written through that part, still announced here.
    void setSettings(AppSettings value);
    const QList<Account> &accounts() const { return m_directory.accounts(); }
    void setAccounts(QList<Account> value);
    const QHash<QString, QList<Folder>> &folders() const { return m_directory.folders(); }
    void setFolders(QHash<QString, QList<Folder>> value);
    void setMessages(MessageTable value);
    const QHash<QString, MessageBody> &bodies() const { return m_messageBodies.held(); }
    void setLabels(QList<MailLabel> value) { m_collections.setLabels(std::move(value)); }
    const QList<SmartFolder> &smartFolders() const { return m_collections.smartFolders(); }
    const QList<Workspace> &workspaces() const { return m_collections.workspaces(); }
    void setWorkspaces(QList<Workspace> value) { m_collections.setWorkspaces(std::move(value)); }
    const QList<Template> &templates() const { return m_collections.templates(); }
    const QList<Signature> &signatures() const { return m_collections.signatures(); }
    const QList<Note> &notes() const { return m_collections.notes(); }
    const QList<ActivityItem> &activity() const { return m_activityLog.entries(); }
    const QList<OutgoingMessage> &outgoing() const { return m_outbox.outgoing(); }
    const RailSection &rail() const { return m_scope.rail(); }
    void setRail(RailSection value) { m_scope.setRail(value); }
    const MailboxSelection &selection() const { return m_navigation.selection(); }
    void setSelection(MailboxSelection value) { m_navigation.setSelection(std::move(value)); }
    void setWorkspaceID(std::optional<QString> value);
    void setCategory(InboxCategory value) { m_scope.setCategory(value); }
    void setAllTabs(bool value) { m_scope.setAllTabs(value); }
    const QSet<QString> &selectedIDs() const { return m_navigation.selectedIDs(); }
    void setSelectedIDs(QSet<QString> value) { m_navigation.setSelectedIDs(std::move(value)); }
    const std::optional<QString> &focusedID() const { return m_navigation.focusedID(); }
    void setFocusedID(std::optional<QString> value);
    const std::optional<InlineReplyRequest> &inlineReply() const { return m_windowState.inlineReply(); }
    const QString &searchText() const { return m_navigation.searchText(); }
    void setSearchText(QString value) { m_navigation.setSearchText(std::move(value)); }
    const bool &showPalette() const { return m_windowState.showPalette(); }
    const bool &showAssistant() const { return m_windowState.showAssistant(); }
    const std::optional<Toast> &toast() const { return m_toastSlot.current(); }
    const QHash<QString, SyncStatus> &syncState() const { return m_syncProgress.syncState(); }
    const QList<UndoAction> &undoStack() const { return m_undoHistory.entries(); }

    // ---- engines (EngineRoster) ----
    // Makes the engine of a real account; the app installs the sync layer's, tests their own.
    using EngineFactory = std::function<std::shared_ptr<AccountEngine>(const QString &accountID, MailStore &store)>;
    void setEngineFactory(EngineFactory factory);
    // Every real account's engine, started, then the outbox. Nothing in a sealed store.
    void startEngines();
    // Replaces the account's engine with a new, started one.
    void reconnect(const QString &accountID);
    // A full pass of every real account; with sample accounts only, a toast unless `quiet`.
    void checkMail(bool quiet);
    // A move the server finally refused: its records come back as they were and its local copies
    // in the destination go, so no placeholder waits for a server copy that never comes.
    void moveFailed(const AccountEngine::LocalMove &move);

    // ---- in-place changes (always announced) ----
    void setMessage(const MessageSummary &message);
    void removeMessage(const QString &id);
    // A batch (a sync pass's fetch): the ids removed, then the messages put, each changed in place as by
    // removeMessage and setMessage so the caches follow; a batch that rewrites a good part of the table is
    // taken in whole, and the caches are worked out again.
    // UID -> id of the messages held in one folder of an account (placeholders, UID 0, left out), kept
    // as an index instead of a scan of the whole table per folder and pass.
    QHash<quint32, QString> heldUIDs(const QString &accountID, const QString &rawPath) const;
    void changeMessages(const QList<MessageSummary> &put, const QList<QString> &removed = {});
    void setBody(const QString &id, const MessageBody &body);
    // Applies `change` to the settings in place; the settings' after-step runs as for an assignment.
    void changeSettings(const std::function<void(AppSettings &)> &change);

    // ---- revisions and observation ----
    std::int64_t dataRev() const { return m_dataRev; }
    std::int64_t lookupsRev() const { return m_lookupsRev; }
    // How many times the property announced a change (tests and list models read it).
    std::int64_t announcements(Property property) const { return m_notices.count(size_t(property)); }
    // The inputs of the list and count caches, in the order a cached read depends on them.
    static QList<Property> watchInputs();

    // ---- loading and saving (SaveScheduler) ----
    Persistence &persistence() { return *m_persistence; }
    // Debounced: one save 0.6 s after the last of a burst of calls, and at least one every 3 s while
    // a burst goes on.
    void scheduleSave() { m_saving.schedule(); }
    bool savePending() const { return m_saving.pending(); }
    // Writes the state and every real account's folders and messages (queued); nothing in a sealed store.
    void saveNow();
    // Reads one real account's folders.json and messages.json into the store.
    void loadAccountFiles(const QString &accountID);

    // ---- toasts ----
    void showToast(const QString &message, const std::optional<QString> &icon = std::nullopt,
                   const std::optional<QString> &actionTitle = std::nullopt, double seconds = 3,
                   std::function<void()> action = {});

    // ---- sample mailbox (DemoMailbox) ----
    void installDemo();
    void removeDemo();
    void replaceSampleSignature();

    // ---- look-ups ----
    // The role of a message's folder (overrides applied); `other` when the folder is not listed.
    FolderRole role(const MessageSummary &message) const override;
    const Account *account(QStringView id) const override { return m_directory.account(id); }

    // ---- contacts (ContactBook; its suggestions are made from them) ----
    using Contact = ContactBook::Contact;
    // Everyone in the sender, To and Cc fields of the mail outside Spam, the user's own addresses left
    // out; the most frequent first, equal counts by their newest message.
    QList<Contact> contacts() const;
    // The contact under a lower-cased address, without ordering the others.
    std::optional<Contact> contact(const QString &key) const;
    // Whose people count besides the mail, for a gathering of a copy of the mail on another thread.
    ContactBook::Lookups contactLookups() const;

    // ---- list and counts (MailLists) ----
    const QList<ListItem> &listItems() const { return m_lists.listItems(); }
    int unreadCount(const MailboxSelection &selection) const { return m_lists.unreadCount(selection); }

    // ---- selection and focus (Navigation) ----
    void open(const QString &id) { m_navigation.open(id); }
    void focusAccount(const std::optional<QString> &id);
    void replyInline(bool all);
    const MessageSummary *focused() const;

    // ---- window layout (WindowColumns) ----
    using SidebarMode = WindowColumns::SidebarMode;
    SidebarMode sidebarMode() const { return m_columns.sidebarMode(); }
    double listWidth() const { return m_columns.listWidth(); }

    // ---- folders and the accounts shown (AccountDirectory, Membership) ----
    std::optional<Folder> folder(const QString &accountID, FolderRole role) const;
    std::optional<Folder> folder(const QString &accountID, const QString &rawPath) const;
    QList<Account> sidebarAccounts() const { return m_membership.sidebarAccounts(); }

    // ---- local changes the window needs of later subsystems ----
    void setSeen(const QList<QString> &ids, bool seen, bool undoable) { m_organiser.setSeen(ids, seen, undoable); }

    // ---- mailbox actions: changed here at once, handed to the accounts' engines, undoable ----
    // (MailMover, UndoHistory)
    // Pops and runs the newest undo entry, with its toast; "Nothing to undo" when there is none.
    void undoLast() { m_undoHistory.undoLast(); }
    // The user's Undo (Edit ▸ Undo, its key, the list's key): while a toast offers "Undo" that is the
    // newest step, so a send waiting out its delay, which no undo entry holds, is taken back first.
    void undoNewest();
    // Announces the unread count of All Inboxes through `dockBadge`.
    void updateDockBadge();
    // Removes the given messages and their conversations locally and on the servers; no undo.
    void deleteForever(const QList<QString> &ids) { m_mover.deleteForever(m_lists.expand(ids)); }
    // Moves the targets (none: the selection, else the focused message) with their conversations to
    // their own account's folder of `role`; `verb` names the move in the toast and the undo entry.
    void move(const std::optional<QList<QString>> &ids, FolderRole role, const QString &verb);
    // Moves the given messages with their conversations to one folder; messages of other accounts
    // are copied across and deleted at their source.
    void move(const QList<QString> &ids, const Folder &folder) { m_mover.moveToFolder(m_lists.expand(ids), folder); }
    // Messages already in a Trash folder are deleted for good, the others moved to Trash.
    void trash(const std::optional<QList<QString>> &ids);

    // ---- composing, the outbox and no-reply reminders ----
    // Where composer windows open; none installed opens nothing.
    void setComposerWindows(std::shared_ptr<ComposerWindows> windows) { m_composerWindows = std::move(windows); }
    // The clock of the outbox loop and the reminders; the machine's unless a test installs its own
    // before anything is queued.
    void setClock(std::shared_ptr<StoreClock> clock) { m_clock = std::move(clock); }
    const StoreClock &clock() const { return *m_clock; }
    StoreClock &clock() { return *m_clock; }
    // Opens a composer for the request, once the body of the message answered, forwarded or reopened
    // is at hand (a download is waited for behind a "Loading the message…" toast).
    void compose(ComposeRequest::Kind kind, const std::optional<QString> &messageID, const QString &to = {},
                 const QString &subject = {}, const QString &body = {}, const QList<QUrl> &attachments = {},
                 const std::optional<QString> &aiPrompt = std::nullopt)
    {
        m_drafter.compose(kind, messageID, to, subject, body, attachments, aiPrompt);
    }
    // The same for a request built by the caller: an HTML body, a template.
    void compose(ComposeRequest request) { m_drafter.compose(std::move(request)); }
    // Queues a composed message: due after the undo-send delay, or at its own `sendAt` when scheduled.
    // False, with nothing queued, when it could not be written (`Outbox::unsavedNotice` says so).
    bool enqueue(OutgoingMessage message, bool scheduled);

    // ---- accounts: removing (MailStoreAccounts.cpp) ----
    // Takes the account out with everything held for it: engine, keychain items (its token revoked),
    // mail, downloads on disk, queued outgoing mail (an error entry each), workspace memberships and
    // the undo stack. Without a real account left the sample mailbox comes back.
    void removeAccount(const QString &id);

    // ---- the parts, for what only a few callers reach (the rules are theirs; see their headers) ----
    AccountDirectory &accountDirectory() { return m_directory; }
    const AccountDirectory &accountDirectory() const { return m_directory; }
    ActivityLog &activityLog() { return m_activityLog; }
    Arrivals &arrivals() { return m_arrivals; }
    AssistantResults &assistantResults() { return m_assistantResults; }
    const AssistantResults &assistantResults() const { return m_assistantResults; }
    Drafter &drafter() { return m_drafter; }
    const Drafter &drafter() const { return m_drafter; }
    EngineRoster &engineRoster() { return m_engineRoster; }
    ListScope &listScope() { return m_scope; }
    const ListScope &listScope() const { return m_scope; }
    LocalState &localState() { return m_localState; }
    const MailLists &mailLists() const { return m_lists; }
    const MailboxTitles &mailboxTitles() const { return m_titles; }
    const MailMover &mailMover() const { return m_mover; }
    const Membership &membership() const { return m_membership; }
    MessageBodies &messageBodies() { return m_messageBodies; }
    Navigation &navigation() { return m_navigation; }
    const Navigation &navigation() const { return m_navigation; }
    Organiser &organiser() { return m_organiser; }
    Outbox &outbox() { return m_outbox; }
    SaveScheduler &saveScheduler() { return m_saving; }
    const SentFiling &sentFiling() const { return m_sentFiling; }
    SyncProgress &syncProgress() { return m_syncProgress; }
    const SyncProgress &syncProgress() const { return m_syncProgress; }
    ToastSlot &toastSlot() { return m_toastSlot; }
    UndoHistory &undoHistory() { return m_undoHistory; }
    Unsubscriber &unsubscriber() { return m_unsubscriber; }
    Upkeep &upkeep() { return m_upkeep; }
    UserCollections &userCollections() { return m_collections; }
    WakeSchedule &wakeSchedule() { return m_wakeSchedule; }
    WindowColumns &windowColumns() { return m_columns; }
    const WindowColumns &windowColumns() const { return m_columns; }
    WindowState &windowState() { return m_windowState; }
    const WindowState &windowState() const { return m_windowState; }

    // ---- MailStoreView ----
    const AppSettings &settings() const override { return m_settings; }
    const MessageTable &messages() const override { return m_messages; }
    const MessageBody *body(const QString &id) const override;
    quint64 bodyRevision(const QString &id) const override;
    const QHash<QString, quint64> &heldBodyRevisions() const override { return m_messageBodies.revisions(); }
    const QList<MailLabel> &labels() const override { return m_collections.labels(); }
    const QList<QString> &vips() const override { return m_collections.vips(); }
    std::optional<MessageBody> loadBody(const QString &id) const override;

    // ---- snooze and wake (MailStoreSnooze.cpp) ----
    // Hides the targets (whole conversations while grouping is on) until `until`, seconds since 1970;
    // then they come back unread with one notification. Undoable; a time already passed wakes a
    // second later.
    void snooze(const std::optional<QList<QString>> &ids, double until);

signals:
    void changed(MailStore::Property property);
    // The unread count the Dock tile should show (no badge at 0).
    void dockBadge(int unread);
    // New unread inbox mail of a synchronisation, newest first.
    void newMail(const QList<MessageSummary> &messages);
    // A local notification for the user (a no-reply reminder); the application shell posts it.
    void notification(const QString &title, const QString &body);

private:
    // What each part is made with in the constructor; the specialisations sit beside the root's code the part
    // serves and are declared in MailStoreWiring.h.
    template <typename Part>
    typename Part::Outlet outletOf();
    template <typename Part>
    typename Part::Source sourceOf() const;

    // First: the parts made below read it.
    const StoreReach m_reach;
    WakeSchedule m_wakeSchedule;
    Arrivals m_arrivals;

    // ---- composing, the outbox and no-reply reminders ----
    void openComposer(const ComposeRequest &request, const std::optional<OutgoingMessage> &restoring = std::nullopt);

    std::shared_ptr<StoreClock> m_clock = StoreClock::system();
    std::shared_ptr<ComposerWindows> m_composerWindows;
    SentFiling m_sentFiling;
    Outbox m_outbox;
    Drafter m_drafter;

    // ---- accounts: adding, signing in again, removing ----
    // Puts a tested account into the store and starts it; the one road by which an account enters.
    void install(Account account);

    // The table's side of a single change: the record, the revisions it moves and the note for the next save.
    // `tabInputsMove`: other messages' tabs may move with it and are judged afresh.
    void writeMessage(const std::optional<MessageSummary> &before, const std::optional<MessageSummary> &after,
                      bool tabInputsMove);
    // Puts the records the held changes replaced back into the table, newest change first.
    void restoreHeld(const QList<HeldChange> &held);
    // Puts a whole account's messages into the table at once, as one change of the table; the caller starts
    // the warm-up once the table is complete.
    void insertMessages(const QList<MessageSummary> &list);
    QSet<QString> ownAddresses() const;
    void followContacts(const MessageSummary *before, const MessageSummary *after);
    void announce(Property property) { m_notices.announce(size_t(property)); }
    void load();
    // The state file's content as saveNow builds it.
    SavedState savedState() const;

    AppSettings m_settings;
    AccountDirectory m_directory;
    MessageTable m_messages;
    // (account id, folder raw path) -> UID -> id of the messages held there with a UID: what the
    // synchroniser compares with its server, folder by folder. Made from the table on first read,
    // followed by single changes, dropped by whole-table ones.
    using HeldUIDs = QHash<std::pair<QString, QString>, QHash<quint32, QString>>;
    mutable std::optional<HeldUIDs> m_heldUIDs;
    // The message's entry in m_heldUIDs, added or taken out.
    void noteHeldUID(const MessageSummary &message, bool held);
    MessageBodies m_messageBodies;
    UserCollections m_collections;
    ActivityLog m_activityLog;
    Upkeep m_upkeep;
    LocalState m_localState;
    ListScope m_scope;
    Navigation m_navigation;
    WindowState m_windowState;
    WindowColumns m_columns;
    ToastSlot m_toastSlot;
    SyncProgress m_syncProgress;
    AssistantResults m_assistantResults;
    UndoHistory m_undoHistory;
    MailMover m_mover;
    Organiser m_organiser;
    EngineRoster m_engineRoster;

    std::int64_t m_dataRev = 0;
    std::int64_t m_lookupsRev = 0;
    Membership m_membership;
    MailboxTitles m_titles;

    // Bumped when the set of ids changes.
    std::int64_t m_keysRev = 0;
    // Bumped when stored messages may have moved in memory (new ids, removals, a copy-on-write detach).
    std::int64_t m_messagesRev = 0;
    // Bumped when anything a tab decision reads changes: the settings, accounts, folders, or a message's
    // sender, recipients, place, category, importance, code or subject.
    std::int64_t m_tabInputsRev = 0;
    MailLists m_lists;

    std::unique_ptr<Persistence> m_persistence;
    SaveScheduler m_saving;
    ChangeNotices m_notices{size_t(Property::count), this,
                            [this](size_t property) { emit changed(Property(property)); }};
    Unsubscriber m_unsubscriber;
    // Every change of mail, accounts, folders or settings raises the data or the look-up revision.
    ContactBook m_contactBook;
};
