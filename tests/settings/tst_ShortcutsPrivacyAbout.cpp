/*
 * Checks the Shortcuts, Privacy and About controllers through their accessors and static helpers.
 * Each test function gets a new MailStore in the same temporary folder, a SettingsController built
 * on it with empty services, and a PrivacyController reading through that frame; cleanup destroys
 * them in the reverse order. The shortcut test rebuilds its expectation from PaletteCommands so
 * the two lists are compared row for row. The footer and folder tests call static
 * PrivacyController functions directly, and the folder test registers a fake file manager on the
 * session bus for its second half.
 */
#include "AboutController.h"
#include "AppSettings.h"
#include "CommandKeys.h"
#include "LabelPrompt.h"
#include "MessageExport.h"
#include "PaletteCommands.h"
#include "Persistence.h"
#include "ShortcutsController.h"
#include "MailStore.h"
#include "PrivacyController.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A file manager on the private session bus that records what it was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Accumulates every URI list received, so the test's single-element comparison also proves the
    // slot was called only once.
    QStringList shown;

public slots:
    // The slot name and argument types form the exported D-Bus method that ExportAllSlots
    // publishes under the class-info interface; the second argument, the startup id of the
    // well-known ShowItems call, is ignored.
    void ShowItems(const QStringList &uris, const QString &)
    {
        shown += uris;
    }
};

} // namespace

// The Shortcuts, Privacy and About panes' rules without a window, on a private session bus: the
// shortcut lines, the senders whose pictures load, the Contacts answer, the data folder's footer,
// showing that folder, and the version.
class tst_ShortcutsPrivacyAbout : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // The temporary folder is a member, so it lives for the whole run and every test's store
    // points at the same path under it.
    std::unique_ptr<MailStore> m_store;
    std::unique_ptr<SettingsController> m_frame;
    std::unique_ptr<PrivacyController> m_pane;

