#include "CardFixture.h"
#include "ComposerWindows.h"
#include "DetailCardModel.h"
#include "Dropdown.h"
#include "DropModel.h"
#include "Gate.h"
#include "KitFonts.h"
#include "ManualClock.h"
#include "Palette.h"
#include "ViewDriver.h"
#include "ViewGrab.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <QCoro/QCoroSignal>

Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_MenusPlugin)
Q_IMPORT_QML_PLUGIN(Wren_CardPlugin)

// Records the composers the store opens.
class ComposerRecorder final : public ComposerWindows {
public:
    QList<ComposeRequest::Kind> opened;
    void open(const ComposeRequest &request, MailStore &, const std::optional<OutgoingMessage> &) override
    {
        opened.append(request.kind);
    }
};

// The reading card driven offscreen by clicks and keys on the sample mailbox, checking what the
// store, the summarizer and the reminders saw; pictures of the card land in the build folder.
class tst_DetailCardView : public QObject {
    Q_OBJECT

    std::unique_ptr<CardStore> m_card;
    std::shared_ptr<ComposerRecorder> m_composers;
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<DetailCardModel> m_model;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    Gate m_gate;
    bool m_slow = false;
    int m_summaries = 0;

    MailStore &store() { return m_card->store(); }
    QQuickItem *item(const QString &name) const { return ViewGrab::named(m_window->contentItem(), name); }
    void click(const QString &name)
    {
        const QPoint at = ViewDriver::centre(*m_window, name);
        QVERIFY2(at.x() >= 0, qPrintable(name));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, at);
    }
    void chooseRow(const QString &title)
    {
        DropModel *model = Dropdown::shared().model();
        QVERIFY(model);
        const QList<DropItem> rows = model->currentRows();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).title == title) {
                model->click(i);
                return;
            }
        }
        QFAIL(qPrintable(u"no row "_qs + title));
    }
    void show(bool dark, QSize size = {760, 640})
    {
        m_window = ViewDriver::show(m_engine, QByteArrayLiteral(R"(
            import QtQuick
            import Wren.Kit
            import Wren.Card
            Window {
                id: window
                required property DetailCardModel card
                property bool dark: false
                color: (dark ? Kit.dark : Kit.light).frame
                DetailCard {
                    objectName: "detailCard"
                    x: 8; y: 8
                    width: window.width - 16; height: window.height - 16
                    card: window.card
                    pal: window.dark ? Kit.dark : Kit.light
                }
            })"),
                                       {{u"card"_qs, QVariant::fromValue(m_model.get())},
                                        {u"dark"_qs, dark},
                                        {u"width"_qs, size.width()},
                                        {u"height"_qs, size.height()}});
        QVERIFY(m_window);
    }
    void picture(const QString &name, bool dark)
    {
        const QImage image = ViewGrab::settled(*m_window);
        QVERIFY(!image.isNull());
        const QString path = qEnvironmentVariable("WRENFIELD_BUILD_DIR") + u"/detail-card-"_qs + name + u"-"_qs
                             + (dark ? u"dark"_qs : u"light"_qs) + u".png"_qs;
        QVERIFY(image.save(path));
    }
    static void settle() { QCoreApplication::processEvents(); }

