// The scenes' timetable on a manual clock: when the main window is looked for, made, settled and
// pictured, what is pictured, and how each scene ends.
#include "MailStore.h"
#include "ManualClock.h"
#include "SnapshotOptions.h"
#include "SnapshotScenes.h"
#include "TestModes.h"
#include "Timestamp.h"

#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Each case drives `SnapshotScenes` through fake services. These stamp every line, exit, capture
// and window-making with the time on the manual clock, so each step's timing can be compared
// exactly.
class tst_SnapshotScenes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void mainWindow_data();
    void mainWindow();
    void mainWindowMadeWhenNeverFound();
    void delayedStoreCalls_data();
    void delayedStoreCalls();
    void otherScenes_data();
    void otherScenes();
    void aiProviderMenuWithoutDropDownEndsWithStatus2();
    void stagedViewsMissing_data();
    void stagedViewsMissing();
    void mainWindowThatDoesNotLoadEndsWithStatus1();
    void timeOfDayIsPinned();

private:
    // One call made to the capture service, and the clock time when it was made.
    struct Capture {
        double at;
        QQuickItem *item;
        QQuickWindow *window;
        QString path;
    };
    // Builds the scenes for a snapshot of "out.png", with the given extra switches and the fake
    // services below.
    std::unique_ptr<SnapshotScenes> scenes(const QStringList &switches);

    QTemporaryDir m_root;
    std::unique_ptr<MailStore> m_store;
    // The clock is replaced in `init`. This drops steps left over from the previous case and
    // starts time again at 0.
    ManualClock m_clock;
    QList<std::pair<double, QByteArray>> m_lines;
    QList<std::pair<double, int>> m_exits;
    QList<Capture> m_captures;
    QList<double> m_made;
    std::unique_ptr<QQuickWindow> m_window;
    // When set, the fake `makeMainWindow` returns null, so a case can run as if the main window
    // failed to load.
    bool m_makeFails = false;
};

void tst_SnapshotScenes::initTestCase()
{
    // Sets the arguments `TestModes` reports, once for the whole run, before any store is made.
    TestModes::setArguments({u"tst_SnapshotScenes"_qs, u"--snapshot"_qs, u"out.png"_qs});
    QVERIFY(m_root.isValid());
}

void tst_SnapshotScenes::init()
{
    // Each case starts from an empty data root, so a store is never opened on the files the
    // previous case changed.
    QDir(m_root.path()).removeRecursively();
    m_store = std::make_unique<MailStore>(m_root.path());
    m_clock = ManualClock();
    m_lines.clear();
    m_exits.clear();
    m_captures.clear();
    m_made.clear();
    m_makeFails = false;
}

void tst_SnapshotScenes::cleanup()
{
    m_window.reset();
    m_store.reset();
}

std::unique_ptr<SnapshotScenes> tst_SnapshotScenes::scenes(const QStringList &switches)
{
    SnapshotScenes::Services services;
    services.scheduler = &m_clock;
    // Each output line is stored with the time it was written, which lets cases check when it came
    // out.
    services.errorLine = [this](const QByteArray &line) { m_lines.append({m_clock.now(), line}); };
    services.exit = [this](int status) { m_exits.append({m_clock.now(), status}); };
    // Records when the scenes fall back to making the window themselves. It fails on request, and
    // otherwise shows a new window named "main".
    services.makeMainWindow = [this]() -> QQuickWindow * {
        m_made.append(m_clock.now());
        if (m_makeFails)
            return nullptr;
        m_window = std::make_unique<QQuickWindow>();
        m_window->setObjectName(u"main"_qs);
        m_window->show();
        return m_window.get();
    };
    // The fake capture reports success at once. The exit that follows therefore comes at the same
    // clock time as the capture.
    services.capture = [this](QQuickItem *item, QQuickWindow *window, const QString &path, std::function<void(int)> done) {
        m_captures.append({m_clock.now(), item, window, path});
        done(0);
    };
    const SnapshotOptions options
        = SnapshotOptions::read(QStringList{u"wrenfield"_qs, u"--snapshot"_qs, u"out.png"_qs} + switches);
    return std::make_unique<SnapshotScenes>(*m_store, options, services);
}

