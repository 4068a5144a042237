/*
 * Central store, reached through a process-wide instance, that wires its components together
 * through outletOf and sourceOf callbacks, which feed property announcements, revision counters
 * and save scheduling back into it. Construction ends with load, which restores the saved state or
 * starter content, decodes each real account's summaries on pool workers and starts the lists
 * warming up. The setters bump revision counters such as m_dataRev and m_tabInputsRev on every
 * call and schedule a save only when a value changed. saveNow writes the state and real accounts
 * through Persistence unless the store is sealed. heldUIDs is a cache built lazily, kept current
 * by noteHeldUID and dropped whenever the whole message table is replaced.
 */
#include "MailStore.h"
#include "MailStoreWiring.h"

#include "AIKeyring.h"
#include "Assigned.h"
#include "DemoData.h"
#include "DemoMailbox.h"
#include "Persistence.h"
#include "SavedState.h"
#include "SenderPhotos.h"
#include "SettingsMigration.h"
#include "StagedCopies.h"
#include "StoreLog.h"
#include "TestModes.h"
#include "Timestamp.h"
#include "Uuid.h"
#include "WaitedPool.h"

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QtConcurrent/QtConcurrentMap>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Known senders saved; the set grows with every correspondent and would bloat the state file.
constexpr qsizetype maxKnownSenders = 5000;

// The starter content of a first start; the signature's name is the sample user's.
Template starterTemplate(const QString &name, const QString &subject, const QString &body)
{
    // Each call draws a fresh Uuid, so every first start gives its templates new ids.
    Template value;
    value.id = Uuid::make();
    value.name = name;
    value.subject = subject;
    value.body = body;
    return value;
}

} // namespace

// The instance is never deleted, so the store lives until the process ends. Under any test mode it
// is sealed: load restores no accounts and saveNow writes nothing.
MailStore &MailStore::shared()
{
    // Function-local statics are initialised once even when two threads race to the first use.
    static MailStore *instance =
        new MailStore(Persistence::defaultRoot(), TestModes::any() ? StoreReach::sealed : StoreReach::full);
    return *instance;
}

// Members are initialised in declaration order, not in the order listed here: m_columns calls
// m_scope.rail(), and m_organiser calls m_collections accessors, so those members must be declared
// before the members that use them.
MailStore::MailStore(const QString &root, StoreReach reach, QObject *parent)
    : QObject(parent)
    , m_reach(reach)
    , m_wakeSchedule{outletOf<WakeSchedule>()}
    , m_arrivals{outletOf<Arrivals>()}
    , m_sentFiling{outletOf<SentFiling>()}
    , m_outbox{outletOf<Outbox>()}
    , m_drafter{outletOf<Drafter>()}
    , m_directory{outletOf<AccountDirectory>()}
    , m_messageBodies{outletOf<MessageBodies>()}
    , m_collections{outletOf<UserCollections>()}
    , m_activityLog{outletOf<ActivityLog>()}
    , m_upkeep{sourceOf<Upkeep>(), outletOf<Upkeep>()}
    , m_localState{{m_messages}, outletOf<LocalState>()}
    , m_scope{outletOf<ListScope>()}
    , m_navigation{{m_settings, m_messages}, outletOf<Navigation>()}
    , m_windowState{outletOf<WindowState>()}
    , m_columns{{m_settings, m_scope.rail()}, outletOf<WindowColumns>()}
    , m_toastSlot{outletOf<ToastSlot>()}
    , m_syncProgress{{[this]() -> const QList<Account> & { return accounts(); }}, outletOf<SyncProgress>()}
    , m_assistantResults{outletOf<AssistantResults>()}
    , m_undoHistory{outletOf<UndoHistory>()}
    , m_mover{outletOf<MailMover>()}
    , m_organiser{{m_settings, m_messages, m_collections.labels(), m_collections.vips(), m_collections.knownSenders()},
                   outletOf<Organiser>()}
    , m_engineRoster{{m_directory.accounts(), reach}, outletOf<EngineRoster>()}
    , m_membership{sourceOf<Membership>()}
    , m_titles{sourceOf<MailboxTitles>()}
    , m_lists{sourceOf<MailLists>(), outletOf<MailLists>()}
    , m_persistence(std::make_unique<Persistence>(root))
    , m_saving{outletOf<SaveScheduler>()}
    , m_unsubscriber{{m_messages, [this](const QString &id) { return account(id); }}, outletOf<Unsubscriber>()}
{
    // Queued, so a write failure reaches the save scheduler through the store's event loop rather
    // than inside the failing write.
    connect(
        m_persistence.get(), &Persistence::writeFailed, this,
        [this](const QString &path, const QString &error, int failures) { m_saving.writeFailed(path, error, failures); },
        Qt::QueuedConnection);
    // Runs last, once every component and the failure connection exist.
    load();
}

