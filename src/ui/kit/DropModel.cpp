/*
 * Keeps the state of one open drop-down: a stack of pages whose first page is the tidied root
 * rows, the titles of the submenus entered, the highlight, the scroll target and the type-ahead
 * buffer. Every shown list comes from currentRows, which puts a back row and a divider on deeper
 * pages, so indices from keys, pointer and view all refer to the same list. push and pop set the
 * direction flag and then change the stack in a queued call. Setters emit only on a real change,
 * and rowsForView flattens the current page into maps for QML.
 */
#include "DropModel.h"

#include "CommandKeys.h"
#include "DropMetrics.h"

#include <QVariantMap>

namespace {

// A pause longer than this between keystrokes starts a new type-ahead search.
constexpr std::chrono::milliseconds typeAheadPause{900};

QString glyphKind(DropItem::Glyph::Type type)
{
    switch (type) {
    case DropItem::Glyph::Type::symbol: return u"symbol"_qs;
    case DropItem::Glyph::Type::icon: return u"icon"_qs;
    case DropItem::Glyph::Type::aiProvider: return u"aiProvider"_qs;
    case DropItem::Glyph::Type::flag: return u"flag"_qs;
    case DropItem::Glyph::Type::swatch: return u"swatch"_qs;
    }
    return {};
}

} // namespace

// Only the root is tidied here; tidy recurses into submenu children, so every page pushed later is
// already tidy.
DropModel::DropModel(const QList<DropItem> &rows, double minWidth, const QColor &accent, bool dark, QObject *parent)
    : QObject(parent), m_stack{Page{DropItem::tidy(rows)}}, m_minWidth(minWidth), m_accent(accent), m_dark(dark)
{
}

std::optional<QString> DropModel::parentTitle(int depth) const
{
    // A page at depth d of 2 or more shows m_titles[d - 2], the title of the submenu row opened to
    // reach it; depth 3 reads m_titles[1]. Depth 1 gets no back row.
    if (depth < 2 || depth - 2 >= m_titles.size())
        return std::nullopt;
    return m_titles[depth - 2];
}

QList<DropItem> DropModel::rows(const Page &page, int depth) const
{
    const std::optional<QString> title = parentTitle(depth);
    if (!title)
        return page.items;
    return QList<DropItem>{{DropItem::Kind::back, *title}, DropItem::divider()} + page.items;
}

QList<DropItem> DropModel::currentRows() const
{
    return rows(m_stack.last(), depth());
}

QSizeF DropModel::size(int pageDepth) const
{
    // A pageDepth of zero or less means the current page, and larger values are clamped to the
    // current depth. Only the height is capped.
    const int d = pageDepth <= 0 ? depth() : std::min(pageDepth, depth());
    const QSizeF natural = DropMetrics::size(rows(m_stack[d - 1], d), m_minWidth);
    return {natural.width(), std::min(natural.height(), m_maxHeight)};
}

void DropModel::measureInto(const QList<DropItem> &items, int pageDepth, const QString &title, QSizeF &best) const
{
    QList<DropItem> shown = items;
    // This matches rows(): submenu pages are measured with their back row and divider, adding 35
    // (26 + 9) to the height. Every nested submenu is visited, including disabled ones.
    if (pageDepth > 1)
        shown = QList<DropItem>{{DropItem::Kind::back, title}, DropItem::divider()} + items;
    const QSizeF s = DropMetrics::size(shown, m_minWidth);
    best = {std::max(best.width(), s.width()), std::max(best.height(), s.height())};
    for (const DropItem &item : items) {
        if (item.kind == DropItem::Kind::submenu)
            measureInto(item.children, pageDepth + 1, item.title, best);
    }
}

QSizeF DropModel::largest() const
{
    QSizeF best(0, 0);
    measureInto(m_stack.last().items, 1, QString(), best);
    return {best.width(), std::min(best.height(), m_maxHeight)};
}

