/*
 * Checks holds(box, message, role, topic, now), the rule deciding whether one message belongs in
 * one smart box. Each row supplies a box, a folder role, an age in seconds, answered state, inbox
 * tab, whether a code or sign-in link is present, and an optional topic. holds() builds a
 * MessageSummary from these, dated now minus age, so the age column alone drives the time windows.
 * A separate test covers a message whose date is NaN.
 */
#include "SmartBoxMembership.h"

#include <QTest>

using OptionalTopic = std::optional<MailTopic>;
Q_DECLARE_METATYPE(OptionalTopic)
Q_DECLARE_METATYPE(InboxCategory)
Q_DECLARE_METATYPE(FolderRole)
Q_DECLARE_METATYPE(SmartBox)

namespace {

// Fixed reference time and the length of a day, both in seconds, so that window edges can be
// written as exact multiples.
constexpr double now = 1'710'000'000;
constexpr double day = 86'400;

} // namespace

class SmartBoxMembershipTest : public QObject
{
    Q_OBJECT

private slots:
    void holds_data()
    {
        QTest::addColumn<SmartBox>("box");
        QTest::addColumn<FolderRole>("role");
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<InboxCategory>("category");
        QTest::addColumn<bool>("code");
        QTest::addColumn<bool>("link");
        QTest::addColumn<OptionalTopic>("topic");
        QTest::addColumn<bool>("expected");
        const auto primary = InboxCategory::primary;
        // An empty optional means no topic was found for the message.
        const auto none = OptionalTopic();

        QTest::newRow("waiting: fresh sent mail") << SmartBox::waiting << FolderRole::sent << 0.0 << false << primary
                                                  << false << false << none << true;
        // 14 days less one second still waits while exactly 14 days does not, so the waiting
        // window is age < 14 * day, open at its end.
        QTest::newRow("waiting: 14 days less a second") << SmartBox::waiting << FolderRole::sent << 14 * day - 1 << false
                                                        << primary << false << false << none << true;
        QTest::newRow("waiting: exactly 14 days") << SmartBox::waiting << FolderRole::sent << 14 * day << false
                                                  << primary << false << false << none << false;
        // A reply already sent takes the message out of waiting however fresh it is.
        QTest::newRow("waiting: answered") << SmartBox::waiting << FolderRole::sent << 0.0 << true << primary << false
                                           << false << none << false;
        // A negative age dates the message an hour after now. It still counts, so a date in the
        // future does not exclude it.
        QTest::newRow("waiting: dated ahead of now") << SmartBox::waiting << FolderRole::sent << -3600.0 << false
                                                     << primary << false << false << none << true;
        // Waiting accepts only the sent role. Inbox and all-mail messages with the same fields are
        // rejected.
        QTest::newRow("waiting: inbox mail") << SmartBox::waiting << FolderRole::inbox << 0.0 << false << primary
                                             << false << false << none << false;
        QTest::newRow("waiting: all mail") << SmartBox::waiting << FolderRole::all << 0.0 << false << primary << false
                                           << false << none << false;

        // The codes window works the same way at 3 days: 3 * day - 1 is inside and 3 * day is
        // outside.
        QTest::newRow("codes: 3 days less a second") << SmartBox::codes << FolderRole::inbox << 3 * day - 1 << false
                                                     << primary << true << false << none << true;
        QTest::newRow("codes: exactly 3 days") << SmartBox::codes << FolderRole::inbox << 3 * day << false << primary
                                               << true << false << none << false;
        // A sign-in link alone qualifies without a code, and the archive role counts as received
        // mail.
        QTest::newRow("codes: link only") << SmartBox::codes << FolderRole::archive << 0.0 << false << primary << false
                                          << true << none << true;
        // The all-mail role is accepted for codes, unlike for waiting.
        QTest::newRow("codes: all mail") << SmartBox::codes << FolderRole::all << 0.0 << false << primary << true
                                         << false << none << true;
        // A security topic without a code or link is not enough for codes.
        QTest::newRow("codes: neither code nor link") << SmartBox::codes << FolderRole::inbox << 0.0 << false << primary
                                                      << false << false << OptionalTopic(MailTopic::security) << false;
        // A message dated a day ahead of now is still recent.
        QTest::newRow("codes: dated ahead of now") << SmartBox::codes << FolderRole::inbox << -day << false << primary
                                                   << true << false << none << true;
        // Drafts, spam, trash, sent, other and flagged roles all reject a message even though it
        // has a fresh code.
        QTest::newRow("codes: drafts") << SmartBox::codes << FolderRole::drafts << 0.0 << false << primary << true
                                       << false << none << false;
        QTest::newRow("codes: spam") << SmartBox::codes << FolderRole::spam << 0.0 << false << primary << true << false
                                     << none << false;
        QTest::newRow("codes: trash") << SmartBox::codes << FolderRole::trash << 0.0 << false << primary << true
                                      << false << none << false;
        QTest::newRow("codes: sent") << SmartBox::codes << FolderRole::sent << 0.0 << false << primary << true << false
                                     << none << false;
        QTest::newRow("codes: no recorded role") << SmartBox::codes << FolderRole::other << 0.0 << false << primary
                                                 << true << false << none << false;
        QTest::newRow("codes: starred folder") << SmartBox::codes << FolderRole::flagged << 0.0 << false << primary
                                               << true << false << none << false;

        QTest::newRow("security: topic") << SmartBox::security << FolderRole::inbox << 0.0 << false << primary << false
                                         << false << OptionalTopic(MailTopic::security) << true;
        // Topic boxes have no age limit: a security message 400 days old in the archive still
        // counts.
        QTest::newRow("security: old mail stays") << SmartBox::security << FolderRole::archive << 400 * day << false
                                                  << primary << false << false << OptionalTopic(MailTopic::security)
                                                  << true;
        // The snoozed role is rejected even with a matching topic.
        QTest::newRow("security: snoozed folder") << SmartBox::security << FolderRole::snoozed << 0.0 << false
                                                  << primary << false << false << OptionalTopic(MailTopic::security)
                                                  << false;
        // Sent mail never enters a topic box, even when its topic matches.
        QTest::newRow("security: sent with a topic") << SmartBox::security << FolderRole::sent << 0.0 << false
                                                     << primary << false << false
                                                     << OptionalTopic(MailTopic::security) << false;
        QTest::newRow("receipts: topic") << SmartBox::receipts << FolderRole::all << 0.0 << false << primary << false
                                         << false << OptionalTopic(MailTopic::receipt) << true;
        // A receipts box needs the receipt topic exactly; travel does not qualify.
        QTest::newRow("receipts: other topic") << SmartBox::receipts << FolderRole::inbox << 0.0 << false << primary
                                               << false << false << OptionalTopic(MailTopic::travel) << false;
        QTest::newRow("travel: topic") << SmartBox::travel << FolderRole::inbox << 0.0 << false
                                       << InboxCategory::promotions << false << false
                                       << OptionalTopic(MailTopic::travel) << true;
        QTest::newRow("newsletters: topic") << SmartBox::newsletters << FolderRole::inbox << 0.0 << false << primary
                                            << false << false << OptionalTopic(MailTopic::newsletter) << true;

        // The promotions tab alone qualifies, whatever the topic, here travel. A promotion topic
        // alone qualifies on the primary tab too.
        QTest::newRow("promotions: tab") << SmartBox::promotions << FolderRole::inbox << 0.0 << false
                                         << InboxCategory::promotions << false << false
                                         << OptionalTopic(MailTopic::travel) << true;
        QTest::newRow("promotions: topic") << SmartBox::promotions << FolderRole::inbox << 0.0 << false << primary
                                           << false << false << OptionalTopic(MailTopic::promotion) << true;
        QTest::newRow("promotions: neither") << SmartBox::promotions << FolderRole::inbox << 0.0 << false
                                             << InboxCategory::updates << false << false << none << false;
        // The folder role is checked as well as the tab: a promotions-tab message in trash is
        // rejected.
        QTest::newRow("promotions: tab in trash") << SmartBox::promotions << FolderRole::trash << 0.0 << false
                                                  << InboxCategory::promotions << false << false << none << false;
        // Social follows the same tab-or-topic rule, and the archive role is accepted.
        QTest::newRow("social: tab") << SmartBox::social << FolderRole::archive << 0.0 << false
                                     << InboxCategory::social << false << false << none << true;
        QTest::newRow("social: topic") << SmartBox::social << FolderRole::inbox << 0.0 << false << primary << false
                                       << false << OptionalTopic(MailTopic::social) << true;

        // Updates holds update-tab mail with no topic.
        QTest::newRow("updates: no topic") << SmartBox::updates << FolderRole::inbox << 0.0 << false
                                           << InboxCategory::updates << false << false << none << true;
        // Receipt and newsletter topics take a message out of updates, yet a security topic leaves
        // it there.
        QTest::newRow("updates: receipt topic") << SmartBox::updates << FolderRole::inbox << 0.0 << false
                                                << InboxCategory::updates << false << false
                                                << OptionalTopic(MailTopic::receipt) << false;
        QTest::newRow("updates: newsletter topic") << SmartBox::updates << FolderRole::inbox << 0.0 << false
                                                   << InboxCategory::updates << false << false
                                                   << OptionalTopic(MailTopic::newsletter) << false;
        QTest::newRow("updates: security topic") << SmartBox::updates << FolderRole::inbox << 0.0 << false
                                                 << InboxCategory::updates << false << false
                                                 << OptionalTopic(MailTopic::security) << true;
        // Without the updates tab there is no membership, even with no topic.
        QTest::newRow("updates: primary tab") << SmartBox::updates << FolderRole::inbox << 0.0 << false << primary
                                              << false << false << none << false;
    }

