/*
 * Checks three functions called through CodeDetector against data-driven tables. code() pulls a
 * one-time sign-in code from a message's subject and text in lenient and strict modes, namesCode()
 * says whether a phrase names such a code, and magicLink() picks a sign-in URL from HTML or plain
 * text. Each test slot has a matching _data slot that declares the columns and rows. QTest runs
 * the plain slot once per row, and QFETCH pulls that row's values by column name. Expected results
 * are optional strings, where an empty optional means nothing should be found.
 */
#include "CodeDetector.h"

#include <QTest>

using OptionalText = std::optional<QString>;
// Registers the optional type with Qt's meta-type system, which addColumn and QFETCH need in order
// to carry it through test rows.
Q_DECLARE_METATYPE(OptionalText)

namespace {

// Sample codes of the forms the sorting checks name.
const QString c6 = u"482913"_qs;
const QString c6b = u"771204"_qs;
const QString c6c = u"305518"_qs;
const QString c8 = u"60418273"_qs;
const QString c8b = u"93001754"_qs;
const QString c4a = u"4821"_qs;
const QString c4b = u"7730"_qs;
const QString c4c = u"5912"_qs;
const QString ca = u"QZ4KM7"_qs;
const QString c3s = u"381 442"_qs;
const QString c3h = u"615-209"_qs;

// Returns an empty OptionalText rather than bare std::nullopt, so the streamed value has the
// column's declared type, because QTest checks each streamed value against its column's type.
OptionalText none()
{
    return std::nullopt;
}

} // namespace

