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
    void followingEqualsGathering_data();
    void followingEqualsGathering();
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

// The user's addresses and the Spam folder of the fixture.
ContactBook::Lookups lookups()
{
    return {{u"noor@fixture.example"_qs, u"noor.alias@fixture.example"_qs}, {{u"acct-1"_qs, u"Spam"_qs}}};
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
    QCOMPARE(describe(after), describe(ContactBook::gather({m_store->messages(), lookups()})));
}

void tst_Contacts::followingEqualsGathering_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 12; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

// Random changes of the mail, one at a time and in batches, read now and then: whenever read, the contacts
// that followed the changes are those a whole gathering of the mail gives, and each one is found by its
// address. Few people, names and dates, so that a change often takes away someone's newest message or the
// occurrence that names them, and a person's last message goes and comes back.
void tst_Contacts::followingEqualsGathering()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const QList<MailAddress> people{ada, bob, carlBare, carl, dee, tess, kristof, me,
                                    MailAddress{u"Ada L."_qs, u"ADA@x.example"_qs},
                                    MailAddress{QString(), u"bob@x.example"_qs},
                                    MailAddress{QString(), u"NOOR.Alias@Fixture.example"_qs},
                                    MailAddress{u"Nobody"_qs, QString()}};
    const QList<QString> folders{u"INBOX"_qs, u"INBOX"_qs, u"Sent"_qs, u"Trash"_qs, u"Spam"_qs};
    const auto anyone = [&] { return people.at(random.bounded(int(people.size()))); };
    const auto some = [&] {
        QList<MailAddress> list;
        for (int n = random.bounded(3); n > 0; --n)
            list.append(anyone());
        return list;
    };
    std::uint32_t uid = 100;
    const auto fresh = [&] {
        return mail(folders.at(random.bounded(int(folders.size()))), ++uid, 10.0 * random.bounded(6), anyone(),
                    some(), some());
    };
    const auto anyID = [&] {
        const QList<QString> ids = m_store->messages().keys();
        return ids.at(random.bounded(int(ids.size())));
    };
    const auto changed = [&](MessageSummary message) {
        switch (random.bounded(6)) {
        case 0: message.seen = !message.seen; break;
        case 1: message.folderRawPath = folders.at(random.bounded(int(folders.size()))); break;
        case 2: message.from = anyone(); break;
        case 3: message.to = some(); break;
        case 4: message.cc = some(); break;
        default: message.date = 10.0 * random.bounded(6); break;
        }
        return message;
    };

    for (int step = 0; step < 150; ++step) {
        switch (random.bounded(5)) {
        case 0: m_store->setMessage(fresh()); break;
        case 1:
            if (m_store->messages().size() > 2)
                m_store->removeMessage(anyID());
            break;
        case 2: m_store->setMessage(changed(m_store->messages().value(anyID()))); break;
        default: {
            // Large against the table: taken in whole.
            QList<MessageSummary> put;
            QList<QString> removed;
            for (int n = random.bounded(1, 5); n > 0; --n)
                put.append(random.bounded(2) ? fresh() : changed(m_store->messages().value(anyID())));
            if (m_store->messages().size() > 4)
                removed.append(anyID());
            if (!removed.isEmpty())
                put.removeIf([&](const MessageSummary &m) { return m.id == removed.first(); });
            m_store->changeMessages(put, removed);
            break;
        }
        }
        if (random.bounded(3) != 0)
            continue;
        const QList<MailStore::Contact> gathered = ContactBook::gather({m_store->messages(), lookups()});
        // One looked up before the list is read finds its tally brought up to date on its own.
        if (random.bounded(2) && !gathered.isEmpty())
            QCOMPARE(m_store->contact(gathered.first().id()), std::optional<MailStore::Contact>(gathered.first()));
        QCOMPARE(describe(m_store->contacts()), describe(gathered));
        for (const MailStore::Contact &contact : gathered)
            QCOMPARE(m_store->contact(contact.id()), std::optional<MailStore::Contact>(contact));
        QCOMPARE(m_store->contact(u"noor@fixture.example"_qs), std::nullopt);
    }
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
