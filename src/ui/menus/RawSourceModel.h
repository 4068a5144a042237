#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class MailStore;

// One message's source as its window shows it: plain text, never interpreted, cut into pieces of a few
// hundred lines so that a window on a source of megabytes lays out only what is in view. Each row is
// one piece, its line breaks as LF alone (as a text view counts them); the pieces stack as
// consecutive lines. The selection runs from an anchor to a cursor, each a piece and a position in
// it, so it may span pieces.
class RawSourceModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the source window")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QFont font READ font CONSTANT)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged)

public:
    enum Role { PieceRole = Qt::UserRole + 1 };

    // Bytes shown at most: a source beyond this is almost always a large attachment's encoding.
    static constexpr qsizetype maxBytes = 2'000'000;
    // UTF-16 units per piece at most. Laying out text costs about 0.6 µs a character here, so a
    // piece that scrolls into view takes about 10 ms: within a frame.
    static constexpr qsizetype pieceLength = 16'384;

    RawSourceModel(const QString &subject, const QByteArray &source, QObject *parent = nullptr);

    // The model of a message's source; none without a message or a source, after saying so in a toast.
    static std::unique_ptr<RawSourceModel> forMessage(MailStore &store, const std::optional<QString> &id);

    // The first `maxBytes` as UTF-8; every ill-formed sequence, a character cut at the limit included,
    // becomes one U+FFFD.
    static QString decoded(const QByteArray &source);
    // `text` cut after the last line break within each `length` units (the break itself dropped), or
    // at `length` in a line longer than that, never inside a surrogate pair. At least one piece.
    static QStringList pieces(const QString &text, qsizetype length = pieceLength);

    QString title() const { return m_title; }
    // The monospaced face at 11.5 points.
    static QFont font();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A press at a position of a piece: the selection starts there, or reaches there with `extend`.
    Q_INVOKABLE void press(int piece, int position, bool extend);
    // The pointer dragged to a position of a piece: the selection reaches there.
    Q_INVOKABLE void drag(int piece, int position);
    Q_INVOKABLE void selectAll();
    // The selected part of one piece, [start, end) in its units; empty (0, 0) when none of it is.
    Q_INVOKABLE int selectionStart(int piece) const { return pieceSelection(piece).first; }
    Q_INVOKABLE int selectionEnd(int piece) const { return pieceSelection(piece).second; }
    // The whole selection as one text, the pieces joined by the line breaks their cuts dropped.
    QString selectedText() const;
    // Puts the selection on the clipboard; nothing when none.
    Q_INVOKABLE void copy() const;

signals:
    void selectionChanged();

private:
    struct Point {
        int piece = 0;
        int position = 0;
        friend auto operator<=>(const Point &, const Point &) = default;
    };
    Point clamped(int piece, int position) const;
    std::pair<int, int> pieceSelection(int piece) const;

    QString m_title;
    QStringList m_pieces;
    // Whether a line break was dropped after each piece's cut (the last piece has none).
    QList<bool> m_breakAfter;
    Point m_anchor;
    Point m_cursor;
};
