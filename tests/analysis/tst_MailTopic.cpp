/*
 * Data-driven tests that fix how topicOf assigns a MailTopic to a message summary from its
 * subject, preview, whether a code is present and its inbox category. They also cover how raw
 * strings parse into a MailTopic, and the title, symbol, color and raw value of each topic. Each
 * *_data slot fills a table of named rows, and the slot of the same name fetches one row at a time
 * and compares against it. The topicOf rows cover several cases: a code wins over words and tabs,
 * matching ignores case, and words may match inside longer words. The inbox tab is used only when
 * no keyword applies.
 */
#include "MailTopic.h"

#include <QTest>

using OptionalTopic = std::optional<MailTopic>;
// These declarations let the optional topic, the category and the topic be stored in QTest data
// columns and read back with QFETCH.
Q_DECLARE_METATYPE(OptionalTopic)
Q_DECLARE_METATYPE(InboxCategory)
Q_DECLARE_METATYPE(MailTopic)

class MailTopicTest : public QObject
{
    Q_OBJECT

private slots:
    void topicOf_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<bool>("hasCode");
        QTest::addColumn<InboxCategory>("category");
        // The column is optional so that a row can assert that no topic is assigned at all.
        QTest::addColumn<OptionalTopic>("expected");
        const auto none = OptionalTopic();
        const auto primary = InboxCategory::primary;

