/*
 * Renders the QML add-account sheet over an AddAccountController whose services are fakes, so each
 * test can push the controller into a state and inspect pixels, geometry and keyboard focus.
 * stage() reaches a named state by calling controller methods and answering the fakes' pending
 * replies. show() then builds a window around the sheet in light or dark. Picture tests grab the
 * settled window and sample fills at named items. Keyboard tests activate the window and follow
 * the active focus item up to its nearest named ancestor. Every test gets a new fake set and
 * controller, and teardown fails if QML printed any warning.
 */
#include "AddAccountController.h"
#include "KitFonts.h"
#include "MailError.h"
#include "NetworkCanary.h"
#include "Palette.h"
#include "QmlWarnings.h"
#include "SheetFakes.h"
#include "TestPaths.h"
#include "ViewDriver.h"
#include "ViewGrab.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <functional>

Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_SetupPlugin)

// The add-account sheet drawn offscreen in light and dark, one picture per state in the build
// folder, with the fills that must come out exactly checked; a tile hovered by the pointer; every
// pane driven by the keyboard alone; and text from outside shown as text, never fetched.
class tst_AddAccountSheetView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void states_data();
    void states();
    void hoveredTile();
    void tileHeights_data();
    void tileHeights();
    void chooserFromTheKeyboard();
    void formFromTheKeyboard();
    void tabOrder_data();
    void tabOrder();
    void keys_data();
    void keys();
    void markupIsShownNotFetched();

private:
    void show(bool dark);
    // Shows the sheet in light in an active window, for keys.
    void showForKeys();
    // The object name of the control holding the keyboard focus (the focused item or the nearest
    // named item round it).
    QString focused() const;
    void press(int key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(m_window.get(), Qt::Key(key), modifiers); }
    // Sends one key click per byte, so only plain ASCII text types as expected.
    void type(std::string_view text)
    {
        for (const char c : text)
            QTest::keyClick(m_window.get(), c);
    }
    // Finds a descendant of the window's content item by object name; it returns null when no such
    // item exists.
    QQuickItem *item(const QString &name) const { return ViewGrab::named(m_window->contentItem(), name); }
    // A point of `name`'s own fill: `dx` in from its left edge, halfway down.
    QColor fillOf(const QImage &picture, const QString &name, int dx = 6) const;
    void stage(const QString &state);

    // Collects QML warnings so that cleanup can fail the test if any were printed.
    QmlWarnings m_warnings;
    QQmlEngine m_engine;
    std::unique_ptr<SheetFakes> m_fakes;
    std::unique_ptr<AddAccountController> m_controller;
    std::unique_ptr<QQuickWindow> m_window;
};

namespace {

// Mixes each colour channel linearly and rounds it; the result is opaque. For example, with a
// white card, 8% of errorRed gives a red channel of 255×0.92 + 239×0.08 = 253.72, which rounds to
// 254.
QColor blend(QColor under, QColor over, double alpha)
{
    const auto mix = [&](int a, int b) { return int(std::lround(a * (1 - alpha) + b * alpha)); };
    return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()), mix(under.blue(), over.blue()));
}

// Exact fills expected on the sign-in button, and the colours blended for the error box and
// hovered tile.
const QColor signInBlue(0, 122, 255);
const QColor errorRed(239, 68, 68);
const QColor hoverBlue(63, 134, 247);

} // namespace

void tst_AddAccountSheetView::initTestCase()
{
    // Watching starts before any component loads, so warnings raised while loading are caught too.
    QmlWarnings::watch();
    KitFonts::install();
    m_engine.addImportPath(u"qrc:/"_qs);
    // The sheet is compiled once up front, so a broken QML file fails here with its errors printed
    // instead of failing in every test.
    QQmlComponent sheet(&m_engine, QUrl(u"qrc:/Wren/Setup/AddAccountSheet.qml"_qs));
    for (const QQmlError &error : sheet.errors())
        qWarning("%s", qPrintable(error.toString()));
    QVERIFY(sheet.isReady());
}

void tst_AddAccountSheetView::init()
{
    // The controller is built on the fakes' services, so every request it makes lands in m_fakes,
    // where tests can answer it.
    m_fakes = std::make_unique<SheetFakes>();
    m_controller = std::make_unique<AddAccountController>(m_fakes->services());
}

