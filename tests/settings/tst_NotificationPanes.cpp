#include "AppSettings.h"
#include "MailStore.h"
#include "PaneRulesFixture.h"
#include "NotificationsController.h"
#include "SmartInboxController.h"

#include <QtTest>

// The Smart Inbox and Notifications panes' rules without a window: which tabs count as unread, and
// the message "Try It" shows in the notch.
class tst_NotificationPanes : public QObject {
    Q_OBJECT

    PaneRulesFixture m_panes;

    // A message whose summary once found a code; whether its text still yields one depends on it.
    static MessageSummary coded(const QString &id, double date, const QString &subject, const QString &preview)
    {
        MessageSummary message;
        message.id = id;
        message.date = date;
        message.subject = subject;
        message.preview = preview;
        message.code = u"000000"_qs;
        return message;
    }
    // What "Try It" handed the screen side: the message and the code the notch shows.
    std::optional<QString> tried()
    {
        std::optional<NotchAlert> presented;
        m_panes.store().arrivals().notch().setPresenter(
            [&](const NotchAlert &alert, const std::optional<QString> &headline) {
                QVERIFY(!presented);
                QCOMPARE(headline, std::nullopt);
                presented = alert;
            });
        m_panes.rules<NotificationsController>()->tryIt();
        m_panes.store().arrivals().notch().setPresenter({});
        if (!presented)
            return std::nullopt;
        const auto code = std::find_if(codes.cbegin(), codes.cend(), [&](const auto &each) {
            return each.first == presented->message.id;
        });
        if (code == codes.cend() || code->second != presented->code)
            return u"wrong code "_qs + presented->code;
        return presented->message.id;
    }
    // Message id -> the code its text holds.
    const QList<std::pair<QString, QString>> codes{
        {u"old"_qs, u"731904"_qs}, {u"oldest"_qs, u"118822"_qs}, {u"a"_qs, u"731904"_qs}, {u"b"_qs, u"731904"_qs},
        {u"c"_qs, u"731904"_qs}, {u"d"_qs, u"731904"_qs}};

private slots:
    void init() { m_panes.start(); }
    void cleanup() { m_panes.stop(); }

    // On appends, off removes every copy and keeps the others in order.
    void countAsUnread_data()
    {
        using C = InboxCategory;
        QTest::addColumn<QList<InboxCategory>>("stored");
        QTest::addColumn<int>("flipped");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QList<InboxCategory>>("after");
        QTest::newRow("updates on after the default") << QList{C::primary} << int(C::updates) << true
                                                      << QList{C::primary, C::updates};
        QTest::newRow("then primary off") << QList{C::primary, C::updates} << int(C::primary) << false
                                          << QList{C::updates};
        QTest::newRow("the last one off leaves none") << QList{C::social} << int(C::social) << false
                                                      << QList<InboxCategory>{};
        QTest::newRow("a stored duplicate goes with its twin")
            << QList{C::promotions, C::primary, C::promotions, C::social} << int(C::promotions) << false
            << QList{C::primary, C::social};
    }
    void countAsUnread()
    {
        QFETCH(QList<InboxCategory>, stored);
        QFETCH(int, flipped);
        QFETCH(bool, on);
        QFETCH(QList<InboxCategory>, after);
        m_panes.store().changeSettings([&](AppSettings &s) { s.countUnreadIn = stored; });
        auto pane = m_panes.rules<SmartInboxController>();
        QCOMPARE(pane->countsAsUnread(flipped), !on);
        pane->setCountsAsUnread(flipped, on);
        QCOMPARE(m_panes.store().settings().countUnreadIn, after);
        QCOMPARE(pane->countsAsUnread(flipped), on);
    }

    // "Try It" walks the coded messages newest first and shows the first that still yields a code,
    // from its body or, while that is not downloaded, its preview; with the notch switched off too.
    void tryItShowsTheNewestUsableCode_data()
    {
        QTest::addColumn<QList<MessageSummary>>("messages");
        QTest::addColumn<QStringList>("bodies");
        QTest::addColumn<QString>("shown");
        const MessageSummary newestWithoutContext
            = coded(u"new"_qs, 300, u"Order 482913 shipped"_qs, u"Your order 482913 is on its way"_qs);
        const MessageSummary older = coded(u"old"_qs, 200, u"Your verification code"_qs, u"Your code is 731904"_qs);
        const MessageSummary oldest = coded(u"oldest"_qs, 100, u"Your sign-in code"_qs, u"Use 118822 to sign in"_qs);
        QTest::newRow("an older message when the newest lacks the context")
            << QList{oldest, newestWithoutContext, older} << QStringList{} << u"old"_qs;
        QTest::newRow("the preview while the body is not downloaded") << QList{oldest, older} << QStringList{}
                                                                         << u"old"_qs;
        QTest::newRow("a downloaded body without the code passes it over")
            << QList{oldest, older} << QStringList{u"old"_qs} << u"oldest"_qs;
    }
    void tryItShowsTheNewestUsableCode()
    {
        QFETCH(QList<MessageSummary>, messages);
        QFETCH(QStringList, bodies);
        QFETCH(QString, shown);
        m_panes.store().changeSettings([](AppSettings &s) { s.notchEnabled = false; });
        MessageTable table;
        for (const MessageSummary &message : messages)
            table.insert(message.id, message);
        m_panes.store().setMessages(table);
        QHash<QString, MessageBody> downloaded;
        for (const QString &id : bodies) {
            MessageBody body;
            body.text = u"Thanks for your order."_qs;
            downloaded.insert(id, body);
        }
        m_panes.store().messageBodies().setAll(downloaded);
        QCOMPARE(tried(), shown);
        QVERIFY(!m_panes.store().toast());
    }

    // Without a usable code: the toast, for two seconds, and no notch.
    void tryItWithoutACode()
    {
        m_panes.store().setMessages({{u"n"_qs, coded(u"n"_qs, 1, u"Invoice 4821"_qs, u"Total 482913"_qs)}});
        QCOMPARE(tried(), std::nullopt);
        QVERIFY(m_panes.store().toast());
        QCOMPARE(m_panes.store().toast()->message, u"No sign-in code yet to show"_qs);
        QCOMPARE(m_panes.store().toast()->icon, u"key-01"_qs);
        QCOMPARE(m_panes.store().toast()->seconds, 2.0);
        QVERIFY(!m_panes.store().toast()->actionTitle);
    }

    // Equal dates keep the order the store's table yields them in.
    void tryItKeepsTheTablesOrderOnEqualDates()
    {
        MessageTable table;
        for (const QString &id : {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs})
            table.insert(id, coded(id, 50, u"Your verification code"_qs, u"Your code is 731904"_qs));
        m_panes.store().setMessages(table);
        QCOMPARE(tried(), m_panes.store().messages().cbegin().key());
    }
};

QTEST_MAIN(tst_NotificationPanes)
#include "tst_NotificationPanes.moc"
