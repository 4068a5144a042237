/*
 * Checks Arrivals, which takes newly arrived mail and decides what is diverted, which verification
 * code is copied, what goes under the notch, what becomes a desktop notification, and whether a
 * sound plays. The outlet is a set of closures over this test's own fields. The settings, clock,
 * message table and held bodies are read from them, and downloads, diversions, tells, activity
 * entries and refreshes are recorded into them. A ManualClock stands in for time, so downloads and
 * the wait for a body end only when a test advances it. An AlertsRecorder captures posts, sounds
 * and clipboard copies. init builds everything fresh for each test; cleanup advances the clock
 * before destroying Arrivals, so pending coroutines finish.
 */
#include "Arrivals.h"

#include "AlertsRecorder.h"
#include "ManualClock.h"

#include <QtTest>

// Arrival without a store: a fake outlet holds the mail and bodies, a recorder stands for the desktop,
// and the downloads a code subject waits for end on a clock the tests move.
class tst_Arrivals : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void copiedCode_data();
    void copiedCode();
    void notchAndNotifications_data();
    void notchAndNotifications();
    void blockedMailIsDivertedAndNeverAnnounced();
    void bodyForACodeSubject_data();
    void bodyForACodeSubject();
    void partGoneWhileWaiting();

private:
    Arrivals::Outlet outlet();
    // One of the arrivals below by name, put in the mail.
    MessageSummary arrival(const QString &name);
    // The ids notified, each with its headline after a bar when it has one.
    QStringList posted() const;

    AppSettings m_settings;
    // Shared with Arrivals through the outlet, so advancing it here resumes any sleep started on
    // it.
    std::shared_ptr<ManualClock> m_clock;
    // The mail Arrivals reads through the outlet. arrival() adds to it, and tests edit or remove
    // entries to stand for mail read or deleted while a body is awaited.
    MessageTable m_messages;
    // Bodies already held. The download closure stores each result here, failed ones included.
    QHash<QString, MessageBody> m_bodies;
    // What a download gives, after how long; none makes it fail.
    std::optional<QString> m_download;
    double m_downloadTakes = 0;
    // Ids a download was started for, in order.
    QStringList m_fetched;
    QStringList m_diverted;
    // One list of kept ids per call of the tell callback; with no call, no list is added.
    QList<QStringList> m_told;
    // One "title / detail" string per activity entry.
    QStringList m_log;
    int m_refreshes = 0;
    std::shared_ptr<AlertsRecorder> m_alerts;
    // A unique_ptr, so a test can destroy Arrivals while a download it started is still pending.
    std::unique_ptr<Arrivals> m_arrivals;
};

namespace {

constexpr double start = 1'800'000'000;
// init lists it in settings.blockedSenders, and the outlet's divert closure filters on the same
// address.
const QString blocked = u"mallory@blocked.example"_qs;

} // namespace

Arrivals::Outlet tst_Arrivals::outlet()
{
    // The closures follow the Outlet's order: settings, clock, message table, held body, download,
    // category, divert, tell, activity entry, refresh.
    return {
        [this]() -> const AppSettings & { return m_settings; },
        [this] { return std::static_pointer_cast<StoreClock>(m_clock); },
        [this]() -> const MessageTable & { return m_messages; },
        [this](const QString &id) -> const MessageBody * {
            // Gives a pointer into m_bodies, or nullptr when no body is held. Every test starts
            // with none, so a code that is only in a body needs a download.
            const auto held = m_bodies.constFind(id);
            return held == m_bodies.cend() ? nullptr : &*held;
        },
        [this](const QString &id) -> QCoro::Task<std::optional<MessageBody>> {
            // The closure goes with the part; the download may end after it.
            tst_Arrivals *test = this;
            const QString held = id;
            // Recorded before the pause, so a test can check the fetch right after announce,
            // before any time passes.
            test->m_fetched.append(held);
            // The body arrives m_downloadTakes seconds later on the manual clock.
            auto pause = test->m_clock->sleep(test->m_downloadTakes);
            co_await pause;
            MessageBody body;
            // With no text set, the body comes back with loadError, which is how the "fail" rows
            // make a download fail.
            if (test->m_download)
                body.text = *test->m_download;
            else
                body.loadError = true;
            test->m_bodies.insert(held, body);
            co_return body;
        },
        [](const MessageSummary &message) {
            // "Shop" is the only sender sorted into promotions, which the "primary only" row
            // relies on.
            return message.from.name == u"Shop" ? InboxCategory::promotions : InboxCategory::primary;
        },
        [this](const QList<MessageSummary> &arrived) {
            QList<MessageSummary> kept;
            for (const MessageSummary &message : arrived) {
                // Matches the address itself, not settings.blockedSenders. Diverted ids are
                // recorded and left out of what is returned.
                if (message.from.email == blocked)
                    m_diverted.append(message.id);
                else
                    kept.append(message);
            }
            return kept;
        },
        [this](const QList<MessageSummary> &kept) {
            QStringList ids;
            for (const MessageSummary &message : kept)
                ids.append(message.id);
            m_told.append(ids);
        },
        [this](ActivityItem::Kind, const QString &title, const QString &detail) {
            m_log.append(title + u" / "_qs + detail);
        },
        [this] { ++m_refreshes; }};
}