void tst_AddAccountSheetView::cleanup()
{
    // The window goes first so QML no longer binds to the controller. The fakes are settled while
    // the controller still exists. Warnings are checked last, so anything printed during teardown
    // also counts.
    m_window.reset();
    m_fakes->settleAll();
    m_controller.reset();
    m_fakes.reset();
    QVERIFY_NO_QML_WARNINGS();
}

void tst_AddAccountSheetView::showForKeys()
{
    show(false);
    QVERIFY(m_window);
    // Key clicks only reach the focused item of an active window, so the keyboard tests wait for
    // activation.
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

QString tst_AddAccountSheetView::focused() const
{
    // Walks up from the focused item to the first ancestor with an object name; it returns empty
    // when nothing has focus or no ancestor is named.
    for (QQuickItem *at = m_window->activeFocusItem(); at; at = at->parentItem()) {
        if (!at->objectName().isEmpty())
            return at->objectName();
    }
    return {};
}

void tst_AddAccountSheetView::show(bool dark)
{
    // The window is 572 wide and as tall as the sheet, and its background is the palette's card
    // colour, so a corner pixel of a grab equals palette.card. The controller arrives as a
    // required property.
    m_window = ViewDriver::show(m_engine, QByteArrayLiteral(R"(
        import QtQuick
        import Wren.Kit
        import Wren.Setup
        Window {
            id: window
            required property AddAccountController controller
            property bool dark: false
            width: 572
            height: sheet.height
            color: (dark ? Kit.dark : Kit.light).card
            AddAccountSheet { id: sheet; controller: window.controller; pal: window.dark ? Kit.dark : Kit.light }
        })"),
                                {{u"controller"_qs, QVariant::fromValue(m_controller.get())}, {u"dark"_qs, dark}});
    QVERIFY(m_window);
}

QColor tst_AddAccountSheetView::fillOf(const QImage &picture, const QString &name, int dx) const
{
    QQuickItem *found = item(name);
    // A missing or hidden item yields an invalid colour, so comparisons fail instead of reading an
    // unrelated pixel.
    if (!found || !found->isVisible())
        return {};
    // The sample point is taken in the item's own coordinates and mapped to the scene, and the
    // picture is read at that pixel.
    const QPointF at = found->mapToScene(QPointF(dx, found->height() / 2));
    return picture.pixelColor(at.toPoint());
}

void tst_AddAccountSheetView::stage(const QString &state)
{
    AddAccountController &s = *m_controller;
    const auto microsoftToken = [] {
        OAuthToken token;
        token.provider = OAuthProvider::microsoft;
        token.email = u"ann@outlook.com"_qs;
        token.isMicrosoftPersonal = true;
        return token;
    };
    // "chooser" matches no branch and stays in the opening state; this variant differs only in
    // hiding Microsoft from the fakes before the window exists.
    if (state == u"chooser-without-microsoft") {
        m_fakes->microsoft = false;
    } else if (state == u"gmail-form") {
        s.choose(ProviderKind::gmail, AddAccountController::Mode::password);
        s.setEmail(u"ann@gmail.com"_qs);
        s.setPassword(u"abcd efgh ijkl"_qs);
    } else if (state == u"imap-form") {
        s.choose(ProviderKind::imap, AddAccountController::Mode::password);
    } else if (state == u"imap-filled" || state == u"imap-error") {
        s.choose(ProviderKind::imap, AddAccountController::Mode::password);
        s.setEmail(u"ann@example.test"_qs);
        s.setPassword(u"invented-pw"_qs);
        s.setImapHost(u"mail.example.test"_qs);
        s.setSmtpHost(u"mail.example.test"_qs);
        if (state == u"imap-error") {
            // 99999 lies outside 1–65535, so submitting produces the port error that states()
            // expects.
            s.setImapPort(u"99999"_qs);
            s.signInWithPassword();
        }
    } else if (state == u"sign-in") {
        s.choose(ProviderKind::outlook, AddAccountController::Mode::signIn);
    } else if (state == u"waiting") {
        s.choose(ProviderKind::outlook, AddAccountController::Mode::signIn);
        s.startSignIn();
    } else if (state == u"device-code") {
        s.choose(ProviderKind::outlook, AddAccountController::Mode::signIn);
        // The first device-code request is answered with an invented code and link, which fills
        // the device-code card.
        s.startDeviceCode();
        OAuthFlow::DeviceCode code;
        code.userCode = u"INVENTED9"_qs;
        code.verificationURL = QUrl(u"https://microsoft.test/link"_qs);
        m_fakes->deviceStarts.at(0)->succeed(code);
    } else if (state == u"outlook-recovery") {
        s.choose(ProviderKind::outlook, AddAccountController::Mode::signIn);
        s.startSignIn();
        // The sign-in succeeds with a personal Microsoft token, then the add that uses it fails
        // with an IMAP access error; the table expects this to show the recovery view.
        m_fakes->signIns.at(0).reply->succeed(microsoftToken());
        m_fakes->signedInAdds.at(0).reply->fail(MicrosoftIMAPAccessError(
            u"Microsoft refused the IMAP sign-in: AUTHENTICATE failed (invented answer)."_qs));
    } else if (state == u"microsoft-unavailable") {
        // Only the fakes' flag is set here; states() chooses Outlook after the window is shown.
        m_fakes->microsoft = false;
    } else if (state == u"done-with-warning") {
        s.choose(ProviderKind::yahoo, AddAccountController::Mode::password);
        s.setEmail(u"ann@yahoo.com"_qs);
        s.setPassword(u"invented-pw"_qs);
        s.signInWithPassword();
        // The password add succeeds, but with a warning sentence, which moves the sheet to the
        // warning pane.
        m_fakes->passwordAdds.at(0).reply->succeed(
            u"Incoming mail connected. Sending couldn’t be verified: The server refused the sign-in."_qs);
    }
}

void tst_AddAccountSheetView::states_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QString>("visibleItem");

    // Each entry gives the staged state, the pane the controller must report, and an item that
    // must be visible; every entry becomes two rows, one light and one dark.
    const QList<std::tuple<const char *, const char *, const char *>> states{
        {"chooser", "chooser", "tile-outlook"},
        {"chooser-without-microsoft", "chooser", "tile-yahoo"},
        {"gmail-form", "form", "gmailHint"},
        {"imap-error", "form", "errorBox"},
        {"waiting", "signIn", "waitingPanel"},
        {"device-code", "signIn", "deviceCodeCard"},
        {"outlook-recovery", "signIn", "recoveryView"},
        {"microsoft-unavailable", "signIn", "unavailableCard"},
        {"done-with-warning", "warning", "warningBox"},
    };
    for (const auto &[state, pane, visible] : states) {
        for (bool dark : {false, true})
            QTest::addRow("%s %s", state, dark ? "dark" : "light") << QString::fromUtf8(state) << dark << pane << visible;
    }
}

