/*
 * Exercises the icon pipeline from path text to pixels. SVGPath splits path data into tokens and
 * builds a QPainterPath, IconLibrary turns bar-separated lines into stroked elements and resolves
 * names and aliases, IconImage renders or paints them, and SymbolMap paints named symbols. Each
 * data-driven slot pairs a _data method, which declares columns and adds rows, with a body that
 * fetches those columns by name, so the body runs once per row. The anonymous-namespace helpers
 * reduce paths and images to text or counts that QCOMPARE can check. One slot scans the source
 * tree so that every symbol name a view uses is one SymbolMap draws, and another checks that
 * element lookups give the same counts under concurrent calls as serially.
 */
#include "CustomIconData.h"
#include "HugeIconData.h"
#include "IconImage.h"
#include "AIProviderMark.h"
#include "IconLibrary.h"
#include "MailTopic.h"
#include "SVGPath.h"
#include "SymbolMap.h"
#include "TestPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <QPainter>
#include <QTest>
#include <QtConcurrent>

using Token = SVGPath::Token;

namespace {

// Tokens are built as {letter, number}: a command token has number 0 and a number token has letter
// 0, which is what lets the expected lists below tell them apart.
Token cmd(char c) { return {c, 0}; }
Token num(double v) { return {0, v}; }

// The path's elements as text: "M0,0 L1,2 C…" (curve data points follow a C).
QString describe(const QPainterPath &path)
{
    // Each element becomes its own part, e.g. "M0,0 L4,0". Curve data elements get an empty
    // letter, so one cubic prints as "C1,1 2,1 3,0".
    QStringList parts;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const char *type = e.type == QPainterPath::MoveToElement ? "M"
            : e.type == QPainterPath::LineToElement             ? "L"
            : e.type == QPainterPath::CurveToElement            ? "C"
                                                                : "";
        // The 'g' format with 4 significant digits hides float noise from arc maths: 2.99999
        // prints as "3", so expected strings can use round numbers.
        parts.append(QString::fromLatin1(type) + QString::number(e.x, 'g', 4) + u',' + QString::number(e.y, 'g', 4));
    }
    return parts.join(u' ');
}

int curveCount(const QPainterPath &path)
{
    int n = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        n += path.elementAt(i).type == QPainterPath::CurveToElement;
    return n;
}

int inkedPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

} // namespace

