#include "ComposerModel.h"
#include "DovecotAccount.h"
#include "LoopbackPeers.h"
#include "ManualClock.h"
#include "Persistence.h"
#include "SavedState.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <cstdio>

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
    void killedAtRandomMomentsDeliversOnce();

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
    // How many messages of the sink carry the Message-ID.
    int inSink(const QString &messageID);

    DovecotPeer imap;
    SmtpSink smtp;
    std::shared_ptr<ManualClock> m_clock;
    // The editor documents of the composers, alive as long as the test.
    std::vector<std::unique_ptr<QTextDocument>> m_editors;
};

namespace {

constexpr double start = 1'800'000'000;
// The test executable run with this first argument is a delivering child of the kill test.
constexpr char childSwitch[] = "--deliver-child";
// The kill test's rounds and the messages each queues: tens of kills, in well under a minute.
constexpr int killRounds = 16;
constexpr int queuedPerRound = 2;
// A kill comes this long at most after the child starts sending (milliseconds), or after it told
// that a submission reached the end of its data: the second range is the server's acceptance.
constexpr int anyMoment = 1500;
constexpr int nearAcceptance = 40;
// A child that neither ends nor says anything for this long has hung (milliseconds).
constexpr int childSilence = 90'000;

// The kill test's child: loads the store at the data root, settles the held messages named
// `confirm=<id>` and `resend=<id>` as the user would, queues `count` messages and tells their
// Message-IDs, then delivers on a clock that moves a second every few milliseconds. Tells "ending data"
// the first time a submission reaches the end of its data, and "held <id> <Message-ID> <error>" for
// each message left with an error once nothing is due, then "done".
int deliverInChild(const QStringList &args)
{
    const QString root = args.value(2);
    const double clockStart = args.value(3).toDouble();
    const int count = args.value(4).toInt();
    auto say = [](const QString &line) {
        std::fputs(qPrintable(line + u'\n'), stdout);
        std::fflush(stdout);
    };

    MailStore store(root);
    const QString secret = DovecotAccount::passwords.value(u"alice"_qs);
    store.setEngineFactory([secret](const QString &accountID, MailStore &s) -> std::shared_ptr<AccountEngine> {
        return std::make_shared<SyncEngine>(accountID, s, [secret](Account, bool) -> QCoro::Task<QString> {
            co_return secret;
        });
    });
    auto clock = std::make_shared<ManualClock>(clockStart);
    store.setClock(clock);
    for (const QString &arg : args.mid(5)) {
        if (arg.startsWith(u"confirm="))
            store.outbox().confirmSent(arg.mid(8));
        else if (arg.startsWith(u"resend="))
            store.outbox().sendNow(arg.mid(7));
    }
    const Account account = store.accounts().value(0);
    for (int i = 0; i < count; ++i) {
        OutgoingMessage message;
        message.accountID = account.id;
        message.from = MailAddress{account.name, account.email};
        message.to = {MailAddress{u"Bob"_qs, u"bob@example.test"_qs}};
        message.subject = u"Killed delivery %1 #%2"_qs.arg(clockStart).arg(i);
        message.text = message.subject;
        message.html = u"<p>"_qs + message.subject + u"</p>"_qs;
        store.enqueue(message, false);
        say(u"queued "_qs + store.outgoing().last().messageID.value_or(QString()));
    }
    store.saveNow();
    store.persistence().flush();
    say(u"ready"_qs);

    bool told = false;
    QObject::connect(&store, &MailStore::changed, &store, [&](MailStore::Property property) {
        if (property != MailStore::Property::outgoing || told)
            return;
        for (const OutgoingMessage &each : store.outgoing()) {
            if (each.submission == OutgoingMessage::Submission::possiblyAccepted) {
                told = true;
                say(u"ending data"_qs);
                break;
            }
        }
    });
    store.startEngines();
    const auto engine = std::static_pointer_cast<SyncEngine>(store.engineRoster().engine(account.id));
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, &store, [&] {
        clock->advance(1);
        const bool waiting = std::any_of(store.outgoing().cbegin(), store.outgoing().cend(),
                                         [](const OutgoingMessage &each) { return !each.deliveryError; });
        if (waiting || !store.outbox().sendingIDs().isEmpty() || !engine->actionsIdle() || engine->syncing()
            || engine->prefetching() || engine->backfilling())
            return;
        for (const OutgoingMessage &each : store.outgoing())
            say(u"held %1 %2 %3"_qs.arg(each.id, each.messageID.value_or(QString()), *each.deliveryError));
        say(u"done"_qs);
        ticks.stop();
        engine->stop();
        // Its connections end with LOGOUT before the process does.
        auto *closed = new QTimer(&store);
        QObject::connect(closed, &QTimer::timeout, &store, [engine] {
            if (!engine->closing())
                QCoreApplication::exit(0);
        });
        closed->start(20);
    });
    ticks.start(20);
    QTimer::singleShot(childSilence, &store, [] { QCoreApplication::exit(3); });
    return QCoreApplication::exec();
}