void tst_AddAccountSheetView::states()
{
    QFETCH(QString, state);
    QFETCH(bool, dark);
    QFETCH(QString, pane);
    QFETCH(QString, visibleItem);

    stage(state);
    show(dark);
    // Outlook is chosen with the window already up, so the sheet has to react to Microsoft being
    // unavailable while it is displayed.
    if (state == u"microsoft-unavailable")
        m_controller->choose(ProviderKind::outlook, AddAccountController::Mode::signIn);
    const QImage picture = ViewGrab::settled(*m_window);
    QCOMPARE(m_controller->pane(), pane);
    QVERIFY2(item(visibleItem) && item(visibleItem)->isVisible(), qPrintable(visibleItem));
    QCOMPARE(picture.width(), 572);

    const Palette palette = dark ? Palette::dark() : Palette::light();
    // Pixel (4, 4) falls on the window background, which must be the palette's card colour
    // exactly.
    QCOMPARE(picture.pixelColor(4, 4), palette.card);
    if (state == u"gmail-form")
        QCOMPARE(fillOf(picture, u"signInPassword"_qs), signInBlue);
    if (state == u"imap-error") {
        // The error box is 8% error red over the card, sampled 4 pixels in and compared with a
        // tolerance instead of exactly.
        QVERIFY(ViewGrab::near(fillOf(picture, u"errorBox"_qs, 4), blend(palette.card, errorRed, 0.08)));
        QCOMPARE(m_controller->errorText(), u"Enter valid IMAP and SMTP ports (1–65535)."_qs);
    }
    // For example, this saves add-account-imap-error.dark.png in the build folder.
    const QString path = TestSupport::buildFolder() + u"/add-account-"_qs + state + (dark ? u".dark"_qs : u".light"_qs)
                         + u".png"_qs;
    QVERIFY(picture.save(path));
}

