/*
 * Lays the logic's chips out in lines and offers each line as one model row, whose chips role
 * holds the logic's chip maps with x, width and nameWidth added. A new logic, width or font, and
 * each chipsChanged from the logic, runs relayout. It measures each chip's display text, flows the
 * chips and then the typing field through FlowLayoutEngine, and groups the rects by line. It then
 * announces only the rows that differ and emits placed for the field's place and the heights.
 */
#include "RecipientLines.h"

#include "FlowLayoutEngine.h"
#include "RecipientFieldLogic.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

RecipientLines::RecipientLines(QObject *parent) : QAbstractListModel(parent) {}

void RecipientLines::setLogic(RecipientFieldLogic *logic)
{
    if (m_logic == logic)
        return;
    if (m_logic)
        disconnect(m_logic, nullptr, this, nullptr);
    m_logic = logic;
    if (m_logic)
        connect(m_logic, &RecipientFieldLogic::chipsChanged, this, &RecipientLines::relayout);
    emit logicChanged();
    relayout();
}

void RecipientLines::setWidth(double width)
{
    if (m_width == width)
        return;
    m_width = width;
    emit widthChanged();
    relayout();
}

void RecipientLines::setFont(const QFont &font)
{
    if (m_font == font)
        return;
    m_font = font;
    emit fontChanged();
    relayout();
}

double RecipientLines::shownHeight() const
{
    // Four lines take 4 * 22 + 3 * 4 = 100; fewer lines show all of contentHeight.
    return std::min(m_contentHeight, shownLines * lineHeight + (shownLines - 1) * spacing);
}

int RecipientLines::lineOf(const QString &key) const
{
    for (qsizetype line = 0; line < m_lines.size(); ++line) {
        for (const QVariant &chip : m_lines.at(line)) {
            if (chip.toMap().value(u"key"_qs).toString() == key)
                return int(line);
        }
    }
    return -1;
}

int RecipientLines::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant RecipientLines::data(const QModelIndex &index, int role) const
{
    // Only the chips role carries data; any other role or an index outside the lines gives an
    // empty value.
    if (role != chipsRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return m_lines.at(index.row());
}

QHash<int, QByteArray> RecipientLines::roleNames() const
{
    return {{chipsRole, "chips"}};
}

void RecipientLines::relayout()
{
    // Before the view has a width every chip would take a line of its own.
    const QVariantList chips = m_logic && m_width > 0 ? m_logic->chips() : QVariantList();
    const QFontMetricsF metrics(m_font);
    QList<QSizeF> ideal;
    ideal.reserve(chips.size() + 1);
    QList<double> names;
    names.reserve(chips.size());
    for (const QVariant &chip : chips) {
        // The name's width is rounded up and held to nameMaximum: a name measuring 100.3 takes
        // 101, and the chip asks for 101 + 30 = 131.
        const double name
            = std::min(std::ceil(metrics.horizontalAdvance(chip.toMap().value(u"display"_qs).toString())), nameMaximum);
        names.append(name);
        ideal.append({name + chipFrame, lineHeight});
    }
    // The field comes last, so rects.back() is its place and its line is the last one.
    ideal.append({fieldMinimum, lineHeight});
    // A row narrower than fieldMinimum is flowed as if fieldMinimum wide, so the field always fits
    // on a line.
    const double width = std::max(m_width, fieldMinimum);
    const QSizeF measured = FlowLayoutEngine::measure(ideal, width, spacing);
    const QList<QRectF> rects = FlowLayoutEngine::place(ideal, QRectF(0, 0, width, measured.height()), spacing);
    const auto lineAt = [](const QRectF &rect) { return qsizetype(std::lround(rect.y() / (lineHeight + spacing))); };

    QList<QVariantList> lines(lineAt(rects.back()) + 1);
    for (qsizetype i = 0; i < chips.size(); ++i) {
        QVariantMap chip = chips.at(i).toMap();
        chip.insert(u"x"_qs, rects.at(i).x());
        chip.insert(u"width"_qs, rects.at(i).width());
        // When the flow gives a chip less than its ideal width, its name shrinks by the same
        // amount.
        chip.insert(u"nameWidth"_qs, std::min(names.at(i), rects.at(i).width() - chipFrame));
        lines[lineAt(rects.at(i))].append(chip);
    }

    // Only the lines that differ are announced: a chip added at the end redraws the last line.
    const qsizetype common = std::min(lines.size(), m_lines.size());
    qsizetype first = 0;
    while (first < common && lines.at(first) == m_lines.at(first))
        ++first;
    // first and last bound the changed run within the lines both lists have; equal lists leave
    // last below first and nothing is announced.
    qsizetype last = common - 1;
    while (last >= first && lines.at(last) == m_lines.at(last))
        --last;
    // Rows are removed first, then the common rows changed, then new rows inserted, so every index
    // given to the view exists at that moment.
    if (lines.size() < m_lines.size()) {
        beginRemoveRows({}, int(lines.size()), int(m_lines.size() - 1));
        m_lines.resize(lines.size());
        endRemoveRows();
    }
    for (qsizetype line = first; line <= last; ++line)
        m_lines[line] = lines.at(line);
    if (first <= last)
        emit dataChanged(index(int(first)), index(int(last)), {chipsRole});
    if (lines.size() > m_lines.size()) {
        beginInsertRows({}, int(m_lines.size()), int(lines.size() - 1));
        m_lines.append(lines.mid(m_lines.size()));
        endInsertRows();
    }
    m_field = rects.back();
    m_contentHeight = measured.height();
    emit placed();
}