void DropModel::move(int step)
{
    const QList<DropItem> shown = currentRows();
    const auto count = int(shown.size());
    // This guard is what lets the wrap-around loop below run without a bound: at least one
    // selectable row is known to exist.
    if (std::none_of(shown.cbegin(), shown.cend(), [](const DropItem &r) { return r.selectable(); }))
        return;
    // A submenu page's first Down lands on its first item, not on the back row above it.
    const int first = shown.first().kind == DropItem::Kind::back ? 2 : 0;
    // With no highlight, Up starts at the last row and Down at the first row (index 2 on a submenu
    // page). Candidates wrap at both ends: with 5 rows and the highlight on 4, a step of 1 gives
    // 5, which wraps to 0.
    int candidate = m_highlighted ? *m_highlighted + step : (step < 0 ? count - 1 : std::min(first, count - 1));
    for (;;) {
        if (candidate < 0)
            candidate = count - 1;
        else if (candidate >= count)
            candidate = 0;
        if (shown[candidate].selectable()) {
            setHighlighted(candidate);
            setScrollTarget(candidate);
            return;
        }
        candidate += step;
    }
}

void DropModel::typeAhead(const QString &text)
{
    const auto now = clock();
    // Keystrokes less than 900 ms apart accumulate, so "c" then "o" searches for "co".
    if (now - m_typedAt > typeAheadPause)
        m_typed.clear();
    m_typed += text.toLower();
    m_typedAt = now;
    const QList<DropItem> shown = currentRows();
    // Back rows and disabled rows are never found. Prefix matches are tried over the whole page
    // before substring matches, so "ma" over rows "Format" and "Mail" lights Mail.
    const auto findable = [](const DropItem &r) {
        return r.enabled && (r.kind == DropItem::Kind::action || r.kind == DropItem::Kind::submenu);
    };
    std::optional<int> found;
    for (int i = 0; i < shown.size() && !found; ++i) {
        if (findable(shown[i]) && shown[i].title.toLower().startsWith(m_typed))
            found = i;
    }
    for (int i = 0; i < shown.size() && !found; ++i) {
        if (findable(shown[i]) && shown[i].title.toLower().contains(m_typed))
            found = i;
    }
    // With no match, the highlight stays and the buffer keeps the typed text, so further keys
    // still extend it.
    if (found) {
        setHighlighted(found);
        setScrollTarget(found);
    }
}

void DropModel::activate(std::optional<int> index)
{
    const QList<DropItem> shown = currentRows();
    if (!index || *index < 0 || *index >= shown.size())
        return;
    const DropItem &row = shown[*index];
    if (!row.enabled)
        return;
    switch (row.kind) {
    case DropItem::Kind::action:
        // The row is lit and pressed is set before pick, and from then on hover and leave leave
        // the highlight alone; this model never clears pressed again.
        setHighlighted(index);
        if (!m_pressed) {
            m_pressed = true;
            emit pressedChanged();
        }
        // Without pick, choosing an action only lights and presses it.
        if (pick)
            pick(row);
        break;
    case DropItem::Kind::submenu:
        push(row);
        break;
    case DropItem::Kind::back:
        pop();
        break;
    case DropItem::Kind::header:
    case DropItem::Kind::divider:
        break;
    }
}

void DropModel::push(const DropItem &row)
{
    // Disabled or childless submenus do not open; the current page stays.
    if (row.kind != DropItem::Kind::submenu || !row.enabled || row.children.isEmpty())
        return;
    setForward(true);
    // The stack changes on the next turn of the event loop, after the current call has returned,
    // so the card sees the direction before the page changes.
    QMetaObject::invokeMethod(
        this,
        [this, title = row.title, children = row.children] {
            // The titles are cut to one per page below the top before appending, so m_titles stays
            // one shorter than the stack. Titles left over by pop are dropped here. The children
            // are copied into the lambda because the row may belong to a temporary list.
            m_titles = m_titles.mid(0, m_stack.size() - 1);
            m_titles.append(title);
            m_stack.append(Page{children});
            setHighlighted(std::nullopt);
            setScrollTarget(std::nullopt);
            emit stackChanged();
        },
        Qt::QueuedConnection);
}

void DropModel::pop()
{
    if (m_stack.size() <= 1)
        return;
    setForward(false);
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The check is repeated because two queued pops can both run; the second then finds
            // depth 1 and only clears the highlight.
            if (m_stack.size() > 1)
                m_stack.removeLast();
            setHighlighted(std::nullopt);
            emit stackChanged();
        },
        Qt::QueuedConnection);
}

