#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The wordless miniature of the main window on the welcome page: window dots, account squares, a
// sidebar, a message list with its tab switch and six rows, and a reader, all in soft tints. Its
// lower part fades into the backdrop. The item reaches `shadowRoom` past the card on every side so
// the card's shadow has room; the card is the rest.
class GhostWindow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(double shadowRoom READ shadowRoomValue CONSTANT)

public:
    static constexpr double shadowRoom = 60;

    // The column edges of a card `width` wide.
    struct Columns {
        double rail = 0;
        double sidebar = 0;
        double list = 0;
        // The three dividers.
        double dividers[3] = {0, 0, 0};
        double readerX = 0;
        // Never below 0, however narrow the card.
        double readerWidth = 0;
    };
    static Columns columns(double width);

    explicit GhostWindow(QQuickItem *parent = nullptr);

    double shadowRoomValue() const { return shadowRoom; }
    bool dark() const { return m_dark; }
    void setDark(bool dark);

    void paint(QPainter *painter) override;
    // Draws the card into `card` (its shadow reaches below and beside it), before the fade.
    static void paintCard(QPainter &painter, const QRectF &card, bool dark);

signals:
    void darkChanged();

private:
    bool m_dark = false;
};