void tst_SnapshotScenes::mainWindow_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<double>("appearsAt");
    QTest::addColumn<double>("capturedAt");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("wholeWindow");
    // The window already exists at the first look, which the other cases place at 0.5 s. The
    // picture comes 2.5 s later, at 3.0 s.
    QTest::newRow("found at the first look: picture 3.0 s after the start")
        << QStringList{} << u"main"_qs << QString() << 0.0 << 3.0 << QSize(1324, 800) << false;
    QTest::newRow("found by its title")
        << QStringList{} << QString() << u"Wrenfield"_qs << 0.0 << 3.0 << QSize(1324, 800) << false;
    // Appearing at 1.2 s, the window is found at the look at 1.5 s. It is pictured 2.5 s after
    // that, at 4.0 s.
    QTest::newRow("appears between looks: found at the next one")
        << QStringList{} << u"main"_qs << QString() << 1.2 << 4.0 << QSize(1324, 800) << false;
    // Appearing at 2.4 s, the window is found at the last look, at 2.5 s, and pictured at 5.0 s.
    QTest::newRow("found at the last look")
        << QStringList{} << u"main"_qs << QString() << 2.4 << 5.0 << QSize(1324, 800) << false;
    QTest::newRow("staged size") << QStringList{u"--size"_qs, u"900x640"_qs} << u"main"_qs << QString() << 0.0 << 3.0
                                 << QSize(900, 640) << false;
    QTest::newRow("--window pictures the whole window")
        << QStringList{u"--window"_qs} << u"main"_qs << QString() << 0.0 << 3.0 << QSize(1324, 800) << true;
}

void tst_SnapshotScenes::mainWindow()
{
    QFETCH(QStringList, switches);
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(double, appearsAt);
    QFETCH(double, capturedAt);
    QFETCH(QSize, size);
    QFETCH(bool, wholeWindow);

    // Hidden windows count too: the window is made, not merely shown, at its time.
    std::unique_ptr<QQuickWindow> made;
    // The window is made by a step on the clock, scheduled before `start`. It appears when the
    // clock reaches `appearsAt`, in between the scenes' own steps.
    m_clock.after(appearsAt, [&] {
        made = std::make_unique<QQuickWindow>();
        made->setObjectName(name);
        made->setTitle(title);
        made->show();
    });
    auto scene = scenes(switches);
    scene->start();
    // `start` writes its first line at once, at time 0.
    QCOMPARE(m_lines.size(), 1);
    QCOMPARE(m_lines.first(), std::pair(0.0, QByteArray("snapshot: start")));
    // A hundredth of a second before the expected time, nothing has been pictured yet.
    m_clock.advanceTo(capturedAt - 0.01);
    QVERIFY(m_captures.isEmpty());
    m_clock.advanceTo(20);

    // The window was found, so the scenes never had to make one.
    QVERIFY(m_made.isEmpty());
    QCOMPARE(m_captures.size(), 1);
    QCOMPARE(m_captures.first().at, capturedAt);
    QCOMPARE(m_captures.first().path, u"out.png"_qs);
    // With `--window` the capture gets no item, which means the whole window. Otherwise it gets
    // the window's content item.
    QCOMPARE(m_captures.first().item, wholeWindow ? nullptr : made->contentItem());
    QCOMPARE(m_captures.first().window, made.get());
    QCOMPARE(made->size(), size);
    QCOMPARE(m_exits, (QList<std::pair<double, int>>{{capturedAt, 0}}));
    // Once the run has ended, no step is left waiting on the clock.
    QVERIFY(m_clock.idle());
}

void tst_SnapshotScenes::mainWindowMadeWhenNeverFound()
{
    // A window with another name and title is not the main window.
    QQuickWindow other;
    // The window has no name and a title that is not the main one, so every look misses it. At the
    // last look, at 2.5 s, the scenes make their own window and picture it 2.5 s later.
    other.setTitle(u"Compose"_qs);
    other.show();
    auto scene = scenes({});
    scene->start();
    m_clock.advanceTo(20);
    QCOMPARE(m_made, QList<double>{2.5});
    QCOMPARE(m_captures.size(), 1);
    QCOMPARE(m_captures.first().at, 5.0);
    QCOMPARE(m_captures.first().item, m_window->contentItem());
    QCOMPARE(m_exits.size(), 1);
}

