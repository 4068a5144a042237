#include "ContactBook.h"

#include <QtTest>

// The contacts gathered from a table of mail, without a store: what counts, and when a gathering runs.
class tst_ContactBook : public QObject {
    Q_OBJECT

private slots:
    void gathering();
    void gathersOnlyWhenTheStampMoves();
};

namespace {

MessageSummary mail(const QString &id, double date, const MailAddress &from, const QList<MailAddress> &to,
                    const QList<MailAddress> &cc = {})
{
    MessageSummary message;
    message.id = id;
    message.date = date;
    message.from = from;
    message.to = to;
    message.cc = cc;
    return message;
}

QString describe(const QList<ContactBook::Contact> &contacts)
{
    QStringList parts;
    for (const ContactBook::Contact &contact : contacts)
        parts.append(u"%1 <%2> %3 %4"_qs.arg(contact.address.name, contact.address.email)
                         .arg(contact.count)
                         .arg(contact.last));
    return parts.join(u" | "_qs);
}

const MailAddress me{u"Me"_qs, u"me@x.example"_qs};
const MailAddress ada{u"Ada"_qs, u"ada@x.example"_qs};

} // namespace

// The predicate and the own addresses decide alone; equal counts go to the newer; letter case joins.
void tst_ContactBook::gathering()
{
    const MessageTable messages{
        {u"1"_qs, mail(u"1"_qs, 100, me, {ada, MailAddress{u"Bo"_qs, u"bo@x.example"_qs}})},
        {u"2"_qs, mail(u"2"_qs, 300, MailAddress{QString(), u"ADA@x.example"_qs}, {MailAddress{{}, u"ME@x.example"_qs}})},
        {u"3"_qs, mail(u"3"_qs, 900, MailAddress{u"Cy"_qs, u"cy@x.example"_qs}, {ada}, {ada})},
        {u"skipped"_qs, mail(u"skipped"_qs, 950, MailAddress{u"Spam"_qs, u"spam@x.example"_qs}, {ada})}};
    const auto counted = [](const MessageSummary &message) { return message.id != u"skipped"; };
    QCOMPARE(describe(ContactBook::gather({messages, counted, {u"me@x.example"_qs}})),
             u"Ada <ada@x.example> 4 900 | Cy <cy@x.example> 1 900 | Bo <bo@x.example> 1 100"_qs);
    // Without own addresses the user is a contact like any other.
    QVERIFY(describe(ContactBook::gather({messages, counted, {}})).contains(u"Me <me@x.example> 2 300"_qs));
}

// A stale list would suggest people from mail that is gone; gathering on every keystroke would cost a
// pass over the whole table.
void tst_ContactBook::gathersOnlyWhenTheStampMoves()
{
    MessageTable messages{{u"1"_qs, mail(u"1"_qs, 100, me, {ada})}};
    int gathered = 0;
    const auto source = [&] {
        ++gathered;
        return ContactBook::Source{messages, [](const MessageSummary &) { return true; }, {}};
    };
    ContactBook book;
    QCOMPARE(book.contacts({1, 1}, source).size(), 2);
    messages.insert(u"2"_qs, mail(u"2"_qs, 200, MailAddress{u"Cy"_qs, u"cy@x.example"_qs}, {ada}));
    QCOMPARE(book.contacts({1, 1}, source).size(), 2);
    QCOMPARE(gathered, 1);

    const struct {
        ContactBook::Stamp stamp;
        int gathered;
    } steps[] = {{{2, 1}, 2}, {{2, 1}, 2}, {{2, 2}, 3}, {{1, 1}, 4}};
    for (const auto &step : steps) {
        QCOMPARE(book.contacts(step.stamp, source).size(), 3);
        QCOMPARE(gathered, step.gathered);
    }
}

QTEST_GUILESS_MAIN(tst_ContactBook)
#include "tst_ContactBook.moc"