MessageSummary tst_Arrivals::arrival(const QString &name)
{
    struct Fixture {
        QString sender;
        // Seconds before the clock; below 0 dated ahead of it.
        double age;
        std::optional<QString> code;
        bool seen = false;
    };
    // Each name maps to a sender, an age and an optional code; "read" alone is already seen.
    static const QHash<QString, Fixture> fixtures{
        {u"p1"_qs, {u"Ann"_qs, 60, {}}},
        {u"p2"_qs, {u"Bea"_qs, 120, {}}},
        {u"p3"_qs, {u"Cyd"_qs, 180, {}}},
        {u"p4"_qs, {u"Dov"_qs, 240, {}}},
        {u"p5"_qs, {u"Eve"_qs, 300, {}}},
        {u"code"_qs, {u"Fay"_qs, 120, u"482913"_qs}},
        {u"code2"_qs, {u"Gus"_qs, 60, u"5678"_qs}},
        {u"stale"_qs, {u"Hal"_qs, 1200, u"642219"_qs}},
        {u"read"_qs, {u"Jo"_qs, 60, u"318204"_qs, true}},
        {u"future"_qs, {u"Lou"_qs, -120, u"550071"_qs}},
        {u"promo"_qs, {u"Shop"_qs, 60, {}}},
        {u"promocode"_qs, {u"Shop"_qs, 90, u"1234"_qs}},
        {u"blocked"_qs, {u"Mallory"_qs, 30, u"909090"_qs}},
        {u"asks"_qs, {u"Ned"_qs, 45, {}}},
    };
    const Fixture fixture = fixtures.value(name);
    MessageSummary message;
    message.id = name;
    message.accountID = u"work"_qs;
    message.folderRawPath = u"INBOX"_qs;
    // The address is built from the lower-cased sender name.
    message.from = MailAddress{fixture.sender, fixture.sender.toLower() + u"@arrival.example"_qs};
    // Only "blocked" gets the blocked address, so it is the one message diverted.
    if (name == u"blocked")
        message.from.email = blocked;
    // Dated relative to the clock at call time, so a negative age dates the message ahead of now.
    message.date = m_clock->now() - fixture.age;
    message.seen = fixture.seen;
    message.code = fixture.code;
    // A fixture with a code carries it both in the code field and in the preview, so no body is
    // needed for it.
    if (fixture.code) {
        message.subject = u"Your verification code"_qs;
        message.preview = u"Your verification code is "_qs + *fixture.code + u"."_qs;
    } else if (name == u"asks") {
        // The subject speaks of a code; only the body holds it.
        message.subject = u"Your verification code"_qs;
        message.preview = u"Open the message to see it."_qs;
    } else {
        message.subject = u"Plans for Friday"_qs;
        message.preview = u"Are you free at noon?"_qs;
    }
    // Stored under its name as id, so the outlet's table finds it and tests can later edit or
    // remove it.
    m_messages.insert(name, message);
    return message;
}

QStringList tst_Arrivals::posted() const
{
    QStringList ids;
    for (const AlertsRecorder::Post &post : m_alerts->posts)
        ids.append(post.id + (post.headline ? u"|"_qs + *post.headline : QString()));
    return ids;
}

void tst_Arrivals::init()
{
    m_clock = std::make_shared<ManualClock>(start);
    m_settings = AppSettings();
    m_settings.blockedSenders = {blocked};
    m_settings.notchEnabled = true;
    m_settings.notifyNewMail = true;
    m_settings.notifyOnlyPrimary = false;
    m_settings.playSound = true;
    // Each setting a row flips starts from this baseline: notch on, notifications for every
    // category, sound on, copying off.
    m_settings.copyCodesAsTheyArrive = false;
    m_alerts = std::make_shared<AlertsRecorder>();
    m_arrivals = std::make_unique<Arrivals>(outlet());
    m_arrivals->setAlerts(m_alerts);
}

