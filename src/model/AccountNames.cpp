/*
 * Derives short labels for accounts: the initials on an account's tile and a name that stays
 * distinct among several accounts. Text is cut into user-perceived characters through `Graphemes`,
 * and into words at a set of separator characters. Upper-casing and case-insensitive comparison
 * use ICU's root locale and default case folding. `base` picks whose initials an account gets.
 * `tileInitials` then tries longer forms in turn until no other sidebar account shows the same
 * label.
 */
#include "AccountNames.h"

#include "Graphemes.h"
#include "IcuString.h"
#include "UnicodeText.h"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

namespace {

// The user-perceived characters of a text, in order.
QList<QStringView> characters(QStringView text)
{
    // Each pair of neighbouring boundaries encloses one character, so n boundaries give n - 1
    // characters and fewer than two give none.
    const QList<qsizetype> bounds = Graphemes::boundaries(text);
    QList<QStringView> result;
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i)
        result.append(text.sliced(bounds[i], bounds[i + 1] - bounds[i]));
    return result;
}

char32_t firstCodePoint(QStringView character)
{
    // An empty character gives 0, which is neither alphabetic nor numeric, so the tests below
    // reject it.
    return character.isEmpty() ? 0 : character.toUcs4().value(0);
}

bool isLetterOrNumber(QStringView character)
{
    const auto c = UChar32(firstCodePoint(character));
    // Only the first code point decides, so a letter carrying combining marks still counts. The
    // numeric type also admits non-digit numerals such as "½".
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isLetter(QStringView character)
{
    return u_hasBinaryProperty(UChar32(firstCodePoint(character)), UCHAR_ALPHABETIC);
}

// Full mapping in the root locale, so "ß" becomes "SS" and no Turkish dotted I appears.
QString uppercased(QStringView text)
{
    icu::UnicodeString upper(IcuString::alias(text));
    upper.toUpper(icu::Locale::getRoot());
    return IcuString::toQString(upper);
}

QList<QStringView> words(QStringView text, QStringView separators)
{
    QList<QStringView> result;
    qsizetype start = 0;
    // The loop runs one step past the end so the last word is flushed. Runs of separators give no
    // empty words, for example "a..b" split at "." gives "a" and "b".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !separators.contains(text[i]))
            continue;
        if (i > start)
            result.append(text.sliced(start, i - start));
        start = i + 1;
    }
    return result;
}

// The first `count` characters of `text` that pass `keep`, joined.
template <typename Keep>
QString firstCharacters(QStringView text, qsizetype count, Keep keep)
{
    QString result;
    qsizetype taken = 0;
    for (QStringView character : characters(text)) {
        if (taken == count)
            break;
        if (keep(character)) {
            result += character;
            ++taken;
        }
    }
    return result;
}

QString localPart(QStringView email)
{
    // Empty pieces are dropped, so "@example.org" yields "example.org", and "a@b@c" yields "a".
    const QList<QStringView> pieces = words(email, u"@");
    return pieces.isEmpty() ? QString() : pieces.first().toString();
}

bool hasGenericName(const Account &account)
{
    // The whole lower-cased name must match an entry, so "Gmail" is generic but "My Gmail" is not.
    return AccountInitials::generic().contains(UnicodeText::lowercased(account.name));
}

QString base(const Account &account)
{
    if (!hasGenericName(account))
        return AccountInitials::of(account.name);
    // A sender name of only spaces falls through to the address.
    if (!UnicodeText::trimmedSpaces(account.senderName).isEmpty())
        return AccountInitials::of(account.senderName);
    return AccountInitials::of(localPart(account.email));
}

// A longer form for telling apart accounts whose initials clash. A blank sender name is not replaced by
// the address here, unlike in `base`.
QString three(const Account &account)
{
    // With a generic name this uses the sender name even when it is blank. The result is then
    // empty and fails the three-character test in `tileInitials`.
    const QString &source = hasGenericName(account) ? account.senderName : account.name;
    const QList<QStringView> parts = words(source, u" ");
    // "Anna Berg" gives "A" + "Be", so "ABE". The one-word name "Work" gives its first three
    // letters, "WOR".
    if (parts.size() >= 2)
        return uppercased(Graphemes::prefix(parts[0], 1) + Graphemes::prefix(parts[1], 2));
    return uppercased(firstCharacters(source, 3, isLetter));
}

