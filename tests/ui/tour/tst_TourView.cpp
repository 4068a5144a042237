#include "GhostWindow.h"
#include "Keychain.h"
#include "KeychainStatus.h"
#include "KitFonts.h"
#include "MailStore.h"
#include "MemoryKeychainBackend.h"
#include "QmlWarnings.h"
#include "TestPaths.h"
#include "TourController.h"
#include "ViewDriver.h"
#include "ViewGrab.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <algorithm>
#include <functional>

Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_TourPlugin)

// The tour drawn offscreen over a real store holding the sample mailbox, driven with keys and
// clicks as a user would; each page pictured light and dark in the build folder, with the flat
// fills that must come out exactly checked.
class tst_TourView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pages_data();
    void pages();
    void welcomeColours_data();
    void welcomeColours();
    void returnMovesOn();
    void otherKeysDoNothing();
    void tabReachesTheButtons();
    void everyStopShowsItsRing_data();
    void keyCapsStandTheirSpacingApart();
    void everyStopShowsItsRing();
    void providerOpensTheSheet();
    void choicesAreWritten();
    void clicksStayInTheTour();
    void keyIsSavedOnlyWhenStored_data();
    void keyIsSavedOnlyWhenStored();
    void keyFormGoesAwayWithoutSaving();
    void oldPageLeaves_data();
    void oldPageLeaves();

private:
    void show(bool dark, int page, QSize size = QSize(1180, 760));
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(m_window.get(), key, modifiers); }
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(m_window.get(), c.toLatin1());
    }
    QQuickItem *item(QStringView name) const { return ViewDriver::item(*m_window, name); }
    QString focused() const;
    bool resting() const;

    QmlWarnings m_warnings;
    QQmlEngine m_engine;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MailStore> m_store;
    std::unique_ptr<TourController> m_tour;
    std::unique_ptr<QQuickWindow> m_window;
    std::shared_ptr<MemoryKeychainBackend> m_keychain;
    int m_asked = 0;
    QList<std::optional<ProviderKind>> m_sheets;
};

void tst_TourView::initTestCase()
{
    QmlWarnings::watch();
    KitFonts::install();
    m_engine.addImportPath(u"qrc:/"_qs);
    QQmlComponent view(&m_engine, QUrl(u"qrc:/Wren/Tour/TourView.qml"_qs));
    for (const QQmlError &error : view.errors())
        qWarning("%s", qPrintable(error.toString()));
    QVERIFY(view.isReady());
}

void tst_TourView::init()
{
    m_sheets.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<MailStore>(m_dir->path());
    m_asked = 0;
    Keychain::resetForTesting();
    m_keychain = std::make_shared<MemoryKeychainBackend>();
    Keychain::setBackend(m_keychain);
}

void tst_TourView::cleanup()
{
    m_window.reset();
    m_tour.reset();
    m_store.reset();
    m_dir.reset();
    QVERIFY_NO_QML_WARNINGS();
}

void tst_TourView::oldPageLeaves_data()
{
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("still");
    QTest::newRow("forward") << 3 << false;
    QTest::newRow("back") << 1 << false;
    QTest::newRow("reduced motion") << 3 << true;
}