void tst_Arrivals::cleanup()
{
    // Every download and wait ends before the fixture goes.
    m_clock->advance(60);
    // Advancing first lets pending downloads and waits complete while Arrivals still exists; the
    // 30-second download in bodyForACodeSubject finishes only here.
    m_arrivals.reset();
    m_messages = MessageTable();
    m_bodies.clear();
    m_download.reset();
    m_downloadTakes = 0;
    m_fetched.clear();
    m_diverted.clear();
    m_told.clear();
    m_log.clear();
    m_refreshes = 0;
}

void tst_Arrivals::copiedCode_data()
{
    QTest::addColumn<QStringList>("batch");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("announce");
    QTest::addColumn<QStringList>("copied");

    const QStringList newestFirst{u"p1"_qs, u"code2"_qs, u"code"_qs};
    // code2 is 60 s old and code is 120 s old, so code2 is the newer, and only its 5678 is copied.
    QTest::newRow("only the newest of two codes") << newestFirst << true << true << QStringList{u"5678"_qs};
    QTest::newRow("not asked: nothing") << newestFirst << false << true << QStringList();
    QTest::newRow("also with announcements off") << newestFirst << true << false << QStringList{u"5678"_qs};
    // read is 60 s old and stale is 1200 s old, so read's 318204 is the newer code; being read
    // does not stop the copy.
    QTest::newRow("a read or stale code is still copied") << QStringList{u"read"_qs, u"stale"_qs} << true << true
                                                          << QStringList{u"318204"_qs};
    // blocked is the newest code at 30 s, yet code's 482913 is the one copied.
    QTest::newRow("never a blocked sender's") << QStringList{u"blocked"_qs, u"code"_qs} << true << true
                                              << QStringList{u"482913"_qs};
}

void tst_Arrivals::copiedCode()
{
    QFETCH(QStringList, batch);
    QFETCH(bool, asked);
    QFETCH(bool, announce);
    QFETCH(QStringList, copied);

    m_settings.copyCodesAsTheyArrive = asked;
    m_settings.notifyNewMail = announce;
    QList<MessageSummary> messages;
    for (const QString &name : std::as_const(batch))
        messages.append(arrival(name));

    m_arrivals->announce(messages);
    // The recorder's clipboard holds one string per copy made during the batch.
    QCOMPARE(m_alerts->clipboard, copied);
    // Each copy leaves one entry in the activity, naming the sender and holding the code.
    QCOMPARE(m_log.size(), copied.size());
    if (!copied.isEmpty())
        QVERIFY2(m_log.first().endsWith(u"'s code / "_qs + copied.first()), qPrintable(m_log.first()));
}

void tst_Arrivals::notchAndNotifications_data()
{
    QTest::addColumn<QStringList>("batch");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QStringList>("posted");
    QTest::addColumn<QString>("notch");
    QTest::addColumn<int>("sounds");

    const QStringList five{u"p1"_qs, u"p2"_qs, u"p3"_qs, u"p4"_qs, u"p5"_qs};
    const QStringList none;
    // Five plain arrivals aged 60 to 300 s: the three newest are posted, p4 and p5 are not, and
    // one sound plays for the batch.
    QTest::newRow("at most three of five") << five << none << QStringList{u"p1"_qs, u"p2"_qs, u"p3"_qs}
                                           << QString() << 1;
    // With the notch off, the code is posted like any message and takes one of the three places,
    // so p3 is left out.
    QTest::newRow("notch off: at most three, a code among them")
        << QStringList{u"code"_qs, u"p1"_qs, u"p2"_qs, u"p3"_qs} << QStringList{u"notch off"_qs}
        << QStringList{u"code"_qs, u"p1"_qs, u"p2"_qs} << QString() << 1;
    // Under the notch, the code takes no notification place, so p1–p3 are posted and only p4 is
    // left out.
    QTest::newRow("a code under the notch, three others notified")
        << QStringList{u"code"_qs, u"p1"_qs, u"p2"_qs, u"p3"_qs, u"p4"_qs} << none
        << QStringList{u"p1"_qs, u"p2"_qs, u"p3"_qs} << u"code"_qs << 1;
    // code2, the newer code, is shown with a headline naming its sender and counting the other
    // code; code is neither shown nor posted.
    QTest::newRow("the newest of two codes, the other counted")
        << QStringList{u"code2"_qs, u"code"_qs} << none << QStringList() << u"code2|Gus · +1 more"_qs << 1;
    // At 1200 s old the code counts as stale, unlike 120 s, so it is posted rather than shown.
    QTest::newRow("a stale code is notified") << QStringList{u"stale"_qs} << none << QStringList{u"stale"_qs}
                                              << QString() << 1;
    QTest::newRow("a read code is notified") << QStringList{u"read"_qs} << none << QStringList{u"read"_qs}
                                             << QString() << 1;
    // Its age is -120 s, ahead of the clock, and it still goes under the notch.
    QTest::newRow("a code dated ahead of the clock is fresh") << QStringList{u"future"_qs} << none << none
                                                              << u"future"_qs << 1;
    // promo and promocode both come from Shop: promo is neither posted nor shown, while promocode
    // still goes under the notch.
    QTest::newRow("primary only: promotions stay quiet, codes do not")
        << QStringList{u"promo"_qs, u"promocode"_qs, u"p1"_qs} << QStringList{u"primary only"_qs}
        << QStringList{u"p1"_qs} << u"promocode"_qs << 1;
    QTest::newRow("announcements off: nothing, no sound")
        << QStringList{u"code"_qs, u"p1"_qs} << QStringList{u"quiet"_qs} << none << QString() << 0;
    QTest::newRow("sound off") << QStringList{u"p1"_qs} << QStringList{u"silent"_qs} << QStringList{u"p1"_qs}
                               << QString() << 0;
    // An empty batch plays no sound, yet the refresh count below must still be 1.
    QTest::newRow("nothing announced: no sound") << none << none << none << QString() << 0;
}

