// Reading the snapshot mode's launch switches into a plan: every switch, the size and page rules,
// and which scene a plan shows.
#include "SnapshotOptions.h"

#include <QtTest>

// Each check is data-driven. A `_data` function fills rows, and its partner runs once per row with
// the row's values fetched by column name.
class tst_SnapshotOptions : public QObject {
    Q_OBJECT

private slots:
    void switches_data();
    void switches();
    void size_data();
    void size();
    void page_data();
    void page();
    void scene_data();
    void scene();
    void showsMailPage_data();
    void showsMailPage();
};

namespace {

// Puts a program name in front of the switches, so they sit after the first argument as on a real
// command line. `read` here is always given a list that starts this way.
QStringList launch(const QStringList &switches)
{
    return QStringList{u"wrenfield"_qs} + switches;
}

} // namespace

// Registering the enum as a metatype is what lets `scene_data` use `Scene` as a column type and
// `scene` fetch it.
Q_DECLARE_METATYPE(SnapshotOptions::Scene)

void tst_SnapshotOptions::switches_data()
{
    // Each row checks one field of the plan through a named probe.
    QTest::addColumn<QStringList>("arguments");
    // The name of a probe in `switches()`. That function reads the matching field of the plan and
    // turns it into text.
    QTest::addColumn<QString>("field");
    // The probe's text. "-" stands for a field left unset.
    QTest::addColumn<QString>("expected");

    QTest::newRow("path") << launch({u"--snapshot"_qs, u"out.png"_qs}) << u"path"_qs << u"out.png"_qs;
    // A switch given as the last argument has no value to take, so the path stays unset.
    QTest::newRow("--snapshot last: no path") << launch({u"--dark"_qs, u"--snapshot"_qs}) << u"path"_qs << u"-"_qs;
    // The value is simply the next argument. It is taken even when it looks like another switch,
    // and that switch is then not read as one.
    QTest::newRow("path taken even when it begins with --")
        << launch({u"--snapshot"_qs, u"--dark"_qs}) << u"path"_qs << u"--dark"_qs;
    // When a switch repeats, its first value is used and the later ones are ignored.
    QTest::newRow("first occurrence wins")
        << launch({u"--snapshot"_qs, u"a.png"_qs, u"--snapshot"_qs, u"b.png"_qs}) << u"path"_qs << u"a.png"_qs;
    QTest::newRow("switches are case-sensitive") << launch({u"--Snapshot"_qs, u"a.png"_qs}) << u"path"_qs << u"-"_qs;
    // Only an argument equal to the switch counts. A value joined on with "=" makes the argument
    // unknown.
    QTest::newRow("whole arguments only") << launch({u"--snapshot=a.png"_qs}) << u"path"_qs << u"-"_qs;
    QTest::newRow("dark") << launch({u"--dark"_qs}) << u"dark"_qs << u"1"_qs;
    QTest::newRow("light by default") << launch({}) << u"dark"_qs << u"0"_qs;
    QTest::newRow("layout focus") << launch({u"--layout"_qs, u"focus"_qs}) << u"layout"_qs << u"focus"_qs;
    // Only exact, case-sensitive names of layouts are accepted. Anything else leaves the layout
    // unset, rather than falling back to a default.
    QTest::newRow("layout not a raw value is ignored")
        << launch({u"--layout"_qs, u"Focus"_qs}) << u"layout"_qs << u"-"_qs;
    QTest::newRow("wide-open chooses the wide layout") << launch({u"--wide-open"_qs}) << u"layout"_qs << u"wide"_qs;
    // `--wide-open` picks the wide layout only when no `--layout` was given. Here it comes first
    // and still gives way to "compact".
    QTest::newRow("wide-open keeps a layout given")
        << launch({u"--wide-open"_qs, u"--layout"_qs, u"compact"_qs}) << u"layout"_qs << u"compact"_qs;
    QTest::newRow("text extraLarge") << launch({u"--text"_qs, u"extraLarge"_qs}) << u"text"_qs << u"extraLarge"_qs;
    QTest::newRow("text unknown ignored") << launch({u"--text"_qs, u"huge"_qs}) << u"text"_qs << u"-"_qs;
    QTest::newRow("rail notes") << launch({u"--rail"_qs, u"notes"_qs}) << u"rail"_qs << u"notes"_qs;
    QTest::newRow("rail unknown ignored") << launch({u"--rail"_qs, u"calendar"_qs}) << u"rail"_qs << u"-"_qs;
    QTest::newRow("add-account yahoo") << launch({u"--add-account"_qs, u"yahoo"_qs}) << u"addAccount"_qs << u"yahoo"_qs;
    // The sheet is asked for, but the provider is not known. `addAccount` is set while
    // `addAccountOn` stays empty, which the probe shows as "none".
    QTest::newRow("add-account unknown opens on none")
        << launch({u"--add-account"_qs, u"hotmail"_qs}) << u"addAccount"_qs << u"none"_qs;
    QTest::newRow("add-account last: no sheet") << launch({u"--add-account"_qs}) << u"addAccount"_qs << u"-"_qs;
    QTest::newRow("onboarding 3") << launch({u"--onboarding"_qs, u"3"_qs}) << u"onboarding"_qs << u"3"_qs;
    // The page number goes through `parsePage`, which turns a word into 0. The tour still opens,
    // on its first page.
    QTest::newRow("onboarding word opens page 0")
        << launch({u"--onboarding"_qs, u"welcome"_qs}) << u"onboarding"_qs << u"0"_qs;
    QTest::newRow("onboarding last: no tour") << launch({u"--onboarding"_qs}) << u"onboarding"_qs << u"-"_qs;
    QTest::newRow("palette query") << launch({u"--palette-query"_qs, u"arch"_qs}) << u"paletteQuery"_qs << u"arch"_qs;
    // An empty value still counts as given. The probe returns the empty string, not "-".
    QTest::newRow("palette query may be empty")
        << launch({u"--palette-query"_qs, QString()}) << u"paletteQuery"_qs << QString();
    QTest::newRow("select prefix") << launch({u"--select"_qs, u"Press"_qs}) << u"select"_qs << u"Press"_qs;
    QTest::newRow("notch mode") << launch({u"--notch"_qs, u"copied"_qs}) << u"notch"_qs << u"copied"_qs;
    QTest::newRow("notch last: no notch") << launch({u"--notch"_qs}) << u"notch"_qs << u"-"_qs;
    QTest::newRow("no compositor") << launch({u"--no-compositor"_qs}) << u"noCompositor"_qs << u"1"_qs;
    QTest::newRow("a compositor by default") << launch({}) << u"noCompositor"_qs << u"0"_qs;
    QTest::newRow("tabs 3") << launch({u"--tabs"_qs, u"3"_qs}) << u"tabs"_qs << u"3"_qs;
    QTest::newRow("tabs backwards") << launch({u"--tabs"_qs, u"-2"_qs}) << u"tabs"_qs << u"-2"_qs;
    QTest::newRow("tabs none by default") << launch({}) << u"tabs"_qs << u"0"_qs;
    QTest::newRow("tabs word presses none") << launch({u"--tabs"_qs, u"two"_qs}) << u"tabs"_qs << u"0"_qs;
    // The count is parsed, then bounded to the range -200 to 200. For example, 99999999999 fits in
    // 64 bits and is cut to 200; a value beyond 64 bits would instead parse as 0.
    QTest::newRow("tabs bounded") << launch({u"--tabs"_qs, u"99999999999"_qs}) << u"tabs"_qs << u"200"_qs;
    QTest::newRow("tabs bounded backwards") << launch({u"--tabs"_qs, u"-99999999999"_qs}) << u"tabs"_qs << u"-200"_qs;
}

