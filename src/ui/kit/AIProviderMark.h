#pragma once

#include "AIProvider.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The small square mark of an AI provider: its symbol in the provider's tint on its badge colour,
// 18 x 18 points. No artwork files ship, so every provider shows its symbol.
class AIProviderMark : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The raw value of an AIProvider ("openAI", "off", …).
    Q_PROPERTY(QString provider READ provider WRITE setProvider NOTIFY changed)
    // Picks the secondary colour for providers without a tint.
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)

public:
    struct Style {
        std::optional<QColor> tint;
        QColor badge;
        QString symbol;
    };
    static Style style(AIProvider provider);
    static void draw(QPainter &painter, const QRectF &box, AIProvider provider, bool dark);

    explicit AIProviderMark(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    QString provider() const { return m_provider; }
    void setProvider(const QString &value);
    bool dark() const { return m_dark; }
    void setDark(bool value);

signals:
    void changed();

private:
    QString m_provider = u"off"_qs;
    bool m_dark = false;
};
