/*
 * Checks the inbox tab classifier SmartInbox::classify, the social-domain test
 * SmartInbox::isSocial, ReplyDetector::needsReply and Subject::normalized. Header fields are
 * written out as raw header text and read back through HeaderBlock::parse, so every classify row
 * also runs through header parsing. Each test is table driven: a _data slot lists named rows, and
 * the slot of the same name fetches one row and makes a single call. Rows cover provider labels,
 * sender domains and local parts, bulk-mail headers, promotional words and their scan limits,
 * reply signals and subject prefixes.
 */
#include "HeaderBlock.h"
#include "ReplyDetector.h"
#include "SmartInbox.h"
#include "Subject.h"

#include <QTest>

using HeaderList = QList<std::pair<QString, QString>>;
using Labels = QList<QString>;
Q_DECLARE_METATYPE(HeaderList)
Q_DECLARE_METATYPE(InboxCategory)

namespace {

// Header fields as a message carries them, read back through the header parser.
HeaderBlock headerBlock(const HeaderList &fields)
{
    // Writes each field as "Name: value\r\n" and ends with a blank line, so the parser sees a
    // complete header section.
    QByteArray raw;
    for (const auto &[name, value] : fields)
        raw += name.toUtf8() + ": " + value.toUtf8() + "\r\n";
    raw += "\r\n";
    return HeaderBlock::parse(raw);
}

// One unsubscribe header makes a sender look like bulk mail, which moves an otherwise personal
// message out of Primary.
const HeaderList unsubscribe{{u"List-Unsubscribe"_qs, u"<https://lists.example.com/u>"_qs}};

} // namespace