void tst_SnapshotOptions::switches()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    const SnapshotOptions o = SnapshotOptions::read(arguments);
    // Turns an optional field into text. An empty field gives "-", a string is used as it is, a
    // 64-bit integer gives its decimal digits, and an enum gives its case name from `caseName`.
    const auto text = [](const auto &value) -> QString {
        if (!value)
            return u"-"_qs;
        using T = std::decay_t<decltype(*value)>;
        if constexpr (std::is_same_v<T, QString>)
            return *value;
        else if constexpr (std::is_same_v<T, std::int64_t>)
            return QString::number(*value);
        else
            return QString::fromLatin1(caseName(*value).data(), qsizetype(caseName(*value).size()));
    };
    QString actual;
    // The plain fields `dark`, `noCompositor` and `tabs` are numbers, not optionals, so they are
    // printed directly without the "-" case.
    if (field == u"path")
        actual = text(o.path);
    else if (field == u"dark")
        actual = QString::number(o.dark);
    else if (field == u"layout")
        actual = text(o.layout);
    else if (field == u"text")
        actual = text(o.textSize);
    else if (field == u"rail")
        actual = text(o.rail);
    else if (field == u"addAccount")
        actual = !o.addAccount ? u"-"_qs : o.addAccountOn ? text(o.addAccountOn) : u"none"_qs;
    else if (field == u"onboarding")
        actual = text(o.onboardingPage);
    else if (field == u"paletteQuery")
        actual = text(o.paletteQuery);
    else if (field == u"select")
        actual = text(o.selectPrefix);
    else if (field == u"notch")
        actual = text(o.notch);
    else if (field == u"noCompositor")
        actual = QString::number(o.noCompositor);
    else if (field == u"tabs")
        actual = QString::number(o.tabs);
    QCOMPARE(actual, expected);
}

