/*
 * Turns the store's accounts, mailboxes, labels, smart folders and tools, plus the view's own
 * state, into the sidebar's flat row list, made anew on each call. build runs the section helpers
 * in display order. Each helper appends through push, which gives a row the gap left by the row
 * before it, its selected flag, and a taller height when it has a subtitle. head sets the section
 * spacing first, and a collapsed section adds only its head. Keys join a kind prefix with the
 * item's id, so the row model can diff one build against the next.
 */
#include "SidebarRows.h"

#include "AccountNames.h"
#include "Kit.h"
#include "MailStore.h"
#include "SidebarFolders.h"
#include "SidebarText.h"
#include "SmartBoxInfo.h"

namespace {

using Row = SidebarRowData;

// Between rows of a stack; above a section head; the everyday part's blank line; below the focused card.
constexpr double rowSpacing = 2;
constexpr double sectionSpacing = 18;
constexpr double everydayBreak = 8;
constexpr double belowFocusedCard = 6;

QString accountEmail(const Account &account)
{
    return account.address().email;
}

} // namespace

// The calls run in the sidebar's top-to-bottom order. When the rail is shown, no Tools section is
// built.
QList<SidebarRowData> SidebarRows::build(const MailStore &store, ViewState state)
{
    SidebarRows rows(store, state);
    rows.everyday();
    rows.accountsSection();
    rows.smartBoxes();
    rows.labelsSection();
    rows.smartFolders();
    if (!state.withRail)
        rows.toolsSection();
    return std::move(rows.m_rows);
}

// Tool rows follow the rail alone. Mailbox rows match only on the mail rail, with an equal
// selection and no search running, so a search clears the highlight. An account row and its own
// Inbox folder row share one selection, so both are marked together.
bool SidebarRows::selected(const MailStore &store, const SidebarRowData &row)
{
    if (row.tool)
        return store.rail() == *row.tool;
    return row.selection && store.rail() == RailSection::mail && store.selection() == *row.selection
        && !store.navigation().searchActive();
}

bool SidebarRows::collapsed(QStringView section) const
{
    return m_store.windowState().collapsedSections().contains(section.toString());
}

// The gap comes from whatever the previous push or head left: 0 right after a head, otherwise
// rowSpacing. Example: a head pushed with 18 gives its first row 0 and the second row 2. Any row
// with a subtitle is forced to 42, overriding the caller's height.
void SidebarRows::push(SidebarRowData row)
{
    row.gapAbove = m_nextGap;
    m_nextGap = row.kind == Row::Kind::head ? 0 : rowSpacing;
    row.selected = selected(m_store, row);
    if (!row.subtitle.isEmpty())
        row.height = 42;
    m_rows.append(std::move(row));
}

void SidebarRows::mailbox(SidebarRowData row)
{
    row.kind = Row::Kind::mailbox;
    push(std::move(row));
}

// The given gap applies to this head only; pushing the head then leaves 0 for the row below it.
void SidebarRows::head(const QString &title, QStringView section, double gap, Row::Command add)
{
    m_nextGap = gap;
    Row row;
    row.kind = Row::Kind::head;
    row.key = u"head:"_qs + section.toString();
    row.title = title;
    row.section = section.toString();
    row.collapsible = true;
    row.collapsed = collapsed(section);
    row.command = add;
    row.height = 26;
    push(std::move(row));
}

