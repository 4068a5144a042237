/*
 * Runs TourController against a real MailStore kept in a temporary folder, calling it the way its
 * buttons do. init gives each test function a fresh folder, store and tour, and cleanup drops them
 * tour first, then store, then folder, since the tour is built on a reference to the store.
 * makeTour copies m_wait and m_start into the hooks and hands the tour callbacks that update
 * m_asked and m_sheets. A test therefore sets those fields and calls makeTour again to rebuild the
 * tour. Writes are counted through the store's dataRev, and pages run from 0, welcome, to 9, done.
 */
#include "MailStore.h"
#include "SymbolMap.h"
#include "TestPaths.h"
#include "TourController.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The tour driven as its buttons drive it, against a real store holding the sample mailbox: where
// each move lands, what the chrome offers on each page, and every write the pages make, counted.
class tst_TourController : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startPage_data();
    void startPage();
    void startPageWaitsInSnapshots();
    void moves_data();
    void moves();
    void pageMotion_data();
    void pageMotion();
    void chrome_data();
    void chrome();
    void firstAccount();
    void notificationsAskOnlyOnAllow();
    void doneEndsTheTourInPlace();
    void aTourShownAgainCanBeLeft();
    void rooms_data();
    void rooms();
    void writes_data();
    void writes();
    void accent_data();
    void accent();
    void providerRowsOpenTheSheet();
    void summary_data();
    void aiRows_data();
    void aiRows();
    void keyRow();
    void keyFormOpensOnTheServiceInUse_data();
    void keyFormOpensOnTheServiceInUse();
    void keyCaps();
    void symbolsAreDrawn();
    void choiceCards_data();
    void choiceCards();
    void summary();

private:
    void makeTour();
    void addRealAccount();

    // Declared folder, store, tour, and released by cleanup in the reverse order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MailStore> m_store;
    std::unique_ptr<TourController> m_tour;
    // Times the notification-request hook has run.
    int m_asked = 0;
    // The wait passed in the hooks; only startPageWaitsInSnapshots makes it nonzero.
    std::chrono::milliseconds m_wait{0};
    // Start page passed in the hooks; values outside 0 to 9 are used to check they are ignored.
    std::int64_t m_start = 0;
    // The providers the tour opened the add-account sheet on, in order.
    QList<std::optional<ProviderKind>> m_sheets;
};

void tst_TourController::init()
{
    // A new folder per test function keeps one test's settings writes out of the next.
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<MailStore>(m_dir->path());
    m_asked = 0;
    m_wait = std::chrono::milliseconds(0);
    m_start = 0;
    m_sheets.clear();
    makeTour();
}

void tst_TourController::cleanup()
{
    m_tour.reset();
    m_store.reset();
    m_dir.reset();
}

void tst_TourController::makeTour()
{
    // The first hook counts notification requests, the second is the wait.
    TourController::Hooks hooks{[this] { ++m_asked; }, m_wait};
    hooks.startPage = m_start;
    hooks.addAccount = [this](std::optional<ProviderKind> provider) { m_sheets.append(provider); };
    // m_wait and m_start are copied in now, so changing them later needs another makeTour; the
    // lambdas capture this and keep writing to the fields.
    m_tour = std::make_unique<TourController>(*m_store, std::move(hooks));
}

void tst_TourController::addRealAccount()
{
    QList<Account> accounts = m_store->accounts();
    // Apart from its email the account is default-constructed, and the tour counts it as a real
    // account (see firstAccount).
    Account own;
    own.email = u"me@own.example"_qs;
    accounts.append(own);
    m_store->setAccounts(accounts);
}

void tst_TourController::startPage_data()
{
    QTest::addColumn<qint64>("startPage");
    QTest::addColumn<int>("opens");
    QTest::newRow("0: welcome") << qint64(0) << 0;
    QTest::newRow("3: layout") << qint64(3) << 3;
    QTest::newRow("9: done") << qint64(9) << 9;
    QTest::newRow("10: no page, welcome") << qint64(10) << 0;
    QTest::newRow("-1: no page, welcome") << qint64(-1) << 0;
    // 2^40 does not fit in an int; cut to 32 bits it would read 0, a valid page, so this row
    // checks the value is rejected whole and the tour stays on Look after openOnStartPage.
    QTest::newRow("huge: no page, welcome") << (qint64(1) << 40) << 0;
}

