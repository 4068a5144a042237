#include "WindowState.h"

#include "Assigned.h"

WindowState::WindowState(Outlet outlet) : m_outlet(std::move(outlet)) {}

template<typename T>
void WindowState::assign(Field field, T &member, T value)
{
    if (assigned(member, std::move(value)))
        m_outlet.changed(field);
}

void WindowState::setWideReaderOpen(bool value)
{
    assign(Field::wideReaderOpen, m_wideReaderOpen, value);
}

void WindowState::setInlineReply(std::optional<InlineReplyRequest> value)
{
    assign(Field::inlineReply, m_inlineReply, std::move(value));
}

void WindowState::setShowPalette(bool value)
{
    assign(Field::showPalette, m_showPalette, value);
}

void WindowState::setPaletteStartsWithCommands(bool value)
{
    assign(Field::paletteStartsWithCommands, m_paletteStartsWithCommands, value);
}

void WindowState::setShowAssistant(bool value)
{
    assign(Field::showAssistant, m_showAssistant, value);
}

void WindowState::setRequestedSettingsPane(std::optional<QString> value)
{
    assign(Field::requestedSettingsPane, m_requestedSettingsPane, std::move(value));
}

void WindowState::setShowActivity(bool value)
{
    assign(Field::showActivity, m_showActivity, value);
}

void WindowState::setShowAddAccount(bool value)
{
    assign(Field::showAddAccount, m_showAddAccount, value);
}

void WindowState::setShowSummaryFor(std::optional<QString> value)
{
    assign(Field::showSummaryFor, m_showSummaryFor, std::move(value));
}

void WindowState::setCollapsedSections(QSet<QString> value)
{
    assign(Field::collapsedSections, m_collapsedSections, std::move(value));
}

void WindowState::setExpandedAccounts(QSet<QString> value)
{
    assign(Field::expandedAccounts, m_expandedAccounts, std::move(value));
}
