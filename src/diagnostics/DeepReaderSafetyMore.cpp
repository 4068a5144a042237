/*
 * Runs the disguised-markup table first, then checks helpers with fixed inputs: which IMAP errors
 * count as dropped connections, how STATUS lines are parsed, which senders AIService treats as
 * automated, how TrackerCounter strips and counts remote pictures, how SenderPhotos picks logo
 * domains and icon links, and how Persistence names attachment files. fromSender builds the
 * messages for the automated-sender checks; the other inputs are literal strings.
 */
#include "DeepTest.h"

#include "AIService.h"
#include "AppSettings.h"
#include "Graphemes.h"
#include "IMAPClient.h"
#include "MailError.h"
#include "MailStore.h"
#include "NetworkError.h"
#include "Persistence.h"
#include "SenderPhotos.h"
#include "TrackerCounter.h"

#include <QDateTime>

#include <algorithm>

namespace {

// A received message that differs from the others only in its sender, tab and unsubscribe value.
MessageSummary fromSender(const QString &address, InboxCategory category,
                          const std::optional<QString> &unsubscribe = std::nullopt)
{
    MessageSummary message;
    // The id comes from the address, so each sender gives a distinct message.
    message.id = u"t-"_qs + address;
    message.accountID = u"x"_qs;
    message.folderRawPath = u"INBOX"_qs;
    message.uid = 1;
    // The address is trimmed, so surrounding spaces don't reach the sender checks.
    message.from = MailAddress{u"X"_qs, address.trimmed()};
    message.subject = u"Hi"_qs;
    message.date = double(QDateTime::currentSecsSinceEpoch());
    message.seen = true;
    message.category = category;
    message.listUnsubscribe = unsubscribe;
    return message;
}

} // namespace