// The tour opens on the start page and keeps it when asked again; a number outside 0 to 9 opens the
// welcome page and is ignored afterwards, the page the user is on stays.
void tst_TourController::startPage()
{
    QFETCH(qint64, startPage);
    QFETCH(int, opens);
    m_start = startPage;
    makeTour();
    // An out-of-range start opens the welcome page, 0.
    QCOMPARE(m_tour->pageNumber(), opens);
    // forward() is true on a fresh tour, before any move.
    QVERIFY(m_tour->forward());
    m_tour->go(TourController::Look);
    // Worked: start 3 brings the tour back from Look to 3; start 10 has no page, so it stays on
    // Look, page 2.
    m_tour->openOnStartPage();
    QCOMPARE(m_tour->pageNumber(), TourController::pageFor(startPage) ? opens : int(TourController::Look));
}

// Asked for its start page when the view shows, the tour waits for the first frame as the hooks say.
void tst_TourController::startPageWaitsInSnapshots()
{
    m_wait = std::chrono::milliseconds(400);
    m_start = 6;
    makeTour();
    m_tour->go(TourController::Look);
    m_tour->openOnStartPage();
    // The move waits the 400 ms, so right after the call the tour is still on Look; QTRY polls
    // until page 6 arrives.
    QCOMPARE(m_tour->page(), TourController::Look);
    QTRY_COMPARE(m_tour->pageNumber(), 6);
}

void tst_TourController::moves_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("forward");
    // Each row starts on from, applies one action and expects the page and the direction flag.
    // Back is the only move that clears forward, and a move that goes nowhere leaves the fresh
    // value, true.
    QTest::newRow("welcome onward: accounts") << 0 << u"onward"_qs << 1 << true;
    QTest::newRow("accounts back: welcome") << 1 << u"back"_qs << 0 << false;
    QTest::newRow("welcome back: stays") << 0 << u"back"_qs << 0 << true;
    QTest::newRow("look onward: layout") << 2 << u"onward"_qs << 3 << true;
    QTest::newRow("inbox back: layout") << 4 << u"back"_qs << 3 << false;
    QTest::newRow("ai link: shortcuts") << 5 << u"link"_qs << 6 << true;
    // Shortcuts has no link, so following it is ignored.
    QTest::newRow("shortcuts link: nothing") << 6 << u"link"_qs << 6 << true;
    QTest::newRow("notifications onward: features") << 7 << u"onward"_qs << 8 << true;
    // On notifications the link, Not Now, moves on just as onward does.
    QTest::newRow("notifications link: features") << 7 << u"link"_qs << 8 << true;
    QTest::newRow("features onward: done") << 8 << u"onward"_qs << 9 << true;
    QTest::newRow("done back: features") << 9 << u"back"_qs << 8 << false;
    QTest::newRow("done onward: stays") << 9 << u"onward"_qs << 9 << true;
    // go receives the number after "go "; 10 is no page.
    QTest::newRow("go to no page: stays") << 3 << u"go 10"_qs << 3 << true;
}

void tst_TourController::moves()
{
    QFETCH(int, from);
    QFETCH(QString, action);
    QFETCH(int, to);
    QFETCH(bool, forward);
    m_start = from;
    // Rebuilt so the tour opens on from; the spy is attached afterwards, so opening there is not
    // counted.
    makeTour();
    QSignalSpy moved(m_tour.get(), &TourController::pageChanged);
    if (action == u"onward")
        m_tour->onward();
    else if (action == u"back")
        m_tour->back();
    else if (action == u"link")
        m_tour->followLink();
    else
        m_tour->go(action.mid(3).toInt());
    QCOMPARE(m_tour->pageNumber(), to);
    QCOMPARE(m_tour->forward(), forward);
    // pageChanged fires once for a real move and not at all for a move that stays.
    QCOMPARE(moved.size(), from == to ? 0 : 1);
}

