#pragma once

#include "AIProvider.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One row of a drop-down. Rows have no identity: a drop-down knows a row by its position.
struct DropItem {
    enum class Kind { action, header, divider, submenu, back };

    // A small picture before the title.
    struct Glyph {
        enum class Type { symbol, icon, aiProvider, flag, swatch };
        Type type = Type::symbol;
        QString name;                       // symbol, icon, flag
        AIProvider provider = AIProvider::off; // aiProvider
        std::optional<QColor> swatch;       // swatch; none shows a "no colour" sign

        static Glyph symbol(const QString &name) { return {Type::symbol, name, {}, {}}; }
        static Glyph icon(const QString &name) { return {Type::icon, name, {}, {}}; }
        static Glyph flag(const QString &text) { return {Type::flag, text, {}, {}}; }
        static Glyph mark(AIProvider provider) { return {Type::aiProvider, {}, provider, {}}; }
        static Glyph colour(std::optional<QColor> colour) { return {Type::swatch, {}, {}, colour}; }
    };

    Kind kind = Kind::action;
    QString title;
    std::optional<QString> detail;
    std::optional<Glyph> glyph;
    bool checked = false;
    bool destructive = false;
    bool enabled = true;
    std::optional<QString> shortcut;
    std::function<void()> action;
    QList<DropItem> children;

    static DropItem divider() { return {Kind::divider, {}}; }
    static DropItem header(const QString &title) { return {Kind::header, title}; }

    // Choosable kinds can be highlighted when enabled; headers and dividers never.
    bool choosable() const { return kind == Kind::action || kind == Kind::submenu || kind == Kind::back; }
    bool selectable() const { return enabled && choosable(); }

    // Drops headers not followed by a choosable row, and leading, doubled and trailing dividers,
    // at every submenu depth. The input is not changed.
    static QList<DropItem> tidy(const QList<DropItem> &items);
};

// How menus write their rows: lists joined in order, nothing merged or removed.
namespace DropBuilder {

QList<DropItem> buildBlock(std::initializer_list<QList<DropItem>> parts);
QList<DropItem> buildArray(const QList<QList<DropItem>> &parts);

} // namespace DropBuilder
