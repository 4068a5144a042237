#pragma once

#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class MailStore;

// What an account's picture menu offers and does, for every view that shows accounts (the
// account rail's tiles, the sidebar's account rows): choose or change the picture, remove it.
class AccountPhotoMenuModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SidebarModel")

public:
    explicit AccountPhotoMenuModel(MailStore &store, QObject *parent = nullptr);

    // The menu's items when it opens, in order, as { title, command ("choose" or "remove"),
    // accountID }; none for an account that is gone.
    Q_INVOKABLE QVariantList items(const QString &accountID) const;
    // The picture chosen in the file dialog becomes the account's picture; not a picture, no change.
    Q_INVOKABLE void choose(const QString &accountID, const QUrl &file);
    // Takes the account's picture away; an account removed meanwhile changes nothing.
    Q_INVOKABLE void remove(const QString &accountID);

private:
    MailStore &m_store;
};
