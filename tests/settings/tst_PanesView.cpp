#include "Account.h"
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
class tst_PanesView : public QObject {
    Q_OBJECT

    QmlWarnings m_warnings;
    std::unique_ptr<SettingsViewFixture> m_view;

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
        QTest::newRow("Appearance") << u"Appearance"_qs
                                    << QStringList{u"appearance"_qs, u"swatch0"_qs, u"swatch1"_qs};
        QTest::newRow("Appearance layouts") << u"Appearance"_qs
                                            << QStringList{u"picker:Font"_qs, u"layout:columns"_qs, u"layout:wide"_qs,
                                                           u"layout:compact"_qs, u"layout:focus"_qs,
                                                           u"switch:Compact mode"_qs};
        QTest::newRow("Sidebar") << u"Sidebar"_qs
                                 << QStringList{u"switch:Show the app rail"_qs, u"switch:Waiting on Others"_qs};
        QTest::newRow("Reading") << u"Reading"_qs
                                 << QStringList{u"picker:Mark messages as read"_qs, u"switch:Ask about new senders"_qs,
                                                u"switch:Snoozed mail stays in the inbox"_qs,
                                                u"picker:Translate into"_qs, u"switch:Translate automatically"_qs,
                                                u"stepper:Later Today is in"_qs};
        QTest::newRow("Composing") << u"Composing"_qs
                                   << QStringList{u"picker:Undo Send"_qs, u"switch:Send & Archive"_qs,
                                                  u"picker:Answers"_qs, u"switch:Return sends"_qs,
                                                  u"stepper:Size for new mail"_qs};
        QTest::newRow("Signatures") << u"Signatures"_qs << QStringList{u"addSignature"_qs};
    }
    void focusWalk()
    {
        QFETCH(QString, pane);
        QFETCH(QStringList, stops);
        QVERIFY(view().open(pane));
        QVERIFY(view().tabTo(stops.constFirst()));
        QStringList order{view().focused()};
        for (qsizetype i = 1; i < stops.size(); ++i) {
            view().press(Qt::Key_Tab);
            QVERIFY(view().ringShown());
            order.append(view().focused());
        }
        QCOMPARE(order, stops);
    }

    void appearance()
    {
        view().store().changeSettings([](AppSettings &s) { s.accentHex = 0x8B5CF6; });
        QVERIFY(view().open(u"Appearance"_qs));
        QVERIFY(view().item(u"swatch1")->childItems().constFirst()->isVisible());
        QVERIFY(view().click(u"swatch0"));
        QCOMPARE(view().store().settings().accentHex, 0x007AFFu);
        QVERIFY(!view().store().settings().customColours);
        // The appearance from the keyboard: Right moves to Dark.
        QVERIFY(view().tabTo(u"appearance"));
        view().press(Qt::Key_Right);
        QCOMPARE(view().store().settings().appearance, AppearanceMode::dark);
        QVERIFY(view().tabTo(u"switch:Compact mode"));
        view().press(Qt::Key_Space);
        QVERIFY(view().store().settings().compactMode);
        QVERIFY(view().click(u"layout:wide"));
        QCOMPARE(view().store().settings().layout, MailLayout::wide);
        QTRY_VERIFY(!view().item(u"switch:Compact mode")->property("checked").toBool());
        QVERIFY(view().tabTo(u"layout:compact"));
        view().press(Qt::Key_Return);
        QCOMPARE(view().store().settings().layout, MailLayout::compact);
        QTRY_VERIFY(view().item(u"switch:Compact mode")->property("checked").toBool());
    }

    // With the rail on, the accounts drop-down takes no focus and opens to no click.
    void sidebarAccountsFollowTheRail()
    {
        view().store().changeSettings([](AppSettings &s) { s.showRail = true; });
        QVERIFY(view().open(u"Sidebar"_qs));
        QVERIFY(view().click(u"picker:Show accounts"));
        QVERIFY(!ViewDriver::menuShown());
        QVERIFY(view().click(u"switch:Show the app rail"));
        QVERIFY(!view().store().settings().showRail);
        QTRY_VERIFY(view().item(u"picker:Show accounts")->isEnabled());
        QVERIFY(view().click(u"picker:Show accounts"));
        QTRY_VERIFY(ViewDriver::menuShown());
        QVERIFY(ViewDriver::choose(u"Under All Inboxes"));
        QTRY_COMPARE(view().store().settings().sidebarAccounts, SidebarAccountsStyle::underAllInboxes);
        QVERIFY(view().tabTo(u"switch:Travel"));
        view().press(Qt::Key_Space);
        QCOMPARE(view().store().settings().hiddenSmartBoxes, QList{SmartBox::travel});
    }

    void readingAndComposing()
    {
        view().store().changeSettings([](AppSettings &s) {
            s.blockedSenders = {u"@spam.test"_qs};
            s.undoSendSeconds = 15;
        });
        QVERIFY(view().open(u"Reading"_qs));
        QVERIFY(view().tabTo(u"stepper:This Evening"));
        view().press(Qt::Key_Up);
        QCOMPARE(view().store().settings().eveningHour, 20);
        // Below the fold: Tab scrolls the button into sight.
        QVERIFY(view().tabTo(u"unblock"));
        QVERIFY(view().ringShown());
        view().press(Qt::Key_Space);
        QTRY_VERIFY(view().store().settings().blockedSenders.isEmpty());
        QVERIFY(view().click(u"pane-Composing"));
        QTRY_VERIFY(view().item(u"picker:Undo Send"));
        QCOMPARE(view().item(u"picker:Undo Send")->findChild<QQuickItem *>(u"pickerTitle"_qs)->property("text").toString(),
                 u"15 s"_qs);
        QVERIFY(view().tabTo(u"picker:Undo Send"));
        view().press(Qt::Key_Space);
        QTRY_VERIFY(ViewDriver::menuShown());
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
        const qsizetype count = view().store().signatures().size();
        QVERIFY(count >= 2);
        QVERIFY(view().tabTo(u"signatureName"));
        view().press(Qt::Key_A, Qt::ControlModifier);
        view().type(u"Work"_qs);
        QCOMPARE(view().store().signatures().constLast().name, u"Work"_qs);
        QTRY_VERIFY(view().item(u"signature:Work"));
        view().press(Qt::Key_Tab);
        QCOMPARE(view().focused(), u"signatureHTML"_qs);
        view().press(Qt::Key_Space);
        QVERIFY(view().store().signatures().constLast().isHTML);
        QVERIFY(view().click(u"useForEveryAccount"));
        for (const Account &account : view().store().accounts())
            QCOMPARE(account.signatureID, view().store().signatures().constLast().id);
        QVERIFY(view().click(u"deleteSignature"));
        QCOMPARE(view().store().signatures().size(), count - 1);
        QTRY_VERIFY(!view().item(u"signatureName")->isVisible());
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<bool>("dark");
        for (const QString &pane : {u"Appearance"_qs, u"Sidebar"_qs, u"Reading"_qs, u"Composing"_qs, u"Signatures"_qs}) {
            QTest::newRow(qPrintable(pane + u" light"_qs)) << pane << false;
            QTest::newRow(qPrintable(pane + u" dark"_qs)) << pane << true;
        }
    }
    void pictures()
    {
        QFETCH(QString, pane);
        QFETCH(bool, dark);
        view().store().changeSettings([](AppSettings &s) { s.accentHex = 0x8B5CF6; });
        QVERIFY(view().open(pane, dark));
        if (pane == u"Signatures") {
            // Pictured with its editor open and the delete button faded in.
            QVERIFY(view().click(u"addSignature"));
            QTRY_COMPARE(view().item(u"deleteSignature")->opacity(), 1.0);
        }
        const QImage picture = view().picture(pane.toLower(), dark);
        const Palette &palette = dark ? Palette::dark() : Palette::light();
        QVERIFY(ViewGrab::near(view().fillOf(picture, u"groupBox", 6), palette.card));
        if (pane == u"Appearance") {
            // The ringed swatch: white ring over the violet.
            const QQuickItem *swatch = view().item(u"swatch1");
            const QPoint centre = swatch->mapToScene(QPointF(9, 9)).toPoint();
            QVERIFY(ViewGrab::near(picture.pixelColor(centre), QColor(139, 92, 246)));
            QVERIFY(ViewGrab::near(picture.pixelColor(centre + QPoint(0, -6)), Qt::white, 40));
            // The chosen layout's ring in the accent, 4 points outside its miniature; none round the others.
            const auto beside = [&](QStringView layout) {
                return picture.pixelColor(view().item(layout)->mapToScene(QPointF(-2, 30)).toPoint());
            };
            QVERIFY(ViewGrab::near(beside(u"layout:columns"), QColor(0, 122, 255)));
            QVERIFY(ViewGrab::near(beside(u"layout:wide"), palette.card));
            // A caption longer than two lines is cut at the end of the second.
            const auto *caption = view().item(u"layout:wide")->findChild<QQuickItem *>(u"layoutCaption"_qs);
            QVERIFY(caption);
            QCOMPARE(caption->property("lineCount").toInt(), 2);
            QVERIFY(caption->property("truncated").toBool());
        }
        // The pane's foot, scrolled into sight, kept beside the top for the eye.
        QQuickItem *content = view().item(u"paneContent");
        content->setProperty("contentY", std::max(0.0, content->property("contentHeight").toDouble() - content->height()));
        view().picture(pane.toLower() + u"-end"_qs, dark);
    }
};

QTEST_MAIN(tst_PanesView)
#include "tst_PanesView.moc"