// The rows pin down the size rule. The text is split on a lower-case "x", empty pieces are
// dropped, and so is any piece that is no number or lies outside the range above 0 up to 16384.
// Exactly two pieces left give the size; any other count gives the standard size.
void tst_SnapshotOptions::size_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSizeF>("expected");
    // The size used whenever the text does not leave exactly two usable numbers.
    const QSizeF standard(1324, 800);
    QTest::newRow("900x640") << u"900x640"_qs << QSizeF(900, 640);
    QTest::newRow("one number") << u"900"_qs << standard;
    QTest::newRow("three numbers") << u"900x640x10"_qs << standard;
    // Splitting gives "", "900", "", "640". Dropping the two empty pieces leaves two numbers.
    QTest::newRow("empty pieces dropped") << u"x900xx640"_qs << QSizeF(900, 640);
    QTest::newRow("fractions kept") << u"900.5x640.25"_qs << QSizeF(900.5, 640.25);
    QTest::newRow("a piece that is no number is dropped") << u"900xabcx640"_qs << QSizeF(900, 640);
    QTest::newRow("empty text") << QString() << standard;
    // Split only on lower case, "900X640" stays a single piece that is no number. No numbers
    // remain, so the standard size is used.
    QTest::newRow("upper-case X is no separator") << u"900X640"_qs << standard;
    // Sizes a grab cannot hold are dropped like words.
    QTest::newRow("infinity dropped") << u"infx640"_qs << standard;
    // Not a number is dropped like a word. This leaves 900 and 640.
    QTest::newRow("nan dropped") << u"nanx900x640"_qs << QSizeF(900, 640);
    QTest::newRow("zero dropped") << u"0x640"_qs << standard;
    QTest::newRow("negative dropped") << u"-900x640"_qs << standard;
    QTest::newRow("huge dropped") << u"1e9x640"_qs << standard;
    QTest::newRow("largest side kept") << u"16384x1"_qs << QSizeF(16384, 1);
    // Traced through the rule: 16384.5 is above the bound and is dropped, leaving 640 and 700. So
    // a third piece can become the height.
    QTest::newRow("just above the bound dropped") << u"16384.5x640x700"_qs << QSizeF(640, 700);
}

void tst_SnapshotOptions::size()
{
    QFETCH(QString, text);
    QFETCH(QSizeF, expected);
    // The same rule is checked twice: once through the parser directly, and once through the
    // `--size` switch that `read` handles.
    QCOMPARE(SnapshotOptions::parseSize(text), expected);
    QCOMPARE(SnapshotOptions::read(launch({u"--size"_qs, text})).size, expected);
}

// A page number is an optional sign followed only by ASCII digits, within 64 bits. Anything else,
// including overflow, gives 0 instead of an error.
void tst_SnapshotOptions::page_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("digits") << u"7"_qs << qint64(7);
    QTest::newRow("plus sign") << u"+4"_qs << qint64(4);
    QTest::newRow("minus sign") << u"-2"_qs << qint64(-2);
    QTest::newRow("empty") << QString() << qint64(0);
    QTest::newRow("sign alone") << u"-"_qs << qint64(0);
    QTest::newRow("word") << u"three"_qs << qint64(0);
    QTest::newRow("spaces") << u" 3"_qs << qint64(0);
    QTest::newRow("fraction") << u"3.0"_qs << qint64(0);
    QTest::newRow("64-bit maximum") << u"9223372036854775807"_qs << std::numeric_limits<qint64>::max();
    // One past the 64-bit maximum gives 0. The value is not clamped to the largest number.
    QTest::newRow("beyond 64 bits") << u"9223372036854775808"_qs << qint64(0);
    // A digit from outside ASCII is not accepted.
    QTest::newRow("other digits") << u"\u0663"_qs << qint64(0);
}