class SmartInboxTest : public QObject
{
    Q_OBJECT

private slots:
    void classify_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<HeaderList>("headers");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<Labels>("labels");
        QTest::addColumn<InboxCategory>("expected");
        // The sorting checks' smart tabs.
        QTest::newRow("A person writing from Gmail goes to Primary")
            << u"maya.lindqvist@gmail.com"_qs << u"Lunch on Friday?"_qs << HeaderList() << QString() << Labels()
            << InboxCategory::primary;
        // The sender's domain decides Social even when a bulk header is present.
        QTest::newRow("LinkedIn goes to Social") << u"messages-noreply@linkedin.com"_qs << u"You have a new connection"_qs
                                                 << unsubscribe << QString() << Labels() << InboxCategory::social;
        QTest::newRow("x.com goes to Social") << u"notify@x.com"_qs << u"New follower"_qs << unsubscribe << QString()
                                              << Labels() << InboxCategory::social;
        // A percentage-off subject plus a bulk header sends the mail to Promotions.
        QTest::newRow("Mailing list with 50% off goes to Promotions")
            << u"deals@shop.example"_qs << u"50% off everything"_qs << unsubscribe << QString() << Labels()
            << InboxCategory::promotions;
        // A receipt subject from bulk mail gives Updates, not Promotions.
        QTest::newRow("Receipt from a robot goes to Updates") << u"receipts@shop.example"_qs << u"Your receipt"_qs
                                                              << unsubscribe << QString() << Labels()
                                                              << InboxCategory::updates;
        // A provider label beats every sender signal: a personal sender with \Promotions goes to
        // Promotions.
        QTest::newRow("Gmail's own label wins") << u"sam@example.com"_qs << u"Hi"_qs << HeaderList() << QString()
                                                << Labels{u"\\Promotions"_qs} << InboxCategory::promotions;
        // Edge cases.
        QTest::newRow("labels in their order") << u"sam@example.com"_qs << u"Hi"_qs << HeaderList() << QString()
                                               << Labels{u"Personal"_qs, u"Social"_qs} << InboxCategory::primary;
        // Unrecognised labels are skipped and the first known one decides, so "Work" is passed
        // over for CATEGORY_UPDATES.
        QTest::newRow("unknown label falls through") << u"sam@example.com"_qs << u"Hi"_qs << HeaderList() << QString()
                                                     << Labels{u"Work"_qs, u"CATEGORY_UPDATES"_qs}
                                                     << InboxCategory::updates;
        // A purchases label maps to Updates.
        QTest::newRow("purchase label") << u"sam@example.com"_qs << u"Hi"_qs << HeaderList() << QString()
                                        << Labels{u"Purchases"_qs} << InboxCategory::updates;
        // Without bulk headers, an invoice subject from a person stays in Primary.
        QTest::newRow("person's invoice stays primary") << u"sam@example.com"_qs << u"Your invoice"_qs << HeaderList()
                                                        << QString() << Labels() << InboxCategory::primary;
        // A social-network name counts when it sits between other labels of the domain.
        QTest::newRow("linkedin in the middle") << u"sam@mail.linkedin.com"_qs << u"Hi"_qs << HeaderList() << QString()
                                                << Labels() << InboxCategory::social;
        // A network name as the last label does not make mail social, so the unsubscribe header
        // leaves it in Updates. The same name before ".com" gives Social even without headers.
        QTest::newRow("slack as top-level label") << u"sam@example.slack"_qs << u"Hi"_qs << unsubscribe << QString()
                                                  << Labels() << InboxCategory::updates;
        QTest::newRow("slack first of two labels") << u"sam@slack.com"_qs << u"Hi"_qs << HeaderList() << QString()
                                                   << Labels() << InboxCategory::social;
        // A social phrase in the subject alone is enough for Social.
        QTest::newRow("social phrase") << u"sam@example.com"_qs << u"Ana mentioned you"_qs << HeaderList() << QString()
                                       << Labels() << InboxCategory::social;
        // With the same sender and header, a digest subject gives Promotions but a statement
        // subject gives Updates.
        QTest::newRow("weekly digest newsletter") << u"hello@fieldnotes.example"_qs << u"Weekly digest"_qs << unsubscribe
                                                  << QString() << Labels() << InboxCategory::promotions;
        QTest::newRow("statement newsletter") << u"hello@fieldnotes.example"_qs << u"Your statement is ready"_qs
                                              << unsubscribe << QString() << Labels() << InboxCategory::updates;
        // An alerts-style local part with no bulk header and a plain preview stays in Primary.
        QTest::newRow("alerts without bulk headers") << u"alerts@bank.example"_qs << u"Hello there"_qs << HeaderList()
                                                     << u"Nothing special."_qs << Labels() << InboxCategory::primary;
        // A no-reply local part with a code in the preview gives Updates without any bulk header.
        QTest::newRow("code from a robot (rule 9)") << u"noreply@service.example"_qs << u"Hello"_qs << HeaderList()
                                                    << u"Your code is 482913"_qs << Labels() << InboxCategory::updates;
        // The "news" local part plus a bulk header gives Promotions, whereas "team" with the same
        // header gives Updates.
        QTest::newRow("news local part") << u"news@shop.example"_qs << u"Hello"_qs << unsubscribe << QString()
                                         << Labels() << InboxCategory::promotions;
        QTest::newRow("list-unsubscribe alone") << u"team@shop.example"_qs << u"Hello"_qs << unsubscribe << QString()
                                                << Labels() << InboxCategory::updates;
        // An X-Campaign header on top of an unsubscribe header gives Promotions.
        QTest::newRow("X-Campaign with unsubscribe")
            << u"team@shop.example"_qs << u"Hello"_qs
            << HeaderList{{u"List-Unsubscribe"_qs, u"<mailto:u@shop.example>"_qs}, {u"X-Campaign"_qs, u"7"_qs}}
            << QString() << Labels() << InboxCategory::promotions;
        QTest::newRow("promo word in preview") << u"team@shop.example"_qs << u"Hello"_qs << unsubscribe
                                               << u"Free shipping on everything"_qs << Labels()
                                               << InboxCategory::promotions;
        // Only the first 200 preview characters are scanned. " sale" begins at index 200, so it is
        // missed and the mail stays in Updates.
        QTest::newRow("promo word after 200 characters") << u"team@shop.example"_qs << u"Hello"_qs << unsubscribe
                                                         << QString(200, u'x') + u" sale"_qs << Labels()
                                                         << InboxCategory::updates;
        // Header names and values match regardless of case, so "precedence: BULK" marks bulk mail.
        QTest::newRow("precedence bulk, lower case name") << u"sam@example.com"_qs << u"Hello"_qs
                                                          << HeaderList{{u"precedence"_qs, u"BULK"_qs}} << QString()
                                                          << Labels() << InboxCategory::updates;
        // A Feedback-ID header alone marks the mail as bulk.
        QTest::newRow("Feedback-ID marks bulk") << u"sam@example.com"_qs << u"Hello"_qs
                                                << HeaderList{{u"Feedback-ID"_qs, u"1:2:3"_qs}} << QString() << Labels()
                                                << InboxCategory::updates;
        // RFC 2369, 2919 and 8058 examples.
        QTest::newRow("RFC 2369 mailto") << u"list@host.com"_qs << u"Meeting notes"_qs
                                         << HeaderList{{u"List-Unsubscribe"_qs, u"<mailto:list@host.com?subject=unsubscribe>"_qs}}
                                         << QString() << Labels() << InboxCategory::updates;
        // A comment and two bracketed URLs in one unsubscribe value still parse as bulk mail.
        QTest::newRow("RFC 2369 comment and two URLs")
            << u"list@host.com"_qs << u"Meeting notes"_qs
            << HeaderList{{u"List-Unsubscribe"_qs,
                           u"(Use this command to get off the list) <http://www.host.com/list.cgi?cmd=unsub&lst=list>, "
                           "<mailto:list-request@host.com?subject=unsubscribe>"_qs}}
            << QString() << Labels() << InboxCategory::updates;
        // A List-Id header alone marks list mail, giving Updates.
        QTest::newRow("RFC 2919 List-Id") << u"list@nisto.com"_qs << u"Meeting notes"_qs
                                          << HeaderList{{u"List-Id"_qs, u"List Header Mailing List <list-header.nisto.com>"_qs}}
                                          << QString() << Labels() << InboxCategory::updates;
        // A quoted display name containing an apostrophe before the angle-bracketed id still marks
        // list mail.
        QTest::newRow("RFC 2919 quoted List-Id")
            << u"lena@localhost"_qs << u"Joke of the day"_qs
            << HeaderList{{u"List-Id"_qs, u"\"Lena's Personal Joke List\" <lenas-jokes.da39efc25c530ad145d41b86f7420c3b.021999.localhost>"_qs}}
            << QString() << Labels() << InboxCategory::updates;
        // A one-click unsubscribe post header does not by itself push list mail into Promotions.
        QTest::newRow("RFC 8058 one-click")
            << u"list@example.com"_qs << u"Meeting notes"_qs
            << HeaderList{{u"List-Unsubscribe"_qs, u"<https://example.com/unsubscribe/opaquepart>"_qs},
                          {u"List-Unsubscribe-Post"_qs, u"List-Unsubscribe=One-Click"_qs}}
            << QString() << Labels() << InboxCategory::updates;
        // The "marketing" local part is what turns the same headers into Promotions.
        QTest::newRow("RFC 8058 from a marketing sender")
            << u"marketing@example.com"_qs << u"Meeting notes"_qs
            << HeaderList{{u"List-Unsubscribe"_qs,
                           u"<mailto:listrequest@example.com?subject=unsubscribe>, <https://example.com/unsubscribe.html?opaque=123456789>"_qs},
                          {u"List-Unsubscribe-Post"_qs, u"List-Unsubscribe=One-Click"_qs}}
            << QString() << Labels() << InboxCategory::promotions;
        // With no headers the same list sender stays in Primary, so the earlier rows were decided
        // by their headers.
        QTest::newRow("no bulk header at all") << u"list@host.com"_qs << u"Meeting notes"_qs << HeaderList() << QString()
                                               << Labels() << InboxCategory::primary;
    }
    void classify()
    {
        QFETCH(QString, from);
        QFETCH(QString, subject);
        QFETCH(HeaderList, headers);
        QFETCH(QString, preview);
        QFETCH(Labels, labels);
        QFETCH(InboxCategory, expected);
        // The sender gets an empty display name, so only the address feeds the classifier.
        const InboxCategory got = SmartInbox::classify(MailAddress{QString(), from}, subject, headerBlock(headers),
                                                       preview, labels);
        // Comparing rawValue strings makes a failing row print category names rather than enum
        // numbers.
        QCOMPARE(rawValue(got), rawValue(expected));
    }

    // Domains whose last characters spell a social network's short domain belong to someone else.
    void notSocial_data()
    {
        // Each of these domains ends in letters that spell a social domain, so rows pass only if
        // matching goes by whole domain labels and not by the text suffix.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("subject");
        QTest::newRow("tracking@fedex.com") << u"tracking@fedex.com"_qs << u"Your shipment is on its way"_qs;
        QTest::newRow("info@netflix.com") << u"info@netflix.com"_qs << u"Your bill"_qs;
        QTest::newRow("no-reply@dropbox.com") << u"no-reply@dropbox.com"_qs << u"Your files are ready"_qs;
        QTest::newRow("orders@box.com") << u"orders@box.com"_qs << u"Order update"_qs;
    }
    void notSocial()
    {
        QFETCH(QString, from);
        QFETCH(QString, subject);
        // The unsubscribe header keeps these senders out of Primary, so the check isolates the
        // social decision alone.
        const InboxCategory got = SmartInbox::classify(MailAddress{QString(), from}, subject, headerBlock(unsubscribe),
                                                       QString(), {});
        // On failure, the message names the category that was returned.
        QVERIFY2(got != InboxCategory::social, qPrintable(rawValue(got)));
    }

    void isSocial_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("social");
        QTest::newRow("x.com") << u"x.com"_qs << true;
        // Matching ignores case and accepts subdomains of a listed domain.
        QTest::newRow("subdomain of x.com") << u"mail.X.com"_qs << true;
        QTest::newRow("fedex.com") << u"fedex.com"_qs << false;
        QTest::newRow("bsky.app") << u"bsky.app"_qs << true;
        QTest::newRow("facebookmail.com") << u"facebookmail.com"_qs << true;
        QTest::newRow("linkedin in middle") << u"e.linkedin.com"_qs << true;
        // A network name as the final label is rejected, while empty labels between dots do not
        // stop a match.
        QTest::newRow("top-level label only") << u"example.github"_qs << false;
        // An empty domain is never social.
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("empty labels") << u"..github..com"_qs << true;
    }
    void isSocial()
    {
        QFETCH(QString, domain);
        QFETCH(bool, social);
        QCOMPARE(SmartInbox::isSocial(domain), social);
    }

    void needsReply_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("text");
        QTest::addColumn<InboxCategory>("category");
        QTest::addColumn<bool>("toMe");
        QTest::addColumn<bool>("expected");
        // An ordinary personal sender used by the rows that are meant to need a reply.
        const QString person = u"priya@lindqvist.example"_qs;
        // The sorting checks' reply detection.
        QTest::newRow("A question to you needs a reply") << person << u"Deck"_qs << u"Can you send the deck by Friday?"_qs
                                                         << InboxCategory::primary << true << true;
        // A no-reply sender never needs a reply, whatever the question.
        QTest::newRow("No-reply mail never needs a reply") << u"no-reply@bank.example"_qs << u"Can you confirm?"_qs
                                                           << u"Can you confirm?"_qs << InboxCategory::primary << true
                                                           << false;
        // Promotions mail never needs a reply, even when its text asks a question.
        QTest::newRow("Promotions never need a reply") << person << u"Want 20% off?"_qs << u"Want 20% off?"_qs
                                                       << InboxCategory::promotions << true << false;
        QTest::newRow("An FYI with no question doesn't") << person << u"FYI"_qs << u"Here are the notes from today."_qs
                                                         << InboxCategory::primary << true << false;
        // toMe false, as when the user is only in Cc, rules out a reply despite the question.
        QTest::newRow("Mail where you're only in Cc doesn't") << person << u"Deck"_qs << u"Can you send it?"_qs
                                                              << InboxCategory::primary << false << false;
        // Edge cases.
        QTest::newRow("updates") << person << u"Deck?"_qs << QString() << InboxCategory::updates << true << false;
        // A mailer-daemon sender in upper case is still excluded.
        QTest::newRow("mailer-daemon") << u"MAILER-DAEMON@mx.example"_qs << u"Deck?"_qs << QString()
                                       << InboxCategory::primary << true << false;
        // A question mark in the subject is enough even when the body is empty.
        QTest::newRow("question in subject") << person << u"Lunch?"_qs << QString() << InboxCategory::primary << true
                                             << true;
        // Reply phrases match regardless of case.
        QTest::newRow("phrase any case") << person << u"Notes"_qs << u"Please LET ME KNOW."_qs
                                         << InboxCategory::primary << true << true;
        // Only body indexes 0 to 1199 are scanned: a "?" at index 1200 is missed, while one at
        // index 1199 is found.
        QTest::newRow("question after 1200 characters") << person << u"Notes"_qs << QString(1200, u'x') + u"?"_qs
                                                        << InboxCategory::primary << true << false;
        QTest::newRow("question at character 1200") << person << u"Notes"_qs << QString(1199, u'x') + u"?"_qs
                                                    << InboxCategory::primary << true << true;
    }
    void needsReply()
    {
        QFETCH(QString, from);
        QFETCH(QString, subject);
        QFETCH(QString, text);
        QFETCH(InboxCategory, category);
        QFETCH(bool, toMe);
        QFETCH(bool, expected);
        // The display name is fixed; only the address, subject, text, tab and toMe vary between
        // rows.
        QCOMPARE(ReplyDetector::needsReply(MailAddress{u"Priya"_qs, from}, subject, text, category, toMe), expected);
    }

    // The sorting checks' subject normalisation, which conversations and reply detection compare by.
    void subjectNormalisation_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("expected");
        // Reply and forward prefixes are stripped repeatedly and regardless of case, and the
        // result is lower-cased.
        QTest::newRow("Re: Fwd: RE: is stripped from the subject") << u"Re: Fwd: RE: Lunch"_qs << u"lunch"_qs;
        // A prefix is stripped only as a whole word followed by a colon, so "Reunion" stays whole.
        QTest::newRow("Reunion keeps its Re") << u"Reunion plans"_qs << u"reunion plans"_qs;
        // Prefixes in other languages are stripped in the same way.
        QTest::newRow("AW: (German) and SV: (Swedish) are stripped") << u"AW: SV: Termin"_qs << u"termin"_qs;
    }
    void subjectNormalisation()
    {
        QFETCH(QString, subject);
        QFETCH(QString, expected);
        // Conversations and reply detection compare subjects in this normalised form.
        QCOMPARE(Subject::normalized(subject), expected);
    }
};

QTEST_APPLESS_MAIN(SmartInboxTest)
#include "tst_SmartInbox.moc"