private slots:
    void init()
    {
        m_store = std::make_unique<MailStore>(m_root.path() + u"/root"_qs);
        m_frame = std::make_unique<SettingsController>(*m_store, SettingsController::Services{});
        m_pane = std::make_unique<PrivacyController>();
        // The pane reads settings through this frame, so the frame must stay alive as long as the
        // pane does.
        m_pane->setFrame(m_frame.get());
    }
    void cleanup()
    {
        // Reverse order of init: the pane goes before the frame it points to, and the frame goes
        // before the store it was built from.
        m_pane.reset();
        m_frame.reset();
        m_store.reset();
    }

    // The lines are the command table's rows with a shortcut, in its order and with this desktop's
    // keys; a focused message adds the commands that act on it.
    void shortcutsFollowTheCommandTable()
    {
        // Demo data provides the messages that one of them can be focused further down.
        m_store->installDemo();
        ShortcutsController pane;
        pane.setFrame(m_frame.get());
        LabelPrompt labels(*m_store);
        MessageExport exporter(*m_store);
        // A lambda rather than a value because the command table depends on the store's focus, so
        // it is rebuilt after each focus change.
        const auto expected = [&] {
            QStringList lines;
            for (const PaletteCommand &command : PaletteCommands::all(*m_store, labels, exporter)) {
                // Only commands with a key binding appear; each row becomes id, title and key text
                // joined by single spaces, the same shape as the pane rows below.
                if (!command.shortcut.isEmpty())
                    lines.append(command.id + u" "_qs + command.title + u" "_qs + CommandKeys::text(command.shortcut));
            }
            return lines;
        };
        const auto shown = [&] {
            QStringList lines;
            for (const QVariant &line : pane.shortcuts()) {
                const QVariantMap row = line.toMap();
                lines.append(row[u"id"_qs].toString() + u" "_qs + row[u"title"_qs].toString() + u" "_qs
                             + row[u"keys"_qs].toString());
            }
            return lines;
        };
        // With no focus, the baseline list must be non-empty on its own.
        m_store->setFocusedID(std::nullopt);
        const QStringList unfocused = shown();
        QCOMPARE(unfocused, expected());
        QVERIFY(!unfocused.isEmpty());
        // The first key of the store's messages map is enough; any focused message must add
        // commands.
        m_store->setFocusedID(m_store->messages().cbegin().key());
        const QStringList focused = shown();
        QCOMPARE(focused, expected());
        // Strictly more rows proves that the focused-message commands were appended rather than
        // substituted.
        QVERIFY(focused.size() > unfocused.size());
    }

    void forgetThem()
    {
        QCOMPARE(m_pane->rememberedSenders(), 0);
        m_store->changeSettings([](AppSettings &s) { s.rememberImageSenders = {u"a@x.test"_qs, u"b@y.test"_qs}; });
        QCOMPARE(m_pane->rememberedSenders(), 2);
        // Forgetting must clear the stored setting itself, not only the count the pane reports.
        m_pane->forgetSenders();
        QVERIFY(m_store->settings().rememberImageSenders.isEmpty());
        QCOMPARE(m_pane->rememberedSenders(), 0);
    }

    // There is no address book here: the answer comes at once, and anew for each pane.
    void contactsAnswerAtOnce()
    {
        // Nothing is shown until photos are requested.
        QCOMPARE(m_pane->contactStatus(), QString());
        m_pane->useContactPhotos();
        QCOMPARE(m_pane->contactStatus(), u"Contacts aren't available on this computer."_qs);
        // A second pane on the same frame starts empty again, so the status belongs to each
        // controller rather than to the shared settings.
        PrivacyController fresh;
        fresh.setFrame(m_frame.get());
        QCOMPARE(fresh.contactStatus(), QString());
    }

    void dataFooter_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("shown");
        // A root under home is shortened by replacing the home prefix with a tilde.
        QTest::newRow("the usual root") << u"/home/ann/.local/share/Wrenfield"_qs << u"/home/ann"_qs
                                        << u"~/.local/share/Wrenfield"_qs;
        // The trailing slash is ignored, so the prefix still matches and the same tilde path
        // results.
        QTest::newRow("a trailing slash on home") << u"/home/ann/.local/share/Wrenfield"_qs << u"/home/ann/"_qs
                                                  << u"~/.local/share/Wrenfield"_qs;
        // The prefix must end at a path separator: a plain string match would turn this root into
        // a tilde followed by the rest of the neighbour's folder name.
        QTest::newRow("a neighbour whose name starts like home") << u"/home/anna/Wrenfield"_qs << u"/home/ann"_qs
                                                                  << u"/home/anna/Wrenfield"_qs;
        QTest::newRow("outside home") << u"/srv/mail/Wrenfield"_qs << u"/home/ann"_qs << u"/srv/mail/Wrenfield"_qs;
    }
    void dataFooter()
    {
        QFETCH(QString, root);
        QFETCH(QString, home);
        QFETCH(QString, shown);
        QCOMPARE(PrivacyController::dataFooter(root, home),
                 u"Mail is kept in "_qs + shown
                     + u" and passwords in the keyring. There is no account with us and no server of ours in between."_qs);
    }

    // The file manager on the bus is asked to show the data root; without one the folder is opened.
    void showInFileManager()
    {
        // The root the store really uses, so the expected URL matches what showFolder is given.
        const QString root = m_store->persistence().root();
        const QUrl expected = QUrl::fromLocalFile(root);
        QList<QUrl> opened;
        const auto open = [&](const QUrl &url) {
            opened.append(url);
            return true;
        };
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Fails early with a message when no session bus is reachable, since the test depends on
        // its own bus.
        QVERIFY2(bus.isConnected(), "runs under its own session bus");
        // No file manager is registered yet, so the D-Bus attempt fails and the open callback
        // receives the folder as a local file URL.
        PrivacyController::showFolder(root, &PrivacyController::revealOverDBus, open);
        QCOMPARE(opened, QList<QUrl>{expected});

        FakeFileManager manager;
        // Both the object path and the service name are needed before a call to the file manager's
        // interface can reach the fake.
        QVERIFY(bus.registerObject(u"/org/freedesktop/FileManager1"_qs, &manager, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(u"org.freedesktop.FileManager1"_qs));
        opened.clear();
        PrivacyController::showFolder(root, &PrivacyController::revealOverDBus, open);
        // The bus receives the URL as its fully encoded string, and the open fallback must not
        // also run.
        QCOMPARE(manager.shown, QStringList{expected.toString(QUrl::FullyEncoded)});
        QVERIFY(opened.isEmpty());
        // Unregistering before the stack object is destroyed leaves no bus entry pointing at a
        // dead object.
        bus.unregisterService(u"org.freedesktop.FileManager1"_qs);
        bus.unregisterObject(u"/org/freedesktop/FileManager1"_qs);
    }

    void versionAndItsFallback()
    {
        QCoreApplication::setApplicationVersion(u"0.1"_qs);
        // The label is the application version prefixed with a word.
        QCOMPARE(AboutController::version(), u"Version 0.1"_qs);
        QCoreApplication::setApplicationVersion(QString());
        // An empty application version falls back to 1.0.
        QCOMPARE(AboutController::version(), u"Version 1.0"_qs);
    }
};

// QTEST_MAIN creates the application class that matches the linked Qt modules.
QTEST_MAIN(tst_ShortcutsPrivacyAbout)
#include "tst_ShortcutsPrivacyAbout.moc"