QString localInitials(const Account &account)
{
    return AccountInitials::of(localPart(account.email));
}

bool sameIgnoringCase(const QString &first, const QString &second)
{
    // Full case folding, so "STRASSE" and "Straße" are the same name.
    UErrorCode status = U_ZERO_ERROR;
    const int32_t order = u_strCaseCompare(reinterpret_cast<const UChar *>(first.utf16()), int32_t(first.size()),
                                           reinterpret_cast<const UChar *>(second.utf16()), int32_t(second.size()),
                                           U_FOLD_CASE_DEFAULT, &status);
    // A failed comparison counts as different names.
    return U_SUCCESS(status) && order == 0;
}

} // namespace

namespace AccountInitials {

const QSet<QString> &generic()
{
    static const QSet<QString> words{u"gmail"_qs, u"outlook"_qs, u"icloud"_qs, u"microsoft 365"_qs, u"yahoo"_qs,
                                     u"mail"_qs,  u"imap"_qs,    u"email"_qs,  u"hotmail"_qs,       u"aol"_qs,
                                     u"fastmail"_qs, u"proton mail"_qs, u"zoho"_qs};
    return words;
}

QString of(QStringView text)
{
    const QList<QStringView> parts = words(text, u" ._-+@");
    QString candidate;
    if (parts.size() >= 2)
        candidate = Graphemes::prefix(parts[0], 1) + Graphemes::prefix(parts[1], 1);
    else
        candidate = firstCharacters(text, 2, isLetterOrNumber);
    // Upper-casing comes after the characters are taken, so a lone "ß" becomes "SS", which is
    // longer than two characters.
    return candidate.isEmpty() ? u"@"_qs : uppercased(candidate);
}

} // namespace AccountInitials

QString tileInitials(const Account &account, const QList<Account> &sidebarAccounts)
{
    const QString mine = base(account);
    QList<const Account *> sameBase;
    QList<const Account *> rivals;
    for (const Account &other : sidebarAccounts) {
        if (base(other) != mine)
            continue;
        sameBase.append(&other);
        // Clashes are judged by id, so the account itself is in `sameBase` but is never its own
        // rival.
        if (other.id != account.id)
            rivals.append(&other);
    }
    if (rivals.isEmpty())
        return mine;

    const QString longer = three(account);
    // A three-character result is required, so short or blank sources skip this step.
    if (Graphemes::count(longer) == 3
        && std::none_of(rivals.cbegin(), rivals.cend(), [&](const Account *rival) { return three(*rival) == longer; }))
        return longer;

    const QString local = localInitials(account);
    if (std::none_of(rivals.cbegin(), rivals.cend(), [&](const Account *rival) { return localInitials(*rival) == local; }))
        return local;

    // Numbered in sidebar order among the accounts with the same initials; an account the sidebar does not
    // show takes the first number.
    qsizetype position = 0;
    // Example: if the account is the third in `sameBase` with initials "JS", the result is "J3".
    for (qsizetype i = 0; i < sameBase.size(); ++i) {
        if (sameBase[i]->id == account.id) {
            position = i;
            break;
        }
    }
    // `mine` is never empty, since `AccountInitials::of` returns "@" at least.
    return Graphemes::prefix(mine, 1) + QString::number(position + 1);
}

QString shortName(const Account &account, const QList<Account> &accounts)
{
    const bool shared = std::any_of(accounts.cbegin(), accounts.cend(), [&](const Account &other) {
        // The account itself is excluded by id, so only other accounts can make the name shared.
        return other.id != account.id && sameIgnoringCase(other.name, account.name);
    });
    if (!shared)
        return account.name;
    const QString local = localPart(account.email);
    // An address without a usable local part keeps the shared name.
    return local.isEmpty() ? account.name : local;
}
