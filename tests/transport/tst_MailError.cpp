/*
 * Checks how mail failures are described and classified. This covers the MailError description for
 * each kind, the diagnostics MicrosoftIMAPAccessError builds from replies, which errors
 * IMAPClient::isDropped treats as a dropped connection, and the explanations IMAPClient gives for
 * refused tokens and passwords. Each check is table-driven: a _data slot adds rows, and its paired
 * slot fetches them and compares the output of one call. Kinds are stored as int in the tables and
 * cast back to MailError::Kind. A "-" string stands for an absent value in both inputs and
 * expected results.
 */
#include "IMAPClient.h"
#include "MailError.h"
#include "MicrosoftIMAPAccessError.h"
#include "NetworkError.h"

#include <QTest>

class tst_MailError : public QObject {
    Q_OBJECT
private slots:
    void descriptions_data();
    void descriptions();
    void microsoft_data();
    void microsoft();
    void recoverySteps();
    void droppedConnections_data();
    void droppedConnections();
    void resetSocketIsADrop();
    void explainToken_data();
    void explainToken();
    void explainAuth_data();
    void explainAuth();
};

void tst_MailError::descriptions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("description");
    // An auth error with empty text falls back to a fixed sentence; with text, the text is shown
    // alone.
    QTest::newRow("auth, empty") << int(MailError::Kind::auth) << u""_qs << u"The server didn't take the password."_qs;
    QTest::newRow("auth, text") << int(MailError::Kind::auth) << u"Invalid credentials"_qs << u"Invalid credentials"_qs;
    // The connect text is appended untrimmed after the prefix, hence the double space and the
    // trailing blank.
    QTest::newRow("connect") << int(MailError::Kind::connect) << u" busy "_qs
                             << u"Couldn't reach the server:  busy "_qs;
    QTest::newRow("protocol") << int(MailError::Kind::protocolError) << u"line too long"_qs
                              << u"Unexpected answer from the server: line too long"_qs;
    QTest::newRow("closed") << int(MailError::Kind::closed) << u""_qs << u"The server closed the connection."_qs;
    QTest::newRow("timeout") << int(MailError::Kind::timeout) << u""_qs << u"The server took too long to answer."_qs;
    QTest::newRow("cancelled") << int(MailError::Kind::cancelled) << u""_qs << u"Cancelled."_qs;
    // A refused token shows its text unchanged, the same as auth with text.
    QTest::newRow("token") << int(MailError::Kind::tokenRefused) << u"x"_qs << u"x"_qs;
}

void tst_MailError::descriptions()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, description);
    const MailError e(MailError::Kind(kind), text);
    QCOMPARE(e.errorDescription(), description);
    // what() must carry the same description as UTF-8, so a catch of std::exception reports the
    // same message.
    QCOMPARE(QString::fromUtf8(e.what()), description);
}

void tst_MailError::microsoft_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("duringSignIn");
    QTest::addColumn<QString>("diagnostic");
    // The host is matched regardless of case, so OUTLOOK.Office365.com still qualifies. The
    // reply's final period is dropped inside the quoted diagnostic.
    QTest::newRow("not connected, sign-in")
        << u"User is authenticated but not connected."_qs << u"OUTLOOK.Office365.com"_qs << true
        << u"Microsoft returned “User is authenticated but not connected” during IMAP sign-in."_qs;
    // The reply is matched regardless of case, but the diagnostic quotes it as "Server
    // unavailable. 15" rather than echoing it.
    QTest::newRow("server unavailable, any case") << u"Server Unavailable. 15"_qs << u"outlook.office365.com"_qs << true
                                                  << u"Microsoft returned “Server unavailable. 15” during IMAP sign-in."_qs;
    // Outside sign-in, the diagnostic names mailbox verification instead. A disabled-IMAP reply
    // gets its own sentence rather than a quotation.
    QTest::newRow("IMAP disabled, mailbox check")
        << u"IMAP is disabled"_qs << u"outlook.office365.com"_qs << false
        << u"Microsoft reported that IMAP is disabled during mailbox verification."_qs;
    // make returns nothing for replies it does not recognise and for other hosts; both cases
    // appear as "-".
    QTest::newRow("invalid token is not it") << u"Invalid access token"_qs << u"outlook.office365.com"_qs << true
                                             << u"-"_qs;
    QTest::newRow("other host") << u"User is authenticated but not connected."_qs << u"imap.gmail.com"_qs << true
                                << u"-"_qs;
}

