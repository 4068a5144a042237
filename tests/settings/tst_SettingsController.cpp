/*
 * These tests check, without any window, how SettingsController maps titles to panes, how it lays
 * out its sidebar sections and how it takes pane requests left in the store's window state. Each
 * test gets a fresh MailStore from init. The request helper sets a request and waits for it to be
 * cleared. That lets a row send several requests in turn and count the paneChanged signals they
 * cause.
 */
#include "MailStore.h"
#include "SettingsController.h"

#include <QTemporaryDir>
#include <QtTest>

// The frame's rules without a window: which titles name a pane, and how requests from other views
// choose a pane and are cleared.
class tst_SettingsController : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    std::unique_ptr<MailStore> m_store;

    // The wait passes only once something clears the request, so a request left set fails the test
    // when QTRY_VERIFY times out.
    void request(const QString &title)
    {
        m_store->windowState().setRequestedSettingsPane(title);
        // The store announces the request on the next turn of the event loop.
        QTRY_VERIFY(!m_store->windowState().requestedSettingsPane());
    }

private slots:
    // cleanup destroys each store before the next init builds another at the same path inside the
    // temporary directory.
    void init() { m_store = std::make_unique<MailStore>(m_root.path() + u"/root"_qs); }
    void cleanup() { m_store.reset(); }

    void fromTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("pane");
        QTest::newRow("General") << u"General"_qs << u"General"_qs;
        QTest::newRow("Smart Inbox") << u"Smart Inbox"_qs << u"Smart Inbox"_qs;
        QTest::newRow("AI") << u"AI"_qs << u"AI"_qs;
        QTest::newRow("About, the last") << u"About"_qs << u"About"_qs;
        // Matching is exact: case, inner spaces and trailing spaces all count, and an empty title
        // names no pane.
        QTest::newRow("case name rejected") << u"smartInbox"_qs << QString();
        QTest::newRow("lower case rejected") << u"general"_qs << QString();
        QTest::newRow("no space rejected") << u"SmartInbox"_qs << QString();
        QTest::newRow("trailing space rejected") << u"AI "_qs << QString();
        QTest::newRow("empty rejected") << QString() << QString();
    }
    void fromTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, pane);
        const auto found = SettingsController::fromTitle(title);
        // A title that finds no pane is turned into an empty string, so the rejected rows compare
        // against QString().
        QCOMPARE(found ? found->title : QString(), pane);
    }

    void panesInSidebarSections()
    {
        SettingsController controller(*m_store);
        QStringList shown;
        for (const QVariant &section : controller.sections()) {
            QStringList titles;
            for (const QVariant &pane : section.toMap().value(u"panes"_qs).toList())
                titles.append(pane.toMap().value(u"title"_qs).toString());
            shown.append(section.toMap().value(u"title"_qs).toString() + u": "_qs + titles.join(u", "_qs));
        }
        QCOMPARE(shown, (QStringList{u"App: General, Accounts, Appearance, Sidebar"_qs,
                                     u"Mail: Reading, Composing, Signatures, Smart Inbox"_qs,
                                     u"Tools: AI, Notifications, Shortcuts, Privacy, About"_qs}));
        // A newly built controller starts on General, with General's icon.
        QCOMPARE(controller.pane(), u"General"_qs);
        QCOMPARE(controller.icon(), u"settings-01"_qs);
    }

    // Each row: the pane chosen before, the requests in turn, the pane after; every request is cleared.
    void requests_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("paneChanges");
        QTest::newRow("a pane") << u"General"_qs << QStringList{u"Reading"_qs} << u"Reading"_qs << 1;
        // The second AI request names the pane already shown, so only the first one emits
        // paneChanged.
        QTest::newRow("twice the same") << u"General"_qs << QStringList{u"AI"_qs, u"AI"_qs} << u"AI"_qs << 1;
        // AI, then General, then AI again each move away from the current pane, so all three
        // count.
        QTest::newRow("the same after choosing another")
            << u"General"_qs << QStringList{u"AI"_qs, u"General"_qs, u"AI"_qs} << u"AI"_qs << 3;
        // Invalid, empty and already chosen requests change nothing, yet request() still requires
        // each one to be cleared.
        QTest::newRow("invalid keeps the pane") << u"Signatures"_qs << QStringList{u"smartInbox"_qs} << u"Signatures"_qs << 0;
        QTest::newRow("empty keeps the pane") << u"Sidebar"_qs << QStringList{QString()} << u"Sidebar"_qs << 0;
        QTest::newRow("the chosen pane") << u"Accounts"_qs << QStringList{u"Accounts"_qs} << u"Accounts"_qs << 0;
    }
    void requests()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, requests);
        QFETCH(QString, after);
        QFETCH(int, paneChanges);
        SettingsController controller(*m_store);
        controller.choose(before);
        // The spy is attached after choose(before), so the starting choice is not counted among
        // the changes.
        QSignalSpy changes(&controller, &SettingsController::paneChanged);
        for (const QString &title : std::as_const(requests))
            request(title);
        QCOMPARE(controller.pane(), after);
        QCOMPARE(changes.size(), paneChanges);
    }

    // A request made before the window's frame exists (the window closed) is taken when it is made.
    void requestWhileClosed()
    {
        // No controller exists yet, so nothing clears this request until the constructor takes it.
        m_store->windowState().setRequestedSettingsPane(u"AI"_qs);
        SettingsController controller(*m_store);
        QCOMPARE(controller.pane(), u"AI"_qs);
        QCOMPARE(m_store->windowState().requestedSettingsPane(), std::nullopt);
        // The detail text follows the pane that the request chose.
        QCOMPARE(controller.detail(), u"Choose an AI provider and set preferences for drafts and summaries."_qs);
    }
};

QTEST_MAIN(tst_SettingsController)
#include "tst_SettingsController.moc"
