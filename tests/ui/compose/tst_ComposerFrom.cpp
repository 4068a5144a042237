/*
 * Checks the From menu that ComposerFrom builds over a SampleComposer. Each test edits the sample
 * store's accounts or aliases, reads the menu back through rows() as title, detail and checked
 * maps, and compares it with the composer model's account and sender. init builds a fresh sample
 * under the temporary directory and binds the menu to its session. cleanup drops the menu before
 * the sample it reads from.
 */
#include "ComposerFrom.h"
#include "SampleComposer.h"

#include <QTemporaryDir>
#include <QtTest>

// The From menu's rows and label on the sample mailbox, whose first account gets aliases here.
class tst_ComposerFrom : public QObject {
    Q_OBJECT
    QTemporaryDir m_root;
    std::unique_ptr<SampleComposer> m_sample;
    std::unique_ptr<ComposerFrom> m_from;

    std::shared_ptr<ComposerModel> model() const { return m_sample->model(); }

    struct Row {
        QString title;
        QString detail;
        bool checked;
    };
    // Turns each QVariantMap row into a Row by its title, detail and checked keys; a missing key
    // gives an empty string or false.
    QList<Row> menuRows() const
    {
        QList<Row> rows;
        for (const QVariant &row : m_from->rows()) {
            const QVariantMap map = row.toMap();
            rows.append({map.value(u"title"_qs).toString(), map.value(u"detail"_qs).toString(),
                         map.value(u"checked"_qs).toBool()});
        }
        return rows;
    }

private slots:
    void init()
    {
        m_sample = std::make_unique<SampleComposer>(m_root.path() + u"/root"_qs);
        QVERIFY(m_sample->session);
        // Both tests index accounts[1], so the sample must have a second account.
        QVERIFY(m_sample->store->accounts().size() >= 2);
        m_from = std::make_unique<ComposerFrom>();
        m_from->setSession(m_sample->session.get());
    }
    void cleanup()
    {
        m_from.reset();
        m_sample.reset();
    }

    // Which row carries the check, after sending from `sendAs` of the first account (its own
    // address when empty) or from an id no account has.
    void rows_data()
    {
        QTest::addColumn<QStringList>("aliases");
        QTest::addColumn<QString>("sendAs");
        QTest::addColumn<bool>("unknownAccount");
        QTest::addColumn<int>("checked");
        QTest::newRow("no aliases: one row, the account's") << QStringList{} << QString() << false << 0;
        QTest::newRow("two aliases: three rows, the alias checked")
            << QStringList{u"desk@team.example"_qs, u"hello@team.example"_qs} << u"hello@team.example"_qs << false << 2;
        QTest::newRow("letter case does not matter")
            << QStringList{u"desk@team.example"_qs} << u"Desk@Team.Example"_qs << false << 1;
        QTest::newRow("unknown account: nothing checked") << QStringList{u"desk@team.example"_qs} << QString() << true << -1;
    }
    void rows()
    {
        QFETCH(QStringList, aliases);
        QFETCH(QString, sendAs);
        QFETCH(bool, unknownAccount);
        QFETCH(int, checked);
        QList<Account> accounts = m_sample->store->accounts();
        for (const QString &alias : aliases)
            accounts[0].aliases.append(MailAddress{u"Team Desk"_qs, alias});
        m_sample->store->setAccounts(accounts);
        const Account &first = m_sample->store->accounts().first();
        // An empty sendAs passes no address, and the data then expects the account's own row,
        // index 0, to be checked.
        model()->setFrom(first, sendAs.isEmpty() ? std::nullopt : std::optional(MailAddress{u"Team Desk"_qs, sendAs}));
        if (unknownAccount)
            model()->setAccountID(u"gone"_qs);

        const QList<Row> listed = menuRows();
        // There is one row per account plus one per alias of the first account, so two accounts
        // and two aliases give four rows.
        QCOMPARE(listed.size(), accounts.size() + aliases.size());
        QCOMPARE(listed[0].title, first.senderName + u" <"_qs + first.email + u'>');
        // Index 0 is the account's own row and indexes 1 to aliases.size() are its aliases, so
        // each of them shows the first account's name as detail.
        for (qsizetype i = 0; i <= aliases.size(); ++i)
            QCOMPARE(listed[i].detail, first.name);
        for (qsizetype i = 0; i < aliases.size(); ++i)
            QCOMPARE(listed[i + 1].title, u"Team Desk <"_qs + aliases[i] + u'>');
        // The second account follows its predecessor's aliases.
        QCOMPARE(listed[aliases.size() + 1].detail, accounts[1].name);
        for (qsizetype i = 0; i < listed.size(); ++i)
            QCOMPARE(listed[i].checked, i == checked);
        QCOMPARE(m_from->provider().isEmpty(), unknownAccount);
    }

    // A row sends from its account and address.
    void choose()
    {
        QList<Account> accounts = m_sample->store->accounts();
        accounts[1].aliases = {MailAddress{u"Billing"_qs, u"billing@shop.example"_qs}};
        m_sample->store->setAccounts(accounts);
        const QList<Row> listed = menuRows();
        // The first account has no aliases here, so the rows run first account, second account,
        // Billing, and Billing is row 2.
        m_from->choose(2);
        QCOMPARE(model()->accountID(), accounts[1].id);
        QCOMPARE(model()->fromAddress().email, u"billing@shop.example"_qs);
        QCOMPARE(m_from->address(), u"Billing <billing@shop.example>"_qs);
        QVERIFY(menuRows()[2].checked);
        m_from->choose(1);
        QCOMPARE(model()->accountID(), accounts[1].id);
        QCOMPARE(model()->fromAddress().email, accounts[1].email);
        // An index of no row changes nothing.
        m_from->choose(listed.size());
        // listed.size() is one past the last row, so the sender stays the second account's own
        // address.
        QCOMPARE(model()->fromAddress().email, accounts[1].email);
    }
};

QTEST_MAIN(tst_ComposerFrom)
#include "tst_ComposerFrom.moc"
