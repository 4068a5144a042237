/*
 * Backs the activity card with the store's activity log as keyed rows, and offers a second face
 * that lists the palette commands with shortcuts. The constructor loads the rows and listens to
 * store changes. storeChanged reloads the rows when the log changes and returns to the log face
 * whenever the card is shown. The flag m_showShortcuts drives the title, the switch icon and tip,
 * the clear button and the shortcut list, all announced through faceChanged.
 */
#include "ActivityModel.h"

#include "CommandKeys.h"
#include "MailStore.h"
#include "PaletteCommands.h"
#include "RelativeDate.h"

#include <QVariantMap>

ActivityModel::ActivityModel(MailStore &store, LabelPrompt &labelPrompt, MessageExport &messageExport, QString localeID,
                             QObject *parent)
    : KeyedListModel(parent), m_store(store), m_labelPrompt(labelPrompt), m_export(messageExport),
      m_localeID(std::move(localeID))
{
    setRows(store.activity());
    connect(&m_store, &MailStore::changed, this, [this](MailStore::Property property) { storeChanged(int(property)); });
}

void ActivityModel::storeChanged(int changed)
{
    using P = MailStore::Property;
    switch (P(changed)) {
    case P::activity: {
        // showsClear depends on both the rows and the face, so it is compared before and after and
        // its signal is emitted only when it flips. countChanged fires only when setRows reports a
        // change.
        const bool clearBefore = showsClear();
        if (setRows(m_store.activity()))
            emit countChanged();
        if (showsClear() != clearBefore)
            emit showsClearChanged();
        break;
    }
    case P::showActivity:
        // Each opening starts on the log.
        if (m_store.windowState().showActivity())
            setShowShortcuts(false);
        break;
    default:
        break;
    }
}

QString ActivityModel::icon(ActivityItem::Kind kind)
{
    using K = ActivityItem::Kind;
    switch (kind) {
    case K::sent:
        return u"mail-send-02"_qs;
    case K::scheduled:
        return u"time-schedule"_qs;
    case K::undone:
        return u"undo"_qs;
    case K::unsubscribed:
        return u"mail-remove-01"_qs;
    case K::snoozed:
        return u"alarm-clock"_qs;
    case K::blocked:
        return u"user-block-01"_qs;
    case K::ai:
        return u"sparkles"_qs;
    case K::error:
        return u"alert-circle"_qs;
    // The code kind, like any value not listed, falls through to the key icon.
    case K::code:
        break;
    }
    return u"key-01"_qs;
}

QString ActivityModel::when(const ActivityItem &item) const
{
    return RelativeDate::named(item.date, m_store.clock().now(), m_localeID);
}

QString ActivityModel::title() const
{
    return m_showShortcuts ? u"Keyboard Shortcuts"_qs : u"Activity"_qs;
}

QString ActivityModel::switchIcon() const
{
    return m_showShortcuts ? u"notification-01"_qs : u"keyboard"_qs;
}

QString ActivityModel::switchTip() const
{
    return m_showShortcuts ? u"Activity"_qs : u"Keyboard Shortcuts"_qs;
}

bool ActivityModel::showsClear() const
{
    // The clear button shows only on the log face and only while the log has an entry.
    return !m_showShortcuts && !rows().isEmpty();
}

QVariantList ActivityModel::shortcuts() const
{
    QVariantList rows;
    // The command table is built afresh on each read; commands without a shortcut are skipped and
    // the table order is kept.
    for (const PaletteCommand &command : PaletteCommands::all(m_store, m_labelPrompt, m_export)) {
        if (command.shortcut.isEmpty())
            continue;
        rows.append(QVariantMap{{u"id"_qs, command.id},
                                {u"icon"_qs, command.icon},
                                {u"title"_qs, command.title},
                                {u"keys"_qs, CommandKeys::text(command.shortcut)}});
    }
    return rows;
}

void ActivityModel::setShowShortcuts(bool on)
{
    if (on == m_showShortcuts)
        return;
    // With three log rows on the log face, switching to shortcuts turns showsClear from true to
    // false, so both signals fire. With an empty log only faceChanged fires.
    const bool clearBefore = showsClear();
    m_showShortcuts = on;
    emit faceChanged();
    if (showsClear() != clearBefore)
        emit showsClearChanged();
}

void ActivityModel::toggleFace()
{
    setShowShortcuts(!m_showShortcuts);
}

void ActivityModel::clear()
{
    // Empties the store's log and asks the store to schedule a save of it.
    m_store.activityLog().set({});
    m_store.scheduleSave();
}

void ActivityModel::choose(int position)
{
    // An out-of-range position is ignored, and an entry without a message leaves the card open.
    if (position < 0 || position >= rows().size())
        return;
    const std::optional<QString> messageID = rows()[position].messageID;
    if (!messageID)
        return;
    m_store.navigation().reveal(*messageID);
    close();
}

void ActivityModel::close()
{
    m_store.windowState().setShowActivity(false);
}

QVariant ActivityModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows().size())
        return {};
    const ActivityItem &item = rows()[index.row()];
    // A role not listed yields an empty variant.
    switch (Role(role)) {
    case RowIDRole:
        return item.id;
    case IconRole:
        return icon(item.kind);
    case ErrorRole:
        return item.kind == ActivityItem::Kind::error;
    case TitleRole:
        return item.title;
    case DetailRole:
        return item.detail;
    case WhenRole:
        return when(item);
    case HasMessageRole:
        return item.messageID.has_value();
    }
    return {};
}

QHash<int, QByteArray> ActivityModel::roleNames() const
{
    return {{RowIDRole, "rowID"}, {IconRole, "icon"},     {ErrorRole, "error"},          {TitleRole, "title"},
            {DetailRole, "detail"}, {WhenRole, "when"}, {HasMessageRole, "hasMessage"}};
}