// A page change moves the old page out the other way while the new one comes in, and then the old
// page is gone; it takes no click on its way out. With reduced motion neither moves. On a GPU backend
// both pages draw through the blur while they move (its shader loads), and at rest the page draws as
// it is; the software backend cannot draw the blur, so there the pages stay sharp rather than vanish.
void tst_TourView::oldPageLeaves()
{
    QFETCH(int, to);
    QFETCH(bool, still);
    show(false, TourController::Look);
    QQuickItem *view = item(u"tour");
    view->setProperty("still", still);
    const double seconds = TourController::pageMotionSeconds();
    QTRY_COMPARE(view->property("motionTime").toDouble(), seconds);
    const bool gpu = m_window->rendererInterface()->graphicsApi() != QSGRendererInterface::Software;
    const auto blurred = [](QQuickItem *page) { return QQmlProperty::read(page, u"layer.enabled"_qs).toBool(); };
    QVERIFY(!blurred(item(u"tourPage")));
    m_tour->go(to);
    QQuickItem *leaving = item(u"leavingPage");
    QVERIFY(leaving);
    QVERIFY(leaving->property("item").value<QObject *>());
    QVERIFY(!leaving->isEnabled());
    // Held 0.1 s into the motion, where both pages show, blurred by about 2 points. Held before the
    // event loop runs again: a loaded machine can otherwise play the whole motion before the hold.
    QObject *motion = view->findChild<QObject *>(u"pageMotion"_qs);
    QVERIFY(motion);
    QVERIFY(motion->property("running").toBool());
    QMetaObject::invokeMethod(motion, "pause");
    view->setProperty("motionTime", 0.1);
    const PageMotion out = leaving->property("motion").value<PageMotion>();
    const PageMotion in = item(u"tourPage")->property("motion").value<PageMotion>();
    const double away = still ? 0 : to > TourController::Look ? -1 : 1;
    QCOMPARE(out.shift() * away >= 0 && out.shift() != 0, !still);
    QCOMPARE(in.shift() * away <= 0 && in.shift() != 0, !still);
    QVERIFY(out.opacity() < 1 && in.opacity() > 0);
    QCOMPARE(blurred(leaving), gpu && !still);
    QCOMPARE(blurred(item(u"tourPage")), gpu && !still);
    if (gpu && !still) {
        const QImage picture = ViewGrab::settled(*m_window);
        picture.save(TestSupport::buildFolder() + u"/tour-moving-"_qs + QString::fromLatin1(QTest::currentDataTag())
                     + u".png"_qs);
        // A blur whose shader did not load draws nothing where its page should be.
        const QRect page = item(u"tourPage")->mapRectToScene(item(u"tourPage")->boundingRect()).toRect();
        bool drawn = false;
        for (int y = page.top(); y < std::min(page.bottom(), 600) && !drawn; y += 2) {
            for (int x = 0; x < picture.width() && !drawn; x += 2)
                drawn = !ViewGrab::near(picture.pixelColor(x, y), Qt::white, 40);
        }
        QVERIFY(drawn);
    }
    QMetaObject::invokeMethod(motion, "resume");
    QTRY_VERIFY(!leaving->property("item").value<QObject *>());
    QCOMPARE(item(u"tourPage")->opacity(), 1.0);
    QVERIFY(!blurred(item(u"tourPage")));
    QVERIFY(!blurred(leaving));
    QVERIFY_NO_QML_WARNINGS();
}

void tst_TourView::show(bool dark, int page, QSize size)
{
    TourController::Hooks hooks{[this] { ++m_asked; }};
    hooks.startPage = page;
    hooks.addAccount = [this](std::optional<ProviderKind> provider) { m_sheets.append(provider); };
    m_tour = std::make_unique<TourController>(*m_store, std::move(hooks));
    m_window = ViewDriver::show(m_engine, QByteArrayLiteral(R"(
        import QtQuick
        import Wren.Tour
        Window {
            id: window
            required property TourController tour
            property bool dark: false
            // A window of no size draws no frame on a real display server.
            width: 1180; height: 760
            // Under the tour: a click that reaches it is counted.
            property int beneath: 0
            MouseArea { anchors.fill: parent; onClicked: window.beneath += 1 }
            TourView { objectName: "tour"; anchors.fill: parent; tour: window.tour; dark: window.dark; still: true }
        })"),
                                {{u"tour"_qs, QVariant::fromValue(m_tour.get())}, {u"dark"_qs, dark}});
    QVERIFY(m_window);
    m_window->resize(size);
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// Every animation of the window has run its course (endless ones aside): the page has come in, its
// content has appeared and the chrome has faded to where it goes.
bool tst_TourView::resting() const
{
    const std::function<bool(const QObject *)> moving = [&](const QObject *object) {
        constexpr int endless = -2;
        if (object->inherits("QQuickFrameAnimation") && object->property("running").toBool())
            return true;
        if (object->inherits("QQuickAbstractAnimation") && object->property("running").toBool()
            && object->property("loops").toInt() != endless)
            return true;
        const QObjectList children = object->children();
        if (std::any_of(children.cbegin(), children.cend(), moving))
            return true;
        // A loaded page hangs from its place by its visual parent only.
        const auto *item = qobject_cast<const QQuickItem *>(object);
        const QList<QQuickItem *> drawn = item ? item->childItems() : QList<QQuickItem *>();
        return std::any_of(drawn.cbegin(), drawn.cend(),
                           [&](const QQuickItem *child) { return child->parent() != object && moving(child); });
    };
    return !moving(m_window->contentItem()) && !moving(m_window.get());
}

QString tst_TourView::focused() const
{
    for (QQuickItem *at = m_window->activeFocusItem(); at; at = at->parentItem()) {
        if (!at->objectName().isEmpty())
            return at->objectName();
    }
    return {};
}

void tst_TourView::pages_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("dark");
    for (int page = 0; page < TourController::pageCount; ++page) {
        for (const bool dark : {false, true}) {
            const QByteArray name = "tour-" + QByteArray::number(page) + (dark ? "-dark" : "-light");
            QTest::newRow(name.constData()) << page << dark;
        }
    }
}

