/*
 * Tests SMTP sending against MockSMTPServer on the loopback address. smtpDelivery first submits to
 * a server set to refuse one address and expects an error naming it, with no DATA sent. It then
 * submits a message built by MIMEBuilder to an accepting server and inspects the commands that
 * server recorded. Finally it checks that sending stops on an attachment that cannot be read.
 * submit starts and stops a server around each single send.
 */
#include "DeepTest.h"

#include "MailError.h"
#include "MIMEBuilder.h"
#include "MockSMTPServer.h"
#include "SMTPClient.h"
#include "SyncEngine.h"
#include "Timestamp.h"

#include <algorithm>

namespace {

const QString sender = u"sender@example.test"_qs;
const QString refused = u"refused@example.test"_qs;
const QString toAddress = u"to@example.test"_qs;
const QString ccAddress = u"cc@example.test"_qs;
const QString bccAddress = u"bcc@example.test"_qs;
const QString repliedTo = u"<replied@example.test>"_qs;

// One submission to a server that lives for it alone; its listener is closed on every path.
QCoro::Task<> submit(MockSMTPServer &server, QStringList recipients, QByteArray data)
{
    const quint16 port = server.start();
    // The exception is held and rethrown only after stop, so the listener is closed whether
    // sending succeeds or fails.
    std::exception_ptr failure;
    try {
        co_await SMTPClient::send(ServerConfig{u"127.0.0.1"_qs, port, Security::none}, u"test"_qs, u"wren"_qs, false,
                                  sender, recipients, data, 10);
    } catch (...) {
        failure = std::current_exception();
    }
    server.stop();
    if (failure)
        std::rethrow_exception(failure);
}

OutgoingMessage testMessage()
{
    OutgoingMessage message;
    message.accountID = u"test"_qs;
    message.from = {QString(), sender};
    message.to = {{QString(), toAddress}};
    message.cc = {{QString(), ccAddress}};
    message.bcc = {{QString(), bccAddress}};
    message.subject = u"Wrenfield loopback"_qs;
    message.html = u"<p>Hi</p>"_qs;
    // The text begins with a dot, a line SMTP must carry without ending the data early.
    message.text = u".Hello"_qs;
    message.inReplyTo = repliedTo;
    message.references = {repliedTo};
    message.sendAt = Timestamp::now();
    return message;
}

QByteArray testBytes()
{
    return MIMEBuilder::build(testMessage(), u"built@example.test"_qs, {}, false);
}

// The attachment-reading step of sending, on an attachment that has no file.
bool unreadableAttachmentStops()
{
    Attachment missing;
    missing.filename = u"Missing.pdf"_qs;
    missing.mimeType = u"application/pdf"_qs;
    // A non-zero size with no file behind it, so reading must fail.
    missing.size = 1;
    OutgoingMessage message = testMessage();
    message.attachments = {missing};
    try {
        SyncEngine::readAttachments(message.attachments);
    } catch (...) {
        // Only this exact message passes; any other error text makes the check fail.
        return MailError::describe(std::current_exception())
               == u"Couldn’t read the attachment “Missing.pdf”. Attach it again or remove it."_qs;
    }
    // No exception means the missing file went unnoticed, which fails the check.
    return false;
}

// Checks 2 and 3 on the accepting server's transcript (out of the coroutine: g++ 12 mishandles
// initialiser lists in coroutine frames).
void checkAccepted(const QStringList &lines)
{
    bool enveloped = true;
    for (const QString &address : {toAddress, ccAddress, bccAddress})
        enveloped = enveloped && lines.contains(u"RCPT TO:<"_qs + address + u'>');
    DeepTest::check(u"SMTP sends To, Cc and Bcc to the server envelope"_qs, enveloped);

    // Only lines after DATA belong to the message. Without DATA the list is empty and the second
    // check fails.
    const qsizetype data = lines.indexOf(u"DATA"_qs);
    const QStringList message = data < 0 ? QStringList() : lines.mid(data + 1);
    const bool noBcc = std::none_of(message.cbegin(), message.cend(),
                                    [](const QString &line) { return line.toLower().startsWith(u"bcc:"_qs); });
    DeepTest::check(u"SMTP sends a complete message with threading headers and no visible Bcc"_qs,
                    message.contains(u"."_qs) && message.contains(u"In-Reply-To: "_qs + repliedTo) && noBcc);
}

} // namespace

QCoro::Task<> DeepTest::smtpDelivery()
{
    header(u"\nSMTP delivery (loopback)"_qs);

    std::unique_ptr<MockSMTPServer> refusing;
    try {
        // A construction failure is reported as a setup failure, and the run stops.
        refusing = std::make_unique<MockSMTPServer>(refused, u"PLAIN"_qs, std::nullopt);
    } catch (...) {
        setupFailed(u"SMTP loopback"_qs, MailError::describe(std::current_exception()));
        co_return;
    }
    std::exception_ptr refusal;
    try {
        co_await submit(*refusing, QStringList() << toAddress << refused, QByteArray("Do not deliver"));
    } catch (...) {
        refusal = std::current_exception();
    }
    // All three are required: an error, no DATA command recorded, and a description naming the
    // refused address.
    check(u"Rejecting one recipient blocks submission"_qs,
          refusal && !refusing->commands().contains(u"DATA"_qs) && MailError::describe(refusal).contains(refused));

    std::unique_ptr<MockSMTPServer> accepting;
    std::exception_ptr failure;
    try {
        accepting = std::make_unique<MockSMTPServer>(std::nullopt, u"PLAIN"_qs, std::nullopt);
        // Bcc is in the envelope recipients, even though the message itself must not show it.
        co_await submit(*accepting, QStringList() << toAddress << ccAddress << bccAddress, testBytes());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        setupFailed(u"SMTP loopback"_qs, MailError::describe(failure));
        co_return;
    }

    checkAccepted(accepting->commands());
    check(u"An unavailable attachment blocks sending instead of disappearing"_qs, unreadableAttachmentStops());
}
