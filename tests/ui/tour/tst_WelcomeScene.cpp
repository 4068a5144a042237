#include "GhostWindow.h"
#include "GradientHeadline.h"
#include "HeroMark.h"
#include "MailFlight.h"
#include "Motion.h"
#include "Parallax.h"
#include "Sticker.h"
#include "StickerLayer.h"
#include "WelcomeLayout.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QtTest>

#include <cmath>

// The welcome page's moving parts at the times and sizes where their values are known: where the
// stickers land, how they move, where the envelope flies, how the mark answers, and the ghost
// window's columns.
class tst_WelcomeScene : public QObject {
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void placementStaysClearOfTheWindowButtons();
    void motion_data();
    void motion();
    void flight_data();
    void flight();
    void landingsAndLaunches();
    void heroMark_data();
    void heroMark();
    void ghostColumns_data();
    void ghostColumns();
    void shapes();
    void parallax_data();
    void parallax();
    void parallaxSpring();
    void parallaxStandsStillWithReducedMotion();
    void headlineFit_data();
    void headlineFit();
};

namespace {

bool near(double a, double b, double tolerance = 0.01)
{
    return std::abs(a - b) <= tolerance;
}

QString point(QPointF p)
{
    return QString(u"(%1, %2)"_qs).arg(p.x()).arg(p.y());
}

} // namespace

void tst_WelcomeScene::placement_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<int>("placed");
    QTest::addColumn<QList<int>>("missing");
    // Sticker id → expected centre, where the value is known.
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QList<QPointF>>("centres");
    QTest::newRow("1180x760: all placed") << QSizeF(1180, 760) << 23 << QList<int>{} << QList<int>{2, 11}
                                          << QList<QPointF>{{360.128, 190.8353}, {901.11, 78.06}};
    // The nine optional stickers are dropped, and the Yahoo pill leaves "at" no spot.
    QTest::newRow("700x500: narrow bands") << QSizeF(700, 500) << 13
                                           << QList<int>{0, 3, 7, 10, 11, 16, 18, 20, 21, 22} << QList<int>{}
                                           << QList<QPointF>{};
}

void tst_WelcomeScene::placement()
{
    QFETCH(QSizeF, size);
    QFETCH(int, placed);
    QFETCH(QList<int>, missing);
    QFETCH(QList<int>, ids);
    QFETCH(QList<QPointF>, centres);
    const WelcomeLayout layout(size);
    const QHash<int, QPointF> places = layout.placeStickers();
    QCOMPARE(places.size(), placed);
    for (const int id : missing)
        QVERIFY2(!places.contains(id), qPrintable(QString::number(id)));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QPointF got = places.value(ids[i], QPointF(-1, -1));
        QVERIFY2(near(got.x(), centres[i].x()) && near(got.y(), centres[i].y()), qPrintable(point(got)));
    }
    QCOMPARE(layout.placeStickers(), places);
}

// At every size, a placed sticker's footprint keeps 16 points from the window's buttons and stays
// inside the window's sides.
void tst_WelcomeScene::placementStaysClearOfTheWindowButtons()
{
    for (const QSizeF size : {QSizeF(700, 500), QSizeF(700, 560), QSizeF(900, 600), QSizeF(1180, 760),
                              QSizeF(1600, 1100), QSizeF(2400, 700)}) {
        const WelcomeLayout layout(size);
        const QHash<int, QPointF> places = layout.placeStickers();
        QVERIFY(!places.isEmpty());
        for (const Sticker &sticker : Sticker::all()) {
            if (!places.contains(sticker.id))
                continue;
            const QPointF at = places.value(sticker.id);
            const bool pill = sticker.kind == Sticker::Kind::pill;
            const double scale = layout.stickerScale();
            const double hw = pill ? scale * (title(sticker.provider).size() * 7.8 + 50) / 2 : scale * sticker.size / 2;
            const double hh = pill ? 17 * scale : hw;
            const QRectF foot(at.x() - hw, at.y() - hh, 2 * hw, 2 * hh);
            QVERIFY2(!foot.adjusted(-16, -16, 16, 16).intersects(WelcomeLayout::lights()),
                     qPrintable(QString::number(sticker.id) + point(at)));
            QVERIFY(at.x() > 10 && at.x() < size.width() - 10);
        }
    }
}

