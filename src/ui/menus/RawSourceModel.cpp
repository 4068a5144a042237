/*
 * Shows a message's raw source as list rows of bounded length, decoded with ICU, and keeps a
 * selection that can span rows as an anchor and a cursor. `press`, `drag` and `selectAll` move
 * those two points. `pieceSelection` tells each row delegate which span of it is selected.
 * `selectedText` and `copy` join the pieces again, putting back a line feed only where the source
 * had a break.
 */
#include "RawSourceModel.h"

#include "IcuString.h"
#include "MailStore.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>

#include <unicode/unistr.h>

#include <algorithm>

namespace {

constexpr double toastSeconds = 4;
// The design's 11.5 points are pixels here; Qt's points are 4/3 of a pixel.
constexpr double fontPixels = 11.5;

} // namespace

RawSourceModel::RawSourceModel(const QString &subject, const QByteArray &source, QObject *parent)
    : QAbstractListModel(parent), m_title(u"Source: "_qs + subject)
{
    // The loop walks `at` through the decoded text in step with the pieces. After each piece it
    // skips and records the CR LF or LF that ended it. Pieces cut for length have no break after
    // them.
    const QString text = decoded(source);
    m_pieces = pieces(text);
    qsizetype at = 0;
    for (QString &piece : m_pieces) {
        at += piece.size();
        const bool crlf = QStringView(text).mid(at).startsWith(u"\r\n");
        const bool lf = !crlf && at < text.size() && text.at(at) == u'\n';
        at += crlf ? 2 : lf ? 1 : 0;
        m_breakAfter.append(crlf || lf);
        // A text view keeps CR LF as one break; positions count the same only without the CR.
        piece.replace(u"\r\n"_qs, u"\n"_qs);
    }
    // `pieces` always yields at least one piece, so `last()` is valid. The final piece never gets
    // a break, so copying adds no trailing line feed.
    m_breakAfter.last() = false;
}

std::unique_ptr<RawSourceModel> RawSourceModel::forMessage(MailStore &store, const std::optional<QString> &id)
{
    // An absent id, or one the store does not know, ends in the toast.
    const auto message = id ? store.messages().constFind(*id) : store.messages().cend();
    std::optional<QByteArray> source;
    if (message != store.messages().cend())
        source = store.messageBodies().rawSource(*id);
    if (!source) {
        store.showToast(u"Open the message first"_qs, u"alert-circle"_qs, std::nullopt, toastSeconds);
        return nullptr;
    }
    return std::make_unique<RawSourceModel>(message->subject, *source);
}

QString RawSourceModel::decoded(const QByteArray &source)
{
    // ICU replaces each maximal ill-formed subpart by one U+FFFD (Unicode 15, section 3.9), where Qt's
    // decoder would give one for every byte of a cut character.
    const QByteArray kept = source.left(maxBytes);
    return IcuString::toQString(icu::UnicodeString::fromUTF8(icu::StringPiece(kept.constData(), int32_t(kept.size()))));
}

QStringList RawSourceModel::pieces(const QString &text, qsizetype length)
{
    QStringList result;
    qsizetype start = 0;
    // The backward search starts at start + length, so a line feed right after a full-length run
    // still counts. For example, with length 10, "abcdefghij\nk" gives "abcdefghij" and "k".
    while (text.size() - start > length) {
        const qsizetype lineBreak = text.lastIndexOf(u'\n', start + length);
        // A result before `start` means the window holds no line feed, so the text is cut hard.
        if (lineBreak >= start) {
            // A CR LF break goes whole: a CR left at a piece's end would draw as an empty line.
            const qsizetype end = lineBreak > start && text.at(lineBreak - 1) == u'\r' ? lineBreak - 1 : lineBreak;
            result.append(text.mid(start, end - start));
            start = lineBreak + 1;
            continue;
        }
        qsizetype cut = start + length;
        // A cut landing on a low surrogate steps back one place, so the surrogate pair stays in
        // one piece.
        if (text.at(cut).isLowSurrogate())
            --cut;
        result.append(text.mid(start, cut - start));
        start = cut;
    }
    result.append(text.mid(start));
    return result;
}

QFont RawSourceModel::font()
{
    QFont face = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    face.setStyleHint(QFont::Monospace);
    face.setWeight(QFont::Normal);
    // 11.5 pixels × 0.75 = 8.625 points.
    face.setPointSizeF(fontPixels * 0.75);
    return face;
}

int RawSourceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_pieces.size());
}

QVariant RawSourceModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || role != PieceRole)
        return {};
    return m_pieces.at(index.row());
}

QHash<int, QByteArray> RawSourceModel::roleNames() const
{
    return {{PieceRole, "piece"}};
}

RawSourceModel::Point RawSourceModel::clamped(int piece, int position) const
{
    // This relies on there being at least one piece, which the constructor ensures.
    const int last = int(m_pieces.size()) - 1;
    if (piece < 0)
        return {0, 0};
    if (piece > last)
        return {last, int(m_pieces.at(last).size())};
    return {piece, std::clamp(position, 0, int(m_pieces.at(piece).size()))};
}

void RawSourceModel::press(int piece, int position, bool extend)
{
    m_cursor = clamped(piece, position);
    if (!extend)
        m_anchor = m_cursor;
    emit selectionChanged();
}

void RawSourceModel::drag(int piece, int position)
{
    m_cursor = clamped(piece, position);
    emit selectionChanged();
}

void RawSourceModel::selectAll()
{
    m_anchor = {0, 0};
    // A piece past the last one clamps to the end of the last piece.
    m_cursor = clamped(int(m_pieces.size()), 0);
    emit selectionChanged();
}

std::pair<int, int> RawSourceModel::pieceSelection(int piece) const
{
    // The ends are ordered with Point's own ordering, so a drag upwards selects the same span as a
    // drag downwards.
    const Point from = std::min(m_anchor, m_cursor);
    const Point to = std::max(m_anchor, m_cursor);
    // Rows outside the span, and any empty selection, get (0, 0).
    if (piece < from.piece || piece > to.piece || from == to)
        return {0, 0};
    return {piece == from.piece ? from.position : 0, piece == to.piece ? to.position : int(m_pieces.at(piece).size())};
}

QString RawSourceModel::selectedText() const
{
    const Point from = std::min(m_anchor, m_cursor);
    const Point to = std::max(m_anchor, m_cursor);
    QString text;
    for (int piece = from.piece; piece <= to.piece && from != to; ++piece) {
        const auto [start, end] = pieceSelection(piece);
        text += QStringView(m_pieces.at(piece)).mid(start, end - start);
        // A line feed goes only between pieces the source separated by a break; a piece cut for
        // length joins the next one directly.
        if (piece < to.piece && m_breakAfter.at(piece))
            text += u'\n';
    }
    return text;
}

void RawSourceModel::copy() const
{
    const QString text = selectedText();
    // An empty selection leaves the clipboard as it was.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}