void SidebarRows::everyday()
{
    // The focused account's card appears only with the rail. Without a card, the first row is
    // titled All Inboxes rather than Inbox.
    const Account *focused = m_state.withRail ? m_store.membership().focusedAccount() : nullptr;
    if (focused) {
        Row card;
        card.kind = Row::Kind::focusedHeader;
        card.key = u"focused:"_qs + focused->id;
        card.accountID = focused->id;
        card.title = shortName(*focused, m_store.accounts());
        // An account with no email address shows its provider's title instead.
        card.subtitle = accountEmail(*focused).isEmpty() ? title(focused->provider) : accountEmail(*focused);
        card.tint = SidebarText::accountTint(focused->colorIndex);
        card.provider = rawValue(focused->provider);
        card.icon = tileInitials(*focused, m_store.sidebarAccounts());
        push(std::move(card));
        // This must come after push, because push gives any subtitled row a height of 42.
        m_rows.last().height = 46;
        // Replaces the 2 that push left, so the next row sits 6 below the card.
        m_nextGap = belowFocusedCard;
    }
    // Builds a row for a selection that spans accounts. Only rows built with counted set get the
    // store's unread count.
    const auto unified = [&](const QString &key, const QString &title, const QString &icon,
                             const MailboxSelection &selection, bool counted) {
        Row row;
        row.key = key;
        row.title = title;
        row.icon = icon;
        row.selection = selection;
        if (counted)
            row.count = m_store.unreadCount(selection);
        return row;
    };

    // Accounts nest under All Inboxes only without the rail and when the setting asks for it. All
    // Inboxes then gets a bold title and a chevron tied to the inboxAccounts section: down while
    // collapsed, up while open.
    const bool nested = !m_state.withRail && m_store.settings().sidebarAccounts == SidebarAccountsStyle::underAllInboxes;
    Row inbox = unified(u"allInboxes"_qs, focused ? u"Inbox"_qs : u"All Inboxes"_qs, u"archive-02"_qs,
                        MailboxSelection::allInboxes(), true);
    if (nested) {
        inbox.strongTitle = true;
        inbox.chevron = collapsed(inboxAccounts) ? Row::Chevron::down : Row::Chevron::up;
        inbox.section = inboxAccounts.toString();
    }
    mailbox(std::move(inbox));
    if (nested && !collapsed(inboxAccounts))
        accountRows(1);

    mailbox(unified(u"needsReply"_qs, u"Needs Reply"_qs, u"mail-reply-01"_qs, MailboxSelection::needsReply(), true));
    mailbox(unified(u"starred"_qs, u"Starred"_qs, u"star"_qs, MailboxSelection::starred(), true));
    mailbox(unified(u"vips"_qs, u"VIPs"_qs, u"crown"_qs, MailboxSelection::vips(), false));
    // Snoozed appears only when the count is at least 1. It shows that count even though the
    // lambda is told not to count.
    if (const int snoozed = m_store.unreadCount(MailboxSelection::snoozed()); snoozed >= 1) {
        Row row = unified(u"snoozed"_qs, u"Snoozed"_qs, u"alarm-clock"_qs, MailboxSelection::snoozed(), false);
        row.count = snoozed;
        mailbox(std::move(row));
    }
    // Scheduled appears only while messages are scheduled. Its count is how many there are, not an
    // unread count.
    if (const QList<OutgoingMessage> scheduled = m_store.mailboxTitles().scheduledMessages(); !scheduled.isEmpty()) {
        Row row = unified(u"scheduled"_qs, m_store.mailboxTitles().scheduledTitle(), u"time-schedule"_qs,
                          MailboxSelection::scheduled(), false);
        row.count = scheduled.size();
        mailbox(std::move(row));
    }
    // The spacer takes everydayBreak as its height. Because a spacer is not a head, the row after
    // it still gets a gap of 2.
    Row blank;
    blank.kind = Row::Kind::spacer;
    blank.key = u"everydayBreak"_qs;
    blank.height = everydayBreak;
    push(std::move(blank));
    mailbox(unified(u"allDrafts"_qs, u"Drafts"_qs, u"mail-edit-01"_qs, MailboxSelection::allDrafts(), true));
    mailbox(unified(u"allSent"_qs, u"Sent"_qs, u"sent"_qs, MailboxSelection::allSent(), false));
    mailbox(unified(u"allArchive"_qs, u"Archive"_qs, u"archive-03"_qs, MailboxSelection::allArchive(), false));
    mailbox(unified(u"allSpam"_qs, u"Spam"_qs, u"spam"_qs, MailboxSelection::allSpam(), true));
    mailbox(unified(u"allTrash"_qs, u"Trash"_qs, u"delete-02"_qs, MailboxSelection::allTrash(), false));
}

