#include "AppAppearance.h"
#include "KitFonts.h"
#include "MailStore.h"
#include "MenuBarExtra.h"
#include "MenuBarLabel.h"
#include "OneAccountStore.h"
#include "SystemColorScheme.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMutex>
#include <QQmlEngine>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_AppPlugin)

namespace {

const QString watcherService = u"org.kde.StatusNotifierWatcher"_qs;
const QString itemPath = u"/StatusNotifierItem"_qs;
const QString itemInterface = u"org.kde.StatusNotifierItem"_qs;

} // namespace

// The desktop's tray as the bus shows it: the StatusNotifierWatcher that tray icons register with,
// saying a host is there. It answers from a thread of its own, because Qt asks it with blocking calls
// from the main thread.
class FakeTrayWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_items;
    }

public slots:
    // Items register by their service name, or by their path with the caller as the service.
    void RegisterStatusNotifierItem(const QString &serviceOrPath, const QDBusMessage &call)
    {
        const QMutexLocker lock(&m_mutex);
        m_items.append(serviceOrPath.startsWith(u'/') ? call.service() : serviceOrPath);
    }
    void RegisterStatusNotifierHost(const QString &) {}

signals:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierItemUnregistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    mutable QMutex m_mutex;
    QStringList m_items;
};

// The menu-bar extra against a tray host on a private session bus and a private X server: the icon
// registers with the host, carries the unread count in its tooltip as it changes, and a click in the
// tray opens the popup.
class tst_TrayHost : public QObject {
    Q_OBJECT

    QThread m_thread;
    FakeTrayWatcher *m_watcher = nullptr;

    // The registered item's tooltip title; empty when it does not answer.
    static QString toolTip(const QString &service)
    {
        QDBusMessage get = QDBusMessage::createMethodCall(service, itemPath, u"org.freedesktop.DBus.Properties"_qs, u"Get"_qs);
        get << itemInterface << u"ToolTip"_qs;
        // The item answers on the main thread: wait with its event loop running.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::BlockWithGui);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        // (icon name, [(width, height, ARGB bytes)], title, description)
        const QDBusArgument tip = reply.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>();
        QString icon, title, description;
        tip.beginStructure();
        tip >> icon;
        tip.beginArray();
        while (!tip.atEnd()) {
            int width = 0, height = 0;
            QByteArray pixels;
            tip.beginStructure();
            tip >> width >> height >> pixels;
            tip.endStructure();
        }
        tip.endArray();
        tip >> title >> description;
        tip.endStructure();
        return title;
    }

    struct MenuRow {
        int id = 0;
        QString label;
    };
    // The rows of a dbusmenu layout (id, properties, children as variants), depth first, separators
    // and the root left out.
    static void readLayout(const QDBusArgument &node, QList<MenuRow> &rows)
    {
        int id = 0;
        QVariantMap properties;
        node.beginStructure();
        node >> id >> properties;
        if (properties.contains(u"label"_qs))
            rows.append({id, properties.value(u"label"_qs).toString()});
        node.beginArray();
        while (!node.atEnd()) {
            QDBusVariant child;
            node >> child;
            readLayout(child.variant().value<QDBusArgument>(), rows);
        }
        node.endArray();
        node.endStructure();
    }
    static QList<MenuRow> menuRows(const QString &service, const QString &path)
    {
        QDBusMessage get = QDBusMessage::createMethodCall(service, path, u"com.canonical.dbusmenu"_qs, u"GetLayout"_qs);
        get << 0 << -1 << QStringList();
        const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::BlockWithGui);
        QList<MenuRow> rows;
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
            readLayout(reply.arguments().at(1).value<QDBusArgument>(), rows);
        return rows;
    }

