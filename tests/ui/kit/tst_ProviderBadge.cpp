/*
 * Tests the provider badge and its glyph. It checks which mark a provider's glyph resolves to for
 * an account's colour index, and that a logo mark paints exactly the provider's logo while the
 * generic mark paints only in its tint's ink. It also checks the badge's disc, glyph, ring and
 * shadow geometry, the disc and ring colours in light and dark palettes, and the help and
 * accessible texts. Two helpers draw into identical transparent 48-pixel squares so that two
 * drawings can be compared with plain QImage equality. Each _data slot feeds the slot of the same
 * name, which fetches its columns by name.
 */
#include "Palette.h"
#include "ProviderBadge.h"
#include "ProviderGlyph.h"
#include "ProviderLogo.h"
#include "ViewGrab.h"
#include "WorkspaceTintColors.h"

#include <QImage>
#include <QPainter>
#include <QTest>

// Registers Mark as a metatype so a QTest column and QFETCH can carry it; the QCOMPARE in
// glyphMark also needs Mark to support equality.
Q_DECLARE_METATYPE(ProviderGlyph::Mark)

namespace {

// The mark drawn alone into a 48-pixel square.
QImage glyphPicture(ProviderKind kind, qint64 colorIndex)
{
    // Premultiplied ARGB with a transparent fill leaves every pixel the drawing misses at alpha 0,
    // so drawnIn skips it and both helpers differ only in what they paint.
    QImage picture(48, 48, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    ProviderGlyph::draw(painter, QRectF(0, 0, 48, 48), kind, colorIndex);
    return picture;
}

QImage logoPicture(ProviderKind kind)
{
    // Same canvas as glyphPicture, so an equal result means the glyph painted exactly the logo.
    QImage picture(48, 48, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // The logo gets a default, invalid QColor, so glyphPixels shows that the colour index passed
    // to a logo-mark glyph leaves no trace on the pixels.
    ProviderLogo::draw(painter, QRectF(0, 0, 48, 48), kind, QColor());
    return picture;
}

// Every opaque pixel of the picture has this colour (anti-aliased rims aside).
bool drawnIn(const QImage &picture, const QColor &colour)
{
    // Counts only fully opaque pixels; anti-aliased rim pixels have alpha below 255 and are
    // skipped, so only solid fill is judged.
    int opaque = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (pixel.alpha() < 255)
                continue;
            ++opaque;
            // The first solid pixel that is not near the wanted colour fails the whole picture at
            // once.
            if (!ViewGrab::near(pixel, colour))
                return false;
        }
    }
    // A picture with no solid pixel at all fails, so a glyph that draws nothing cannot pass.
    return opaque > 0;
}

} // namespace

// Which mark a provider's glyph draws, and the badge's disc, ring and texts.
class tst_ProviderBadge : public QObject {
    Q_OBJECT

private slots:
    // For imap the tint follows the colour index: in these rows 0 and 9 both give blue, 4 and 13
    // both give pink, 8 gives graphite, and the negative indices -1 and -5 both give blue. Logo
    // providers resolve to their own kind with no tint.
    void glyphMark_data()
    {
        // The kind travels as an int and is cast back in glyphMark, because only Mark is declared
        // as a metatype here.
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("colorIndex");
        QTest::addColumn<ProviderGlyph::Mark>("mark");
        // Builds the expected mark of the generic glyph: no logo kind, only a tint.
        const auto tinted = [](WorkspaceTint tint) { return ProviderGlyph::Mark{std::nullopt, tint}; };
        QTest::newRow("imap 0") << int(ProviderKind::imap) << qint64(0) << tinted(WorkspaceTint::blue);
        QTest::newRow("imap 4") << int(ProviderKind::imap) << qint64(4) << tinted(WorkspaceTint::pink);
        QTest::newRow("imap 9") << int(ProviderKind::imap) << qint64(9) << tinted(WorkspaceTint::blue);
        QTest::newRow("imap 13") << int(ProviderKind::imap) << qint64(13) << tinted(WorkspaceTint::pink);
        QTest::newRow("imap 8") << int(ProviderKind::imap) << qint64(8) << tinted(WorkspaceTint::graphite);
        QTest::newRow("imap -1") << int(ProviderKind::imap) << qint64(-1) << tinted(WorkspaceTint::blue);
        QTest::newRow("imap -5") << int(ProviderKind::imap) << qint64(-5) << tinted(WorkspaceTint::blue);
        // Colour index 4 would give imap a pink tint, yet gmail's mark still carries only its own
        // kind.
        QTest::newRow("gmail whatever its colour")
            << int(ProviderKind::gmail) << qint64(4) << ProviderGlyph::Mark{ProviderKind::gmail, std::nullopt};
        QTest::newRow("microsoft 365")
            << int(ProviderKind::microsoft365) << qint64(0) << ProviderGlyph::Mark{ProviderKind::microsoft365, std::nullopt};
    }
    void glyphMark()
    {
        QFETCH(int, kind);
        QFETCH(qint64, colorIndex);
        QFETCH(ProviderGlyph::Mark, mark);
        QCOMPARE(ProviderGlyph::mark(ProviderKind(kind), colorIndex), mark);
    }

