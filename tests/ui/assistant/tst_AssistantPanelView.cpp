#include "AIError.h"
#include "AIKeyring.h"
#include "AssistantPanelModel.h"
#include "ComposerRecorder.h"
#include "Dropdown.h"
#include "KitFonts.h"
#include "Keychain.h"
#include "Looks.h"
#include "MailStore.h"
#include "MemoryKeychainBackend.h"
#include "NetworkCanary.h"
#include "QmlWarnings.h"
#include "RunTask.h"
#include "StarStep.h"
#include "ViewDriver.h"
#include "ViewGrab.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_AssistantPlugin)

// The assistant panel driven offscreen as a user would, on the sample mailbox with services of the
// test's own: typing and Return, Escape, the keyboard's order, clicks on tabs, quick asks, steps,
// found rows, drafts, Copy and the menus; what the store and the services saw; pictures light and dark.
class tst_AssistantPanelView : public QObject {
    Q_OBJECT

    QmlWarnings m_warnings;
    QTemporaryDir m_dir;
    std::unique_ptr<MailStore> m_store;
    std::shared_ptr<ComposerRecorder> m_composers;
    std::unique_ptr<AssistantPanelModel> m_panel;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QStringList m_asked;
    std::function<AIService::AssistantAnswer(const QString &, MailStore &)> m_answer;
    std::function<QString(const QString &)> m_grammar;
    // The AI service itself instead of the test's answers.
    bool m_realService = false;

    MailStore &store() { return *m_store; }
    QQuickItem *item(QStringView name) const { return ViewDriver::item(*m_window, name); }