void SidebarRows::accountsSection()
{
    // With the rail, the section shows only the focused account's custom folders at their own
    // depth, with a sign-in row first when one is needed. The whole section is left out when no
    // account is focused, or when there are neither folders nor a sign-in to show.
    if (m_state.withRail) {
        const Account *focused = m_store.membership().focusedAccount();
        if (!focused)
            return;
        QList<Folder> custom;
        for (const Folder &folder : SidebarFolders::listed(m_store.folders().value(focused->id))) {
            if (folder.role == FolderRole::other)
                custom.append(folder);
        }
        const bool needsSignIn = m_store.syncProgress().accountsNeedingSignIn().contains(focused->id);
        if (custom.isEmpty() && !needsSignIn)
            return;
        head(u"Folders"_qs, accountFolders, sectionSpacing, Row::Command::none);
        if (collapsed(accountFolders))
            return;
        if (needsSignIn)
            signInRow(*focused);
        for (const Folder &folder : std::as_const(custom))
            folderRow(*focused, folder, folder.depth());
        return;
    }
    // When accounts nest under All Inboxes, everyday has already built their rows.
    if (m_store.settings().sidebarAccounts == SidebarAccountsStyle::underAllInboxes)
        return;
    head(u"Accounts"_qs, accounts, sectionSpacing, Row::Command::none);
    if (!collapsed(accounts))
        accountRows(0);
}

void SidebarRows::accountRows(int indent)
{
    // Nested rows lose the email subtitle and the tinted badge, get a smaller avatar and are
    // truncated in the middle.
    const bool nested = indent > 0;
    for (const Account &account : m_store.sidebarAccounts()) {
        const QString email = accountEmail(account);
        const bool expanded = m_store.windowState().expandedAccounts().contains(account.id);
        Row row;
        row.key = u"account:"_qs + account.id;
        row.icon = u"mail-01"_qs;
        row.title = shortName(account, m_store.accounts());
        if (!nested)
            row.subtitle = email;
        row.selection = MailboxSelection::accountInbox(account.id);
        row.count = m_store.unreadCount(*row.selection);
        row.tint = SidebarText::accountTint(account.colorIndex);
        if (!nested)
            row.countColor = Kit::tintInk(row.tint);
        row.chevron = expanded ? Row::Chevron::up : Row::Chevron::down;
        row.indent = indent;
        row.accountID = account.id;
        row.provider = rawValue(account.provider);
        row.avatarSize = nested ? 22 : 26;
        row.middleTruncate = nested;
        row.quietChevron = true;
        row.tooltip = account.name + u" · "_qs + title(account.provider) + u" · "_qs + email;
        row.menu = Row::Menu::account;
        mailbox(std::move(row));
        // A sign-in row goes directly below its account, before any of its folders.
        if (m_store.syncProgress().accountsNeedingSignIn().contains(account.id))
            signInRow(account);
        if (expanded) {
            for (const Folder &folder : SidebarFolders::listed(m_store.folders().value(account.id))) {
                // Only custom folders keep their depth; standard folders sit one step under the
                // account. Example: nested at indent 1, a custom folder of depth 2 gets 1 + 2 + 1
                // = 4, and an Inbox gets 2.
                const int depth = folder.role == FolderRole::other ? folder.depth() : 0;
                folderRow(account, folder, indent + depth + 1);
            }
        }
    }
    // This row is added even when there are no accounts, at the same indent as the account rows.
    actionRow(u"addAccount"_qs, u"Add Account"_qs, indent, Row::Command::addAccount,
              u"Add a Gmail, Outlook, iCloud or other account"_qs);
}

void SidebarRows::folderRow(const Account &account, const Folder &folder, int indent)
{
    const bool custom = folder.role == FolderRole::other;
    Row row;
    // The account id keeps keys unique when two accounts have folders with the same path.
    row.key = u"folder:"_qs + account.id + u'\n' + folder.rawPath;
    row.icon = custom ? u"folder-01"_qs : icon(folder.role);
    row.title = custom ? folder.name() : title(folder.role);
    if (folder.role != FolderRole::drafts)
        row.count = m_store.mailLists().folderUnread(folder);
    // An Inbox folder uses the account-inbox selection, the same one the account row uses.
    row.selection = folder.role == FolderRole::inbox ? MailboxSelection::accountInbox(account.id)
                                                     : MailboxSelection::folder(account.id, folder.rawPath);
    row.indent = indent;
    mailbox(std::move(row));
}

void SidebarRows::actionRow(const QString &key, const QString &title, int indent, Row::Command command,
                            const QString &tooltip)
{
    Row row;
    row.kind = Row::Kind::action;
    row.key = key;
    row.icon = u"plus-sign"_qs;
    row.title = title;
    row.indent = indent;
    row.command = command;
    row.tooltip = tooltip;
    push(std::move(row));
}