void tst_TourController::pageMotion_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<bool>("still");
    // Shift, opacity and blur radius of the page coming in, then of the page going out.
    QTest::addColumn<QList<double>>("entering");
    QTest::addColumn<QList<double>>("leaving");
    // In every row the two opacities add up to 1, and each page's blur is 4 times one minus its
    // opacity. At 0.1 s the entering opacity is 0.4069, so its blur is 4 × 0.5931 = 2.3724 and its
    // shift about 28 × 0.5931. The leaving page mirrors this, and going back negates both shifts.
    QTest::newRow("forward, at the start") << 0.0 << true << false << QList<double>{28, 0, 4} << QList<double>{0, 1, 0};
    QTest::newRow("forward, at 0.1 s") << 0.1 << true << false << QList<double>{16.6075, 0.4069, 2.3724}
                                       << QList<double>{-11.3925, 0.5931, 1.6276};
    QTest::newRow("back, at 0.1 s") << 0.1 << false << false << QList<double>{-16.6075, 0.4069, 2.3724}
                                    << QList<double>{11.3925, 0.5931, 1.6276};
    QTest::newRow("forward, at the response") << 0.45 << true << false << QList<double>{0.3808, 0.9864, 0.0544}
                                              << QList<double>{-27.6192, 0.0136, 3.9456};
    // 0.72 s lies past the 0.718 s the motion lasts, so both pages sit at their end values.
    QTest::newRow("forward, over") << 0.72 << true << false << QList<double>{0, 1, 0} << QList<double>{-28, 0, 4};
    // Reduced motion keeps the same opacities but zeroes shift and blur.
    QTest::newRow("reduced motion: a cross-fade") << 0.1 << true << true << QList<double>{0, 0.4069, 0}
                                                  << QList<double>{0, 0.5931, 0};
    QTest::newRow("reduced motion, back") << 0.45 << false << true << QList<double>{0, 0.9864, 0}
                                          << QList<double>{0, 0.0136, 0};
}

// A page change moves both pages in one spring without a bounce: the new page from the side it was
// reached from, the old one out the other way, the new one sharpening as the old one blurs; with
// reduced motion they only cross-fade, sharp.
void tst_TourController::pageMotion()
{
    QFETCH(double, seconds);
    QFETCH(bool, forward);
    QFETCH(bool, still);
    QFETCH(QList<double>, entering);
    QFETCH(QList<double>, leaving);
    // The rows' times are read against this duration.
    QVERIFY(std::abs(TourController::pageMotionSeconds() - 0.718) < 0.001);
    // The third argument picks the entering page, true, or the leaving one.
    const PageMotion in = TourController::pageMotion(seconds, forward, true, still);
    const PageMotion out = TourController::pageMotion(seconds, forward, false, still);
    // The 1e-4 tolerance matches the four decimals the rows carry.
    const auto near = [](double a, double b) { return std::abs(a - b) < 1e-4; };
    QVERIFY2(near(in.shift(), entering[0]) && near(in.opacity(), entering[1]) && near(in.blur(), entering[2]),
             qPrintable(QString(u"in %1 %2 %3"_qs).arg(in.shift()).arg(in.opacity()).arg(in.blur())));
    QVERIFY2(near(out.shift(), leaving[0]) && near(out.opacity(), leaving[1]) && near(out.blur(), leaving[2]),
             qPrintable(QString(u"out %1 %2 %3"_qs).arg(out.shift()).arg(out.opacity()).arg(out.blur())));
}

void tst_TourController::chrome_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("aiOff");
    QTest::addColumn<QString>("forwardTitle");
    QTest::addColumn<QString>("link");
    QTest::newRow("accounts") << 1 << false << u"Continue"_qs << QString();
    // The AI page's link depends on the stored provider: with the provider off the slot is empty.
    QTest::newRow("ai, provider on") << 5 << false << u"Continue"_qs << u"Turn Off AI"_qs;
    QTest::newRow("ai, provider off: empty slot") << 5 << true << u"Continue"_qs << QString();
    QTest::newRow("shortcuts") << 6 << false << u"Continue"_qs << QString();
    // Notifications is the only row with both its own forward title and a link.
    QTest::newRow("notifications") << 7 << false << u"Allow Notifications"_qs << u"Not Now"_qs;
    QTest::newRow("features") << 8 << false << u"Continue"_qs << QString();
    QTest::newRow("done") << 9 << false << u"Start Using Wrenfield"_qs << QString();
}

void tst_TourController::chrome()
{
    QFETCH(int, page);
    QFETCH(bool, aiOff);
    QFETCH(QString, forwardTitle);
    QFETCH(QString, link);
    if (aiOff)
        m_store->changeSettings([](AppSettings &s) { s.aiProvider = AIProvider::off; });
    m_tour->go(page);
    QCOMPARE(m_tour->forwardTitle(), forwardTitle);
    QCOMPARE(m_tour->linkTitle(), link);
    // With the provider already off the link does nothing and the page stays.
    const int pages = m_tour->pageNumber();
    // Runs for every row without a link, not only the AI one, and checks that following the
    // missing link leaves the page alone.
    if (link.isEmpty()) {
        m_tour->followLink();
        QCOMPARE(m_tour->pageNumber(), pages);
    }
}