// Disguised attacks and links, which failures are worth one reconnect, which senders get no suggested
// replies, how tracking pictures leave mail, where sender pictures are looked for, and attachment names.
void DeepTest::readerSafetyMore(MailStore &store)
{
    readerSafetyWaysIn();

    header(u"\nDropped connections"_qs);

    // Both a closed connection and a timeout must count as drops.
    check(u"“The server closed the connection” is a drop worth reconnecting for"_qs,
          IMAPClient::isDropped(MailError::closed()) && IMAPClient::isDropped(MailError::timeout()));
    // Qt reports a reset (ECONNRESET) as the peer closing the socket.
    check(u"A reset socket is a drop"_qs,
          IMAPClient::isDropped(NetworkError(QAbstractSocket::RemoteHostClosedError, u"Connection reset by peer"_qs)));
    check(u"A server goodbye is a drop"_qs, IMAPClient::isDropped(MailError::server(u"The server ended the session."_qs)));
    // Credential failures must not count as drops, since a reconnect would only fail again.
    check(u"A wrong password is not a drop (no reconnect loop)"_qs,
          !IMAPClient::isDropped(MailError::auth(u"Invalid credentials"_qs))
              && !IMAPClient::isDropped(MailError::tokenRefused(u"x"_qs)));
    check(u"A missing message is not a drop"_qs,
          !IMAPClient::isDropped(MailError::server(u"The message is no longer on the server."_qs)));
    // A folder name with a slash and brackets, plus HIGHESTMODSEQ.
    const std::optional<IMAPClient::FolderStatus> sent = IMAPClient::parseStatus(
        uR"x(* STATUS "[Gmail]/Sent Mail" (MESSAGES 1204 UIDNEXT 9811 UIDVALIDITY 7 HIGHESTMODSEQ 4412093))x"_qs);
    check(u"A folder's STATUS is read (count, next UID, validity, modseq)"_qs,
          sent == IMAPClient::FolderStatus{1204, 7, 9811, 4412093}, [=] {
              if (!sent)
                  return u"nil"_qs;
              return u"Optional(FolderStatus(exists: %1, uidValidity: %2, uidNext: %3, modSeq: %4))"_qs
                  .arg(sent->exists)
                  .arg(sent->uidValidity)
                  .arg(sent->uidNext)
                  .arg(sent->modSeq);
          });
    // No HIGHESTMODSEQ here; only the message count is checked.
    const std::optional<IMAPClient::FolderStatus> old =
        IMAPClient::parseStatus(uR"x(* STATUS "Work (old)" (MESSAGES 3 UIDNEXT 4 UIDVALIDITY 1))x"_qs);
    check(u"A folder name with brackets and parentheses doesn't confuse it"_qs, old && old->exists == 3);

    header(u"\nReplies to robots"_qs);

    // A sender counts as automated when AIService gives a reason.
    const auto automated = [&store](const MessageSummary &message) {
        return AIService::automatedReason(message, store).has_value();
    };
    const QString sale = u"mail@notifications.paylane.example"_qs;
    check(u"A sale notice from "_qs + sale + u" gets no suggested replies"_qs,
          automated(fromSender(sale, InboxCategory::primary)));
    check(u"no-reply@ and alerts@ are automatic"_qs,
          automated(fromSender(u"no-reply@fixture.example"_qs, InboxCategory::primary))
              && automated(fromSender(u"alerts@bank.fixture.example"_qs, InboxCategory::primary)));
    // Updates tab plus a List-Unsubscribe value marks a newsletter even from an ordinary-looking
    // address.
    check(u"A newsletter in Updates with an unsubscribe link is automatic"_qs,
          automated(fromSender(u"hello@fieldnotes.example"_qs, InboxCategory::updates,
                               u"<mailto:out@fieldnotes.example>"_qs)));
    check(u"A person's mail gets replies"_qs,
          !automated(fromSender(u"maren@lindqvist.example"_qs, InboxCategory::primary)));

    header(u"\nPictures in mail"_qs);

    const QString pictures = u"<img src=\"https://cdn.northwind.fixture.example/logo.png\" alt=\"Northwind logo\" "
                             "width=\"120\">"
                             "<img src=\"https://open.sendgrid.fixture.example/o.gif\" width=\"1\" height=\"1\">"
                             "<img src=\"https://northwind.us1.list-manage.com/track/open.php?u=1\">"
                             "<p>Hi</p>"_qs;
    // Three img tags: a sized logo, a 1×1 pixel and a list-tracking link.
    const QString stripped = TrackerCounter::strip(pictures);
    check(u"The logo stays when trackers are taken out"_qs, stripped.contains(u"cdn.northwind.fixture.example/logo.png"));
    check(u"The 1×1 pixel and the Mailchimp tracker go"_qs,
          !stripped.contains(u"o.gif") && !stripped.contains(u"list-manage"), [=] { return stripped; });
    // All three pictures are remote; the pixel and the tracking link count as the two trackers.
    check(u"Counting agrees: 3 remote, 2 trackers"_qs, TrackerCounter::count(pictures) == TrackerCounter::Count{3, 2});
    // Default-constructed settings stand for a new install.
    check(u"New installs load pictures but block trackers"_qs, AppSettings().pictureMode == PictureMode::blockTrackers);

    header(u"\nSender pictures"_qs);

    // Subdomains are dropped down to the registrable domain.
    check(u"A company's subdomain finds its main site"_qs,
          SenderPhotos::logoDomain(u"noreply@mail.notifications.northwind.com"_qs) == u"northwind.com");
    const QString shop = u"tailspin.co.uk"_qs;
    // A two-part ending such as co.uk keeps three labels instead of being cut to two.
    check(u"Two-part endings are kept ("_qs + shop + u')', SenderPhotos::logoDomain(u"hi@news."_qs + shop) == shop);
    const QStringList personal{u"a@gmail.com"_qs, u"b@icloud.com"_qs, u"c@outlook.com"_qs, u"d@yahoo.co.in"_qs,
                               u"e@hotmail.fr"_qs};
    check(u"Gmail, iCloud, Outlook and Yahoo senders get no Gmail-style logo"_qs,
          std::none_of(personal.cbegin(), personal.cend(),
                       [](const QString &address) { return SenderPhotos::logoDomain(address).has_value(); }));
    check(u"Sample .example senders are never looked up"_qs, !SenderPhotos::logoDomain(u"hello@news.example"_qs));
    const QStringList icons = SenderPhotos::iconLinks(
        u"<link rel=\"icon\" href=\"/f16.png\" sizes=\"16x16\"><link rel='apple-touch-icon' href='/touch.png'>"
        "<link rel=\"icon\" sizes=\"192x192\" href=\"/big.png\"><link rel=\"mask-icon\" href=\"/m.svg\">"_qs);
    check(u"The biggest icon a page names is tried first; mask icons are skipped"_qs,
          icons == QStringList{u"/big.png"_qs, u"/touch.png"_qs, u"/f16.png"_qs}, [=] { return icons.join(u','); });
    // The shared image cache must return no picture while tests run.
    check(u"Nothing is looked up during tests"_qs, SenderPhotos::shared().image(u"ceo@northwind.com"_qs).isNull());

    header(u"\nAttachment file names"_qs);

    // The second argument lists names already taken in the mail.
    check(u"“..” can't climb out of the folder"_qs, Persistence::fileName(u".."_qs, {}) == u"Attachment");
    check(u"A slash can't make a folder"_qs, Persistence::fileName(u"a/b.png"_qs, {}) == u"a-b.png");
    check(u"A hidden name is shown"_qs, Persistence::fileName(u".env"_qs, {}) == u"env");

    // With image.png taken the next gets " 2" before the extension; with both taken, Image.PNG
    // becomes "Image 3.PNG", so the match ignores case while the result keeps the given case.
    const QString second = Persistence::fileName(u"image.png"_qs, {u"image.png"_qs});
    bool twoStayTwo = second == u"image 2.png";
    if (twoStayTwo)
        twoStayTwo = Persistence::fileName(u"Image.PNG"_qs, {u"image.png"_qs, u"image 2.png"_qs}) == u"Image 3.PNG";
    check(u"Two “image.png” in one mail stay two files"_qs, twoStayTwo);

    // 400 x's plus ".pdf" must come out at most 125 graphemes and still end in ".pdf".
    const QString longName = Persistence::fileName(QString(400, u'x') + u".pdf"_qs, {});
    check(u"A very long name is cut, keeping its type"_qs,
          Graphemes::count(longName) <= 125 && longName.endsWith(u".pdf"),
          [&] { return QString::number(Graphemes::count(longName)); });
    // A name of only spaces gets the same default as "..".
    check(u"An empty name gets one"_qs, Persistence::fileName(u"   "_qs, {}) == u"Attachment");
}