    // What lands on the pixels: a logo is the provider's own drawing; the generic glyph is the mail
    // icon in the account's tint alone.
    void glyphPixels()
    {
        // Gmail is drawn with index 4 and still matches its logo pixel for pixel; fastmail, absent
        // from glyphMark's rows, has its logo path checked here.
        QCOMPARE(glyphPicture(ProviderKind::gmail, 4), logoPicture(ProviderKind::gmail));
        QCOMPARE(glyphPicture(ProviderKind::fastmail, 0), logoPicture(ProviderKind::fastmail));
        // The inks match the tints glyphMark expects for indices 4 (pink) and -5 (blue), so the
        // mark and the painted colour agree.
        QVERIFY(drawnIn(glyphPicture(ProviderKind::imap, 4), WorkspaceTintColors::ink(WorkspaceTint::pink)));
        QVERIFY(drawnIn(glyphPicture(ProviderKind::imap, -5), WorkspaceTintColors::ink(WorkspaceTint::blue)));
    }

    void badgeGeometry()
    {
        // At a 16-wide disc the glyph is 10.56 wide (16 × 0.66) and the ring is 19 wide (16 + 1.5
        // on each side); only this one size is checked.
        const ProviderBadge::Geometry parts = ProviderBadge::geometry(16);
        QCOMPARE(parts.disc.size(), QSizeF(16, 16));
        QCOMPARE(parts.glyph.size(), QSizeF(10.56, 10.56));
        // Glyph and ring share the disc's centre, so the ring is an even band around the disc.
        QCOMPARE(parts.glyph.center(), parts.disc.center());
        QCOMPARE(parts.ring.size(), QSizeF(19, 19));
        QCOMPARE(parts.ring.center(), parts.disc.center());
        // The item holds the ring and the shadow below it.
        QVERIFY(QRectF(QPointF(0, 0), parts.item).contains(parts.ring.adjusted(0, 0, 0, ProviderBadge::shadowBlur
                                                                                             + ProviderBadge::shadowOffset)));
    }

    // The disc is white in light palettes and dark grey in dark ones; the ring is the card colour in both.
    void badgePixels_data()
    {
        // The expected disc colour per palette; the dark grey is 0.16 in each channel.
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("disc");
        QTest::newRow("light") << false << QColor(Qt::white);
        QTest::newRow("dark") << true << QColor::fromRgbF(0.16f, 0.16f, 0.16f);
    }
    void badgePixels()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, disc);
        const Palette &palette = dark ? Palette::dark() : Palette::light();
        // A 40-wide badge leaves room for the two sample points below to fall on a single known
        // colour each.
        const double size = 40;
        const ProviderBadge::Geometry parts = ProviderBadge::geometry(size);
        // The picture is sized to the whole item, ring and shadow included, so nothing the badge
        // paints is cut off.
        QImage picture(parts.item.toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it ends, and its drawing is complete,
            // before any pixel is read.
            QPainter painter(&picture);
            // Imap at colour index 0 draws the generic glyph in the blue tint.
            ProviderBadge::draw(painter, palette, ProviderKind::imap, 0, size);
        }
        // The colour discColor reports is checked on its own, apart from what ends up on the
        // pixels.
        QVERIFY(ViewGrab::near(ProviderBadge::discColor(palette), disc));
        // Inside the disc, clear of the glyph.
        const QPoint inDisc = (parts.disc.topLeft() + QPointF(size / 2, 3)).toPoint();
        // On failure the message prints the pixel's colour name.
        QVERIFY2(ViewGrab::near(picture.pixelColor(inDisc), disc), qPrintable(picture.pixelColor(inDisc).name()));
        // In the ring, left of the disc.
        const QPoint inRing = QPointF(parts.ring.left() + 0.75, parts.disc.center().y()).toPoint();
        QVERIFY2(ViewGrab::near(picture.pixelColor(inRing), palette.card), qPrintable(picture.pixelColor(inRing).name()));
    }

    void badgeTexts()
    {
        // help joins the provider's display name and the account name with a middle dot;
        // accessibleName reads "<provider> account <name>".
        QCOMPARE(ProviderBadge::help(ProviderKind::microsoft365, u"Work"_qs), u"Microsoft 365 \u00b7 Work"_qs);
        QCOMPARE(ProviderBadge::accessibleName(ProviderKind::outlook, u"Work"_qs), u"Outlook account Work"_qs);
        // Names are shown as they are.
        QCOMPARE(ProviderBadge::help(ProviderKind::imap, u"<b>x</b>"_qs), u"Any IMAP \u00b7 <b>x</b>"_qs);
    }
};

// Generates main for this test; the moc include after it is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(tst_ProviderBadge)
#include "tst_ProviderBadge.moc"
