#include "DeepTest.h"

#include "AccountNames.h"
#include "CodeDetector.h"
#include "HeaderBlock.h"
#include "SmartInbox.h"

#include <QMap>

namespace {

InboxCategory classify(const QString &from, const QString &subject, const QMap<QString, QString> &headers)
{
    QByteArray raw;
    QList<QByteArray> lines;
    for (auto entry = headers.cbegin(); entry != headers.cend(); ++entry)
        lines.append((entry.key() + u": "_qs + entry.value()).toUtf8());
    raw = lines.join("\r\n") + "\r\n\r\n";
    return SmartInbox::classify(MailAddress{QString(), from.trimmed()}, subject, HeaderBlock::parse(raw), QString(), {});
}

struct CodeRow {
    QString subject;
    QString text;
    std::optional<QString> expected;
};

} // namespace

// The heuristics that sort incoming mail and pick codes and links out of it, and the initials drawn
// for an account or sender without a picture. The sections on trackers, replies, subjects,
// summaries and translation join as those land.
void DeepTest::sorting()
{
    header(u"\nTabs, codes, links, trackers, replies"_qs);

    // Smart inbox tabs.
    const QMap<QString, QString> unsubscribe{{u"List-Unsubscribe"_qs, u"<https://lists.fixture.example/u>"_qs}};
    check(u"A person writing from Gmail goes to Primary"_qs,
          classify(u"ada.north@gmail.com"_qs, u"Lunch on Friday?"_qs, {}) == InboxCategory::primary);
    check(u"LinkedIn goes to Social"_qs, classify(u"messages-noreply@linkedin.com"_qs, u"You have a new connection"_qs,
                                                  unsubscribe) == InboxCategory::social);
    check(u"x.com goes to Social"_qs,
          classify(u"notify@x.com"_qs, u"New follower"_qs, unsubscribe) == InboxCategory::social);
    const QList<std::pair<QString, QString>> lookalikes{
        {u"tracking@fedex.com"_qs, u"Your shipment is on its way"_qs},
        {u"info@netflix.com"_qs, u"Your bill"_qs},
        {u"no-reply@dropbox.com"_qs, u"Your files are ready"_qs},
        {u"orders@box.com"_qs, u"Order update"_qs},
    };
    for (const auto &[sender, subject] : lookalikes) {
        const InboxCategory category = classify(sender, subject, unsubscribe);
        check(sender + u" is not Social (its domain only contains “x.com”)"_qs, category != InboxCategory::social,
              [=] { return rawValue(category); });
    }
    check(u"Mailing list with “50% off” goes to Promotions"_qs,
          classify(u"deals@shop.fixture.example"_qs, u"50% off everything"_qs, unsubscribe) == InboxCategory::promotions);
    check(u"Receipt from a robot goes to Updates"_qs,
          classify(u"receipts@shop.fixture.example"_qs, u"Your receipt"_qs, unsubscribe) == InboxCategory::updates);
    check(u"Gmail's own label wins"_qs,
          SmartInbox::classify(MailAddress{QString(), u"ada@fixture.example"_qs}, u"Hi", HeaderBlock::parse("\r\n"),
                               QString(), {u"\\Promotions"_qs})
              == InboxCategory::promotions);

    // Sign-in codes.
    const QString c6 = u"482913"_qs, c6b = u"730154"_qs, c6c = u"615288"_qs;
    const QString c8 = u"58302917"_qs, c8b = u"90417362"_qs;
    const QString c4a = u"4821"_qs, c4b = u"7395"_qs, c4c = u"2648"_qs;
    const QString ca = u"K7QZ4R"_qs, c3s = u"481 923"_qs, c3h = u"552-107"_qs;
    const QString copyright = QString(QChar(0x00A9)) + u' ';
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
        const std::optional<QString> normalised = found ? std::optional<QString>(QString(*found).remove(u"G-"_qs)) : found;
        const QString title = row.expected ? u"Code "_qs + *row.expected + u" found in “"_qs + row.subject + u"”"_qs
                                           : u"No code in “"_qs + row.subject + u"”"_qs;
        check(title, normalised == row.expected,
              [=] { return found ? u"got "_qs + *found : u"got nil"_qs; });
    }

    dropdowns();

    // Sign-in links.
    const std::optional<QString> link = CodeDetector::magicLink(
        u"Sign in to Notion",
        u"<a href=\"https://notes.fixture.example/unsubscribe?x=1\">Unsubscribe</a> "
        "<a href=\"https://notes.fixture.example/loginwithemail?token=q7xk2m\">Sign in</a>"_qs,
        u"Click to sign in");
    check(u"Magic link is found"_qs, link && link->contains(u"token=q7xk2m"));
    check(u"No magic link in an ordinary newsletter"_qs,
          !CodeDetector::magicLink(u"This week", u"<a href=\"https://news.fixture.example/read\">Read</a>"_qs,
                                   u"Our weekly news"));

    // Initials.
    struct InitialsRow {
        QString title;
        QString name;
        QString expected;
    };
    const QList<InitialsRow> initials{
        {u"Initials of two-word names"_qs, u"Developer Atherton"_qs, u"DA"_qs},
        {u"Initials of one-word names"_qs, u"Personal"_qs, u"PE"_qs},
        {u"Initials of an address"_qs, u"sam.carter"_qs, u"SC"_qs},
        {u"Initials of an empty name"_qs, QString(), u"@"_qs},
    };
    for (const InitialsRow &row : initials)
        check(row.title, AccountInitials::of(row.name) == row.expected);
}
