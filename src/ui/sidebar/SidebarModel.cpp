/*
 * Backs the sidebar and the collapsed rail with row lists built from the store, and turns the
 * sidebar's commands into store writes. The constructor subscribes to the store's change notices.
 * Sync and account changes refresh the status line, a settings change signals, and most other
 * properties rebuild both row lists. Commands find their row by key, copy what they need and write
 * the store, usually scheduling a save. Local view state (rail mode, the new-label row, sign-ins
 * in progress) rebuilds the rows at once. The sync line also refreshes on a clock timer that each
 * refresh arms again.
 */
#include "SidebarModel.h"

#include "ErrorDescription.h"
#include "LabelColors.h"
#include "OAuthError.h"
#include "Palette.h"
#include "MailStore.h"
#include "RailTiles.h"
#include "ServiceStatus.h"
#include "SidebarDrop.h"
#include "SidebarText.h"
#include "SyncLine.h"

#include <QPointer>

#include <algorithm>
#include <functional>

SidebarModel::SidebarModel(MailStore &store, bool withRail, std::shared_ptr<StoreClock> clock, QObject *parent)
    : QObject(parent), m_store(store), m_clock(std::move(clock)), m_state{withRail, false}, m_photos(store)
{
    using P = MailStore::Property;
    connect(&m_store, &MailStore::changed, this, [this](MailStore::Property property) {
        switch (property) {
        // A new update time changes only the status line, so it returns without a rebuild.
        case P::lastUpdated:
            refreshStatus();
            return;
        case P::syncState: // also the sign-in rows' tooltips
        // Sync state and accounts break rather than return, so they refresh the status and then
        // rebuild as well.
        case P::accounts:
            refreshStatus();
            break;
        // Settings emit their signal and then fall out of the switch to rebuild.
        case P::settings:
            emit settingsChanged();
            break;
        case P::messages:
            // The counts of a whole table the store still works out would keep the window waiting; the end of
            // the work is announced as another change of the messages.
            if (m_store.mailLists().warmingUp())
                return;
            break;
        case P::folders:
        case P::labels:
        case P::smartFolders:
        case P::workspaces:
        case P::outgoing:
        case P::accountsNeedingSignIn:
        case P::rail:
        case P::selection:
        case P::workspaceID:
        case P::focusedAccountID:
        case P::searchText:
        case P::collapsedSections:
        case P::expandedAccounts:
        case P::localMetaStore:
        case P::vips:
        case P::signInCodes:
            break;
        // A property not listed returns without rebuilding.
        default:
            return;
        }
        rebuild();
    });
    // Rows and status exist before the first binding reads them.
    rebuild();
    refreshStatus();
}

void SidebarModel::setWithRail(bool withRail)
{
    if (m_state.withRail == withRail)
        return;
    m_state.withRail = withRail;
    rebuild();
}

void SidebarModel::rebuild()
{
    // Both lists are rebuilt together from the same store and state, so a key looked up in either
    // is current.
    m_rows.setRows(SidebarRows::build(m_store, m_state));
    m_railTiles.setRows(RailTiles::build(m_store));
    emit rowsChanged();
}

const SidebarRowData *SidebarModel::find(const QString &key) const
{
    // Sidebar rows are searched first, then the rail tiles; a key found in neither gives null.
    const SidebarRowData *row = m_rows.row(key);
    return row ? row : m_railTiles.row(key);
}

QColor SidebarModel::statusColor() const
{
    return SyncLine::statusColor(m_store);
}

QVariantList SidebarModel::serviceStatus() const
{
    QVariantList rows;
    for (const ServiceStatus::Line &line : ServiceStatus::lines(m_store)) {
        rows.append(QVariantMap{{u"name"_qs, line.name},
                                {u"provider"_qs, line.provider},
                                {u"text"_qs, line.text},
                                {u"dot"_qs, line.dot}});
    }
    return rows;
}

void SidebarModel::checkAllAccounts()
{
    m_store.checkMail(false);
}

QColor SidebarModel::accent() const
{
    const AppSettings &settings = m_store.settings();
    // Custom colours use the low 24 bits of the stored accent; otherwise the accent is the fixed
    // blue 0, 122, 255.
    return settings.customColours ? colorFromHex(settings.accentHex & 0xFFFFFF) : QColor(0, 122, 255);
}

QStringList SidebarModel::labelColorNames()
{
    QStringList names;
    // One name per preset, in LabelColors::all order. A preset with no name gives an empty string,
    // so the indices still match `recolor`'s preset numbers.
    for (std::uint32_t color : LabelColors::all)
        names.append(SidebarText::labelColorName(color).value_or(QString()));
    return names;
}

