/*
 * Gives each palette row a key unique in one list, and an equality that compares what a row shows.
 */
#include "PaletteRow.h"

QString PaletteRow::id() const
{
    switch (kind) {
    case Kind::command:
        return u'c' + command.id;
    case Kind::message:
        return u'm' + message.id;
    case Kind::person:
        return u'p' + person.email;
    case Kind::searchAll:
        break;
    }
    return u's' + text;
}

bool operator==(const PaletteRow &a, const PaletteRow &b)
{
    // Commands compare only by id, icon, title, shortcut and needsMessage, so two commands that
    // differ in anything else still count as the same row.
    const auto shown = [](const PaletteCommand &c) { return std::tie(c.id, c.icon, c.title, c.shortcut, c.needsMessage); };
    return a.kind == b.kind && shown(a.command) == shown(b.command) && a.message == b.message && a.person == b.person
        && a.text == b.text;
}