// Sample accounts count as none: Continue stays off on the accounts page until a real one exists.
void tst_TourController::firstAccount()
{
    // The fixture store starts with sample accounts only, so the list is non-empty yet a first
    // account is still needed.
    QVERIFY(!m_store->accounts().isEmpty());
    QVERIFY(m_tour->needsFirstAccount());
    m_tour->go(TourController::Accounts);
    QVERIFY(!m_tour->forwardEnabled());
    // Onward is refused while forward is disabled.
    m_tour->onward();
    QCOMPARE(m_tour->page(), TourController::Accounts);
    m_store->setAccounts({});
    QVERIFY(m_tour->needsFirstAccount());
    QSignalSpy state(m_tour.get(), &TourController::stateChanged);
    addRealAccount();
    // QTRY waits for stateChanged, the tour's signal that it has seen the new account, before
    // checking.
    QTRY_VERIFY(!state.isEmpty());
    QVERIFY(!m_tour->needsFirstAccount());
    QVERIFY(m_tour->forwardEnabled());
    m_tour->onward();
    QCOMPARE(m_tour->page(), TourController::Look);
}

void tst_TourController::notificationsAskOnlyOnAllow()
{
    m_tour->go(TourController::Notifications);
    // Not Now moves to features without calling the request hook.
    m_tour->followLink();
    QCOMPARE(m_tour->page(), TourController::Features);
    QCOMPARE(m_asked, 0);
    m_tour->back();
    // Back to notifications, then Allow Notifications: the hook runs once and the tour still moves
    // on.
    m_tour->onward();
    QCOMPARE(m_tour->page(), TourController::Features);
    QCOMPARE(m_asked, 1);
    // Continue elsewhere asks nothing.
    m_tour->onward();
    QCOMPARE(m_asked, 1);
}

void tst_TourController::doneEndsTheTourInPlace()
{
    QVERIFY(!m_store->settings().finishedOnboarding);
    m_tour->go(TourController::Done);
    // dataRev counts store writes; onward here must add exactly one.
    const std::int64_t before = m_store->dataRev();
    m_tour->onward();
    QVERIFY(m_store->settings().finishedOnboarding);
    QCOMPARE(m_store->dataRev() - before, 1);
    // The tour stays on Done; finishing is a settings write, not a page move.
    QCOMPARE(m_tour->page(), TourController::Done);
}

// A first run's tour cannot be left: leave() does nothing. A tour shown again after it may be left
// at any page, also from the accounts page with only sample mail, and its last page leaves it too.
void tst_TourController::aTourShownAgainCanBeLeft()
{
    // The tour from init has no leave hook and reports that it cannot be left.
    QVERIFY(!m_tour->leavable());
    m_tour->leave();
    QCOMPARE(m_tour->page(), TourController::Welcome);

    int left = 0;
    // The third hook is the leave callback and the first two stay empty; assigning m_tour drops
    // the tour from init.
    m_tour = std::make_unique<TourController>(*m_store, TourController::Hooks{{}, {}, [&left] { ++left; }});
    QVERIFY(m_tour->leavable());
    QVERIFY(m_tour->needsFirstAccount());
    m_tour->go(TourController::Accounts);
    // With the leave hook set, Continue is enabled on the accounts page even though only sample
    // accounts exist.
    QVERIFY(m_tour->forwardEnabled());
    m_tour->onward();
    QCOMPARE(m_tour->page(), TourController::Look);
    QCOMPARE(left, 0);
    m_tour->leave();
    QCOMPARE(left, 1);
    // Onward on Done both calls the leave hook and marks onboarding finished.
    m_tour->go(TourController::Done);
    m_tour->onward();
    QCOMPARE(left, 2);
    QVERIFY(m_store->settings().finishedOnboarding);
}

void tst_TourController::rooms_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("room");
    QTest::addColumn<bool>("compact");
    // From the rows: at 800 the look page loses 152 to 648, features loses only 48 to 752, and
    // welcome keeps all 800. Compactness is judged on the room: 469.9 is compact, 470 is not.
    QTest::newRow("welcome: all of it") << 0 << 800.0 << 800.0 << false;
    QTest::newRow("look at 800") << 2 << 800.0 << 648.0 << false;
    QTest::newRow("features at 800: no foot band") << 8 << 800.0 << 752.0 << false;
    QTest::newRow("done at 621.9: compact") << 9 << 621.9 << 469.9 << true;
    QTest::newRow("inbox at 622: not compact") << 4 << 622.0 << 470.0 << false;
    // 151 - 152 would be -1, so the room is held at 0.
    QTest::newRow("ai at 151: never negative") << 5 << 151.0 << 0.0 << true;
    QTest::newRow("features at 40: never negative") << 8 << 40.0 << 0.0 << true;
}

