/*
 * Tests the notch alert: which screens get panels, the outline's measures and the panel frame, the
 * show, close and leave timers, the copy and archive actions, and the QML card, badge and
 * placement. A StepClock supplies time that moves only when advance is called, and a FakeHost
 * writes every build, raise and order-out into a Record the test reads back, along with the
 * clipboard. Before each test, init makes a fresh store in a temporary directory, a single main
 * screen and a NotchPanels owning the host. After it, cleanup drops the panels before the store,
 * and the store before its directory.
 */
#include "MailStore.h"
#include "OneAccountStore.h"
#include "NotchController.h"
#include "NotchOverlay.h"
#include "NotchPanels.h"
#include "NotchShape.h"
#include "NotchWindows.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Time moves only when the test says so.
class StepClock final : public StoreClock {
public:
    // Starts at the same second as the alert message's date.
    double time = 1'800'000'000;
    // Each pending wake as a weak reference to its callback and its due time; once the strong
    // reference handed back by after is let go, the entry expires and advance never fires it.
    std::vector<std::pair<std::weak_ptr<std::function<void()>>, double>> armed;

    double now() const override { return time; }
    Wake after(double seconds, std::function<void()> fire) override
    {
        // Shared storage gives the caller the owning reference while the clock keeps only a weak
        // one.
        auto held = std::make_shared<std::function<void()>>(std::move(fire));
        armed.emplace_back(held, time + seconds);
        return held;
    }
    // Moves the clock on, firing what falls due in order.
    void advance(double seconds)
    {
        // Example: at time T with wakes due at T+1 and T+3, advance(2) fires the first only and
        // leaves time at T+2.
        const double until = time + seconds;
        // The list is scanned again after each firing, because a callback may arm new wakes that
        // fall due before until; those fire in the same advance.
        for (;;) {
            auto next = armed.end();
            for (auto it = armed.begin(); it != armed.end(); ++it) {
                // Takes the earliest live wake due by until; the strict comparison keeps the first
                // armed among equal times.
                if (!it->first.expired() && it->second <= until && (next == armed.end() || it->second < next->second))
                    next = it;
            }
            if (next == armed.end())
                break;
            // Time is set to the due moment first, so now() inside the callback, and any after()
            // it calls, count from there.
            time = next->second;
            // Locked before erasing so the callback stays alive while it runs; erased before
            // calling because the callback may append to armed, which can invalidate next.
            const auto fire = next->first.lock();
            armed.erase(next);
            (*fire)();
        }
        // Time lands on until whether or not anything fired.
        time = until;
    }
};

// What the fake host saw: counts of calls, the screens it was last asked to build on, and the
// clipboard text. It lives in the test object, so the test can change screens between shows.
struct Record {
    int builds = 0;
    int raises = 0;
    int orderOuts = 0;
    QList<NotchPanels::Screen> screens;
    QList<NotchPanels::Screen> built;
    QString clipboard;
};

// Reports Record.screens as the connected screens and records every call into the Record it refers
// to.
class FakeHost final : public NotchPanels::Host {
public:
    explicit FakeHost(Record &record) : r(record) {}
    QList<NotchPanels::Screen> screens() const override { return r.screens; }
    void build(const QList<NotchPanels::Screen> &screens, NotchPanels &) override
    {
        ++r.builds;
        r.built = screens;
    }
    void raise() override { ++r.raises; }
    void orderOut() override { ++r.orderOuts; }
    QString clipboard() const override { return r.clipboard; }
    void setClipboard(const QString &text) override { r.clipboard = text; }

private:
    Record &r;
};

// A 1512 by 982 screen at x whose available area starts 30 lower; the tests treat a nonzero inset
// as a notch of that depth.
NotchPanels::Screen screen(int x, int inset, bool main)
{
    return {nullptr, QRect(x, 0, 1512, 982), QRect(x, 30, 1512, 952), inset, main};
}

// An alert for the code message of account "a" in INBOX, carrying the code as shown, with its
// space; copying strips the space.
NotchAlert codeAlert()
{
    MessageSummary message;
    message.id = u"code"_qs;
    message.accountID = u"a"_qs;
    message.folderRawPath = u"INBOX"_qs;
    message.messageID = u"code@bank.example"_qs;
    message.from = MailAddress{QString(), u"alerts@bank.example"_qs};
    message.subject = u"Your sign-in code"_qs;
    message.date = 1'800'000'000;
    return {message, u"481 516"_qs};
}

} // namespace

