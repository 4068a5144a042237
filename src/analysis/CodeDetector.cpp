/*
 * Finds a one-time sign-in code or a magic sign-in link in a mail. code first requires keyword or
 * verification context in the subject plus the start of the body. It then tries five candidate
 * shapes in priority order and returns the first match that survives a chain of rejections (years,
 * order and promo words, links, reference numbers) and has a code named nearby; namesCode is that
 * naming check. magicLink needs a sign-in phrase, then returns the first URL of the HTML or text
 * whose lowercased form holds a sign-in word.
 */
#include "CodeDetector.h"

#include "CharacterLimit.h"
#include "Regex.h"
#include "UnicodeText.h"

#include <QSet>
#include <array>
#include <QStringList>

namespace {

// Context read around a code: the start of a body holds the code in every sample seen; the rest is footer.
constexpr qsizetype codeContextCharacters = 1500;
// Only this much of the body is searched for a sign-in phrase before links are looked at.
constexpr qsizetype linkContextCharacters = 800;
// The window around a match where rejecting and naming words are looked for: 60 characters before
// its start and 120 after its end.
constexpr qsizetype windowBefore = 60;
constexpr qsizetype windowAfter = 120;

const QStringList &keywords()
{
    // All lowercase; the ASCII entries become one bounded regex and the rest are searched as plain
    // substrings.
    static const QStringList list{
        u"code"_qs, u"verification"_qs, u"verify"_qs, u"one-time"_qs, u"one time"_qs, u"otp"_qs, u"passcode"_qs,
        u"pin"_qs, u"security code"_qs, u"sign in"_qs, u"sign-in"_qs, u"login"_qs, u"log in"_qs, u"2fa"_qs,
        u"two-factor"_qs, u"authentication"_qs, u"confirm"_qs, u"bestätigungscode"_qs, u"code de vérification"_qs,
        u"código"_qs, u"codice"_qs, u"verificatie"_qs, u"kod"_qs, u"kód"_qs, u"код"_qs, u"doğrulama"_qs,
        u"anmeldecode"_qs, u"sicherheitscode"_qs, u"確認コード"_qs, u"認証コード"_qs, u"인증"_qs, u"验证码"_qs,
        u"驗證碼"_qs, u"校验码"_qs};
    return list;
}

bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

QString escaped(const QString &literal)
{
    QString result;
    for (QChar c : literal) {
        // Escapes every ASCII non-alphanumeric character, spaces and hyphens included, so
        // "one-time" matches only itself.
        if (c.unicode() < 0x80 && !c.isLetterOrNumber())
            result += u'\\';
        result += c;
    }
    return result;
}

// A keyword matches only where no letter or digit touches it on either side.
Regex boundedAlternation(const QStringList &words)
{
    QStringList parts;
    for (const QString &word : words)
        parts << escaped(word);
    // "pin" matches "PIN: 4821" but not "spinning" or "pin2", since no letter or digit may touch
    // it.
    return Regex(u"(?<![\\p{L}\\d])("_qs + parts.join(u'|') + u")(?![\\p{L}\\d])"_qs, Regex::CaseInsensitive);
}

const Regex &keywordRegex()
{
    // Only ASCII keywords go into the bounded pattern; a keyword in a script written without
    // spaces is usually touched by other letters, which the lookarounds would reject.
    static const Regex regex = [] {
        QStringList ascii;
        for (const QString &word : keywords()) {
            if (isAscii(word))
                ascii << word;
        }
        return boundedAlternation(ascii);
    }();
    return regex;
}

const QStringList &otherKeywords()
{
    static const QStringList list = [] {
        QStringList other;
        for (const QString &word : keywords()) {
            if (!isAscii(word))
                other << word;
        }
        return other;
    }();
    return list;
}

const Regex &strongRegex()
{
    // Narrower than keywords(): "login", "confirm" or "verify" alone do not name a code.
    static const Regex regex = boundedAlternation({u"code"_qs, u"verification"_qs, u"one-time"_qs, u"one time"_qs,
                                                   u"otp"_qs, u"passcode"_qs, u"pin"_qs, u"security code"_qs,
                                                   u"2fa"_qs});
    return regex;
}

const Regex &verificationRegex()
{
    // Matches phrases such as "verification code", "code" followed within 48 characters of the
    // same sentence by "to sign in", or "do not share … code".
    static const Regex regex(
        uR"(\b(?:otp|passcode|(?:one[- ]time|verification|security|authentication|apple id|github launch|sign[- ]?in|log[- ]?in|2fa|mfa) (?:code|password|pin)|(?:code|pin)\b[^.!?\n]{0,48}\bto (?:sign[- ]?in|log[- ]?in|verify|authenticate)|(?:do not|don't|never) share\b[^.!?\n]{0,18}\bcode)\b)"_qs,
        Regex::CaseInsensitive);
    return regex;
}

const QStringList &localizedVerificationNames()
{
    static const QStringList list{
        u"bestätigungscode"_qs, u"code de vérification"_qs, u"código de verificación"_qs, u"codice di verifica"_qs,
        u"código de verificação"_qs, u"verificatiecode"_qs, u"kod weryfikacyjny"_qs, u"ověřovací kód"_qs,
        u"код подтверждения"_qs, u"код підтвердження"_qs, u"doğrulama kodu"_qs, u"anmeldecode"_qs,
        u"sicherheitscode"_qs, u"確認コード"_qs, u"認証コード"_qs, u"인증 코드"_qs, u"인증코드"_qs, u"验证码"_qs,
        u"驗證碼"_qs, u"校验码"_qs};
    return list;
}

const QStringList &notCodePhrases()
{
    // Replaced by a space before namesCode looks for "code", so "promo code" or "zip code" never
    // names a code.
    static const QStringList list{
        u"code review"_qs, u"source code"_qs, u"promo code"_qs, u"promotional code"_qs, u"discount code"_qs,
        u"coupon code"_qs, u"gift code"_qs, u"voucher code"_qs, u"referral code"_qs, u"zip code"_qs,
        u"postal code"_qs, u"post code"_qs, u"qr code"_qs, u"country code"_qs, u"area code"_qs, u"dress code"_qs,
        u"error code"_qs, u"status code"_qs, u"code of conduct"_qs, u"bar code"_qs, u"pin code"_qs, u"pincode"_qs};
    return list;
}

const QStringList &promoWords()
{
    static const QStringList list{u"% off"_qs,    u"off your"_qs, u"checkout"_qs,  u"promo"_qs,
                                  u"coupon"_qs,   u"discount"_qs, u"voucher"_qs,   u"redeem"_qs,
                                  u"shop now"_qs, u"free shipping"_qs, u"sale"_qs};
    return list;
}

const QSet<QString> &referenceWords()
{
    // Whole words only: followsReferenceWord compares the last run of letters before a number with
    // this set.
    static const QSet<QString> set{u"room"_qs,    u"suite"_qs,  u"apt"_qs,     u"unit"_qs,      u"floor"_qs,
                                   u"ext"_qs,     u"no"_qs,     u"receipt"_qs, u"order"_qs,     u"invoice"_qs,
                                   u"ref"_qs,     u"reference"_qs, u"id"_qs,   u"ticket"_qs,    u"case"_qs,
                                   u"booking"_qs};
    return set;
}

// Tried in this order, so the order is the priority of the forms.
const std::array<Regex, 5> &codePatterns()
{
    // In order: "G-" then 5 to 8 digits; two groups of three digits split by a space or hyphen; a
    // bare run of 4 to 8 digits not next to currency signs, '#', slashes, letters or decimals; two
    // groups of 3 to 4 capitals or digits joined by a hyphen; 6 to 8 capitals and digits holding
    // at least one of each.
    static const std::array<Regex, 5> patterns{
        Regex(uR"((?<![A-Za-z0-9])G-(\d{5,8})(?!\d))"_qs),
        Regex(uR"((?<![\d\p{L}$€£#\-/.,:])(\d{3}[ \-]\d{3})(?![\d%:/\p{L}]|[.,]\d))"_qs),
        Regex(uR"((?<![\d\p{L}$€£#\-/.,:])(\d{4,8})(?![\d%:/\p{L}]|[.,]\d))"_qs),
        Regex(uR"((?<![A-Za-z0-9])([A-Z0-9]{3,4}-[A-Z0-9]{3,4})(?![A-Za-z0-9]))"_qs),
        Regex(uR"((?<![A-Za-z0-9])((?=[A-Z0-9]*\d)(?=[A-Z0-9]*[A-Z])[A-Z0-9]{6,8})(?![A-Za-z0-9]))"_qs)};
    return patterns;
}

// `lowered` must already be lowercased, since the needle lists are lowercase.
bool containsAny(QStringView lowered, const QStringList &needles)
{
    for (const QString &needle : needles) {
        if (UnicodeText::containsLowered(lowered, needle))
            return true;
    }
    return false;
}

bool isWordBreak(QChar c)
{
    return UnicodeText::isSpaceOrLineBreak(c.unicode());
}

// The run of characters around [start, end) up to the nearest white space or line break on each side.
QStringView word(QStringView text, qsizetype start, qsizetype end)
{
    // Lets the link check see the whole run: in "?code=482913" the run includes "=", so the digits
    // count as part of a link.
    while (start > 0 && !isWordBreak(text[start - 1]))
        --start;
    while (end < text.size() && !isWordBreak(text[end]))
        ++end;
    return text.sliced(start, end - start);
}

bool isYear(QStringView candidate)
{
    // Grouped forms with a space or hyphen are never years.
    if (candidate.contains(u' ') || candidate.contains(u'-'))
        return false;
    int digits = 0;
    int value = 0;
    for (QChar c : candidate) {
        if (!c.isNumber())
            continue;
        ++digits;
        value = value * 10 + qMax(0, c.digitValue());
    }
    // Letters are skipped, so "2024" and also "AB2024" count as years, while "1989" and "2101" do
    // not.
    return digits == 4 && value >= 1990 && value <= 2100;
}

// "Order no: 123456", "Room 1234", "Ticket #: 482913": a reference word right before the number.
bool followsReferenceWord(QStringView before)
{
    const QString lowered = UnicodeText::lowercased(before);
    auto trimmable = [](QChar c) { return c == u' ' || c == u':' || c == u'#' || c == u'.' || c == QChar(0xA0); };
    qsizetype begin = 0;
    qsizetype end = lowered.size();
    // "Ticket #: " trims to end in "ticket", whose last letter run is a reference word.
    while (begin < end && trimmable(lowered[begin]))
        ++begin;
    while (end > begin && trimmable(lowered[end - 1]))
        --end;
    // The last run of letters, when it reaches the end of the trimmed text.
    qsizetype runStart = end;
    while (runStart > begin) {
        const QChar c = lowered[runStart - 1];
        // A letter outside the BMP is a surrogate pair and is stepped over as one character.
        if (c.isLowSurrogate() && runStart - 2 >= begin && lowered[runStart - 2].isHighSurrogate()) {
            if (!QChar::isLetter(QChar::surrogateToUcs4(lowered[runStart - 2], c)))
                break;
            runStart -= 2;
            continue;
        }
        if (!c.isLetter())
            break;
        --runStart;
    }
    // A text ending in a digit or a bracket has no letter run right before the number, so it is no
    // reference.
    if (runStart == end)
        return false;
    return referenceWords().contains(lowered.sliced(runStart, end - runStart));
}

bool hasVerificationContext(QStringView text)
{
    return verificationRegex().contains(text) || containsAny(UnicodeText::lowercased(text), localizedVerificationNames());
}

} // namespace