// Every page draws without a warning on its own background; the chrome shows on every page but the
// first, the dashes on every page but the last.
void tst_TourView::pages()
{
    QFETCH(int, page);
    QFETCH(bool, dark);
    show(dark, page);
    QTRY_COMPARE(m_tour->pageNumber(), page);
    QTRY_VERIFY(resting());
    const QImage picture = ViewGrab::settled(*m_window);
    picture.save(TestSupport::buildFolder() + u"/tour-"_qs + QString::number(page) + (dark ? u"-dark.png"_qs : u"-light.png"_qs));
    QQuickItem *chrome = item(u"tourChrome");
    QVERIFY(chrome);
    QCOMPARE(chrome->isVisible(), page != 0);
    if (page != 0 && page != TourController::Features) {
        // A corner of the page, away from everything drawn on it.
        const QColor background = dark ? QColor(Qt::black) : QColor(Qt::white);
        QCOMPARE(picture.pixelColor(4, picture.height() / 2), background);
        QQuickItem *dashes = item(u"tourDashes");
        QCOMPARE(dashes->opacity(), page == TourController::Done ? 0.0 : 1.0);
        // The current dash is in the accent, flat across its middle.
        if (page != TourController::Done) {
            QQuickItem *dash = item(u"dash-"_qs + QString::number(page - 1));
            QCOMPARE(picture.pixelColor(ViewDriver::centre(*dash)), QColor(0, 122, 255));
        }
    }
}

void tst_TourView::welcomeColours_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("corner");
    QTest::addColumn<QColor>("button");
    QTest::addColumn<QColor>("face");
    // The corners are the base under the faded wash and the grain; the button a flat capsule; the
    // ghost window's face is flat between the reader's sender and its picture.
    QTest::newRow("light") << false << QColor(0xF7, 0xF7, 0xF4) << QColor(0x14, 0x14, 0x17) << QColor(Qt::white);
    QTest::newRow("dark") << true << QColor(0x07, 0x08, 0x0C) << QColor(Qt::white) << QColor(0x12, 0x14, 0x1B);
}

// The welcome page's backdrop and start button where its layout puts them.
void tst_TourView::welcomeColours()
{
    QFETCH(bool, dark);
    QFETCH(QColor, corner);
    QFETCH(QColor, button);
    QFETCH(QColor, face);
    show(dark, 0);
    QTRY_VERIFY(resting());
    const QImage picture = ViewGrab::settled(*m_window);
    const WelcomeLayout layout(QSizeF(1180, 760));
    QVERIFY2(ViewGrab::near(picture.pixelColor(2, 757), corner, 12),
             qPrintable(picture.pixelColor(2, 757).name()));
    QQuickItem *start = item(u"welcomeStart");
    QVERIFY(start);
    const QPointF left = start->mapToScene(QPointF(12, start->height() / 2));
    QVERIFY2(ViewGrab::near(picture.pixelColor(left.toPoint()), button, 2),
             qPrintable(picture.pixelColor(left.toPoint()).name()));
    const QRectF ghost = layout.ghost();
    const GhostWindow::Columns columns = GhostWindow::columns(ghost.width());
    const QPoint between = (ghost.topLeft() + QPointF(columns.readerX + columns.readerWidth / 2, 66)).toPoint();
    QVERIFY2(ViewGrab::near(picture.pixelColor(between), face, 2), qPrintable(picture.pixelColor(between).name()));
    // The start button stands below the text block's top.
    QVERIFY(start->mapToScene(QPointF(0, 0)).y() > layout.textTop());

    // The headline's ink runs from its top colour to its bottom one: compare the strongest ink in the
    // upper and the lower quarter of the rows it inks, in its middle, where no sticker lies.
    QQuickItem *headline = item(u"welcomeHeadline");
    QVERIFY(headline);
    const QRect box = headline->mapRectToScene(QRectF(0, 0, headline->width(), headline->height())).toAlignedRect()
        & QRect(340, 0, 500, picture.height());
    QList<int> inked;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        int strongest = dark ? 0 : 255;
        for (int x = box.left(); x <= box.right(); ++x)
            strongest = dark ? std::max(strongest, qGray(picture.pixel(x, y))) : std::min(strongest, qGray(picture.pixel(x, y)));
        if (dark ? strongest > 150 : strongest < 120)
            inked.append(strongest);
    }
    QVERIFY(inked.size() >= 16);
    const qsizetype quarter = inked.size() / 4;
    const auto strongestOf = [&](qsizetype from) {
        const auto rows = inked.sliced(from, quarter);
        return dark ? *std::max_element(rows.begin(), rows.end()) : *std::min_element(rows.begin(), rows.end());
    };
    const int top = strongestOf(0);
    const int bottom = strongestOf(inked.size() - quarter);
    QVERIFY2(dark ? top > bottom + 12 : top + 12 < bottom, qPrintable(QString(u"%1 %2"_qs).arg(top).arg(bottom)));
}