void tst_WelcomeScene::motion_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("progress");
    QTest::addColumn<double>("pulse");
    QTest::newRow("first to leave, at its delay") << 1 << 0.38 << 0.0 << 1.0;
    QTest::newRow("first to leave, landed") << 1 << 1.23 << 1.0 << 1.0;
    QTest::newRow("last to leave, half-way") << 22 << 1.475 << 0.5 << 1.0;
    QTest::newRow("every entrance over") << 22 << 1.9 << 1.0 << 1.0;
    QTest::newRow("Gmail swells as its first envelope leaves") << 2 << 1.725 << 1.0 << 1.07;
    QTest::newRow("Gmail swells again 12 s later") << 2 << 13.725 << 1.0 << 1.07;
    QTest::newRow("iCloud's swell is over after 0.45 s") << 15 << 4.95 << 1.0 << 1.0;
    QTest::newRow("Fastmail has not launched at 9 s") << 8 << 9.0 << 1.0 << 1.0;
    QTest::newRow("reduced motion: no pill swells at 30 s") << 12 << 30.0 << 1.0 << 1.0;
    QTest::newRow("before the scene starts") << 5 << -3.0 << 0.0 << 1.0;
}

void tst_WelcomeScene::motion()
{
    QFETCH(int, id);
    QFETCH(double, t);
    QFETCH(double, progress);
    QFETCH(double, pulse);
    const Sticker &sticker = Sticker::all().at(id);
    QCOMPARE(sticker.id, id);
    const Motion m(sticker, t);
    QVERIFY2(near(m.progress, progress), qPrintable(QString::number(m.progress)));
    QVERIFY2(near(m.pulse, pulse, 0.0005), qPrintable(QString::number(m.pulse)));
    const double amplitude = sticker.depth == Sticker::Depth::far ? 3 : sticker.depth == Sticker::Depth::mid ? 5 : 7;
    QVERIFY(std::abs(m.dy) <= amplitude && std::abs(m.dx) <= 0.6 * amplitude);
    QVERIFY(std::abs(m.tilt) <= (sticker.kind == Sticker::Kind::pill ? 1.4 : 4));
}

void tst_WelcomeScene::flight_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("count");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("opacity");
    QTest::newRow("before the first launch") << 1.4 << 0 << QPointF() << 0.0 << 0.0 << 0.0;
    QTest::newRow("a clock set back") << -5.0 << 0 << QPointF() << 0.0 << 0.0 << 0.0;
    QTest::newRow("leaving the Gmail pill") << 1.5 << 1 << QPointF(360.128, 190.835) << 1.0 << 0.0 << 0.0;
    QTest::newRow("fully opaque") << 1.65 << 1 << QPointF() << -1.0 << 0.0 << 1.0;
    QTest::newRow("half-way") << 2.125 << 1 << QPointF(475.065, 202.4405) << 0.8875 << 9.04 << 1.0;
    QTest::newRow("fading out") << 2.6625 << 1 << QPointF() << -1.0 << 0.0 << 0.5;
    QTest::newRow("between flights") << 3.0 << 0 << QPointF() << 0.0 << 0.0 << 0.0;
}

// In a 1180 × 760 scene: where the envelope is, its size, tilt and opacity along its arc.
void tst_WelcomeScene::flight()
{
    QFETCH(double, t);
    QFETCH(int, count);
    QFETCH(QPointF, at);
    QFETCH(double, scale);
    QFETCH(double, angle);
    QFETCH(double, opacity);
    const WelcomeLayout layout(QSizeF(1180, 760));
    const QList<MailFlight::Letter> letters = MailFlight::letters(layout, layout.placeStickers(), t);
    QCOMPARE(letters.size(), count);
    if (count == 0)
        return;
    const MailFlight::Letter &letter = letters.first();
    QCOMPARE(letter.k, 0);
    if (!at.isNull())
        QVERIFY2(near(letter.point.x(), at.x()) && near(letter.point.y(), at.y()), qPrintable(point(letter.point)));
    if (scale > 0)
        QVERIFY2(near(letter.scale, scale), qPrintable(QString::number(letter.scale)));
    if (angle != 0)
        QVERIFY2(near(letter.angle, angle, 0.05), qPrintable(QString::number(letter.angle)));
    QVERIFY2(near(letter.opacity, opacity), qPrintable(QString::number(letter.opacity)));
}