namespace CodeDetector {

bool namesCode(QStringView text)
{
    // Lowercased first because replace is case-sensitive and the phrase list is lowercase.
    QString lowered = UnicodeText::lowercased(text);
    for (const QString &phrase : notCodePhrases())
        lowered.replace(phrase, u" "_qs);
    return strongRegex().contains(lowered) || containsAny(lowered, otherKeywords());
}

std::optional<QString> code(QStringView subject, QStringView text, bool requiresVerificationContext)
{
    // The subject and the body's first 1500 characters, joined by a newline that none of the
    // candidate patterns can cross.
    QString haystack = subject.toString() + u'\n' + CharacterLimit::first(text, codeContextCharacters).toString();
    // Non-breaking spaces become plain spaces, so a code written with one still matches the spaced
    // three-and-three form.
    haystack.replace(QChar(0xA0), u' ');

    bool subjectFlag = false;
    // With requiresVerificationContext a verification phrase must appear somewhere, and one in the
    // subject vouches for every candidate; otherwise any keyword lets the search go on, and each
    // candidate must still be named nearby.
    if (requiresVerificationContext) {
        if (!hasVerificationContext(haystack))
            return std::nullopt;
        subjectFlag = hasVerificationContext(subject);
    } else if (!keywordRegex().contains(haystack)
               && !containsAny(UnicodeText::lowercased(haystack), otherKeywords())) {
        return std::nullopt;
    }

    // Nearby words that mark a number as something else: invoices, phone numbers, parcels and
    // deliveries.
    static const QStringList rejectingWords{u"invoice"_qs, u"receipt"_qs,  u"tel"_qs,      u"phone"_qs, u"+1"_qs,
                                            u"tracking"_qs, u"delivery"_qs, u"shipment"_qs, u"parcel"_qs};
    // Characters that put a candidate inside a URL, query string, address or identifier.
    static const QStringList urlMarks{u"://"_qs, u"="_qs, u"/"_qs, u"@"_qs, u"_"_qs, u"&"_qs};

    for (const Regex &pattern : codePatterns()) {
        for (const Regex::Match &match : pattern.matchAll(haystack)) {
            const QString candidate = match.captured(1);
            if (isYear(candidate))
                continue;
            // A match at 200 of length 6 gets the window [140, 326), clipped to the end of the
            // haystack.
            const qsizetype windowStart = qMax<qsizetype>(0, match.start() - windowBefore);
            const qsizetype windowLength = qMin(match.length() + windowAfter, haystack.size() - windowStart);
            const QString window = UnicodeText::lowercased(QStringView(haystack).sliced(windowStart, windowLength));
            // An order number is rejected unless "code" also appears in the window.
            if (window.contains(u"order"_qs) && !window.contains(u"code"_qs))
                continue;
            if (containsAny(window, rejectingWords) || containsAny(window, promoWords()))
                continue;
            const QStringView around = word(haystack, match.start(1), match.end(1));
            bool inLink = false;
            for (const QString &mark : urlMarks)
                inLink = inLink || around.contains(mark);
            if (inLink)
                continue;
            const QStringView before = QStringView(haystack).first(match.start(1));
            // A '#' right before the number, with or without one space, marks an issue or order
            // number.
            if (before.endsWith(u'#') || before.endsWith(u"# "_qs))
                continue;
            if (followsReferenceWord(before))
                continue;
            // With verification context, the subject's phrase or one inside the window accepts the
            // candidate; otherwise the window or the subject must name a code.
            const bool accepted = requiresVerificationContext
                ? (subjectFlag || verificationRegex().contains(window) || containsAny(window, localizedVerificationNames()))
                : (namesCode(window) || namesCode(subject));
            if (!accepted)
                continue;
            // Spaces always go, hyphens only from all-digit forms: "482 913" becomes "482913"
            // while "AB3-9XZ" keeps its hyphen.
            QString cleaned = candidate;
            cleaned.remove(u' ');
            bool hasLetter = false;
            for (QChar c : cleaned)
                hasLetter = hasLetter || c.isLetter();
            if (!hasLetter)
                cleaned.remove(u'-');
            // The first accepted candidate in pattern order wins, even when a later pattern
            // matches earlier in the text.
            return cleaned;
        }
    }
    return std::nullopt;
}

std::optional<QString> magicLink(QStringView subject, const std::optional<QString> &html, QStringView text)
{
    static const QStringList signInPhrases{
        u"sign in"_qs,           u"sign-in"_qs,          u"log in"_qs,          u"login"_qs,
        u"magic link"_qs,        u"verify your email"_qs, u"confirm your email"_qs, u"confirm your address"_qs,
        u"verify your address"_qs, u"anmelden"_qs,       u"connexion"_qs,       u"iniciar sesión"_qs,
        u"accedi"_qs};
    static const QStringList linkWords{u"login"_qs,  u"signin"_qs, u"sign-in"_qs, u"sign_in"_qs,
                                       u"magic"_qs,  u"verify"_qs, u"confirm"_qs, u"auth"_qs,
                                       u"token"_qs,  u"session"_qs, u"activate"_qs};
    static const Regex urlPattern(uR"(https?://[^\s"'<>)]+)"_qs);

    const QString check = UnicodeText::lowercased(
        subject.toString() + u' ' + CharacterLimit::first(text, linkContextCharacters).toString());
    // Without a sign-in phrase in the subject or the body's first 800 characters, no link is
    // looked for at all.
    if (!containsAny(check, signInPhrases))
        return std::nullopt;

    // When HTML is given only it is searched; the plain text is searched only when there is no
    // HTML.
    const QStringView source = html ? QStringView(*html) : text;
    for (const Regex::Match &match : urlPattern.matchAll(source)) {
        QString url = match.captured();
        // HTML writes '&' in query strings as "&amp;"; undoing it gives the URL as it would be
        // opened.
        url.replace(u"&amp;"_qs, u"&"_qs);
        const QString lowered = UnicodeText::lowercased(url);
        // Unsubscribe, privacy, help and image links are skipped even when they hold a sign-in
        // word.
        if (lowered.contains(u"unsubscribe"_qs) || lowered.contains(u"privacy"_qs) || lowered.contains(u"help"_qs)
            || lowered.endsWith(u".png"_qs) || lowered.endsWith(u".gif"_qs) || lowered.endsWith(u".jpg"_qs))
            continue;
        // The first remaining link that holds a sign-in word wins, for example one with "verify"
        // or "token" in its query.
        if (containsAny(lowered, linkWords))
            return url;
    }
    return std::nullopt;
}

} // namespace CodeDetector