MailStore::~MailStore() = default;

// ---- observation ------------------------------------------------------------------------------

QList<MailStore::Property> MailStore::watchInputs()
{
    return {Property::messages,  Property::settings,         Property::accounts, Property::folders,
            Property::workspaces, Property::workspaceID,     Property::focusedAccountID, Property::vips,
            Property::vipFilter, Property::smartFolders,     Property::labels};
}

// ---- setters with reactions -------------------------------------------------------------------

void MailStore::setSettings(AppSettings value)
{
    // The revisions move on every call, even when the value is unchanged; only a real change is
    // announced and saved.
    const bool differs = assigned(m_settings, std::move(value));
    if (differs)
        announce(Property::settings);
    ++m_dataRev;
    ++m_tabInputsRev;
    if (differs)
        scheduleSave();
    // Sender photos are switched only when their state differs from the setting.
    if (SenderPhotos::shared().enabled() != m_settings.showSenderPhotos)
        SenderPhotos::shared().setEnabled(m_settings.showSenderPhotos);
}

void MailStore::changeSettings(const std::function<void(AppSettings &)> &change)
{
    // The edited copy goes through setSettings, so it is announced and saved like any other
    // assignment.
    AppSettings next = m_settings;
    change(next);
    setSettings(std::move(next));
}

void MailStore::setMessages(MessageTable value)
{
    if (assigned(m_messages, std::move(value)))
        announce(Property::messages);
    // Replacing the whole table drops the caches tied to it: the contact book and the held-UID
    // cache are cleared and rebuilt when next read, and the lists are told about the new table.
    m_saving.noteWholeTable();
    m_contactBook.forget();
    m_heldUIDs.reset();
    ++m_keysRev;
    ++m_tabInputsRev;
    ++m_messagesRev;
    ++m_dataRev;
    m_lists.tableReplaced();
}

// Out of line: inlined into a caller that passes nothing, g++ 12 takes the copy of the empty optional for a
// read of uninitialised memory.
void MailStore::setWorkspaceID(std::optional<QString> value)
{
    m_scope.setWorkspaceID(std::move(value));
}

template <>
UserCollections::Outlet MailStore::outletOf<UserCollections>()
{
    using Field = UserCollections::Field;
    static constexpr FieldProperties<Field> properties{{
        {Field::labels, Property::labels},
        {Field::smartFolders, Property::smartFolders},
        {Field::workspaces, Property::workspaces},
        {Field::vips, Property::vips},
        {Field::templates, Property::templates},
        {Field::signatures, Property::signatures},
        {Field::notes, Property::notes},
        {Field::knownSenders, Property::knownSenders},
    }};
    // The table must list its fields in the order of Field, and the check runs at compile time, so
    // a new Field needs a row in its own place.
    static_assert(inFieldOrder(properties));
    // Announce a changed field, bump m_dataRev, and bump m_lookupsRev.
    return {[this](Field field) { announce(propertyOf(properties, field)); },
            [this] { ++m_dataRev; },
            [this] { ++m_lookupsRev; }};
}

template <>
AssistantResults::Outlet MailStore::outletOf<AssistantResults>()
{
    using Field = AssistantResults::Field;
    static constexpr FieldProperties<Field> properties{{
        {Field::translations, Property::translations},
        {Field::summaries, Property::summaries},
    }};
    static_assert(inFieldOrder(properties));
    return {[this](Field field) { announce(propertyOf(properties, field)); }};
}

// ---- in-place changes -------------------------------------------------------------------------

void MailStore::setBody(const QString &id, const MessageBody &body)
{
    m_messageBodies.put(id, body);
}

// ---- loading ----------------------------------------------------------------------------------

