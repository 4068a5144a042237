#include "KitFonts.h"
#include "MenuStore.h"
#include "Persistence.h"
#include "QuietEngine.h"
#include "RawSourceModel.h"
#include "RawSourceWindow.h"
#include "RowMenu.h"
#include "ViewDriver.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_MenusPlugin)

namespace {

// A server that holds every message as `raw`, or answers with `failure`.
class SourceServer final : public QuietEngine {
public:
    QCoro::Task<Download> fetchBody(MessageSummary) override
    {
        ++fetches;
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        Download download;
        download.raw = raw;
        download.body.text = u"As the server has it"_qs;
        co_return download;
    }
    QByteArray raw;
    QString failure;
    int fetches = 0;
};

} // namespace

// The row menu's view driven offscreen as the list will drive it: a secondary click on a row opens
// the menu at the pointer, a chosen entry reaches the store, "New Label…" asks in the alert, and
// "Show Raw Source" opens a source window each time.
class tst_RowMenuView : public QObject {
    Q_OBJECT

    QQmlEngine m_engine;

    // A window with one row whose secondary click opens the menu on `id`, as the list does.
    std::unique_ptr<QQuickWindow> rowWindow(RowMenu &menu, const QString &id)
    {
        return ViewDriver::show(m_engine, QByteArrayLiteral(R"(
            import QtQuick
            import Wren.Kit
            import Wren.Menus
            Window {
                id: window
                required property RowMenu menu
                required property string messageID
                width: 480; height: 360
                Rectangle {
                    objectName: "row"
                    x: 20; y: 40; width: 440; height: 60
                    color: "white"
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: (point) => rowMenu.open([window.messageID], parent, point.position.x, point.position.y)
                    }
                }
                RowMenuView {
                    id: rowMenu
                    anchors.fill: parent
                    menu: window.menu
                }
            })"),
                                {{u"menu"_qs, QVariant::fromValue(&menu)}, {u"messageID"_qs, id}});
    }

