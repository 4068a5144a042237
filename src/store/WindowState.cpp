/*
 * Holds the window's plain flags, optional choices and name sets behind one setter each. Every
 * setter hands the outlet's changed callback, its own Field tag, its member and the new value to
 * assignAndTell, so comparing and telling live in one place and the class keeps no other logic.
 */
#include "WindowState.h"

#include "Assigned.h"

// The outlet is moved in once; every later setter reaches the listener through this copy.
WindowState::WindowState(Outlet outlet) : m_outlet(std::move(outlet)) {}

void WindowState::setWideReaderOpen(bool value)
{
    assignAndTell(m_outlet.changed, Field::wideReaderOpen, m_wideReaderOpen, value);
}

void WindowState::setInlineReply(std::optional<InlineReplyRequest> value)
{
    // Optional and set values are passed on with std::move, so assignAndTell can take them without
    // a copy; the plain bools go by value.
    assignAndTell(m_outlet.changed, Field::inlineReply, m_inlineReply, std::move(value));
}

void WindowState::setShowPalette(bool value)
{
    assignAndTell(m_outlet.changed, Field::showPalette, m_showPalette, value);
}

void WindowState::setPaletteStartsWithCommands(bool value)
{
    assignAndTell(m_outlet.changed, Field::paletteStartsWithCommands, m_paletteStartsWithCommands, value);
}

void WindowState::setShowAssistant(bool value)
{
    assignAndTell(m_outlet.changed, Field::showAssistant, m_showAssistant, value);
}

void WindowState::setRequestedSettingsPane(std::optional<QString> value)
{
    assignAndTell(m_outlet.changed, Field::requestedSettingsPane, m_requestedSettingsPane, std::move(value));
}

void WindowState::setShowActivity(bool value)
{
    assignAndTell(m_outlet.changed, Field::showActivity, m_showActivity, value);
}

void WindowState::setShowAddAccount(bool value)
{
    assignAndTell(m_outlet.changed, Field::showAddAccount, m_showAddAccount, value);
}

void WindowState::setShowSummaryFor(std::optional<QString> value)
{
    assignAndTell(m_outlet.changed, Field::showSummaryFor, m_showSummaryFor, std::move(value));
}

void WindowState::setCollapsedSections(QSet<QString> value)
{
    assignAndTell(m_outlet.changed, Field::collapsedSections, m_collapsedSections, std::move(value));
}

void WindowState::setExpandedAccounts(QSet<QString> value)
{
    assignAndTell(m_outlet.changed, Field::expandedAccounts, m_expandedAccounts, std::move(value));
}
