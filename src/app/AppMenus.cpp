/*
 * Turns the command table into the drop-down tree. topLevel picks the menus that no submenu item
 * nests, tree wraps each of them in a submenu entry, and rows converts one menu's items,
 * descending into a nested menu through the item's id. Everything is rebuilt on each call, so
 * enabled and checked states come from the table as it is at that moment.
 */
#include "AppMenus.h"

#include "CommandKeys.h"

#include <QKeySequence>

AppMenus::AppMenus(const AppCommands &commands, Run run) : m_commands(commands), m_run(std::move(run)) {}

QString AppMenus::keysText(const QString &glyphs)
{
    return CommandKeys::sequence(glyphs).toString(QKeySequence::NativeText);
}

QStringList AppMenus::topLevel() const
{
    // First pass: any menu name that some submenu item uses as its id is shown nested under that
    // item, so it is left off the top level.
    QStringList nested;
    for (const QString &menu : AppCommands::menuNames()) {
        for (const AppCommands::Item &item : m_commands.items(menu)) {
            if (item.kind == AppCommands::Kind::submenu)
                nested.append(item.id);
        }
    }
    QStringList result;
    for (const QString &menu : AppCommands::menuNames()) {
        if (!nested.contains(menu))
            result.append(menu);
    }
    return result;
}

QList<DropItem> AppMenus::tree() const
{
    QList<DropItem> result;
    for (const QString &menu : topLevel()) {
        DropItem entry{DropItem::Kind::submenu, menu};
        entry.children = rows(menu);
        // A top-level menu with no rows is still shown, but greyed out.
        entry.enabled = !entry.children.isEmpty();
        result.append(entry);
    }
    return result;
}

QList<DropItem> AppMenus::rows(const QString &menu) const
{
    QList<DropItem> result;
    for (const AppCommands::Item &item : m_commands.items(menu)) {
        switch (item.kind) {
        case AppCommands::Kind::divider:
            result.append(DropItem::divider());
            break;
        case AppCommands::Kind::submenu: {
            DropItem entry{DropItem::Kind::submenu, item.title};
            entry.children = rows(item.id);
            entry.enabled = item.enabled && !entry.children.isEmpty();
            result.append(entry);
            break;
        }
        case AppCommands::Kind::button:
        case AppCommands::Kind::toggle:
        case AppCommands::Kind::choice: {
            DropItem entry{DropItem::Kind::action, item.title};
            entry.enabled = item.enabled;
            entry.checked = item.checked;
            if (const QString keys = keysText(item.glyphs); !keys.isEmpty())
                entry.shortcut = keys;
            // Holds copies of the run function and the id, so the row still works after this
            // object is gone.
            entry.action = [run = m_run, id = item.id] { run(id); };
            result.append(entry);
            break;
        }
        }
    }
    return result;
}
