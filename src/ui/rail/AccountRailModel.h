#pragma once

#include "SidebarRowModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class MailStore;

// What the account rail's views read and where their clicks go: the column's tiles, the focus of
// the mail view and the add-account sheet. An account tile's picture menu is the sidebar's
// (SidebarModel::photos).
class AccountRailModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(SidebarRowModel *tiles READ tiles CONSTANT)

public:
    explicit AccountRailModel(MailStore &store, QObject *parent = nullptr);

    SidebarRowModel *tiles() { return &m_tiles; }

    // A tile or the add-account button: All Inboxes clears the focus, an account takes it, a tool
    // switches the window's section.
    Q_INVOKABLE void activate(const QString &key);

signals:
    void tilesChanged();

private:
    void rebuild();

    MailStore &m_store;
    SidebarRowModel m_tiles;
};