void tst_AddAccountSheetView::hoveredTile()
{
    show(false);
    // The window is drawn before the tile's centre is looked up, so its geometry is laid out; the
    // next check rejects a negative x.
    ViewGrab::drawn(*m_window);
    const QPoint aol = ViewDriver::centre(*m_window, u"tile-aol"_qs);
    QVERIFY(aol.x() >= 0);
    QTest::mouseMove(m_window.get(), aol);
    // Hover reaches the controller asynchronously, so it is polled until the controller names the
    // tile.
    QTRY_COMPARE(m_controller->hoveredRaw(), u"aol"_qs);
    const QImage picture = ViewGrab::settled(*m_window);
    // The hovered tile is 9% hover blue over the light card.
    QVERIFY(ViewGrab::near(fillOf(picture, u"tile-aol"_qs), blend(Palette::light().card, hoverBlue, 0.09)));
    // The neighbouring bare row stays bare.
    QCOMPARE(fillOf(picture, u"tile-fastmail"_qs), Palette::light().card);
    QVERIFY(picture.save(TestSupport::buildFolder() + u"/add-account-hovered-tile.light.png"_qs));

    m_controller->hover(u"aol"_qs, false);
    // Asking for sign-in on AOL still ends on the form pane.
    m_controller->choose(u"aol"_qs, u"signIn"_qs);
    QCOMPARE(m_controller->pane(), u"form"_qs);
}

// The chooser's tiles are inset at their sides only: a featured card is 94 high unless its face needs
// more, a row 44.
void tst_AddAccountSheetView::tileHeights_data()
{
    QTest::addColumn<QString>("tile");
    QTest::addColumn<double>("height");
    QTest::newRow("featured") << u"tile-gmail"_qs << 94.0;
    QTest::newRow("more providers") << u"tile-fastmail"_qs << 44.0;
    QTest::newRow("other account") << u"tile-imap"_qs << 44.0;
}

void tst_AddAccountSheetView::tileHeights()
{
    QFETCH(QString, tile);
    QFETCH(double, height);
    show(false);
    ViewGrab::drawn(*m_window);
    QVERIFY(item(tile));
    // Heights are compared exactly once the window has been drawn.
    QCOMPARE(item(tile)->height(), height);
}

void tst_AddAccountSheetView::markupIsShownNotFetched()
{
    NetworkCanary canary;
    // If the sheet rendered this as rich text, the image tag would request the canary's URL.
    const QString markup = u"<b>x</b><img src=\""_qs + canary.url(u"tag"_qs) + u"\">"_qs;

    m_controller->choose(ProviderKind::microsoft365, AddAccountController::Mode::signIn);
    m_controller->startSignIn();
    // The server's failure message is markup; it must appear verbatim as text, and the engine must
    // make no request that the canary would see.
    m_fakes->signIns.at(0).reply->fail(MailError::server(markup));
    show(false);
    ViewGrab::drawn(*m_window);
    auto *shown = qobject_cast<QQuickItem *>(item(u"errorText"_qs));
    QVERIFY(shown && shown->isVisible());
    QCOMPARE(shown->property("text").toString(), markup);
    QVERIFY(canary.quietThrough(m_engine));
}

// The chooser's first provider holds the focus when the sheet opens; Tab and Shift+Tab walk the
// providers in reading order and Space chooses the focused one.
void tst_AddAccountSheetView::chooserFromTheKeyboard()
{
    showForKeys();
    const QString first = focused();
    QVERIFY2(first.startsWith(u"tile-"), qPrintable(first));
    press(Qt::Key_Tab);
    const QString second = focused();
    QVERIFY2(second.startsWith(u"tile-") && second != first, qPrintable(second));
    // The focus ring must show on the tile reached by Tab.
    QVERIFY(m_window->activeFocusItem()->findChild<QQuickItem *>(u"focusRing"_qs)->isVisible());
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focused(), first);
    press(Qt::Key_Tab);
    press(Qt::Key_Space);
    // Space chose the second tile: the provider name with "tile-" prefixed must match that tile's
    // object name.
    QCOMPARE(u"tile-"_qs + m_controller->property("provider").toString(), second);
}

