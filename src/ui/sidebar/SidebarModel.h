#pragma once

#include "AccountPhotoMenuModel.h"
#include "SidebarRowModel.h"
#include "SidebarRows.h"
#include "SmartFolderEditorModel.h"
#include "StoreClock.h"

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class MailStore;

// What the sidebar's views read and where they send what the user did: the rows, the status line,
// the accent, and every click, menu item and drop as a store change. The views hold no rules.
class SidebarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(SidebarRowModel *rows READ rows CONSTANT)
    // The tiles of the icon rail that stands in for the sidebar while it is collapsed.
    Q_PROPERTY(SidebarRowModel *railTiles READ railTiles CONSTANT)
    Q_PROPERTY(bool withRail READ withRail NOTIFY rowsChanged)
    Q_PROPERTY(QString syncLine READ syncLine NOTIFY statusChanged)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY statusChanged)
    // The status popover's lines: { name, provider, text, dot } per account.
    Q_PROPERTY(QVariantList serviceStatus READ serviceStatus NOTIFY statusChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY settingsChanged)
    Q_PROPERTY(bool newLabel READ newLabel NOTIFY rowsChanged)
    Q_PROPERTY(QStringList labelColorNames READ labelColorNames CONSTANT)
    // The smart-folder sheet's copy while the sheet is open, else null.
    Q_PROPERTY(SmartFolderEditorModel *editor READ editor NOTIFY editorChanged)
    // The picture menu of the account rows, and of the account rail's tiles beside this sidebar.
    Q_PROPERTY(AccountPhotoMenuModel *photos READ photos CONSTANT)

public:
    // The line is read again at least this often (seconds), so "min ago" moves on without a store change.
    static constexpr double syncLineRefresh = 30;

    SidebarModel(MailStore &store, bool withRail, std::shared_ptr<StoreClock> clock = StoreClock::system(),
                 QObject *parent = nullptr);

    SidebarRowModel *rows() { return &m_rows; }
    SidebarRowModel *railTiles() { return &m_railTiles; }
    bool withRail() const { return m_state.withRail; }
    void setWithRail(bool withRail);
    QString syncLine() const { return m_syncLine; }
    QColor statusColor() const;
    QVariantList serviceStatus() const;
    // The interface's accent: the custom accent when custom colours are on, else system blue.
    QColor accent() const;
    bool newLabel() const { return m_state.newLabel; }
    static QStringList labelColorNames();
    SmartFolderEditorModel *editor() const { return m_editor.get(); }
    AccountPhotoMenuModel *photos() { return &m_photos; }

    // A mailbox row or rail tile: the window shows mail, any search ends, the row's mailbox is selected.
    Q_INVOKABLE void open(const QString &key);
    // A mailbox row chosen from the keyboard: the keyboard goes on to the list, where a person reads
    // next, so the arrow keys move through that mailbox at once.
    Q_INVOKABLE void handToList() { emit listWanted(); }
    // A tool row or tile: the window shows that tool.
    Q_INVOKABLE void openTool(const QString &key);
    // A section head or the All Inboxes chevron: the section opens or closes, remembered across launches.
    Q_INVOKABLE void toggleSection(const QString &section);
    // A row's chevron: All Inboxes' accounts or an account's folders.
    Q_INVOKABLE void toggleChevron(const QString &key);
    // Plain-text items dropped on a row; returns how many messages they named.
    Q_INVOKABLE int drop(const QString &key, const QStringList &texts);
    // An action row or a head's add button.
    Q_INVOKABLE void command(const QString &command);
    Q_INVOKABLE void hideBox(const QString &key);
    Q_INVOKABLE void recolor(const QString &key, int preset);
    Q_INVOKABLE void deleteItem(const QString &key);
    // Opens the smart-folder sheet on a copy of the row's folder.
    Q_INVOKABLE void editSmartFolder(const QString &key);
    // The sheet closed, saved or not.
    Q_INVOKABLE void closeEditor();
    // The new-label field: Return with its text, or Escape.
    Q_INVOKABLE void commitNewLabel(const QString &text);
    Q_INVOKABLE void cancelNewLabel();
    Q_INVOKABLE void showAllAccounts();
    Q_INVOKABLE void toggleAssistant();
    Q_INVOKABLE void newMessage();
    // Files dropped on a new-message button become the new message's attachments, in dropped order.
    Q_INVOKABLE void newMessageWith(const QList<QUrl> &attachments);
    Q_INVOKABLE void collapseSidebar();
    // The icon rail's expand button: the full sidebar, or the floating one in a narrow window.
    Q_INVOKABLE void expandSidebar();
    Q_INVOKABLE void toggleActivity();
    // The footer's appearance switch: "light", "dark" or "custom" (custom colours), marked by the
    // settings, with the system's scheme (`systemDark`) where the appearance follows it.
    Q_INVOKABLE QString appearanceChoice(bool systemDark) const;
    // Light and dark turn custom colours off first; custom toggles them.
    Q_INVOKABLE void chooseAppearance(const QString &choice);
    // A sign-in row: a browser sign-in for an OAuth account (one at a time per account), the
    // settings window for a password account.
    Q_INVOKABLE void signIn(const QString &key);
    // The status popover's button: every real account checks for mail now.
    Q_INVOKABLE void checkAllAccounts();
    // Reads the status line again at the clock's time.
    Q_INVOKABLE void refreshStatus();

signals:
    void rowsChanged();
    void statusChanged();
    void settingsChanged();
    // The settings window should open (the footer's button, a password account's sign-in row).
    void settingsRequested();
    // A password account's sign-in failed: its password should be asked for in the settings.
    void passwordRequested(const QString &accountID);
    void editorChanged();
    void listWanted();

private:
    void rebuild();
    // The row or tile with this key, from the sidebar's rows or the rail's tiles.
    const SidebarRowData *find(const QString &key) const;
    void armRefresh();
    void setNewLabel(bool open);
    void openEditor(SmartFolder folder);
    void setSigningIn(const QString &accountID, bool running);

    MailStore &m_store;
    std::shared_ptr<StoreClock> m_clock;
    SidebarRows::ViewState m_state;
    SidebarRowModel m_rows;
    SidebarRowModel m_railTiles;
    QString m_syncLine;
    StoreClock::Wake m_refresh;
    std::unique_ptr<SmartFolderEditorModel> m_editor;
    AccountPhotoMenuModel m_photos;
};
