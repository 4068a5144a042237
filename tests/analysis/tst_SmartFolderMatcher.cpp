/*
 * Checks SmartFolderMatcher::matches, which decides whether a message meets a smart folder's rules
 * joined by "all" or "any". initTestCase fills a FakeMailStore with one account and three labels,
 * and a MessageTable with three messages keyed by short names. Each matches row names a message, a
 * rule list and the join mode, and the store lets the matcher resolve account and label names from
 * ids. Rows pin down lower-casing without trimming, how empty values and missing recipients
 * behave, and which fields ignore the operator or the value.
 */
#include "FakeMailStore.h"
#include "SmartFolderMatcher.h"

#include <QTest>

using Rules = QList<SmartRule>;
Q_DECLARE_METATYPE(Rules)

namespace {

// Builds a rule from field, operator and value so that each row reads as one expression.
SmartRule rule(SmartRule::Field field, SmartRule::Op op, const QString &value)
{
    SmartRule made;
    made.field = field;
    made.op = op;
    made.value = value;
    return made;
}

using F = SmartRule::Field;
using O = SmartRule::Op;

} // namespace

class SmartFolderMatcherTest : public QObject
{
    Q_OBJECT

    FakeMailStore store;
    // Filled once in initTestCase and read by every matches row through its key.
    MessageTable messages;

private slots:
    // Runs once before all rows, so store and messages keep their contents for the whole test.
    void initTestCase()
    {
        Account work;
        work.id = u"acc-work"_qs;
        work.name = u"Work"_qs;
        work.email = u"me@work.example"_qs;
        store.accountList = {work};
        // Two label names share the word "Work", so exact-name and substring matching give
        // different results. L-empty has an empty name for the empty-value rows.
        store.labelList = {MailLabel{u"L-work"_qs, u"Work"_qs, 0}, MailLabel{u"L-stuff"_qs, u"Work Stuff"_qs, 0},
                           MailLabel{u"L-empty"_qs, QString(), 0}};

        MessageSummary billing = store.add(u"acc-work"_qs, u"INBOX"_qs, 1);
        billing.from = MailAddress{u"Billing Team"_qs, u"accounts@shop.example"_qs};
        // The second recipient has no display name, yet its address still matches a to rule.
        billing.to = {MailAddress{u"Me"_qs, u"me@work.example"_qs}, MailAddress{QString(), u"ops@work.example"_qs}};
        billing.subject = u"INVOICE 42"_qs;
        billing.preview = u"Amount due"_qs;
        billing.category = InboxCategory::promotions;
        // "missing" names no label in the store, and the rows show that it never produces a match.
        billing.labelIDs = {u"L-work"_qs, u"missing"_qs};
        billing.hasAttachments = true;
        messages.insert(u"billing"_qs, billing);

        // "gone-account" is not in accountList, so account rules see this message as having no
        // account name.
        MessageSummary bare = store.add(u"gone-account"_qs, u"INBOX"_qs, 2);
        bare.from = MailAddress{QString(), u"billing@bank.example"_qs};
        // The spaces around the subject stay, which lets the rows check that values are never
        // trimmed.
        bare.subject = u" spaced "_qs;
        bare.seen = true;
        bare.flagged = true;
        bare.labelIDs = {u"L-stuff"_qs};
        // A provider label kept as text, separate from labelIDs, that label rules also search.
        bare.gmailLabels = {u"Receipts"_qs};
        messages.insert(u"bare"_qs, bare);

        MessageSummary empty = store.add(u"acc-work"_qs, u"INBOX"_qs, 3);
        empty.category = InboxCategory::social;
        empty.labelIDs = {u"L-empty"_qs};
        messages.insert(u"emptyLabel"_qs, empty);
    }