// Return presses the start button, then the forward button; with sample accounts only, Continue
// is off on the accounts page and Return does nothing there.
void tst_TourView::returnMovesOn()
{
    show(false, 0);
    press(Qt::Key_Return);
    QCOMPARE(m_tour->page(), TourController::Accounts);
    QVERIFY(m_tour->forward());
    press(Qt::Key_Return);
    press(Qt::Key_Enter);
    QCOMPARE(m_tour->page(), TourController::Accounts);
    QVERIFY(!item(u"tourForward")->isEnabled());
    m_tour->go(TourController::Look);
    press(Qt::Key_Return);
    QCOMPARE(m_tour->page(), TourController::Layout);
    m_tour->go(TourController::Notifications);
    press(Qt::Key_Return);
    QCOMPARE(m_tour->page(), TourController::Features);
    QCOMPARE(m_asked, 1);
}

void tst_TourView::otherKeysDoNothing()
{
    show(false, 3);
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Left, Qt::Key_Right, Qt::Key_Down, Qt::Key_Space})
        press(key);
    QCOMPARE(m_tour->page(), TourController::Layout);
    QCOMPARE(m_store->settings().layout, MailLayout::columns);
}

// Tab walks the page's cards and then the chrome, each showing the focus ring; Space chooses.
void tst_TourView::tabReachesTheButtons()
{
    show(false, 4);
    QStringList stops;
    for (int i = 0; i < 4; ++i) {
        press(Qt::Key_Tab);
        stops.append(focused());
        QQuickItem *ring = ViewGrab::named(m_window->activeFocusItem(), u"focusRing");
        QVERIFY2(ring && ring->isVisible(), qPrintable(focused()));
    }
    QCOMPARE(stops, (QStringList{u"inbox-Split into tabs"_qs, u"inbox-One inbox"_qs, u"tourBack"_qs, u"tourForward"_qs}));
    press(Qt::Key_Backtab);
    press(Qt::Key_Backtab);
    QCOMPARE(focused(), u"inbox-One inbox"_qs);
    press(Qt::Key_Space);
    QVERIFY(!m_store->settings().smartInbox);
    press(Qt::Key_Tab);
    press(Qt::Key_Space);
    QCOMPARE(m_tour->page(), TourController::Layout);
}

// On every page Tab comes round through the page's controls and the chrome, each stop showing its
// focus ring, and Shift+Tab walks the same stops backwards.
void tst_TourView::everyStopShowsItsRing_data()
{
    QTest::addColumn<int>("page");
    for (int page = TourController::Welcome; page <= TourController::Done; ++page)
        QTest::addRow("page %d", page) << page;
}

