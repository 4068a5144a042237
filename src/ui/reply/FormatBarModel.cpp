/*
 * Backs the quick reply's format bar: its toggle and alignment state, its six drop-down menus and
 * its actions on the editor's text. The state getters read the editor's current FormatState on
 * each call, and the editor's stateChanged is passed on as changed. Every text change goes through
 * QuickReplyEditor::apply with a lambda on the TextView. A menu's rows are built as DropItems and
 * scripted for QML under the menu's name in m_menus. A later choose with that name runs the chosen
 * row's action through the same entry.
 */
#include "FormatBarModel.h"

#include "QuickReplyEditor.h"
#include "SystemBell.h"
#include "TextFormat.h"
#include "TextView.h"

#include <QUrl>

namespace {

using Menu = FormatBarModel::Menu;

// The names QML passes for each menu; a name not listed gets no rows and no entry in m_menus.
const QList<std::pair<QString, Menu>> menuNames{{u"colour"_qs, Menu::colour}, {u"highlight"_qs, Menu::highlight},
                                                 {u"font"_qs, Menu::font},     {u"size"_qs, Menu::size},
                                                 {u"alignment"_qs, Menu::alignment}, {u"more"_qs, Menu::more}};

DropItem actionRow(const QString &title, std::optional<DropItem::Glyph> glyph, bool checked, std::function<void()> action)
{
    DropItem row{DropItem::Kind::action, title};
    row.glyph = std::move(glyph);
    row.checked = checked;
    row.action = std::move(action);
    return row;
}

// Drops the vertical bits, so AlignLeft | AlignVCenter compares equal to AlignLeft.
Qt::Alignment horizontal(Qt::Alignment alignment) { return alignment & Qt::AlignHorizontal_Mask; }

} // namespace

FormatBarModel::FormatBarModel(QuickReplyEditor &editor, std::function<std::optional<DropItem>()> extraMenu,
                               QObject *parent)
    : QObject(parent)
    , beep(&SystemBell::ring)
    , m_editor(editor)
    , m_extraMenu(std::move(extraMenu))
{
    connect(&m_editor, &QuickReplyEditor::stateChanged, this, &FormatBarModel::changed);
}

bool FormatBarModel::bold() const { return m_editor.state().bold; }
bool FormatBarModel::italic() const { return m_editor.state().italic; }
bool FormatBarModel::underline() const { return m_editor.state().underline; }
bool FormatBarModel::strike() const { return m_editor.state().strike; }
QString FormatBarModel::familyTitle() const { return TextFormat::title(m_editor.state().family); }

QString FormatBarModel::alignmentSymbol() const
{
    // Justified text shows the left icon, as natural text does.
    const Qt::Alignment alignment = horizontal(m_editor.state().alignment);
    // Right is tested before centre; a state with neither, including no alignment at all, shows
    // the left icon.
    if (alignment & Qt::AlignRight)
        return u"text.alignright"_qs;
    if (alignment & Qt::AlignHCenter)
        return u"text.aligncenter"_qs;
    return u"text.alignleft"_qs;
}