    AssistantServices services()
    {
        AssistantServices s;
        s.assistant = [this](QString request, MailStore &store, std::optional<QString>, std::optional<QString>,
                             QStringList, std::optional<MessageSummary>) -> QCoro::Task<AIService::AssistantAnswer> {
            m_asked.append(request);
            co_return m_answer(request, store);
        };
        s.grammar = [this](QString text, MailStore &) -> QCoro::Task<QString> { co_return m_grammar(text); };
        s.reply = [](MessageSummary, QString text, MailStore &) -> QCoro::Task<AIService::ReplyAssistance> {
            co_return AIService::ReplyAssistance{AIService::ReplyAssistance::Kind::answer, u"About "_qs + text};
        };
        return s;
    }
    void show(bool dark)
    {
        // The main window makes its drop-downs draw in its own look; here the test window's.
        Dropdown::shared().dark = [dark] { return dark; };
        m_panel = std::make_unique<AssistantPanelModel>(store(), m_realService ? AssistantServices::service() : services());
        m_window = ViewDriver::show(m_engine, QByteArrayLiteral(R"(
            import QtQuick
            import Wren.Kit
            import Wren.Assistant
            Window {
                id: window
                required property AssistantPanelModel panel
                property bool dark: false
                width: 600; height: 620
                color: (dark ? Kit.dark : Kit.light).frame
                AssistantPanel {
                    x: 40; y: 60
                    panel: window.panel
                    pal: window.dark ? Kit.dark : Kit.light
                    maxHeight: 446
                }
            })"),
                                       {{u"panel"_qs, QVariant::fromValue(m_panel.get())}, {u"dark"_qs, dark}});
        QVERIFY(m_window);
        m_window->requestActivate();
        QTRY_VERIFY(item(u"assistantField")->hasActiveFocus());
    }
    QImage picture(const QString &name, bool dark)
    {
        const QImage image = ViewGrab::settled(*m_window);
        const QString path = qEnvironmentVariable("WRENFIELD_BUILD_DIR") + u"/assistant-"_qs + name + u"-"_qs
                             + (dark ? u"dark"_qs : u"light"_qs) + u".png"_qs;
        if (!qEnvironmentVariableIsEmpty("WRENFIELD_BUILD_DIR"))
            image.save(path);
        return image;
    }
    // Keys as typed, one by one.
    void type(const QString &text)
    {
        for (QChar c : text)
            QTest::keyClick(m_window.get(), c.toLatin1());
    }
    void click(QStringView name)
    {
        // Scrolled into the card's view first, as a person would.
        QQuickItem *scroller = item(u"assistantScroll");
        QQuickItem *target = item(name);
        if (scroller && target && scroller->isVisible() && scroller->isAncestorOf(target)) {
            QQuickItem *content = scroller->property("contentItem").value<QQuickItem *>();
            const double y = target->mapToItem(content, QPointF(0, 0)).y();
            scroller->setProperty("contentY", std::max(0.0, y - 10));
            ViewGrab::drawn(*m_window);
        }
        QVERIFY2(ViewDriver::click(*m_window, name), qPrintable(name.toString()));
    }
    QStringList sortedIDs() const
    {
        QStringList ids = m_store->messages().keys();
        ids.sort();
        return ids;
    }
    // The fills a person sees first: the card and the tab strip.
    void checkFrame(const QImage &image, bool dark)
    {
        const QQuickItem *card = item(u"assistantCard");
        const QPointF corner = card->mapToScene(QPointF(0, 0));
        QCOMPARE(corner, QPointF(40, 60));
        QCOMPARE(card->width(), 520.0);
        const QPoint inCard = (corner + QPointF(card->width() - 12, card->height() / 2)).toPoint();
        QVERIFY(ViewGrab::near(image.pixelColor(inCard), dark ? QColor(42, 42, 44) : QColor(244, 244, 245)));
        const QQuickItem *tabs = item(u"assistantTabs");
        const QPoint inTabs = tabs->mapToScene(QPointF(1.5, tabs->height() / 2)).toPoint();
        QVERIFY2(ViewGrab::near(image.pixelColor(inTabs), QColor(29, 29, 31), 24),
                 qPrintable(image.pixelColor(inTabs).name()));
    }

private slots:
    void initTestCase()
    {
        // QtTest's own log handler took over when the run began: record again.
        QmlWarnings::watch();
        Keychain::setBackend(std::make_shared<MemoryKeychainBackend>());
        KitFonts::install();
        m_engine.addImportPath(u"qrc:/"_qs);
        Dropdown::shared().setEngine(&m_engine);
    }
    void init()
    {
        m_store = std::make_unique<MailStore>(m_dir.path() + u"/root-"_qs
                                              + QString::number(QRandomGenerator::global()->generate()));
        m_composers = std::make_shared<ComposerRecorder>();
        m_store->setComposerWindows(m_composers);
        m_store->windowState().setShowAssistant(true);
        m_asked.clear();
        m_realService = false;
        m_answer = [](const QString &request, MailStore &) {
            AIService::AssistantAnswer answer;
            answer.reply = u"Answer to "_qs + request;
            return answer;
        };
        m_grammar = [](const QString &text) { return u"Fixed: "_qs + text; };
    }
    void cleanup()
    {
        Dropdown::shared().close(false);
        m_window.reset();
        m_panel.reset();
        m_store.reset();
        const QStringList warnings = QmlWarnings::take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }

    // The field has the keyboard when the panel shows; Shift+Return breaks the line, Return asks.
    void typingAndReturnAsk()
    {
        show(false);
        type(u"Any news"_qs);
        QTest::keyClick(m_window.get(), Qt::Key_Return, Qt::ShiftModifier);
        type(u"today?"_qs);
        QCOMPARE(m_panel->input(), u"Any news\ntoday?"_qs);
        QVERIFY(m_asked.isEmpty());
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(m_asked, QStringList{u"Any news\ntoday?"_qs});
        QCOMPARE(m_panel->input(), QString());
        QTRY_VERIFY(item(u"turnReply") && item(u"turnReply")->isVisible());
        QVERIFY(item(u"assistantClear")->isVisible());
        // Spaces only: the button stays disabled and Return leaves them in the field.
        type(u"   "_qs);
        QVERIFY(!item(u"assistantSend")->isEnabled());
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(m_panel->input(), u"   "_qs);
        QCOMPARE(m_asked.size(), 1);
    }