void tst_Arrivals::notchAndNotifications()
{
    QFETCH(QStringList, batch);
    QFETCH(QStringList, settings);
    QFETCH(QStringList, posted);
    QFETCH(QString, notch);
    QFETCH(int, sounds);

    // Each tag in the row's settings turns one baseline setting the other way.
    m_settings.notchEnabled = !settings.contains(u"notch off");
    m_settings.notifyNewMail = !settings.contains(u"quiet");
    m_settings.notifyOnlyPrimary = settings.contains(u"primary only");
    m_settings.playSound = !settings.contains(u"silent");
    QList<MessageSummary> messages;
    for (const QString &name : std::as_const(batch))
        messages.append(arrival(name));

    m_arrivals->announce(messages);
    QCOMPARE(this->posted(), posted);
    const std::optional<NotchController::Shown> shown = m_arrivals->notch().lastShown();
    // The notch is encoded like posted(): its id, with "|" and the headline when there is one.
    QCOMPARE(shown ? shown->id + (shown->headline ? u"|"_qs + *shown->headline : QString()) : QString(), notch);
    QCOMPARE(m_alerts->sounds, sounds);
    // One refresh per announce, even when nothing is announced or announcements are off.
    QCOMPARE(m_refreshes, 1);
    // Nothing here needed a body.
    QVERIFY(m_fetched.isEmpty());
}

void tst_Arrivals::blockedMailIsDivertedAndNeverAnnounced()
{
    const MessageSummary spam = arrival(u"blocked"_qs);
    const MessageSummary kept = arrival(u"p1"_qs);

    // arrived() runs the divert closure first and goes on only with what it kept.
    m_arrivals->arrived({spam, kept});
    QCOMPARE(m_diverted, QStringList{spam.id});
    QCOMPARE(m_told, QList<QStringList>{QStringList{kept.id}});
    QCOMPARE(posted(), QStringList{kept.id});
    // The blocked message's code never reaches the notch.
    QCOMPARE(m_arrivals->notch().lastShown(), std::nullopt);

    // Only blocked mail: the application hears of none, yet the code list and badge follow the move.
    m_arrivals->arrived({spam});
    // With nothing kept, the tell callback is not called, yet a refresh still happens and no new
    // sound plays.
    QCOMPARE(m_told.size(), 1);
    QCOMPARE(m_refreshes, 2);
    QCOMPARE(m_alerts->sounds, 1);
}