class CodeDetectorTest : public QObject
{
    Q_OBJECT

private slots:
    // The thirty rows of the sorting checks' sign-in code table, lenient mode.
    void sortingTable_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalText>("expected");
        // These footer lines are full of digits. Row 18 puts one after a real code and row 23 has
        // one alone, so digits in a footer must neither outrank a code nor count as one.
        const QString copyrightAcme = u"\u00a9 2026 Acme Inc, 500 Market St, San Francisco CA 94105"_qs;
        const QString copyrightGoogle = u"\u00a9 2026 Google LLC, 1600 Amphitheatre Parkway, Mountain View, CA 94043"_qs;
        // Rows are numbered as in the sorting checks. Where a code is expected with spaced or
        // hyphenated groups, the groups are joined into one digit string, as rows 3 and 14 show
        // (c3s gives 381442).
        QTest::newRow("1 verification code") << u"Your verification code"_qs
                                             << u"Your verification code is "_qs + c6 + u". It expires in 10 minutes."_qs
                                             << OptionalText(c6);
        // The subject carries the code and the text is empty, so detection must work from the
        // subject alone.
        QTest::newRow("2 Google G- code") << u"G-"_qs + c6 + u" is your Google verification code"_qs << QString()
                                          << OptionalText(c6);
        QTest::newRow("3 spaced code") << u"Sign in to Slack"_qs << u"Use code "_qs + c3s + u" to sign in."_qs
                                       << OptionalText(u"381442"_qs);
        QTest::newRow("4 OTP") << u"OTP for login"_qs << u"Your OTP is "_qs + c4a + u" for login. Do not share it."_qs
                               << OptionalText(c4a);
        QTest::newRow("5 letters and digits") << u"Your code"_qs << u"Enter "_qs + ca + u" to confirm your sign-in."_qs
                                              << OptionalText(ca);
        // Rows 6 to 10 hold numbers of code-like length, some beside sign-in words. Each labelled
        // kind of number (order, year, delivery, phone, invoice) must yield nothing.
        QTest::newRow("6 order number") << u"Order confirmed"_qs << u"Order 48291345 total $25.00. Thanks for shopping."_qs
                                        << none();
        QTest::newRow("7 year") << u"Sign-in alert"_qs << u"We noticed a new sign-in in 2026 from Chrome on Mac."_qs << none();
        QTest::newRow("8 delivery number") << u"Your shipping update"_qs
                                           << u"Delivery number 48291345 arrives on Tuesday."_qs << none();
        QTest::newRow("9 phone") << u"Security alert"_qs << u"Call us at 1800 555 1234 if this wasn't you."_qs << none();
        QTest::newRow("10 invoice") << u"Your invoice"_qs << u"Invoice 20261206 is attached. Login to pay."_qs << none();
        QTest::newRow("11 Amazon OTP") << u"Your Amazon OTP"_qs
                                       << c6b + u" is your Amazon OTP. Do not share it with anyone."_qs << OptionalText(c6b);
        // The code sits in the subject while the body only talks about a code.
        QTest::newRow("12 code in subject") << c8 + u" is your security code"_qs
                                            << u"Hi, we're sending a security code to confirm this is you."_qs
                                            << OptionalText(c8);
        QTest::newRow("13 Uber") << u"Your Uber code"_qs << u"Your Uber code is "_qs + c4b + u". Never share this code."_qs
                                 << OptionalText(c4b);
        QTest::newRow("14 hyphenated") << u"Verify your email"_qs
                                       << u"Thanks for signing up! Your verification code: "_qs + c3h
                                       << OptionalText(u"615209"_qs);
        QTest::newRow("15 Apple ID") << u"Your Apple ID Code"_qs
                                     << u"Your Apple ID Code is: "_qs + c6 + u". Don't share it with anyone."_qs
                                     << OptionalText(c6);
        QTest::newRow("16 transaction OTP")
            << u"Transaction OTP"_qs
            << u"Dear customer, "_qs + c6 + u" is your OTP for a transaction of INR 2,500.00 at Amazon. Valid for 3 mins."_qs
            << OptionalText(c6);
        QTest::newRow("17 GitHub launch code") << u"Your GitHub launch code"_qs
                                               << u"Here is your GitHub launch code: "_qs + c8b << OptionalText(c8b);
        QTest::newRow("18 footer after code") << u"Welcome to Acme"_qs
                                              << u"Your one-time passcode is "_qs + c4c + u". "_qs + copyrightAcme
                                              << OptionalText(c4c);
        // Promo and discount codes, in the subject or the text, must not count as sign-in codes
        // even when they follow the word code.
        QTest::newRow("19 promo subject") << u"20% off with code SAVE20"_qs << u"Use code SAVE20 at checkout. Shop now!"_qs
                                          << none();
        QTest::newRow("20 next order") << u"Thanks for your order"_qs
                                       << u"Use code THANKS10 for 10% off your next order."_qs << none();
        QTest::newRow("21 promo code") << u"Black Friday"_qs << u"Enter promo code BF2026X at checkout for 30% off."_qs
                                       << none();
        QTest::newRow("22 postal code")
            << u"New login to your account"_qs
            << u"We noticed a new login from Chrome on Mac near Kolkata, West Bengal 700001. If this was you, you can ignore this."_qs
            << none();
        QTest::newRow("23 Google footer")
            << u"Security alert"_qs
            << u"A new sign-in on Mac. You received this email to let you know about important changes. "_qs + copyrightGoogle
            << none();
        // Here the word code starts a meeting phrase, so the room number after it must not be
        // taken.
        QTest::newRow("24 code review room") << u"Code review moved"_qs
                                             << u"The code review moved to 3:30 PM in room 4021."_qs << none();
        QTest::newRow("25 receipt number") << u"Your receipt from Tarnwell"_qs
                                           << u"Receipt #2931-7482. Amount paid $5.71. Sign in to view your purchases."_qs
                                           << none();
        QTest::newRow("26 code to log in")
            << u"Confirmation code to log in to your Acme Account"_qs
            << u"Here\u2019s the one-time code to log in to your Acme Account: "_qs + c6c + u" This code is valid for 10 minutes."_qs
            << OptionalText(c6c);
        // Digits inside a URL, a handle or a user name must not be picked up, even though the
        // subject asks for verification.
        QTest::newRow("27 digits in a link")
            << u"New account email verification"_qs
            << u"Verify: https://store.example.com/verify?stoken=a3f9c2e1b7d40286fe1&id=5733 Steam requires"_qs << none();
        QTest::newRow("28 handle") << u"Please verify your email address"_qs
                                   << u"Almost done, @kim4821! To secure your account, verify your email address."_qs
                                   << none();
        QTest::newRow("29 user name") << u"New login to Instagram"_qs
                                      << u"We noticed a new login, oliver2048. If this was you, ignore this."_qs << none();
        QTest::newRow("30 click-tracking link")
            << u"Verify Email Address"_qs
            << u"[Shop](https://url4821.mail.example.com/ls/click?upn=u001) Verify your email address"_qs << none();
    }
    void sortingTable()
    {
        QFETCH(QString, subject);
        QFETCH(QString, text);
        QFETCH(OptionalText, expected);
        // False selects lenient mode, the same mode the lenient table uses.
        OptionalText found = CodeDetector::code(subject, text, false);
        // The table's expectations carry no prefix, so any G- left in a found code is cut before
        // comparing.
        if (found)
            found->remove(u"G-"_qs);
        QCOMPARE(found, expected);
    }

    void lenient_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalText>("expected");
        // Lenient mode accepts a plain code keyword, while the strict table expects nothing for
        // the same subject.
        QTest::newRow("code in subject only") << u"Your code is 482913"_qs << QString() << OptionalText(u"482913"_qs);
        QTest::newRow("G- prefix dropped") << QString() << u"G-583920 is your verification code"_qs
                                           << OptionalText(u"583920"_qs);
        QTest::newRow("no keyword at all") << u"Order 123456 has shipped"_qs << QString() << none();
        // The bounds work out like this: 2025 is rejected as a year, while 1989 and 2101 come back
        // as codes. So the year filter covers a range lying between those two.
        QTest::newRow("only a year") << u"Your code"_qs << u"Valid until 2025 ends."_qs << none();
        QTest::newRow("1989 is no year") << u"Your code"_qs << u"It is 1989."_qs << OptionalText(u"1989"_qs);
        QTest::newRow("2101 is no year") << u"Your code"_qs << u"It is 2101."_qs << OptionalText(u"2101"_qs);
        QTest::newRow("coupon") << QString() << u"Use code SAVE20 for 20% off"_qs << none();
        QTest::newRow("room number") << QString() << u"Room 1234, your code follows"_qs << none();
        // A # before the digits, with or without a space, marks them as a reference number rather
        // than a code.
        QTest::newRow("hash right before") << u"Your code"_qs << u"#123456"_qs << none();
        QTest::newRow("hash and space") << u"Your code"_qs << u"# 123456"_qs << none();
        QTest::newRow("hash before letters") << u"Your code"_qs << u"#AB12CD"_qs << none();
        // Digits inside a URL's query don't count, even under a parameter named code.
        QTest::newRow("query parameter") << u"Your code"_qs << u"https://x.example/a?code=123456"_qs << none();
        // A keyword such as order does not cancel a code once the word code itself names it.
        QTest::newRow("order and code together") << QString() << u"Your order code is 482913"_qs
                                                 << OptionalText(u"482913"_qs);
        QTest::newRow("phone with +1") << QString() << u"Call +1 555 123 4567 for your code"_qs << none();
        // Hyphens are kept in a mixed letter-and-digit code but dropped between digit groups, so
        // 123-456 gives 123456.
        QTest::newRow("letters keep hyphen") << QString() << u"Your code is ABC-123"_qs << OptionalText(u"ABC-123"_qs);
        QTest::newRow("digits lose hyphen") << QString() << u"Your code is 123-456"_qs << OptionalText(u"123456"_qs);
        QTest::newRow("order no") << u"Your code"_qs << u"Order no: 123456"_qs << none();
        QTest::newRow("ticket") << u"Your code"_qs << u"Ticket #: 482913"_qs << none();
        // No-break spaces split groups just like ordinary spaces and are removed from the result.
        QTest::newRow("no-break space") << QString() << u"Your code:\u00a0482\u00a0913"_qs << OptionalText(u"482913"_qs);
        QTest::newRow("localized keyword") << u"Ihr Bestätigungscode"_qs << u"Er lautet 482913."_qs
                                           << OptionalText(u"482913"_qs);
        // Keywords must stand as whole words, so the code inside Encoded doesn't count.
        QTest::newRow("keyword inside a word") << u"Encoded"_qs << u"482913"_qs << none();
        // A subject naming only a promo code supplies no keyword, so the bare number in the text
        // is left alone.
        QTest::newRow("only promo code names a code") << u"Your promo code"_qs << u"Sign in with 482913"_qs << none();
        // A code placed after 1500 characters of filler must not be found.
        QTest::newRow("beyond 1500 characters") << u"Your code"_qs << QString(1500, u'x') + u" 482913"_qs << none();
        QTest::newRow("empty") << QString() << QString() << none();
    }
    void lenient()
    {
        QFETCH(QString, subject);
        QFETCH(QString, text);
        QFETCH(OptionalText, expected);
        // Compares the raw result, so the G- prefix row expects code() itself to have dropped the
        // prefix.
        QCOMPARE(CodeDetector::code(subject, text, false), expected);
    }

    void strict_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalText>("expected");
        // Strict mode needs more than the bare word code: this subject passes in lenient mode but
        // gives nothing here.
        QTest::newRow("code without verification") << u"Your code is 482913"_qs << QString() << none();
        QTest::newRow("verification code") << u"Your verification code is 482913"_qs << QString()
                                           << OptionalText(u"482913"_qs);
        // A localized name counts as the verification phrase in strict mode.
        QTest::newRow("localized name") << u"Ihr Bestätigungscode"_qs << u"482913"_qs << OptionalText(u"482913"_qs);
        // Only the body carries the phrase: the candidate must lie within 60 units after it.
        QTest::newRow("body phrase near") << u"Hello"_qs << u"Your verification code is 482913."_qs
                                          << OptionalText(u"482913"_qs);
        QTest::newRow("body phrase far") << u"Hello"_qs
                                         << u"Your verification code follows. "_qs + QString(200, u'x') + u" 482913"_qs
                                         << none();
        // The subject carries it: every candidate that passes the filters is accepted.
        QTest::newRow("subject phrase, far code") << u"Your verification code"_qs << QString(300, u'x') + u" 482913"_qs
                                                  << OptionalText(u"482913"_qs);
        // Other phrasings, such as do not share and code to sign in, also satisfy strict mode.
        QTest::newRow("do not share") << u"Hello"_qs << u"Do not share this code: 482913"_qs << OptionalText(u"482913"_qs);
        QTest::newRow("code to sign in") << u"Hello"_qs << u"Use code 482913 to sign in"_qs << OptionalText(u"482913"_qs);
    }
    void strict()
    {
        QFETCH(QString, subject);
        QFETCH(QString, text);
        QFETCH(OptionalText, expected);
        // True selects strict mode.
        QCOMPARE(CodeDetector::code(subject, text, true), expected);
    }

    void namesCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("names");
        // Matching ignores case, as the upper-case CODE and PIN rows show.
        QTest::newRow("code") << u"Your CODE"_qs << true;
        QTest::newRow("pin") << u"your PIN:"_qs << true;
        // Phrases naming other kinds of code, and words that merely contain code, don't count.
        QTest::newRow("promo code") << u"promo code"_qs << false;
        QTest::newRow("zip code") << u"ZIP code 94105"_qs << false;
        QTest::newRow("code inside word") << u"barcode"_qs << false;
        QTest::newRow("localized") << u"验证码"_qs << true;
        // A sign-in word alone is not enough to name a code.
        QTest::newRow("login is not strong") << u"login"_qs << false;
    }
    void namesCode()
    {
        QFETCH(QString, text);
        QFETCH(bool, names);
        QCOMPARE(CodeDetector::namesCode(text), names);
    }

    void magicLink_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<OptionalText>("html");
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalText>("expected");
        // The unsubscribe link comes first in the HTML, yet the sign-in link is chosen, so
        // unsubscribe links are passed over.
        QTest::newRow("Notion sign-in (sorting check)")
            << u"Sign in to Notion"_qs
            << OptionalText(u"<a href=\"https://www.notion.so/unsubscribe?x=1\">Unsubscribe</a> "
                            "<a href=\"https://www.notion.so/loginwithemail?token=abc123\">Sign in</a>"_qs)
            << u"Click to sign in"_qs << OptionalText(u"https://www.notion.so/loginwithemail?token=abc123"_qs);
        QTest::newRow("ordinary newsletter (sorting check)")
            << u"This week"_qs << OptionalText(u"<a href=\"https://news.example.com/read\">Read</a>"_qs)
            << u"Our weekly news"_qs << none();
        // Sign-in words inside the URL alone don't qualify; the subject or the text has to carry
        // them.
        QTest::newRow("no sign-in words although the URL says login")
            << u"Hello"_qs << OptionalText(u"<a href=\"https://x.example/login?t=1\">go</a>"_qs) << u"Hi"_qs << none();
        // Besides skipping the unsubscribe link and the image source, this row expects &amp; to be
        // decoded in the result and the first qualifying link to be taken over a later one.
        QTest::newRow("skips unsubscribe and picture, decodes &amp;")
            << u"Your magic link"_qs
            << OptionalText(u"<a href=\"https://x.example/unsubscribe\">u</a><img src=\"https://x.example/verify.png\">"
                            "<a href=\"https://x.example/auth?a=1&amp;b=2\">go</a>"
                            "<a href=\"https://x.example/login\">later</a>"_qs)
            << QString() << OptionalText(u"https://x.example/auth?a=1&b=2"_qs);
        // With no HTML the text is searched, and the URL scheme is only matched in lower case.
        QTest::newRow("upper-case scheme is not found")
            << u"Sign in"_qs << OptionalText() << u"HTTPS://X.EXAMPLE/LOGIN"_qs << none();
        QTest::newRow("text when no HTML") << u"Log in"_qs << OptionalText() << u"Go to https://x.example/Session/AbC now"_qs
                                           << OptionalText(u"https://x.example/Session/AbC"_qs);
        // A sign-in phrase that appears after 800 characters of filler no longer qualifies the
        // link.
        QTest::newRow("phrase after 800 characters")
            << u"Hello"_qs << OptionalText() << QString(800, u'x') + u" sign in https://x.example/login"_qs << none();
        // A link whose path points to help is skipped in favour of the next one.
        QTest::newRow("help link skipped") << u"Sign in"_qs << OptionalText()
                                           << u"https://x.example/help/login https://x.example/confirm"_qs
                                           << OptionalText(u"https://x.example/confirm"_qs);
    }
    void magicLink()
    {
        QFETCH(QString, subject);
        QFETCH(OptionalText, html);
        QFETCH(QString, text);
        QFETCH(OptionalText, expected);
        // An empty html optional leaves the text as the only source, as the rows without HTML
        // show.
        QCOMPARE(CodeDetector::magicLink(subject, html, text), expected);
    }
};

// Runs the slots without creating any application object, which these string checks don't need.
QTEST_APPLESS_MAIN(CodeDetectorTest)
#include "tst_CodeDetector.moc"