void tst_MailError::microsoft()
{
    QFETCH(QString, reply);
    QFETCH(QString, host);
    QFETCH(bool, duringSignIn);
    QFETCH(QString, diagnostic);
    const auto e = MicrosoftIMAPAccessError::make(reply, host, duringSignIn);
    // A null result is mapped to "-" so that one column covers both outcomes.
    QCOMPARE(e ? e->diagnostic : u"-"_qs, diagnostic);
}

void tst_MailError::recoverySteps()
{
    // Only fragments are checked, so the wording of the steps and links may change as long as
    // these pieces remain.
    QVERIFY(MicrosoftIMAPAccessError::recoverySteps(ProviderKind::outlook).contains(u"Forwarding and IMAP"_qs));
    QVERIFY(MicrosoftIMAPAccessError::recoverySteps(ProviderKind::microsoft365).contains(u"administrator"_qs));
    QVERIFY(MicrosoftIMAPAccessError::outlookSettings().endsWith(u"/mail/0/options/mail/forwarding"_qs));
    QVERIFY(MicrosoftIMAPAccessError::recentActivity().endsWith(u"/activity"_qs));
}

// Which errors are a dropped connection worth one reconnect.
void tst_MailError::droppedConnections_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("“The server closed the connection” is a drop worth reconnecting for")
        << int(MailError::Kind::closed) << u""_qs << true;
    QTest::newRow("…and a time-out") << int(MailError::Kind::timeout) << u""_qs << true;
    // Server-kind errors are told apart by their text. A session ending, a BYE reply and line too
    // long count as drops; a missing message does not.
    QTest::newRow("A server goodbye is a drop") << int(MailError::Kind::server) << u"The server ended the session."_qs
                                                << true;
    QTest::newRow("BYE text") << int(MailError::Kind::server) << u"BYE Idle Timeout"_qs << true;
    QTest::newRow("line too long") << int(MailError::Kind::server) << u"Line too long"_qs << true;
    // Authentication and token failures must not count as drops; otherwise each reconnect would
    // fail the same way and reconnect again.
    QTest::newRow("A wrong password is not a drop (no reconnect loop)") << int(MailError::Kind::auth)
                                                                        << u"Invalid credentials"_qs << false;
    QTest::newRow("…nor a refused token") << int(MailError::Kind::tokenRefused) << u"x"_qs << false;
    QTest::newRow("A missing message is not a drop") << int(MailError::Kind::server)
                                                     << u"The message is no longer on the server."_qs << false;
    QTest::newRow("cancelled") << int(MailError::Kind::cancelled) << u""_qs << false;
    QTest::newRow("protocol error") << int(MailError::Kind::protocolError) << u"x"_qs << false;
}

void tst_MailError::droppedConnections()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, dropped);
    // Both overloads are checked, the MailError itself and the same error wrapped in an
    // exception_ptr, and they must agree.
    QCOMPARE(IMAPClient::isDropped(MailError(MailError::Kind(kind), text)), dropped);
    QCOMPARE(IMAPClient::isDropped(std::make_exception_ptr(MailError(MailError::Kind(kind), text))), dropped);
}

void tst_MailError::resetSocketIsADrop()
{
    // A NetworkError counts as a drop both for a remote close and for a failed TLS handshake. An
    // unrelated std::exception does not, and an error from MailError::sessionEnded does.
    QVERIFY(IMAPClient::isDropped(NetworkError(QAbstractSocket::RemoteHostClosedError, u"reset"_qs)));
    QVERIFY(IMAPClient::isDropped(NetworkError(QAbstractSocket::SslHandshakeFailedError, u"tls"_qs)));
    QVERIFY(!IMAPClient::isDropped(std::runtime_error("other")));
    QVERIFY(IMAPClient::isDropped(MailError::sessionEnded(u"Server shutting down."_qs)));
}

