#pragma once

#include <QAbstractListModel>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class RecipientFieldLogic;

// A recipient row's chips laid out in lines, one model row per line, so that a view makes only the
// lines it shows: a reply to thousands would otherwise make every chip before its first frame. The
// typing field follows the last chip, stretched to the end of its line or alone on the next one.
// Chip widths come from the chip font's metrics; a line's chips carry their x and width.
class RecipientLines : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecipientFieldLogic *logic READ logic WRITE setLogic NOTIFY logicChanged)
    // The row's width, and the font of a chip's text.
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    // Where the typing field goes, in the lines' coordinates.
    Q_PROPERTY(double fieldX READ fieldX NOTIFY placed)
    Q_PROPERTY(double fieldY READ fieldY NOTIFY placed)
    Q_PROPERTY(double fieldWidth READ fieldWidth NOTIFY placed)
    // The height of every line; the height the row shows, at most `shownLines` of them (it scrolls).
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY placed)
    Q_PROPERTY(double shownHeight READ shownHeight NOTIFY placed)
    Q_PROPERTY(double lineHeight READ chipHeight CONSTANT)
    Q_PROPERTY(double spacing READ gap CONSTANT)

public:
    enum Role { chipsRole = Qt::UserRole + 1 };

    // A chip's height, the gap between chips and between lines.
    static constexpr double lineHeight = 22;
    static constexpr double spacing = 4;
    // The typing field's least width before it moves to a line of its own.
    static constexpr double fieldMinimum = 120;
    // The widest a chip's name shows, and what a chip adds around it (margins, the remove button).
    static constexpr double nameMaximum = 260;
    static constexpr double chipFrame = 8 + 4 + 14 + 4;
    // Lines a row shows before it scrolls: three rows of four keep the body and Send in a window of
    // the least height.
    static constexpr int shownLines = 4;

    explicit RecipientLines(QObject *parent = nullptr);

    RecipientFieldLogic *logic() const { return m_logic; }
    void setLogic(RecipientFieldLogic *logic);
    double width() const { return m_width; }
    void setWidth(double width);
    const QFont &font() const { return m_font; }
    void setFont(const QFont &font);

    double fieldX() const { return m_field.x(); }
    double fieldY() const { return m_field.y(); }
    double fieldWidth() const { return m_field.width(); }
    double contentHeight() const { return m_contentHeight; }
    double shownHeight() const;
    static double chipHeight() { return lineHeight; }
    static double gap() { return spacing; }

    // The line that holds the chip with that key; -1 for none.
    Q_INVOKABLE int lineOf(const QString &key) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void logicChanged();
    void widthChanged();
    void fontChanged();
    void placed();

private:
    void relayout();

    QPointer<RecipientFieldLogic> m_logic;
    double m_width = 0;
    QFont m_font;
    // Per line, its chips as the logic describes them with their x and width added.
    QList<QVariantList> m_lines;
    QRectF m_field;
    double m_contentHeight = lineHeight;
};