void MailStore::load()
{
    // A message queued after the state file was last written (or before there was one) is in a file
    // of its own.
    QList<OutgoingMessage> outgoing;
    // Adds each separately kept outgoing message whose id is not already listed, so the state
    // file's copy wins, then sweeps the staged copies and restores the outbox. Both branches call
    // it, so the outbox is restored with or without a state file.
    const auto takeKept = [&] {
        for (OutgoingMessage &kept : m_persistence->keptOutgoing()) {
            if (std::none_of(outgoing.cbegin(), outgoing.cend(), [&](const OutgoingMessage &each) { return each.id == kept.id; }))
                outgoing.append(std::move(kept));
        }
        // Copies left behind by messages that went or were given up when the program last stopped.
        StagedCopies::sweep(outgoing, m_persistence->root());
        m_outbox.restore(std::move(outgoing));
    };
    if (std::optional<SavedState> state = m_persistence->loadState()) {
        setSettings(state->settings);
        // A sealed store restores no accounts, so none of their messages are read below.
        setAccounts(m_reach == StoreReach::sealed ? QList<Account>() : state->accounts);
        setLabels(state->labels);
        m_collections.setSmartFolders(state->smartFolders);
        setWorkspaces(state->workspaces);
        m_collections.setVips(state->vips);
        m_collections.setTemplates(state->templates);
        m_collections.setSignatures(state->signatures);
        m_collections.setNotes(state->notes);
        m_activityLog.set(state->activity);
        // Set before takeKept, which reads outgoing by reference.
        outgoing = state->outgoing;
        takeKept();
        m_collections.setKnownSenders(QSet<QString>(state->knownSenders.cbegin(), state->knownSenders.cend()));
        m_windowState.setCollapsedSections(
            QSet<QString>(state->collapsedSections.cbegin(), state->collapsedSections.cend()));
        m_localState.setEntries(state->localMeta.value_or(QMap<QString, LocalMeta>()));
        m_engineRoster.restorePending(state->pendingActions.value_or(QList<PendingAction>()));

        AppSettings migrated = m_settings;
        const bool moved = SettingsMigration::moveOldCustomAddress(migrated);
        setSettings(std::move(migrated));
        // The keyring move starts only when an old address was moved; its result is ignored.
        if (moved)
            QCoro::connect(AIKeyring::shared().moveOldKeyToCustom(), this, [] {});
        // Runs on every load, not only once: smart inbox is switched back on, and "zh" becomes
        // "zh-Hans".
        changeSettings([](AppSettings &settings) {
            settings.smartInbox = true;
            if (settings.translateTo == u"zh")
                settings.translateTo = u"zh-Hans"_qs;
        });
    } else {
        // First start without a state file: two starter templates, the sample signature and its id
        // as the default signature.
        m_collections.setTemplates({
            starterTemplate(u"Thanks, I'll get back to you"_qs, QString(),
                            u"Thanks for your message. I'll look at it today and get back to you by tomorrow."_qs),
            starterTemplate(u"Meeting times"_qs, u"Times for a call"_qs,
                            u"Here are a few times that work for me this week:\n\n\u2022 Tuesday 10:00\n\u2022 "
                            "Wednesday 14:30\n\u2022 Thursday 16:00\n\nPick whichever suits you best."_qs),
        });
        m_collections.setSignatures({DemoData::sampleSignature()});
        changeSettings([](AppSettings &settings) { settings.defaultSignatureID = u"sig-default"_qs; });
        takeKept();
    }

    // Each account's summaries are decoded on a worker of their own; the table takes them in one go.
    QList<QString> real;
    for (const Account &account : accounts()) {
        if (!account.isDemo)
            real.append(account.id);
    }
    // Blocks until every account is decoded; the results come in the order of real, so decoded[i]
    // belongs to real[i].
    const QList<QList<MessageSummary>> decoded = QtConcurrent::blockingMapped<QList<QList<MessageSummary>>>(
        &waitedPool(), real, [this](const QString &accountID) { return m_persistence->loadMessages(accountID); });
    // Room for every account at once: one account after another, the table would be rebuilt for each.
    qsizetype total = m_messages.size();
    for (const QList<MessageSummary> &each : decoded)
        total += each.size();
    m_messages.reserve(total);
    for (qsizetype i = 0; i < real.size(); ++i) {
        // Each account's folder list is set before its messages are inserted.
        m_directory.setFolderList(real[i], m_persistence->loadFolders(real[i]));
        insertMessages(decoded[i]);
    }

    if (DemoMailbox::showsAtLoad(accounts(), m_settings.demoMode))
        installDemo();

    // Runs after the demo may have been installed, so it sees the final account list.
    replaceSampleSignature();
    m_upkeep.recheckCodes();
    // Topics, tabs, the id order and the list shown are worked out on the pool, and taken over when they are
    // done or first read: the list card shows the first rows of the list meanwhile.
    m_lists.startWarmUp();
    m_upkeep.rebuildCodes();
}

// Reads one account's files on the calling thread, then starts the lists warming up again.
void MailStore::loadAccountFiles(const QString &accountID)
{
    m_directory.setFolderList(accountID, m_persistence->loadFolders(accountID));
    insertMessages(m_persistence->loadMessages(accountID));
    m_lists.startWarmUp();
}

// ---- saving -----------------------------------------------------------------------------------