// The child's next line; empty when it ended or stayed silent for `milliseconds`.
QString nextLine(QProcess &child, int milliseconds)
{
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(milliseconds))
            return QString();
    }
    return QString::fromUtf8(child.readLine()).trimmed();
}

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
    // An engine of an earlier function may still be saying LOGOUT, unanswered while the last one
    // waited on its children without an event loop. With the server gone its connection ends; the
    // loop lets that task finish before the process does.
    QTest::qWait(500);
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

int tst_ComposeDelivery::inSink(const QString &messageID)
{
    int found = 0;
    for (const QByteArray &message : smtp.spool())
        found += message.contains("\r\nMessage-ID: <" + messageID.toUtf8() + ">\r\n");
    return found;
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
        QVERIFY2(!model->notice(), qPrintable(model->notice().value_or(QString())));
        const OutgoingMessage &queued = f->store.outgoing().last();
        QVERIFY(queued.messageID);
        ids.append(*queued.messageID);
        if (plan[i] == Fate::undone)
            f->store.outbox().cancel(queued.id, false);
    }
    QCOMPARE(f->store.outgoing().size(), 15);

    // Nothing leaves inside the undo window.
    m_clock->advance(1);
    QCOMPARE(smtp.spool().size(), spooled);
    m_clock->advance(2);
    QTRY_COMPARE_WITH_TIMEOUT(f->store.outbox().sendingIDs().size(), 0, 60000);
    // The scheduled ones wait for their time.
    QTRY_COMPARE_WITH_TIMEOUT(f->store.outgoing().size(), 5, 60000);
    m_clock->advance(later + 20 - m_clock->now());
    QTRY_COMPARE_WITH_TIMEOUT(f->store.outgoing().size(), 2, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(f->store.outbox().sendingIDs().size(), 0, 60000);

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
        QVERIFY2(*saved, qPrintable(model->notice().value_or(QString())));
        QVERIFY(model->draftUID());
        f->settle();
    }
    QCOMPARE(draftsHeld(), 1);

    // The delivered message leaves the outbox with the state written at once, not after the save delay.
    bool checked = false;
    connect(&f->store, &MailStore::changed, this, [&](MailStore::Property property) {
        if (property != MailStore::Property::outgoing || checked || !f->store.outgoing().isEmpty()
            || !f->store.outbox().sendingIDs().isEmpty())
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
    const auto engine = std::static_pointer_cast<SyncEngine>(restarted.engineRoster().engine(u"acc-alice"_qs));
    engine->stop();
    QVERIFY(QTest::qWaitFor([&] { return engine->actionsIdle() && !engine->syncing() && !engine->prefetching()
                                         && !engine->backfilling() && !engine->closing(); }, 60000));

    QCOMPARE(inSink(id), 1);
    QCOMPARE(smtp.spool().size(), spooled + (serverTookIt ? 0 : 1));
    QCOMPARE(copies(u"Sent"_qs, id), 1);
}

// A child delivers through the sink and Dovecot and is killed at random moments, half of them just
// after a submission reached the end of its data; each start queues more messages. Messages held
// because the server may have taken them are then settled as their sender would after asking a
// recipient, and each message is in the sink once and in Sent once.
void tst_ComposeDelivery::killedAtRandomMomentsDeliversOnce()
{
    const QByteArray given = qgetenv("WRENFIELD_KILL_SEED");
    const quint32 seed = given.isEmpty() ? QRandomGenerator::system()->generate() : given.toUInt();
    qInfo("kill rounds seeded with %u (WRENFIELD_KILL_SEED repeats them)", seed);
    QRandomGenerator random(seed);

    QTemporaryDir root;
    {
        std::unique_ptr<DovecotAccount> f = account();
        MailStore store(root.path());
        store.removeDemo();
        store.setAccounts(f->store.accounts());
        store.setFolders(f->store.folders());
        store.changeSettings([](AppSettings &settings) { settings.undoSendSeconds = 0; });
        store.saveNow();
        store.persistence().flush();
    }

    // The children's own runtime folder: none is set under CTest, and Qt warns at each start.
    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_qs, runtime.path());
    QElapsedTimer took;
    took.start();
    QStringList queued;
    int run = 0;
    int killed = 0;
    // Runs one child; kills it at a random moment when `kill`, else waits for its end. Gives its held lines.
    auto runChild = [&](int count, const QStringList &settled, bool kill) -> QStringList {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    QStringList{QString::fromLatin1(childSwitch), root.path(), QString::number(start + 100'000.0 * ++run),
                                QString::number(count)}
                        + settled);
        QStringList held;
        for (QString line = nextLine(child, childSilence); line != u"ready"; line = nextLine(child, childSilence)) {
            if (line.isEmpty()) {
                qWarning("the child stopped before it was ready");
                return {u"-"_qs};
            }
            if (line.startsWith(u"queued "))
                queued.append(line.mid(7));
        }
        if (kill) {
            if (random.bounded(2) == 1) {
                QString line;
                do
                    line = nextLine(child, childSilence);
                while (!line.isEmpty() && line != u"ending data");
                QThread::msleep(random.bounded(nearAcceptance));
            } else {
                QThread::msleep(random.bounded(anyMoment));
            }
            child.kill();
        }
        for (QString line = nextLine(child, childSilence); !line.isEmpty(); line = nextLine(child, childSilence)) {
            if (line.startsWith(u"held "))
                held.append(line.mid(5));
        }
        child.waitForFinished(childSilence);
        killed += kill && child.exitStatus() == QProcess::CrashExit ? 1 : 0;
        if (!kill && !(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0))
            held.append(u"- the child did not end by itself"_qs);
        return held;
    };

    for (int round = 0; round < killRounds; ++round)
        runChild(queuedPerRound, {}, true);
    QStringList held = runChild(0, {}, false);
    // What a sender does about a message that may have gone: asks a recipient, then says it arrived or
    // sends it again.
    QStringList settled;
    for (const QString &line : std::as_const(held)) {
        qInfo("held: %s", qPrintable(line));
        const QStringList fields = line.split(u' ');
        settled.append((inSink(fields.value(1)) > 0 ? u"confirm="_qs : u"resend="_qs) + fields.value(0));
    }
    if (!settled.isEmpty())
        held = runChild(0, settled, false);
    qInfo("%d of %d children killed, %lld messages held, %.1f s", killed, killRounds, qlonglong(settled.size()),
          double(took.elapsed()) / 1000);
    QCOMPARE(held, QStringList());

    QCOMPARE(queued.size(), killRounds * queuedPerRound);
    for (const QString &id : std::as_const(queued)) {
        QCOMPARE(inSink(id), 1);
        QCOMPARE(copies(u"Sent"_qs, id), 1);
    }
}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], childSwitch) == 0)
        return deliverInChild(app.arguments());
    tst_ComposeDelivery test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ComposeDelivery.moc"
