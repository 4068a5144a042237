#pragma once

#include "ListItem.h"

#include "AppSettings.h"
#include "FolderRole.h"
#include "InboxCategory.h"
#include "MailboxSelection.h"
#include "MessageSummary.h"
#include "MessageTable.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// Where the user is in the mail: the mailbox shown, the message focused, the messages selected and the
// search text, and the moves between messages (opening, stepping through the list, revealing one from
// outside, the focus after rows leave).
//
// Invariants:
// - a change of mailbox keeps the focus (and the selection) only while the focused message is still a row
//   of the list now shown; otherwise nothing is focused and nothing selected;
// - opening a message focuses and selects exactly it; the read-state policy decides when it is marked
//   read: at once, once it stayed focused for `markReadDelayMs`, when the focus leaves it, or never;
// - stepping through the list stops at its ends, and from no focus starts at the first row going down
//   and at the last going up;
// - the action targets are the selected messages, else the focused one, else none;
// - a search is active when its text holds something other than horizontal white space;
// - its own state is told by field, only when a value differs; the outlet hears that the focus moved (and
//   came to a message) only on a real change, and that it left every message on each assignment of none.
class Navigation {
public:
    enum class Field { selection, selectedIDs, focusedID, searchText, count };

    // A message opened under the delayed policy is marked read after it stayed focused this long.
    static constexpr int markReadDelayMs = 2000;

    // What navigation reads of the store. Both outlive the part.
    struct Source {
        const AppSettings &settings;
        const MessageTable &messages;
    };
    // What navigation has the store do, and the list it reads.
    struct Outlet {
        std::function<void(Field)> changed;
        // The rows of the list now shown.
        std::function<const QList<ListItem> &()> rows;
        // Whether the mailbox now shown lists the message.
        std::function<bool(const MessageSummary &)> shown;
        // The thread keys of those of `ids` the mailbox now shown lists.
        std::function<QSet<QString>(const QSet<QString> &ids)> shownThreads;
        std::function<FolderRole(const MessageSummary &)> role;
        // A new mailbox is shown (the list's options go back to their plain state).
        std::function<void(MailboxSelection::Case kind)> mailboxChanged;
        // The mail section of the rail, and the tab of the inboxes, are brought up.
        std::function<void()> showMail;
        std::function<void(InboxCategory tab)> showTab;
        // After-steps of the focus: it moved to another message (or to none), it left every message,
        // it came to a message.
        std::function<void()> focusMoved;
        std::function<void()> focusCleared;
        std::function<void()> focusGained;
        std::function<void(const QString &id)> markRead;
        // The opened message's body is wanted; its sender, lower-cased, was met.
        std::function<void(const QString &id)> loadBody;
        std::function<void(const QString &address)> metSender;
    };

    Navigation(Source source, Outlet outlet);
    Navigation(const Navigation &) = delete;
    Navigation &operator=(const Navigation &) = delete;

    const MailboxSelection &selection() const { return m_selection; }
    void setSelection(MailboxSelection value);
    const QSet<QString> &selectedIDs() const { return m_selectedIDs; }
    void setSelectedIDs(QSet<QString> value);
    const std::optional<QString> &focusedID() const { return m_focusedID; }
    void setFocusedID(std::optional<QString> value);
    const QString &searchText() const { return m_searchText; }
    void setSearchText(QString value);

    // The search text holds something other than horizontal white space.
    bool searchActive() const;
    QList<QString> actionTargets() const;

    void open(const QString &id);
    // The mail section, a mailbox that holds the message (the unified inbox for an inbox message), its
    // tab, then `open`. False when there is no such message.
    bool reveal(const QString &id);
    void moveFocus(int delta);
    // The message to focus once `leaving` is gone from the list; none when nothing should be.
    std::optional<QString> nextFocusAfterRemoving(const QSet<QString> &leaving) const;
    // Opens the next row, else leaves nothing focused and nothing selected.
    void focusAfterMove(const std::optional<QString> &next);

private:
    // Where the row headed by `id` stands in `rows`; -1 when none is.
    static qsizetype rowOf(const QList<ListItem> &rows, const QString &id);

    Source m_source;
    Outlet m_outlet;
    MailboxSelection m_selection{MailboxSelection::allInboxes()};
    QSet<QString> m_selectedIDs;
    std::optional<QString> m_focusedID;
    QString m_searchText;
    // The context of the delayed marks: none fires after the part is gone.
    QObject m_timers;
};
