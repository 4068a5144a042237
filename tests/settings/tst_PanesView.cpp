/*
 * Drives the settings panes offscreen through SettingsViewFixture as a user would. Each test opens
 * a pane by name, moves focus with tabTo and press, clicks items found by object name and picks
 * from menus through ViewDriver, then checks what the fixture's store recorded. A fresh fixture is
 * built in init and destroyed in cleanup, and any QML warning gathered by m_warnings then fails
 * the test. The picture tests grab each pane in light and dark and compare sampled pixels with the
 * palette and the accent. They then scroll to the pane's foot for a second picture and require
 * that no visible text is truncated.
 */
#include "Account.h"
#include "AIProvider.h"
#include "AppSettings.h"
#include "Palette.h"
#include "QmlWarnings.h"
#include "SettingsViewFixture.h"
#include "Signature.h"
#include "ViewDriver.h"
#include "ViewGrab.h"

#include <QtTest>


// The Appearance, Sidebar, Reading, Composing and Signatures panes driven offscreen as a user would,
// from the keyboard and the pointer, with what the store saw; and their pictures in light and dark.
// The visible texts under `item` that are cut short, by their words.
static QStringList truncatedTexts(QQuickItem *item)
{
    // Walks the item tree depth first. A hidden item cuts off its whole subtree, so a text under a
    // hidden parent is never reported even if it claims to be truncated.
    QStringList cut;
    if (!item->isVisible())
        return cut;
    // Any item whose "truncated" property is true counts and is reported by its "text"; items
    // without that property read as false.
    if (item->property("truncated").toBool())
        cut.append(item->property("text").toString());
    // Each child's findings are appended in child order, so the failure message lists the cut
    // texts in tree order.
    for (QQuickItem *child : item->childItems())
        cut += truncatedTexts(child);
    return cut;
}

class tst_PanesView : public QObject {
    Q_OBJECT

    QmlWarnings m_warnings;
    // Rebuilt in init for each test function and data row, so no pane state or store change
    // carries over. It is reset in cleanup before the warnings are checked, so warnings raised
    // while the view is torn down count too.
    std::unique_ptr<SettingsViewFixture> m_view;

    // Valid only between init and cleanup, while m_view holds a fixture.
    SettingsViewFixture &view() { return *m_view; }

private slots:
    void init() { m_view = std::make_unique<SettingsViewFixture>(); }
    void cleanup()
    {
        m_view.reset();
        QVERIFY_NO_QML_WARNINGS();
    }

