/*
 * Builds the Format menu as QVariant rows and keeps one closure per numbered action in m_commands,
 * which run invokes by number. Each rows call rebuilds that table, so a number refers only to the
 * latest menu. Formatting runs through ComposerEditor::command on the TextView. Add Link and
 * Insert Picture first store the body's cursor as a pending target, one question at a time.
 * answerLink and answerPicture later apply the change at that cursor through runAt. runAt first
 * checks that the body is the same document, that the session has a model and that no draft is
 * being saved. ran is emitted once a command finishes, giving the keyboard back to the body.
 */
#include "FormatMenu.h"

#include "ComposerSession.h"
#include "SystemBell.h"
#include "TextFormat.h"
#include "TextView.h"

#include <QImageReader>
#include <QTextDocument>
#include <QVariantMap>

// beep defaults to SystemBell::ring; a test may replace it or clear it, and an empty beep is
// skipped.
FormatMenu::FormatMenu(QObject *parent) : QObject(parent), beep(&SystemBell::ring) {}

void FormatMenu::setEditor(ComposerEditor *editor)
{
    if (m_editor == editor)
        return;
    m_editor = editor;
    emit editorChanged();
}

QStringList FormatMenu::pictureFilters()
{
    QStringList patterns;
    // Each suffix becomes a pattern; suffixes png and jpg give the single filter "Images (*.png
    // *.jpg)".
    for (const QByteArray &suffix : QImageReader::supportedImageFormats())
        patterns.append(u"*."_qs + QString::fromLatin1(suffix));
    return {u"Images ("_qs + patterns.join(u' ') + u')'};
}

QVariantList FormatMenu::rows()
{
    // Command numbers index this vector, so a number kept from an earlier menu now means a row of
    // the new one or lies out of range.
    m_commands.clear();
    const auto command = [this](std::function<void(TextView &)> change) {
        // The closure captures the editor as a QPointer at build time. It therefore acts on that
        // editor even after setEditor, and does nothing once that editor is destroyed.
        m_commands.push_back([editor = m_editor, change = std::move(change)] {
            if (editor)
                editor->command(change);
        });
        // The row carries the index of the closure just pushed.
        return int(m_commands.size() - 1);
    };
    // A row gets "symbol" and "shortcut" keys only when they are non-empty.
    const auto action = [](const QString &title, int number, const QString &symbol = {}, const QString &shortcut = {}) {
        QVariantMap row{{u"title"_qs, title}, {u"command"_qs, number}};
        if (!symbol.isEmpty())
            row.insert(u"symbol"_qs, symbol);
        if (!shortcut.isEmpty())
            row.insert(u"shortcut"_qs, shortcut);
        return row;
    };
    const auto submenu = [](const QString &title, const QString &symbol, const QVariantList &children) {
        return QVariantMap{{u"kind"_qs, u"submenu"_qs}, {u"title"_qs, title}, {u"symbol"_qs, symbol},
                           {u"children"_qs, children}};
    };
    const QVariantMap divider{{u"kind"_qs, u"divider"_qs}};
    // Each swatch gets its own command bound to its table entry's colour; entries without a colour
    // pass an empty optional to apply.
    const auto swatches = [&](const QList<std::pair<QString, std::optional<QColor>>> &table, auto apply) {
        QVariantList children;
        for (const auto &[name, colour] : table) {
            QVariantMap row = action(name, command([apply, colour](TextView &view) { apply(view, colour); }));
            // No colour draws an empty swatch.
            row.insert(u"swatch"_qs, colour ? QVariant(*colour) : QVariant());
            children.append(row);
        }
        return children;
    };

    QVariantList fonts;
    for (const TextFormat::Family family : TextFormat::families)
        fonts.append(action(TextFormat::title(family),
                            command([family](TextView &view) { TextFormat::family(view, family); })));
    QVariantList sizes;
    for (const auto &[title, points] : TextFormat::sizes())
        sizes.append(action(title, command([points](TextView &view) { TextFormat::size(view, points); })));
    QVariantList alignments;
    const std::pair<QString, std::pair<QString, Qt::Alignment>> aligned[] = {
        {u"Left"_qs, {u"text.alignleft"_qs, Qt::AlignLeft}},
        {u"Centre"_qs, {u"text.aligncenter"_qs, Qt::AlignHCenter}},
        {u"Right"_qs, {u"text.alignright"_qs, Qt::AlignRight}}};
    for (const auto &[title, how] : aligned)
        alignments.append(action(title, command([alignment = how.second](TextView &view) { TextFormat::align(view, alignment); }),
                                 how.first));

    // Link and picture skip editor->command: they only store a target, and run's asking check then
    // withholds ran so the question keeps the keyboard.
    const auto link = int(m_commands.size());
    m_commands.push_back([this] { askLink(); });
    const auto picture = int(m_commands.size());
    m_commands.push_back([this] { askPicture(); });

    // Commands are numbered in build order (fonts, sizes, alignments, link, picture, then these
    // rows left to right), not in display order, so each row must carry its own number.
    return {
        action(u"Bold"_qs, command([](TextView &view) { TextFormat::toggle(view, TextFormat::Trait::bold); }),
               u"bold"_qs, u"Ctrl+B"_qs),
        action(u"Italic"_qs, command([](TextView &view) { TextFormat::toggle(view, TextFormat::Trait::italic); }),
               u"italic"_qs, u"Ctrl+I"_qs),
        action(u"Underline"_qs, command([](TextView &view) { TextFormat::toggle(view, TextFormat::Line::underline); }),
               u"underline"_qs, u"Ctrl+U"_qs),
        action(u"Strikethrough"_qs,
               command([](TextView &view) { TextFormat::toggle(view, TextFormat::Line::strikethrough); }),
               u"strikethrough"_qs),
        divider,
        submenu(u"Text Colour"_qs, u"paintpalette"_qs,
                swatches(TextFormat::colours(), [](TextView &view, const std::optional<QColor> &colour) {
                    TextFormat::colour(view, colour);
                })),
        submenu(u"Highlight"_qs, u"highlighter"_qs,
                swatches(TextFormat::highlights(), [](TextView &view, const std::optional<QColor> &colour) {
                    TextFormat::highlight(view, colour);
                })),
        submenu(u"Font"_qs, u"textformat"_qs, fonts),
        submenu(u"Text Size"_qs, u"textformat.size"_qs, sizes),
        submenu(u"Alignment"_qs, u"text.alignleft"_qs, alignments),
        divider,
        action(u"Bulleted List"_qs,
               command([](TextView &view) { TextFormat::list(view, QTextListFormat::ListDisc); }), u"list.bullet"_qs),
        action(u"Numbered List"_qs,
               command([](TextView &view) { TextFormat::list(view, QTextListFormat::ListDecimal); }),
               u"list.number"_qs),
        action(u"Add Link…"_qs, link, u"link"_qs, u"Ctrl+K"_qs),
        action(u"Insert Picture…"_qs, picture, u"photo"_qs),
        action(u"Clear Formatting"_qs, command([](TextView &view) { TextFormat::clear(view); }), u"eraser"_qs),
    };
}