// The password form typed from the keyboard alone: the address field holds the focus when the
// form opens, Tab moves to the password, whose characters land there only and never show, Return
// runs Sign In and Escape cancels.
void tst_AddAccountSheetView::formFromTheKeyboard()
{
    m_controller->choose(ProviderKind::imap, AddAccountController::Mode::password);
    m_controller->setImapHost(u"mail.example.test"_qs);
    m_controller->setSmtpHost(u"mail.example.test"_qs);
    showForKeys();
    QCOMPARE(focused(), u"emailField"_qs);
    type("ann@example.test");
    press(Qt::Key_Tab);
    QCOMPARE(focused(), u"passwordField"_qs);
    type("invented-pw");
    QCOMPARE(m_controller->email(), u"ann@example.test"_qs);
    QCOMPARE(m_controller->password(), u"invented-pw"_qs);
    // None of the other fields may hold the typed characters, which catches keys leaking into the
    // wrong field.
    for (const QString &shown : {m_controller->username(), m_controller->imapHost(), m_controller->smtpHost(),
                                 m_controller->name(), m_controller->senderName()})
        QVERIFY2(!shown.contains(u"invented"), qPrintable(shown));
    // The field's inner text input shows one mask character per typed character and none of the
    // password's own letters.
    const QQuickItem *secret = item(u"passwordField"_qs)->property("input").value<QQuickItem *>();
    QVERIFY(secret);
    QCOMPARE(secret->property("displayText").toString().size(), u"invented-pw"_qs.size());
    QVERIFY(!secret->property("displayText").toString().contains(u'i'));

    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focused(), u"emailField"_qs);
    // Return from the address field submits, producing exactly one password add that carries the
    // typed secret.
    press(Qt::Key_Return);
    QCOMPARE(m_fakes->passwordAdds.size(), 1);
    QCOMPARE(m_fakes->passwordAdds.first().secret, u"invented-pw"_qs);
    // The spy is created after submitting, so only Escape's dismissal is counted.
    QSignalSpy dismissed(m_controller.get(), &AddAccountController::dismissRequested);
    press(Qt::Key_Escape);
    QCOMPARE(dismissed.size(), 1);
}

// Each pane walked with Tab from the control focused on opening: every stop shows its focus ring,
// the stops follow reading order (down the sheet, left to right along a row), Tab comes round to
// the first again and Shift+Tab walks the same stops backwards.
void tst_AddAccountSheetView::tabOrder_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("stops");
    // Chooser: 3 featured, 6 more, any IMAP, Cancel. Gmail: address, password, two step links, the
    // disclosure, Back, the Google link, Cancel, Sign In. Any IMAP: address,
    // password, the disclosure, three names, host, port and security twice, Back, Cancel, Sign In.
    // Sign-in: the button, Back, the device-code link.
    QTest::newRow("chooser") << u"chooser"_qs << u"tile-gmail"_qs << 11;
    QTest::newRow("gmail form") << u"gmail-form"_qs << u"gmailEmail"_qs << 9;
    QTest::newRow("imap form") << u"imap-filled"_qs << u"emailField"_qs << 15;
    QTest::newRow("sign-in") << u"sign-in"_qs << u"signInButton"_qs << 3;
    QTest::newRow("done with warning") << u"done-with-warning"_qs << u"doneButton"_qs << 1;
}