    // Every control of a pane takes the focus in reading order with the focus ring showing.
    void focusWalk_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QStringList>("stops");
        // The AI provider chosen first; none leaves the default.
        QTest::addColumn<std::optional<AIProvider>>("provider");
        // An empty optional leaves the provider as the fixture stored it.
        const std::optional<AIProvider> none;
        QTest::newRow("Appearance") << u"Appearance"_qs
                                    << QStringList{u"appearance"_qs, u"swatch0"_qs, u"swatch1"_qs} << none;
        QTest::newRow("Appearance layouts") << u"Appearance"_qs
                                            << QStringList{u"picker:Font"_qs, u"layout:columns"_qs, u"layout:wide"_qs,
                                                           u"layout:compact"_qs, u"layout:focus"_qs,
                                                           u"switch:Compact mode"_qs} << none;
        QTest::newRow("Sidebar") << u"Sidebar"_qs
                                 << QStringList{u"switch:Show the app rail"_qs, u"switch:Waiting on Others"_qs} << none;
        QTest::newRow("Reading") << u"Reading"_qs
                                 << QStringList{u"picker:Mark messages as read"_qs, u"switch:Ask about new senders"_qs,
                                                u"switch:Snoozed mail stays in the inbox"_qs,
                                                u"picker:Translate into"_qs, u"switch:Translate automatically"_qs,
                                                u"stepper:Later Today is in"_qs} << none;
        QTest::newRow("Composing") << u"Composing"_qs
                                   << QStringList{u"picker:Undo Send"_qs, u"switch:Send & Archive"_qs,
                                                  u"picker:Answers"_qs, u"switch:Return sends"_qs,
                                                  u"stepper:Size for new mail"_qs} << none;
        QTest::newRow("Signatures") << u"Signatures"_qs << QStringList{u"addSignature"_qs} << none;
        // With no provider stored, the focus goes from the provider picker straight to the writing
        // and summary controls.
        QTest::newRow("AI, the on-device model missing here: nothing to test")
            << u"AI"_qs << QStringList{u"picker:Use"_qs, u"switch:Write in my style"_qs,
                                       u"field:Writing instructions"_qs, u"picker:Kind of summary"_qs,
                                       u"field:Summary instructions"_qs} << none;
        // With OpenAI stored, the key field, the key link, the model field and the test button
        // come right after the picker, and the walk ends at the test button.
        QTest::newRow("AI, OpenAI with its key")
            << u"AI"_qs
            << QStringList{u"picker:Use"_qs, u"field:API key"_qs, u"keyLink"_qs, u"field:Model"_qs, u"testButton"_qs}
            << std::optional(AIProvider::openAI);
        QTest::newRow("Smart Inbox") << u"Smart Inbox"_qs
                                     << QStringList{u"check:Primary"_qs, u"check:Updates"_qs, u"check:Promotions"_qs,
                                                    u"check:Social"_qs} << none;
        QTest::newRow("Notifications")
            << u"Notifications"_qs
            << QStringList{u"switch:Tell me about new mail"_qs, u"switch:Only Primary (and codes)"_qs,
                           u"switch:Sound"_qs, u"switch:Show sign-in codes in the notch"_qs,
                           u"picker:Show the notch on"_qs, u"tryIt"_qs, u"switch:Copy codes as they arrive"_qs} << none;
        QTest::newRow("Shortcuts") << u"Shortcuts"_qs << QStringList{u"picker:Single-key shortcuts"_qs} << none;
        // The screen-sharing switch is not among the stops because it is disabled and takes no
        // focus.
        QTest::newRow("Privacy, the screen-sharing switch skipped")
            << u"Privacy"_qs
            << QStringList{u"picker:Pictures in mail"_qs, u"switch:Show sender pictures"_qs, u"useContactPhotos"_qs,
                           u"clearSavedPictures"_qs, u"showDataFolder"_qs} << none;
    }
    void focusWalk()
    {
        QFETCH(QString, pane);
        QFETCH(QStringList, stops);
        QFETCH(std::optional<AIProvider>, provider);
        // The provider is stored before the pane opens, so the pane is built with it.
        if (provider)
            view().store().changeSettings([&](AppSettings &s) { s.aiProvider = *provider; });
        QVERIFY(view().open(pane));
        // tabTo reaches the first stop however many presses that takes. From there, each single
        // Tab must land on the next listed stop with the focus ring visible.
        QVERIFY(view().tabTo(stops.constFirst()));
        QStringList order{view().focused()};
        for (qsizetype i = 1; i < stops.size(); ++i) {
            view().press(Qt::Key_Tab);
            QVERIFY(view().ringShown());
            order.append(view().focused());
        }
        // The whole order is compared at once, so a failure shows the full sequence reached rather
        // than only the first stop that was wrong.
        QCOMPARE(order, stops);
    }

    void appearance()
    {
        // Violet is stored so that swatch1 starts ringed; its first child, the ring, must be
        // visible.
        view().store().changeSettings([](AppSettings &s) { s.accentHex = 0x8B5CF6; });
        QVERIFY(view().open(u"Appearance"_qs));
        QVERIFY(view().item(u"swatch1")->childItems().constFirst()->isVisible());
        // A click on the first swatch stores its colour and leaves customColours off.
        QVERIFY(view().click(u"swatch0"));
        QCOMPARE(view().store().settings().accentHex, 0x007AFFu);
        QVERIFY(!view().store().settings().customColours);
        // The appearance from the keyboard: Right moves to Dark.
        QVERIFY(view().tabTo(u"appearance"));
        view().press(Qt::Key_Right);
        QCOMPARE(view().store().settings().appearance, AppearanceMode::dark);
        // Space toggles the focused Compact mode switch on.
        QVERIFY(view().tabTo(u"switch:Compact mode"));
        view().press(Qt::Key_Space);
        QVERIFY(view().store().settings().compactMode);
        // Picking the wide layout turns compact mode off in the store. The switch follows once the
        // view updates, so QTRY waits for it.
        QVERIFY(view().click(u"layout:wide"));
        QCOMPARE(view().store().settings().layout, MailLayout::wide);
        QTRY_VERIFY(!view().item(u"switch:Compact mode")->property("checked").toBool());
        QVERIFY(view().tabTo(u"layout:compact"));
        // Return activates the focused compact layout, which stores it and turns the switch back
        // on.
        view().press(Qt::Key_Return);
        QCOMPARE(view().store().settings().layout, MailLayout::compact);
        QTRY_VERIFY(view().item(u"switch:Compact mode")->property("checked").toBool());
    }

    // With the rail on, the accounts drop-down takes no focus and opens to no click.
    void sidebarAccountsFollowTheRail()
    {
        // With the rail on, a click on the disabled accounts picker must open no menu.
        view().store().changeSettings([](AppSettings &s) { s.showRail = true; });
        QVERIFY(view().open(u"Sidebar"_qs));
        QVERIFY(view().click(u"picker:Show accounts"));
        QVERIFY(!ViewDriver::menuShown());
        // Turning the rail off enables the picker once the view updates. Its menu then opens, and
        // the choice made there reaches the store.
        QVERIFY(view().click(u"switch:Show the app rail"));
        QVERIFY(!view().store().settings().showRail);
        QTRY_VERIFY(view().item(u"picker:Show accounts")->isEnabled());
        QVERIFY(view().click(u"picker:Show accounts"));
        QTRY_VERIFY(ViewDriver::menuShown());
        QVERIFY(ViewDriver::choose(u"Under All Inboxes"));
        QTRY_COMPARE(view().store().settings().sidebarAccounts, SidebarAccountsStyle::underAllInboxes);
        // Space on a smart-box switch hides that box, so Travel ends up as the only hidden box.
        QVERIFY(view().tabTo(u"switch:Travel"));
        view().press(Qt::Key_Space);
        QCOMPARE(view().store().settings().hiddenSmartBoxes, QList{SmartBox::travel});
    }

    void readingAndComposing()
    {
        // One blocked sender makes the unblock button exist, and 15 seconds of Undo Send gives the
        // Composing picker a known title to read.
        view().store().changeSettings([](AppSettings &s) {
            s.blockedSenders = {u"@spam.test"_qs};
            s.undoSendSeconds = 15;
        });
        QVERIFY(view().open(u"Reading"_qs));
        QVERIFY(view().tabTo(u"stepper:This Evening"));
        // Up steps This Evening once, and the store must then hold 20.
        view().press(Qt::Key_Up);
        QCOMPARE(view().store().settings().eveningHour, 20);
        // Below the fold: Tab scrolls the button into sight.
        QVERIFY(view().tabTo(u"unblock"));
        QVERIFY(view().ringShown());
        // Space on unblock empties the list; the store may change after the key press, so QTRY
        // waits for it.
        view().press(Qt::Key_Space);
        QTRY_VERIFY(view().store().settings().blockedSenders.isEmpty());
        // Switches panes through the pane's sidebar item. The Undo Send picker is awaited before
        // it is read.
        QVERIFY(view().click(u"pane-Composing"));
        QTRY_VERIFY(view().item(u"picker:Undo Send"));
        QCOMPARE(view().item(u"picker:Undo Send")->findChild<QQuickItem *>(u"pickerTitle"_qs)->property("text").toString(),
                 u"15 s"_qs);
        QVERIFY(view().tabTo(u"picker:Undo Send"));
        view().press(Qt::Key_Space);
        QTRY_VERIFY(ViewDriver::menuShown());
        // The menu lists Off and 5, 10, 20 and 30 seconds. The stored 15 s shows as the picker's
        // title even though it is not one of the entries.
        QCOMPARE(ViewDriver::menuTitles(), (QStringList{u"Off"_qs, u"5 s"_qs, u"10 s"_qs, u"20 s"_qs, u"30 s"_qs}));
        QVERIFY(ViewDriver::choose(u"Off"));
        QTRY_COMPARE(view().store().settings().undoSendSeconds, 0);
    }

    // Add, rename by typing (the row follows at once), switch HTML, use everywhere, delete.
    void signatures()
    {
        QVERIFY(view().open(u"Signatures"_qs));
        QVERIFY(view().click(u"addSignature"));
        QVERIFY(view().click(u"addSignature"));
        // Counted after both adds, so the delete below must leave one fewer.
        const qsizetype count = view().store().signatures().size();
        QVERIFY(count >= 2);
        QVERIFY(view().tabTo(u"signatureName"));
        // Ctrl+A selects the current name so that typing replaces it. The name reaches the store
        // as typed, and a row named signature:Work then appears.
        view().press(Qt::Key_A, Qt::ControlModifier);
        view().type(u"Work"_qs);
        QCOMPARE(view().store().signatures().constLast().name, u"Work"_qs);
        QTRY_VERIFY(view().item(u"signature:Work"));
        // One Tab from the name field lands on the HTML switch.
        view().press(Qt::Key_Tab);
        QCOMPARE(view().focused(), u"signatureHTML"_qs);
        view().press(Qt::Key_Space);
        QVERIFY(view().store().signatures().constLast().isHTML);
        QVERIFY(view().click(u"useForEveryAccount"));
        for (const Account &account : view().store().accounts())
            QCOMPARE(account.signatureID, view().store().signatures().constLast().id);
        // After the delete nothing is selected, so the editor's name field hides.
        QVERIFY(view().click(u"deleteSignature"));
        QCOMPARE(view().store().signatures().size(), count - 1);
        QTRY_VERIFY(!view().item(u"signatureName")->isVisible());
    }

    // The AI pane from the keyboard: a key typed is stored after its pause and the service's list
    // fills the model menu; a model chosen there, the test's answer, text stored as typed, and a
    // provider chosen in the picker.
    void aiPane()
    {
        // OpenAI is stored before the pane opens, so the key field shows. The model menu stays
        // hidden until a key is stored and the service's models arrive.
        view().store().changeSettings([](AppSettings &s) { s.aiProvider = AIProvider::openAI; });
        QVERIFY(view().open(u"AI"_qs));
        QVERIFY(!view().item(u"modelMenu")->isVisible());
        QVERIFY(view().tabTo(u"field:API key"));
        view().type(u"sk-view-Jt52"_qs);
        // QTRY polls the fixture's aiKeys until the typed key arrives there.
        QTRY_COMPARE(view().aiKeys.value(AIProvider::openAI), u"sk-view-Jt52"_qs);
        QTRY_VERIFY(view().item(u"modelMenu")->isVisible());
        QVERIFY(view().tabTo(u"modelMenu"));
        view().press(Qt::Key_Space);
        QTRY_VERIFY(ViewDriver::menuShown());
        // The menu must list exactly the fixture's aiModels, in the same order.
        QCOMPARE(ViewDriver::menuTitles(), view().aiModels);
        QVERIFY(ViewDriver::choose(u"gpt-5"));
        QTRY_COMPARE(view().store().settings().openAIModel, u"gpt-5"_qs);
        QVERIFY(view().tabTo(u"keyLink"));
        view().press(Qt::Key_Space);
        // Space on the key link opens exactly one URL, which the fixture records in openedURLs.
        QCOMPARE(view().openedURLs.size(), 1);
        QVERIFY(view().tabTo(u"testButton"));
        view().press(Qt::Key_Space);
        // The test button's answer shows in testResult once the fixture replies.
        QTRY_COMPARE(view().item(u"testResult")->property("text").toString(), u"Hello there!"_qs);
        QVERIFY(view().tabTo(u"field:Writing instructions"));
        view().type(u" Be brief "_qs);
        // The leading and trailing spaces are kept, so the instructions are stored untrimmed.
        QCOMPARE(view().store().settings().writingInstructions, u" Be brief "_qs);
        view().press(Qt::Key_Tab);
        QCOMPARE(view().focused(), u"picker:Kind of summary"_qs);

        // Choosing "Don't use AI" stores off; the test button then hides, and the key field hides
        // with it.
        QVERIFY(view().tabTo(u"picker:Use"));
        view().press(Qt::Key_Space);
        QTRY_VERIFY(ViewDriver::menuShown());
        QVERIFY(ViewDriver::choose(u"Don't use AI"));
        QTRY_COMPARE(view().store().settings().aiProvider, AIProvider::off);
        QTRY_VERIFY(!view().item(u"testButton")->isVisible());
        QVERIFY(!view().item(u"field:API key")->isVisible());
    }

    // Count as unread from the keyboard; "Try It" shows the sample's code in the notch while the notch
    // is switched off.
    void smartInboxAndNotifications()
    {
        QVERIFY(view().open(u"Smart Inbox"_qs));
        // Updates starts unchecked, and Space adds it after the stored Primary.
        QVERIFY(view().tabTo(u"check:Updates"));
        view().press(Qt::Key_Space);
        QCOMPARE(view().store().settings().countUnreadIn, (QList{InboxCategory::primary, InboxCategory::updates}));
        QTRY_VERIFY(view().item(u"check:Updates")->property("checked").toBool());
        // Backtab moves back to Primary, and Space removes it, leaving Updates alone.
        view().press(Qt::Key_Backtab);
        view().press(Qt::Key_Space);
        QCOMPARE(view().store().settings().countUnreadIn, QList{InboxCategory::updates});

        QVERIFY(view().click(u"pane-Notifications"));
        QTRY_VERIFY(view().item(u"tryIt"));
        // The notch is switched off first. Try It must still reach the notch and raise no toast.
        QVERIFY(view().tabTo(u"switch:Show sign-in codes in the notch"));
        view().press(Qt::Key_Space);
        QVERIFY(!view().store().settings().notchEnabled);
        QVERIFY(view().tabTo(u"tryIt"));
        view().press(Qt::Key_Space);
        QVERIFY(view().store().arrivals().notch().lastShown());
        QVERIFY(!view().store().toast());
    }

    // Forget Them goes with the list; the Contacts answer shows under its button; screen sharing
    // stays off and takes no focus.
    void privacy()
    {
        // One remembered sender, so the count reads 1 and Forget Them shows.
        view().store().changeSettings([](AppSettings &s) { s.rememberImageSenders = {u"a@news.test"_qs}; });
        QVERIFY(view().open(u"Privacy"_qs));
        QCOMPARE(view().item(u"rememberedSenders")->property("text").toString(), u"1"_qs);
        QVERIFY(view().tabTo(u"forgetSenders"));
        view().press(Qt::Key_Space);
        // The list is emptied at once. The button hides and the count reads 0 once the view
        // updates.
        QVERIFY(view().store().settings().rememberImageSenders.isEmpty());
        QTRY_VERIFY(!view().item(u"forgetSenders")->isVisible());
        QCOMPARE(view().item(u"rememberedSenders")->property("text").toString(), u"0"_qs);
        QVERIFY(view().tabTo(u"useContactPhotos"));
        view().press(Qt::Key_Space);
        // The Contacts answer appears in contactStatus under the button after the press.
        QTRY_VERIFY(view().item(u"contactStatus")->isVisible());
        QCOMPARE(view().item(u"contactStatus")->property("text").toString(),
                 u"Contacts aren't available on this computer."_qs);
        // Only read, never pressed: the switch is disabled and unchecked.
        const QQuickItem *screenSharing = view().item(u"switch:Hide from screen shares and recordings");
        QVERIFY(!screenSharing->isEnabled());
        QVERIFY(!screenSharing->property("checked").toBool());
    }

    // The AI pane as each kind of provider shows it; the on-device model's sentence in orange.
    void aiPictures_data()
    {
        // The provider is held as an int in the column and cast back to AIProvider in the test.
        QTest::addColumn<int>("provider");
        QTest::addColumn<bool>("dark");
        for (const AIProvider provider : {AIProvider::apple, AIProvider::openAI, AIProvider::claudeCode,
                                          AIProvider::ollama, AIProvider::off}) {
            for (const bool dark : {false, true}) {
                // Row names join the provider's raw value with " light" or " dark".
                QTest::newRow(qPrintable(rawValue(provider) + (dark ? u" dark"_qs : u" light"_qs)))
                    << int(provider) << dark;
            }
        }
    }
    void aiPictures()
    {
        QFETCH(int, provider);
        QFETCH(bool, dark);
        view().store().changeSettings([&](AppSettings &s) { s.aiProvider = AIProvider(provider); });
        QVERIFY(view().open(u"AI"_qs, dark));
        // The picture is named after the provider's raw value and the theme.
        const QImage picture = view().picture(u"ai-"_qs + rawValue(AIProvider(provider)), dark);
        if (AIProvider(provider) == AIProvider::claudeCode)
            QCOMPARE(view().item(u"agentPath")->property("text").toString(), u"/usr/local/bin/claude"_qs);
        const QQuickItem *note = view().item(u"orangeNote");
        // The orange note shows only for the apple provider; for every other provider the test
        // ends here.
        QCOMPARE(note->isVisible(), AIProvider(provider) == AIProvider::apple);
        if (!note->isVisible())
            return;
        // The note's rect in scene coordinates, widened to whole pixels, is used as pixel
        // coordinates in the grabbed picture.
        const QRect area = note->mapRectToScene(QRectF(0, 0, note->width(), note->height())).toAlignedRect();
        bool orange = false;
        // Scans row by row and stops at the first pixel within 24 of the theme's orange, so a
        // single matching pixel is enough.
        for (int y = area.top(); y <= area.bottom() && !orange; ++y) {
            for (int x = area.left(); x <= area.right() && !orange; ++x)
                orange = ViewGrab::near(picture.pixelColor(x, y), dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xFF, 0x95, 0x00), 24);
        }
        QVERIFY(orange);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<bool>("dark");
        for (const QString &pane : {u"Appearance"_qs, u"Sidebar"_qs, u"Reading"_qs, u"Composing"_qs, u"Signatures"_qs,
                                    u"Smart Inbox"_qs, u"Notifications"_qs, u"Shortcuts"_qs, u"Privacy"_qs}) {
            QTest::newRow(qPrintable(pane + u" light"_qs)) << pane << false;
            QTest::newRow(qPrintable(pane + u" dark"_qs)) << pane << true;
        }
    }
    void pictures()
    {
        QFETCH(QString, pane);
        QFETCH(bool, dark);
        // A violet accent for every picture, so swatch1 is ringed and the swatch colour sampled
        // below is violet.
        view().store().changeSettings([](AppSettings &s) { s.accentHex = 0x8B5CF6; });
        QVERIFY(view().open(pane, dark));
        if (pane == u"Signatures") {
            // Pictured with its editor open and the delete button faded in.
            QVERIFY(view().click(u"addSignature"));
            // Waits until the delete button's opacity reaches 1 so the picture shows it fully
            // faded in.
            QTRY_COMPARE(view().item(u"deleteSignature")->opacity(), 1.0);
        }
        const QImage picture = view().picture(pane.toLower(), dark);
        const Palette &palette = dark ? Palette::dark() : Palette::light();
        // The group box fill, taken from the picture by fillOf, must be near the palette's card
        // colour in both themes.
        QVERIFY(ViewGrab::near(view().fillOf(picture, u"groupBox", 6), palette.card));
        if (pane == u"Appearance") {
            // The ringed swatch: white ring over the violet.
            const QQuickItem *swatch = view().item(u"swatch1");
            // The point (9, 9) inside swatch1 is taken as its centre and must be violet. Six
            // points above it, within a tolerance of 40, lies the white ring.
            const QPoint centre = swatch->mapToScene(QPointF(9, 9)).toPoint();
            QVERIFY(ViewGrab::near(picture.pixelColor(centre), QColor(139, 92, 246)));
            QVERIFY(ViewGrab::near(picture.pixelColor(centre + QPoint(0, -6)), Qt::white, 40));
            // The chosen layout's ring in the accent, 4 points outside its miniature; none round the others.
            const auto beside = [&](QStringView layout) {
                // Samples 2 points to the left of each layout item, 30 points down. Beside the
                // chosen columns layout this is accent blue; beside wide it is the card colour.
                return picture.pixelColor(view().item(layout)->mapToScene(QPointF(-2, 30)).toPoint());
            };
            QVERIFY(ViewGrab::near(beside(u"layout:columns"), QColor(0, 122, 255)));
            QVERIFY(ViewGrab::near(beside(u"layout:wide"), palette.card));
            // A caption is read whole, on as many lines as it takes.
            const auto *caption = view().item(u"layout:wide")->findChild<QQuickItem *>(u"layoutCaption"_qs);
            QVERIFY(caption);
            // More than two lines and not truncated: the wide layout's caption wraps instead of
            // being cut short.
            QVERIFY(caption->property("lineCount").toInt() > 2);
            QVERIFY(!caption->property("truncated").toBool());
        }
        if (pane == u"Privacy") {
            // The disabled screen-sharing switch: its track at half strength, off.
            const QQuickItem *toggle = view().item(u"switch:Hide from screen shares and recordings");
            // Sampled 5 points in from the switch's right edge at half its height, where its track
            // lies.
            const QPoint track = toggle->mapToScene(QPointF(toggle->width() - 5, toggle->height() / 2)).toPoint();
            // The card blended towards white by 0.16 in dark, or towards black by 0.12 in light,
            // then halved for the disabled state. That gives 0.08 in dark and 0.06 in light,
            // compared within 2, and the failure message shows both colours.
            const QColor expected = dark ? blended(palette.card, Qt::white, 0.16 * 0.5)
                                         : blended(palette.card, Qt::black, 0.12 * 0.5);
            QVERIFY2(ViewGrab::near(picture.pixelColor(track), expected, 2),
                     qPrintable(picture.pixelColor(track).name() + u" for "_qs + expected.name()));
        }
        // The pane's foot, scrolled into sight, kept beside the top for the eye.
        QQuickItem *content = view().item(u"paneContent");
        // Scrolls to contentHeight minus the view's height, floored at 0 so a pane shorter than
        // its view stays at the top.
        content->setProperty("contentY", std::max(0.0, content->property("contentHeight").toDouble() - content->height()));
        view().picture(pane.toLower() + u"-end"_qs, dark);
        // Every text of the pane is read whole: none ends in "…" or loses lines.
        const QStringList cut = truncatedTexts(content);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u" | "_qs)));
        if (pane == u"Sidebar") {
            // Each workspace line names its accounts after its name.
            for (const Workspace &workspace : view().store().workspaces()) {
                // Each workspace must have an item named "workspace:" plus its id, with a visible
                // workspaceAccounts child of nonzero width.
                const QQuickItem *line = view().item(u"workspace:"_qs + workspace.id);
                QVERIFY(line);
                const QQuickItem *names = line->findChild<QQuickItem *>(u"workspaceAccounts"_qs);
                QVERIFY(names && names->isVisible() && names->width() > 0);
                QStringList expected;
                // The expected names follow the accountIDs order and skip ids the store has no
                // account for; at least one name must remain for every workspace shown.
                for (const QString &id : workspace.accountIDs)
                    if (const Account *account = view().store().account(id))
                        expected.append(account->name);
                QVERIFY(!expected.isEmpty());
                QCOMPARE(names->property("text").toString(), expected.join(u", "_qs));
            }
        }
    }
};

// Generates main for this test object; the moc include after it supplies the meta-object code for
// the Q_OBJECT class.
QTEST_MAIN(tst_PanesView)
#include "tst_PanesView.moc"