        // Both rows expect security when a code is present, even though the subject names a
        // receipt and the tab is promotions.
        QTest::newRow("a code beats a receipt") << u"Your receipt"_qs << QString() << true << primary
                                                << OptionalTopic(MailTopic::security);
        QTest::newRow("a code beats the promotions tab") << u"Hello"_qs << QString() << true
                                                         << InboxCategory::promotions << OptionalTopic(MailTopic::security);
        QTest::newRow("your order") << u"Your order has shipped"_qs << QString() << false << primary
                                    << OptionalTopic(MailTopic::receipt);
        QTest::newRow("unpaid invoice") << u"Unpaid invoice"_qs << QString() << false << primary
                                        << OptionalTopic(MailTopic::receipt);
        // These rows expect matches inside longer words: "Hotpot" contains "otp" and "prepaid"
        // contains "paid".
        QTest::newRow("otp inside hotpot") << u"Hotpot night"_qs << QString() << false << primary
                                           << OptionalTopic(MailTopic::security);
        QTest::newRow("paid inside prepaid") << u"Your prepaid card"_qs << QString() << false << primary
                                             << OptionalTopic(MailTopic::receipt);
        // The expected topic depends on list order: receipt wins over newsletter here, and in the
        // next row security wins over travel ("Password" against "flight").
        QTest::newRow("receipt list before newsletter") << u"Weekly receipt"_qs << QString() << false << primary
                                                        << OptionalTopic(MailTopic::receipt);
        QTest::newRow("security list before travel") << u"Password for your flight booking"_qs << QString() << false
                                                     << primary << OptionalTopic(MailTopic::security);
        QTest::newRow("capitals") << u"SECURITY ALERT"_qs << QString() << false << primary
                                  << OptionalTopic(MailTopic::security);
        // Upper case, including a non-ASCII capital, must still match.
        QTest::newRow("non-ASCII capitals") << u"ÉTÉ: NEW LOGIN"_qs << QString() << false << primary
                                            << OptionalTopic(MailTopic::security);
        // Subject and preview are read together, so "boarding" ending the subject and "pass"
        // starting the preview are expected to match as travel.
        QTest::newRow("word across the joint") << u"Your boarding"_qs << u"pass is ready"_qs << false << primary
                                               << OptionalTopic(MailTopic::travel);
        QTest::newRow("keyword in the preview") << u"Hello"_qs << u"Your hotel is confirmed"_qs << false << primary
                                                << OptionalTopic(MailTopic::travel);
        // "issue" counts when it ends the subject, but the next row expects no topic when it ends
        // the preview, and "issues" expects none.
        QTest::newRow("subject ending in issue") << u"Spring issue"_qs << QString() << false << primary
                                                 << OptionalTopic(MailTopic::newsletter);
        QTest::newRow("preview ending in issue") << u"Hello"_qs << u"Read the spring issue"_qs << false << primary
                                                 << none;
        QTest::newRow("issues") << u"Known issues"_qs << u"none"_qs << false << primary << none;
        // These rows separate "gate" from longer forms. "gates" and "API gateway" give no topic,
        // "Payment gateway" in updates gives receipt, and "gate 12" gives travel.
        QTest::newRow("gates") << u"The gates open"_qs << QString() << false << primary << none;
        QTest::newRow("gateway") << u"Payment gateway"_qs << QString() << false << InboxCategory::updates
                                 << OptionalTopic(MailTopic::receipt);
        QTest::newRow("gateway alone") << u"API gateway"_qs << QString() << false << primary << none;
        QTest::newRow("gate 12") << u"Now boarding at gate 12"_qs << QString() << false << primary
                                 << OptionalTopic(MailTopic::travel);
        // Per the row name, the hyphen belongs to the keyword, so "Check in" with a space is
        // expected to give no topic.
        QTest::newRow("hyphen is part of the word") << u"Check in now"_qs << QString() << false << primary << none;
        // With no keyword, the promotions and social tabs give their own topics. A keyword still
        // beats the tab, while primary and updates fall back to no topic.
        QTest::newRow("promotions tab without keyword") << u"Spring sale"_qs << u"50% off"_qs << false
                                                        << InboxCategory::promotions << OptionalTopic(MailTopic::promotion);
        QTest::newRow("social tab without keyword") << u"Ana mentioned you"_qs << QString() << false
                                                    << InboxCategory::social << OptionalTopic(MailTopic::social);
        QTest::newRow("keyword beats the tab") << u"Weekly picks"_qs << QString() << false
                                               << InboxCategory::promotions << OptionalTopic(MailTopic::newsletter);
        QTest::newRow("50% off in primary") << u"50% off"_qs << QString() << false << primary << none;
        QTest::newRow("50% off in updates") << u"50% off"_qs << QString() << false << InboxCategory::updates << none;
        QTest::newRow("empty message") << QString() << QString() << false << primary << none;
    }

    // Builds a MessageSummary from one row and compares the computed topic with the expected one.
    void topicOf()
    {
        QFETCH(QString, subject);
        QFETCH(QString, preview);
        QFETCH(bool, hasCode);
        QFETCH(InboxCategory, category);
        QFETCH(OptionalTopic, expected);
        MessageSummary message;
        message.subject = subject;
        message.preview = preview;
        message.category = category;
        if (hasCode)
            message.code = QString(); // present but empty still counts
        // The leading :: is needed to reach the free function, because this slot is also named
        // topicOf.
        QCOMPARE(::topicOf(message), expected);
    }

    void rawValues_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<OptionalTopic>("expected");
        QTest::newRow("security") << u"security"_qs << OptionalTopic(MailTopic::security);
        QTest::newRow("social") << u"social"_qs << OptionalTopic(MailTopic::social);
        // Rows that must be rejected show that parsing needs the exact lowercase raw string. A
        // capitalised form, a display title, a plural and an empty string all give no value.
        QTest::newRow("reject: capitalised") << u"Security"_qs << OptionalTopic();
        QTest::newRow("reject: title") << u"Receipt"_qs << OptionalTopic();
        QTest::newRow("reject: box name") << u"receipts"_qs << OptionalTopic();
        QTest::newRow("reject: empty") << QString() << OptionalTopic();
    }

    void rawValues()
    {
        QFETCH(QString, raw);
        QFETCH(OptionalTopic, expected);
        QCOMPARE(enumFromRawValue<MailTopic>(raw), expected);
    }

    void chip_data()
    {
        QTest::addColumn<MailTopic>("topic");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<uint>("color");
        // Each row gives a topic's display title, symbol name and expected color as an unsigned
        // integer.
        QTest::newRow("security") << MailTopic::security << u"Security"_qs << u"lock.shield"_qs << 0xE8590Cu;
        QTest::newRow("receipt") << MailTopic::receipt << u"Receipt"_qs << u"receipt"_qs << 0x12A150u;
        QTest::newRow("travel") << MailTopic::travel << u"Travel"_qs << u"airplane"_qs << 0x0EA5E9u;
        QTest::newRow("newsletter") << MailTopic::newsletter << u"Newsletter"_qs << u"newspaper"_qs << 0x8B5CF6u;
        QTest::newRow("promotion") << MailTopic::promotion << u"Promotion"_qs << u"megaphone"_qs << 0xDB2777u;
        QTest::newRow("social") << MailTopic::social << u"Social"_qs << u"person.2"_qs << 0x2563EBu;
    }

    void chip()
    {
        QFETCH(MailTopic, topic);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QFETCH(uint, color);
        // The :: prefixes are needed because QFETCH has declared locals named title, symbol and
        // color.
        QCOMPARE(::title(topic), title);
        QCOMPARE(::symbol(topic), symbol);
        QCOMPARE(uint(::color(topic)), color);
        // The data tag is reused as the expected raw value, so each row's name must be exactly
        // that topic's raw string.
        QCOMPARE(rawValue(topic), QString::fromLatin1(QTest::currentDataTag()));
    }
};

QTEST_GUILESS_MAIN(MailTopicTest)
#include "tst_MailTopic.moc"
