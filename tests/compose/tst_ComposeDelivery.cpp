#include "ComposerModel.h"
#include "DovecotAccount.h"
#include "LoopbackPeers.h"
#include "ManualClock.h"

#include <QDateTime>
#include <QDirIterator>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

// Composed messages through the outbox to the aiosmtpd sink with their Sent copies in Dovecot, and
// drafts saved to and removed from Dovecot's Drafts folder.
class tst_ComposeDelivery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void queuedMessagesDeliverOnce();
    void draftSavedThriceThenSent();
    void restartAfterCrash_data();
    void restartAfterCrash();

private:
    // The fixture's account, sending through the sink, its folders discovered, on a clock the test moves.
    std::unique_ptr<DovecotAccount> account();
    // A composer of a new message with the given recipients and body text.
    std::shared_ptr<ComposerModel> composer(DovecotAccount &f, const QString &to, const QString &bcc,
                                            const QString &subject);
    // How many messages of `mailbox` carry the Message-ID, not counting those marked deleted.
    int copies(const QString &mailbox, const QString &messageID);
    // How many messages Drafts holds, not counting those marked deleted.
    int draftsHeld();

    DovecotPeer imap;
    SmtpSink smtp;
    std::shared_ptr<ManualClock> m_clock;
    // The editor documents of the composers, alive as long as the test.
    std::vector<std::unique_ptr<QTextDocument>> m_editors;
};