private slots:
    void initTestCase()
    {
        KitFonts::install();
        m_engine.addImportPath(u"qrc:/"_qs);
        Dropdown::shared().setEngine(&m_engine);
    }

    void init()
    {
        m_card = std::make_unique<CardStore>();
        m_composers = std::make_shared<ComposerRecorder>();
        store().setComposerWindows(m_composers);
        store().changeSettings([](AppSettings &s) { s.aiProvider = AIProvider::custom; });
        m_clock = std::make_shared<ManualClock>(double(QDateTime(QDate(2026, 12, 14), QTime(10, 0)).toSecsSinceEpoch()));
        m_slow = false;
        m_summaries = 0;
        auto summarize = [this](QList<MessageSummary>, MailStore &, std::stop_token) -> QCoro::Task<QString> {
            ++m_summaries;
            if (m_slow)
                co_await qCoro(&m_gate, &Gate::opened);
            co_return u"Jonas is booking the corner place on Elm and 5th for Saturday at 7:30 and needs to know "
                      "by Thursday if you and Mira are coming. 🍝 Dinner costs $45 each."_qs;
        };
        auto device = [](QList<DeviceTranslator::Request>, std::optional<QString>,
                         QString) -> QCoro::Task<QList<DeviceTranslator::Response>> { co_return {}; };
        auto ai = [](QStringList texts, TranslateLanguage, MailStore &,
                     std::function<void(const AITranslator::Result &)>) -> QCoro::Task<AITranslator::Result> {
            co_return AITranslator::Result(texts.size());
        };
        m_model = std::make_unique<DetailCardModel>(store(), summarize, device, ai, m_clock);
    }

    void cleanup()
    {
        Dropdown::shared().close(false);
        m_window.reset();
        m_model.reset();
        m_card.reset();
    }

    // Summarize opens the card with the shimmer; closing it while the summarizer still works leaves
    // the cache and the activity list as they were when its answer comes.
    void summaryClosedWhileWorking()
    {
        const MessageSummary dinner = m_card->message(u"Dinner"_qs);
        store().open(dinner.id);
        show(false);
        const qsizetype activity = store().activity().size();
        m_slow = true;
        click(u"summarize"_qs);
        QCOMPARE(store().showSummaryFor(), dinner.id);
        QTRY_VERIFY(item(u"summaryShimmer"_qs) && item(u"summaryShimmer"_qs)->isVisible());
        QCOMPARE(m_summaries, 1);
        click(u"summaryClose"_qs);
        QCOMPARE(store().showSummaryFor(), std::nullopt);
        QTRY_VERIFY(!item(u"summaryShimmer"_qs));
        m_gate.open();
        settle();
        QVERIFY(store().summaries().isEmpty());
        QCOMPARE(store().activity().size(), activity);
        // Opened again, the summary comes, coloured, with its count.
        m_slow = false;
        click(u"summarize"_qs);
        QTRY_VERIFY(item(u"summaryText"_qs) && item(u"summaryText"_qs)->isVisible());
        QCOMPARE(m_summaries, 2);
        QCOMPARE(store().activity().size(), activity + 1);
        QVERIFY(item(u"summaryCount"_qs)->property("text").toString().startsWith(u"· "_qs));
    }

    void toolbarClicksAndKeys()
    {
        const MessageSummary dinner = m_card->message(u"Dinner"_qs);
        store().open(dinner.id);
        m_card->setSeen(dinner.id, false);
        show(false);
        click(u"readToggle"_qs);
        QVERIFY(store().messages().value(dinner.id).seen);
        click(u"remind"_qs);
        QTRY_VERIFY(Dropdown::shared().panel() && Dropdown::shared().panel()->isVisible());
        chooseRow(u"Tomorrow"_qs);
        QTRY_COMPARE(m_model->reminder().pending(), 1);
        QCOMPARE(store().activity().first().kind, ActivityItem::Kind::scheduled);
        QVERIFY(!item(u"back"_qs)->isVisible());
        click(u"hideReader"_qs);
        QVERIFY(store().settings().readerHidden);
        // The wide layout: a back button first, and Esc leaves the reader.
        store().changeSettings([](AppSettings &s) { s.readerHidden = false; });
        store().applyLayout(MailLayout::wide);
        store().open(dinner.id);
        store().setWideReaderOpen(true);
        settle();
        QTRY_VERIFY(item(u"back"_qs)->isVisible());
        QVERIFY(!item(u"hideReader"_qs)->isVisible());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!store().wideReaderOpen());
    }

    // As the card narrows the labels go first, then the compact bar takes over.
    // The Move To button opens the move destinations and a chosen folder takes the message there; the
    // Snooze button's "Choose a Time…" opens the picker over the card, whose Cancel changes nothing
    // and whose Snooze snoozes the message.
    void moveAndSnoozeByClicks()
    {
        const MessageSummary dinner = m_card->message(u"Dinner"_qs);
        store().open(dinner.id);
        show(false);
        click(u"moveTo"_qs);
        QTRY_VERIFY(Dropdown::shared().panel() && Dropdown::shared().panel()->isVisible());
        chooseRow(u"Archive"_qs);
        const auto archived = [&] {
            return std::any_of(store().messages().cbegin(), store().messages().cend(), [&](const MessageSummary &m) {
                return m.messageID == dinner.messageID && store().role(m) == FolderRole::archive;
            });
        };
        QTRY_VERIFY(archived());

        const MessageSummary issue = m_card->message(u"Issue 114"_qs);
        store().open(issue.id);
        settle();
        QQuickItem *picker = item(u"snoozePicker"_qs);
        QVERIFY(picker && !picker->isVisible());
        const auto chooseATime = [&] {
            click(u"snooze"_qs);
            QTRY_VERIFY(Dropdown::shared().panel() && Dropdown::shared().panel()->isVisible());
            chooseRow(u"Choose a Time…"_qs);
            QTRY_VERIFY(picker->isVisible());
        };
        chooseATime();
        picture(u"snooze-picker"_qs, false);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, ViewDriver::centre(picker, u"alertCancel"));
        QTRY_VERIFY(!picker->isVisible());
        QVERIFY(!store().messages().value(issue.id).snoozedUntil);
        chooseATime();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, ViewDriver::centre(picker, u"alertAction"));
        QTRY_VERIFY(!picker->isVisible());
        QVERIFY(store().messages().value(issue.id).snoozedUntil.has_value());
    }

    void arrangements()
    {
        store().open(m_card->message(u"Dinner"_qs).id);
        show(false, {900, 400});
        QVERIFY(item(u"fullBar"_qs)->isVisible());
        QCOMPARE(item(u"archive"_qs)->property("label").toString(), u"Archive"_qs);
        m_window->setWidth(470);
        QTRY_COMPARE(item(u"archive"_qs)->property("label").toString(), QString());
        QVERIFY(item(u"fullBar"_qs)->isVisible());
        m_window->setWidth(340);
        QTRY_VERIFY(item(u"compactBar"_qs)->isVisible());
        QVERIFY(!item(u"fullBar"_qs)->isVisible());
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<bool>("dark");
        for (const QString &scene : {u"summary"_qs, u"draft"_qs, u"empty"_qs}) {
            QTest::newRow(qPrintable(scene + u" light"_qs)) << scene << false;
            QTest::newRow(qPrintable(scene + u" dark"_qs)) << scene << true;
        }
    }
    void pictures()
    {
        QFETCH(QString, scene);
        QFETCH(bool, dark);
        const Palette &palette = dark ? Palette::dark() : Palette::light();
        if (scene == u"empty") {
            store().setFocusedID(std::nullopt);
            store().setSelectedIDs({});
        } else if (scene == u"draft") {
            store().open(m_card->message(u"Proposal for"_qs).id);
        } else {
            const MessageSummary dinner = m_card->message(u"Dinner"_qs);
            store().open(dinner.id);
            store().setShowSummaryFor(dinner.id);
        }
        settle();
        show(dark);
        if (scene == u"empty") {
            QVERIFY(item(u"emptyReader"_qs)->isVisible());
            QCOMPARE(item(u"emptyTitle"_qs)->property("text").toString(), u"No message selected"_qs);
            QVERIFY(!item(u"draftButton"_qs)->isVisible());
        } else if (scene == u"draft") {
            QVERIFY(item(u"draftButton"_qs)->isVisible());
            click(u"draftButton"_qs);
            QTRY_COMPARE(m_composers->opened, QList<ComposeRequest::Kind>{ComposeRequest::Kind::draft});
        } else {
            QTRY_VERIFY(item(u"summaryText"_qs) && item(u"summaryText"_qs)->isVisible());
            // The card has faded and grown in.
            QQuickItem *card = qobject_cast<QQuickItem *>(item(u"summaryCard"_qs)->property("item").value<QObject *>());
            QVERIFY(card);
            QTRY_COMPARE(card->opacity(), 1.0);
            QTRY_COMPARE(card->scale(), 1.0);
        }
        const QImage image = ViewGrab::settled(*m_window);
        // The card's own fill, just inside its edge below the toolbar.
        QVERIFY(ViewGrab::near(image.pixelColor(30, 300), palette.card));
        picture(scene, dark);
    }
};

QTEST_MAIN(tst_DetailCardView)
#include "tst_DetailCardView.moc"
