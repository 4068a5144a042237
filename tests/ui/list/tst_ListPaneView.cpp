#include "Dropdown.h"
#include "KitFonts.h"
#include "ListCard.h"
#include "ListFixture.h"
#include "Looks.h"
#include "NetworkCanary.h"
#include "NoPictureFetcher.h"
#include "Palette.h"
#include "ScheduledList.h"
#include "SenderPhotos.h"
#include "SenderPictures.h"
#include "SmartTabs.h"
#include "VIPStrip.h"
#include "ViewDriver.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_ListPlugin)

// The list pane driven as a user would, offscreen over a real store: clicks, ranges and keys reach the
// store, a sync pass keeps the rows, the row's own buttons act on its message, rows stay inside the
// card's corners, counts change in place, and mail text is never read as markup.
class tst_ListPaneView : public QObject {
    Q_OBJECT
    std::unique_ptr<ListFixture> m_fixture;
    std::unique_ptr<ListCard> m_card;
    std::unique_ptr<SmartTabs> m_tabs;
    std::unique_ptr<VIPStrip> m_vips;
    std::unique_ptr<ScheduledList> m_scheduled;
    // No network factory: a text read as markup would reach the canary server.
    QQmlEngine m_engine;
    // The rows' sender pictures are looked up here, never on the network.
    QTemporaryDir m_photoRoot;
    SenderPhotos m_photos{m_photoRoot.path(), std::make_shared<TestSupport::NoPictureFetcher>()};
    std::unique_ptr<QQuickWindow> m_window;
    QStringList m_ids;

    MailStore &store() { return m_fixture->store(); }
    QQuickItem *pane() { return ViewDriver::item(*m_window, u"listPane"); }
    QQuickItem *row(int position) { return !m_window || m_ids.size() <= position ? nullptr : ViewDriver::item(*m_window, QString(u"row:"_qs + m_ids[position])); }
    QPoint rowCentre(int position)
    {
        QQuickItem *item = row(position);
        return item ? ViewDriver::centre(*item) : QPoint(-1, -1);
    }
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    bool show(int messages)
    {
        m_ids = m_fixture->fill(messages);
        settle();
        return showPane(QSize(420, 760), false);
    }
    bool showPane(QSize size, bool dark)
    {
        m_window = ViewDriver::show(m_engine, QByteArrayLiteral(R"(
            import QtQuick
            import Wren.Kit
            import Wren.List
            Window {
                id: window
                required property var card
                required property var tabs
                required property var vips
                required property var scheduled
                required property bool dark
                color: (dark ? Kit.dark : Kit.light).frame
                ListPane {
                    anchors.fill: parent
                    anchors.margins: 6
                    pal: window.dark ? Kit.dark : Kit.light
                    card: window.card; tabs: window.tabs; vips: window.vips; scheduled: window.scheduled
                }
            })"),
                                    {{u"card"_qs, QVariant::fromValue(m_card.get())},
                                     {u"tabs"_qs, QVariant::fromValue(m_tabs.get())},
                                     {u"vips"_qs, QVariant::fromValue(m_vips.get())},
                                     {u"scheduled"_qs, QVariant::fromValue(m_scheduled.get())},
                                     {u"dark"_qs, dark}, {u"width"_qs, size.width()}, {u"height"_qs, size.height()}});
        return m_window != nullptr;
    }
    // Row positions of a set of ids, in list order: "023".
    QString positions(const QSet<QString> &ids) const
    {
        QString text;
        for (int i = 0; i < m_ids.size(); ++i) {
            if (ids.contains(m_ids[i]))
                text += QString::number(i);
        }
        return text;
    }

private slots:
    void initTestCase()
    {
        KitFonts::install();
        SenderPictures::setSource(&m_photos);
        m_engine.addImportPath(u"qrc:/"_qs);
        Dropdown::shared().setEngine(&m_engine);
    }