void tst_Arrivals::bodyForACodeSubject_data()
{
    // The body a download gives ("fail": a failed download), after how many seconds, and what changes
    // meanwhile ("read", "gone", "quiet", "notch off").
    QTest::addColumn<QString>("download");
    QTest::addColumn<double>("takes");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("notch");
    QTest::addColumn<QStringList>("posted");
    QTest::addColumn<QStringList>("copied");

    // The code in the body is split by a space, and it is copied as 481923.
    const QString body = u"Use code 481 923 to sign in."_qs;
    const QString asks = u"asks"_qs;
    const QStringList none;
    QTest::newRow("a code in a late body goes under the notch") << body << 1.0 << QString() << false << asks
                                                                << none << none;
    QTest::newRow("and is copied when asked") << body << 1.0 << QString() << true << asks << none
                                              << QStringList{u"481923"_qs};
    QTest::newRow("no code in the body: a notification") << u"See you at noon."_qs << 1.0 << QString() << false
                                                         << QString() << QStringList{asks} << none;
    QTest::newRow("failed download: a notification") << u"fail"_qs << 1.0 << QString() << false << QString()
                                                     << QStringList{asks} << none;
    // A 30-second download outlasts the wait, which these rows expect to end between 2.4 and 2.6 s
    // after announce.
    QTest::newRow("no body within the wait: a notification") << body << 30.0 << QString() << false << QString()
                                                             << QStringList{asks} << none;
    QTest::newRow("read while waiting: nothing") << body << 1.0 << u"read"_qs << false << QString() << none << none;
    QTest::newRow("gone while waiting: nothing") << body << 1.0 << u"gone"_qs << false << QString() << none << none;
    QTest::newRow("announcements off while waiting: nothing") << body << 1.0 << u"quiet"_qs << false << QString()
                                                              << none << none;
    // With the notch turned off meanwhile, the message is posted when the wait ends.
    QTest::newRow("notch off while waiting: a notification") << body << 1.0 << u"notch off"_qs << false
                                                             << QString() << QStringList{asks} << none;
}

void tst_Arrivals::bodyForACodeSubject()
{
    QFETCH(QString, download);
    QFETCH(double, takes);
    QFETCH(QString, meanwhile);
    QFETCH(bool, copy);
    QFETCH(QString, notch);
    QFETCH(QStringList, posted);
    QFETCH(QStringList, copied);

    m_settings.copyCodesAsTheyArrive = copy;
    // "fail" leaves m_download empty, so the download returns a loadError body.
    if (download != u"fail")
        m_download = download;
    m_downloadTakes = takes;
    // asks has a code subject but no code in its preview, so its body is fetched; p1 is plain.
    const MessageSummary asks = arrival(u"asks"_qs);
    const MessageSummary other = arrival(u"p1"_qs);

    m_arrivals->announce({asks, other});
    // The code subject waits for its body; the other is told at once, the sound plays once.
    QCOMPARE(m_fetched, QStringList{asks.id});
    QCOMPARE(this->posted(), QStringList{other.id});
    QCOMPARE(m_alerts->sounds, 1);
    // Cleared so that the comparisons below see only what comes after the wait.
    m_alerts->posts.clear();

    // These changes happen after announce, while the download is still pending.
    if (meanwhile == u"read") {
        MessageSummary read = asks;
        read.seen = true;
        m_messages.insert(read.id, read);
    } else if (meanwhile == u"gone") {
        m_messages.remove(asks.id);
    } else if (meanwhile == u"quiet") {
        m_settings.notifyNewMail = false;
    } else if (meanwhile == u"notch off") {
        m_settings.notchEnabled = false;
    }
    // Just short of the wait nothing has been said unless the body came.
    m_clock->advance(2.4);
    // Only the 30-second row has no body by now, so only there must nothing be posted yet.
    if (takes > 2.5)
        QCOMPARE(m_alerts->posts.size(), 0);
    // 2.6 s in total, past the end of the wait.
    m_clock->advance(0.2);
    QCOMPARE(this->posted(), posted);
    const std::optional<NotchController::Shown> shown = m_arrivals->notch().lastShown();
    QCOMPARE(shown ? shown->id : QString(), notch);
    if (shown)
        QCOMPARE(shown->headline, std::nullopt);
    QCOMPARE(m_alerts->clipboard, copied);
    // Said once: the wait is over.
    m_clock->advance(10);
    QCOMPARE(this->posted(), posted);
}

void tst_Arrivals::partGoneWhileWaiting()
{
    m_download = u"Use code 481 923 to sign in."_qs;
    m_downloadTakes = 1;
    const MessageSummary asks = arrival(u"asks"_qs);
    m_arrivals->announce({asks});
    // The download starts at once, even with no time passed.
    QCOMPARE(m_fetched, QStringList{asks.id});

    // The wait and the download resume after the part is gone: nothing reaches the desktop.
    m_arrivals.reset();
    // Three seconds cover both the 1-second download and the wait.
    m_clock->advance(3);
    QCOMPARE(m_alerts->posts.size(), 0);
    QVERIFY(m_alerts->clipboard.isEmpty());
    // The body was stored, so the download closure ran to its end after Arrivals was gone.
    QCOMPARE(m_bodies.size(), 1);
}

QTEST_GUILESS_MAIN(tst_Arrivals)
#include "tst_Arrivals.moc"
