#pragma once

#include "AppCommands.h"
#include "DropItem.h"

#include <QString>
#include <QStringList>

#include <functional>

// The menu tree of the main window, which has no menu bar of its own: one submenu per top-level menu
// of the command table, with the commands' titles, check marks, enabled states, dividers and
// submenus, and their shortcuts in this desktop's keys. The tree is taken when the menu opens, so it
// shows the store as it was then; choosing a row hands its command id to `run`.
class AppMenus {
public:
    using Run = std::function<void(const QString &id)>;

    AppMenus(const AppCommands &commands, Run run);

    // The menus the top of the tree shows, in order: the table's menus that no item opens as its
    // submenu.
    QStringList topLevel() const;
    QList<DropItem> tree() const;
    QList<DropItem> rows(const QString &menu) const;

    // A shortcut in menu glyphs as this desktop writes it ("Ctrl+Shift+N"); empty for none.
    static QString keysText(const QString &glyphs);

private:
    const AppCommands &m_commands;
    Run m_run;
};
