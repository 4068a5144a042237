/*
 * Holds the list's scope fields and reports each change through the outlet, tagged with the Field
 * that moved; assignAndTell does the compare, store and tell. mailboxShown and showMail only
 * compose the setters, so their reports are the setters' own.
 */
#include "ListScope.h"

#include "Assigned.h"

ListScope::ListScope(Outlet outlet) : m_outlet(std::move(outlet)) {}

void ListScope::setCategory(InboxCategory value)
{
    assignAndTell(m_outlet.changed, Field::category, m_category, value);
    // Runs after the category is stored, so choosing a tab while all tabs show reports category
    // first, then allTabs.
    setAllTabs(false);
}

void ListScope::setRail(RailSection value)
{
    assignAndTell(m_outlet.changed, Field::rail, m_rail, std::move(value));
}

void ListScope::setWorkspaceID(std::optional<QString> value)
{
    assignAndTell(m_outlet.changed, Field::workspaceID, m_workspaceID, std::move(value));
    // The look-ups are told before the data.
    m_outlet.lookupsMoved();
    m_outlet.dataMoved();
}

void ListScope::setFocusedAccountID(std::optional<QString> value)
{
    assignAndTell(m_outlet.changed, Field::focusedAccountID, m_focusedAccountID, std::move(value));
    m_outlet.dataMoved();
}

void ListScope::setAllTabs(bool value)
{
    assignAndTell(m_outlet.changed, Field::allTabs, m_allTabs, std::move(value));
}

void ListScope::setFilter(ListFilter value)
{
    assignAndTell(m_outlet.changed, Field::filter, m_filter, std::move(value));
}

void ListScope::setVipFilter(std::optional<QString> value)
{
    assignAndTell(m_outlet.changed, Field::vipFilter, m_vipFilter, std::move(value));
    m_outlet.dataMoved();
}

void ListScope::mailboxShown(MailboxSelection::Case shown)
{
    if (m_filter != ListFilter::none)
        setFilter(ListFilter::none);
    setVipFilter(std::nullopt);
    // For example, showing a smart folder goes back to primary and, through setCategory, leaves
    // the view of all tabs; the two inbox kinds keep both.
    if (shown != MailboxSelection::Case::allInboxes && shown != MailboxSelection::Case::accountInbox)
        setCategory(InboxCategory::primary);
}

void ListScope::showMail()
{
    if (m_rail != RailSection::mail)
        setRail(RailSection::mail);
}
