#pragma once

#include "Palette.h"
#include "ProviderKind.h"

#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

// An account's provider glyph on a small disc with a separating ring in the card colour and a soft
// shadow, to overlap a picture or a card. The item is larger than the badge by the ring and the
// shadow; `size` is the disc's diameter and the disc sits centred.
class ProviderBadge : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Palette pal READ pal WRITE setPal NOTIFY changed)
    Q_PROPERTY(QString provider READ provider WRITE setProvider NOTIFY changed)
    Q_PROPERTY(qint64 colorIndex READ colorIndex WRITE setColorIndex NOTIFY changed)
    Q_PROPERTY(QString accountName READ accountName WRITE setAccountName NOTIFY changed)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY changed)
    // "<provider title> · <account name>", for a tooltip.
    Q_PROPERTY(QString help READ help NOTIFY changed)
    // "<provider title> account <account name>".
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)

public:
    static constexpr double glyphScale = 0.66;
    static constexpr double ringWidth = 1.5;
    // The shadow's reach below the ring: its blur and its offset.
    static constexpr double shadowBlur = 1;
    static constexpr double shadowOffset = 0.5;

    // Where the parts lie in an item whose disc is `size` across.
    struct Geometry {
        QSizeF item;
        QRectF disc;
        QRectF glyph;
        // The ring's outer edge; it runs inward to the disc.
        QRectF ring;
    };
    static Geometry geometry(double size);
    // White in light palettes, a grey of white level 0.16 in dark ones.
    static QColor discColor(const Palette &palette);
    static QString help(ProviderKind kind, const QString &accountName);
    static QString accessibleName(ProviderKind kind, const QString &accountName);
    static void draw(QPainter &painter, const Palette &palette, ProviderKind kind, std::int64_t colorIndex, double size);

    explicit ProviderBadge(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    Palette pal() const { return m_pal; }
    void setPal(const Palette &value);
    QString provider() const { return m_provider; }
    void setProvider(const QString &value);
    qint64 colorIndex() const { return m_colorIndex; }
    void setColorIndex(qint64 value);
    QString accountName() const { return m_accountName; }
    void setAccountName(const QString &value);
    qreal size() const { return m_size; }
    void setSize(qreal value);
    QString help() const;
    QString accessibleName() const;

signals:
    void changed();

private:
    ProviderKind kind() const;
    void changedBy();

    Palette m_pal = Palette::light();
    QString m_provider = u"imap"_qs;
    qint64 m_colorIndex = 0;
    QString m_accountName;
    qreal m_size = 16;
};
