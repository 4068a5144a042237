#pragma once

#include "SidebarRowData.h"

#include <QList>
#include <QSet>

class MailStore;
struct Account;
struct Folder;

// The rows of the full sidebar from the store: the everyday mailboxes, the accounts and their
// folders (or the focused account's folders beside the account rail), the smart boxes, labels,
// smart folders and tools, in order, with the space each stands below the previous one.
class SidebarRows {
public:
    struct ViewState {
        // The account rail stands beside the sidebar: tools and footer are the rail's, and the
        // sidebar follows the account focused there.
        bool withRail = false;
        // The new-label field is open.
        bool newLabel = false;
        // Accounts whose browser sign-in, started from their sign-in row, is still running.
        QSet<QString> signingIn;
    };

    // Section keys of the store's collapsed set.
    static constexpr QStringView inboxAccounts = u"inboxAccounts";
    static constexpr QStringView accounts = u"accounts";
    static constexpr QStringView accountFolders = u"accountFolders";
    static constexpr QStringView boxes = u"boxes";
    static constexpr QStringView labels = u"labels";
    static constexpr QStringView smart = u"smart";
    static constexpr QStringView tools = u"tools";

    static QList<SidebarRowData> build(const MailStore &store, ViewState state);
    // A mailbox row or tile is selected while the window shows mail, its mailbox is the store's and
    // no search runs; a tool follows the window's section alone.
    static bool selected(const MailStore &store, const SidebarRowData &row);

private:
    SidebarRows(const MailStore &store, ViewState state) : m_store(store), m_state(state) {}

    void everyday();
    void accountsSection();
    void accountRows(int indent);
    void smartBoxes();
    void labelsSection();
    void smartFolders();
    void toolsSection();

    void head(const QString &title, QStringView section, double gap, SidebarRowData::Command add);
    void mailbox(SidebarRowData row);
    void folderRow(const Account &account, const Folder &folder, int indent);
    void actionRow(const QString &key, const QString &title, int indent, SidebarRowData::Command command,
                   const QString &tooltip = {});
    void signInRow(const Account &account);
    bool collapsed(QStringView section) const;
    // Appends with the pending gap above; rows of a stack stand 2 apart.
    void push(SidebarRowData row);

    const MailStore &m_store;
    ViewState m_state;
    QList<SidebarRowData> m_rows;
    double m_nextGap = 0;
};