// The alert's screens, measures, timers and actions on a clock moved by hand and a recording host;
// then its card driven by clicks in an offscreen window.
class tst_NotchPanels : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<MailStore>(m_dir->path());
        // Seeds the store with one account and the code message, so archiving and the activity log
        // have something to act on.
        oneAccountStore(*m_store, {{u"code"_qs, codeAlert().message}});
        m_record = Record();
        m_record.screens = {screen(0, 0, true)};
        m_clock = std::make_shared<StepClock>();
        // The panels share the clock with the test and own the host.
        m_panels = std::make_unique<NotchPanels>(m_clock, std::make_unique<FakeHost>(m_record));
    }
    // Reverse of init: the panels go before the store, and the store before the directory it
    // writes into.
    void cleanup()
    {
        m_panels.reset();
        m_store.reset();
        m_dir.reset();
    }

    // Three screens side by side: a notched one at 0, the plain main one at 1512 and a plain other
    // at 3024. The chosen column lists indexes into screens, in the order expected back.
    void chosenScreens_data()
    {
        QTest::addColumn<QList<NotchPanels::Screen>>("screens");
        QTest::addColumn<NotchDisplays>("displays");
        QTest::addColumn<QList<int>>("chosen");
        const NotchPanels::Screen notched = screen(0, 38, false);
        const NotchPanels::Screen mainPlain = screen(1512, 0, true);
        const NotchPanels::Screen otherPlain = screen(3024, 0, false);
        const QList<NotchPanels::Screen> three{notched, mainPlain, otherPlain};
        QTest::newRow("every") << three << NotchDisplays::every << QList<int>{0, 1, 2};
        QTest::newRow("built in: the notch and the main screen") << three << NotchDisplays::builtIn << QList<int>{0, 1};
        // In this two-screen list, index 1 is the main screen.
        QTest::newRow("built in without a notch: the main screen only")
            << QList<NotchPanels::Screen>{otherPlain, mainPlain} << NotchDisplays::builtIn << QList<int>{1};
        QTest::newRow("external: screens without a notch") << three << NotchDisplays::external << QList<int>{1, 2};
        // The notched screen is left out and nothing else remains, so the list is empty.
        QTest::newRow("external on a notched laptop alone")
            << QList<NotchPanels::Screen>{notched} << NotchDisplays::external << QList<int>{};
    }

    void chosenScreens()
    {
        QFETCH(QList<NotchPanels::Screen>, screens);
        QFETCH(NotchDisplays, displays);
        QFETCH(QList<int>, chosen);
        QList<NotchPanels::Screen> expected;
        for (int index : chosen)
            expected.append(screens.at(index));
        QCOMPARE(NotchPanels::chosen(screens, displays), expected);
    }

    // As the rows give it: the closed width is the notch plus 18 with a floor of 178; the open
    // width is the notch plus 238 with a floor of 468 (250 gives 488); the card is 46 narrower
    // than the open outline.
    void measures_data()
    {
        QTest::addColumn<double>("notch");
        QTest::addColumn<QSizeF>("collapsed");
        QTest::addColumn<QSizeF>("expanded");
        QTest::addColumn<double>("card");
        QTest::newRow("no notch") << 0.0 << QSizeF(178, 32) << QSizeF(468, 154) << 422.0;
        QTest::newRow("185: the open minimum holds") << 185.0 << QSizeF(203, 32) << QSizeF(468, 154) << 422.0;
        QTest::newRow("250") << 250.0 << QSizeF(268, 32) << QSizeF(488, 154) << 442.0;
    }

    void measures()
    {
        QFETCH(double, notch);
        QFETCH(QSizeF, collapsed);
        QFETCH(QSizeF, expanded);
        QFETCH(double, card);
        // The last argument chooses the open or closed outline; both are measured for the same
        // notch and height 32.
        const NotchModel::Outline closed = NotchModel::measures(notch, 32, false);
        const NotchModel::Outline open = NotchModel::measures(notch, 32, true);
        QCOMPARE(QSizeF(closed.width, closed.height), collapsed);
        QCOMPARE(QSizeF(open.width, open.height), expanded);
        QCOMPARE(open.cardWidth, card);
        QCOMPARE(closed.bottomRadius, 10.0);
        QCOMPARE(open.bottomRadius, 24.0);

        // The ears widen only the top edge: below them the outline holds its body alone.
        const QPainterPath path = NotchShape::path(QRectF(0, 0, open.width, open.height), open.bottomRadius, NotchModel::ear);
        // The points probe the top-left ear (inside at 8,1, outside at 1,2), the side below it
        // (outside at 4, inside at 10), and the rounded bottom corner.
        QCOMPARE(path.boundingRect(), QRectF(0, 0, open.width, open.height));
        QVERIFY(path.contains(QPointF(8, 1)));
        QVERIFY(!path.contains(QPointF(1, 2)));
        QVERIFY(!path.contains(QPointF(4, 60)));
        QVERIFY(path.contains(QPointF(10, 60)));
        QVERIFY(!path.contains(QPointF(12, open.height - 1)));
    }

    void geometry()
    {
        const NotchPanels::Screen plain = screen(1512, 0, true);
        // 520 by 210, centred on the screen's top edge: 1512 plus half of 1512, less half of 520.
        QCOMPARE(NotchPanels::panelFrame(plain), QRect(1512 + 756 - 260, 0, 520, 210));
        // With no inset, the height is the gap between the frame's top and the available area's
        // top; an inset wins when set, and with neither the height is 24.
        QCOMPARE(NotchPanels::notchHeight(plain), 30);
        QCOMPARE(NotchPanels::notchHeight(screen(0, 38, false)), 38);
        NotchPanels::Screen bare = plain;
        bare.available = bare.frame;
        QCOMPARE(NotchPanels::notchHeight(bare), 24);
    }

    // Up 3 s after the last show; a pointer on it keeps it up, checked every 1.5 s; the panels leave
    // 0.38 s after it closes unless it opened again.
    void timers()
    {
        // Trace: shown at T; shown again at T+2, which restarts the 3 s, so it is still up at
        // T+4.9 and closes at T+5. Shown again at T+5.2, within the 0.38 s, so the panels are
        // never ordered out.
        m_panels->show(codeAlert(), *m_store, std::nullopt);
        QVERIFY(m_panels->model().expanded());
        QCOMPARE(m_record.raises, 1);
        m_clock->advance(2);
        m_panels->show(codeAlert(), *m_store, std::nullopt);
        m_clock->advance(2.9);
        QVERIFY(m_panels->model().expanded());
        m_clock->advance(0.1);
        QVERIFY(!m_panels->model().expanded());
        m_clock->advance(0.2);
        m_panels->show(codeAlert(), *m_store, std::nullopt);
        m_clock->advance(0.3);
        QCOMPARE(m_record.orderOuts, 0);

        // The alert reopened at T+5.2 would close 2.7 s after this point; with the pointer on it,
        // each 1.5 s check keeps it up.
        m_panels->model().setHovering(true);
        m_clock->advance(2.7 + 1.5 + 1.5);
        QVERIFY(m_panels->model().expanded());
        m_panels->model().setHovering(false);
        // Once the pointer leaves, the next check closes it, and 0.38 s later the panels are
        // ordered out once.
        m_clock->advance(1.5);
        QVERIFY(!m_panels->model().expanded());
        m_clock->advance(0.38);
        QCOMPARE(m_record.orderOuts, 1);

        // After a copy it goes 0.8 s later, pointer or not.
        m_panels->show(codeAlert(), *m_store, std::nullopt);
        m_panels->model().setHovering(true);
        // The copy's 0.8 s close holds even though the pointer is on the card.
        m_panels->copy();
        m_clock->advance(0.79);
        QVERIFY(m_panels->model().expanded());
        m_clock->advance(0.01);
        QVERIFY(!m_panels->model().expanded());
    }

    // Panels are made at the first show and again only when the chosen screens change.
    void panelsFollowTheScreens()
    {
        // The same single screen twice: one build.
        m_panels->show(codeAlert(), *m_store, std::nullopt);
        m_panels->show(codeAlert(), *m_store, std::nullopt);
        QCOMPARE(m_record.builds, 1);
        m_record.screens.append(screen(1512, 0, false));
        m_panels->show(codeAlert(), *m_store, std::nullopt);
        QCOMPARE(m_record.builds, 2);
        QCOMPARE(m_record.built.size(), 2);
        // The setting is read from the store at each show; with no notch present, builtIn keeps
        // only the main screen, which is the first.
        m_store->changeSettings([](AppSettings &settings) { settings.notchDisplays = NotchDisplays::builtIn; });
        m_panels->show(codeAlert(), *m_store, std::nullopt);
        QCOMPARE(m_record.builds, 3);
        QCOMPARE(m_record.built, QList<NotchPanels::Screen>{m_record.screens.first()});
    }

    // The code goes to the clipboard without its spaces, once; the activity keeps it as shown.
    void copy()
    {
        // autoCopied is false when the clipboard already holds the code without its space and true
        // when it holds the code as shown; the first show also passes a headline.
        m_record.clipboard = u"481516"_qs;
        m_panels->show(codeAlert(), *m_store, u"alerts \u00b7 +1 more"_qs);
        QVERIFY(!m_panels->model().autoCopied());
        m_record.clipboard = u"481 516"_qs;
        m_panels->show(codeAlert(), *m_store, std::nullopt);
        QVERIFY(m_panels->model().autoCopied());
        QVERIFY(!m_panels->model().copied());

        m_record.clipboard.clear();
        // The copy writes the stripped code, sets copied and logs one entry at the front, titled
        // from the sender and detailing the code as shown.
        const qsizetype logged = m_store->activity().size();
        m_panels->copy();
        QCOMPARE(m_record.clipboard, u"481516"_qs);
        QVERIFY(m_panels->model().copied());
        QCOMPARE(m_store->activity().size(), logged + 1);
        QCOMPARE(m_store->activity().first().title, u"Copied alerts's code"_qs);
        QCOMPARE(m_store->activity().first().detail, u"481 516"_qs);
        // A second copy in the same showing leaves the clipboard and the log alone.
        m_record.clipboard = u"other"_qs;
        m_panels->copy();
        QCOMPARE(m_record.clipboard, u"other"_qs);
        QCOMPARE(m_store->activity().size(), logged + 1);

        // With the store gone the clipboard still gets the code; nothing is logged.
        m_panels->show(codeAlert(), *m_store, std::nullopt);
        // The panels were shown with this store, which is now destroyed before the copy; archive
        // still closes the card.
        m_store.reset();
        m_panels->copy();
        QCOMPARE(m_record.clipboard, u"481516"_qs);
        QVERIFY(m_panels->model().copied());
        m_panels->archive();
        QVERIFY(!m_panels->model().expanded());
    }

    // The store's controller records every alert and hands it on to the screen side.
    void presented()
    {
        QList<QString> shown;
        // The presenter receives each alert with its headline; a missing headline would show as
        // "-".
        m_store->arrivals().notch().setPresenter(
            [&shown](const NotchAlert &alert, const std::optional<QString> &headline) {
                shown.append(alert.code + u"|"_qs + headline.value_or(u"-"_qs));
            });
        m_store->arrivals().notch().show(codeAlert(), u"two"_qs);
        QCOMPARE(shown, QList<QString>{u"481 516|two"_qs});
        QCOMPARE(m_store->arrivals().notch().lastShown()->id, u"code"_qs);
    }

    // The card as a user meets it: the title, a copy by click, an archive by click.
    void card()
    {
        QQmlEngine engine;
        // Null, with a warning already printed, when the QML fails to load or the window is never
        // exposed.
        const std::unique_ptr<QQuickWindow> window = cardWindow(engine);
        QVERIFY(window);
        m_panels->show(codeAlert(), *m_store, std::nullopt);
        const auto find = [&window](const char *name) {
            return window->findChild<QQuickItem *>(QLatin1String(name));
        };
        const auto centre = [&find](const char *name) {
            const QQuickItem *item = find(name);
            // A missing item gives a point outside the window, so the click misses instead of
            // dereferencing null.
            return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint() : QPoint(-1, -1);
        };
        // QVERIFY2 reports which named item is missing.
        for (const char *name : {"notchCard", "notchTitle", "notchOutline", "notchCopy", "notchArchive"})
            QVERIFY2(find(name), name);
        // Waits for the card's entry animation to finish.
        QTRY_VERIFY(find("notchCard")->opacity() > 0.99);
        QCOMPARE(find("notchTitle")->property("text").toString(), u"alerts"_qs);
        // Settled: the springs have brought the card to its place.
        QTRY_COMPARE(find("notchOutline")->height(), 154.0);

        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre("notchCopy"));
        QTRY_COMPARE(m_record.clipboard, u"481516"_qs);
        QVERIFY(m_panels->model().copied());
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre("notchArchive"));
        // Archiving moves the code message into the Archive folder, so the test scans every
        // message the store holds for it.
        const auto archived = [this] {
            const QList<MessageSummary> all = m_store->messages().values();
            return std::any_of(all.cbegin(), all.cend(), [](const MessageSummary &message) {
                return message.messageID == u"code@bank.example" && message.folderRawPath == u"Archive";
            });
        };
        QTRY_VERIFY(archived());
        QVERIFY(!m_panels->model().expanded());
    }

    // On a desktop that cannot blend translucent windows the panel is square and shows its outline
    // alone, following it as it grows into the card; elsewhere the whole panel shows, with the ears.
    void squareWithoutACompositor_data()
    {
        QTest::addColumn<bool>("translucent");
        QTest::newRow("compositor") << true;
        QTest::newRow("no compositor") << false;
    }
    void squareWithoutACompositor()
    {
        QFETCH(bool, translucent);
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/"_qs);
        // The second argument tells the windows whether translucent blending is available.
        NotchWindows windows(engine, translucent);
        QScreen *screen = QGuiApplication::primaryScreen();
        const QRect frame = screen->geometry();
        windows.build({{screen, frame, frame, 0, true}}, *m_panels);
        QQuickItem *outline = nullptr;
        QWindow *window = nullptr;
        for (QWindow *each : QGuiApplication::topLevelWindows()) {
            // The built panel window is found among the top-level windows by the outline item it
            // holds.
            if ((outline = each->findChild<QQuickItem *>(u"notchOutline"_qs))) {
                window = each;
                break;
            }
        }
        QVERIFY(window && outline);
        // The closed mask, taken before any show, so the grown mask can be told apart from it.
        const QRegion closed = window->mask();
        m_panels->show(codeAlert(), *m_store, std::nullopt);
        // Grown into the card.
        QTRY_VERIFY(outline->height() > 100);
        // Without blending, the ears are dropped and the bottom corners go square.
        QCOMPARE(outline->property("ear").toDouble(), translucent ? 9.0 : 0.0);
        QCOMPARE(outline->property("bottomRadius").toDouble() == 0, !translucent);
        const auto shown = [outline] {
            return QRegion(outline->mapRectToScene(QRectF(0, 0, outline->width(), outline->height())).toAlignedRect());
        };
        // With blending, the window has no mask; without it, the mask is the outline's rectangle
        // in window coordinates, tracked as it grows.
        QTRY_COMPARE(window->mask(), translucent ? QRegion() : shown());
        QVERIFY(translucent || window->mask() != closed);
    }

    // The provider badge names the message's account only while the store holds two accounts or more,
    // and sits with its disc 4 right of and 3 below the picture's corner.
    void badge()
    {
        QQmlEngine engine;
        const std::unique_ptr<QQuickWindow> window = cardWindow(engine);
        QVERIFY(window);
        m_panels->show(codeAlert(), *m_store, std::nullopt);
        auto *badge = window->findChild<QQuickItem *>(u"notchBadge"_qs);
        QVERIFY(badge);
        // Hidden while the store holds one account.
        QVERIFY(!badge->isVisible());

        Account own = m_store->accounts().first();
        own.provider = ProviderKind::gmail;
        own.colorIndex = 3;
        own.name = u"Personal"_qs;
        Account other;
        other.id = u"b"_qs;
        other.email = u"other@own.example"_qs;
        m_store->setAccounts({own, other});
        m_panels->show(codeAlert(), *m_store, std::nullopt);
        QTRY_VERIFY(badge->isVisible());
        QCOMPARE(badge->metaObject()->className(), "ProviderBadge");
        QCOMPARE(badge->property("provider").toString(), u"gmail"_qs);
        QCOMPARE(badge->property("colorIndex").toLongLong(), 3);
        QCOMPARE(badge->property("accountName").toString(), u"Personal"_qs);
        const double size = badge->property("size").toDouble();
        QCOMPARE(size, 15.0);
        // The point checked is the badge's position plus half its box and half its 15 size on each
        // axis, in card coordinates.
        const QPointF disc = badge->position() + QPointF(badge->width() + size, badge->height() + size) / 2;
        QCOMPARE(disc, QPointF(44, 43));

        // A message of an account the store no longer holds shows no badge.
        NotchAlert stray = codeAlert();
        stray.message.accountID = u"gone"_qs;
        m_panels->show(stray, *m_store, std::nullopt);
        QTRY_VERIFY(!badge->isVisible());
    }

    // Wayland gives a client no say over where its windows stand: there the alert shows at the top
    // centre of the main window, and not at all while that window is hidden; elsewhere it takes a
    // window of its own.
    void placement_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("inWindow");
        QTest::newRow("wayland") << u"wayland"_qs << true;
        QTest::newRow("wayland with EGL") << u"wayland-egl"_qs << true;
        QTest::newRow("X11, XWayland included") << u"xcb"_qs << false;
        QTest::newRow("offscreen") << u"offscreen"_qs << false;
    }
    void placement()
    {
        QFETCH(QString, platform);
        QFETCH(bool, inWindow);
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/"_qs);
        QQuickWindow main;
        main.resize(900, 600);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Only the Wayland platform names yield a NotchOverlay; it draws into whatever window the
        // callback returns.
        std::unique_ptr<NotchPanels::Host> host = NotchOverlay::forPlatform(platform, engine, [&main] { return &main; });
        auto *overlay = dynamic_cast<NotchOverlay *>(host.get());
        QCOMPARE(overlay != nullptr, inWindow);
        // Windows of their own that show an alert.
        const auto alertWindows = [&main] {
            int count = 0;
            for (QWindow *top : QGuiApplication::topLevelWindows()) {
                auto *quick = qobject_cast<QQuickWindow *>(top);
                if (quick && quick != &main && quick->isVisible() && quick->findChild<QQuickItem *>(u"notchOutline"_qs))
                    ++count;
            }
            return count;
        };
        NotchPanels panels(m_clock, std::move(host));
        panels.show(codeAlert(), *m_store, std::nullopt);
        QCOMPARE(alertWindows(), inWindow ? 0 : 1);
        if (!inWindow)
            return;
        QQuickItem *view = overlay->view();
        QVERIFY(view && view->isVisible());
        QCOMPARE(view->window(), &main);
        QCOMPARE(view->y(), 0.0);
        // Centred on the 900-wide main window, at its top, with the 24 fallback notch height since
        // the overlay has no inset.
        QCOMPARE(view->x() + view->width() / 2, 450.0);
        QCOMPARE(view->property("notchHeight").toDouble(), 24.0);
        // 3 s to close plus 0.38 s to leave, so the view is gone by 3.5 s.
        m_clock->advance(3.5);
        QVERIFY(!view->isVisible());

        main.hide();
        panels.show(codeAlert(), *m_store, std::nullopt);
        // With main hidden, no view is made, though the model still expands.
        QVERIFY(!overlay->view());
        QVERIFY(panels.model().expanded());
    }