void tst_TourView::everyStopShowsItsRing()
{
    QFETCH(int, page);
    show(false, page);
    QList<QQuickItem *> walked;
    for (int i = 0; i < 40; ++i) {
        press(Qt::Key_Tab);
        QQuickItem *at = m_window->activeFocusItem();
        QVERIFY(at);
        if (walked.contains(at))
            break;
        QQuickItem *ring = ViewGrab::named(at, u"focusRing");
        QVERIFY2(ring && ring->isVisible(), qPrintable(focused()));
        walked.append(at);
    }
    QVERIFY(!walked.isEmpty());
    QCOMPARE(m_window->activeFocusItem(), walked.first());
    for (qsizetype i = walked.size() - 1; i >= 0; --i) {
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(m_window->activeFocusItem(), walked.at(i));
    }
}

// The shortcut sketches' caps are at least 22 wide with their padding, and caps of one shortcut
// stand 3 apart, face to face.
void tst_TourView::keyCapsStandTheirSpacingApart()
{
    show(false, TourController::Shortcuts);
    QMap<QQuickItem *, QList<QRectF>> rows;
    const std::function<void(QQuickItem *)> collect = [&](QQuickItem *at) {
        if (at->objectName() == u"keyFace") {
            QQuickItem *cap = at->parentItem();
            rows[cap->parentItem()].append(cap->mapRectToScene(QRectF(at->x(), at->y(), at->width(), at->height())));
        }
        for (QQuickItem *child : at->childItems())
            collect(child);
    };
    QTRY_VERIFY((rows.clear(), collect(m_window->contentItem()), rows.size() == 8));
    qsizetype caps = 0;
    for (QList<QRectF> faces : std::as_const(rows)) {
        std::sort(faces.begin(), faces.end(), [](const QRectF &a, const QRectF &b) { return a.x() < b.x(); });
        for (qsizetype i = 0; i < faces.size(); ++i) {
            QVERIFY2(faces.at(i).width() >= 22, qPrintable(QString::number(faces.at(i).width())));
            if (i > 0)
                QCOMPARE(faces.at(i).left() - faces.at(i - 1).right(), 3.0);
        }
        caps += faces.size();
    }
    // "Ctrl" "R"; "Ctrl" "Alt" "A"; "Ctrl" "N"; "Ctrl" "K"; then one key each.
    QCOMPARE(caps, 13);
}

// A provider row opens the sheet on its provider.
void tst_TourView::providerOpensTheSheet()
{
    show(false, 1);
    QTRY_VERIFY(resting());
    QVERIFY(ViewDriver::click(*m_window, u"provider-gmail"));
    QCOMPARE(m_sheets, QList<std::optional<ProviderKind>>{ProviderKind::gmail});
}

// Clicks on the cards and swatches reach the store at once.
void tst_TourView::choicesAreWritten()
{
    show(false, 2);
    QTRY_VERIFY(resting());
    QVERIFY(ViewDriver::click(*m_window, u"look-Dark"));
    QCOMPARE(m_store->settings().appearance, AppearanceMode::dark);
    QVERIFY(ViewDriver::click(*m_window, u"swatch-Purple"));
    QCOMPARE(m_store->settings().accentHex, 0x8E4FD8u);
    QVERIFY(m_store->settings().customColours);
    m_tour->go(TourController::Shortcuts);
    QTRY_VERIFY(resting());
    QVERIFY(ViewDriver::click(*m_window, u"shortcuts-Single keys"));
    QCOMPARE(m_store->settings().shortcutScheme, ShortcutScheme::gmail);
    m_tour->go(TourController::AI);
    QTRY_VERIFY(resting());
    QVERIFY(ViewDriver::click(*m_window, u"tourLink"));
    QCOMPARE(m_store->settings().aiProvider, AIProvider::off);
    QCOMPARE(m_tour->page(), TourController::Shortcuts);
}

// Nothing under the tour sees a click, also where the page draws nothing.
void tst_TourView::clicksStayInTheTour()
{
    show(false, 3);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(600, 700));
    QCOMPARE(m_window->property("beneath").toInt(), 0);
}


namespace {

const QString fixtureKey = u"sk-fixture-Lq04Tz"_qs;

QStringList &logged()
{
    static QStringList lines;
    return lines;
}

QtMessageHandler &chained()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

void logTo(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    logged().append(message);
    if (chained())
        chained()(type, context, message);
}

} // namespace

void tst_TourView::keyIsSavedOnlyWhenStored_data()
{
    QTest::addColumn<std::int32_t>("status");
    QTest::newRow("stored") << std::int32_t(KeychainStatus::success);
    QTest::newRow("refused") << std::int32_t(KeychainStatus::interactionNotAllowed);
}