SavedState MailStore::savedState() const
{
    SavedState state;
    state.settings = m_settings;
    for (const Account &account : accounts()) {
        if (!account.isDemo)
            state.accounts.append(account);
    }
    state.labels = m_collections.labels();
    state.smartFolders = m_collections.smartFolders();
    for (Workspace workspace : m_collections.workspaces()) {
        // Demo accounts are left out of the saved workspaces. A workspace left with no accounts is
        // dropped only when real accounts are saved; with none, it is kept with an empty list.
        workspace.accountIDs.removeIf([](const QString &id) { return id.startsWith(u"demo-"); });
        if (workspace.accountIDs.isEmpty() && !state.accounts.isEmpty())
            continue;
        state.workspaces.append(std::move(workspace));
    }
    state.vips = m_collections.vips();
    state.templates = m_collections.templates();
    state.signatures = m_collections.signatures();
    state.notes = m_collections.notes();
    state.activity = m_activityLog.saved();
    state.outgoing = m_outbox.outgoing();
    for (const QString &sender : m_collections.knownSenders()) {
        // The cap applies in the set's iteration order, which QSet does not define, so which
        // senders are kept past 5000 is arbitrary.
        if (state.knownSenders.size() == maxKnownSenders)
            break;
        state.knownSenders.append(sender);
    }
    const QSet<QString> &collapsed = m_windowState.collapsedSections();
    state.collapsedSections = QList<QString>(collapsed.cbegin(), collapsed.cend());
    state.localMeta = m_localState.entries();
    // Left unset when nothing is pending.
    if (!m_engineRoster.pending().isEmpty())
        state.pendingActions = m_engineRoster.pending();
    return state;
}

void MailStore::saveNow()
{
    // The scheduler's begin step runs even for a sealed store, which then writes nothing.
    const SaveScheduler::Unsaved unsaved = m_saving.begin();
    if (m_reach == StoreReach::sealed)
        return;
    const SavedState state = savedState();
    m_persistence->saveState(state);
    QList<QString> real;
    QList<std::pair<QString, QList<Folder>>> lists;
    for (const Account &account : accounts()) {
        if (account.isDemo)
            continue;
        lists.append({account.id, folders().value(account.id)});
        real.append(account.id);
    }
    // Messages are written only for the real accounts that unsaved.among keeps out of the list
    // passed to it.
    m_persistence->saveAccounts(m_messages, unsaved.among(std::move(real)), lists);
}

template <>
SaveScheduler::Outlet MailStore::outletOf<SaveScheduler>()
{
    // The scheduler's clock, its save action and its error report, which lands in the activity log
    // as an error.
    return {[] { return QDeadlineTimer::current().deadline(); }, [this] { saveNow(); },
            [this](const QString &title, const QString &detail) {
                m_activityLog.log(ActivityItem::Kind::error, title, detail);
            }};
}

// ---- activity and toasts ----------------------------------------------------------------------

void MailStore::showToast(const QString &message, const std::optional<QString> &icon,
                          const std::optional<QString> &actionTitle, double seconds, std::function<void()> action)
{
    m_toastSlot.show(message, icon, actionTitle, seconds, std::move(action));
}

template <>
ActivityLog::Outlet MailStore::outletOf<ActivityLog>()
{
    return {[this] { announce(Property::activity); }, [this] { scheduleSave(); }};
}

template <>
ToastSlot::Outlet MailStore::outletOf<ToastSlot>()
{
    return [this] { announce(Property::toast); };
}

// ---- look-ups ---------------------------------------------------------------------------------

QHash<quint32, QString> MailStore::heldUIDs(const QString &accountID, const QString &rawPath) const
{
    // Built on first read as (account, folder) → UID → message id, skipping placeholders; an
    // unknown folder gives an empty hash.
    if (!m_heldUIDs) {
        m_heldUIDs.emplace();
        for (const MessageSummary &message : m_messages)
            if (message.uid != 0)
                (*m_heldUIDs)[{message.accountID, message.folderRawPath}].insert(message.uid, message.id);
    }
    return m_heldUIDs->value({accountID, rawPath});
}

void MailStore::noteHeldUID(const MessageSummary &message, bool held)
{
    // Nothing to do until the cache exists (it will be built from the table) or for a placeholder.
    if (!m_heldUIDs || message.uid == 0)
        return;
    const std::pair<QString, QString> folder{message.accountID, message.folderRawPath};
    if (held) {
        (*m_heldUIDs)[folder].insert(message.uid, message.id);
        return;
    }
    const auto entries = m_heldUIDs->find(folder);
    if (entries == m_heldUIDs->end())
        return;
    const auto entry = entries->constFind(message.uid);
    // An entry is removed only when it still maps to this message's id: if UID 9 is held by id x,
    // removing message y with UID 9 leaves x in place. A folder left empty is erased.
    if (entry != entries->cend() && *entry == message.id)
        entries->erase(entry);
    if (entries->isEmpty())
        m_heldUIDs->erase(entries);
}

FolderRole MailStore::role(const MessageSummary &message) const
{
    return m_membership.role(message);
}

const MessageBody *MailStore::body(const QString &id) const
{
    return m_messageBodies.find(id);
}

quint64 MailStore::bodyRevision(const QString &id) const
{
    return m_messageBodies.revision(id);
}

std::optional<MessageBody> MailStore::loadBody(const QString &id) const
{
    return m_messageBodies.stored(id);
}
