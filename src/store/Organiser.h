#pragma once

#include "ListItem.h"
#include "LocalMeta.h"
#include "UndoAction.h"

#include "ActivityItem.h"
#include "AppSettings.h"
#include "FolderRole.h"
#include "InboxCategory.h"
#include "MailLabel.h"
#include "MessageSummary.h"
#include "MessageTable.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// Organising mail: blocking, unblocking and accepting senders, read state and stars, labels, pins, VIPs,
// needs-reply and smart-inbox tabs. The labels, VIPs and known senders are the store's observed
// properties; the part decides what they become and hands the new values back.
//
// Invariants:
// - a label, pin or needs-reply toggle decides on its targets as given, before they are widened to their
//   conversations: it goes on unless every target, each a known message, already has it; the read-state
//   toggle decides on the widened targets: read when any of them is unread;
// - a changed flag touches only messages not yet in the wanted state, each once, and its undo entry
//   restores exactly those; nothing changed leaves no undo entry, no server call and no save;
// - blocking stores the entry once and moves only inbox mail it covers to Spam; unblocking removes exactly
//   the stored text and brings back only the Spam mail no remaining entry covers;
// - an address is compared lower-cased, a label name in any letter case;
// - labels, pins, VIPs, needs-reply and tabs stay on this machine: no server, no undo entry;
// - an undo entry run after the part is gone changes nothing.
class Organiser
{
public:
    using MetaChange = std::function<void(LocalMeta &, MessageSummary &)>;

    // What the part reads of the store. All outlive the part.
    struct Source
    {
        const AppSettings &settings;
        const MessageTable &messages;
        const QList<MailLabel> &labels;
        const QList<QString> &vips;
        const QSet<QString> &knownSenders;
    };
    // What the part has the store do, and what it reads that the store works out.
    struct Outlet
    {
        // Every message in the store's order.
        std::function<const QList<const MessageSummary *> &()> ordered;
        // The ids of the mail from a lower-cased address.
        std::function<QSet<QString>(const QString &lowered)> sentBy;
        std::function<FolderRole(const MessageSummary &message)> role;
        // The selection, else the focused message.
        std::function<QList<QString>()> actionTargets;
        // The ids with their conversations, while grouping is on.
        std::function<QList<QString>(const QList<QString> &ids)> expand;
        // The rows of the list now shown.
        std::function<const QList<ListItem> &()> rows;
        // One message stored in place, so the store's caches follow.
        std::function<void(const MessageSummary &message)> put;
        // The store's one way of changing local state; see LocalState::update.
        std::function<void(const QList<QString> &ids, const MetaChange &change)> updateMeta;
        std::function<void(const std::function<void(AppSettings &)> &change)> changeSettings;
        std::function<void(QList<MailLabel> labels)> setLabels;
        std::function<void(QList<QString> vips)> setVips;
        std::function<void(QSet<QString> senders)> setKnownSenders;
        // Hands the server flag of the messages to their accounts' engines.
        std::function<void(const QList<QString> &ids, const QString &flag, bool value)> setServerFlags;
        // An undoable move of the messages with their conversations; a move the user did not ask for.
        std::function<void(const QList<QString> &ids, FolderRole role, const QString &verb)> move;
        std::function<void(const QList<QString> &ids, FolderRole role, const QString &verb)> systemMove;
        std::function<void(UndoAction action)> pushUndo;
        // What a toast's Undo runs: the newest undo entry.
        std::function<void()> undoLast;
        std::function<void(const QString &message, const QString &icon, const std::optional<QString> &actionTitle,
            double seconds, std::function<void()> action)>
            toast;
        std::function<void(ActivityItem::Kind kind, const QString &title, const QString &detail)> log;
        // The read state changed: the Dock badge follows.
        std::function<void()> readStateChanged;
        std::function<void()> save;
    };

    Organiser(Source source, Outlet outlet);
    Organiser(const Organiser &) = delete;
    Organiser &operator=(const Organiser &) = delete;

    // ---- senders ----
    // Blocks one address, or with `wholeDomain` everyone at its domain (an argument without "@" is a
    // bare domain), and moves the covered inbox mail to Spam as an undoable move.
    void blockSender(const QString &address, bool wholeDomain);
    bool isBlocked(const QString &address) const;
    // Removes exactly this stored entry and brings back the Spam mail no other entry still covers.
    void unblock(const QString &entry);
    // The address joins the known senders and its messages lose their new-sender mark.
    void acceptSender(const QString &address);
    // Moves newly arrived mail of blocked senders to Spam as a system move; gives the rest.
    QList<MessageSummary> divertBlocked(const QList<MessageSummary> &arrived);

    // ---- read state and stars ----
    // The flag of exactly the given messages, here at once and on their servers; undoable when asked.
    void setSeen(const QList<QString> &ids, bool seen, bool undoable);
    void setFlagged(const QList<QString> &ids, bool flagged, bool undoable);
    // Marks every unread message of the list now shown read (whole conversations while grouping is
    // on), undoable from its toast.
    void markAllRead();
    // Marks the targets (the given ids, else the action targets, with their conversations) read when any
    // of them is unread, else unread; undoable.
    void toggleSeen(const std::optional<QList<QString>> &ids);
    // The user's own needs-reply verdict on exactly the targets: set on all, or cleared when every one
    // already needs a reply. It outranks the detector from then on.
    void toggleNeedsReply(const std::optional<QList<QString>> &ids);

    // ---- labels, pins, VIPs and tabs ----
    // The label of this name in any letter case, else a new one in the given colour or the next preset.
    MailLabel createLabel(const QString &name, std::optional<std::uint32_t> color = std::nullopt);
    // Puts the label on the messages and their conversations, or takes every occurrence of it off.
    void setLabel(const QString &labelID, bool on, const QList<QString> &ids);
    // Puts the label on the targets, or takes it off when every one of them already carries it.
    void toggleLabel(const QString &labelID, const std::optional<QList<QString>> &ids);
    // Pins exactly the targets, or unpins them when every one is pinned.
    void togglePin(const std::optional<QList<QString>> &ids);
    void toggleVIP(const QString &address);
    // Moves the targets (none: the action targets) with their conversations to a smart-inbox tab, and
    // with them every message of their senders, now and later.
    void setCategory(InboxCategory category, const std::optional<QList<QString>> &ids);

private:
    using Self = std::weak_ptr<Organiser *const>;

    // The ids of the messages in a folder of `role` whose lower-cased sender the entry names (the
    // address itself, or its domain for an "@" entry), leaving out senders `exceptCovered` covers.
    QList<QString> sentFrom(const QString &entry, FolderRole role, const QList<QString> &exceptCovered) const;
    // The ids are not empty and each names a message that passes `test`.
    bool everyTarget(const QList<QString> &ids, const std::function<bool(const MessageSummary &)> &test) const;
    // setSeen and setFlagged: the server flag that `field` mirrors, set here at once and handed to the
    // engines of the messages that change.
    void changeFlag(const QList<QString> &ids, bool MessageSummary::*field, bool value, bool undoable);
    QList<QString> targets(const std::optional<QList<QString>> &ids) const;

    Source m_source;
    Outlet m_outlet;
    // Lets undo entries that outlive the part find it gone.
    std::shared_ptr<Organiser *const> m_self = std::make_shared<Organiser *const>(this);
};
