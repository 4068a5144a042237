#pragma once

#include "MailboxSelection.h"
#include "RailSection.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>

// One element of the sidebar's scrolling list, as the views draw it: a section head, a mailbox row,
// an action row, a tool row, an account's sign-in row, the focused account's card, the new-label
// field or a fixed space. Each carries the space above it, so the list is one flat column. The icon
// rail's tiles, buttons and dividers are the same records.
struct SidebarRowData {
    enum class Kind { head, mailbox, action, tool, signIn, focusedHeader, newLabel, spacer, divider };
    enum class Chevron { none, up, down };
    // What the row's context menu offers.
    enum class Menu { none, smartBox, label, smartFolder, account };
    // What an action row or a head's add button does.
    enum class Command { none, addAccount, newLabel, newSmartFolder };

    Kind kind = Kind::mailbox;
    // Unique within one build; the model diffs rows by it.
    QString key;
    double gapAbove = 0;
    double height = 32;

    QString title;
    QString subtitle;
    QString icon;
    QString tooltip;
    std::optional<QColor> iconColor;
    std::optional<std::int64_t> count;
    // A count with a colour is drawn as a badge.
    std::optional<QColor> countColor;
    // A rail tile's badge: capped at "99+", a coloured count strong, else in the frame's colours.
    bool smallBadge = false;
    std::optional<MailboxSelection> selection;
    std::optional<RailSection> tool;
    bool selected = false;
    Chevron chevron = Chevron::none;
    int indent = 0;
    std::optional<QString> dropLabel;
    bool middleTruncate = false;
    bool quietChevron = false;
    bool strongTitle = false;
    // A sign-in row whose browser sign-in is running.
    bool working = false;
    Menu menu = Menu::none;
    Command command = Command::none;

    // Account rows, sign-in rows and the focused card: the account, its tint and provider.
    QString accountID;
    int tint = 0;
    QString provider;
    double avatarSize = 0;

    // Heads: the section key under which the store remembers the section collapsed.
    QString section;
    bool collapsible = false;
    bool collapsed = false;

    friend bool operator==(const SidebarRowData &, const SidebarRowData &) = default;
};
