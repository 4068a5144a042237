#include "MailStore.h"
#include "Persistence.h"
#include "SavedState.h"
#include "StoreFixtures.h"
#include "TestModes.h"

#include <QTemporaryDir>
#include <QtTest>

// The people found in the mail and the recipient suggestions made from them.
class tst_Contacts : public QObject {
    Q_OBJECT

private slots:
    void init();
    void contactsFromTheMail();
    void contactsFollowTheMail();
    void aChangeOfNoPersonKeepsTheContacts_data();
    void aChangeOfNoPersonKeepsTheContacts();
    void suggestions_data();
    void suggestions();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MailStore> m_store;
};

namespace {

const MailAddress me{u"Noor Fixture"_qs, u"noor@fixture.example"_qs};
const MailAddress ada{u"Ada Lovelace"_qs, u"ada@x.example"_qs};
const MailAddress bob{u"Bob Stone"_qs, u"bob@x.example"_qs};
const MailAddress carlBare{QString(), u"carl@x.example"_qs};
const MailAddress carl{u"Carl Jones"_qs, u"CARL@x.example"_qs};
const MailAddress dee{u"Dee Dup"_qs, u"dup@x.example"_qs};
const MailAddress tess{u"Tess Trash"_qs, u"tess@trash.example"_qs};
const MailAddress kristof{u"Kristof Kay"_qs, u"kristof@k.example"_qs};
const MailAddress spammer{u"Spam Co"_qs, u"offers@spam.example"_qs};

MessageSummary mail(const QString &folder, std::uint32_t uid, double date, const MailAddress &from,
                    const QList<MailAddress> &to, const QList<MailAddress> &cc = {})
{
    MessageSummary message = StoreFixtures::message(u"acct-1"_qs, folder, uid, date);
    message.from = from;
    message.to = to;
    message.cc = cc;
    return message;
}

// Sent to Ada and Bob; Ada writes back with the user's alias (in other letters) on copy; spam names Ada
// too; Carl first bare, then named; Dee twice in one message; Tess only in Trash.
QList<MessageSummary> mailbox()
{
    return {mail(u"Sent"_qs, 1, 100, me, {ada, bob}),
            mail(u"INBOX"_qs, 2, 300, ada, {me}, {MailAddress{QString(), u"NOOR.Alias@Fixture.example"_qs}}),
            mail(u"Spam"_qs, 3, 900, spammer, {ada}),
            mail(u"Trash"_qs, 4, 200, tess, {me}),
            mail(u"INBOX"_qs, 5, 50, carlBare, {me}),
            mail(u"INBOX"_qs, 6, 60, carl, {me}),
            mail(u"INBOX"_qs, 7, 400, me, {dee}, {dee}),
            mail(u"INBOX"_qs, 8, 500, kristof, {MailAddress{u"Nobody"_qs, QString()}})};
}

QString describe(const QList<MailStore::Contact> &contacts)
{
    QStringList parts;
    for (const MailStore::Contact &contact : contacts)
        parts.append(u"%1 <%2> %3 %4"_qs.arg(contact.address.name, contact.address.email)
                         .arg(contact.count)
                         .arg(contact.last));
    return parts.join(u" | "_qs);
}

} // namespace

void tst_Contacts::init()
{
    TestModes::setArguments({u"tst_Contacts"_qs});
    m_store.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SavedState state = StoreFixtures::realState();
    state.accounts[0].aliases = {MailAddress{u"Noor"_qs, u"noor.alias@fixture.example"_qs}};
    {
        // Written and drained before the store reads the folder.
        Persistence persistence(m_dir->path());
        persistence.saveState(state);
        persistence.saveMessages(mailbox(), u"acct-1"_qs);
        persistence.saveFolders({StoreFixtures::folder(u"acct-1"_qs, u"INBOX"_qs, FolderRole::inbox),
                                 StoreFixtures::folder(u"acct-1"_qs, u"Sent"_qs, FolderRole::sent),
                                 StoreFixtures::folder(u"acct-1"_qs, u"Spam"_qs, FolderRole::spam),
                                 StoreFixtures::folder(u"acct-1"_qs, u"Trash"_qs, FolderRole::trash)},
                                u"acct-1"_qs);
    }
    m_store = std::make_unique<MailStore>(m_dir->path());
    QCOMPARE(m_store->messages().size(), 8);
}

void tst_Contacts::contactsFromTheMail()
{
    QCOMPARE(describe(m_store->contacts()),
             u"Dee Dup <dup@x.example> 2 400 | Ada Lovelace <ada@x.example> 2 300 | Carl Jones <CARL@x.example> 2 60 | "
             "Kristof Kay <kristof@k.example> 1 500 | Tess Trash <tess@trash.example> 1 200 | "
             "Bob Stone <bob@x.example> 1 100"_qs);
    QCOMPARE(m_store->contacts().first().id(), u"dup@x.example"_qs);
}

