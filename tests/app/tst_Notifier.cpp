#include "DesktopAlerts.h"
#include "Notifier.h"
#include "StoreClock.h"

#include <QDBusConnection>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <vector>

// A notification daemon as the bus shows it: every Notify call, answered with a fresh id unless it
// replaces one.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString appName;
        uint replaces = 0;
        QString summary;
        QString body;
        QVariantMap hints;
    };
    QList<Call> calls;

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &hints, int)
    {
        calls.append({appName, replacesId, summary, body, hints});
        return replacesId != 0 ? replacesId : ++next;
    }

private:
    uint next = 40;
};

namespace {

Account account(const QString &id, const QString &name, ProviderKind provider)
{
    Account a;
    a.id = id;
    a.name = name;
    a.provider = provider;
    return a;
}

MessageSummary lunch()
{
    MessageSummary m;
    m.id = u"home\u0001INBOX\u00017"_qs;
    m.accountID = u"home"_qs;
    m.from = MailAddress{u"Ann Lee"_qs, u"ann@example.test"_qs};
    m.subject = u"Lunch"_qs;
    m.preview = u"See you at noon"_qs;
    return m;
}

// Wake-ups fire when the test says so, never on real time.
class HeldClock final : public StoreClock {
public:
    double start = 1'800'000'000;
    std::vector<std::pair<std::weak_ptr<std::function<void()>>, double>> armed;

    double now() const override { return start; }
    Wake after(double seconds, std::function<void()> fire) override
    {
        auto held = std::make_shared<std::function<void()>>(std::move(fire));
        armed.emplace_back(held, seconds);
        return held;
    }
    // Fires the armed wake-ups one after another, moving the clock on by each one's wait, until none
    // is left armed.
    void runUntilIdle()
    {
        while (!armed.empty()) {
            const auto [wake, seconds] = armed.front();
            armed.erase(armed.begin());
            if (const auto fire = wake.lock()) {
                start += seconds;
                (*fire)();
            }
        }
    }
};

} // namespace

Q_DECLARE_METATYPE(Notifier::Content)

// What a message's notification says, and how posts reach a notification daemon on a private
// session bus (the test runs under dbus-run-session).
class tst_Notifier : public QObject {
    Q_OBJECT

private slots:
    void content_data()
    {
        QTest::addColumn<QList<Account>>("accounts");
        QTest::addColumn<MessageSummary>("message");
        QTest::addColumn<std::optional<QString>>("headline");
        QTest::addColumn<Notifier::Content>("expected");
        const QList<Account> one{account(u"home"_qs, u"Home"_qs, ProviderKind::icloud)};
        const QList<Account> two = one + QList<Account>{account(u"work"_qs, u"Work"_qs, ProviderKind::gmail)};
        MessageSummary coded = lunch();
        coded.code = u"481516"_qs;
        MessageSummary quiet = lunch();
        quiet.preview.clear();
        MessageSummary stray = lunch();
        stray.accountID = u"gone"_qs;
        const std::optional<QString> none;
        QTest::newRow("one account: the bare subject")
            << one << lunch() << none << Notifier::Content{u"Ann Lee"_qs, u"Lunch"_qs, u"See you at noon"_qs};
        QTest::newRow("two accounts: the account line")
            << two << lunch() << none << Notifier::Content{u"Ann Lee"_qs, u"To Home (iCloud) \u00b7 Lunch"_qs, u"See you at noon"_qs};
        QTest::newRow("two accounts, the message's account unknown: the bare subject")
            << two << stray << none << Notifier::Content{u"Ann Lee"_qs, u"Lunch"_qs, u"See you at noon"_qs};
        QTest::newRow("a sign-in code instead of the preview")
            << one << coded << none << Notifier::Content{u"Ann Lee"_qs, u"Lunch"_qs, u"Code 481516"_qs};
        QTest::newRow("no code and no preview: no body") << one << quiet << none << Notifier::Content{u"Ann Lee"_qs, u"Lunch"_qs, QString()};
        QTest::newRow("a headline replaces the sender")
            << one << lunch() << std::optional<QString>(u"Back from Snooze \u00b7 Ann Lee"_qs)
            << Notifier::Content{u"Back from Snooze \u00b7 Ann Lee"_qs, u"Lunch"_qs, u"See you at noon"_qs};
        QTest::newRow("an empty headline is used as given")
            << one << lunch() << std::optional<QString>(QString()) << Notifier::Content{QString(), u"Lunch"_qs, u"See you at noon"_qs};
    }
    void content()
    {
        QFETCH(QList<Account>, accounts);
        QFETCH(MessageSummary, message);
        QFETCH(std::optional<QString>, headline);
        QFETCH(Notifier::Content, expected);
        QTemporaryDir root;
        MailStore store(root.path());
        store.setAccounts(accounts);
        const Notifier::Content c = Notifier::content(message, store, headline);
        QCOMPARE(c.title, expected.title);
        QCOMPARE(c.subtitle, expected.subtitle);
        QCOMPARE(c.body, expected.body);
    }

