#pragma once

#include <QString>

#include <functional>

class MailStore;

// One command of the palette: what its row shows and what choosing it does. Identified by `id`
// alone; it has no other equality since it carries an action.
struct PaletteCommand {
    QString id;
    // A name of the kit's icon set.
    QString icon;
    QString title;
    // The shortcut in menu glyphs ("⌥⇧⌘C"); CommandKeys::text shows it in this desktop's keys. Empty
    // when the command has none.
    QString shortcut;
    // The command acts on the focused or selected mail.
    bool needsMessage = false;
    std::function<void(MailStore &)> run;
};
