#pragma once

#include "SceneLayer.h"

#include <QImage>
#include <QList>
#include <QtQml/qqmlregistration.h>

class WelcomeLayout;

// The welcome page's story: every 3 s an envelope leaves one of the four provider pills in turn,
// flies on an arc into the mark on the ghost window's edge, shrinking and tilting, and the mark
// answers each landing. Everything is a function of the scene time; the item fills the scene and
// draws the envelope in flight and the mark.
// Under reduced motion no envelope flies and the mark rests.
class MailFlight : public SceneLayer {
    Q_OBJECT
    QML_ELEMENT

public:
    struct Letter {
        // The launch number.
        int k = 0;
        QPointF point;
        double scale = 1;
        // Degrees, clockwise.
        double angle = 0;
        double opacity = 1;
    };
    // The envelopes in flight at `t`, in launch order; none from a pill without a place.
    static QList<Letter> letters(const WelcomeLayout &layout, const QHash<int, QPointF> &places, double t);
    // The ages of the landings of the last 1.6 s, oldest first.
    static QList<double> landings(double t);
    // Seconds since sender `k` (0 … 3) last launched at `t`; −1 before its first launch.
    static double secondsSinceLaunch(int k, double t);

    using SceneLayer::SceneLayer;

    void paint(QPainter *painter) override;

private:
    const QImage &letterImage(double ratio);

    QImage m_letter;
    bool m_letterDark = false;
};