private:
    // The alert's view on a grey window, drawing the fixture's panels; null when it does not load.
    std::unique_ptr<QQuickWindow> cardWindow(QQmlEngine &engine)
    {
        engine.addImportPath(u"qrc:/"_qs);
        QQmlComponent component(&engine);
        // A grey 520 by 210 window, the panel frame's size, with the view bound to the fixture's
        // panels and its model, and a 32 notch height.
        component.setData("import QtQuick\nimport Wren.App\nWindow { id: w; required property NotchPanels panels\n"
                          "width: 520; height: 210; color: \"gray\"\n"
                          "NotchView { anchors.fill: parent; model: w.panels.model; panels: w.panels; notchHeight: 32 } }",
                          QUrl());
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(
            component.createWithInitialProperties({{u"panels"_qs, QVariant::fromValue(m_panels.get())}})));
        if (!window) {
            qWarning("%s", qPrintable(component.errorString()));
            return nullptr;
        }
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        return window;
    }

    // Declaration order matters on destruction: m_panels goes first, so the FakeHost it owns never
    // outlives m_record, to which it keeps a reference.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MailStore> m_store;
    Record m_record;
    std::shared_ptr<StepClock> m_clock;
    std::unique_ptr<NotchPanels> m_panels;
};

// Makes the application and runs each private slot as a test, with init before it and cleanup
// after it.
QTEST_MAIN(tst_NotchPanels)
#include "tst_NotchPanels.moc"
