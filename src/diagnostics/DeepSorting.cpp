/*
 * Runs the mail-sorting heuristics on fixed inputs: inbox tabs from sender, subject and headers,
 * sign-in codes and magic links, remote and tracking pictures, reply detection, subject
 * normalisation and account initials. Most sections are tables in which each row pairs an input
 * with its expected result, and each row becomes one check whose detail shows what was actually
 * returned. The classify helper writes headers as raw text so they pass through HeaderBlock::parse
 * like real mail. The summary, translation and drop-down checks run between the picture and
 * magic-link sections.
 */
#include "DeepTest.h"

#include "AccountNames.h"
#include "CharacterLimit.h"
#include "CodeDetector.h"
#include "HeaderBlock.h"
#include "ReplyDetector.h"
#include "SmartInbox.h"
#include "Subject.h"
#include "TrackerCounter.h"

#include <QMap>

namespace {

// Each map entry becomes a "Name: value" line, the lines are joined with CRLF and a blank line
// ends the block. For example, one List-Unsubscribe entry gives "List-Unsubscribe: <…>\r\n\r\n".
// The sender gets an empty display name and a trimmed address; the body and the server labels are
// empty.
InboxCategory classify(const QString &from, const QString &subject, const QMap<QString, QString> &headers)
{
    QByteArray raw;
    QList<QByteArray> lines;
    // QMap iterates in key order, so the headers come out sorted by name, not in the order they
    // were written.
    for (auto entry = headers.cbegin(); entry != headers.cend(); ++entry)
        lines.append((entry.key() + u": "_qs + entry.value()).toUtf8());
    // With no headers, the join is empty and the raw block is just the CRLF CRLF terminator.
    raw = lines.join("\r\n") + "\r\n\r\n";
    return SmartInbox::classify(MailAddress{QString(), from.trimmed()}, subject, HeaderBlock::parse(raw), QString(), {});
}

QString printed(const TrackerCounter::Count &count)
{
    return u"(remote: %1, trackers: %2)"_qs.arg(count.remote).arg(count.trackers);
}

// An empty expected means the row must yield no code. Otherwise it holds the code as compared
// after any "G-" has been taken out of the result.
struct CodeRow {
    QString subject;
    QString text;
    std::optional<QString> expected;
};

} // namespace