void tst_SnapshotScenes::delayedStoreCalls_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::newRow("inline reply") << QStringList{u"--inline-reply"_qs};
    // The window drops the account focus whenever its sidebar gives way, as it may while being made.
    QTest::newRow("first account focused again") << QStringList{u"--first-account"_qs};
}

void tst_SnapshotScenes::delayedStoreCalls()
{
    QFETCH(QStringList, switches);
    QQuickWindow window;
    window.setObjectName(u"main"_qs);
    window.show();
    // The staged calls need a focused message and at least one account. Without them, `staged()`
    // could not tell the before and after apart.
    QVERIFY(m_store->focusedID());
    QVERIFY(!m_store->sidebarAccounts().isEmpty());
    // Checks whether the delayed store call has happened yet: the inline reply for the first row,
    // and the account focus for the second.
    const auto staged = [&] {
        return switches.contains(u"--inline-reply"_qs)
            ? m_store->inlineReply().has_value()
            : m_store->listScope().focusedAccountID() == m_store->sidebarAccounts().first().id;
    };
    auto scene = scenes(switches);
    scene->start();
    // Found at 0.5 s: the store is called 0.8 s later, and the picture's wait starts after that.
    m_clock.advanceTo(1.29);
    QVERIFY(!staged());
    // Found at 0.5 s and called 0.8 s later, the call falls between 1.29 s and 1.31 s.
    m_clock.advanceTo(1.31);
    QVERIFY(staged());
    QVERIFY(m_captures.isEmpty());
    m_clock.advanceTo(20);
    QCOMPARE(m_captures.size(), 1);
    // The picture still comes 2.5 s after the window was found, at the same time as without a
    // staged call.
    QCOMPARE(m_captures.first().at, 3.0);
}

void tst_SnapshotScenes::otherScenes_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<double>("capturedAt");
    QTest::addColumn<QSize>("size");
    QTest::newRow("settings at 1.0 s") << QStringList{u"--settings"_qs, u"Accounts"_qs} << 1.0 << QSize(780, 588);
    // The menu bar's height follows its rows: a height of -1 checks the width alone.
    QTest::newRow("menu bar at 1.2 s") << QStringList{u"--menubar"_qs} << 1.2 << QSize(320, -1);
    QTest::newRow("notch at 0.8 s") << QStringList{u"--notch"_qs, u"copied"_qs} << 0.8 << QSize(520, 210);
    QTest::newRow("clear notch") << QStringList{u"--notch"_qs, u"new"_qs, u"--clear"_qs} << 0.8 << QSize(520, 210);
}

void tst_SnapshotScenes::otherScenes()
{
    QFETCH(QStringList, switches);
    QFETCH(double, capturedAt);
    QFETCH(QSize, size);
    auto scene = scenes(switches);
    scene->start();
    // These scenes make their window during `start`. They write no line and never look for the
    // main window.
    QVERIFY(m_lines.isEmpty());
    QVERIFY(scene->sceneWindow());
    if (size.height() < 0)
        QCOMPARE(scene->sceneWindow()->width(), size.width());
    else
        QCOMPARE(scene->sceneWindow()->size(), size);
    // The notch scene's settling time starts at its first frame, which the event loop brings.
    QTRY_VERIFY(!m_clock.idle());
    m_clock.advanceTo(capturedAt - 0.01);
    QVERIFY(m_captures.isEmpty());
    m_clock.advanceTo(20);
    QCOMPARE(m_captures.size(), 1);
    QCOMPARE(m_captures.first().at, capturedAt);
    QCOMPARE(m_captures.first().item, scene->sceneWindow()->contentItem());
    QCOMPARE(m_exits, (QList<std::pair<double, int>>{{capturedAt, 0}}));
    // None of these scenes makes a main window.
    QVERIFY(m_made.isEmpty());
}