void tst_TourController::rooms()
{
    QFETCH(int, page);
    QFETCH(double, height);
    QFETCH(double, room);
    QFETCH(bool, compact);
    const double got = TourController::roomHeight(page, height);
    QVERIFY2(qAbs(got - room) < 1e-9, qPrintable(QString::number(got)));
    // compact takes the room, not the window height.
    QCOMPARE(TourController::compact(got), compact);
}

void tst_TourController::writes_data()
{
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("writes");
    QTest::addColumn<QString>("after");
    // A click string is a setter name and its argument; after holds the stored raw value.
    // Appearance 0 is light, 1 dark, 2 system, and 3 is out of range and writes nothing.
    QTest::newRow("Dark card") << u"appearance 1"_qs << 1 << u"appearance dark"_qs;
    QTest::newRow("Auto card") << u"appearance 2"_qs << 1 << u"appearance system"_qs;
    // Light is already the stored value, yet the click still writes once.
    QTest::newRow("Light card again: written again") << u"appearance 0"_qs << 1 << u"appearance light"_qs;
    QTest::newRow("no such appearance: nothing") << u"appearance 3"_qs << 0 << u"appearance light"_qs;
    QTest::newRow("Focus card") << u"layout 3"_qs << 1 << u"layout focus"_qs;
    QTest::newRow("One inbox") << u"inbox 0"_qs << 1 << u"inbox 0"_qs;
    QTest::newRow("Split into tabs again") << u"inbox 1"_qs << 1 << u"inbox 1"_qs;
    QTest::newRow("Single keys") << u"shortcuts 1"_qs << 1 << u"shortcuts gmail"_qs;
    QTest::newRow("Use Ollama") << u"provider ollama"_qs << 1 << u"provider ollama"_qs;
    // An unknown provider name writes nothing and the provider stays apple.
    QTest::newRow("no such provider: nothing") << u"provider nobody"_qs << 0 << u"provider apple"_qs;
}

// Each click writes at once, even a choice already made; nothing else changes.
void tst_TourController::writes()
{
    QFETCH(QString, click);
    QFETCH(int, writes);
    QFETCH(QString, after);
    // words[0] picks the setter and words[1] its argument.
    const QStringList words = click.split(u' ');
    const std::int64_t before = m_store->dataRev();
    const QString what = words[0];
    const QString value = words[1];
    if (what == u"appearance")
        m_tour->chooseAppearance(value.toInt());
    else if (what == u"layout")
        m_tour->chooseLayout(value.toInt());
    else if (what == u"inbox")
        m_tour->chooseSmartInbox(value == u"1");
    else if (what == u"shortcuts")
        m_tour->chooseShortcutScheme(value.toInt());
    else
        m_tour->useProvider(value);
    // The write count is not checked for layout rows.
    if (what != u"layout")
        QCOMPARE(m_store->dataRev() - before, writes);

    const AppSettings &s = m_store->settings();
    const QString expected = after.split(u' ')[1];
    if (what == u"appearance")
        QCOMPARE(rawValue(s.appearance), expected);
    else if (what == u"layout")
        QCOMPARE(rawValue(s.layout), expected);
    else if (what == u"inbox")
        QCOMPARE(s.smartInbox, expected == u"1");
    else if (what == u"shortcuts")
        QCOMPARE(rawValue(s.shortcutScheme), expected);
    else
        QCOMPARE(rawValue(s.aiProvider), expected);
    // Choosing never finishes onboarding or moves the tour off the welcome page.
    QVERIFY(!s.finishedOnboarding);
    QCOMPARE(m_tour->page(), TourController::Welcome);
}

void tst_TourController::accent_data()
{
    QTest::addColumn<QList<quint32>>("clicks");
    QTest::addColumn<quint32>("hex");
    QTest::addColumn<bool>("custom");
    QTest::addColumn<QColor>("accent");
    // Purple and Graphite turn the custom flag on; Blue, 0x007AFF, chosen after Purple turns it
    // off again.
    QTest::newRow("Purple") << QList<quint32>{0x8E4FD8} << quint32(0x8E4FD8) << true << QColor(142, 79, 216);
    QTest::newRow("Purple then Blue") << QList<quint32>{0x8E4FD8, 0x007AFF} << quint32(0x007AFF) << false
                                      << QColor(0, 122, 255);
    QTest::newRow("Graphite") << QList<quint32>{0x8E8E93} << quint32(0x8E8E93) << true << QColor(142, 142, 147);
}