class IconSet : public QObject {
    Q_OBJECT

private slots:
    void tokenize_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QList<Token>>("tokens");
        QTest::newRow("plain") << QByteArray("M1 2L3.5 4") << QList<Token>{cmd('M'), num(1), num(2), cmd('L'), num(3.5), num(4)};
        // A minus sign starts a new number, and a second decimal point ends the current one, so
        // "-2.5.5" yields -2.5 and then 0.5.
        QTest::newRow("signs and points run together") << QByteArray("l1-2.5.5")
                                                       << QList<Token>{cmd('l'), num(1), num(-2.5), num(0.5)};
        QTest::newRow("exponents") << QByteArray("M1e2,2E-1") << QList<Token>{cmd('M'), num(100), num(0.2)};
        QTest::newRow("lone e ignored, lone sign and point dropped")
            << QByteArray("e - . 3") << QList<Token>{num(3)};
        QTest::newRow("exponent without digits") << QByteArray("1e 4") << QList<Token>{num(4)};
        QTest::newRow("bar separates like a space") << QByteArray("L1|2") << QList<Token>{cmd('L'), num(1), num(2)};
    }
    void tokenize()
    {
        QFETCH(QByteArray, data);
        QFETCH(QList<Token>, tokens);
        // The whole list is compared, so a token that is missing, extra, or out of order fails the
        // row.
        QCOMPARE(SVGPath::tokenize(data), tokens);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("expected");
        // After M, further coordinate pairs are taken as L. With lower-case m they are relative,
        // so "2 2" from (1,1) ends at (3,3).
        QTest::newRow("implicit L after M") << u"M1 1 2 2"_qs << u"M1,1 L2,2"_qs;
        QTest::newRow("implicit l after m") << u"m1 1 2 2"_qs << u"M1,1 L3,3"_qs;
        // H and V keep the other coordinate, and h and v move from the current point: from (5,6),
        // h-1 gives (4,6) and v-2 gives (4,4).
        QTest::newRow("H V h v") << u"M1 1H5V6h-1v-2"_qs << u"M1,1 L5,1 L5,6 L4,6 L4,4"_qs;
        // Z draws a line back to (2,2) and starts a new subpath there, so the relative l1 1 is
        // measured from (2,2) and lands on (3,3).
        QTest::newRow("Z returns to the subpath start") << u"M2 2L4 2Zl1 1"_qs << u"M2,2 L4,2 L2,2 M2,2 L3,3"_qs;
        // The first control of S is the previous second control (2,1) mirrored through the current
        // point (3,0), which gives (4,-1).
        QTest::newRow("S reflects the C control") << u"M0 0C1 1 2 1 3 0S5 -1 6 0"_qs
                                                 << u"M0,0 C1,1 2,1 3,0 C4,-1 5,-1 6,0"_qs;
        // With no cubic before it, S has nothing to mirror, so its first control is the current
        // point (3,0) itself.
        QTest::newRow("S after a line uses the current point") << u"M0 0L3 0S5 -1 6 0"_qs
                                                               << u"M0,0 L3,0 C3,0 5,-1 6,0"_qs;
        // M takes 1, finds the letter L where its second number should be, and skips both: the
        // pair after it repeats M.
        QTest::newRow("missing number skips the command and the letter after it")
            << u"M1L2 2"_qs << u"M2,2"_qs;
        QTest::newRow("unknown letter skips one token") << u"M0 0X9 L1 1"_qs << u"M0,0 L1,1"_qs;
        // A zero radius degenerates the arc into a straight line to its end point (4,0).
        QTest::newRow("zero radius arc is a line") << u"M0 0A0 5 0 0 1 4 0"_qs << u"M0,0 L4,0"_qs;
        // The subpath start M0,0 that Z opens is still emitted before L2,2, even though the stray
        // 5 is thrown away.
        QTest::newRow("number after Z is skipped") << u"M0 0L1 0Z 5 L2 2"_qs << u"M0,0 L1,0 L0,0 M0,0 L2,2"_qs;
    }
    void parse()
    {
        QFETCH(QString, data);
        QFETCH(QString, expected);
        // The result is compared through describe, so expected strings follow its spacing and
        // 4-digit rounding.
        QCOMPARE(describe(SVGPath::parse(data)), expected);
    }

    void arcs()
    {
        // A half turn is two cubics, a quarter turn one.
        const QPainterPath half = SVGPath::parse(u"M0 0A5 5 0 0 1 10 0"_qs);
        QCOMPARE(curveCount(half), 2);
        // Which side the half circle bulges to depends on the sweep flag, so either a top at -5 or
        // a bottom at 5 is accepted.
        QVERIFY(qAbs(half.boundingRect().top() + 5) < 0.05 || qAbs(half.boundingRect().bottom() - 5) < 0.05);
        // From (0,0) to (5,5) with radius 5 the arc is a quarter turn, which takes a single cubic.
        QCOMPARE(curveCount(SVGPath::parse(u"M0 0A5 5 0 0 1 5 5"_qs)), 1);
        // Radii too small for the end points grow until they fit: still a half circle of radius 5.
        const QPainterPath grown = SVGPath::parse(u"M0 0A1 1 0 0 1 10 0"_qs);
        QCOMPARE(curveCount(grown), 2);
        // The radius grows to half the 10-unit chord, so the arc spans 5 units from the chord to
        // its peak.
        QVERIFY(qAbs(grown.boundingRect().height() - 5) < 0.05);
        QCOMPARE(grown.currentPosition(), QPointF(10, 0));
        // Relative arc ends at the base point plus the offset; the large flag takes the long way.
        const QPainterPath large = SVGPath::parse(u"M10 10a5 5 0 1 0 5 5"_qs);
        // The relative end is (10,10) + (5,5). With radius 5 and a chord of about 7.07, the short
        // arc is 90 degrees, so the large flag takes the 270-degree way: three quarter turns,
        // three cubics.
        QCOMPARE(large.currentPosition(), QPointF(15, 15));
        QCOMPARE(curveCount(large), 3);
    }

    void parseLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QRectF>("bounds");
        // The six bar-separated fields are kind, two fields this test does not check, width,
        // opacity and data. A circle at (12,12) with radius 3 bounds to (9,9,6,6).
        QTest::newRow("circle") << u"c|0|1|1.5|1|12 12 3"_qs << true << 1.5 << 1.0 << QRectF(9, 9, 6, 6);
        QTest::newRow("circle, extra numbers ignored") << u"c|0|1|1.5|1|12 12 3 9"_qs << true << 1.5 << 1.0 << QRectF(9, 9, 6, 6);
        // A circle given fewer than three numbers yields no element at all.
        QTest::newRow("circle with two numbers") << u"c|0|1|1.5|1|12 12"_qs << false << 0.0 << 0.0 << QRectF();
        // The comma-joined "12,12" is dropped whole, leaving 3 4 5: a centre of (3,4) and radius 5
        // give the rectangle (-2,-1,10,10).
        QTest::newRow("comma-joined numbers are dropped") << u"c|0|1|1.5|1|12,12 3 4 5"_qs << true << 1.5 << 1.0 << QRectF(-2, -1, 10, 10);
        // An ellipse at centre (12,12) with radii 4 and 2 spans x 8 to 16 and y 10 to 14.
        QTest::newRow("ellipse") << u"e|0|1|1.5|1|12 12 4 2"_qs << true << 1.5 << 1.0 << QRectF(8, 10, 8, 4);
        // For a rectangle the four numbers are x, y, width and height, taken as they stand.
        QTest::newRow("rectangle") << u"r|0|1|1.5|1|2 3 10 5"_qs << true << 1.5 << 1.0 << QRectF(2, 3, 10, 5);
        // When the width and opacity fields are not numbers, they fall back to 1.5 and 1 rather
        // than rejecting the line.
        QTest::newRow("width and opacity not numbers") << u"r|0|1|wide|half|2 3 10 5"_qs << true << 1.5 << 1.0 << QRectF(2, 3, 10, 5);
        QTest::newRow("thin half-transparent path") << u"p|0|1|1.4|0.5|M1 1L5 5"_qs << true << 1.4 << 0.5 << QRectF(1, 1, 4, 4);
        // The path data keeps its own bar, and the tokenizer reads that bar as a separator, so
        // "5|5" is two numbers.
        QTest::newRow("bar inside path data") << u"p|0|1|1.5|1|M1 1L5|5"_qs << true << 1.5 << 1.0 << QRectF(1, 1, 4, 4);
        QTest::newRow("upper-case kind") << u"P|0|1|1.5|1|M1 1L5 5"_qs << false << 0.0 << 0.0 << QRectF();
        QTest::newRow("unknown kind") << u"x|0|1|1.5|1|M1 1L5 5"_qs << false << 0.0 << 0.0 << QRectF();
        // Without a sixth field, the line gives no element.
        QTest::newRow("five fields") << u"p|0|1|1.5|M1 1L5 5"_qs << false << 0.0 << 0.0 << QRectF();
    }
    void parseLine()
    {
        QFETCH(QString, line);
        QFETCH(bool, drawn);
        QFETCH(double, width);
        QFETCH(double, opacity);
        QFETCH(QRectF, bounds);
        const auto element = IconLibrary::parseLine(line);
        QCOMPARE(element.has_value(), drawn);
        if (!element)
            return;
        QCOMPARE(element->width, width);
        QCOMPARE(element->opacity, opacity);
        // Every drawn element, whatever its kind, comes back as a stroke with no fill.
        QVERIFY(element->stroke && !element->fill);
        QCOMPARE(element->path.boundingRect(), bounds);
    }

    void roundedCorners()
    {
        // Four numbers: square corners, so the corner point is on the path.
        QVERIFY(IconLibrary::parseLine(u"r|0|1|1.5|1|2 2 10 10"_qs)->path.elementAt(0).x == 2);
        // The fifth number is taken as a corner radius of 3. The point (2.3,2.3) lies inside the
        // square's bounds but outside the rounded corner, while the centre (7,7) stays inside.
        const QPainterPath rounded = IconLibrary::parseLine(u"r|0|1|1.5|1|2 2 10 10 3"_qs)->path;
        QVERIFY(!rounded.contains(QPointF(2.3, 2.3)));
        QVERIFY(rounded.contains(QPointF(7, 7)));
    }

    void library()
    {
        // These counts pin the sizes of the data tables, so adding or dropping an entry changes
        // the test's result.
        QCOMPARE(HugeIconData::source().size(), 210);
        QCOMPARE(CustomIconData::source().size(), 9);
        QCOMPARE(IconLibrary::alias().size(), 8);
        // An alias draws its custom target, not the large set's own drawing under that name.
        QCOMPARE(IconLibrary::elements(u"archive-02"_qs).size(), 4);
        QCOMPARE(describe(IconLibrary::elements(u"archive-02"_qs)[0].path),
                 describe(IconLibrary::elements(u"fc-tray"_qs)[0].path));
        QCOMPARE(IconLibrary::elements(u"fc-spark-pen"_qs).size(), 2);
        QVERIFY(IconLibrary::elements(u"no-such-icon"_qs).isEmpty());
        QVERIFY(IconLibrary::elements(u"Mail-01"_qs).isEmpty());
        // The loop checks the alias values, not the keys, against the keys of the custom source.
        for (const QString &target : IconLibrary::alias())
            QVERIFY2(CustomIconData::source().contains(target), qPrintable(target));
    }

    void everyIconDraws()
    {
        for (const QString &name : IconLibrary::names()) {
            // Each name is rendered at 24 px. More than 12 inked pixels rules out a blank or
            // nearly blank drawing.
            const QImage image = IconImage::render(name, 24, Qt::black);
            QCOMPARE(image.size(), QSize(24, 24));
            QVERIFY2(inkedPixels(image) > 12, qPrintable(name));
            // Lines stay inside the grid (one drawing may reach out a little).
            const QList<IconElement> elements = IconLibrary::elements(name);
            for (const IconElement &element : elements) {
                const QRectF bounds = element.path.boundingRect();
                // The bounds allow up to 2 units beyond the 0 to 24 grid on each side.
                QVERIFY2(bounds.left() >= -2 && bounds.top() >= -2 && bounds.right() <= 26 && bounds.bottom() <= 26,
                         qPrintable(name));
            }
        }
        // An unknown name still gives an image, but one with no ink.
        QCOMPARE(inkedPixels(IconImage::render(u"no-such-icon"_qs, 24, Qt::black)), 0);
    }

    void weightAndOpacity()
    {
        // Summing alpha over a 48 x 48 image measures ink including partial coverage, so both
        // stroke weight and painter opacity show up in the total.
        const auto coverage = [](const QString &name, double weight, double opacity) {
            QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setOpacity(opacity);
            IconImage::paint(painter, QRectF(0, 0, 48, 48), name, Qt::black, weight);
            painter.end();
            long sum = 0;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x)
                    sum += qAlpha(image.pixel(x, y));
            return sum;
        };
        const long one = coverage(u"minimize-01"_qs, 1, 1);
        const long two = coverage(u"minimize-01"_qs, 2, 1);
        // The bound asks for more than 1.6 times the coverage, not exactly double, when the weight
        // is doubled.
        QVERIFY2(two > one * 1.6, qPrintable(QString::number(two) + u" vs "_qs + QString::number(one)));
        const long half = coverage(u"minimize-01"_qs, 1, 0.5);
        // Painter opacity 0.5 must halve the coverage to within 5 % (one / 20).
        QVERIFY(qAbs(half * 2 - one) < one / 20);
    }

    void symbolsDraw()
    {
        // The unknown name is added to the list: it must still draw some ink, while contains
        // reports it as absent.
        for (const QString &name : SymbolMap::names() + QStringList{u"no.such.symbol"_qs}) {
            QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            SymbolMap::paint(painter, QRectF(0, 0, 24, 24), name, Qt::black);
            painter.end();
            QVERIFY2(inkedPixels(image) > 12, qPrintable(name));
        }
        QVERIFY(!SymbolMap::contains(u"no.such.symbol"_qs));
    }

    // Filled symbols are solid: ink at a point inside the shape, and the filled circle's tick cut out
    // of its disc so the ground shows through.
    void filledSymbols_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("inked");
        QTest::addColumn<QPoint>("clear");
        // The star's centre area is solid, and the corner (2,46) lies outside the shape.
        QTest::newRow("star") << "star.fill" << QPoint(24, 26) << QPoint(2, 46);
        // The point (21,31) lies on the tick, which is cut out of the disc, so its alpha is 0.
        QTest::newRow("check mark inside its disc") << "checkmark.circle.fill" << QPoint(24, 12) << QPoint(21, 31);
    }
    void filledSymbols()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, inked);
        QFETCH(QPoint, clear);
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        SymbolMap::paint(painter, QRectF(0, 0, 48, 48), name, Qt::black);
        painter.end();
        QCOMPARE(qAlpha(image.pixel(inked)), 255);
        QCOMPARE(qAlpha(image.pixel(clear)), 0);
    }

    // Every platform symbol a view names must be one the map draws: the fallback glyph is for
    // data, never for our own views.
    void symbolNamesUsedByViews()
    {
        static const QRegularExpression dotted(u"\"([a-z][a-z0-9]*(?:\\.[a-z0-9]+)+)\""_qs);
        static const QRegularExpression named(u"symbol: true.*name: \"([a-z0-9.]+)\""_qs);
        static const QRegularExpression provider(u"image://symbol/([a-z0-9.]+)"_qs);
        static const QRegularExpression glyph(u"Glyph::symbol\\(u\"([a-z0-9.]+)\""_qs);
        QSet<QString> used;
        QDirIterator files(TestSupport::sourcesFolder(), {u"*.qml"_qs, u"*.cpp"_qs}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            const bool qml = file.fileName().endsWith(u".qml");
            for (const QRegularExpression *pattern : {&dotted, &named, &provider, &glyph}) {
                // For .cpp files only the Glyph::symbol pattern is used, while QML files get all
                // four.
                if (!qml && pattern != &glyph)
                    continue;
                auto matches = pattern->globalMatch(text);
                while (matches.hasNext())
                    used.insert(matches.next().captured(1));
            }
        }
        // If the scan found nothing, for example because the sources folder was wrong, used would
        // be empty and the final check would pass without testing anything.
        QVERIFY2(used.contains(u"chevron.left"_qs) && used.contains(u"checkmark"_qs), "the scan finds the card's symbols");
        // Names the code hands to views through its tables, which a scan of literals cannot tell from
        // other words.
        for (std::size_t i = 0; i < enumCaseCount<MailTopic>(); ++i)
            used.insert(symbol(MailTopic(i)));
        for (std::size_t i = 0; i < enumCaseCount<AIProvider>(); ++i)
            used.insert(AIProviderMark::style(AIProvider(i)).symbol);
        QStringList missing;
        for (const QString &name : used) {
            if (!SymbolMap::contains(name))
                missing.append(name);
        }
        // Sorting makes the failure message list the missing names in a stable order.
        missing.sort();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", "_qs)));
    }

    void cacheUnderConcurrentUse()
    {
        const QStringList names = IconLibrary::names() + QStringList{u"no-such-icon"_qs, u"archive-03"_qs};
        QList<QString> requests;
        // Twenty copies of the list, so the same names are asked for many times from pool threads
        // at once.
        for (int round = 0; round < 20; ++round)
            requests += names;
        // blockingMapped runs the lambda on the global thread pool and returns the results in
        // request order, so counts[i] belongs to requests[i].
        const QList<int> counts = QtConcurrent::blockingMapped(
            requests, [](const QString &name) { return int(IconLibrary::elements(name).size()); });
        for (qsizetype i = 0; i < requests.size(); ++i)
            QCOMPARE(counts[i], int(IconLibrary::elements(requests[i]).size()));
    }
};

QTEST_MAIN(IconSet)
#include "tst_IconSet.moc"
