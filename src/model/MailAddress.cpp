/*
 * Parses email addresses out of header-style text and derives display forms from a name and an
 * address; JSON reading, writing and hashing all follow one field table. CharacterText finds
 * delimiters only where they stand as whole user-perceived characters. parseList splits the text
 * at commas and semicolons outside quotes and angle brackets, then hands each piece to parseOne.
 * parseOne drops a group name and leading comments, then tries the "address (name)" form, the
 * "name <address>" form, and finally a bare address.
 */
#include "MailAddress.h"

#include "Graphemes.h"
#include "JsonCodec.h"
#include "MIMEWords.h"
#include "UnicodeText.h"

#include <unicode/uchar.h>

#include <vector>

namespace {

// Characters here are user-perceived characters: "@" followed by a combining mark is not an
// at sign. In ASCII text every unit is its own character (CR LF never holds a separator), so
// the boundaries are only computed for text that leaves ASCII.
class CharacterText {
public:
    explicit CharacterText(QStringView text)
        : m_text(text)
    {
        for (QChar c : text) {
            if (c.unicode() >= 0x80) {
                // m_boundary stays empty for ASCII text. Otherwise it has one slot per position,
                // end included, set wherever Graphemes::boundaries reports a boundary.
                m_boundary.assign(size_t(text.size()) + 1, false);
                for (qsizetype pos : Graphemes::boundaries(text))
                    m_boundary[size_t(pos)] = true;
                break;
            }
        }
    }

    QStringView text() const { return m_text; }

    // Whether the unit at `pos` forms a character of its own.
    bool isCharacter(qsizetype pos) const
    {
        // Example: for x, @, a combining accent and y, with boundaries at 0, 1, 3 and 4, the @ at
        // 1 has no boundary at 2, so it is not a character.
        return m_boundary.empty() || (m_boundary[size_t(pos)] && m_boundary[size_t(pos) + 1]);
    }

    qsizetype indexOf(char16_t c, qsizetype from = 0) const
    {
        for (qsizetype i = m_text.indexOf(QChar(c), from); i >= 0; i = m_text.indexOf(QChar(c), i + 1)) {
            if (isCharacter(i))
                return i;
        }
        return -1;
    }

    qsizetype lastIndexOf(char16_t c) const
    {
        // The i > 0 test ends the search at the start, because a negative `from` would make
        // lastIndexOf search from the end again.
        for (qsizetype i = m_text.lastIndexOf(QChar(c)); i >= 0; i = i > 0 ? m_text.lastIndexOf(QChar(c), i - 1) : -1) {
            if (isCharacter(i))
                return i;
        }
        return -1;
    }

    bool contains(char16_t c) const { return indexOf(c) >= 0; }

    bool endsWith(char16_t c) const
    {
        return !m_text.isEmpty() && m_text.back() == QChar(c) && isCharacter(m_text.size() - 1);
    }

    bool startsWith(char16_t c) const { return !m_text.isEmpty() && m_text.front() == QChar(c) && isCharacter(0); }

    // Pieces between the characters `c`, empty pieces kept.
    QList<QStringView> split(char16_t c) const
    {
        QList<QStringView> pieces;
        qsizetype start = 0;
        for (qsizetype i = indexOf(c); i >= 0; i = indexOf(c, i + 1)) {
            // Example: splitting a@@b at @ gives a, an empty piece and b; text without the
            // character gives one piece, the whole text.
            pieces.append(m_text.sliced(start, i - start));
            start = i + 1;
        }
        pieces.append(m_text.sliced(start));
        return pieces;
    }

private:
    QStringView m_text;
    std::vector<bool> m_boundary;
};

QList<QStringView> nonEmptyPieces(QStringView text, char16_t separator)
{
    QList<QStringView> pieces = CharacterText(text).split(separator);
    pieces.removeIf([](QStringView piece) { return piece.isEmpty(); });
    return pieces;
}

bool hasWhiteSpaceOrDelimiter(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A valid surrogate pair is checked as one code point, while a lone surrogate is checked
        // as it stands.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (c == u'<' || c == u'>' || c == u',' || u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE))
            return true;
    }
    return false;
}

// Trims the bare form's stray brackets, quotes and spaces. A quoted local part ("john doe"@example.org,
// RFC 5322 section 3.4.1) keeps its opening quote.
QStringView trimmedBareDelimiters(QStringView text)
{
    auto isDelimiter = [](QChar c) { return c == u'<' || c == u'>' || c == u'"' || c == u' '; };
    while (!text.isEmpty() && isDelimiter(text.front())) {
        // Example: <"john doe"@example.org> loses its < and >, but the quote stays because "@
        // follows it.
        if (text.front() == u'"' && text.indexOf(u"\"@", 1) > 0)
            break;
        text = text.sliced(1);
    }
    while (!text.isEmpty() && isDelimiter(text.back()))
        text.chop(1);
    return text;
}

