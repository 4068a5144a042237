#include "RawSourceModel.h"

#include "IcuString.h"
#include "MailStore.h"

#include <QFontDatabase>

#include <unicode/unistr.h>

namespace {

constexpr double toastSeconds = 4;
// The design's 11.5 points are pixels here; Qt's points are 4/3 of a pixel.
constexpr double fontPixels = 11.5;

} // namespace

RawSourceModel::RawSourceModel(const QString &subject, const QByteArray &source, QObject *parent)
    : QAbstractListModel(parent), m_title(u"Source: "_qs + subject), m_pieces(pieces(decoded(source)))
{
}

std::unique_ptr<RawSourceModel> RawSourceModel::forMessage(MailStore &store, const std::optional<QString> &id)
{
    const auto message = id ? store.messages().constFind(*id) : store.messages().cend();
    std::optional<QByteArray> source;
    if (message != store.messages().cend())
        source = store.rawSource(*id);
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
    while (text.size() - start > length) {
        const qsizetype lineBreak = text.lastIndexOf(u'\n', start + length);
        if (lineBreak >= start) {
            // A CR LF break goes whole: a CR left at a piece's end would draw as an empty line.
            const qsizetype end = lineBreak > start && text.at(lineBreak - 1) == u'\r' ? lineBreak - 1 : lineBreak;
            result.append(text.mid(start, end - start));
            start = lineBreak + 1;
            continue;
        }
        qsizetype cut = start + length;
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
