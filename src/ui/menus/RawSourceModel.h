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
// one piece; the pieces stack as consecutive lines.
class RawSourceModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the source window")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QFont font READ font CONSTANT)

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

private:
    QString m_title;
    QStringList m_pieces;
};