void tst_WelcomeScene::landingsAndLaunches()
{
    QCOMPARE(MailFlight::landings(2.7), QList<double>{});
    QCOMPARE(MailFlight::landings(3).size(), 1);
    QVERIFY(near(MailFlight::landings(3).first(), 0.25, 1e-9));
    QCOMPARE(MailFlight::landings(4.4), QList<double>{});
    QCOMPARE(MailFlight::landings(-1), QList<double>{});
    QVERIFY(near(MailFlight::secondsSinceLaunch(0, 14), 0.5, 1e-9));
    QCOMPARE(MailFlight::secondsSinceLaunch(3, 9), -1.0);
    QVERIFY(near(MailFlight::secondsSinceLaunch(3, 10.6), 0.1, 1e-9));
    QCOMPARE(MailFlight::secondsSinceLaunch(1, 1.4), -1.0);
    // A pill without a place sends nothing, but its landing still counts.
    const WelcomeLayout layout(QSizeF(1180, 760));
    QHash<int, QPointF> places = layout.placeStickers();
    places.remove(Sticker::pill(ProviderKind::gmail)->id);
    QVERIFY(MailFlight::letters(layout, places, 2).isEmpty());
    QVERIFY(!MailFlight::letters(layout, places, 5).isEmpty());
}

void tst_WelcomeScene::heroMark_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<double>("bob");
    QTest::addColumn<double>("gleamOffset");
    QTest::addColumn<double>("gleamOpacity");
    // A mark 114 wide.
    QTest::newRow("start") << 0.0 << 0.6 << 0.0 << 0.0 << -228.0 << 0.0;
    QTest::newRow("fully opaque") << 0.72 << -1.0 << 1.0 << -1.0 << -228.0 << 0.0;
    QTest::newRow("settled") << 1.02 << 1.0 << 1.0 << -1.0 << -228.0 << 0.0;
    QTest::newRow("gleam half-way") << 2.75 << 1.0 << 1.0 << -1.0 << 0.0 << 1.0;
    // Just past its 1.1 s (3.3 − 2.2 falls a hair short of 1.1 in binary).
    QTest::newRow("gleam over") << 3.31 << 1.0 << 1.0 << -1.0 << -228.0 << 0.0;
    QTest::newRow("second gleam under way") << 9.75 << 1.0 << 1.0 << -1.0 << -114.0 << 1.0;
    QTest::newRow("reduced motion") << 30.0 << 1.0 << 1.0 << 3.127 << -228.0 << 0.0;
}

void tst_WelcomeScene::heroMark()
{
    QFETCH(double, t);
    QFETCH(double, scale);
    QFETCH(double, opacity);
    QFETCH(double, bob);
    QFETCH(double, gleamOffset);
    QFETCH(double, gleamOpacity);
    if (scale > 0)
        QVERIFY2(near(HeroMark::entranceScale(t), scale), qPrintable(QString::number(HeroMark::entranceScale(t))));
    QVERIFY(near(HeroMark::entranceOpacity(t), opacity));
    if (bob != -1)
        QVERIFY2(near(HeroMark::bob(t), bob), qPrintable(QString::number(HeroMark::bob(t))));
    const HeroMark::Gleam gleam = HeroMark::gleam(t, 114);
    QVERIFY2(near(gleam.offset, gleamOffset), qPrintable(QString::number(gleam.offset)));
    QCOMPARE(gleam.opacity, gleamOpacity);
}

void tst_WelcomeScene::ghostColumns_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<QList<double>>("dividers");
    QTest::addColumn<double>("readerX");
    QTest::addColumn<double>("readerWidth");
    QTest::newRow("400 wide") << 400.0 << QList<double>{30, 110, 226} << 248.0 << 130.0;
    QTest::newRow("the widest ghost") << 672.0 << QList<double>{50.4, 184.8, 379.68} << 401.68 << 248.32;
    // Too narrow for a reader: none rather than a negative one.
    QTest::newRow("80 wide") << 80.0 << QList<double>{6, 22, 45.2} << 67.2 << 0.0;
}

