#pragma once

#include "SidebarRowModel.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class MailStore;

// What the account rail's views read and where their clicks go: the column's tiles, the focus of
// the mail view, the add-account sheet, and the picture menu of an account tile.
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
    // The picture menu of an account tile, as the titles of its items in order.
    Q_INVOKABLE QStringList photoMenu(const QString &accountID) const;
    // The picture chosen in the file dialog becomes the account's picture; not a picture, no change.
    Q_INVOKABLE void choosePhoto(const QString &accountID, const QUrl &file);
    // Takes the account's picture away; an account removed meanwhile changes nothing.
    Q_INVOKABLE void removePhoto(const QString &accountID);

signals:
    void tilesChanged();

private:
    void rebuild();

    MailStore &m_store;
    SidebarRowModel m_tiles;
};