    void matches_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<Rules>("rules");
        QTest::addColumn<bool>("matchAll");
        QTest::addColumn<bool>("expected");
        // An empty rule list matches in neither mode, so "all" over no rules is not treated as
        // true.
        QTest::newRow("no rules, all") << u"billing"_qs << Rules() << true << false;
        QTest::newRow("no rules, any") << u"billing"_qs << Rules() << false << false;
        QTest::newRow("from equals whole text") << u"billing"_qs
                                                << Rules{rule(F::from, O::equals, u"billing team accounts@shop.example"_qs)}
                                                << true << true;
        QTest::newRow("from equals bare address without name") << u"bare"_qs
                                                               << Rules{rule(F::from, O::equals, u"billing@bank.example"_qs)}
                                                               << true << false;
        QTest::newRow("from equals with leading space") << u"bare"_qs
                                                        << Rules{rule(F::from, O::equals, u" billing@bank.example"_qs)}
                                                        << true << true;
        QTest::newRow("from contains name") << u"billing"_qs << Rules{rule(F::from, O::contains, u"billing"_qs)} << true
                                            << true;
        QTest::newRow("from contains address") << u"bare"_qs << Rules{rule(F::from, O::contains, u"Billing"_qs)} << true
                                               << true;
        QTest::newRow("to contains recipient address") << u"billing"_qs << Rules{rule(F::to, O::contains, u"ops@"_qs)}
                                                       << true << true;
        // A message with no recipients fails contains and passes notContains.
        QTest::newRow("no recipients, contains") << u"bare"_qs << Rules{rule(F::to, O::contains, u"a"_qs)} << true << false;
        QTest::newRow("no recipients, notContains") << u"bare"_qs << Rules{rule(F::to, O::notContains, u"a"_qs)} << true
                                                    << true;
        QTest::newRow("subject lower-cased") << u"billing"_qs << Rules{rule(F::subject, O::contains, u"Invoice"_qs)}
                                             << true << true;
        // The value's leading space is kept, and " invoice" is not found at the start of "invoice
        // 42".
        QTest::newRow("spaces in value stay") << u"billing"_qs << Rules{rule(F::subject, O::contains, u" invoice"_qs)}
                                              << true << false;
        // "due billing" matches only because the preview's last word, a space and the sender's
        // name sit next to each other in the joined text.
        QTest::newRow("anyText across fields") << u"billing"_qs << Rules{rule(F::anyText, O::contains, u"due billing"_qs)}
                                               << true << true;
        // Category compares the whole name: "promo" fails even with contains, while "Promotions"
        // equals it regardless of case.
        QTest::newRow("category exact") << u"billing"_qs << Rules{rule(F::category, O::contains, u"promo"_qs)} << true
                                        << false;
        QTest::newRow("category equals") << u"billing"_qs << Rules{rule(F::category, O::equals, u"Promotions"_qs)}
                                         << true << true;
        QTest::newRow("category notContains") << u"billing"_qs << Rules{rule(F::category, O::notContains, u"social"_qs)}
                                              << true << true;
        // notContains fails when the message's own category is the value.
        QTest::newRow("category notContains own") << u"emptyLabel"_qs
                                                  << Rules{rule(F::category, O::notContains, u"social"_qs)} << true
                                                  << false;
        // For labels, notContains fails when a name equals the value ("WORK" against "Work"). For
        // bare, "work" is only part of "Work Stuff", so notContains holds, and contains also
        // holds.
        QTest::newRow("label notContains exact name") << u"billing"_qs << Rules{rule(F::label, O::notContains, u"WORK"_qs)}
                                                      << true << false;
        QTest::newRow("label notContains longer name") << u"bare"_qs << Rules{rule(F::label, O::notContains, u"work"_qs)}
                                                       << true << true;
        QTest::newRow("label contains") << u"bare"_qs << Rules{rule(F::label, O::contains, u"work"_qs)} << true << true;
        // Equals behaves as contains for labels: "work" matches "Work Stuff".
        QTest::newRow("label equals is contains") << u"bare"_qs << Rules{rule(F::label, O::equals, u"work"_qs)} << true
                                                  << true;
        // Provider labels are searched alongside store labels, so "receipt" finds "Receipts".
        QTest::newRow("gmail label counts") << u"bare"_qs << Rules{rule(F::label, O::contains, u"receipt"_qs)} << true
                                            << true;
        // Accounts match by name only; "me@work" in the account address does not count.
        QTest::newRow("account by name") << u"billing"_qs << Rules{rule(F::account, O::equals, u"work"_qs)} << true
                                         << true;
        QTest::newRow("account not by address") << u"billing"_qs
                                                << Rules{rule(F::account, O::contains, u"me@work"_qs)} << true << false;
        // An unknown account gives an empty name, so notContains "x" holds and equals "" holds.
        QTest::newRow("removed account notContains") << u"bare"_qs << Rules{rule(F::account, O::notContains, u"x"_qs)}
                                                     << true << true;
        QTest::newRow("removed account equals empty") << u"bare"_qs << Rules{rule(F::account, O::equals, QString())}
                                                      << true << true;
        // hasAttachment yields true here under notContains "x", so it ignores both operator and
        // value.
        QTest::newRow("hasAttachment ignores op") << u"billing"_qs
                                                  << Rules{rule(F::hasAttachment, O::notContains, u"x"_qs)} << true
                                                  << true;
        // bare is seen, so unread fails. It is flagged, so starred holds even with equals "no".
        QTest::newRow("unread") << u"bare"_qs << Rules{rule(F::unread, O::contains, QString())} << true << false;
        QTest::newRow("starred") << u"bare"_qs << Rules{rule(F::starred, O::equals, u"no"_qs)} << true << true;
        // An empty value never satisfies contains and always satisfies notContains for text
        // fields.
        QTest::newRow("empty value contains") << u"billing"_qs << Rules{rule(F::subject, O::contains, QString())} << true
                                              << false;
        QTest::newRow("empty value notContains") << u"billing"_qs << Rules{rule(F::subject, O::notContains, QString())}
                                                 << true << true;
        // For labels, notContains with an empty value fails only when some label's name is empty.
        QTest::newRow("empty value label notContains, no empty name")
            << u"billing"_qs << Rules{rule(F::label, O::notContains, QString())} << true << true;
        QTest::newRow("empty value label notContains, empty name")
            << u"emptyLabel"_qs << Rules{rule(F::label, O::notContains, QString())} << true << false;
        // For billing the starred rule fails, so "all" fails even though the subject rule holds.
        QTest::newRow("all: one fails") << u"billing"_qs
                                        << Rules{rule(F::subject, O::contains, u"invoice"_qs), rule(F::unread, O::contains, {}),
                                                 rule(F::starred, O::contains, {})}
                                        << true << false;
        // "any" needs just one rule to hold and fails when none does.
        QTest::newRow("any: one holds") << u"billing"_qs
                                        << Rules{rule(F::starred, O::contains, {}), rule(F::subject, O::contains, u"invoice"_qs)}
                                        << false << true;
        QTest::newRow("any: none holds") << u"billing"_qs
                                         << Rules{rule(F::starred, O::contains, {}), rule(F::subject, O::contains, u"zzz"_qs)}
                                         << false << false;
    }
    void matches()
    {
        QFETCH(QString, message);
        QFETCH(Rules, rules);
        QFETCH(bool, matchAll);
        QFETCH(bool, expected);
        SmartFolder folder;
        folder.name = u"Test"_qs;
        folder.matchAll = matchAll;
        folder.rules = rules;
        // value() returns a default summary for an unknown key, so a misspelt row name would not
        // stop the test.
        QCOMPARE(SmartFolderMatcher::matches(messages.value(message), folder, store), expected);
    }
};

QTEST_APPLESS_MAIN(SmartFolderMatcherTest)
#include "tst_SmartFolderMatcher.moc"
