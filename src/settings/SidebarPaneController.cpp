/*
 * Backs the Sidebar pane: a show/hide switch per smart box, kept in the settings as a list of
 * hidden boxes; the workspaces with their account names; and whether the accounts style can be
 * chosen. Besides settings changes, it refreshes on workspace and account changes, since the
 * workspace rows depend on both.
 */
#include "SidebarPaneController.h"

#include "AppSettings.h"
#include "SmartBoxInfo.h"
#include "Workspace.h"
#include "WorkspaceTintColors.h"

QList<SmartBox> SidebarPaneController::hiddenAfter(QList<SmartBox> hidden, SmartBox box, bool shown)
{
    // Works on a copy. Showing removes every occurrence and hiding appends at most once: hidden
    // [A] with B hidden gives [A, B], while hiding A again leaves [A].
    if (shown)
        hidden.removeAll(box);
    else if (!hidden.contains(box))
        hidden.append(box);
    return hidden;
}

QString SidebarPaneController::accountsTitle(int style)
{
    // Any value other than the section case reads as under All Inboxes.
    return SidebarAccountsStyle(style) == SidebarAccountsStyle::section ? u"In their own section"_qs
                                                                        : u"Under All Inboxes"_qs;
}

bool SidebarPaneController::reads(MailStore::Property property) const
{
    return property == MailStore::Property::workspaces || property == MailStore::Property::accounts;
}

QVariantList SidebarPaneController::smartBoxes() const
{
    QVariantList rows;
    // Walks every `SmartBox` case by index, so the rows follow the enum's order and each row's box
    // is the case's int.
    for (std::size_t i = 0; i < enumCaseCount<SmartBox>(); ++i) {
        const auto box = SmartBox(i);
        rows.append(QVariantMap{{u"box"_qs, int(i)},
                                {u"title"_qs, title(box)},
                                {u"shown"_qs, !settings().hiddenSmartBoxes.contains(box)}});
    }
    return rows;
}

void SidebarPaneController::showSmartBox(int box, bool shown)
{
    const QList<SmartBox> next = hiddenAfter(settings().hiddenSmartBoxes, SmartBox(box), shown);
    // Writes only when the list really changes, so a switch set to its current state makes no
    // settings change.
    if (next != settings().hiddenSmartBoxes)
        changeSettings([&next](AppSettings &s) { s.hiddenSmartBoxes = next; });
}

QVariantList SidebarPaneController::workspaces() const
{
    QVariantList rows;
    const MailStore *source = store();
    if (!source)
        return rows;
    for (const Workspace &workspace : source->workspaces()) {
        QStringList names;
        for (const QString &id : workspace.accountIDs) {
            // Account ids with no matching account are skipped, so only existing accounts are
            // named.
            if (const Account *account = source->account(id))
                names.append(account->name);
        }
        rows.append(QVariantMap{{u"id"_qs, workspace.id},
                                {u"name"_qs, workspace.name},
                                {u"tint"_qs, WorkspaceTintColors::ink(workspace.tint)},
                                {u"accounts"_qs, names.join(u", "_qs)}});
    }
    return rows;
}

bool SidebarPaneController::accountsChoosable() const
{
    // While the rail is shown the choice is disabled and `accountsTooltip` says why; with the rail
    // off, the tooltip is empty.
    return !settings().showRail;
}

QString SidebarPaneController::accountsTooltip() const
{
    return settings().showRail ? u"The app rail shows your accounts, so the sidebar leaves them out"_qs : QString();
}