void tst_WelcomeScene::ghostColumns()
{
    QFETCH(double, width);
    QFETCH(QList<double>, dividers);
    QFETCH(double, readerX);
    QFETCH(double, readerWidth);
    const GhostWindow::Columns columns = GhostWindow::columns(width);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(near(columns.dividers[i], dividers[i]), qPrintable(QString::number(columns.dividers[i])));
    QVERIFY(near(columns.readerX, readerX));
    QVERIFY2(near(columns.readerWidth, readerWidth), qPrintable(QString::number(columns.readerWidth)));
}

// The star stands on one point up, its centre 4 % below the box's; the sparkle keeps to the square
// of the shorter side; an empty box draws nothing.
void tst_WelcomeScene::shapes()
{
    const QPainterPath star = StickerLayer::starPath(QRectF(0, 0, 30, 30));
    QVERIFY(near(star.elementAt(0).x, 15) && near(star.elementAt(0).y, 2.4));
    // The first inner point, Ri = 6.486 from the centre (15, 16.2).
    QVERIFY(near(std::hypot(star.elementAt(1).x - 15, star.elementAt(1).y - 16.2), 6.486));
    const QRectF sparkle = StickerLayer::sparklePath(QRectF(0, 0, 20, 10)).boundingRect();
    QVERIFY2(near(sparkle.left(), 5) && near(sparkle.top(), 0) && near(sparkle.width(), 10) && near(sparkle.height(), 10),
             qPrintable(point(sparkle.topLeft()) + point(sparkle.bottomRight())));
    QVERIFY(StickerLayer::starPath(QRectF(7, 7, 0, 0)).boundingRect().isEmpty());
    QVERIFY(StickerLayer::sparklePath(QRectF(7, 7, 0, 0)).boundingRect().isEmpty());
}