    void holds()
    {
        QFETCH(SmartBox, box);
        QFETCH(FolderRole, role);
        QFETCH(double, age);
        QFETCH(bool, answered);
        QFETCH(InboxCategory, category);
        QFETCH(bool, code);
        QFETCH(bool, link);
        QFETCH(OptionalTopic, topic);
        QFETCH(bool, expected);
        MessageSummary message;
        // Turns the row's age back into an absolute date, so that positive ages lie in the past.
        message.date = now - age;
        message.answered = answered;
        message.category = category;
        if (code)
            message.code = u"482913"_qs;
        if (link)
            message.magicLink = u"https://example.com/login?token=abc"_qs;
        // The leading :: reaches the free function, because the slot named holds would otherwise
        // hide it inside the class.
        QCOMPARE(::holds(box, message, role, topic, now), expected);
    }

    void undatedMailIsNeverRecent()
    {
        MessageSummary message;
        message.code = u"482913"_qs;
        // With a NaN date every age comparison is false. Both checks require that outcome to mean
        // "not recent", for codes and waiting alike.
        message.date = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(!::holds(SmartBox::codes, message, FolderRole::inbox, std::nullopt, now));
        QVERIFY(!::holds(SmartBox::waiting, message, FolderRole::sent, std::nullopt, now));
    }
};

QTEST_GUILESS_MAIN(SmartBoxMembershipTest)
#include "tst_SmartBoxMembership.moc"