void SidebarRows::signInRow(const Account &account)
{
    Row row;
    row.kind = Row::Kind::signIn;
    row.key = u"signIn:"_qs + account.id;
    row.accountID = account.id;
    row.height = 26;
    // working is read from the view state's set of running sign-ins, not from the store.
    row.working = m_state.signingIn.contains(account.id);
    const auto state = m_store.syncState().constFind(account.id);
    if (state != m_store.syncState().cend() && state->message)
        row.tooltip = *state->message;
    else
        row.tooltip = u"Sign in to "_qs + accountEmail(account) + u" again"_qs;
    push(std::move(row));
}

void SidebarRows::smartBoxes()
{
    const QList<SmartBox> visible = m_store.mailLists().visibleSmartBoxes();
    // With no visible boxes there is no Smart head either.
    if (visible.isEmpty())
        return;
    const QHash<SmartBox, int> counts = m_store.mailLists().smartBoxCounts();
    head(u"Smart"_qs, boxes, sectionSpacing, Row::Command::none);
    if (collapsed(boxes))
        return;
    for (SmartBox box : visible) {
        Row row;
        row.key = u"box:"_qs + rawValue(box);
        row.icon = icon(box);
        row.iconColor = colorFromHex(color(box));
        row.title = title(box);
        // A box with no entry in counts gets no count.
        if (const auto count = counts.constFind(box); count != counts.cend())
            row.count = *count;
        row.selection = MailboxSelection::box(box);
        row.menu = Row::Menu::smartBox;
        row.tooltip = box == SmartBox::waiting ? u"Mail you sent in the last two weeks that nobody has answered yet"_qs
            : box == SmartBox::codes           ? u"Sign-in codes and magic links from the last three days"_qs
                                               : u"Sorted from what each message is about"_qs;
        mailbox(std::move(row));
    }
}

void SidebarRows::labelsSection()
{
    head(u"Labels"_qs, labels, sectionSpacing, Row::Command::newLabel);
    if (collapsed(labels))
        return;
    for (const MailLabel &label : m_store.labels()) {
        Row row;
        row.key = u"label:"_qs + label.id;
        row.icon = u"tag-01"_qs;
        // Only the low 24 bits of colorHex are passed to colorFromHex.
        row.iconColor = colorFromHex(label.colorHex & 0xFFFFFF);
        row.title = label.name;
        row.selection = MailboxSelection::label(label.id);
        row.dropLabel = label.id;
        row.menu = Row::Menu::label;
        mailbox(std::move(row));
    }
    // An open new-label field replaces the New Label action. The action row shows only when the
    // field is closed and there are no labels; otherwise the head's add button is the way in.
    if (m_state.newLabel) {
        Row field;
        field.kind = Row::Kind::newLabel;
        field.key = u"newLabelField"_qs;
        field.height = 34;
        push(std::move(field));
    } else if (m_store.labels().isEmpty()) {
        actionRow(u"newLabel"_qs, u"New Label"_qs, 0, Row::Command::newLabel);
    }
}

void SidebarRows::smartFolders()
{
    head(u"Smart Folders"_qs, smart, sectionSpacing, Row::Command::newSmartFolder);
    if (collapsed(smart))
        return;
    for (const SmartFolder &folder : m_store.smartFolders()) {
        Row row;
        row.key = u"smart:"_qs + folder.id;
        row.icon = u"folder-search"_qs;
        row.title = folder.name;
        row.selection = MailboxSelection::smart(folder.id);
        row.menu = Row::Menu::smartFolder;
        mailbox(std::move(row));
    }
    // As with labels, the action row appears only while the list is empty.
    if (m_store.smartFolders().isEmpty())
        actionRow(u"newSmartFolder"_qs, u"New Smart Folder"_qs, 0, Row::Command::newSmartFolder);
}

void SidebarRows::toolsSection()
{
    // The settings decide which tools are offered. If none are offered, no Tools head is built.
    const QList<RailSection> offered = SidebarText::shownTools(m_store.settings());
    if (offered.isEmpty())
        return;
    head(u"Tools"_qs, tools, sectionSpacing, Row::Command::none);
    if (collapsed(tools))
        return;
    for (RailSection section : offered) {
        Row row;
        row.kind = Row::Kind::tool;
        row.key = u"tool:"_qs + rawValue(section);
        row.tool = section;
        row.icon = SidebarText::toolIcon(section);
        row.title = SidebarText::toolTitle(section);
        push(std::move(row));
    }
}