void FormatMenu::run(int command)
{
    // Negative numbers and numbers from an older, longer menu are ignored.
    if (command < 0 || command >= int(m_commands.size()))
        return;
    // The rows may be rebuilt while the command runs.
    const std::function<void()> chosen = m_commands.at(std::size_t(command));
    chosen();
    // A question keeps the keyboard until it is answered.
    if (!askingLink() && !askingPicture())
        emit ran();
}

bool FormatMenu::formatKey(int key, int modifiers, bool claim)
{
    // Only Ctrl, Alt, Shift and Meta are compared, so Ctrl+Shift+B is not claimed while keypad or
    // other flags do not matter.
    const int held = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    if (held != Qt::ControlModifier)
        return false;
    // Ctrl+K leaves toggle null, which chosen treats as asking for a link.
    void (ComposerEditor::*toggle)() = nullptr;
    switch (key) {
    case Qt::Key_B:
        toggle = &ComposerEditor::toggleBold;
        break;
    case Qt::Key_I:
        toggle = &ComposerEditor::toggleItalic;
        break;
    case Qt::Key_U:
        toggle = &ComposerEditor::toggleUnderline;
        break;
    case Qt::Key_K:
        break;
    default:
        return false;
    }
    const std::function<void()> chosen = [this, toggle] {
        if (toggle)
            (m_editor->*toggle)();
        else
            askLink();
    };
    // With claim set, or with no editor, the key is still reported as handled but nothing runs.
    if (!claim && m_editor) {
        chosen();
        if (!askingLink())
            emit ran();
    }
    return true;
}

std::optional<QTextCursor> FormatMenu::target() const
{
    TextView *view = m_editor ? m_editor->view() : nullptr;
    // With no view or document there is no target, so askLink and askPicture ask nothing.
    if (!view || !view->document())
        return std::nullopt;
    return view->cursor();
}

void FormatMenu::runAt(const QTextCursor &target, const std::function<void(TextView &)> &change)
{
    TextView *view = m_editor ? m_editor->view() : nullptr;
    const ComposerSession *session = m_editor ? m_editor->session() : nullptr;
    // A null cursor or one from another document means the body was replaced. That, a missing
    // session or model, or a draft being saved makes the answer do nothing, and ran is not
    // emitted.
    if (!view || target.isNull() || target.document() != view->document() || !session || !session->model()
        || session->savingDraft())
        return;
    // The stored cursor's range is reselected first, so the change lands where the question was
    // asked even if the selection has moved since.
    m_editor->command([&](TextView &body) {
        body.select(target.selectionStart(), target.selectionEnd());
        change(body);
    });
    emit ran();
}

void FormatMenu::askLink()
{
    // A second question while one is pending is ignored, so askingLink and askingPicture are never
    // both true.
    if (m_linkTarget || m_pictureTarget)
        return;
    // Without a body the target stays empty and askingChanged is not emitted.
    m_linkTarget = target();
    if (m_linkTarget)
        emit askingChanged();
}

void FormatMenu::answerLink(bool add, const QString &typed)
{
    // The pending target is cleared before acting, so a repeated answer finds nothing and returns.
    const std::optional<QTextCursor> at = std::exchange(m_linkTarget, std::nullopt);
    if (!at)
        return;
    // askingChanged fires on cancel too, since the question closes either way.
    emit askingChanged();
    if (!add)
        return;
    bool refused = false;
    // A false result from addLink marks the address as refused, which rings beep.
    runAt(*at, [&](TextView &view) { refused = !TextFormat::addLink(view, typed); });
    if (refused && beep)
        beep();
}

void FormatMenu::askPicture()
{
    if (m_linkTarget || m_pictureTarget)
        return;
    m_pictureTarget = target();
    if (m_pictureTarget)
        emit askingChanged();
}

void FormatMenu::answerPicture(const QUrl &file)
{
    // As with links, the first answer clears the question and any later one is ignored.
    const std::optional<QTextCursor> at = std::exchange(m_pictureTarget, std::nullopt);
    if (!at)
        return;
    emit askingChanged();
    // Only a local file: the dialog gives nothing else, and nothing else is read.
    if (!file.isLocalFile())
        return;
    // The picture is inserted at the range stored when the dialog opened.
    runAt(*at, [&](TextView &view) { TextFormat::insertPicture(view, file.toLocalFile()); });
}