// A swatch writes the colour and then, separately, whether colours are custom: two writes a click.
void tst_TourController::accent()
{
    QFETCH(QList<quint32>, clicks);
    QFETCH(quint32, hex);
    QFETCH(bool, custom);
    QFETCH(QColor, accent);
    const std::int64_t before = m_store->dataRev();
    for (const quint32 each : clicks)
        m_tour->chooseAccent(each);
    // Two writes per click, colour then custom flag, so two clicks make four.
    QCOMPARE(m_store->dataRev() - before, 2 * clicks.size());
    QCOMPARE(m_store->settings().accentHex, hex);
    QCOMPARE(m_store->settings().customColours, custom);
    // accent() gives the swatch as a QColor: 0x8E4FD8 is 142, 79, 216.
    QCOMPARE(m_tour->accent(), accent);
}

// A provider row opens the sheet on its provider; "Add Account" names none.
void tst_TourController::providerRowsOpenTheSheet()
{
    m_tour->addAccount(u"gmail"_qs);
    // An empty name, as the Add Account button passes, opens the sheet with no provider.
    m_tour->addAccount(QString());
    QCOMPARE(m_sheets, (QList<std::optional<ProviderKind>>{ProviderKind::gmail, std::nullopt}));
    // With the custom flag off, the tour's accent is the system blue whatever the stored colour.
    m_store->changeSettings([](AppSettings &s) { s.accentHex = 0x12A150; });
    QCOMPARE(m_tour->accent(), QColor(0, 122, 255));
}

void tst_TourController::summary_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("chips");
    // The chips come in a fixed order, appearance, layout, inbox, AI, shortcuts; this row reads
    // the store's untouched settings.
    QTest::newRow("defaults") << QString()
                              << QStringList{u"Light"_qs, u"Columns"_qs, u"Inbox tabs"_qs, u"No AI chosen"_qs,
                                             u"Ctrl shortcuts"_qs};
    QTest::newRow("chosen otherwise") << u"other"_qs
                                      << QStringList{u"Auto"_qs, u"Wide List"_qs, u"One inbox"_qs, u"No AI"_qs,
                                                     u"Single-key shortcuts"_qs};
}

// The last page's chips follow the settings, in order.
void tst_TourController::summary()
{
    QFETCH(QString, change);
    QFETCH(QStringList, chips);
    if (!change.isEmpty()) {
        m_store->changeSettings([](AppSettings &s) {
            s.appearance = AppearanceMode::system;
            s.layout = MailLayout::wide;
            s.smartInbox = false;
            // A provider switched off reads No AI, unlike the untouched setting's No AI chosen.
            s.aiProvider = AIProvider::off;
            s.shortcutScheme = ShortcutScheme::gmail;
        });
    }
    QStringList texts;
    for (const QVariant &chip : m_tour->summary())
        texts.append(chip.toMap().value(u"text"_qs).toString());
    QCOMPARE(texts, chips);
}

using AIRows = QList<TourController::AIRow>;
// Registers the list type with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(AIRows)

void tst_TourController::aiRows_data()
{
    QTest::addColumn<bool>("searched");
    QTest::addColumn<QList<AIProvider>>("found");
    QTest::addColumn<bool>("onDevice");
    QTest::addColumn<QList<AIProvider>>("listed");
    QTest::addColumn<QString>("firstDetail");
    const QList<AIProvider> all{AIProvider::apple, AIProvider::claudeCode, AIProvider::codex, AIProvider::opencode,
                                AIProvider::antigravity, AIProvider::ollama};
    // Before the search every local agent is listed; after it only apple and ollama remain, plus
    // the agents found. The order follows the full list, not found: finding antigravity and codex
    // lists codex first.
    QTest::newRow("before the search: every agent") << false << QList<AIProvider>{} << false << all
                                                    << u"Not available on this computer yet"_qs;
    QTest::newRow("searched, none found") << true << QList<AIProvider>{} << false
                                          << QList<AIProvider>{AIProvider::apple, AIProvider::ollama}
                                          << u"Not available on this computer yet"_qs;
    QTest::newRow("searched, codex and antigravity")
        << true << QList<AIProvider>{AIProvider::antigravity, AIProvider::codex} << true
        << QList<AIProvider>{AIProvider::apple, AIProvider::codex, AIProvider::antigravity, AIProvider::ollama}
        << u"Runs on this computer, free and private"_qs;
}