private slots:
    void initTestCase()
    {
        KitFonts::install();
        m_watcher = new FakeTrayWatcher;
        m_watcher->moveToThread(&m_thread);
        connect(&m_thread, &QThread::finished, m_watcher, &QObject::deleteLater);
        m_thread.start();
        bool registered = false;
        QMetaObject::invokeMethod(
            m_watcher,
            [this, &registered] {
                QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"tray-host"_qs);
                registered = bus.registerObject(u"/StatusNotifierWatcher"_qs, m_watcher, QDBusConnection::ExportAllContents)
                             && bus.registerService(watcherService);
            },
            Qt::BlockingQueuedConnection);
        QVERIFY2(registered, "the fake tray host did not take its name on the bus");
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    }

    void cleanupTestCase()
    {
        QMetaObject::invokeMethod(
            m_watcher, [] { QDBusConnection::disconnectFromBus(u"tray-host"_qs); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    void registersAndFollowsTheUnreadCount()
    {
        QTemporaryDir dir;
        MailStore store(dir.path());
        oneAccountStore(store, {{u"one"_qs, inboxMail(u"one"_qs, false, false)}, {u"two"_qs, inboxMail(u"two"_qs, false, false)}});
        SystemColorScheme scheme(SystemColorScheme::Source::none);
        AppAppearance appearance(scheme);
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/"_qs);
        MenuBarModel::Services services;
        services.openMainWindow = [] {};
        services.copy = [](const QString &) {};
        services.openUrl = [](const QUrl &) {};
        services.quit = [] {};
        services.now = [] { return 1'800'000'000.0; };
        MenuBarExtra extra(store, engine, appearance, std::move(services));

        QTRY_COMPARE(m_watcher->items().size(), 1);
        const QString item = m_watcher->items().first();
        QTRY_COMPARE(toolTip(item), MenuBarLabel::toolTip(2));
        QCOMPARE(toolTip(item), u"Wrenfield \u00b7 2 unread"_qs);

        store.setSeen({u"one"_qs, u"two"_qs}, true, false);
        QTRY_COMPARE(toolTip(item), u"Wrenfield"_qs);

        // A click on the icon in the tray opens the popup beside it.
        QDBusMessage activate = QDBusMessage::createMethodCall(item, itemPath, itemInterface, u"Activate"_qs);
        activate << 10 << 10;
        QDBusConnection::sessionBus().call(activate, QDBus::BlockWithGui);
        QTRY_VERIFY(extra.popup() && extra.popup()->isVisible());

        // Turned off in the settings, the icon leaves the tray.
        store.changeSettings([](AppSettings &settings) { settings.menuBarExtra = false; });
        QTRY_VERIFY(toolTip(item).isEmpty());
    }

    // A secondary click on the icon shows the tray's menu with the popup's commands, which do what the
    // popup's buttons do.
    void menuHoldsThePopupsCommands()
    {
        QTemporaryDir dir;
        MailStore store(dir.path()); // the sample mailbox
        SystemColorScheme scheme(SystemColorScheme::Source::none);
        AppAppearance appearance(scheme);
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/"_qs);
        int opened = 0;
        int quits = 0;
        MenuBarModel::Services services;
        services.openMainWindow = [&opened] { ++opened; };
        services.copy = [](const QString &) {};
        services.openUrl = [](const QUrl &) {};
        services.quit = [&quits] { ++quits; };
        services.now = [] { return 1'800'000'000.0; };
        const qsizetype before = m_watcher->items().size();
        MenuBarExtra extra(store, engine, appearance, std::move(services));
        QTRY_COMPARE(m_watcher->items().size(), before + 1);
        const QString item = m_watcher->items().last();

        QDBusMessage get = QDBusMessage::createMethodCall(item, itemPath, u"org.freedesktop.DBus.Properties"_qs, u"Get"_qs);
        get << itemInterface << u"Menu"_qs;
        const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::BlockWithGui);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        const QString path = reply.arguments().first().value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
        QVERIFY(!path.isEmpty() && path != u"/"_qs);
        QList<MenuRow> rows;
        QTRY_VERIFY((rows = menuRows(item, path)).size() == 3);
        QStringList labels;
        for (const MenuRow &row : rows)
            labels.append(row.label);
        QCOMPARE(labels, (QStringList{u"Open Wrenfield"_qs, u"Check for Mail"_qs, u"Quit"_qs}));

        const auto click = [&](int row) {
            QDBusMessage event = QDBusMessage::createMethodCall(item, path, u"com.canonical.dbusmenu"_qs, u"Event"_qs);
            event << rows.at(row).id << u"clicked"_qs << QVariant::fromValue(QDBusVariant(QString())) << 0u;
            QDBusConnection::sessionBus().call(event, QDBus::BlockWithGui);
        };
        click(0);
        QTRY_COMPARE(opened, 1);
        store.toastSlot().set(std::nullopt);
        click(1);
        QTRY_VERIFY(store.toast());
        QCOMPARE(store.toast()->message, u"Sample mail is up to date"_qs);
        click(2);
        QTRY_COMPARE(quits, 1);
        QCOMPARE(opened, 1);
    }
};

QTEST_MAIN(tst_TrayHost)
#include "tst_TrayHost.moc"
