#include "ComposerRecorder.h"
#include "InlineReplyController.h"
#include "MailStore.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

MailAddress person(const QString &name, const QString &email) { return MailAddress{name, email}; }

} // namespace

// The inline reply's rules without a window, on the sample mailbox: whom it names, what it queues,
// and each way it ends.
class tst_InlineReply : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MailStore> m_store;
    std::shared_ptr<ComposerRecorder> m_composers;

    MailStore &store() { return *m_store; }
    // The sample's dinner invitation as the store first holds it.
    MessageSummary m_dinner;
    MessageSummary dinner() const
    {
        for (const MessageSummary &message : m_store->messages()) {
            if (message.subject.startsWith(u"Dinner"))
                return message;
        }
        qFatal("no sample dinner");
    }
    // A message the user received from a person, as the sample's first account holds it.
    MessageSummary received(QList<MailAddress> to, QList<MailAddress> cc = {}) const
    {
        MessageSummary message = m_dinner;
        message.from = person(u"Jonas Berg"_qs, u"jonas@example.net"_qs);
        message.to = std::move(to);
        message.cc = std::move(cc);
        message.replyTo.clear();
        return message;
    }
    QString mine() const { return m_store->account(m_dinner.accountID)->address().email; }
    std::unique_ptr<InlineReplyController> open(const MessageSummary &message, InlineReplyRequest request = {})
    {
        store().setMessage(message);
        store().open(message.id);
        store().setInlineReply(request);
        return std::make_unique<InlineReplyController>(store(), message);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<MailStore>(m_dir->path() + u"/root-"_qs
                                              + QString::number(QRandomGenerator::global()->generate()));
        m_composers = std::make_shared<ComposerRecorder>();
        store().setComposerWindows(m_composers);
        store().changeSettings([](AppSettings &s) { s.undoSendSeconds = 30; });
        m_dinner = dinner();
    }
    void cleanup()
    {
        m_store.reset();
        m_dir.reset();
    }

    void recipientLine_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QList<MailAddress>>("cc");
        QTest::addColumn<QString>("line");
        const QList<MailAddress> two{person(QString(), u"ana@example.net"_qs), person(u"Li"_qs, u"li@example.net"_qs)};
        QTest::newRow("sender alone") << false << two << u"Jonas Berg (jonas@example.net)"_qs;
        QTest::newRow("everyone: three") << true << two << u"Jonas Berg (jonas@example.net) and 2 more"_qs;
    }
    void recipientLine()
    {
        QFETCH(bool, all);
        QFETCH(QList<MailAddress>, cc);
        QFETCH(QString, line);
        auto reply = open(received({person(u"Me"_qs, mine())}, cc), InlineReplyRequest{all, {}});
        QCOMPARE(reply->recipientLine(), line);
    }

    // No recipient gives an empty line; a recipient without a name shows as the bare address.
    void recipientLineEdges()
    {
        MessageSummary nameless = received({person(u"Me"_qs, mine())});
        nameless.from = person(QString(), u"jonas@example.net"_qs);
        QCOMPARE(open(nameless)->recipientLine(), u"jonas@example.net"_qs);
        MessageSummary nobody = received({});
        nobody.from = person(u"Me"_qs, mine());
        QCOMPARE(open(nobody)->recipientLine(), QString());
    }

    // What send() queues, one behaviour per row: recipients, subject, threading, body.
    void send_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("replySubject");
        QTest::addColumn<bool>("withMessageID");
        QTest::addColumn<bool>("withReplyTo");
        QTest::newRow("plain subject") << u"Dinner"_qs << u"Re: Dinner"_qs << true << false;
        QTest::newRow("re: in lower case") << u"re:Dinner"_qs << u"re:Dinner"_qs << true << false;
        QTest::newRow("RE: with space") << u"RE: Dinner"_qs << u"RE: Dinner"_qs << false << false;
        QTest::newRow("another language's prefix") << u"AW: Dinner"_qs << u"Re: AW: Dinner"_qs << true << true;
    }
    void send()
    {
        QFETCH(QString, subject);
        QFETCH(QString, replySubject);
        QFETCH(bool, withMessageID);
        QFETCH(bool, withReplyTo);
        MessageSummary message = received({person(u"Me"_qs, mine())});
        message.subject = subject;
        message.references = {u"<a@example.net>"_qs};
        message.messageID = withMessageID ? u"<b@example.net>"_qs : QString();
        if (withReplyTo)
            message.replyTo = {person(u"Desk"_qs, u"desk@example.net"_qs)};
        auto reply = open(message);
        reply->setText(u"  See you there!\n"_qs);
        QVERIFY(reply->canSend());
        reply->send();
        QCOMPARE(store().outgoing().size(), 1);
        const OutgoingMessage &out = store().outgoing().first();
        QCOMPARE(out.subject, replySubject);
        QCOMPARE(out.text, u"See you there!"_qs);
        QCOMPARE(out.to.first().email, withReplyTo ? u"desk@example.net"_qs : u"jonas@example.net"_qs);
        QVERIFY(out.cc.isEmpty());
        QCOMPARE(out.inReplyTo, withMessageID ? std::optional<QString>(u"<b@example.net>"_qs) : std::nullopt);
        const QList<QString> references = withMessageID ? QList<QString>{u"<a@example.net>"_qs, u"<b@example.net>"_qs}
                                                         : QList<QString>{u"<a@example.net>"_qs};
        QCOMPARE(out.references, references);
        QCOMPARE(out.replyToMessageID, std::optional<QString>(message.id));
        QVERIFY(out.html.contains(u"See you there!"));
        QVERIFY(out.html.contains(u"fc-quote-head"));
        QCOMPARE(out.from.email, mine());
        QCOMPARE(store().inlineReply(), std::nullopt);
    }

    // A message the user sent goes back to its own recipients.
    void sentByTheUser()
    {
        MessageSummary message = received({person(u"Ana"_qs, u"ana@example.net"_qs)});
        message.from = person(u"Me"_qs, mine());
        auto reply = open(message);
        reply->setText(u"Following up."_qs);
        reply->send();
        QCOMPARE(store().outgoing().size(), 1);
        QCOMPARE(store().outgoing().first().to.first().email, u"ana@example.net"_qs);
    }

    // Nothing is queued: blank text, an invalid recipient (which the error line names).
    void nothingQueued()
    {
        MessageSummary message = received({person(u"Me"_qs, mine())});
        auto reply = open(message);
        reply->setText(u" \n\t"_qs);
        QVERIFY(!reply->canSend());
        reply->send();
        QVERIFY(store().outgoing().isEmpty());
        QVERIFY(!reply->showsError());
        message.from = person(u"Jonas"_qs, u"not an address"_qs);
        reply = open(message);
        reply->setText(u"Hello"_qs);
        reply->send();
        QVERIFY(store().outgoing().isEmpty());
        QCOMPARE(reply->error(), u"This reply has no valid recipient. Open it in the composer to edit the address."_qs);
        QVERIFY(store().inlineReply().has_value());
        reply->dismissError();
        QVERIFY(!reply->showsError());
    }

    // The account's signature wins over the default one; an unknown id adds nothing.
    void signature_data()
    {
        QTest::addColumn<QString>("accountSignature");
        QTest::addColumn<QString>("defaultSignature");
        QTest::addColumn<QString>("shown");
        QTest::newRow("account's") << u"work"_qs << u"home"_qs << u"Work desk"_qs;
        QTest::newRow("default") << QString() << u"home"_qs << u"At home"_qs;
        QTest::newRow("unknown") << u"gone"_qs << QString() << QString();
    }
    void signature()
    {
        QFETCH(QString, accountSignature);
        QFETCH(QString, defaultSignature);
        QFETCH(QString, shown);
        store().setSignatures({Signature{u"work"_qs, u"Work"_qs, u"<b>Work desk</b>"_qs, true},
                               Signature{u"home"_qs, u"Home"_qs, u"At home"_qs, false}});
        MessageSummary message = received({person(u"Me"_qs, mine())});
        QList<Account> accounts = store().accounts();
        for (Account &account : accounts) {
            if (account.id == message.accountID)
                account.signatureID = accountSignature.isEmpty() ? std::nullopt : std::optional(accountSignature);
        }
        store().setAccounts(accounts);
        store().changeSettings([&](AppSettings &s) {
            s.defaultSignatureID = defaultSignature.isEmpty() ? std::nullopt : std::optional(defaultSignature);
        });
        auto reply = open(message);
        reply->setText(u"Hi"_qs);
        reply->send();
        const QString html = store().outgoing().first().html;
        QCOMPARE(html.contains(u"fc-signature"), !shown.isEmpty());
        if (!shown.isEmpty())
            QVERIFY(html.contains(shown));
    }

    // A new request while the card is open sets `all`; its text replaces the typed one only when
    // it has text; a cleared request changes nothing.
    void requestChangesWhileOpen()
    {
        auto reply = open(received({person(u"Me"_qs, mine())}), InlineReplyRequest{false, u"Hi"_qs});
        QCOMPARE(reply->text(), u"Hi"_qs);
        reply->setText(u"Typed"_qs);
        store().setInlineReply(InlineReplyRequest{true, QString()});
        QCoreApplication::processEvents();
        QVERIFY(reply->all());
        QCOMPARE(reply->text(), u"Typed"_qs);
        store().setInlineReply(InlineReplyRequest{false, u"Sure!"_qs});
        QCoreApplication::processEvents();
        QVERIFY(!reply->all());
        QCOMPARE(reply->text(), u"Sure!"_qs);
        store().setInlineReply(std::nullopt);
        QCoreApplication::processEvents();
        QCOMPARE(reply->text(), u"Sure!"_qs);
    }

    // The hand-overs: the text goes along, the card closes.
    void handOvers_data()
    {
        QTest::addColumn<bool>("popOut");
        QTest::addColumn<bool>("all");
        QTest::addColumn<ComposeRequest::Kind>("kind");
        QTest::newRow("full window") << true << false << ComposeRequest::Kind::reply;
        QTest::newRow("full window, all") << true << true << ComposeRequest::Kind::replyAll;
        QTest::newRow("forward") << false << true << ComposeRequest::Kind::forward;
    }
    void handOvers()
    {
        QFETCH(bool, popOut);
        QFETCH(bool, all);
        QFETCH(ComposeRequest::Kind, kind);
        const MessageSummary message = received({person(u"Me"_qs, mine())});
        auto reply = open(message, InlineReplyRequest{all, u"Draft text"_qs});
        if (popOut)
            reply->popOut();
        else
            reply->forward();
        QCOMPARE(store().inlineReply(), std::nullopt);
        QTRY_COMPARE(m_composers->opened.size(), 1);
        QCOMPARE(m_composers->opened.first().kind, kind);
        QCOMPARE(m_composers->opened.first().messageID, std::optional<QString>(message.id));
        QCOMPARE(m_composers->opened.first().body, u"Draft text"_qs);
        QVERIFY(store().outgoing().isEmpty());
    }

    // Return sends only with the setting on and something to send; Escape closes only an empty card.
    void keys_data()
    {
        QTest::addColumn<bool>("returnSends");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("escapeCloses");
        QTest::newRow("sends") << true << u"Yes"_qs << true << false;
        QTest::newRow("setting off") << false << u"Yes"_qs << false << false;
        QTest::newRow("nothing typed") << true << QString() << false << true;
        QTest::newRow("blank") << true << u"  "_qs << false << false;
    }
    void keys()
    {
        QFETCH(bool, returnSends);
        QFETCH(QString, text);
        QFETCH(bool, sent);
        QFETCH(bool, escapeCloses);
        store().changeSettings([returnSends](AppSettings &s) { s.quickReplyReturnSends = returnSends; });
        auto reply = open(received({person(u"Me"_qs, mine())}));
        reply->setText(text);
        QCOMPARE(reply->returnPressed(), sent);
        QCOMPARE(store().outgoing().size(), sent ? 1 : 0);
        if (sent)
            return;
        QCOMPARE(reply->escapePressed(), escapeCloses);
        QCOMPARE(store().inlineReply().has_value(), !escapeCloses);
    }
};

QTEST_MAIN(tst_InlineReply)
#include "tst_InlineReply.moc"
