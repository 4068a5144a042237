/*
 * Checks the kit's colour tables and small helpers. These cover the fixed light and dark Palette,
 * tinting a palette with an accent, picking a palette from AppSettings and the system's dark flag,
 * avatar tones and initials, workspace tint colours, spring parameters, and the hit-test, fading
 * and tooltip helpers in Kit. Palette fields are read through the meta-object by name, so the
 * tests also confirm that the colours are published as properties. Each data-driven slot pairs a
 * _data method with a body that fetches its columns. fixedTonesWin changes the shared
 * AvatarTones::fixed() table and removes its entry again before it returns.
 */
#include "AppSettings.h"
#include "AvatarInitials.h"
#include "AvatarToneColors.h"
#include "Kit.h"
#include "Palette.h"
#include "Spring.h"
#include "WorkspaceTintColors.h"

#include <QTest>

class KitColours : public QObject {
    Q_OBJECT

private slots:
    void paletteTables_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QColor>("expected");
        // Builds an expected colour from 0 to 255 channels plus a float alpha, the same way
        // translucent palette entries are written.
        const auto a = [](int r, int g, int b, double alpha) { return QColor::fromRgbF(r / 255.f, g / 255.f, b / 255.f, float(alpha)); };
        QTest::newRow("light frame") << false << u"frame"_qs << QColor(255, 255, 255);
        QTest::newRow("light frameMuted, blue cast") << false << u"frameMuted"_qs << QColor(99, 99, 104);
        QTest::newRow("light toast") << false << u"toast"_qs << QColor(40, 40, 40);
        QTest::newRow("light glassFill") << false << u"glassFill"_qs << a(255, 255, 255, 0.78);
        QTest::newRow("light searchFill") << false << u"searchFill"_qs << a(234, 234, 236, 0.55);
        QTest::newRow("light knob") << false << u"knob"_qs << QColor(255, 255, 255);
        QTest::newRow("dark frame") << true << u"frame"_qs << QColor(20, 20, 20);
        QTest::newRow("dark toastInk") << true << u"toastInk"_qs << QColor(23, 23, 23);
        QTest::newRow("dark glassFill") << true << u"glassFill"_qs << a(44, 44, 44, 0.6);
        QTest::newRow("dark keycapStroke") << true << u"keycapStroke"_qs << a(255, 255, 255, 0.16);
        QTest::newRow("dark knob") << true << u"knob"_qs << QColor(90, 90, 90);
    }
    void paletteTables()
    {
        QFETCH(bool, dark);
        QFETCH(QString, field);
        QFETCH(QColor, expected);
        const Palette &palette = dark ? Palette::dark() : Palette::light();
        // A misspelled field gives index -1 and an invalid property. Reading it then yields an
        // invalid colour, so the row fails in the comparison.
        const QMetaProperty property = Palette::staticMetaObject.property(
            Palette::staticMetaObject.indexOfProperty(field.toLatin1()));
        const QColor actual = property.readOnGadget(&palette).value<QColor>();
        // Comparing packed 8-bit ARGB values rounds away float differences left by fromRgbF.
        QCOMPARE(actual.rgba(), expected.rgba());
        QCOMPARE(palette.isDark, dark);
    }

    void paletteHasTwentyNineColours()
    {
        // The QML side reads every colour by name: each field must be published.
        int colours = 0;
        // Only properties whose type is QColor are counted, so any non-colour properties do not
        // change the total of 29.
        for (int i = 0; i < Palette::staticMetaObject.propertyCount(); ++i)
            colours += Palette::staticMetaObject.property(i).metaType() == QMetaType::fromType<QColor>();
        QCOMPARE(colours, 29);
        QVERIFY(Palette::light() != Palette::dark());
        Palette copy = Palette::light();
        QVERIFY(copy == Palette::light());
        // Changing one field alone is enough to break equality, so the comparison covers knob.
        copy.knob = QColor(1, 2, 3);
        QVERIFY(copy != Palette::light());
    }

    void tinting()
    {
        // Light frame is white. Tinting keeps 94 % of the base and mixes in 6 % of the accent, so
        // red stays 1.0 while green and blue become 0.94 × 1 + 0.06 × 0 = 0.94.
        const Palette red = Palette::light().tinted(QColor(255, 0, 0));
        QCOMPARE(red.frame.redF(), 1.0f);
        QVERIFY(qAbs(red.frame.greenF() - 0.94f) < 1e-4f);
        QVERIFY(qAbs(red.frame.blueF() - 0.94f) < 1e-4f);
        // Only frame, rail and frameSelection change. Restoring those three makes the palette
        // equal to light again.
        Palette unchanged = red;
        unchanged.frame = Palette::light().frame;
        unchanged.rail = Palette::light().rail;
        unchanged.frameSelection = Palette::light().frameSelection;
        QVERIFY(unchanged == Palette::light());

        // The dark amounts differ for the same accent.
        const Palette dark = Palette::dark().tinted(QColor(255, 0, 0));
        // Dark keeps 90 % of the frame's base red 20 and adds 10 % of the accent: 0.9 × 20/255 +
        // 0.1 ≈ 0.171. frameSelection mixes 78 % and 22 % instead.
        QVERIFY(qAbs(dark.frame.redF() - (0.9f * 20 / 255.f + 0.1f)) < 1e-4f);
        QVERIFY(qAbs(dark.frameSelection.redF() - (0.78f * 42 / 255.f + 0.22f)) < 1e-4f);
        QVERIFY(dark.isDark);

        // A translucent base loses its opacity in the mix.
        Palette translucent = Palette::light();
        translucent.rail.setAlphaF(0.5f);
        // A rail with alpha 0.5 comes out of tinting fully opaque.
        QCOMPARE(translucent.tinted(QColor(0, 0, 255)).rail.alphaF(), 1.0f);
    }

    void paletteForSettings_data()
    {
        QTest::addColumn<AppearanceMode>("appearance");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<bool>("custom");
        QTest::addColumn<bool>("expectDark");
        QTest::addColumn<bool>("expectTinted");
        QTest::newRow("light ignores the system") << AppearanceMode::light << true << false << false << false;
        QTest::newRow("dark") << AppearanceMode::dark << false << false << true << false;
        QTest::newRow("system dark") << AppearanceMode::system << true << false << true << false;
        QTest::newRow("system light") << AppearanceMode::system << false << false << false << false;
        QTest::newRow("custom colours tint") << AppearanceMode::dark << false << true << true << true;
    }
    void paletteForSettings()
    {
        QFETCH(AppearanceMode, appearance);
        QFETCH(bool, systemDark);
        QFETCH(bool, custom);
        QFETCH(bool, expectDark);
        QFETCH(bool, expectTinted);
        AppSettings settings;
        settings.appearance = appearance;
        settings.customColours = custom;
        // accentHex is read as 0xRRGGBB here, so 0xFF0000 must produce the pure red that the
        // tinted check compares against.
        settings.accentHex = 0xFF0000;
        const Palette palette = Palette::forSettings(settings, systemDark);
        const Palette &base = expectDark ? Palette::dark() : Palette::light();
        QCOMPARE(palette.isDark, expectDark);
        // Untinted rows must equal their base palette exactly, and tinted rows must differ from
        // it.
        QCOMPARE(palette == base, !expectTinted);
        if (expectTinted)
            QVERIFY(palette == base.tinted(QColor(255, 0, 0)));
    }

    void avatarTones_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<AvatarTone>("tone");
        // FNV-1a of "abc" is 0x1A47E90B, which is 5 modulo 7.
        QTest::newRow("abc") << u"abc"_qs << AvatarTone::teal;
        // The key is case-folded before hashing, so "ABC" lands on the same tone as "abc".
        QTest::newRow("case folds") << u"ABC"_qs << AvatarTone::teal;
        QTest::newRow("empty") << QString() << AvatarTone::purple;
        // Hashed over UTF-8 bytes, not UTF-16 units: 0x1E9DE8C1 is 2 modulo 7.
        QTest::newRow("é") << u"é"_qs << AvatarTone::purple;
    }
    void avatarTones()
    {
        QFETCH(QString, key);
        QFETCH(AvatarTone, tone);
        QCOMPARE(AvatarToneColors::forKey(key), tone);
    }

    void fixedTonesWin()
    {
        const QString address = u"fixture.sender@example.org"_qs;
        const AvatarTone derived = AvatarToneColors::forKey(address);
        // Adding 3 modulo 7 always picks a tone different from the derived one, so the test can
        // tell a fixed entry from a computed one.
        const AvatarTone other = AvatarTone((int(derived) + 3) % 7);
        AvatarTones::fixed().insert(address, other);
        QCOMPARE(AvatarToneColors::forKey(address), other);
        // A fixed entry is also found through an upper-cased key.
        QCOMPARE(AvatarToneColors::forKey(address.toUpper()), other);
        // Removing the entry leaves the shared table as it was for the slots that run after this
        // one.
        AvatarTones::fixed().remove(address);
    }

    void toneColours()
    {
        QCOMPARE(AvatarToneColors::colors(AvatarTone::blue)[0], QColor(55, 147, 255));
        QCOMPARE(AvatarToneColors::colors(AvatarTone::green)[1], QColor(39, 184, 76));
        for (int t = 0; t < 7; ++t) {
            const auto pair = AvatarToneColors::colors(AvatarTone(t));
            // The check covers all seven tones, not just the two spot-checked above.
            QVERIFY2(pair[0].lightness() > pair[1].lightness(), "the first colour is the lighter");
        }
    }

    void workspaceTints()
    {
        QCOMPARE(WorkspaceTintColors::ink(WorkspaceTint::yellow), QColor(185, 137, 0));
        QCOMPARE(WorkspaceTintColors::ground(WorkspaceTint::graphite, false), QColor(235, 235, 235));
        const QColor darkGround = WorkspaceTintColors::ground(WorkspaceTint::graphite, true);
        // rgb() ignores alpha. Alpha is checked on its own, with a tolerance of 0.002 to allow for
        // 8-bit rounding near 0.22.
        QCOMPARE(darkGround.rgb(), QColor(74, 74, 74).rgb());
        QVERIFY(qAbs(darkGround.alphaF() - 0.22f) < 0.002f);
    }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("expected");
        // The hyphen splits the first word into Alpha and Beta, which give the two initials, so
        // Gamma is never reached.
        QTest::newRow("hyphenated first word") << u"Alpha-Beta Gamma"_qs << QString() << u"AB"_qs;
        // One word gives its first two letters, upper-cased.
        QTest::newRow("single word") << u"Solo"_qs << QString() << u"SO"_qs;
        QTest::newRow("CJK piece") << u"文字列"_qs << QString() << u"文字"_qs;
        // A name that is only whitespace counts as blank, so the initials come from the address's
        // local part, split at the dot into jane and doe.
        QTest::newRow("blank name, dotted local part") << u"  \t"_qs << u"jane.doe@mail.example.com"_qs << u"JD"_qs;
        // The expected "JC" pairs the address's first letter with the first letter of its last
        // label, "com".
        QTest::newRow("no separator in local part") << QString() << u"jsmith@example.com"_qs << u"JC"_qs;
        // With no usable separator, the first two characters of the address are used, and "@" is
        // one of them.
        QTest::newRow("no separator at all") << QString() << u"a@localhost"_qs << u"A@"_qs;
        // A name with no usable letters gives "?", and the address is not tried as a fallback.
        QTest::newRow("bracketed name, address not tried") << u"(Team)"_qs << u"team@example.com"_qs << u"?"_qs;
        QTest::newRow("nothing") << QString() << QString() << u"?"_qs;
        QTest::newRow("digits count") << u"123 Alpha"_qs << QString() << u"1A"_qs;
        QTest::newRow("emoji piece dropped") << u"🎉 Party Time"_qs << QString() << u"PT"_qs;
        // The combining acute stays with its E, so the first initial is two UTF-16 code units.
        QTest::newRow("accented letter is one character") << u"E\u0301mile Zola"_qs << QString() << u"E\u0301Z"_qs;
        // Only "st" is upper-cased, so the ß further on has no effect here.
        QTest::newRow("full upper-casing") << u"straße"_qs << QString() << u"ST"_qs;
        QTest::newRow("ß grows when upper-cased") << u"ßa"_qs << QString() << u"SSA"_qs;
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, expected);
        QCOMPARE(AvatarInitials::of(name, email), expected);
    }

    // Reference values of the exact-pole mapping, worked out by hand for SpringAnimation's 16 ms step.
    void springs_data()
    {
        QTest::addColumn<double>("response");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("spring");
        QTest::addColumn<double>("damping");
        QTest::newRow("0.15, 0.85: the naive mapping would clamp") << 0.15 << 0.85 << 16.150 << 0.6800;
        QTest::newRow("0.20, 0.85") << 0.20 << 0.85 << 10.398 << 0.5745;
        QTest::newRow("0.25, 0.65 (prominent press)") << 0.25 << 0.65 << 7.766 << 0.4071;
        QTest::newRow("0.50, 1.00: critically damped") << 0.50 << 1.00 << 2.073 << 0.3311;
    }
    void springs()
    {
        QFETCH(double, response);
        QFETCH(double, fraction);
        QFETCH(double, spring);
        QFETCH(double, damping);
        const Spring s = Spring::from(response, fraction);
        // Tolerances are 0.005 on the spring constant and 0.0005 on damping, matching the
        // precision of the hand-worked values.
        QVERIFY2(qAbs(s.spring - spring) < 0.005, qPrintable(QString::number(s.spring)));
        QVERIFY2(qAbs(s.damping - damping) < 0.0005, qPrintable(QString::number(s.damping)));
        // Damping stays below 1 even in the row labelled critically damped, so this damping value
        // is not the damping ratio.
        QVERIFY(s.damping < 1);
        const QEasingCurve curve = Spring::easing(response, fraction);
        // The curve must end exactly at 1 and must already be past 0.9 at the halfway point.
        QVERIFY(qAbs(curve.valueForProgress(1.0) - 1.0) < 1e-6);
        QVERIFY(curve.valueForProgress(0.5) > 0.9);
    }

    void hitAreasAndDisabledLook()
    {
        // A 100 x 30 capsule: the corner is outside, the rounded end and the middle inside.
        QVERIFY(!Kit::inCapsule(1, 1, 100, 30));
        QVERIFY(Kit::inCapsule(2, 15, 100, 30));
        QVERIFY(Kit::inCapsule(50, 1, 100, 30));
        QVERIFY(!Kit::inCircle(2, 2, 28, 28));
        QVERIFY(Kit::inCircle(14, 1, 28, 28));
        // 30 % saturation keeps the brightness order and drains the colour.
        const QColor blue(10, 132, 255);
        const QColor drained = Kit::saturated(blue, 0.3);
        QVERIFY(drained.hsvSaturation() < blue.hsvSaturation() / 2);
        QCOMPARE(Kit::saturated(blue, 1).rgb(), blue.rgb());
        // Alpha 128 × 2.2 ≈ 282 is clamped to 255.
        QCOMPARE(Kit::faded(QColor(0, 0, 0, 128), 2.2).alpha(), 255);
        // The scale factor changes between diameter 30 (0.392) and diameter 31 (0.389).
        QCOMPARE(Kit::initialsSize(30, false), 30 * 0.392);
        QCOMPARE(Kit::initialsSize(31, false), 31 * 0.389);
        // The tooltip is empty when the second flag is false. When it is true, the third flag
        // switches the text from "Hide" to "Show".
        QCOMPARE(Kit::sidebarHeadTooltip(u"Labels"_qs, true, false), u"Hide Labels"_qs);
        QCOMPARE(Kit::sidebarHeadTooltip(u"Labels"_qs, true, true), u"Show Labels"_qs);
        QCOMPARE(Kit::sidebarHeadTooltip(u"Labels"_qs, false, true), QString());
    }

    void colourKey()
    {
        // A non-empty address wins, even a single space, which is not trimmed. Only an empty
        // address falls back to the name.
        QCOMPARE(AvatarInitials::colourKey(u"Ada"_qs, u"ada@example.com"_qs), u"ada@example.com"_qs);
        QCOMPARE(AvatarInitials::colourKey(u"Ada"_qs, QString()), u"Ada"_qs);
        QCOMPARE(AvatarInitials::colourKey(u"Ada"_qs, u" "_qs), u" "_qs);
    }
};

// Runs with a core application only, since none of these slots paint.
QTEST_GUILESS_MAIN(KitColours)
#include "tst_KitColours.moc"
