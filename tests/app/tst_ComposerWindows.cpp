#include "AccessibleNames.h"
#include "AttachBrowser.h"
#include "AppCommands.h"
#include "BodyImporter.h"
#include "ComposerModel.h"
#include "ComposerQuote.h"
#include "ComposerRegistry.h"
#include "ComposerSession.h"
#include "ComposerWindowHost.h"
#include "Dictation.h"
#include "FakeRecognizer.h"
#include "KitFonts.h"
#include "LabelPrompt.h"
#include "Looks.h"
#include "MailStore.h"
#include "MessageExport.h"
#include "NoSpeechRecognizer.h"
#include "PastedHtml.h"
#include "PointImport.h"
#include "QmlWarnings.h"
#include "SettingsOpener.h"
#include "TestPaths.h"
#include "SendControl.h"
#include "TextSizes.h"
#include "ViewDriver.h"

#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QTcpServer>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_MenusPlugin)
Q_IMPORT_QML_PLUGIN(Wren_ComposePlugin)

// The composer windows driven offscreen on the sample mailbox: one per open composer, placed over
// the main window, and each way of closing one with the keep-as-draft question and its answers.
class tst_ComposerWindows : public QObject {
    Q_OBJECT
    QmlWarnings m_warnings;
    QTemporaryDir m_root;
    QQmlEngine m_engine;
    std::unique_ptr<MailStore> m_store;
    std::shared_ptr<ComposerRegistry> m_registry;
    std::unique_ptr<QQuickWindow> m_main;
    std::unique_ptr<ComposerWindowHost> m_host;
    bool m_dark = false;

    // Opens a composer; gives its id once its window shows.
    QString compose(ComposeRequest::Kind kind = ComposeRequest::Kind::new_)
    {
        ComposeRequest request;
        request.kind = kind;
        request.messageID = kind == ComposeRequest::Kind::new_ ? std::nullopt : m_store->focusedID();
        return compose(std::move(request));
    }
    QString compose(ComposeRequest request)
    {
        const QList<QString> before = m_registry->models().keys();
        m_store->compose(std::move(request));
        for (const QString &id : m_registry->models().keys()) {
            if (!before.contains(id)) {
                QQuickWindow *window = m_host->window(id);
                if (!window || !QTest::qWaitForWindowExposed(window))
                    return {};
                ViewGrab::drawn(*window);
                return id;
            }
        }
        return {};
    }
    // "At a Time…" from the Send Later menu of a new message to one recipient: the popover shown.
    QQuickItem *openSendLater(const QString &id)
    {
        QQuickWindow *window = m_host->window(id);
        m_registry->model(id)->setTo({MailAddress{QString(), u"ann@example.org"_qs}});
        window->requestActivate();
        if (!QTest::qWaitFor([window] { return QGuiApplication::focusWindow() == window; }))
            return nullptr;
        ViewGrab::drawn(*window);
        if (!ViewDriver::click(*window, u"sendLater") || !QTest::qWaitFor([] { return ViewDriver::menuShown(); })
            || !ViewDriver::choose(u"At a Time…"))
            return nullptr;
        QQuickItem *popover = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] { return (popover = ViewDriver::item(*window, u"sendLaterPopover")) && popover->isVisible(); });
        return shown ? popover : nullptr;
    }
    bool sheetShown(const QString &id) const
    {
        QQuickWindow *window = m_host->window(id);
        const QQuickItem *sheet = window ? ViewDriver::item(*window, u"keepDraftSheet") : nullptr;
        return sheet && sheet->isVisible();
    }
    // A new message that asks before closing: it has a subject.
    QString composeWithContent()
    {
        const QString id = compose();
        if (!id.isEmpty())
            m_registry->model(id)->setSubject(u"Lunch on Friday"_qs);
        return id;
    }

    // A reply whose body reads "Dear team" with "Dear" selected, in its active window; empty when it
    // does not show or never becomes active.
    QString replyWithDearSelected()
    {
        const QString id = compose(ComposeRequest::Kind::reply);
        QQuickWindow *window = m_host->window(id);
        if (!window)
            return {};
        QTextCursor(m_registry->model(id)->editor()).insertText(u"Dear team"_qs);
        QMetaObject::invokeMethod(ViewDriver::item(*window, u"body"), "select", Q_ARG(int, 0), Q_ARG(int, 4));
        window->requestActivate();
        return QTest::qWaitFor([window] { return QGuiApplication::focusWindow() == window; }) ? id : QString();
    }

    static void type(QQuickWindow *window, const QString &text)
    {
        for (const QChar character : text)
            QTest::keyClick(window, character.toLatin1());
    }

    enum Close { closeButton, ctrlW, windowManager };
    void close(const QString &id, int how)
    {
        QQuickWindow *window = m_host->window(id);
        QVERIFY(window);
        switch (how) {
        case closeButton:
            QVERIFY(ViewDriver::click(*window, u"windowButton-close"));
            break;
        case ctrlW:
            // The shortcut belongs to the active window.
            window->requestActivate();
            QTRY_COMPARE(QGuiApplication::focusWindow(), window);
            QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
            break;
        case windowManager:
            window->close();
            break;
        }
    }