void DropModel::openHighlightedSubmenu()
{
    const QList<DropItem> shown = currentRows();
    // The highlight indexes the current shown rows, so it is bounds-checked against them before
    // use.
    if (m_highlighted && *m_highlighted < shown.size() && shown[*m_highlighted].kind == DropItem::Kind::submenu)
        push(shown[*m_highlighted]);
}

void DropModel::setHighlighted(std::optional<int> index)
{
    if (m_highlighted == index)
        return;
    m_highlighted = index;
    emit highlightedChanged();
}

void DropModel::setScrollTarget(std::optional<int> index)
{
    if (m_scrollTarget == index)
        return;
    m_scrollTarget = index;
    emit scrollTargetChanged();
}

void DropModel::setForward(bool value)
{
    if (m_forward == value)
        return;
    m_forward = value;
    emit forwardChanged();
}

void DropModel::setAppeared(bool value)
{
    if (m_appeared == value)
        return;
    m_appeared = value;
    emit appearedChanged();
}

void DropModel::setClosing(bool value)
{
    if (m_closing == value)
        return;
    m_closing = value;
    emit closingChanged();
}

void DropModel::setPlacement(bool above, bool trailing, double maxHeight)
{
    if (m_above == above && m_trailing == trailing && m_maxHeight == maxHeight)
        return;
    m_above = above;
    m_trailing = trailing;
    m_maxHeight = maxHeight;
    emit placementChanged();
    // stackChanged also fires because pageSize and scrolls depend on maxHeight.
    emit stackChanged();
}

bool DropModel::scrolls() const
{
    // Row heights are whole numbers, so with maxHeight 520 a page 520 tall does not scroll and one
    // 521 tall does; the half point absorbs fractional caps.
    return DropMetrics::size(currentRows(), m_minWidth).height() > m_maxHeight + 0.5;
}

void DropModel::hover(int index)
{
    // A non-selectable row or an index outside the page clears the highlight instead of lighting
    // it.
    if (m_pressed || highlightedIndex() == index)
        return;
    const QList<DropItem> shown = currentRows();
    const bool lit = index >= 0 && index < shown.size() && shown[index].selectable();
    setHighlighted(lit ? std::optional<int>(index) : std::nullopt);
}

void DropModel::leave(int index)
{
    // Only the lit row's leave clears the highlight, so a leave from the old row that arrives
    // after hover on a new row keeps the new highlight.
    if (!m_pressed && highlightedIndex() == index)
        setHighlighted(std::nullopt);
}

QVariantList DropModel::rowsForView() const
{
    const QList<DropItem> shown = currentRows();
    const bool anyChecked = std::any_of(shown.cbegin(), shown.cend(), [](const DropItem &r) { return r.checked; });
    const bool anyGlyph = std::any_of(shown.cbegin(), shown.cend(), [](const DropItem &r) { return r.glyph.has_value(); });
    // The table is indexed by int(row.kind), so it must follow the enum's declaration order.
    static const char *const kinds[] = {"action", "header", "divider", "submenu", "back"};
    QVariantList result;
    for (const DropItem &row : shown) {
        // hasCheck and hasGlyph are page-wide, like in DropMetrics::size, so the card draws the
        // columns that were measured. Absent optional fields become empty strings or an invalid
        // QVariant.
        QVariantMap map{
            {u"kind"_qs, QString::fromLatin1(kinds[int(row.kind)])},
            {u"title"_qs, row.title},
            {u"detail"_qs, row.detail.value_or(QString())},
            {u"shortcut"_qs, CommandKeys::text(row.shortcut.value_or(QString()))},
            {u"checked"_qs, row.checked},
            {u"destructive"_qs, row.destructive},
            {u"enabled"_qs, row.enabled},
            {u"hasCheck"_qs, anyChecked},
            {u"hasGlyph"_qs, anyGlyph},
            {u"glyphKind"_qs, row.glyph ? glyphKind(row.glyph->type) : QString()},
            {u"glyphName"_qs, row.glyph ? row.glyph->name : QString()},
            {u"glyphProvider"_qs, row.glyph ? rawValue(row.glyph->provider) : QString()},
            {u"glyphColor"_qs, row.glyph && row.glyph->swatch ? QVariant(*row.glyph->swatch) : QVariant()},
        };
        result.append(map);
    }
    return result;
}