void SidebarModel::refreshStatus()
{
    // The line is read at the clock's current time, and then the timer is armed again.
    const QString line = SyncLine::line(m_store, m_clock->now());
    m_syncLine = line;
    emit statusChanged();
    armRefresh();
}

void SidebarModel::armRefresh()
{
    // The callback calls refreshStatus, which arms the next timer, so the line keeps updating
    // without any store change.
    m_refresh = m_clock->after(syncLineRefresh, [this] { refreshStatus(); });
}

void SidebarModel::open(const QString &key)
{
    // `find` also searches the rail tiles, so a rail tile opens its mailbox the same way. Rows
    // without a selection, such as tools, dividers and actions, do nothing.
    const SidebarRowData *row = find(key);
    if (!row || !row->selection)
        return;
    // Copied before writing the store, because setRail and setSelection are rebuild triggers that
    // replace the rows `row` points into.
    const MailboxSelection selection = *row->selection;
    if (m_store.rail() != RailSection::mail)
        m_store.setRail(RailSection::mail);
    // The search is emptied before the selection changes, so the new mailbox opens unfiltered.
    m_store.setSearchText(QString());
    m_store.setSelection(selection);
}

void SidebarModel::openTool(const QString &key)
{
    const SidebarRowData *row = find(key);
    // The rail is set only when the tool differs, so reopening the current tool sends no change
    // notice.
    if (row && row->tool && m_store.rail() != *row->tool)
        m_store.setRail(*row->tool);
}

void SidebarModel::toggleSection(const QString &section)
{
    QSet<QString> collapsed = m_store.windowState().collapsedSections();
    // QSet::remove reports whether the section was there, so one call tests and clears it; an
    // absent section is added, which collapses it.
    if (!collapsed.remove(section))
        collapsed.insert(section);
    m_store.windowState().setCollapsedSections(std::move(collapsed));
    m_store.scheduleSave();
}

void SidebarModel::toggleChevron(const QString &key)
{
    // Only sidebar rows carry chevrons, so the rail tiles are not searched.
    const SidebarRowData *row = m_rows.row(key);
    if (!row || row->chevron == SidebarRowData::Chevron::none)
        return;
    // A section chevron toggles the section. Otherwise the chevron belongs to an account row and
    // toggles that account's expansion.
    if (!row->section.isEmpty()) {
        toggleSection(row->section);
        return;
    }
    QSet<QString> expanded = m_store.windowState().expandedAccounts();
    if (!expanded.remove(row->accountID))
        expanded.insert(row->accountID);
    m_store.windowState().setExpandedAccounts(std::move(expanded));
}

int SidebarModel::drop(const QString &key, const QStringList &texts)
{
    const SidebarRowData *row = m_rows.row(key);
    if (!row || row->kind != SidebarRowData::Kind::mailbox)
        return 0;
    // Copied because the drop's store writes can rebuild the rows and free the one found.
    const SidebarRowData target = *row;
    return int(SidebarDrop::apply(m_store, target, texts));
}

void SidebarModel::command(const QString &command)
{
    // An unknown command is ignored.
    if (command == u"addAccount") {
        m_store.windowState().setShowAddAccount(true);
    } else if (command == u"newLabel") {
        // A collapsed labels section is opened first, so the new-label row is visible.
        if (m_store.windowState().collapsedSections().contains(SidebarRows::labels.toString()))
            toggleSection(SidebarRows::labels.toString());
        setNewLabel(true);
    } else if (command == u"newSmartFolder") {
        // The same for smart folders, whose new folder opens in the editor sheet.
        if (m_store.windowState().collapsedSections().contains(SidebarRows::smart.toString()))
            toggleSection(SidebarRows::smart.toString());
        openEditor(SmartFolderEditorModel::fresh());
    }
}

void SidebarModel::editSmartFolder(const QString &key)
{
    const SidebarRowData *row = m_rows.row(key);
    if (!row || !row->selection || row->selection->kind() != MailboxSelection::Case::smart)
        return;
    // The folder is looked up by id in the store, so the editor works on the stored folder. An id
    // no longer stored opens nothing.
    const QString id = row->selection->id();
    for (const SmartFolder &folder : m_store.smartFolders()) {
        if (folder.id == id) {
            openEditor(folder);
            return;
        }
    }
}

void SidebarModel::openEditor(SmartFolder folder)
{
    // An open editor is handed to deleteLater rather than destroyed, for the same reason as in
    // closeEditor.
    if (m_editor)
        m_editor.release()->deleteLater();
    m_editor = std::make_unique<SmartFolderEditorModel>(m_store, std::move(folder));
    emit editorChanged();
}

