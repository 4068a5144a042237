#include "AIError.h"
#include "BodyImporter.h"
#include "CardFixture.h"
#include "ComposerWindows.h"
#include "DetailCardModel.h"
#include "Dropdown.h"
#include "DropModel.h"
#include "Gate.h"
#include "KitFonts.h"
#include "ManualClock.h"
#include "Palette.h"
#include "PastedHtml.h"
#include "PointImport.h"
#include "QmlWarnings.h"
#include "QuickReplyEditor.h"
#include "TextSizes.h"
#include "ViewDriver.h"
#include "ViewGrab.h"

#include <QClipboard>
#include <QMimeData>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QQuickWindow>
#include <QTcpServer>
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
    // Files the pictures attach to the inline reply.
    QTemporaryDir m_files;
    bool m_slow = false;
    int m_summaries = 0;
    QmlWarnings m_warnings;
    // The reply suggestions' stand-in: its answer, or the sentence it fails with when set.
    QStringList m_replies;
    QString m_replyFailure;
    int m_suggested = 0;
    QuickReplyAreaController::Suggester m_suggest = [this](MessageSummary, MailStore &,
                                                           std::stop_token) -> QCoro::Task<QStringList> {
        ++m_suggested;
        if (!m_replyFailure.isEmpty())
            throw AIError::http(m_replyFailure);
        co_return m_replies;
    };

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
    void show(bool dark, QSize size = {760, 640}, bool still = false)
    {
        m_window = ViewDriver::show(m_engine, QByteArrayLiteral(R"(
            import QtQuick
            import Wren.Kit
            import Wren.Card
            Window {
                id: window
                required property DetailCardModel card
                property bool dark: false
                property bool still: false
                color: (dark ? Kit.dark : Kit.light).frame
                DetailCard {
                    objectName: "detailCard"
                    x: 8; y: 8
                    width: window.width - 16; height: window.height - 16
                    card: window.card
                    pal: window.dark ? Kit.dark : Kit.light
                    still: window.still
                }
            })"),
                                       {{u"card"_qs, QVariant::fromValue(m_model.get())},
                                        {u"dark"_qs, dark},
                                        {u"still"_qs, still},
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
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(m_window.get(), c.toLatin1());
    }

    // The inline reply opened on Dinner with the caret in its editor, once it has come up into place.
    InlineReplyController *openReply()
    {
        store().open(m_card->message(u"Dinner"_qs).id);
        show(false);
        m_window->requestActivate();
        if (!QTest::qWaitForWindowActive(m_window.get()))
            return nullptr;
        store().replyInline(false);
        if (!QTest::qWaitFor([this] { return item(u"replyEditor"_qs) && item(u"replyEditor"_qs)->hasActiveFocus(); }))
            return nullptr;
        return replyInPlace() ? m_model->inlineReply() : nullptr;
    }
    // The inline reply card has come up into its place and faded in.
    bool replyInPlace()
    {
        const auto *card = qobject_cast<QQuickItem *>(item(u"inlineReply"_qs)->property("item").value<QObject *>());
        return card && QTest::qWaitFor([card] { return card->property("rise").toReal() == 0 && card->opacity() == 1; });
    }
    // The two pictures agree inside `area`, but for a caret's worth of pixels.
    static bool sameInside(const QImage &a, const QImage &b, QRect area)
    {
        const qreal ratio = a.devicePixelRatio();
        const QRect pixels(area.topLeft() * ratio, area.size() * ratio);
        qsizetype differ = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                differ += !ViewGrab::near(a.pixelColor(x, y), b.pixelColor(x, y));
        }
        return !pixels.isEmpty() && differ <= pixels.height() * 2;
    }
    // The reply card's edge: its width and colour.
    std::pair<qreal, QColor> replyEdge() const
    {
        const QObject *border = item(u"inlineReplyCard"_qs)->property("border").value<QObject *>();
        return {border->property("width").toReal(), border->property("color").value<QColor>()};
    }

private slots:
    void initTestCase()
    {
        QmlWarnings::watch();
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
        m_replies = QStringList{u"Count me in!"_qs, u"Saturday works for us."_qs, u"Can we make it 8?"_qs};
        m_replyFailure.clear();
        m_suggested = 0;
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
        m_model = std::make_unique<DetailCardModel>(store(), summarize, device, ai, m_clock, m_suggest);
    }

    void cleanup()
    {
        Dropdown::shared().close(false);
        m_window.reset();
        m_model.reset();
        m_card.reset();
        QVERIFY_NO_QML_WARNINGS();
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
        QCOMPARE(store().windowState().showSummaryFor(), dinner.id);
        QTRY_VERIFY(item(u"summaryShimmer"_qs) && item(u"summaryShimmer"_qs)->isVisible());
        QCOMPARE(m_summaries, 1);
        click(u"summaryClose"_qs);
        QCOMPARE(store().windowState().showSummaryFor(), std::nullopt);
        QTRY_VERIFY(!item(u"summaryShimmer"_qs));
        m_gate.open();
        settle();
        QVERIFY(store().assistantResults().summaries().isEmpty());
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
        store().windowColumns().applyLayout(MailLayout::wide);
        store().open(dinner.id);
        store().windowState().setWideReaderOpen(true);
        settle();
        QTRY_VERIFY(item(u"back"_qs)->isVisible());
        QVERIFY(!item(u"hideReader"_qs)->isVisible());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!store().windowState().wideReaderOpen());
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

    // The quick reply strip by clicks: what each pill, the suggest button and a chip leave in the
    // store; the strip and its fade give way to the inline reply and come back, emptied, after it.
    void quickReplyByClicks()
    {
        const MessageSummary dinner = m_card->message(u"Dinner"_qs);
        store().open(dinner.id);
        show(false);
        QTRY_VERIFY(item(u"replyPill"_qs) && item(u"replyPill"_qs)->isVisible());
        QVERIFY(item(u"replyFade"_qs)->isVisible());
        click(u"replyPill"_qs);
        QCOMPARE(store().inlineReply(), (InlineReplyRequest{false, QString()}));
        QTRY_VERIFY(!item(u"replyPill"_qs));
        QVERIFY(!item(u"replyFade"_qs)->isVisible());
        store().windowState().setInlineReply(std::nullopt);
        QTRY_VERIFY(item(u"replyAllPill"_qs));
        click(u"replyAllPill"_qs);
        QCOMPARE(store().inlineReply(), (InlineReplyRequest{true, QString()}));
        store().windowState().setInlineReply(std::nullopt);
        QTRY_VERIFY(item(u"forwardPill"_qs));
        click(u"forwardPill"_qs);
        QTRY_COMPARE(m_composers->opened, QList<ComposeRequest::Kind>{ComposeRequest::Kind::forward});
        click(u"suggestButton"_qs);
        QTRY_VERIFY(item(u"replyChip1"_qs) && item(u"replyChip1"_qs)->isVisible());
        QCOMPARE(m_suggested, 1);
        QCOMPARE(item(u"replyChip1"_qs)->property("modelData").toString(), u"Saturday works for us."_qs);
        // The chip row is placed at the next frame: a click aimed before it can land on another chip.
        ViewGrab::drawn(*m_window);
        click(u"replyChip1"_qs);
        QCOMPARE(store().inlineReply(), (InlineReplyRequest{true, u"Saturday works for us."_qs}));
    }

    // The strip from the keyboard: Tab walks the pills and the suggest button with a visible ring,
    // Space asks, Shift+Tab from Reply reaches the last chip, Return chooses it.
    void quickReplyByKeys()
    {
        store().open(m_card->message(u"Dinner"_qs).id);
        show(false);
        QTRY_VERIFY(item(u"replyPill"_qs));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        item(u"replyPill"_qs)->forceActiveFocus(Qt::TabFocusReason);
        for (const QString &name : {u"replyPill"_qs, u"replyAllPill"_qs, u"forwardPill"_qs, u"suggestButton"_qs}) {
            QQuickItem *control = item(name);
            QTRY_VERIFY2(control->hasActiveFocus(), qPrintable(name));
            QVERIFY2(ViewGrab::named(control, u"focusRing")->isVisible(), qPrintable(name));
            if (name != u"suggestButton")
                QTest::keyClick(m_window.get(), Qt::Key_Tab);
        }
        QTest::keyClick(m_window.get(), Qt::Key_Space);
        QTRY_VERIFY(item(u"replyChip2"_qs) && item(u"replyChip2"_qs)->isVisible());
        item(u"replyPill"_qs)->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window.get(), Qt::Key_Tab, Qt::ShiftModifier);
        QTRY_VERIFY(item(u"replyChip2"_qs)->hasActiveFocus());
        QVERIFY(ViewGrab::named(item(u"replyChip2"_qs), u"focusRing")->isVisible());
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(store().inlineReply(), (InlineReplyRequest{true, u"Can we make it 8?"_qs}));
    }

    // The inline reply from the keyboard: Reply opens it with the caret in its editor; Escape in the
    // empty editor closes only the card; Shift+Return breaks the line and Return queues one message
    // and closes the card.
    void inlineReplyByKeys()
    {
        store().changeSettings([](AppSettings &s) { s.undoSendSeconds = 30; });
        store().open(m_card->message(u"Dinner"_qs).id);
        show(false);
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        store().replyInline(false);
        QTRY_VERIFY(item(u"replyEditor"_qs) && item(u"replyEditor"_qs)->hasActiveFocus());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_COMPARE(store().inlineReply(), std::nullopt);
        QVERIFY(store().focused());
        store().replyInline(false);
        QTRY_VERIFY(item(u"replyEditor"_qs) && item(u"replyEditor"_qs)->hasActiveFocus());
        type(u"Hi"_qs);
        QTest::keyClick(m_window.get(), Qt::Key_Return, Qt::ShiftModifier);
        type(u"there"_qs);
        QCOMPARE(m_model->inlineReply()->text(), u"Hi\nthere"_qs);
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(store().outgoing().size(), 1);
        // The plain part carries what the person typed, then the signature and the quote, as the HTML part does.
        QVERIFY(store().outgoing().first().text.startsWith(u"Hi\nthere\n\n"_qs));
        QVERIFY(store().outgoing().first().text.contains(u"\n> "_qs));
        QTRY_COMPARE(store().inlineReply(), std::nullopt);
        QTRY_VERIFY(!item(u"replyEditor"_qs));
    }

    // Pasted HTML goes into the reply through the composer's import: a remote picture asks nothing of a
    // loopback canary and only http, https and mailto links stay links; the host gets the text. Both
    // paste keys take the same road.
    void pastedHtmlLoadsNothing_data() { PastedHtml::keyRows(); }
    void pastedHtmlLoadsNothing()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QTcpServer canary;
        QVERIFY(canary.listen(QHostAddress::LocalHost));
        auto *mime = new QMimeData;
        mime->setHtml(PastedHtml::html(canary.serverPort()));
        QGuiApplication::clipboard()->setMimeData(mime);
        InlineReplyController *reply = openReply();
        QVERIFY(reply);
        QTest::keyClick(m_window.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(reply->text(), u"Look here and there"_qs);
        ViewGrab::settled(*m_window);
        QVERIFY(!canary.waitForNewConnection(300));
        const PastedHtml::Kept kept = PastedHtml::kept(*reply->editor()->document());
        QCOMPARE(kept.pictures, 0);
        QCOMPARE(kept.links, QStringList{u"https://example.org/"_qs});
    }

    // Pasted text shows at the size of what is typed in the reply, however the HTML sizes it.
    void pastedTextAtTheTypedSize_data() { TextSizes::pastedRows(QuickReplyEditor::fontSize()); }
    void pastedTextAtTheTypedSize()
    {
        QFETCH(QString, content);
        InlineReplyController *reply = openReply();
        QVERIFY(reply);
        type(u"Typed "_qs);
        QTRY_COMPARE(reply->text(), u"Typed "_qs);
        auto *mime = new QMimeData;
        mime->setHtml(content);
        QGuiApplication::clipboard()->setMimeData(mime);
        QTest::keyClick(m_window.get(), Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(reply->text(), u"Typed Brought in"_qs);
        const QTextDocument &document = *reply->editor()->document();
        const QSet<double> typed = TextSizes::of(document, u"Typed"_qs);
        QCOMPARE(typed.size(), 1);
        QVERIFY2(std::abs(*typed.begin() - QuickReplyEditor::fontSize()) < 0.5, qPrintable(QString::number(*typed.begin())));
        QCOMPARE(TextSizes::of(document, u"Brought in"_qs), typed);
    }

    // Files dropped anywhere on the reply card: a picture goes inline, anything else becomes a chip,
    // in the dropped order. While the drag is over the card its edge is 2 points of the accent.
    void drops_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<int>("pictures");
        QTest::newRow("a file: a chip") << QStringList{u"notes.txt"_qs} << QStringList{u"notes.txt"_qs} << 0;
        QTest::newRow("a picture goes inline") << QStringList{u"dot.png"_qs} << QStringList{} << 1;
        QTest::newRow("files in the dropped order") << QStringList{u"notes.txt"_qs, u"dot.png"_qs, u"Report.pdf"_qs}
                                                    << QStringList{u"notes.txt"_qs, u"Report.pdf"_qs} << 1;
        QTest::newRow("a web address beside a file is left out")
            << QStringList{u"https://example.com/page"_qs, u"notes.txt"_qs} << QStringList{u"notes.txt"_qs} << 0;
    }
    void drops()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QStringList, chips);
        QFETCH(int, pictures);
        QImage dot(4, 4, QImage::Format_RGB32);
        dot.fill(Qt::red);
        QVERIFY(dot.save(m_files.filePath(u"dot.png"_qs)));
        for (const QString &name : {u"notes.txt"_qs, u"Report.pdf"_qs}) {
            QFile file(m_files.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        InlineReplyController *reply = openReply();
        QVERIFY(reply);
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &name : dropped)
            urls.append(name.startsWith(u"https:") ? QUrl(name) : QUrl::fromLocalFile(m_files.filePath(name)));
        mime.setUrls(urls);
        // On the card's header, away from the editor.
        const QPoint at = item(u"recipientLine"_qs)->mapToScene(QPointF(4, 4)).toPoint();
        QCOMPARE(replyEdge(), (std::pair<qreal, QColor>{1, Palette::light().outline}));
        ViewDriver::dragOver(*m_window, at, mime, Qt::CopyAction);
        QCOMPARE(replyEdge(), (std::pair<qreal, QColor>{2, m_model->highlightColor()}));
        ViewDriver::drop(*m_window, at, mime, Qt::CopyAction);
        QCOMPARE(replyEdge().first, 1.0);
        QTRY_COMPARE(reply->files().size(), chips.size());
        QStringList names;
        for (const QVariant &chip : reply->files())
            names.append(chip.toMap().value(u"filename"_qs).toString());
        QCOMPARE(names, chips);
        QCOMPARE(reply->editor()->document()->toPlainText().count(QChar::ObjectReplacementCharacter), pictures);
        QVERIFY(!reply->editor()->document()->toPlainText().contains(u"example.com"_qs));
    }

    // Text dropped on the reply's editor goes in where it was dropped and the middle click pastes the
    // X11 selection where it was clicked; Ctrl+V still pastes the clipboard at the caret.
    void importAtThePoint_data() { PointImport::rows(); }
    void importAtThePoint()
    {
        QFETCH(QString, way);
        QFETCH(QString, body);
        InlineReplyController *reply = openReply();
        QVERIFY(reply);
        type(u"One two"_qs);
        QTRY_COMPARE(reply->text(), u"One two"_qs);
        QQuickItem *edit = item(u"replyEditor"_qs);
        edit->setProperty("cursorPosition", 0);
        PointImport imports;
        auto *importer = qobject_cast<BodyImporter *>(item(u"replyImporter"_qs));
        QVERIFY(importer);
        imports.useFor(*importer);
        ViewGrab::settled(*m_window);
        QVERIFY(PointImport::bringIn(*m_window, *edit, way));
        QTRY_COMPARE(reply->text(), body);
    }

    // The inline reply comes up from the card's foot as it fades in, the format bar fades in as it
    // comes down and a removed file chip fades out; with reduced motion all happen at once.
    void replyMotion_data()
    {
        QTest::addColumn<bool>("still");
        QTest::newRow("moving") << false;
        QTest::newRow("reduced motion") << true;
    }
    void replyMotion()
    {
        QFETCH(bool, still);
        store().changeSettings([](AppSettings &s) { s.quickReplyShowsFormatting = false; });
        store().open(m_card->message(u"Dinner"_qs).id);
        show(false, {760, 640}, still);
        store().replyInline(false);
        QTRY_VERIFY(item(u"replyEditor"_qs));
        const auto *card = qobject_cast<QQuickItem *>(item(u"inlineReply"_qs)->property("item").value<QObject *>());
        QCOMPARE(card->property("rise").toReal() > 0, !still);
        QCOMPARE(card->opacity() < 1, !still);
        QVERIFY(replyInPlace());
        const QQuickItem *slot = item(u"formatBar"_qs)->parentItem();
        QCOMPARE(slot->height(), 0.0);
        m_model->inlineReply()->toggleFormat();
        const qreal full = slot->property("full").toReal();
        QVERIFY(full > 8);
        QCOMPARE(slot->height() < full, !still);
        QCOMPARE(slot->opacity() < 1, !still);
        QTRY_COMPARE(slot->height(), full);
        QTRY_COMPARE(slot->opacity(), 1.0);
        // A removed chip fades before its file goes.
        QFile file(m_files.filePath(u"notes.txt"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        file.close();
        m_model->inlineReply()->add({QUrl::fromLocalFile(file.fileName())});
        QTRY_VERIFY(item(u"fileChip"_qs) && item(u"fileChip"_qs)->opacity() == 1);
        ViewGrab::drawn(*m_window);
        click(u"removeFile"_qs);
        QCOMPARE(m_model->inlineReply()->files().size(), still ? 0 : 1);
        QTRY_COMPARE(m_model->inlineReply()->files().size(), 0);

        // Closed, the card goes at once and leaves as a picture of its last look, down out of the
        // foot as it fades; a click there reaches the strip under it, and the reply it opens comes up
        // without the picture. With reduced motion nothing is left behind.
        QTRY_VERIFY(!item(u"fileChip"_qs));
        const QImage before = ViewGrab::settled(*m_window);
        const QQuickItem *face = item(u"inlineReplyCard"_qs);
        const QRectF stood = face->mapRectToScene(face->boundingRect());
        QQuickItem *leaving = item(u"leavingReply"_qs);
        const QQuickItem *ghost = item(u"leavingPicture"_qs);
        QVERIFY(leaving && ghost);
        QObject *motion = leaving->findChild<QObject *>(u"replyLeaving"_qs);
        QVERIFY(motion);
        QSignalSpy started(motion, SIGNAL(started()));
        // The store tells of the close on its next turn: held right then, before the motion can run
        // on a loaded machine.
        QSignalSpy closed(m_model.get(), &DetailCardModel::inlineReplyChanged);
        m_model->inlineReply()->close();
        QVERIFY(closed.wait());
        QVERIFY(!item(u"inlineReplyCard"_qs));
        QCOMPARE(leaving->isVisible(), !still);
        QCOMPARE(motion->property("running").toBool(), !still);
        if (!still) {
            QMetaObject::invokeMethod(motion, "pause");
            QCOMPARE(ghost->mapRectToScene(ghost->boundingRect()).toAlignedRect(), stood.toAlignedRect());
            const QImage start = ViewGrab::settled(*m_window);
            QVERIFY2(sameInside(before, start, stood.adjusted(16, 16, -16, -16).toRect()),
                     "the picture is not the card as it was");
            leaving->setProperty("gone", 0.5);
            const QRectF midway = ghost->mapRectToScene(ghost->boundingRect());
            QVERIFY(midway.top() > stood.top() + 20);
            QCOMPARE(midway.left(), std::floor(stood.left()));
            QVERIFY(leaving->opacity() > 0.2 && leaving->opacity() < 0.8);
            picture(u"reply-leaving"_qs, false);
            const QPoint pill = ViewDriver::centre(*m_window, u"replyPill"_qs);
            QVERIFY(midway.contains(pill));
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, pill);
            QCOMPARE(store().inlineReply(), (InlineReplyRequest{false, QString()}));
            QTRY_VERIFY(item(u"inlineReplyCard"_qs));
            QVERIFY(!leaving->isVisible());
            QVERIFY(!motion->property("running").toBool());
            QVERIFY(replyInPlace());
            m_model->inlineReply()->close();
            QTRY_COMPARE(started.size(), 2);
        }
        QTRY_VERIFY(!leaving->isVisible());
        QVERIFY(!ghost->property("taken").toBool());
        QVERIFY(!item(u"inlineReplyCard"_qs));
    }

    // Every way the card closes leaves the same way, with its picture; none leaves it behind.
    void replyLeavesEveryWay_data()
    {
        QTest::addColumn<QString>("way");
        for (const char *way : {"Discard", "Escape", "Return sends", "full window", "another message"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }
    void replyLeavesEveryWay()
    {
        QFETCH(QString, way);
        store().changeSettings([](AppSettings &s) { s.quickReplyReturnSends = true; });
        QVERIFY(openReply());
        QQuickItem *leaving = item(u"leavingReply"_qs);
        QVERIFY(leaving);
        QSignalSpy started(leaving->findChild<QObject *>(u"replyLeaving"_qs), SIGNAL(started()));
        QVERIFY(started.isValid());
        if (way == u"Discard") {
            click(u"discardReply"_qs);
        } else if (way == u"Escape") {
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        } else if (way == u"Return sends") {
            type(u"Hi"_qs);
            QTest::keyClick(m_window.get(), Qt::Key_Return);
            QCOMPARE(store().outgoing().size(), 1);
        } else if (way == u"full window") {
            click(u"popOut"_qs);
            QCOMPARE(m_composers->opened.size(), 1);
        } else {
            store().open(m_card->message(u"Your sign-in code"_qs).id);
        }
        QCOMPARE(store().inlineReply(), std::nullopt);
        QTRY_VERIFY(!item(u"inlineReplyCard"_qs));
        QTRY_COMPARE(started.size(), 1);
        QTRY_VERIFY(!leaving->isVisible());
    }

    // The pill row drops the suggest button's words first, then those of Reply All and Forward;
    // Reply keeps its word, and every layout fits inside its margins. Without an assistant there is
    // no suggest button.
    void pillRowLayouts_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("ai");
        QTest::addColumn<bool>("words");
        QTest::addColumn<bool>("suggestWords");
        QTest::newRow("wide") << 760 << true << true << true;
        QTest::newRow("medium") << 470 << true << true << false;
        QTest::newRow("narrow") << 360 << true << false << false;
        QTest::newRow("medium, AI off") << 470 << false << true << false;
    }
    void pillRowLayouts()
    {
        QFETCH(int, width);
        QFETCH(bool, ai);
        QFETCH(bool, words);
        QFETCH(bool, suggestWords);
        if (!ai)
            store().changeSettings([](AppSettings &s) { s.aiProvider = AIProvider::off; });
        store().open(m_card->message(u"Dinner"_qs).id);
        show(false, {width, 500});
        QTRY_VERIFY(item(u"replyPill"_qs));
        QCOMPARE(item(u"replyPill"_qs)->property("title").toString(), u"Reply"_qs);
        QCOMPARE(item(u"replyAllPill"_qs)->property("title").toString(), words ? u"Reply All"_qs : QString());
        QCOMPARE(item(u"forwardPill"_qs)->property("title").toString(), words ? u"Forward"_qs : QString());
        QQuickItem *suggest = item(u"suggestButton"_qs);
        QCOMPARE(suggest->isVisible(), ai);
        QQuickItem *row = item(u"pillRow"_qs);
        const QQuickItem *forward = item(u"forwardPill"_qs);
        const qreal forwardEnd = forward->mapToItem(row, QPointF(forward->width(), 0)).x();
        if (ai) {
            QCOMPARE(suggest->property("words").toBool(), suggestWords);
            const qreal suggestStart = suggest->mapToItem(row, QPointF(0, 0)).x();
            QVERIFY(suggestStart >= forwardEnd + 10);
            QCOMPARE(suggestStart + suggest->width(), row->width() - 24);
        }
        QVERIFY(forwardEnd <= row->width() - 24);
        if (!words)
            QCOMPARE(forward->width(), 36.0);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<bool>("dark");
        for (const QString &scene : {u"summary"_qs, u"draft"_qs, u"empty"_qs, u"reply-chips"_qs, u"reply-notice"_qs,
                                       u"inline-reply"_qs, u"inline-reply-drag"_qs}) {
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
        } else if (scene == u"reply-notice") {
            store().open(m_card->message(u"Your sign-in code"_qs).id);
        } else if (scene == u"reply-chips") {
            store().open(m_card->message(u"Dinner"_qs).id);
        } else if (scene.startsWith(u"inline-reply")) {
            store().changeSettings([](AppSettings &s) { s.quickReplyShowsFormatting = true; });
            store().open(m_card->message(u"Dinner"_qs).id);
            store().windowState().setInlineReply(InlineReplyRequest{true, u"Saturday works for us."_qs});
        } else {
            const MessageSummary dinner = m_card->message(u"Dinner"_qs);
            store().open(dinner.id);
            store().windowState().setShowSummaryFor(dinner.id);
        }
        settle();
        show(dark);
        if (scene == u"empty") {
            QVERIFY(item(u"emptyReader"_qs)->isVisible());
            QCOMPARE(item(u"emptyTitle"_qs)->property("text").toString(), u"No message selected"_qs);
            QVERIFY(!item(u"draftButton"_qs)->isVisible());
        } else if (scene == u"inline-reply") {
            QTRY_VERIFY(item(u"replyEditor"_qs));
            QVERIFY(replyInPlace());
            InlineReplyController *reply = m_model->inlineReply();
            QCOMPARE(reply->editor()->document()->toPlainText(), u"Saturday works for us."_qs);
            QVERIFY(item(u"sendReply"_qs)->isEnabled());
            QVERIFY(item(u"formatBar"_qs)->isVisible());
            // Two files, the assistant field, and the unavailable on-device model's sentence in the error line.
            for (const QString &name : {u"menu.pdf"_qs, u"directions.txt"_qs}) {
                QFile file(m_files.filePath(name));
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(2400, 'x')) == 2400);
                file.close();
                reply->add({QUrl::fromLocalFile(file.fileName())});
            }
            QTRY_COMPARE(reply->files().size(), 2);
            click(u"assistantToggle"_qs);
            QTRY_VERIFY(item(u"replyAssistantField"_qs)->isVisible());
            reply->setPrompt(u"Make it warmer"_qs);
            reply->write();
            QTRY_VERIFY(item(u"inlineReplyError"_qs)->isVisible());
        } else if (scene == u"inline-reply-drag") {
            QTRY_VERIFY(item(u"replyEditor"_qs));
            QVERIFY(replyInPlace());
        } else if (scene.startsWith(u"reply")) {
            QTRY_VERIFY(item(u"suggestButton"_qs));
            click(u"suggestButton"_qs);
            if (scene == u"reply-chips") {
                QTRY_VERIFY(item(u"replyChip2"_qs) && item(u"replyChip2"_qs)->isVisible());
                m_replyFailure = u"The AI didn't answer."_qs;
                click(u"suggestButton"_qs);
                QTRY_VERIFY(item(u"replyError"_qs)->isVisible());
                QVERIFY(item(u"replyChip2"_qs)->isVisible());
            } else {
                QTRY_VERIFY(item(u"replyNotice"_qs)->isVisible());
                QCOMPARE(m_suggested, 0);
            }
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
        if (scene.startsWith(u"reply")) {
            // The strip has faded in.
            QQuickItem *strip = qobject_cast<QQuickItem *>(item(u"quickReply"_qs)->property("item").value<QObject *>());
            QVERIFY(strip);
            QTRY_COMPARE(strip->opacity(), 1.0);
        }
        // A file held over the reply card until the picture is taken.
        QMimeData held;
        held.setUrls({QUrl::fromLocalFile(m_files.filePath(u"held.txt"_qs))});
        QQuickItem *replyCard = item(u"inlineReplyCard"_qs);
        if (scene == u"inline-reply-drag")
            ViewDriver::dragOver(*m_window, replyCard->mapToScene(QPointF(60, 20)).toPoint(), held, Qt::CopyAction);
        const QImage image = ViewGrab::settled(*m_window);
        // The card's own fill, just inside its edge below the toolbar.
        QVERIFY(ViewGrab::near(image.pixelColor(30, 300), palette.card));
        if (scene.startsWith(u"reply")) {
            // The Reply pill's accent fill beside its icon, and the fade's opaque foot beside the row.
            const QQuickItem *pill = item(u"replyPill"_qs);
            const QPointF onFill = pill->mapToScene(QPointF(5, pill->height() / 2));
            QVERIFY2(ViewGrab::near(image.pixelColor(onFill.toPoint()), m_model->highlightColor()),
                     qPrintable(image.pixelColor(onFill.toPoint()).name() + u" at "_qs
                                + QString::number(onFill.x()) + u","_qs + QString::number(onFill.y())));
            const QPointF besideRow = item(u"pillRow"_qs)->mapToScene(QPointF(10, 2));
            QVERIFY(ViewGrab::near(image.pixelColor(besideRow.toPoint()), palette.card));
        }
        if (scene.startsWith(u"inline-reply")) {
            // Inside the reply card's left edge: the card's fill, or the accent while a file is held over it.
            const QPoint inside = replyCard->mapToScene(QPointF(1, replyCard->height() / 2)).toPoint();
            const QColor edge = scene == u"inline-reply-drag" ? m_model->highlightColor() : palette.card;
            QVERIFY2(ViewGrab::near(image.pixelColor(inside), edge), qPrintable(image.pixelColor(inside).name()));
        }
        if (scene == u"inline-reply") {
            // The format bar's pill fill after its last control.
            const QQuickItem *bar = item(u"formatBar"_qs);
            const QPointF onBar = bar->mapToScene(QPointF(bar->width() - 8, 4));
            QVERIFY(ViewGrab::near(image.pixelColor(onBar.toPoint()), palette.pill));
        }
        picture(scene, dark);
    }
};

QTEST_MAIN(tst_DetailCardView)
#include "tst_DetailCardView.moc"