QList<DropItem> FormatBarModel::rows(Menu menu)
{
    QuickReplyEditor &editor = m_editor;
    const FormatState &state = editor.state();
    QList<DropItem> rows;
    switch (menu) {
    case Menu::colour:
    case Menu::highlight:
        for (const auto &[title, colour] : menu == Menu::colour ? TextFormat::colours() : TextFormat::highlights()) {
            // Actions capture the editor by reference and the colour by value, and run only when
            // the user picks the row, after rows has returned.
            rows.append(actionRow(title, DropItem::Glyph::colour(colour), false, [&editor, menu, colour] {
                editor.apply([menu, colour](TextView &view) {
                    menu == Menu::colour ? TextFormat::colour(view, colour) : TextFormat::highlight(view, colour);
                });
            }));
        }
        break;
    case Menu::font:
        for (const TextFormat::Family family : TextFormat::families) {
            // Only the font menu ticks its current value; colour, highlight and size rows are
            // never checked.
            rows.append(actionRow(TextFormat::title(family), std::nullopt, family == state.family, [&editor, family] {
                editor.apply([family](TextView &view) { TextFormat::family(view, family); });
            }));
        }
        break;
    case Menu::size:
        for (const auto &[title, points] : TextFormat::sizes()) {
            rows.append(actionRow(title, std::nullopt, false, [&editor, points] {
                editor.apply([points](TextView &view) { TextFormat::size(view, points); });
            }));
        }
        break;
    case Menu::alignment: {
        const Qt::Alignment current = horizontal(state.alignment);
        // Left is ticked for an empty alignment too, and justified text ticks none of the three.
        const std::tuple<QString, QString, Qt::Alignment, bool> choices[] = {
            {u"Left"_qs, u"text.alignleft"_qs, Qt::AlignLeft, current == Qt::Alignment() || current == Qt::AlignLeft},
            {u"Centre"_qs, u"text.aligncenter"_qs, Qt::AlignHCenter, current == Qt::AlignHCenter},
            {u"Right"_qs, u"text.alignright"_qs, Qt::AlignRight, current == Qt::AlignRight}};
        for (const auto &[title, symbol, alignment, ticked] : choices) {
            rows.append(actionRow(title, DropItem::Glyph::symbol(symbol), ticked, [&editor, alignment] {
                editor.apply([alignment](TextView &view) { TextFormat::align(view, alignment); });
            }));
        }
        break;
    }
    case Menu::more:
        rows.append(actionRow(u"Insert Picture…"_qs, DropItem::Glyph::symbol(u"photo"_qs), false,
                              [this] { emit pictureWanted(); }));
        rows.append(actionRow(u"Clear Formatting"_qs, DropItem::Glyph::symbol(u"eraser"_qs), false,
                              [&editor] { editor.apply([](TextView &view) { TextFormat::clear(view); }); }));
        // The host's row runs its own action, unwrapped.
        if (std::optional<DropItem> extra = m_extraMenu ? m_extraMenu() : std::nullopt) {
            // The divider is added only when the host's function is set and returns a row.
            rows.append(DropItem::divider());
            rows.append(std::move(*extra));
        }
        break;
    }
    return rows;
}

QVariantList FormatBarModel::rows(const QString &menu)
{
    const auto found = std::find_if(menuNames.cbegin(), menuNames.cend(), [&](const auto &name) { return name.first == menu; });
    if (found == menuNames.cend())
        return {};
    // m_menus[menu] makes the entry on first use. choose looks up the same entry, so it can act
    // only after rows has been asked for that menu.
    return m_menus[menu].script(rows(found->second));
}

void FormatBarModel::choose(const QString &menu, const QList<int> &path)
{
    // constFind never inserts, so choosing from a menu that was never built does nothing.
    const auto found = m_menus.constFind(menu);
    if (found != m_menus.constEnd())
        found->choose(path);
}

void FormatBarModel::toggleBold()
{
    // Bold and italic toggle a font trait, while underline and strike toggle a line style, through
    // two forms of TextFormat::toggle.
    m_editor.apply([](TextView &view) { TextFormat::toggle(view, TextFormat::Trait::bold); });
}

void FormatBarModel::toggleItalic()
{
    m_editor.apply([](TextView &view) { TextFormat::toggle(view, TextFormat::Trait::italic); });
}

void FormatBarModel::toggleUnderline()
{
    m_editor.apply([](TextView &view) { TextFormat::toggle(view, TextFormat::Line::underline); });
}

void FormatBarModel::toggleStrike()
{
    m_editor.apply([](TextView &view) { TextFormat::toggle(view, TextFormat::Line::strikethrough); });
}

void FormatBarModel::bulletList()
{
    m_editor.apply([](TextView &view) { TextFormat::list(view, QTextListFormat::ListDisc); });
}

void FormatBarModel::numberedList()
{
    m_editor.apply([](TextView &view) { TextFormat::list(view, QTextListFormat::ListDecimal); });
}

bool FormatBarModel::addLink(const QString &typed)
{
    // Starts true, so the result is false only when the lambda ran and TextFormat::addLink refused
    // the text; then the bell sounds, if beep is set.
    bool added = true;
    m_editor.apply([&](TextView &view) { added = TextFormat::addLink(view, typed); });
    if (!added && beep)
        beep();
    return added;
}

bool FormatBarModel::insertPicture(const QUrl &file)
{
    bool inserted = true;
    // The file URL becomes a local path first; a failure returns false without the bell.
    m_editor.apply([&](TextView &view) { inserted = TextFormat::insertPicture(view, file.toLocalFile()); });
    return inserted;
}