void SidebarModel::closeEditor()
{
    if (!m_editor)
        return;
    // The sheet's views still hold the copy until this turn of the event loop ends.
    m_editor.release()->deleteLater();
    emit editorChanged();
}

void SidebarModel::setNewLabel(bool open)
{
    if (m_state.newLabel == open)
        return;
    m_state.newLabel = open;
    rebuild();
}

void SidebarModel::commitNewLabel(const QString &text)
{
    // A blank name is refused.
    const QString name = SidebarText::trimBlanks(text);
    const QList<MailLabel> &labels = m_store.labels();
    // Names are compared after toLower, so "Work" is refused when "work" exists. Either way the
    // new-label row closes.
    const bool exists = std::any_of(labels.cbegin(), labels.cend(),
                                    [&](const MailLabel &label) { return label.name.toLower() == name.toLower(); });
    if (!name.isEmpty() && !exists) {
        QList<MailLabel> next = labels;
        MailLabel label;
        label.name = name;
        // The colour is picked from the number of labels before the new one is appended.
        label.colorHex = LabelColors::forNewLabel(size_t(labels.size()));
        next.append(label);
        m_store.setLabels(std::move(next));
        m_store.scheduleSave();
    }
    setNewLabel(false);
}

void SidebarModel::cancelNewLabel()
{
    setNewLabel(false);
}

void SidebarModel::hideBox(const QString &key)
{
    const SidebarRowData *row = m_rows.row(key);
    // Only rows of smart boxes can be hidden.
    if (!row || !row->selection || !row->selection->smartBox())
        return;
    const MailboxSelection selection = *row->selection;
    const SmartBox box = *selection.smartBox();
    m_store.changeSettings([box](AppSettings &settings) {
        // A box is added only when absent, which keeps the hidden list free of duplicates.
        if (!settings.hiddenSmartBoxes.contains(box))
            settings.hiddenSmartBoxes.append(box);
    });
    // If the hidden box was on screen, the view falls back to All Inboxes.
    if (m_store.selection() == selection)
        m_store.setSelection(MailboxSelection::allInboxes());
}

void SidebarModel::recolor(const QString &key, int preset)
{
    const SidebarRowData *row = m_rows.row(key);
    // `preset` indexes LabelColors::all; a value outside 0 to size−1, or a row without a label,
    // changes nothing.
    if (!row || !row->dropLabel || preset < 0 || preset >= int(LabelColors::all.size()))
        return;
    const QString id = *row->dropLabel;
    QList<MailLabel> labels = m_store.labels();
    const auto found = std::find_if(labels.begin(), labels.end(), [&](const MailLabel &label) { return label.id == id; });
    if (found == labels.end())
        return;
    found->colorHex = LabelColors::all[size_t(preset)];
    m_store.setLabels(std::move(labels));
    m_store.scheduleSave();
}

void SidebarModel::deleteItem(const QString &key)
{
    const SidebarRowData *row = m_rows.row(key);
    if (!row || !row->selection)
        return;
    // Copied because the store writes below can rebuild the rows and free `row`.
    const MailboxSelection selection = *row->selection;
    const QString id = selection.id();
    if (selection.kind() == MailboxSelection::Case::label) {
        QList<MailLabel> labels = m_store.labels();
        labels.removeIf([&](const MailLabel &label) { return label.id == id; });
        m_store.setLabels(std::move(labels));
        // The label's id is also taken out of each local meta entry, which are written back only
        // when one of them changed.
        QMap<QString, LocalMeta> metas = m_store.localState().entries();
        bool metaChanged = false;
        for (LocalMeta &meta : metas) {
            if (meta.labels.removeAll(id) > 0)
                metaChanged = true;
        }
        if (metaChanged)
            m_store.localState().setEntries(std::move(metas));
        // Messages carrying the label are collected first and written afterwards, so the store's
        // message list is not changed while it is being read.
        QList<MessageSummary> carrying;
        for (const MessageSummary &message : m_store.messages()) {
            if (message.labelIDs.contains(id))
                carrying.append(message);
        }
        for (MessageSummary &message : carrying) {
            message.labelIDs.removeAll(id);
            m_store.setMessage(message);
        }
    } else if (selection.kind() == MailboxSelection::Case::smart) {
        QList<SmartFolder> folders = m_store.smartFolders();
        folders.removeIf([&](const SmartFolder &folder) { return folder.id == id; });
        m_store.userCollections().setSmartFolders(std::move(folders));
    } else {
        return;
    }
    // Deleting the mailbox on screen moves the view to All Inboxes.
    if (m_store.selection() == selection)
        m_store.setSelection(MailboxSelection::allInboxes());
    m_store.scheduleSave();
}

