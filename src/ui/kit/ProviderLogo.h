#pragma once

#include "ProviderKind.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The mark of a mail service, drawn from shapes on a 24-unit box at any size. "imap" has no mark
// of its own: the generic mail icon stands for it.
class ProviderLogo : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The raw value of a ProviderKind ("gmail" … "imap").
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY changed)
    // The colour of the "imap" icon (the secondary foreground of the surroundings).
    Q_PROPERTY(QColor secondary READ secondary WRITE setSecondary NOTIFY changed)

public:
    explicit ProviderLogo(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    // Draws a kind's mark into a box; used by the item and by window-level code.
    static void draw(QPainter &painter, const QRectF &box, ProviderKind kind, const QColor &secondary);

    QString kind() const { return m_kind; }
    void setKind(const QString &value);
    qreal size() const { return m_size; }
    void setSize(qreal value);
    QColor secondary() const { return m_secondary; }
    void setSecondary(const QColor &value);

signals:
    void changed();

private:
    QString m_kind = u"imap"_qs;
    qreal m_size = 24;
    QColor m_secondary = QColor(0, 0, 0, 128);
};