void tst_AddAccountSheetView::tabOrder()
{
    QFETCH(QString, state);
    QFETCH(QString, first);
    QFETCH(int, stops);
    stage(state);
    showForKeys();
    QCOMPARE(focused(), first);

    const auto ringShown = [](const QQuickItem *control) {
        // The ring is the control's own child, or its frame's for a text field.
        for (const QQuickItem *at : std::initializer_list<const QQuickItem *>{control, control->parentItem()}) {
            for (const QQuickItem *child : at->childItems()) {
                if (child->objectName() == u"focusRing")
                    return child->isVisible();
            }
        }
        return false;
    };
    QList<QQuickItem *> walked;
    // The walk ends when focus returns to an item already visited or when nothing has focus; a
    // cycle shorter or longer than the expected number of stops fails the count.
    for (QQuickItem *at = m_window->activeFocusItem(); at && !walked.contains(at); at = m_window->activeFocusItem()) {
        QVERIFY2(ringShown(at), qPrintable(focused()));
        walked.append(at);
        press(Qt::Key_Tab);
    }
    QCOMPARE(walked.size(), stops);
    // Tab after the last stop must come back to the first stop, not to a later one.
    QCOMPARE(m_window->activeFocusItem(), walked.first());
    for (qsizetype i = 1; i < walked.size(); ++i) {
        const QPointF before = walked.at(i - 1)->mapToScene(walked.at(i - 1)->boundingRect().center());
        const QPointF after = walked.at(i)->mapToScene(walked.at(i)->boundingRect().center());
        // Centres less than 6 pixels apart vertically count as one row, where x must increase;
        // otherwise y must increase. For example, centres at y 100 and 104 are on one row.
        const bool sameRow = std::abs(after.y() - before.y()) < 6;
        QVERIFY2(sameRow ? after.x() > before.x() : after.y() > before.y(), qPrintable(QString::number(i)));
    }
    // From the first stop, Shift+Tab must go to the last stop and then step back through every
    // stop to the first.
    for (qsizetype i = walked.size() - 1; i >= 0; --i) {
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(m_window->activeFocusItem(), walked.at(i));
    }
}

// Return and Escape on each pane, with the control focused on opening: Return runs the pane's
// default (the focused provider on the chooser, Sign In only when it is on), Escape cancels.
void tst_AddAccountSheetView::keys_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("chooser Return") << u"chooser"_qs << int(Qt::Key_Return) << u"chose gmail"_qs;
    QTest::newRow("chooser Enter") << u"chooser"_qs << int(Qt::Key_Enter) << u"chose gmail"_qs;
    QTest::newRow("chooser Escape") << u"chooser"_qs << int(Qt::Key_Escape) << u"dismissed"_qs;
    QTest::newRow("empty form Return") << u"imap-form"_qs << int(Qt::Key_Return) << u"nothing"_qs;
    QTest::newRow("filled form Enter") << u"imap-filled"_qs << int(Qt::Key_Enter) << u"added"_qs;
    QTest::newRow("form Escape") << u"gmail-form"_qs << int(Qt::Key_Escape) << u"dismissed"_qs;
    QTest::newRow("sign-in Return") << u"sign-in"_qs << int(Qt::Key_Return) << u"signing in"_qs;
    QTest::newRow("sign-in Space") << u"sign-in"_qs << int(Qt::Key_Space) << u"signing in"_qs;
    QTest::newRow("sign-in Escape") << u"sign-in"_qs << int(Qt::Key_Escape) << u"dismissed"_qs;
    QTest::newRow("done Return") << u"done-with-warning"_qs << int(Qt::Key_Return) << u"dismissed"_qs;
    QTest::newRow("done Escape") << u"done-with-warning"_qs << int(Qt::Key_Escape) << u"dismissed"_qs;
}

void tst_AddAccountSheetView::keys()
{
    QFETCH(QString, state);
    QFETCH(int, key);
    QFETCH(QString, outcome);
    stage(state);
    showForKeys();
    // The provider and the number of adds are recorded before the key press, so only changes
    // caused by the key are reported.
    const QString provider = m_controller->property("provider").toString();
    const qsizetype adds = m_fakes->passwordAdds.size();
    QSignalSpy dismissed(m_controller.get(), &AddAccountController::dismissRequested);
    press(key);
    QStringList seen;
    if (!dismissed.isEmpty())
        seen << u"dismissed"_qs;
    if (m_controller->property("provider").toString() != provider)
        seen << u"chose "_qs + m_controller->property("provider").toString();
    if (m_fakes->passwordAdds.size() != adds)
        seen << u"added"_qs;
    // None of the staged states used here starts a sign-in, so any recorded sign-in came from the
    // key.
    if (!m_fakes->signIns.isEmpty())
        seen << u"signing in"_qs;
    // Every effect seen is joined in a list, so a key that both dismissed and chose would fail a
    // row that expects only one of them.
    QCOMPARE(seen.isEmpty() ? u"nothing"_qs : seen.join(u", "), outcome);
}

// A full application is needed here, unlike the GUI-less end-to-end test, because the sheet is
// shown in real windows.
QTEST_MAIN(tst_AddAccountSheetView)
#include "tst_AddAccountSheetView.moc"