private slots:
    void initTestCase()
    {
        // QtTest's own log handler took over when the run began: record again.
        QmlWarnings::watch();
        KitFonts::install();
        m_engine.addImportPath(u"qrc:/"_qs);
        Dropdown::shared().setEngine(&m_engine);
    }

    void init()
    {
        m_store = std::make_unique<MailStore>(m_root.path() + u"/root"_qs);
        QVERIFY(!m_store->accounts().isEmpty()); // the sample mailbox
        m_registry = std::make_shared<ComposerRegistry>();
        m_store->setComposerWindows(m_registry);
        // The main window's centre is (700, 500).
        m_main = std::make_unique<QQuickWindow>();
        m_main->setGeometry(100, 100, 1200, 800);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        m_host = std::make_unique<ComposerWindowHost>(*m_registry, m_engine, [this] { return m_dark ? Palette::dark() : Palette::light(); },
                                                      [this] { return m_main.get(); });
    }

    void cleanup()
    {
        Dropdown::shared().close(false);
        m_host.reset();
        m_main.reset();
        m_store->setComposerWindows(nullptr);
        m_registry.reset();
        m_store.reset();
        const QStringList warnings = QmlWarnings::take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }

    void windowPerComposer()
    {
        const QString first = compose();
        const QString second = compose(ComposeRequest::Kind::reply);
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        QCOMPARE(m_host->count(), 2);
        QQuickWindow *window = m_host->window(first);
        QCOMPARE(window->title(), u"New Message"_qs);
        QCOMPARE(m_host->window(second)->title(), m_registry->model(second)->windowTitle());
        QCOMPARE(window->size(), QSize(680, 600));
        QCOMPARE(window->minimumSize(), QSize(520, 420));
        QVERIFY(window->flags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(window->position(), QPoint(360, 200));
        QCOMPARE(m_host->window(second)->position(), QPoint(384, 224));
        // The newest takes the focus.
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_host->window(second));

        // The title stays what it was at opening.
        m_registry->model(first)->setSubject(u"Changed"_qs);
        QCOMPARE(window->title(), u"New Message"_qs);
        m_registry->model(first)->setSubject(QString());

        // An empty composer closes without a question; the window goes with the registry's key.
        close(first, ctrlW);
        QVERIFY(!m_registry->model(first));
        QVERIFY(!m_host->window(first));
        QCOMPARE(m_host->count(), 1);
        // The next one counts the composers open now.
        const QString third = compose();
        QCOMPARE(m_host->window(third)->position(), QPoint(384, 224));

        // A registry close (a send, a saved draft) takes its window.
        m_registry->model(third)->setClosing();
        m_registry->requestClose(third);
        QVERIFY(!m_host->window(third));
    }

    // New Message and Forward, run as the menus and their keys run them, each open a window that
    // shows; Forward forwards the focused message.
    void commandsOpenWindows()
    {
        LabelPrompt labelPrompt(*m_store);
        MessageExport messageExport(*m_store);
        AppCommands commands(*m_store, labelPrompt, messageExport);
        QVERIFY(m_store->focusedID());
        for (const QString &command : {u"newMessage"_qs, u"forward"_qs}) {
            const QList<QString> before = m_registry->models().keys();
            QVERIFY(commands.trigger(command));
            QCOMPARE(m_registry->models().size(), before.size() + 1);
            for (const QString &id : m_registry->models().keys()) {
                if (before.contains(id))
                    continue;
                QQuickWindow *window = m_host->window(id);
                QVERIFY2(window && QTest::qWaitForWindowExposed(window), qPrintable(command));
                const ComposeRequest &request = m_registry->model(id)->request();
                QCOMPARE(request.kind, command == u"forward"_qs ? ComposeRequest::Kind::forward : ComposeRequest::Kind::new_);
                if (command == u"forward"_qs)
                    QCOMPARE(request.messageID, m_store->focusedID());
            }
        }
        QCOMPARE(m_host->count(), 2);
    }

    void centredWithoutMainWindow()
    {
        m_main->hide();
        const QString id = compose();
        QVERIFY(!id.isEmpty());
        const QRect screen = m_host->window(id)->screen()->availableGeometry();
        QCOMPARE(m_host->window(id)->geometry().center(), screen.center());
    }

    void keepDraftSheet_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("answer"); // a button's object name, or a key
        QTest::addColumn<bool>("stays");
        QTest::addColumn<bool>("saved");
        QTest::newRow("close button, Cancel") << int(closeButton) << u"keepDraftCancel"_qs << true << false;
        QTest::newRow("close button, Delete") << int(closeButton) << u"keepDraftDelete"_qs << false << false;
        QTest::newRow("close button, Save Draft") << int(closeButton) << u"keepDraftSave"_qs << false << true;
        QTest::newRow("Ctrl+W, Escape") << int(ctrlW) << u"Escape"_qs << true << false;
        QTest::newRow("Ctrl+W, Return saves") << int(ctrlW) << u"Return"_qs << false << true;
        QTest::newRow("window manager, Delete") << int(windowManager) << u"keepDraftDelete"_qs << false << false;
        QTest::newRow("Tab to Delete, Return") << int(closeButton) << u"Tab Return"_qs << false << false;
        // The keyboard goes round the sheet's buttons, never to the fields behind it.
        QTest::newRow("Tab round to Save Draft, Return") << int(closeButton) << u"Tab Tab Tab Return"_qs << false << true;
        QTest::newRow("Shift+Tab to Cancel, Return") << int(closeButton) << u"Backtab Return"_qs << true << false;
    }
    void keepDraftSheet()
    {
        QFETCH(int, how);
        QFETCH(QString, answer);
        QFETCH(bool, stays);
        QFETCH(bool, saved);
        const QString id = composeWithContent();
        QVERIFY(!id.isEmpty());
        const std::shared_ptr<ComposerModel> model = m_registry->model(id);
        QPointer<QQuickWindow> window = m_host->window(id);
        close(id, how);
        QTRY_VERIFY(sheetShown(id));
        // The question holds the window open.
        QVERIFY(window && window->isVisible());
        if (answer.startsWith(u"keepDraft")) {
            QVERIFY(ViewDriver::click(*window, answer));
        } else {
            for (const QString &key : answer.split(u' ')) {
                const Qt::Key code = key == u"Escape" ? Qt::Key_Escape : key == u"Return" ? Qt::Key_Return : Qt::Key_Tab;
                QTest::keyClick(window.data(), code, key == u"Backtab" ? Qt::ShiftModifier : Qt::NoModifier);
            }
        }
        QCOMPARE(bool(m_registry->model(id)), stays);
        QCOMPARE(bool(m_host->window(id)), stays);
        QCOMPARE(model->draftUID().has_value(), saved);
        if (stays) {
            QTRY_VERIFY(!sheetShown(id));
            QCOMPARE(model->subject(), u"Lunch on Friday"_qs);
        }
    }

    void failedSaveKeepsTheWindow()
    {
        const QString id = composeWithContent();
        const std::shared_ptr<ComposerModel> model = m_registry->model(id);
        model->setAccountID(u"no such account"_qs);
        close(id, closeButton);
        QTRY_VERIFY(sheetShown(id));
        QVERIFY(ViewDriver::click(*m_host->window(id), u"keepDraftSave"));
        QVERIFY(m_host->window(id));
        QCOMPARE(model->notice(), std::optional(u"Choose an account before saving this draft."_qs));
        QTRY_VERIFY(!sheetShown(id));
    }

    // The body is the edit's own document: Ctrl+B at a caret makes the next typed text bold, and
    // one undo takes that text away whole.
    void typingFormat()
    {
        const QString id = compose(ComposeRequest::Kind::reply);
        QQuickWindow *window = m_host->window(id);
        const std::shared_ptr<ComposerModel> model = m_registry->model(id);
        QQuickItem *body = ViewDriver::item(*window, u"body");
        QVERIFY(body);
        QTextDocument *document = model->editor();
        QVERIFY(document);
        // The editor starts from the model's body.
        QCOMPARE(document->toPlainText(), model->initialBody().toPlainText());
        const QString before = document->toPlainText();
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        // A reply starts in the body, at its start.
        QTRY_VERIFY(body->hasActiveFocus());
        body->setProperty("cursorPosition", 0);
        QTest::keyClick(window, Qt::Key_B, Qt::ControlModifier);
        type(window, u"Hi"_qs);
        QTRY_VERIFY(QTextCursor(document->findBlockByNumber(0)).block().text().startsWith(u"Hi"_qs));
        QTextCursor at(document);
        for (const int position : {1, 2}) {
            at.setPosition(position);
            QTRY_COMPARE(at.charFormat().fontWeight(), int(QFont::Bold));
        }
        QVERIFY(model->userText().startsWith(u"Hi"_qs));
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(document->toPlainText(), before);
    }

    // Ctrl+U typed in the subject underlines the body's selection; the subject keeps its text.
    void formatKeysFromTheSubject()
    {
        const QString id = compose(ComposeRequest::Kind::reply);
        QQuickWindow *window = m_host->window(id);
        const std::shared_ptr<ComposerModel> model = m_registry->model(id);
        QTextDocument *document = model->editor();
        QTextCursor start(document);
        start.insertText(u"Dear team"_qs);
        QQuickItem *body = ViewDriver::item(*window, u"body");
        QMetaObject::invokeMethod(body, "select", Q_ARG(int, 0), Q_ARG(int, 4));
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QVERIFY(ViewDriver::click(*window, u"subjectField"));
        QTRY_VERIFY(ViewDriver::item(*window, u"subjectField")->hasActiveFocus());
        const QString subject = model->subject();
        QVERIFY(!subject.isEmpty());
        QTest::keyClick(window, Qt::Key_End);
        QTest::keyClick(window, Qt::Key_U, Qt::ControlModifier);
        QCOMPARE(model->subject(), subject);
        QTextCursor at(document);
        at.setPosition(2);
        QVERIFY(at.charFormat().fontUnderline());
        at.setPosition(6);
        QVERIFY(!at.charFormat().fontUnderline());
    }

    // Ctrl+K from the subject asks for the address with the field focused; Return links the body's
    // selection and gives the body the keyboard, Escape links nothing.
    void addLinkByKeys_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("href");
        QTest::newRow("Return adds") << int(Qt::Key_Return) << u"https://example.org"_qs;
        QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << QString();
    }
    void addLinkByKeys()
    {
        QFETCH(int, answer);
        QFETCH(QString, href);
        const QString id = compose(ComposeRequest::Kind::reply);
        QQuickWindow *window = m_host->window(id);
        QTextDocument *document = m_registry->model(id)->editor();
        QTextCursor(document).insertText(u"Dear team"_qs);
        QQuickItem *body = ViewDriver::item(*window, u"body");
        QMetaObject::invokeMethod(body, "select", Q_ARG(int, 5), Q_ARG(int, 9));
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        ViewDriver::item(*window, u"subjectField")->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(ViewDriver::item(*window, u"addLinkSheet")->isVisible());
        QTRY_VERIFY(ViewDriver::item(*window, u"alertInput")->hasActiveFocus());
        type(window, u"example.org"_qs);
        QTest::keyClick(window, Qt::Key(answer));
        QTRY_VERIFY(!ViewDriver::item(*window, u"addLinkSheet")->isVisible());
        QTextCursor at(document);
        at.setPosition(7);
        QCOMPARE(at.charFormat().anchorHref(), href);
        at.setPosition(2);
        QCOMPARE(at.charFormat().anchorHref(), QString());
        QCOMPARE(m_registry->model(id)->subject().contains(u"example"_qs), false);
        if (!href.isEmpty())
            QTRY_VERIFY(body->hasActiveFocus());
    }

    // The foot bar's menus open on a click with their rows; a chosen row acts on the body and the
    // keyboard returns to it.
    void footBarMenus()
    {
        const QString id = replyWithDearSelected();
        QVERIFY(!id.isEmpty());
        QQuickWindow *window = m_host->window(id);
        const std::shared_ptr<ComposerModel> model = m_registry->model(id);
        QQuickItem *body = ViewDriver::item(*window, u"body");
        ViewGrab::drawn(*window);
        QVERIFY(ViewDriver::click(*window, u"formatMenu"));
        QTRY_VERIFY(ViewDriver::menuShown());
        QCOMPARE(ViewDriver::menuTitles().mid(0, 4),
                 (QStringList{u"Bold"_qs, u"Italic"_qs, u"Underline"_qs, u"Strikethrough"_qs}));
        QVERIFY(ViewDriver::choose(u"Bold"));
        QTextCursor at(model->editor());
        at.setPosition(2);
        QTRY_COMPARE(at.charFormat().fontWeight(), int(QFont::Bold));
        QTRY_VERIFY(body->hasActiveFocus());
        QTRY_VERIFY(!ViewDriver::menuShown());

        QVERIFY(ViewDriver::click(*window, u"signatureMenu"));
        QTRY_VERIFY(ViewDriver::menuShown());
        QStringList signatures{u"None"_qs};
        for (const Signature &signature : m_store->signatures())
            signatures << signature.name;
        QCOMPARE(ViewDriver::menuTitles(), signatures);
        QVERIFY(ViewDriver::choose(u"None"));
        QTRY_VERIFY(!model->signatureID());
        QTRY_VERIFY(!ViewDriver::menuShown());

        QVERIFY(ViewDriver::click(*window, u"templateMenu"));
        QTRY_VERIFY(ViewDriver::menuShown());
        QCOMPARE(ViewDriver::menuTitles().size(), std::max<qsizetype>(1, m_store->templates().size()));
        Dropdown::shared().close(false);

        // The reminder's checkbox by a click, then by Space.
        QVERIFY(ViewDriver::click(*window, u"remindIfNoReply"));
        QTRY_VERIFY(model->remindIfNoReply());
        ViewDriver::item(*window, u"remindIfNoReply")->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(ViewGrab::named(ViewDriver::item(*window, u"remindIfNoReply"), u"focusRing")->isVisible());
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(!model->remindIfNoReply());
    }

    // "At a Time…" from the Send Later menu opens the popover: a day of next month and Schedule send
    // then; Escape or a click beside it close it and send nothing.
    void sendLaterPopover_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("sent");
        QTest::newRow("Schedule") << u"schedule"_qs << true;
        QTest::newRow("Escape") << u"escape"_qs << false;
        QTest::newRow("a click beside it") << u"beside"_qs << false;
    }
    void sendLaterPopover()
    {
        QFETCH(QString, how);
        QFETCH(bool, sent);
        const QString id = compose();
        QQuickWindow *window = m_host->window(id);
        QQuickItem *popover = openSendLater(id);
        QVERIFY(popover);
        ViewGrab::drawn(*window);
        QVERIFY(ViewDriver::click(*window, u"nextMonth"));
        ViewGrab::drawn(*window);
        QVERIFY(ViewDriver::click(*window, u"day:10"));
        const QDate next = QDate::currentDate().addMonths(1);
        const qsizetype queued = m_store->outgoing().size();
        if (how == u"schedule") {
            QVERIFY(ViewDriver::click(*window, u"schedule"));
        } else if (how == u"escape") {
            QTest::keyClick(window, Qt::Key_Escape);
        } else {
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(40, 200));
        }
        QTRY_COMPARE(m_store->outgoing().size(), queued + (sent ? 1 : 0));
        QCOMPARE(bool(m_host->window(id)), !sent);
        if (sent) {
            QCOMPARE(QDateTime::fromSecsSinceEpoch(qint64(m_store->outgoing().last().sendAt)).date(),
                     QDate(next.year(), next.month(), 10));
        } else {
            QTRY_VERIFY(!popover->isVisible());
            QVERIFY(m_registry->model(id));
        }
    }

    // The popover's clock answers a click on a number, the mouse wheel and Up and Down, not only a
    // drag; a day before today is drawn disabled and a click on it changes nothing.
    void sendLaterClock()
    {
        const QString id = compose();
        QQuickWindow *window = m_host->window(id);
        QQuickItem *popover = openSendLater(id);
        QVERIFY(popover);
        const SendControl *control = window->findChild<SendControl *>();
        QVERIFY(control);
        const auto chosen = [control] {
            return QString::asprintf("%02d %02d:%02d", control->customDay(), control->customHour(), control->customMinute());
        };
        // A day of next month: every hour of it lies ahead.
        ViewGrab::drawn(*window);
        QVERIFY(ViewDriver::click(*window, u"nextMonth"));
        ViewGrab::drawn(*window);
        QVERIFY(ViewDriver::click(*window, u"day:10"));
        const int hour = control->customHour();
        const int minute = control->customMinute();
        const auto at = [](int day, int h, int m) { return QString::asprintf("%02d %02d:%02d", day, h, m); };

        QQuickItem *hours = ViewDriver::item(*window, u"sendLaterHour");
        const QPointF middle(hours->width() / 2, hours->height() / 2);
        QTest::mouseClick(window, Qt::LeftButton, {}, hours->mapToScene(middle + QPointF(0, 30)).toPoint());
        QCOMPARE(chosen(), at(10, (hour + 1) % 24, minute));
        QTest::mouseClick(window, Qt::LeftButton, {}, hours->mapToScene(middle - QPointF(0, 60)).toPoint());
        QCOMPARE(chosen(), at(10, (hour + 23) % 24, minute));
        // The click left the keyboard on the wheel.
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(chosen(), at(10, hour, minute));
        QTest::keyClick(window, Qt::Key_Up);
        QCOMPARE(chosen(), at(10, (hour + 23) % 24, minute));

        QQuickItem *minutes = ViewDriver::item(*window, u"sendLaterMinute");
        const QPointF inside = minutes->mapToScene(QPointF(minutes->width() / 2, minutes->height() / 2));
        QWheelEvent down(inside, window->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(window, &down);
        QCOMPARE(chosen(), at(10, (hour + 23) % 24, (minute + 1) % 60));

        // Last month: every day lies before today.
        QVERIFY(ViewDriver::click(*window, u"previousMonth"));
        ViewGrab::drawn(*window);
        QVERIFY(ViewDriver::click(*window, u"previousMonth"));
        ViewGrab::drawn(*window);
        QQuickItem *past = ViewDriver::item(*window, u"day:10");
        QVERIFY(past);
        QVERIFY(!past->isEnabled());
        QVERIFY(ViewDriver::click(*window, u"day:10"));
        QCOMPARE(chosen(), at(10, (hour + 23) % 24, (minute + 1) % 60));
        QVERIFY(popover->isVisible());
    }

    // A new message starts in To: an address and a comma make a chip.
    void addressMakesAChip()
    {
        const QString id = compose();
        QQuickWindow *window = m_host->window(id);
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QTRY_VERIFY(ViewDriver::item(*window, u"recipientInput:to")->hasActiveFocus());
        type(window, u"ann@example.org,"_qs);
        QCOMPARE(m_registry->model(id)->to(), (QList<MailAddress>{MailAddress{QString(), u"ann@example.org"_qs}}));
        QTRY_VERIFY(ViewDriver::item(*window, u"chip:ann@example.org"));
        QCOMPARE(ViewDriver::item(*window, u"recipientInput:to")->property("text").toString(), QString());
        // Backspace selects the chip, a second removes it.
        QTest::keyClick(window, Qt::Key_Backspace);
        QTest::keyClick(window, Qt::Key_Backspace);
        QVERIFY(m_registry->model(id)->to().isEmpty());
    }

    // Every control a click or the keyboard reaches in a composer has a role and a name a screen
    // reader can say: the fields, the chips and their remove buttons, the foot's controls, the
    // quote's toggle.
    void controlsHaveNames_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("new") << int(ComposeRequest::Kind::new_);
        QTest::newRow("reply") << int(ComposeRequest::Kind::reply);
    }
    void controlsHaveNames()
    {
        QFETCH(int, kind);
        const QString id = compose(ComposeRequest::Kind(kind));
        QQuickWindow *window = m_host->window(id);
        const std::shared_ptr<ComposerModel> model = m_registry->model(id);
        model->setTo({MailAddress{u"Bob"_qs, u"bob@example.org"_qs}});
        model->setShowCcBcc(true);
        QTRY_VERIFY(ViewDriver::item(*window, u"chip:bob@example.org"));
        QTRY_VERIFY(ViewDriver::item(*window, u"recipientInput:bcc"));
        ViewGrab::drawn(*window);
        const QStringList unnamed = AccessibleNames::missing(*window->contentItem());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u"; ")));
    }

    // A click on a chip selects it and gives its row the keyboard, so Backspace removes that chip
    // rather than selecting the last one.
    void clickSelectsAChip()
    {
        const QString id = compose();
        QQuickWindow *window = m_host->window(id);
        const MailAddress ann{QString(), u"ann@example.org"_qs};
        const MailAddress bob{u"Bob"_qs, u"bob@example.org"_qs};
        m_registry->model(id)->setTo({ann, bob});
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QTRY_VERIFY(ViewDriver::item(*window, u"chip:ann@example.org"));
        ViewDriver::item(*window, u"subjectField")->forceActiveFocus();
        // The chips are laid out by the next frame.
        ViewGrab::drawn(*window);
        QVERIFY(ViewDriver::click(*window, u"chip:ann@example.org"));
        QTRY_VERIFY(ViewDriver::item(*window, u"recipientInput:to")->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Backspace);
        QCOMPARE(m_registry->model(id)->to(), QList<MailAddress>{bob});
    }

    // A chip's menu, from a right click or from the context-menu key once the chip is selected:
    // the two copies put plain text on the clipboard, Remove takes the chip away.
    void chipMenu_data()
    {
        QTest::addColumn<bool>("menuKey");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("left");
        QTest::newRow("address") << false << u"bob@example.org"_qs << u"Copy Address"_qs << u"bob@example.org"_qs << 2;
        QTest::newRow("name and address") << false << u"bob@example.org"_qs << u"Copy Name and Address"_qs
                                          << u"Bob <bob@example.org>"_qs << 2;
        QTest::newRow("no name: the address alone") << true << u"ann@example.org"_qs << u"Copy Name and Address"_qs
                                                    << u"ann@example.org"_qs << 2;
        QTest::newRow("remove") << true << u"ann@example.org"_qs << u"Remove"_qs << u"unchanged"_qs << 1;
    }
    void chipMenu()
    {
        QFETCH(bool, menuKey);
        QFETCH(QString, chip);
        QFETCH(QString, choice);
        QFETCH(QString, clipboard);
        QFETCH(int, left);
        const QString id = compose();
        QQuickWindow *window = m_host->window(id);
        m_registry->model(id)->setTo({MailAddress{QString(), u"ann@example.org"_qs}, MailAddress{u"Bob"_qs, u"bob@example.org"_qs}});
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QTRY_VERIFY(ViewDriver::item(*window, u"chip:"_qs + chip));
        ViewGrab::drawn(*window);
        QGuiApplication::clipboard()->setText(u"unchanged"_qs);
        if (menuKey) {
            QVERIFY(ViewDriver::click(*window, u"chip:"_qs + chip));
            QTRY_VERIFY(ViewDriver::item(*window, u"recipientInput:to")->hasActiveFocus());
            QTest::keyClick(window, Qt::Key_Menu);
        } else {
            QVERIFY(ViewDriver::click(*window, u"chip:"_qs + chip, Qt::RightButton));
        }
        QTRY_VERIFY(ViewDriver::menuShown());
        QCOMPARE(ViewDriver::menuTitles(), (QStringList{u"Copy Address"_qs, u"Copy Name and Address"_qs, u"Remove"_qs}));
        QVERIFY(ViewDriver::choose(choice));
        QTRY_COMPARE(m_registry->model(id)->to().size(), left);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), clipboard);
    }

    // The Cc/Bcc button is on the keyboard's way out of the To field, with its ring; pressing it
    // shows the two rows and moves on into Cc.
    void ccBccFromTheKeyboard_data() { ViewDriver::pressKeyRows(); }
    void ccBccFromTheKeyboard()
    {
        QFETCH(int, key);
        const QString id = compose();
        QQuickWindow *window = m_host->window(id);
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QTRY_VERIFY(ViewDriver::item(*window, u"recipientInput:to")->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem *button = ViewDriver::item(*window, u"ccBccButton");
        QTRY_VERIFY(button->hasActiveFocus());
        QVERIFY(ViewGrab::named(button, u"focusRing")->isVisible());
        QTest::keyClick(window, Qt::Key(key));
        QTRY_VERIFY(m_registry->model(id)->showCcBcc());
        QTRY_VERIFY(ViewDriver::item(*window, u"recipientInput:cc")->hasActiveFocus());
    }

    // The nearest named item holding the keyboard.
    static QString focusName(QQuickWindow *window)
    {
        for (const QQuickItem *at = window->activeFocusItem(); at; at = at->parentItem())
            if (!at->objectName().isEmpty())
                return at->objectName();
        return u"(none)"_qs;
    }

    // Tab walks a new message From, To, (Cc, Bcc), Subject, the body, the foot's controls and Send,
    // then round again; Shift+Tab walks the same way back. Neither the body nor the AI prompt types
    // the tab.
    void tabWalk_data()
    {
        QTest::addColumn<bool>("ccBcc");
        QTest::addColumn<QStringList>("order");
        const QStringList foot{u"subjectField"_qs, u"body"_qs, u"aiPrompt"_qs, u"attachFiles"_qs, u"formatMenu"_qs,
                               u"signatureMenu"_qs, u"templateMenu"_qs, u"fixGrammar"_qs, u"dictation"_qs,
                               u"remindIfNoReply"_qs, u"sendButton"_qs, u"sendLater"_qs, u"fromMenu"_qs};
        QTest::newRow("new message") << false << QStringList{u"recipientInput:to"_qs, u"ccBccButton"_qs} + foot;
        QTest::newRow("with Cc and Bcc")
            << true << QStringList{u"recipientInput:to"_qs, u"recipientInput:cc"_qs, u"recipientInput:bcc"_qs} + foot;
    }
    void tabWalk()
    {
        QFETCH(bool, ccBcc);
        QFETCH(QStringList, order);
        const QString id = compose();
        QQuickWindow *window = m_host->window(id);
        const std::shared_ptr<ComposerModel> model = m_registry->model(id);
        model->setShowCcBcc(ccBcc);
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QTRY_VERIFY(ViewDriver::item(*window, u"recipientInput:to")->hasActiveFocus());
        QStringList walked{focusName(window)};
        for (qsizetype i = 1; i <= order.size(); ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            walked.append(focusName(window));
        }
        QCOMPARE(walked, order + QStringList{order.first()});
        QStringList back{focusName(window)};
        for (qsizetype i = 1; i <= order.size(); ++i) {
            QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
            back.prepend(focusName(window));
        }
        QCOMPARE(back, walked);
        QVERIFY(!model->userText().contains(u'\t'));
        QCOMPARE(model->aiPrompt(), QString());
    }

    // Tabbed to, the Format menu opens from the keyboard and its rows are chosen with the arrows.
    void formatMenuFromTheKeyboard_data() { ViewDriver::pressKeyRows(); }
    void formatMenuFromTheKeyboard()
    {
        QFETCH(int, key);
        const QString id = replyWithDearSelected();
        QVERIFY(!id.isEmpty());
        QQuickWindow *window = m_host->window(id);
        const std::shared_ptr<ComposerModel> model = m_registry->model(id);
        QQuickItem *body = ViewDriver::item(*window, u"body");
        QTRY_VERIFY(body->hasActiveFocus());
        // Four steps: the prompt, Attach Files, then the menu.
        for (int step = 0; step < 4 && focusName(window) != u"formatMenu"_qs; ++step)
            QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(focusName(window), u"formatMenu"_qs);
        QTest::keyClick(window, Qt::Key(key));
        QTRY_VERIFY(ViewDriver::menuShown());
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Return);
        QTextCursor at(model->editor());
        at.setPosition(2);
        QTRY_COMPARE(at.charFormat().fontWeight(), int(QFont::Bold));
        QTRY_VERIFY(body->hasActiveFocus());
    }

    // Escape in a recipient row closes its suggestions and keeps what was typed.
    void escapeKeepsTheTypedAddress()
    {
        const QString id = compose();
        QQuickWindow *window = m_host->window(id);
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QQuickItem *input = ViewDriver::item(*window, u"recipientInput:to");
        QTRY_VERIFY(input->hasActiveFocus());
        type(window, u"sofia"_qs);
        QTRY_VERIFY(ViewDriver::item(*window, u"suggestions:to")->isVisible());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!ViewDriver::item(*window, u"suggestions:to")->isVisible());
        QCOMPARE(input->property("text").toString(), u"sofia"_qs);
        QVERIFY(input->hasActiveFocus());
        QVERIFY(m_registry->model(id)->to().isEmpty());
    }

    // Ctrl+, opens the settings and Ctrl+Q quits from a composer as from the main window.
    void settingsFromAComposer()
    {
        int opened = 0;
        SettingsOpener::setOpener([&opened] { ++opened; });
        const QString id = compose();
        QQuickWindow *window = m_host->window(id);
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
        SettingsOpener::setOpener({});
        QCOMPARE(opened, 1);
        // Ctrl+Q asks the application to quit, as in the main window.
        QSignalSpy quit(window->findChild<ComposerSession *>(), &ComposerSession::quitWanted);
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(quit.size(), 1);
    }

    // Send with "attached" in the body and nothing attached asks; Cancel leaves all as it was, Send
    // Anyway sends the same message.
    void forgottenAttachment_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("sent");
        QTest::newRow("Cancel") << u"sendCancel"_qs << false;
        QTest::newRow("Send Anyway") << u"sendAnyway"_qs << true;
    }
    void forgottenAttachment()
    {
        QFETCH(QString, answer);
        QFETCH(bool, sent);
        const QString id = compose(ComposeRequest::Kind::reply);
        QQuickWindow *window = m_host->window(id);
        const std::shared_ptr<ComposerModel> model = m_registry->model(id);
        QTextCursor(model->editor()).insertText(u"The plan is attached."_qs);
        const qsizetype queued = m_store->outgoing().size();
        QVERIFY(ViewDriver::click(*window, u"sendButton"));
        QTRY_VERIFY(ViewDriver::item(*window, u"noAttachmentSheet")->isVisible());
        QVERIFY(ViewDriver::click(*window, answer));
        QCOMPARE(bool(m_host->window(id)), !sent);
        QCOMPARE(m_store->outgoing().size(), queued + (sent ? 1 : 0));
        if (!sent) {
            QVERIFY(model->editor()->toPlainText().startsWith(u"The plan is attached."_qs));
            QTRY_VERIFY(!ViewDriver::item(*window, u"noAttachmentSheet")->isVisible());
            QVERIFY(!model->closing());
        }
    }

    // A send the model refuses shows why in the error line; a click takes the line away.
    void refusedSendShowsTheErrorLine()
    {
        const QString id = compose();
        QQuickWindow *window = m_host->window(id);
        QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
        QQuickItem *line = ViewDriver::item(*window, u"errorLine");
        QTRY_VERIFY(line->isVisible());
        QVERIFY(!m_registry->model(id)->notice().value_or(QString()).isEmpty());
        QVERIFY(ViewDriver::click(*window, u"errorLine"));
        QTRY_VERIFY(!line->isVisible());
        QVERIFY(m_host->window(id));
    }

    // Pasted HTML goes in without the resources it names: a remote picture asks nothing of a loopback
    // canary, a file: picture is never opened, and only http, https and mailto links stay links.
    // Both paste keys take the same road.
    void pastedHtmlLoadsNothing_data() { PastedHtml::keyRows(); }
    void pastedHtmlLoadsNothing()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QTcpServer canary;
        QVERIFY(canary.listen(QHostAddress::LocalHost));
        const QString picture = m_root.filePath(u"local.png"_qs);
        QVERIFY(QImage(4, 4, QImage::Format_RGB32).save(picture));
        // Any opening or reading of the picture file shows up here.
        const int watch = inotify_init1(IN_NONBLOCK);
        QVERIFY(watch >= 0);
        const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(picture).constData(), IN_OPEN | IN_ACCESS) >= 0);
        const QString id = compose(ComposeRequest::Kind::reply);
        QQuickWindow *window = m_host->window(id);
        QTextDocument *document = m_registry->model(id)->editor();
        auto *mime = new QMimeData;
        mime->setHtml(PastedHtml::html(canary.serverPort(), QUrl::fromLocalFile(picture).toString()));
        QGuiApplication::clipboard()->setMimeData(mime);
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QTRY_VERIFY(ViewDriver::item(*window, u"body")->hasActiveFocus());
        QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(document->toPlainText().startsWith(u"Look here and there"_qs));
        ViewGrab::settled(*window);
        QVERIFY(!canary.waitForNewConnection(300));
        char events[4096];
        QVERIFY2(::read(watch, events, sizeof events) <= 0, "the pasted file: picture was read");
        const PastedHtml::Kept kept = PastedHtml::kept(*document);
        QCOMPARE(kept.pictures, 0);
        QCOMPARE(kept.links, QStringList{u"https://example.org/"_qs});
    }

    // Text brought into the body in any way shows at the size of what is typed there, the compose
    // size: pasted HTML sized in points, in pixels or not at all, a signature, and a body handed over.
    void oneTextSize_data()
    {
        TextSizes::pastedRows(14);
        QTest::newRow("signature, plain") << u"signature"_qs << u"Brought in"_qs;
        QTest::newRow("signature, HTML") << u"signature"_qs << u"<p>Brought <b>in</b></p>"_qs;
        QTest::newRow("handed over, plain") << u"handed over"_qs << u"Brought in"_qs;
        QTest::newRow("handed over, HTML") << u"handed over"_qs << u"<p>Brought <b>in</b></p>"_qs;
    }
    void oneTextSize()
    {
        QFETCH(QString, way);
        QFETCH(QString, content);
        QCOMPARE(m_store->settings().composeFontSize, 14.0);
        ComposeRequest request;
        if (way == u"signature") {
            Signature signature;
            signature.id = signature.name = u"sign-off"_qs;
            signature.text = content;
            signature.isHTML = content.startsWith(u'<');
            m_store->userCollections().setSignatures({signature});
            m_store->changeSettings([](AppSettings &s) { s.defaultSignatureID = u"sign-off"_qs; });
        } else if (way == u"handed over") {
            request.body = content;
            request.bodyIsHTML = content.startsWith(u'<');
        }
        const QString id = compose(std::move(request));
        QQuickWindow *window = m_host->window(id);
        QTextDocument *document = m_registry->model(id)->editor();
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QQuickItem *body = ViewDriver::item(*window, u"body");
        body->forceActiveFocus();
        body->setProperty("cursorPosition", 0);
        type(window, u"Typed "_qs);
        QTRY_VERIFY(document->toPlainText().startsWith(u"Typed "_qs));
        if (way == u"pasted") {
            auto *mime = new QMimeData;
            mime->setHtml(content);
            QGuiApplication::clipboard()->setMimeData(mime);
            QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
        }
        QTRY_VERIFY(document->toPlainText().contains(u"Brought in"_qs));
        QCOMPARE(TextSizes::of(*document, u"Typed"_qs), QSet<double>{14});
        QCOMPARE(TextSizes::of(*document, u"Brought in"_qs), QSet<double>{14});
    }

    // Image data on the clipboard shows inline at the caret, and one undo takes it out again.
    void pastedImageShowsInline()
    {
        const QString id = compose(ComposeRequest::Kind::reply);
        QQuickWindow *window = m_host->window(id);
        QTextDocument *document = m_registry->model(id)->editor();
        const QString before = document->toPlainText();
        const QColor magenta(200, 30, 160);
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(magenta);
        QGuiApplication::clipboard()->setImage(picture);
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QQuickItem *body = ViewDriver::item(*window, u"body");
        QTRY_VERIFY(body->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(document->toPlainText(), QString(QChar::ObjectReplacementCharacter) + before);
        const QImage shown = ViewGrab::settled(*window);
        const QPoint inside = body->mapToScene(QPointF(body->property("leftPadding").toReal() + 30, 12 + 20)).toPoint();
        QCOMPARE(shown.pixelColor(inside), magenta);
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(document->toPlainText(), before);
    }

    // Files dropped anywhere on the window: a picture goes inline, anything else (a folder packed
    // as one zip) is attached.
    void drops_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QStringList>("attachedTypes");
        QTest::addColumn<int>("pictures");
        QTest::newRow("a folder: one zip") << QStringList{u"Photos"_qs} << QStringList{u"application/zip"_qs} << 0;
        QTest::newRow("a picture goes inline") << QStringList{u"dot.png"_qs} << QStringList{} << 1;
        QTest::newRow("files in the dropped order")
            << QStringList{u"notes.txt"_qs, u"dot.png"_qs, u"Report.pdf"_qs}
            << QStringList{u"text/plain"_qs, u"application/pdf"_qs} << 1;
    }
    void drops()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QStringList, attachedTypes);
        QFETCH(int, pictures);
        const QString home = m_root.filePath(u"home"_qs);
        QDir().mkpath(home + u"/Photos"_qs);
        QImage dot(4, 4, QImage::Format_RGB32);
        dot.fill(Qt::red);
        QVERIFY(dot.save(home + u"/dot.png"_qs));
        QVERIFY(dot.save(home + u"/Photos/a.png"_qs));
        for (const QString &name : {u"notes.txt"_qs, u"Report.pdf"_qs}) {
            QFile file(home + u'/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        const QString id = compose();
        QQuickWindow *window = m_host->window(id);
        const std::shared_ptr<ComposerModel> model = m_registry->model(id);
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &name : dropped)
            urls.append(QUrl::fromLocalFile(home + u'/' + name));
        mime.setUrls(urls);
        // Over the header rows, away from the body.
        ViewDriver::drop(*window, QPoint(340, 40), mime, Qt::CopyAction);
        QTRY_COMPARE(model->attachments().size(), attachedTypes.size());
        QTRY_VERIFY(!model->staging());
        QStringList types;
        for (const Attachment &each : model->attachments())
            types.append(each.mimeType);
        QCOMPARE(types, attachedTypes);
        QCOMPARE(model->editor()->toPlainText().count(QChar::ObjectReplacementCharacter), pictures);
    }

    // Text dropped on the body goes in where it was dropped and the middle click pastes the X11
    // selection where it was clicked; Ctrl+V still pastes the clipboard at the caret.
    void importAtThePoint_data() { PointImport::rows(); }
    void importAtThePoint()
    {
        QFETCH(QString, way);
        QFETCH(QString, body);
        const QString id = compose();
        QQuickWindow *window = m_host->window(id);
        QTextDocument *document = m_registry->model(id)->editor();
        QTextCursor whole(document);
        whole.select(QTextCursor::Document);
        whole.insertText(u"One two"_qs);
        QQuickItem *edit = ViewDriver::item(*window, u"body");
        edit->forceActiveFocus();
        edit->setProperty("cursorPosition", 0);
        PointImport imports;
        auto *importer = qobject_cast<BodyImporter *>(ViewDriver::item(*window, u"bodyImporter"));
        QVERIFY(importer);
        imports.useFor(*importer);
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        ViewGrab::settled(*window);
        QVERIFY(PointImport::bringIn(*window, *edit, way));
        QTRY_COMPARE(document->toPlainText(), body);
    }

    // The dictation button, reached with Tab and pressed with a key, says dictation is unavailable on
    // a machine without speech recognition.
    void dictationFromTheKeyboard_data() { ViewDriver::pressKeyRows(); }
    void dictationFromTheKeyboard()
    {
        QFETCH(int, key);
        const QString id = compose(ComposeRequest::Kind::reply);
        QQuickWindow *window = m_host->window(id);
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        ViewDriver::item(*window, u"fixGrammar")->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem *button = ViewDriver::item(*window, u"dictation");
        QTRY_VERIFY(button->hasActiveFocus());
        QVERIFY(ViewGrab::named(button, u"focusRing")->isVisible());
        const QString before = m_registry->model(id)->editor()->toPlainText();
        QTest::keyClick(window, Qt::Key(key));
        QTRY_COMPARE(m_store->toast() ? m_store->toast()->message : QString(), u"Dictation isn't available right now."_qs);
        QCOMPARE(m_store->toast()->icon, std::optional<QString>(u"mic-off-01"_qs));
        QVERIFY(!ViewDriver::item(*window, u"dictationDisc")->isVisible());
        QCOMPARE(m_registry->model(id)->editor()->toPlainText(), before);
    }

    // The From row: a click opens the accounts, a row sends from it and the label follows; the
    // keyboard opens it too.
    void fromMenu()
    {
        const QString id = compose();
        QQuickWindow *window = m_host->window(id);
        const Account second = m_store->accounts().at(1);
        QVERIFY(ViewDriver::click(*window, u"fromMenu"));
        QTRY_VERIFY(ViewDriver::menuShown());
        const QString title = second.senderName + u" <"_qs + second.email + u'>';
        QCOMPARE(ViewDriver::menuTitles().size(), m_store->accounts().size());
        QVERIFY(ViewDriver::choose(title));
        QTRY_COMPARE(m_registry->model(id)->accountID(), second.id);
        QTRY_COMPARE(ViewDriver::item(*window, u"fromAddress")->property("text").toString(), second.address().plain());
        Dropdown::shared().close(false);
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        ViewDriver::item(*window, u"fromMenu")->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(ViewDriver::menuShown());
    }

    // A new message quotes nothing; a reply's quote shows and hides behind its toggle, by click
    // and by key.
    void quoteToggle()
    {
        const QString fresh = compose();
        QVERIFY(!ViewDriver::item(*m_host->window(fresh), u"quoteView")->isVisible());
        const QString id = compose(ComposeRequest::Kind::reply);
        QQuickWindow *window = m_host->window(id);
        QQuickItem *toggle = ViewDriver::item(*window, u"quoteToggle");
        QQuickItem *text = ViewDriver::item(*window, u"quoteText");
        QTRY_VERIFY(toggle->isVisible());
        const auto *quote = window->findChild<ComposerQuote *>();
        QCOMPARE(quote->toggleText(), u"Show the quoted message"_qs);
        QVERIFY(!text->isVisible());
        QVERIFY(ViewDriver::click(*window, u"quoteToggle"));
        QTRY_VERIFY(text->isVisible());
        QCOMPARE(quote->toggleText(), u"Hide the quoted message"_qs);
        QVERIFY(m_registry->model(id)->showQuote());
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        toggle->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(ViewGrab::named(toggle, u"focusRing")->isVisible());
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(!text->isVisible());
        QVERIFY(!m_registry->model(id)->showQuote());
    }

    // The strip shows the attached files; a chip's cross (clicked, or Space on it) takes its file
    // off and the strip goes with the last one.
    void attachmentStrip()
    {
        const QString id = compose();
        QQuickWindow *window = m_host->window(id);
        const std::shared_ptr<ComposerModel> model = m_registry->model(id);
        QQuickItem *strip = ViewDriver::item(*window, u"attachmentStrip");
        QVERIFY(!strip->isVisible());
        Attachment agenda;
        agenda.filename = u"agenda.txt"_qs;
        Attachment plan;
        plan.filename = u"a very long name for the floor plan of the new office, second draft.pdf"_qs;
        model->setAttachments({agenda, plan});
        QTRY_VERIFY(strip->isVisible());
        // The strip's column moves up once it is laid out; before that the chip lies over the foot bar.
        ViewGrab::drawn(*window);
        QVERIFY(ViewDriver::click(*window, u"removeAttachment:agenda.txt"));
        QTRY_COMPARE(model->attachments(), QList<Attachment>{plan});
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QQuickItem *cross = nullptr;
        QTRY_VERIFY((cross = ViewDriver::item(*window, u"removeAttachment:"_qs + plan.filename)));
        cross->forceActiveFocus(Qt::TabFocusReason);
        // A change elsewhere in the composer leaves the chips, and the keyboard on this one, alone.
        model->setSubject(u"Floor plan"_qs);
        QVERIFY(cross->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(model->attachments().isEmpty());
        QTRY_VERIFY(!strip->isVisible());
    }

    // Ctrl+Shift+A opens the attach panel in the folder last attached from; Escape attaches nothing.
    // Ctrl+click chooses a second file and Attach adds both, in the folder's order; the chosen rows
    // are the selection colour under the text colour, light and dark, saved for a person to compare
    // (composer-attach-panel-*.png), with sizes as the chips write them.
    void attachPanel_data() { addLooks(); }
    void attachPanel()
    {
        QFETCH(bool, dark);
        m_dark = dark;
        QTemporaryDir folder;
        for (const auto &[name, bytes] : {std::pair{u"agenda.txt"_qs, 1'500}, std::pair{u"Budget.csv"_qs, 38'440},
                                          std::pair{u"notes.md"_qs, 12}}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(bytes, 'x'));
        }
        QVERIFY(QDir(folder.path()).mkdir(u"Photos"_qs));
        AttachBrowser::setMemory([&folder] { return folder.path(); }, [](const QString &) {});
        const auto forget = qScopeGuard([] { AttachBrowser::setMemory({}, {}); });
        const QString id = compose();
        QQuickWindow *window = m_host->window(id);
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QQuickItem *panel = ViewDriver::item(*window, u"attachPanel");
        QVERIFY(panel);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(panel->isVisible());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!panel->isVisible());
        QVERIFY(m_registry->model(id)->attachments().isEmpty());

        // The foot bar's first button opens the same panel.
        QVERIFY(ViewDriver::click(*window, u"attachFiles"));
        QTRY_VERIFY(panel->isVisible());
        ViewGrab::drawn(*window);
        QVERIFY(ViewDriver::click(*window, u"attachEntry:agenda.txt"));
        QTest::mouseClick(window, Qt::LeftButton, Qt::ControlModifier, ViewDriver::centre(*window, u"attachEntry:notes.md"));
        const QImage picture = ViewGrab::settled(*window);
        QVERIFY(picture.save(TestSupport::buildFolder() + u"/composer-attach-panel-"_qs + (dark ? u"dark"_qs : u"light"_qs) + u".png"_qs));
        const Palette &pal = dark ? Palette::dark() : Palette::light();
        const QQuickItem *chosen = ViewDriver::item(*window, u"attachEntry:notes.md");
        QCOMPARE(picture.pixelColor(chosen->mapToScene(QPointF(chosen->width() / 2, 3)).toPoint()), pal.selection);
        const QQuickItem *other = ViewDriver::item(*window, u"attachEntry:Budget.csv");
        QCOMPARE(picture.pixelColor(other->mapToScene(QPointF(other->width() / 2, 3)).toPoint()), pal.card);

        QVERIFY(ViewDriver::click(*window, u"attachChosen"));
        QTRY_VERIFY(!panel->isVisible());
        QTRY_COMPARE(m_registry->model(id)->attachments().size(), 2);
        QCOMPARE(m_registry->model(id)->attachments().at(0).filename, u"agenda.txt"_qs);
        QCOMPARE(m_registry->model(id)->attachments().at(1).filename, u"notes.md"_qs);
        m_dark = false;
    }

    // The fixed blues and the card, light and dark, on flat fills: the Send button's fill left of its
    // label, a selected chip left of its text, the title band beside the window's buttons. The new
    // message is saved for a person to compare (composer-new-message-*.png).
    void colours_data()
    {
        addLooks();
    }
    void colours()
    {
        QFETCH(bool, dark);
        m_dark = dark;
        const QString id = compose();
        QQuickWindow *window = m_host->window(id);
        m_registry->model(id)->setTo({MailAddress{QString(), u"ann@example.org"_qs}});
        QQuickItem *chip = nullptr;
        QTRY_VERIFY((chip = ViewDriver::item(*window, u"chip:ann@example.org")));
        // Backspace in the empty To field selects its last chip.
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QTRY_VERIFY(ViewDriver::item(*window, u"recipientInput:to")->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Backspace);
        QQuickItem *send = ViewDriver::item(*window, u"sendButton");
        const QImage picture = ViewGrab::settled(*window);
        QVERIFY(picture.save(TestSupport::buildFolder() + u"/composer-new-message-"_qs + (dark ? u"dark"_qs : u"light"_qs) + u".png"_qs));
        const QPoint sendFill = send->mapToScene(QPointF(6, send->height() / 2)).toPoint();
        const QPoint chipFill = chip->mapToScene(QPointF(3, chip->height() / 2)).toPoint();
        QCOMPARE(picture.pixelColor(sendFill), QColor(0, 122, 255));
        QCOMPARE(picture.pixelColor(chipFill), QColor(63, 134, 247));
        // The band shows the card beside the window's title, which stands centred in it.
        QCOMPARE(picture.pixelColor(150, 14), (dark ? Palette::dark() : Palette::light()).card);
        const QQuickItem *title = ViewDriver::item(*window, u"windowTitle");
        QVERIFY(title && title->isVisible());
        QCOMPARE(title->property("text").toString(), window->title());
        QVERIFY(!window->title().isEmpty());
        QCOMPARE(title->mapToScene(QPointF(title->width() / 2, 0)).x(), window->width() / 2.0);
        m_dark = false;
    }

    // A reply with its Cc and Bcc rows and Cc's suggestion list open, the second row highlighted, in
    // both looks, saved to the build folder (composer-suggestions-*.png). Past the rows' text the list
    // is flat: the card on the first row, the card under a faint wash of the text colour on the second.
    void pictures_data() { colours_data(); }
    void pictures()
    {
        QFETCH(bool, dark);
        m_dark = dark;
        const QString id = compose(ComposeRequest::Kind::reply);
        QQuickWindow *window = m_host->window(id);
        m_registry->model(id)->setShowCcBcc(true);
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QQuickItem *cc = nullptr;
        QTRY_VERIFY((cc = ViewDriver::item(*window, u"recipientInput:cc")) && cc->isVisible());
        cc->forceActiveFocus();
        type(window, u"a"_qs);
        QTRY_VERIFY(ViewDriver::item(*window, u"suggestions:cc")->isVisible());
        QTest::keyClick(window, Qt::Key_Down);
        const QString look = dark ? u"dark"_qs : u"light"_qs;
        const QImage picture = ViewGrab::settled(*window);
        QVERIFY(picture.save(TestSupport::buildFolder() + u"/composer-suggestions-"_qs + look + u".png"_qs));
        const Palette &pal = dark ? Palette::dark() : Palette::light();
        const auto flatEnd = [&](int row) {
            const QQuickItem *suggestion = ViewDriver::item(*window, u"suggestion:"_qs + QString::number(row));
            return suggestion ? picture.pixelColor(suggestion->mapToScene(QPointF(suggestion->width() - 4, suggestion->height() / 2)).toPoint())
                              : QColor();
        };
        const auto washed = [&](double alpha) {
            return QColor::fromRgbF(float(pal.card.redF() * (1 - alpha) + pal.text.redF() * alpha),
                                    float(pal.card.greenF() * (1 - alpha) + pal.text.greenF() * alpha),
                                    float(pal.card.blueF() * (1 - alpha) + pal.text.blueF() * alpha));
        };
        QVERIFY2(ViewGrab::near(flatEnd(0), pal.card), qPrintable(flatEnd(0).name()));
        QVERIFY2(ViewGrab::near(flatEnd(1), washed(0.07)), qPrintable(flatEnd(1).name() + u" "_qs + washed(0.07).name()));
        m_dark = false;
    }

    // The Send Later popover and the Add Link question over a reply, in both looks, saved to the build
    // folder for a person to compare (composer-send-later-*.png, composer-add-link-*.png); the
    // Schedule button's fill is the send blue.
    void controlPictures_data()
    {
        addLooks();
    }
    void controlPictures()
    {
        QFETCH(bool, dark);
        m_dark = dark;
        const QString id = compose(ComposeRequest::Kind::reply);
        QQuickWindow *window = m_host->window(id);
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        ViewGrab::drawn(*window);
        const QString look = dark ? u"dark"_qs : u"light"_qs;
        QVERIFY(ViewDriver::click(*window, u"sendLater"));
        QTRY_VERIFY(ViewDriver::menuShown());
        QVERIFY(ViewDriver::choose(u"At a Time…"));
        QTRY_VERIFY(ViewDriver::item(*window, u"sendLaterPopover")->isVisible());
        const QImage popover = ViewGrab::settled(*window);
        QVERIFY(popover.save(TestSupport::buildFolder() + u"/composer-send-later-"_qs + look + u".png"_qs));
        QQuickItem *schedule = ViewDriver::item(*window, u"schedule");
        QCOMPARE(popover.pixelColor(schedule->mapToScene(QPointF(6, schedule->height() / 2)).toPoint()), QColor(0, 122, 255));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!ViewDriver::item(*window, u"sendLaterPopover")->isVisible());
        ViewDriver::item(*window, u"body")->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(ViewDriver::item(*window, u"addLinkSheet")->isVisible());
        QVERIFY(ViewGrab::settled(*window).save(TestSupport::buildFolder() + u"/composer-add-link-"_qs + look + u".png"_qs));
        QTest::keyClick(window, Qt::Key_Escape);
        m_dark = false;
    }

    // The dictation button while it listens, in both looks, saved for a person to compare
    // (composer-dictation-*.png): the red disc and the words heard so far in a dark bubble above it;
    // a second press ends it and the words go into the body.
    void dictationPictures_data() { addLooks(); }
    void dictationPictures()
    {
        QFETCH(bool, dark);
        m_dark = dark;
        auto recognizer = std::make_shared<FakeRecognizer>();
        Dictation::shared().setRecognizer(recognizer);
        const auto restore = qScopeGuard([] { Dictation::shared().setRecognizer(std::make_shared<NoSpeechRecognizer>()); });
        const QString id = compose(ComposeRequest::Kind::reply);
        QQuickWindow *window = m_host->window(id);
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QVERIFY(ViewDriver::click(*window, u"dictation"));
        QTRY_VERIFY(Dictation::shared().listening());
        recognizer->hear(u"Thursday works for me"_qs);
        const std::vector<float> voice(1024, 0.02f);
        recognizer->listener.audio(voice);
        QTRY_COMPARE(Dictation::shared().level(), double(Dictation::loudness(voice)) * 12);
        QQuickItem *disc = ViewDriver::item(*window, u"dictationDisc");
        QQuickItem *bubble = ViewDriver::item(*window, u"dictationBubble");
        QTRY_VERIFY(disc->isVisible() && bubble->isVisible());
        const QImage picture = ViewGrab::settled(*window);
        QVERIFY(picture.save(TestSupport::buildFolder() + u"/composer-dictation-"_qs + (dark ? u"dark"_qs : u"light"_qs) + u".png"_qs));
        QCOMPARE(picture.pixelColor(disc->mapToScene(QPointF(3, 14)).toPoint()), QColor(255, 59, 48));
        QVERIFY(qGray(picture.pixel(bubble->mapToScene(QPointF(5, 13)).toPoint())) < 50);

        QVERIFY(ViewDriver::click(*window, u"dictation"));
        recognizer->hear(u"Thursday works for me"_qs, true);
        QVERIFY(!Dictation::shared().listening());
        QTRY_VERIFY(!disc->isVisible() && !bubble->isVisible());
        QVERIFY(m_registry->model(id)->editor()->toPlainText().contains(u"Thursday works for me "_qs));
        m_dark = false;
    }

    // A reply with its quote open, two attached files and the error line of a refused send, in
    // both looks, saved for a person to compare (composer-attachments-*.png); a chip's pill fill
    // left of its icon.
    void attachmentPictures_data() { colours_data(); }
    void attachmentPictures()
    {
        QFETCH(bool, dark);
        m_dark = dark;
        const QString id = compose(ComposeRequest::Kind::reply);
        QQuickWindow *window = m_host->window(id);
        const std::shared_ptr<ComposerModel> model = m_registry->model(id);
        Attachment agenda;
        agenda.filename = u"Agenda.pdf"_qs;
        agenda.mimeType = u"application/pdf"_qs;
        agenda.size = 48'213;
        Attachment photos;
        photos.filename = u"Photos.zip"_qs;
        photos.mimeType = u"application/zip"_qs;
        photos.size = 3'400'000;
        model->setAttachments({agenda, photos});
        model->setShowQuote(true);
        model->setTo({});
        model->send();
        QTRY_VERIFY(ViewDriver::item(*window, u"errorLine")->isVisible());
        QQuickItem *chip = nullptr;
        QTRY_VERIFY((chip = ViewDriver::item(*window, u"attachment:Agenda.pdf")));
        const QImage picture = ViewGrab::settled(*window);
        const QPoint pill = chip->mapToScene(QPointF(4, chip->height() / 2)).toPoint();
        QCOMPARE(picture.pixelColor(pill), (dark ? Palette::dark() : Palette::light()).pill);
        const QString look = dark ? u"dark"_qs : u"light"_qs;
        QVERIFY(picture.save(TestSupport::buildFolder() + u"/composer-attachments-"_qs + look + u".png"_qs));
        m_dark = false;
    }

    // A reply to all of two thousand: the Cc row scrolls within its few lines and makes only the chips
    // it shows, the body and the Send button stay in view, the typing field scrolls into view with
    // the keyboard, and every address goes out with the message.
    void manyRecipients()
    {
        const QString id = compose();
        QQuickWindow *window = m_host->window(id);
        const std::shared_ptr<ComposerModel> model = m_registry->model(id);
        QList<MailAddress> many;
        for (int i = 0; i < 2001; ++i)
            many.append(MailAddress{u"Person %1"_qs.arg(i, 4, 10, QChar(u'0')), u"person%1@example.org"_qs.arg(i)});
        model->setTo({MailAddress{QString(), u"ann@example.org"_qs}});
        model->setCc(many);
        model->setShowCcBcc(true);
        // Saved for a person to compare (composer-many-recipients.png).
        QVERIFY(ViewGrab::settled(*window).save(TestSupport::buildFolder() + u"/composer-many-recipients.png"_qs));
        const auto sceneRect = [window](QStringView name) {
            const QQuickItem *item = ViewDriver::item(*window, name);
            return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
        };
        const QRectF fields = sceneRect(u"composerFields");
        const QRectF body = sceneRect(u"bodyScroll");
        const QRectF send = sceneRect(u"sendButton");
        const QRectF shown(0, 0, window->width(), window->height());
        QVERIFY2(body.top() >= fields.bottom() && body.height() >= 100,
                 qPrintable(u"fields end at %1, the body is %2 high"_qs.arg(fields.bottom()).arg(body.height())));
        QVERIFY(send.top() >= body.bottom() && shown.contains(send));
        qsizetype chips = 0;
        for (const QQuickItem *item : window->contentItem()->findChildren<QQuickItem *>())
            chips += item->objectName().startsWith(u"chip:") ? 1 : 0;
        QVERIFY2(chips < 200, qPrintable(QString::number(chips)));

        auto *lines = qobject_cast<QQuickItem *>(ViewDriver::item(*window, u"recipientLines:cc"));
        QVERIFY(lines->property("contentHeight").toDouble() > lines->height());
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QQuickItem *input = ViewDriver::item(*window, u"recipientInput:cc");
        input->forceActiveFocus(Qt::TabFocusReason);
        const QRectF field = input->mapRectToItem(lines, QRectF(0, 0, input->width(), input->height()));
        QVERIFY2(field.top() >= 0 && field.bottom() <= lines->height(), qPrintable(QString::number(field.top())));

        const qsizetype queued = m_store->outgoing().size();
        QVERIFY(ViewDriver::click(*window, u"sendButton"));
        QTRY_COMPARE(m_store->outgoing().size(), queued + 1);
        QCOMPARE(m_store->outgoing().last().cc, many);
    }

    // The quit question of a composer behind another window comes forward with Save Draft holding the
    // keyboard, also in a composer taken back from the outbox, whose recipients alone are worth asking
    // about; Return there saves the draft and lets the quit go on.
    void quitQuestionFocus_data()
    {
        QTest::addColumn<bool>("takenBack");
        QTest::newRow("new message") << false;
        QTest::newRow("taken back from the outbox") << true;
    }
    void quitQuestionFocus()
    {
        QFETCH(bool, takenBack);
        QString id = compose();
        m_registry->model(id)->setTo({MailAddress{QString(), u"ann@example.org"_qs}});
        if (takenBack) {
            m_registry->model(id)->setSubject(u"Lunch on Friday"_qs);
            const QList<QString> before = m_registry->models().keys();
            QVERIFY(ViewDriver::click(*m_host->window(id), u"sendButton"));
            QTRY_VERIFY(!m_store->outgoing().isEmpty());
            // Taken back with its body emptied: the recipients and the subject are all it holds.
            OutgoingMessage sent = m_store->outgoing().last();
            m_store->outbox().cancel(sent.id, true);
            id.clear();
            for (const QString &each : m_registry->models().keys())
                id = before.contains(each) ? id : each;
            QVERIFY(!id.isEmpty());
            QTextDocument *body = nullptr;
            QTRY_VERIFY((body = m_registry->model(id)->editor()));
            body->clear();
        }
        QQuickWindow *window = m_host->window(id);
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        m_main->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_main.get());
        auto *session = window->findChild<ComposerSession *>();
        std::optional<bool> go;
        session->askBeforeQuit([&go](bool value) { go = value; });
        QVERIFY(!go);
        QTRY_VERIFY(sheetShown(id));
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QTRY_COMPARE(window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString(), u"keepDraftSave"_qs);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(go, std::optional<bool>(true));
    }

    void askBeforeQuit_data()
    {
        QTest::addColumn<bool>("content");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("quits");
        QTest::addColumn<bool>("stays");
        // The window goes with the application.
        QTest::newRow("nothing to keep: no question") << false << QString() << true << true;
        QTest::newRow("Cancel stops the quit") << true << u"keepDraftCancel"_qs << false << true;
        QTest::newRow("Delete lets it go on") << true << u"keepDraftDelete"_qs << true << false;
        QTest::newRow("Save Draft lets it go on") << true << u"keepDraftSave"_qs << true << false;
    }
    void askBeforeQuit()
    {
        QFETCH(bool, content);
        QFETCH(QString, answer);
        QFETCH(bool, quits);
        QFETCH(bool, stays);
        const QString id = content ? composeWithContent() : compose();
        QQuickWindow *window = m_host->window(id);
        auto *session = window->findChild<ComposerSession *>();
        QVERIFY(session);
        std::optional<bool> go;
        session->askBeforeQuit([&go](bool value) { go = value; });
        if (!answer.isEmpty()) {
            QVERIFY(!go);
            QTRY_VERIFY(sheetShown(id));
            QVERIFY(ViewDriver::click(*window, answer));
        }
        QTRY_VERIFY(go.has_value());
        QCOMPARE(*go, quits);
        QCOMPARE(bool(m_host->window(id)), stays);
    }
};

QTEST_MAIN(tst_ComposerWindows)
#include "tst_ComposerWindows.moc"