    void postsReachTheDaemon()
    {
        QDBusConnection daemonBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"daemon"_qs);
        QVERIFY(daemonBus.isConnected());
        FakeNotifications daemon;
        QVERIFY(daemonBus.registerObject(Notifier::objectPath, &daemon, QDBusConnection::ExportAllSlots));
        QVERIFY(daemonBus.registerService(Notifier::service));
        QTemporaryDir root;
        MailStore store(root.path());
        store.setAccounts({account(u"home"_qs, u"Home"_qs, ProviderKind::icloud)});

        Notifier notifier(QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"app"_qs));
        MessageSummary marked = lunch();
        marked.preview = u"<b>Bring</b> <img src=x> & more"_qs;
        notifier.post(marked, store);
        // Only once the daemon's id is back can a second post replace the first.
        QTRY_COMPARE(notifier.shown(marked.id), std::optional<uint>(41));
        notifier.post(marked, store);
        QTRY_COMPARE(daemon.calls.size(), 2);
        MessageSummary other = lunch();
        other.id = u"home\u0001INBOX\u00018"_qs;
        notifier.post(other, store);
        notifier.postText(u"Sign in to ann@example.test again"_qs, u" Its mail stays on this Mac."_qs);
        QTRY_COMPARE(daemon.calls.size(), 4);

        const FakeNotifications::Call &first = daemon.calls[0];
        QCOMPARE(first.appName, u"Wrenfield"_qs);
        QCOMPARE(first.replaces, 0u);
        QCOMPARE(first.summary, u"Ann Lee"_qs);
        QCOMPARE(first.body, u"Lunch\n&lt;b&gt;Bring&lt;/b&gt; &lt;img src=x&gt; &amp; more"_qs);
        QCOMPARE(first.hints.value(u"desktop-entry"_qs).toString(), u"wrenfield"_qs);
        QCOMPARE(daemon.calls[1].replaces, 41u);
        QCOMPARE(daemon.calls[2].replaces, 0u);
        QCOMPARE(daemon.calls[3].replaces, 0u);
        QCOMPARE(daemon.calls[3].summary, u"Sign in to ann@example.test again"_qs);
        QCOMPARE(daemon.calls[3].body, u" Its mail stays on this Mac."_qs);
        daemonBus.unregisterService(Notifier::service);
        daemonBus.unregisterObject(Notifier::objectPath);
    }

    // Two messages snoozed to the same moment wake together: one notification reaches the daemon.
    void wokenSnoozesPostOnce()
    {
        QDBusConnection daemonBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"snooze-daemon"_qs);
        FakeNotifications daemon;
        QVERIFY(daemonBus.registerObject(Notifier::objectPath, &daemon, QDBusConnection::ExportAllSlots));
        QVERIFY(daemonBus.registerService(Notifier::service));
        QTemporaryDir root;
        MailStore store(root.path());
        auto clock = std::make_shared<HeldClock>();
        store.setClock(clock);
        store.setAccounts({account(u"home"_qs, u"Home"_qs, ProviderKind::icloud)});
        Folder inbox;
        inbox.accountID = u"home"_qs;
        inbox.rawPath = u"INBOX"_qs;
        inbox.role = FolderRole::inbox;
        store.setFolderList(u"home"_qs, {inbox});
        MessageSummary older = lunch();
        older.folderRawPath = inbox.rawPath;
        older.seen = true;
        older.date = clock->start - 600;
        MessageSummary newer = older;
        newer.id = u"home\u0001INBOX\u00018"_qs;
        newer.messageID = u"newer@example.test"_qs;
        newer.from = MailAddress{QString(), u"bo@example.test"_qs};
        newer.date = clock->start - 60;
        store.setMessage(older);
        store.setMessage(newer);
        auto alerts = std::make_shared<DesktopAlerts>(store, QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                                                            u"snooze-app"_qs));
        store.setAlerts(alerts);

        store.snooze(QList<QString>{older.id}, clock->start + 3600);
        store.snooze(QList<QString>{newer.id}, clock->start + 3600);
        clock->runUntilIdle();
        // A marker posted after the wake-up: once it is in, nothing else came between.
        alerts->notifier().postText(u"marker"_qs, QString());
        QTRY_COMPARE(daemon.calls.size(), 2);
        QCOMPARE(daemon.calls[0].summary, u"Back from Snooze \u00b7 bo"_qs);
        QCOMPARE(daemon.calls[1].summary, u"marker"_qs);
        QVERIFY(!store.messages().value(older.id).seen);
        daemonBus.unregisterService(Notifier::service);
        daemonBus.unregisterObject(Notifier::objectPath);
    }

    // No daemon on the bus, or no bus at all: posting is silent and leaves nothing waiting.
    void silentWithoutADaemon()
    {
        QTemporaryDir root;
        MailStore store(root.path());
        for (const QDBusConnection &bus : {QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"lonely"_qs),
                                           QDBusConnection(u"never-connected"_qs)}) {
            Notifier notifier(bus);
            notifier.post(lunch(), store);
            notifier.postText(u"title"_qs, u"body"_qs);
        }
    }
};

QTEST_GUILESS_MAIN(tst_Notifier)
#include "tst_Notifier.moc"