MailAddress fromParts(QStringView encodedName, QStringView address)
{
    return MailAddress{UnicodeText::trimmed(MIMEWords::decode(encodedName.toString())),
                       UnicodeText::trimmed(address)};
}

// Undoes the quoted-pair escapes that a header writer puts into a display name: \" and \\ anywhere, and
// every quoted-pair (RFC 5322 section 3.2.1) inside a quoted name. Undoing only the first would double
// every backslash each time a name goes out and comes back.
QString unescapedName(const QString &name, bool quoted)
{
    if (!name.contains(u'\\'))
        return name;
    QString result;
    result.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == u'\\' && i + 1 < name.size() && (quoted || name[i + 1] == u'"' || name[i + 1] == u'\\'))
            ++i;
        result.append(name[i]);
    }
    return result;
}

// A parenthesised comment (RFC 5322 section 3.2.2, nested ones included) before the address says nothing
// about it.
QString withoutLeadingComments(QString text)
{
    while (text.startsWith(u'(')) {
        int depth = 0;
        qsizetype end = 0;
        // A backslash skips the unit after it, and depth counts nested parentheses. Example: (a
        // (b)) Ann <ann@x> goes 1, 2, 1, 0 and continues from Ann <ann@x>. An unclosed comment
        // returns the text from that comment on.
        for (; end < text.size(); ++end) {
            if (text[end] == u'\\')
                ++end;
            else if (text[end] == u'(')
                ++depth;
            else if (text[end] == u')' && --depth == 0)
                break;
        }
        if (end >= text.size())
            return text;
        text = UnicodeText::trimmedSpaces(text.sliced(end + 1));
    }
    return text;
}

// An obsolete source route (RFC 5322 section 4.4, "@relay.example:user@example.org") names the relays to
// pass through; the address is what follows the colon.
QString withoutRoute(const QString &address)
{
    if (!address.startsWith(u'@'))
        return address;
    const qsizetype colon = address.indexOf(u':');
    return colon < 0 ? address : address.sliced(colon + 1);
}

std::optional<MailAddress> readAngleForm(const CharacterText &text, qsizetype open, qsizetype close)
{
    // The address lies between the brackets with any route removed; the name is everything before
    // the <.
    const QString address = withoutRoute(UnicodeText::trimmedSpaces(text.text().sliced(open + 1, close - open - 1)));
    QString name = UnicodeText::trimmedSpaces(text.text().first(open));
    const CharacterText nameText(name);
    // At least two characters are required, so a lone quote is not taken as both the opening and
    // the closing one.
    const bool quoted = Graphemes::count(name) >= 2 && nameText.startsWith(u'"') && nameText.endsWith(u'"');
    if (quoted)
        name = name.sliced(1, name.size() - 2);
    name = unescapedName(name, quoted);
    if (!CharacterText(address).contains(u'@'))
        return std::nullopt;
    return fromParts(name, address);
}

} // namespace

QString MailAddress::display() const
{
    if (!name.isEmpty())
        return name;
    const QList<QStringView> pieces = nonEmptyPieces(email, u'@');
    return pieces.isEmpty() ? email : pieces.first().toString();
}

QString MailAddress::plain() const
{
    return name.isEmpty() ? email : name + u" <"_qs + email + u'>';
}

QString MailAddress::headerValue() const
{
    return name.isEmpty() ? email : MIMEWords::encodeIfNeeded(name, true) + u" <"_qs + email + u'>';
}

QString MailAddress::firstName() const
{
    const QString shown = display();
    // Example: Ann Lee gives Ann; with no name, the result is the local part of the email.
    const QList<QStringView> words = nonEmptyPieces(shown, u' ');
    return words.isEmpty() ? shown : words.first().toString();
}

QString MailAddress::domain() const
{
    const QList<QStringView> pieces = nonEmptyPieces(email, u'@');
    // Takes the last non-empty piece between @ characters, lowercased, so an email without @ gives
    // the whole email.
    return pieces.isEmpty() ? QString() : UnicodeText::lowercased(pieces.last());
}

bool MailAddress::isValid() const
{
    const QList<QStringView> parts = CharacterText(email).split(u'@');
    if (parts.size() != 2 || parts[0].isEmpty())
        return false;
    if (hasWhiteSpaceOrDelimiter(email))
        return false;
    const QList<QStringView> labels = CharacterText(parts[1]).split(u'.');
    if (labels.size() < 2)
        return false;
    for (QStringView label : labels) {
        const CharacterText labelText(label);
        if (label.isEmpty() || labelText.startsWith(u'-') || labelText.endsWith(u'-'))
            return false;
    }
    return true;
}