// The first group of the AI page, before and after the search for agents ends; hosted services and
// "off" are never in it.
void tst_TourController::aiRows()
{
    QFETCH(bool, searched);
    QFETCH(QList<AIProvider>, found);
    QFETCH(bool, onDevice);
    QFETCH(QList<AIProvider>, listed);
    QFETCH(QString, firstDetail);
    const AIRows rows = TourController::aiRows(searched, found, onDevice);
    QList<AIProvider> providers;
    for (const TourController::AIRow &row : rows) {
        providers.append(row.provider);
        // Only the apple row depends on onDevice; every other row is available.
        QCOMPARE(row.available, row.provider != AIProvider::apple || onDevice);
    }
    // The default choice is only marked in use where it runs; other rows offer "Use" or say why not.
    QCOMPARE(rows.first().trailing(AIProvider::apple), onDevice ? u"using"_qs : u"unavailable"_qs);
    // The last row is ollama in every case: use while apple is in use, using once ollama is.
    QCOMPARE(rows.last().trailing(AIProvider::apple), u"use"_qs);
    QCOMPARE(rows.last().trailing(AIProvider::ollama), u"using"_qs);
    QCOMPARE(providers, listed);
    // The first row is apple, and its detail follows onDevice.
    QCOMPARE(rows.first().detail, firstDetail);
}

// The row of the hosted services reads the provider in use, or the four services it offers.
void tst_TourController::keyRow()
{
    QVERIFY(!m_tour->keyInUse());
    QCOMPARE(m_tour->keyDetail(), u"OpenAI, Claude, Gemini or Grok"_qs);
    // custom counts as a hosted service in use; its detail is its title followed by ", with your
    // key".
    m_tour->useProvider(u"custom"_qs);
    QVERIFY(m_tour->keyInUse());
    QCOMPARE(m_tour->keyDetail(), title(AIProvider::custom) + u", with your key"_qs);
    // Switching to a local agent takes the row out of use again.
    m_tour->useProvider(u"ollama"_qs);
    QVERIFY(!m_tour->keyInUse());
}

void tst_TourController::keyFormOpensOnTheServiceInUse_data()
{
    QTest::addColumn<AIProvider>("inUse");
    QTest::addColumn<QString>("opensOn");
    QTest::addColumn<QString>("placeholder");
    // apple and custom open the form on openAI; gemini and grok open on themselves, each with its
    // own placeholder.
    QTest::newRow("on-device") << AIProvider::apple << u"openAI"_qs << u"sk-proj-…"_qs;
    QTest::newRow("custom") << AIProvider::custom << u"openAI"_qs << u"sk-proj-…"_qs;
    QTest::newRow("gemini") << AIProvider::gemini << u"gemini"_qs << u"AIza…"_qs;
    QTest::newRow("grok") << AIProvider::grok << u"grok"_qs << u"xai-…"_qs;
}

// Each opening starts empty on the service in use, else on OpenAI; switching keeps the typed key,
// and leaving the AI page closes the form.
void tst_TourController::keyFormOpensOnTheServiceInUse()
{
    QFETCH(AIProvider, inUse);
    QFETCH(QString, opensOn);
    QFETCH(QString, placeholder);
    m_store->changeSettings([inUse](AppSettings &s) { s.aiProvider = inUse; });
    m_tour->go(TourController::AI);
    KeyEntry &entry = *m_tour->keyEntry();
    entry.start();
    QVERIFY(entry.isOpen());
    QCOMPARE(entry.provider(), opensOn);
    QCOMPARE(entry.placeholder(), placeholder);
    QVERIFY(!entry.canSave());
    // Whitespace alone does not enable Save.
    entry.type(u" \n"_qs);
    QVERIFY(!entry.canSave());
    entry.type(u"typed"_qs);
    entry.choose(u"anthropic"_qs);
    // custom is not one of the form's services, so choosing it leaves anthropic selected; the
    // typed key survives both choices.
    entry.choose(u"custom"_qs);
    QCOMPARE(entry.provider(), u"anthropic"_qs);
    QVERIFY(entry.canSave());
    // Leaving the AI page closes the form.
    m_tour->back();
    QVERIFY(!entry.isOpen());
    entry.start();
    // Opening again starts without the key typed before.
    QVERIFY(!entry.canSave());
}