void SidebarModel::showAllAccounts()
{
    m_store.focusAccount(std::nullopt);
}

void SidebarModel::toggleAssistant()
{
    // Reads the store's showAssistant flag and writes its opposite through the window state.
    m_store.windowState().setShowAssistant(!m_store.showAssistant());
}

void SidebarModel::newMessage()
{
    m_store.compose(ComposeRequest::Kind::new_, std::nullopt);
}

void SidebarModel::newMessageWith(const QList<QUrl> &attachments)
{
    m_store.compose(ComposeRequest::Kind::new_, std::nullopt, {}, {}, {}, attachments);
}

void SidebarModel::collapseSidebar()
{
    m_store.windowColumns().hideSidebar();
}

void SidebarModel::expandSidebar()
{
    m_store.windowColumns().showSidebar();
}

void SidebarModel::toggleActivity()
{
    m_store.windowState().setShowActivity(!m_store.windowState().showActivity());
}

QString SidebarModel::appearanceChoice(bool systemDark) const
{
    const AppSettings &settings = m_store.settings();
    if (settings.customColours)
        return u"custom"_qs;
    // System mode reports the system's current look, so the picker shows light or dark, never
    // system. Custom colours come before both.
    if (settings.appearance == AppearanceMode::system)
        return systemDark ? u"dark"_qs : u"light"_qs;
    return settings.appearance == AppearanceMode::dark ? u"dark"_qs : u"light"_qs;
}

void SidebarModel::chooseAppearance(const QString &choice)
{
    if (choice == u"custom") {
        // Custom works as a toggle: choosing it again turns it off. Light and dark always switch
        // custom off.
        m_store.changeSettings([](AppSettings &settings) { settings.customColours = !settings.customColours; });
        return;
    }
    // Any other string is ignored.
    if (choice != u"light" && choice != u"dark")
        return;
    const AppearanceMode mode = choice == u"dark" ? AppearanceMode::dark : AppearanceMode::light;
    m_store.changeSettings([mode](AppSettings &settings) {
        settings.customColours = false;
        settings.appearance = mode;
    });
}

namespace {

// Renews the account's sign-in; failures other than a cancelled browser become toasts, and `done`
// runs at the end whatever happened. The store is held weakly: the frame may outlive it.
QCoro::Task<void> renewSignIn(QPointer<MailStore> store, QString accountID, std::function<void()> done)
{
    // The notice and the failure are kept and reported after the await, so the store is checked
    // once, at the end.
    std::optional<QString> notice;
    std::exception_ptr failure;
    try {
        notice = co_await store->accountDirectory().signInAgain(accountID);
    } catch (const OAuthError &error) {
        // A cancelled browser is not treated as a failure and shows nothing.
        if (error.kind != OAuthError::Kind::cancelled)
            failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    // The store may be gone by the time the sign-in ends; no toast is shown then, but `done` still
    // runs.
    if (store) {
        // The notice (sending not verified) replaces the store's own success toast.
        if (notice)
            store->showToast(*notice, u"alert-circle"_qs, std::nullopt, 6);
        else if (failure)
            store->showToast(ErrorDescription::of(failure), u"alert-circle"_qs, std::nullopt, 6);
    }
    done();
}

} // namespace

void SidebarModel::signIn(const QString &key)
{
    const SidebarRowData *row = m_rows.row(key);
    if (!row || row->kind != SidebarRowData::Kind::signIn)
        return;
    const Account *account = m_store.account(row->accountID);
    if (!account)
        return;
    // Accounts not on OAuth2 ask the view for a password instead.
    if (account->auth != AuthKind::oauth2) {
        emit passwordRequested(account->id);
        return;
    }
    // A sign-in already running for this account is not started a second time.
    if (m_state.signingIn.contains(account->id))
        return;
    // The id is copied before setSigningIn rebuilds the rows.
    const QString id = account->id;
    setSigningIn(id, true);
    // The task is not awaited. Its callback holds the model weakly and clears the running mark
    // only if the model still exists.
    renewSignIn(QPointer<MailStore>(&m_store), id, [model = QPointer<SidebarModel>(this), id] {
        if (model)
            model->setSigningIn(id, false);
    });
}

void SidebarModel::setSigningIn(const QString &accountID, bool running)
{
    if (running)
        m_state.signingIn.insert(accountID);
    else
        m_state.signingIn.remove(accountID);
    // Rebuilds so the sign-in row reflects whether a sign-in is running.
    rebuild();
}


