#include "DesktopAlerts.h"
#include "Notifier.h"
#include "StoreClock.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <vector>

// A notification daemon as the bus shows it: every Notify call, answered with a fresh id unless it
// replaces one.
class FakeNotifications : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString appName;
        uint replaces = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Call> calls;
    // What GetCapabilities answers; nothing makes it answer with an error.
    std::optional<QStringList> capabilities = QStringList{u"body"_qs, u"body-markup"_qs, u"actions"_qs};

public slots:
    QStringList GetCapabilities()
    {
        if (!capabilities)
            sendErrorReply(QDBusError::NotSupported, u"not today"_qs);
        return capabilities.value_or(QStringList());
    }
    uint Notify(const QString &appName, uint replacesId, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int)
    {
        calls.append({appName, replacesId, summary, body, actions, hints});
        return replacesId != 0 ? replacesId : ++next;
    }

private:
    uint next = 40;
};

// The fake daemon on a bus connection of its own, owning the service's name while it lives.
struct DaemonOnBus {
    QDBusConnection bus;
    FakeNotifications daemon;

    explicit DaemonOnBus(const QString &connection)
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection))
    {
        registered = bus.registerObject(Notifier::objectPath, &daemon, QDBusConnection::ExportAllSlots)
                     && bus.registerService(Notifier::service);
    }
    ~DaemonOnBus()
    {
        bus.unregisterService(Notifier::service);
        bus.unregisterObject(Notifier::objectPath);
    }
    // What the daemon says to every client: a click on an action, or a notification gone.
    void emitSignal(const QString &name, const QVariantList &arguments)
    {
        QDBusMessage signal = QDBusMessage::createSignal(Notifier::objectPath, Notifier::interface, name);
        signal.setArguments(arguments);
        bus.send(signal);
    }
    bool registered = false;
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
        DaemonOnBus fake(u"daemon"_qs);
        QVERIFY(fake.registered);
        const FakeNotifications &daemon = fake.daemon;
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
        QCOMPARE(first.actions, (QStringList{u"default"_qs, u"Show"_qs}));
        QCOMPARE(daemon.calls[1].replaces, 41u);
        QCOMPARE(daemon.calls[2].replaces, 0u);
        QCOMPARE(daemon.calls[3].replaces, 0u);
        QCOMPARE(daemon.calls[3].summary, u"Sign in to ann@example.test again"_qs);
        QCOMPARE(daemon.calls[3].body, u" Its mail stays on this Mac."_qs);
    }

    // Mail text is escaped only for a daemon that reads markup, or one that does not say.
    void bodyMarkup_data()
    {
        QTest::addColumn<std::optional<QStringList>>("capabilities");
        QTest::addColumn<QString>("body");
        const QString text = u"Lunch\n<b>Bring</b> & more"_qs;
        QTest::newRow("markup") << std::optional<QStringList>({u"body"_qs, u"body-markup"_qs})
                                << u"Lunch\n&lt;b&gt;Bring&lt;/b&gt; &amp; more"_qs;
        QTest::newRow("plain text") << std::optional<QStringList>({u"body"_qs, u"actions"_qs}) << text;
        QTest::newRow("no answer") << std::optional<QStringList>()
                                   << u"Lunch\n&lt;b&gt;Bring&lt;/b&gt; &amp; more"_qs;
    }

    void bodyMarkup()
    {
        QFETCH(std::optional<QStringList>, capabilities);
        QFETCH(QString, body);
        DaemonOnBus fake(u"markup-daemon"_qs);
        QVERIFY(fake.registered);
        fake.daemon.capabilities = capabilities;
        QTemporaryDir root;
        MailStore store(root.path());
        Notifier notifier(QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"markup-app"_qs));
        MessageSummary marked = lunch();
        marked.preview = u"<b>Bring</b> & more"_qs;
        notifier.post(marked, store);
        QTRY_COMPARE(fake.daemon.calls.size(), 1);
        QCOMPARE(fake.daemon.calls[0].body, body);
    }

    // A click on a notification reveals its message; a plain text reveals nothing; clicks on other
    // clients' notifications and other actions are not ours.
    void clicks()
    {
        DaemonOnBus fake(u"click-daemon"_qs);
        QVERIFY(fake.registered);
        QTemporaryDir root;
        MailStore store(root.path());
        Notifier notifier(QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"click-app"_qs));
        QList<std::optional<QString>> clicked;
        notifier.setClickHandler([&clicked](const std::optional<QString> &id) { clicked.append(id); });
        notifier.post(lunch(), store);
        notifier.postText(u"Sign in again"_qs, QString());
        // Each answer leaves the daemon before the signals below, on the same connection.
        QTRY_COMPARE(fake.daemon.calls.size(), 2);
        QTRY_VERIFY(notifier.shown(lunch().id));
        const uint message = *notifier.shown(lunch().id);
        const uint text = message + 1;

        fake.emitSignal(u"ActionInvoked"_qs, {999u, u"default"_qs});
        fake.emitSignal(u"ActionInvoked"_qs, {message, u"snooze"_qs});
        fake.emitSignal(u"ActionInvoked"_qs, {message, u"default"_qs});
        fake.emitSignal(u"ActionInvoked"_qs, {text, u"default"_qs});
        // Signals arrive in order: once the last is in, the first two were dropped.
        QTRY_COMPARE(clicked.size(), 2);
        QCOMPARE(clicked[0], std::optional<QString>(lunch().id));
        QCOMPARE(clicked[1], std::nullopt);

        // A closed notification is not replaced by the next post: that one is new.
        fake.emitSignal(u"NotificationClosed"_qs, {message, 2u});
        QTRY_VERIFY(!notifier.shown(lunch().id));
        notifier.post(lunch(), store);
        QTRY_COMPARE(fake.daemon.calls.size(), 3);
        QCOMPARE(fake.daemon.calls[2].replaces, 0u);
    }

    // Two messages snoozed to the same moment wake together: one notification reaches the daemon.
    void wokenSnoozesPostOnce()
    {
        DaemonOnBus fake(u"snooze-daemon"_qs);
        QVERIFY(fake.registered);
        const FakeNotifications &daemon = fake.daemon;
        QTemporaryDir root;
        MailStore store(root.path());
        auto clock = std::make_shared<HeldClock>();
        store.setClock(clock);
        store.setAccounts({account(u"home"_qs, u"Home"_qs, ProviderKind::icloud)});
        Folder inbox;
        inbox.accountID = u"home"_qs;
        inbox.rawPath = u"INBOX"_qs;
        inbox.role = FolderRole::inbox;
        store.accountDirectory().setFolderList(u"home"_qs, {inbox});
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
        store.arrivals().setAlerts(alerts);

        store.snooze(QList<QString>{older.id}, clock->start + 3600);
        store.snooze(QList<QString>{newer.id}, clock->start + 3600);
        clock->runUntilIdle();
        // A marker posted after the wake-up: once it is in, nothing else came between.
        alerts->notifier().postText(u"marker"_qs, QString());
        QTRY_COMPARE(daemon.calls.size(), 2);
        QCOMPARE(daemon.calls[0].summary, u"Back from Snooze \u00b7 bo"_qs);
        QCOMPARE(daemon.calls[1].summary, u"marker"_qs);
        QVERIFY(!store.messages().value(older.id).seen);
    }

    // Asking counts once a run, and only where a service answered; with none nothing is asked.
    void askingOnce()
    {
        DaemonOnBus fake(u"asked"_qs);
        QVERIFY(fake.registered);
        Notifier notifier(QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"asking"_qs));
        QTRY_VERIFY(notifier.available());
        QVERIFY(notifier.requestIfNeeded());
        QVERIFY(!notifier.requestIfNeeded());
        Notifier lonely(QDBusConnection(u"never-connected"_qs));
        QVERIFY(!lonely.available());
        QVERIFY(!lonely.requestIfNeeded());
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