    // The send button, reached with Tab, asks on each of the keys that press a button.
    void sendFromTheKeyboard_data() { ViewDriver::pressKeyRows(); }
    void sendFromTheKeyboard()
    {
        QFETCH(int, key);
        show(false);
        type(u"Any news"_qs);
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QVERIFY(item(u"assistantSend")->hasActiveFocus());
        QTest::keyClick(m_window.get(), Qt::Key(key));
        QCOMPARE(m_asked, QStringList{u"Any news"_qs});
    }

    // Escape with the focus anywhere in the panel closes it.
    void escapeCloses()
    {
        show(false);
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(!store().showAssistant());
        store().windowState().setShowAssistant(true);
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QVERIFY(!item(u"assistantField")->hasActiveFocus());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(!store().showAssistant());
    }

    // Tab walks the panel top to bottom and shows the kit's ring on each stop; Space on a tab picks it.
    void keyboardOrder()
    {
        show(false);
        m_panel->setInput(u"x"_qs);
        const QStringList order{u"assistantSend"_qs, u"tab:AI Assistant"_qs, u"tab:Fix Grammar"_qs, u"tab:Reply"_qs};
        for (const QString &name : order) {
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
            QQuickItem *stop = item(name);
            QVERIFY2(stop->hasActiveFocus(), qPrintable(name));
            const QQuickItem *ring = ViewGrab::named(stop, u"focusRing");
            QVERIFY2(ring && ring->isVisible(), qPrintable(name));
        }
        QTest::keyClick(m_window.get(), Qt::Key_Space);
        QCOMPARE(m_panel->tab(), int(AssistantPanelModel::ReplyTab));
        // Back to the quick asks above the field: Return on one asks it.
        m_panel->setTab(AssistantPanelModel::AssistantTab);
        item(u"assistantField")->forceActiveFocus();
        QTest::keyClick(m_window.get(), Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(m_window.get(), Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(item(u"quickAsk:Archive the newsletters")->hasActiveFocus());
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(m_asked, QStringList{u"Archive the newsletters"_qs});
    }

    // Tabs keep the typed text and change the placeholder; the grammar result copies as shown.
    void tabsAndGrammar()
    {
        show(false);
        type(u"i has went"_qs);
        click(u"tab:Fix Grammar");
        QCOMPARE(m_panel->tab(), int(AssistantPanelModel::GrammarTab));
        QCOMPARE(m_panel->input(), u"i has went"_qs);
        QCOMPARE(m_panel->placeholder(), u"Text to fix…"_qs);
        click(u"assistantSend");
        QTRY_COMPARE(m_panel->grammarOut(), u"Fixed: i has went"_qs);
        QTRY_VERIFY(item(u"grammarCopy")->isVisible());
        click(u"grammarCopy");
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Fixed: i has went"_qs);
    }

    // A step's Undo, a found row and "Edit and Send" as clicks: what the store and the composers saw.
    void turnActions()
    {
        const QStringList ids = sortedIDs();
        const QString target = ids[0];
        store().organiser().setFlagged({target}, false, false);
        m_answer = [ids, target](const QString &, MailStore &store) {
            AIService::AssistantAnswer answer;
            answer.steps = {starStep(store, target)};
            answer.reply = u"Done."_qs;
            answer.foundIDs = ids.mid(0, 7);
            answer.draft = AIService::AssistantDraft{u"ida@fixture.example"_qs, u"Hello"_qs, u"Body"_qs};
            return answer;
        };
        show(false);
        m_panel->quickAsk(u"star it"_qs);
        QTRY_VERIFY(item(u"stepUndo") && item(u"stepUndo")->isVisible());
        QVERIFY(store().messages().value(target).flagged);
        click(u"stepUndo");
        QVERIFY(!store().messages().value(target).flagged);
        click(u"stepUndo");
        QCOMPARE(store().toast()->message, u"Nothing to undo"_qs);

        QVERIFY(item(u"found:"_qs + ids[5])->isVisible());
        QVERIFY(!item(u"found:"_qs + ids[6]));
        click(u"showAll");
        QTRY_VERIFY(item(u"found:"_qs + ids[6]));

        click(u"editAndSend");
        QVERIFY(!store().showAssistant());
        QCOMPARE(m_composers->opened.size(), 1);
        QCOMPARE(m_composers->opened[0].first.to, u"ida@fixture.example"_qs);
        store().windowState().setShowAssistant(true);
        click(u"found:"_qs + ids[2]);
        QVERIFY(!store().showAssistant());
        QCOMPARE(store().focusedID(), std::optional(ids[2]));
    }

    // The provider menu's rows and "AI Settings…", which leaves the request for the AI pane.
    void providerMenu()
    {
        store().changeSettings([](AppSettings &s) { s.aiProvider = AIProvider::gemini; });
        show(false);
        click(u"aiProviderMenu");
        QTRY_VERIFY(ViewDriver::menuShown());
        const QStringList titles = ViewDriver::menuTitles();
        QVERIFY(titles.contains(u"Your API Key"_qs));
        QVERIFY(titles.contains(u"On This Computer"_qs));
        QVERIFY(ViewDriver::choose(u"AI Settings…"));
        QTRY_COMPARE(store().windowState().requestedSettingsPane(), std::optional(u"AI"_qs));
        QCOMPARE(store().settings().aiProvider, AIProvider::gemini);
    }

    // The default choice, the on-device model, cannot run here: the header asks for a choice, and a
    // question fails with a sentence that names nothing this desktop lacks and leads to the AI pane.
    void onDeviceModelMissing()
    {
        QCOMPARE(store().settings().aiProvider, AIProvider::apple);
        m_realService = true;
        show(false);
        QCOMPARE(item(u"aiProviderLabel")->property("text").toString(), u"· Choose an AI"_qs);
        type(u"What did Fieldnotes write about?"_qs);
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_VERIFY(item(u"turnError") && item(u"turnError")->isVisible());
        const QString error = item(u"turnError")->property("text").toString();
        QCOMPARE(error, u"This computer can't run an on-device model. Choose an AI in Settings → AI."_qs);
        store().changeSettings([](AppSettings &s) { s.aiProvider = AIProvider::ollama; });
        QTRY_COMPARE(item(u"aiProviderLabel")->property("text").toString(), u"· Ollama"_qs);
        QCOMPARE(store().settings().aiProvider, AIProvider::ollama);
    }

    // A key stored while the menu is open shows in its rows at once, not at the next opening.
    void providerMenuFollowsKeys()
    {
        const auto geminiDetail = [] {
            for (const DropItem &row : Dropdown::shared().model()->currentRows())
                if (row.title == u"Gemini")
                    return row.detail.value_or(QString());
            return u"no row"_qs;
        };
        show(false);
        click(u"aiProviderMenu");
        QTRY_VERIFY(ViewDriver::menuShown());
        QCOMPARE(geminiDetail(), u"Add API Key"_qs);
        QCOMPARE(TestSupport::run(AIKeyring::shared().setKey(u"g-key"_qs, AIProvider::gemini)), std::nullopt);
        QTRY_VERIFY(ViewDriver::menuShown());
        QCOMPARE(geminiDetail(), QString());
        TestSupport::run(AIKeyring::shared().setKey(QString(), AIProvider::gemini));
        QCOMPARE(geminiDetail(), u"Add API Key"_qs);
    }

    // Text from a model or a message never loads anything: an image tag in a reply or a subject
    // stays text, and a loopback canary sees no request.
    void markupStaysText()
    {
        NetworkCanary canary;
        const QString tag = u"<img src="_qs + canary.url(u"x"_qs) + u">"_qs;
        const QString id = sortedIDs()[0];
        MessageSummary message = store().messages().value(id);
        message.subject = tag;
        store().setMessage(message);
        m_answer = [tag, id](const QString &, MailStore &) {
            AIService::AssistantAnswer answer;
            answer.reply = tag;
            answer.foundIDs = {id};
            return answer;
        };
        show(false);
        m_panel->quickAsk(u"show me"_qs);
        QTRY_VERIFY(item(u"turnReply") && item(u"turnReply")->isVisible());
        ViewGrab::drawn(*m_window);
        QVERIFY(canary.quietThrough(m_engine));
        QCOMPARE(item(u"turnReply")->property("text").toString(), tag);
    }

    // Pictures of the panel's states, light and dark, with the card and tab strip fills checked.
    void pictures_data()
    {
        addLooks();
    }
    void pictures()
    {
        QFETCH(bool, dark);
        const QStringList ids = sortedIDs();
        show(dark);
        checkFrame(picture(u"greeting"_qs, dark), dark);

        m_answer = [](const QString &, MailStore &) -> AIService::AssistantAnswer { throw AIError::off(); };
        m_panel->quickAsk(u"Archive the newsletters"_qs);
        QTRY_VERIFY(item(u"turnError") && item(u"turnError")->isVisible());
        checkFrame(picture(u"failed"_qs, dark), dark);

        m_panel->clear();
        m_answer = [ids](const QString &, MailStore &store) {
            AIService::AssistantStep step = starStep(store, ids[0]);
            step.detail = u"from Jonas"_qs;
            AIService::AssistantAnswer answer;
            answer.steps = {step};
            answer.reply = u"Here is what I found."_qs;
            answer.foundIDs = ids.mid(0, 7);
            answer.foundReasons.insert(ids[0], u"Mentions Friday"_qs);
            return answer;
        };
        m_panel->quickAsk(u"Star the dinner mail and find the rest"_qs);
        QTRY_VERIFY(item(u"showAll") && item(u"showAll")->isVisible());
        checkFrame(picture(u"found"_qs, dark), dark);

        m_panel->clear();
        m_answer = [](const QString &, MailStore &) {
            AIService::AssistantAnswer answer;
            answer.reply = u"Here is a draft."_qs;
            answer.draft = AIService::AssistantDraft{u"jonas@fixture.example"_qs, u"Saturday dinner"_qs,
                                                     u"Hi Jonas,\n\nMira and I will be there at 7:30.\n\nNoor"_qs};
            return answer;
        };
        m_panel->quickAsk(u"Write to Jonas that we are coming"_qs);
        QTRY_VERIFY(item(u"editAndSend") && item(u"editAndSend")->isVisible());
        checkFrame(picture(u"draft"_qs, dark), dark);

        m_panel->setTab(AssistantPanelModel::GrammarTab);
        m_grammar = [](const QString &) { return u"I sent it yesterday."_qs; };
        m_panel->quickAsk(u"I have sent it yesterday."_qs);
        QTRY_VERIFY(item(u"grammarCopy") && item(u"grammarCopy")->isVisible());
        checkFrame(picture(u"grammar"_qs, dark), dark);

        m_panel->setTab(AssistantPanelModel::ReplyTab);
        QTRY_VERIFY(item(u"replyHint")->isVisible());
        checkFrame(picture(u"reply-none"_qs, dark), dark);
        store().open(ids[0]);
        QTRY_VERIFY(item(u"replyingTo")->isVisible());
        checkFrame(picture(u"reply-open"_qs, dark), dark);

        click(u"aiProviderMenu");
        QTRY_VERIFY(ViewDriver::menuShown());
        const QImage shot = ViewDriver::menuPicture();
        // Taken before the card had faded in, the picture was black.
        QVERIFY(!shot.isNull());
        if (!qEnvironmentVariableIsEmpty("WRENFIELD_BUILD_DIR"))
            shot.save(qEnvironmentVariable("WRENFIELD_BUILD_DIR") + u"/assistant-provider-menu-"_qs
                      + (dark ? u"dark"_qs : u"light"_qs) + u".png"_qs);
    }
};

QTEST_MAIN(tst_AssistantPanelView)
#include "tst_AssistantPanelView.moc"
