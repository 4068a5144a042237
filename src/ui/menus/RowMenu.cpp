/*
 * Builds the rows of the message-row context menu as DropItem values and shows them through the
 * shared Dropdown. items reads the first id's summary once, for titles, check marks and which rows
 * appear. Each action lambda captures the whole id list and the store by reference, so the store
 * must outlive the open menu. open maps the click point to global coordinates and anchors the
 * dropdown to a 1×1 rectangle there.
 */
#include "RowMenu.h"

#include "Dropdown.h"
#include "MailStore.h"
#include "MoveMenu.h"
#include "RawSourceWindow.h"
#include "SnoozeMenu.h"
#include "UnicodeText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace {

// Wide enough for "Done (No Reply Needed)" and a sender's name without cutting either.
constexpr double rowMenuWidth = 220;

DropItem button(const QString &title, std::function<void()> action)
{
    DropItem row{DropItem::Kind::action, title};
    row.action = std::move(action);
    return row;
}

DropItem submenu(const QString &title, QList<DropItem> children)
{
    DropItem row{DropItem::Kind::submenu, title};
    row.children = std::move(children);
    return row;
}

} // namespace

RowMenu::RowMenu(MailStore &store, QObject *parent)
    : QObject(parent), m_store(store), m_labelPrompt(store), m_export(store)
{
}