void tst_WelcomeScene::parallax_data()
{
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<QPointF>("pointer");
    // Shifts of the ghost window, the far stickers, the flight, the mid and the near stickers.
    QTest::addColumn<QList<QPointF>>("shifts");
    QTest::newRow("top-left corner") << QPointF(0, 0) << QPointF(-1, -1)
                                     << QList<QPointF>{{4, 3}, {5, 3.5}, {10, 7}, {11, 7.7}, {19, 13.3}};
    QTest::newRow("centre") << QPointF(590, 380) << QPointF(0, 0)
                            << QList<QPointF>{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    QTest::newRow("bottom-right corner") << QPointF(1180, 760) << QPointF(1, 1)
                                         << QList<QPointF>{{-4, -3}, {-5, -3.5}, {-10, -7}, {-11, -7.7}, {-19, -13.3}};
    QTest::newRow("right edge, a quarter down") << QPointF(1180, 190) << QPointF(1, -0.5)
                                                << QList<QPointF>{{-4, 1.5}, {-5, 1.75}, {-10, 3.5}, {-11, 3.85}, {-19, 6.65}};
}

// Once the spring has settled, each layer stands against the pointer by its own depth.
void tst_WelcomeScene::parallax()
{
    QFETCH(QPointF, at);
    QFETCH(QPointF, pointer);
    QFETCH(QList<QPointF>, shifts);
    Parallax parallax;
    parallax.hover(at.x(), at.y(), 1180, 760);
    for (int frame = 0; frame < 5 * 60 && parallax.moving(); ++frame)
        parallax.advance(1.0 / 60);
    QVERIFY(!parallax.moving());
    QCOMPARE(parallax.pointer(), pointer);
    for (int layer = Parallax::Ghost; layer <= Parallax::NearStickers; ++layer) {
        const QPointF shift = Parallax::shift(layer, parallax.pointer());
        QVERIFY2(near(shift.x(), shifts[layer].x(), 1e-9) && near(shift.y(), shifts[layer].y(), 1e-9),
                 qPrintable(QString::number(layer) + u' ' + point(shift)));
    }
    // Leaving the page springs everything back.
    parallax.leave();
    for (int frame = 0; frame < 5 * 60 && parallax.moving(); ++frame)
        parallax.advance(1.0 / 60);
    QCOMPARE(parallax.pointer(), QPointF(0, 0));
}

// The pointer follows through a spring of 1.1 s response and 0.86 damping, frame by frame: at the
// times below it stands where that spring stands after a step, and a new target mid-way turns it
// without a jump.
void tst_WelcomeScene::parallaxSpring()
{
    const double omega = 2 * M_PI / 1.1;
    const double zeta = 0.86;
    const double wd = omega * std::sqrt(1 - zeta * zeta);
    const auto step = [&](double t) {
        return 1 - std::exp(-zeta * omega * t) * (std::cos(wd * t) + zeta * omega / wd * std::sin(wd * t));
    };
    Parallax parallax;
    parallax.hover(1180, 760, 1180, 760);
    QCOMPARE(parallax.pointer(), QPointF(0, 0));
    QVERIFY(parallax.moving());
    double t = 0;
    for (const double until : {0.1, 0.3, 0.6, 1.1}) {
        for (; t < until - 1e-9; t += 1.0 / 60)
            parallax.advance(1.0 / 60);
        QVERIFY2(near(parallax.pointer().x(), step(t), 1e-9), qPrintable(QString::number(t)));
        QCOMPARE(parallax.pointer().x(), parallax.pointer().y());
    }
    // About a second after the pointer stops, the layers have all but arrived.
    QVERIFY(near(parallax.pointer().x(), 1, 0.01));
    // Turned back towards the centre, it first carries on, then comes back with no jump.
    const double before = parallax.pointer().x();
    parallax.leave();
    parallax.advance(1.0 / 60);
    QVERIFY(std::abs(parallax.pointer().x() - before) < 0.01);
}

// With reduced motion, hovering and leaving change nothing, and a pointer off the centre keeps its
// place until the page is built again.
void tst_WelcomeScene::parallaxStandsStillWithReducedMotion()
{
    Parallax parallax;
    parallax.hover(0, 0, 1180, 760);
    parallax.advance(2);
    const QPointF away = parallax.pointer();
    QVERIFY(away.x() < -0.9);
    parallax.setStill(true);
    parallax.leave();
    parallax.hover(1180, 760, 1180, 760);
    parallax.advance(2);
    QCOMPARE(parallax.pointer(), away);
    Parallax still;
    still.setStill(true);
    still.hover(0, 0, 1180, 760);
    QVERIFY(!still.moving());
    still.advance(2);
    QCOMPARE(still.pointer(), QPointF(0, 0));
}

void tst_WelcomeScene::headlineFit_data()
{
    // The width as a share of the whole line ("line") or of the longer line of its narrowest break in two ("half").
    QTest::addColumn<QString>("of");
    QTest::addColumn<double>("share");
    QTest::addColumn<bool>("shrinks");
    QTest::addColumn<bool>("atSmallest");
    QTest::newRow("one line") << u"line"_qs << 1.05 << false << false;
    QTest::newRow("two lines") << u"half"_qs << 1.05 << false << false;
    QTest::newRow("too narrow for two") << u"half"_qs << 0.9 << true << false;
    QTest::newRow("far too narrow") << u"half"_qs << 0.5 << true << true;
}

// The headline keeps its size while two lines hold it, then shrinks to at most 0.8 of it.
void tst_WelcomeScene::headlineFit()
{
    QFETCH(QString, of);
    QFETCH(double, share);
    QFETCH(bool, shrinks);
    QFETCH(bool, atSmallest);
    const double size = 39.52;
    const QFontMetricsF metrics(GradientHeadline::font(size, 1));
    const QString text = u"All your mail. One native window."_qs;
    const double line = metrics.horizontalAdvance(text);
    // The longer line of the narrowest break into two.
    double half = line;
    const QStringList words = text.split(u' ');
    for (qsizetype at = 1; at < words.size(); ++at) {
        const double first = metrics.horizontalAdvance(words.first(at).join(u' '));
        const double second = metrics.horizontalAdvance(words.sliced(at).join(u' '));
        half = std::min(half, std::max(first, second));
    }
    const double scale = GradientHeadline::fit(text, size, share * (of == u"line" ? line : half));
    QCOMPARE(scale < 1, shrinks);
    QVERIFY(scale >= GradientHeadline::minimumScale);
    QCOMPARE(qFuzzyCompare(scale, GradientHeadline::minimumScale), atSmallest);
}

QTEST_MAIN(tst_WelcomeScene)
#include "tst_WelcomeScene.moc"