namespace {

constexpr double start = 1'800'000'000;

QString unique(const QString &stem)
{
    return stem + u'-' + QString::number(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

void tst_ComposeDelivery::initTestCase()
{
    WRENFIELD_REQUIRE_PEER(imap.start(false));
    WRENFIELD_REQUIRE_PEER(smtp.start());
}

void tst_ComposeDelivery::cleanupTestCase()
{
    imap.stop();
    smtp.stop();
}

std::unique_ptr<DovecotAccount> tst_ComposeDelivery::account()
{
    auto f = std::make_unique<DovecotAccount>(imap, u"alice"_qs);
    QList<Account> accounts = f->store.accounts();
    accounts[0].smtp = ServerConfig{u"127.0.0.1"_qs, smtp.starttlsPort, Security::starttls};
    f->store.setAccounts(accounts);
    m_clock = std::make_shared<ManualClock>(start);
    f->store.setClock(m_clock);
    f->store.changeSettings([](AppSettings &settings) { settings.undoSendSeconds = 2; });
    f->pass();
    return f;
}

std::shared_ptr<ComposerModel> tst_ComposeDelivery::composer(DovecotAccount &f, const QString &to, const QString &bcc,
                                                             const QString &subject)
{
    auto model = std::make_shared<ComposerModel>(ComposeRequest(), f.store, std::nullopt);
    model->setTo(MailAddress::parseList(to));
    model->setBcc(MailAddress::parseList(bcc));
    model->setSubject(subject);
    m_editors.push_back(std::make_unique<QTextDocument>());
    m_editors.back()->setPlainText(u"Body of "_qs + subject);
    model->attachEditor(m_editors.back().get());
    return model;
}

int tst_ComposeDelivery::copies(const QString &mailbox, const QString &messageID)
{
    QByteArray out;
    imap.doveadm({u"-f"_qs, u"tab"_qs, u"search"_qs, u"-u"_qs, u"alice"_qs, u"mailbox"_qs, mailbox, u"header"_qs,
                  u"Message-ID"_qs, messageID, u"NOT"_qs, u"DELETED"_qs},
                 {}, &out);
    return int(out.count('\n')) - 1;
}

int tst_ComposeDelivery::draftsHeld()
{
    QByteArray out;
    imap.doveadm({u"-f"_qs, u"tab"_qs, u"search"_qs, u"-u"_qs, u"alice"_qs, u"mailbox"_qs, u"Drafts"_qs, u"NOT"_qs,
                  u"DELETED"_qs},
                 {}, &out);
    return int(out.count('\n')) - 1;
}

void tst_ComposeDelivery::queuedMessagesDeliverOnce()
{
    std::unique_ptr<DovecotAccount> f = account();
    const QString run = unique(u"queue"_qs);
    enum class Fate { sent, undone, refused, scheduled, withBcc };
    // Twenty messages: five taken back inside the undo window, two the sink refuses, three sent later,
    // one with a Bcc recipient.
    QList<Fate> plan(20, Fate::sent);
    for (qsizetype i : {2, 5, 8, 11, 14})
        plan[i] = Fate::undone;
    for (qsizetype i : {3, 9})
        plan[i] = Fate::refused;
    for (qsizetype i : {16, 17, 18})
        plan[i] = Fate::scheduled;
    plan[1] = Fate::withBcc;
    const double later = start + 30;

    const qsizetype spooled = smtp.spool().size();
    QStringList ids;
    for (qsizetype i = 0; i < plan.size(); ++i) {
        const QString to = plan[i] == Fate::refused   ? u"nobody@example.test"_qs
                         : plan[i] == Fate::withBcc ? u"Bob <bob@example.test>, carol@example.test"_qs
                                                    : u"bob@example.test"_qs;
        const QString bcc = plan[i] == Fate::withBcc ? u"dave@example.test"_qs : QString();
        const std::shared_ptr<ComposerModel> model = composer(*f, to, bcc, run + u" #"_qs + QString::number(i));
        if (plan[i] == Fate::scheduled)
            model->send(later + double(i));
        else
            model->send();
        QVERIFY2(!model->aiError(), qPrintable(model->aiError().value_or(QString())));
        const OutgoingMessage &queued = f->store.outgoing().last();
        QVERIFY(queued.messageID);
        ids.append(*queued.messageID);
        if (plan[i] == Fate::undone)
            f->store.cancelOutgoing(queued.id, false);
    }
    QCOMPARE(f->store.outgoing().size(), 15);

    // Nothing leaves inside the undo window.
    m_clock->advance(1);
    QCOMPARE(smtp.spool().size(), spooled);
    m_clock->advance(2);
    QTRY_COMPARE_WITH_TIMEOUT(f->store.sendingIDs().size(), 0, 60000);
    // The scheduled ones wait for their time.
    QTRY_COMPARE_WITH_TIMEOUT(f->store.outgoing().size(), 5, 60000);
    m_clock->advance(later + 20 - m_clock->now());
    QTRY_COMPARE_WITH_TIMEOUT(f->store.outgoing().size(), 2, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(f->store.sendingIDs().size(), 0, 60000);

    // The refused ones wait in the outbox with the server's reason.
    for (const OutgoingMessage &left : f->store.outgoing()) {
        QVERIFY(left.messageID == ids[3] || left.messageID == ids[9]);
        QVERIFY2(left.deliveryError.value_or(QString()).startsWith(u"Couldn’t add nobody@example.test"_qs),
                 qPrintable(left.deliveryError.value_or(QString())));
    }

    const QList<QByteArray> spool = smtp.spool().mid(spooled);
    const QList<QStringList> envelopes = smtp.recipients().mid(spooled);
    QCOMPARE(spool.size(), 13);
    for (qsizetype i = 0; i < plan.size(); ++i) {
        const bool sent = plan[i] != Fate::undone && plan[i] != Fate::refused;
        const QByteArray header = "\r\nMessage-ID: <" + ids[i].toUtf8() + ">\r\n";
        QList<qsizetype> found;
        for (qsizetype s = 0; s < spool.size(); ++s) {
            if (spool[s].contains(header))
                found.append(s);
        }
        // Once each, under the id it was queued with, in the sink and in Sent.
        QCOMPARE(found.size(), sent ? 1 : 0);
        QCOMPARE(copies(u"Sent"_qs, ids[i]), sent ? 1 : 0);
        if (!sent)
            continue;
        QVERIFY(!spool[found[0]].toLower().contains("\r\nbcc:"));
        if (plan[i] == Fate::withBcc)
            QCOMPARE(envelopes[found[0]], (QStringList{u"bob@example.test"_qs, u"carol@example.test"_qs,
                                                       u"dave@example.test"_qs}));
    }
}

void tst_ComposeDelivery::draftSavedThriceThenSent()
{
    std::unique_ptr<DovecotAccount> f = account();
    QCOMPARE(imap.doveadm({u"expunge"_qs, u"-u"_qs, u"alice"_qs, u"mailbox"_qs, u"Drafts"_qs, u"all"_qs}), 0);
    f->pass();
    const std::shared_ptr<ComposerModel> model = composer(*f, u"bob@example.test"_qs, u"dave@example.test"_qs,
                                                          unique(u"draft"_qs));
    for (int save = 0; save < 3; ++save) {
        QTextCursor end(m_editors.back().get());
        end.movePosition(QTextCursor::End);
        end.insertText(u" more"_qs);
        std::optional<bool> saved;
        model->saveDraft([&saved](bool result) { saved = result; });
        QTRY_VERIFY_WITH_TIMEOUT(saved.has_value(), 30000);
        QVERIFY2(*saved, qPrintable(model->aiError().value_or(QString())));
        QVERIFY(model->draftUID());
        f->settle();
    }
    QCOMPARE(draftsHeld(), 1);

    // The delivered message leaves the outbox with the state written at once, not after the save delay.
    bool checked = false;
    connect(&f->store, &MailStore::changed, this, [&](MailStore::Property property) {
        if (property != MailStore::Property::outgoing || checked || !f->store.outgoing().isEmpty()
            || !f->store.sendingIDs().isEmpty())
            return;
        checked = true;
        QVERIFY(!f->store.savePending());
        f->store.persistence().flush();
        const std::optional<SavedState> state = f->store.persistence().loadState();
        QVERIFY(state);
        QVERIFY(state->outgoing.isEmpty());
    });
    model->send();
    const QString id = *f->store.outgoing().first().messageID;
    QVERIFY(f->store.outgoing().first().draftUID);
    m_clock->advance(3);
    QTRY_VERIFY_WITH_TIMEOUT(f->store.outgoing().isEmpty(), 60000);
    QTRY_VERIFY(checked);
    f->settle();
    QCOMPARE(copies(u"Sent"_qs, id), 1);
    QCOMPARE(draftsHeld(), 0);
}

void tst_ComposeDelivery::restartAfterCrash_data()
{
    QTest::addColumn<bool>("serverTookIt");
    QTest::newRow("ended before the server took the message") << false;
    QTest::newRow("ended after the server took it, before the outbox was written") << true;
}

// What a crash leaves on disk while a message is being sent: the outbox still holding it. The store
// started again from those files delivers the message once in all.
void tst_ComposeDelivery::restartAfterCrash()
{
    QFETCH(bool, serverTookIt);
    QTemporaryDir crashed;
    QString id;
    {
        std::unique_ptr<DovecotAccount> f = account();
        const std::shared_ptr<ComposerModel> model
            = composer(*f, u"bob@example.test"_qs, QString(), unique(u"crash"_qs));
        model->send();
        id = *f->store.outgoing().first().messageID;
        f->store.saveNow();
        f->store.persistence().flush();
        // Until the delivered message leaves the outbox, these are the files on disk.
        QDirIterator files(f->root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString copy = crashed.filePath(QDir(f->root.path()).relativeFilePath(path));
            QDir().mkpath(QFileInfo(copy).absolutePath());
            QVERIFY(QFile::copy(path, copy));
        }
        if (serverTookIt) {
            m_clock->advance(3);
            QTRY_VERIFY_WITH_TIMEOUT(f->store.outgoing().isEmpty(), 60000);
            f->settle();
        }
    }
    QCOMPARE(copies(u"Sent"_qs, id), serverTookIt ? 1 : 0);

    MailStore restarted(crashed.path());
    QCOMPARE(restarted.outgoing().size(), 1);
    const QString secret = DovecotAccount::passwords.value(u"alice"_qs);
    restarted.setEngineFactory([secret](const QString &accountID, MailStore &s) -> std::shared_ptr<AccountEngine> {
        return std::make_shared<SyncEngine>(accountID, s, [secret](Account, bool) -> QCoro::Task<QString> {
            co_return secret;
        });
    });
    auto clock = std::make_shared<ManualClock>(start + 60);
    restarted.setClock(clock);
    const qsizetype spooled = smtp.spool().size();
    restarted.startEngines();
    clock->advance(1);
    QTRY_VERIFY_WITH_TIMEOUT(restarted.outgoing().isEmpty(), 60000);
    const auto engine = std::static_pointer_cast<SyncEngine>(restarted.engine(u"acc-alice"_qs));
    engine->stop();
    QVERIFY(QTest::qWaitFor([&] { return engine->actionsIdle() && !engine->syncing() && !engine->prefetching()
                                         && !engine->backfilling(); }, 60000));

    int inSink = 0;
    for (const QByteArray &message : smtp.spool())
        inSink += message.contains("\r\nMessage-ID: <" + id.toUtf8() + ">\r\n");
    QCOMPARE(inSink, 1);
    QCOMPARE(smtp.spool().size(), spooled + (serverTookIt ? 0 : 1));
    QCOMPARE(copies(u"Sent"_qs, id), 1);
}

QTEST_MAIN(tst_ComposeDelivery)
#include "tst_ComposeDelivery.moc"
