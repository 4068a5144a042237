/*
 * Checks which mail AIService::automatedReason flags as sent by a machine or to a list, and the
 * reason text it gives. reasons_data builds one row per case: sender address, display name, inbox
 * category, List-Unsubscribe value, a flat header list and the expected reason. reasons turns each
 * row into a MessageSummary in a FakeMailStore and compares the result. A store body is added only
 * for rows that carry headers.
 */
#include "AIService.h"
#include "FakeMailStore.h"

#include <QtTest>

// Which mail was sent by a machine or to a list, so that no suggested replies are offered for it.
class tst_AutomatedReason : public QObject {
    Q_OBJECT

private slots:
    void reasons_data();
    void reasons();
};

void tst_AutomatedReason::reasons_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("unsubscribe");
    // A flat list of alternating header names and values, paired up again in reasons.
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QString>("reason");
    const int primary = int(InboxCategory::primary);
    const int updates = int(InboxCategory::updates);
    const int promotions = int(InboxCategory::promotions);
    // A null string; as the expected reason it means no reason at all, because reasons compares
    // against value_or(QString()).
    const QString none;
    // When a display name is given, the expected reason names the sender by it.
    QTest::newRow("team-notifications local part") << u"team-notifications@shop.example"_qs << u"Shop"_qs << primary << none
                                                   << QStringList() << u"Shop sends this automatically"_qs;
    // With an empty display name, the expected reason falls back to the address's local part,
    // "billing-noreply".
    QTest::newRow("billing-noreply") << u"billing-noreply@shop.example"_qs << QString() << primary << none << QStringList()
                                     << u"billing-noreply sends this automatically"_qs;
    QTest::newRow("sale notice from a notifications subdomain")
        << u"mail@notifications.pay.example"_qs << u"Pay"_qs << primary << none << QStringList()
        << u"Pay sends this automatically"_qs;
    // A news label in front of two further labels is expected to count as automated.
    QTest::newRow("three labels, news first") << u"ines@news.shop.example"_qs << u"Shop"_qs << primary << none
                                              << QStringList() << u"Shop sends this automatically"_qs;
    QTest::newRow("person: bill") << u"bill@adler.example"_qs << u"Bill Adler"_qs << primary << none << QStringList() << none;
    // The same news label with only one label after it is expected to give no reason.
    QTest::newRow("person: two labels, news first") << u"ines@news.example"_qs << u"Ines"_qs << primary << none
                                                    << QStringList() << none;
    QTest::newRow("person: mail.shop.co.uk") << u"ines@mail.shop.co.uk"_qs << u"Ines"_qs << primary << none
                                             << QStringList() << none;
    QTest::newRow("Auto-Submitted: No") << u"ines@adler.example"_qs << u"Ines"_qs << primary << none
                                        << QStringList{u"Auto-Submitted"_qs, u"No"_qs} << none;
    QTest::newRow("Auto-Submitted: auto-generated") << u"ines@adler.example"_qs << u"Ines"_qs << primary << none
                                                    << QStringList{u"Auto-Submitted"_qs, u"auto-generated"_qs}
                                                    << u"it was sent automatically"_qs;
    // A lower-case "auto-submitted: no" comes before "Auto-Submitted: auto-replied", and no reason
    // is expected. So header names match regardless of case, and the first occurrence decides.
    QTest::newRow("first header wins") << u"ines@adler.example"_qs << u"Ines"_qs << primary << none
                                       << QStringList{u"auto-submitted"_qs, u"no"_qs, u"Auto-Submitted"_qs, u"auto-replied"_qs}
                                       << none;
    QTest::newRow("Precedence: Bulk") << u"ines@adler.example"_qs << u"Ines"_qs << primary << none
                                      << QStringList{u"Precedence"_qs, u"Bulk"_qs} << u"it went out to a list"_qs;
    // This row and the next differ only in category: an unsubscribe link gives a reason in Updates
    // but none in Primary.
    QTest::newRow("newsletter in Updates") << u"hello@letter.example"_qs << u"Letter"_qs << updates
                                           << u"<mailto:u@letter.example>"_qs << QStringList()
                                           << u"it's a mailing from Letter"_qs;
    QTest::newRow("newsletter in Primary") << u"hello@letter.example"_qs << u"Letter"_qs << primary
                                           << u"<mailto:u@letter.example>"_qs << QStringList() << none;
    // The Promotions category alone is expected to be enough, with no unsubscribe link.
    QTest::newRow("promotion without unsubscribe") << u"hello@shop.example"_qs << u"Shop"_qs << promotions << none
                                                   << QStringList() << u"it's a promotion"_qs;
    QTest::newRow("empty sender") << QString() << QString() << primary << none << QStringList() << none;
}

void tst_AutomatedReason::reasons()
{
    QFETCH(QString, from);
    QFETCH(QString, name);
    QFETCH(int, category);
    QFETCH(QString, unsubscribe);
    QFETCH(QStringList, headers);
    QFETCH(QString, reason);
    FakeMailStore store;
    MessageSummary message;
    message.id = u"m1"_qs;
    message.accountID = u"x"_qs;
    message.folderRawPath = u"INBOX"_qs;
    message.from = MailAddress{name, from};
    message.category = InboxCategory(category);
    // Rows without a link leave listUnsubscribe unset rather than setting it to an empty string.
    if (!unsubscribe.isEmpty())
        message.listUnsubscribe = unsubscribe;
    // Without headers no body is stored, so those rows exercise a message the store holds no body
    // for.
    if (!headers.isEmpty()) {
        MessageBody body;
        // Steps over name/value pairs; an odd trailing name would be dropped.
        for (qsizetype i = 0; i + 1 < headers.size(); i += 2)
            body.headers.append(HeaderField{headers[i], headers[i + 1]});
        store.setBody(message.id, body);
    }
    const std::optional<QString> got = AIService::automatedReason(message, store);
    QCOMPARE(got.value_or(QString()), reason);
}

QTEST_GUILESS_MAIN(tst_AutomatedReason)
#include "tst_AutomatedReason.moc"