void tst_MailError::explainToken_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("challenge");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("explanation");
    const QString user = u"ann@outlook.com"_qs;
    // Spaces around the challenge are tolerated. This row expects a short expiry message that
    // leaves out the user's address.
    QTest::newRow("Google 401") << u"Invalid credentials"_qs << u" eyJzdGF0dXMiOiI0MDEifQ== "_qs
                                << u"imap.gmail.com"_qs << u"Google said the sign-in has expired (401)."_qs;
    // This challenge yields an account-specific message that advises signing in again, whatever
    // the reply text.
    QTest::newRow("Google 400") << u"x"_qs << u"eyJzdGF0dXMiOiI0MDAifQ=="_qs << u"imap.gmail.com"_qs
                                << u"Google didn't accept the sign-in for ann@outlook.com (400). If it keeps happening, "
                                   u"sign in again."_qs;
    // With no challenge, a reply saying IMAP is Disabled, in any case, gives the advice to turn it
    // on.
    QTest::newRow("disabled") << u"IMAP is Disabled"_qs << u"-"_qs << u"outlook.office365.com"_qs
                              << u"IMAP is turned off for ann@outlook.com. Turn it on in the mailbox's settings "
                                 u"(Microsoft 365: ask your admin)."_qs;
    // Spaces around the reply are trimmed before it is quoted back in the explanation.
    QTest::newRow("Outlook's “Server Unavailable. 15” says the mailbox isn't set up and what to do")
        << u" Server Unavailable. 15 "_qs << u"-"_qs << u"outlook.office365.com"_qs
        << u"Microsoft signed you in, but Outlook couldn't open the mailbox for ann@outlook.com (Server Unavailable. "
           u"15). This happens when the mailbox isn't set up yet: an @outlook.com address added a short while ago, "
           u"or a Microsoft account whose main address is from another service (like Gmail). Open outlook.live.com "
           u"once with this account, wait a few minutes, and try again."_qs;
    // A challenge that cannot be read falls through to a generic refusal that quotes the raw reply
    // after the account address.
    QTest::newRow("otherwise") << u"nope"_qs << u"not base64 json"_qs << u"imap.google.com"_qs
                               << u"Google refused the sign-in for ann@outlook.com: nope"_qs;
}

void tst_MailError::explainToken()
{
    QFETCH(QString, reply);
    QFETCH(QString, challenge);
    QFETCH(QString, host);
    QFETCH(QString, explanation);
    // A "-" in the table becomes an absent challenge, so rows can exercise the path with no
    // challenge.
    const std::optional<QString> c = challenge == u"-"_qs ? std::nullopt : std::optional(challenge);
    const QString text = IMAPClient::explainToken(reply, c, host, u"ann@outlook.com"_qs);
    QCOMPARE(text, explanation);
}

void tst_MailError::explainAuth_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("starts");
    // Only prefixes are compared, so the advice after these openings may change freely.
    QTest::newRow("Gmail app password") << u"[ALERT] Application-specific password required"_qs
                                        << u"imap.gmail.com"_qs << u"Gmail wants an app password here"_qs;
    QTest::newRow("Gmail IMAP disabled") << u"IMAP access is disabled"_qs << u"imap.gmail.com"_qs
                                         << u"Gmail reports that IMAP is disabled."_qs;
    // For these hosts the reply text is not part of the expected opening; the host alone picks the
    // advice.
    QTest::newRow("Yahoo") << u"x"_qs << u"imap.mail.yahoo.com"_qs << u"Yahoo and AOL need an app password"_qs;
    QTest::newRow("iCloud") << u"x"_qs << u"imap.mail.me.com"_qs << u"iCloud needs an app-specific password"_qs;
    // The reply is inserted as is, so its own period is followed by the sentence's period, giving
    // "..".
    QTest::newRow("Microsoft") << u"LOGIN failed."_qs << u"outlook.office365.com"_qs
                               << u"Microsoft said no to the password: LOGIN failed.. "_qs;
    // An uppercase host matches no provider, and the explanation then begins with the reply
    // itself.
    QTest::newRow("host test is case-sensitive") << u"x"_qs << u"IMAP.GMAIL.COM"_qs << u"x"_qs;
    // An empty reply on an unknown host gets a fixed generic sentence.
    QTest::newRow("empty") << u""_qs << u"mail.example.test"_qs << u"The server didn't take the user name or password."_qs;
}

void tst_MailError::explainAuth()
{
    QFETCH(QString, reply);
    QFETCH(QString, host);
    QFETCH(QString, starts);
    // The full explanation is printed on failure, so a mismatch shows what actually came back.
    QVERIFY2(IMAPClient::explainAuth(reply, host).startsWith(starts), qPrintable(IMAPClient::explainAuth(reply, host)));
}

QTEST_GUILESS_MAIN(tst_MailError)
#include "tst_MailError.moc"