    void init()
    {
        m_fixture = std::make_unique<ListFixture>();
        store().changeSettings([](AppSettings &s) { s.markRead = MarkReadPolicy::never; });
        m_card = std::make_unique<ListCard>(store(), m_fixture->clock());
        m_tabs = std::make_unique<SmartTabs>(store());
        m_vips = std::make_unique<VIPStrip>(store());
        m_scheduled = std::make_unique<ScheduledList>(store());
    }

    void cleanup()
    {
        Dropdown::shared().close(false);
        m_window.reset();
        m_scheduled.reset();
        m_vips.reset();
        m_tabs.reset();
        m_card.reset();
        m_fixture.reset();
    }

    // Gestures in order, each a letter and a row position: "c" click, "s" shift-click, "m" command-click
    // (Control here), "k" a key (d down, u up). The store's selection and focus after them.
    void gestures_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("focus");
        QTest::newRow("click opens") << "c2" << "2" << "2";
        QTest::newRow("shift-click selects the range down") << "c1 s4" << "1234" << "1";
        QTest::newRow("shift-click selects the range up") << "c4 s1" << "1234" << "4";
        QTest::newRow("a second range replaces the first") << "c2 s4 s0" << "012" << "2";
        QTest::newRow("command-click adds and takes out") << "c1 m3 m5 m3" << "15" << "1";
        QTest::newRow("arrow keys move the focus") << "c1 kd kd ku" << "2" << "2";
        QTest::newRow("up from the top stays") << "c0 ku" << "0" << "0";
    }
    void gestures()
    {
        QFETCH(QString, script);
        QFETCH(QString, selected);
        QFETCH(QString, focus);
        QVERIFY(show(6));
        for (const QString &step : script.split(u' ')) {
            const QChar kind = step.front();
            if (kind == u'k') {
                QTest::keyClick(m_window.get(), step.back() == u'd' ? Qt::Key_Down : Qt::Key_Up);
            } else {
                const Qt::KeyboardModifiers held = kind == u's' ? Qt::ShiftModifier
                                                 : kind == u'm' ? Qt::ControlModifier
                                                                : Qt::NoModifier;
                const QPoint at = rowCentre(step.back().digitValue());
                QVERIFY2(at.x() >= 0, qPrintable(step));
                QTest::mouseClick(m_window.get(), Qt::LeftButton, held, at);
            }
            settle();
        }
        QCOMPARE(positions(store().selectedIDs()), selected);
        QCOMPARE(positions(store().focusedID() ? QSet<QString>{*store().focusedID()} : QSet<QString>{}), focus);
        // Every click gives the list the keyboard.
        QVERIFY(m_card->listFocused());
    }

    // A sync pass that adds mail at the top keeps the list where it was scrolled to and the row that
    // has the focus, without a reset.
    void syncKeepsTheRows()
    {
        QVERIFY(show(40));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, rowCentre(2));
        settle();
        auto *list = qobject_cast<QQuickItem *>(ViewDriver::item(*m_window, u"rows"));
        QVERIFY(list);
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(m_window.get(), Qt::Key_Down);
            settle();
        }
        const QString focused = *store().focusedID();
        QCOMPARE(focused, m_ids[10]);
        QSignalSpy resets(m_card->rows(), &QAbstractItemModel::modelReset);
        const double scrolled = list->property("contentY").toDouble();
        QVERIFY(scrolled > 0);
        m_fixture->add(100);
        QTRY_COMPARE(m_card->rows()->rowCount(), 41);
        settle();
        QCOMPARE(resets.count(), 0);
        QCOMPARE(list->property("contentY").toDouble(), scrolled);
        QCOMPARE(store().focusedID(), std::optional<QString>(focused));
        QVERIFY(list->property("activeFocus").toBool());
    }

    // What the list area shows instead of rows.
    void emptyAndScheduled()
    {
        QVERIFY(show(3));
        store().setSelection(MailboxSelection::allTrash());
        settle();
        QQuickItem *empty = ViewDriver::item(*m_window, u"emptyList");
        QVERIFY(empty);
        QTRY_VERIFY(empty->isVisible());
        QCOMPARE(ViewDriver::item(*m_window, u"emptyTitle")->property("text").toString(), u"No mail here"_qs);
        QVERIFY(!ViewDriver::item(*m_window, u"rows")->isVisible());
        // The edit bar still shows under an empty list.
        QVERIFY(ViewDriver::click(*m_window, u"editSwitch"));
        QTRY_VERIFY(ViewDriver::item(*m_window, u"editBar")->isVisible());

        store().setSelection(MailboxSelection::scheduled());
        settle();
        QTRY_VERIFY(ViewDriver::item(*m_window, u"scheduledList")->isVisible());
        QVERIFY(!empty->isVisible());
    }

    // A message cut off after the server may have taken it waits for the user's word: its row's two
    // ways out reach the store, and a plain failure offers only its retry.
    void heldMessageRows()
    {
        QVERIFY(show(1));
        const auto outgoing = [](const QString &id, bool cutOff) {
            OutgoingMessage message;
            message.id = id;
            message.accountID = u"acct-1"_qs;
            message.to = {MailAddress{u"Bo"_qs, u"bo@x.example"_qs}};
            message.subject = id;
            message.sendAt = ListFixture::noon - 60;
            message.deliveryError = u"Cut off"_qs;
            if (cutOff)
                message.submission = OutgoingMessage::Submission::possiblyAccepted;
            return message;
        };
        store().outbox().setOutgoing(
            {outgoing(u"arrived"_qs, true), outgoing(u"again"_qs, true), outgoing(u"refused"_qs, false)});
        store().setSelection(MailboxSelection::scheduled());
        settle();
        QTRY_VERIFY(ViewDriver::item(*m_window, u"scheduledList")->isVisible());
        QTRY_VERIFY(ViewDriver::item(*m_window, u"scheduledArrived:refused"));
        QVERIFY(!ViewDriver::item(*m_window, u"scheduledArrived:refused")->isVisible());
        const auto find = [this](const QString &id) {
            for (const OutgoingMessage &message : store().outgoing())
                if (message.id == id)
                    return message;
            return OutgoingMessage{};
        };

        QVERIFY(ViewDriver::click(*m_window, u"scheduledArrived:arrived"));
        QCOMPARE(find(u"arrived"_qs).submission, std::optional(OutgoingMessage::Submission::accepted));
        QCOMPARE(find(u"arrived"_qs).deliveryError, std::nullopt);
        QTRY_VERIFY(ViewDriver::item(*m_window, u"scheduledSend:again"));
        QCOMPARE(ViewDriver::item(*m_window, u"scheduledSend:again")->property("text").toString(), u"Send Again"_qs);
        QVERIFY(ViewDriver::click(*m_window, u"scheduledSend:again"));
        QCOMPARE(find(u"again"_qs).submission, std::nullopt);
        QCOMPARE(find(u"again"_qs).deliveryError, std::nullopt);
        QCOMPARE(find(u"refused"_qs).deliveryError, std::optional(u"Cut off"_qs));

        store().outbox().setOutgoing({outgoing(u"held"_qs, true), outgoing(u"refused"_qs, false)});
        for (const bool dark : {false, true}) {
            QVERIFY(showPane(QSize(420, 760), dark));
            QTRY_VERIFY(ViewDriver::item(*m_window, u"scheduledArrived:held"));
            const QString path = QStringLiteral(WRENFIELD_BUILD_DIR) + u"/list-scheduled-held-"_qs
                                 + (dark ? u"dark"_qs : u"light"_qs) + u".png"_qs;
            QVERIFY(ViewGrab::settled(*m_window).save(path));
        }
    }

    // The header's buttons and the search field reach the store.
    void headerAndEditBar()
    {
        QVERIFY(show(4));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, rowCentre(0));
        QVERIFY(ViewDriver::click(*m_window, u"editSwitch"));
        QVERIFY(m_card->editMode());
        settle();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, rowCentre(1));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, rowCentre(3));
        QCOMPARE(positions(store().selectedIDs()), u"013"_qs); // the opened row stays selected
        // The check boxes slide in to their place and show which rows are selected.
        const auto checked = [&](int position) {
            QQuickItem *box = ViewGrab::named(row(position), u"checkbox");
            return box->isVisible() && box->x() == 14 && ViewGrab::named(box, u"checkmark")->opacity() == 1;
        };
        QTRY_VERIFY(checked(0) && checked(1) && checked(3));
        QVERIFY(!ViewGrab::named(row(2), u"checkmark")->isVisible());
        QVERIFY(ViewDriver::click(*m_window, u"editAll"));
        QCOMPARE(positions(store().selectedIDs()), u"0123"_qs);
        QTRY_VERIFY(checked(2));
        QVERIFY(ViewDriver::click(*m_window, u"editDone"));
        QVERIFY(!m_card->editMode());
        QCOMPARE(store().selectedIDs().size(), 4);
        QTRY_VERIFY(!ViewGrab::named(row(0), u"checkbox")->isVisible());
        QTRY_VERIFY(!ViewDriver::item(*m_window, u"editBar")->isVisible());

        QVERIFY(ViewDriver::click(*m_window, u"searchField"));
        QVERIFY(store().showPalette());
        store().setSearchText(u"invoice"_qs);
        settle();
        QTRY_COMPARE(ViewDriver::item(*m_window, u"searchText")->property("text").toString(), u"invoice"_qs);
        // The list kept the keyboard: Escape ends the search.
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QCOMPARE(store().searchText(), QString());
        QTRY_COMPARE(ViewDriver::item(*m_window, u"searchText")->property("text").toString(), u"Search everything"_qs);
    }

    // A right-click asks the pane's owner for the row's menu; it does not change the selection.
    void rightClickAsksForTheMenu()
    {
        QVERIFY(show(4));
        QSignalSpy asked(pane(), SIGNAL(contextMenuRequested(QString, double, double)));
        const QPoint at = rowCentre(2);
        QTest::mouseClick(m_window.get(), Qt::RightButton, {}, at);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first().at(0).toString(), m_ids[2]);
        // In the pane's coordinates: the pane stands 6 in from the window's corner.
        QCOMPARE(QPointF(asked.first().at(1).toDouble(), asked.first().at(2).toDouble()).toPoint(), at - QPoint(6, 6));
        QVERIFY(store().selectedIDs().isEmpty());
    }

    // The hover buttons act on the row's message alone; the star unstars it.
    void rowButtons()
    {
        QVERIFY(show(3));
        const QString id = m_ids[1];
        MessageSummary message = store().messages().value(id);
        message.flagged = true;
        store().setMessage(message);
        settle();
        QTest::mouseMove(m_window.get(), rowCentre(1));
        QTest::mouseMove(m_window.get(), rowCentre(1) + QPoint(1, 1));
        QTRY_VERIFY(ViewGrab::named(row(1), u"hoverActions")->isVisible());
        auto clickIn = [&](QStringView name) {
            QQuickItem *item = ViewGrab::named(row(1), name);
            QVERIFY2(item && item->isVisible(), qPrintable(name.toString()));
            // Resting on a button of the row keeps the row hovered, so its buttons stay under the pointer.
            QTest::mouseMove(m_window.get(), ViewDriver::centre(*item));
            QVERIFY2(row(1)->property("hover").toBool(), qPrintable(name.toString()));
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, ViewDriver::centre(*item));
            settle();
            QVERIFY2(row(1) == nullptr || row(1)->property("hover").toBool(), qPrintable(name.toString()));
        };
        clickIn(u"hoverRead");
        QVERIFY(store().messages().value(id).seen);
        clickIn(u"hoverNeedsReply");
        QVERIFY(store().messages().value(id).needsReply);
        clickIn(u"starButton");
        QVERIFY(!store().messages().value(id).flagged);
        clickIn(u"hoverDelete");
        QTRY_COMPARE(m_card->rows()->indexOf(id), -1);
    }

    // A selected row scrolled across the card's bottom edge stays inside its rounded corners, in both
    // looks; beside the corners it still reaches the edge.
    void rowsStayInsideTheCorners_data()
    {
        addLooks();
    }
    void rowsStayInsideTheCorners()
    {
        QFETCH(bool, dark);
        m_ids = m_fixture->fill(40);
        settle();
        QVERIFY(showPane(QSize(420, 760), dark));
        QQuickItem *card = pane();
        const QRectF bounds = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        const double bottom = bounds.bottom();
        // The first row that runs past the bottom is scrolled to stand half out of the card.
        auto *list = ViewDriver::item(*m_window, u"rows");
        QVERIFY(list);
        int across = -1;
        for (int i = 0; i < m_ids.size() && across < 0; ++i) {
            QQuickItem *item = row(i);
            const QRectF at = item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
            if (item && at.bottom() > bottom) {
                across = i;
                list->setProperty("contentY", list->property("contentY").toDouble() + at.top() - (bottom - at.height() / 2));
            }
        }
        QVERIFY2(across >= 0, "no row runs past the bottom edge");
        // Selected, not focused: the focus would scroll the row into view.
        store().setSelectedIDs({m_ids[across]});
        const Palette &palette = dark ? Palette::dark() : Palette::light();
        // The fill fades in.
        QTRY_COMPARE(ViewGrab::named(row(across), u"rowSelection")->opacity(), 1.0);
        const QImage picture = ViewGrab::settled(*m_window);
        const int y = int(bottom) - 1;
        // Just outside the arc at both ends the card's ground shows; a little inside it, between the
        // account bar and the avatar, the row's own fill reaches the edge.
        QVERIFY(ViewGrab::near(picture.pixelColor(int(bounds.left()) + 6, y), palette.frame));
        QVERIFY(ViewGrab::near(picture.pixelColor(int(bounds.right()) - 7, y), palette.frame));
        const QColor fill = picture.pixelColor(int(bounds.left()) + 15, y - 20);
        QVERIFY(!ViewGrab::near(fill, palette.card));
        QVERIFY(ViewGrab::near(picture.pixelColor(int(bounds.left()) + 15, y - 2), fill));
    }

    // A change of the counts keeps the tab buttons (and the pointer's hover on one), rolls the badge
    // from the old number to the new one and cross-fades the subtitle.
    void countChanges()
    {
        QVERIFY(show(3));
        const QPointer<QQuickItem> primary = ViewDriver::item(*m_window, u"tab:Primary");
        QVERIFY(primary);
        QTest::mouseMove(m_window.get(), ViewDriver::centre(*primary));
        QTest::mouseMove(m_window.get(), ViewDriver::centre(*primary) + QPoint(1, 0));
        QVERIFY(primary->property("hover").toBool());
        const QPointer<QQuickItem> badge = ViewGrab::named(primary, u"badge");
        QVERIFY(badge);
        QCOMPARE(badge->property("text").toString(), u"3"_qs);
        QQuickItem *subtitle = ViewDriver::item(*m_window, u"subtitle");
        const QString before = subtitle->property("shown").toString();
        QVERIFY2(before.endsWith(u"3 unread"), qPrintable(before));

        store().setSeen({m_ids[0]}, true, false);
        settle();
        QCOMPARE(ViewDriver::item(*m_window, u"tab:Primary"), primary.data());
        QVERIFY(primary && primary->property("hover").toBool());
        QTRY_COMPARE(badge->property("text").toString(), u"2"_qs);
        QQuickItem *units = ViewGrab::named(badge, u"digit");
        QCOMPARE(units->property("leaving").toString(), u"3"_qs);
        QTRY_COMPARE(units->property("progress").toDouble(), 1.0);
        QVERIFY2(subtitle->property("shown").toString().endsWith(u"2 unread"), qPrintable(subtitle->property("shown").toString()));
        QCOMPARE(subtitle->property("leaving").toString(), before);
        QTRY_COMPARE(subtitle->property("progress").toDouble(), 1.0);

        // A click moves the highlight onto the tab clicked.
        QQuickItem *promotions = ViewDriver::item(*m_window, u"tab:Promotions");
        QVERIFY(ViewDriver::click(*m_window, u"tab:Promotions"));
        QCOMPARE(store().listScope().category(), InboxCategory::promotions);
        QQuickItem *highlight = ViewDriver::item(*m_window, u"tabHighlight");
        QTRY_VERIFY(qAbs(highlight->x() - promotions->x()) < 0.5 && qAbs(highlight->width() - promotions->width()) < 0.5);
    }

    // The rolling digits end on the new text, each column with its own character counted from the
    // right, whatever the lengths before and after.
    void rollingDigits_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("unitsLeft");
        QTest::newRow("one digit") << QStringList{u"7"_qs, u"8"_qs} << "7";
        QTest::newRow("a column comes") << QStringList{u"9"_qs, u"10"_qs} << "9";
        QTest::newRow("columns go") << QStringList{u"12"_qs, u"3"_qs} << "2";
        QTest::newRow("capped") << QStringList{u"999"_qs, u"999+"_qs} << "9";
        // More characters than the columns kept: shown at once, without a roll.
        QTest::newRow("longer than the columns kept") << QStringList{u"5"_qs, u"12345"_qs} << "";
        QTest::newRow("to nothing") << QStringList{u"4"_qs, u""_qs} << "4";
    }
    void rollingDigits()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, unitsLeft);
        m_window = ViewDriver::show(m_engine, QByteArrayLiteral(R"(
            import QtQuick
            import Wren.List
            Window {
                required property string first
                RollingNumber { objectName: "number"; text: first; font.pixelSize: 10 }
            })"),
                                    {{u"first"_qs, texts.first()}, {u"width"_qs, 100}, {u"height"_qs, 40}});
        QVERIFY(m_window);
        QQuickItem *number = ViewDriver::item(*m_window, u"number");
        for (const QString &text : texts.mid(1))
            number->setProperty("text", text);
        // The columns, units first.
        QList<QQuickItem *> columns;
        for (QQuickItem *child : number->childItems().constLast()->childItems()) {
            if (child->objectName() == u"digit")
                columns.append(child);
        }
        std::sort(columns.begin(), columns.end(),
                  [](QQuickItem *a, QQuickItem *b) { return a->property("index").toInt() < b->property("index").toInt(); });
        QTRY_VERIFY(std::all_of(columns.begin(), columns.end(), [](QQuickItem *c) { return c->property("progress").toDouble() == 1.0; }));
        QString shown;
        for (QQuickItem *column : std::as_const(columns))
            shown.prepend(column->property("shown").toString());
        QCOMPARE(shown, texts.last());
        QCOMPARE(columns.first()->property("leaving").toString(), unitsLeft);
        // Empty columns take no room once settled.
        QTRY_COMPARE(number->implicitWidth(), ViewGrab::named(number, u"digit")->parentItem()->childrenRect().width());
    }

    // The code chip copies the code and logs it; a link opens only when it is a web link.
    void codeChip()
    {
        QVERIFY(show(2));
        MessageSummary message = store().messages().value(m_ids[0]);
        message.code = u"482913"_qs;
        store().setMessage(message);
        settle();
        QTRY_VERIFY(ViewGrab::named(row(0), u"codeChip"));
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, ViewDriver::centre(*ViewGrab::named(row(0), u"codeChip")));
        QCOMPARE(QGuiApplication::clipboard()->text(), u"482913"_qs);
        QVERIFY(!store().activity().isEmpty());
        QCOMPARE(store().activity().first().title, u"Copied a sign-in code"_qs);
        QCOMPARE(store().activity().first().detail, u"482913"_qs);
    }

    void signInLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://login.example.com/magic?t=1" << true;
        QTest::newRow("http") << "http://login.example.com/m" << true;
        QTest::newRow("mail link") << "mailto:someone@example.com" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("another application") << "zoommtg://join?x=1" << false;
        QTest::newRow("no host") << "https:///path" << false;
        QTest::newRow("not a link") << "sign in here" << false;
    }
    void signInLinks()
    {
        QFETCH(QString, text);
        QFETCH(bool, opens);
        QCOMPARE(!ListCard::signInLink(text).isEmpty(), opens);
    }

    // Mail text holding markup is shown as text: a picture it names is never fetched, in any layout.
    void markupIsText_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("standard") << "columns";
        QTest::newRow("wide") << "wide";
    }
    void markupIsText()
    {
        QFETCH(QString, layout);
        NetworkCanary canary;
        const QString markup = u"<b>x</b><img src=\"%1\">"_qs.arg(canary.url(u"x"_qs));
        store().windowColumns().applyLayout(layout == u"wide" ? MailLayout::wide : MailLayout::columns);
        store().changeSettings([](AppSettings &s) { s.showAccountInList = true; });
        QVERIFY(show(2));
        MessageSummary message = store().messages().value(m_ids[0]);
        message.subject = markup;
        message.preview = markup;
        message.from.name = markup;
        message.gmailLabels = {markup};
        store().setMessage(message);
        settle();
        QTRY_VERIFY(row(0));
        if (layout == u"columns")
            QCOMPARE(ViewGrab::named(row(0), u"subject")->property("text").toString(), markup);
        // Hovered, so its tooltips are made too; then the search field shows the same text.
        QTest::mouseMove(m_window.get(), rowCentre(0));
        QTest::mouseMove(m_window.get(), rowCentre(0) + QPoint(2, 2));
        store().setSearchText(markup);
        QVERIFY(canary.quietThrough(m_engine));
    }

    // Pictures of the pane on the sample mailbox, for looking at: the layouts, both palettes, edit mode
    // and the largest text. The card's ground shows beside the rows.
    void pictures_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("editMode");
        QTest::addColumn<QString>("textSize");
        QTest::addColumn<QSize>("size");
        QTest::newRow("light") << false << "columns" << false << "standard" << QSize(420, 800);
        QTest::newRow("dark") << true << "columns" << false << "standard" << QSize(420, 800);
        QTest::newRow("wide-light") << false << "wide" << false << "standard" << QSize(1000, 600);
        QTest::newRow("wide-dark") << true << "wide" << false << "standard" << QSize(1000, 600);
        QTest::newRow("compact-dark") << true << "compact" << false << "standard" << QSize(420, 800);
        QTest::newRow("edit-light") << false << "columns" << true << "standard" << QSize(420, 800);
        QTest::newRow("text-extra-large-light") << false << "columns" << false << "extraLarge" << QSize(420, 800);
    }
    void pictures()
    {
        QFETCH(bool, dark);
        QFETCH(QString, layout);
        QFETCH(bool, editMode);
        QFETCH(QString, textSize);
        QFETCH(QSize, size);
        QTemporaryDir root;
        MailStore sample(root.path() + u"/root"_qs);
        QVERIFY(!sample.messages().isEmpty());
        // The views read the sample store: they go before it does, however the test ends.
        const auto release = qScopeGuard([this] {
            m_window.reset();
            m_scheduled.reset();
            m_vips.reset();
            m_tabs.reset();
            m_card.reset();
        });
        sample.windowColumns().applyLayout(enumFromRawValue<MailLayout>(layout).value());
        sample.changeSettings([&](AppSettings &s) {
            s.textSize = enumFromRawValue<TextSizeChoice>(textSize).value();
            s.unreadStyle = UnreadStyle::highlightBar;
        });
        m_card = std::make_unique<ListCard>(sample);
        m_tabs = std::make_unique<SmartTabs>(sample);
        m_vips = std::make_unique<VIPStrip>(sample);
        m_scheduled = std::make_unique<ScheduledList>(sample);
        m_card->setEditMode(editMode);
        settle();
        QVERIFY(showPane(size, dark));
        const QImage picture = ViewGrab::settled(*m_window);
        const Palette &palette = dark ? Palette::dark() : Palette::light();
        QVERIFY(ViewGrab::near(picture.pixelColor(size.width() - 6 - 3, size.height() / 2), palette.card));
        const QString path = QStringLiteral(WRENFIELD_BUILD_DIR) + u"/list-"_qs + QString::fromLatin1(QTest::currentDataTag()) + u".png"_qs;
        QVERIFY(picture.save(path));
    }
};

QTEST_MAIN(tst_ListPaneView)
#include "tst_ListPaneView.moc"
