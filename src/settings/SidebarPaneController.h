#pragma once

#include "SettingsPaneController.h"

#include "SmartBox.h"

#include <QVariantList>

// The Sidebar pane's rules: the accounts drop-down while the rail shows the accounts, a switch per
// smart box over the hidden list, and the workspaces with the names of their accounts.
class SidebarPaneController : public SettingsPaneController {
    Q_OBJECT
    QML_ELEMENT
    // [{box, title, shown}] in the order of the boxes.
    Q_PROPERTY(QVariantList smartBoxes READ smartBoxes NOTIFY changed)
    // [{id, name, tint, accounts}] in stored order.
    Q_PROPERTY(QVariantList workspaces READ workspaces NOTIFY changed)
    Q_PROPERTY(bool accountsChoosable READ accountsChoosable NOTIFY changed)
    Q_PROPERTY(QString accountsTooltip READ accountsTooltip NOTIFY changed)

public:
    using SettingsPaneController::SettingsPaneController;

    // The hidden list after the box's switch is turned on or off.
    static QList<SmartBox> hiddenAfter(QList<SmartBox> hidden, SmartBox box, bool shown);
    Q_INVOKABLE static QString accountsTitle(int style);

    QVariantList smartBoxes() const;
    QVariantList workspaces() const;
    bool accountsChoosable() const;
    QString accountsTooltip() const;

    Q_INVOKABLE void showSmartBox(int box, bool shown);

protected:
    bool reads(MailStore::Property property) const override;
};
