#include "ContactBook.h"

#include <QtTest>

// The contacts gathered from a table of mail, without a store: what counts, and when a gathering runs.
class tst_ContactBook : public QObject {
    Q_OBJECT

private slots:
    void gathering();
    void readsFollowChangesAndLookups();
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

// Spam and the own addresses decide alone; equal counts go to the newer; letter case joins.
void tst_ContactBook::gathering()
{
    MessageSummary spam = mail(u"skipped"_qs, 950, MailAddress{u"Spam"_qs, u"spam@x.example"_qs}, {ada});
    spam.accountID = u"a"_qs;
    spam.folderRawPath = u"Junk"_qs;
    const MessageTable messages{
        {u"1"_qs, mail(u"1"_qs, 100, me, {ada, MailAddress{u"Bo"_qs, u"bo@x.example"_qs}})},
        {u"2"_qs, mail(u"2"_qs, 300, MailAddress{QString(), u"ADA@x.example"_qs}, {MailAddress{{}, u"ME@x.example"_qs}})},
        {u"3"_qs, mail(u"3"_qs, 900, MailAddress{u"Cy"_qs, u"cy@x.example"_qs}, {ada}, {ada})},
        {u"skipped"_qs, spam}};
    const QSet<std::pair<QString, QString>> junk{{u"a"_qs, u"Junk"_qs}};
    QCOMPARE(describe(ContactBook::gather({messages, {{u"me@x.example"_qs}, junk}})),
             u"Ada <ada@x.example> 4 900 | Cy <cy@x.example> 1 900 | Bo <bo@x.example> 1 100"_qs);
    // Without own addresses the user is a contact like any other.
    QVERIFY(describe(ContactBook::gather({messages, {{}, junk}})).contains(u"Me <me@x.example> 2 300"_qs));
}

// A stale list would suggest people from mail that is gone: a read after a followed change lists its people,
// and new own addresses take the user out.
void tst_ContactBook::readsFollowChangesAndLookups()
{
    MessageTable messages{{u"1"_qs, mail(u"1"_qs, 100, me, {ada})}};
    ContactBook book;
    QCOMPARE(describe(book.contacts({messages, {}})), u"Ada <ada@x.example> 1 100 | Me <me@x.example> 1 100"_qs);

    const MessageSummary reply = mail(u"2"_qs, 200, MailAddress{u"Cy"_qs, u"cy@x.example"_qs}, {ada});
    messages.insert(reply.id, reply);
    book.follow(nullptr, &reply, {});
    QCOMPARE(describe(book.contacts({messages, {}})),
             u"Ada <ada@x.example> 2 200 | Cy <cy@x.example> 1 200 | Me <me@x.example> 1 100"_qs);

    QCOMPARE(describe(book.contacts({messages, {{u"me@x.example"_qs}, {}}})),
             u"Ada <ada@x.example> 2 200 | Cy <cy@x.example> 1 200"_qs);
}

QTEST_GUILESS_MAIN(tst_ContactBook)
#include "tst_ContactBook.moc"