QList<DropItem> RowMenu::items(const QList<QString> &ids)
{
    MailStore &store = m_store;
    // An empty list, or a first id the store does not know, leaves `first` empty. The state titles
    // then fall back to "Mark as Unread", "Star", "Pin to Top" and "Needs Reply", and the sender
    // rows are left out.
    const auto found = ids.isEmpty() ? store.messages().cend() : store.messages().constFind(ids.first());
    const std::optional<MessageSummary> first =
        found == store.messages().cend() ? std::nullopt : std::optional<MessageSummary>(*found);
    // The id is kept even when no summary was found, so Reply and Forward still pass it to
    // compose.
    const std::optional<QString> firstID = ids.isEmpty() ? std::nullopt : std::optional<QString>(ids.first());
    const FolderRole role = first ? store.role(*first) : FolderRole::other;

    // Returns a factory: each call makes a lambda bound to one compose kind, sharing the store and
    // first id.
    const auto compose = [&store, firstID](ComposeRequest::Kind kind) {
        return [&store, firstID, kind] { store.compose(kind, firstID); };
    };
    QList<DropItem> rows{button(u"Reply"_qs, compose(ComposeRequest::Kind::reply)),
                         button(u"Reply All"_qs, compose(ComposeRequest::Kind::replyAll)),
                         button(u"Forward"_qs, compose(ComposeRequest::Kind::forward)),
                         DropItem::divider()};

    // The title follows the first message; the action marks everything read when anything is unread.
    rows.append(button(first && !first->seen ? u"Mark as Read"_qs : u"Mark as Unread"_qs,
                       [&store, ids] { store.organiser().toggleSeen(ids); }));
    // The star decision is made when the row is clicked, not when it is built. The rows are
    // unstarred only if every id names a starred message. An id missing from the store counts as
    // unstarred, and an empty list stars.
    rows.append(button(first && first->flagged ? u"Unstar"_qs : u"Star"_qs, [&store, ids] {
        const bool allStarred = !ids.isEmpty() && std::all_of(ids.cbegin(), ids.cend(), [&store](const QString &id) {
            const auto message = store.messages().constFind(id);
            return message != store.messages().cend() && message->flagged;
        });
        store.organiser().setFlagged(ids, !allStarred, true);
    }));
    rows.append(button(first && first->pinned ? u"Unpin"_qs : u"Pin to Top"_qs,
                       [&store, ids] { store.organiser().togglePin(ids); }));
    rows.append(button(first && first->needsReply ? u"Done (No Reply Needed)"_qs : u"Needs Reply"_qs,
                       [&store, ids] { store.organiser().toggleNeedsReply(ids); }));

    rows.append(submenu(u"Snooze"_qs, SnoozeMenu::items(ids, store)));
    QList<DropItem> labels;
    for (const MailLabel &label : store.labels()) {
        // The check mark shows whether the first message has the label, but clicking toggles the
        // label across all ids.
        DropItem row = button(label.name, [&store, ids, id = label.id] { store.organiser().toggleLabel(id, ids); });
        row.checked = first && first->labelIDs.contains(label.id);
        labels.append(std::move(row));
    }
    labels.append(DropItem::divider());
    // The prompt is captured as a pointer to this object's member, so the RowMenu must outlive the
    // shown menu.
    labels.append(button(u"New Label…"_qs, [prompt = &m_labelPrompt, ids] { prompt->ask(ids); }));
    rows.append(submenu(u"Label"_qs, std::move(labels)));
    rows.append(submenu(u"Move To"_qs, MoveMenu::items(ids, store)));
    // The Smart Inbox categories are offered only when the first message lies in the inbox.
    if (first && role == FolderRole::inbox) {
        const std::pair<InboxCategory, QString> tabs[] = {{InboxCategory::primary, u"Primary"_qs},
                                                          {InboxCategory::updates, u"Updates"_qs},
                                                          {InboxCategory::promotions, u"Promotions"_qs},
                                                          {InboxCategory::social, u"Social"_qs}};
        QList<DropItem> smart;
        for (const auto &[category, name] : tabs)
            smart.append(button(u"Move to "_qs + name, [&store, ids, category = category] {
                store.organiser().setCategory(category, ids);
            }));
        rows.append(submenu(u"Smart Inbox"_qs, std::move(smart)));
    }
    rows.append(DropItem::divider());

    rows.append(button(u"Archive"_qs, [&store, ids] { store.move(ids, FolderRole::archive, u"Archived"_qs); }));
    // The first message's folder alone chooses between Not Spam and Move to Spam; with no first
    // message it is Move to Spam.
    if (first && role == FolderRole::spam)
        rows.append(button(u"Not Spam"_qs, [&store, ids] { store.move(ids, FolderRole::inbox, u"Moved to Inbox"_qs); }));
    else
        rows.append(button(u"Move to Spam"_qs, [&store, ids] { store.move(ids, FolderRole::spam, u"Moved to Spam"_qs); }));
    rows.append(button(u"Delete"_qs, [&store, ids] { store.trash(ids); }));
    rows.append(DropItem::divider());

    if (first) {
        const MailAddress from = first->from;
        // The VIP set is looked up by the lowercased address, while toggleVIP receives the address
        // as stored.
        const bool vip = store.vips().contains(UnicodeText::qtLowered(from.email));
        rows.append(button(vip ? u"Remove from VIPs"_qs : u"Add "_qs + from.firstName() + u" to VIPs"_qs,
                           [&store, email = from.email] { store.organiser().toggleVIP(email); }));
        rows.append(button(u"Block "_qs + from.display(),
                           [&store, email = from.email] { store.organiser().blockSender(email, false); }));
        rows.append(button(u"Block Everyone at "_qs + from.domain(),
                           [&store, email = from.email] { store.organiser().blockSender(email, true); }));
        rows.append(button(u"Copy Sender Address"_qs, [email = from.email] {
            QClipboard *clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(email);
        }));
        rows.append(button(u"Search Mail from "_qs + from.firstName(), [&store, email = from.email] {
            store.setSearchText(u"from:"_qs + email);
            store.windowState().setShowPalette(false);
        }));
        // Captures a copy of the summary as it was when the menu was built.
        rows.append(button(u"Save as EML…"_qs, [exporter = &m_export, message = *first] { exporter->saveEML(message); }));
        rows.append(button(u"Show Raw Source"_qs, [&store, id = first->id] { RawSourceWindow::showMessage(store, id); }));
    }
    return rows;
}

bool RowMenu::open(const QStringList &ids, QQuickItem *over, double x, double y)
{
    // Without an item or a window nothing is built and false is returned.
    if (!over || !over->window())
        return false;
    const QPointF at = over->mapToGlobal(QPointF(x, y));
    Dropdown::shared().show(items(ids), QRectF(at, QSizeF(1, 1)), over->window(), rowMenuWidth,
                            DropPlacement::Alignment::leading);
    // Whether a menu opened is judged by whether the shared Dropdown now has a model.
    return Dropdown::shared().model() != nullptr;
}
