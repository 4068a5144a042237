#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSharedPointer>

#include <functional>
#include <optional>

class QQuickItem;
class QQuickItemGrabResult;

// A picture of one message of the reader's page, the whole message and not only the part in view: the
// page is scrolled through it one view at a time, each view is grabbed once the engine has drawn it at
// that position, the pieces are stitched, and the page goes back to where it was. The page's scroll bar
// stays hidden meanwhile. Lives until `done` has run (with a null image when the view went away).
class MessagePicture : public QObject
{
    Q_OBJECT

public:
    // Runs a script in the page and hands its answer back; see ReaderController::Runner.
    using Runner = std::function<void(const QString &script, std::function<void(const QVariant &)> done)>;

    // One view's worth: where the page is scrolled to, and the rows of the message it adds, in page units.
    struct Slice {
        double scrollY = 0;
        double top = 0;
        double bottom = 0;
        friend bool operator==(const Slice &, const Slice &) = default;
    };
    // The scroll positions that show `top`..`bottom` of a page `pageHeight` high through a view
    // `viewHeight` high, each adding the rows the ones before did not show.
    static QList<Slice> slices(double top, double bottom, double viewHeight, double pageHeight);
    // The tallest picture in pixels; a longer message is pictured down to there.
    static constexpr int maxHeight = 16384;

    // `section` is the message's rectangle in page units; the picture has `scale` pixels per view unit.
    MessagePicture(QQuickItem &web, Runner run, const QRectF &section, qreal scale,
                   std::function<void(const QImage &)> done, QObject *parent = nullptr);

private slots:
    void scrolled();

private:
    void start(const QVariant &page);
    void next();
    // Grabs the view after `framesToWait` of its redraws.
    void grabAfterRedraws();
    void grab();
    void finish();
    double scrollY() const;

    QPointer<QQuickItem> m_web;
    Runner m_run;
    QRectF m_section;
    qreal m_scale;
    double m_zoom = 1;
    std::function<void(const QImage &)> m_done;
    QList<Slice> m_slices;
    qsizetype m_next = 0;
    bool m_waiting = false;
    int m_frames = 0;
    QMetaObject::Connection m_swapped;
    std::optional<QPointF> m_restore;
    QImage m_picture;
    QSharedPointer<QQuickItemGrabResult> m_grab;
    // The last slice's grab, and how often the current slice was grabbed again because it matched it.
    QImage m_lastGrab;
    int m_regrabs = 0;
};
