#pragma once

#include "ProviderKind.h"
#include "WorkspaceTint.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

// The bare mark of an account's provider: the service's logo, or for a generic IMAP account the mail
// icon in the account's tint, so that several generic accounts can be told apart.
class ProviderGlyph : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The raw value of the account's ProviderKind.
    Q_PROPERTY(QString provider READ provider WRITE setProvider NOTIFY changed)
    Q_PROPERTY(qint64 colorIndex READ colorIndex WRITE setColorIndex NOTIFY changed)
    // The side of the square the mark fills.
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY changed)

public:
    // A logo, or the mail icon in a tint.
    struct Mark {
        std::optional<ProviderKind> logo;
        std::optional<WorkspaceTint> tint;

        friend bool operator==(const Mark &, const Mark &) = default;
    };

    explicit ProviderGlyph(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    static Mark mark(ProviderKind kind, std::int64_t colorIndex);
    // Draws the mark of `kind` for an account of `colorIndex` into a square box.
    static void draw(QPainter &painter, const QRectF &box, ProviderKind kind, std::int64_t colorIndex);

    QString provider() const { return m_provider; }
    void setProvider(const QString &value);
    qint64 colorIndex() const { return m_colorIndex; }
    void setColorIndex(qint64 value);
    qreal size() const { return m_size; }
    void setSize(qreal value);

signals:
    void changed();

private:
    QString m_provider = u"imap"_qs;
    qint64 m_colorIndex = 0;
    qreal m_size = 16;
};