QString MailAddress::id() const
{
    return UnicodeText::lowercased(email);
}

std::optional<MailAddress> MailAddress::parseOne(QStringView input)
{
    QString text = UnicodeText::trimmed(input);
    if (text.isEmpty())
        return std::nullopt;

    // RFC 5322 group syntax: "name:" before the members. A colon after "@", "<" or a quote
    // belongs to the address or display name instead.
    {
        const CharacterText whole(text);
        const qsizetype colon = whole.indexOf(u':');
        if (colon >= 0) {
            const CharacterText before(whole.text().first(colon));
            if (!before.contains(u'@') && !before.contains(u'<') && !before.contains(u'"')) {
                text = UnicodeText::trimmedSpaces(whole.text().sliced(colon + 1));
                if (text.isEmpty())
                    return std::nullopt;
            }
        }
    }

    // Comments are removed after the group name, so a comment right after a group's colon goes
    // too.
    text = withoutLeadingComments(std::move(text));
    const CharacterText chars(text);
    // The last < is used, so a < earlier in the name does not start the address.
    const qsizetype open = chars.lastIndexOf(u'<');

    // RFC 822's "address (Display Name)".
    if (open < 0 && chars.endsWith(u')')) {
        const qsizetype paren = chars.indexOf(u'(');
        if (paren >= 0) {
            const QString address = UnicodeText::trimmedSpaces(chars.text().first(paren));
            const QString comment =
                UnicodeText::trimmedSpaces(chars.text().sliced(paren + 1, chars.text().size() - paren - 2));
            if (!CharacterText(address).contains(u'@'))
                return std::nullopt;
            return fromParts(comment, address);
        }
    }

    const qsizetype close = chars.lastIndexOf(u'>');
    // If the only > comes before the last <, or there is no >, the text falls through to the bare
    // form.
    if (open >= 0 && close > open)
        return readAngleForm(chars, open, close);

    if (!chars.contains(u'@'))
        return std::nullopt;
    // With no bracket pair and no trailing comment, the whole text is the address, with stray
    // delimiters trimmed.
    return MailAddress{QString(), UnicodeText::trimmed(trimmedBareDelimiters(chars.text()))};
}

QList<MailAddress> MailAddress::parseList(QStringView text)
{
    QList<MailAddress> addresses;
    const CharacterText chars(text);
    // quoted flips at each unescaped quote, escaped follows a run of backslashes, and depth counts
    // open angle brackets. A separator splits the text only outside quotes and brackets.
    bool quoted = false;
    bool escaped = false;
    int depth = 0;
    qsizetype pieceStart = 0;
    auto takePiece = [&](qsizetype end) {
        if (std::optional<MailAddress> address = parseOne(text.sliced(pieceStart, end - pieceStart)))
            addresses.append(std::move(*address));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool special = c == u'"' || c == u'\\' || c == u'<' || c == u'>' || c == u',' || c == u';';
        // Any other unit ends an escape, so a backslash escapes only the unit right after it.
        if (!special || !chars.isCharacter(i)) {
            escaped = false;
            continue;
        }
        if (c == u'"' && !escaped)
            quoted = !quoted;
        // Two backslashes cancel each other: in \\" the quote still toggles quoting.
        escaped = c == u'\\' ? !escaped : false;
        if (quoted)
            continue;
        if (c == u'<') {
            ++depth;
        } else if (c == u'>') {
            depth = qMax(0, depth - 1);
        } else if ((c == u',' || c == u';') && depth == 0) {
            // Pieces that parseOne rejects are dropped without notice, including the empty ones
            // between two separators.
            takePiece(i);
            pieceStart = i + 1;
        }
    }
    takePiece(text.size());
    return addresses;
}

namespace {
// One table for reading, token reading, writing and hashing keeps all four on the same two fields.
constexpr auto mailAddressFields = std::make_tuple(JsonCodec::JsonField{"name", &MailAddress::name},
                                        JsonCodec::JsonField{"email", &MailAddress::email});
}

std::optional<MailAddress> MailAddress::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<MailAddress>(json, mailAddressFields, "MailAddress", error);
}

bool MailAddress::fromTokens(JsonTokens &tokens, MailAddress &record)
{
    return JsonCodec::takeFields(tokens, record, mailAddressFields);
}

void MailAddress::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, mailAddressFields);
}

size_t qHash(const MailAddress &address, size_t seed)
{
    return JsonCodec::hashRecord(address, mailAddressFields, seed);
}
