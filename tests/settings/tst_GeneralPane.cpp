#include "AutostartEntry.h"
#include "GeneralController.h"
#include "MailStore.h"
#include "Palette.h"
#include "QmlWarnings.h"
#include "SettingsViewFixture.h"
#include "ViewDriver.h"
#include "ViewGrab.h"

#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>


// The General pane: its rules headless (keep periods and pruning, the login item's refusals, the
// autostart entry on disk) and the pane driven by keyboard and pointer.
class tst_GeneralPane : public QObject {
    Q_OBJECT

    QmlWarnings m_warnings;
    QTemporaryDir m_root;

private slots:
    void cleanup() { QVERIFY_NO_QML_WARNINGS(); }

    void titles()
    {
        QCOMPARE(GeneralController::minutesTitle(1), u"1 min"_qs);
        QCOMPARE(GeneralController::minutesTitle(30), u"30 min"_qs);
        QCOMPARE(GeneralController::monthsTitle(1), u"1 month"_qs);
        QCOMPARE(GeneralController::monthsTitle(12), u"12 months"_qs);
    }

    // A new keep period prunes once and saves once; the same period changes nothing.
    void keepPeriod_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("prunes");
        QTest::newRow("3 to 3") << 3 << 3 << 0;
        QTest::newRow("3 to 1") << 3 << 1 << 1;
        QTest::newRow("1 to 12") << 1 << 12 << 1;
    }
    void keepPeriod()
    {
        QFETCH(int, before);
        QFETCH(int, chosen);
        QFETCH(int, prunes);
        MailStore store(m_root.path() + u"/keep"_qs);
        store.changeSettings([before](AppSettings &s) { s.keepMonths = before; });
        int pruned = 0;
        SettingsController::Services services;
        services.pruneDownloads = [&](MailStore &target) {
            // The new period is in force when the downloads are pruned.
            QCOMPARE(target.settings().keepMonths, chosen);
            ++pruned;
        };
        SettingsController frame(store, services);
        GeneralController rules;
        rules.setFrame(&frame);
        rules.setKeepMonths(chosen);
        QCOMPARE(store.settings().keepMonths, chosen);
        QCOMPARE(pruned, prunes);
    }

    // A refused write puts the switch back without writing again; the value is read when the pane is built.
    void loginItem_data()
    {
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("after");
        QTest::newRow("on") << false << false << true;
        QTest::newRow("off") << true << false << false;
        QTest::newRow("refused registration") << false << true << false;
        QTest::newRow("refused removal") << true << true << true;
    }
    void loginItem()
    {
        QFETCH(bool, before);
        QFETCH(bool, fails);
        QFETCH(bool, after);
        MailStore store(m_root.path() + u"/login"_qs);
        bool item = before;
        QList<bool> writes;
        SettingsController::Services services;
        services.opensAtLogin = [&] { return item; };
        services.setOpensAtLogin = [&](bool on) {
            writes.append(on);
            if (!fails)
                item = on;
            return !fails;
        };
        SettingsController frame(store, services);
        GeneralController rules;
        rules.setFrame(&frame);
        QCOMPARE(rules.opensAtLogin(), before);
        QSignalSpy shown(&rules, &GeneralController::opensAtLoginChanged);
        rules.setOpensAtLogin(!before);
        QCOMPARE(rules.opensAtLogin(), after);
        QCOMPARE(writes, QList<bool>{!before});
        QCOMPARE(shown.size(), 1);
        // The same value again asks nothing.
        rules.setOpensAtLogin(after);
        QCOMPARE(writes.size(), 1);
    }

    // Each row: what the entry file holds (none for no file), and whether it reads as on.
    void autostartReads_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("on");
        QTest::newRow("no file") << QByteArray() << false;
        QTest::newRow("plain") << QByteArray("[Desktop Entry]\nType=Application\nExec=wrenfield\n") << true;
        QTest::newRow("Hidden=true") << QByteArray("[Desktop Entry]\nExec=wrenfield\nHidden=true\n") << false;
        QTest::newRow("Hidden=false") << QByteArray("[Desktop Entry]\nExec=wrenfield\nHidden=false\n") << true;
        QTest::newRow("GNOME disabled")
            << QByteArray("[Desktop Entry]\nExec=wrenfield\nX-GNOME-Autostart-enabled=false\n") << false;
        QTest::newRow("Hidden in another group")
            << QByteArray("[Desktop Entry]\nExec=wrenfield\n[Desktop Action quit]\nHidden=true\n") << true;
    }
    void autostartReads()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, on);
        const QString path = m_root.path() + u"/reads/autostart/wrenfield.desktop"_qs;
        QDir().mkpath(m_root.path() + u"/reads/autostart"_qs);
        QFile::remove(path);
        if (!content.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QCOMPARE(AutostartEntry(path, u"/usr/bin/wrenfield"_qs).enabled(), on);
    }

    // The entry under a temporary XDG_CONFIG_HOME: written on, read back, deleted off; the executable
    // quoted so that a desktop's launcher starts exactly that file.
    void autostartRoundTrip_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << u"/usr/bin/wrenfield"_qs << u"Exec=\"/usr/bin/wrenfield\""_qs;
        QTest::newRow("spaces") << u"/opt/My Apps/wrenfield"_qs << u"Exec=\"/opt/My Apps/wrenfield\""_qs;
        QTest::newRow("quote, dollar, backquote")
            << u"/tmp/a\"b$HOME`x`/wrenfield"_qs << u"Exec=\"/tmp/a\\\\\"b\\\\$HOME\\\\`x\\\\`/wrenfield\""_qs;
        QTest::newRow("backslash") << u"/tmp/a\\b/wrenfield"_qs << u"Exec=\"/tmp/a\\\\\\\\b/wrenfield\""_qs;
        QTest::newRow("percent") << u"/tmp/100%/wrenfield"_qs << u"Exec=\"/tmp/100%%/wrenfield\""_qs;
    }
    void autostartRoundTrip()
    {
        QFETCH(QString, executable);
        QFETCH(QString, exec);
        const QString home = m_root.path() + u"/config "_qs + QString::fromLatin1(QTest::currentDataTag());
        qputenv("XDG_CONFIG_HOME", home.toUtf8());
        const AutostartEntry entry = AutostartEntry(AutostartEntry::forApplication().path(), executable);
        QVERIFY(entry.path().startsWith(home + u"/autostart/"_qs));
        QVERIFY(!entry.enabled());
        QVERIFY(entry.setEnabled(true));
        QVERIFY(entry.enabled());
        QFile file(entry.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        QVERIFY2(lines.contains(exec), qPrintable(lines.join(u" | ")));
        QVERIFY(entry.setEnabled(false));
        QVERIFY(!QFile::exists(entry.path()));
        QVERIFY(!entry.enabled());
        // Off twice is no failure.
        QVERIFY(entry.setEnabled(false));
        qunsetenv("XDG_CONFIG_HOME");
    }

    void autostartWriteFailureReported()
    {
        // A file where the folder should be: the entry cannot be written.
        const QString blocked = m_root.path() + u"/blocked"_qs;
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!AutostartEntry(blocked + u"/autostart/wrenfield.desktop"_qs, u"/usr/bin/wrenfield"_qs).setEnabled(true));
    }

    // The pane from the keyboard: Tab reaches each control in reading order with the focus ring;
    // Space on a switch and a choice in a drop-down reach the store.
    void keyboard()
    {
        SettingsViewFixture view;
        QVERIFY(view.open(u"General"_qs));
        QVERIFY(view.tabTo(u"checkEvery"));
        QVERIFY(view.ringShown());
        QStringList order{view.focused()};
        for (int i = 0; i < 5; ++i) {
            view.press(Qt::Key_Tab);
            QVERIFY(view.ringShown());
            order.append(view.focused());
        }
        QCOMPARE(order, (QStringList{u"checkEvery"_qs, u"keepMonths"_qs, u"checkAllNow"_qs, u"switch:Open at login"_qs,
                                     u"switch:Show in system tray"_qs, u"switch:Show sample mail"_qs}));
        view.press(Qt::Key_Backtab);
        QCOMPARE(view.focused(), u"switch:Show in system tray"_qs);
        view.press(Qt::Key_Space);
        QTRY_VERIFY(!view.store().settings().menuBarExtra);
        view.press(Qt::Key_Backtab);
        view.press(Qt::Key_Space);
        QCOMPARE(view.loginWrites, QList<bool>{true});
        QVERIFY(view.loginItem);
        // The check interval through its drop-down: Space opens it, a row is chosen.
        QVERIFY(view.tabTo(u"checkEvery"));
        view.press(Qt::Key_Space);
        QTRY_VERIFY(ViewDriver::menuShown());
        QCOMPARE(ViewDriver::menuTitles(), (QStringList{u"1 min"_qs, u"2 min"_qs, u"5 min"_qs, u"10 min"_qs,
                                                        u"15 min"_qs, u"30 min"_qs}));
        QVERIFY(ViewDriver::choose(u"15 min"));
        QTRY_COMPARE(view.store().settings().checkEveryMinutes, 15);
    }

    // The sample mail switch installs and removes the sample accounts; the switch follows the store.
    void sampleMailSwitch()
    {
        SettingsViewFixture view;
        QVERIFY(view.store().settings().demoMode);
        QVERIFY(view.open(u"General"_qs));
        QVERIFY(view.click(u"switch:Show sample mail"));
        QTRY_VERIFY(!view.store().settings().demoMode);
        QVERIFY(view.store().accounts().isEmpty());
        QTRY_VERIFY(!view.item(u"switch:Show sample mail")->property("checked").toBool());
        QVERIFY(view.click(u"switch:Show sample mail"));
        QTRY_VERIFY(view.store().settings().demoMode);
        QVERIFY(!view.store().accounts().isEmpty());
    }

    void pictures_data()
    {
        addLooks();
    }
    void pictures()
    {
        QFETCH(bool, dark);
        SettingsViewFixture view;
        QVERIFY(view.open(u"General"_qs, dark));
        const QImage picture = view.picture(u"general"_qs, dark);
        const Palette &palette = dark ? Palette::dark() : Palette::light();
        QVERIFY(ViewGrab::near(view.fillOf(picture, u"groupBox", 6), palette.card));
    }
};

QTEST_MAIN(tst_GeneralPane)
#include "tst_GeneralPane.moc"
