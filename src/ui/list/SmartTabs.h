#pragma once

#include "InboxCategory.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class MailStore;

// The smart-inbox tabs above the rows: "All" and one tab per category with its unread count. A click
// chooses what the list shows; messages dropped on a category tab are filed under it.
class SmartTabs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    // { title, shortTitle, icon, count, badge, on, accessibleName, drops } per tab, "All" first.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY tabsChanged)

public:
    // Counts above this show as "999+" in the badge, not in the spoken label.
    static constexpr int badgeCap = 999;

    explicit SmartTabs(MailStore &store, QObject *parent = nullptr);

    QVariantList tabs() const;
    // Tab 0 is "All", then the categories in their order.
    Q_INVOKABLE void click(int tab);
    // Dropped plain-text items; false when the tab takes no drops.
    Q_INVOKABLE bool drop(int tab, const QStringList &texts);

    static QString badge(int count);
    static QString accessibleName(const QString &title, int count);
    // The ids in dropped texts: split at line feeds (CR LF is one character, not a line feed), empty
    // pieces dropped, item after item.
    static QList<QString> droppedIDs(const QStringList &texts);

signals:
    void tabsChanged();

private:
    static std::optional<InboxCategory> category(int tab);

    MailStore &m_store;
};
