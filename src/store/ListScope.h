#pragma once

#include "InboxCategory.h"
#include "ListFilter.h"
#include "MailboxSelection.h"
#include "RailSection.h"

#include <QString>

#include <functional>
#include <optional>

// What scopes the message list: the rail's section, the workspace and the account in focus, the smart-inbox
// tab (or all of them), the list's filter and the VIP it narrows to.
//
// Invariants:
// - a setter stores its value on every call and tells its field through the outlet exactly once when the
//   value differs from the one held, never when it is equal;
// - choosing a tab leaves the view of all tabs, even when the tab is the one shown;
// - a new mailbox shown drops the filter and the VIP filter, and outside the inboxes goes back to the primary
//   tab (the tabs only split inboxes);
// - every assignment of the workspace, the focused account or the VIP filter moves the data the lists cache
//   (changed or not); the workspace's moves the look-ups too, as it decides which accounts are in scope.
class ListScope {
public:
    enum class Field { rail, workspaceID, focusedAccountID, category, allTabs, filter, vipFilter, count };

    struct Outlet {
        std::function<void(Field)> changed;
        std::function<void()> dataMoved;
        std::function<void()> lookupsMoved;
    };

    explicit ListScope(Outlet outlet);

    const RailSection &rail() const { return m_rail; }
    void setRail(RailSection value);
    const std::optional<QString> &workspaceID() const { return m_workspaceID; }
    void setWorkspaceID(std::optional<QString> value);
    const std::optional<QString> &focusedAccountID() const { return m_focusedAccountID; }
    void setFocusedAccountID(std::optional<QString> value);
    const InboxCategory &category() const { return m_category; }
    void setCategory(InboxCategory value);
    const bool &allTabs() const { return m_allTabs; }
    void setAllTabs(bool value);
    const ListFilter &filter() const { return m_filter; }
    void setFilter(ListFilter value);
    const std::optional<QString> &vipFilter() const { return m_vipFilter; }
    void setVipFilter(std::optional<QString> value);

    // The list's options go back to their plain state for the mailbox of kind `shown`.
    void mailboxShown(MailboxSelection::Case shown);
    // Brings the mail section of the rail up.
    void showMail();

private:
    Outlet m_outlet;
    RailSection m_rail{RailSection::mail};
    std::optional<QString> m_workspaceID;
    std::optional<QString> m_focusedAccountID;
    InboxCategory m_category{InboxCategory::primary};
    bool m_allTabs{false};
    ListFilter m_filter{ListFilter::none};
    std::optional<QString> m_vipFilter;
};
