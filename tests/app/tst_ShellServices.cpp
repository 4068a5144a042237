#include "AppAppearance.h"
#include "AppDelegate.h"
#include "AppIcon.h"
#include "AppPreferences.h"
#include "AppSettings.h"
#include "HitchMonitor.h"
#include "KitFonts.h"
#include "MailStore.h"
#include "QuitSignals.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// The shell's services that need no window: the drawn icon, the hitch report, the appearance
// choice and the quit path.
class tst_ShellServices : public QObject {
    Q_OBJECT

private slots:
    void iconGeometry_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("64") << 64;
        QTest::newRow("512") << 512;
    }
    // The tile is centred with 9 % of the side around it; its corners are rounded by 22.5 % of the side.
    void iconGeometry()
    {
        QFETCH(int, side);
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            AppIcon::paint(painter, side);
        }
        const auto alpha = [&](double fx, double fy) { return qAlpha(image.pixel(int(fx * side), int(fy * side))); };
        QCOMPARE(alpha(0.1, 0.5), 255);                     // inside the tile's left edge
        QCOMPARE(alpha(0.5, 0.1), 255);                     // inside its top edge
        QVERIFY(alpha(0.07, 0.5) < 60);                     // the margin holds only shadow
        QVERIFY(alpha(0.5, 0.07) < 60);
        QVERIFY(alpha(0.1, 0.1) < 60);                      // the rounded corner is cut away
        QCOMPARE(alpha(0.2, 0.2), 255);
        // The tile's gradient runs from (74, 139, 255) down to (28, 85, 219); the mark covers the middle.
        const QColor top = image.pixelColor(int(0.5 * side), int(0.1 * side));
        QVERIFY(qAbs(top.blue() - 255) <= 6 && top.red() < 90);
        QCOMPARE(image.pixelColor(int(0.5 * side), int(0.3 * side)), QColor(Qt::white)); // the flap
    }

    void iconImageIsDrawnAtTwice()
    {
        const QImage image = AppIcon::image(512);
        QCOMPARE(image.size(), QSize(1024, 1024));
        QCOMPARE(image.devicePixelRatio(), 2.0);
    }

    // Other files in the folder stay; the ten are replaced.
    void iconsetReplacesItsFilesOnly()
    {
        QTemporaryDir dir;
        QFile other(dir.filePath(u"notes.txt"_qs));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("kept");
        other.close();
        QFile stale(dir.filePath(u"icon_16x16.png"_qs));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("old");
        stale.close();
        AppIcon::writeIconset(dir.path());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 11);
        QCOMPARE(QImage(dir.filePath(u"icon_16x16.png"_qs)).size(), QSize(16, 16));
        QCOMPARE(QImage(dir.filePath(u"icon_512x512@2x.png"_qs)).size(), QSize(1024, 1024));
        QVERIFY(QFile::exists(dir.filePath(u"notes.txt"_qs)));
    }

    void iconsetIntoAFileWritesNothing()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(u"taken"_qs));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        AppIcon::writeIconset(dir.filePath(u"taken/icons"_qs));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{u"taken"_qs});
    }

    void hitchStart_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("starts");
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("true") << QByteArray("true") << false;
        QTest::newRow("yes") << QByteArray("yes") << false;
        QTest::newRow("space 1") << QByteArray(" 1") << false;
        QTest::newRow("01") << QByteArray("01") << false;
        QTest::newRow("unset") << QByteArray() << false;
    }
    void hitchStart()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, starts);
        if (value.isNull())
            qunsetenv("WRENFIELD_HITCHES");
        else
            qputenv("WRENFIELD_HITCHES", value);
        QByteArrayList lines;
        HitchMonitor monitor([&lines](const QByteArray &line) { lines.append(line); });
        monitor.startIfAsked();
        monitor.startIfAsked();
        QCOMPARE(monitor.isRunning(), starts);
        QCOMPARE(lines, starts ? QByteArrayList{"hitch monitor on\n"} : QByteArrayList{});
        qunsetenv("WRENFIELD_HITCHES");
    }

    void hitchLines()
    {
        QByteArrayList lines;
        HitchMonitor monitor([&lines](const QByteArray &line) { lines.append(line); });
        monitor.tick(2.0); // the first frame only records its time, however late
        monitor.tick(2.03); // 30 ms: nothing
        monitor.tick(2.0601); // 30.1 ms
        monitor.tick(2.0761);
        monitor.tick(2.1241); // 48 ms
        QCOMPARE(lines.size(), 2);
        const QRegularExpression shape(u"^\\d+\\.\\d{3} hitch (\\d+) ms\n$"_qs);
        const auto first = shape.match(QString::fromUtf8(lines[0]));
        const auto second = shape.match(QString::fromUtf8(lines[1]));
        QVERIFY2(first.hasMatch(), lines[0].constData());
        QCOMPARE(first.captured(1), u"30"_qs);
        QCOMPARE(second.captured(1), u"48"_qs);
    }

    void appearance_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("portal"); // -1: no portal
        QTest::addColumn<bool>("dark");
        const int light = int(AppearanceMode::light), dark = int(AppearanceMode::dark),
                  system = int(AppearanceMode::system);
        QTest::newRow("light whatever the desktop") << light << 1 << false;
        QTest::newRow("dark whatever the desktop") << dark << 2 << true;
        QTest::newRow("system, portal prefers dark") << system << 1 << true;
        QTest::newRow("system, portal prefers light") << system << 2 << false;
        // The offscreen platform's palette is light.
        QTest::newRow("system, no preference: the palette") << system << 0 << false;
        QTest::newRow("system, no portal: the palette") << system << -1 << false;
    }
    void appearance()
    {
        QFETCH(int, mode);
        QFETCH(int, portal);
        QFETCH(bool, dark);
        SystemColorScheme scheme(SystemColorScheme::Source::none);
        AppAppearance appearance(scheme);
        AppSettings settings;
        settings.appearance = AppearanceMode(mode);
        appearance.apply(settings);
        scheme.setPortalValue(portal < 0 ? std::nullopt : std::optional<uint>(uint(portal)));
        QCOMPARE(appearance.dark(), dark);
    }

    // "system" keeps following the desktop after it was applied.
    void systemFollowsLaterChanges()
    {
        SystemColorScheme scheme(SystemColorScheme::Source::none);
        AppAppearance appearance(scheme);
        AppSettings settings;
        settings.appearance = AppearanceMode::system;
        appearance.apply(settings);
        QSignalSpy changed(&appearance, &AppAppearance::darkChanged);
        scheme.setPortalValue(1);
        QVERIFY(appearance.dark());
        scheme.setPortalValue(2);
        QVERIFY(!appearance.dark());
        QCOMPARE(changed.size(), 2);
        settings.appearance = AppearanceMode::light;
        appearance.apply(settings);
        scheme.setPortalValue(1);
        QVERIFY(!appearance.dark());
        QCOMPARE(changed.size(), 2);
    }

    // SIGTERM and SIGINT reach the event loop as a call, not as an abrupt end.
    void signalsQuitThroughTheLoop_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void signalsQuitThroughTheLoop()
    {
        QFETCH(int, signal);
        int quits = 0;
        QuitSignals signals_([&quits] { ++quits; });
        std::raise(signal);
        QCOMPARE(quits, 0);
        QTRY_COMPARE(quits, 1);
    }

    // The earlier product's preferences come over once; the current file's values win.
    void preferencesMigrateOnce()
    {
        QTemporaryDir dir;
        QSettings earlier(dir.filePath(u"earlier.ini"_qs), QSettings::IniFormat);
        QSettings current(dir.filePath(u"current.ini"_qs), QSettings::IniFormat);
        earlier.setValue(u"layout"_qs, u"wide"_qs);
        earlier.setValue(u"window/width"_qs, 900);
        current.setValue(u"layout"_qs, u"columns"_qs);
        AppPreferences::migrate(earlier, current);
        QCOMPARE(current.value(u"layout"_qs).toString(), u"columns"_qs);
        QCOMPARE(current.value(u"window/width"_qs).toInt(), 900);
        QVERIFY(current.value(u"didMigrateAppPreferences"_qs).toBool());
        QCOMPARE(earlier.allKeys().size(), 2);
        // A later change under the earlier name is not copied again.
        earlier.setValue(u"extra"_qs, 1);
        AppPreferences::migrate(earlier, current);
        QVERIFY(!current.contains(u"extra"_qs));

        // Nothing to carry over still marks the migration done.
        QSettings empty(dir.filePath(u"empty.ini"_qs), QSettings::IniFormat);
        QSettings fresh(dir.filePath(u"fresh.ini"_qs), QSettings::IniFormat);
        AppPreferences::migrate(empty, fresh);
        QCOMPARE(fresh.allKeys(), QStringList{u"didMigrateAppPreferences"_qs});
    }

    void tooltipDelay_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("delay");
        QTest::newRow("default") << QVariant() << 400;
        QTest::newRow("stored") << QVariant(250) << 250;
        QTest::newRow("not a number") << QVariant(u"soon"_qs) << 400;
        QTest::newRow("negative") << QVariant(-5) << 400;
    }
    void tooltipDelay()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, delay);
        QTemporaryDir dir;
        QSettings current(dir.filePath(u"current.ini"_qs), QSettings::IniFormat);
        if (stored.isValid())
            current.setValue(u"NSInitialToolTipDelay"_qs, stored);
        QCOMPARE(AppPreferences::tooltipDelay(current), delay);
    }

    // Quitting asks each open composer's question in turn: a Cancel stops the quit and asks no later
    // question; the question of a composer that has gone is not asked.
    void quitQuestions_data()
    {
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("firstGone");
        QTest::addColumn<QList<int>>("asked");
        QTest::addColumn<bool>("quits");
        QTest::newRow("no composer") << QList<bool>{} << false << QList<int>{} << true;
        QTest::newRow("every draft answered") << QList<bool>{true, true} << false << QList<int>{0, 1} << true;
        QTest::newRow("second cancels") << QList<bool>{true, false, true} << false << QList<int>{0, 1} << false;
        QTest::newRow("first cancels") << QList<bool>{false, true} << false << QList<int>{0} << false;
        QTest::newRow("closed composer not asked") << QList<bool>{false, true} << true << QList<int>{1} << true;
    }
    void quitQuestions()
    {
        QFETCH(QList<bool>, answers);
        QFETCH(bool, firstGone);
        QFETCH(QList<int>, asked);
        QFETCH(bool, quits);
        QTemporaryDir root;
        MailStore store(root.path() + u"/root"_qs);
        AppDelegate delegate(store, {});
        std::vector<std::unique_ptr<QObject>> composers;
        QList<int> log;
        for (int i = 0; i < answers.size(); ++i) {
            composers.push_back(std::make_unique<QObject>());
            // Each answers on a later turn of the event loop, as a sheet does.
            delegate.addQuitQuestion(composers.back().get(), [&log, &answers, i](std::function<void(bool)> go) {
                log.append(i);
                QTimer::singleShot(0, [go, answer = answers[i]] { go(answer); });
            });
        }
        if (firstGone)
            composers.front().reset();
        std::optional<bool> settled;
        delegate.requestQuit([&settled](bool quit) { settled = quit; });
        // A second request while the first is still asking asks nothing again.
        if (!settled)
            delegate.requestQuit([](bool) { QFAIL("a second quit request was asked"); });
        QTRY_VERIFY(settled.has_value());
        QCOMPARE(*settled, quits);
        QCOMPARE(log, asked);
        // Once settled, a new request asks again.
        log.clear();
        settled.reset();
        delegate.requestQuit([&settled](bool quit) { settled = quit; });
        QTRY_VERIFY(settled.has_value());
        QCOMPARE(log, asked);
    }

    // The delegate gives every window the interface face at 13 pixels, with emoji in colour.
    void interfaceFont()
    {
        QTemporaryDir root;
        MailStore store(root.path() + u"/root"_qs);
        AppDelegate delegate(store, {});
        QCOMPARE(QGuiApplication::font().family(), KitFonts::interfaceFamily());
        QCOMPARE(QGuiApplication::font().pixelSize(), 13);
        QVERIFY(QFont::substitutes(KitFonts::interfaceFamily()).contains(u"Noto Color Emoji"_qs, Qt::CaseInsensitive));
    }
};

QTEST_MAIN(tst_ShellServices)
#include "tst_ShellServices.moc"