// The desktop's forms of the menus' keys: Control beside Command adds Alt.
void tst_TourController::keyCaps()
{
    const auto caps = [](int scheme) {
        QList<QStringList> lists;
        for (const QVariant &each : TourController::keyCaps(scheme))
            lists.append(each.toStringList());
        return lists;
    };
    // The app scheme makes every key a Ctrl chord, the second one Ctrl+Alt+A; the gmail scheme
    // uses bare keys.
    QCOMPARE(caps(int(ShortcutScheme::app)),
             (QList<QStringList>{{u"Ctrl"_qs, u"R"_qs}, {u"Ctrl"_qs, u"Alt"_qs, u"A"_qs}, {u"Ctrl"_qs, u"N"_qs},
                                 {u"Ctrl"_qs, u"K"_qs}}));
    QCOMPARE(caps(int(ShortcutScheme::gmail)),
             (QList<QStringList>{{u"R"_qs}, {u"E"_qs}, {u"C"_qs}, {u"/"_qs}}));
}

// Every symbol the tour names, in its views and in its chips, is one the kit draws: the fallback
// glyph is for names from outside.
void tst_TourController::symbolsAreDrawn()
{
    QSet<QString> used;
    // Chip symbols first, then every quoted name on a symbol: or name: line of the tour's QML
    // files.
    for (const QVariant &chip : m_tour->summary())
        used.insert(chip.toMap().value(u"symbol"_qs).toString());
    // Captures the rest of a symbol: or name: entry up to a comma, semicolon, closing brace or
    // newline.
    static const QRegularExpression line(u"\\b(?:symbol|name): ([^,;}\\n]*)"_qs);
    // Then takes each double-quoted run of lowercase letters, digits and dots inside that capture.
    static const QRegularExpression quoted(u"\"([a-z0-9.]+)\""_qs);
    QDirIterator files(TestSupport::sourcesFolder() + u"/ui/tour/qml"_qs, {u"*.qml"_qs}, QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch &each : line.globalMatch(text)) {
            for (const QRegularExpressionMatch &name : quoted.globalMatch(each.captured(1)))
                used.insert(name.captured(1));
        }
    }
    // A scan that matched no file would leave only the chip symbols and let the loop below pass;
    // two names known to be on the pages rule that out.
    QVERIFY2(used.contains(u"magnifyingglass"_qs) && used.contains(u"bell.badge"_qs), "the scan finds the pages' symbols");
    for (const QString &name : used)
        QVERIFY2(SymbolMap::contains(name), qPrintable(name));
}

void tst_TourController::choiceCards_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QSizeF>("room");
    QTest::addColumn<QSizeF>("card");
    using T = TourController;
    // room is the width and height left for the cards. The narrow look row shares 292 points among
    // three cards. Heights are compared exactly, so rounding shows: layout at width 400 computes
    // 48.65 and returns 49.
    QTest::newRow("look, narrow") << int(T::Look) << QSizeF(400, 600) << QSizeF(292.0 / 3, 62);
    // A room height of 469 is compact (see rooms), which lowers the look card's cap from 156 x 100
    // to 132 x 84.
    QTest::newRow("look, compact cap") << int(T::Look) << QSizeF(504, 469) << QSizeF(132, 84);
    QTest::newRow("look, full cap") << int(T::Look) << QSizeF(1000, 470) << QSizeF(156, 100);
    QTest::newRow("layout, narrow: 48.65 rounds to 49") << int(T::Layout) << QSizeF(400, 600) << QSizeF(69.5, 49);
    QTest::newRow("layout, cap") << int(T::Layout) << QSizeF(722, 600) << QSizeF(150, 105);
    QTest::newRow("inbox, narrow compact") << int(T::Inbox) << QSizeF(400, 469) << QSizeF(153, 100);
    QTest::newRow("inbox, cap") << int(T::Inbox) << QSizeF(542, 470) << QSizeF(224, 112);
    QTest::newRow("shortcuts, compact") << int(T::Shortcuts) << QSizeF(542, 469) << QSizeF(224, 108);
    QTest::newRow("shortcuts, full") << int(T::Shortcuts) << QSizeF(400, 470) << QSizeF(153, 122);
    // A page without choice cards gives an empty size.
    QTest::newRow("no cards on the done page") << int(T::Done) << QSizeF(800, 600) << QSizeF();
}

void tst_TourController::choiceCards()
{
    QFETCH(int, page);
    QFETCH(QSizeF, room);
    QFETCH(QSizeF, card);
    const QSizeF got = TourController::choiceCard(page, room.width(), room.height());
    // Width within 1e-9, since 292/3 is not exact in binary; height exactly.
    QVERIFY2(qAbs(got.width() - card.width()) < 1e-9 && got.height() == card.height(),
             qPrintable(QString(u"%1 x %2"_qs).arg(got.width()).arg(got.height())));
}

QTEST_GUILESS_MAIN(tst_TourController)
#include "tst_TourController.moc"