void tst_SnapshotScenes::aiProviderMenuWithoutDropDownEndsWithStatus2()
{
    auto scene = scenes({u"--settings"_qs, u"AI"_qs, u"--ai-provider-menu"_qs});
    scene->start();
    m_clock.advanceTo(20);
    QVERIFY(m_captures.isEmpty());
    // The settle, then four more looks half a second apart.
    QCOMPARE(m_exits, (QList<std::pair<double, int>>{{3.0, 2}}));
}

void tst_SnapshotScenes::stagedViewsMissing_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<double>("endsAt");
    QTest::addColumn<int>("status");
    // A window without the shell's views: each switch says what it missed, and the run still ends.
    QTest::newRow("picture menu: no tile, so no drop-down")
        << QStringList{u"--photo-menu"_qs} << QByteArray("snapshot: --photo-menu finds no account tile") << 3.0 << 2;
    QTest::newRow("row menu: no list, so no drop-down")
        << QStringList{u"--row-menu"_qs} << QByteArray("snapshot: --row-menu finds no row") << 3.0 << 2;
    QTest::newRow("menu tree: no menu button, so no drop-down")
        << QStringList{u"--app-menu"_qs, u"Message"_qs} << QByteArray("snapshot: --app-menu finds no menu button") << 3.0 << 2;
    QTest::newRow("workspace editor: the window instead")
        << QStringList{u"--workspace-editor"_qs} << QByteArray("snapshot: --workspace-editor finds no editor") << 3.0 << 0;
    QTest::newRow("translated: no page, pictured at once")
        << QStringList{u"--translated"_qs} << QByteArray("snapshot: --translated has no page to translate") << 1.0 << 0;
}

void tst_SnapshotScenes::stagedViewsMissing()
{
    QFETCH(QStringList, switches);
    QFETCH(QByteArray, line);
    QFETCH(double, endsAt);
    QFETCH(int, status);
    QQuickWindow window;
    window.setObjectName(u"main"_qs);
    window.show();
    auto scene = scenes(switches);
    scene->start();
    m_clock.advanceTo(20);
    // The first line is the start line. The second is the switch saying what it could not find.
    QCOMPARE(m_lines.size(), 2);
    QCOMPARE(m_lines.at(1).second, line);
    QCOMPARE(m_exits, (QList<std::pair<double, int>>{{endsAt, status}}));
    // A run that ends with status 0 still pictures the window. A run that ends with status 2
    // pictures nothing.
    QCOMPARE(m_captures.size(), status == 0 ? 1 : 0);
    if (status == 0)
        QCOMPARE(m_captures.first().item, window.contentItem());
}

void tst_SnapshotScenes::mainWindowThatDoesNotLoadEndsWithStatus1()
{
    // Making the main window fails at the 2.5 s attempt. The run ends there with status 1, and the
    // last line names the output path.
    m_makeFails = true;
    auto scene = scenes({});
    scene->start();
    m_clock.advanceTo(20);
    QVERIFY(m_captures.isEmpty());
    QCOMPARE(m_exits, (QList<std::pair<double, int>>{{2.5, 1}}));
    QCOMPARE(m_lines.last().second, QByteArray("snapshot: could not write out.png: the main window did not load"));
}

void tst_SnapshotScenes::timeOfDayIsPinned()
{
    // With the time shifted five hours back, pinning must still give a local time close to 12:30.
    Timestamp::setShift(-5 * 3600.0);
    SnapshotScenes::pinTimeOfDay();
    const QTime pinned = Timestamp::toDateTime(Timestamp::now()).toLocalTime().time();
    // The shift is put back before the check. A failing check returns early from the case, and
    // would otherwise leave the shift in place.
    Timestamp::setShift(0);
    // Allows up to 300 s either side of 12:30.
    QVERIFY2(std::abs(pinned.secsTo(QTime(12, 30))) < 300, qPrintable(pinned.toString()));
}

// The cases make real windows, so they need a full GUI application.
QTEST_MAIN(tst_SnapshotScenes)
#include "tst_SnapshotScenes.moc"