private slots:
    void initTestCase()
    {
        KitFonts::install();
        m_engine.addImportPath(u"qrc:/"_qs);
        Dropdown::shared().setEngine(&m_engine);
        RawSourceWindow::setEngine(&m_engine, {});
    }
    void cleanup()
    {
        Dropdown::shared().close(false);
        // Closes the source windows still open.
        RawSourceWindow::setEngine(&m_engine, {});
    }
    void cleanupTestCase() { RawSourceWindow::setEngine(nullptr, {}); }

    void secondaryClickOpensTheMenu()
    {
        MenuStore fixture;
        const QString id = fixture.add(u"work"_qs, u"INBOX"_qs, 1);
        RowMenu menu(fixture.store());
        std::unique_ptr<QQuickWindow> window = rowWindow(menu, id);
        QVERIFY(window);
        QVERIFY(ViewDriver::click(*window, u"row", Qt::RightButton));
        QTRY_VERIFY(ViewDriver::menuShown());
        QCOMPARE(ViewDriver::menuTitles().first(), u"Reply"_qs);
        QVERIFY(ViewDriver::choose(u"Star"));
        QTRY_VERIFY(fixture.message(id).flagged);

        QVERIFY(ViewDriver::click(*window, u"row", Qt::RightButton));
        QTRY_VERIFY(ViewDriver::menuShown());
        QVERIFY(ViewDriver::choose(u"Label"));
        QTRY_VERIFY(ViewDriver::menuTitles().contains(u"New Label…"_qs));
        QVERIFY(ViewDriver::choose(u"New Label…"));
        QQuickItem *alert = ViewDriver::item(*window, u"labelPrompt");
        QTRY_VERIFY(alert && alert->isVisible());
        QVERIFY(ViewGrab::settled(*window).save(qEnvironmentVariable("WRENFIELD_BUILD_DIR") + u"/label-prompt-light.png"_qs));
        for (const char key : std::string_view("  Travel "))
            QTest::keyClick(window.get(), key);
        QTest::keyClick(window.get(), Qt::Key_Return);
        QTRY_VERIFY(!alert->isVisible());
        QCOMPARE(fixture.store().labels().size(), 1);
        QCOMPARE(fixture.store().labels().first().name, u"Travel"_qs);
        QVERIFY(fixture.message(id).labelIDs.contains(fixture.store().labels().first().id));
    }

    // A source only the server has is fetched when asked for, not rebuilt from the loaded body, and
    // kept; a failed download says why, opens nothing and leaves the body alone.
    void rawSourceComesFromTheServer()
    {
        MenuStore fixture;
        MailStore &store = fixture.store();
        const QString id = fixture.add(u"work"_qs, u"INBOX"_qs, 1);
        MessageBody loaded;
        loaded.text = u"Loaded body"_qs;
        store.setBody(id, loaded);
        auto server = std::make_shared<SourceServer>();
        server->raw = "Subject: Plans\r\nX-Server: yes\r\n\r\nbody\r\n";
        store.setEngineFactory([server](const QString &, MailStore &) { return server; });
        QVERIFY(store.messageBodies().rawSourceOnServer(id));
        QVERIFY(!store.messageBodies().rawSource(id));
        RowMenu menu(store);
        std::unique_ptr<QQuickWindow> window = rowWindow(menu, id);
        QVERIFY(window);
        // Each time at another point, or two clicks in a row would make a double click.
        int clicks = 0;
        const auto showSource = [&] {
            QTest::mouseClick(window.get(), Qt::RightButton, {}, QPoint(60 + 100 * clicks++, 70));
            QTRY_VERIFY(ViewDriver::menuShown());
            QVERIFY(ViewDriver::choose(u"Show Raw Source"));
            QTRY_VERIFY(!ViewDriver::menuShown());
        };

        server->failure = u"The message is no longer on the server."_qs;
        showSource();
        QTRY_COMPARE(store.toast() ? store.toast()->message : QString(), server->failure);
        QCOMPARE(server->fetches, 1);
        QVERIFY(!ViewDriver::shownWindow(u"rawSource"));
        QCOMPARE(store.bodies().value(id).text, std::optional(u"Loaded body"_qs));

        server->failure.clear();
        showSource();
        QQuickWindow *shown = nullptr;
        QTRY_VERIFY((shown = ViewDriver::shownWindow(u"rawSource")));
        QCOMPARE(server->fetches, 2);
        const auto pieces = shown->findChild<QObject *>(u"rawSourceText"_qs)->property("model").value<QAbstractItemModel *>();
        QVERIFY(pieces);
        QCOMPARE(pieces->index(0, 0).data(RawSourceModel::PieceRole).toString(),
                 QString::fromLatin1(server->raw).replace(u"\r\n"_qs, u"\n"_qs));
        QCOMPARE(store.messageBodies().rawSource(id), std::optional(server->raw));
        QCOMPARE(store.bodies().value(id).text, std::optional(u"Loaded body"_qs));
        shown->close();
        QTRY_VERIFY(!ViewDriver::shownWindow(u"rawSource"));

        // Kept now: the next window opens on it at once.
        QQuickWindow *again = RawSourceWindow::showMessage(store, id);
        QVERIFY(again);
        QCOMPARE(server->fetches, 2);
        again->close();
    }

    // A selection made with the pointer and Shift may run across the pieces of a long source; Copy
    // gives all of it, and Select All the whole source.
    void rawSourceSelectionSpansPieces()
    {
        MenuStore fixture;
        const QString id = fixture.add(u"work"_qs, u"INBOX"_qs, 1);
        QByteArray source = "Subject: long\r\n\r\n";
        for (int line = 0; source.size() < 3 * RawSourceModel::pieceLength; ++line)
            source += "line " + QByteArray::number(line) + " of the body\r\n";
        fixture.store().persistence().saveRaw(source, id);
        QQuickWindow *shown = RawSourceWindow::showMessage(fixture.store(), id);
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowActive(shown));
        const auto *model = shown->property("source").value<RawSourceModel *>();
        QVERIFY(model && model->rowCount() >= 3);
        QStringList pieces;
        for (int row = 0; row < model->rowCount(); ++row)
            pieces << model->index(row).data(RawSourceModel::PieceRole).toString();

        // From the start of the second line to near the end of the source.
        QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(14, 12 + QFontMetrics(model->font()).lineSpacing() * 3 / 2));
        QTest::keyClick(shown, Qt::Key_End);
        QTest::mouseClick(shown, Qt::LeftButton, Qt::ShiftModifier, QPoint(14, shown->height() - 30));
        QTRY_VERIFY(model->selectedText().size() > 2 * RawSourceModel::pieceLength);
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(shown, Qt::Key_C, Qt::ControlModifier);
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied.size(), model->selectedText().size());
        QVERIFY(copied.startsWith(u"\nline 0 of the body\nline 1"_qs));
        QVERIFY(pieces.join(u'\n').contains(copied));
        QVERIFY(copied.contains(pieces.at(1)));

        QTest::keyClick(shown, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(shown, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(source).replace(u"\r\n"_qs, u"\n"_qs));
        // Every piece in view shows its part as selected.
        QQuickItem *text = shown->findChild<QQuickItem *>(u"rawSourceText"_qs);
        for (QQuickItem *child : text->property("contentItem").value<QQuickItem *>()->childItems())
            if (child->property("piece").isValid())
                QCOMPARE(child->property("selectedText").toString(), child->property("text").toString());
        shown->close();
    }

    void rawSourceOpensAWindowEachTime()
    {
        MenuStore fixture;
        const QString id = fixture.add(u"work"_qs, u"INBOX"_qs, 1);
        const QString subject = u"<img src=\"http://127.0.0.1:9/subject\">Plans"_qs;
        fixture.change(id, [&subject](MessageSummary &m) { m.subject = subject; });
        const QByteArray source = "Subject: Plans\r\nContent-Type: text/html\r\n\r\n<b>bold</b><img src=\"http://127.0.0.1:9/x\">\r\n";
        fixture.store().persistence().saveRaw(source, id);
        RowMenu menu(fixture.store());
        std::unique_ptr<QQuickWindow> window = rowWindow(menu, id);
        QVERIFY(window);

        const auto sourceWindows = [] {
            QList<QQuickWindow *> found;
            for (QWindow *top : QGuiApplication::topLevelWindows()) {
                if (top->objectName() == u"rawSource" && top->isVisible())
                    found.append(qobject_cast<QQuickWindow *>(top));
            }
            return found;
        };
        for (int opened = 1; opened <= 2; ++opened) {
            QVERIFY(ViewDriver::click(*window, u"row", Qt::RightButton));
            QTRY_VERIFY(ViewDriver::menuShown());
            QVERIFY(ViewDriver::choose(u"Show Raw Source"));
            QTRY_COMPARE(sourceWindows().size(), opened);
        }
        QQuickWindow *shown = sourceWindows().first();
        QCOMPARE(shown->title(), u"Source: "_qs + subject);
        QCOMPARE(shown->size(), QSize(760, 560));

        // The source as plain text that cannot be changed: the markup is shown, not drawn.
        auto *text = shown->findChild<QQuickItem *>(u"rawSourceText"_qs);
        QVERIFY(text);
        QQuickItem *piece = nullptr;
        QTRY_VERIFY((piece = [text]() -> QQuickItem * {
            for (QQuickItem *child : text->property("contentItem").value<QQuickItem *>()->childItems()) {
                if (child->property("piece").isValid())
                    return child;
            }
            return nullptr;
        }()));
        // The text view keeps its lines apart by LF alone, and so does its piece.
        QCOMPARE(piece->property("piece").toString(), QString::fromUtf8(source).replace(u"\r\n"_qs, u"\n"_qs));
        QCOMPARE(piece->property("text").toString(), QString::fromUtf8(source).replace(u"\r\n"_qs, u"\n"_qs));
        QCOMPARE(piece->property("textFormat").toInt(), int(Qt::PlainText));
        QVERIFY(piece->property("readOnly").toBool());
        QVERIFY(ViewGrab::settled(*shown).save(qEnvironmentVariable("WRENFIELD_BUILD_DIR") + u"/raw-source-light.png"_qs));

        // Closing a window is its end; the other stays.
        QPointer<QQuickWindow> closed = shown;
        shown->close();
        QTRY_VERIFY(closed.isNull());
        QCOMPARE(sourceWindows().size(), 1);
    }
};

QTEST_MAIN(tst_RowMenuView)
#include "tst_RowMenuView.moc"
