#pragma once

#include "InlineReplyRequest.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The main window's plain view state: the panels and sheets that show, the message opened in the list's
// place, the inline reply card, the message whose summary shows, and the folded list sections and
// unfolded sidebar accounts. Nothing here is worked out from other state or reacts to a change; the
// root saves the folded sections with the rest of the state file.
//
// Invariants:
// - a setter stores its value on every call and tells its field through the outlet exactly once when the
//   value differs from the one held, never when it is equal.
class WindowState {
public:
    enum class Field {
        wideReaderOpen,
        inlineReply,
        showPalette,
        paletteStartsWithCommands,
        showAssistant,
        requestedSettingsPane,
        showActivity,
        showAddAccount,
        showSummaryFor,
        collapsedSections,
        expandedAccounts,
        count
    };

    struct Outlet {
        std::function<void(Field)> changed;
    };

    explicit WindowState(Outlet outlet);

    const bool &wideReaderOpen() const { return m_wideReaderOpen; }
    void setWideReaderOpen(bool value);
    const std::optional<InlineReplyRequest> &inlineReply() const { return m_inlineReply; }
    void setInlineReply(std::optional<InlineReplyRequest> value);
    const bool &showPalette() const { return m_showPalette; }
    void setShowPalette(bool value);
    const bool &paletteStartsWithCommands() const { return m_paletteStartsWithCommands; }
    void setPaletteStartsWithCommands(bool value);
    const bool &showAssistant() const { return m_showAssistant; }
    void setShowAssistant(bool value);
    const std::optional<QString> &requestedSettingsPane() const { return m_requestedSettingsPane; }
    void setRequestedSettingsPane(std::optional<QString> value);
    const bool &showActivity() const { return m_showActivity; }
    void setShowActivity(bool value);
    const bool &showAddAccount() const { return m_showAddAccount; }
    void setShowAddAccount(bool value);
    const std::optional<QString> &showSummaryFor() const { return m_showSummaryFor; }
    void setShowSummaryFor(std::optional<QString> value);
    const QSet<QString> &collapsedSections() const { return m_collapsedSections; }
    void setCollapsedSections(QSet<QString> value);
    const QSet<QString> &expandedAccounts() const { return m_expandedAccounts; }
    void setExpandedAccounts(QSet<QString> value);

private:
    Outlet m_outlet;
    bool m_wideReaderOpen{false};
    std::optional<InlineReplyRequest> m_inlineReply;
    bool m_showPalette{false};
    bool m_paletteStartsWithCommands{false};
    bool m_showAssistant{false};
    std::optional<QString> m_requestedSettingsPane;
    bool m_showActivity{false};
    bool m_showAddAccount{false};
    std::optional<QString> m_showSummaryFor;
    QSet<QString> m_collapsedSections;
    QSet<QString> m_expandedAccounts;
};