void tst_SnapshotOptions::page()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QCOMPARE(SnapshotOptions::parsePage(text), expected);
}

// The rows show which scene wins when several are asked for: settings before the menu bar, the
// menu bar before the notch, and the main window otherwise. A switch given last, with no value,
// counts as absent.
void tst_SnapshotOptions::scene_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<SnapshotOptions::Scene>("expected");
    using Scene = SnapshotOptions::Scene;
    QTest::newRow("main window by default") << launch({}) << Scene::mainWindow;
    QTest::newRow("settings") << launch({u"--settings"_qs, u"AI"_qs}) << Scene::settings;
    QTest::newRow("settings wins over the menu bar")
        << launch({u"--menubar"_qs, u"--settings"_qs, u"General"_qs}) << Scene::settings;
    QTest::newRow("--settings last is absent") << launch({u"--menubar"_qs, u"--settings"_qs}) << Scene::menuBar;
    QTest::newRow("menu bar wins over the notch")
        << launch({u"--notch"_qs, u"copied"_qs, u"--menubar"_qs}) << Scene::menuBar;
    QTest::newRow("notch") << launch({u"--notch"_qs, u"new"_qs, u"--clear"_qs}) << Scene::notch;
    QTest::newRow("--notch last is absent") << launch({u"--notch"_qs}) << Scene::mainWindow;
    // `--window` changes what is pictured, not which scene is shown.
    QTest::newRow("window stays in the main scene") << launch({u"--window"_qs}) << Scene::mainWindow;
}

void tst_SnapshotOptions::scene()
{
    QFETCH(QStringList, arguments);
    QFETCH(SnapshotOptions::Scene, expected);
    QCOMPARE(SnapshotOptions::read(arguments).scene(), expected);
}

// Only a picture that can hold the reader's page starts the browser engine.
void tst_SnapshotOptions::showsMailPage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("expected");
    QTest::newRow("main window") << launch({}) << true;
    QTest::newRow("a message chosen") << launch({u"--select"_qs, u"Issue"_qs, u"--wide-open"_qs}) << true;
    QTest::newRow("translated") << launch({u"--translated"_qs}) << true;
    // The settings scene never shows the reader, even when the menu switch is added.
    QTest::newRow("settings") << launch({u"--settings"_qs, u"AI"_qs, u"--ai-provider-menu"_qs}) << false;
    QTest::newRow("menu bar") << launch({u"--menubar"_qs}) << false;
    QTest::newRow("notch") << launch({u"--notch"_qs, u"code"_qs}) << false;
    // Each menu, sheet or window switch on its own pictures just that piece, so no mail page is
    // needed.
    QTest::newRow("picture menu alone") << launch({u"--photo-menu"_qs}) << false;
    QTest::newRow("row menu alone") << launch({u"--row-menu"_qs}) << false;
    QTest::newRow("menu tree alone") << launch({u"--app-menu"_qs, u"View"_qs}) << false;
    QTest::newRow("source window alone") << launch({u"--raw-source"_qs}) << false;
    QTest::newRow("workspace editor alone") << launch({u"--workspace-editor"_qs}) << false;
    QTest::newRow("add-account sheet alone") << launch({u"--add-account"_qs, u"gmail"_qs}) << false;
    // With no value the sheet is not asked for, and the launch stays a plain main-window picture.
    QTest::newRow("--add-account last is absent") << launch({u"--add-account"_qs}) << true;
    // `--window` pictures the whole window, page included, even when a menu is also asked for.
    QTest::newRow("the whole window over a menu") << launch({u"--window"_qs, u"--row-menu"_qs}) << true;
}

void tst_SnapshotOptions::showsMailPage()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, expected);
    QCOMPARE(SnapshotOptions::read(arguments).showsMailPage(), expected);
}

// Only command lines are parsed here, so the test runs without an application object.
QTEST_APPLESS_MAIN(tst_SnapshotOptions)
#include "tst_SnapshotOptions.moc"