// The heuristics that sort incoming mail, pick codes and links out of it, count tracking pictures and
// decide which mail waits for a reply; subject normalisation and the initials drawn for an account or
// sender without a picture; summary highlights, translation pieces and drop-down menus in between.
void DeepTest::sorting()
{
    header(u"\nTabs, codes, links, trackers, replies"_qs);

    // Smart inbox tabs.
    const QMap<QString, QString> unsubscribe{{u"List-Unsubscribe"_qs, u"<https://lists.fixture.example/u>"_qs}};
    // With no headers there is no unsubscribe header, so nothing marks this as list mail.
    check(u"A person writing from Gmail goes to Primary"_qs,
          classify(u"ada.north@gmail.com"_qs, u"Lunch on Friday?"_qs, {}) == InboxCategory::primary);
    check(u"LinkedIn goes to Social"_qs, classify(u"messages-noreply@linkedin.com"_qs, u"You have a new connection"_qs,
                                                  unsubscribe) == InboxCategory::social);
    check(u"x.com goes to Social"_qs,
          classify(u"notify@x.com"_qs, u"New follower"_qs, unsubscribe) == InboxCategory::social);
    // Every one of these domains ends with the letters "x.com". The rows expect the social match
    // to use the whole domain, not a substring of it.
    const QList<std::pair<QString, QString>> lookalikes{
        {u"tracking@fedex.com"_qs, u"Your shipment is on its way"_qs},
        {u"info@netflix.com"_qs, u"Your bill"_qs},
        {u"no-reply@dropbox.com"_qs, u"Your files are ready"_qs},
        {u"orders@box.com"_qs, u"Order update"_qs},
    };
    for (const auto &[sender, subject] : lookalikes) {
        const InboxCategory category = classify(sender, subject, unsubscribe);
        // The category's raw value is built only for the failure detail.
        check(sender + u" is not Social (its domain only contains “x.com”)"_qs, category != InboxCategory::social,
              [=] { return rawValue(category); });
    }
    check(u"Mailing list with “50% off” goes to Promotions"_qs,
          classify(u"deals@shop.fixture.example"_qs, u"50% off everything"_qs, unsubscribe) == InboxCategory::promotions);
    check(u"Receipt from a robot goes to Updates"_qs,
          classify(u"receipts@shop.fixture.example"_qs, u"Your receipt"_qs, unsubscribe) == InboxCategory::updates);
    // An empty header block and a server label of "\\Promotions" must still give Promotions, so
    // the label is expected to decide on its own.
    check(u"Gmail's own label wins"_qs,
          SmartInbox::classify(MailAddress{QString(), u"ada@fixture.example"_qs}, u"Hi", HeaderBlock::parse("\r\n"),
                               QString(), {u"\\Promotions"_qs})
              == InboxCategory::promotions);

    // Sign-in codes.
    const QString c6 = u"482913"_qs, c6b = u"730154"_qs, c6c = u"615288"_qs;
    // The codes are kept in variables so that one string serves both as input and as the expected
    // value. The spaced and hyphenated forms are expected back without their separator, for
    // example "481 923" as "481923".
    const QString c8 = u"58302917"_qs, c8b = u"90417362"_qs;
    const QString c4a = u"4821"_qs, c4b = u"7395"_qs, c4c = u"2648"_qs;
    const QString ca = u"K7QZ4R"_qs, c3s = u"481 923"_qs, c3h = u"552-107"_qs;
    const QString copyright = QString(QChar(0x00A9)) + u' ';
    // The positive rows put the code in the subject or the body, with 4 to 8 characters, letters
    // or digits, and sometimes split. The negative rows carry order, invoice, phone, receipt and
    // postal numbers, years, promo codes, link tokens and user handles with digits.
    const QList<CodeRow> rows{
        {u"Your verification code"_qs, u"Your verification code is "_qs + c6 + u". It expires in 10 minutes."_qs, c6},
        {u"G-"_qs + c6 + u" is your Google verification code"_qs, QString(), c6},
        {u"Sign in to Slack"_qs, u"Use code "_qs + c3s + u" to sign in."_qs, QString(c3s).remove(u' ')},
        {u"OTP for login"_qs, u"Your OTP is "_qs + c4a + u" for login. Do not share it."_qs, c4a},
        {u"Your code"_qs, u"Enter "_qs + ca + u" to confirm your sign-in."_qs, ca},
        {u"Order confirmed"_qs, u"Order 48291345 total $25.00. Thanks for shopping."_qs, std::nullopt},
        {u"Sign-in alert"_qs, u"We noticed a new sign-in in 2026 from Chrome on Mac."_qs, std::nullopt},
        {u"Your shipping update"_qs, u"Delivery number 48291345 arrives on Tuesday."_qs, std::nullopt},
        {u"Security alert"_qs, u"Call us at 1800 555 1234 if this wasn't you."_qs, std::nullopt},
        {u"Your invoice"_qs, u"Invoice 20261206 is attached. Login to pay."_qs, std::nullopt},
        {u"Your Amazon OTP"_qs, c6b + u" is your Amazon OTP. Do not share it with anyone."_qs, c6b},
        {c8 + u" is your security code"_qs, u"Hi, we're sending a security code to confirm this is you."_qs, c8},
        {u"Your Uber code"_qs, u"Your Uber code is "_qs + c4b + u". Never share this code."_qs, c4b},
        {u"Verify your email"_qs, u"Thanks for signing up! Your verification code: "_qs + c3h, QString(c3h).remove(u'-')},
        {u"Your Apple ID Code"_qs, u"Your Apple ID Code is: "_qs + c6 + u". Don't share it with anyone."_qs, c6},
        {u"Transaction OTP"_qs,
         u"Dear customer, "_qs + c6 + u" is your OTP for a transaction of INR 2,500.00 at Amazon. Valid for 3 mins."_qs,
         c6},
        {u"Your GitHub launch code"_qs, u"Here is your GitHub launch code: "_qs + c8b, c8b},
        {u"Welcome to Acme"_qs,
         u"Your one-time passcode is "_qs + c4c + u". "_qs + copyright + u"2026 Acme Inc, 500 Market St, San Francisco CA 94105"_qs,
         c4c},
        {u"20% off with code SAVE20"_qs, u"Use code SAVE20 at checkout. Shop now!"_qs, std::nullopt},
        {u"Thanks for your order"_qs, u"Use code THANKS10 for 10% off your next order."_qs, std::nullopt},
        {u"Black Friday"_qs, u"Enter promo code BF2026X at checkout for 30% off."_qs, std::nullopt},
        {u"New login to your account"_qs,
         u"We noticed a new login from Chrome on Mac near Kolkata, West Bengal 700001. If this was you, you can ignore this."_qs,
         std::nullopt},
        {u"Security alert"_qs,
         u"A new sign-in on Mac. You received this email to let you know about important changes. "_qs + copyright
             + u"2026 Google LLC, 1600 Amphitheatre Parkway, Mountain View, CA 94043"_qs,
         std::nullopt},
        {u"Code review moved"_qs, u"The code review moved to 3:30 PM in room 4021."_qs, std::nullopt},
        {u"Your receipt from Tarnwell"_qs, u"Receipt #2931-7482. Amount paid $5.71. Sign in to view your purchases."_qs,
         std::nullopt},
        {u"Confirmation code to log in to your Acme Account"_qs,
         u"Here’s the one-time code to log in to your Acme Account: "_qs + c6c + u" This code is valid for 10 minutes."_qs,
         c6c},
        {u"New account email verification"_qs,
         u"Verify: https://store.fixture.example/verify?stoken=a3f9c2e84710bd5e9f1&id=5733 Steam requires"_qs,
         std::nullopt},
        {u"Please verify your email address"_qs,
         u"Almost done, @kat2048! To secure your account, verify your email address."_qs, std::nullopt},
        {u"New login to Instagram"_qs, u"We noticed a new login, marlow2291. If this was you, ignore this."_qs,
         std::nullopt},
        {u"Verify Email Address"_qs,
         u"[Shop](https://url4821.mailer.fixture.example/ls/click?upn=u001) Verify your email address"_qs, std::nullopt},
    };
    for (const CodeRow &row : rows) {
        const std::optional<QString> found = CodeDetector::code(row.subject, row.text, false);
        // Removes every "G-" from a found code, so a result of "G-482913" compares equal to the
        // expected "482913".
        const std::optional<QString> normalised = found ? std::optional<QString>(QString(*found).remove(u"G-"_qs)) : found;
        const QString title = row.expected ? u"Code "_qs + *row.expected + u" found in “"_qs + row.subject + u"”"_qs
                                           : u"No code in “"_qs + row.subject + u"”"_qs;
        // Equality of two empty optionals is true, so a "no code" row passes only when nothing was
        // found. The detail prints "got nil" in that case.
        check(title, normalised == row.expected,
              [=] { return found ? u"got "_qs + *found : u"got nil"_qs; });
    }

    // Tracking pictures.
    const QString shop = u"https://shop.fixture.example/"_qs;
    // A true flag expects exactly one tracker. Those rows are 1×1 by quoted or unquoted
    // attributes, by inline CSS size, or hidden with display:none. The false rows have real sizes,
    // an auto height, or only a min-height of 1px.
    const QList<std::pair<QString, bool>> pictures{
        {u"<img src=\""_qs + shop + u"a.gif\" width=\"1\" height=\"1\">"_qs, true},
        {u"<img src="_qs + shop + u"a.gif width=1 height=1>"_qs, true},
        {u"<img src=\""_qs + shop + u"a.gif\" style=\"width:1px;height:1px\">"_qs, true},
        {u"<img src=\""_qs + shop + u"a.gif\" style=\"display:none\">"_qs, true},
        {u"<img src=\""_qs + shop + u"logo.png\" width=100 height=120>"_qs, false},
        {u"<img src=\""_qs + shop + u"hero.jpg\" width=\"10\" style=\"max-width:100%;height:auto\">"_qs, false},
        {u"<img src=\""_qs + shop + u"hero.jpg\" style=\"width:160px;min-height:1px\">"_qs, false},
    };
    for (const auto &[html, tracker] : pictures) {
        const TrackerCounter::Count count = TrackerCounter::count(html);
        const QString shown = CharacterLimit::first(html, 60).toString();
        // Passes when "exactly one tracker was counted" agrees with the row's flag.
        check((tracker ? u"Tracking pixel is caught: "_qs : u"A real picture stays: "_qs) + shown,
              (count.trackers == 1) == tracker, [=] { return printed(count); });
    }

    summaryHighlights();
    translationPieces();
    dropdowns();

    // Sign-in links.
    const std::optional<QString> link = CodeDetector::magicLink(
        u"Sign in to Notion",
        u"<a href=\"https://notes.fixture.example/unsubscribe?x=1\">Unsubscribe</a> "
        "<a href=\"https://notes.fixture.example/loginwithemail?token=q7xk2m\">Sign in</a>"_qs,
        u"Click to sign in");
    // The unsubscribe link comes first in the HTML, so finding the token checks that the sign-in
    // link is the one chosen.
    check(u"Magic link is found"_qs, link && link->contains(u"token=q7xk2m"));
    // An empty optional converts to false, so this passes only when no link is returned.
    check(u"No magic link in an ordinary newsletter"_qs,
          !CodeDetector::magicLink(u"This week", u"<a href=\"https://news.fixture.example/read\">Read</a>"_qs,
                                   u"Our weekly news"));

    // Single pictures.
    const TrackerCounter::Count pixel = TrackerCounter::count(
        u"<img src=\"https://open.mailer.fixture.example/p.gif\" width=\"1\" height=\"1\">");
    // A pixel must count as both remote and tracking.
    check(u"A 1×1 picture is a tracker"_qs, pixel.trackers == 1 && pixel.remote == 1);
    const TrackerCounter::Count logo =
        TrackerCounter::count(u"<img src=\"https://cdn.fixture.example/logo.png\" width=\"120\">");
    check(u"A normal logo is remote but not a tracker"_qs, logo.trackers == 0 && logo.remote == 1);
    const TrackerCounter::Count cover =
        TrackerCounter::count(u"<img src=\"https://cdn.fixture.example/soundtrack-cover.jpg\" width=\"300\">");
    // The name contains "track" but the width is 300, so the name alone must not make it a
    // tracker.
    check(u"A picture whose name contains “track” (soundtrack.jpg) is not a tracker"_qs, cover.trackers == 0,
          [=] { return printed(cover); });
    const TrackerCounter::Count attached = TrackerCounter::count(u"<img src=\"cid:logo\">");
    // A cid: source points inside the message, so it counts neither as remote nor as a tracker.
    check(u"Pictures attached to the mail (cid:) aren't remote"_qs, attached.trackers == 0 && attached.remote == 0);

    // Reply detection.
    const MailAddress person{u"Maren"_qs, u"maren@lindqvist.fixture.example"_qs};
    // A no-reply address with an empty display name, used to test the sender rule on its own.
    const MailAddress bank{QString(), u"no-reply@bank.fixture.example"_qs};
    // In the rows, toMe true stands for the user being a direct recipient and false for being only
    // in Cc, as the row titles describe.
    struct ReplyRow {
        QString title;
        MailAddress from;
        QString subject;
        QString text;
        InboxCategory category;
        bool toMe;
        bool expected;
    };
    // Each negative row changes one thing from the first row: the sender, the category, the lack
    // of a question, or the user's place among the recipients.
    const QList<ReplyRow> replies{
        {u"A question to you needs a reply"_qs, person, u"Deck"_qs, u"Can you send the deck by Friday?"_qs,
         InboxCategory::primary, true, true},
        {u"No-reply mail never needs a reply"_qs, bank, u"Can you confirm?"_qs, u"Can you confirm?"_qs,
         InboxCategory::primary, true, false},
        {u"Promotions never need a reply"_qs, person, u"Want 20% off?"_qs, u"Want 20% off?"_qs,
         InboxCategory::promotions, true, false},
        {u"An FYI with no question doesn't"_qs, person, u"FYI"_qs, u"Here are the notes from today."_qs,
         InboxCategory::primary, true, false},
        {u"Mail where you're only in Cc doesn't"_qs, person, u"Deck"_qs, u"Can you send it?"_qs,
         InboxCategory::primary, false, false},
    };
    for (const ReplyRow &row : replies)
        check(row.title, ReplyDetector::needsReply(row.from, row.subject, row.text, row.category, row.toMe) == row.expected);

    // Subjects.
    const QString lunch = Subject::normalized(u"Re: Fwd: RE: Lunch");
    // Several reply and forward prefixes in mixed case must all go, and the rest is compared in
    // lower case.
    check(u"Re: Fwd: RE: is stripped from the subject"_qs, lunch == u"lunch", [=] { return lunch; });
    const QString reunion = Subject::normalized(u"Reunion plans");
    // "Re" at the start of a word with no colon after it is expected to stay.
    check(u"“Reunion” keeps its Re"_qs, reunion == u"reunion plans", [=] { return reunion; });
    check(u"AW: (German) and SV: (Swedish) are stripped"_qs, Subject::normalized(u"AW: SV: Termin") == u"termin");

    // Initials.
    struct InitialsRow {
        QString title;
        QString name;
        QString expected;
    };
    // Expected: two words give their first letters, a single word gives its first two letters in
    // capitals, an address splits at its dot, and an empty name gives "@".
    const QList<InitialsRow> initials{
        {u"Initials of two-word names"_qs, u"Developer Atherton"_qs, u"DA"_qs},
        {u"Initials of one-word names"_qs, u"Personal"_qs, u"PE"_qs},
        {u"Initials of an address"_qs, u"sam.carter"_qs, u"SC"_qs},
        {u"Initials of an empty name"_qs, QString(), u"@"_qs},
    };
    for (const InitialsRow &row : initials)
        check(row.title, AccountInitials::of(row.name) == row.expected);
}