// Return in the form saves the key typed with spaces around it for the chosen service: once the
// keychain holds it, the service is the provider and the form closes; a refused write keeps the form
// open with the keychain's sentence and the provider as it was. The tour stays on its page either
// way, and no log line holds the key.
void tst_TourView::keyIsSavedOnlyWhenStored()
{
    QFETCH(std::int32_t, status);
    const bool stored = status == KeychainStatus::success;
    m_keychain->failWrites = status;
    show(false, TourController::AI);
    QTRY_VERIFY(resting());
    QVERIFY(ViewDriver::click(*m_window, u"keyRowButton"));
    QTRY_VERIFY(item(u"keyForm"));
    QCOMPARE(m_tour->keyEntry()->provider(), u"openAI"_qs);
    QVERIFY(ViewDriver::click(*m_window, u"keyService-anthropic"));
    logged().clear();
    chained() = qInstallMessageHandler(logTo);
    type(u"  "_qs + fixtureKey + u" "_qs);
    press(Qt::Key_Return);
    QTRY_VERIFY(!m_tour->keyEntry()->saving());
    qInstallMessageHandler(chained());
    QCOMPARE(m_tour->page(), TourController::AI);
    QCOMPARE(m_keychain->writes, 1);
    const MemoryKeychainBackend::Item *kept = nullptr;
    for (const MemoryKeychainBackend::Item &at : std::as_const(m_keychain->items))
        kept = &at;
    QCOMPARE(kept ? QString::fromUtf8(kept->data) : QString(), stored ? fixtureKey : QString());
    QCOMPARE(m_store->settings().aiProvider, stored ? AIProvider::anthropic : AIProvider::apple);
    QCOMPARE(m_tour->keyEntry()->isOpen(), !stored);
    if (stored) {
        QTRY_VERIFY(!item(u"keyForm"));
        QCOMPARE(item(u"keyRowButton")->property("text").toString(), u"Change"_qs);
    } else {
        QQuickItem *refusal = item(u"keyRefusal");
        QVERIFY(refusal && refusal->isVisible());
        QCOMPARE(refusal->property("message").toString(), Keychain::WriteError(status).errorDescription());
        const QImage picture = ViewGrab::settled(*m_window);
        picture.save(TestSupport::buildFolder() + u"/tour-key-refused.png"_qs);
        // The box's faint red, flat past the end of its sentence, over the popover's white face.
        const QPoint fill = refusal->mapToScene(QPointF(refusal->width() - 5, refusal->height() / 2)).toPoint();
        QVERIFY2(ViewGrab::near(picture.pixelColor(fill), QColor(254, 240, 240)), qPrintable(picture.pixelColor(fill).name()));
    }
    for (const QString &line : std::as_const(logged()))
        QVERIFY2(!line.contains(fixtureKey.mid(3, 8)), qPrintable(line));
}

// Escape closes the form and drops what was typed; a blank key cannot be saved, and the tour does
// not move while the form holds the keyboard.
void tst_TourView::keyFormGoesAwayWithoutSaving()
{
    m_store->changeSettings([](AppSettings &s) { s.aiProvider = AIProvider::gemini; });
    show(false, TourController::AI);
    QTRY_VERIFY(resting());
    QVERIFY(ViewDriver::click(*m_window, u"keyRowButton"));
    QTRY_VERIFY(item(u"keyForm"));
    QCOMPARE(m_tour->keyEntry()->provider(), u"gemini"_qs);
    type(u"   "_qs);
    QVERIFY(!item(u"keySave")->isEnabled());
    press(Qt::Key_Return);
    QCOMPARE(m_keychain->writes, 0);
    QCOMPARE(m_tour->page(), TourController::AI);
    QVERIFY(m_tour->keyEntry()->isOpen());
    press(Qt::Key_Escape);
    QTRY_VERIFY(!item(u"keyForm"));
    QVERIFY(!m_tour->keyEntry()->isOpen());
    QCOMPARE(m_keychain->writes, 0);
    QCOMPARE(m_store->settings().aiProvider, AIProvider::gemini);
    QCOMPARE(m_tour->page(), TourController::AI);
}

QTEST_MAIN(tst_TourView)
#include "tst_TourView.moc"