// Nothing is remembered between reads: a move to Spam and a new alias show at once.
void tst_Contacts::contactsFollowTheMail()
{
    MessageSummary reply = m_store->messages().value(mail(u"INBOX"_qs, 2, 0, ada, {}).id);
    m_store->removeMessage(reply.id);
    reply.folderRawPath = u"Spam"_qs;
    reply.id = u"moved"_qs;
    m_store->setMessage(reply);
    QCOMPARE(describe(m_store->contacts()).section(u" | "_qs, 1, 1), u"Carl Jones <CARL@x.example> 2 60"_qs);
    QVERIFY(describe(m_store->contacts()).contains(u"Ada Lovelace <ada@x.example> 1 100"_qs));

    QList<Account> accounts = m_store->accounts();
    accounts[0].aliases.append(MailAddress{QString(), u"Dup@X.example"_qs});
    m_store->setAccounts(accounts);
    QVERIFY(!describe(m_store->contacts()).contains(u"dup@x.example"_qs));
}

using Edit = std::function<void(MessageSummary &)>;
Q_DECLARE_METATYPE(Edit)

void tst_Contacts::aChangeOfNoPersonKeepsTheContacts_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("gathered");
    QTest::newRow("read") << Edit([](MessageSummary &m) { m.seen = !m.seen; }) << false;
    QTest::newRow("flagged") << Edit([](MessageSummary &m) { m.flagged = true; }) << false;
    QTest::newRow("labelled") << Edit([](MessageSummary &m) { m.labelIDs = {u"l1"_qs}; }) << false;
    QTest::newRow("to Trash") << Edit([](MessageSummary &m) { m.folderRawPath = u"Trash"_qs; }) << false;
    QTest::newRow("to Spam") << Edit([](MessageSummary &m) { m.folderRawPath = u"Spam"_qs; }) << true;
    QTest::newRow("sender renamed") << Edit([](MessageSummary &m) { m.from.name = u"Carl J."_qs; }) << true;
    QTest::newRow("copied to someone") << Edit([](MessageSummary &m) { m.cc = {kristof}; }) << true;
    QTest::newRow("redated") << Edit([](MessageSummary &m) { m.date = 1000; }) << true;
}

// A click, a flag or a label leaves everyone's people as they were: the contacts read after it are those read
// before, not gathered again over the whole mail; a change of a person, a date or Spam gathers them again. Both
// are the contacts of the mail as it is.
void tst_Contacts::aChangeOfNoPersonKeepsTheContacts()
{
    QFETCH(Edit, edit);
    QFETCH(bool, gathered);
    const QList<MailStore::Contact> before = m_store->contacts();
    MessageSummary message = m_store->messages().value(mail(u"INBOX"_qs, 6, 60, carl, {me}).id);
    edit(message);
    m_store->setMessage(message);
    const QList<MailStore::Contact> after = m_store->contacts();
    QCOMPARE(!after.isSharedWith(before), gathered);
    const ContactBook::Source source{m_store->messages(),
                                     [this](const MessageSummary &m) { return m_store->role(m) != FolderRole::spam; },
                                     {u"noor@fixture.example"_qs, u"noor.alias@fixture.example"_qs}};
    QCOMPARE(describe(after), describe(ContactBook::gather(source)));
}

void tst_Contacts::suggestions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty") << QString() << 5 << QStringList();
    QTest::newRow("spaces only") << u" \t "_qs << 5 << QStringList();
    QTest::newRow("limit 0") << u"ada"_qs << 0 << QStringList();
    QTest::newRow("surname start beats a match inside a word")
        << u"sto"_qs << 5 << QStringList{u"bob@x.example"_qs, u"kristof@k.example"_qs};
    QTest::newRow("upper case and padding") << u"  STO\t"_qs << 5
                                            << QStringList{u"bob@x.example"_qs, u"kristof@k.example"_qs};
    QTest::newRow("address start") << u"ada"_qs << 5 << QStringList{u"ada@x.example"_qs};
    QTest::newRow("inside addresses, contacts' order, limited")
        << u"x.example"_qs << 3 << QStringList{u"dup@x.example"_qs, u"ada@x.example"_qs, u"CARL@x.example"_qs};
    QTest::newRow("a space is not a word start") << u"ss t"_qs << 5 << QStringList{u"tess@trash.example"_qs};
    QTest::newRow("never the user's own address") << u"noor"_qs << 5 << QStringList();
    QTest::newRow("a line break is not trimmed") << u"ada\n"_qs << 5 << QStringList();
}

void tst_Contacts::suggestions()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QStringList, expected);
    QStringList got;
    for (const MailAddress &address : ContactBook::suggestions(m_store->contacts(), text, limit))
        got.append(address.email);
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(tst_Contacts)
#include "tst_Contacts.moc"
